// The engine's searches: text search, field queries and their one result
// set.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/last_error.h"
#include "songvault/engine_state.h"
#include "songvault/errors.h"
#include "songvault/query_conditions.h"
#include "songvault/query_sql.h"
#include "songvault/song_codec.h"
#include "songvault/text_fold.h"

using namespace songvault;

namespace songvault {

namespace {

std::atomic<TextSearchPath> textSearchPath{TextSearchPath::kIndex};

}  // namespace

void SetTextSearchPath(TextSearchPath path) {
    textSearchPath.store(path);
}

TextSearchPath CurrentTextSearchPath() {
    return textSearchPath.load();
}

}  // namespace songvault

namespace {

// The result count, or -1 when the search failed (and left no results).
std::int32_t ResultCount(bool found, const std::vector<std::int32_t>& results) {
    return found ? static_cast<std::int32_t>(results.size()) : -1;
}

// What GetQueryResult gives for a song that left the results' reach.
void FillVanished(TSVT_Song& song) {
    std::memset(&song, 0, sizeof song);
    song.id = -1;
}

}  // namespace

std::int32_t SVTENG_CSongvault::FindSongsByText(const char* text, std::int32_t afterId,
                                                std::int32_t most) {
    {
        SearchState& search = impl_->search;
        std::unique_lock waiting(search.prepareLock);
        search.prepareDone.wait(waiting, [&search] { return !search.preparing; });
    }
    std::lock_guard guard(impl_->lock);
    std::vector<std::int32_t>& results = impl_->search.results;
    results.clear();
    SqliteDb* db = impl_->OpenDb(text);
    if (db == nullptr) return -1;
    const std::string folded = FoldCase(text);
    const SearchWindow window{afterId, most < 0 ? SIZE_MAX : static_cast<std::size_t>(most)};
    if (CurrentTextSearchPath() == TextSearchPath::kIndex) {
        return ResultCount(impl_->search.index.Find(*db, folded, results, window), results);
    }
    // The reference scan: the "any text column contains" condition, tested
    // on every row, the window applied to what it found.
    const std::vector<Condition> anyColumn{{nullptr, MDB_OP_ANY_CONTAINS, folded, 0}};
    const bool found = SelectLiveSongIds(*db, anyColumn, results);
    results.erase(results.begin(), std::upper_bound(results.begin(), results.end(), afterId));
    if (results.size() > window.most) results.resize(window.most);
    return ResultCount(found, results);
}

bool SVTENG_CSongvault::PrepareTextSearch() {
    std::string path;
    std::uint64_t version = 0;
    std::uint64_t open = 0;
    SearchState& search = impl_->search;
    {
        std::lock_guard guard(impl_->lock);
        if (impl_->OpenDb() == nullptr) return false;
        if (CurrentTextSearchPath() != TextSearchPath::kIndex || !search.index.Stale()) return true;
        path = impl_->folder + impl_->fileName;
        open = impl_->opens.load();
        version = search.index.Version();
        std::lock_guard preparing(search.prepareLock);
        // One copy at a time: a second prepare leaves it to the first.
        if (search.preparing) return true;
        search.preparing = true;
    }
    // Searches that waited go on however this ends.
    const std::unique_ptr<SearchState, void (*)(SearchState*)> done(&search, [](SearchState* state) {
        {
            std::lock_guard preparing(state->prepareLock);
            state->preparing = false;
        }
        state->prepareDone.notify_all();
    });
    TextIndex built;
    {
        SqliteDb reader;
        if (reader.Open(path, false) != SQLITE_OK) return false;
        impl_->WatchDamage(reader, open);
        const bool read = built.Build(reader);
        // A reader leaves the write-ahead log to the engine's connection.
        reader.Close(true);
        if (!read) return false;
    }
    std::lock_guard guard(impl_->lock);
    if (impl_->OpenDb() == nullptr) return false;
    TextIndex& index = impl_->search.index;
    // A search made its own copy meanwhile, or the store closed (and perhaps
    // another opened): the copy made here is not the one wanted.
    if (index.Version() != version) return !index.Stale();
    index.TakeOver(built);
    return true;
}

std::int32_t SVTENG_CSongvault::FindSongsBySQL(const MvList<MDB_Query*>* conditions) {
    std::lock_guard guard(impl_->lock);
    std::vector<std::int32_t>& results = impl_->search.results;
    results.clear();
    SqliteDb* db = impl_->OpenDb();
    if (db == nullptr) return -1;
    std::vector<Condition> compiled;
    if (!CompileConditions(conditions, compiled)) return -1;
    if (compiled.empty()) return 0;
    return ResultCount(SelectLiveSongIds(*db, compiled, results), results);
}

bool SVTENG_CSongvault::GetQueryResult(std::int32_t index, TSVT_Song* song) {
    std::lock_guard guard(impl_->lock);
    SqliteDb* db = impl_->OpenDb(song);
    if (db == nullptr) return false;
    const std::vector<std::int32_t>& results = impl_->search.results;
    if (index < 0 || static_cast<std::size_t>(index) >= results.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return false;
    }
    std::unique_ptr<Statement>& query = impl_->search.resultQuery;
    if (query == nullptr || !query->Prepared()) {
        query =
            std::make_unique<Statement>(db->Handle(), "SELECT " SONGVAULT_SONG_COLUMNS
                                                      " FROM song WHERE id = ?1 AND trash >= 0");
    }
    query->Bind(1, results[static_cast<std::size_t>(index)]);
    const int rc = query->Step();
    if (rc == SQLITE_ROW) {
        ReadSong(*query, *song);
    } else if (rc == SQLITE_DONE) {
        FillVanished(*song);
    }
    // A statement left on its row would keep its read open and hold back
    // the log's copy into the file.
    query->Reset();
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

std::int32_t SVTENG_CSongvault::GetSongCount(const MvList<MDB_Query*>* conditions) {
    std::lock_guard guard(impl_->lock);
    SqliteDb* db = impl_->OpenDb();
    if (db == nullptr) return -1;
    std::vector<Condition> compiled;
    if (!CompileConditions(conditions, compiled)) return -1;
    if (compiled.empty()) return 0;
    return static_cast<std::int32_t>(CountLiveSongs(*db, compiled));
}

bool SVTENG_CSongvault::MatchesQuery(const TSVT_Song* song, const MvList<MDB_Query*>* anyOf,
                                     const MvList<MDB_Query*>* allOf) {
    if (song == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::vector<Condition> any;
    std::vector<Condition> all;
    if (!CompileConditions(anyOf, any) || !CompileConditions(allOf, all)) return false;
    if (song->trash < 0) return false;
    const auto meets = [&](const Condition& condition) { return SongMeets(condition, *song); };
    return (any.empty() || std::any_of(any.begin(), any.end(), meets)) &&
           std::all_of(all.begin(), all.end(), meets);
}
