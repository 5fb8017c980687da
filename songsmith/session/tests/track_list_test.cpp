// The session track list: order, lookups, totals that equal the disc, the
// dirty message, default names, and removal while a loader holds a track.
#include "songsmith/session/track_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "songsmith/session/tests/song_action_fakes.h"
#include "songsmith/prefs/preferences.h"
#include "testsupport/temp_dir.h"
#include "songsmith/session/tests/track_fixture.h"
#include "utilities/keyed_text.h"

namespace {

// A track of lengthMs added at the tail, with its automatic trims ending at
// autoEndMs.
CCDTrack& AddTrack(CTrackList& list, std::int32_t lengthMs, std::int32_t autoEndMs,
                   int state = kTrackReady, const char* path = "/music/song.mp3") {
    // Only the path, length and analysed flag are filled in. Inserting at GetCount() appends the
    // track, and the returned index fetches it so its trims and state can be set.
    TONECORE_CMusicInfo info;
    std::snprintf(info.path, sizeof info.path, "%s", path);
    info.lengthMs = lengthMs;
    info.flags[2] = true;  // analysed when stored
    const int index = list.InsertMusicInfo(info, list.GetCount());
    CCDTrack& track = *list.GetAt(index);
    // User trims cover the whole song, so a shorter autoEndMs is what makes an analysed track
    // count less, as in the 58000 cases below.
    track.SetUserTrims(0, lengthMs);
    track.SetAutoTrims(0, autoEndMs);
    track.SetState(state);
    // The reference points into the list and stays usable only until the track is deleted.
    return track;
}

// The paths of the tracks in order, as one text.
std::string Order(CTrackList& list) {
    std::string order;
    // Paths are joined with no separator, so the one-letter paths of the move test read as a word
    // such as abcd.
    for (int i = 0; i < list.GetCount(); ++i) order += list.GetAt(i)->GetPath();
    return order;
}

// Traced from the cases: in mode 0 the 2 s track counts as 4 s (4000 + 60000 = 64000). Mode 1 adds
// 2 s after every track but the last (60000 + 2000 + 60000 = 122000). Mode 2 takes 2.5 s off a
// track followed by another, but no more than its length (4000 - 2500 + 60000 = 61500; 2000 - 2000
// + 60000 = 60000).
TEST(TrackListBurnLength, EachTrackCountsAsTheDiscLaysItOut) {
    // The test track, then (unless it is last) a 60 s track; the disc's
    // whole length.
    const struct {
        std::int32_t length, autoEnd;
        int state, mode;
        bool last;
        std::int32_t expected;
    } kCases[] = {
        {2000, 2000, kTrackReady, 0, false, 64000},
        // Mixed, a song overlaps the next by the overlap (2.5 s), at most
        // by its whole length; its track keeps the disc's minimum.
        {2000, 2000, kTrackReady, 2, false, 60000},
        {4000, 4000, kTrackReady, 2, false, 61500},
        {5000, 5000, kTrackReady, 2, false, 62500},
        {5000, 5000, kTrackReady, 2, true, 5000},
        {60000, 60000, kTrackReady, 2, false, 117500},
        {2000, 2000, kTrackReady, 1, false, 66000},
        {60000, 60000, kTrackReady, 1, false, 122000},
        {60000, 60000, kTrackReady, 1, true, 60000},
        {60000, 60000, kTrackReady, 0, false, 120000},
        // Analysed tracks count their automatic trims; tracks that could
        // not be analysed their whole length.
        {60000, 58000, kTrackReady, 0, false, 118000},
        {60000, 58000, kTrackReadyButNotLoaded, 0, false, 118000},
        {60000, 58000, kTrackFileNotFound, 0, false, 118000},
        {60000, 58000, kTrackInUse, 0, false, 120000},
        {60000, 58000, kTrackWaiting, 0, false, 120000},
        {60000, 58000, kTrackPrep, 0, false, 120000},
        {60000, 58000, kTrackFailedPrep, 0, false, 120000},
        {2000, 1000, kTrackFailedPrep, 2, false, 60000},
    };
    CPreferences prefs;
    prefs.fadePreferences = {0, 2000, 2500, 1500};
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.length << " state " << c.state << " mode "
                                          << c.mode << (c.last ? " last" : ""));
        prefs.fadePreferences.transitionMode = c.mode;
        // A fresh list per case, so each expected total covers just these one or two tracks.
        CTrackList list(prefs);
        AddTrack(list, c.length, c.autoEnd, c.state);
        // The follower is a ready 60 s track with no automatic cut, so each expected value minus
        // 60000 is what the test track adds, overlap included.
        if (!c.last) AddTrack(list, 60000, 60000);
        EXPECT_EQ(list.GetBurnLength(true, true), c.expected);
    }
    // Without transitions only the minimum applies.
    prefs.fadePreferences.transitionMode = 2;
    CTrackList list(prefs);
    AddTrack(list, 5000, 5000);
    AddTrack(list, 2000, 2000);
    // 5000 plus 2000 raised to the 4 s minimum gives 9000.
    EXPECT_EQ(list.GetBurnLength(true, false), 9000);
    EXPECT_EQ(list.GetBurnLength(true, true), 8000);
}

