#include "songvault/folder_set.h"

#include <algorithm>
#include <utility>

#include "songvault/import_filter.h"
#include "songvault/record_text.h"

namespace songvault {

CFolderSet::CFolderSet(std::vector<std::string> folders) : folders_(std::move(folders)) {
    std::erase_if(folders_, [](const std::string& folder) { return folder.empty(); });
    for (std::string& folder : folders_) folder = WithSlash(folder);
    std::sort(folders_.begin(), folders_.end());
}

CFolderSet::CFolderSet(const MvList<TMvPath>* list) : CFolderSet([list] {
    std::vector<std::string> folders;
    if (list == nullptr) return folders;
    folders.reserve(static_cast<std::size_t>(list->count));
    for (const TMvPath& entry : *list) folders.emplace_back(FieldText(entry.path));
    return folders;
}()) {}

bool CFolderSet::Covers(std::string_view folder) const {
    if (folders_.empty()) return false;
    // Each path of the set ends in '/': only the prefixes of folder that end
    // at one of its own '/' can be equal to one.
    for (std::size_t slash = folder.find('/'); slash != std::string_view::npos; slash = folder.find('/', slash + 1)) {
        const std::string_view above = folder.substr(0, slash + 1);
        if (std::binary_search(folders_.begin(), folders_.end(), above,
                               [](std::string_view a, std::string_view b) { return a < b; }))
            return true;
    }
    return false;
}

}  // namespace songvault
