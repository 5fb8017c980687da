/*
 * Forwards each song action to the session list, track list, undo history, preferences or player
 * given at construction. Apart from those references and the optional page marker, it keeps no
 * state of its own.
 */
#include "songsmith/player/session_song_actions.h"

#include "songsmith/session/cd_track.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/session_list.h"
#include "songsmith/player/song_player.h"
#include "songsmith/session/track_list.h"
#include "utilities/undo_manager.h"

bool CSessionSongActions::AddToSession(const CSongEntry& song, int listType) {
    return session_.AddSong(song, true, listType);
}

void CSessionSongActions::NextUndoSet() {
    undo_.NextUndoSet();
}

void CSessionSongActions::AddShowFocusedTrackAtom() {
    session_.AddShowFocusedTrackAtom();
}

void CSessionSongActions::RemoveFromSession(const CSongEntry& song, int listType) {
    session_.RemoveSong(song, listType);
}

void CSessionSongActions::AddClearSelectionAtom() {
    session_.AddClearSelectionAtom();
}

// Until SetPageMarker has been called, marking does nothing.
void CSessionSongActions::SetSongPlayState(const char* path, int inSession) {
    if (pageMarker_) pageMarker_(path, inSession);
}

// The track list stays locked while the track is found and its trims are copied; when no track has
// serial, trims is left as it was.
bool CSessionSongActions::FindTrackTrims(int serial, TTrackTrimPairs& trims) {
    tracks_.Lock();
    const CCDTrack* track = tracks_.GetAt(tracks_.FindBySerial(serial));
    if (track != nullptr) {
        // The parts the burn would take: a pair that keeps nothing plays
        // the whole song.
        const TTrimPair automatic = track->GetTrimPair(true);
        const TTrimPair user = track->GetTrimPair(false);
        trims.autoStartMs = automatic.startMs;
        trims.autoEndMs = automatic.endMs;
        trims.userStartMs = user.startMs;
        trims.userEndMs = user.endMs;
    }
    tracks_.Unlock();
    return track != nullptr;
}

// The preference is stored as an integer, and any nonzero value means on.
bool CSessionSongActions::TrimSoundsAutomatically() {
    return prefs_.bTrimSoundsAutomatically != 0;
}

// With no player, playing answers false and stopping does nothing.
bool CSessionSongActions::PlaySong(const char* path, int serial, std::int32_t startMs, std::int32_t endMs,
                                   int soundId, std::int32_t positionMs) {
    return player_ != nullptr && player_->PlaySong(path, serial, startMs, endMs, soundId, positionMs);
}

void CSessionSongActions::StopPlayer() {
    if (player_ != nullptr) player_->Stop();
}
