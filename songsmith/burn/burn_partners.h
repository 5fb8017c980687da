#pragma once
// What the burn command's logic works with: the burn controller, the
// preferences, the session and the undo history, and the program's parts
// it reaches through functions (the engine in use, the player, the session
// saved automatically). Bound by the program at start-up, and by tests.

#include <functional>

class CBurner;
class CPreferences;
class CSessionList;
class CTrackList;
class CUndoMgr;

struct TBurnPartners {
    CBurner& burner;
    CPreferences& prefs;
    CTrackList& tracks;
    CUndoMgr& undo;
    // The session list: its rows and its changed-since-conversion flag.
    // Null: no rows to select, and converted files are never reused.
    CSessionList* session = nullptr;
    // The Zent engine writes the discs; empty: the other engine.
    std::function<bool()> zentEngine = nullptr;
    // Whether the player plays, and stopping it; empty: nothing plays.
    std::function<bool()> playerPlaying = nullptr;
    std::function<void()> stopPlayer = nullptr;
    // Plays a signal sound file; empty: none is played.
    std::function<void(const char* path)> playSound = nullptr;
    // Saves the session automatically before a burn; may be empty.
    std::function<void()> autoSave = nullptr;

    bool ZentEngine() const { return zentEngine && zentEngine(); }
};
