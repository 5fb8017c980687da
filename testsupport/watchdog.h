#pragma once
// Ends the test program when a test hangs: a wait that never returns (a
// thread that is never woken, a read that never ends) would otherwise stall
// the whole suite until CTest's time-out, with no word of which call was
// stuck. A test that names its steps (Step) has the step it hung at in the
// message too.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class CWatchdog {
public:
    CWatchdog(std::chrono::milliseconds limit, std::string what) : what_(std::move(what)) {
        thread_ = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(lock_);
            if (!changed_.wait_for(lock, limit, [this] { return disarmed_; })) {
                std::fprintf(stderr, "watchdog: %s did not finish in %lld ms%s%s\n", what_.c_str(),
                             static_cast<long long>(limit.count()), step_.empty() ? "" : "; stuck at: ",
                             step_.c_str());
                std::fflush(stderr);
                std::abort();
            }
        });
    }
    ~CWatchdog() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            disarmed_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;

    // The step the test is at from now on, and what it waits for there.
    void Step(std::string what) {
        std::lock_guard<std::mutex> guard(lock_);
        step_ = std::move(what);
    }

private:
    std::string what_;
    std::string step_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool disarmed_ = false;
    std::thread thread_;
};

}  // namespace testsupport
