#include "songsmith/library/song_tag_rewrite.h"

#include <taglib/tfilestream.h>

#include <array>
#include <cstring>
#include <fstream>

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

}  // namespace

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
