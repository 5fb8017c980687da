/*
 * Helpers for the folder lists in the preferences. A chosen folder gets a trailing slash and is
 * refused when it would not fit a path record. List entries lying under a folder are found or
 * removed by a byte-prefix comparison.
 */
#include "songsmith/prefs/preference_folders.h"

#include <cstring>

#include "platform/types.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/base/ui_services.h"
#include "utilities/last_dir_list.h"

std::string WithTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// Strictly below MAX_PATH, so the path still fits a MAX_PATH record with its terminating zero.
bool FitsPathRecord(const std::string& path) {
    return path.size() < static_cast<std::size_t>(MAX_PATH);
}

std::string ChooseListFolder(void* owner, const char* titleKey, const char* startFolder) {
    const std::string chosen = GetUiServices().ChooseFolder(owner, titleKey, startFolder);
    // An empty choice gives an empty result, as a refused folder does, so callers test only for
    // empty.
    if (chosen.empty()) return {};
    std::string folder = WithTrailingSlash(chosen);
    // Checked after the slash is added: a choice one character under the limit reaches it with the
    // slash and is refused.
    if (!FitsPathRecord(folder)) {
        ShowMessageKey(owner, kFolderTooLongKey, MB_OK | MB_ICONWARNING);
        return {};
    }
    return folder;
}

bool IsInFolder(const char* path, const std::string& folder) {
    // Case counts here. With the trailing slash that ChooseListFolder gives, "/music/" matches
    // "/music/a" but not "/musical/a".
    return path != nullptr && std::strncmp(path, folder.c_str(), folder.size()) == 0;
}

bool HasFoldersIn(const CLastDirList& list, const std::string& folder) {
    for (int i = 0; i < list.Count(); ++i) {
        const _lastDirList* entry = list.Index(i);
        if (entry != nullptr && IsInFolder(entry->path, folder)) return true;
    }
    return false;
}

void RemoveFoldersIn(CLastDirList& list, const std::string& folder) {
    // Walks from the end, so deleting index i never shifts an entry not yet visited.
    for (int i = list.Count() - 1; i >= 0; --i) {
        const _lastDirList* entry = list.Index(i);
        if (entry != nullptr && IsInFolder(entry->path, folder)) list.DeleteIndex(i);
    }
}