TEST(TrackListTotals, FollowTrimsChangedAfterInsertion) {
    CPreferences prefs;
    CTrackList list(prefs);
    AddTrack(list, 60000, 60000);
    CCDTrack& second = AddTrack(list, 60000, 60000);
    // Trims changed after insertion count: 60000 + (40000 - 10000) = 90000, then 30000 once the
    // first track is gone.
    second.SetUserTrims(10000, 40000);
    EXPECT_EQ(list.GetTotalLength(), 90000);
    list.RemoveAt(0);
    EXPECT_EQ(list.GetTotalLength(), 30000);
    list.Clear(false);
    EXPECT_EQ(list.GetTotalLength(), 0);
}

// The cases fit this rule: the track is taken out, then put just after the one at index to among
// those left. A negative target puts it at the front and a target past the end at the tail. For 1
// to 1, a c d remain and b goes after c, giving acbd at index 2. An out-of-range source returns -1
// and changes nothing.
TEST(TrackListMove, TargetsAreClampedAndPastTheEndLandsAtTheTail) {
    const struct {
        int from, to;
        int index;
        const char* order;
    } kCases[] = {
        {2, -1, 0, "cabd"},
        {3, 0, 1, "adbc"},
        {0, 3, 3, "bcda"},
        {0, 9, 3, "bcda"},
        {1, 1, 2, "acbd"},
        {4, 0, -1, "abcd"},
    };
    CPreferences prefs;
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
        CTrackList list(prefs);
        // Four tracks per case with paths a to d, so Order shows the result as a four-letter word.
        for (const char* path : {"a", "b", "c", "d"}) AddTrack(list, 60000, 60000, kTrackReady, path);
        EXPECT_EQ(list.Move(c.from, c.to), c.index);
        EXPECT_EQ(Order(list), c.order);
    }
}

// Lookups compare paths exactly: the two spellings are separate tracks, and a third spelling finds
// neither. FindByPath and FindBySerial give indexes and GetSerialByPath a serial, each -1 when
// nothing matches, including the empty path and a negative serial.
TEST(TrackListLookup, PathsDifferingInCaseAreTwoTracks) {
    CPreferences prefs;
    CTrackList list(prefs);
    const int first = AddTrack(list, 60000, 60000, kTrackReady, "/m/Song.mp3").GetSerial();
    const int second = AddTrack(list, 60000, 60000, kTrackReady, "/m/song.mp3").GetSerial();
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.FindByPath("/m/song.mp3"), 1);
    EXPECT_EQ(list.GetSerialByPath("/m/Song.mp3"), first);
    EXPECT_EQ(list.FindBySerial(second), 1);
    EXPECT_EQ(list.FindByPath(""), -1);
    EXPECT_FALSE(list.HasTrackWithPath("/m/SONG.mp3"));
    EXPECT_EQ(list.GetSerialByPath("/m/other.mp3"), -1);
    EXPECT_EQ(list.FindBySerial(-5), -1);
}

