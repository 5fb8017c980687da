/*
 * Works out how each of the session's menu and toolbar items should look from a snapshot of facts,
 * without touching any window. SessionMenuFacts fills in what the session, the undo manager and
 * the preferences report, and the caller adds the playing and foundSongs facts.
 * SessionMenuItemState then maps a command id to a text key, an enabled state and a check mark;
 * any optional it leaves unset means the item keeps what it has. IsSessionMenuCommand calls the
 * same function with empty facts, since whether a command is known never depends on the facts.
 */
#include "songsmith/session/session_menu_states.h"

#include "songsmith/base/command_ids.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/session_list.h"
#include "utilities/undo_manager.h"

namespace {

// Each builder marks the item as known; whatever it leaves unset, the item keeps.
TSessionMenuItemState TextAndState(const char* key, bool enabled) { return {true, key, enabled, std::nullopt}; }
TSessionMenuItemState StateOnly(bool enabled) { return {true, nullptr, enabled, std::nullopt}; }
TSessionMenuItemState TextOnly(const char* key) { return {true, key, std::nullopt, std::nullopt}; }
TSessionMenuItemState Check(bool checked) { return {true, nullptr, std::nullopt, checked}; }

// The commands on the current track, which need a selected one.
const char* SelectedTrackKey(int command) {
    switch (command) {
        case cmd::kDelete: return "MUE_Delete";
        case cmd::kCut: return "MUE_Cut";
        case cmd::kCopy: return "MUE_Copy";
        case cmd::kOpenTrackFolder: return "MUC_Folder";
        case cmd::kTrackLinks: return "MUC_Links";
        case cmd::kTrackVolume: return "MUC_TrackVol";
        case cmd::kTrackEditTag: return "MUC_EditTag";
        case cmd::kTrackLibDelete: return "MUC_LibDelete";
        default: return nullptr;
    }
}

// The commands on the whole session, which need a track in it.
const char* AnyTrackKey(int command) {
    switch (command) {
        case cmd::kRemoveAll: return "MUC_DeleteAll";
        case cmd::kSelectAll: return "MUE_SelectAll";
        case cmd::kCopyTrackInfo: return "MUE_CopyTrackInfo";
        default: return nullptr;
    }
}

}  // namespace

TSessionMenuItemState SessionMenuItemState(int command, const TSessionMenuFacts& facts) {
    // The two key tables are tried before the switch, so their commands never reach it.
    if (const char* key = SelectedTrackKey(command)) return TextAndState(key, facts.anySelected);
    if (const char* key = AnyTrackKey(command)) return TextAndState(key, facts.rows > 0);
    switch (command) {
        case cmd::kPlay:
            // While a song plays, the item stops it and is always enabled.
            if (facts.playing) return TextAndState("MUP_Stop", true);
            return TextAndState("MUP_Play", facts.foundSongs > 0 || facts.rows > 0);
        case cmd::kFastForward:
        case cmd::kRewind:
            return StateOnly(facts.playing);
        case cmd::kShuffle:
            // A shuffle of fewer than two tracks would change nothing.
            return StateOnly(facts.rows >= 2);
        case cmd::kRandomPlayback:
            return Check(facts.randomPlayback);
        case cmd::kContinuousPlayback:
            return Check(facts.continuousPlayback);
        case cmd::kPaste:
            return TextAndState("MUE_Paste", facts.clipboardTracks > 0);
        case cmd::kFader:
        case cmd::kToolbarFader:
            return TextOnly("MUC_Fader");
        case cmd::kAddAllFound:
            return StateOnly(facts.foundSongs > 0);
        case cmd::kPlayTrack:
            return TextOnly(facts.focusedTrackPlays ? "MUP_Stop" : "MUP_Play");
        case cmd::kUndo:
            return TextAndState("MUE_Undo", facts.canUndo);
        case cmd::kRedo:
            return TextAndState("MUE_Redo", facts.canRedo);
        default:
            // Unknown commands get known as false, which IsSessionMenuCommand reads.
            return {};
    }
}

TSessionMenuFacts SessionMenuFacts(CSessionList& session, const CUndoMgr& undo, const CPreferences& prefs) {
    TSessionMenuFacts facts;
    facts.rows = session.RowCount();
    facts.anySelected = session.HasSelection();
    facts.clipboardTracks = session.ClipboardCount();
    const int focused = session.FocusedSerial();
    // The focus check keeps an unfocused session, with -1, from matching a playing serial of -1.
    facts.focusedTrackPlays = focused >= 0 && session.PlayingSerial() == focused;
    facts.randomPlayback = prefs.bRandomPlayback != 0;
    facts.continuousPlayback = prefs.bContinuousPlayback != 0;
    facts.canUndo = undo.CanUndo() != 0;
    facts.canRedo = undo.CanRedo() != 0;
    return facts;
}

// Empty facts are enough here, because no case sets known from the facts.
bool IsSessionMenuCommand(int command) { return SessionMenuItemState(command, {}).known; }
