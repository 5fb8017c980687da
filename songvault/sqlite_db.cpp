/*
 * Wraps the sqlite3 C API for connections, prepared statements and write transactions, and turns
 * each failed engine call into the thread's last-error value through ReportFailure. A process-wide
 * map, guarded by a mutex, keys damage hooks by the raw connection pointer. WatchDamage adds a
 * hook, Close removes it before closing, and ReportFailure calls it when a result code means
 * corruption. Open must succeed first, since Statement, Transaction and QueryInt all work on the
 * handle it leaves.
 */
#include "songvault/sqlite_db.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/last_error.h"
#include "songvault/errors.h"

namespace songvault {

namespace {

// The damage hooks of the open connections. A failure is reported with the
// engine's connection alone at hand, so the hooks are found by it.
struct TDamageHooks {
    // Held only while an entry is looked up or changed, never while a hook runs.
    std::mutex lock;
    std::unordered_map<sqlite3*, std::function<void()>> hooks;
};

TDamageHooks& DamageHooks() {
    static TDamageHooks hooks;
    return hooks;
}

void TellDamage(sqlite3* db) {
    std::function<void()> hook;
    {
        TDamageHooks& all = DamageHooks();
        std::lock_guard guard(all.lock);
        const auto found = all.hooks.find(db);
        // The hook is copied out so it runs after the lock is released; a hook that called
        // WatchDamage or Close would otherwise try to take the same lock again.
        if (found != all.hooks.end()) hook = found->second;
    }
    if (hook) hook();
}

void ForgetDamageHook(sqlite3* db) {
    TDamageHooks& all = DamageHooks();
    std::lock_guard guard(all.lock);
    all.hooks.erase(db);
}

}  // namespace

bool IsDamage(int rc) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB (267, 0x10B) masks
    // to 11, SQLITE_CORRUPT.
    const int primary = rc & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

void ReportFailure(sqlite3* db, int rc) {
    const int primary = rc & 0xFF;
    const int err = (db != nullptr) ? sqlite3_system_errno(db) : 0;
    if (IsDamage(rc)) {
        SetLastError(SONGVAULT_ERR_DAMAGED);
        if (db != nullptr) TellDamage(db);
        // The hook may have used the thread's last error.
        SetLastError(SONGVAULT_ERR_DAMAGED);
    } else if (primary == SQLITE_FULL) {
        SetLastError(ERROR_DISK_FULL);
    } else if (err != 0 && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN ||
                            primary == SQLITE_PERM || primary == SQLITE_READONLY)) {
        // Only I/O-like failures with a recorded errno pass it on; a zero errno falls through to
        // SONGVAULT_ERR_DATABASE.
        SetLastErrorFromErrno(err);
    } else {
        SetLastError(SONGVAULT_ERR_DATABASE);
    }
}

int SqliteDb::Open(const std::string& path, bool create) {
    // Reopening first drops the previous connection and its damage hook.
    Close();
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        ReportFailure(db_, rc);
        // The engine may leave a handle even when opening fails; this frees it without
        // checkpointing and resets db_.
        Close(true);
        return rc;
    }
    // ReportFailure and IsDamage mask these extended codes back to their primary codes.
    sqlite3_extended_result_codes(db_, 1);
    // Set before anything reads the file: another copy of the program may
    // hold it for a moment (a write, a checkpoint), and the first look at
    // the file would otherwise fail at once.
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    return rc;
}

void SqliteDb::Close(bool keepFiles) {
    if (db_ == nullptr) return;
    ForgetDamageHook(db_);
    if (keepFiles) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

int SqliteDb::Exec(const char* sql) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) ReportFailure(db_, rc);
    return rc;
}

void SqliteDb::WatchDamage(std::function<void()> hook) {
    if (db_ == nullptr) return;
    TDamageHooks& all = DamageHooks();
    std::lock_guard guard(all.lock);
    all.hooks[db_] = std::move(hook);
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    prepareRc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    if (prepareRc_ != SQLITE_OK) ReportFailure(db, prepareRc_);
}

int Statement::Step() {
    // A failed prepare is returned again rather than reported twice; it was already reported by
    // the constructor.
    if (stmt_ == nullptr) return prepareRc_ != SQLITE_OK ? prepareRc_ : SQLITE_MISUSE;
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) ReportFailure(db_, rc);
    return rc;
}

std::string_view Statement::Text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    // A NULL or empty column gives an empty view, and any view lasts only until the next Step,
    // Reset or finalize.
    if (bytes == nullptr || size <= 0) return {};
    return {bytes, static_cast<std::size_t>(size)};
}

std::string_view Statement::Blob(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    if (bytes == nullptr || size <= 0) return {};
    return {bytes, static_cast<std::size_t>(size)};
}

Transaction::Transaction(SqliteDb& db) : db_(db) { begun_ = db_.Exec("BEGIN IMMEDIATE") == SQLITE_OK; }

Transaction::~Transaction() {
    // Bypasses Exec so that a failing rollback reports nothing and the last error from the
    // original failure survives.
    if (begun_) sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Transaction::Commit() {
    if (!begun_) return false;
    if (db_.Exec("COMMIT") != SQLITE_OK) return false;
    // Clearing the flag keeps the destructor from rolling back a committed transaction.
    begun_ = false;
    return true;
}

std::int64_t QueryInt(SqliteDb& db, const char* sql, std::int64_t fallback) {
    Statement query(db.Handle(), sql);
    // A failed prepare also yields fallback, because Step then returns the prepare code.
    return query.Step() == SQLITE_ROW ? query.Int(0) : fallback;
}

}  // namespace songvault
