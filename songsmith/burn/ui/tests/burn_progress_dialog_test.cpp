// The burn progress dialog, driven offscreen by control id over a real burn
// controller and a scripted burn pass, its ticks called by the test on a
// clock the test moves: the look over the session before the write, the
// answers to the controller's requests, aborting, closing when the worker
// ends, and what the steps, the status line and the percent bar show.
#include "songsmith/burn/ui/burn_progress_dialog.h"
#include "songsmith/burner/tests/burner_status_seam.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platter/platter.h"
#include "songsmith/burn/ui/insert_disc_dialog.h"
#include "songsmith/burn/ui/will_not_fit_dialog.h"
#include "songsmith/burner/burner_drives.h"
#include "songsmith/base/burner_tables.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/session/song_entry.h"
#include "songsmith/session/tests/engine_scope.h"
#include "songsmith/session/tests/song_files.h"
#include "songsmith/base/ui_services.h"
#include "songsmith/burn/ui/tests/burn_progress_fixture.h"
#include "songsmith/dialogs/ui/tests/control_layout.h"
#include "testsupport/hang_limit.h"
#include "testsupport/widget_png.h"
#include "utilities/text_format.h"

namespace {

using burn_progress_test::BurnProgressTest;
using burn_progress_test::kLeftOpen;
using testsupport::ClickControl;
using testsupport::FindControl;
using Dlg = CBurnProgressDlg;

// Runs a hook whenever a message box is asked, then lets the scripted
// services answer it.
class CQuestionHook final : public IUiServices {
public:
    // Installs itself as the UI services and keeps the previous services as inner_. The destructor
    // puts them back, so the hook lives exactly as long as its scope, and copying is barred so it
    // is restored only once.
    explicit CQuestionHook(std::function<void()> hook) : hook_(std::move(hook)) { inner_ = SetUiServices(this); }
    ~CQuestionHook() override { SetUiServices(inner_); }
    CQuestionHook(const CQuestionHook&) = delete;
    CQuestionHook& operator=(const CQuestionHook&) = delete;

