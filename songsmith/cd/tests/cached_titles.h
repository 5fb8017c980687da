#pragma once
// The track titles the local title cache holds for a disc, for tests that
// check what a lookup or a hand entry filed.

#include <cstdint>
#include <string>
#include <vector>

#include "titlefetch/titlefetch.h"
#include "utilities/com_string.h"

namespace cdtest {

// Empty when the cache holds no entry for the disc.
inline std::vector<std::string> CachedTitles(TITLEFETCH_CTitlefetch& titlefetch, std::uint32_t discId) {
    std::vector<std::string> titles;
    INI_TEntry* entry = titlefetch.GetCDPlayerINIEntry(discId);
    if (entry == nullptr) return titles;
    for (const CCOMString* title : entry->trackTitles) titles.emplace_back(title->GetString());
    titlefetch.DeallocINIEntry(entry);
    return titles;
}

}  // namespace cdtest
