// CSessionList: removing, moving, sorting and shuffling tracks, and the
// operations the undo atoms call.
#include <algorithm>
#include <climits>
#include <numeric>

#include "filekit/log.h"
#include "filekit/path_helpers.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/base/file_types.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/session_columns.h"
#include "songsmith/session/session_list.h"
#include "songsmith/session/session_list_view.h"
#include "songsmith/session/session_player.h"
#include "songsmith/session/song_actions.h"
#include "songsmith/session/song_entry.h"
#include "songsmith/session/track_list.h"
#include "songsmith/session/track_states.h"
#include "tonecore/playlists/playlist.h"
#include "utilities/undo_manager.h"

// Each edit below adds this atom right after NextUndoSet, so its set begins with the focused
// serial as it was before the edit.
void CSessionList::AddShowFocusedTrackAtom() {
    CShowTrackAtom atom(*this, focusedSerial_);
    partners_.undo.AddUndoNode(atom);
}

// Added by the edits below as the last atom of their undo set.
void CSessionList::AddClearSelectionAtom() {
    CClearSelectionAtom atom(*this);
    partners_.undo.AddUndoNode(atom);
}

// A playlist file stands for all the tracks it lists: each listed path that has a track in the
// session is removed, and paths without one are skipped. The count change is handled once, after
// the loop.
void CSessionList::RemoveSong(const CSongEntry& song, int) {
    std::vector<std::string> paths;
    if (IsPlaylistFile(song.path)) {
        CPlaylist list;
        list.LoadFromFile(song.path, false);
        for (int i = 0; i < list.Count(); ++i) paths.emplace_back(list.GetTrackFilePath(i));
    } else {
        paths.emplace_back(song.path);
    }
    for (const std::string& path : paths) {
        const int serial = partners_.tracks.GetSerialByPath(path.c_str());
        if (serial < 0) continue;
        const int index = IndexOfSerial(serial);
        RecordTrackAtom(index, CTrackAtom::kRemoved);
        // rows_ can hold fewer entries than the track list, so the view row is deleted only when
        // it exists, while the track itself is always removed.
        if (index < RowCount()) {
            rows_.erase(rows_.begin() + index);
            View().DeleteRow(index);
        }
        partners_.tracks.RemoveAt(index);
        partners_.tracks.SetDirty(true);
    }
    AfterCountChange();
}

void CSessionList::RemoveTrack(int serial, bool recordUndo) {
    const int index = IndexOfSerial(serial);
    if (index < 0) return;
    if (index < RowCount()) {
        rows_.erase(rows_.begin() + index);
        View().DeleteRow(index);
    }
    // The atom is taken while the track is still in the list at index, after its row has gone.
    if (recordUndo) RecordTrackAtom(index, CTrackAtom::kRemoved);
    const std::string path = partners_.tracks.GetAt(index)->GetPath();
    // The path is read before the track is removed, so the remove action can still name the file.
    SongAction(kSongActionRemove, serial, 0, path);
    partners_.tracks.RemoveAt(partners_.tracks.FindBySerial(serial));
    partners_.tracks.SetDirty(true);
    // Removing the focused track leaves no focus behind.
    if (focusedSerial_ == serial) focusedSerial_ = -1;
    AfterCountChange();
}

void CSessionList::DeleteSelected() {
    const std::vector<int> selected = SelectedSerials();
    if (selected.empty()) return;
    // firstIndex is the index of the first serial that SelectedSerials returns; the track that
    // ends up there afterwards gets the selection.
    const int firstIndex = IndexOfSerial(selected.front());
    partners_.undo.NextUndoSet();
    AddShowFocusedTrackAtom();
    // Serials are removed from the back of the selected list to its front, each with its own atom
    // in the one set.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) RemoveTrack(*it, true);
    const int count = partners_.tracks.GetCount();
    if (count > 0) {
        // The index is clamped to the new last track. With five tracks and the selection at
        // indices 3 and 4, firstIndex is 3 and three tracks remain, so index 2 is selected.
        CCDTrack* next = partners_.tracks.GetAt(std::min(firstIndex, count - 1));
        SelectTrack(next->GetSerial());
    }
    AddClearSelectionAtom();
}

