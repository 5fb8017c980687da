// The Edit CD Track Tag dialog offscreen over a scripted CD page: the
// use-for-all boxes set from the rows and applied as their fields change,
// Next and Previous going round the disc, and Save after the disc was
// swapped (Yes copies only the rows both discs have, No changes nothing,
// Cancel stays).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/user_folders.h"
#include "songsmith/cd/ui/edit_cd_tag_dlg.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/drawing/ui/tests/clipped_text.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "testsupport/gui_input.h"
#include "testsupport/widget_png.h"
#include "utilities/keyed_text.h"

namespace {

using testsupport::ClickControl;
using testsupport::FindControl;

// A CD page whose rows and disc the test sets; it counts what it was given.
class CFakeCdPage : public ICDTagPage {
public:
    std::vector<TCDTagRow> rows;
    // The swap test changes this while a dialog is open, so that Save sees a disc other than the
    // one the dialog was opened for.
    std::uint32_t discId = 0x8000c03;
    // Counts TakeTagRows calls. The swap test expects 1 when any row was copied, and 0 after No or
    // Cancel.
    int takes = 0;

    std::vector<TCDTagRow> CopyTagRows() const override { return rows; }
    int TagRowCount() const override { return static_cast<int>(rows.size()); }
    // Overwrites only the first taken.size() rows and leaves later rows as they were. ASSERT_LE
    // fails the test if the dialog hands over more rows than the page now holds, for example three
    // rows into a two-row page.
    void TakeTagRows(std::span<const TCDTagRow> taken) override {
        ++takes;
        ASSERT_LE(taken.size(), rows.size());
        for (std::size_t i = 0; i < taken.size(); ++i) rows[i] = taken[i];
    }
    std::uint32_t DriveDiscId() const override { return discId; }
    std::string DriveText() const override { return "sr0"; }
};

// Genre index 17 gets the text "Rock" and any other index gets "<Unknown>", so Track(2, "A",
// "Album", 1999, 255) carries "<Unknown>" with index 255.
TCDTagRow Track(int number, std::string artist = "Artist", std::string album = "Album",
                int year = 1999, int genre = 17) {
    TCDTagRow row;
    row.title = "Track " + std::to_string(number);
    row.artist = std::move(artist);
    row.album = std::move(album);
    row.year = year;
    row.genreIndex = genre;
    row.genre = genre == 17 ? "Rock" : "<Unknown>";
    return row;
}

class CdTagDialogTest : public ::testing::Test {
protected:
    // The program strings are loaded so that ProgString and the dialog's keyed texts resolve. The
    // owner is shown before any dialog opens over it.
    void SetUp() override {
        SetStringFile(FindResourceFile("progstrings.txt").c_str());
        owner_.setGeometry(100, 100, 600, 500);
        owner_.show();
    }
    static QLineEdit* Edit(QDialog* dialog, int id) { return FindControl<QLineEdit>(dialog, id); }
    // Reads the check state of the box that has the given control id.
    static bool Ticked(QDialog* dialog, int id) {
        return FindControl<QCheckBox>(dialog, id)->isChecked();
    }

