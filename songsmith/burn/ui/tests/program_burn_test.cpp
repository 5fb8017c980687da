// A burn from the running program's window to an image drive, as a user
// makes it: songs added with the toolbar, the Burn button, the Burn dialog
// driven by its controls, the progress dialog running to its end and the
// success dialog. The written disc is read back from the tray and compared
// with the songs; the title cache, the automatic save and the status bar
// show the burn too.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <regex>

#include "platform/user_folders.h"
#include "songsmith/app/startup_log.h"
#include "platter/image_config.h"
#include "songsmith/burn/ui/tests/program_burn_fixture.h"
#include "songsmith/burn/ui/burn_command.h"
#include "songsmith/burn/ui/burn_dialog.h"
#include "songsmith/burn/ui/burn_failed_dialog.h"
#include "songsmith/burn/ui/burn_progress_dialog.h"
#include "songsmith/burn/ui/burn_success_dialog.h"
#include "songsmith/burn/ui/fader_settings_dialog.h"
#include "songsmith/burn/ui/insert_disc_dialog.h"
#include "songsmith/burn/ui/will_not_fit_dialog.h"
#include "songsmith/session/session_list.h"
#include "testsupport/hang_limit.h"
#include "testsupport/widget_png.h"

namespace {

using burnprogram::kSecondBytes;
using burnprogram::WhenDialogShown;
using testsupport::ClickControl;
using testsupport::FindControl;

class ProgramBurnTest : public burnprogram::ProgramBurnFixture {
protected:
    // The session's songs: three whole-second WAVs (the third, of 3 s, is
    // shorter than a track may be) and a tagged MP3 last.
    struct TSongs {
        std::string first, second, third, mp3;
    };
    TSongs MakeSongs() {
        return TSongs{Wav("one.wav", 5, 1, "First Song"), Wav("two.wav", 4, 2), Wav("three.wav", 3, 3, "Third Song"),
                      Mp3("four.mp3", 5, "Fourth Song")};
    }

    // Empty trays, a 1-minute disc in the writer while the preferences
    // choose a fixed 74 minutes, the engine and what the will-not-fit
    // dialog last chose.
    TProgramOptions OneMinuteDisc(int engine, int treatment) {
        EmptyTrays();
        StoreBurnPreferences([engine, treatment](CPreferences& prefs) {
            prefs.bFirstBurnWarning = 0;
            prefs.WhichBurningEngine = engine;
            prefs.bAutoDetectMediaSize = 0;
            prefs.iDefaultMediaSize = 74;
            prefs.excessTreatment = treatment;
        });
        return BurnOptions([](TImageDriveConfig& drive) { drive.capacityMinutes = 1; });
    }
    // 1:10 of songs: 20 s, 20 s and 30 s.
    std::vector<std::string> LongerThanTheDisc() {
        return {Wav("one.wav", 20, 1), Wav("two.wav", 20, 2), Wav("three.wav", 30, 3)};
    }

