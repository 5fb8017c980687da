#pragma once
// Carrying what still reads out of a damaged store: before the damaged file
// is set aside, every row of the record tables that the engine can still
// read goes into the fresh store that takes its place.

#include <cstdint>
#include <string>

#include "songvault/sqlite_db.h"

namespace songvault {

// Copies every readable song, artist, album and genre row of the store at
// damagedPath into fresh (a store of this format with no records), keeping
// their ids, in one transaction; a damaged stretch of a table is passed over
// and the rows after it are read on. The id counters are carried too, so an
// id the program still holds never names a newer record. keptSongs receives
// how many songs were carried. False when fresh could not be written (it is
// then left without records); a damaged file that yields nothing is no
// failure.
bool SalvageStore(const std::string& damagedPath, SqliteDb& fresh, std::int32_t& keptSongs);

}  // namespace songvault
