#pragma once
// A gate that holds another thread (a server's answer, a converter's write)
// until the test opens it, so the test looks at a state that cannot move on
// meanwhile. A wait never outlasts the hang limit.

#include <condition_variable>
#include <mutex>

#include "testsupport/hang_limit.h"

namespace testsupport {

class CTestGate {
public:
    void Open() {
        std::lock_guard<std::mutex> hold(lock_);
        open_ = true;
        changed_.notify_all();
    }
    // Blocks the calling thread until the gate is open.
    void Wait() {
        std::unique_lock<std::mutex> hold(lock_);
        reached_ = true;
        changed_.wait_for(hold, kHangLimit, [this] { return open_; });
    }
    // A thread has come to the gate.
    bool Reached() {
        std::lock_guard<std::mutex> hold(lock_);
        return reached_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
    bool reached_ = false;
};

}  // namespace testsupport
