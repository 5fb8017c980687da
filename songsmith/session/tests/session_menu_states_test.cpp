// The session's menu items without a window: for each set of facts the text,
// enabled state and check mark every item gets, and the facts as a session,
// its undo history and the preferences tell them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "songsmith/base/command_ids.h"
#include "songsmith/session/session_menu_states.h"
#include "songsmith/session/tests/session_list_fixture.h"

namespace sessiontest {
namespace {

// The item's state as one text: its key ("-": keeps its text), then "on" or
// "grey" (nothing: keeps its state), then "checked" or "unchecked" for a
// check item.
std::string Describe(const TSessionMenuItemState& state) {
    std::string text = state.key != nullptr ? state.key : "-";
    if (state.enabled) text += *state.enabled ? " on" : " grey";
    if (state.checked) text += *state.checked ? " checked" : " unchecked";
    return text;
}

// The sets of facts the table's columns stand for.
std::vector<TSessionMenuFacts> FactSets() {
    TSessionMenuFacts empty;
    TSessionMenuFacts twoTracks;
    twoTracks.rows = 2;
    twoTracks.canUndo = true;
    twoTracks.clipboardTracks = 2;
    TSessionMenuFacts oneSelected;
    oneSelected.rows = 1;
    oneSelected.anySelected = true;
    oneSelected.clipboardTracks = 1;
    oneSelected.foundSongs = 3;
    oneSelected.canRedo = true;
    oneSelected.randomPlayback = true;
    oneSelected.playing = true;
    oneSelected.focusedTrackPlays = true;
    TSessionMenuFacts playing;
    playing.playing = true;
    playing.focusedTrackPlays = false;
    playing.continuousPlayback = true;
    TSessionMenuFacts foundOnly;
    foundOnly.foundSongs = 1;
    return {empty, twoTracks, oneSelected, playing, foundOnly};
}

TEST(SessionMenuStatesTest, EachItemFollowsItsFacts) {
    struct TRow {
        int command;
        // Under: nothing; two tracks, two on the clipboard (none selected)
        // and a step to undo; one selected track, a track on the clipboard,
        // found songs, a step to redo, random play and the focused track
        // playing; another track playing and continuous play; found songs
        // only.
        std::vector<std::string> states;
    };
    const std::vector<std::string> selectedOnly = {"grey", "grey", "on", "grey", "grey"};
    const auto needsSelection = [&selectedOnly](const char* key) {
        std::vector<std::string> states;
        for (const std::string& state : selectedOnly) states.push_back(std::string(key) + " " + state);
        return states;
    };
    const std::vector<TRow> rows = {
        {cmd::kDelete, needsSelection("MUE_Delete")},
        {cmd::kCut, needsSelection("MUE_Cut")},
        {cmd::kCopy, needsSelection("MUE_Copy")},
        {cmd::kOpenTrackFolder, needsSelection("MUC_Folder")},
        {cmd::kTrackLinks, needsSelection("MUC_Links")},
        {cmd::kTrackVolume, needsSelection("MUC_TrackVol")},
        {cmd::kTrackEditTag, needsSelection("MUC_EditTag")},
        {cmd::kTrackLibDelete, needsSelection("MUC_LibDelete")},
        {cmd::kPaste, {"MUE_Paste grey", "MUE_Paste on", "MUE_Paste on", "MUE_Paste grey", "MUE_Paste grey"}},
        {cmd::kPlay, {"MUP_Play grey", "MUP_Play on", "MUP_Stop on", "MUP_Stop on", "MUP_Play on"}},
        {cmd::kFastForward, {"- grey", "- grey", "- on", "- on", "- grey"}},
        {cmd::kRewind, {"- grey", "- grey", "- on", "- on", "- grey"}},
        {cmd::kShuffle, {"- grey", "- on", "- grey", "- grey", "- grey"}},
        {cmd::kRandomPlayback, {"- unchecked", "- unchecked", "- checked", "- unchecked", "- unchecked"}},
        {cmd::kContinuousPlayback, {"- unchecked", "- unchecked", "- unchecked", "- checked", "- unchecked"}},
        {cmd::kRemoveAll, {"MUC_DeleteAll grey", "MUC_DeleteAll on", "MUC_DeleteAll on", "MUC_DeleteAll grey",
                           "MUC_DeleteAll grey"}},
        {cmd::kSelectAll, {"MUE_SelectAll grey", "MUE_SelectAll on", "MUE_SelectAll on", "MUE_SelectAll grey",
                           "MUE_SelectAll grey"}},
        {cmd::kCopyTrackInfo, {"MUE_CopyTrackInfo grey", "MUE_CopyTrackInfo on", "MUE_CopyTrackInfo on",
                               "MUE_CopyTrackInfo grey", "MUE_CopyTrackInfo grey"}},
        {cmd::kFader, {"MUC_Fader", "MUC_Fader", "MUC_Fader", "MUC_Fader", "MUC_Fader"}},
        {cmd::kToolbarFader, {"MUC_Fader", "MUC_Fader", "MUC_Fader", "MUC_Fader", "MUC_Fader"}},
        {cmd::kAddAllFound, {"- grey", "- grey", "- on", "- grey", "- on"}},
        {cmd::kPlayTrack, {"MUP_Play", "MUP_Play", "MUP_Stop", "MUP_Play", "MUP_Play"}},
        {cmd::kUndo, {"MUE_Undo grey", "MUE_Undo on", "MUE_Undo grey", "MUE_Undo grey", "MUE_Undo grey"}},
        {cmd::kRedo, {"MUE_Redo grey", "MUE_Redo grey", "MUE_Redo on", "MUE_Redo grey", "MUE_Redo grey"}},
    };
    const std::vector<TSessionMenuFacts> sets = FactSets();
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.command);
        EXPECT_TRUE(IsSessionMenuCommand(row.command));
        ASSERT_EQ(row.states.size(), sets.size());
        for (std::size_t i = 0; i < sets.size(); ++i) {
            const TSessionMenuItemState state = SessionMenuItemState(row.command, sets[i]);
            EXPECT_TRUE(state.known);
            EXPECT_EQ(Describe(state), row.states[i]) << "facts " << i;
        }
    }
    // The other concerns' items and the session's commands without a state
    // of their own are left alone.
    for (const int command : {cmd::kSave, cmd::kNewSession, cmd::kAddTracks, cmd::kLibPlay, cmd::kCdPlay,
                              cmd::kRip, cmd::kExit, cmd::kToolbarShuffle}) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(IsSessionMenuCommand(command));
        for (const TSessionMenuFacts& facts : sets) EXPECT_EQ(Describe(SessionMenuItemState(command, facts)), "-");
    }
}

