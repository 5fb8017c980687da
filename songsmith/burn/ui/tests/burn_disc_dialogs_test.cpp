// The small dialogs around a burn, driven offscreen by control id: the
// insert-disc prompt (its message, and when it closes by itself), the
// will-not-fit choice (its numbers and what OK stores), the success dialog
// (its message and the label command it posts) and the burn-failed choices.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "songsmith/base/ui/app_message_router.h"
#include "songsmith/burner/tests/burner_status_seam.h"
#include "songsmith/burn/ui/burn_failed_dialog.h"
#include "songsmith/burn/ui/burn_success_dialog.h"
#include "songsmith/burn/ui/insert_disc_dialog.h"
#include "songsmith/burn/ui/will_not_fit_dialog.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/burn/ui/tests/burn_progress_fixture.h"
#include "songsmith/dialogs/ui/tests/control_help_check.h"
#include "songsmith/dialogs/ui/tests/control_layout.h"
#include "testsupport/hang_limit.h"
#include "testsupport/widget_png.h"

namespace {

using testsupport::ClickControl;
using testsupport::FindControl;

// Reads a control's text whether the id names a label or a button. The label lookup runs first, so
// an id is read as a button only when no QLabel carries it.
std::string Text(QWidget* window, int id) {
    auto* label = FindControl<QLabel>(window, id);
    if (label != nullptr) return label->text().toStdString();
    return FindControl<QAbstractButton>(window, id)->text().toStdString();
}

// Runs a dialog's DoModal with drive acting on its window once it shows.
int RunModal(const std::function<int()>& doModal, const std::function<void(QWidget*)>& drive) {
    // The callback is registered before doModal runs, so it is in place when the dialog's window
    // appears. If drive leaves the window showing, the test records a failure and ends the dialog
    // with -1, so the modal loop returns instead of hanging.
    testsupport::WhenModalShown([&](QWidget* modal) {
        drive(modal);
        if (modal->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            qobject_cast<QDialog*>(modal)->done(-1);
        }
    });
    return doModal();
}

// Builds a CInsertDiscDlg over the fixture's burner. It hands drive the object that FromWindow
// recovers from the shown window, so a test can call OnTimer and Frame on the instance that is
// actually running modal.
class InsertDiscDialogTest : public burn_progress_test::BurnProgressTest {
protected:
    int Run(const std::function<void(CInsertDiscDlg&, QWidget*)>& drive) {
        CInsertDiscDlg dialog(*burner_);
        return RunModal([&] { return dialog.DoModal(nullptr); },
                        [&](QWidget* modal) { drive(*CInsertDiscDlg::FromWindow(modal), modal); });
    }
};

// Covers single and multiple copies, each with and without a test write. A single copy uses a
// message without a number. Several copies show the copy number, and with copy index 1 that number
// is 2.
TEST_F(InsertDiscDialogTest, AsksForTheDiscOfThisCopy) {
    struct TCase {
        bool test;
        int copies;
        std::string message;
    };
    const TCase cases[] = {
        {false, 1, KeyedText("IDD_Message")},
        {true, 1, KeyedText("IDD_MessageTest")},
        {false, 3, FormatKeyedText("IDD_MultiMessage", {2})},
        {true, 3, FormatKeyedText("IDD_MultiMessageTest", {2})},
    };
    // Set once for every case. Only the three-copy cases show it, and they show 1 + 1 = 2.
    burner_test::StatusOf(*burner_).SetCopyIndex(1);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.message);
        burner_test::StatusOf(*burner_).SetTest(c.test);
        burner_test::StatusOf(*burner_).SetCopies(c.copies);
        const int result = Run([&](CInsertDiscDlg&, QWidget* window) {
            EXPECT_EQ(window->windowTitle().toStdString(), KeyedText("IDD_Title"));
            EXPECT_EQ(Text(window, CInsertDiscDlg::kMessage), c.message);
            EXPECT_EQ(Text(window, IDOK), KeyedText("IDD_Continue"));
            EXPECT_EQ(Text(window, IDCANCEL), KeyedText("IDD_Abort"));
            ExpectUnclipped(window);
            // Only one case, the three-copy real burn, saves the picture, so each run writes it
            // once.
            if (c.copies == 3 && !c.test) testsupport::SaveWidgetPng(window, QStringLiteral("insert_disc_dialog"));
            ClickControl(window, c.test ? IDCANCEL : IDOK);
        });
        // The test cases press Abort and expect 0. The others press Continue and expect 1.
        EXPECT_EQ(result, c.test ? 0 : 1);
    }
}

