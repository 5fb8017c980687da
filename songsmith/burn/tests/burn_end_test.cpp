// The burn's end without a window: the sound, the success dialog and the
// first-burn warning after a burn; each error index reported as its box or
// as the burn-failed question, with what that question is given, its
// retries (the same, or at the next lower speed) and the advice after an
// underrun; the controller's index reset after every report.
#include "songsmith/burn/burn_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "songsmith/base/burner_tables.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/burn/tests/burn_logic_fixture.h"
#include "utilities/undo_manager.h"

namespace {

using burn_test::BurnLogicTest;
using EFailedChoice = IBurnEndWindow::EFailedChoice;

class CFakeEndWindow final : public IBurnEndWindow {
public:
    struct TFailure {
        std::string text;
        std::string second;
        bool test = false;
        bool usable = false;
        int lastSpeed = 0;
    };
    void* Owner() override { return this; }
    void UpdateTitle() override { notes.push_back("title"); }
    void ShowSuccess(bool test, int copies) override {
        notes.push_back("success " + std::string(test ? "test" : "burn") + " of " + std::to_string(copies));
    }
    EFailedChoice AskAfterFailure(const std::string& text, const std::string& second, bool test, bool usable,
                                  int lastSpeed) override {
        failures.push_back({text, second, test, usable, lastSpeed});
        return choice;
    }
    void BurnAgain() override { notes.push_back("burn again"); }
    void SaveSession() override { notes.push_back("save"); }

    EFailedChoice choice = EFailedChoice::kStop;
    std::vector<std::string> notes;
    std::vector<TFailure> failures;
};

class BurnEndTest : public BurnLogicTest {
protected:
    void SetUp() override {
        BurnLogicTest::SetUp();
        MakeBurner(kEngineZent, {4, 8, 16, 24});
    }
    CBurnEnd End() {
        TBurnPartners partners{*burner_, prefs_, tracks_, undo_};
        partners.zentEngine = [] { return true; };
        partners.playSound = [this](const char* path) { sounds_.push_back(path); };
        return CBurnEnd(partners, window_);
    }
    // Reports index as the worker left it.
    void Report(int index) {
        Status().SetErrorIndex(index);
        End().ReportBurnError(index);
        EXPECT_EQ(burner_->Status().ErrorIndex(), kBurnErrorNone);
    }

