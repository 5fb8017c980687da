#include "songsmith/burn/fader_settings.h"

#include "songsmith/prefs/preferences.h"

void ApplyFaderSettings(const TFaderPartners& partners, const TFadePreferences& edited) {
    CPreferences& prefs = partners.prefs;
    // The fader settings are the run's working settings, which the player
    // and the burn read under the preferences' lock.
    prefs.Lock();
    const TFadePreferences before = prefs.fadePreferences;
    prefs.fadePreferences = edited;
    prefs.Unlock();
    // Other engines write mixed tracks only from files the burn converts
    // first.
    bool convertFirstSet = false;
    if (edited.transitionMode == kFaderKindMix && !partners.zentEngine) {
        convertFirstSet = prefs.BurnerPrefs[kBurnerConvertFirst] == 0;
        prefs.BurnerPrefs[kBurnerConvertFirst] = 1;
    }
    // Files converted under other transitions, or not converted first,
    // would put the old gaps and overlaps on the next disc.
    const bool changed = before.transitionMode != edited.transitionMode || before.gapMs != edited.gapMs ||
                         before.overlapMs != edited.overlapMs || before.fadeMs != edited.fadeMs;
    if ((changed || convertFirstSet) && partners.conversionOutdated) partners.conversionOutdated();
    // Whatever the kind now is: a player left with a mixed queue point
    // would still start the next song early.
    if (partners.queuePointChanged) partners.queuePointChanged();
}
