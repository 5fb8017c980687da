// The Library page's questions offscreen by control id: the Empty Trash
// choice, the Corrupted Music Library answer (and its close box), and the
// Delete Empty Folders question with its standing answer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <string>

#include "platform/user_folders.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/library/ui/library_maintenance_dlgs.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/drawing/ui/tests/clipped_text.h"
#include "testsupport/gui_input.h"
#include "testsupport/widget_png.h"
#include "utilities/keyed_text.h"

namespace {

using testsupport::ClickControl;
using testsupport::FindControl;

// Fixture giving each test a visible 300×200 owner window at the screen's top-left, with the
// program's string table loaded so dialog text and ProgString lookups resolve.
class LibraryQuestionsTest : public ::testing::Test {
protected:
    // The string file is set before any dialog opens because labels are filled from it; the owner
    // is shown at the corner so the centring check below can tell screen from owner.
    void SetUp() override {
        SetStringFile(FindResourceFile("progstrings.txt").c_str());
        owner_.setGeometry(0, 0, 300, 200);
        owner_.show();
    }
    // Reports whether the radio button with the given control id is selected.
    static bool Checked(QDialog* dialog, int id) {
        return FindControl<QRadioButton>(dialog, id)->isChecked();
    }

    // Parent of every dialog; it lives for the whole test, so each dialog opened in a loop shares
    // it.
    QWidget owner_;
};

// All nine pairs of starting and clicked choice: only the radio matching the given value starts
// selected, and after control 1 the clicked one is written back, e.g. given 2, chosen 0 stores 0.
TEST_F(LibraryQuestionsTest, EmptyTrashShowsAndStoresEachChoice) {
    // Radio ids in the order of the stored value, so a choice of 0, 1 or 2 picks its radio by
    // position.
    constexpr int kRadios[] = {CEmptyTrashDlg::kDeleteFiles, CEmptyTrashDlg::kKeepFiles,
                               CEmptyTrashDlg::kLibraryOnly};
    for (int given = 0; given < 3; ++given) {
        for (int chosen = 0; chosen < 3; ++chosen) {
            // The dialog writes its answer back into choice, so a fresh variable each round keeps
            // one round's result out of the next.
            int choice = given;
            CEmptyTrashDlg dlg(choice);
            QDialog* dialog = dlg.Open(&owner_);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(Checked(dialog, kRadios[i]), i == given) << given;
            // Text, layout and the screenshot don't depend on the click, so they are checked for
            // one pair only.
            if (given == 1 && chosen == 0) {
                EXPECT_EQ(dialog->objectName(), QStringLiteral("257"));
                EXPECT_EQ(FindControl<QLabel>(dialog, CEmptyTrashDlg::kText1)->text(),
                          ProgString("LibTab_ConfirmEmptyTrash1"));
                EXPECT_EQ(FindControl<QLabel>(dialog, CEmptyTrashDlg::kText2)->text(),
                          ProgString("LibTab_ConfirmEmptyTrash2"));
                testsupport::ExpectNoClippedText(dialog);
                testsupport::SaveWidgetPng(dialog, QStringLiteral("empty_trash"));
            }
            // The radio is clicked first, then control 1, which ends the dialog with result 1;
            // only then is the choice stored.
            ClickControl(dialog, kRadios[chosen]);
            ClickControl(dialog, 1);
            EXPECT_EQ(dlg.Result(), 1);
            EXPECT_EQ(choice, chosen) << "given " << given;
        }
    }
    // Cancel keeps the choice whatever was clicked.
    int choice = 1;
    // Choice starts at 1 and delete is clicked, so an unchanged 1 afterwards shows the write-back
    // happens only on control 1.
    CEmptyTrashDlg dlg(choice);
    QDialog* dialog = dlg.Open(&owner_);
    ClickControl(dialog, CEmptyTrashDlg::kDeleteFiles);
    ClickControl(dialog, 2);
    EXPECT_EQ(dlg.Result(), 2);
    EXPECT_EQ(choice, 1);
}

// Each row is one way to end the dialog: the option clicked first, the ending, and the Result and
// Answer expected. Only control 1 carries the clicked option into Answer; the close box gives
// result 0, Escape gives 2 like control 2, and Answer stays 0 for all three.
TEST_F(LibraryQuestionsTest, CorruptedLibraryAnswersAndHowItEnds) {
    const struct {
        const char* way;
        int click;  // the option clicked first; 0: none
        void (*end)(QDialog*);
        int result;
        int answer;
    } ways[] = {
        {"OK as offered", 0, [](QDialog* d) { ClickControl(d, 1); }, 1, 0},
        {"OK to start over", CCorruptLibraryDlg::kStartOver, [](QDialog* d) { ClickControl(d, 1); },
         1, 1},
        {"Cancel", CCorruptLibraryDlg::kStartOver, [](QDialog* d) { ClickControl(d, 2); }, 2, 0},
        {"close box", CCorruptLibraryDlg::kStartOver, [](QDialog* d) { d->close(); }, 0, 0},
        {"Escape", CCorruptLibraryDlg::kStartOver,
         [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, 2, 0},
    };
    for (const auto& way : ways) {
        CCorruptLibraryDlg dlg;
        QDialog* dialog = dlg.Open(&owner_);
        // A fresh dialog each round, so the default selection is checked before any click.
        EXPECT_FALSE(Checked(dialog, CCorruptLibraryDlg::kStartOver));
        EXPECT_TRUE(Checked(dialog, CCorruptLibraryDlg::kTryAgain));
        // The untouched row also checks title, labels, placement and the screenshot.
        if (way.click == 0) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("279"));
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Corrupted Music Library"));
            // Only that each label has some text is checked, not its wording.
            for (int id : {CCorruptLibraryDlg::kLabel1, CCorruptLibraryDlg::kLabel2,
                           CCorruptLibraryDlg::kLabel3, CCorruptLibraryDlg::kLabel4})
                EXPECT_FALSE(FindControl<QLabel>(dialog, id)->text().isEmpty()) << id;
            // Centred on the screen, not on the small owner in its corner.
            const QPoint off =
                dialog->geometry().center() - dialog->screen()->availableGeometry().center();
            // Centres within 20 pixels (x plus y) pass; a dialog centred on the 300×200 owner at
            // the corner would sit near (150,100), far from the centre of any larger screen.
            EXPECT_LE(off.manhattanLength(), 20) << off.x() << "," << off.y();
            testsupport::ExpectNoClippedText(dialog);
            testsupport::SaveWidgetPng(dialog, QStringLiteral("corrupt_library"));
        } else {
            ClickControl(dialog, way.click);
        }
        // end runs after the optional click, so the start-over rows show that the close box,
        // Escape and control 2 all drop the selection.
        way.end(dialog);
        EXPECT_EQ(dlg.Result(), way.result) << way.way;
        EXPECT_EQ(dlg.Answer(), way.answer) << way.way;
    }
}

