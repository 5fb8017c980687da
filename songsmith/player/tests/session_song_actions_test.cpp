// The song actions answered by the session list: a page's add and remove go
// through the session as one undo step, a session track plays with its
// trims.
#include "songsmith/player/session_song_actions.h"

#include <gtest/gtest.h>

#include "songsmith/burner/burn_sound_steps.h"
#include "songsmith/session/session_columns.h"
#include "songsmith/session/tests/session_list_fixture.h"

namespace sessiontest {
namespace {

class SessionSongActionsTest : public SessionListTest {
protected:
    SessionSongActionsTest() {
        actions_.SetPageMarker([this](const char* path, int inSession) {
            marks_.push_back(Line("%s %d", path, inSession));
        });
        SetSongActionPartners(&actions_);
    }
    ~SessionSongActionsTest() override { SetSongActionPartners(nullptr); }

    CSessionSongActions actions_{*list_, tracks_, undo_, prefs_, nullptr};
    Lines marks_;
};

TEST_F(SessionSongActionsTest, APagesRemovalIsOneStepThatBringsTheFocusBack) {
    const int a = AddTrack("a");
    const int b = AddTrack("b");
    ShowRows();
    // An earlier edit, a step of its own: a pasted at the end.
    list_->SelectTrack(a);
    ASSERT_TRUE(list_->CopySelected());
    list_->Paste();
    ASSERT_EQ(Names(), "a b a");
    list_->SelectAll(false);
    list_->SelectTrack(a);
    CSongEntry song;
    std::snprintf(song.path, sizeof song.path, "/music/b.mp3");
    EXPECT_TRUE(DoSongAction(kSongListLibrary, kSongActionRemove, 0, 0, &song));
    EXPECT_EQ(Names(), "a a");
    EXPECT_EQ(marks_, Lines{"/music/b.mp3 0"});
    list_->SelectAll(false);
    // One undo takes back exactly the removal, a second the paste.
    undo_.Undo();
    EXPECT_EQ(Names(), "a b a");
    ExpectRowsMatchTracks();
    EXPECT_EQ(list_->RowSerial(1), b);
    EXPECT_EQ(list_->FocusedSerial(), a);
    undo_.Undo();
    EXPECT_EQ(Names(), "a b");
    ExpectRowsMatchTracks();
    EXPECT_FALSE(undo_.CanUndo());
}

TEST_F(SessionSongActionsTest, APagesAddJoinsTheSessionAndMarksTheSong) {
    const std::string path = temp_.File("a.wav");
    testsupport::WriteWholeFile(path, songfiles::WavBytes(44100, 2, 100));
    CSongEntry song(path.c_str());
    EXPECT_TRUE(DoSongAction(kSongListFind, kSongActionAdd, 0, 0, &song));
    EXPECT_EQ(tracks_.GetCount(), 1);
    EXPECT_EQ(marks_, Lines{path + " 1"});
    EXPECT_EQ(undo_.CanUndo(), 1);
}

TEST_F(SessionSongActionsTest, ATracksTrimsAreFoundBySerial) {
    const int a = AddTrack("a", 60000);
    tracks_.GetAt(0)->SetUserTrims(100, 50000);
    tracks_.GetAt(0)->SetAutoTrims(300, 59000);
    TTrackTrimPairs trims;
    ASSERT_TRUE(actions_.FindTrackTrims(a, trims));
    EXPECT_EQ((std::vector<int>{trims.autoStartMs, trims.autoEndMs, trims.userStartMs, trims.userEndMs}),
              (std::vector<int>{300, 59000, 100, 50000}));
    EXPECT_FALSE(actions_.FindTrackTrims(a + 1000, trims));
}

// Whatever numbers a track's pair holds, the player, the burn, the row and
// the disc's length take the same part of the song: the pair held within
// the song, and the whole song when it keeps nothing of it.
TEST_F(SessionSongActionsTest, EveryReaderTakesTheSamePartOfTheSong) {
    const struct {
        const char* what;
        std::int32_t start, end;
        std::int32_t heldStart, heldEnd;
    } kCases[] = {
        {"inside the song", 100, 50000, 100, 50000},
        {"its start past its end", 50000, 100, 0, 60000},
        {"past the song's end", 70000, 90000, 0, 60000},
        {"starting at the song's end", 60000, 61000, 0, 60000},
        {"keeping no time", 30000, 30000, 0, 60000},
        {"ending before the song starts", -900, -100, 0, 60000},
        {"starting before the song", -500, 20000, 0, 20000},
        {"ending past the song", 1000, 99999, 1000, 60000},
    };
    const int serial = AddTrack("a", 60000);
    CCDTrack& track = *tracks_.GetAt(0);
    for (const bool automatic : {false, true}) {
        prefs_.bTrimSoundsAutomatically = automatic ? 1 : 0;
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message() << c.what << (automatic ? " (automatic)" : " (user)"));
            track.SetUserTrims(automatic ? 0 : c.start, automatic ? 60000 : c.end);
            track.SetAutoTrims(automatic ? c.start : 0, automatic ? c.end : 60000);
            const std::int32_t length = c.heldEnd - c.heldStart;
            TTrackTrimPairs trims;
            ASSERT_TRUE(actions_.FindTrackTrims(serial, trims));
            EXPECT_EQ(automatic ? trims.autoStartMs : trims.userStartMs, c.heldStart);
            EXPECT_EQ(automatic ? trims.autoEndMs : trims.userEndMs, c.heldEnd);
            const TBurnRange burned = BurnRangeOf(track, automatic);
            EXPECT_EQ(burned.startMs, c.heldStart);
            EXPECT_EQ(burned.lengthMs, length);
            EXPECT_EQ(SessionRowFacts(track, automatic, false).trimmedMs, length);
            EXPECT_EQ(tracks_.GetBurnLength(automatic, false), std::max(length, 4000));
        }
    }
}

}  // namespace
}  // namespace sessiontest
