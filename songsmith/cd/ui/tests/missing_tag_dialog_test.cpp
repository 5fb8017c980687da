// The Missing Tag dialog the CD page asks before a rip, offscreen by control
// id over a disc record, boxes answered by the scripted UI services: the
// focus rule, a year and genre the lists lack kept, and the submit check.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include "platform/message_box.h"
#include "platform/user_folders.h"
#include "songsmith/base/tag_fields.h"
#include "songsmith/cd/ui/edit_missing_tag_dlg.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/drawing/ui/tests/clipped_text.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "testsupport/gui_input.h"
#include "testsupport/widget_png.h"
#include "titlefetch/disc_record.h"
#include "utilities/keyed_text.h"

namespace {

using testsupport::ClickControl;
using testsupport::FindControl;

class MissingTagDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetStringFile(FindResourceFile("progstrings.txt").c_str());
        owner_.setGeometry(100, 100, 600, 500);
        owner_.show();
    }
    static QComboBox* List(QDialog* dialog, int id) { return FindControl<QComboBox>(dialog, id); }
    static void SetText(QDialog* dialog, int id, const QString& text) {
        FindControl<QLineEdit>(dialog, id)->setText(text);
    }
    // Selects the year list's line of year.
    static void ChooseYear(QComboBox* list, int year) {
        const int line = list->findText(QString::number(year));
        ASSERT_GE(line, 0) << year;
        list->setCurrentIndex(line);
    }

    QWidget owner_;
};

struct TRecordValues {
    const char* artist;
    const char* title;
    int year;
    const char* genre;
};

// A disc record holding values (records own lists and are not copied).
void Fill(TITLEFETCH_TRResult& record, const TRecordValues& values) {
    CopyToField(values.artist, record.artist);
    CopyToField(values.title, record.title);
    record.year = values.year;
    CopyToField(values.genre, record.genre);
}

TEST_F(MissingTagDialogTest, MissingTagFocusesTheFirstGapAndKeepsWhatItCannotShow) {
    const struct {
        TRecordValues values;
        int focus;
    } cases[] = {
        {{"", "", 0, ""}, CEditMissingTagDlg::kArtist},
        {{"A", "", 0, ""}, CEditMissingTagDlg::kAlbum},
        {{"A", "T", 0, ""}, CEditMissingTagDlg::kYear},
        {{"A", "T", 1999, ""}, CEditMissingTagDlg::kGenre},
        {{"", "T", 1999, "Rock"}, CEditMissingTagDlg::kArtist},
    };
    for (const auto& c : cases) {
        TITLEFETCH_TRResult record;
        Fill(record, c.values);
        CEditMissingTagDlg dlg(&record, false);
        QDialog* dialog = dlg.Open(&owner_);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("269"));
        QWidget* focus = dialog->focusWidget();
        ASSERT_NE(focus, nullptr);
        // A combo box's own line edit may hold the focus for it.
        while (focus != nullptr && focus->objectName().isEmpty()) focus = focus->parentWidget();
        EXPECT_EQ(focus->objectName().toInt(), c.focus) << record.artist << "/" << record.title;
    }

    // A genre and a year the lists do not have stay as the record had them.
    TITLEFETCH_TRResult record;
    Fill(record, {"Artist", "Album", 1850, "Krautrock"});
    CEditMissingTagDlg dlg(&record, false);
    QDialog* dialog = dlg.Open(&owner_);
    EXPECT_EQ(List(dialog, CEditMissingTagDlg::kGenre)->currentText(), QStringLiteral("Krautrock"));
    EXPECT_EQ(FindControl<QLabel>(dialog, CEditMissingTagDlg::kLabels[0])->text(),
              ProgString("EditCDMTag_Label0"));
    testsupport::ExpectNoClippedText(dialog);
    testsupport::SaveWidgetPng(dialog, QStringLiteral("edit_missing_tag"));
    SetText(dialog, CEditMissingTagDlg::kAlbum, QStringLiteral("New Album"));
    ClickControl(dialog, 1);
    EXPECT_EQ(dlg.Result(), 1);
    EXPECT_STREQ(record.title, "New Album");
    EXPECT_EQ(record.year, 1850);
    EXPECT_STREQ(record.genre, "Krautrock");
}

TEST_F(MissingTagDialogTest, MissingTagWithTheSubmitFlagNeedsArtistAndAlbum) {
    for (const bool submit : {true, false}) {
        testsupport::CFakeUiServices ui;
        if (submit) ui.ExpectMessage("VerifyField", IDOK);
        TITLEFETCH_TRResult record;
        Fill(record, {"", "Album", 0, ""});
        CEditMissingTagDlg dlg(&record, submit);
        QDialog* dialog = dlg.Open(&owner_);
        ChooseYear(List(dialog, CEditMissingTagDlg::kYear), 2003);
        List(dialog, CEditMissingTagDlg::kGenre)->setCurrentIndex(8);
        ClickControl(dialog, 1);
        if (submit) {
            EXPECT_EQ(dlg.Result(), CSmallDialog::kStillOpen);
            EXPECT_EQ(record.year, 0) << "nothing stored while refused";
            SetText(dialog, CEditMissingTagDlg::kArtist, QStringLiteral("Artist"));
            ClickControl(dialog, 1);
        }
        EXPECT_EQ(dlg.Result(), 1) << submit;
        EXPECT_STREQ(record.artist, submit ? "Artist" : "");
        EXPECT_EQ(record.year, 2003);
        EXPECT_STREQ(record.genre, "Jazz");
    }
    // Create runs the dialog; its close box gives 0 and leaves the record.
    TITLEFETCH_TRResult record;
    Fill(record, {"", "Album", 0, ""});
    CEditMissingTagDlg created(&record, true);
    bool shown = false;
    testsupport::WhenModalShown([&shown](QWidget* modal) {
        shown = true;
        testsupport::TypeText(modal, QStringLiteral("Typed"));
        modal->close();
    });
    EXPECT_EQ(created.Create(&owner_), 0);
    EXPECT_TRUE(shown) << "the dialog ended without showing";
    EXPECT_STREQ(record.artist, "");

    // Without a record there is nothing to fill, and Save still ends it.
    CEditMissingTagDlg dlg(nullptr, false);
    QDialog* dialog = dlg.Open(&owner_);
    ClickControl(dialog, 1);
    EXPECT_EQ(dlg.Result(), 1);
}

}  // namespace
