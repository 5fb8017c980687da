#pragma once
// What the tests of the burn's logic share: the preferences, a session of
// one ten-minute CD-quality WAV song (written from its own file unless it
// must be processed), a burn controller over a scripted writer, the
// scripted UI services with the shipped texts, and the log in a file of its
// own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "filekit/log.h"
#include "platform/user_folders.h"
#include "platform/wave_format.h"
#include "platter/fake/fake_device.h"
#include "platter/types.h"
#include "songsmith/burner/burner.h"
#include "songsmith/burner/tests/burner_fakes.h"
#include "songsmith/burner/tests/burner_status_seam.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/session/track_list.h"
#include "songsmith/session/track_states.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "testsupport/temp_dir.h"
#include "tonecore/tags/music_info.h"
#include "utilities/keyed_text.h"

namespace burn_test {

inline constexpr std::int32_t kSongMs = 10 * 60 * 1000;

// A WAV song of the session at path, analysed, of lengthMs untrimmed, in
// state; the track in the list.
inline CCDTrack& AddWaveSong(CPreferences& prefs, CTrackList& tracks, const char* path, const char* title,
                             std::int32_t lengthMs, int state) {
    TONECORE_CMusicInfo info;
    std::snprintf(info.path, sizeof info.path, "%s", path);
    std::snprintf(info.title, sizeof info.title, "%s", title);
    info.lengthMs = lengthMs;
    info.flags[2] = true;  // analysed when stored
    info.waveFormat.wFormatTag = WAVE_FORMAT_PCM;
    CCDTrack track(prefs, info);
    track.SetUserTrims(0, lengthMs);
    track.SetAutoTrims(0, lengthMs);
    CCDTrack& added = *tracks.GetAt(tracks.AppendCopy(track));
    added.SetState(state);
    return added;
}

class BurnLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetStringFile(FindResourceFile("progstrings.txt").c_str());
        logPath_ = home_.File("log.txt");
        LogInit(logPath_.c_str());
        LogOn(1);
        prefs_.iDefaultMediaSize = 80;
        prefs_.bAutoDetectMediaSize = 0;
        prefs_.bNormalizeSounds = 0;
        AddSong("/music/song.wav", kSongMs);
    }
    void TearDown() override {
        burner_.reset();
        LogDeinit();
    }

    // A CD-quality WAV song at path of lengthMs, ready.
    void AddSong(const char* path, std::int32_t lengthMs, int state = kTrackReady) {
        AddWaveSong(prefs_, tracks_, path, (std::string("title of ") + path).c_str(), lengthMs, state)
            .SetCdQuality(true);
    }

    // The controller over a writer of speeds (multiples of 1X) under engine.
    void MakeBurner(std::int32_t engine = kEngineGoldenHawk, std::vector<std::int32_t> speedsX = {4, 8, 16, 24}) {
        burner_.reset();
        drives_.devices.clear();
        PLATTER_CFakeDevice& writer = drives_.Add(true);
        writer.SetIdentityText("Fake", "Writer");
        writer.SetSpeeds(speedsX, engine);
        // A drive reports its top speed apart from the list.
        if (engine == kEngineZent) writer.highestSpeed = *std::max_element(speedsX.begin(), speedsX.end());
        drives_.engine = engine;
        TBurnTiming timing;
        timing.workerWaitLongMs = timing.workerWaitMidMs = timing.workerWaitShortMs = 5;
        timing.stopWaitMs = 1000;
        burner_ = std::make_unique<CBurner>(drives_, prefs_, host_, &clock_, timing);
        burner_->SetTrackList(&tracks_);
        ASSERT_EQ(burner_->Initialize(), 1);
    }
    CBurnerStatus& Status() { return burner_test::StatusOf(*burner_); }

    std::string LogText() const { return testsupport::ReadWholeFile(logPath_); }

    testsupport::TempDir home_;
    std::string logPath_;
    CPreferences prefs_;
    CTrackList tracks_{prefs_};
    burner_test::CTestDrives drives_;
    burner_test::CTestHost host_;
    burner_test::CTestClock clock_;
    std::unique_ptr<CBurner> burner_;
    testsupport::CFakeUiServices ui_;
};

}  // namespace burn_test
