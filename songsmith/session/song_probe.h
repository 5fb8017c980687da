#pragma once
// How the session reads a song file's information (its tags, format, length
// and size): CSongEntry::LoadFromFile, unless a test puts another reader in
// its place, for instance one that holds a read at a gate to stand for a
// song on a disk that stalls. Reads run on whichever thread asks (the song
// information reader's, the track loader's, the main thread's).

#include <cstdint>
#include <functional>

class CSongEntry;

using TSongProbe = std::function<std::uint32_t(const char* path, CSongEntry& entry)>;

// Puts probe in place of the reader (an empty one: LoadFromFile again) and
// returns the one before, so a test can put it back.
TSongProbe SetSongProbe(TSongProbe probe);

// Reads the song at path into entry through the reader; the entry's loaded
// flag.
std::uint32_t ProbeSong(const char* path, CSongEntry& entry);
