// The Burn dialog's rules without the dialog: the choices it starts from,
// Start's three warnings in their order with their answers and their "do
// not ask again" boxes, the choices Start stores, and the estimate of the
// whole job.
#include "songsmith/burn/burn_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/burn/tests/burn_logic_fixture.h"
#include "songsmith/burn/tests/burn_warning_cases.h"
#include "utilities/text_format.h"

namespace {

using burn_test::BurnLogicTest;
using burn_test::kSongMs;

class BurnOptionsTest : public BurnLogicTest {
protected:
    CBurnOptions Options(bool zent = false) {
        TBurnOptionsPartners partners{prefs_, *burner_, tracks_, zent};
        partners.conversionOutdated = [this] { ++outdated_; };
        return CBurnOptions(partners);
    }
    int outdated_ = 0;
};

TEST_F(BurnOptionsTest, SavedChoicesComeFromTheLastBurnAndAnUnknownModeIsTheBurnAlone) {
    MakeBurner();
    struct TCase {
        int storedMode;
        int mode;
    } cases[] = {{0, kBurnChoiceTest}, {1, kBurnChoiceTestThenBurn}, {2, kBurnChoiceBurn}, {7, kBurnChoiceBurn},
                 {-1, kBurnChoiceBurn}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.storedMode);
        prefs_.BurnerPrefs[kBurnerMode] = c.storedMode;
        prefs_.BurnerPrefs[kBurnerCopies] = 37;
        prefs_.BurnerPrefs[kBurnerCdText] = 1;
        prefs_.BurnerPrefs[kBurnerBurnProof] = 0;
        prefs_.BurnerPrefs[kBurnerConvertFirst] = 1;
        prefs_.BurnerPrefs[kBurnerWriteSpeed] = 16;
        const TBurnChoices saved = Options().Saved();
        EXPECT_EQ(saved.mode, c.mode);
        EXPECT_EQ(saved.copies, 37);
        EXPECT_TRUE(saved.cdText);
        EXPECT_FALSE(saved.burnProof);
        EXPECT_TRUE(saved.convertFirst);
        EXPECT_EQ(saved.speed, 16);
    }
}

// Each warning asks only when its risk is there; a no (or a closed box)
// keeps the user in the dialog and stores nothing, a "do not ask again"
// is stored whatever the answer, and the mixed-tracks warning's yes turns
// converting first on.
TEST_F(BurnOptionsTest, WarningsAskInTheirOrderAndStoreTheirAnswers) {
    for (const burn_test::TWarningCase& c : burn_test::WarningCases()) {
        SCOPED_TRACE(c.name);
        MakeBurner(c.zent ? kEngineZent : kEngineGoldenHawk);
        Status().SetDiscBurntThisRun(c.discBurnt);
        const std::vector<std::string> keys = burn_test::ArrangeWarningCase(c, prefs_, tracks_, ui_);
        const TBurnerPrefs before = prefs_.BurnerPrefs;
        const auto asked = ui_.MessageKeys().size();
        TBurnChoices choices;
        choices.mode = c.mode;
        choices.convertFirst = c.convert;
        choices.copies = 1;
        EXPECT_EQ(Options(c.zent).Start(choices, nullptr), c.started);
        const std::vector<std::string> all = ui_.MessageKeys();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(asked), all.end()), keys);
        EXPECT_EQ(prefs_.bFirstBurnWarning, c.firstBurnWarning);
        EXPECT_EQ(prefs_.bConvertWavWarning3, c.convertWarning3);
        if (c.started) {
            EXPECT_EQ(prefs_.BurnerPrefs[kBurnerConvertFirst], c.storedConvert);
        } else {
            EXPECT_EQ(prefs_.BurnerPrefs, before);
        }
    }
}

