#include "songvault/open_mark.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "songvault/store_files.h"

namespace songvault {

namespace {

// The kernel's boot id is a UUID: 32 hexadecimal digits once its dashes go.
constexpr std::size_t kBootIdDigits = 32;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::string ReadBootId() {
    std::ifstream file("/proc/sys/kernel/random/boot_id");
    // Bounded: a UUID with its dashes and a line end.
    char text[64] = {};
    file.read(text, sizeof text - 1);
    std::string id;
    for (std::streamsize i = 0; i < file.gcount(); ++i)
        if (IsHexDigit(text[i])) id += text[i];
    return id.size() == kBootIdDigits ? id : std::string();
}

// The parts of an owned name: its process and its boot (empty for a name
// that names none, as older versions made them).
struct TOwner {
    pid_t pid = 0;
    std::string_view boot;
};

bool AllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return !text.empty();
}

// Parses name as OwnedName(<store>, kind) makes it; false when it is not.
bool ParseOwnedName(std::string_view name, std::string_view storeName, const char* kind, TOwner& owner) {
    const std::string prefix = std::string(storeName) + "." + kind + "-";
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
        owner.boot = name.substr(dot + 1);
        if (owner.boot.size() != kBootIdDigits) return false;
        for (char c : owner.boot)
            if (!IsHexDigit(c)) return false;
        name = name.substr(0, dot);
    }
    const std::size_t dash = name.find('-');
    // Nine digits at most: every pid fits, and the number always converts.
    if (dash == std::string_view::npos || dash > 9 || !AllDigits(name.substr(0, dash)) ||
        !AllDigits(name.substr(dash + 1)))
        return false;
    owner.pid = static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
    return owner.pid > 0;
}

bool Runs(const TOwner& owner) {
    // A process of another boot has ended, whatever runs under its id now.
    if (!owner.boot.empty() && !ThisBootId().empty() && owner.boot != ThisBootId()) return false;
    return !(kill(owner.pid, 0) != 0 && errno == ESRCH);
}

}  // namespace

const std::string& ThisBootId() {
    static const std::string id = ReadBootId();
    return id;
}

std::string OwnedName(const std::string& path, const char* kind) {
    static std::atomic<unsigned> attempt{0};
    std::string name = path + "." + kind + "-" + std::to_string(getpid()) + "-" + std::to_string(attempt++);
    if (!ThisBootId().empty()) name += "." + ThisBootId();
    return name;
}

bool OwnerRuns(std::string_view name, std::string_view storeName, const char* kind) {
    TOwner owner;
    return ParseOwnedName(name, storeName, kind, owner) && Runs(owner);
}

std::vector<std::string> NamesOfEndedProcesses(const std::string& path, const char* kind) {
    namespace fs = std::filesystem;
    const std::string storeName = fs::path(path).filename().string();
    std::vector<std::string> ended;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(FolderOf(path), error)) {
        const std::string name = entry.path().filename().string();
        TOwner owner;
        if (ParseOwnedName(name, storeName, kind, owner) && !Runs(owner)) ended.push_back(entry.path().string());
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
