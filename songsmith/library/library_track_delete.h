#pragma once
// Delete Song from Library on the session's focused track: its song goes
// into the library's trash (the store keeps it there, so undo brings it
// back) and its track leaves the session, the two as one undo step of their
// own. No question is asked. Without a focused track nothing happens; a
// song the library does not hold, or no Library page, leaves the track's
// removal alone in the step. Main thread only.

class CLibraryRemovals;
class CSessionList;
class CTrackList;
class CUndoMgr;

struct TTrackLibraryDeletePartners {
    CUndoMgr& undo;
    CTrackList& tracks;
    // The session list, whose focused track goes; null: nothing happens.
    CSessionList* session = nullptr;
    // The Library page's removals; null: no page, only the track goes.
    CLibraryRemovals* removals = nullptr;
};

void DeleteFocusedTrackFromLibrary(const TTrackLibraryDeletePartners& partners);
