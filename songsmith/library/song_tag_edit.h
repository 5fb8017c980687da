#pragma once
// The fields of a song's tag that one edit writes into the song file, each
// at the full length the user gave it (the song store keeps 63-byte copies;
// the file keeps what the user typed). A field without a value is not
// written: the file keeps what it holds. An empty text takes the field out
// of the file.

#include <optional>
#include <string>
#include <string_view>

struct TSongTagEdit {
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<std::string> comment;
    // The year as the tag writes it: "2003", or a date that begins with it
    // (a value read back from a file, which an undo writes again).
    std::optional<std::string> year;
    // The genre as the tag writes it: a genre's name ("Rock"), "(n)" for a
    // number without one, or the user's own text.
    std::optional<std::string> genre;

    bool Empty() const { return !title && !artist && !album && !comment && !year && !genre; }
};

// A text frame of ID3 v2.4 may hold several values: a text read from one
// holds them separated by '\0', and writing it back makes them values again.
inline constexpr char kTagValueSeparator = '\0';

// The year a tag's year text begins with ("2002", "2002-05-17"), else 0.
int TagYearNumber(std::string_view text);
// A year written where a tag holds held: "2003" over the date "2002-05-17"
// keeps the month and day ("2003-05-17"); any other text is taken whole.
std::string YearWrittenOver(const std::string& year, const std::string& held);
