#include "platform/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/tick.h"
#include "testsupport/hang_limit.h"
#include "testsupport/thread_blocked.h"

TEST(Event, TimedWaitExpiresWhenNotSet) {
    Event event(true);
    const std::int64_t start = SteadyMilliseconds();
    EXPECT_FALSE(event.Wait(30));
    EXPECT_GE(SteadyMilliseconds() - start, 25);
}

TEST(Event, ManualResetStaysSetAutoResetClearsAfterOneWait) {
    Event manual(true, true);
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));

    Event automatic(false, true);
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));
}

// Set wakes threads already blocked in Wait: one for an automatic event,
// every one for a manual event. Each waiter is seen blocked before the next
// starts and before the Set, so the wake-up itself is what is tested.
TEST(Event, SetWakesTheThreadsBlockedInWait) {
    for (const bool manual : {false, true}) {
        SCOPED_TRACE(manual ? "manual reset" : "automatic reset");
        Event event(manual);
        const int waiters = manual ? 2 : 1;
        std::atomic<int> woke{0};
        // Each waiter's thread id; they live until the threads are joined.
        std::vector<std::promise<int>> ids(waiters);
        std::vector<std::thread> threads;
        for (std::promise<int>& id : ids) {
            std::future<int> known = id.get_future();
            threads.emplace_back([&event, &woke, &id] {
                id.set_value(testsupport::ThisThreadId());
                const auto start = std::chrono::steady_clock::now();
                const bool set = event.Wait(testsupport::kHangLimitMs);
                // A wait that ran out its time found the event set only then:
                // nothing woke it.
                if (set && std::chrono::steady_clock::now() - start < testsupport::kHangLimit) ++woke;
            });
            EXPECT_TRUE(testsupport::WaitUntilBlocked(known.get()));
        }
        event.Set();
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(woke, waiters);
        EXPECT_EQ(event.IsSet(), manual) << "an automatic event is used up by its waiter";
    }
}
