// The will-not-fit question without its dialog: what it shows of the
// session and the disc, the stored choice it starts from, and what the
// answer does: the fade's seconds and the treatment stored, and the burn
// allowed to leave off what does not fit the disc shown, and no more.
#include "songsmith/burn/leave_off_choice.h"

#include <gtest/gtest.h>

#include <optional>

#include "songsmith/burn/tests/burn_logic_fixture.h"

namespace {

using burn_test::BurnLogicTest;
using burn_test::kSongMs;

// Answers with a choice the test gives and keeps the question.
class CScriptedAsker final : public ILeaveOffAsker {
public:
    explicit CScriptedAsker(std::optional<TLeaveOffChoice> answer) : answer_(answer) {}
    std::optional<TLeaveOffChoice> ChooseLeaveOff(const TLeaveOffQuestion& question) override {
        ++asked;
        seen = question;
        return answer_;
    }
    int asked = 0;
    TLeaveOffQuestion seen;

private:
    std::optional<TLeaveOffChoice> answer_;
};

class LeaveOffChoiceTest : public BurnLogicTest {};

TEST_F(LeaveOffChoiceTest, QuestionShowsTheSessionTheDiscAndWhatIsOver) {
    MakeBurner();
    AddSong("/music/second.wav", 75 * 60 * 1000 + 4321);
    const TLeaveOffQuestion question = MakeLeaveOffQuestion(prefs_, *burner_, tracks_);
    EXPECT_EQ(question.sessionMs, kSongMs + 75 * 60 * 1000 + 4321);
    // The disc in the drive (the scripted blank holds 74 minutes), not the
    // 80-minute size chosen for no disc.
    EXPECT_EQ(question.capacityMs, 74 * 60 * 1000);
    EXPECT_EQ(question.OverMs(), question.sessionMs - question.capacityMs);
    // A disc the drive calls too small for a session that fits: nothing over.
    EXPECT_EQ((TLeaveOffQuestion{60000, 70000, {}}).OverMs(), 0);
}

// The stored length to the nearest second, when it is one offered (1 to
// 15), and the stored treatment when it is one of the two.
TEST_F(LeaveOffChoiceTest, SavedChoiceIsOneOfThoseOffered) {
    MakeBurner();
    struct TCase {
        int fadeMs;
        int treatment;
        int seconds;
        int savedTreatment;
    } cases[] = {{2000, 2, 2, 2},  {499, 1, 0, 1},    {500, 1, 1, 1},   {15499, 2, 15, 2},
                 {15500, 2, 0, 2}, {7400, 0, 7, 0},   {-3000, 3, 0, 0}, {9600, -1, 10, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fadeMs);
        prefs_.excessFadeTime = c.fadeMs;
        prefs_.excessTreatment = c.treatment;
        const TLeaveOffChoice saved = MakeLeaveOffQuestion(prefs_, *burner_, tracks_).saved;
        EXPECT_EQ(saved.fadeSeconds, c.seconds);
        EXPECT_EQ(saved.treatment, c.savedTreatment);
    }
}

// The seconds chosen are what the layout's fade reads; a choice left open
// keeps what was stored; a cancel stores nothing and agrees to nothing.
TEST_F(LeaveOffChoiceTest, AnswerIsStoredAndAgreedForTheDiscShown) {
    struct TCase {
        const char* name;
        std::optional<TLeaveOffChoice> answer;
        bool goOn;
        int fadeMs;
        int treatment;
    } cases[] = {
        {"fade over 7 seconds", TLeaveOffChoice{kLeaveOffFade, 7}, true, 7000, kLeaveOffFade},
        {"cut, seconds of 13 kept for later", TLeaveOffChoice{kLeaveOffCut, 13}, true, 13000, kLeaveOffCut},
        {"nothing chosen", TLeaveOffChoice{0, 0}, true, 3000, kLeaveOffCut},
        {"cancelled", std::nullopt, false, 3000, kLeaveOffCut},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeBurner();
        burner_->ForgetLeaveOffAgreement();
        prefs_.excessFadeTime = 3000;
        prefs_.excessTreatment = kLeaveOffCut;
        CScriptedAsker asker(c.answer);
        EXPECT_EQ(AskToLeaveOff(prefs_, *burner_, tracks_, asker), c.goOn);
        EXPECT_EQ(asker.asked, 1);
        EXPECT_EQ(prefs_.excessFadeTime, c.fadeMs);
        EXPECT_EQ(prefs_.excessTreatment, c.treatment);
        const std::int32_t shown = asker.seen.capacityMs;
        EXPECT_EQ(burner_->MayLeaveOff(shown), c.goOn);
        // A smaller disc than the one shown was not agreed to.
        EXPECT_FALSE(burner_->MayLeaveOff(shown - 1));
    }
}

}  // namespace