    // The count rises before the hook runs. If the hook starts another message box, for example by
    // ticking the dialog, open_ reaches 2 and MostOpen reports the stacking. The scripted services
    // then answer as they would without the hook.
    TMessageAnswer ShowMessage(void* owner, const TMessageRequest& request) override {
        mostOpen_ = std::max(mostOpen_, ++open_);
        hook_();
        const TMessageAnswer answer = inner_->ShowMessage(owner, request);
        --open_;
        return answer;
    }
    // The most boxes that were open at once.
    int MostOpen() const { return mostOpen_; }
    // The remaining services pass through unchanged to the services this hook replaced.
    std::vector<std::string> ChooseFile(void* owner, const TFileChooserRequest& request) override {
        return inner_->ChooseFile(owner, request);
    }
    std::string ChooseFolder(void* owner, const char* titleKey, const char* startFolder) override {
        return inner_->ChooseFolder(owner, titleKey, startFolder);
    }
    bool OpenUrl(const char* url) override { return inner_->OpenUrl(url); }
    bool OpenFolder(const char* path) override { return inner_->OpenFolder(path); }
    void ShowHelpContents() override { inner_->ShowHelpContents(); }
    void ShowHelpContext(std::int32_t context) override { inner_->ShowHelpContext(context); }
    void ShowHelpPopup(std::int32_t topic, void* control) override { inner_->ShowHelpPopup(topic, control); }
    void StartMixerProgram() override { inner_->StartMixerProgram(); }
    void AddRecentDocument(const char* path) override { inner_->AddRecentDocument(path); }

private:
    std::function<void()> hook_;
    IUiServices* inner_ = nullptr;
    int open_ = 0;
    int mostOpen_ = 0;
};

// Reads only labels. Every control read in this file is a QLabel.
std::string Text(QWidget* window, int id) {
    return FindControl<QLabel>(window, id)->text().toStdString();
}

// Gets the burner's current state text through a fixed 256-byte buffer, for comparison with the
// status line.
std::string StateText(CBurner& burner) {
    char text[256] = {};
    burner.GetStateText(text, sizeof text);
    return text;
}

// Formats milliseconds with the same length helper, so the expected status line matches the
// dialog's time-left text.
std::string LengthText(int ms) {
    char text[kLengthStringSize] = {};
    MakeLengthString(ms, text, sizeof text, 0);
    return text;
}

// How many of the steps' check marks show, and that they are the first ones.
int MarksShown(QWidget* window) {
    // Counts the leading visible marks, stops at the first hidden one, then requires every later
    // mark to be hidden. A gap in the marks therefore fails the test instead of being miscounted.
    int shown = 0;
    for (const int id : Dlg::kCheckMarks) {
        if (!FindControl(window, id)->isVisibleTo(window)) break;
        ++shown;
    }
    for (std::size_t i = static_cast<std::size_t>(shown); i < Dlg::kCheckMarks.size(); ++i)
        EXPECT_FALSE(FindControl(window, Dlg::kCheckMarks[i])->isVisibleTo(window)) << "mark " << i;
    return shown;
}

// The message box the fake services saw last.
testsupport::TUiCall LastMessage(const testsupport::CFakeUiServices& ui) {
    // Returns a default TUiCall when no message box was asked.
    testsupport::TUiCall last;
    for (const testsupport::TUiCall& call : ui.Calls())
        if (call.kind == "message") last = call;
    return last;
}

TEST_F(BurnProgressTest, OpensWaitingPassesTheGateWithoutATickAndClosesWhenTheWorkerEnds) {
    AddTrack("Song", 60000);
    const int result = Run([&](Dlg& dialog, QDialog* window) {
        // The window must be application-modal, be named "191", carry the standard title, and have
        // an 80 by 26 Abort button.
        EXPECT_EQ(window->objectName(), QStringLiteral("191"));
        EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(window->windowTitle().toStdString(), KeyedText("BGD_TITLE"));
        EXPECT_EQ(Text(window, Dlg::kStepLabels[3]), KeyedText("BGD_Step3"));
        EXPECT_EQ(FindControl(window, Dlg::kAbort)->size(), QSize(80, 26));
        EXPECT_TRUE(dialog.Timer()->isActive());
        ExpectUnclipped(window);
        // The worker's word at the gate brings the look; the session is all
        // there, so the worker may write, before any tick.
        ASSERT_TRUE(QTest::qWaitFor([&] { return passedGate_.load(); }, testsupport::kHangLimitMs));
        // Before the first tick the timer uses the slower dialogTickMs.
        EXPECT_EQ(dialog.Timer()->interval(), burner_->Timing().dialogTickMs);

        dialog.OnTimer();
        // The ticks come faster now.
        EXPECT_EQ(dialog.Timer()->interval(), burner_->Timing().dialogShortTickMs);
        // After the first tick one step is marked, and both the status line and the host's text
        // show the burner's state text.
        EXPECT_EQ(MarksShown(window), 1);
        EXPECT_EQ(Text(window, Dlg::kMessage), KeyedText("BGD_Step0Desc"));
        EXPECT_EQ(Text(window, Dlg::kStatusLine), StateText(*burner_));
        EXPECT_EQ(host_.texts.back(), StateText(*burner_));
        EXPECT_GT(titleRefreshes_, 0);

        // Ending the pass stops the worker. The next tick sees that and closes the dialog with 1,
        // writes the closing line to the log and sets the host text back to "Ready".
        EndPass();
        dialog.OnTimer();
        EXPECT_FALSE(window->isVisible());
    });
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(burner_->Status().Aborted());
    EXPECT_NE(LogText().find("Burning Dialog -> Detected Burning thread is not up...closing dialog"), std::string::npos);
    EXPECT_EQ(host_.texts.back(), KeyedText("Ready"));
}

// A missing song file stops the burn before anything is written; only the
// tracks that reach onto the disc count, and the look waits for the
// tracks still being loaded.
TEST_F(BurnProgressTest, AMissingFileOnTheDiscStopsTheBurnAtTheGate) {
    AddTrack("Intro", 60000);
    // The missing song is the second track, so the warning is formatted with its 1-based number 2
    // and its name.
    AddTrack("Gone", 60000, kTrackFileNotFound);
    ui_.ExpectMessage("BEM_MissingFile", IDOK);
    const int result = Run([&](Dlg&, QDialog* window) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, testsupport::kHangLimitMs));
    });
    // Closing at the gate gives 0. The gate was never passed, the burn is aborted, the worker has
    // stopped and error index 10 is recorded.
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(passedGate_.load());
    EXPECT_TRUE(burner_->Status().Aborted());
    EXPECT_FALSE(burner_->Status().WorkerRunning());
    EXPECT_EQ(burner_->Status().ErrorIndex(), 10);
    const testsupport::TUiCall box = LastMessage(ui_);
    EXPECT_EQ(box.text, FormatKeyedText("BEM_MissingFile", {2, "Gone"}));
    EXPECT_EQ(box.caption, KeyedText("BEM_MissingFileTitle"));
    // Only the icon bits of the flags are compared, and they must be the warning icon.
    EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONWARNING);
}

TEST_F(BurnProgressTest, AMissingFilePastTheDiscOrStillLoadingIsNotLookedAtYet) {
    // A 75-minute first track fills the disc, so "Gone" lies past its end. "Loading" is still
    // waiting, which holds the gate.
    AddTrack("Long", 75 * 60000);
    AddTrack("Gone", 60000, kTrackFileNotFound);
    AddTrack("Loading", 60000, kTrackWaiting);
    const int result = Run([&](Dlg& dialog, QDialog* window) {
        dialog.OnTimer();
        // A track still to be loaded: the look waits for it, whatever the
        // worker's word or the ticks.
        EXPECT_TRUE(burner_->Status().CheckingGateUp());
        EXPECT_FALSE(passedGate_.load());
        // Once the third track is ready, the look can finish and the gate opens.
        tracks_.GetAt(2)->SetState(kTrackReady);
        // The missing song lies past the disc's end: no question.
        EXPECT_TRUE(QTest::qWaitFor([&] { return passedGate_.load(); }, testsupport::kHangLimitMs));
        EXPECT_TRUE(window->isVisible());
    });
    // kLeftOpen is what the fixture's Run returns when drive leaves the window showing.
    EXPECT_EQ(result, kLeftOpen);
    EXPECT_TRUE(ui_.MessageKeys().empty());
}