// The preference takes the box's final state only when kYes ends the dialog; kNo and the close box
// leave it as it was. E.g. preference 1, box clicked (now unticked), Yes gives 0; the same with No
// keeps 1.
TEST_F(LibraryQuestionsTest, DeleteEmptyFolderStoresTheStandingAnswerOnlyOnYes) {
    const struct {
        const char* way;
        int preference;  // before
        bool tick;       // click the box
        int button;      // 6, 7, or 0 for the close box
        int result;
        int after;
    } ways[] = {
        {"Yes with the box", 0, true, CDeleteEmptyFolderDlg::kYes, 6, 1},
        {"Yes without it", 0, false, CDeleteEmptyFolderDlg::kYes, 6, 0},
        {"Yes unticking it", 1, true, CDeleteEmptyFolderDlg::kYes, 6, 0},
        {"No with the box", 0, true, CDeleteEmptyFolderDlg::kNo, 7, 0},
        {"No unticking it", 1, true, CDeleteEmptyFolderDlg::kNo, 7, 1},
        {"close box", 0, true, 0, 0, 0},
    };
    for (const auto& way : ways) {
        // A fresh preferences object each round; the dialog writes ImportDelEmptyFolder into it.
        CPreferences prefs;
        prefs.ImportDelEmptyFolder = way.preference;
        CDeleteEmptyFolderDlg dlg(prefs, "Album", "Greatest Hits");
        QDialog* dialog = dlg.Open(&owner_);
        EXPECT_EQ(
            FindControl<QLabel>(dialog, CDeleteEmptyFolderDlg::kText)->text(),
            QStringLiteral("The Album folder 'Greatest Hits' is empty.  Delete this folder?"));
        auto* box = FindControl<QCheckBox>(dialog, CDeleteEmptyFolderDlg::kAlways);
        // The box starts ticked exactly when the stored preference is nonzero.
        EXPECT_EQ(box->isChecked(), way.preference != 0) << way.way;
        EXPECT_EQ(box->text(), QStringLiteral("Always delete empty folders"));
        if (way.button == CDeleteEmptyFolderDlg::kYes && way.preference == 0 && way.tick) {
            testsupport::ExpectNoClippedText(dialog);
            testsupport::SaveWidgetPng(dialog, QStringLiteral("delete_empty_folder"));
        }
        // Clicking toggles the box, so with preference 1 the click unticks it.
        if (way.tick) ClickControl(dialog, CDeleteEmptyFolderDlg::kAlways);
        // Button 0 in the table stands for the close box, which ends with result 0.
        if (way.button != 0)
            ClickControl(dialog, way.button);
        else
            dialog->close();
        EXPECT_EQ(dlg.Result(), way.result) << way.way;
        EXPECT_EQ(prefs.ImportDelEmptyFolder, way.after) << way.way;
    }
}

