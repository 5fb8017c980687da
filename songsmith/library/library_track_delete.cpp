#include "songsmith/library/library_track_delete.h"

#include <string>

#include "songsmith/library/library_removals.h"
#include "songsmith/session/focused_track.h"
#include "songsmith/session/session_list.h"
#include "utilities/undo_manager.h"

void DeleteFocusedTrackFromLibrary(const TTrackLibraryDeletePartners& partners) {
    int serial = -1;
    const std::string path = FocusedTrackPath(partners.session, partners.tracks, serial);
    if (path.empty()) return;
    // The step is started here, not only by the library's delete: that one
    // starts none for a song it does not hold, and the track's removal would
    // then join whatever step came before.
    partners.undo.NextUndoSet();
    if (partners.removals != nullptr) partners.removals->DeleteSongByPath(path.c_str(), false);
    partners.session->RemoveTrack(serial, true);
}
