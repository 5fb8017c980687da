#pragma once
// The texts, grey states and check marks of the main window's items that
// act on the session (the edits, the current track's commands, the playback
// switches and the player's items in the menus), worked out from what the
// session, its undo history, the player and the Find page tell.

#include <optional>

class CPreferences;
class CSessionList;
class CUndoMgr;

struct TSessionMenuFacts {
    int rows = 0;
    bool anySelected = false;
    // Tracks the session's own clipboard holds.
    int clipboardTracks = 0;
    // The player plays a song (of any page).
    bool playing = false;
    // The focused track is the one the session list marks as playing.
    bool focusedTrackPlays = false;
    // Songs the Find page found.
    int foundSongs = 0;
    bool randomPlayback = false;
    bool continuousPlayback = false;
    bool canUndo = false;
    bool canRedo = false;
};

struct TSessionMenuItemState {
    // False for a command that is not one of the session's items.
    bool known = false;
    // The item's text key; null: the item keeps its own text.
    const char* key = nullptr;
    // Unset: the item keeps its enabled state.
    std::optional<bool> enabled;
    // Set: the item is a check item, checked as given.
    std::optional<bool> checked;
};

// The session's items; the others keep their own text and state.
bool IsSessionMenuCommand(int command);

TSessionMenuItemState SessionMenuItemState(int command, const TSessionMenuFacts& facts);

// What the session, its undo history and the preferences tell; the player's
// and the Find page's facts are left for the window to fill in.
TSessionMenuFacts SessionMenuFacts(CSessionList& session, const CUndoMgr& undo, const CPreferences& prefs);
