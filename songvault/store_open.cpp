#include "songvault/store_open.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "filekit/log.h"
#include "platform/last_error.h"
#include "songvault/check_stamp.h"
#include "songvault/errors.h"
#include "songvault/open_mark.h"
#include "songvault/schema.h"
#include "songvault/store_files.h"
#include "songvault/store_salvage.h"

namespace songvault {

namespace {

// The kind of the names fresh stores are made under, beside the store's own
// and unique to this attempt: another copy of the program may be making one
// at the same moment, and neither may delete the other's.
constexpr const char* kFreshKind = "new";

// Deletes the fresh stores that copies of the program killed while making
// them left behind. One whose maker still runs is that copy's own.
void DeleteAbandonedFreshStores(const std::string& path) {
    for (const std::string& abandoned : NamesOfEndedProcesses(path, kFreshKind)) DeleteStoreFiles(abandoned);
}

// Whether the last run that had the store open may have ended without
// closing it: a mark of an open whose process has ended, or a write-ahead
// log (or journal) still holding data that no running copy of the program
// owns (a close applies the log and removes it). endedMarks receives the
// ended runs' marks.
bool EndedUnclean(const std::string& path, std::vector<std::string>& endedMarks) {
    endedMarks = NamesOfEndedProcesses(path, kOpenMarkKind);
    if (!endedMarks.empty()) return true;
    if (FileSize(path + "-wal") <= 0 && FileSize(path + "-journal") <= 0) return false;
    // A running copy's log is its own business.
    namespace fs = std::filesystem;
    const std::string storeName = fs::path(path).filename().string();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(FolderOf(path), error))
        if (OwnerRuns(entry.path().filename().string(), storeName, kOpenMarkKind)) return false;
    return true;
}

// The header's own statement of the file's length, read without the
// engine: an SQLite file whose header names more pages than the file holds
// lost its end. Only a file without a log to apply is judged (a log may
// hold the pages a checkpoint had not written yet). True when the file is
// too short for what its header says.
bool HeaderOutrunsFile(const std::string& path) {
    if (FileSize(path + "-wal") > 0) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char header[100] = {};
    const ssize_t got = pread(fd, header, sizeof header, 0);
    struct stat info {};
    const bool stated = fstat(fd, &info) == 0;
    close(fd);
    static constexpr char kMagic[] = "SQLite format 3";
    if (got != static_cast<ssize_t>(sizeof header) || !stated || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return false;  // not an SQLite file: the engine says so
    auto word = [&](int at) {
        return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 |
               std::uint32_t{header[at + 2]} << 8 | std::uint32_t{header[at + 3]};
    };
    const std::uint32_t sizeField = std::uint32_t{header[16]} << 8 | header[17];
    const std::uint64_t pageSize = sizeField == 1 ? 65536 : sizeField;
    // The page count is only valid while the number of the version that
    // wrote it matches the change counter.
    if (word(92) != word(24) || pageSize < 512) return false;
    return std::uint64_t{word(28)} * pageSize > static_cast<std::uint64_t>(info.st_size);
}

// Gives the made store the store's name unless a file already has it (made
// by another copy of the program meanwhile): a hard link never replaces,
// and where the file system has none, a rename that is told not to.
bool PutFreshInPlace(const std::string& fresh, const std::string& path) {
    if (link(fresh.c_str(), path.c_str()) == 0 || errno == EEXIST) return true;
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK) return false;
    return renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0 ||
           errno == EEXIST;
}

// Makes a fresh store under a name of its own, holding what still reads of
// the damaged store at salvageFrom (null: nothing), and puts it in place;
// beforePlacing runs just before (the damaged file is moved aside there). A
// crash while it is made never leaves a half-made store behind, and two
// copies of the program starting together end with one store between them.
bool MakeFreshStore(const std::string& path, const std::string* salvageFrom, std::int32_t& keptSongs,
                    const std::function<bool()>& beforePlacing) {
    keptSongs = 0;
    const std::string temporary = OwnedName(path, kFreshKind);
    if (!DeleteStoreFiles(temporary)) return false;
    bool made = false;
    {
        SqliteDb fresh;
        made = fresh.Open(temporary, true) == SQLITE_OK && ConfigureConnection(fresh) && UpgradeStore(fresh) &&
               (salvageFrom == nullptr || SalvageStore(*salvageFrom, fresh, keptSongs));
        // Closing copies the log into the file and removes it.
    }
    // Each failing step has left its reason in the last error.
    made = made && SyncFile(temporary) && (!beforePlacing || beforePlacing());
    if (made && !PutFreshInPlace(temporary, path)) {
        SetLastErrorFromErrno(errno);
        made = false;
    }
    const std::uint32_t reason = GetLastError();
    DeleteStoreFiles(temporary);
    SetLastError(reason);
    if (made) SyncFolder(FolderOf(path));
    return made;
}

bool MakeEmptyStore(const std::string& path) {
    std::int32_t none = 0;
    return MakeFreshStore(path, nullptr, none, {});
}

bool MoveAsideAndLog(const std::string& path, const char* why, const char* reason) {
    std::string aside;
    if (!MoveStoreAside(path, why, aside)) {
        LogFmt("SVTENG_CSongvault::Initialize - %s %s; moving it aside failed", reason, path.c_str());
        return false;
    }
    LogFmt("SVTENG_CSongvault::Initialize - %s %s; moved aside to %s", reason, path.c_str(), aside.c_str());
    return true;
}

// Opens the file that is there and says what it is.
StoreVerdict OpenAndInspect(SqliteDb& db, const std::string& path, StoreCheck check) {
    if (HeaderOutrunsFile(path)) return StoreVerdict::kDamaged;
    if (db.Open(path, false) != SQLITE_OK) return StoreVerdict::kUnreadable;
    return InspectStore(db, check);
}

bool MakeUsable(SqliteDb& db) { return ConfigureConnection(db) && UpgradeStore(db); }

}  // namespace

