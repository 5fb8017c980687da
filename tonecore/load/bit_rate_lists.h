#pragma once
// The bitrates the MP3 and WMA encoders offer, and the snap of any bitrate
// (kbps) to one of them. The converters fit their targets to these lists;
// the WMA decoding object names a song's bitrate by the nearest entry.

#include <cstdint>
#include <span>

// The bitrate lists, lowest first.
std::span<const std::int32_t> MPEG1BitRates();
std::span<const std::int32_t> MPEG2XBitRates();  // MPEG-2 and MPEG-2.5
std::span<const std::int32_t> WMABitRates();

// The list entry nearest to value: the ends for values beyond them; between
// entries a < b, a when value <= (a + b) / 2 (integer), else b.
std::int32_t FindMostNaturalBitRate(std::span<const std::int32_t> list, std::int32_t value);
std::int32_t FindMostNaturalMPEG1BitRate(std::int32_t value);
std::int32_t FindMostNaturalMPEG2XBitRate(std::int32_t value);
std::int32_t FindMostNaturalWMABitRate(std::int32_t value);

// Sets a VBR range around value from the list: max and min are the entries
// around it (the two nearest ends beyond the list), abr lies strictly inside
// the range where it can, and value snaps to the list as above.
void FindMostNaturalBitRates(std::span<const std::int32_t> list, std::int32_t* max, std::int32_t* min,
                             std::int32_t* abr, std::int32_t* value);
void FindMostNaturalMPEG1BitRates(std::int32_t* max, std::int32_t* min, std::int32_t* abr, std::int32_t* value);
void FindMostNaturalMPEG2XBitRates(std::int32_t* max, std::int32_t* min, std::int32_t* abr, std::int32_t* value);
