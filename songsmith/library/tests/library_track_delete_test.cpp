// Delete Song from Library on the session's focused track, without a
// window: the song goes into the library's trash and its track leaves the
// session, as one undo step of their own (one Undo brings both back and
// leaves the step before); no question is asked (the scripted UI services
// fail on any); without a focused track or a session list nothing happens;
// a song the library lacks, or no Library page, takes the track alone, still
// as a step of its own.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "songsmith/library/library_track_delete.h"
#include "songsmith/library/tests/library_logic_fixture.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/session/session_list.h"
#include "songsmith/session/song_actions.h"
#include "songsmith/session/tests/session_list_fixture.h"
#include "songsmith/session/track_list.h"
#include "songsmith/session/track_states.h"

namespace {

class LibraryTrackDeleteTest : public libtest::LibraryLogicFixture {
protected:
    void SetUp() override {
        LibraryLogicFixture::SetUp();
        AddStandardSongs();
        Load();
        session_ = std::make_unique<CSessionList>(TSessionListPartners{
            tracks_, prefs_, undo_, nullptr, nullptr, nullptr, nullptr,
            [this](int type, int action, int serial, unsigned, CSongEntry* song) {
                songActions_.push_back(songfakes::Line("%d %d %d %s", type, action, serial, song->path));
                return true;
            },
            nullptr, nullptr, nullptr, nullptr});
        pane_.list = session_.get();
        session_->SetView(&pane_);
        for (const char* title : {"One", "Two", "Three"}) paths_[title] = SongPath(title);
        // A song file the library never took in.
        paths_["Stranger"] = folder_.File("Stranger.mp3");
        testsupport::WriteWholeFile(paths_["Stranger"], "not in the library");
        for (const char* title : {"One", "Two", "Three", "Stranger"}) serials_[title] = AddTrack(paths_[title], title);
        session_->RebuildRows();
    }
    void TearDown() override {
        session_.reset();
        LibraryLogicFixture::TearDown();
    }
    // A ready track of the song file at path, shown as name; its serial.
    int AddTrack(const std::string& path, const char* name) {
        TONECORE_CMusicInfo info;
        std::snprintf(info.path, sizeof info.path, "%s", path.c_str());
        std::snprintf(info.displayText, sizeof info.displayText, "%s", name);
        info.lengthMs = 60000;
        info.flags[2] = true;
        const int index = tracks_.InsertMusicInfo(info, INT_MAX);
        tracks_.GetAt(index)->SetState(kTrackReady);
        return tracks_.GetAt(index)->GetSerial();
    }
    // The session's tracks in order, by name.
    std::string Tracks() {
        std::string names;
        for (int i = 0; i < tracks_.GetCount(); ++i)
            names += std::string(names.empty() ? "" : " ") + tracks_.GetAt(i)->GetMusicInfo().displayText;
        return names;
    }
    // Where the song is: "trash", its folder's name, or "-".
    std::string Place(const char* title) {
        const CLibNode* song = Song(title);
        if (song == nullptr) return "-";
        return song->inTrash ? "trash" : song->parent->name;
    }
    // The step just before the command: Loose into the trash.
    void StepBefore() {
        removals_.Delete(Song("Loose"));
        ASSERT_EQ(Place("Loose"), "trash");
    }
    void Delete(CSessionList* session, CLibraryRemovals* removals) {
        DeleteFocusedTrackFromLibrary({undo_, tracks_, session, removals});
    }

    CTrackList tracks_{prefs_};
    sessiontest::CRecordingView pane_;
    std::unique_ptr<CSessionList> session_;
    std::map<std::string, std::string> paths_;
    std::map<std::string, int> serials_;
    songfakes::Lines songActions_;
};

struct TDeleteCase {
    const char* what;
    const char* focus;  // the focused track; "" none
    bool page;          // a Library page
    bool session;       // a session list
    // After the command:
    const char* tracks;
    const char* placeOfTwo;
    bool stepStarted;
};

TEST_F(LibraryTrackDeleteTest, TakesTheFocusedTracksSongAndRowAsOneStep) {
    const char* const kAll = "One Two Three Stranger";
    const TDeleteCase cases[] = {
        {"the focused track's song", "Two", true, true, "One Three Stranger", "trash", true},
        {"no focused track", "", true, true, kAll, "Hits", false},
        {"a song the library lacks", "Stranger", true, true, "One Two Three", "Hits", true},
        {"no Library page", "Two", false, true, "One Three Stranger", "Hits", true},
        {"no session list", "Two", true, false, kAll, "Hits", false},
    };
    for (const TDeleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.focus[0] != '\0')
            session_->SelectTrack(serials_[c.focus]);
        else
            session_->TakeUserSelection({}, -1);
        songActions_.clear();
        StepBefore();
        const int stepBefore = undo_.CurrentUndoID();
        Delete(c.session ? session_.get() : nullptr, c.page ? &removals_ : nullptr);
        EXPECT_EQ(Tracks(), c.tracks);
        EXPECT_EQ(Place("Two"), c.placeOfTwo);
        EXPECT_EQ(session_->RowCount(), tracks_.GetCount());
        EXPECT_EQ(undo_.CurrentUndoID() > stepBefore, c.stepStarted);
        // The pages are told the song left the session.
        if (std::string(c.tracks) != kAll)
            EXPECT_EQ(songActions_, (songfakes::Lines{songfakes::Line("%d %d %d %s", kSongListSession, kSongActionRemove,
                                                                      serials_[c.focus], paths_[c.focus].c_str())}));
        else
            EXPECT_TRUE(songActions_.empty());
        // One Undo brings back what the command took and no more: Loose,
        // thrown away in the step before, stays in the trash unless the
        // command made no step of its own.
        undo_.Undo();
        EXPECT_EQ(Tracks(), kAll);
        EXPECT_EQ(Place("Two"), "Hits");
        EXPECT_EQ(Place("Loose"), c.stepStarted ? "trash" : "<Untagged>");
        // Loose back for the next case.
        if (c.stepStarted) undo_.Undo();
    }
}

// Two deletes, then one Undo: the second comes back, the first stays gone.
TEST_F(LibraryTrackDeleteTest, TwoDeletesAreUndoneOneAtATime) {
    StepBefore();
    session_->SelectTrack(serials_["Two"]);
    Delete(session_.get(), &removals_);
    session_->SelectTrack(serials_["Stranger"]);
    Delete(session_.get(), &removals_);
    session_->SelectTrack(serials_["One"]);
    Delete(session_.get(), &removals_);
    EXPECT_EQ(Tracks(), "Three");
    EXPECT_EQ(Place("One"), "trash");

    undo_.Undo();
    EXPECT_EQ(Tracks(), "One Three");
    EXPECT_EQ(Place("One"), "Hits");
    EXPECT_EQ(Place("Two"), "trash");
    undo_.Undo();
    EXPECT_EQ(Tracks(), "One Three Stranger");
    EXPECT_EQ(Place("Two"), "trash");
    undo_.Undo();
    EXPECT_EQ(Tracks(), "One Two Three Stranger");
    EXPECT_EQ(Place("Two"), "Hits");
    EXPECT_EQ(Place("Loose"), "trash");
}

}  // namespace