// Songs loaded from real files: one silent, one that ends loud (cut off).
class BurnProgressSongsTest : public BurnProgressTest {
protected:
    void SetUp() override {
        BurnProgressTest::SetUp();
        // Starts a real sound engine with a cache folder under the test directory, so the songs
        // can be loaded and analysed.
        engine_ = std::make_unique<songfiles::CEngineScope>(prefs_, dir_.File("cache"));
        ASSERT_TRUE(engine_->Started());
    }
    void TearDown() override {
        // The tracks are cleared after the base teardown but before the engine goes, while the
        // engine that loaded their sounds still exists.
        BurnProgressTest::TearDown();
        tracks_.Clear(false);
        engine_.reset();
    }

    // A five-second tone of amplitude up to its end (0: silence), loaded
    // and analysed; its warnings not given yet. closed: its sound closed
    // once analysed, as the session's loader leaves every track.
    void AddLoadedSong(const std::string& name, int amplitude, bool closed = false) {
        const std::string path = dir_.File(name + ".wav");
        using namespace songtest;
        // A 5-second, 44.1 kHz, 2-channel, 16-bit PCM WAV. With amplitude 0 it is silent. With
        // 20000 it is loud up to its last sample, which makes it count as cut off.
        testsupport::WriteWholeFile(path, Riff("WAVE", Chunk("fmt ", FormatBody(1, 2, 44100, 16)) +
                                                           Chunk("data", SinePcm(44100, 2, 5 * 44100, amplitude))));
        const int index = tracks_.InsertSong(CSongEntry(path.c_str()), tracks_.GetCount());
        ASSERT_GE(index, 0);
        CCDTrack* track = tracks_.GetAt(index);
        ASSERT_TRUE(track->Load());
        if (closed) {
            ASSERT_TRUE(track->CloseSound());
        }
        // The warned flags are cleared so the gate's look will ask about this song.
        track->SetSilenceWarned(false);
        track->SetIncompleteWarned(false);
    }

    std::unique_ptr<songfiles::CEngineScope> engine_;
};

TEST_F(BurnProgressSongsTest, SilentAndIncompleteSongsAreAskedAboutOnceAndNoStopsTheBurn) {
    struct TCase {
        int level;
        bool warnIncomplete;
        const char* key;  // null: no question
        int answer;
        bool goesOn;
    };
    // Level 0 asks about silence and level 20000 asks about a cut-off end. No stops the burn and
    // Yes lets it go on. With the incomplete warning turned off, nothing is asked and the burn
    // goes on.
    const TCase cases[] = {
        {0, true, "BEM_TrackSilent", IDYES, true},
        {0, true, "BEM_TrackSilent", IDNO, false},
        {20000, true, "BEM_Incomplete", IDYES, true},
        {20000, true, "BEM_Incomplete", IDNO, false},
        {20000, false, nullptr, 0, true},
    };
    // Each case runs twice, once with the song's sound open and once closed, because the look must
    // judge both.
    for (const bool closed : {false, true})
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.key != nullptr ? c.key : "none") + " " + std::to_string(c.answer) +
                     (closed ? " closed" : " open"));
        tracks_.Clear(false);
        passedGate_.store(false);
        finish_.store(false);
        prefs_.bWarnAboutIncompleteSongs = c.warnIncomplete ? 1 : 0;
        // "Intro" first makes the loaded song track 2, which matches the {2, "song"} expected in
        // the question.
        AddTrack("Intro", 60000);
        AddLoadedSong("song", c.level, closed);
        if (c.key != nullptr) ui_.ExpectMessage(c.key, c.answer);
        const int result = Run([&](Dlg& dialog, QDialog* window) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return passedGate_.load() || !window->isVisible(); },
                                        testsupport::kHangLimitMs));
            EXPECT_EQ(window->isVisible(), c.goesOn);
            if (!c.goesOn) return;
            // Asked once: a later look finds the song marked.
            passedGate_.store(false);
            // Raising the gate again makes the dialog look at the session a second time. Only one
            // answer was scripted, and the song is now marked, so this look passes without asking.
            burner_test::StatusOf(*burner_).SetCheckingGate(true);
            ASSERT_TRUE(QTest::qWaitFor([&] { return passedGate_.load(); }, testsupport::kHangLimitMs));
            EndPass();
            dialog.OnTimer();
        });
        EXPECT_EQ(result, c.goesOn ? 1 : 0);
        EXPECT_EQ(passedGate_.load(), c.goesOn);
        if (c.key != nullptr) {
            const testsupport::TUiCall box = LastMessage(ui_);
            EXPECT_EQ(box.text, FormatKeyedText(c.key, {2, "song"}));
            EXPECT_EQ(box.flags & MB_YESNO, MB_YESNO);
        }
        // The No cases leave the burn aborted. Clearing the flag keeps that from leaking into the
        // next case.
        burner_test::StatusOf(*burner_).SetAborted(false);
    }
}