TEST_F(LibraryQuestionsTest, FolderNamesAreShownAsTheyStandAndHeldToTheLimit) {
    CPreferences prefs;
    // Format directives and HTML tags; the label must show them exactly as typed, neither expanded
    // nor rendered.
    const std::string hostile = "%s%n%d <b>bold</b>";
    CDeleteEmptyFolderDlg dlg(prefs, "Artist", hostile);
    QDialog* dialog = dlg.Open(&owner_);
    EXPECT_EQ(FindControl<QLabel>(dialog, CDeleteEmptyFolderDlg::kText)->text().toStdString(),
              "The Artist folder '" + hostile + "' is empty.  Delete this folder?");

    // A name of 600 two-byte characters: the question is cut within its
    // 1024 bytes, on a character boundary.
    std::string longName;
    for (int i = 0; i < 600; ++i) longName += "\xC3\xA9";
    CDeleteEmptyFolderDlg cut(prefs, "Genre", longName);
    QDialog* cutDialog = cut.Open(&owner_);
    const QByteArray shown =
        FindControl<QLabel>(cutDialog, CDeleteEmptyFolderDlg::kText)->text().toUtf8();
    // The prefix "The Genre folder '" is 18 bytes, so two-byte characters end at even offsets: 18
    // + 2·502 = 1022 is the last whole character within 1023; the range allows either parity.
    EXPECT_LE(shown.size(), 1023);
    EXPECT_GE(shown.size(), 1022);
    // Decoding and re-encoding returns the same bytes only if no character was split, since a half
    // character would be replaced.
    EXPECT_EQ(QString::fromUtf8(shown).toUtf8(), shown) << "valid UTF-8";
    // This dialog still closes on Escape, with result 0 like the close box in the table above.
    QTest::keyClick(cutDialog, Qt::Key_Escape);
    EXPECT_EQ(cut.Result(), 0) << "without Cancel, Escape closes";
}

}  // namespace
