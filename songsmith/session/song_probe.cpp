#include "songsmith/session/song_probe.h"

#include <mutex>
#include <utility>

#include "songsmith/session/song_entry.h"

namespace {

std::mutex g_probeLock;
TSongProbe g_probe;

}  // namespace

TSongProbe SetSongProbe(TSongProbe probe) {
    std::lock_guard<std::mutex> hold(g_probeLock);
    return std::exchange(g_probe, std::move(probe));
}

std::uint32_t ProbeSong(const char* path, CSongEntry& entry) {
    TSongProbe probe;
    {
        // The read runs without the lock: it may take as long as the disk.
        std::lock_guard<std::mutex> hold(g_probeLock);
        probe = g_probe;
    }
    return probe ? probe(path, entry) : entry.LoadFromFile(path);
}