// Each look at the writer: a blank disc, or a write that runs, ends the
// prompt with 1; a written disc keeps it open; the worker's end gives up.
TEST_F(InsertDiscDialogTest, EachLookClosesItForABlankDiscOnlyAndGivesUpWithTheWorker) {
    struct TCase {
        std::int32_t media;
        bool writing;
        bool workerRunning;
        int result;  // -1: still open
    };
    // WRITTEN and NONE with no write running leave the prompt open, and the test then cancels it.
    // A blank CD-R or CD-RW closes it with 1. A written disc closes it too while a write is
    // running. With no worker running, the prompt gives up with 0.
    const TCase cases[] = {
        {PLATTER_MEDIA_WRITTEN, false, true, -1}, {PLATTER_MEDIA_NONE, false, true, -1},
        {PLATTER_MEDIA_BLANK_CDR, false, true, 1}, {PLATTER_MEDIA_BLANK_CDRW, false, true, 1},
        {PLATTER_MEDIA_WRITTEN, true, true, 1},    {PLATTER_MEDIA_WRITTEN, false, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.media) + (c.writing ? " writing" : "") + (c.workerRunning ? "" : " ended"));
        finish_.store(false);
        // Only the last case skips StartPass, so it is the only one in which the prompt's look
        // finds the worker gone.
        if (c.workerRunning) StartPass();
        // The writer's next status read returns this scripted media kind, and the prompt's single
        // OnTimer below acts on it.
        writer_->ScriptStatuses({c.media});
        burner_test::StatusOf(*burner_).SetWriting(c.writing);
        const int result = Run([&](CInsertDiscDlg& dialog, QWidget* window) {
            // The poll period comes from the burner's timing, not from a constant in the dialog.
            EXPECT_EQ(dialog.Timer()->interval(), burner_->Timing().insertDiscPollMs);
            const int frame = dialog.Frame();
            dialog.OnTimer();
            // The animation runs through eight frames and wraps. From frame 7 a tick gives (7 + 1)
            // % 8 = 0.
            EXPECT_EQ(dialog.Frame(), (frame + 1) % 8);
            EXPECT_EQ(window->isVisible(), c.result == -1);
            if (window->isVisible()) ClickControl(window, IDCANCEL);
        });
        // Cases that stay open are cancelled by the test, so they return 0 rather than -1.
        EXPECT_EQ(result, c.result == -1 ? 0 : c.result);
        // Writing is cleared and the pass is ended only where it was started, so each case begins
        // with the writer idle.
        burner_test::StatusOf(*burner_).SetWriting(false);
        if (c.workerRunning) EndPass();
    }
}

using WillNotFitDialogTest = burn_progress_test::BurnProgressTest;

