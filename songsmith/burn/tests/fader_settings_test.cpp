// The fader settings' OK without its dialog: the edited settings become the
// run's, mixed tracks turn converting first on for an engine that does not
// mix them itself, the converted files are outdated by any change, and the
// player always looks for the next song's start anew.
#include "songsmith/burn/fader_settings.h"

#include <gtest/gtest.h>

#include "songsmith/prefs/preferences.h"

namespace {

TEST(FaderSettingsTest, MixedTracksAreConvertedFirstUnlessTheEngineMixes) {
    const TFadePreferences none{kFaderKindNone, 1000, 2500, 1500};
    const TFadePreferences gap{kFaderKindGap, 3500, 2500, 1500};
    const TFadePreferences mix{kFaderKindMix, 1000, 4000, 2000};
    struct TCase {
        const char* name;
        bool zent;
        TFadePreferences before;
        int convertBefore;
        TFadePreferences edited;
        int convertAfter;
        int outdated;
    } cases[] = {
        {"mixed, other engine: converting turned on", false, none, 0, mix, 1, 1},
        {"mixed again, converting turned off since: on again", false, mix, 0, mix, 1, 1},
        {"mixed again, converting on: nothing changed", false, mix, 1, mix, 1, 0},
        {"mixed under the zent engine", true, none, 0, mix, 0, 1},
        {"a gap: converting left as it was", false, mix, 0, gap, 0, 1},
        {"only a length changed", false, gap, 1, TFadePreferences{kFaderKindGap, 4000, 2500, 1500}, 1, 1},
        {"a length of another kind changed", false, gap, 0, TFadePreferences{kFaderKindGap, 3500, 2500, 1000}, 0, 1},
        {"nothing changed", false, gap, 0, gap, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPreferences prefs;
        prefs.fadePreferences = c.before;
        prefs.BurnerPrefs[kBurnerConvertFirst] = c.convertBefore;
        const TBurnerPrefs burnerBefore = prefs.BurnerPrefs;
        int outdated = 0;
        int queuePoints = 0;
        int totals = 0;
        TFaderPartners partners{prefs, c.zent};
        partners.conversionOutdated = [&] { ++outdated; };
        partners.queuePointChanged = [&] { ++queuePoints; };
        partners.updateTotals = [&] { ++totals; };
        ApplyFaderSettings(partners, c.edited);
        EXPECT_EQ(prefs.fadePreferences.transitionMode, c.edited.transitionMode);
        EXPECT_EQ(prefs.fadePreferences.gapMs, c.edited.gapMs);
        EXPECT_EQ(prefs.fadePreferences.overlapMs, c.edited.overlapMs);
        EXPECT_EQ(prefs.fadePreferences.fadeMs, c.edited.fadeMs);
        TBurnerPrefs expected = burnerBefore;
        expected[kBurnerConvertFirst] = c.convertAfter;
        EXPECT_EQ(prefs.BurnerPrefs, expected);
        EXPECT_EQ(outdated, c.outdated);
        EXPECT_EQ(queuePoints, 1);
        // The totals are the caller's, once its window is gone.
        EXPECT_EQ(totals, 0);
    }
}

}  // namespace
