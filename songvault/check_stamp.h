#pragma once
// When the store's every page was last checked: a small file beside the
// store ("<store>.checked") holding the time in seconds, so the check that
// finds damage no read has met yet runs about once a day of use rather than
// at every start.

#include <cstdint>
#include <string>

namespace songvault {

// Records that the store at storePath passed a full check (or was just made
// from rows that read) now.
void NoteFullCheck(const std::string& storePath);

// Whether the last recorded full check is older than maxAgeSeconds, missing,
// unreadable, or later than now (the clock was set back).
bool FullCheckDue(const std::string& storePath, std::int64_t maxAgeSeconds);

}  // namespace songvault