TEST_F(WillNotFitDialogTest, ShowsHowMuchIsOverAndOkStoresTheChoice) {
    // The preferences say 80 minutes; the disc in the writer says 74.
    prefs_.iDefaultMediaSize = 80;
    writer_->ScriptStatuses({PLATTER_MEDIA_BLANK_CDR});
    // The capacity the writer reports wins over the preference's 80 minutes. The expected text
    // below uses 74.
    writer_->capacityMs.store(74 * 60000);
    AddTrack("Long", 90 * 60000);
    // A stored cut with a 2000 ms fade. The fade is kept in milliseconds and shown in whole
    // seconds, so the list should show "2".
    prefs_.excessTreatment = CWillNotFitDlg::kTreatmentCut;
    prefs_.excessFadeTime = 2000;
    // Bound to a reference so the lambda can pass the fake services to the help check.
    testsupport::CFakeUiServices& ui = ui_;
    const int result = RunModal([&] { return CWillNotFitDlg(prefs_, *burner_, tracks_).DoModal(nullptr); },
                                [&](QWidget* window) {
        // The progress dialog's test recognises this dialog by the same object name when a
        // too-small disc is reported.
        EXPECT_EQ(window->objectName(), QStringLiteral("179"));
        EXPECT_EQ(window->windowTitle().toStdString(), KeyedText("WFD_Title"));
        EXPECT_EQ(Text(window, CWillNotFitDlg::kNotFit), KeyedText("WFD_NotFit"));
        // 90:00 of songs, a 74-minute disc, 16:00 over.
        EXPECT_EQ(Text(window, CWillNotFitDlg::kText), FormatKeyedText("WFD_Text", {90, 0, 74, 16, 0}));
        // The saved choice: cut, so the fade's seconds are off.
        auto* seconds = FindControl<QComboBox>(window, CWillNotFitDlg::kSecondsList);
        EXPECT_TRUE(FindControl<QRadioButton>(window, CWillNotFitDlg::kChopOff)->isChecked());
        EXPECT_FALSE(seconds->isEnabled());
        EXPECT_FALSE(FindControl(window, CWillNotFitDlg::kSecondsLabel)->isEnabled());
        // The list offers whole seconds from 1 at index 0 to 15 at index 14.
        EXPECT_EQ(seconds->count(), 15);
        EXPECT_EQ(seconds->itemText(0), QStringLiteral("1"));
        EXPECT_EQ(seconds->itemText(14), QStringLiteral("15"));
        EXPECT_EQ(seconds->currentText(), QStringLiteral("2"));
        // F1 on the cut choice opens help topic 12. The fade choice and its list both open topic
        // 1.
        ExpectF1Topic(window, CWillNotFitDlg::kChopOff, 12, ui);
        // Choosing fade enables the seconds list that the saved cut had disabled.
        ClickControl(window, CWillNotFitDlg::kFadeOut);
        EXPECT_TRUE(seconds->isEnabled());
        for (const int id : {CWillNotFitDlg::kFadeOut, CWillNotFitDlg::kSecondsList})
            ExpectF1Topic(window, id, 1, ui);
        // Choosing "5" together with fade should be stored on OK as 5000 ms and the fade
        // treatment.
        seconds->setCurrentIndex(seconds->findText(QStringLiteral("5")));
        ExpectUnclipped(window);
        testsupport::SaveWidgetPng(window, QStringLiteral("will_not_fit_dialog"));
        ClickControl(window, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(prefs_.excessFadeTime, 5000);
    EXPECT_EQ(prefs_.excessTreatment, CWillNotFitDlg::kTreatmentFade);
}

// Starts each round from a saved fade of 3000 ms, switches to cut and picks index 9, which holds
// "10". OK stores cut and also the list's 10 s as 10000 ms, even though cut disables the list.
// Cancel returns 0 and leaves both stored values as they were.
TEST_F(WillNotFitDialogTest, CutStoresItsTreatmentAndCancelStoresNothing) {
    AddTrack("Long", 80 * 60000);
    for (const int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        prefs_.excessTreatment = CWillNotFitDlg::kTreatmentFade;
        prefs_.excessFadeTime = 3000;
        const int result = RunModal([&] { return CWillNotFitDlg(prefs_, *burner_, tracks_).DoModal(nullptr); },
                                    [&](QWidget* window) {
            EXPECT_TRUE(FindControl<QRadioButton>(window, CWillNotFitDlg::kFadeOut)->isChecked());
            ClickControl(window, CWillNotFitDlg::kChopOff);
            EXPECT_FALSE(FindControl(window, CWillNotFitDlg::kSecondsList)->isEnabled());
            FindControl<QComboBox>(window, CWillNotFitDlg::kSecondsList)->setCurrentIndex(9);
            ClickControl(window, button);
        });
        EXPECT_EQ(result, button == IDOK ? 1 : 0);
        EXPECT_EQ(prefs_.excessTreatment,
                  button == IDOK ? CWillNotFitDlg::kTreatmentCut : CWillNotFitDlg::kTreatmentFade);
        EXPECT_EQ(prefs_.excessFadeTime, button == IDOK ? 10000 : 3000);
    }
}

TEST(BurnSuccessDialogTest, ShowsItsMessageAnimatesAndItsLabelButtonPostsTheLabelCommand) {
    // Loads the keyed strings, because this test has no fixture to do it.
    SetStringFile(FindResourceFile("progstrings.txt").c_str());
    std::vector<std::uintptr_t> commands;
    // Stands in for the main window. It keeps the wParam of each WM_COMMAND posted to its id, so
    // the test can see which command the label button sends.
    CAppMessageReceiver mainWindow([&](TAppMessage& message) {
        if (message.number == WM_COMMAND) commands.push_back(message.wParam);
        return 0;
    });
    struct TCase {
        bool test;
        int copies;
        const char* key;
        int button;  // 0: the close box
        int result;
    };
    const TCase cases[] = {
        {true, 1, "BSD_TestSuccess", IDOK, 1},
        {false, 1, "BSD_BurnSuccess", CBurnSuccessDlg::kMakeLabel, 1},
        {false, 4, "BSD_BurnSuccessMultiple", 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.key);
        // The dialog gets the test flag, the copy count and the main window's id to post to. The
        // id is the only argument whose use this test checks.
        CBurnSuccessDlg dialog(c.test, c.copies, mainWindow.Id(), 50'000'000);
        const int result = RunModal([&] { return dialog.DoModal(nullptr); }, [&](QWidget* window) {
            EXPECT_EQ(window->windowTitle().toStdString(), KeyedText("BSD_Title"));
            EXPECT_EQ(Text(window, CBurnSuccessDlg::kMessage), KeyedText(c.key));
            CBurnSuccessDlg* shown = CBurnSuccessDlg::FromWindow(window);
            std::vector<int> frames = {shown->Frame()};
            for (int i = 0; i < 3; ++i) {
                shown->OnTimer();
                frames.push_back(shown->Frame());
            }
            // The animation starts at frame 16 and steps 17, 18, then back to 16: a three-frame
            // cycle that begins at 16.
            EXPECT_EQ(frames, (std::vector<int>{16, 17, 18, 16}));
            ExpectUnclipped(window);
            if (c.button == IDOK) testsupport::SaveWidgetPng(window, QStringLiteral("burn_success_dialog"));
            // Closing by the close box ends the dialog with 0. Both buttons return 1.
            if (c.button == 0)
                window->close();
            else
                ClickControl(window, c.button);
        });
        EXPECT_EQ(result, c.result);
    }
    // Only the label button posted, once; the command arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.empty(); }, testsupport::kHangLimitMs));
    // Draining the rest of the queue lets any extra post arrive before the check, so the equality
    // shows the command came exactly once.
    QCoreApplication::processEvents();
    EXPECT_EQ(commands, std::vector<std::uintptr_t>{cmd::kLabelProduct});
}

TEST(BurnFailedDialogTest, EachChoiceReturnsItsCodeAndTheSecondTextShowsOnlyWhenGiven) {
    SetStringFile(FindResourceFile("progstrings.txt").c_str());
    struct TCase {
        bool test;
        bool usable;
        std::string second;
        int button;  // 0: the close box
    };
    const TCase cases[] = {
        {false, false, "The writer ran out of data.", CBurnFailedDlg::kRetrySame},
        {true, true, "", CBurnFailedDlg::kRetrySlower},
        {false, true, "", CBurnFailedDlg::kCancel},
        {true, false, "Second line", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.button);
        // The last argument, 16, is the speed of the last burn. It appears formatted in the
        // kLastSpeed line.
        CBurnFailedDlg dialog("The writer reported an error.", c.second, c.test, c.usable, 16);
        const int result = RunModal([&] { return dialog.DoModal(nullptr); }, [&](QWidget* window) {
            EXPECT_EQ(window->objectName(), QStringLiteral("285"));
            EXPECT_EQ(window->windowTitle().toStdString(),
                      KeyedText(c.test ? "BFD_TestFailedTitle" : "BFD_BurnFailedTitle"));
            EXPECT_EQ(Text(window, CBurnFailedDlg::kErrorText), "The writer reported an error.");
            // The second line is hidden when its text is empty and shown otherwise. Its text is
            // checked either way.
            EXPECT_EQ(FindControl(window, CBurnFailedDlg::kSecondText)->isVisibleTo(window), !c.second.empty());
            EXPECT_EQ(Text(window, CBurnFailedDlg::kSecondText), c.second);
            EXPECT_EQ(Text(window, CBurnFailedDlg::kUsable), KeyedText(c.usable ? "BFD_CDUsable" : "BFD_CDNotUsable"));
            EXPECT_EQ(Text(window, CBurnFailedDlg::kLastSpeed), FormatKeyedText("BFD_LastBurnSpeed", {16}));
            EXPECT_EQ(Text(window, CBurnFailedDlg::kChoices), KeyedText("BFD_Choices"));
            EXPECT_EQ(Text(window, CBurnFailedDlg::kRetrySame),
                      KeyedText(c.test ? "BFD_ChoiceRetryTestSame" : "BFD_ChoiceRetrySame"));
            EXPECT_EQ(Text(window, CBurnFailedDlg::kRetrySlower),
                      KeyedText(c.test ? "BFD_ChoiceRetryTestSlower" : "BFD_ChoiceRetrySlower"));
            EXPECT_EQ(Text(window, CBurnFailedDlg::kCancel), KeyedText("BFD_ChoiceCancel"));
            ExpectUnclipped(window);
            if (!c.second.empty() && c.button != 0)
                testsupport::SaveWidgetPng(window, QStringLiteral("burn_failed_dialog"));
            if (c.button == 0)
                window->close();
            else
                ClickControl(window, c.button);
        });
        // Each choice ends the dialog with its own control id as the result. The close box gives
        // 0, which matches the case's button value of 0.
        EXPECT_EQ(result, c.button);
    }
}

}  // namespace
