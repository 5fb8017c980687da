// The program's run through CProgram, as main runs it: the start-up's steps
// and log lines in their order, the preferences the engine works by, the
// start-up progress window's life, the crash flag in the store while the
// program runs and cleared by a clean close, the command line handed to the
// session, and the drive library's second try with the other layer.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <filesystem>

#include "platform/last_error.h"
#include "platform/registry_store.h"
#include "platform/user_folders.h"
#include "songsmith/app/ui/tests/program_fixture.h"
#include "songsmith/app/program_title.h"
#include "songsmith/app/startup_log.h"
#include "songsmith/system/system_switches.h"
#include "tonecore/engine/engine_settings.h"

namespace {

namespace fs = std::filesystem;

using ProgramTest = ProgramFixture;

// Stored preferences and a machine-store entry are set before the run; values read from inside the
// running window and from the log afterwards are then checked against them.
TEST_F(ProgramTest, StartsUpRunsAndShutsDownInOrder) {
    {
        CPreferences earlier;
        // The whenShown hook reads these thresholds back from the engine, so a start-up that reset
        // them to the engine's own values would fail the checks at 431 and 432.
        earlier.soundSilenceThreshold = 30;
        earlier.partialSongThreshold = 5;
        // This preference is what the log line "prefs.bDontWarn=1" in the expected sequence
        // reports.
        earlier.DontWarnIntelAppAccelerator = 1;
        StorePreferences(earlier);
    }
    // The close is expected to delete this entry again, which is checked at 454 to 458.
    SetMachineValue(kAutoStartRegPath, kAutoStartEntry, REG_SZ, "songsmith");

    TProgramOptions options = Options();
    bool progressShownBeforeDrives = false;
    // The fixture's own drive setup is kept and still called, so wrapping it only adds the check
    // that the progress window is already visible when the drives are configured.
    const auto configure = options.configureDrives;
    // This is assigned at 425, after construction and before Run, because the drive hook
    // dereferences it while Run is starting up.
    CProgram* running = nullptr;
    options.configureDrives = [&](PLATTER_CPlatter& platter) {
        QDialog* progress = running->progressWindow.Window();
        progressShownBeforeDrives = progress != nullptr && progress->isVisible();
        configure(platter);
    };
    struct {
        std::uint32_t silence = 0;
        std::int32_t partial = 0;
        bool progressGone = false;
        bool windowShown = false;
        int storedCrashFlag = -1;
    } seen;
    options.whenShown = [&seen](CProgram& program) {
        seen.silence = GetSilenceThreshold();
        seen.partial = GetPartialSongThreshold();
        seen.progressGone = program.progressWindow.Window() == nullptr;
        seen.windowShown = program.mainWindow.Window()->isVisible();
        // This is read during the run, so a value of 1 here shows the flag is stored while the
        // program runs, before any close clears it.
        seen.storedCrashFlag = StoredPreferences()->bLogFailed;
        // Closing the window is what lets Run return.
        program.mainWindow.Window()->close();
    };
    CProgram program(options);
    running = &program;
    std::vector<std::string> loaded;
    // This records the command-line names that Run hands to the session, without loading any
    // files.
    program.SetSessionLoader([&loaded](const std::vector<std::string>& names) { loaded = names; });

    EXPECT_EQ(program.Run({"first song.mp3", "list.m3u"}), CProgram::kResultRan);

    EXPECT_EQ(seen.silence, 30u) << "the engine's start-up must not undo the stored thresholds";
    EXPECT_EQ(seen.partial, 5);
    EXPECT_TRUE(progressShownBeforeDrives);
    EXPECT_TRUE(seen.progressGone) << "the first library load ends the progress window";
    EXPECT_TRUE(seen.windowShown);
    EXPECT_EQ(seen.storedCrashFlag, 1) << "a run killed now must be known as a crash next time";
    EXPECT_EQ(loaded, (std::vector<std::string>{"first song.mp3", "list.m3u"}));

    char title[kProgramTitleMax + 1];
    // The title is built here as the start-up builds it, because it appears as its own log line
    // right after "Starting up!".
    GetProgramTitle(title, sizeof title, true);
    const std::vector<std::string> texts = LoggedTexts();
    EXPECT_TRUE(InOrder(texts, {"Starting up!", title, "*** Using whatever ASPI Layer is available.",
                                "ERR *** wnaspi32.dll does not exist!",
                                "BadIntelAppAcceleratorInstalled() returns 0 prefs.bDontWarn=1",
                                "Before initializing ASPI layer!", "After initializing ASPI layer successfully!",
                                "CMainWindow::WM_CREATE - Checkpoint 1", "CMainWindow::WM_CREATE - Checkpoint 4",
                                "Initializing burner object...", "Shutting down burner object...",
                                "Shutting down!"}))
        << testing::PrintToString(texts);
    // An rfind at position 0 that returns 0 means the last logged text starts with "Free virtual".
    EXPECT_EQ(texts.back().rfind("Free virtual", 0), 0u) << "the memory is the last thing logged";

    EXPECT_EQ(StoredPreferences()->bLogFailed, 0);
    EXPECT_FALSE(fs::exists(GetUserDataDir() + kCrashLogFileName));
    HKEY run = nullptr;
    ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, kAutoStartRegPath, &run), ERROR_SUCCESS);
    EXPECT_NE(RegQueryValueEx(run, kAutoStartEntry, nullptr, nullptr, nullptr), ERROR_SUCCESS)
        << "the automatic-start entry is removed";
    RegCloseKey(run);
}