    QWidget owner_;
};

TEST_F(CdTagDialogTest, BoxesAreTickedWhereAllRowsAgreeAndTheGivenRowShowsFirst) {
    CFakeCdPage page;
    // The artists are "", "A" and "A", so the artist box is ticked. The albums differ in the third
    // row, every year is 1999, and the genres are 17, 255 and 17.
    page.rows = {Track(1, "", "Album", 1999, 17), Track(2, "A", "Album", 1999, 255),
                 Track(3, "A", "Other", 1999, 17)};
    // The index 1 picks the second row, hence "Track 2 of 3" below.
    CEditCDTagDlg dlg(page, 1);
    QDialog* dialog = dlg.Open(&owner_);
    ASSERT_NE(dialog, nullptr);
    // The dialog's object name carries its dialog id as text.
    EXPECT_EQ(dialog->objectName(), QStringLiteral("277"));
    EXPECT_TRUE(Ticked(dialog, CEditCDTagDlg::kUseArtist))
        << "the empty first artist does not count";
    EXPECT_FALSE(Ticked(dialog, CEditCDTagDlg::kUseAlbum));
    EXPECT_TRUE(Ticked(dialog, CEditCDTagDlg::kUseYear));
    EXPECT_FALSE(Ticked(dialog, CEditCDTagDlg::kUseGenre));
    EXPECT_EQ(Edit(dialog, CEditCDTagDlg::kTitle)->text(), QStringLiteral("Track 2"));
    EXPECT_EQ(dialog->focusWidget(), Edit(dialog, CEditCDTagDlg::kTitle));
    EXPECT_EQ(Edit(dialog, CEditCDTagDlg::kTitle)->selectedText(), QStringLiteral("Track 2"));
    EXPECT_EQ(FindControl<QLabel>(dialog, CEditCDTagDlg::kPosition)->text(),
              QStringLiteral("Track 2 of 3"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit CD Track Tag Info - Track 2 of 3"));
    // Genre 255 shows no line; the row's own text stays in the field.
    QComboBox* genre = FindControl<QComboBox>(dialog, CEditCDTagDlg::kGenre);
    // Index 255 matches no line of the combo, so no line is current.
    EXPECT_EQ(genre->currentIndex(), -1);
    EXPECT_EQ(genre->currentText(), QStringLiteral("<Unknown>"));
    // Control id 1 is the accept button, which this dialog labels Save.
    EXPECT_EQ(FindControl<QPushButton>(dialog, 1)->text(), ProgString("EditCDTag_Save"));
    testsupport::ExpectNoClippedText(dialog);
    testsupport::SaveWidgetPng(dialog, QStringLiteral("edit_cd_tag"));

    // Opening changed nothing, not even the rows the boxes were ticked for.
    EXPECT_EQ(dlg.Rows(), page.rows);
}

TEST_F(CdTagDialogTest, WithTheArtistBoxTickedTypingChangesEveryRowAtOnce) {
    CFakeCdPage page;
    // The artists differ, so the box opens unticked. Clicking it copies the shown row's artist "A"
    // into every row of the dialog's own copy.
    page.rows = {Track(1, "A"), Track(2, "B"), Track(3, "C")};
    const std::vector<TCDTagRow> before = page.rows;
    CEditCDTagDlg dlg(page, 0);
    QDialog* dialog = dlg.Open(&owner_);
    EXPECT_FALSE(Ticked(dialog, CEditCDTagDlg::kUseArtist));
    ClickControl(dialog, CEditCDTagDlg::kUseArtist);
    for (const TCDTagRow& row : dlg.Rows())
        EXPECT_EQ(row.artist, "A") << "the click applies the field";

    Edit(dialog, CEditCDTagDlg::kArtist)->setFocus();
    Edit(dialog, CEditCDTagDlg::kArtist)->selectAll();
    // Typing over the selection applies each edit to all rows while the box is ticked.
    testsupport::TypeText(dialog, QStringLiteral("Band"));
    for (const TCDTagRow& row : dlg.Rows()) EXPECT_EQ(row.artist, "Band");
    EXPECT_EQ(page.rows, before) << "the page changes only on Save";

    // The genre box, ticked since every row is "Rock": a name typed that the
    // table lacks sets 255 everywhere.
    EXPECT_TRUE(Ticked(dialog, CEditCDTagDlg::kUseGenre));
    // "Krautrock" is not in the genre table, so every row gets the typed text with index 255.
    FindControl<QComboBox>(dialog, CEditCDTagDlg::kGenre)->setEditText(QStringLiteral("Krautrock"));
    for (const TCDTagRow& row : dlg.Rows()) {
        EXPECT_EQ(row.genre, "Krautrock");
        EXPECT_EQ(row.genreIndex, 255);
    }
    // Unticked, the field is the shown row's alone.
    ClickControl(dialog, CEditCDTagDlg::kUseArtist);
    Edit(dialog, CEditCDTagDlg::kArtist)->setText(QStringLiteral("Solo"));
    ClickControl(dialog, CEditCDTagDlg::kNext);
    EXPECT_EQ(dlg.Rows()[0].artist, "Solo");
    EXPECT_EQ(dlg.Rows()[1].artist, "Band");

    // Save hands the dialog's rows to the page and sets the result to 1.
    ClickControl(dialog, 1);
    EXPECT_EQ(dlg.Result(), 1);
    EXPECT_EQ(page.rows, dlg.Rows());
}

TEST_F(CdTagDialogTest, NextAndPreviousGoRoundAndStoreTheRow) {
    CFakeCdPage page;
    page.rows = {Track(1), Track(2), Track(3)};
    // Starting on the last row lets the first Next show the wrap to row 0.
    CEditCDTagDlg dlg(page, 2);
    QDialog* dialog = dlg.Open(&owner_);
    // The stored title is trimmed to "Last", while the comment keeps its spaces as " note ".
    Edit(dialog, CEditCDTagDlg::kTitle)->setText(QStringLiteral("  Last  "));
    Edit(dialog, CEditCDTagDlg::kComment)->setText(QStringLiteral(" note "));
    ClickControl(dialog, CEditCDTagDlg::kNext);
    EXPECT_EQ(dlg.ShownRow(), 0) << "Next wraps from the last row";
    EXPECT_EQ(dlg.Rows()[2].title, "Last");
    EXPECT_EQ(dlg.Rows()[2].comment, " note ");
    EXPECT_EQ(Edit(dialog, CEditCDTagDlg::kTitle)->text(), QStringLiteral("Track 1"));
    EXPECT_EQ(FindControl<QLabel>(dialog, CEditCDTagDlg::kPosition)->text(),
              QStringLiteral("Track 1 of 3"));
    ClickControl(dialog, CEditCDTagDlg::kPrevious);
    EXPECT_EQ(dlg.ShownRow(), 2) << "Previous wraps from the first row";
    EXPECT_EQ(Edit(dialog, CEditCDTagDlg::kTitle)->text(), QStringLiteral("Last"));

    // A blank title keeps the row where it is.
    testsupport::CFakeUiServices ui;
    // A title of only spaces brings the VerifyField message, answered with OK. The row stays
    // shown, its stored title stays "Last" and focus goes back to the title field.
    ui.ExpectMessage("VerifyField", IDOK);
    Edit(dialog, CEditCDTagDlg::kTitle)->setText(QStringLiteral("   "));
    ClickControl(dialog, CEditCDTagDlg::kNext);
    EXPECT_EQ(dlg.ShownRow(), 2);
    EXPECT_EQ(dlg.Rows()[2].title, "Last");
    EXPECT_EQ(dialog->focusWidget(), Edit(dialog, CEditCDTagDlg::kTitle));
}

TEST_F(CdTagDialogTest, SavingAfterADiscSwapAsksAndCopiesOnlyTheRowsBothHave) {
    // Each case gives the answer to the question, the new disc's row count, a part of the
    // question's text, the dialog's result and how many rows reach the page. For example, Yes with
    // 5 new rows copies 3, because the old disc had 3, and leaves rows 3 and 4 as swapped.
    const struct {
        int answer;
        int newRows;
        const char* second;  // the text the question's second part holds
        int result;
        int copied;
    } cases[] = {
        {IDYES, 2, "only 2 tracks", 1, 2},
        {IDYES, 5, "more tracks: only the first 3", 1, 3},
        {IDYES, 3, "as many tracks", 1, 3},
        {IDNO, 2, "only 2 tracks", 2, 0},
        {IDCANCEL, 2, "only 2 tracks", CSmallDialog::kStillOpen, 0},
    };
    for (const auto& c : cases) {
        CFakeCdPage page;
        page.rows = {Track(1), Track(2), Track(3)};
        CEditCDTagDlg dlg(page, 0);
        QDialog* dialog = dlg.Open(&owner_);
        Edit(dialog, CEditCDTagDlg::kTitle)->setText(QStringLiteral("Typed"));

        // The disc is swapped while the dialog is open.
        page.discId = 0x1234;
        // The new rows have the artist "New", so a copied row is told apart by its artist
        // "Artist".
        page.rows.clear();
        for (int i = 0; i < c.newRows; ++i) page.rows.push_back(Track(10 + i, "New"));
        const std::vector<TCDTagRow> swapped = page.rows;

        testsupport::CFakeUiServices ui;
        ui.ExpectMessage("EditCDTag_Copy", c.answer);
        ClickControl(dialog, 1);
        const auto calls = ui.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].caption, "CD Change");
        // Only the button-set bits of the flags are compared.
        EXPECT_EQ(calls[0].flags & MB_TYPEMASK, MB_YESNOCANCEL);
        EXPECT_NE(calls[0].text.find("sr0"), std::string::npos) << calls[0].text;
        EXPECT_NE(calls[0].text.find(c.second), std::string::npos) << calls[0].text;
        EXPECT_EQ(dlg.Result(), c.result) << c.answer << " " << c.newRows;
        for (int i = 0; i < c.newRows; ++i) {
            const TCDTagRow& row = page.rows[static_cast<std::size_t>(i)];
            if (i < c.copied) {
                // Copied rows carry the old disc's content: row 0 has the typed title, and the
                // others keep "Track N" from the first disc.
                EXPECT_EQ(row.title, i == 0 ? "Typed" : "Track " + std::to_string(i + 1)) << i;
                EXPECT_EQ(row.artist, "Artist");
            } else {
                EXPECT_EQ(row, swapped[static_cast<std::size_t>(i)]) << "row " << i << " untouched";
            }
        }
        // The rows go to the page in one call, or in none when nothing is copied.
        EXPECT_EQ(page.takes, c.copied > 0 ? 1 : 0);
        if (c.answer == IDCANCEL) {
            // Cancel leaves the dialog open, so the result is kStillOpen.
            EXPECT_TRUE(dialog->isVisible());
        }
    }
}

TEST_F(CdTagDialogTest, SavingTheSameDiscAsksNothingAndCancelChangesNothing) {
    CFakeCdPage page;
    page.rows = {Track(1), Track(2)};
    {
        testsupport::CFakeUiServices ui;  // no question scripted: none may come
        CEditCDTagDlg dlg(page, 0);
        QDialog* dialog = dlg.Open(&owner_);
        // 300 characters, longer than the song information's field, must still be saved whole.
        Edit(dialog, CEditCDTagDlg::kTitle)->setText(QString(300, QChar('t')));
        FindControl<QComboBox>(dialog, CEditCDTagDlg::kGenre)->setEditText(QStringLiteral("Jazz"));
        ClickControl(dialog, 1);
        EXPECT_EQ(dlg.Result(), 1);
        EXPECT_EQ(page.rows[0].title, std::string(300, 't')) << "whole, past the song information's field";
        EXPECT_EQ(page.rows[0].genre, "Jazz");
        // The typed "Jazz" is found in the genre table and takes its index, 8, instead of 255.
        EXPECT_EQ(page.rows[0].genreIndex, 8);
        EXPECT_EQ(page.rows[1].title, "Track 2");
    }
    const std::vector<TCDTagRow> before = page.rows;
    CEditCDTagDlg dlg(page, 0);
    QDialog* dialog = dlg.Open(&owner_);
    Edit(dialog, CEditCDTagDlg::kTitle)->setText(QStringLiteral("Changed"));
    // Control id 2 cancels: the result is 2 and the typed title never reaches the page.
    ClickControl(dialog, 2);
    EXPECT_EQ(dlg.Result(), 2);
    EXPECT_EQ(page.rows, before);

    // A page without rows has nothing to edit: no window.
    CFakeCdPage empty;
    // A page with no rows gives no window: Open returns null and DoModal reports 2, as a cancel
    // would.
    CEditCDTagDlg none(empty, 0);
    EXPECT_EQ(none.Open(&owner_), nullptr);
    EXPECT_EQ(none.DoModal(&owner_), 2);
}

}  // namespace
