// The Find page's marks and the session's songs.
#include "songsmith/find/find_marks.h"

#include <cstdio>

#include "songsmith/find/found_row.h"
#include "songsmith/session/song_actions.h"
#include "songsmith/session/song_entry.h"

namespace {

// The row's song as adding it to the session takes it: read from its file as
// it is now (a row keeps only what its columns show).
CSongEntry LoadedEntry(const TFoundRow& row) {
    CSongEntry entry;
    entry.LoadFromFile(row.Path());
    return entry;
}

}  // namespace

CSongEntry FoundRowPathEntry(const TFoundRow& row) {
    CSongEntry entry;
    std::snprintf(entry.path, sizeof entry.path, "%s", row.Path());
    return entry;
}

void ToggleFoundMark(IFoundMarkRows& rows, int row, const TFoundMarkPartners& partners) {
    TFoundRow* found = rows.RowAt(row);
    if (found == nullptr) return;
    if (found->inSession) {
        found->inSession = false;
        CSongEntry entry = FoundRowPathEntry(*found);
        DoSongAction(kSongListFind, kSongActionRemove, 0, 0, &entry);
        return;
    }
    found->inSession = true;
    if (partners.nextUndoSet) partners.nextUndoSet();
    CSongEntry entry = LoadedEntry(*found);
    if (!DoSongAction(kSongListFind, kSongActionAdd, 0, 0, &entry)) {
        // The session refused the song: it is drawn unusable.
        if ((found = rows.RowAt(row)) != nullptr) {
            found->inSession = false;
            found->unusable = true;
        }
    }
}

bool MarkAllFound(IFoundMarkRows& rows, bool mark, const TFoundMarkPartners& partners) {
    if (partners.nextUndoSet) partners.nextUndoSet();
    std::vector<std::string> batch;
    // Rows that would be added: counted before any is.
    int toMark = 0;
    for (int row = 0; row < rows.RowCount(); ++row) {
        const TFoundRow* found = rows.RowAt(row);
        if (found != nullptr && !found->inSession && !found->unusable) ++toMark;
    }
    for (int row = rows.RowCount() - 1; row >= 0; --row) {
        TFoundRow* found = rows.RowAt(row);
        if (found == nullptr) continue;
        if (mark && !found->inSession && !found->unusable) {
            if (toMark < kMarkAllBatch) {
                CSongEntry entry = LoadedEntry(*found);
                const bool added = DoSongAction(kSongListFind, kSongActionAdd, 0, 0, &entry);
                if ((found = rows.RowAt(row)) != nullptr) found->inSession = added;
            } else {
                batch.emplace_back(found->Path());
            }
        } else if (!mark && found->inSession) {
            CSongEntry entry = FoundRowPathEntry(*found);
            found->inSession = !DoSongAction(kSongListFind, kSongActionRemove, 0, 0, &entry);
        }
    }
    // The session marks each song of the batch it adds on the pages.
    if (batch.empty() || !partners.addSongsWithProgress) return false;
    partners.addSongsWithProgress(batch);
    return true;
}
