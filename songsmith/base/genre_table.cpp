/*
 * Maps genre numbers to names and back. The fixed table answers exact and ASCII case-blind lookups
 * with a linear scan that keeps the first hit. Past the table, numbers and texts go to the sound
 * engine's ID3 list. Any other number below kNoGenre travels as the text "(n)". ReadGenreBox
 * chains these for text typed by the user: a case-blind table name first, then GenreNumberOfText.
 */
#include "songsmith/base/genre_table.h"

#include <array>
#include <cstddef>
#include <string>

#include "platform/ascii_case.h"
#include "songsmith/base/tag_fields.h"
#include "tonecore/tags/id3_genres.h"

namespace {

// The ID3 v1 genre list (numbers 0-79) with the extensions players added up
// to 125, as the program shows them.
constexpr std::array<const char*, kGenreTableCount> kGenreNames = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop",
    "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game",
    "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative",
    "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial",
    "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40",
    "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave",
    "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical",
    "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob",
    "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock",
    "Psychedelic Rock", "Symphonic Rock",
    // Spelled as every other tagger spells it, so genre texts they wrote match.
    "Slow Rock",
    "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera",
    "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam",
    "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet",
    "Punk Rock", "Drum Solo", "Acapella", "Euro-House", "Dance Hall",
};

// Scans in table order and returns the first index that equal accepts, so the lowest matching
// number wins.
template <typename Equal>
std::int32_t FirstMatch(std::string_view name, Equal equal) {
    for (std::size_t i = 0; i < kGenreNames.size(); ++i) {
        if (equal(kGenreNames[i], name)) return static_cast<std::int32_t>(i);
    }
    return kNoGenre;
}

}  // namespace

const char* GenreTableName(int index) {
    // 255 and negative numbers fall here too, so kNoGenre has no name.
    if (index < 0 || index >= kGenreTableCount) return nullptr;
    return kGenreNames[static_cast<std::size_t>(index)];
}

std::int32_t GenreTableIndex(std::string_view name) {
    return FirstMatch(name, [](std::string_view a, std::string_view b) { return a == b; });
}

std::int32_t GenreTableIndexNoCase(std::string_view name) {
    return FirstMatch(name, [](std::string_view a, std::string_view b) { return AsciiEqualNoCase(a, b); });
}

TGenreMatch MatchGenreNoCase(std::string_view name) {
    TGenreMatch match;
    match.index = GenreTableIndexNoCase(name);
    const char* spelled = GenreTableName(match.index);
    // Example: "rock" gives 17 and "Rock"; "my mix" gives kNoGenre and "my mix" unchanged.
    match.name = spelled ? std::string(spelled) : std::string(name);
    return match;
}

std::string GenreTextOfNumber(int number) {
    if (const char* name = GenreTableName(number)) return name;
    if (number >= kGenreTableCount && number < kId3GenreCount) return Id3GenreName(number);
    // Reached only for numbers past both the table and the engine's list; negatives, 255 and
    // higher fall through to the empty text.
    if (number >= 0 && number < kNoGenre) return "(" + std::to_string(number) + ")";
    return {};
}

std::int32_t GenreNumberOfText(std::string_view text) {
    if (const std::int32_t index = GenreTableIndex(text); index != kNoGenre) return index;
    // Engine names are compared exactly, as the table's names are above.
    for (int index = kGenreTableCount; index < kId3GenreCount; ++index)
        if (Id3GenreName(index) == text) return index;
    // "(n)": one to three digits.
    if (text.size() >= 3 && text.size() <= 5 && text.front() == '(' && text.back() == ')') {
        // Example: "(17)" and "(017)" give 17, while "(1a)" stops at the letter with kNoGenre.
        int number = 0;
        for (const char c : text.substr(1, text.size() - 2)) {
            if (c < '0' || c > '9') return kNoGenre;
            number = number * 10 + (c - '0');
        }
        // Three digits may reach 999, so "(300)" and "(255)" end as kNoGenre.
        if (number < kNoGenre) return number;
    }
    return kNoGenre;
}

TGenreMatch ReadGenreBox(std::string_view text) {
    const std::string_view trimmed = TrimBlanks(text);
    TGenreMatch match = MatchGenreNoCase(trimmed);
    if (match.index != kNoGenre) return match;
    // Only reached when no table name matched case-blind: "(3)" gives 3 with the name "Dance",
    // while text that matches nothing keeps its trimmed spelling from MatchGenreNoCase.
    match.index = GenreNumberOfText(trimmed);
    if (match.index != kNoGenre) match.name = GenreTextOfNumber(match.index);
    return match;
}
