#include "songsmith/library/song_file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "tonecore/engine/sibling_temp_file.h"

namespace {

// The song's owner and group where the user may give them (root may give
// both, the owner the group): the copy stays the song's.
void TakeOwner(const std::string& temp, const struct stat& song) {
    if (::chown(temp.c_str(), song.st_uid, song.st_gid) != 0 &&
        ::chown(temp.c_str(), static_cast<uid_t>(-1), song.st_gid) != 0)
        errno = 0;
}

}  // namespace

bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t wrote = ::write(fd, bytes, size);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

bool CopyFileInto(const char* from, int fd) {
    const int source = ::open(from, O_RDONLY | O_CLOEXEC);
    if (source < 0) return false;
    // A fixed piece at a time: the copy's size comes from the bytes read,
    // never from a size the file states.
    std::array<char, 64 * 1024> piece{};
    bool copied = true;
    for (;;) {
        const ssize_t got = ::read(source, piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) copied = false;
        if (got <= 0) break;
        if (!WriteAll(fd, piece.data(), static_cast<std::size_t>(got))) {
            copied = false;
            break;
        }
    }
    ::close(source);
    return copied;
}

bool ReplaceSongFile(const char* path, const std::function<bool(const std::string& temp, int fd)>& fill) {
    if (path == nullptr) return false;
    // Through a symbolic link the song it names is rewritten, not the link.
    char resolved[PATH_MAX];
    struct stat song {};
    if (::realpath(path, resolved) == nullptr || ::stat(resolved, &song) != 0 || !S_ISREG(song.st_mode))
        return false;
    const std::string temp = CreateSiblingTempFile(resolved);
    if (temp.empty()) return false;
    TakeOwner(temp, song);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
    bool written = fd >= 0 && fill(temp, fd);
    // On the disk before it takes the song's place.
    if (written) written = ::fsync(fd) == 0;
    if (fd >= 0 && ::close(fd) != 0) written = false;
    if (written) return MoveTempIntoPlace(temp, resolved);
    RemoveTempFile(temp);
    return false;
}