    CUndoMgr undo_{CUndoMgr::kDefaultMaxDepth};
    CFakeEndWindow window_;
    std::vector<std::string> sounds_;
};

TEST_F(BurnEndTest, FinishedBurnPlaysItsSoundAndShowsSuccessOnce) {
    struct TCase {
        const char* name;
        bool success;
        bool notAborted;
        int playSound;
        const char* sound;  // the file's name, null: none
        std::vector<std::string> notes;
        int firstBurnWarning;
    } cases[] = {
        {"a burn that went well", true, true, 1, "success.mp3", {"title", "success burn of 3", "title"}, 0},
        {"no sound wanted", true, true, 0, nullptr, {"title", "success burn of 3", "title"}, 0},
        {"a failure", false, true, 1, "failure.mp3", {"title"}, 1},
        {"stopped by the user", false, false, 1, nullptr, {"title"}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        window_.notes.clear();
        sounds_.clear();
        prefs_.bFirstBurnWarning = 1;
        prefs_.BurnerPrefs[kBurnerPlaySound] = c.playSound;
        Status().SetTest(false);
        Status().SetCopies(3);
        End().OnBurnFinished(c.success, c.notAborted);
        EXPECT_EQ(window_.notes, c.notes);
        EXPECT_EQ(prefs_.bFirstBurnWarning, c.firstBurnWarning);
        ASSERT_EQ(sounds_.size(), c.sound != nullptr ? 1u : 0u);
        if (c.sound != nullptr) {
            EXPECT_EQ(sounds_[0], FindResourceFile(c.sound));
        }
    }
}

// An index shown as a box: the controller's own text for a failure without
// an index, else the index's key, always as the exclamation box with OK.
TEST_F(BurnEndTest, ErrorsShownAsABox) {
    struct TCase {
        int index;
        const char* errorText;
        const char* shown;  // key, or the controller's text
    } cases[] = {{kBurnErrorNone, "The drive said no.", "The drive said no."},
                 {kBurnErrorNone, "", "BE_GenError"},
                 {kBurnErrorNoRecorder, "text not shown", "BE_CDRecorderNotFound"},
                 {kBurnErrorDiskFull, "", "BE_OutOfHardDriveSpace"},
                 {kBurnErrorAbortedWrite, "", "BE_UserAbortedBadCD"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.shown);
        Status().SetErrorText(c.errorText);
        ui_.ExpectMessage(c.shown, IDOK);
        Report(c.index);
        EXPECT_EQ(ui_.Calls().back().flags, MB_OK | MB_ICONWARNING);
        EXPECT_TRUE(window_.failures.empty());
    }
}

// The burn-failed question: what failed, by the pass and the copies, with
// the drive's text on a line of its own; the second line by the index;
// whether the disc may still be used; CD-Text off after a command failure.
TEST_F(BurnEndTest, FailedBurnQuestionIsToldWhatFailed) {
    struct TCase {
        int index;
        bool test;
        int copies;
        int copyIndex;
        std::string outcome;
        const char* secondKey;  // null: none
        bool usable;
        int cdTextAfter;
    } cases[] = {
        {kBurnErrorWriteFailed, true, 1, 0, KeyedText("BFD_TestFailed"), nullptr, true, 1},
        {kBurnErrorWriteFailed, false, 1, 0, KeyedText("BFD_BurnFailed"), nullptr, true, 1},
        {kBurnErrorCommandFailed, false, 1, 0, KeyedText("BFD_BurnFailed"), "BFD_MayNotSupportCDText", false, 0},
        {kBurnErrorCommandFailed, true, 2, 0, KeyedText("BFD_TestFailed"), "BFD_MayNotSupportCDText", true, 0},
        {kBurnErrorUnderrun, false, 3, 1, FormatKeyedText("BFD_BurnPartialSuccess", {2, 3}), "BFD_BufUnderrun",
         false, 1},
    };
    Status().SetErrorText("Write error at track 2.");
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.index << " test " << c.test << " copies " << c.copies);
        window_.failures.clear();
        prefs_.BurnerPrefs[kBurnerCdText] = 1;
        Status().SetTest(c.test);
        Status().SetCopies(c.copies);
        Status().SetCopyIndex(c.copyIndex);
        // An underrun past the second track: the general advice.
        Status().SetCurrentTrack(2);
        if (c.index == kBurnErrorUnderrun) ui_.ExpectMessage("BEM_SuggestBurnSolution", IDOK);
        Report(c.index);
        ASSERT_EQ(window_.failures.size(), 1u);
        const CFakeEndWindow::TFailure& failure = window_.failures[0];
        EXPECT_EQ(failure.text, c.outcome + "\nWrite error at track 2.");
        EXPECT_EQ(failure.second, c.secondKey != nullptr ? KeyedText(c.secondKey) : std::string());
        EXPECT_EQ(failure.test, c.test);
        EXPECT_EQ(failure.usable, c.usable);
        EXPECT_EQ(failure.lastSpeed, burner_->GetWriteSpeed());
        EXPECT_EQ(prefs_.BurnerPrefs[kBurnerCdText], c.cdTextAfter);
    }
}

// A retry runs the Burn command again, a slower one at the writer's next
// lower speed (the fastest counting as its top); an underrun retried gets
// no advice, and one in the first two tracks none once the user said so.
TEST_F(BurnEndTest, RetriesAndAdviceAfterAFailure) {
    struct TCase {
        const char* name;
        EFailedChoice choice;
        int speedBefore;
        int currentTrack;
        int speedAfter;
        std::vector<std::string> notes;
    } cases[] = {
        {"the same again", EFailedChoice::kRetrySame, 16, 5, 16, {"burn again"}},
        {"slower from 16X", EFailedChoice::kRetrySlower, 16, 5, 8, {"burn again"}},
        {"slower from the fastest", EFailedChoice::kRetrySlower, 255, 5, 16, {"burn again"}},
        {"slower from the slowest", EFailedChoice::kRetrySlower, 4, 5, 4, {"burn again"}},
        {"stopped early, warned before", EFailedChoice::kStop, 16, 1, 16, {}},
    };
    prefs_.bAutoInsertWarning = 1;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        window_.notes.clear();
        window_.choice = c.choice;
        prefs_.BurnerPrefs[kBurnerWriteSpeed] = c.speedBefore;
        Status().SetCurrentTrack(c.currentTrack);
        const std::size_t asked = ui_.Calls().size();
        Report(kBurnErrorUnderrun);
        EXPECT_EQ(prefs_.BurnerPrefs[kBurnerWriteSpeed], c.speedAfter);
        EXPECT_EQ(window_.notes, c.notes);
        EXPECT_EQ(ui_.Calls().size(), asked);
    }
}

}  // namespace