// Empties the session from the front, recording an atom and sending the remove action for each
// track; rows and view are cleared once at the end. dirty sets the list's flag as given, so
// emptying need not mark the session as changed.
void CSessionList::RemoveAll(bool dirty) {
    CTrackList& list = partners_.tracks;
    while (list.GetCount() > 0) {
        RecordTrackAtom(0, CTrackAtom::kRemoved);
        const std::string path = list.GetAt(0)->GetPath();
        const int serial = list.GetAt(0)->GetSerial();
        SongAction(kSongActionRemove, serial, 0, path);
        list.RemoveAt(0);
    }
    rows_.clear();
    View().DeleteAllRows();
    list.SetDirty(dirty);
    AfterCountChange();
}

void CSessionList::MoveTrack(int serial, int position, bool recordUndo) {
    CTrackList& list = partners_.tracks;
    // The list is locked only while the track is found and moved. The position is passed to Move
    // less one, and Move returns the index the track ends at, or a negative value.
    list.Lock();
    const int from = list.FindBySerial(serial);
    // The selection is read before the move so that the row can show it again at its new place.
    const bool selected = from >= 0 && list.GetAt(from)->IsSelected();
    const int to = from < 0 ? -1 : list.Move(from, position - 1);
    list.Unlock();
    if (from < 0 || to < 0) return;
    // The rows and the view mirror the move only when both indices lie within rows_.
    if (from < RowCount() && to < RowCount()) {
        rows_.erase(rows_.begin() + from);
        rows_.insert(rows_.begin() + to, serial);
        View().MoveRow(from, to);
        View().ShowSelected(to, selected);
    }
    list.SetDirty(true);
    if (recordUndo) {
        CTrackMoveAtom atom(*this, serial, from, to, selected ? 1 : 0);
        partners_.undo.AddUndoNode(atom);
    }
    // Every row between from and to shifts by one place, so the whole span is redrawn.
    View().RedrawRows(std::min(from, to), std::max(from, to));
}

// Moves every selected track one place (step -1 up, 1 down) as one undo set. A selected run
// pressed against the end it moves toward stays where it is.
void CSessionList::MoveSelectedBy(int step) {
    const int count = partners_.tracks.GetCount();
    // Selection and serials are copied under the lock, so MoveTrack's own locking happens outside
    // this one.
    std::vector<bool> selected(static_cast<std::size_t>(count));
    std::vector<int> serials(static_cast<std::size_t>(count));
    {
        CTrackList& list = partners_.tracks;
        list.Lock();
        for (int i = 0; i < count; ++i) {
            selected[static_cast<std::size_t>(i)] = list.GetAt(i)->IsSelected();
            serials[static_cast<std::size_t>(i)] = list.GetAt(i)->GetSerial();
        }
        list.Unlock();
    }
    if (std::find(selected.begin(), selected.end(), true) == selected.end()) return;
    partners_.undo.NextUndoSet();
    AddShowFocusedTrackAtom();
    // Walking towards the end the tracks move to, a track moves when the
    // place it moves into lies beyond the last track that stayed.
    int bound = step < 0 ? 0 : count - 1;
    // Example with step -1, selected indices 0, 1 and 3 of five: 0 is blocked and bound becomes 1;
    // 1 is blocked and bound becomes 2; 3 lies beyond 2, so it moves to 2 and first and last are
    // both 2.
    int first = -1;
    int last = -1;
    for (int n = 0; n < count; ++n) {
        const int i = step < 0 ? n : count - 1 - n;
        if (!selected[static_cast<std::size_t>(i)]) continue;
        const bool blocked = step < 0 ? i <= bound : i >= bound;
        if (blocked) {
            // A blocked track stays put, so the next selected track may move no further than the
            // place beside it.
            bound = i - step;
            continue;
        }
        MoveTrack(serials[static_cast<std::size_t>(i)], i + step, true);
        bound = i;
        // first and last span the places the moved tracks reached, and both are scrolled into view
        // afterwards.
        first = first < 0 ? i + step : std::min(first, i + step);
        last = std::max(last, i + step);
    }
    AddClearSelectionAtom();
    if (first >= 0) {
        EnsureVisible(last);
        EnsureVisible(first);
    }
}