    // How often the box of key was shown (the fake answers it).
    long MessageCount(const std::string& key) const {
        const std::vector<std::string> keys = ui_.MessageKeys();
        return std::count(keys.begin(), keys.end(), key);
    }
    // Waits until the box of key was shown once more than shownBefore times.
    bool WaitForMessage(const std::string& key, long shownBefore = 0) {
        return QTest::qWaitFor([&] { return MessageCount(key) > shownBefore; },
                               testsupport::kHangLimitMs);
    }
    // Whether the log names a signal sound that was to be played.
    bool SignalSoundAsked() const {
        for (const std::string& line : LoggedTexts())
            if (line.find("success.mp3") != std::string::npos || line.find("failure.mp3") != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(ProgramBurnTest, ABurnFromTheWindowWritesTheSessionToTheChosenDriveOnTheFly) {
    if (!songtest::HaveTools({"lame"})) GTEST_SKIP() << "lame is needed";
    StoreBurnPreferences();
    RunProgram(BurnOptions(), [&](CProgram& program) {
        ASSERT_EQ(program.drives.Engine(), kEngineZent);
        const TSongs songs = MakeSongs();
        ASSERT_FALSE(songs.mp3.empty());
        AddTracks(program, {songs.first, songs.second, songs.third, songs.mp3});
        // The second image drive is the writer.
        ASSERT_EQ(program.burner.Device(), program.platter.GetDevice(1));

        TBurnDrive drive;
        drive.tickCdText = true;
        drive.png = "burn_dialog_from_window";
        BurnFromTheWindow(program, drive);
        EXPECT_EQ(program.burner.Status().Mode(), kBurnModeOnTheFly);

        // The disc holds the songs one after the other, the 3-second song
        // lengthened to the shortest track by a second of silence.
        const std::string expected = SectorPadded(Pcm(5, 1) + Pcm(4, 2) + Pcm(3, 3) + std::string(kSecondBytes, '\0') +
                                                  Decoded(songs.mp3));
        const std::string bin = testsupport::ReadWholeFile(TrayFile(1, "disc.bin"));
        EXPECT_EQ(bin.size(), expected.size());
        EXPECT_TRUE(bin == expected);
        EXPECT_FALSE(Exists(TrayFile(0, "disc.bin")));
        EXPECT_FALSE(Exists(TrayFile(0, "disc.cue")));
        const std::string cue = testsupport::ReadWholeFile(TrayFile(1, "disc.cue"));
        for (const char* title : {"First Song", "two", "Third Song", "Fourth Song"})
            EXPECT_NE(cue.find(std::string("TITLE \"") + title + "\""), std::string::npos) << title << "\n" << cue;

        // The window's next look at the drive shows the written disc (shown
        // anew: the Library page's import may have written over it since).
        program.burner.ForgetShownState();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return program.mainWindow.StatusBar().Text() == KeyedText("BS_Burnt"); },
            testsupport::kHangLimitMs));
        const std::string cache = testsupport::ReadWholeFile(GetUserDataDir() + "cdplayer.ini");
        EXPECT_NE(cache.find("Third Song"), std::string::npos) << cache;
        EXPECT_NE(cache.find("Fourth Song"), std::string::npos) << cache;
        EXPECT_EQ(SavedSessions().size(), 1u);
        // A burn that went well is no first burn any more.
        EXPECT_EQ(program.prefs.bFirstBurnWarning, 0);
    });
}

TEST_F(ProgramBurnTest, ConvertingFirstWithGapsPutsTheGapsOnTheDiscAsSilence) {
    if (!songtest::HaveTools({"lame"})) GTEST_SKIP() << "lame is needed";
    StoreBurnPreferences();
    RunProgram(BurnOptions(), [&](CProgram& program) {
        const TSongs songs = MakeSongs();
        ASSERT_FALSE(songs.mp3.empty());
        AddTracks(program, {songs.first, songs.second, songs.third, songs.mp3});
        // Two seconds of silence between tracks, through the fader dialog.
        WhenDialogShown(CFaderSettingsDlg::kDialogId, [](QDialog* dialog) {
            ClickControl(dialog, CFaderSettingsDlg::kSeparate);
            QLineEdit* gap = FindControl<QComboBox>(dialog, CFaderSettingsDlg::kGapBox)->lineEdit();
            gap->selectAll();
            QTest::keyClicks(gap, QStringLiteral("2"));
            ClickControl(dialog, IDOK);
        });
        ClickToolbar(program, cmd::kToolbarFader);
        ASSERT_EQ(program.prefs.fadePreferences.transitionMode, 1);
        ASSERT_EQ(program.prefs.fadePreferences.gapMs, 2000);

        TBurnDrive drive;
        drive.convertFirst = true;
        BurnFromTheWindow(program, drive);
        EXPECT_EQ(program.burner.Status().Mode(), kBurnModeRenderSession);
        const std::string gap(2 * kSecondBytes, '\0');
        const std::string expected = SectorPadded(Pcm(5, 1) + gap + Pcm(4, 2) + gap + Pcm(3, 3) +
                                                  std::string(kSecondBytes, '\0') + gap + Decoded(songs.mp3));
        const std::string bin = testsupport::ReadWholeFile(TrayFile(1, "disc.bin"));
        EXPECT_EQ(bin.size(), expected.size());
        EXPECT_TRUE(bin == expected);
    });
}

// An unsaved session burnt twice, converting first: the automatic save
// before each burn leaves the session as it was, so the second burn writes
// the track files the first one made, untouched, and the same disc.
TEST_F(ProgramBurnTest, ASecondBurnOfAnUnsavedSessionWritesTheTracksTheFirstConverted) {
    StoreBurnPreferences([](CPreferences& prefs) {
        prefs.bFirstBurnWarning = 0;
        prefs.BurnerPrefs[kBurnerConvertFirst] = 1;
    });
    RunProgram(BurnOptions(), [&](CProgram& program) {
        AddTracks(program, {Wav("one.wav", 5, 1), Wav("two.wav", 4, 2)});
        ASSERT_TRUE(program.trackList.IsDirty());
        TBurnDrive drive;
        drive.firstBurn = false;
        BurnFromTheWindow(program, drive);
        ASSERT_EQ(program.burner.Status().Mode(), kBurnModeRenderSession);
        const std::vector<std::string> files = TempFiles(".tmp");
        ASSERT_EQ(files.size(), 2u);
        std::vector<std::filesystem::file_time_type> made;
        for (const std::string& file : files) made.push_back(std::filesystem::last_write_time(file));
        const std::string disc = testsupport::ReadWholeFile(TrayFile(1, "disc.bin"));
        ASSERT_TRUE(program.burner.Device()->Eject());

        BurnFromTheWindow(program, drive);
        EXPECT_TRUE(program.trackList.IsDirty());
        EXPECT_EQ(TempFiles(".tmp"), files);
        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_TRUE(std::filesystem::last_write_time(files[i]) == made[i]) << files[i] << " was written again";
        EXPECT_TRUE(testsupport::ReadWholeFile(TrayFile(1, "disc.bin")) == disc);
    });
}

// A one-minute disc in the writer, the chosen CD size 74 minutes, a
// session of 70 s: the Burn command asks before the Burn dialog, with the
// size of the disc in the writer. Cancel burns nothing; cut off, the
// session is laid out for that disc (the third song cut 7 s before the
// disc's end on the fly, 100 ms before it track by track), and the success
// box comes only after the question.
TEST_F(ProgramBurnTest, ASessionLongerThanTheDiscInTheWriterIsAskedAboutBeforeAnyOfItIsLeftOff) {
    struct TCase {
        int engine;
        bool cut;
        int mode;
        std::int32_t thirdMs;
    } cases[] = {{kEngineZent, false, 0, 0},
                 {kEngineZent, true, kBurnModeOnTheFly, 13000},
                 {kEngineGoldenHawk, true, kBurnModeConvertAsNeeded, 19900}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "engine " << c.engine << (c.cut ? " cut off" : " cancelled"));
        RunProgram(OneMinuteDisc(c.engine, CWillNotFitDlg::kTreatmentFade), [&](CProgram& program) {
            AddTracks(program, LongerThanTheDisc());
            bool asked = false;
            WhenDialogShown(CWillNotFitDlg::kDialogId, [&](QDialog* dialog) {
                asked = true;
                // 1:10 of songs, a disc of about 1 minute, 0:10 too much.
                EXPECT_EQ(FindControl<QLabel>(dialog, CWillNotFitDlg::kText)->text().toStdString(),
                          FormatKeyedText("WFD_Text", {1, 10, 1, 0, 10}));
                if (!c.cut) {
                    ClickControl(dialog, IDCANCEL);
                    return;
                }
                ClickControl(dialog, CWillNotFitDlg::kChopOff);
                testsupport::SaveWidgetPng(dialog, "will_not_fit_disc_in_writer");
                ClickControl(dialog, IDOK);
            });
            if (!c.cut) {
                // A Burn dialog after Cancel would be a burn the user refused.
                bool burnDialog = false;
                QTimer closer;
                closer.setInterval(5);
                QObject::connect(&closer, &QTimer::timeout, [&burnDialog] {
                    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    if (dialog == nullptr || dialog->objectName() != QString::number(CBurnDialog::kDialogId)) return;
                    burnDialog = true;
                    ClickControl(dialog, IDCANCEL);
                });
                closer.start();
                ClickToolbar(program, cmd::kBurn);
                closer.stop();
                EXPECT_FALSE(burnDialog);
                EXPECT_TRUE(asked);
                EXPECT_FALSE(program.burner.Status().WorkerRunning());
                EXPECT_FALSE(Exists(TrayFile(1, "disc.bin")));
                return;
            }
            bool success = false;
            WhenDialogShown(CBurnSuccessDlg::kDialogId, [&](QDialog* dialog) {
                EXPECT_TRUE(asked) << "a success box without the question";
                success = true;
                ClickControl(dialog, IDOK);
            });
            TBurnDrive drive;
            drive.firstBurn = false;
            ClickBurnAndStart(program, drive);
            ASSERT_TRUE(QTest::qWaitFor([&] { return success; }, testsupport::kHangLimitMs));
            EXPECT_EQ(program.burner.Status().Mode(), c.mode);
            const std::string expected =
                SectorPadded(Pcm(20, 1) + Pcm(20, 2) + Pcm(30, 3).substr(0, c.thirdMs * kSecondBytes / 1000));
            const std::string bin = testsupport::ReadWholeFile(TrayFile(1, "disc.bin"));
            EXPECT_EQ(bin.size(), expected.size());
            EXPECT_TRUE(bin == expected);
        });
    }
}

