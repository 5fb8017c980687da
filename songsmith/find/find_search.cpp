#include "songsmith/find/find_search.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "filekit/log.h"
#include "platform/last_error.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/session/song_entry.h"
#include "songvault/songvault.h"

namespace {

// Searches give way to everything else the machine does.
void LowerThisThreadsPriority() {
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}


bool StartStdThread(std::thread& thread, std::function<void()> body) {
    try {
        thread = std::thread(std::move(body));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace

CFindSearch::CFindSearch(TPost post) : startThread(StartStdThread), post_(std::move(post)) {}

CFindSearch::~CFindSearch() {
    KillSearchThread();
    KillImportThread();
}

void CFindSearch::PrepareStore(SVTENG_CSongvault* store) {
    if (store == nullptr || prepareThread_.joinable()) return;
    startThread(prepareThread_, [store] {
        if (!store->PrepareTextSearch()) Log("CFindTab::PrepareStore - The text search was not prepared");
    });
}

bool CFindSearch::StartSearch(SVTENG_CSongvault* store, std::string text, CQueryList query,
                              const std::function<void()>& meanwhile) {
    KillSearchThread();
    {
        std::lock_guard<std::mutex> guard(lock_);
        searchRun_ = true;
        searchStarted_ = false;
        pendingRows_ = 0;
        ++generation_;
    }
    Log("CFindTab::_OnSearch - Starting search worker thread");
    const bool started =
        startThread(searchThread_, [this, store, text = std::move(text), query = std::move(query)]() mutable {
            SearchWorker(store, std::move(text), query);
        });
    if (meanwhile) meanwhile();
    std::unique_lock<std::mutex> guard(lock_);
    if (!started) {
        // Nothing runs: no wait on a start that never comes.
        searchRun_ = false;
        Log("Failed to launch search thread!");
        return false;
    }
    changed_.wait(guard, [this] { return searchStarted_; });
    return true;
}

bool CFindSearch::SearchRunning() const {
    std::lock_guard<std::mutex> guard(lock_);
    return searchThread_.joinable() && searchRun_;
}

void CFindSearch::KillSearchThread() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        searchRun_ = false;
    }
    changed_.notify_all();
    // Joined outside the lock: the worker takes it on its way out.
    if (searchThread_.joinable()) searchThread_.join();
    if (prepareThread_.joinable()) prepareThread_.join();
}

void CFindSearch::SearchWorker(SVTENG_CSongvault* store, std::string text, const CQueryList& query) {
    Log("CFindTab::SearchWorkerThread - Getting query list of songs that match");
    std::size_t firstRows = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        firstRows = static_cast<std::size_t>(firstPageRows_);
    }
    // A field query lists the songs that meet its conditions. A text search
    // asks the store for the first page alone first: a word of one or two
    // letters is in most songs, and gathering all of them before the page
    // could be listed would keep the person waiting for rows not yet shown.
    const bool byText = query.Empty();
    std::int32_t count = 0;
    if (store != nullptr)
        count = byText ? store->FindSongsByText(text.c_str(), 0, static_cast<std::int32_t>(firstRows))
                       : store->FindSongsBySQL(query.List());
    // A search the store could not answer says so; it never passes for one
    // that found nothing.
    storeFailed_ = count < 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        searchStarted_ = true;
    }
    changed_.notify_all();

    LogFmt("CFindTab::SearchWorkerThread - Going to add %d songs...", count);
    // The first page's files are read side by side, at the thread's
    // start-up priority. The rest of the result gives way to everything
    // else the machine does.
    std::int32_t next = 0;
    std::int32_t lastId = 0;
    TFoundSongs page;
    bool cancelled = storeFailed_ ||
                     (count > 0 && !ListBatch(*store, count, firstRows, kFirstPageReaders, next, lastId, page));
    const bool more = byText && count == static_cast<std::int32_t>(firstRows);
    if (!cancelled && (more || next < count)) cancelled = !WaitWhileHeld();
    // The rest of a text search: the songs after the page's last one, so a
    // song of the page changed or removed meanwhile is neither listed twice
    // nor makes another one missed. The store's search holds the store and
    // cannot be stopped: it runs before the priority is lowered, so nothing
    // that waits for the store waits on a thread the machine puts last. A
    // rest the store could not give ends the search as failed, rather than
    // letting the page pass for the whole result.
    if (!cancelled && more) {
        count = store->FindSongsByText(text.c_str(), lastId);
        next = 0;
        storeFailed_ = cancelled = count < 0;
    }
    if (!cancelled && next < count) LowerThisThreadsPriority();
    while (!cancelled && next < count) {
        TFoundSongs batch;
        cancelled = !ListBatch(*store, count, static_cast<std::size_t>(kBatchRows), 1, next, lastId, batch) ||
                    (next < count && !WaitWhileHeld());
    }
    bool stopped = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopped = !searchRun_;
        searchRun_ = false;
    }
    // A stop asked for is a stop, whatever the store did meanwhile.
    const std::uintptr_t end = stopped ? kFindEndStopped
                               : storeFailed_ ? kFindEndFailed
                               : cancelled   ? kFindEndStopped
                                             : kFindEndDone;
    Log(end == kFindEndFailed   ? "CFindTab::SearchWorkerThread - The library could not be searched."
        : end == kFindEndStopped ? "CFindTab::SearchWorkerThread - Search cancelled."
                                 : "CFindTab::SearchWorkerThread - Done adding songs");
    Log("CFindTab::SearchWorkerThread - Sending WM_FIND_FINISHED");
    post_(TAppMessage{WM_FIND_FINISHED, end, static_cast<std::intptr_t>(Generation()), nullptr});
}

