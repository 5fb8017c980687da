#pragma once
// The store's tables, how a file is recognised as a store of ours, and how
// an older store is brought up to date.

#include <cstdint>

#include "songvault/sqlite_db.h"

namespace songvault {

// Written into the file's header so that a store of ours can be told from
// any other SQLite file: the bytes "TPSV".
inline constexpr std::int64_t kApplicationId = 0x54505356;
// The format this library writes: the header's user version.
inline constexpr std::int64_t kSchemaVersion = 2;

// What an opened file turned out to be.
enum class StoreVerdict {
    kCurrent,     // a store of ours in this library's format
    kOlder,       // a store of ours in an older format (or an empty file)
    kNewer,       // a store of ours written by a newer library
    kForeign,     // an SQLite file that is not ours
    kDamaged,     // not an SQLite file, failing its consistency check, or
                  // holding tables other than its format's
    kUnreadable,  // could not be read (the reason is in the last error)
};

// How much of the file InspectStore reads.
enum class StoreCheck {
    kCheap,  // the header and the schema: a few pages, whatever the size
    kFull,   // also the consistency check of every page (after an unclean end)
};

// Looks at the open file without changing it: its header, its tables
// against those its format's upgrade steps make, and with kFull a
// consistency check of the whole file.
StoreVerdict InspectStore(SqliteDb& db, StoreCheck check);

// The engine's check of every page (quick_check): ok tells whether it found
// the file sound. The result is the engine's code (a check that could not
// run to its end).
int CheckEveryPage(SqliteDb& db, bool& ok);

// Sets the connection up for use: write-ahead log, FULL synchronisation
// (every commit is on the disk when it returns).
bool ConfigureConnection(SqliteDb& db);

// Brings the store's tables from its present format to kSchemaVersion in one
// transaction; nothing changes when a step fails.
bool UpgradeStore(SqliteDb& db);

}  // namespace songvault
