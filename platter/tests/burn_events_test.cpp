// Burn events from polling libburn, and the result codes of its endings.
#include <gtest/gtest.h>

#include <libburn/libburn.h>

#include <initializer_list>
#include <iterator>
#include <vector>

#include "platter/burn_events.h"
#include "platter/errors.h"

namespace {

using namespace burn;

// Three tracks of 750, 300 and 75 sectors, with a gap of 150 set only on the first; the
// track-start test below expects that gap added to track 1's blocks, 750 + 150 = 900, while the
// other two carry their sectors alone.
TWritePlan ThreeTracks() {
    TWritePlan plan;
    for (std::int32_t sectors : {750, 300, 75}) {
        TPlannedTrack track;
        track.sectors = sectors;
        plan.tracks.push_back(track);
    }
    plan.tracks[0].gapSectors = 150;
    return plan;
}

// A poll carries the drive's status and the track it reports, with both sector fields zero. The
// failure cases show that the track counts from 0: a poll of track 1 fails in the plan's second
// track.
TBurnPoll Poll(int status, int track = 0) { return TBurnPoll{status, track, 0, 0}; }

// The phases of a write in the drive's event order.
using TCodes = std::vector<std::int32_t>;
const TCodes kCueSheet = {EVENT_COMPILE_CUESHEET_START, EVENT_COMPILE_CUESHEET_END};
const TCodes kLeadIn = {EVENT_RECORD_LEADIN_START, EVENT_RECORD_LEADIN_END};
const TCodes kDataStart = {EVENT_RECORD_GAP_START, EVENT_RECORD_USERDATA_START};
const TCodes kTrack = {EVENT_RECORD_TRACK_START, EVENT_RECORD_TRACK_END};
const TCodes kDataEndAndLeadOut = {EVENT_RECORD_USERDATA_END, EVENT_RECORD_LEADOUT_START,
                                   EVENT_RECORD_LEADOUT_END};

// Concatenates the phases in the order given, so an expected sequence reads as the drive's phases
// laid end to end.
TCodes Joined(std::initializer_list<TCodes> phases) {
    TCodes codes;
    for (const TCodes& phase : phases) codes.insert(codes.end(), phase.begin(), phase.end());
    return codes;
}

TEST(BurnEventsTest, PollsBecomeTheDrivesEventOrderWhateverTheyMissed) {
    // The plan's three tracks written through.
    const TCodes full = Joined({kCueSheet, kLeadIn, kDataStart, kTrack, kTrack, kTrack, kDataEndAndLeadOut});
    // Each case feeds its polls in turn, then ends the write as wroteWell says, and codes is the
    // whole event sequence expected. A good ending fills in every phase the polls skipped, even
    // with no polls at all or with a track number past the plan's three. A failed ending stops
    // after the last phase begun and leaves out that phase's end event.
    struct Case {
        const char* name;
        std::vector<TBurnPoll> polls;
        bool wroteWell;
        TCodes codes;
    };
    const std::vector<Case> cases = {
        {"every phase seen",
         {Poll(BURN_DRIVE_SPAWNING), Poll(BURN_DRIVE_WRITING_LEADIN), Poll(BURN_DRIVE_WRITING, 0),
          Poll(BURN_DRIVE_WRITING, 0), Poll(BURN_DRIVE_WRITING_PREGAP, 1), Poll(BURN_DRIVE_WRITING, 2),
          Poll(BURN_DRIVE_WRITING_LEADOUT)},
         true,
         full},
        {"lead-in and two tracks missed", {Poll(BURN_DRIVE_SPAWNING), Poll(BURN_DRIVE_WRITING, 2)}, true, full},
        {"nothing seen before the end", {}, true, full},
        {"track beyond the plan", {Poll(BURN_DRIVE_WRITING, 7)}, true, full},
        {"failed in track 2",
         {Poll(BURN_DRIVE_WRITING_LEADIN), Poll(BURN_DRIVE_WRITING, 1)},
         false,
         Joined({kCueSheet, kLeadIn, kDataStart, kTrack, {EVENT_RECORD_TRACK_START}})},
        {"failed in the lead-in", {Poll(BURN_DRIVE_WRITING_LEADIN)}, false,
         Joined({kCueSheet, {EVENT_RECORD_LEADIN_START}})},
        {"failed before writing", {Poll(BURN_DRIVE_SPAWNING)}, false, {}},
    };
    const TWritePlan plan = ThreeTracks();
    for (const Case& c : cases) {
        // A fresh tracker is made per case because its state carries from poll to poll. A
        // spawning-only poll followed by a failure yields no events at all, not even the cue
        // sheet's.
        CBurnEventTracker tracker(plan);
        std::vector<TBurnEvent> events;
        for (const TBurnPoll& poll : c.polls)
            for (const TBurnEvent& event : tracker.Update(poll)) events.push_back(event);
        for (const TBurnEvent& event : tracker.Finish(c.wroteWell)) events.push_back(event);
        // After Finish the tracker is closed: a later poll, even one naming a track, adds nothing.
        EXPECT_TRUE(tracker.Update(Poll(BURN_DRIVE_WRITING, 2)).empty()) << c.name << ": nothing after the end";
        TCodes codes;
        for (const TBurnEvent& event : events) codes.push_back(event.code);
        EXPECT_EQ(codes, c.codes) << c.name;
    }
}

// Each track's start carries its number (from 1) and the blocks it takes
// with the gap written after it (the first track's 750 and its 150); its
// end carries the number alone.
TEST(BurnEventsTest, TrackStartsCarryTheTrackAndItsBlocksWithTheGapAfterIt) {
    const TWritePlan plan = ThreeTracks();
    CBurnEventTracker tracker(plan);
    std::vector<TBurnEvent> tracks;
    // Finish(true) with no polls emits the whole sequence, so every track's start and end can be
    // checked without feeding any drive statuses.
    for (const TBurnEvent& event : tracker.Finish(true))
        if (event.code == EVENT_RECORD_TRACK_START || event.code == EVENT_RECORD_TRACK_END) tracks.push_back(event);
    const struct {
        std::int32_t code, track, blocks;
    } expected[] = {{EVENT_RECORD_TRACK_START, 1, 750 + 150}, {EVENT_RECORD_TRACK_END, 1, 0},
                    {EVENT_RECORD_TRACK_START, 2, 300},       {EVENT_RECORD_TRACK_END, 2, 0},
                    {EVENT_RECORD_TRACK_START, 3, 75},        {EVENT_RECORD_TRACK_END, 3, 0}};
    // Three tracks, with a start and an end each, make six events. ASSERT stops here so the
    // indexed loop below never reads past either array.
    ASSERT_EQ(tracks.size(), std::size(expected));
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        EXPECT_EQ(tracks[i].code, expected[i].code) << i;
        EXPECT_EQ(tracks[i].trackNumber, expected[i].track) << i;
        EXPECT_EQ(tracks[i].blocksToRecord, expected[i].blocks) << i;
    }
}