bool CFindSearch::ListBatch(SVTENG_CSongvault& store, std::int32_t count, std::size_t rows, std::size_t readers,
                            std::int32_t& next, std::int32_t& lastId, TFoundSongs& batch) {
    return ReadBatch(store, count, rows, readers, next, lastId, batch) &&
           (batch.rows.empty() || PostSongs(batch, searchRun_, noHurry_));
}

void CFindSearch::HoldListingForTesting(bool hold) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        holdListing_ = hold;
    }
    changed_.notify_all();
}

bool CFindSearch::WaitWhileHeld() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return !searchRun_ || !holdListing_; });
    return searchRun_;
}

bool CFindSearch::StillSearching() const { return StillRunning(searchRun_); }

bool CFindSearch::StillRunning(const bool& runFlag) const {
    std::lock_guard<std::mutex> guard(lock_);
    return runFlag;
}

bool CFindSearch::ReadBatch(SVTENG_CSongvault& store, std::int32_t count, std::size_t rows, std::size_t readers,
                            std::int32_t& next, std::int32_t& lastId, TFoundSongs& batch) {
    std::vector<TSVT_Song> songs;
    songs.reserve(rows);
    for (; next < count && songs.size() < rows; ++next) {
        if (!StillSearching()) return false;
        TSVT_Song song{};
        // The listing stops at the end of what the store holds of the
        // result (past a text search's first page, whose rest is asked for
        // afresh); a read that failed fails the search.
        if (!store.GetQueryResult(next, &song)) {
            if (GetLastError() != ERROR_NO_MORE_ITEMS) {
                storeFailed_ = true;
                return false;
            }
            next = count;
            break;
        }
        // Gone from the store (or into the trash) since the search.
        if (song.id < 0) continue;
        lastId = song.id;
        LogFmt("CFindTab::SearchWorkerThread - Adding song %d. %s", next, song.path);
        songs.push_back(song);
    }
    return ReadSideBySide(songs, readers, searchRun_, batch);
}

bool CFindSearch::ReadSideBySide(const std::vector<TSVT_Song>& songs, std::size_t readers, const bool& runFlag,
                                 TFoundSongs& found) {
    // Reading the files is the slow part of a found song: done here, off the
    // page's thread. Each reader takes the next song until none is left or
    // the search is stopped; a stop is answered after the song in hand.
    std::vector<CSongEntry> entries(songs.size());
    std::vector<char> loaded(songs.size(), 0);
    std::atomic<std::size_t> taken{0};
    auto read = [&] {
        for (std::size_t i = taken++; i < songs.size() && StillRunning(runFlag); i = taken++)
            loaded[i] = entries[i].LoadFromFile(songs[i].path) != 0 ? 1 : 0;
    };
    // This thread reads too; a reader that cannot start leaves its share to
    // the others.
    std::vector<std::thread> threads;
    const std::size_t wanted = std::min(songs.size() / kSongsPerReader, readers);
    for (std::size_t r = 1; r < wanted; ++r) {
        std::thread reader;
        if (startThread(reader, read)) threads.push_back(std::move(reader));
    }
    read();
    for (std::thread& reader : threads) reader.join();
    // A file that does not load is not listed.
    std::vector<TFoundFacts> facts;
    facts.reserve(songs.size());
    for (std::size_t i = 0; i < songs.size(); ++i)
        if (loaded[i] != 0) facts.push_back(FactsOfEntry(entries[i], static_cast<std::time_t>(songs[i].createDate)));
    found = MakeFoundBatch(facts);
    return StillRunning(runFlag);
}

