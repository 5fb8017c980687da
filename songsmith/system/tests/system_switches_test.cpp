// The AutoPlay command, the automatic-start entry and the restart, on a
// seeded registry store in a temporary folder.
#include "songsmith/system/system_switches.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "filekit/reg_key.h"
#include "platform/registry_store.h"
#include "testsupport/temp_dir.h"

namespace {

class SystemSwitchesTest : public ::testing::Test {
protected:
    // Points the registry store at a fresh temporary folder for each test, with a trailing slash.
    // TearDown sets it back to empty so the store does not keep pointing at this test's folder.
    void SetUp() override { RegistryStoreSetFolder(dir_.Path() + "/"); }
    void TearDown() override { RegistryStoreSetFolder(""); }

    // Writes value (null name: the default) under path and saves the store.
    static void Seed(const char* path, const char* name, const char* text) {
        CRegKey root(HKEY_LOCAL_MACHINE);
        std::unique_ptr<CRegKey> key(root.CreateSubKey(path));
        ASSERT_TRUE(key);
        ASSERT_EQ(key->SetKeyString(name, text), 1);
    }
    // A value as the store keeps it on disk; nullopt when missing.
    static std::optional<std::string> Stored(const char* path, const char* name) {
        // The store is unloaded before each read, so the value is loaded again from its folder.
        RegistryStoreUnload();
        CRegKey root(HKEY_LOCAL_MACHINE);
        std::unique_ptr<CRegKey> key(root.GetSubKey(path));
        // A GetKeyType of 0 counts as missing, while a present value with null text reads as
        // empty. Keeping missing and empty apart lets the AutoPlay test tell an emptied default
        // from a deleted copy.
        if (!key || key->GetKeyType(name, nullptr, nullptr) == 0) return std::nullopt;
        const char* text = key->GetKeyString(name);
        return std::string(text != nullptr ? text : "");
    }
    std::string StoreFile() const {
        // Saving first makes the file reflect everything written so far. Comparing two such reads
        // shows whether any call changed the store.
        RegistryStoreSave();
        return testsupport::ReadWholeFile(RegistryStoreFilePath(HKEY_LOCAL_MACHINE));
    }

    testsupport::TempDir dir_;
};

TEST_F(SystemSwitchesTest, AutoPlayIsKeptAsideAndPutBack) {
    Seed(kAutoPlayCommandRegPath, nullptr, "player.exe /play %1");
    // The default is copied to kAutoPlayOldDefault and then set to the empty string rather than
    // deleted.
    SetCDAutoPlayEnabled(false);
    EXPECT_EQ(Stored(kAutoPlayCommandRegPath, nullptr), "");
    EXPECT_EQ(Stored(kAutoPlayCommandRegPath, kAutoPlayOldDefault), "player.exe /play %1");
    // Switching off twice keeps the first copy: the default is empty now.
    SetCDAutoPlayEnabled(false);
    EXPECT_EQ(Stored(kAutoPlayCommandRegPath, kAutoPlayOldDefault), "player.exe /play %1");

    // The copy returns as the default, and the kept value is deleted, so it reads back as nullopt.
    SetCDAutoPlayEnabled(true);
    EXPECT_EQ(Stored(kAutoPlayCommandRegPath, nullptr), "player.exe /play %1");
    EXPECT_EQ(Stored(kAutoPlayCommandRegPath, kAutoPlayOldDefault), std::nullopt);
    // Nothing kept: enabling leaves the default alone.
    SetCDAutoPlayEnabled(true);
    EXPECT_EQ(Stored(kAutoPlayCommandRegPath, nullptr), "player.exe /play %1");
}

TEST_F(SystemSwitchesTest, MissingKeysChangeNothing) {
    // An unrelated seeded key gives the store a saved file, so the comparison shows whether any of
    // the three calls wrote anything.
    Seed("Software\\Other", "Kept", "1");
    const std::string before = StoreFile();
    SetCDAutoPlayEnabled(false);
    SetCDAutoPlayEnabled(true);
    RemoveAutoStartEntry();
    EXPECT_EQ(StoreFile(), before);
}

TEST_F(SystemSwitchesTest, RestartWritesTheStartEntryThatStartUpRemoves) {
    Seed(kAutoStartRegPath, "OtherProgram", "/usr/bin/other");
    // The entry must end with a blank followed by the whole session path; 25 is the length of the
    // blank plus that path.
    EXPECT_EQ(RestartWindows(true, "/home/ann/My Session.tps"), 0);
    const std::optional<std::string> entry = Stored(kAutoStartRegPath, kAutoStartEntry);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->substr(entry->size() - 25), " /home/ann/My Session.tps");
    // A leading '/' shows that the absolute path from /proc/self/exe was used rather than the
    // fallback name.
    EXPECT_EQ(entry->front(), '/');

    // The entry is overwritten. An empty session file adds no blank, so the check holds as long as
    // the program's own path has no blanks.
    EXPECT_EQ(RestartWindows(true, ""), 0);
    const std::optional<std::string> bare = Stored(kAutoStartRegPath, kAutoStartEntry);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->find(' '), std::string::npos) << *bare;

    RemoveAutoStartEntry();
    EXPECT_EQ(Stored(kAutoStartRegPath, kAutoStartEntry), std::nullopt);
    // Deleting the program's entry leaves the other program's value in the same key untouched.
    EXPECT_EQ(Stored(kAutoStartRegPath, "OtherProgram"), "/usr/bin/other");
}

}  // namespace
