/*
 * Holds a trim pair inside a song's length, and turns a pair that keeps nothing into the whole
 * song.
 */
#include "songsmith/session/trim_pair.h"

#include <algorithm>
#include <limits>

TTrimPair HeldTrimPair(std::int32_t startMs, std::int32_t endMs, std::int32_t lengthMs) {
    const std::int32_t length = std::max(lengthMs, 0);
    const std::int32_t bound = length > 0 ? length : std::numeric_limits<std::int32_t>::max();
    TTrimPair held;
    held.startMs = std::clamp(startMs, 0, bound);
    held.endMs = std::clamp(endMs, held.startMs, bound);
    // Example: start 5000, end 3000, length 10000 gives end clamped up to 5000, so the result is
    // {0, 10000}.
    if (held.endMs <= held.startMs) return TTrimPair{0, length};
    return held;
}
