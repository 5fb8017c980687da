// The list and edit helpers of the MP3 settings dialog.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tonecore/convert/conv2file_format.h"
#include "tonecore/load/bit_rate_lists.h"
#include "tonecore/convert/conv2mp3.h"
#include "tonecore/convert/dialog_choice.h"
#include "tonecore/convert/mp3_format_rules.h"
#include "tonecore/convert/mp3_settings_helpers.h"

namespace {

// The ABR edit holds up to three digits (kbps).
constexpr int kABREditChars = 3;

// Chooses which slice of a version's bitrate table FillBitrates lists: the whole table, all but
// the highest entry for minimums, or all but the lowest entry for maximums. As a result, a chosen
// minimum always has a higher maximum to pair with, and a chosen maximum always has a lower
// minimum.
enum class TBitrateList { kAll, kMinimums, kMaximums };

// The version's bitrates, highest first, without the highest (minimums) or
// the lowest (maximums).
void FillBitrates(IChoiceList* list, std::int32_t version, TBitrateList which, char* buffer, int size) {
    // The list is cleared first, so a version with no bitrates leaves it empty instead of still
    // showing the previous version's entries.
    list->ResetContent();
    const std::span<const std::int32_t> rates = MPEGVersionBitRates(version);
    if (rates.empty()) return;
    // The loop counts indexes down from end - 1 to first, so the table's last entries come first.
    // Since the table is ascending (LowestAbove and HighestBelow need that too), the highest rate
    // heads the list. For a four-entry table listing maximums, first is 1 and end is 4: indexes 3,
    // 2 and 1 are added and index 0 is left out.
    const std::size_t first = which == TBitrateList::kMaximums ? 1 : 0;
    const std::size_t end = which == TBitrateList::kMinimums ? rates.size() - 1 : rates.size();
    for (std::size_t i = end; i-- > first;) {
        // Each entry's key is built from its own rate, e.g. 128 gives "IDS_BITRATE_128". The
        // entry's value is the rate itself, and that value is what SelectChoiceValue and
        // SelectedChoiceValue match on.
        const std::string key = "IDS_BITRATE_" + std::to_string(rates[i]);
        AddKeyedChoice(list, key.c_str(), rates[i], buffer, size);
    }
}

void ShowABR(ITextField* edit, std::int32_t kbps) {
    if (edit == nullptr) return;
    // 16 bytes hold any 32-bit value in decimal with its sign and terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", kbps);
    edit->SetText(text);
}

void CorrectABR(ITextField* edit, CConv2FileFormat* format) {
    // The ABR is brought into range before it is shown, so the edit ends up displaying the stored,
    // corrected value rather than what was typed.
    KeepABRInsideRange(format);
    ShowABR(edit, format->abrBitrate);
}

// The list values above (or below) a bitrate, for keeping the VBR range open.
std::int32_t LowestAbove(std::span<const std::int32_t> rates, std::int32_t kbps) {
    // upper_bound returns the first entry strictly greater than kbps. When no entry is greater,
    // the highest entry is returned. With 128, 160, 192: 160 gives 192, while 192 gives 192
    // itself.
    const auto above = std::upper_bound(rates.begin(), rates.end(), kbps);
    return above != rates.end() ? *above : rates.back();
}

std::int32_t HighestBelow(std::span<const std::int32_t> rates, std::int32_t kbps) {
    // lower_bound finds the first entry not less than kbps, so the entry before it is the highest
    // one strictly below. With nothing below, the lowest entry is returned. With 128, 160, 192:
    // 160 gives 128, and 128 gives 128 itself.
    const auto below = std::lower_bound(rates.begin(), rates.end(), kbps);
    return below != rates.begin() ? *(below - 1) : rates.front();
}

// Stores the chosen minimum or maximum; when the range closes, the other
// end moves to the next list value beyond it and its list follows. The ABR
// edit is corrected either way.
void StoreRangeEnd(const TMP3BitrateControls& controls, CConv2FileFormat* format, TBitrateList end) {
    const bool minimum = end == TBitrateList::kMinimums;
    IChoiceList* chosen = minimum ? controls.minBitrates : controls.maxBitrates;
    IChoiceList* other = minimum ? controls.maxBitrates : controls.minBitrates;
    if (chosen == nullptr || format == nullptr) return;
    // With no selection, the format and the ABR edit stay exactly as they were.
    const auto kbps = SelectedChoiceValue(chosen);
    if (!kbps) return;
    (minimum ? format->minBitrate : format->maxBitrate) = *kbps;
    // Equal ends count as a closed range. Because the minimum list lacks the table's highest entry
    // and the maximum list its lowest, a value picked from them always has a neighbour beyond it.
    // Example: with 128, 160, 192 and maximum 160, choosing minimum 160 moves the maximum to 192
    // and selects 192 in the maximum list.
    if (format->minBitrate >= format->maxBitrate) {
        const std::span<const std::int32_t> rates = MPEGVersionBitRates(format->mpegVersion);
        std::int32_t& moved = minimum ? format->maxBitrate : format->minBitrate;
        // With an empty table the other end keeps its value, but its list is still asked to select
        // it.
        if (!rates.empty()) moved = minimum ? LowestAbove(rates, *kbps) : HighestBelow(rates, *kbps);
        if (other != nullptr) SelectChoiceValue(other, moved);
    }
    // This runs after both ends are final, so the ABR is checked against the range as it now
    // stands.
    CorrectABR(controls.abrEdit, format);
}

}  // namespace