// "Test, then burn" on a disc smaller than the chosen size, the first burn
// after start: the user is asked once, and the test pass and the burn pass
// give the drive the same layout, the one agreed to (the third song cut to
// end 7 s before the 1-minute disc ends), which the disc then holds.
TEST_F(ProgramBurnTest, TestThenBurnOnADiscSmallerThanTheChosenSizeAsksOnceAndWritesWhatWasAgreed) {
    RunProgram(OneMinuteDisc(kEngineZent, CWillNotFitDlg::kTreatmentCut), [&](CProgram& program) {
        AddTracks(program, LongerThanTheDisc());
        // Every time the question shows it is answered OK, and counted.
        int asked = 0;
        QTimer answerer;
        answerer.setInterval(5);
        QObject::connect(&answerer, &QTimer::timeout, [&asked] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() ||
                dialog->objectName() != QString::number(CWillNotFitDlg::kDialogId))
                return;
            ++asked;
            ClickControl(dialog, IDOK);
        });
        answerer.start();
        bool success = false;
        WhenDialogShown(CBurnSuccessDlg::kDialogId, [&](QDialog* dialog) {
            success = true;
            ClickControl(dialog, IDOK);
        });
        TBurnDrive drive;
        drive.firstBurn = false;
        drive.mode = CBurnDialog::kTestThenBurn;
        ClickBurnAndStart(program, drive);
        ASSERT_TRUE(QTest::qWaitFor([&] { return success; }, testsupport::kHangLimitMs));
        answerer.stop();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(program.burner.Status().Mode(), kBurnModeOnTheFly);
        // What each pass handed the drive for the third track, by the log
        // (the length on the track's second line).
        const std::string log = testsupport::ReadWholeFile(GetUserDataDir() + kLogFileName);
        std::vector<std::string> thirdLengths;
        const std::regex third("Track 3: Original File Path = [^\n]*\n[^\n]*Length=([0-9:]+)");
        for (auto it = std::sregex_iterator(log.begin(), log.end(), third); it != std::sregex_iterator(); ++it)
            thirdLengths.push_back((*it)[1].str());
        EXPECT_EQ(thirdLengths, (std::vector<std::string>{"00:13", "00:13"}));
        const std::string expected = SectorPadded(Pcm(20, 1) + Pcm(20, 2) + Pcm(30, 3).substr(0, 13 * kSecondBytes));
        const std::string bin = testsupport::ReadWholeFile(TrayFile(1, "disc.bin"));
        EXPECT_EQ(bin.size(), expected.size());
        EXPECT_TRUE(bin == expected);
    });
}

