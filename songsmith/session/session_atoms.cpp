/*
 * Carries out the session's undo atoms through the session list; redo takes each atom's new state
 * and undo its old one.
 */
#include "songsmith/session/session_atoms.h"

#include "songsmith/session/cd_track.h"

void CTrackMoveAtom::Perform(int redo) {
    Target().MoveTrack(serial_, redo != 0 ? newIndex_ : oldIndex_, false);
}

void CTrackAtom::Perform(int redo) {
    // An added track comes back on redo and a removed one on undo; for example, kRemoved with redo
    // 0 gives putBack true.
    const bool putBack = (kind_ == kAdded) == (redo != 0);
    if (kind_ != kAdded && kind_ != kRemoved) return;
    if (record_->withdrawn) return;
    if (putBack)
        Reinsert();
    else
        Remove();
}

void CTrackAtom::Reinsert() {
    Target().InsertTrackAt(record_->record, rowIndex_);
    // The serial comes from the record, which InsertTrackAt gives the new track.
    if (selected_ != 0) Target().MarkTrackSelected(CCDTrack::SerialOf(record_->record));
}

void CTrackAtom::Remove() {
    const int serial = CCDTrack::SerialOf(record_->record);
    // What the track became since (its song read, its analysis) comes back
    // with it.
    Target().CurrentTrackRecord(serial, record_->record);
    Target().RemoveTrackBySerial(serial);
}

void CTrackVolumeAtom::Perform(int redo) {
    Target().SetTrackVolume(serial_, redo != 0 ? newVolume_ : oldVolume_);
}

void CShowTrackAtom::Perform(int redo) {
    if (redo != 0) return;
    Target().SelectTrack(serial_);
    Target().EnsureTrackVisible(serial_);
}

void CClearSelectionAtom::Perform(int) {
    Target().SelectAll(false);
}
