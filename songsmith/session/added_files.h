#pragma once
// Files the user adds at once (dropped on the program's window, or chosen
// with Add Songs) join the session as one undo step: playlists and sessions
// open at once, in the order given, and the other files follow together
// under the session list's progress. Once something joined, the session is
// modified and changed since its last conversion. Main thread only.

#include <string>
#include <vector>

class CSessionList;
class CTrackList;
class CUndoMgr;

// True when something joined.
// tracks may be null: the session's modified mark is then left alone.
bool AddFilesToSession(CSessionList& session, CTrackList* tracks, CUndoMgr& undo, const std::vector<std::string>& paths);
