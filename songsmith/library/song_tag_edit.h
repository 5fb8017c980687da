#pragma once
// The fields of a song's tag that one edit writes into the song file, each
// at the full length the user gave it (the song store keeps 63-byte copies;
// the file keeps what the user typed). A field without a value is not
// written: the file keeps what it holds. An empty text takes the field out
// of the file.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct TWaveTagsHeld;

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

    // A WAV file's two tags apart, as an edit found them (set only in the
    // values an edit hands back for its undo): writing this back gives the
    // INFO list and the "id3 " chunk each what it held. Unset, both take
    // the fields above.
    std::shared_ptr<const TWaveTagsHeld> wave;

    bool Empty() const { return !title && !artist && !album && !comment && !year && !genre && !wave; }
};

// What a WAV file's tags held for the fields an edit named. An empty text
// stands for a field the tag did not hold (writing it back takes the item
// or frame out again); the list's own absence is a state of its own, so the
// undo of an edit that added the list takes the whole list away.
struct TWaveTagsHeld {
    TSongTagEdit info;
    bool infoListAbsent = false;
    TSongTagEdit id3;
};

// A text frame of ID3 v2.4 may hold several values: a text read from one
// holds them separated by '\0', and writing it back makes them values again.
inline constexpr char kTagValueSeparator = '\0';

// The year a tag's year text begins with ("2002", "2002-05-17"), else 0.
int TagYearNumber(std::string_view text);
// A year written where a tag holds held: "2003" over the date "2002-05-17"
// keeps the month and day ("2003-05-17"); any other text is taken whole.
std::string YearWrittenOver(const std::string& year, const std::string& held);
