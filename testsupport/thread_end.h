#pragma once
// When a thread that the test does not own has ended (a library's worker, a
// thread that let itself go): the test marks the thread from code that runs
// on it (a callback), and the mark is taken down when the thread ends, after
// everything the thread ran, its own objects' destructors included.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "testsupport/hang_limit.h"

namespace testsupport {

class CThreadEnd {
public:
    CThreadEnd() : state_(std::make_shared<TState>()) {}

    // Watches the calling thread; only the first thread marked is watched.
    void MarkThisThread() {
        {
            std::lock_guard<std::mutex> hold(state_->lock);
            if (state_->marked) return;
            state_->marked = true;
        }
        Marks().states.push_back(state_);
    }
    bool Marked() const {
        std::lock_guard<std::mutex> hold(state_->lock);
        return state_->marked;
    }
    bool Ended() const {
        std::lock_guard<std::mutex> hold(state_->lock);
        return state_->ended;
    }
    // Waits until the marked thread has ended; false when it still runs after
    // limit (only a hang takes that long).
    bool WaitEnded(std::chrono::milliseconds limit = kHangLimit) const {
        std::unique_lock<std::mutex> hold(state_->lock);
        return state_->changed.wait_for(hold, limit, [this] { return state_->ended; });
    }

private:
    // Shared with the watched thread, which may end after the watcher is gone.
    struct TState {
        std::mutex lock;
        std::condition_variable changed;
        bool marked = false;
        bool ended = false;
    };
    // A thread's marks; its destructor runs as the thread ends.
    struct TThreadMarks {
        std::vector<std::shared_ptr<TState>> states;
        ~TThreadMarks() {
            for (const std::shared_ptr<TState>& state : states) {
                {
                    std::lock_guard<std::mutex> hold(state->lock);
                    state->ended = true;
                }
                state->changed.notify_all();
            }
        }
    };
    static TThreadMarks& Marks() {
        thread_local TThreadMarks marks;
        return marks;
    }

    std::shared_ptr<TState> state_;
};

}  // namespace testsupport
