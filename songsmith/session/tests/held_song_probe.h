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
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "songsmith/session/song_entry.h"
#include "songsmith/session/song_probe.h"
#include "testsupport/hang_limit.h"

namespace sessiontest {

// The gate one read of a file waits at: the first read of path that asks
// (TakeHold) waits in Hold until Open, or until openAfter passed.
class CReadGate {
public:
    using TClock = std::chrono::steady_clock;

    CReadGate(std::string path, std::chrono::milliseconds openAfter) : path_(std::move(path)), openAfter_(openAfter) {}

    // Holds the read when it is the first of the gate's file; returns once
    // the gate is open, whether it held the read.
    bool HoldFirstRead(const char* path) {
        if (path_ != path || !TakeHold()) return false;
        Hold();
        return true;
    }
    // The held read is done: the reader touches the gate no more.
    void MarkReturned() {
        std::lock_guard<std::mutex> hold(lock_);
        returned_ = true;
        changed_.notify_all();
    }
    bool Returned() {
        std::lock_guard<std::mutex> hold(lock_);
        return returned_;
    }
    // Waits (blocking the caller) until the held read returned.
    bool WaitReturned() {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, testsupport::kHangLimit, [this] { return returned_; });
    }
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
    std::mutex lock_;
    std::condition_variable changed_;
    bool taken_ = false;
    bool entered_ = false;
    bool open_ = false;
    bool openedByItself_ = false;
    bool returned_ = false;
    TClock::time_point enteredAt_{};
};

class CHeldSongProbe : public CReadGate {
public:
    explicit CHeldSongProbe(std::string path, std::chrono::milliseconds openAfter = testsupport::kHangLimit)
        : CReadGate(std::move(path), openAfter) {
        previous_ = SetSongProbe([this](const char* path, CSongEntry& entry) {
            const bool held = HoldFirstRead(path);
            const std::uint32_t loaded = entry.LoadFromFile(path);
            if (held) MarkReturned();
            return loaded;
        });
    }
    ~CHeldSongProbe() {
        Open();
        SetSongProbe(std::move(previous_));
    }
    CHeldSongProbe(const CHeldSongProbe&) = delete;
    CHeldSongProbe& operator=(const CHeldSongProbe&) = delete;

private:
    TSongProbe previous_;
};

}  // namespace sessiontest
