// A session track's volume set without a window: each volume tried applies
// at once and reaches the player; kept, it is one undo step (none when
// unchanged) and the session is modified; dropped, the old volume is back.
#include <gtest/gtest.h>

#include "songsmith/session/cd_track.h"
#include "songsmith/session/track_volume_edit.h"
#include "songsmith/session/tests/session_list_fixture.h"

namespace sessiontest {
namespace {

class TrackVolumeEditTest : public SessionListTest {
protected:
    void SetUp() override {
        AddTrack("first");
        serial_ = AddTrack("second");
        tracks_.GetAt(1)->SetVolume(0.75);
        tracks_.SetDirty(false);
    }
    CTrackVolumeEdit Edit() {
        return CTrackVolumeEdit(tracks_, undo_, *list_, serial_, [this] { ++gainRefreshes_; });
    }
    double Volume() { return tracks_.GetAt(1)->GetVolume(); }

    int serial_ = 0;
    int gainRefreshes_ = 0;
};

TEST_F(TrackVolumeEditTest, KeptAsOneUndoStep) {
    CTrackVolumeEdit edit = Edit();
    EXPECT_EQ(edit.Original(), 0.75);
    EXPECT_EQ(edit.Name(), "second");
    edit.Try(2.5);
    EXPECT_EQ(Volume(), 2.5);
    edit.Try(1.25);
    EXPECT_EQ(gainRefreshes_, 2);
    EXPECT_FALSE(tracks_.IsDirty());
    edit.Keep();
    EXPECT_EQ(Volume(), 1.25);
    EXPECT_TRUE(tracks_.IsDirty());
    // A second edit kept is a step of its own: one undo takes back exactly
    // it, a second undo the first.
    CTrackVolumeEdit later = Edit();
    later.Try(0.5);
    later.Keep();
    undo_.Undo();
    EXPECT_EQ(Volume(), 1.25) << "one undo takes back the second edit alone";
    undo_.Undo();
    EXPECT_EQ(Volume(), 0.75);
    EXPECT_FALSE(undo_.CanUndo());
    undo_.Redo();
    EXPECT_EQ(Volume(), 1.25);
    undo_.Redo();
    EXPECT_EQ(Volume(), 0.5);
}

TEST_F(TrackVolumeEditTest, DroppedOrUnchangedLeavesNoStep) {
    CTrackVolumeEdit dropped = Edit();
    dropped.Try(3.0);
    dropped.Drop();
    EXPECT_EQ(Volume(), 0.75);
    CTrackVolumeEdit unchanged = Edit();
    unchanged.Try(2.0);
    unchanged.Try(0.75);
    unchanged.Keep();
    EXPECT_FALSE(undo_.CanUndo());
    EXPECT_FALSE(tracks_.IsDirty());
    // A track that went meanwhile is passed over.
    CTrackVolumeEdit gone(tracks_, undo_, *list_, serial_ + 100, nullptr);
    EXPECT_EQ(gone.Original(), 1.0);
    gone.Try(2.0);
    EXPECT_EQ(Volume(), 0.75);
}

}  // namespace
}  // namespace sessiontest