void LoadStringsMP3TagTypes(IChoiceList* list, char* buffer, int size) {
    if (list == nullptr) return;
    // Entries go in a fixed order, ID3 v2 first and no tag last. The Set and Get helpers match on
    // each entry's value, not its position.
    list->ResetContent();
    AddKeyedChoice(list, "IDS_TAG_ID3_V2", TAG_TYPE_ID3V2, buffer, size);
    AddKeyedChoice(list, "IDS_TAG_ID3_V1", TAG_TYPE_ID3V1, buffer, size);
    AddKeyedChoice(list, "IDS_TAG_NONE", TAG_TYPE_NONE, buffer, size);
}

void SetMP3TagTypeValue(IChoiceList* list, const CConv2FileFormat* format) {
    if (list != nullptr && format != nullptr) SelectChoiceValue(list, format->tagType);
}

void GetMP3TagTypeValue(const IChoiceList* list, CConv2FileFormat* format) {
    if (list == nullptr || format == nullptr) return;
    // Without a selection the stored tag type is left unchanged.
    if (const auto value = SelectedChoiceValue(list)) format->tagType = *value;
}

void LoadStringsMP3Modes(IChoiceList* list, char* buffer, int size, const CConv2MP3* conv) {
    if (list == nullptr || conv == nullptr) return;
    list->ResetContent();
    // Stereo and mono are added for every encoder. Joint stereo and dual channel are added only
    // when conv reports them, using the same checks SetMP3ModeValue applies.
    AddKeyedChoice(list, MP3ModeKey(kMP3ModeStereo), kMP3ModeStereo, buffer, size);
    if (conv->SupportsJStereo()) AddKeyedChoice(list, MP3ModeKey(kMP3ModeJointStereo), kMP3ModeJointStereo, buffer, size);
    if (conv->SupportsDualChannel()) {
        AddKeyedChoice(list, MP3ModeKey(kMP3ModeDualChannel), kMP3ModeDualChannel, buffer, size);
    }
    AddKeyedChoice(list, MP3ModeKey(kMP3ModeMono), kMP3ModeMono, buffer, size);
}

void SetMP3ModeValue(IChoiceList* list, CConv2FileFormat* format, const CConv2MP3* conv) {
    if (list == nullptr || format == nullptr || conv == nullptr) return;
    // A mode the encoder lacks would have no list entry to select. It is reset to plain stereo in
    // the format itself before the selection is made.
    if ((format->mode == kMP3ModeJointStereo && !conv->SupportsJStereo()) ||
        (format->mode == kMP3ModeDualChannel && !conv->SupportsDualChannel())) {
        format->mode = kMP3ModeStereo;
    }
    // nChannels must follow the mode before CalcBlockAlignNAvgBytesPerSec runs, because that call
    // derives block align and byte rate from the channel count.
    format->nChannels = ChannelsForMP3Mode(format->mode);
    format->CalcBlockAlignNAvgBytesPerSec();
    SelectChoiceValue(list, format->mode);
}

