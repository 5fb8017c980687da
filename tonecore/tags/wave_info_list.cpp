#include "tonecore/tags/wave_info_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "filekit/riff.h"
#include "filekit/riff_format.h"
#include "tonecore/tags/id3v1.h"
#include "tonecore/tags/music_info.h"
#include "tonecore/tags/song_text_fields.h"
#include "tonecore/tags/wave_album.h"
#include "tonecore/engine/tonecore_strings.h"

namespace {

constexpr std::int64_t kFailed = -1;

// A text chunk holds the text, its terminator and zeros up to an even
// length rounded from the text, plus two: "abc" takes 6 bytes.
std::size_t TextChunkBytes(std::size_t length) { return (length + 1) / 2 * 2 + 2; }

// Writes one text chunk; the bytes it adds to the list, or -1.
std::int64_t WriteTextChunk(CRIFF& riff, std::uint32_t id, std::string_view text) {
    std::vector<char> data(TextChunkBytes(text.size()), '\0');
    std::copy(text.begin(), text.end(), data.begin());
    if (riff.WriteSubChunk(id, data.data(), static_cast<std::int64_t>(data.size())) == 0) return kFailed;
    return static_cast<std::int64_t>(data.size()) + kRiffChunkHeaderBytes;
}

// The CD identifier: its 32-bit length, then exactly that many bytes (the
// writer pads an odd count). The bytes it adds, or -1.
std::int64_t WriteCdIdentifier(CRIFF& riff, const TMusicInfo& info) {
    const std::uint32_t length = std::min<std::uint32_t>(info.cdIdentifierLength, kCdIdentifierBytes);
    unsigned char word[4];
    StoreLe32(word, length);
    if (riff.StartWriteStream(FourCC("IMCD")) == 0 || riff.WriteStreamData(word, 4) != 4) return kFailed;
    if (length > 0 && riff.WriteStreamData(info.cdIdentifier, length) != static_cast<std::int64_t>(length)) {
        return kFailed;
    }
    if (riff.EndWriteStream() == 0) return kFailed;
    const std::int64_t data = 4 + static_cast<std::int64_t>(length);
    return data + (data & 1) + kRiffChunkHeaderBytes;
}

// The texts of the song, in the order readers expect; the bytes they add,
// or -1.
std::int64_t WriteSongTexts(CRIFF& riff, TMusicInfo& info, const TWholeTagTexts* whole) {
    PutGenreText(info);
    const std::string year = YearText(info);
    const std::string track = TrackText(info);
    const auto field = [](const char* text) { return std::string_view(text, strnlen(text, TMusicInfo::kTextChars)); };
    const auto text = [&](std::string TWholeTagTexts::*member, const char* recorded) {
        return WholeOrField(whole, member, field(recorded));
    };
    // A genre number the record holds is written as "(n)".
    const bool numbered = info.genreIndex >= 0 && info.genreIndex < kNoGenreIndex;
    const struct {
        std::uint32_t id;
        std::string_view text;
    } texts[] = {
        {FourCC("ICMT"), text(&TWholeTagTexts::comment, info.comment)},
        {FourCC("ICOP"), field(info.copyright)},
        {FourCC("IART"), text(&TWholeTagTexts::artist, info.artist)},
        {FourCC("IENG"), field(info.encodedBy)},
        {FourCC("INAM"), text(&TWholeTagTexts::title, info.title)},
        {FourCC("IGNR"), numbered ? field(info.genre) : text(&TWholeTagTexts::genre, info.genre)},
        {FourCC("ICRD"), year},
        {WaveAlbumIdOf({}) /* a new list's */, text(&TWholeTagTexts::album, info.album)},
        {FourCC("ITRK"), track},
    };
    std::int64_t total = 0;
    for (const auto& [id, value] : texts) {
        if (value.empty()) continue;
        const std::int64_t added = WriteTextChunk(riff, id, value);
        if (added < 0) return kFailed;
        total += added;
    }
    if (info.cdIdentifierLength != 0) {
        const std::int64_t added = WriteCdIdentifier(riff, info);
        if (added < 0) return kFailed;
        total += added;
    }
    return total;
}

}  // namespace

std::int64_t WriteWaveInfoList(CRIFF& riff, const char* software, int* done, TMusicInfo* info,
                               const TWholeTagTexts* whole) {
    const int headerWritten = riff.WriteListChunkHeader(FourCC("INFO"));
    if (done != nullptr) *done = headerWritten;
    if (headerWritten == 0) return 0;
    if (riff.Descend() == 0) return kFailed;
    std::int64_t total = 4;  // the list type
    if (info != nullptr && info->tagType != TAG_TYPE_NONE) {
        const std::int64_t added = WriteSongTexts(riff, *info, whole);
        if (added < 0) return kFailed;
        total += added;
    }
    const std::string_view tool = software != nullptr ? software : "";
    if (WriteTextChunk(riff, FourCC("ISFT"), tool) < 0) return kFailed;
    if (riff.Ascend() == 0) return kFailed;
    return total + static_cast<std::int64_t>(tool.size()) + 10;
}