void CSessionList::MoveSelectedUp() {
    MoveSelectedBy(-1);
}

void CSessionList::MoveSelectedDown() {
    MoveSelectedBy(1);
}

// The drag's undo set opens here, so the atoms DropDrag adds join it. The dragged track is left as
// the only selected one, because DropDrag moves the focused track.
void CSessionList::BeginDrag(int row) {
    const int serial = RowSerial(row);
    if (serial < 0) return;
    partners_.undo.NextUndoSet();
    dragRow_ = row;
    SelectAll(false);
    SelectTrack(serial);
}

void CSessionList::DropDrag(int targetRow) {
    const int from = dragRow_;
    // The drag row is cleared before the checks, so a drop that returns early still ends the drag.
    dragRow_ = -1;
    if (from < 0 || targetRow < 0 || focusedSerial_ < 0) return;
    const int serial = focusedSerial_;
    AddShowFocusedTrackAtom();
    // The dragged track leaves its place first, so a target below it is
    // one place nearer.
    const int position = targetRow > from ? targetRow - 1 : targetRow;
    // Dragging row 2 onto row 5 gives position 4; dragging it onto row 1 keeps position 1.
    MoveTrack(serial, position, true);
    SelectTrack(serial);
    AddClearSelectionAtom();
}

// Walks the wanted order front to back, moving each serial to its index; a serial already in place
// costs neither a move nor an atom.
void CSessionList::ApplyOrder(const std::vector<int>& serials, bool recordUndo) {
    for (int i = 0; i < static_cast<int>(serials.size()); ++i)
        if (IndexOfSerial(serials[static_cast<std::size_t>(i)]) != i)
            MoveTrack(serials[static_cast<std::size_t>(i)], i, recordUndo);
}

void CSessionList::SortByColumn(int column, bool recordUndo) {
    // The number and link columns and out-of-range values return before any sort state changes.
    if (column == kColumnNumber || column == kColumnLink || column < 0 || column >= kSessionColumnCount) return;
    // Clicking the sorted column again flips the direction; any other column starts ascending.
    sortDescending_ = column == sortColumn_ ? !sortDescending_ : false;
    sortColumn_ = column;
    // Row facts are gathered under the lock, and the sorting and moving happen after it is
    // released.
    std::vector<TSessionRowFacts> facts;
    {
        CTrackList& list = partners_.tracks;
        const bool automatic = TrimAutomatically();
        list.Lock();
        for (int i = 0; i < list.GetCount(); ++i) {
            const CCDTrack& track = *list.GetAt(i);
            facts.push_back(SessionRowFacts(track, automatic, track.GetSerial() == playingSerial_));
        }
        list.Unlock();
    }
    std::vector<std::size_t> order(facts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so rows that compare equal keep their order and sorting again
    // gives the same rows.
    const bool descending = sortDescending_;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // For descending order the operands are swapped rather than the result negated, which
        // keeps the comparison strict and equal rows in their order.
        return descending ? CompareSessionRows(facts[b], facts[a], column) < 0
                          : CompareSessionRows(facts[a], facts[b], column) < 0;
    });
    std::vector<int> serials;
    for (const std::size_t i : order) serials.push_back(CCDTrack::SerialOf(facts[i].info));
    // Without undo no set is opened, and ApplyOrder records no atoms.
    if (recordUndo) partners_.undo.NextUndoSet();
    ApplyOrder(serials, recordUndo);
}

// count must not be zero; both callers here return on an empty session before drawing.
std::uint32_t CSessionList::RandomDraw(std::uint32_t count) {
    // 32-bit products wrap, as the draw always did.
    const std::uint32_t product = partners_.random() * partners_.tickMs();
    return product % count;
}

