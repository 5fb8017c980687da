// The burning engine and drive access chosen on the General page, without
// the page: which question a change asks, and what a confirmed and a
// refused change leave in the preferences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platter/types.h"
#include "songsmith/prefs/engine_choice.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/testsupport/fake_ui_services.h"

namespace {

// Every case starts from the same stored pair (GoldenHawk, access 0) and passes kEngineGoldenHawk
// again in the call, so only an engine or access that differs counts as a change. When both
// differ, the engine's question is the one asked.
TEST(EngineChoiceTest, AChangeIsConfirmedThenStoredForTheNextStart) {
    struct {
        const char* what;
        int engine;
        int access;
        const char* question;  // null: none asked
        std::int32_t answer;
        EEngineChoice result;
    } const cases[] = {
        {"what runs", kEngineGoldenHawk, 0, nullptr, IDOK, EEngineChoice::kUnchanged},
        {"the engine, confirmed", kEngineZent, 0, "PFD_EngineChanged", IDOK, EEngineChoice::kAccepted},
        {"the engine, refused", kEngineZent, 0, "PFD_EngineChanged", IDCANCEL, EEngineChoice::kRefused},
        {"the access, confirmed", kEngineGoldenHawk, 1, "PFD_ASPIChanged", IDOK, EEngineChoice::kAccepted},
        {"the access, refused", kEngineGoldenHawk, 1, "PFD_ASPIChanged", IDCANCEL, EEngineChoice::kRefused},
        {"both: the engine's question", kEngineZent, 1, "PFD_EngineChanged", IDOK, EEngineChoice::kAccepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPreferences prefs;
        prefs.WhichBurningEngine = kEngineGoldenHawk;
        prefs.UseMarovelleASPI = 0;
        testsupport::CFakeUiServices ui;
        std::vector<std::string> expected;
        // The fake answers each expected message key with the button given. expected lists the
        // keys in the order they must be shown, so an extra, missing or reordered question fails.
        if (c.question != nullptr) {
            ui.ExpectMessage(c.question, c.answer);
            expected.push_back(c.question);
        }
        // An accepted change is followed by one more message, answered OK, after its question. An
        // unchanged or refused choice shows nothing more.
        if (c.result == EEngineChoice::kAccepted) {
            ui.ExpectMessage("PFD_ASPIChangedRem", IDOK);
            expected.push_back("PFD_ASPIChangedRem");
        }
        EXPECT_EQ(ApplyEngineChoice(prefs, c.engine, c.access, kEngineGoldenHawk, nullptr), c.result);
        EXPECT_EQ(ui.MessageKeys(), expected);
        // Only an accepted change reaches the preferences. A refused or unchanged choice leaves
        // the starting pair, so the engine in use stays as it was.
        const bool stored = c.result == EEngineChoice::kAccepted;
        EXPECT_EQ(prefs.WhichBurningEngine, stored ? c.engine : kEngineGoldenHawk);
        EXPECT_EQ(prefs.UseMarovelleASPI, stored ? c.access : 0);
    }
}

}  // namespace
