/*
 * Keeps the player's play source in one atomic value, starting at the Find list.
 */
#include "songsmith/base/play_source.h"

#include <atomic>

namespace {

std::atomic<int> g_playSource{kPlaySourceFind};

}  // namespace

void SetPlaySource(int source) {
    g_playSource.store(source);
}

int GetPlaySource() {
    return g_playSource.load();
}