class SessionMenuFactsTest : public SessionListTest {};

// The facts follow the session through a selection, a copy, a paste, its
// undo, a song played and the playback switches.
TEST_F(SessionMenuFactsTest, TheSessionTellsItsFacts) {
    const auto facts = [this] { return SessionMenuFacts(*list_, undo_, prefs_); };
    prefs_.bRandomPlayback = 0;
    prefs_.bContinuousPlayback = 0;
    TSessionMenuFacts now = facts();
    EXPECT_EQ(now.rows, 0);
    EXPECT_FALSE(now.anySelected || now.canUndo || now.canRedo || now.focusedTrackPlays);
    EXPECT_FALSE(now.randomPlayback || now.continuousPlayback);

    const int first = AddTrack("first", 61000);
    const int second = AddTrack("second", 73000);
    AddTrack("third", 85000);
    ShowRows();
    list_->SelectTrack(second);
    now = facts();
    EXPECT_EQ(now.rows, 3);
    EXPECT_TRUE(now.anySelected);
    EXPECT_EQ(now.clipboardTracks, 0);

    list_->MarkTrackSelected(first);
    ASSERT_TRUE(list_->CopySelected());
    list_->Paste();
    now = facts();
    EXPECT_EQ(now.rows, 5);
    EXPECT_EQ(now.clipboardTracks, 2);
    EXPECT_FALSE(now.anySelected) << "a paste leaves nothing selected";
    EXPECT_TRUE(now.canUndo);
    EXPECT_FALSE(now.canRedo);

    undo_.Undo();
    now = facts();
    EXPECT_EQ(now.rows, 3);
    EXPECT_FALSE(now.canUndo);
    EXPECT_TRUE(now.canRedo);

    // The focused track plays; then another one does.
    list_->SelectAll(false);
    list_->SelectTrack(second);
    list_->OnPlayStateChanged(true, second, 7);
    EXPECT_TRUE(facts().focusedTrackPlays);
    list_->OnPlayStateChanged(true, first, 7);
    EXPECT_FALSE(facts().focusedTrackPlays);
    list_->SelectAll(false);
    list_->OnPlayStateChanged(true, -1, 8);
    EXPECT_FALSE(facts().focusedTrackPlays) << "no focused track";

    prefs_.bRandomPlayback = 1;
    EXPECT_TRUE(facts().randomPlayback);
    EXPECT_FALSE(facts().continuousPlayback);
    prefs_.bRandomPlayback = 0;
    prefs_.bContinuousPlayback = 1;
    EXPECT_FALSE(facts().randomPlayback);
    EXPECT_TRUE(facts().continuousPlayback);
}

}  // namespace
}  // namespace sessiontest