// GetLoudestPeak looks only at the first count tracks: 2 of {0.5, 0.7, 1.0, 0.9} gives 0.7. A
// count past the end takes them all, 0 gives 0.0, and 1.3 is held to 1.0.
TEST(TrackListPeaks, TheLoudestPeakNeverPassesFullScale) {
    const struct {
        std::vector<double> peaks;
        int count;
        double expected;
    } kCases[] = {
        {{0.5, 0.7, 1.0, 0.9}, 2, 0.7},
        {{0.5, 0.7, 1.0, 0.9}, 4, 1.0},
        {{0.5, 1.3, 0.2}, 3, 1.0},
        {{0.5, 0.6}, 9, 0.6},
        {{0.5}, 0, 0.0},
    };
    CPreferences prefs;
    for (const auto& c : kCases) {
        CTrackList list(prefs);
        for (double peak : c.peaks) AddTrack(list, 60000, 60000).SetPeakLevel(peak);
        EXPECT_EQ(list.GetLoudestPeak(c.count), c.expected);
    }
}

TEST(TrackListStates, PendingTracksAreThoseStillToBeLoadedOrAnalysed) {
    const struct {
        int state;
        bool analysed;
        bool pending;
    } kCases[] = {
        {kTrackNoValidDataYet, true, true}, {kTrackWaiting, true, true},
        {kTrackPrep, true, true},           {kTrackReady, true, false},
        {kTrackFailedPrep, true, false},    {kTrackFailedPrep, false, true},
        {kTrackFileNotFound, false, false}, {kTrackBurnt, false, true},
    };
    CPreferences prefs;
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.state << (c.analysed ? " analysed" : ""));
        CTrackList list(prefs);
        // The ready track behind the tested one never makes the list pending, so the result rests
        // on the inserted track's state and analysed flag alone.
        AddTrack(list, 60000, 60000, kTrackReady, "/m/ready.mp3");
        TONECORE_CMusicInfo info;
        // An unanalysed track that failed its preparation is still pending, unlike an analysed
        // one.
        info.flags[2] = c.analysed;
        const int index = list.InsertMusicInfo(info, 0);
        list.GetAt(index)->SetState(c.state);
        EXPECT_EQ(list.HasPendingTracks(), c.pending);
        EXPECT_TRUE(list.HasTrackInState(c.state));
        EXPECT_FALSE(list.HasTrackInState(kTrackTesting));
    }
}

// Each SetDirty posts one message whose third field follows the flag given. Clear(true) posts the
// same as SetDirty(true) and leaves the list dirty.
TEST(TrackListMessages, EverySetDirtyPostsOneDirtyMessage) {
    songfakes::CSongActionScope scope;
    CPreferences prefs;
    CTrackList list(prefs);
    list.SetDirty(true);
    list.SetDirty(false);
    list.Clear(true);
    EXPECT_TRUE(list.IsDirty());
    EXPECT_EQ(scope.poster.Posts(),
              (songfakes::Lines{"main 1034 1 0", "main 1034 0 0", "main 1034 1 0"}));
}

TEST(TrackListNames, DefaultNamesCutTheBaseAndNeverFormatIt) {
    testsupport::TempDir dir;
    const std::string strings = dir.File("strings.txt");
    // The string file is global; the previous one is put back at the end so later tests read their
    // usual strings.
    const std::string previous = GetStringFile();
    const std::string longBase(70, 'x');
    const struct {
        std::string text;
        std::string base;
    } kCases[] = {
        {longBase, std::string(64, 'x')},
        {"%s mix %d", "%s mix %d"},
    };
    // A 70-character base is cut to 64, and a base holding format tokens comes out as written.
    for (const auto& c : kCases) {
        testsupport::WriteWholeFile(strings, "[Strings]\nSes_BaseName=" + c.text + "\n");
        SetStringFile(strings.c_str());
        const std::string first = CTrackList::MakeDefaultSessionName();
        const std::string second = CTrackList::MakeDefaultSessionName();
        // Each name is the base plus two characters, which parse as a number one higher on the
        // second call.
        ASSERT_EQ(first.size(), c.base.size() + 2);
        EXPECT_EQ(first.substr(0, c.base.size()), c.base);
        EXPECT_EQ(second.substr(0, c.base.size()), c.base);
        EXPECT_EQ(std::stoi(second.substr(c.base.size())), std::stoi(first.substr(c.base.size())) + 1);
    }
    SetStringFile(previous.c_str());
}