// A question stops the ticks; one that arrives anyway finds the tick busy
// and asks nothing more.
TEST_F(BurnProgressSongsTest, TicksDuringAQuestionStackNothing) {
    // Two silent songs each need a question, and each question is answered Yes.
    AddLoadedSong("quiet", 0);
    AddLoadedSong("still", 0);
    ui_.ExpectMessage("BEM_TrackSilent", IDYES);
    ui_.ExpectMessage("BEM_TrackSilent", IDYES);
    Dlg* running = nullptr;
    std::vector<bool> timerRunning;
    // Each time a box opens, this records whether the dialog's timer is running and then ticks the
    // dialog anyway. That tick must find the look busy and open nothing, so MostOpen stays at 1.
    CQuestionHook hook([&] {
        timerRunning.push_back(running->Timer()->isActive());
        running->OnTimer();
    });
    const int result = Run([&](Dlg& dialog, QDialog* window) {
        running = &dialog;
        ASSERT_TRUE(QTest::qWaitFor([&] { return passedGate_.load(); }, testsupport::kHangLimitMs));
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(dialog.Timer()->isActive());
        // After both questions the timer is running again at the short interval, and the gate is
        // down.
        EXPECT_EQ(dialog.Timer()->interval(), burner_->Timing().dialogShortTickMs);
        EXPECT_FALSE(burner_->Status().CheckingGateUp());
    });
    EXPECT_EQ(result, kLeftOpen);
    // The timer is stopped during each of the two questions.
    EXPECT_EQ(timerRunning, (std::vector<bool>{false, false}));
    EXPECT_EQ(hook.MostOpen(), 1);
    EXPECT_EQ(ui_.MessageKeys().size(), 2u);
}

TEST_F(BurnProgressTest, TheInsertDiscPromptWaitsItsTimeAndClosesOnlyForABlankDisc) {
    AddTrack("Song", 60000);
    burner_test::StatusOf(*burner_).SetCopies(2);
    QWidget mainWindow;
    mainWindow.show();
    TBurnProgressContext context{prefs_, *burner_, tracks_, host_};
    // With the main window in the context, minimising the dialog also minimises the main window,
    // and the insert prompt restores it.
    context.mainWindow = &mainWindow;
    const int result = Run(
        [&](Dlg& dialog, QDialog* window) {
            dialog.OnTimer();
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return passedGate_.load(); }, testsupport::kHangLimitMs));
            // The first copy was written; the worker asks for the next disc.
            burner_->SetState(kBurnStateConverting);
            burner_test::StatusOf(*burner_).SetCopyIndex(1);
            burner_->SetRequest(1);
            window->showMinimized();
            EXPECT_TRUE(mainWindow.isMinimized());
            // The window system's own word on the change comes later.
            QCoreApplication::processEvents();

            // Not before a second after the first tick.
            clock_.now += 999;
            TickExpectingNoPrompt(dialog);
            // The prompt appears only once 1000 ms have passed after the first tick.
            clock_.now += 1;
            bool prompted = false;
            testsupport::WhenModalShown([&](QWidget* modal) {
                CInsertDiscDlg* prompt = CInsertDiscDlg::FromWindow(modal);
                if (prompt == nullptr) {
                    ADD_FAILURE() << "no prompt";
                    return;
                }
                prompted = true;
                EXPECT_FALSE(mainWindow.isMinimized());
                EXPECT_EQ(Text(modal, CInsertDiscDlg::kMessage), FormatKeyedText("IDD_MultiMessage", {2}));
                // The progress dialog's timer is stopped while the prompt is up.
                EXPECT_FALSE(dialog.Timer()->isActive());
                // The disc just written is still in: not ready.
                prompt->OnTimer();
                EXPECT_TRUE(modal->isVisible());
                writer_->ScriptStatuses({PLATTER_MEDIA_BLANK_CDR});
                prompt->OnTimer();
                EXPECT_FALSE(modal->isVisible());
            });
            dialog.OnTimer();
            EXPECT_TRUE(prompted);
            // Once the prompt closes, the request is cleared and the dialog's timer runs again.
            EXPECT_EQ(burner_->Status().Request(), 0);
            EXPECT_TRUE(dialog.Timer()->isActive());

            // The next request comes at once: the prompt waits 7 s after
            // the last one closed.
            writer_->ScriptStatuses({PLATTER_MEDIA_WRITTEN});
            burner_->SetRequest(1);
            // The next request arrives at once. It must still wait the full delay after the
            // previous prompt closed, so nothing shows at 6999 ms.
            clock_.now += 6999;
            TickExpectingNoPrompt(dialog);
            // The request stays pending until the delay has passed.
            EXPECT_TRUE(burner_->IsInsertDiscRequested());
            clock_.now += 1;
            testsupport::WhenModalShown([&](QWidget* modal) {
                EXPECT_NE(CInsertDiscDlg::FromWindow(modal), nullptr);
                // Cancelling the prompt aborts the burn and closes the progress dialog with 0, and
                // the request is cleared.
                ClickControl(modal, IDCANCEL);
            });
            dialog.OnTimer();
            EXPECT_FALSE(window->isVisible());
        },
        &context);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(burner_->Status().Aborted());
    EXPECT_EQ(burner_->Status().Request(), 0);
}

