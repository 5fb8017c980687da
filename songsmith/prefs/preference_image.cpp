/*
 * Replays an image into a registry key, one value at a time in the image's order, so a later entry
 * for a name overrides an earlier one.
 */
#include "songsmith/prefs/preference_image.h"

void WritePreferenceImage(CRegKey& key, const TPreferenceImage& image) {
    for (const TPreferenceValue& value : image.values) {
        const char* name = value.name.c_str();
        switch (value.kind) {
            case TPreferenceValue::EKind::kNumber:
                key.SetKeyNum(name, value.number);
                break;
            case TPreferenceValue::EKind::kText:
                // Text goes by c_str and ends at its first zero byte; data goes with its full byte
                // count.
                key.SetKeyString(name, value.bytes.c_str());
                break;
            case TPreferenceValue::EKind::kData:
                key.SetKeyData(name, value.bytes.data(), static_cast<std::uint32_t>(value.bytes.size()));
                break;
            case TPreferenceValue::EKind::kDelete:
                key.DeleteRegValue(name);
                break;
        }
    }
}
