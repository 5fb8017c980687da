// Setting up the drive library: the engine the preferences end up with, and
// the log lines of the set-up.
#include "songsmith/burner/drive_setup.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "filekit/log.h"
#include "platter/platter.h"
#include "songsmith/prefs/preference_records.h"
#include "songsmith/prefs/preferences.h"
#include "testsupport/temp_dir.h"

namespace {

// Preference 2 lets the library choose and adopts its engine 1; 0 and 1 stay as set. Without the
// image drive no device is found, yet the engine is still adopted.
TEST(DriveSetupTest, TheEngineIsAdoptedOnlyWhenTheLibraryMayChooseAndAMissingDriveIsLogged) {
    struct TCase {
        int preferred;
        bool imageDrive;
        int expectedPreference;
        int expectedEngine;
        const char* logged;
    } cases[] = {
        {2, true, 1, 1, "After initializing ASPI layer successfully!"},
        {0, true, 0, 0, "After initializing ASPI layer successfully!"},
        {1, true, 1, 1, "Using Zent engine"},
        {2, false, 1, 1, "No CD devices found!!!! (READ or WRITE)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.preferred);
        // A fresh folder and log for each case, so each log holds one set-up only.
        testsupport::TempDir dir;
        const std::string logPath = dir.Path() + "/log.txt";
        LogInit(logPath.c_str());
        LogOn(1);
        CPreferences prefs;
        prefs.WhichBurningEngine = c.preferred;
        // Writer choices 4, 5 and 6, which only the Zent engine receives.
        prefs.BurnerPrefs[kBurnerWriterFirst] = 4;
        prefs.BurnerPrefs[kBurnerWriterSecond] = 5;
        prefs.BurnerPrefs[kBurnerWriterThird] = 6;
        PLATTER_CPlatter platter;
        platter.imageDrive.enabled = c.imageDrive;
        platter.imageDrive.trays = {dir.Path() + "/tray"};
        SetUpDriveLibrary(prefs, platter);
        // The log is ended before its file is read back.
        LogDeinit();

        EXPECT_EQ(prefs.WhichBurningEngine, c.expectedPreference);
        EXPECT_EQ(platter.burningEngine.load(), c.expectedEngine);
        // The image drive is the only device counted; without it there are none.
        EXPECT_EQ(platter.GetDevices(), c.imageDrive ? 1 : 0);
        // Only the Zent engine is told which writer the user chose.
        const std::array<std::int32_t, 3> writer =
            c.preferred == 1 ? std::array<std::int32_t, 3>{4, 5, 6} : std::array<std::int32_t, 3>{-1, -1, -1};
        EXPECT_EQ(platter.WriterDrive(), writer);
        const std::string log = testsupport::ReadWholeFile(logPath);
        EXPECT_NE(log.find("Before initializing ASPI layer!"), std::string::npos);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

}  // namespace
