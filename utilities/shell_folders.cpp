/*
 * Finds the user's special folders the way XDG desktops lay them out: an environment variable
 * first, then the user-dirs.dirs file in the config folder, then a default below HOME, with some
 * folders having no default at all. FolderFor picks the source for each folder id, and
 * GetSpecialFolderPath trims trailing slashes, copies the path into the caller's buffer whole or
 * not at all, and makes the folder when asked. The named Get…Path functions forward to it with a
 * fixed id. GetMyDocumentsPath alone never reports failure for a usable buffer: it falls back to
 * the home folder, then to "/".
 */
#include "utilities/shell_folders.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/user_folders.h"
#include "utilities/file_system.h"

namespace {

std::string Environment(const char* name) {
    // An unset variable and an empty one both come back empty, so callers treat them alike.
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string Home() {
    std::string home = Environment("HOME");
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}

// An XDG base folder: the variable when it holds an absolute path, else its
// default below the home folder.
std::string BaseFolder(const char* variable, const char* homeDefault) {
    // A relative value is ignored, not joined to anything: XDG_CACHE_HOME="relative/is/ignored"
    // gives home + "/.cache". With no home either, the result is empty, meaning no folder.
    if (std::string value = Environment(variable); !value.empty() && value[0] == '/') return value;
    const std::string home = Home();
    return home.empty() ? std::string() : home + "/" + homeDefault;
}

// A user folder ("DOCUMENTS" for XDG_DOCUMENTS_DIR): the environment first,
// then the user-dirs.dirs file, whose lines read XDG_<NAME>_DIR="$HOME/..."
// or XDG_<NAME>_DIR="/...". A folder set to the home folder itself is
// switched off by the user.
std::string UserFolder(const std::string& name) {
    // "DOCUMENTS" becomes XDG_DOCUMENTS_DIR, used both as the variable name and as the line prefix
    // in the file.
    const std::string variable = "XDG_" + name + "_DIR";
    if (std::string value = Environment(variable.c_str()); !value.empty() && value[0] == '/') {
        return value;
    }
    const std::string home = Home();
    const std::string config = BaseFolder("XDG_CONFIG_HOME", ".config");
    // Without HOME and without an absolute XDG_CONFIG_HOME there is no file to read.
    if (config.empty()) return {};
    // A missing or unreadable file makes the first getline fail, so the loop is skipped and no
    // folder is returned.
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        const std::string prefix = variable + "=\"";
        // rfind at position 0 matches only at the start of a line, so comment lines and lines for
        // other folders are skipped.
        if (line.rfind(prefix, 0) != 0) continue;
        std::string_view value(line);
        value.remove_prefix(prefix.size());
        const std::size_t quote = value.find('"');
        // A line with no closing quote is skipped, and a later line for the same folder may still
        // match.
        if (quote == std::string_view::npos) continue;
        value = value.substr(0, quote);
        // A NUL would end the path handed on early: "$HOME\0x" would name
        // the home folder itself, which the file cannot switch on. Such a
        // line names no folder.
        if (value.find('\0') != std::string_view::npos) continue;
        std::string folder;
        // "$HOME/Musik" becomes home + "/Musik". A value that is neither $HOME-based nor absolute
        // leaves folder empty, which is returned as no folder.
        if (value.rfind("$HOME", 0) == 0) {
            folder = home + std::string(value.substr(5));
        } else if (!value.empty() && value[0] == '/') {
            folder = value;
        }
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (folder == home) return {};
        // The first line that parses decides; any later line for the same variable is not read.
        return folder;
    }
    return {};
}

std::string FolderFor(int folderId) {
    // Desktop and Music fall back to home + "/Desktop" and home + "/Music"; Documents and Pictures
    // have no fallback. Both app-data ids give the same per-user data folder, and an unknown id
    // gives no folder.
    switch (folderId) {
        case kShellFolderDesktop: {
            std::string desktop = UserFolder("DESKTOP");
            if (desktop.empty() && !Home().empty()) desktop = Home() + "/Desktop";
            return desktop;
        }
        case kShellFolderDocuments:
            return UserFolder("DOCUMENTS");
        case kShellFolderMusic: {
            std::string music = UserFolder("MUSIC");
            if (music.empty() && !Home().empty()) music = Home() + "/Music";
            return music;
        }
        case kShellFolderPictures:
            return UserFolder("PICTURES");
        case kShellFolderAppData:
        case kShellFolderCommonAppData:
            return BaseFolder("XDG_DATA_HOME", ".local/share");
        case kShellFolderInternetCache:
            return BaseFolder("XDG_CACHE_HOME", ".cache");
        default:
            return {};
    }
}

// Stores a whole path or nothing: a cut path names another folder.
bool Store(const std::string& path, char* out, int size) {
    // size counts the terminator, so "/a" needs size 3. On failure out is set to "" so the caller
    // never reads a stale or cut path; out must be non-null with size at least 1.
    if (path.empty() || path.size() + 1 > static_cast<std::size_t>(size)) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

bool GetSpecialFolderPath(char* out, int size, int folderId, bool create) {
    if (out == nullptr || size < 1) return false;
    std::string folder = FolderFor(folderId);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!Store(folder, out, size)) return false;
    // Whether making the folder succeeds does not change the return value.
    if (create && !IsValidDirectory(out)) MakeFolderPath(folder);
    return true;
}

bool GetInternetCachePath(char* out, int size) {
    // Always passes create as false, so the cache folder is never made here.
    return GetSpecialFolderPath(out, size, kShellFolderInternetCache, false);
}

bool GetMyPicturesPath(char* out, int size, bool create) {
    return GetSpecialFolderPath(out, size, kShellFolderPictures, create);
}

bool GetMyMusicPath(char* out, int size, bool create) {
    return GetSpecialFolderPath(out, size, kShellFolderMusic, create);
}

bool GetCommonAppDataPath(char* out, int size, bool create) {
    return GetSpecialFolderPath(out, size, kShellFolderCommonAppData, create);
}

bool GetCurrentUserAppDataPath(char* out, int size, bool create) {
    return GetSpecialFolderPath(out, size, kShellFolderAppData, create);
}

bool GetMyDocumentsPath(char* out, int size, bool create) {
    if (out == nullptr || size < 1) return false;
    // With size 1 the buffer already holds "" and there is no room for a fallback. Any larger size
    // fits "/", so when the home folder does not fit the call still ends with a path.
    if (!GetSpecialFolderPath(out, size, kShellFolderDocuments, false) && size > 1) {
        if (!Store(Home(), out, size)) Store("/", out, size);
    }
    // A documents folder that cannot be made is replaced by "/", and true is still returned.
    if (create && out[0] != '\0' && !IsValidDirectory(out) && !MakeFolderPath(out)) {
        Store("/", out, size);
    }
    return true;
}
