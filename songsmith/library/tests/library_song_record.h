#pragma once
// A song record for the library's tests: title, artist, album, genre and
// path, id -1 (to be added); the genres the tests use.

#include <cstring>
#include <string>

#include "songvault/records.h"

namespace libtest {

// Genres by their ID3 v1 numbers, and the number of none.
inline constexpr int kRock = 17;
inline constexpr int kJazz = 8;
inline constexpr int kNoGenre = 255;

inline TSVT_Song Song(const char* title, const char* artist, const char* album, int genre, const std::string& path,
                      int trash = 0) {
    TSVT_Song song{};
    song.id = -1;
    std::strncpy(song.title, title, sizeof song.title - 1);
    std::strncpy(song.artist, artist, sizeof song.artist - 1);
    std::strncpy(song.album, album, sizeof song.album - 1);
    std::strncpy(song.path, path.c_str(), sizeof song.path - 1);
    song.genre = static_cast<std::int16_t>(genre);
    song.trash = trash;
    return song;
}

// The library most tests start from, added through the fixture's
// Add(title, artist, album, genre), which gives the song's id: Ann/Hits:
// One, Two (Rock); Bob/Live: Three (Jazz); untagged Loose (Rock).
template <class T>
void AddStandardSongs(T& fixture) {
    fixture.one_ = fixture.Add("One", "Ann", "Hits", kRock);
    fixture.two_ = fixture.Add("Two", "Ann", "Hits", kRock);
    fixture.three_ = fixture.Add("Three", "Bob", "Live", kJazz);
    fixture.loose_ = fixture.Add("Loose", "", "", kRock);
}

}  // namespace libtest
