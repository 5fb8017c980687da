// The CD page's rows and the rules worked out without widgets: rows from a
// drive's table, the drive's label, the Enhanced CD length correction, the
// zones under the mouse and the menu items' states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "songsmith/cd/cd_menu_states.h"
#include "songsmith/cd/cd_rows.h"
#include "songsmith/base/command_ids.h"

namespace {

// Builds a table row whose minutes and seconds come from the frame count. At the 75 frames a
// second these tests assume, 4875 frames (65 × 75) give 1 minute and 5 seconds.
PLATTER_TTrackInfo Track(std::int32_t lengthFrames, bool data = false) {
    PLATTER_TTrackInfo track;
    track.lengthFrames = lengthFrames;
    track.minutes = lengthFrames / kFramesPerMinute;
    track.seconds = lengthFrames / kFramesPerSecond % 60;
    track.dataTrack = data ? 1 : 0;
    return track;
}

TEST(CdRows, OneReadyMarkedRowPerAudioTrackNumberedByItsPlaceOnTheDisc) {
    // A data track first (mixed mode), then audio of 1:05 and 10:00.
    const PLATTER_TTrackInfo table[] = {Track(300, true), Track(65 * 75), Track(600 * 75)};
    // The last argument is the disc id, and it shows up in hex in the default album name. The
    // leading data track gives no row, so three table entries yield two rows.
    const TCDRows rows = MakeDiscRows(table, 3, 0x8000c03);
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string> titles = {"Track 02", "Track 03"};
    // Milliseconds from frames at 75 a second: 65 × 75 frames → 65000 ms and 600 × 75 → 600000 ms.
    const std::vector<std::int32_t> lengths = {65000, 600000};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TONECORE_CMusicInfo& info = *rows[i]->info;
        EXPECT_EQ(std::string(info.title), titles[i]);
        EXPECT_EQ(std::string(info.album), "Unknown Album (8000c03)");
        EXPECT_EQ(std::string(info.artist), "");
        EXPECT_EQ(std::string(info.genre), "<Unknown>");
        EXPECT_EQ(info.genreIndex, 255);
        // The track number is the track's 1-based place in the drive's table, so the first audio
        // row, behind the data track, is track 2 and not track 1.
        EXPECT_EQ(info.trackNumber, static_cast<int>(i) + 2);
        EXPECT_EQ(rows[i]->discTrack, static_cast<int>(i) + 2);
        // Every tag counts the disc's audio tracks.
        EXPECT_EQ(info.trackCount, 2);
        EXPECT_EQ(info.lengthMs, lengths[i]);
        // A fresh row is ready, marked and not yet in the session, which is what makes it count as
        // one to rip.
        EXPECT_EQ(rows[i]->Status(), kCdRowReady);
        EXPECT_EQ(rows[i]->marked, 1);
        EXPECT_EQ(rows[i]->inSession, 0);
        EXPECT_TRUE(rows[i]->IsToRip());
    }
}

TEST(CdRows, NoRowsFromDataTracksAndNoneFromBeyondTheTable) {
    const PLATTER_TTrackInfo data[] = {Track(300, true), Track(200, true)};
    EXPECT_TRUE(MakeDiscRows(data, 2, 1).empty());
    // The table has one entry more than `PLATTER_MAX_TRACKS`, all audio, so any rows past that
    // limit would have to come from beyond the cap.
    std::vector<PLATTER_TTrackInfo> full(PLATTER_MAX_TRACKS + 1, Track(75));
    // A count past the table's rows reads no further than the table.
    EXPECT_EQ(MakeDiscRows(full.data(), 5000, 1).size(), static_cast<std::size_t>(PLATTER_MAX_TRACKS));
    // A negative count gives no rows rather than reading anything.
    EXPECT_TRUE(MakeDiscRows(full.data(), -3, 1).empty());
}

TEST(CdRows, TitlesOfUnnamedTracksHaveTwoDigits) {
    // Numbers under 10 get a leading zero.
    EXPECT_EQ(DefaultTrackTitle(7), "Track 07");
    EXPECT_EQ(DefaultTrackTitle(12), "Track 12");
}

// A device node gives its last path part, with a trailing slash ignored. A cue file inside a
// folder gives the folder's name, whatever the case of its extension. A bare name stays as it is.
TEST(CdDriveLabel, NodeNameOrTrayFolderNeverTheWholePath) {
    const struct {
        const char* driveText;
        const char* label;
    } cases[] = {
        {"/dev/sr0", "sr0"},
        {"/dev/sr1/", "sr1"},
        {"/home/me/.local/share/songsmith/image-drive/disc.cue", "image-drive"},
        {"/tmp/trays/tray1/DISC.CUE", "tray1"},
        {"disc.cue", "disc.cue"},
        {"sr0", "sr0"},
        {"", ""},
    };
    // The drive text is streamed on a failure so the failing case is named.
    for (const auto& c : cases) EXPECT_EQ(CdDriveLabel(c.driveText), c.label) << c.driveText;
}