bool CFindSearch::PostSongs(TFoundSongs& batch, const bool& runFlag, const bool& hurry) {
    const int rows = static_cast<int>(batch.rows.size());
    std::intptr_t generation = 0;
    {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [&] { return !runFlag || hurry || pendingRows_ < kMaxPendingRows; });
        if (!runFlag) return false;
        generation = static_cast<std::intptr_t>(generation_);
        pendingRows_ += rows;
    }
    TFoundSongs posted = std::move(batch);
    batch = TFoundSongs();
    if (!post_(MakeAppMessage(WM_FIND_FOUNDSONG, 0, generation, std::move(posted)))) RowsHandled(rows);
    return true;
}

void CFindSearch::SetFirstPageRows(int rows) {
    std::lock_guard<std::mutex> guard(lock_);
    firstPageRows_ = rows > 0 ? rows : 1;
}

std::uint32_t CFindSearch::Generation() const {
    std::lock_guard<std::mutex> guard(lock_);
    return generation_;
}

void CFindSearch::RowsHandled(int count) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        pendingRows_ = pendingRows_ > count ? pendingRows_ - count : 0;
    }
    changed_.notify_all();
}

bool CFindSearch::StartImportFeed() {
    KillImportThread();
    {
        std::lock_guard<std::mutex> guard(lock_);
        importRun_ = true;
        importStarted_ = false;
        importDrain_ = false;
    }
    const bool started = startThread(importThread_, [this] { ImportWorker(); });
    std::unique_lock<std::mutex> guard(lock_);
    if (!started) {
        importRun_ = false;
        Log("Failed to launch import thread!");
        return false;
    }
    changed_.wait(guard, [this] { return importStarted_; });
    return true;
}

bool CFindSearch::ImportFeedRunning() const {
    std::lock_guard<std::mutex> guard(lock_);
    return importThread_.joinable() && importRun_;
}

void CFindSearch::KillImportThread() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        importRun_ = false;
        importQueue_.clear();
    }
    changed_.notify_all();
    if (importThread_.joinable()) importThread_.join();
}

void CFindSearch::FinishImportFeed() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        importDrain_ = true;
    }
    changed_.notify_all();
    if (importThread_.joinable()) importThread_.join();
    std::lock_guard<std::mutex> guard(lock_);
    importRun_ = false;
}

void CFindSearch::QueueImported(const TSVT_Song& song) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        importQueue_.push_back(song);
    }
    changed_.notify_all();
}

void CFindSearch::ImportWorker() {
    LowerThisThreadsPriority();
    std::unique_lock<std::mutex> guard(lock_);
    importStarted_ = true;
    changed_.notify_all();
    while (true) {
        changed_.wait(guard, [this] { return !importRun_ || importDrain_ || !importQueue_.empty(); });
        if (!importRun_ || importQueue_.empty()) break;
        Log("CFindTab::ImportWorkerThread - Checking _importQueue, count > 0");
        const TSVT_Song song = importQueue_.front();
        importQueue_.pop_front();
        guard.unlock();
        LogFmt("CFindTab::ImportWorkerThread - Adding song: %s", song.path);
        TFoundSongs found;
        ReadSideBySide({song}, 1, importRun_, found);
        if (PostSongs(found, importRun_, importDrain_))
            post_(TAppMessage{WM_FIND_UPDATECOUNT, 0, static_cast<std::intptr_t>(Generation()), nullptr});
        guard.lock();
    }
    Log("CFindTab::ImportWorkerThread - Thread being killed");
}
