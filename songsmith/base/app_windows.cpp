/*
 * Maps each EAppWindow to a receiver id kept in a fixed array of atomics, so a window sets and
 * clears its own slot while any thread reads it to post.
 */
#include "songsmith/base/app_windows.h"

#include <atomic>
#include <utility>

namespace {

// Static storage starts every slot at 0, kNoReceiver, until its window sets it.
std::atomic<TReceiverId> g_receivers[kAppWindowCount];

std::atomic<TReceiverId>* Slot(EAppWindow window) {
    const int index = static_cast<int>(window);
    // A value outside 0 to kAppWindowCount - 1 has no slot: setting it does nothing and reading it
    // gives kNoReceiver.
    return index >= 0 && index < kAppWindowCount ? &g_receivers[index] : nullptr;
}

}  // namespace

void SetAppWindowReceiver(EAppWindow window, TReceiverId receiver) {
    if (std::atomic<TReceiverId>* slot = Slot(window)) slot->store(receiver);
}

TReceiverId AppWindowReceiver(EAppWindow window) {
    const std::atomic<TReceiverId>* slot = Slot(window);
    return slot == nullptr ? kNoReceiver : slot->load();
}

bool PostToAppWindow(EAppWindow window, TAppMessage message) {
    const TReceiverId receiver = AppWindowReceiver(window);
    if (receiver == kNoReceiver) return false;
    return PostAppMessage(receiver, std::move(message));
}
