/*
 * Tests GetSpecialFolderPath and its wrappers on a home folder made fresh for each test, with the
 * XDG variables cleared. Sources are covered in order: defaults with no file, the user-dirs.dirs
 * file, variables that override it, and making folders on request. Also covered are lines with an
 * embedded NUL and buffers too small for the path. The fixture saves every listed variable in
 * SetUp and puts each back, or removes it, in TearDown.
 */
#include "utilities/shell_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "testsupport/temp_dir.h"

namespace {

// Runs each test with its own home folder and no XDG variables, and puts
// the environment back afterwards.
class SpecialFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A variable that was unset is saved as nullopt, so TearDown removes it again instead of
        // setting it empty.
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            saved_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
        home_ = dir_.Path() + "/home";
        mkdir(home_.c_str(), 0777);
        // .config is made so tests can write user-dirs.dirs into it.
        mkdir((home_ + "/.config").c_str(), 0777);
        setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    static std::string Folder(int id, bool create = false) {
        // The "x" filling shows whether a failing call cleared the buffer.
        char out[512] = "x";
        if (!GetSpecialFolderPath(out, sizeof(out), id, create)) {
            EXPECT_STREQ(out, "");
            return "(none)";
        }
        return out;
    }
    static bool IsFolder(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    // HOME is in the list so that its old value is restored, even though SetUp sets it again.
    static constexpr const char* kVariables[] = {
        "HOME",
        "XDG_CONFIG_HOME",
        "XDG_DATA_HOME",
        "XDG_CACHE_HOME",
        "XDG_DESKTOP_DIR",
        "XDG_DOCUMENTS_DIR",
        "XDG_PICTURES_DIR",
        "XDG_MUSIC_DIR",
    };
    testsupport::TempDir dir_;
    std::string home_;
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace

TEST_F(SpecialFoldersTest, DefaultsWithoutUserFolders) {
    EXPECT_EQ(Folder(kShellFolderDesktop), home_ + "/Desktop");
    // With no variable and no file, Documents and Pictures have no fallback, unlike Desktop and
    // Music.
    EXPECT_EQ(Folder(kShellFolderDocuments), "(none)");
    EXPECT_EQ(Folder(kShellFolderPictures), "(none)");
    EXPECT_EQ(Folder(kShellFolderMusic), home_ + "/Music");
    EXPECT_EQ(Folder(kShellFolderAppData), home_ + "/.local/share");
    EXPECT_EQ(Folder(kShellFolderCommonAppData), home_ + "/.local/share");
    EXPECT_EQ(Folder(kShellFolderInternetCache), home_ + "/.cache");
    EXPECT_EQ(Folder(12345), "(none)");

    char out[512];
    EXPECT_TRUE(GetMyDocumentsPath(out, sizeof(out), false));
    // GetMyDocumentsPath falls back to the home folder where GetSpecialFolderPath gives none.
    EXPECT_EQ(std::string(out), home_) << "the home folder stands in";
}

// A NUL inside a value would end the path early: "$HOME\0..." would name the
// home folder, which the file cannot switch on. The line names no folder;
// a later line for the same folder still counts.
TEST_F(SpecialFoldersTest, AUserFoldersLineWithANulNamesNoFolder) {
    // The length is given because the text holds NULs that would end it at the first NUL. The
    // three lines are 32 + 22 + 28 = 82 bytes.
    testsupport::WriteWholeFile(home_ + "/.config/user-dirs.dirs",
                                std::string("XDG_DOCUMENTS_DIR=\"$HOME\0/Docs\"\n"
                                            "XDG_MUSIC_DIR=\"/srv\0\"\n"
                                            "XDG_MUSIC_DIR=\"$HOME/Musik\"\n",
                                            82));
    // The only documents line is refused, and no line follows, so there is no folder rather than
    // the home folder.
    EXPECT_EQ(Folder(kShellFolderDocuments), "(none)");
    // The first music line is refused for its NUL, so the next one for the same variable is read.
    EXPECT_EQ(Folder(kShellFolderMusic), home_ + "/Musik");
}

TEST_F(SpecialFoldersTest, UserFoldersFileAndVariables) {
    // The comment line fails the prefix check. The trailing slash of Dokumente is trimmed, and
    // "$HOME/" trims to the home folder itself.
    testsupport::WriteWholeFile(home_ + "/.config/user-dirs.dirs",
                                "# written by the desktop\n"
                                "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n"
                                "XDG_PICTURES_DIR=\"$HOME/\"\n"
                                "XDG_MUSIC_DIR=\"$HOME/Musik\"\n");
    EXPECT_EQ(Folder(kShellFolderDesktop), home_ + "/Schreibtisch");
    EXPECT_EQ(Folder(kShellFolderDocuments), home_ + "/Dokumente");
    EXPECT_EQ(Folder(kShellFolderPictures), "(none)") << "set to the home folder: switched off";
    EXPECT_EQ(Folder(kShellFolderMusic), home_ + "/Musik");

    // Absolute variables win over the file. The relative cache value is ignored, leaving the
    // default below home.
    setenv("XDG_PICTURES_DIR", (dir_.Path() + "/pics").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_.Path() + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(Folder(kShellFolderPictures), dir_.Path() + "/pics");
    EXPECT_EQ(Folder(kShellFolderAppData), dir_.Path() + "/data");
    EXPECT_EQ(Folder(kShellFolderInternetCache), home_ + "/.cache");

    char out[512];
    EXPECT_TRUE(GetMyPicturesPath(out, sizeof(out), true));
    EXPECT_TRUE(IsFolder(dir_.Path() + "/pics")) << "made when asked";
    EXPECT_TRUE(GetMyMusicPath(out, sizeof(out), false));
    // The file names Musik, but without create nothing makes it.
    EXPECT_FALSE(IsFolder(home_ + "/Musik")) << "not made when not asked";
    EXPECT_TRUE(GetMyMusicPath(out, sizeof(out), true));
    EXPECT_TRUE(IsFolder(home_ + "/Musik"));
    EXPECT_TRUE(GetInternetCachePath(out, sizeof(out)));
    EXPECT_FALSE(IsFolder(home_ + "/.cache")) << "the cache is never made";

    EXPECT_TRUE(GetMyDocumentsPath(out, sizeof(out), true));
    EXPECT_EQ(std::string(out), home_ + "/Dokumente");
    EXPECT_TRUE(IsFolder(out));

    // A documents folder that cannot be made gives the root instead.
    testsupport::WriteWholeFile(dir_.Path() + "/file", "x");
    setenv("XDG_DOCUMENTS_DIR", (dir_.Path() + "/file/docs").c_str(), 1);
    EXPECT_TRUE(GetMyDocumentsPath(out, sizeof(out), false));
    EXPECT_EQ(std::string(out), dir_.Path() + "/file/docs") << "not made when not asked";
    EXPECT_TRUE(GetMyDocumentsPath(out, sizeof(out), true));
    // Making the folder fails, so "/" is returned in its place.
    EXPECT_STREQ(out, "/");
}

TEST_F(SpecialFoldersTest, PathsThatDoNotFitAreRefused) {
    // Eight bytes are too small for any path below the temporary folder, so the buffer is cleared
    // and false is returned.
    char small[8] = "x";
    EXPECT_FALSE(GetSpecialFolderPath(small, sizeof(small), kShellFolderAppData, false));
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(GetSpecialFolderPath(nullptr, 10, kShellFolderAppData, false));
    EXPECT_FALSE(GetMyDocumentsPath(small, 0, false));
    EXPECT_TRUE(GetMyDocumentsPath(small, sizeof(small), false));
    // The documents fallback skips the home folder, which is too long as well, and stores "/",
    // which needs 2 bytes.
    EXPECT_STREQ(small, "/") << "the home folder does not fit either";
}
