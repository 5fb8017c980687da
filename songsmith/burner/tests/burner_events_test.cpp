// A write's events as the drive reports them from its own thread: the write
// phase, the tracks' states in the session, and the measured speed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "filekit/log.h"
#include "platter/types.h"
#include "songsmith/burner/burner.h"
#include "songsmith/burner/tests/burner_status_seam.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/burner/tests/burner_fakes.h"
#include "songsmith/session/tests/track_fixture.h"
#include "songsmith/session/track_list.h"
#include "songsmith/session/track_states.h"
#include "testsupport/temp_dir.h"

namespace {

// Builds one scripted drive event that fires afterMs after the event before it, so the delays add
// up along a script; the two trailing fields stay zero.
TFakeTimedEvent At(std::int64_t afterMs, std::int32_t code) { return {afterMs, code, 0, 0}; }

// Each test gets one fake drive that runs on the test clock, and a burner that was initialized and
// given the track list. Its log goes to a file in a temporary folder, so the messages can be read
// back after a write.
class BurnerEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        logPath_ = dir_.Path() + "/log.txt";
        LogInit(logPath_.c_str());
        LogOn(1);
        drives.Add(true, &clock);
        burner = std::make_unique<CBurner>(drives, prefs, host, &clock);
        // Initialize reports success as 1; the later steps need a device, so the test stops here
        // if it fails.
        ASSERT_EQ(burner->Initialize(), 1);
        burner->SetTrackList(&tracks);
        // This is the chosen 8X that a measured speed is compared against.
        prefs.BurnerPrefs[kBurnerWriteSpeed] = 8;
    }
    void TearDown() override { LogDeinit(); }

    // Prepares a write of tracks of these lengths, as the worker does.
    void Prepare(const std::vector<int>& lengths, bool test) {
        int total = 0;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            tracks.AppendCopy(*tracktest::AnalysedTrack(prefs, lengths[i]));
            total += lengths[i];
            // Track ends are running totals of the lengths, so {40000, 40000} gives ends of 40000
            // and 80000.
            burner_test::StatusOf(*burner).SetTrackEnd(static_cast<int>(i), total);
        }
        burner_test::StatusOf(*burner).SetPreparedTracks(static_cast<int>(lengths.size()));
        burner_test::StatusOf(*burner).SetTotalBurnLength(total);
        burner_test::StatusOf(*burner).SetTest(test);
        // Starting from -1 with no write start means no track is writing yet, and the first track
        // start records the start time.
        burner_test::StatusOf(*burner).SetCurrentTrack(-1);
        burner_test::StatusOf(*burner).SetWriteStart(CBurner::kNoWriteStart);
    }

    // Runs the events on the drive's own thread through the write call.
    void Write(std::vector<TFakeTimedEvent> events) {
        auto& device = *drives.devices.front();
        TFakeWrite script;
        script.events = std::move(events);
        device.ScriptWrite(script);
        // The callback gets the burner back as its context, so each event the device reports
        // reaches that burner.
        TWriteDiscParams block;
        block.eventCallback = &BurnEventCallback;
        block.eventContext = burner.get();
        device.WriteDisc(&block);
    }

    std::vector<int> TrackStates() {
        std::vector<int> states;
        // States come back in list order, one for each track.
        for (int i = 0; i < tracks.GetCount(); ++i) states.push_back(tracks.GetAt(i)->GetState());
        return states;
    }

    testsupport::TempDir dir_;
    std::string logPath_;
    burner_test::CTestDrives drives;
    burner_test::CTestHost host;
    burner_test::CTestClock clock;
    CPreferences prefs;
    CTrackList tracks{prefs};
    // The burner is declared last and so is destroyed first, while the drives, prefs, host and
    // clock it refers to still exist; prefs comes before tracks because the list is built with it.
    std::unique_ptr<CBurner> burner;
};

