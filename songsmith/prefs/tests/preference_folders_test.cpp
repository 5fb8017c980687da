// Folders added to the preferences' folder lists: the trailing '/', the
// 260-byte record they must fit, and the favourites that lie inside a
// folder, compared byte for byte.
#include "songsmith/prefs/preference_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "songsmith/testsupport/fake_ui_services.h"
#include "utilities/last_dir_list.h"

namespace {

// A 260-byte record holds 259 bytes of path plus the terminator. fits is 258 bytes and becomes 259
// with its slash. tooLong is 259 bytes and would need 260 with its slash, so the user is warned
// and the result is empty. A path that already ends in '/' gets no second one. An empty choice (a
// cancel) returns empty without a warning.
TEST(PreferenceFolders, AChosenFolderGetsOneTrailingSlashAndMustFitARecord) {
    const std::string fits = "/" + std::string(257, 'a');  // 259 bytes with the '/'
    const std::string tooLong = "/" + std::string(258, 'a');
    struct {
        std::string chosen;
        std::string result;
        bool warned;
    } const cases[] = {
        {"/music", "/music/", false},
        {"/music/", "/music/", false},
        {"/", "/", false},
        {fits, fits + "/", false},
        {fits + "/", fits + "/", false},
        {tooLong, "", true},
        {"", "", false},  // cancelled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.size());
        testsupport::CFakeUiServices ui;
        // The fake hands back chosen for the folder dialog of this key.
        ui.ExpectFolder("PREFI_SelectFolder", c.chosen);
        if (c.warned) ui.ExpectMessage(kFolderTooLongKey, IDOK);
        EXPECT_EQ(ChooseListFolder(nullptr, "PREFI_SelectFolder", "/start/"), c.result);
        // The first call the fake saw must carry the start folder exactly as it was passed in.
        EXPECT_EQ(ui.Calls().front().text, "/start/");
    }
}

// Inside means starting with the folder text byte for byte, the slash included.
// "/home/jo/Musical/" and "/home/jo/music/" differ within those bytes, and "/home/jo/Music" is one
// byte short, so these three stay. "/home/jo/Mus/" is a prefix of none of the paths, so it has
// nothing inside it.
TEST(PreferenceFolders, OnlyFavouritesInsideTheFolderByteForByteAreRemoved) {
    CLastDirList favourites;
    const std::vector<std::string> paths = {"/home/jo/Music/", "/home/jo/Music/Jazz/",
                                            "/home/jo/Musical/", "/home/jo/music/",
                                            "/home/jo/Music"};
    std::uint32_t stamp = 100;
    // The stamps run from 100 down to 96, one for each entry.
    for (const std::string& path : paths) favourites.Add(path.c_str(), stamp--, 0, 0);
    EXPECT_FALSE(HasFoldersIn(favourites, "/home/jo/Mus/"));
    EXPECT_TRUE(HasFoldersIn(favourites, "/home/jo/Music/"));
    RemoveFoldersIn(favourites, "/home/jo/Music/");
    std::vector<std::string> left;
    // The survivors keep their first order.
    for (int i = 0; i < favourites.Count(); ++i) left.emplace_back(favourites.Index(i)->path);
    EXPECT_EQ(left,
              (std::vector<std::string>{"/home/jo/Musical/", "/home/jo/music/", "/home/jo/Music"}));
}

}  // namespace
