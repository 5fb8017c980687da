#pragma once
// A song probe whose first read of one file waits at a gate the test opens:
// the file stands for a song on a disk that stalls. Every other read (the
// held file's later ones too) reads as the program does. Installed for the
// helper's life.
//
// The gate also opens by itself after openAfter: a program that waits on the
// held read from its main thread then shows a stall that long (the test
// fails on it) instead of hanging the test.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>

#include "songsmith/session/song_entry.h"
#include "songsmith/session/song_probe.h"
#include "testsupport/hang_limit.h"

namespace sessiontest {

class CHeldSongProbe {
public:
    using TClock = std::chrono::steady_clock;

    explicit CHeldSongProbe(std::string path, std::chrono::milliseconds openAfter = testsupport::kHangLimit)
        : path_(std::move(path)), openAfter_(openAfter) {
        previous_ = SetSongProbe([this](const char* path, CSongEntry& entry) {
            if (path_ == path && TakeHold()) Hold();
            return entry.LoadFromFile(path);
        });
    }
    ~CHeldSongProbe() {
        Open();
        SetSongProbe(std::move(previous_));
    }
    CHeldSongProbe(const CHeldSongProbe&) = delete;
    CHeldSongProbe& operator=(const CHeldSongProbe&) = delete;

    bool Entered() {
        std::lock_guard<std::mutex> hold(lock_);
        return entered_;
    }
    // When the held read reached the gate.
    TClock::time_point EnteredAt() {
        std::lock_guard<std::mutex> hold(lock_);
        return enteredAt_;
    }
    // Waits (blocking the caller) until the held read reaches the gate.
    bool WaitEntered() {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, testsupport::kHangLimit, [this] { return entered_; });
    }
    void Open() {
        std::lock_guard<std::mutex> hold(lock_);
        open_ = true;
        changed_.notify_all();
    }
    // Whether the gate opened by itself, the test never having opened it.
    bool OpenedByItself() {
        std::lock_guard<std::mutex> hold(lock_);
        return openedByItself_;
    }

private:
    // The first read of the file is the one held.
    bool TakeHold() {
        std::lock_guard<std::mutex> hold(lock_);
        if (taken_) return false;
        taken_ = true;
        return true;
    }
    void Hold() {
        std::unique_lock<std::mutex> hold(lock_);
        entered_ = true;
        enteredAt_ = TClock::now();
        changed_.notify_all();
        if (!changed_.wait_for(hold, openAfter_, [this] { return open_; })) openedByItself_ = true;
    }

    std::string path_;
    std::chrono::milliseconds openAfter_;
    TSongProbe previous_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool taken_ = false;
    bool entered_ = false;
    bool open_ = false;
    bool openedByItself_ = false;
    TClock::time_point enteredAt_{};
};

}  // namespace sessiontest