// Each case stores an engine and a starting layer mode, forces one or two layer failures, and then
// checks the log line, the drive count and the stored mode.
TEST_F(ProgramTest, ADriveLayerThatFailsIsTriedOnceMoreInTheOtherModeUnlessTheZentEngineRuns) {
    struct TCase {
        const char* what;
        int engine;
        int useOwn;
        const char* line;
        int storedUseOwn;
    } cases[] = {
        {"own layer fails, the system's works", 0, 1,
         "**** Switched the 'Use Marovelle ASPI' mode because the initial setting did not find a device.", 0},
        {"system layer fails, the own works", 0, 0,
         "**** Switched the 'Use Marovelle ASPI' mode because the initial setting did not find a device.", 1},
        {"both fail", 0, 1, "***** NO ASPI LAYER INITIALIZED!! *****", 1},
        {"Zent engine: no second try", 1, 1, "ZENT ASPI did not initialize!", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CPreferences earlier;
            earlier.WhichBurningEngine = c.engine;
            earlier.UseMarovelleASPI = c.useOwn;
            // Told before: a run without drives does not ask about them or
            // the recorder.
            earlier.bWarnAboutNoASPI = 0;
            earlier.bWarnAboutNoRecorder = 0;
            StorePreferences(earlier);
        }
        // Only the "both fail" case expects the "NO ASPI" line, so only that case forces two
        // failures; every other case fails once, which leaves the second try able to succeed.
        const bool bothFail = std::string(c.line).find("NO ASPI") != std::string::npos;
        TProgramOptions options = Options();
        const auto configure = options.configureDrives;
        options.configureDrives = [configure, bothFail](PLATTER_CPlatter& platter) {
            configure(platter);
            // The Zent case also fails once, yet it expects no drives, because that engine makes
            // no second try.
            platter.failInitializationsForTest = bothFail ? 2 : 1;
        };
        int drives = -1;
        options.whenShown = [&drives](CProgram& program) {
            drives = program.platter.GetDevices();
            program.mainWindow.Window()->close();
        };
        CProgram program(options);
        EXPECT_EQ(program.Run({}), CProgram::kResultRan) << "the program runs on without drives";
        const std::vector<std::string> texts = LoggedTexts();
        EXPECT_TRUE(InOrder(texts, {"Before initializing ASPI layer!", c.line, "CMainWindow::WM_CREATE - Checkpoint 1"}))
            << testing::PrintToString(texts);
        // With a single line, a false InOrder means the success line was never logged.
        EXPECT_FALSE(InOrder(texts, {"After initializing ASPI layer successfully!"}));
        // A drive is found exactly when the mode was switched. Case one starts at 1 and is stored
        // as 0, so it gets 1 drive; "both fail" starts at 1 and stays 1, so it gets 0; the Zent
        // case also stays 1, so it gets 0.
        EXPECT_EQ(drives, c.storedUseOwn != c.useOwn ? 1 : 0);
        EXPECT_EQ(StoredPreferences()->UseMarovelleASPI, c.storedUseOwn);
    }
}

}  // namespace
