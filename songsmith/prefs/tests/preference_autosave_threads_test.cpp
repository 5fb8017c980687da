// The background save of the preferences while the program runs: a change
// reaches the store's file on disk without a shut-down, the owning thread
// goes on while the saver waits for the disk, a flurry of changes costs one
// write, what was handed on is written before the saver is joined, and an
// image taken earlier never overwrites one taken later.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/registry_store.h"
#include "songsmith/prefs/preference_autosave.h"
#include "songsmith/prefs/tests/preferences_fixture.h"
#include "testsupport/hang_limit.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_gate.h"

namespace {

using prefs_test::PreferencesTest;

// The store's file as the disk holds it.
std::string StoredText() {
    return testsupport::ReadWholeFile(RegistryStoreFilePath(HKEY_CURRENT_USER));
}

// The line of the store's file for a number value.
std::string NumberLine(const char* name, unsigned number) {
    char line[128];
    std::snprintf(line, sizeof line, "\"%s\"=dword:%08x\n", name, number);
    return line;
}

bool Holds(const std::string& text, const std::string& line) {
    return text.find(line) != std::string::npos;
}

// Holds the first write to the disk at a gate.
testsupport::CTestGate* gDiskGate = nullptr;
std::atomic<bool> gHeldOnce{false};
ssize_t GatedWrite(int fd, const void* data, std::size_t size) {
    if (gDiskGate != nullptr && !gHeldOnce.exchange(true)) gDiskGate->Wait();
    return ::write(fd, data, size);
}

// Waits for a state another thread must reach; false past the hang limit.
template <class Done>
bool WaitUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + testsupport::kHangLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

class PreferenceAutosaveTest : public PreferencesTest {
protected:
    void SetUp() override {
        PreferencesTest::SetUp();
        // The store an earlier run left.
        CPreferences earlier;
        earlier.Save(HKEY_CURRENT_USER);
        ASSERT_TRUE(Holds(StoredText(), NumberLine("importAfterSearch", 1)));
        running_.Load(HKEY_CURRENT_USER);
    }
    void TearDown() override {
        RegistrySetWriteFunction(nullptr);
        gDiskGate = nullptr;
        gHeldOnce = false;
        PreferencesTest::TearDown();
    }

    CPreferences running_;
};

TEST_F(PreferenceAutosaveTest, AChangeReachesTheDiskWhileItRunsAndAFlurryIsWrittenOnce) {
    CPreferenceAutosave autosave(running_, HKEY_CURRENT_USER);
    ASSERT_TRUE(autosave.Start());
    EXPECT_FALSE(autosave.Check()) << "nothing changed since the load";

    testsupport::CTestGate disk;
    gDiskGate = &disk;
    RegistrySetWriteFunction(GatedWrite);
    running_.importAfterSearch = 0;
    EXPECT_TRUE(autosave.Check());
    ASSERT_TRUE(WaitUntil([&] { return disk.Reached(); })) << "the change never went to the disk";

    // The saver waits for the disk; the owning thread changes on, 200 times.
    for (int i = 0; i < 200; ++i) {
        running_.partialSongThreshold = 20 + i;
        std::snprintf(running_.lastSearchCriteria, sizeof running_.lastSearchCriteria, "Ёлка ναι %d", i);
        EXPECT_TRUE(autosave.Check()) << i;
    }
    disk.Open();
    autosave.WaitWritten();
    EXPECT_EQ(autosave.Writes(), 2u) << "the first change, then the flurry's last state";

    const std::string text = StoredText();
    EXPECT_TRUE(Holds(text, NumberLine("importAfterSearch", 0))) << text;
    EXPECT_TRUE(Holds(text, NumberLine("partialSongThreshold", 219))) << text;
    EXPECT_TRUE(Holds(text, "\"lastSearchCriteria\"=\"Ёлка ναι 199\"\n")) << text;
    autosave.Stop();
}

TEST_F(PreferenceAutosaveTest, WhatWasHandedOnIsWrittenBeforeTheSaverIsJoined) {
    {
        CPreferenceAutosave autosave(running_, HKEY_CURRENT_USER);
        ASSERT_TRUE(autosave.Start());
        running_.RipSpeed = 8;
        ASSERT_TRUE(autosave.Check());
        autosave.Stop();
        EXPECT_TRUE(Holds(StoredText(), NumberLine("RipSpeed", 8)));

        // Stopped, a check writes on the calling thread.
        running_.RipSpeed = 16;
        ASSERT_TRUE(autosave.Check());
        EXPECT_TRUE(Holds(StoredText(), NumberLine("RipSpeed", 16)));

        // Going out of scope hands on nothing more and joins.
        ASSERT_TRUE(autosave.Start());
        running_.RipRetries = 7;
        ASSERT_TRUE(autosave.Check());
    }
    EXPECT_TRUE(Holds(StoredText(), NumberLine("RipRetries", 7)));
}

TEST_F(PreferenceAutosaveTest, AnImageTakenEarlierNeverOverwritesALaterOne) {
    running_.RipSpeed = 4;
    const TPreferenceImage early = running_.Capture();
    running_.RipSpeed = 24;
    running_.Save(HKEY_CURRENT_USER);
    // A background save that comes late.
    running_.Write(HKEY_CURRENT_USER, early);
    EXPECT_TRUE(Holds(StoredText(), NumberLine("RipSpeed", 24)));
    RegistryStoreUnload();
    CPreferences next;
    next.Load(HKEY_CURRENT_USER);
    EXPECT_EQ(next.RipSpeed, 24);
}

}  // namespace
