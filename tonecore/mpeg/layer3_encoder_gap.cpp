#include "tonecore/mpeg/layer3_encoder_gap.h"

#include <cstring>

#include "tonecore/mpeg/byte_order.h"

namespace {

// Xing/Info flags: which of the optional fields follow the flags word.
constexpr std::uint32_t kFlagFrames = 1;
constexpr std::uint32_t kFlagBytes = 2;
constexpr std::uint32_t kFlagToc = 4;
constexpr std::uint32_t kFlagQuality = 8;
// In the LAME extension: the encoder text's first four bytes, and the three
// bytes of delay and padding 21 bytes after its start.
constexpr std::size_t kGapAt = 21;

bool IsGapWriter(const std::uint8_t* text) {
    return std::memcmp(text, "LAME", 4) == 0 || std::memcmp(text, "Lavf", 4) == 0 ||
           std::memcmp(text, "Lavc", 4) == 0;
}

}  // namespace

bool ReadMpegEncoderGap(std::span<const std::uint8_t> tag, TMpegEncoderGap& gap) {
    gap = TMpegEncoderGap{};
    if (tag.size() < 8) return false;
    if (std::memcmp(tag.data(), "Xing", 4) != 0 && std::memcmp(tag.data(), "Info", 4) != 0) return false;
    const std::uint32_t flags = MpegBigEndian32(tag.data() + 4);
    if ((flags & kFlagFrames) == 0 || tag.size() < 12) return false;
    const std::uint32_t frames = MpegBigEndian32(tag.data() + 8);
    std::size_t extension = 12;
    if (flags & kFlagBytes) extension += 4;
    if (flags & kFlagToc) extension += 100;
    if (flags & kFlagQuality) extension += 4;
    if (tag.size() < extension + kGapAt + 3 || !IsGapWriter(tag.data() + extension)) return false;
    const std::uint8_t* bytes = tag.data() + extension + kGapAt;
    gap.frames = frames;
    gap.delay = (std::uint32_t{bytes[0]} << 4) | (bytes[1] >> 4);
    gap.padding = ((std::uint32_t{bytes[1]} & 0x0F) << 8) | bytes[2];
    return true;
}
