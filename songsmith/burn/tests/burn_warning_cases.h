/*
 * Holds the Burn dialog's start-warning cases as one table shared by the rule's test and the
 * dialog's test. Each case gives the situation (burn choice, a disc burnt this run, the zent
 * engine, the transition mode, convert-first, the first song's volume), the answers the user gives
 * in the order the questions come, and what should follow: whether the burn started and the
 * preference values left stored. ArrangeWarningCase applies a case to the preferences, the first
 * song and the fake UI, then returns the message keys expected in turn.
 */
#pragma once
// The Burn dialog's start warnings as a table of cases, for the test of the
// rule (burn_options_test.cpp) and the test of the dialog that shows it: the
// situation, the answers given in turn, and what was started and stored.

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "songsmith/burn/burn_options.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/session/track_list.h"
#include "songsmith/testsupport/fake_ui_services.h"

namespace burn_test {

// One scripted answer: the message key expected next, the button id it returns, and whether "do
// not ask again" is ticked.
struct TWarningAnswer {
    const char* key;
    int id;
    bool dontAsk;
};

// The last four fields are expected results; for example "first burn: yes, not again" expects
// firstBurnWarning 0 because its answer ticked "do not ask again".
struct TWarningCase {
    const char* name;
    int mode;
    bool discBurnt;
    bool zent;
    int transitionMode;
    bool convert;
    double volume;  // the song's: changed, only the full check converts it
    std::vector<TWarningAnswer> answers;
    bool started;
    int firstBurnWarning;
    int convertWarning3;
    int storedConvert;
};

// Cases that say too little to ask anything, such as "test then burn", have an empty answer list
// and still start; in "all three" a no to the mixed question leaves storedConvert at 0, while a
// yes converts and so keeps the skipped-processing question from being asked.
inline std::vector<TWarningCase> WarningCases() {
    constexpr int kTest = kBurnChoiceTest;
    constexpr int kTestThenBurn = kBurnChoiceTestThenBurn;
    constexpr int kBurn = kBurnChoiceBurn;
    // clang-format off
    return {
        {"first burn: yes", kBurn, false, false, 0, false, 1.0, {{"BEM_FirstBurn", IDYES, false}}, true, 1, 1, 0},
        {"first burn: yes, not again", kBurn, false, false, 0, false, 1.0, {{"BEM_FirstBurn", IDYES, true}}, true, 0,
         1, 0},
        {"first burn: no", kBurn, false, false, 0, false, 1.0, {{"BEM_FirstBurn", IDNO, false}}, false, 1, 1, 0},
        {"first burn: no, not again", kBurn, false, false, 0, false, 1.0, {{"BEM_FirstBurn", IDNO, true}}, false, 0,
         1, 0},
        {"first burn: closed", kBurn, false, false, 0, false, 1.0, {{"BEM_FirstBurn", IDCANCEL, false}}, false, 1, 1,
         0},
        {"a disc was burnt this run", kBurn, true, false, 0, false, 1.0, {}, true, 1, 1, 0},
        {"test then burn", kTestThenBurn, false, false, 0, false, 1.0, {}, true, 1, 1, 0},
        {"mixed: yes converts", kTestThenBurn, false, false, 2, false, 1.0,
         {{"BEM_ConvertWavWarning1Unmixed", IDYES, false}}, true, 1, 1, 1},
        {"mixed: no keeps it off", kTestThenBurn, false, false, 2, false, 1.0,
         {{"BEM_ConvertWavWarning1Unmixed", IDNO, false}}, true, 1, 1, 0},
        {"mixed: cancel", kTest, false, false, 2, false, 1.0,
         {{"BEM_ConvertWavWarning1Unmixed", IDCANCEL, false}}, false, 1, 1, 0},
        {"mixed, converting anyway", kTestThenBurn, false, false, 2, true, 1.0, {}, true, 1, 1, 1},
        {"mixed under the zent engine", kTestThenBurn, false, true, 2, false, 1.0, {}, true, 1, 1, 0},
        {"skipped processing: yes", kTestThenBurn, false, false, 0, false, 0.5,
         {{"BEM_ConvertWavWarning3", IDYES, false}}, true, 1, 1, 0},
        {"skipped processing: yes, not again", kTest, false, false, 0, false, 0.5,
         {{"BEM_ConvertWavWarning3", IDYES, true}}, true, 1, 0, 0},
        {"skipped processing: no", kTestThenBurn, false, false, 0, false, 0.5,
         {{"BEM_ConvertWavWarning3", IDNO, false}}, false, 1, 1, 0},
        {"skipped processing under the zent engine", kTestThenBurn, false, true, 0, false, 0.5, {}, true, 1, 1, 0},
        {"all three", kBurn, false, false, 2, false, 0.5,
         {{"BEM_FirstBurn", IDYES, false}, {"BEM_ConvertWavWarning1Unmixed", IDNO, false},
          {"BEM_ConvertWavWarning3", IDYES, false}}, true, 1, 1, 0},
        {"mixing converts, so nothing is skipped", kBurn, false, false, 2, false, 0.5,
         {{"BEM_FirstBurn", IDYES, false}, {"BEM_ConvertWavWarning1Unmixed", IDYES, false}}, true, 1, 1, 1},
    };
    // clang-format on
}

// Sets the preferences and the first song as c has them, every warning
// wanted, and scripts c's answers; the keys to be asked, in turn.
inline std::vector<std::string> ArrangeWarningCase(const TWarningCase& c, CPreferences& prefs, CTrackList& tracks,
                                                   testsupport::CFakeUiServices& ui) {
    // Every field a case varies is set again here, so values left by an earlier case do not carry
    // over.
    prefs.fadePreferences.transitionMode = c.transitionMode;
    // The defaults must be restored before convert-first is set, or the reset would overwrite it.
    prefs.BurnerPrefs = kDefaultBurnerPrefs;
    prefs.BurnerPrefs[kBurnerConvertFirst] = c.convert ? 1 : 0;
    // Each warning is switched on so that only the case's situation decides which questions come.
    prefs.bFirstBurnWarning = 1;
    prefs.bFastBurnWarning = 1;
    prefs.bMandatoryWaveConversionsOnly = 1;
    prefs.bConvertWavWarning3 = 1;
    // Precondition: the track list already holds at least one song.
    tracks.GetAt(0)->SetVolume(c.volume);
    std::vector<std::string> keys;
    // The answers are scripted and the keys collected in the same order, so the caller can compare
    // the keys against the questions actually asked, in turn.
    for (const TWarningAnswer& answer : c.answers) {
        ui.ExpectMessage(answer.key, answer.id, answer.dontAsk);
        keys.push_back(answer.key);
    }
    return keys;
}

}  // namespace burn_test
