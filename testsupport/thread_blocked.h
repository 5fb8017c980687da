#pragma once
// Whether another thread is blocked in the kernel, for a test that must know
// a waiter really waits before it wakes it, or that a worker has nothing
// more to do before it checks what the worker did. A thread that waits on a
// condition variable, a mutex or an event sleeps in the kernel ("S" in its
// /proc stat line); one that still runs, or is only preempted, does not. The
// test sees to it that no lock the test holds can block the thread on the
// way, so that the block seen is the wait meant.

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "testsupport/hang_limit.h"

namespace testsupport {

// The calling thread's kernel id, for WaitUntilBlocked.
inline int ThisThreadId() { return static_cast<int>(syscall(SYS_gettid)); }

// The scheduler state of a thread of this process ('R', 'S', 'D', ...); 0
// when the thread is gone.
inline char ThreadState(int threadId) {
    std::ifstream stat("/proc/self/task/" + std::to_string(threadId) + "/stat");
    const std::string line{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
    // "tid (name) S ...": the name may hold blanks and brackets, the state
    // follows the last closing bracket.
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '\0' : line[close + 2];
}

// Waits until the thread is blocked in the kernel; false when it is gone or
// still running after limit (only a hang takes that long).
inline bool WaitUntilBlocked(int threadId, std::chrono::milliseconds limit = kHangLimit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const char state = ThreadState(threadId);
        if (state == 'S') return true;
        if (state == '\0' || std::chrono::steady_clock::now() > giveUp) return false;
        // Only spares the processor between two looks at the state.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace testsupport
