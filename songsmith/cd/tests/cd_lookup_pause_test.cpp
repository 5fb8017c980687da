// The pause before a busy server is asked again: what it asked for, within
// the bound, including numbers of seconds past what milliseconds hold.
#include <gtest/gtest.h>

#include <cstdint>

#include "songsmith/cd/cd_lookup_threads.h"

TEST(BusyPause, TheServersSecondsWithinTheBoundElseASecond) {
    const struct {
        std::int32_t asked;
        int pauseMs;
    } cases[] = {
        {-1, 1000}, {0, 0}, {2, 2000}, {5, 5000}, {6, 5000}, {2147484, 5000}, {999999999, 5000},
    };
    for (const auto& c : cases) EXPECT_EQ(BusyPauseMs(c.asked), c.pauseMs) << c.asked;
}
