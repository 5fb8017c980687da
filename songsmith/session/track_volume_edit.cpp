// One session track's volume being set, kept as an undo step or dropped.
#include "songsmith/session/track_volume_edit.h"

#include "songsmith/session/cd_track.h"
#include "songsmith/session/session_atoms.h"
#include "songsmith/session/track_list.h"
#include "utilities/undo_manager.h"

CTrackVolumeEdit::CTrackVolumeEdit(CTrackList& tracks, CUndoMgr& undo, ISessionEditTarget& target, int serial,
                                   std::function<void()> refreshGain)
    : tracks_(tracks), undo_(undo), target_(target), serial_(serial), refreshGain_(std::move(refreshGain)) {
    // The lock covers only the lookup. A serial not found leaves the volume at 1.0 and the name
    // empty, and later calls then change no track but still run refreshGain_.
    tracks_.Lock();
    const int index = tracks_.FindBySerial(serial_);
    if (index >= 0) {
        original_ = tracks_.GetAt(index)->GetVolume();
        name_ = tracks_.GetAt(index)->GetMusicInfo().displayText;
    }
    tracks_.Unlock();
    // volume_ starts at the original volume, so a Keep with no Try records nothing.
    volume_ = original_;
}

void CTrackVolumeEdit::Apply(double volume) {
    tracks_.Lock();
    const int at = tracks_.FindBySerial(serial_);
    if (at >= 0) tracks_.GetAt(at)->SetVolume(volume);
    tracks_.Unlock();
    if (refreshGain_) refreshGain_();
}

void CTrackVolumeEdit::Try(double volume) {
    volume_ = volume;
    Apply(volume);
}

void CTrackVolumeEdit::Keep() {
    // The comparison is exact, so only a volume that ends up where it began adds no undo step.
    if (volume_ == original_) return;
    undo_.NextUndoSet();
    CTrackVolumeAtom atom(target_, serial_, original_, volume_);
    undo_.AddUndoNode(atom);
    tracks_.SetDirty(true);
}

void CTrackVolumeEdit::Drop() { Apply(original_); }