void GetMP3ModeValue(const IChoiceList* list, CConv2FileFormat* format) {
    if (list == nullptr || format == nullptr) return;
    const auto mode = SelectedChoiceValue(list);
    if (!mode) return;
    format->mode = *mode;
    format->nChannels = ChannelsForMP3Mode(format->mode);
    format->CalcBlockAlignNAvgBytesPerSec();
}

void LoadStringsMP3Versions(IChoiceList* list, char* buffer, int size, const CConv2MP3* conv) {
    if (list == nullptr || conv == nullptr) return;
    list->ResetContent();
    // Versions are offered in the fixed order 1, 2, 2.5, skipping any that conv does not support.
    for (const std::int32_t version : {kMPEGVersion1, kMPEGVersion2, kMPEGVersion2_5}) {
        if (conv->SupportsMPEGVersion(version)) AddKeyedChoice(list, MPEGVersionKey(version), version, buffer, size);
    }
}

void SetMP3VersionValue(IChoiceList* list, const CConv2FileFormat* format) {
    if (list != nullptr && format != nullptr) SelectChoiceValue(list, format->mpegVersion);
}

void GetMP3VersionValue(const IChoiceList* list, CConv2FileFormat* format, const TMP3BitrateControls& controls,
                        char* buffer, int size) {
    if (list == nullptr || format == nullptr) return;
    const auto version = SelectedChoiceValue(list);
    if (!version) return;
    // This is true only when the choice moves into or out of kMPEGVersion1. A move between the
    // other two versions stores the version and returns, keeping the current lists and bitrates.
    const bool newList = (*version == kMPEGVersion1) != (format->mpegVersion == kMPEGVersion1);
    format->mpegVersion = *version;
    if (!newList) return;
    // The other bitrate list: every bitrate moves to its nearest entry, and
    // the VBR range stays open.
    const std::span<const std::int32_t> rates = MPEGVersionBitRates(*version);
    // Each end is fitted within the slice its list shows: the maximum without the table's lowest
    // entry, the minimum without its highest. If the two then meet or cross, the maximum is raised
    // to the next entry above the minimum.
    format->bitrate = FindMostNaturalBitRate(rates, format->bitrate);
    format->maxBitrate = FindMostNaturalBitRate(rates.subspan(1), format->maxBitrate);
    format->minBitrate = FindMostNaturalBitRate(rates.first(rates.size() - 1), format->minBitrate);
    if (format->minBitrate >= format->maxBitrate) format->maxBitrate = LowestAbove(rates, format->minBitrate);
    // The format is updated before the lists are reloaded, so each Set call selects the fitted
    // value.
    if (controls.bitrates != nullptr) {
        LoadStringsMP3Bitrates(controls.bitrates, buffer, size, format);
        SetMP3BitrateValue(controls.bitrates, format);
    }
    if (controls.minBitrates != nullptr) {
        LoadStringsMP3MinBitrates(controls.minBitrates, buffer, size, format);
        SetMP3MinBitrateValue(controls.minBitrates, format);
    }
    if (controls.maxBitrates != nullptr) {
        LoadStringsMP3MaxBitrates(controls.maxBitrates, buffer, size, format);
        SetMP3MaxBitrateValue(controls.maxBitrates, format);
    }
    CorrectABR(controls.abrEdit, format);
}

void LoadStringsMP3Bitrates(IChoiceList* list, char* buffer, int size, const CConv2FileFormat* format) {
    if (list != nullptr && format != nullptr) FillBitrates(list, format->mpegVersion, TBitrateList::kAll, buffer, size);
}

