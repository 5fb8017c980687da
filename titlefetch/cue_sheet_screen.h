#pragma once
// What a CUE sheet must be before libcdio's parser reads it: short text with
// no control bytes but tab and line ends, naming one data file with 1 to 99
// tracks numbered 1, 2, 3 and on, as the image drive writes its images.
// libcdio's parser is made for nothing else: a FILE line without a TRACK
// loses memory on every open, a sheet of more than 99 TRACK lines is written
// past its track table, and a first track numbered far from 1 is read from
// outside it.
//
// Header-only: platter (the image drive) and titlefetch (track times of an
// image) both screen their sheets with it, and platter does not link
// titlefetch.

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace cuesheet {

// CUE files larger than this are not image descriptions.
inline constexpr std::int64_t kMaxBytes = 64 * 1024;
// A disc holds at most 99 tracks (Red Book).
inline constexpr int kMaxTracks = 99;

enum class EScreen {
    kUsable,
    kMissing,     // no regular file of that name
    kWrongSize,   // empty, or too large for an image description
    kBinary,      // control bytes a text does not hold
    kWrongShape,  // not one FILE line with 1 to 99 TRACK lines
};

// A regular file's size, or -1.
inline std::int64_t RegularFileSize(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<std::int64_t>(info.st_size);
}

// The data file libcdio reads for a CUE file: the same name ending ".bin",
// whatever the sheet's FILE line names.
inline std::string DataFilePath(const std::string& cuePath) {
    const std::size_t slash = cuePath.rfind('/');
    const std::size_t dot = cuePath.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? cuePath.substr(0, dot) : cuePath) + ".bin";
}

// The word of a CUE line at or after from ("" when there is none); from
// moves past it.
inline std::string_view NextWord(std::string_view line, std::size_t& from) {
    const std::size_t start = line.find_first_not_of(" \t\r", from);
    if (start == std::string_view::npos) {
        from = line.size();
        return {};
    }
    const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
    from = end;
    return line.substr(start, end - start);
}

// The first word of a CUE line, upper-cased ("" for a blank line).
inline std::string Keyword(std::string_view line) {
    std::size_t from = 0;
    std::string word(NextWord(line, from));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

// The number of a TRACK line (its second word, of one to two digits), or -1.
inline int TrackNumber(std::string_view line) {
    std::size_t from = 0;
    NextWord(line, from);
    const std::string_view number = NextWord(line, from);
    if (number.empty() || number.size() > 2) return -1;
    int value = 0;
    for (const char c : number) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

inline bool IsText(std::string_view bytes) {
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\r' && b != '\n') return false;
    }
    return true;
}

inline bool HasImageShape(std::string_view bytes) {
    int files = 0;
    int tracks = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(at, end - at);
        const std::string keyword = Keyword(line);
        if (keyword == "FILE") {
            if (++files > 1) return false;
        } else if (keyword == "TRACK") {
            if (files == 0 || ++tracks > kMaxTracks || TrackNumber(line) != tracks) return false;
        }
        at = end + 1;
    }
    return files == 1 && tracks > 0;
}

// Screens the sheet at path; size gets the file's size (-1 when missing).
inline EScreen Screen(const std::string& path, std::int64_t& size) {
    size = RegularFileSize(path);
    if (size < 0) return EScreen::kMissing;
    if (size == 0 || size > kMaxBytes) return EScreen::kWrongSize;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that changed while it was read is not the one screened.
    if (static_cast<std::int64_t>(bytes.size()) != size) return EScreen::kWrongSize;
    if (!IsText(bytes)) return EScreen::kBinary;
    return HasImageShape(bytes) ? EScreen::kUsable : EScreen::kWrongShape;
}

}  // namespace cuesheet
