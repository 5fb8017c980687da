#include "songsmith/library/song_tag_rewrite.h"

#include <taglib/id3v2header.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfilestream.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "songsmith/library/mpeg_tag_edit.h"
#include "songsmith/library/song_file_replace.h"
#include "songsmith/library/song_tag_edit.h"
#include "songsmith/library/wave_tag_rewrite.h"
#include "songsmith/library/asf_tag_header.h"
#include "songsmith/library/wma_tag_rewrite.h"

namespace {

enum class ESongFormat { kWave, kWma, kMpeg };

ESongFormat FormatOf(const char* path) {
    std::array<char, 16> head{};
    std::ifstream file(path, std::ios::binary);
    file.read(head.data(), head.size());
    if (file.gcount() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WAVE", 4) == 0)
        return ESongFormat::kWave;
    if (file.gcount() == 16 && std::memcmp(head.data(), kAsfHeaderGuid.data(), head.size()) == 0)
        return ESongFormat::kWma;
    return ESongFormat::kMpeg;
}

bool RewriteMpegTag(const char* path, const TSongTagEdit& edit, TSongTagEdit* previous) {
    TSongTagEdit held;
    const bool written = ReplaceSongFile(path, [&](const std::string& temp, int fd) {
        if (!CopyFileInto(path, fd)) return false;
        // TagLib edits the copy in place; it is closed before the copy is
        // synced.
        TagLib::FileStream stream(temp.c_str());
        return !stream.readOnly() &&
               EditMpegTags(stream, EMpegTagScope::kSongFile, edit, &held) == EMpegTagEdit::kWritten;
    });
    if (written && previous != nullptr) *previous = held;
    return written;
}

// An MP3's texts: from a copy of an ID3 v2 tag at its start (the reader
// may drop a v2.3 extended header from what it is given), else from the
// file itself, which then begins with no tag to drop anything from.
std::optional<TSongTagEdit> ReadMpegTagTexts(const char* path, const TSongTagEdit& names) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, 10> head{};
    file.read(head.data(), head.size());
    if (file.gcount() == static_cast<std::streamsize>(head.size()) && std::memcmp(head.data(), "ID3", 3) == 0) {
        TagLib::ByteVector bytes(head.data(), static_cast<unsigned>(head.size()));
        const TagLib::ID3v2::Header header(bytes);
        // The tag's bytes as far as the file holds them (a stated size is
        // not allocated before the bytes are there).
        std::error_code error;
        const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
        if (error) return std::nullopt;
        const std::uintmax_t tagBytes = std::min<std::uintmax_t>(header.completeTagSize(), fileSize);
        if (tagBytes > head.size()) {
            TagLib::ByteVector rest(static_cast<unsigned>(tagBytes - head.size()), '\0');
            file.read(rest.data(), rest.size());
            rest.resize(static_cast<unsigned>(file.gcount()));
            bytes.append(rest);
        }
        TagLib::ByteVectorStream stream(bytes);
        return ReadMpegTags(stream, EMpegTagScope::kId3v2Only, names);
    }
    TagLib::FileStream stream(path, true);
    if (!stream.isOpen()) return std::nullopt;
    return ReadMpegTags(stream, EMpegTagScope::kSongFile, names);
}

}  // namespace

std::optional<TSongTagEdit> ReadSongTagTexts(const char* path) {
    if (path == nullptr) return std::nullopt;
    TSongTagEdit names;
    names.title = names.artist = names.album = names.comment = names.genre = std::string();
    switch (FormatOf(path)) {
        case ESongFormat::kWave: return ReadWaveTagTexts(path, names);
        case ESongFormat::kWma: return ReadWmaTagTexts(path, names);
        case ESongFormat::kMpeg: return ReadMpegTagTexts(path, names);
    }
    return std::nullopt;
}

bool RewriteSongTag(const char* path, const TSongTagEdit& edit, TSongTagEdit* previous) {
    if (path == nullptr) return false;
    if (edit.Empty()) {
        if (previous != nullptr) *previous = {};
        return true;
    }
    switch (FormatOf(path)) {
        case ESongFormat::kWave: return RewriteWaveTag(path, edit, previous);
        case ESongFormat::kWma: return RewriteWmaTag(path, edit, previous);
        case ESongFormat::kMpeg: return RewriteMpegTag(path, edit, previous);
    }
    return false;
}