void SetMP3BitrateValue(IChoiceList* list, CConv2FileFormat* format) {
    if (list == nullptr || format == nullptr) return;
    const std::span<const std::int32_t> rates = MPEGVersionBitRates(format->mpegVersion);
    // The clamp only bounds the bitrate between the table's first and last entries; a value lying
    // between two entries is kept as it is. With a table running from 32 to 320, 400 becomes 320.
    if (!rates.empty()) format->bitrate = std::clamp(format->bitrate, rates.front(), rates.back());
    SelectChoiceValue(list, format->bitrate);
}

void GetMP3BitrateValue(const IChoiceList* list, CConv2FileFormat* format) {
    if (list == nullptr || format == nullptr) return;
    if (const auto kbps = SelectedChoiceValue(list)) format->bitrate = *kbps;
}

void LoadStringsMP3MinBitrates(IChoiceList* list, char* buffer, int size, const CConv2FileFormat* format) {
    if (list != nullptr && format != nullptr) {
        FillBitrates(list, format->mpegVersion, TBitrateList::kMinimums, buffer, size);
    }
}

void SetMP3MinBitrateValue(IChoiceList* list, const CConv2FileFormat* format) {
    if (list != nullptr && format != nullptr) SelectChoiceValue(list, format->minBitrate);
}

void GetMP3MinBitrateValue(const TMP3BitrateControls& controls, CConv2FileFormat* format) {
    StoreRangeEnd(controls, format, TBitrateList::kMinimums);
}

void LoadStringsMP3MaxBitrates(IChoiceList* list, char* buffer, int size, const CConv2FileFormat* format) {
    if (list != nullptr && format != nullptr) {
        FillBitrates(list, format->mpegVersion, TBitrateList::kMaximums, buffer, size);
    }
}

void SetMP3MaxBitrateValue(IChoiceList* list, const CConv2FileFormat* format) {
    if (list != nullptr && format != nullptr) SelectChoiceValue(list, format->maxBitrate);
}

void GetMP3MaxBitrateValue(const TMP3BitrateControls& controls, CConv2FileFormat* format) {
    StoreRangeEnd(controls, format, TBitrateList::kMaximums);
}

void InitMP3ABREdit(ITextField* edit) {
    // kABREditChars limits typing to three characters, so at most 999 can be entered.
    if (edit != nullptr) edit->SetLimit(kABREditChars);
}

void SetMP3ABREditValue(ITextField* edit, CConv2FileFormat* format) {
    if (format != nullptr) CorrectABR(edit, format);
}

void GetMP3ABREditValue(ITextField* edit, CConv2FileFormat* format) {
    if (edit == nullptr || format == nullptr) return;
    char text[16];
    edit->GetText(text, sizeof text);
    // strtol reads the leading decimal digits, so text with no digits gives 0. CorrectABR then
    // brings the value into range and replaces the typed text with it.
    format->abrBitrate = static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
    CorrectABR(edit, format);
}

void InitMP3VBRQualitySlider(IRangeSlider* slider, const CConv2FileFormat* format) {
    if (slider == nullptr || format == nullptr) return;
    slider->SetRange(0, 9);
    // The slider runs opposite to vbrQuality: quality 2 sits at position 7 and quality 9 at
    // position 0. Out-of-range qualities are clamped into 0..9 first.
    slider->SetPosition(9 - std::clamp(format->vbrQuality, 0, 9));
}

void GetMP3VBRQualityValue(const IRangeSlider* slider, CConv2FileFormat* format) {
    if (slider == nullptr || format == nullptr) return;
    // This is the same mapping reversed: position 7 stores quality 2, and a position outside 0..9
    // is clamped before the subtraction.
    format->vbrQuality = 9 - std::clamp(slider->Position(), 0, 9);
}

void SetMP3VBRQualityString(ITextField* text, const CConv2FileFormat* format) {
    if (text == nullptr || format == nullptr) return;
    char value[16];
    // The text shows the stored quality number, not the slider position.
    std::snprintf(value, sizeof value, "%d", format->vbrQuality);
    text->SetText(value);
}