TEST_F(BurnProgressTest, TheRewritableDiscQuestionAllowsTheDiscOrAborts) {
    struct TCase {
        int answer;
        bool ticked;
        bool goesOn;
        bool stored;
    };
    // No aborts the burn. Yes with the box ticked allows rewritable discs and stores that in the
    // preferences. Yes without the tick allows them for this burn only.
    for (const TCase c : {TCase{IDNO, false, false, false}, TCase{IDYES, true, true, true},
                          TCase{IDYES, false, true, false}}) {
        SCOPED_TRACE(std::to_string(c.answer) + (c.ticked ? " ticked" : ""));
        tracks_.Clear(false);
        AddTrack("Song", 60000);
        prefs_.AllowCDRWDiscs = false;
        burner_test::StatusOf(*burner_).SetRewritableAllowed(false);
        burner_test::StatusOf(*burner_).SetAborted(false);
        passedGate_.store(false);
        finish_.store(false);
        ui_.ExpectMessage("CDRW_body", c.answer, c.ticked);
        std::vector<int> requestsSeen;
        // Records the request the burner shows while the question is open: request 2 reads as 3 by
        // then.
        CQuestionHook hook([&] { requestsSeen.push_back(burner_->Status().Request()); });
        const int result = Run([&](Dlg& dialog, QDialog* window) {
            dialog.OnTimer();
            burner_->SetRequest(2);
            dialog.OnTimer();
            EXPECT_EQ(window->isVisible(), c.goesOn);
        });
        EXPECT_EQ(result, c.goesOn ? kLeftOpen : 0);
        EXPECT_EQ(requestsSeen, std::vector<int>{3});
        EXPECT_EQ(burner_->Status().Request(), 0);
        EXPECT_EQ(burner_->Status().Aborted(), !c.goesOn);
        EXPECT_EQ(burner_->Status().RewritableAllowed(), c.goesOn);
        EXPECT_EQ(prefs_.AllowCDRWDiscs, c.stored);
        EXPECT_EQ(LastMessage(ui_).caption, KeyedText("CDRW_title"));
        // The question is asked with the don't-ask-again option and the rewritable-disc caption.
        EXPECT_NE(LastMessage(ui_).flags & kMessageBoxDontAskAgain, 0u);
        // Ends each round's pass, so the next round starts a new worker.
        EndPass();
    }
}

TEST_F(BurnProgressTest, ADiscTooSmallShowsTheWillNotFitChoiceAndItsCancelAborts) {
    for (const int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        tracks_.Clear(false);
        AddTrack("Song", 60000);
        burner_test::StatusOf(*burner_).SetAborted(false);
        finish_.store(false);
        const int result = Run([&](Dlg& dialog, QDialog* window) {
            dialog.OnTimer();
            // Request 4 brings the will-not-fit dialog, recognised by its object name. While it is
            // open the request reads 3.
            burner_->SetRequest(4);
            bool shown = false;
            testsupport::WhenModalShown([&](QWidget* modal) {
                shown = modal->objectName() == QStringLiteral("179");
                EXPECT_TRUE(shown);
                EXPECT_EQ(burner_->Status().Request(), 3);
                ClickControl(modal, button);
            });
            dialog.OnTimer();
            EXPECT_TRUE(shown);
            EXPECT_EQ(window->isVisible(), button == IDOK);
        });
        // OK keeps the burn going and Cancel aborts it. Either way the request ends cleared.
        EXPECT_EQ(result, button == IDOK ? kLeftOpen : 0);
        EXPECT_EQ(burner_->Status().Request(), 0);
        EXPECT_EQ(burner_->Status().Aborted(), button == IDCANCEL);
        EndPass();
    }
}

// Abort (or the close box) asks first only while a write runs; without one
// the burn stops at once.
TEST_F(BurnProgressTest, AbortAsksOnlyWhileWriting) {
    struct TCase {
        bool writing;
        bool test;
        bool closeBox;
        const char* key;
    };
    // Without a write running, Abort and the close box both stop at once. While writing they ask,
    // with a test-specific text for a test write.
    const TCase cases[] = {
        {false, false, false, nullptr},
        {false, false, true, nullptr},
        {true, false, false, "BEM_AbortWarning"},
        {true, true, false, "BEM_AbortTestWarning"},
        {true, false, true, "BEM_AbortWarning"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.key != nullptr ? c.key : "no question") + (c.closeBox ? " close box" : ""));
        tracks_.Clear(false);
        AddTrack("Song", 60000);
        burner_test::StatusOf(*burner_).SetAborted(false);
        burner_test::StatusOf(*burner_).SetTest(c.test);
        finish_.store(false);
        if (c.key != nullptr) {
            // The first question is answered No and the second Yes, so each asking case presses
            // Abort twice.
            ui_.ExpectMessage(c.key, IDNO);
            ui_.ExpectMessage(c.key, IDYES);
        }
        const int result = Run([&](Dlg& dialog, QDialog* window) {
            dialog.OnTimer();
            burner_test::StatusOf(*burner_).SetWriting(c.writing);
            const auto abort = [&] {
                if (c.closeBox)
                    window->close();
                else
                    ClickControl(window, Dlg::kAbort);
            };
            if (c.key != nullptr) {
                abort();
                // No keeps the burn going, and the ticks.
                EXPECT_TRUE(window->isVisible());
                EXPECT_FALSE(burner_->Status().Aborted());
                EXPECT_TRUE(dialog.Timer()->isActive());
            }
            abort();
            EXPECT_FALSE(window->isVisible());
        });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(burner_->Status().Aborted());
        EXPECT_FALSE(burner_->Status().WorkerRunning());
        burner_test::StatusOf(*burner_).SetWriting(false);
    }
}

