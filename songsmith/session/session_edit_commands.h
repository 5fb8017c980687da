#pragma once
// The session's edit commands from the main window's Edit menu, its keys and
// the toolbar: undo, redo, cut, copy, paste, delete, select all, remove all
// and shuffle, carried out on the session list and its undo history. The
// window only hands the command over and shows the wait cursor it is asked
// for. Main thread only.

class CSessionList;
class CTrackList;
class CUndoMgr;

class ISessionEditView {
public:
    virtual ~ISessionEditView() = default;
    // The wait cursor over an edit that may take a while with many tracks.
    virtual void ShowBusy(bool busy) = 0;
};

struct TSessionEditPartners {
    CSessionList& session;
    CTrackList& tracks;
    CUndoMgr& undo;
    ISessionEditView& view;
};

// Carries out the edit command; false when command is not one of the edits.
bool RunSessionEdit(int command, const TSessionEditPartners& partners);
