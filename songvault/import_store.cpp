/*
 * Writes an import batch. CKnownPaths answers one path at a time by reusing a single query.
 * AddNewSongs inserts the batch in one transaction, files each newly added song when filing is on,
 * and reports for each song whether it was added.
 */
#include "songvault/import_store.h"

#include <optional>
#include <string>

#include "songvault/engine_state.h"
#include "songvault/record_text.h"
#include "songvault/song_codec.h"

namespace songvault {

bool CKnownPaths::Holds(std::string_view path, bool& held) {
    // Reset releases the previous path's row before the new path is bound.
    query_.Reset();
    query_.BindText(1, path);
    const int rc = query_.Step();
    held = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool AddNewSongs(SqliteDb& db, std::vector<TSVT_Song>& songs, std::vector<bool>& added, const TImportFiling& filing,
                 std::vector<TSongFolders>& folders) {
    added.assign(songs.size(), false);
    folders.assign(songs.size(), TSongFolders{});
    if (songs.empty()) return true;
    // The path column is unique: "OR IGNORE" turns a path stored meanwhile
    // (by another import) into no change instead of a failure.
    static const std::string kInsertNewSql = std::string("INSERT OR IGNORE") + (kInsertSongSql + sizeof "INSERT" - 1);
    Transaction transaction(db);
    if (!transaction.Begun()) return false;
    Statement insert(db.Handle(), kInsertNewSql.c_str());
    if (!insert.Prepared()) return false;
    std::optional<CImportFiler> filer;
    if (filing.on) filer.emplace(db, filing.genreName);
    // A filer that failed to prepare stops the batch before any song is written.
    if (filer && !filer->Prepared()) return false;
    for (std::size_t i = 0; i < songs.size(); ++i) {
        insert.Reset();
        BindSongValues(insert, songs[i]);
        if (!insert.Run()) return false;
        // No change means the path already existed, so the song stays not added and its id unset.
        if (sqlite3_changes(db.Handle()) == 0) continue;
        if (!InsertedId(db, songs[i].id)) return false;
        if (filer && !filer->File(songs[i], folders[i])) return false;
        added[i] = true;
    }
    if (transaction.Commit()) return true;
    // A failed commit stores nothing, so both outputs are cleared.
    added.assign(songs.size(), false);
    folders.assign(songs.size(), TSongFolders{});
    return false;
}

}  // namespace songvault
