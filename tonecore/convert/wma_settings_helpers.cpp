/*
 * Fills and reads the WMA controls of a conversion dialog from and into a CConv2FileFormat. The
 * sample rate, bitrate and channel controls are linked. A new rate picks a rate-table row, then
 * the bitrate list is reloaded and the stereo and mono buttons are refreshed. A new bitrate refits
 * the channels and refreshes the same buttons. Each rate row's mono and stereo kbps ranges decide
 * which bitrates are offered and which channel button stays enabled, while the preset slider and
 * text fields map the format's preset to slider positions and display texts.
 */
#include "tonecore/convert/wma_settings_helpers.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tonecore/convert/conv2file_format.h"
#include "tonecore/convert/conv2file_presets.h"
#include "tonecore/load/bit_rate_lists.h"
#include "tonecore/convert/conv2wma_file.h"
#include "tonecore/convert/dialog_choice.h"
#include "tonecore/engine/format_template.h"
#include "tonecore/engine/tonecore_strings.h"
#include "tonecore/convert/wma_rate_table.h"

namespace {

// Size of the fallback text buffer and of the preset's settings and pattern texts.
constexpr int kTextBytes = 256;
// The CD preset, chosen when the format's own preset is not offered.
constexpr std::int32_t kCdPreset = 7;

// A sample rate's string key and its value in Hz; kRateItems runs from highest to lowest, the
// order the list shows.
struct TRateItem {
    const char* key;
    std::int32_t rate;
};
constexpr TRateItem kRateItems[] = {
    {"IDS_48000HZ", 48000}, {"IDS_44100HZ", 44100}, {"IDS_32000HZ", 32000}, {"IDS_22050HZ", 22050},
    {"IDS_16000HZ", 16000}, {"IDS_11025HZ", 11025}, {"IDS_8000HZ", 8000},
};

// Any index outside the table gives null, so a negative index from a failed lookup yields no row.
const TWMARateRow* RowAt(int index) {
    const auto rows = WMARateRows();
    return index >= 0 && index < static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(index)] : nullptr;
}

// The caller's text buffer, or one of the helper's own.
struct TTextBuffer {
    // A null buffer or a size of zero or less switches to the local array, so text and bytes
    // always name storage to write into.
    TTextBuffer(char* buffer, int size) : text(buffer), bytes(size) {
        if (text == nullptr || bytes <= 0) {
            text = local;
            bytes = sizeof local;
        }
    }
    char local[kTextBytes];
    char* text;
    int bytes;
};

}  // namespace

// Each choice carries its rate in Hz as its value, which is what the set and get functions compare
// with nSamplesPerSec.
void LoadStringsWMASampleRates(IChoiceList* list, char* buffer, int size) {
    if (list == nullptr) return;
    list->ResetContent();
    for (const TRateItem& item : kRateItems) AddKeyedChoice(list, item.key, item.rate, buffer, size);
}

void SetWMASampleRateValue(IChoiceList* list, const CConv2FileFormat* format) {
    if (list != nullptr && format != nullptr) SelectChoiceValue(list, static_cast<std::int32_t>(format->nSamplesPerSec));
}

// Nothing changes unless the selection differs from the format's rate. The channel count is saved
// first so SetWMARadioMode resets the checks only if the refit changed it. The bitrates are
// reloaded only after the new rate is stored, because their list depends on that rate's row.
void GetWMASampleRateValue(const IChoiceList* list, const TWMAChannelControls& controls, CConv2FileFormat* format,
                           char* buffer, int size) {
    if (list == nullptr || format == nullptr) return;
    const std::optional<std::int32_t> rate = SelectedChoiceValue(list);
    if (!rate || *rate == static_cast<std::int32_t>(format->nSamplesPerSec)) return;
    const std::int32_t previousChannels = format->nChannels;
    format->nSamplesPerSec = static_cast<std::uint32_t>(*rate);
    const int row = MakeMostNaturalWMABitrateFromC2FFSettings(format);
    format->CalcBlockAlignNAvgBytesPerSec();
    LoadStringsWMABitrates(controls.bitrates, buffer, size, format);
    SetWMABitrateValue(controls.bitrates, format);
    SetWMARadioMode(controls.stereo, controls.mono, format, previousChannels, row);
}

void LoadStringsWMABitrates(IChoiceList* list, char* buffer, int size, const CConv2FileFormat* format) {
    if (list == nullptr) return;
    list->ResetContent();
    const TWMARateRow* row =
        format != nullptr ? RowAt(WMARateRowIndex(static_cast<std::int32_t>(format->nSamplesPerSec))) : nullptr;
    if (row == nullptr) return;
    const auto bitrates = WMABitRates();
    // A bitrate is offered when it lies in either the row's mono or stereo range; with mono 32–48
    // and stereo 48–128, 20 is skipped and 64 is added.
    for (auto it = bitrates.rbegin(); it != bitrates.rend(); ++it) {
        const std::int32_t kbps = *it;
        const bool mono = kbps >= row->monoMin && kbps <= row->monoMax;
        const bool stereo = kbps >= row->stereoMin && kbps <= row->stereoMax;
        if (!mono && !stereo) continue;
        const std::string key = "IDS_BITRATE_" + std::to_string(kbps);
        AddKeyedChoice(list, key.c_str(), kbps, buffer, size);
    }
}