TEST_F(BurnProgressTest, ConvertingShowsTimeLeftAndRunningDotsAndTheBarRepaintsOnlyOnWholePercents) {
    AddTrack("Song", 60000);
    burner_test::StatusOf(*burner_).SetCopies(3);
    burner_test::StatusOf(*burner_).SetCopyIndex(1);
    const int result = Run([&](Dlg& dialog, QDialog* window) {
        dialog.OnTimer();
        burner_->SetState(kBurnStateConverting);
        burner_test::StatusOf(*burner_).SetMsToConvert(100000);
        burner_test::StatusOf(*burner_).SetMsConverted(0);
        burner_test::StatusOf(*burner_).SetConversionStart(clock_.now.load());
        dialog.OnTimer();
        // Copy index 1 of 3 shows as copy 2 of 3 in the title.
        EXPECT_EQ(window->windowTitle().toStdString(), FormatKeyedText("BGD_TITLE_Multi", {2, 3}));
        EXPECT_EQ(MarksShown(window), 2);
        EXPECT_EQ(Text(window, Dlg::kMessage), KeyedText("BGD_Step1Desc"));

        struct TStep {
            int converted;
            bool drawn;
        };
        const int drawsBefore = dialog.Bar().DrawCount();
        int draws = drawsBefore;
        // With 100000 ms to convert, 30000 gives 30 % and a repaint. 30400 and 30999 are still 30
        // %, so no repaint. 31000 gives 31 % and a repaint. Going back to 30000 changes the whole
        // percent again, so it repaints too.
        for (const TStep step : {TStep{30000, true}, TStep{30400, false}, TStep{30999, false}, TStep{31000, true},
                                 TStep{30000, true}}) {
            SCOPED_TRACE(step.converted);
            clock_.now += 1000;
            burner_test::StatusOf(*burner_).SetMsConverted(step.converted);
            dialog.OnTimer();
            if (step.drawn) ++draws;
            EXPECT_EQ(dialog.Bar().DrawCount(), draws);
        }
        // The converting colour, the grey still to do, and no animation
        // frame without a blank disc.
        const QImage& bar = dialog.Bar().Image();
        // The left part of the bar shows the converting colour and the right end stays grey. No
        // animation frame runs without a blank disc.
        EXPECT_EQ(bar.pixel(bar.width() / 10, bar.height() / 2), CBurnPercentBar::kConvertingColor);
        EXPECT_EQ(QColor(bar.pixel(bar.width() - 4, bar.height() / 2)), QColor(Qt::gray));
        EXPECT_EQ(dialog.AnimationFrame(), -1);

        const int timeLeft = burner_->GetTimeRemaining();
        const std::string line =
            StateText(*burner_) + " (" + LengthText(timeLeft) + " " + KeyedText("BSG_Remaining") + ")";
        // The status line is the state text, the time left and a run of dots that grows by one
        // each tick.
        EXPECT_EQ(Text(window, Dlg::kStatusLine), line + std::string(5, '.'));
        EXPECT_EQ(host_.texts.back(), Text(window, Dlg::kStatusLine));
        testsupport::SaveWidgetPng(window, QStringLiteral("burn_progress_converting"));
        // The dots run up to ten and start again.
        for (int i = 0; i < 5; ++i) dialog.OnTimer();
        EXPECT_EQ(Text(window, Dlg::kStatusLine), line + std::string(10, '.'));
        dialog.OnTimer();
        EXPECT_EQ(Text(window, Dlg::kStatusLine), line);
        ExpectUnclipped(window);
    });
    EXPECT_EQ(result, kLeftOpen);
}

