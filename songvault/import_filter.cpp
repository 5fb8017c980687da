/*
 * Maps file names to import kinds and kinds to song formats, and reads each kind's minimum length
 * from its 4-bit field in the import flags. The folder helpers add a trailing slash, test coverage
 * through a CFolderSet, and resolve links with realpath.
 */
#include "songvault/import_filter.h"

#include <array>
#include <cstdlib>
#include <memory>

#include "platform/ascii_case.h"
#include "songvault/folder_set.h"
#include "songvault/import_types.h"

namespace songvault {

namespace {

struct TKindName {
    std::string_view extension;
    std::uint32_t kind;
};
// Each extension includes its dot, and all three MPEG extensions give the same kind.
constexpr std::array<TKindName, 5> kKindNames{{
    {".mp3", SVT_IMPORT_MP3},
    {".mp2", SVT_IMPORT_MP3},
    {".mp1", SVT_IMPORT_MP3},
    {".wav", SVT_IMPORT_WAV},
    {".wma", SVT_IMPORT_WMA},
}};

}  // namespace

std::uint32_t KindOfName(std::string_view name) {
    // The last dot is used, so "a.live.mp3" gives ".mp3"; a name without a dot is of no kind.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return 0;
    const std::string_view extension = name.substr(dot);
    for (const TKindName& entry : kKindNames)
        if (AsciiEqualNoCase(extension, entry.extension)) return entry.kind;
    return 0;
}

std::int16_t FormatOfKind(std::uint32_t kind) {
    switch (kind) {
        case SVT_IMPORT_MP3: return SVT_FORMAT_MP3;
        case SVT_IMPORT_WAV: return SVT_FORMAT_WAV;
        case SVT_IMPORT_WMA: return SVT_FORMAT_WMA;
        // Any value that is not one of the three single kind bits, including a combined mask, maps
        // to format 0.
        default: return 0;
    }
}

std::int32_t MinimumLengthMs(std::uint32_t flags, std::uint32_t kind) {
    // The import options offer these four choices; a larger index (from a
    // hand-edited setting) is read as the strictest of them.
    constexpr std::array<std::int32_t, 4> kMinimumMs{0, 15000, 30000, 60000};
    int shift = 0;
    switch (kind) {
        case SVT_IMPORT_MP3: shift = SVT_IMPORT_MIN_MP3_SHIFT; break;
        case SVT_IMPORT_WAV: shift = SVT_IMPORT_MIN_WAV_SHIFT; break;
        case SVT_IMPORT_WMA: shift = SVT_IMPORT_MIN_WMA_SHIFT; break;
        // A value that is not a single kind has no minimum.
        default: return 0;
    }
    // Example: flags 0x2000 for WAV (shift 12) give index 2, which is 30000 ms; index 9 is clamped
    // to 3, which is 60000 ms.
    const std::uint32_t index = (flags >> shift) & 0xF;
    return kMinimumMs[index < kMinimumMs.size() ? index : kMinimumMs.size() - 1];
}

std::string WithSlash(std::string_view folder) {
    std::string path(folder);
    // An empty folder becomes "/".
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

bool IsAtOrBelow(std::string_view folder, const MvList<TMvPath>* list) {
    // A new CFolderSet is built for every call.
    return CFolderSet(list).Covers(folder);
}

std::string RealFolder(const std::string& folder) {
    // realpath with a null buffer allocates the result, which std::free releases; on failure it
    // returns null, and the function returns an empty string.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(folder.c_str(), nullptr), &std::free);
    return real != nullptr ? WithSlash(real.get()) : std::string();
}

}  // namespace songvault
