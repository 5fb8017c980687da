/*
 * Converts a song record's genre, year and track to and from the texts that file tags store. A
 * genre number with a name is kept as the text "(n)", taken either from a "(n)" text or from a
 * name in the ID3 genre list. Years outside 1000 to 3000 and tracks outside 1 to 99 are written as
 * nothing.
 */
#include "tonecore/tags/song_text_fields.h"

#include <cstdio>
#include <cstring>

#include "tonecore/tags/id3_genres.h"
#include "tonecore/tags/id3v1.h"
#include "tonecore/tags/music_info.h"
#include "tonecore/engine/tonecore_strings.h"
#include "utilities/text_copy.h"

void PutGenreText(TMusicInfo& info) {
    // Only a genre number in range is rewritten; a negative or out-of-range one leaves the genre
    // text as it is.
    if (info.genreIndex < 0 || info.genreIndex >= kNoGenreIndex) return;
    CId3Tag tag;
    tag.setGenreIndex(info.genreIndex);
    char name[256];
    tag.genreString(name, 1);
    char unsupported[256];
    ToneCoreLoadString("ID3_not_supported", unsupported, sizeof unsupported);
    // A name that differs from the engine's "not supported" text means the genre has a name, so it
    // is written as "(n)"; otherwise that text itself is stored.
    if (std::strcmp(name, unsupported) != 0) {
        std::snprintf(info.genre, sizeof info.genre, "(%d)", static_cast<int>(info.genreIndex));
    } else {
        std::snprintf(info.genre, sizeof info.genre, "%s", name);
    }
}

std::string GenreNameText(const TMusicInfo& info) {
    if (info.genreIndex >= 0 && info.genreIndex < kId3GenreCount) return Id3GenreName(info.genreIndex);
    return std::string(info.genre, strnlen(info.genre, sizeof info.genre));
}

void SetGenreFromText(std::string_view text, TMusicInfo& info) {
    const std::size_t close = text.find(')');
    // Only "(" digits ")" ending the text qualifies: a close of 2 to 4 allows 1 to 3 digits, so
    // "(17)" gives close 3 and digits "17", and stoi cannot overflow.
    if (text.size() >= 3 && text.front() == '(' && close == text.size() - 1 && close >= 2 && close <= 4) {
        const std::string_view digits = text.substr(1, close - 1);
        bool allDigits = true;
        for (char c : digits) allDigits = allDigits && c >= '0' && c <= '9';
        const long number = allDigits ? std::stoi(std::string(digits)) : kNoGenreIndex;
        if (allDigits && number < kNoGenreIndex) {
            // The text stays "(n)" whatever the keyed text file calls the
            // genre: the record's genre text is what tags are written from.
            info.genreIndex = static_cast<std::int32_t>(number);
            std::snprintf(info.genre, sizeof info.genre, "(%d)", static_cast<int>(info.genreIndex));
            return;
        }
    }
    // Other text is kept as given, and a name found in the genre list then sets the number and
    // turns the text into "(n)".
    textcopy::CopyTextCut(text, info.genre, sizeof info.genre);
    const std::int32_t index = Id3GenreIndexOf(text);
    if (index < kNoGenreIndex) {
        info.genreIndex = index;
        std::snprintf(info.genre, sizeof info.genre, "(%d)", static_cast<int>(info.genreIndex));
    }
}

long LeadingTextNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    long value = 0;
    // The 9-digit cap keeps the value below one billion; "  12ab" gives 12, and text without
    // leading digits gives 0.
    for (int digits = 0; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 9; ++at, ++digits) {
        value = value * 10 + (text[at] - '0');
    }
    return value;
}

std::int32_t YearFromText(std::string_view text) {
    const std::size_t at = text.find_first_not_of(" \t");
    // " 2004-05-03" skips the blank and reads "2004"; fewer than four characters after the blanks
    // give 0.
    if (at == std::string_view::npos || text.size() - at < 4) return 0;
    // Four characters that are not all digits read as a number below 1000.
    const long year = LeadingTextNumber(text.substr(at, 4));
    return year >= 1000 && year <= 3000 ? static_cast<std::int32_t>(year) : 0;
}

std::string YearText(const TMusicInfo& info) {
    return info.year >= 1000 && info.year <= 3000 ? std::to_string(info.year) : std::string();
}

std::string TrackText(const TMusicInfo& info) {
    // Track 3 of 12 gives "3/12", track 3 with count 0 gives "3", and track 0 gives nothing.
    if (info.trackNumber < 1 || info.trackNumber > 99) return {};
    std::string text = std::to_string(info.trackNumber);
    if (info.trackCount >= 1 && info.trackCount <= 99) text += "/" + std::to_string(info.trackCount);
    return text;
}
