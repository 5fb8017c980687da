#pragma once
// A file's stamp: what tells a file replaced, rewritten or removed from the
// same file left alone, without reading it. The image drive stamps the files
// of the image in its tray to notice another disc laid in, as a real drive's
// media-changed flag does.

#include <sys/types.h>

#include <cstdint>
#include <string>

struct TFileStamp {
    bool present = false;
    dev_t device = 0;
    ino_t node = 0;
    off_t size = 0;
    // Modification and status-change times, in nanoseconds: a file
    // rewritten in place keeps its node and perhaps its size, not these.
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    bool operator==(const TFileStamp&) const = default;
};

// The stamp of the file at path; not present when it cannot be read.
TFileStamp StampFile(const std::string& path);
