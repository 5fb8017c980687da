#include "songsmith/session/focused_track.h"

#include "songsmith/session/cd_track.h"
#include "songsmith/session/session_list.h"
#include "songsmith/session/track_list.h"

std::string FocusedTrackPath(const CSessionList* session, CTrackList& tracks, int& serial) {
    serial = session != nullptr ? session->FocusedSerial() : -1;
    std::string path;
    // The loader may change the track meanwhile: the path is read under the
    // list's lock.
    tracks.Lock();
    if (CCDTrack* track = serial >= 0 ? tracks.GetAt(tracks.FindBySerial(serial)) : nullptr) path = track->GetPath();
    tracks.Unlock();
    return path;
}