// Every choice lands in its own slot of "BurnerPrefs", the copies also in
// the controller; a box without a number keeps the stored copies; the
// converted files are outdated only by a changed conversion choice.
TEST_F(BurnOptionsTest, StartStoresEveryChoice) {
    struct TCase {
        const char* name;
        TBurnChoices choices;
        int storedConvert;  // before Start
        int copies;         // stored after
        int outdated;
    } cases[] = {
        {"every choice on", {kBurnChoiceTestThenBurn, 7, true, true, true, 16}, 0, 7, 1},
        {"every choice off", {kBurnChoiceTest, 3, false, false, false, 4}, 0, 3, 0},
        {"conversion turned off", {kBurnChoiceTest, 12, false, true, false, 255}, 1, 12, 1},
        {"no number of copies", {kBurnChoiceTest, std::nullopt, true, false, true, 8}, 1, 55, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeBurner();
        prefs_.bFirstBurnWarning = 0;
        prefs_.bFastBurnWarning = 0;
        prefs_.bConvertWavWarning3 = 0;
        prefs_.BurnerPrefs = kDefaultBurnerPrefs;
        prefs_.BurnerPrefs[kBurnerCopies] = 55;
        prefs_.BurnerPrefs[kBurnerConvertFirst] = c.storedConvert;
        const int copiesBefore = burner_->Status().Copies();
        outdated_ = 0;
        ASSERT_TRUE(Options().Start(c.choices, nullptr));
        TBurnerPrefs expected = kDefaultBurnerPrefs;
        expected[kBurnerMode] = c.choices.mode;
        expected[kBurnerCopies] = c.copies;
        expected[kBurnerCdText] = c.choices.cdText ? 1 : 0;
        expected[kBurnerBurnProof] = c.choices.burnProof ? 1 : 0;
        expected[kBurnerConvertFirst] = c.choices.convertFirst ? 1 : 0;
        expected[kBurnerWriteSpeed] = c.choices.speed;
        EXPECT_EQ(prefs_.BurnerPrefs, expected);
        EXPECT_EQ(burner_->Status().Copies(), c.choices.copies.value_or(copiesBefore));
        EXPECT_EQ(outdated_, c.outdated);
    }
}

// The estimate: the first pass converts when asked, every further pass
// (the copies after a test, the copies after the first) writes only; the
// copies count between 1 and 500; the session counts up to the disc's
// length; the fastest row reckons with the writer's top speed.
TEST_F(BurnOptionsTest, EstimateCountsEachPassOnce) {
    MakeBurner(kEngineZent);
    prefs_.waveConvertRate.store(20.0);
    const int capacity = burner_->MaxMilsPerCD(false);
    const int session = std::min(kSongMs, capacity);
    struct TCase {
        const char* name;
        TBurnChoices choices;
        int speedX;
        bool convertFirstPass;
        int furtherPasses;
    } cases[] = {
        {"a test", {kBurnChoiceTest, 9, false, false, true, 8}, 8, true, 0},
        {"one burn", {kBurnChoiceBurn, 1, false, false, false, 16}, 16, false, 0},
        {"a test and three copies", {kBurnChoiceTestThenBurn, 3, false, false, true, 4}, 4, true, 3},
        {"no number: one copy", {kBurnChoiceBurn, std::nullopt, false, false, true, 4}, 4, true, 0},
        {"too many copies: 500", {kBurnChoiceBurn, 900, false, false, false, 4}, 4, false, 499},
        {"no copies: 1", {kBurnChoiceBurn, 0, false, false, false, 4}, 4, false, 0},
        {"the fastest", {kBurnChoiceBurn, 2, false, false, false, 255}, 24, false, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const long long expected =
            burner_->EstimateBurnTime(session, c.speedX, c.convertFirstPass) +
            static_cast<long long>(c.furtherPasses) * burner_->EstimateBurnTime(session, c.speedX, false);
        char time[kLengthStringSize] = {};
        MakeLengthString(static_cast<long>(expected), time, sizeof time, 0);
        EXPECT_EQ(Options(true).EstimateText(c.choices), FormatKeyedText("BD_Estimate", {time}));
    }
    // A session longer than the disc counts as the disc's length.
    AddSong("/music/long.wav", 90 * 60 * 1000);
    char time[kLengthStringSize] = {};
    MakeLengthString(static_cast<long>(burner_->EstimateBurnTime(capacity, 8, false)), time, sizeof time, 0);
    EXPECT_EQ(Options(true).EstimateText({kBurnChoiceBurn, 1, false, false, false, 8}),
              FormatKeyedText("BD_Estimate", {time}));
    EXPECT_NE(LogText().find("CBurnDialog::UpdateBurnEstimate: curSpeed = 8"), std::string::npos);
}

}  // namespace
