#include "songvault/open_mark.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "songvault/store_files.h"

namespace songvault {

std::string OwnedName(const std::string& path, const char* kind) {
    static std::atomic<unsigned> attempt{0};
    return path + "." + kind + "-" + std::to_string(getpid()) + "-" + std::to_string(attempt++);
}

pid_t OwnerOfName(std::string_view name, std::string_view storeName, const char* kind) {
    const std::string prefix = std::string(storeName) + "." + kind + "-";
    if (!name.starts_with(prefix)) return 0;
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.find('-');
    // Nine digits at most: every pid fits, and the number always converts.
    if (dash == 0 || dash > 9 || dash == std::string_view::npos || dash + 1 == name.size()) return 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i != dash && (name[i] < '0' || name[i] > '9')) return 0;
    }
    return static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
}

std::vector<std::string> NamesOfEndedProcesses(const std::string& path, const char* kind) {
    namespace fs = std::filesystem;
    const std::string storeName = fs::path(path).filename().string();
    std::vector<std::string> ended;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(FolderOf(path), error)) {
        const pid_t owner = OwnerOfName(entry.path().filename().string(), storeName, kind);
        if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) ended.push_back(entry.path().string());
    }
    return ended;
}

std::string PlaceOpenMark(const std::string& path) {
    const std::string mark = OwnedName(path, kOpenMarkKind);
    const int fd = open(mark.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return {};
    close(fd);
    return mark;
}

void RemoveOpenMark(const std::string& mark) {
    if (!mark.empty()) unlink(mark.c_str());
}

}  // namespace songvault