TEST_F(BurnProgressTest, WritingShowsThePhaseTheTimeLeftTheBarAndTheLogoLevel) {
    AddTrack("Song", 60000);
    burner_test::StatusOf(*burner_).SetBurnProofInUse(true);
    // The drives report 40 % done with 200000 ms left. The dialog shows these values during the
    // write.
    drives_.percentDone = 40;
    drives_.timeRemaining = 200000;
    const int result = Run([&](Dlg& dialog, QDialog* window) {
        dialog.OnTimer();
        {
            // As a write's events leave it.
            burner_test::StatusOf(*burner_).SetWriting(true);
            burner_->SetState(kBurnStateBurning);
            burner_test::StatusOf(*burner_).SetWritePhase(3);
            burner_test::StatusOf(*burner_).SetWriteStart(clock_.now.load());
        }
        dialog.OnTimer();
        EXPECT_EQ(MarksShown(window), 3);
        // Two ticks bring the marks from three to four.
        dialog.OnTimer();
        EXPECT_EQ(MarksShown(window), 4);
        EXPECT_EQ(Text(window, Dlg::kMessage), KeyedText("BGD_Step3bDescBurnProof"));
        // While writing, the status line ends with a single dot after the time left.
        EXPECT_EQ(Text(window, Dlg::kStatusLine), StateText(*burner_) + " (" + LengthText(200000) + " " +
                                                      KeyedText("BSG_Remaining") + ").");
        ASSERT_FALSE(host_.logoLevels.empty());
        // The host's logo level is the percent as a fraction: 40 / 100 = 0.4.
        EXPECT_DOUBLE_EQ(host_.logoLevels.back(), 0.4);
        // 40 % of the 16 progress frames.
        EXPECT_EQ(dialog.AnimationFrame(), 6);
        const QImage& bar = dialog.Bar().Image();
        EXPECT_EQ(bar.pixel(bar.width() / 10, bar.height() / 2), CBurnPercentBar::kWritingColor);

        burner_test::StatusOf(*burner_).SetMeasuredSpeed(7.5);
        dialog.OnTimer();
        EXPECT_EQ(Text(window, Dlg::kActualSpeed), FormatKeyedText("BGD_Actual", {7.5}));
        ExpectUnclipped(window);
        testsupport::SaveWidgetPng(window, QStringLiteral("burn_progress_writing"));

        // The engine finalises: time unknown, every step marked, the bar full.
        drives_.timeRemaining = -1;
        dialog.OnTimer();
        EXPECT_EQ(MarksShown(window), 5);
        EXPECT_EQ(Text(window, Dlg::kMessage), KeyedText("BGD_Step4bDescBurnProof"));
        EXPECT_EQ(Text(window, Dlg::kStatusLine).rfind(StateText(*burner_) + " (" +
                                                           KeyedText(BurnPhaseKey(4)) + ")", 0),
                  0u);
        EXPECT_EQ(dialog.AnimationFrame(), 15);
        burner_test::StatusOf(*burner_).SetWriting(false);
    });
    EXPECT_EQ(result, kLeftOpen);
}

TEST_F(BurnProgressTest, ATestIsTitledAndStepsAsATest) {
    AddTrack("Song", 60000);
    burner_test::StatusOf(*burner_).SetTest(true);
    const int result = Run([&](Dlg& dialog, QDialog* window) {
        EXPECT_EQ(window->windowTitle().toStdString(), KeyedText("BGD_TITLE_Test"));
        // A test write uses the test title and the test label for the fourth step.
        EXPECT_EQ(Text(window, Dlg::kStepLabels[3]), KeyedText("BGD_Step3B"));
        dialog.OnTimer();
        burner_test::StatusOf(*burner_).SetWriting(true);
        burner_->SetState(kBurnStateTesting);
        burner_test::StatusOf(*burner_).SetWritePhase(1);
        dialog.OnTimer();
        dialog.OnTimer();
        // Write phase 1 during a test shows the step 2a description.
        EXPECT_EQ(Text(window, Dlg::kMessage), KeyedText("BGD_Step2aDesc"));
        // The test passed and the real copies begin.
        burner_test::StatusOf(*burner_).SetTest(false);
        burner_->SetState(kBurnStateBurning);
        dialog.OnTimer();
        EXPECT_EQ(window->windowTitle().toStdString(), KeyedText("BGD_TITLE"));
        EXPECT_EQ(Text(window, Dlg::kStepLabels[3]), KeyedText("BGD_Step3"));
        burner_test::StatusOf(*burner_).SetWriting(false);
    });
    EXPECT_EQ(result, kLeftOpen);
}


// The burn's own worker writing to the drive library's image drive: a song
// whose file is missing stops the burn at the dialog's first tick, before
// the worker gets past the dialog's look at the session, so no disc image
// is written.
class BurnProgressImageDriveTest : public BurnProgressTest {
protected:
    void SetUp() override {
        BurnProgressTest::SetUp();
        // Only the library's image drive is listed: one tray folder, no pacing, no swap delay and
        // 80 minutes of capacity.
        platter_.listRealDrives = false;
        tray_ = dir_.File("tray") + "/";
        platter_.imageDrive.trays = {tray_};
        platter_.imageDrive.paced = false;
        platter_.imageDrive.swapDelayMs = 0;
        platter_.imageDrive.capacityMinutes = 80;
        // The written disc stays in the tray.
        prefs_.BurnerPrefs[kBurnerEject] = 0;
        TBurningEngine engine = static_cast<TBurningEngine>(0);
        ASSERT_TRUE(platter_.InitializeASPILayer(false, nullptr, nullptr, &engine));
        platter_.burningEngine = 0;
        TBurnTiming timing = burn_progress_test::TestTiming();
        // The worker's waits are cut to 1 ms and the pre-write window to 0, so the real worker
        // runs through quickly.
        timing.workerWaitLongMs = timing.workerWaitMidMs = timing.workerWaitShortMs = 1;
        timing.preWriteWindowMs = 0;
        burner_ = std::make_unique<CBurner>(imageDrives_, prefs_, host_, &clock_, timing);
        burner_->SetTrackList(&tracks_);
        ASSERT_EQ(burner_->Initialize(), 1);
        // The free-space check always sees 1e12 bytes available.
        burner_->SetFreeSpaceFunction([](const char*) { return 1e12; });
    }
    void TearDown() override {
        // The burner refers to imageDrives_, which belongs to this class, so it is reset before
        // the base teardown.
        burner_.reset();
        BurnProgressTest::TearDown();
    }