// Abort in the window before the write: no question, no disc spent, no
// sound, and the plain "stopped" report.
TEST_F(ProgramBurnTest, AbortBeforeTheWriteAsksNothingAndLeavesNoImage) {
    StoreBurnPreferences([](CPreferences& prefs) {
        prefs.bFirstBurnWarning = 0;
        prefs.BurnerPrefs[kBurnerPlaySound] = 1;
    });
    TProgramOptions options = BurnOptions();
    options.burnTiming.preWriteWindowMs = 600000;
    RunProgram(options, [&](CProgram& program) {
        AddTracks(program, {Wav("one.wav", 5, 1), Wav("two.wav", 4, 2)});
        TBurnDrive drive;
        drive.firstBurn = false;
        drive.duringProgress = [&](QDialog* progress) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return program.burner.Status().InPreWriteWindow(); },
                                        testsupport::kHangLimitMs));
            ui_.ExpectMessage("BE_UserAborted", IDOK);
            ClickControl(progress, CBurnProgressDlg::kAbort);
        };
        ClickBurnAndStart(program, drive);
        ASSERT_TRUE(WaitForMessage("BE_UserAborted"));
        EXPECT_FALSE(program.burner.Status().WorkerRunning());
        EXPECT_FALSE(Exists(TrayFile(1, "disc.bin")));
        EXPECT_FALSE(Exists(TrayFile(1, "disc.spoilt")));
        EXPECT_FALSE(SignalSoundAsked());
    });
}