bool OpenStore(SqliteDb& db, const std::string& path, bool knownDamaged, TStoreOpening& opening) {
    opening = TStoreOpening{};
    // A fresh store that a crash of an older version left half-made is of
    // no use to anyone.
    DeleteStoreFiles(path + ".new");
    DeleteAbandonedFreshStores(path);
    if (!knownDamaged && FileSize(path) <= 0) {
        // A log or journal without its store's file belongs to a store that
        // is gone; the engine would apply it to the new one. The store's
        // file is looked for again, as another copy of the program may have
        // just made it and be writing its log.
        if (CompanionsHoldData(path) && FileSize(path) <= 0) {
            if (!MoveAsideAndLog(path, "stale", "Companion files without their library")) return false;
            opening.damaged = true;
        }
        // An empty file is opened as it is: the engine reads it as a store
        // with no tables, and the upgrade below makes them in one
        // transaction. Only a missing file is made afresh.
        if (FileSize(path) < 0 && !MakeEmptyStore(path)) return false;
    }

    // Every page is read only when the last run may have left the file half
    // written; otherwise the header and the schema vouch for it, which
    // costs a few pages however large the store.
    std::vector<std::string> endedMarks;
    const bool unclean = !knownDamaged && EndedUnclean(path, endedMarks);
    if (unclean) LogFmt("SVTENG_CSongvault::Initialize - %s was not closed by its last run; checking all of it", path.c_str());
    auto opened = [&] {
        for (const std::string& ended : endedMarks) RemoveOpenMark(ended);
        opening.mark = PlaceOpenMark(path);
        return true;
    };

    const StoreVerdict verdict =
        knownDamaged ? StoreVerdict::kDamaged : OpenAndInspect(db, path, unclean ? StoreCheck::kFull : StoreCheck::kCheap);
    switch (verdict) {
    case StoreVerdict::kCurrent:
    case StoreVerdict::kOlder:
        if (MakeUsable(db)) {
            if (unclean) NoteFullCheck(path);
            return opened();
        }
        db.Close(true);
        return false;
    case StoreVerdict::kNewer:
        LogFmt("SVTENG_CSongvault::Initialize - %s was written by a newer version; left as it is", path.c_str());
        db.Close(true);
        SetLastError(SONGVAULT_ERR_NEWER_VERSION);
        return false;
    case StoreVerdict::kUnreadable:
        db.Close(true);
        return false;
    case StoreVerdict::kForeign:
    case StoreVerdict::kDamaged:
        break;
    }

    db.Close(true);
    // A store of ours gives what still reads of it to the one that takes
    // its place; another program's file is only set aside.
    const std::string* salvageFrom = verdict == StoreVerdict::kDamaged ? &path : nullptr;
    const auto moveAside = [&] { return MoveAsideAndLog(path, "damaged", "Damaged or foreign library"); };
    if (!MakeFreshStore(path, salvageFrom, opening.keptSongs, moveAside)) return false;
    opening.damaged = true;
    if (OpenAndInspect(db, path, StoreCheck::kCheap) == StoreVerdict::kCurrent && MakeUsable(db)) {
        // Made just now from rows that read: as good as checked.
        NoteFullCheck(path);
        return opened();
    }
    db.Close(true);
    return false;
}

}  // namespace songvault
