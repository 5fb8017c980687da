/*
 * Deletions of track files are put off while a burn runs, using one mutex-guarded record.
 * HoldTrackFilesForBurn sets the flag, and after that DeleteTrackFileWhenFree queues paths instead
 * of unlinking them. KeepTrackFile takes a path back off the queue, and ReleaseTrackFilesAfterBurn
 * clears the flag and unlinks everything queued.
 */
#include "songsmith/session/burn_file_hold.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct TBurnFileHold {
    std::mutex lock;
    bool held = false;
    std::vector<std::string> pending;
};

TBurnFileHold& Hold() {
    static TBurnFileHold hold;
    return hold;
}

}  // namespace

void HoldTrackFilesForBurn() {
    TBurnFileHold& hold = Hold();
    std::lock_guard<std::mutex> guard(hold.lock);
    hold.held = true;
}

void ReleaseTrackFilesAfterBurn() {
    std::vector<std::string> pending;
    {
        TBurnFileHold& hold = Hold();
        std::lock_guard<std::mutex> guard(hold.lock);
        hold.held = false;
        // The queue is swapped out under the lock and unlinked after the lock is released, so a
        // deletion that arrives meanwhile unlinks at once.
        pending.swap(hold.pending);
    }
    for (const std::string& path : pending) unlink(path.c_str());
}

void DeleteTrackFileWhenFree(const char* path) {
    if (path == nullptr || path[0] == '\0') return;
    TBurnFileHold& hold = Hold();
    {
        std::lock_guard<std::mutex> guard(hold.lock);
        if (hold.held) {
            hold.pending.emplace_back(path);
            return;
        }
    }
    unlink(path);
}

void KeepTrackFile(const char* path) {
    if (path == nullptr || path[0] == '\0') return;
    TBurnFileHold& hold = Hold();
    std::lock_guard<std::mutex> guard(hold.lock);
    // Removes every queued copy of the path, including duplicates.
    std::erase(hold.pending, std::string(path));
}
