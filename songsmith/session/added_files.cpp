// Files the user adds at once, added to the session.
#include "songsmith/session/added_files.h"

#include "songsmith/base/file_types.h"
#include "songsmith/session/session_list.h"
#include "songsmith/session/track_list.h"
#include "utilities/undo_manager.h"

bool AddFilesToSession(CSessionList& session, CTrackList* tracks, CUndoMgr& undo, const std::vector<std::string>& paths) {
    // Opens one undo set before anything is added, so all that this call adds undoes together.
    undo.NextUndoSet();
    bool added = false;
    std::vector<std::string> songs;
    for (const std::string& path : paths) {
        if (IsPlaylistFile(path.c_str())) {
            // The call is left of ||, so it still runs for each playlist after an earlier one
            // succeeded.
            added = session.AddSongFile(path.c_str(), true) || added;
        } else {
            songs.push_back(path);
        }
    }
    // All other files go in one call after the loop, so they follow every playlist.
    if (!songs.empty()) added = session.AddSongsWithProgress(songs, true, false) != 0 || added;
    if (!added) return false;
    if (tracks != nullptr) tracks->SetDirty(true);
    session.SetChangedSinceConversion(true);
    return true;
}
