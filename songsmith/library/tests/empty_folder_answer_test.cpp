// The Delete Empty Folders question's standing answer without a window:
// only Yes makes the "always" box the standing answer (and a Yes with the
// box cleared withdraws it); No and closing keep the folder and leave what
// stood; while it stands the box starts ticked and folders go unasked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "songsmith/library/empty_folder_answer.h"
#include "songsmith/prefs/preferences.h"

namespace {

constexpr int kClosed = 0;

struct TAnswerCase {
    const char* way;
    int before;   // the preference before the question
    int button;   // kYes, kNo or kClosed
    bool always;  // the box as the user left it
    bool goes;    // the folder goes
    int after;    // the preference after
};

TEST(EmptyFolderAnswerTest, OnlyYesMakesTheBoxTheStandingAnswer) {
    const TAnswerCase cases[] = {
        {"Yes with the box ticked", 0, CEmptyFolderAnswer::kYes, true, true, 1},
        {"Yes with the box clear", 0, CEmptyFolderAnswer::kYes, false, true, 0},
        {"Yes clearing a standing box", 1, CEmptyFolderAnswer::kYes, false, true, 0},
        {"Yes keeping a standing box", 1, CEmptyFolderAnswer::kYes, true, true, 1},
        {"No with the box ticked", 0, CEmptyFolderAnswer::kNo, true, false, 0},
        {"No clearing a standing box", 1, CEmptyFolderAnswer::kNo, false, false, 1},
        {"closed with the box ticked", 0, kClosed, true, false, 0},
        {"closed clearing a standing box", 1, kClosed, false, false, 1},
        // A stored value other than 1 stands as well and is left alone.
        {"No under a stored 3", 3, CEmptyFolderAnswer::kNo, false, false, 3},
    };
    for (const TAnswerCase& c : cases) {
        SCOPED_TRACE(c.way);
        CPreferences prefs;
        prefs.ImportDelEmptyFolder = c.before;
        CEmptyFolderAnswer answer(prefs);
        EXPECT_EQ(answer.Standing(), c.before != 0);
        EXPECT_EQ(answer.Answer(c.button, c.always), c.goes);
        EXPECT_EQ(prefs.ImportDelEmptyFolder, c.after);
        EXPECT_EQ(answer.Standing(), c.after != 0);
    }
}

// Questions one after another over the same preferences, each shown with
// the box as the answer before left it: what stands follows the last Yes.
TEST(EmptyFolderAnswerTest, TheStandingAnswerFollowsTheLastYesAcrossQuestions) {
    const struct {
        int button;
        bool always;
        bool shownTicked;  // the box as the question opens
        bool goes;
    } questions[] = {
        {CEmptyFolderAnswer::kNo, true, false, false},
        {CEmptyFolderAnswer::kYes, true, false, true},
        {kClosed, false, true, false},
        {CEmptyFolderAnswer::kNo, false, true, false},
        {CEmptyFolderAnswer::kYes, false, true, true},
        {CEmptyFolderAnswer::kYes, true, false, true},
    };
    CPreferences prefs;
    CEmptyFolderAnswer answer(prefs);
    int asked = 0;
    for (const auto& q : questions) {
        SCOPED_TRACE("question " + std::to_string(++asked));
        EXPECT_EQ(answer.Standing(), q.shownTicked);
        EXPECT_EQ(answer.Answer(q.button, q.always), q.goes);
    }
    EXPECT_EQ(prefs.ImportDelEmptyFolder, 1);
}

}  // namespace