TEST_F(BurnerEventsTest, TracksPassThroughWritingAndAFarOffSpeedReplacesTheChosenOne) {
    struct TCase {
        const char* name;
        bool test;
        std::vector<int> lengths;
        std::int64_t firstTrackMs;  // time the first track takes
        int trackState;
        bool measured;
        double speed;
    } cases[] = {
        // 40 s of audio in 10 s: 4X against the chosen 8X.
        {"slow write", false, {40000, 40000}, 10000, kTrackBurnt, true, 80000.0 / 16000},
        {"test write", true, {40000, 40000}, 10000, kTrackReadyButNotLoaded, true, 80000.0 / 16000},
        {"one track is never measured", false, {80000}, 10000, kTrackBurnt, false, 0.0},
        // 40 s in 5.3 s, then 80 s in 11.3 s: within 1X of 8X.
        {"speed as chosen", false, {40000, 40000}, 5300, kTrackBurnt, false, 0.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case shares one fixture, so the tracks, the measured speed with its flag, and the
        // milliseconds written are reset before the case is prepared.
        tracks.Clear(false);
        burner_test::StatusOf(*burner).SetMeasuredSpeed(0.0);
        burner_test::StatusOf(*burner).ForgetMeasuredSpeed();
        burner_test::StatusOf(*burner).SetMsWritten(0);
        Prepare(c.lengths, c.test);
        std::vector<TFakeTimedEvent> events = {At(0, EVENT_COMPILE_CUESHEET_START),
                                               At(0, EVENT_RECORD_USERDATA_START)};
        // The cue sheet and user data events come with no delay, so the first track start, and
        // with it the write start, lands 1000 ms after now.
        const std::int64_t started = clock.now.load() + 1000;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            events.push_back(At(1000, EVENT_RECORD_TRACK_START));
            // Only the first track's time varies. In the slow case that gives 80 s of audio over
            // 10 + 1 + 5 = 16 s, which is 5X.
            events.push_back(At(i == 0 ? c.firstTrackMs : 5000, EVENT_RECORD_TRACK_END));
        }
        events.push_back(At(0, EVENT_RECORD_USERDATA_END));
        Write(events);
        // A test write leaves its tracks ready but not loaded instead of burnt.
        EXPECT_EQ(TrackStates(), std::vector<int>(c.lengths.size(), c.trackState));
        EXPECT_EQ(burner->Status().WriteStart(), started);
        EXPECT_EQ(burner->Status().CurrentTrack(), static_cast<int>(c.lengths.size()) - 1);
        EXPECT_EQ(burner->State(), c.test ? kBurnStateTesting : kBurnStateBurning);
        // After the user data ends the phase is 4, the same value a later lead-out gap leaves in
        // place.
        EXPECT_EQ(burner->Status().WritePhase(), 4);
        EXPECT_EQ(burner->Status().SpeedMeasured(), c.measured);
        EXPECT_NEAR(burner->Status().MeasuredSpeed(), c.speed, 1e-9);
        EXPECT_EQ(host.logoModes.back(), 2);
        EXPECT_EQ(host.logoLevels.back(), 0);
    }
    // The log collects every case, so it is enough that one slow write logged the ~4.00 X of its
    // first track, 40 s in 10 s.
    const std::string log = testsupport::ReadWholeFile(logPath_);
    EXPECT_NE(log.find("Burn speed is slower than expected! Burn speed is ~4.00 X instead of 8X"), std::string::npos)
        << log;
    EXPECT_NE(log.find("EVENT_RECORD_TRACK_START [#blocks to record = 0] [track #0]"), std::string::npos);
    EXPECT_NE(log.find("EVENT_COMPILE_CUESHEET_START"), std::string::npos);
}

TEST_F(BurnerEventsTest, TheWritingTrackShowsItsWritingState) {
    for (const bool test : {false, true}) {
        SCOPED_TRACE(test);
        tracks.Clear(false);
        Prepare({40000, 40000}, test);
        // The track started but never ended, so the first track shows the writing state for the
        // mode and the second stays ready.
        Write({At(0, EVENT_RECORD_TRACK_START)});
        EXPECT_EQ(TrackStates(), (std::vector<int>{test ? kTrackTesting : kTrackBurning, kTrackReady}));
    }
}

// Events are fed straight to OnBurnEvent here, without a drive thread. A lead-out gap alone gives
// phase 1 and a gap start alone gives 2. After a track start, a gap or a lead-out gap keeps phase
// 3, a lead-out start gives 1, and a new user data start returns to 0.
TEST_F(BurnerEventsTest, ALeadOutAfterTheTracksKeepsTheTrackPhase) {
    struct TCase {
        std::vector<std::int32_t> codes;
        int phase;
    } cases[] = {
        {{EVENT_GAPTYPE_LEADOUT}, 1},
        {{EVENT_RECORD_GAP_START}, 2},
        {{EVENT_RECORD_TRACK_START, EVENT_GAPTYPE_LEADOUT}, 3},
        {{EVENT_RECORD_TRACK_START, EVENT_RECORD_GAP_START}, 3},
        {{EVENT_RECORD_TRACK_START, EVENT_RECORD_USERDATA_END, EVENT_GAPTYPE_LEADOUT}, 4},
        {{EVENT_RECORD_TRACK_START, EVENT_RECORD_LEADOUT_START}, 1},
        {{EVENT_RECORD_TRACK_START, EVENT_RECORD_USERDATA_START}, 0},
    };
    for (const TCase& c : cases) {
        tracks.Clear(false);
        Prepare({40000}, false);
        // The phase persists between cases, so each sequence starts from 0.
        burner_test::StatusOf(*burner).SetWritePhase(0);
        for (std::int32_t code : c.codes) {
            TBurnEvent event;
            event.code = code;
            EXPECT_EQ(burner->OnBurnEvent(event), 1);
        }
        EXPECT_EQ(burner->Status().WritePhase(), c.phase) << c.codes.size();
    }
}

}  // namespace