// The image drive's clock: time moves on as the write rests, until it has
// rested holdAfter times; then the write is held there until the burn is
// aborted, as a slow drive would still be writing.
class CHeldWriteClock final : public IPlatterClock {
public:
    explicit CHeldWriteClock(int holdAfter) : holdAfter_(holdAfter) {}
    std::int64_t NowMs() override { return now_.load(); }
    void SleepMs(std::int64_t ms) override {
        if (ms > 0) now_ += ms;
        if (++rests_ < holdAfter_ || burnStatus == nullptr) return;
        held.store(true);
        // The abort reaches the drive as a flag; looked at in short slices.
        std::unique_lock<std::mutex> hold(lock_);
        while (!burnStatus->Aborted()) changed_.wait_for(hold, std::chrono::milliseconds(5));
    }
    // The burn whose abort releases the write.
    const CBurnerStatus* burnStatus = nullptr;
    std::atomic<bool> held{false};

private:
    const int holdAfter_;
    std::atomic<std::int64_t> now_{1000};
    std::atomic<int> rests_{0};
    std::mutex lock_;
    std::condition_variable changed_;
};

// Abort while a paced write runs: the warning, then the report that the
// disc was spoilt, which the tray shows.
TEST_F(ProgramBurnTest, AbortWhileWritingWarnsFirstAndSpoilsTheDisc) {
    StoreBurnPreferences([](CPreferences& prefs) { prefs.bFirstBurnWarning = 0; });
    CHeldWriteClock clock(3);
    TProgramOptions options = BurnOptions([&clock](TImageDriveConfig& drive) {
        drive.paced = true;
        drive.clock = &clock;
    });
    RunProgram(options, [&](CProgram& program) {
        clock.burnStatus = &program.burner.Status();
        AddTracks(program, {Wav("one.wav", 5, 1), Wav("two.wav", 4, 2)});
        TBurnDrive drive;
        drive.firstBurn = false;
        drive.duringProgress = [&](QDialog* progress) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return clock.held.load(); }, testsupport::kHangLimitMs));
            // A tick shows the write.
            const QString burning = QString::fromStdString(KeyedText("BS_Burning"));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return FindControl<QLabel>(progress, CBurnProgressDlg::kStatusLine)->text().startsWith(burning);
                },
                testsupport::kHangLimitMs));
            testsupport::SaveWidgetPng(progress, "burn_progress_writing_from_window");
            ui_.ExpectMessage("BEM_AbortWarning", IDYES);
            ui_.ExpectMessage("BE_UserAbortedBadCD", IDOK);
            ClickControl(progress, CBurnProgressDlg::kAbort);
        };
        ClickBurnAndStart(program, drive);
        ASSERT_TRUE(WaitForMessage("BE_UserAbortedBadCD"));
        EXPECT_TRUE(Exists(TrayFile(1, "disc.spoilt")));
        EXPECT_FALSE(Exists(TrayFile(1, "disc.bin")));
    });
}

// The disc asked for: none in the writer (Abort ends the burn), a written
// one left in it (the prompt goes by itself once a blank one is in, and
// the burn completes), one too small (Cancel ends the burn).
TEST_F(ProgramBurnTest, TheDiscPromptsEndOrResumeTheBurn) {
    enum class ETray { kEmpty, kWrittenDiscLeft, kFull };
    for (const ETray tray : {ETray::kEmpty, ETray::kWrittenDiscLeft, ETray::kFull}) {
        SCOPED_TRACE(static_cast<int>(tray));
        EmptyTrays();
        StoreBurnPreferences([](CPreferences& prefs) { prefs.bFirstBurnWarning = 0; });
        TProgramOptions options = BurnOptions([tray](TImageDriveConfig& drive) {
            if (tray == ETray::kEmpty) drive.freshMedia = PLATTER_MEDIA_NONE;
            if (tray == ETray::kFull) drive.fault = TImageFault{TImageFaultKind::kDiscFull, 1};
        });
        RunProgram(options, [&](CProgram& program) {
            AddTracks(program, {Wav("one.wav", 5, 1), Wav("two.wav", 4, 2)});
            TBurnDrive drive;
            drive.firstBurn = false;
            if (tray == ETray::kWrittenDiscLeft) {
                // The first burn leaves its disc in the tray.
                BurnFromTheWindow(program, drive);
                ASSERT_TRUE(Exists(TrayFile(1, "disc.bin")));
                bool prompted = false;
                drive.duringProgress = [&](QDialog*) {
                    WhenDialogShown(CInsertDiscDlg::kDialogId, [&](QDialog*) {
                        prompted = true;
                        // The user takes the written disc out; a blank one goes in.
                        ASSERT_TRUE(program.burner.Device()->Eject());
                    });
                };
                BurnFromTheWindow(program, drive);
                EXPECT_TRUE(prompted);
                EXPECT_TRUE(Exists(TrayFile(1, "disc.bin")));
                return;
            }
            drive.duringProgress = [&](QDialog*) {
                const int prompt = tray == ETray::kEmpty ? CInsertDiscDlg::kDialogId : CWillNotFitDlg::kDialogId;
                WhenDialogShown(prompt, [](QDialog* dialog) { ClickControl(dialog, IDCANCEL); });
            };
            const long stoppedBefore = MessageCount("BE_UserAborted");
            ui_.ExpectMessage("BE_UserAborted", IDOK);
            ClickBurnAndStart(program, drive);
            ASSERT_TRUE(WaitForMessage("BE_UserAborted", stoppedBefore));
            EXPECT_FALSE(Exists(TrayFile(1, "disc.bin")));
        });
    }
}