void CSessionList::Shuffle() {
    std::vector<int> serials;
    {
        CTrackList& list = partners_.tracks;
        list.Lock();
        for (int i = 0; i < list.GetCount(); ++i) serials.push_back(list.GetAt(i)->GetSerial());
        list.Unlock();
    }
    const auto count = static_cast<std::uint32_t>(serials.size());
    if (count == 0) return;
    // Each serial draws a slot, and a taken slot falls back to the first free one. With three
    // tracks drawing 1, 1 and 0, the first takes slot 1, the second slot 0 and the third slot 2.
    // Since there are as many slots as serials, a free slot is always left.
    std::vector<int> slots(count, -1);
    for (const int serial : serials) {
        std::uint32_t slot = RandomDraw(count);
        if (slots[slot] != -1) slot = static_cast<std::uint32_t>(std::find(slots.begin(), slots.end(), -1) - slots.begin());
        slots[slot] = serial;
    }
    partners_.undo.NextUndoSet();
    // The filled slots become the new order, applied with atoms in a fresh set.
    ApplyOrder(slots, true);
    partners_.tracks.SetDirty(true);
}

// Puts a track back from its record under the serial the record holds, so atoms naming that serial
// find it again. As in MoveTrack, the position is passed less one.
void CSessionList::InsertTrackAt(const TONECORE_CMusicInfo& record, int position) {
    CTrackList& list = partners_.tracks;
    const int serial = CCDTrack::SerialOf(record);
    list.Lock();
    const int index = list.InsertMusicInfo(record, position - 1);
    if (CCDTrack* track = list.GetAt(index)) {
        track->SetSerial(serial);
        TakeSongReadWhileOut(*track);
    }
    list.Unlock();
    if (index < 0) return;
    // If the view row cannot be added, the track stays in the list, but no add action is sent and
    // the list is not marked dirty.
    if (!InsertRowFor(index, "Failed to add track %d to list view via undo/redo!")) {
        AfterCountChange();
        return;
    }
    MarkPlayingIfPlayed(serial, record.path);
    SongAction(kSongActionAdd, serial, 0, record.path);
    list.SetDirty(true);
    AfterCountChange();
}

// A song read while its track was out of the list is handed over and erased from readWhileOut_, so
// it is taken only once.
void CSessionList::TakeSongReadWhileOut(CCDTrack& track) {
    const int serial = track.GetSerial();
    if (HasPendingRead(serial)) {
        // Its song is still being read: it waits for it again.
        track.SetReadingSongInfo(true);
        track.SetState(kTrackPrep);
        return;
    }
    const auto read = readWhileOut_.find(serial);
    if (read == readWhileOut_.end()) return;
    track.TakeReadSong(read->second);
    readWhileOut_.erase(read);
}

// Copies the track's record under the lock; returns false, with record untouched, when the serial
// has no track.
bool CSessionList::CurrentTrackRecord(int serial, TONECORE_CMusicInfo& record) {
    CTrackList& list = partners_.tracks;
    list.Lock();
    const CCDTrack* track = list.GetAt(list.FindBySerial(serial));
    if (track != nullptr) record = track->GetMusicInfo();
    list.Unlock();
    return track != nullptr;
}

// Removal for undo and redo: no atom is recorded, and playing and focus marks on the serial are
// cleared.
void CSessionList::RemoveTrackBySerial(int serial) {
    const int index = IndexOfSerial(serial);
    if (index < 0) return;
    if (index < RowCount()) {
        rows_.erase(rows_.begin() + index);
        View().DeleteRow(index);
    }
    // The pages unmark the song, as when the track is deleted (and as the
    // redo's insertion marks it again).
    const CCDTrack* track = partners_.tracks.GetAt(index);
    // A missing track gives an empty path, which skips the remove action.
    const std::string path = track != nullptr ? track->GetPath() : std::string();
    partners_.tracks.RemoveAt(index);
    if (!path.empty()) SongAction(kSongActionRemove, serial, 0, path);
    if (playingSerial_ == serial) playingSerial_ = -1;
    if (focusedSerial_ == serial) focusedSerial_ = -1;
    partners_.tracks.SetDirty(true);
    AfterCountChange();
}

void CSessionList::SetTrackVolume(int serial, double volume) {
    CTrackList& list = partners_.tracks;
    list.Lock();
    const int index = list.FindBySerial(serial);
    if (index >= 0) list.GetAt(index)->SetVolume(volume);
    list.Unlock();
    // Nothing is marked or refreshed when the serial has no track; otherwise the player's gain is
    // refreshed after the list is unlocked.
    if (index < 0) return;
    list.SetDirty(true);
    RefreshTrack(serial);
    if (partners_.player != nullptr) partners_.player->RefreshGain();
}
