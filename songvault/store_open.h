#pragma once
// Opening the store's file at start-up, with the checks that keep a damaged
// or foreign file from being used or overwritten.

#include <cstdint>
#include <string>

#include "songvault/sqlite_db.h"

namespace songvault {

// What an open found and left.
struct TStoreOpening {
    // A damaged or foreign file (or companions without their store) was
    // moved aside and a fresh store took its place.
    bool damaged = false;
    // The songs carried from the damaged file into the fresh store.
    std::int32_t keptSongs = 0;
    // This open's mark (songvault/open_mark.h), which a clean close removes.
    std::string mark;
};

// Opens the store at path, ready for use, making a fresh one when there is
// none. A file that is not a store of ours, whose header or schema is not
// as made, or (when the last run ended without closing it) fails its
// consistency check, and companions left without their store's file, are
// moved aside (and logged) before a fresh store takes their place, holding
// every row of a damaged store of ours that still reads. A store of a newer
// format, or one that cannot be read, makes it fail with the file left as
// it was. knownDamaged (damage met while the store was in use, which closed
// it as it was) skips the checks and takes the damaged file's way at once.
bool OpenStore(SqliteDb& db, const std::string& path, bool knownDamaged, TStoreOpening& opening);

}  // namespace songvault
