#pragma once
// The program's genre table: the names of the genre numbers 0 to 125 that
// every page and dialog shows and reads back, and the number 255 for none.
// Names are at most 31 bytes, so each fits a 32-byte row.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kGenreTableCount = 126;
inline constexpr std::int32_t kNoGenre = 255;
// The bytes of one row, terminator included.
inline constexpr std::size_t kGenreNameBytes = 32;

// The name of genre index, or nullptr outside 0..125 (255 included).
const char* GenreTableName(int index);

// The index of the first name exactly equal to name, or kNoGenre.
std::int32_t GenreTableIndex(std::string_view name);

// The index of the first name equal to name without regard to ASCII case,
// or kNoGenre.
std::int32_t GenreTableIndexNoCase(std::string_view name);

// A genre text matched without regard to case: its number and the text in
// the table's spelling; kNoGenre and the text as it was when no name matches.
struct TGenreMatch {
    std::int32_t index = kNoGenre;
    std::string name;
};
TGenreMatch MatchGenreNoCase(std::string_view name);

// The text a song file's tag takes for a genre number: the table's name
// (0-125), the sound engine's name of the ID3 genre list (126-147), "(n)"
// for another number below 255; empty for none (255).
std::string GenreTextOfNumber(int number);
// The genre number of a text: a name of the table or of the engine's list
// past it, exactly as spelled there, or "(n)" below 255; else kNoGenre.
std::int32_t GenreNumberOfText(std::string_view text);

// A genre as a box of a tag dialog gives it, trimmed: a name of the table
// matched without regard to case gives its number and the table's spelling;
// else a name of the engine's list past the table or "(n)" (as
// GenreNumberOfText reads them) gives its number and GenreTextOfNumber's
// text for it; any other
// text is a genre of the user's own (kNoGenre with the text, which song
// files take as their genre text). An empty box is no genre (kNoGenre, "").
// No name becomes "no genre" on its way to a file.
TGenreMatch ReadGenreBox(std::string_view text);