// A loader that is running for as long as the test says, doing nothing.
class CHeldLoader : public ITrackLoader {
public:
    void Start() override { ++starts; }
    // A loader stuck in a decode does not end within the stop's wait.
    bool Stop() override {
        // A stuck loader stays running and reports failure; otherwise the stop succeeds and the
        // loader is no longer running.
        if (!stuck) running = false;
        return !stuck;
    }
    // Asking ends the run at once unless the loader is stuck.
    void AskToStop() override { running = stuck; }
    bool IsRunning() const override { return running; }
    void SetPriority(int) override {}

    // Running from construction, so the list sees a busy loader until the test clears it.
    bool running = true;
    bool stuck = false;
    int starts = 0;
};

// The held track leaves the list at once, but its object and temporary file survive until it is no
// longer loading and DeleteDiscardedTracks runs. With no running loader, removal deletes both at
// once.
TEST(TrackListLoader, ATrackTheLoaderHoldsIsDeletedOnlyOnceTheLoaderIsDone) {
    testsupport::TempDir dir;
    const std::string converted = dir.File("converted.wav");
    testsupport::WriteWholeFile(converted, "pcm");
    CPreferences prefs;
    CHeldLoader loader;
    CTrackList list(prefs);
    list.SetLoader(&loader);
    CCDTrack& held = AddTrack(list, 60000, 60000);
    held.SetTempFile(converted.c_str());
    // Marked loading and registered as the loader's current track, so removal cannot delete it
    // yet.
    held.SetLoading(true);
    list.SetTrackBeingLoaded(&held);

    ASSERT_TRUE(list.RemoveAt(0));
    EXPECT_EQ(list.GetCount(), 0);
    // Still the loader's to finish with (the sanitizer catches a use after
    // deletion), also after a stop that gave up on a loader stuck in its
    // decode.
    EXPECT_FALSE(held.ShouldContinue());
    // A stuck loader makes StopLoaderThread give up and return false, and the removed track must
    // stay alive.
    loader.stuck = true;
    EXPECT_FALSE(list.StopLoaderThread());
    held.SetLoading(false);
    EXPECT_EQ(access(converted.c_str(), F_OK), 0);
    // FinishTrackLoad returns false for a track no longer in the list.
    EXPECT_FALSE(list.FinishTrackLoad(&held)) << "removed while it was loaded";
    loader.stuck = false;
    // The loader reports running again, yet the discarded track, no longer loading, is freed with
    // its file below.
    loader.running = true;

    list.DeleteDiscardedTracks();
    EXPECT_NE(access(converted.c_str(), F_OK), 0);
    // Nothing is left, so RemoveAt fails on the empty list.
    EXPECT_FALSE(list.RemoveAt(0));

    // Without a running loader a removed track goes at once.
    loader.running = false;
    // held is deleted by now and not used again; the new track reuses the temporary path.
    AddTrack(list, 60000, 60000).SetTempFile(converted.c_str());
    // The file went with the held track, so it is written again for the new one.
    testsupport::WriteWholeFile(converted, "pcm");
    // Every insertion asks for the loader; a running one goes on.
    EXPECT_EQ(loader.starts, 2);
    list.RemoveAt(0);
    EXPECT_NE(access(converted.c_str(), F_OK), 0);
}

}  // namespace
