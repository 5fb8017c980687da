/*
 * Tests CSlipLock: the owning thread may lock again and must unlock as often, an Unlock from a
 * thread that does not own it changes nothing, a timed lock fails while another thread holds the
 * lock, and a blocked waiter gets it once it is released. RequestFromOtherThread tries from a new
 * thread and releases at once on success, so it only probes whether the lock is free.
 */
#include "utilities/slip_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "testsupport/hang_limit.h"
#include "testsupport/thread_blocked.h"
#include "testsupport/watchdog.h"

namespace {

bool RequestFromOtherThread(CSlipLock& lock) {
    bool got = false;
    std::thread other([&] {
        got = lock.RequestLock();
        if (got) lock.Unlock();
    });
    other.join();
    return got;
}

}  // namespace

TEST(SlipLock, OwnerLocksAgainAndUnlocksAsOften) {
    CSlipLock lock;
    lock.Lock();
    // A second hold by the owner, which costs a second Unlock.
    EXPECT_TRUE(lock.RequestLock());
    EXPECT_FALSE(RequestFromOtherThread(lock));
    lock.Unlock();
    EXPECT_FALSE(RequestFromOtherThread(lock)) << "still held once";
    lock.Unlock();
    EXPECT_TRUE(RequestFromOtherThread(lock));
    // After the probing thread's Unlock the lock is free again; this extra Unlock comes from a
    // thread that no longer owns it.
    lock.Unlock();  // not the owner any more: nothing changes
    EXPECT_TRUE(RequestFromOtherThread(lock));
}

TEST(SlipLock, UnlockByAnotherThreadChangesNothing) {
    CSlipLock lock;
    lock.Lock();
    std::thread other([&] { lock.Unlock(); });
    other.join();
    EXPECT_FALSE(RequestFromOtherThread(lock));
    lock.Unlock();
    EXPECT_TRUE(RequestFromOtherThread(lock));
}

TEST(SlipLock, TimeOutWhileAnotherThreadHoldsIt) {
    CSlipLock lock;
    lock.Lock();
    bool got = true;
    std::chrono::steady_clock::duration waited{};
    std::thread other([&] {
        const auto start = std::chrono::steady_clock::now();
        got = lock.LockWithTimeout(50);
        waited = std::chrono::steady_clock::now() - start;
    });
    other.join();
    EXPECT_FALSE(got);
    // The timeout is in milliseconds; the failing call waited at least that long.
    EXPECT_GE(waited, std::chrono::milliseconds(50));

    // A waiter without limit, blocked until the lock is released, gets it
    // then.
    std::promise<int> waiterId;
    std::future<int> known = waiterId.get_future();
    bool waiterGotIt = false;
    std::thread waiter([&] {
        waiterId.set_value(testsupport::ThisThreadId());
        lock.Lock();
        waiterGotIt = true;
        lock.Unlock();
    });
    // The Unlock below must come while the waiter is blocked inside Lock, not before it gets
    // there.
    EXPECT_TRUE(testsupport::WaitUntilBlocked(known.get()));
    {
        testsupport::CWatchdog watchdog(testsupport::kHangLimit, "a waiter on a released slip lock");
        lock.Unlock();
        waiter.join();
    }
    EXPECT_TRUE(waiterGotIt);
    EXPECT_TRUE(lock.RequestLock());
    lock.Unlock();
}
