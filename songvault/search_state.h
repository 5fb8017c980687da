#pragma once
// What the engine keeps for its searches: the one result set that the last
// search left (song ids, read back one at a time by GetQueryResult) and the
// text search's index.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "songvault/sqlite_db.h"
#include "songvault/text_index.h"

namespace songvault {

// How a text search finds its songs: through the index, or by testing every
// row in the database (the reference the index is checked against).
enum class TextSearchPath { kIndex, kExactScan };

// Chooses the path of every engine in the process (the index unless set).
void SetTextSearchPath(TextSearchPath path);
TextSearchPath CurrentTextSearchPath();

struct SearchState {
    std::vector<std::int32_t> results;
    TextIndex index;
    // GetQueryResult's query, made once per connection: a reader walks
    // thousands of results one call at a time.
    std::unique_ptr<Statement> resultQuery;

    // A copy being made ahead of the first search (PrepareTextSearch): a
    // search that comes meanwhile waits for it rather than read the whole
    // table a second time itself. Outside the engine's lock, which the
    // copy's hand-over takes.
    std::mutex prepareLock;
    std::condition_variable prepareDone;
    bool preparing = false;

    // Forgets the results, the query and the index; called before the
    // connection closes.
    void Reset() {
        results.clear();
        resultQuery.reset();
        index.Invalidate();
    }
};

}  // namespace songvault