// An underrun without burn-proof writing: the burn-failed dialog names
// it; trying again starts the command anew from the window (one progress
// dialog at a time); giving up brings the advice for where it happened.
TEST_F(ProgramBurnTest, AnUnderrunOffersARetryAndThenAdvice) {
    struct TCase {
        int track;
        bool retryFirst;
        const char* advice;
        bool help;
    } cases[] = {{2, true, "BEM_AutoInsertWarn2", true}, {3, false, "BEM_SuggestBurnSolution", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.track);
        EmptyTrays();
        StoreBurnPreferences([](CPreferences& prefs) { prefs.bFirstBurnWarning = 0; });
        TProgramOptions options = BurnOptions([&c](TImageDriveConfig& drive) {
            drive.fault = TImageFault{TImageFaultKind::kUnderrun, c.track};
        });
        RunProgram(options, [&](CProgram& program) {
            AddTracks(program, {Wav("one.wav", 5, 1), Wav("two.wav", 4, 2), Wav("three.wav", 4, 3)});
            std::vector<std::string> steps;
            auto progressDialogsOpen = [] {
                int open = 0;
                for (QWidget* widget : QApplication::topLevelWidgets())
                    open += widget->isVisible() && widget->objectName() == QString::number(CBurnProgressDlg::kDialogId);
                return open;
            };
            std::function<void(QDialog*)> onFailed = [&](QDialog* dialog) {
                EXPECT_EQ(FindControl<QLabel>(dialog, CBurnFailedDlg::kSecondText)->text().toStdString(),
                          KeyedText("BFD_BufUnderrun"));
                steps.push_back("failed");
                if (c.retryFirst && steps.size() == 1) {
                    WhenDialogShown(CBurnDialog::kDialogId, [&](QDialog* burn) {
                        steps.push_back("retry with progress dialogs open: " + std::to_string(progressDialogsOpen()));
                        // The spoilt disc is still in the writer: the user
                        // swaps it for a blank one when asked.
                        WhenDialogShown(CInsertDiscDlg::kDialogId, [&](QDialog*) {
                            steps.push_back("disc asked for");
                            ASSERT_TRUE(program.burner.Device()->Eject());
                        });
                        ClickControl(burn, IDOK);
                    });
                    WhenDialogShown(CBurnFailedDlg::kDialogId, onFailed);
                    ClickControl(dialog, CBurnFailedDlg::kRetrySame);
                    return;
                }
                ClickControl(dialog, CBurnFailedDlg::kCancel);
            };
            WhenDialogShown(CBurnFailedDlg::kDialogId, onFailed);
            ui_.ExpectMessage(c.advice, IDOK);
            TBurnDrive drive;
            drive.firstBurn = false;
            drive.untickBurnProof = true;
            const std::size_t callsBefore = ui_.Calls().size();
            ClickBurnAndStart(program, drive);
            ASSERT_TRUE(WaitForMessage(c.advice));
            std::vector<std::string> expected = {"failed"};
            if (c.retryFirst) expected = {"failed", "retry with progress dialogs open: 0", "disc asked for", "failed"};
            EXPECT_EQ(steps, expected);
            bool help = false;
            const std::vector<testsupport::TUiCall> calls = ui_.Calls();
            for (std::size_t i = callsBefore; i < calls.size(); ++i)
                help = help || (calls[i].kind == "help context" && calls[i].number == CBurnCommand::kAutoInsertHelpContext);
            EXPECT_EQ(help, c.help);
            EXPECT_FALSE(Exists(TrayFile(1, "disc.bin")));
        });
    }
}

}  // namespace