// A track-times list: the audio tracks and a closing entry whose length is
// the last audio track's.
struct TTimes {
    // Appends one empty entry for each audio track, then the closing entry carrying the measured
    // length. Its frames are set to 40 so the test can show they play no part in the correction.
    explicit TTimes(std::int32_t audioTracks, std::int32_t minutes, std::int32_t seconds) {
        for (std::int32_t i = 0; i < audioTracks; ++i) list.Append(new PLATTER_TTrackPos);
        auto* closing = new PLATTER_TTrackPos;
        closing->lengthMinutes = minutes;
        closing->lengthSeconds = seconds;
        closing->lengthFrames = 40;  // the frames are not counted
        list.Append(closing);
    }
    // The list holds raw pointers allocated by the constructor, so each entry is deleted here.
    ~TTimes() {
        for (PLATTER_TTrackPos* entry : list) delete entry;
    }
    MvList<PLATTER_TTrackPos*> list;
};

// The drive's length is kept while it lies within 100 frames of the measured 4:10 (18750 frames).
// At 101 frames off it becomes exactly 18750, with minutes and seconds 4 and 10.
TEST(CdLengthCorrection, OnlyADifferenceAbove100FramesTakesTheMeasuredWholeSeconds) {
    // Measured: 4:10, E = 18750 frames.
    constexpr std::int32_t kMeasured = 4 * 4500 + 10 * 75;
    const struct {
        std::int32_t driveLength;
        bool corrected;
    } cases[] = {
        {kMeasured + 100, false}, {kMeasured - 100, false}, {kMeasured, false},
        {kMeasured + 101, true},  {kMeasured - 101, true},  {kMeasured + 11400, true},
    };
    for (const auto& c : cases) {
        // A data track sits last, so the last audio track is entry 1, and that is the entry the
        // correction must change.
        PLATTER_TTrackInfo table[] = {Track(1000), Track(c.driveLength), Track(500, true)};
        TTimes times(2, 4, 10);
        EXPECT_EQ(CorrectLastAudioLength(table, 3, times.list), c.corrected) << c.driveLength;
        const std::int32_t expected = c.corrected ? kMeasured : c.driveLength;
        EXPECT_EQ(table[1].lengthFrames, expected);
        if (c.corrected) {
            EXPECT_EQ(table[1].minutes, 4);
            EXPECT_EQ(table[1].seconds, 10);
        }
        // Only the last audio track changes; earlier tracks keep their drive lengths.
        EXPECT_EQ(table[0].lengthFrames, 1000);
    }
}

TEST(CdLengthCorrection, AListThatDoesNotFitTheTableChangesNothing) {
    PLATTER_TTrackInfo table[] = {Track(1000), Track(2000)};
    // No audio entries at all: the list holds only its closing entry.
    TTimes tooShort(0, 9, 0);
    EXPECT_FALSE(CorrectLastAudioLength(table, 2, tooShort.list));
    // The entry it names lies past the table's rows.
    TTimes tooLong(2, 9, 0);
    // The list names two audio tracks, but the table is given a count of one row.
    EXPECT_FALSE(CorrectLastAudioLength(table, 1, tooLong.list));
    EXPECT_EQ(table[0].lengthFrames, 1000);
    EXPECT_EQ(table[1].lengthFrames, 2000);
}

// With an 8-pixel play image, the play zone covers row positions 4 to 12 and the check box covers
// 30 to 49. The position is x plus the horizontal scroll: 10 + 20 = 30 falls on the check box, and
// 15 + 40 = 55 falls in no zone.
TEST(CdRowZone, PlayButtonThenCheckBoxCountedFromTheScrolledRowStart) {
    constexpr int kImage = 8;
    const struct {
        int x;
        int scroll;
        int zone;
    } cases[] = {
        {3, 0, kCdZoneNone},     {4, 0, kCdZonePlay},     {12, 0, kCdZonePlay},      {13, 0, kCdZoneNone},
        {29, 0, kCdZoneNone},    {30, 0, kCdZoneCheckBox}, {49, 0, kCdZoneCheckBox}, {50, 0, kCdZoneNone},
        {0, 4, kCdZonePlay},     {10, 20, kCdZoneCheckBox}, {30, 20, kCdZoneNone},   {1, 40, kCdZoneCheckBox}, {15, 40, kCdZoneNone},
    };
    for (const auto& c : cases) EXPECT_EQ(CdRowZone(c.x, c.scroll, kImage), c.zone) << c.x << "+" << c.scroll;
}

