#pragma once
// The session's focused track as the commands on "the current track" take
// it (Edit Tag Information, Delete Song from Library): its serial and the
// path of its song.

#include <string>

class CSessionList;
class CTrackList;

// The path of the focused track's song; empty when no track has the focus
// (or there is no session list). serial: the focused serial, -1 for none.
std::string FocusedTrackPath(const CSessionList* session, CTrackList& tracks, int& serial);
