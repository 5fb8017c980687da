/*
 * Holds the fixed MP3 and WMA preset tables and looks a preset up by its number, counted from 1.
 * Each row gives a name key and the settings a target takes from it: MPEG version, bitrates, VBR
 * quality, rate, mode and channels for MP3, and bitrate, rate and channels for WMA.
 */
#include "tonecore/convert/conv2file_presets.h"

#include <array>

namespace {

// Chosen settings for typical uses, from telephone speech to studio
// masters. Preset 9 (CD) is the MP3 default.
constexpr std::array<TMP3Preset, kMP3PresetCount> kMP3Presets{{
    {"IDS_MP3_PRESET_PHONE", 2, 16, 8, 56, 6, 8000, 3, 1},
    {"IDS_MP3_PRESET_SW", 2, 24, 8, 64, 5, 11025, 3, 1},
    {"IDS_MP3_PRESET_AM", 0, 32, 16, 128, 5, 16000, 3, 1},
    {"IDS_MP3_PRESET_FM", 0, 96, 24, 160, 5, 22050, 1, 2},
    {"IDS_MP3_PRESET_VOICE", 1, 64, 32, 128, 4, 32000, 3, 1},
    {"IDS_MP3_PRESET_RADIO", 1, 112, 64, 256, 4, 44100, 1, 2},
    {"IDS_MP3_PRESET_TAPE", 1, 128, 96, 320, 4, 44100, 1, 2},
    {"IDS_MP3_PRESET_HIFI", 1, 160, 112, 320, 3, 44100, 1, 2},
    {"IDS_MP3_PRESET_CD", 1, 192, 128, 320, 2, 44100, 0, 2},
    {"IDS_MP3_PRESET_STUDIO", 1, 256, 160, 320, 0, 44100, 0, 2},
}};

// Preset 7 (CD) is the WMA default.
constexpr std::array<TWMAPreset, kWMAPresetCount> kWMAPresets{{
    {"IDS_WMA_PRESET_PHONE", 8, 8000, 1},
    {"IDS_WMA_PRESET_AM", 20, 16000, 1},
    {"IDS_WMA_PRESET_FM", 32, 22050, 2},
    {"IDS_WMA_PRESET_HI_MONO", 48, 44100, 1},
    {"IDS_WMA_PRESET_RADIO", 64, 44100, 2},
    {"IDS_WMA_PRESET_TAPE", 96, 44100, 2},
    {"IDS_WMA_PRESET_CD", 128, 44100, 2},
    {"IDS_WMA_PRESET_STUDIO", 192, 44100, 2},
}};

}  // namespace

const TMP3Preset* MP3Preset(std::int32_t preset) {
    // Preset 0, a negative number or any number above 10 gives null. Preset 9 maps to index 8, the
    // CD row.
    if (preset < 1 || preset > kMP3PresetCount) return nullptr;
    return &kMP3Presets[static_cast<std::size_t>(preset - 1)];
}

const TWMAPreset* WMAPreset(std::int32_t preset) {
    // Preset 7 maps to index 6, the CD row; 0 or anything above 8 gives null.
    if (preset < 1 || preset > kWMAPresetCount) return nullptr;
    return &kWMAPresets[static_cast<std::size_t>(preset - 1)];
}