// Each column's kind equals its index.
TEST(CdColumns, EightColumnsWithTheirDefaultWidths) {
    const std::vector<int> widths = {60, 150, 80, 60, 120, 120, 60, 120};
    for (int column = 0; column < kCdColumnCount; ++column) {
        EXPECT_EQ(CdColumns()[static_cast<std::size_t>(column)].kind, column);
        EXPECT_EQ(CdColumnDefaultWidth(column), widths[static_cast<std::size_t>(column)]);
    }
    // A column below the range gets column 0's width, and one above it gets column 7's.
    EXPECT_EQ(CdColumnDefaultWidth(-5), 60);
    EXPECT_EQ(CdColumnDefaultWidth(99), 120);
}

TEST(CdMenuItems, TextsAndGreyStatesFollowThePage) {
    // Default facts stand for a page with no rows and no current row.
    TCdMenuFacts none;
    TCdMenuFacts marked;
    marked.hasCurrentRow = marked.currentMarked = marked.anyToRip = marked.anyRows = marked.anyMarked = true;
    marked.lookUpEnabled = true;
    TCdMenuFacts ripping = marked;
    ripping.ripping = true;
    TCdMenuFacts allRipped = marked;
    allRipped.anyToRip = false;
    allRipped.anyRipped = true;
    TCdMenuFacts burning = marked;
    // Drive state 7 lies within the burn steps (5 to 9, checked at the end of this test), and it
    // greys every item, even with marked rows.
    burning.driveState = 7;
    const struct {
        const char* name;
        const TCdMenuFacts& facts;
        int command;
        const char* key;
        bool grey;
    } cases[] = {
        {"no row", none, cmd::kCdSelectOne, "MUCT_Select1", true},
        {"no row", none, cmd::kCdEditTag, "MUCT_EditTag", true},
        {"no row", none, cmd::kCdPlay, "MUCT_Play", true},
        {"no row", none, cmd::kRip, "MUCT_Rip", true},
        {"no row", none, cmd::kCdSelectAll, "MUCT_SelectAll", true},
        {"no row", none, cmd::kCdClearAll, "MUCT_ClearAll", true},
        {"no row", none, cmd::kCdLookup, nullptr, true},
        {"marked", marked, cmd::kCdSelectOne, "MUCT_Deselect1", false},
        {"marked", marked, cmd::kCdPlay, "MUCT_Play", false},
        {"marked", marked, cmd::kRip, "MUCT_Rip", false},
        {"marked", marked, cmd::kCdSelectAll, "MUCT_DeselectAll", false},
        {"marked", marked, cmd::kCdClearAll, "MUCT_ClearAll", true},
        {"marked", marked, cmd::kCdLookup, nullptr, false},
        {"marked", marked, kCdSpareCommand, nullptr, true},
        {"ripping", ripping, cmd::kRip, "MUCT_StopRip", false},
        {"all at 100 %", allRipped, cmd::kRip, "MUCT_Rip", true},
        {"all at 100 %", allRipped, cmd::kCdClearAll, "MUCT_ClearAll", false},
        {"burn step", burning, cmd::kCdSelectOne, "MUCT_Deselect1", true},
        {"burn step", burning, cmd::kRip, "MUCT_Rip", true},
        {"burn step", burning, cmd::kCdLookup, nullptr, true},
    };
    for (const auto& c : cases) {
        const TCdMenuItemState item = CdMenuItemState(c.command, c.facts);
        EXPECT_TRUE(item.known);
        EXPECT_STREQ(item.key, c.key) << c.name << " " << c.command;
        EXPECT_EQ(item.grey, c.grey) << c.name << " " << c.command;
    }
    TCdMenuFacts playing = marked;
    playing.currentPlaying = true;
    EXPECT_STREQ(CdMenuItemState(cmd::kCdPlay, playing).key, "MUCT_Stop");
    // Commands that don't belong to the CD menu come back as unknown, and callers then leave the
    // item alone.
    EXPECT_FALSE(CdMenuItemState(cmd::kFindPage, marked).known);
    for (int state = 0; state <= 10; ++state) EXPECT_EQ(IsBurnStepState(state), state >= 5 && state <= 9) << state;
}

}  // namespace
