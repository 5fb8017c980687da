#include "songsmith/library/asf_tag_header.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <string_view>

namespace {

// A GUID as it lies in the file (its first three fields little-endian).
using TGuidBytes = std::array<unsigned char, 16>;

// The lists of attributes TagLib reads entry by entry after a 16-bit count,
// with the smallest size one entry takes: the extended content description
// (name length, type, value length: 6 bytes), the metadata and the metadata
// library objects (language, stream, name length, type, data length: 12).
struct TCountedList {
    TGuidBytes guid;
    std::uint64_t smallestEntry;
};
constexpr std::array<TCountedList, 3> kCountedLists = {{
    {{0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11, 0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50}, 6},
    {{0xEA, 0xCB, 0xF8, 0xC5, 0xAF, 0x5B, 0x77, 0x48, 0x84, 0x67, 0xAA, 0x8C, 0x44, 0xFA, 0x4C, 0xCA}, 12},
    {{0x94, 0x1C, 0x23, 0x44, 0x98, 0x94, 0xD1, 0x49, 0xA1, 0x41, 0x1D, 0x13, 0x4E, 0x45, 0x70, 0x54}, 12},
}};

// An object's GUID and 64-bit size, then (for the lists) the count.
constexpr std::size_t kObjectHeaderBytes = 24;
// The header object's own: GUID, size, object count, two reserved bytes.
constexpr std::size_t kHeaderObjectBytes = 30;
// Larger headers (cover pictures of many megabytes) are not edited.
constexpr std::uint64_t kHeaderLimit = 64ull << 20;

std::string_view View(const TGuidBytes& guid) {
    return {reinterpret_cast<const char*>(guid.data()), guid.size()};
}

std::uint64_t LoadLe(std::string_view bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

}  // namespace

bool AsfAttributeCountsFit(const std::string& header) {
    const std::string_view bytes(header);
    // Every place a list's GUID lies is looked at, not only where a walk by
    // the objects' sizes would go: TagLib goes on from where a list's
    // entries ended, which a damaged size does not decide.
    for (const TCountedList& list : kCountedLists) {
        for (std::size_t at = bytes.find(View(list.guid)); at != std::string_view::npos;
             at = bytes.find(View(list.guid), at + 1)) {
            const std::size_t countAt = at + kObjectHeaderBytes;
            if (countAt + 2 > bytes.size()) return false;
            const std::uint64_t count = LoadLe(bytes, countAt, 2);
            if (count * list.smallestEntry > bytes.size() - countAt - 2) return false;
        }
    }
    return true;
}

std::optional<std::string> ReadAsfTagHeader(const char* path) {
    if (path == nullptr) return std::nullopt;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return std::nullopt;
    const auto fileSize = static_cast<std::uint64_t>(file.tellg());
    std::string header(kHeaderObjectBytes, '\0');
    if (fileSize < header.size() || !file.seekg(0) || !file.read(header.data(), static_cast<std::streamsize>(header.size())))
        return std::nullopt;
    if (std::string_view(header).substr(0, 16) != View(kAsfHeaderGuid)) return std::nullopt;
    // The stated size against the bytes present.
    const std::uint64_t size = std::min(LoadLe(header, 16, 8), fileSize);
    if (size < kHeaderObjectBytes || size > kHeaderLimit) return std::nullopt;
    header.resize(static_cast<std::size_t>(size));
    if (!file.read(header.data() + kHeaderObjectBytes, static_cast<std::streamsize>(size - kHeaderObjectBytes)))
        return std::nullopt;
    if (!AsfAttributeCountsFit(header)) return std::nullopt;
    return header;
}
