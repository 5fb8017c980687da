// The questions about silent and cut-short session tracks without a
// window: when they are asked (after the agreement, never while a burn is
// busy, a cut-short one only while wanted), what they say, and what Yes,
// No and "do not ask again" do to the session, its undo and the
// preferences.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "songsmith/session/track_warnings.h"
#include "songsmith/session/tests/session_list_fixture.h"

namespace sessiontest {
namespace {

class TrackWarningsTest : public SessionListTest {
protected:
    void SetUp() override {
        prefs_.bAgreedToLicense = 1;
        prefs_.bWarnAboutIncompleteSongs = 1;
        AddTrack("first");
        second_ = AddTrack("second");
        ShowRows();
    }
    void Warn(bool silent, int serial, bool busy = false) { warnings_.OnWarning(silent, serial, busy, parts_); }

    int second_ = 0;
    CTrackWarnings warnings_{prefs_};
    CTrackWarnings::TParts parts_{&tracks_, list_.get(), &undo_, nullptr};
};

TEST_F(TrackWarningsTest, YesRemovesTheTrackAsOneUndoStep) {
    const int first = tracks_.GetAt(0)->GetSerial();
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "cut short");
        // An earlier edit, a step of its own: first pasted at the end.
        list_->SelectAll(false);
        list_->SelectTrack(first);
        ASSERT_TRUE(list_->CopySelected());
        list_->Paste();
        ASSERT_EQ(Names(), "first second first");
        const std::vector<int> before = {first, second_, tracks_.GetAt(2)->GetSerial()};

        const char* key = silent ? "SesErr_Empty" : "SesErr_Incomplete";
        ui_.ExpectMessage(key, IDYES);
        tracks_.SetDirty(false);
        Warn(silent, second_);
        const testsupport::TUiCall asked = ui_.Calls().back();
        // The song by its place in the list and its name.
        EXPECT_NE(asked.text.find("Song 2, \"second"), std::string::npos) << asked.text;
        // Only the cut-short question offers "do not ask again".
        EXPECT_EQ((asked.flags & kMessageBoxDontAskAgain) != 0, !silent);
        EXPECT_EQ(Names(), "first first");
        EXPECT_TRUE(tracks_.IsDirty());

        // One undo takes back exactly the removal: the pasted track stays.
        undo_.Undo();
        EXPECT_EQ(Names(), "first second first");
        std::vector<int> serials;
        for (int i = 0; i < tracks_.GetCount(); ++i) serials.push_back(tracks_.GetAt(i)->GetSerial());
        EXPECT_EQ(serials, before) << "the same tracks in their places";
        ExpectRowsMatchTracks();
        EXPECT_EQ(silent ? tracks_.GetAt(1)->IsSilenceWarned() : tracks_.GetAt(1)->IsIncompleteWarned(), true);
        // A second undo takes back the paste.
        undo_.Undo();
        EXPECT_EQ(Names(), "first second");
        ExpectRowsMatchTracks();
        EXPECT_EQ(undo_.CanUndo(), 0);
    }
}

TEST_F(TrackWarningsTest, NoKeepsTheTrackAndDoNotAskAgainStopsTheCutShortQuestions) {
    ui_.ExpectMessage("SesErr_Incomplete", IDNO, true);
    Warn(false, second_);
    EXPECT_EQ(Names(), "first second");
    EXPECT_TRUE(tracks_.GetAt(1)->IsIncompleteWarned());
    EXPECT_EQ(prefs_.bWarnAboutIncompleteSongs, 0);
    // Not asked again; a silent track still is.
    Warn(false, second_);
    ui_.ExpectMessage("SesErr_Empty", IDNO);
    Warn(true, second_);
    EXPECT_EQ(ui_.MessageKeys(), (std::vector<std::string>{"SesErr_Incomplete", "SesErr_Empty"}));
    EXPECT_EQ(Names(), "first second");
}

// Questions that come while one is open (its box runs the event loop,
// where they arrive) wait for it and are then asked one at a time in the
// order of their tracks; a track removed meanwhile is not asked about, and
// the box ticked in the open question keeps the cut-short ones back.
TEST_F(TrackWarningsTest, QuestionsThatComeWhileOneIsOpenFollowItInTrackOrder) {
    const int third = AddTrack("third");
    const int fourth = AddTrack("fourth");
    const int first = tracks_.GetAt(0)->GetSerial();
    ShowRows();
    struct TCase {
        bool tick;
        std::vector<std::string> asked;  // the texts' openings, in order
    };
    for (const TCase& c : {TCase{false, {"Song 4, \"fourth", "Song 1, \"first", "Song 2, \"second"}},
                           TCase{true, {"Song 4, \"fourth", "Song 1, \"first"}}}) {
        SCOPED_TRACE(c.tick ? "ticked" : "not ticked");
        prefs_.bWarnAboutIncompleteSongs = 1;
        const std::size_t before = ui_.Calls().size();
        int open = 0;
        int deepest = 0;
        ui_.ExpectMessageWhile("SesErr_Incomplete", IDNO, [&] {
            deepest = std::max(deepest, ++open);
            Warn(false, second_);
            Warn(true, first);
            Warn(false, third);
            undo_.NextUndoSet();
            list_->RemoveTrack(third, true);
            --open;
        }, c.tick);
        ui_.ExpectMessageWhile("SesErr_Empty", IDNO, [&] { deepest = std::max(deepest, ++open); --open; });
        if (!c.tick) ui_.ExpectMessage("SesErr_Incomplete", IDNO);
        Warn(false, fourth);
        EXPECT_EQ(deepest, 1) << "a box showed over another";
        const std::vector<testsupport::TUiCall> calls = ui_.Calls();
        ASSERT_EQ(calls.size(), before + c.asked.size());
        for (std::size_t i = 0; i < c.asked.size(); ++i)
            EXPECT_NE(calls[before + i].text.find(c.asked[i]), std::string::npos) << calls[before + i].text;
        EXPECT_EQ(prefs_.bWarnAboutIncompleteSongs, c.tick ? 0 : 1);
        // The removed track back for the next case.
        undo_.Undo();
    }
}

TEST_F(TrackWarningsTest, QuestionsWaitForTheAgreementAndNeverInterruptABurn) {
    // A burn, or the Burn command's dialogs: nothing asked, nothing kept.
    Warn(true, second_, true);
    Warn(false, second_, true);
    // Unknown serials ask nothing.
    Warn(true, second_ + 100);
    EXPECT_TRUE(ui_.Calls().empty());
    EXPECT_TRUE(warnings_.TakeDeferred().empty());

    prefs_.bAgreedToLicense = 0;
    Warn(false, second_);
    Warn(true, second_, true);
    EXPECT_TRUE(ui_.Calls().empty());
    EXPECT_EQ(warnings_.TakeDeferred(), (std::vector<CTrackWarnings::TWarning>{{false, second_}, {true, second_}}));
    EXPECT_TRUE(warnings_.TakeDeferred().empty());
}

}  // namespace
}  // namespace sessiontest
