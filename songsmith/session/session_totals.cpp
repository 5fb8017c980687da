#include "songsmith/session/session_totals.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "songsmith/base/keyed_format.h"
#include "songsmith/session/burn_layout.h"
#include "songsmith/session/track_list.h"

namespace {

constexpr double kMsPerMinute = 60000.0;

// The line's texts: with a recorder (length and what is left, or how far
// over), without, and for an empty session; "Est" while tracks are pending.
constexpr const char* kMultKey = "Total_Mult";
constexpr const char* kMultOverKey = "Total_MultOver";
constexpr const char* kEstMultKey = "Total_Est_Mult";
constexpr const char* kEstMultOverKey = "Total_Est_MultOver";
constexpr const char* kNoneKey = "Total_None";
constexpr const char* kNoRecorderKey = "Total_NoRecorder";
constexpr const char* kEstNoRecorderKey = "Total_Est_NoRecorder";
constexpr const char* kNoneNoRecorderKey = "Total_NoneNoRecorder";

// Whole minutes and the whole seconds beyond them of a span in ms. Counted
// in whole numbers: a fraction of a minute times 60 falls a hair short of
// its seconds (80 s would show as 1:19).
void SplitMinutes(std::int64_t ms, std::vector<int>& numbers) {
    const std::int64_t seconds = ms / 1000;
    numbers.push_back(static_cast<int>(seconds / 60));
    numbers.push_back(static_cast<int>(seconds % 60));
}

}  // namespace

TSessionTotalsInput SessionTotalsInput(CTrackList& tracks, bool automaticTrims, std::int32_t capacityMs) {
    TSessionTotalsInput input;
    tracks.Lock();
    input.count = tracks.GetCount();
    input.totalMs = tracks.GetTotalLength();
    // The disc as written: its last sector filled out, which may reach
    // into the next second.
    input.burnMs = static_cast<std::int32_t>(
        std::min<std::int64_t>(WholeSectorsMs(tracks.GetBurnLength(automaticTrims, true)), INT32_MAX));
    input.pending = tracks.HasPendingTracks();
    tracks.Unlock();
    input.capacityMs = capacityMs;
    return input;
}

TSessionTotalsText UpdateTotals(const TSessionTotalsInput& input) {
    TSessionTotalsText text;
    const std::int32_t lengthMs = input.pending ? input.totalMs : input.burnMs;
    const bool tracks = input.count > 0;
    if (input.capacityMs > 0 && tracks) {
        std::int64_t remaining = std::int64_t{input.capacityMs} - lengthMs;
        const bool over = remaining < 0;
        if (over) remaining = -remaining;
        if (input.pending)
            text.key = over ? kEstMultOverKey : kEstMultKey;
        else
            text.key = over ? kMultOverKey : kMultKey;
        SplitMinutes(lengthMs, text.numbers);
        SplitMinutes(remaining, text.numbers);
    } else if (input.capacityMs > 0) {
        text.key = kNoneKey;
        text.numbers.push_back(static_cast<int>(std::lround(input.capacityMs / kMsPerMinute)));
    } else if (tracks) {
        text.key = input.pending ? kEstNoRecorderKey : kNoRecorderKey;
        SplitMinutes(lengthMs, text.numbers);
    } else {
        text.key = kNoneNoRecorderKey;
    }
    return text;
}

std::string FormatTotals(const TSessionTotalsText& totals) {
    const std::vector<int>& n = totals.numbers;
    switch (n.size()) {
        case 0:
            return KeyedText(totals.key);
        case 1:
            return FormatKeyedText(totals.key, {n[0]});
        case 2:
            return FormatKeyedText(totals.key, {n[0], n[1]});
        default:
            return FormatKeyedText(totals.key, {n[0], n[1], n[2], n[3]});
    }
}
