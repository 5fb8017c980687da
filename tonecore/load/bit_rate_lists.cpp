/*
 * Keeps three ascending bitrate lists in kbps and snaps requested bitrates to them.
 * FindMostNaturalBitRate clamps values to the list's ends. Otherwise it binary-searches for the
 * two entries around the value and picks the nearer one. FindMostNaturalBitRates builds a
 * max/min/abr range from the same search and reuses that snap for the value. Both rely on each
 * list staying sorted ascending.
 */
#include "tonecore/load/bit_rate_lists.h"

#include <algorithm>
#include <array>

namespace {

// Layer III bitrates without the free format, ISO/IEC 11172-3 Table 3-B.2
// (MPEG-1) and ISO/IEC 13818-3 Table B.2 (the lower sampling frequencies;
// 144 kbps is left out, as the encoders offer it only at some rates).
constexpr std::array<std::int32_t, 14> kMPEG1BitRates{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr std::array<std::int32_t, 13> kMPEG2XBitRates{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160};
// The bitrates the Windows Media audio encoder offers across its formats.
constexpr std::array<std::int32_t, 18> kWMABitRates{5,  6,  8,  10, 12, 16, 20,  22,  32,
                                                   36, 40, 48, 64, 80, 96, 128, 160, 192};

}  // namespace

std::span<const std::int32_t> MPEG1BitRates() { return kMPEG1BitRates; }
std::span<const std::int32_t> MPEG2XBitRates() { return kMPEG2XBitRates; }
std::span<const std::int32_t> WMABitRates() { return kWMABitRates; }

std::int32_t FindMostNaturalBitRate(std::span<const std::int32_t> list, std::int32_t value) {
    if (list.empty()) return value;
    // Checking both ends first means lower_bound below lands after the first entry and never at
    // end, so upper - 1 is always valid.
    if (value >= list.back()) return list.back();
    if (value <= list.front()) return list.front();
    // The first entry not below value: b, with a before it.
    const auto upper = std::lower_bound(list.begin(), list.end(), value);
    if (*upper == value) return value;
    const std::int32_t a = *(upper - 1);
    const std::int32_t b = *upper;
    // Ties go to the lower entry. In the MPEG-1 list, 72 lies between 64 and 80 with midpoint 72,
    // so it gives 64, while 73 gives 80.
    return value <= (a + b) / 2 ? a : b;
}

std::int32_t FindMostNaturalMPEG1BitRate(std::int32_t value) { return FindMostNaturalBitRate(kMPEG1BitRates, value); }
std::int32_t FindMostNaturalMPEG2XBitRate(std::int32_t value) { return FindMostNaturalBitRate(kMPEG2XBitRates, value); }
std::int32_t FindMostNaturalWMABitRate(std::int32_t value) { return FindMostNaturalBitRate(kWMABitRates, value); }

void FindMostNaturalBitRates(std::span<const std::int32_t> list, std::int32_t* max, std::int32_t* min,
                             std::int32_t* abr, std::int32_t* value) {
    // The end cases read the two outermost entries, so a list shorter than two, or any null
    // output, leaves every output untouched.
    if (list.size() < 2 || max == nullptr || min == nullptr || abr == nullptr || value == nullptr) return;
    const std::int32_t v = *value;
    if (v >= list.back()) {
        *max = list.back();
        *min = list[list.size() - 2];
        *abr = list.back() - 1;
        *value = list.back();
        return;
    }
    if (v <= list.front()) {
        *max = list[1];
        *min = list.front();
        *abr = list.front() + 1;
        *value = list.front();
        return;
    }
    const auto upper = std::lower_bound(list.begin(), list.end(), v);
    // An exact entry keeps *value and takes the entry below as min, with abr one under the entry:
    // 128 gives min 112, max 128, abr 127.
    if (*upper == v) {
        *max = v;
        *min = *(upper - 1);
        *abr = v - 1;
        return;
    }
    *max = *upper;
    *min = *(upper - 1);
    *abr = v;
    *value = FindMostNaturalBitRate(list, v);
}

void FindMostNaturalMPEG1BitRates(std::int32_t* max, std::int32_t* min, std::int32_t* abr, std::int32_t* value) {
    FindMostNaturalBitRates(kMPEG1BitRates, max, min, abr, value);
}

void FindMostNaturalMPEG2XBitRates(std::int32_t* max, std::int32_t* min, std::int32_t* abr, std::int32_t* value) {
    FindMostNaturalBitRates(kMPEG2XBitRates, max, min, abr, value);
}
