#pragma once
// INFO lists with their album in "IPRD", "IALB", both or neither, and the
// album every reader of the list must take from each: shared by the engine's
// tests and the library import probe's, so that both read one album.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wavealbum {

struct TAlbumCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> items;  // id, text
    const char* album;
};

inline std::string Le32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// The sub-chunks of the list (after its type), each padded to an even size
// as other programs write them.
inline std::string InfoItems(const TAlbumCase& c) {
    std::string bytes;
    for (const auto& [id, text] : c.items) {
        std::string data = text + '\0';
        if (data.size() % 2 != 0) data += '\0';
        bytes += id + Le32(static_cast<std::uint32_t>(data.size())) + data;
    }
    return bytes;
}

inline const std::vector<TAlbumCase>& Cases() {
    static const std::vector<TAlbumCase> cases = {
        {"IPRD alone, as other programs write it", {{"INAM", "Song"}, {"IPRD", "Product"}}, "Product"},
        {"IALB alone, as older versions wrote it", {{"IALB", "Album"}, {"INAM", "Song"}}, "Album"},
        {"both, IALB first", {{"IALB", "Album"}, {"IPRD", "Product"}}, "Album"},
        {"both, IPRD first", {{"IPRD", "Product"}, {"IALB", "Album"}}, "Product"},
        {"the first one empty", {{"IPRD", ""}, {"IALB", "Album"}}, "Album"},
        {"neither", {{"INAM", "Song"}}, ""},
    };
    return cases;
}

}  // namespace wavealbum
