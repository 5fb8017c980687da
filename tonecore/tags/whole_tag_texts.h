#pragma once
// A song's texts at their whole length, given beside the song information
// record (music_info.h), whose fixed fields cut a text at 1023 bytes: a tag
// writer that takes them writes each one given in place of the record's
// field. An empty text stands for the record's own.

#include <string>
#include <string_view>

struct TWholeTagTexts {
    std::string title;
    std::string artist;
    std::string album;
    std::string comment;
    std::string genre;
};

// The whole text when there is one, else the record's field.
inline std::string_view WholeOrField(const TWholeTagTexts* whole, std::string TWholeTagTexts::*text,
                                     std::string_view field) {
    return whole != nullptr && !(whole->*text).empty() ? std::string_view(whole->*text) : field;
}
