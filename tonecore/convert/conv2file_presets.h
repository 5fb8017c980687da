#pragma once
// The encoder presets a conversion target can be set from. The bitrate
// lists that every bitrate of a target snaps to are load/bit_rate_lists.h.

#include <cstdint>

// One MP3 preset (bitrates in kbps, rate in Hz).
struct TMP3Preset {
    const char* nameKey;
    std::int32_t mpegVersion;
    std::int32_t bitrate;
    std::int32_t minBitrate;
    std::int32_t maxBitrate;
    std::int32_t vbrQuality;
    std::int32_t rate;
    std::int32_t mode;
    std::int32_t channels;
};

// One WMA preset.
struct TWMAPreset {
    const char* nameKey;
    std::int32_t bitrate;
    std::int32_t rate;
    std::int32_t channels;
};

// Presets are numbered from 1; these answer null outside the table.
const TMP3Preset* MP3Preset(std::int32_t preset);
const TWMAPreset* WMAPreset(std::int32_t preset);
inline constexpr std::int32_t kMP3PresetCount = 10;
inline constexpr std::int32_t kWMAPresetCount = 8;
