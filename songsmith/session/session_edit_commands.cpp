#include "songsmith/session/session_edit_commands.h"

#include <algorithm>

#include "songsmith/base/command_ids.h"
#include "songsmith/session/session_list.h"
#include "songsmith/session/track_list.h"
#include "utilities/undo_manager.h"

namespace {

// The view's wait cursor for as long as the object lives.
class CBusyWhile {
public:
    explicit CBusyWhile(ISessionEditView& view) : view_(view) { view_.ShowBusy(true); }
    ~CBusyWhile() { view_.ShowBusy(false); }
    CBusyWhile(const CBusyWhile&) = delete;
    CBusyWhile& operator=(const CBusyWhile&) = delete;

private:
    ISessionEditView& view_;
};

// The selected tracks go; the track then at the focused track's place (the
// last when that was past the end, the first without a focused track) is
// the one selected, so that Delete pressed again goes on down the list.
void DeleteSelected(const TSessionEditPartners& partners) {
    const CBusyWhile busy(partners.view);
    CSessionList& session = partners.session;
    if (!session.HasSelection()) return;
    CTrackList& tracks = partners.tracks;
    tracks.Lock();
    const int focused = session.FocusedSerial() >= 0 ? tracks.FindBySerial(session.FocusedSerial()) : -1;
    tracks.Unlock();
    session.DeleteSelected();
    const int count = session.RowCount();
    if (count == 0) return;
    const int row = focused < 0 ? 0 : std::min(focused, count - 1);
    session.SelectAll(false);
    session.SelectTrack(session.RowSerial(row));
}

// Every track goes as one undo step, which shows the focused track again
// when undone and leaves nothing selected when redone.
void RemoveAll(const TSessionEditPartners& partners) {
    CSessionList& session = partners.session;
    partners.undo.NextUndoSet();
    session.AddShowFocusedTrackAtom();
    session.RemoveAll(true);
    session.AddClearSelectionAtom();
}

// The step taken back or done again; the totals, the buttons and the
// toolbar's Shuffle button then follow the tracks it changed.
void UndoOrRedo(const TSessionEditPartners& partners, bool redo) {
    {
        const CBusyWhile busy(partners.view);
        CUndoMgr& undo = partners.undo;
        if (redo && undo.CanRedo() != 0) undo.Redo();
        if (!redo && undo.CanUndo() != 0) undo.Undo();
    }
    partners.session.RefreshSessionState();
}

}  // namespace

bool RunSessionEdit(int command, const TSessionEditPartners& partners) {
    CSessionList& session = partners.session;
    switch (command) {
        case cmd::kDelete:
            DeleteSelected(partners);
            return true;
        case cmd::kCut:
            if (session.HasSelection()) session.Cut();
            return true;
        case cmd::kCopy: {
            const CBusyWhile busy(partners.view);
            if (session.HasSelection()) session.CopySelected();
            return true;
        }
        case cmd::kPaste: {
            const CBusyWhile busy(partners.view);
            if (session.ClipboardCount() > 0) session.Paste();
            return true;
        }
        case cmd::kRemoveAll:
            RemoveAll(partners);
            return true;
        case cmd::kSelectAll:
            session.SelectAll(true);
            return true;
        case cmd::kShuffle:
        case cmd::kToolbarShuffle:
            session.Shuffle();
            return true;
        case cmd::kUndo:
        case cmd::kRedo:
            UndoOrRedo(partners, command == cmd::kRedo);
            return true;
        default:
            return false;
    }
}
