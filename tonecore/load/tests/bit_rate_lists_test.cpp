// The encoders' bitrate lists: a bitrate snapped to its nearest entry, and
// a VBR range around a value.
#include "tonecore/load/bit_rate_lists.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Each case pairs a snapping function with an input and the entry it must return. A value exactly
// halfway between two entries goes to the lower one (144 lies between 128 and 160 and gives 128;
// 145 gives 160). Values outside a list clamp to its ends: for MPEG-1, 0 gives 32 and 999 gives
// 320; for MPEG-2, 320 gives 160.
TEST(BitRateLists, BitratesSnapToTheNearestListEntry) {
    struct Case {
        std::int32_t (*find)(std::int32_t);
        std::int32_t value;
        std::int32_t expected;
    };
    const Case cases[] = {
        {FindMostNaturalMPEG1BitRate, 144, 128},  // the midpoint goes down
        {FindMostNaturalMPEG1BitRate, 145, 160},  {FindMostNaturalMPEG1BitRate, 36, 32},
        {FindMostNaturalMPEG1BitRate, 37, 40},    {FindMostNaturalMPEG1BitRate, 0, 32},
        {FindMostNaturalMPEG1BitRate, 999, 320},  {FindMostNaturalMPEG1BitRate, 224, 224},
        {FindMostNaturalMPEG2XBitRate, 150, 160}, {FindMostNaturalMPEG2XBitRate, 144, 128},
        {FindMostNaturalMPEG2XBitRate, 4, 8},     {FindMostNaturalMPEG2XBitRate, 320, 160},
        {FindMostNaturalWMABitRate, 21, 20},      {FindMostNaturalWMABitRate, 1, 5},
        {FindMostNaturalWMABitRate, 300, 192},    {FindMostNaturalWMABitRate, 34, 32},
        {FindMostNaturalWMABitRate, 35, 36},
    };
    // The input value is streamed into the failure message, so a failing row can be told apart
    // from the others in the loop.
    for (const Case& c : cases) EXPECT_EQ(c.find(c.value), c.expected) << c.value;
}

// Each function fills max, min and abr through pointers and rewrites the value in place with its
// snapped bitrate. For example, MPEG-1 at 150 gives max 160, min 128, abr 150 and snapped 160; at
// 400 it clamps to max 320 with abr 319.
TEST(BitRateLists, BitrateRangesAroundAValue) {
    struct Case {
        void (*find)(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*);
        std::int32_t value;
        std::int32_t max, min, abr, snapped;
    };
    const Case cases[] = {
        {FindMostNaturalMPEG1BitRates, 400, 320, 256, 319, 320},
        {FindMostNaturalMPEG1BitRates, 320, 320, 256, 319, 320},
        {FindMostNaturalMPEG1BitRates, 10, 40, 32, 33, 32},
        {FindMostNaturalMPEG1BitRates, 128, 128, 112, 127, 128},
        {FindMostNaturalMPEG1BitRates, 150, 160, 128, 150, 160},
        {FindMostNaturalMPEG2XBitRates, 100, 112, 96, 100, 96},
        {FindMostNaturalMPEG2XBitRates, 8, 16, 8, 9, 8},
    };
    for (const Case& c : cases) {
        // Four expectations share one iteration, so the trace tags each failure with the input
        // value.
        SCOPED_TRACE(c.value);
        // The outputs start at zero, so an output the function never writes shows up as 0. The
        // value is copied because the function overwrites it.
        std::int32_t max = 0, min = 0, abr = 0, value = c.value;
        c.find(&max, &min, &abr, &value);
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(abr, c.abr);
        EXPECT_EQ(value, c.snapped);
    }
}

}  // namespace