void SetWMABitrateValue(IChoiceList* list, const CConv2FileFormat* format) {
    if (list != nullptr && format != nullptr) SelectChoiceValue(list, format->bitrate);
}

// Same pattern as the rate: an unchanged selection does nothing, and the saved channel count lets
// the buttons be reset only on a real change.
void GetWMABitrateValue(const IChoiceList* list, IToggleButton* stereo, IToggleButton* mono,
                        CConv2FileFormat* format) {
    if (list == nullptr || format == nullptr) return;
    const std::optional<std::int32_t> bitrate = SelectedChoiceValue(list);
    if (!bitrate || *bitrate == format->bitrate) return;
    const std::int32_t previousChannels = format->nChannels;
    format->bitrate = *bitrate;
    const int row = FitWMAChannelsToBitrate(format);
    format->CalcBlockAlignNAvgBytesPerSec();
    SetWMARadioMode(stereo, mono, format, previousChannels, row);
}

void SetWMARadioMode(IToggleButton* stereo, IToggleButton* mono, const CConv2FileFormat* format,
                     std::int32_t previousChannels, int rateRow) {
    if (stereo == nullptr || mono == nullptr || format == nullptr) return;
    // Any channel count other than 1 counts as stereo.
    const bool isStereo = format->nChannels != 1;
    if (format->nChannels != previousChannels) {
        stereo->SetChecked(isStereo);
        mono->SetChecked(!isStereo);
    }
    const TWMARateRow* row = RowAt(rateRow);
    // With monoMax 48 and a stereo format at 64 kbps, mono is disabled; with no row, both buttons
    // stay enabled.
    const bool monoOut = row != nullptr && isStereo && format->bitrate > row->monoMax;
    const bool stereoOut = row != nullptr && !isStereo && format->bitrate < row->stereoMin;
    mono->SetEnabled(!monoOut);
    stereo->SetEnabled(!stereoOut);
}

// Slider positions 1..N follow the offered order. A preset that is not offered falls back to the
// CD preset, or to the first offered one, and is written back. With offered {3,5,7} and preset 4,
// the preset becomes 7 at position 3. Returns the count, or 0 when nothing was done.
int InitWMAPresetSlider(IRangeSlider* slider, CConv2FileFormat* format) {
    const std::vector<std::int32_t> offered = OfferedWMAPresets();
    if (slider == nullptr || format == nullptr || offered.empty()) return 0;
    slider->SetRange(1, static_cast<int>(offered.size()));
    auto at = std::find(offered.begin(), offered.end(), format->preset);
    if (at == offered.end()) {
        at = std::find(offered.begin(), offered.end(), kCdPreset);
        if (at == offered.end()) at = offered.begin();
        format->preset = *at;
    }
    slider->SetPosition(static_cast<int>(at - offered.begin()) + 1);
    return static_cast<int>(offered.size());
}

void GetWMAPresetValue(const IRangeSlider* slider, CConv2FileFormat* format) {
    if (slider == nullptr || format == nullptr) return;
    const int index = GetPresetIndexFromSliderIndex(slider->Position());
    // A negative index leaves the preset as it was; otherwise it is stored one-based.
    if (index >= 0) format->preset = index + 1;
}

void SetWMAPresetString(ITextField* name, ITextField* text, char* buffer, int size, const CConv2FileFormat* format) {
    const TWMAPreset* preset = format != nullptr ? WMAPreset(format->preset) : nullptr;
    if (preset == nullptr) return;
    TTextBuffer out(buffer, size);
    if (name != nullptr) {
        ToneCoreLoadString(preset->nameKey, out.text, out.bytes);
        name->SetText(out.text);
    }
    if (text == nullptr) return;
    // A copy is filled from the preset so the caller's format stays unchanged while the preset's
    // full settings are shown.
    CConv2FileFormat filled(*format);
    GetFormatFromPreset(&filled, format->preset, TAG_TYPE_KEEP);
    char settings[kTextBytes];
    WMATargetFormatString(&filled, settings, sizeof settings);
    char pattern[kTextBytes];
    ToneCoreLoadString("IDS_PRESET_FORMAT", pattern, sizeof pattern);
    // The template comes from an editable file: one text is all it may ask.
    const char* used = FormatTemplateFits(pattern, "s") ? pattern : "(%s)";
    // snprintf cuts the result to out.bytes.
    std::snprintf(out.text, static_cast<std::size_t>(out.bytes), used, settings);
    text->SetText(out.text);
}

void SetWMAUserSettingsString(ITextField* text, char* buffer, int size, const CConv2FileFormat* format) {
    if (text == nullptr || format == nullptr) return;
    TTextBuffer out(buffer, size);
    WMATargetFormatString(format, out.text, out.bytes);
    text->SetText(out.text);
}
