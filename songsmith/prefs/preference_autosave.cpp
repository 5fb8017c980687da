/*
 * Writes preference changes on a background thread: Check captures the preferences, compares them
 * with the last capture and hands a changed image to Run, which writes it outside the lock; before
 * Start, Check writes at once. Check, Run, Stop and WaitWritten share pending_, stopping_, the
 * generations and writes_ under lock_, and changed_ wakes both the saver and waiters.
 */
#include "songsmith/prefs/preference_autosave.h"

#include <system_error>
#include <utility>

#include "songsmith/prefs/preferences.h"

CPreferenceAutosave::~CPreferenceAutosave() {
    Stop();
}

bool CPreferenceAutosave::Start() {
    // A second Start does nothing and reports success.
    if (saver_.joinable()) return true;
    last_ = prefs_.Capture();
    {
        std::lock_guard guard(lock_);
        stopping_ = false;
    }
    try {
        saver_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool CPreferenceAutosave::Check() {
    TPreferenceImage image = prefs_.Capture();
    if (image.SameValues(last_)) return false;
    last_ = image;
    if (!saver_.joinable()) {
        prefs_.Write(root_, image);
        return true;
    }
    {
        std::lock_guard guard(lock_);
        handed_ = image.generation;
        // An image still waiting is older: this one replaces it.
        pending_ = std::move(image);
    }
    changed_.notify_all();
    return true;
}

void CPreferenceAutosave::Stop() {
    if (!saver_.joinable()) return;
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    saver_.join();
}

std::uint64_t CPreferenceAutosave::Writes() const {
    std::lock_guard guard(lock_);
    return writes_;
}

void CPreferenceAutosave::WaitWritten() const {
    std::unique_lock guard(lock_);
    // Returns once the saver has written the generation Check last handed over.
    changed_.wait(guard, [this] { return written_ >= handed_; });
}

void CPreferenceAutosave::Run() {
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return pending_.has_value() || stopping_; });
        // What was handed on is written before a stop ends the thread.
        if (!pending_) return;
        const TPreferenceImage image = std::move(*pending_);
        pending_.reset();
        // The lock is dropped during the write so Check can queue a newer image meanwhile.
        guard.unlock();
        prefs_.Write(root_, image);
        guard.lock();
        written_ = image.generation;
        ++writes_;
        changed_.notify_all();
    }
}