TEST(BurnEventsTest, PercentDoneFollowsTheSectors) {
    // Percent is the poll's sector over its total, truncated and capped. 200 of 400 is 50, 399 of
    // 400 drops to 99, 500 of 400 is held at 100, and a poll whose total is 0 gives 0.
    const std::pair<TBurnPoll, std::int32_t> cases[] = {
        {{BURN_DRIVE_SPAWNING, 0, 0, 0}, 0},   {{BURN_DRIVE_WRITING, 0, 1, 400}, 0},
        {{BURN_DRIVE_WRITING, 1, 200, 400}, 50}, {{BURN_DRIVE_WRITING, 2, 399, 400}, 99},
        {{BURN_DRIVE_WRITING, 2, 500, 400}, 100},
    };
    for (const auto& [poll, percent] : cases) EXPECT_EQ(CBurnEventTracker::Percent(poll), percent) << poll.sector;
}

TEST(BurnEventsTest, EndingsMapToOneCodeEach) {
    struct Case {
        const char* name;
        TBurnOutcome outcome;
        std::int32_t code;
    };
    // Each outcome sets the six flags differently, and the all-false outcome is a refusal before
    // writing. The two dry-queue cases differ only in the last flag, which turns an underrun into
    // a plain failure.
    TBurnOutcome wrote{true, false, true, false, false, false};
    TBurnOutcome refused{};
    TBurnOutcome emptied{true, false, false, true, false, false};
    TBurnOutcome dry{true, false, false, false, true, false};
    TBurnOutcome dryProtected{true, false, false, false, true, true};
    TBurnOutcome failed{true, false, false, false, false, false};
    TBurnOutcome aborted{true, true, false, true, false, false};
    // A buffer that ran empty does not spoil a write the drive says went well.
    TBurnOutcome wroteDespiteEmpty{true, false, true, true, false, false};
    const std::vector<Case> cases = {
        {"wrote well", wrote, PLATTER_WRITE_OK},
        {"refused before writing", refused, PLATTER_WRITE_REFUSED},
        {"drive buffer ran empty", emptied, PLATTER_WRITE_UNDERRUN},
        {"our queue ran dry", dry, PLATTER_WRITE_UNDERRUN},
        {"ran dry under protection", dryProtected, PLATTER_WRITE_FAILED},
        {"other failure", failed, PLATTER_WRITE_FAILED},
        {"aborted", aborted, PLATTER_WRITE_FAILED},
        {"wrote well after an empty buffer", wroteDespiteEmpty, PLATTER_WRITE_OK},
    };
    // Besides its code, every ending must carry a non-empty reason text.
    for (const Case& c : cases) {
        const TBurnCode code = BurnResultCode(c.outcome);
        EXPECT_EQ(code.code, c.code) << c.name;
        EXPECT_STRNE(code.reason, "") << c.name;
    }
}

}  // namespace
