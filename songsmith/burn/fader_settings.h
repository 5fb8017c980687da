#pragma once
// What the fader settings' OK does: the edited settings become the run's
// transition settings, mixed tracks make every track converted first for
// an engine that does not mix them itself, and whatever was made under
// other settings is told it no longer matches.

#include <functional>

#include "songsmith/prefs/preference_records.h"

class CPreferences;

// What the settings work on and whom they tell. Each function may be empty.
struct TFaderPartners {
    CPreferences& prefs;
    // The Zent engine writes the discs: it mixes the tracks itself, so mixed
    // tracks need no converted files.
    bool zentEngine = false;
    // The song player finds where the next song starts anew.
    std::function<void()> queuePointChanged = nullptr;
    // The session list reckons and shows its totals again.
    std::function<void()> updateTotals = nullptr;
    // The session's converted files no longer match the settings.
    std::function<void()> conversionOutdated = nullptr;
};

// The fader settings' kinds ("transitionMode").
inline constexpr std::int32_t kFaderKindNone = 0;
inline constexpr std::int32_t kFaderKindGap = 1;
inline constexpr std::int32_t kFaderKindMix = 2;

// Makes edited the run's transition settings (the totals are the caller's
// to show again, once its window is gone).
void ApplyFaderSettings(const TFaderPartners& partners, const TFadePreferences& edited);
