// The engine's life cycle: opening, closing and deleting the store.
#include "songvault/songvault.h"

#include <climits>
#include <cstdint>

#include "filekit/log.h"
#include "platform/last_error.h"
#include "platform/user_folders.h"
#include "songvault/check_stamp.h"
#include "songvault/engine_state.h"
#include "songvault/errors.h"
#include "songvault/schema.h"
#include "songvault/open_mark.h"
#include "songvault/query_sql.h"
#include "songvault/store_copy.h"
#include "songvault/store_files.h"
#include "songvault/store_open.h"

namespace songvault {

namespace {

// The store's full path in folder, or empty (PATH_MAX exceeded, or no
// folder) with the reason as the last error.
std::string StorePathIn(const char* folder, const char* fileName) {
    const std::string dir = LibraryFolder(folder);
    if (dir.empty()) return {};
    std::string path = dir + fileName;
    if (path.size() >= PATH_MAX) {
        SetLastError(SONGVAULT_ERR_PATH_TOO_LONG);
        return {};
    }
    return path;
}

// Copies the log into the store's file. Every commit is already safe in the
// log, so a checkpoint that another copy of the program keeps from running
// (its own checkpoint, or a read in progress) loses nothing: the log is
// copied later, by whichever connection closes last. Nor is it worth waiting
// for.
bool Checkpoint(SqliteDb& db) {
    sqlite3_busy_timeout(db.Handle(), 0);
    const int rc = sqlite3_wal_checkpoint_v2(db.Handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db.Handle(), kBusyWaitMs);
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) return true;
    if (rc != SQLITE_OK) ReportFailure(db.Handle(), rc);
    return rc == SQLITE_OK;
}

}  // namespace

std::string LibraryFolder(const char* folder) {
    if (folder == nullptr || *folder == '\0') return GetUserDataDir();
    std::string dir = folder;
    if (dir.back() != '/') dir += '/';
    return dir;
}

bool InsertedId(SqliteDb& db, std::int32_t& id) {
    const sqlite3_int64 rowId = sqlite3_last_insert_rowid(db.Handle());
    if (rowId <= 0 || rowId > INT32_MAX) {
        SetLastError(SONGVAULT_ERR_IDS_EXHAUSTED);
        return false;
    }
    id = static_cast<std::int32_t>(rowId);
    return true;
}

bool ChangedARow(SqliteDb& db) {
    if (sqlite3_changes(db.Handle()) > 0) return true;
    SetLastError(SONGVAULT_ERR_NOT_FOUND);
    return false;
}

}  // namespace songvault

using namespace songvault;

songvault::SqliteDb* SVTENG_CSongvault::Impl::OpenDb() {
    if (db.IsOpen()) return &db;
    SetLastError(SONGVAULT_ERR_NOT_OPEN);
    return nullptr;
}

