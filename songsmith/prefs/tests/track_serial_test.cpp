// The track serial counter hands out positive serials and never wraps.
#include "songsmith/prefs/track_serial.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// While the counter lies in [1, int max) its value is the serial taken. At int max, or below 1,
// the serial is 1 and the counter becomes 2, so int max itself is never handed out.
TEST(TrackSerial, TheCounterNeverHandsOutASerialBelowTheFirst) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct TCase {
        int counter;
        int serial;  // the serial taken
        int after;   // the counter then
    } const cases[] = {
        {1, 1, 2}, {41, 41, 42}, {kMax - 1, kMax - 1, kMax}, {kMax, 1, 2}, {0, 1, 2}, {-9, 1, 2},
        {std::numeric_limits<int>::min(), 1, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.counter);
        std::atomic<int> counter = c.counter;
        EXPECT_EQ(TakeTrackSerial(counter), c.serial);
        EXPECT_EQ(counter.load(), c.after);
    }
}

// A serial of int max leaves the counter as it is, because serial + 1 would overflow. A serial
// below the counter changes nothing, and any other sets it to serial + 1: 5 raised by 9 becomes
// 10.
TEST(TrackSerial, RaisingTheCounterOnlyMovesItForward) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct TCase {
        int counter;
        int serial;
        int after;
    } const cases[] = {{5, 9, 10}, {5, 4, 5}, {5, 5, 6}, {5, kMax, 5}, {5, kMax - 1, kMax}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.serial);
        std::atomic<int> counter = c.counter;
        RaiseTrackSerialCounter(counter, c.serial);
        EXPECT_EQ(counter.load(), c.after);
    }
}

}  // namespace
