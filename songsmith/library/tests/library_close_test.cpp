// The song library saved at the program's end without a window: where it
// cannot be saved the user retries, chooses another folder (which the
// preferences then name) or gives up (the preferences keep their folder).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "songsmith/library/library_close.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "songvault/description.h"
#include "songvault/songvault.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(LibraryCloseTest, WhereTheLibraryCannotBeSavedTheUserChoosesWhatNext) {
    using EAnswer = ELibrarySaveAnswer;
    struct {
        const char* what;
        std::vector<EAnswer> answers;
        std::vector<std::string> folders;  // the folder chooser's answers ("" cancelled)
        bool saved;
        bool savedElsewhere;
    } const cases[] = {
        {"retry, then a new folder", {EAnswer::kRetry, EAnswer::kNewFolder}, {"elsewhere"}, true, true},
        {"a chooser cancelled, then a new folder", {EAnswer::kNewFolder, EAnswer::kNewFolder}, {"", "elsewhere"},
         true, true},
        {"a new folder that fails too, then give up", {EAnswer::kNewFolder, EAnswer::kGiveUp}, {"blocked/other"},
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir home;
        // The library cannot be written under a file: each try there fails.
        const std::string blocked = home.File("blocked");
        std::ofstream(blocked) << "x";
        const std::string elsewhere = home.Path() + "/elsewhere";
        fs::create_directories(elsewhere);
        SGSMarovelle description;
        SVTENG_CSongvault store;
        ASSERT_TRUE(store.Initialize(&description, home.Path().c_str()));
        CPreferences prefs;
        const std::string blockedLibrary = blocked + "/lib/";
        std::snprintf(prefs.LibraryPath, sizeof prefs.LibraryPath, "%s", blockedLibrary.c_str());

        testsupport::CFakeUiServices ui;
        for (const std::string& folder : c.folders)
            ui.ExpectFolder("LibTab_SaveDBMsg", folder.empty() ? "" : home.Path() + "/" + folder);
        std::size_t asked = 0;
        EXPECT_EQ(CloseSongLibrary(store, prefs, nullptr,
                                   [&] { return asked < c.answers.size() ? c.answers[asked++] : EAnswer::kGiveUp; }),
                  c.saved);
        EXPECT_EQ(asked, c.answers.size());
        EXPECT_EQ(std::string(prefs.LibraryPath), c.savedElsewhere ? elsewhere + "/" : blockedLibrary);
        EXPECT_EQ(fs::exists(elsewhere + "/Marovelle.mdb"), c.savedElsewhere);
    }
}

}  // namespace
