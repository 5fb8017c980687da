#include "tonecore/mpeg/layer3_encoder_gap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A tag from its name: flags, then the fields they announce (frame count
// 1000, byte count, table of contents, quality), then a LAME extension from
// `writer` with delay 0x123 and padding 0x456.
std::vector<std::uint8_t> Tag(const char* name, std::uint32_t flags, const char* writer) {
    std::vector<std::uint8_t> bytes(name, name + 4);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(flags >> shift));
    if (flags & 1) bytes.insert(bytes.end(), {0x00, 0x00, 0x03, 0xE8});
    if (flags & 2) bytes.insert(bytes.end(), 4, 0xAA);
    if (flags & 4) bytes.insert(bytes.end(), 100, 0xBB);
    if (flags & 8) bytes.insert(bytes.end(), 4, 0xCC);
    std::vector<std::uint8_t> extension(36, 0xEE);
    std::memcpy(extension.data(), writer, 4);
    extension[21] = 0x12;
    extension[22] = 0x34;
    extension[23] = 0x56;
    bytes.insert(bytes.end(), extension.begin(), extension.end());
    return bytes;
}

}  // namespace

// The delay and padding are found behind whichever fields the flags
// announce; a tag without a frame count, another writer's extension, a
// "Lame" tag name or bytes that end before the delay give no gap.
TEST(MpegEncoderGap, DelayAndPaddingBehindTheAnnouncedFields) {
    struct TCase {
        const char* name;
        std::uint32_t flags;
        const char* writer;
        std::size_t keep;  // bytes kept of the tag (0: all)
        bool found;
    } const cases[] = {
        {"Info", 1, "LAME", 0, true},       {"Xing", 15, "LAME", 0, true},  {"Xing", 5, "Lavf", 0, true},
        {"Info", 9, "Lavc", 0, true},       {"Info", 14, "LAME", 0, false}, {"Xing", 15, "GOGO", 0, false},
        {"Lame", 15, "LAME", 0, false},     {"Info", 15, "LAME", 12 + 108 + 23, false},
        {"Info", 15, "LAME", 12 + 108 + 24, true}, {"Info", 1, "LAME", 7, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags) + " " + c.writer);
        std::vector<std::uint8_t> tag = Tag(c.name, c.flags, c.writer);
        if (c.keep != 0) tag.resize(c.keep);
        TMpegEncoderGap gap;
        gap.delay = 7;
        ASSERT_EQ(ReadMpegEncoderGap(tag, gap), c.found);
        EXPECT_EQ(gap.frames, c.found ? 1000u : 0u);
        EXPECT_EQ(gap.delay, c.found ? 0x123u : 0u);
        EXPECT_EQ(gap.padding, c.found ? 0x456u : 0u);
    }
}