    PLATTER_CPlatter platter_;
    CPlatterDrives imageDrives_{platter_};
    std::string tray_;
};

TEST_F(BurnProgressImageDriveTest, AMissingFileStopsTheRealBurnAtTheGate) {
    // Still loading when the burn starts: the worker waits for it, and the
    // dialog is open by the time it is ready.
    AddTrack("Song", 60000, kTrackWaiting);
    AddTrack("Gone", 60000, kTrackFileNotFound);
    prefs_.BurnerPrefs[kBurnerCopies] = 1;
    // The gate up before the worker starts, as the Burn command raises it.
    burner_->RaiseCheckingGate();
    ASSERT_TRUE(burner_->StartBurn(kBurnModeConvertAsNeeded, 0, false));
    ui_.ExpectMessage("BEM_MissingFile", IDOK);
    CBurnProgressDlg dialog(TBurnProgressContext{prefs_, *burner_, tracks_, host_});
    testsupport::WhenModalShown([&](QWidget* window) {
        EXPECT_TRUE(burner_->Status().CheckingGateUp());
        // Marking the first track ready lets the look run, and it finds "Gone" missing.
        tracks_.GetAt(0)->SetState(kTrackReady);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, testsupport::kHangLimitMs));
        // Ends the dialog if it is still showing, so DoModal returns and the checks below fail
        // instead of hanging.
        if (window->isVisible()) qobject_cast<QDialog*>(window)->done(kLeftOpen);
    });
    EXPECT_EQ(dialog.DoModal(nullptr), 0);
    EXPECT_FALSE(burner_->Status().WorkerRunning());
    EXPECT_EQ(burner_->Status().ErrorIndex(), 10);
    // Either the disc image cannot be read or it holds no tracks. In both cases nothing was
    // written.
    EXPECT_FALSE(burner_->Device()->ReadDeviceInfo() && burner_->Device()->trackCount > 0);
}

TEST_F(BurnProgressImageDriveTest, ARealBurnRunsUnderTheDialogWhichClosesWhenTheWorkerEnds) {
    prefs_.bNormalizeSounds = 0;
    const std::string path = dir_.File("song.wav");
    testsupport::WriteWholeFile(path, songfiles::WavBytes(44100, 2, 5000, 3000));
    AddTrack("Song", 5000);
    {
        // Takes the music info AddTrack built, points its path at the real WAV and replaces the
        // list with a single track. That track is trimmed to its full 5000 ms, set to CD quality
        // and left waiting.
        TONECORE_CMusicInfo info = tracks_.GetAt(0)->GetMusicInfo();
        std::snprintf(info.path, sizeof info.path, "%s", path.c_str());
        tracks_.Clear(false);
        CCDTrack track(prefs_, info);
        track.SetUserTrims(0, 5000);
        track.SetAutoTrims(0, 5000);
        track.SetCdQuality(true);
        tracks_.GetAt(tracks_.AppendCopy(track))->SetState(kTrackWaiting);
    }
    burner_test::StatusOf(*burner_).SetCopies(1);
    burner_->RaiseCheckingGate();
    ASSERT_TRUE(burner_->StartBurn(kBurnModeConvertAsNeeded, 0, false));
    CBurnProgressDlg dialog(TBurnProgressContext{prefs_, *burner_, tracks_, host_});
    testsupport::WhenModalShown([&](QWidget* window) {
        // Marking the track ready lets the look pass. The worker then writes the image and ends,
        // and the gate is down by then.
        tracks_.GetAt(0)->SetState(kTrackReady);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !burner_->Status().WorkerRunning(); },
                                    testsupport::kHangLimitMs));
        EXPECT_FALSE(burner_->Status().CheckingGateUp());
        // This tick sees the worker gone and closes the dialog with 1.
        dialog.OnTimer();
        if (window->isVisible()) qobject_cast<QDialog*>(window)->done(kLeftOpen);
    });
    EXPECT_EQ(dialog.DoModal(nullptr), 1);
    EXPECT_EQ(burner_->Status().ErrorIndex(), 0);
    EXPECT_EQ(burner_->Status().State(), kBurnStateBurnt);
    // The image drive holds the written disc.
    ASSERT_TRUE(burner_->Device()->ReadDeviceInfo());
    // The image drive's disc holds the one track that was burnt.
    EXPECT_EQ(burner_->Device()->trackCount, 1);
}

}  // namespace