songvault::SqliteDb* SVTENG_CSongvault::Impl::OpenDb(const void* argument) {
    SqliteDb* open = OpenDb();
    if (open != nullptr && argument == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return open;
}

void SVTENG_CSongvault::Impl::NoteDamage(std::uint64_t open) {
    if (open != opens.load() || damageSeen.exchange(true)) return;
    Log("SVTENG_CSongvault - The library's file is damaged");
    std::function<void()> hook;
    {
        std::lock_guard guard(hookLock);
        hook = damageHook;
    }
    if (hook) hook();
}

void SVTENG_CSongvault::Impl::WatchDamage(songvault::SqliteDb& connection, std::uint64_t open) {
    connection.WatchDamage([this, open] { NoteDamage(open); });
}

bool SVTENG_CSongvault::OpenAt(const std::string& path, const std::string& fileName, bool knownDamaged) {
    Impl& impl = *impl_;
    TStoreOpening opening;
    const bool opened = OpenStore(impl.db, path, knownDamaged, opening);
    impl.foundDamage = opening.damaged;
    impl.keptSongs = opening.keptSongs;
    if (!opened) {
        LogFmt("SVTENG_CSongvault::Initialize - Opening %s failed, error 0x%x", path.c_str(), GetLastError());
        return false;
    }
    if (!RegisterQueryFunctions(impl.db)) {
        impl.db.Close();
        RemoveOpenMark(opening.mark);
        return false;
    }
    impl.openMark = opening.mark;
    ++impl.opens;
    // Ids filed in the file open before (a damaged store, replaced) may
    // name other records here or none.
    if (impl.opens.load() > 1) ++impl.catalogEdits;
    impl.damageSeen = false;
    impl.WatchDamage(impl.db, impl.opens.load());
    impl.search.index.Invalidate();
    impl.walkAhead.Clear();
    impl.import.refused.Clear();
    impl.folder = FolderOf(path);
    impl.fileName = fileName;
    return true;
}

SVTENG_CSongvault::SVTENG_CSongvault() : impl_(std::make_unique<Impl>()) {}

SVTENG_CSongvault::~SVTENG_CSongvault() { Shutdown(nullptr); }

bool SVTENG_CSongvault::Initialize(const SGSMarovelle* description, const char* folder) {
    std::lock_guard guard(impl_->lock);
    if (impl_->db.IsOpen()) {
        SetLastError(SONGVAULT_ERR_ALREADY_OPEN);
        return false;
    }
    impl_->foundDamage = false;
    if (description == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string path = StorePathIn(folder, description->FileName());
    if (path.empty()) return false;
    return OpenAt(path, description->FileName(), false);
}

bool SVTENG_CSongvault::FoundDamagedStore() const {
    std::lock_guard guard(impl_->lock);
    return impl_->foundDamage;
}

std::int32_t SVTENG_CSongvault::SongsKeptFromDamage() const {
    std::lock_guard guard(impl_->lock);
    return impl_->keptSongs;
}

void SVTENG_CSongvault::SetDamageHook(std::function<void()> hook) {
    std::lock_guard guard(impl_->hookLock);
    impl_->damageHook = std::move(hook);
}

bool SVTENG_CSongvault::StoreDamaged() const { return impl_->damageSeen.load(); }

bool SVTENG_CSongvault::ReplaceDamagedStore() {
    std::lock_guard guard(impl_->lock);
    if (impl_->OpenDb() == nullptr) return false;
    const std::string path = impl_->folder + impl_->fileName;
    impl_->search.Reset();
    impl_->walkAhead.Clear();
    // Closed as it was found: its log still holds writes the file lacks,
    // and the rows that read are carried from both.
    impl_->db.Close(true);
    RemoveOpenMark(impl_->openMark);
    impl_->openMark.clear();
    impl_->folder.clear();
    return OpenAt(path, std::string(impl_->fileName), true);
}

bool SVTENG_CSongvault::CheckWholeStore(std::int64_t maxAgeSeconds, const std::atomic<bool>* stop) {
    std::string path;
    std::uint64_t open = 0;
    {
        std::lock_guard guard(impl_->lock);
        if (impl_->OpenDb() == nullptr) return false;
        path = impl_->folder + impl_->fileName;
        open = impl_->opens.load();
    }
    if (!FullCheckDue(path, maxAgeSeconds)) return true;
    Log("SVTENG_CSongvault::CheckWholeStore - Checking every page of the library");
    bool ok = false;
    int rc = SQLITE_OK;
    {
        SqliteDb checker;
        if (checker.Open(path, false) != SQLITE_OK) return false;
        impl_->WatchDamage(checker, open);
        // A stop asked for ends the check within a few thousand steps.
        if (stop != nullptr)
            sqlite3_progress_handler(
                checker.Handle(), 1000,
                [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
                const_cast<std::atomic<bool>*>(stop));
        rc = CheckEveryPage(checker, ok);
        // A reader leaves the write-ahead log to the engine's connection.
        checker.Close(true);
    }
    if (rc != SQLITE_OK) return false;
    if (!ok) {
        LogFmt("SVTENG_CSongvault::CheckWholeStore - %s fails its check", path.c_str());
        impl_->NoteDamage(open);
        SetLastError(SONGVAULT_ERR_DAMAGED);
        return false;
    }
    NoteFullCheck(path);
    return true;
}

bool SVTENG_CSongvault::Shutdown(const char* folder) {
    // Before the lock: the check takes it at its start.
    StopBackgroundCheck();
    std::lock_guard guard(impl_->lock);
    if (!impl_->db.IsOpen()) return true;
    if (folder != nullptr) {
        const std::string target = StorePathIn(folder, impl_->fileName.c_str());
        if (target.empty()) return false;
        const bool saved = IsSameFolder(FolderOf(target), impl_->folder) ? Checkpoint(impl_->db)
                                                                          : SaveStoreAs(impl_->db, target);
        if (!saved) {
            LogFmt("SVTENG_CSongvault::Shutdown - Saving into %s failed, error 0x%x", target.c_str(), GetLastError());
            return false;
        }
    }
    impl_->search.Reset();
    impl_->walkAhead.Clear();
    // The mark goes once the store is closed: the file is whole.
    impl_->db.Close();
    RemoveOpenMark(impl_->openMark);
    impl_->openMark.clear();
    impl_->folder.clear();
    return true;
}

bool SVTENG_CSongvault::DeleteDatabase(const char* folder) {
    std::lock_guard guard(impl_->lock);
    const std::string path = StorePathIn(folder, SGSMarovelle().FileName());
    if (path.empty()) return false;
    if (impl_->db.IsOpen() && IsSameFolder(FolderOf(path), impl_->folder)) {
        SetLastError(SONGVAULT_ERR_STORE_IN_USE);
        return false;
    }
    return DeleteStoreFiles(path);
}

bool SVTENG_CSongvault::WriteDB() {
    std::lock_guard guard(impl_->lock);
    SqliteDb* db = impl_->OpenDb();
    return db != nullptr && Checkpoint(*db);
}

bool SVTENG_CSongvault::RebuildIndices() {
    std::lock_guard guard(impl_->lock);
    SqliteDb* db = impl_->OpenDb();
    if (db == nullptr) return false;
    impl_->search.index.Invalidate();
    return db->Exec("REINDEX") == SQLITE_OK;
}
