#pragma once
// Whether another thread is blocked in the kernel, for a test that must know
// a waiter really waits before it wakes it, or that a worker has nothing
// more to do before it checks what the worker did. A thread that waits on a
// condition variable, a mutex or an event sleeps in the kernel ("S" in its
// /proc stat line); one that still runs, or is only preempted, does not. The
// test sees to it that no lock the test holds can block the thread on the
// way, so that the block seen is the wait meant.
//
// A thread asleep is not yet a thread with nothing more to do: one that
// sleeps a while and then goes on sleeps too. WaitUntilBlockedForGood waits
// until the thread sleeps in a wait without a time limit (a condition
// variable's or a mutex's futex wait without a timeout), which only another
// thread can end.
//
// Neither tells that a thread has not acted, or will not act: one woken
// after the look (by another request, a spurious wake or a timer of its
// own) acts then, and passes. For that, hold the thread at a gate the test
// opens, or have it say that it waits (as the media reader's idle watch,
// mediacore/reader_idle_watch.h, does), wake it by every other means, and
// check the end state.

#include <sys/syscall.h>
#include <linux/futex.h>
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

// True when the thread sleeps in a futex wait without a time limit, as the
// kernel reports its system call: "number arg1 ... arg6 sp pc", where a
// wait's fourth argument is its timeout (0: none); "running" or "-1 ..."
// when it is in no system call.
inline bool InUntimedWait(int threadId) {
    std::ifstream file("/proc/self/task/" + std::to_string(threadId) + "/syscall");
    std::string number;
    std::string arguments[4];
    if (!(file >> number >> arguments[0] >> arguments[1] >> arguments[2] >> arguments[3])) return false;
    if (number != std::to_string(SYS_futex)) return false;
    const unsigned long operation =
        std::stoul(arguments[1], nullptr, 16) & ~static_cast<unsigned long>(FUTEX_PRIVATE_FLAG | FUTEX_CLOCK_REALTIME);
    if (operation != FUTEX_WAIT && operation != FUTEX_WAIT_BITSET) return false;
    return std::stoul(arguments[3], nullptr, 16) == 0;
}

// Waits until the thread is blocked for good: asleep in a wait without a
// time limit. False when it is gone, or not so blocked after limit: a thread
// that only naps between rounds of work, or polls with a timed wait, never
// is.
inline bool WaitUntilBlockedForGood(int threadId, std::chrono::milliseconds limit = kHangLimit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const char state = ThreadState(threadId);
        // The state read after the call: a thread woken between the two
        // reads shows running.
        if (InUntimedWait(threadId) && ThreadState(threadId) == 'S') return true;
        if (state == '\0' || std::chrono::steady_clock::now() > giveUp) return false;
        // Only spares the processor between two looks at the thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace testsupport
