/*
 * Stamps a file with stat: its device, node, size and modification and status-change times. A file
 * that cannot be stat'ed gives a stamp that is not present and whose fields are all zero.
 */
#include "platter/file_stamp.h"

#include <sys/stat.h>

namespace {

// Example: 2 s and 5 ns give 2000000005.
std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

}  // namespace

TFileStamp StampFile(const std::string& path) {
    struct stat info{};
    TFileStamp stamp;
    if (stat(path.c_str(), &info) != 0) return stamp;
    stamp.present = true;
    stamp.device = info.st_dev;
    stamp.node = info.st_ino;
    stamp.size = info.st_size;
    stamp.modifiedNs = Nanoseconds(info.st_mtim);
    stamp.changedNs = Nanoseconds(info.st_ctim);
    return stamp;
}
