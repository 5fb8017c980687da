// The Burn command's way to a burn without a window: each refusal at its
// message and before any that follows, the will-not-fit question and the
// Burn dialog as steps that may end it, the speed question, the work
// stopped and the session saved before the start, and the burn started
// with its first pass a test or not.
#include "songsmith/burn/burn_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "songsmith/burn/tests/burn_logic_fixture.h"
#include "utilities/undo_manager.h"

namespace {

using burn_test::BurnLogicTest;

// An edit the undo history keeps.
class CEdit final : public CUndoAtom {
public:
    CUndoAtom* Clone() const override { return new CEdit(*this); }
    void Perform(int) override {}
    void GetText(char* buf, int size) override { std::snprintf(buf, static_cast<std::size_t>(size), "an edit"); }
};

class CFakeStartWindow final : public IBurnStartWindow {
public:
    void* Owner() override { return this; }
    std::optional<TLeaveOffChoice> ChooseLeaveOff(const TLeaveOffQuestion&) override {
        notes.push_back("will not fit");
        return leaveOff;
    }
    bool RunBurnDialog() override {
        notes.push_back("burn dialog");
        return start;
    }
    void ShowBusy(bool busy) override { notes.push_back(busy ? "busy" : "not busy"); }
    void StopSearchAndImport() override { notes.push_back("search and import stopped"); }
    void WatchBurn() override { notes.push_back("watch"); }

    std::optional<TLeaveOffChoice> leaveOff;
    bool start = true;
    std::vector<std::string> notes;
};

class BurnStartTest : public BurnLogicTest {
protected:
    void SetUp() override {
        BurnLogicTest::SetUp();
        prefs_.BurnerPrefs[kBurnerMode] = 2;
        prefs_.BurnerPrefs[kBurnerWriteSpeed] = 255;
        MakeBurner();
    }
    void Run() {
        burner_->SetBurnPass([this](CBurner& burner) {
            firstPass_.set_value({burner.Status().IsTest(), burner.Status().CheckingGateUp()});
        });
        TBurnPartners partners{*burner_, prefs_, tracks_, undo_};
        partners.playerPlaying = [this] { return playing_; };
        partners.stopPlayer = [this] { window_.notes.push_back("player stopped"); };
        partners.autoSave = [this] { window_.notes.push_back("saved"); };
        CBurnStart(partners, window_).Run();
    }
    // What the first pass of a burn that started saw: whether it was a test,
    // and whether the checking gate was up as the worker began.
    struct TFirstPass {
        bool test = false;
        bool gateUp = false;
        bool operator==(const TFirstPass&) const = default;
    };
    std::optional<TFirstPass> Started() {
        std::future<TFirstPass> pass = firstPass_.get_future();
        if (std::find(window_.notes.begin(), window_.notes.end(), "watch") == window_.notes.end()) return std::nullopt;
        return pass.get();
    }

    CUndoMgr undo_{CUndoMgr::kDefaultMaxDepth};
    CFakeStartWindow window_;
    std::promise<TFirstPass> firstPass_;
    bool playing_ = false;
};

// A song whose file is still being read (the reader waits on its disk).
constexpr int kStillReading = -1;

TEST_F(BurnStartTest, RefusalsStopAtTheirMessage) {
    struct TCase {
        const char* name;
        bool writer;
        std::vector<std::pair<std::string, int>> songs;  // path and state
        const char* key;
    } cases[] = {
        {"no writer", false, {{"/music/gone.wav", kTrackFileNotFound}}, "BEM_NotInitialized"},
        {"no songs", true, {}, "BE_NoSongs"},
        {"a song is missing", true, {{"/music/ok.wav", kTrackReady}, {"/music/gone.wav", kTrackFileNotFound}},
         "BE_MissingSongs"},
        {"a song is still being read", true, {{"/music/ok.wav", kTrackReady}, {"/music/slow.wav", kStillReading}},
         "BE_SongsNotReady"},
        {"a missing song goes first", true,
         {{"/music/slow.wav", kStillReading}, {"/music/gone.wav", kTrackFileNotFound}}, "BE_MissingSongs"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        tracks_.Clear(false);
        for (const auto& [path, state] : c.songs) {
            AddSong(path.c_str(), 60000, state == kStillReading ? kTrackPrep : state);
            if (state == kStillReading) tracks_.GetAt(tracks_.GetCount() - 1)->SetReadingSongInfo(true);
        }
        if (!c.writer) burner_ = std::make_unique<CBurner>(drives_, prefs_, host_, &clock_);
        window_.notes.clear();
        ui_.ExpectMessage(c.key, IDOK);
        Run();
        EXPECT_TRUE(window_.notes.empty());
        EXPECT_FALSE(burner_->Status().WorkerRunning());
        if (!c.writer) MakeBurner();
    }
}

// A session longer than the disc is put to the user first; the Burn
// dialog's cancel and a no to the speed question each end the command.
TEST_F(BurnStartTest, QuestionsEndTheCommandWhenTheUserDoesNotGoOn) {
    struct TCase {
        const char* name;
        bool tooLong;
        std::optional<TLeaveOffChoice> leaveOff;
        bool start;
        int speed;
        int speedAnswer;  // 0: not asked
        std::vector<std::string> notes;
    } cases[] = {
        {"too long, cancelled", true, std::nullopt, true, 255, 0, {"will not fit"}},
        {"too long, faded", true, TLeaveOffChoice{kLeaveOffFade, 4}, false, 255, 0, {"will not fit", "burn dialog"}},
        {"dialog cancelled", false, std::nullopt, false, 255, 0, {"burn dialog"}},
        {"a speed not offered: no", false, std::nullopt, true, 12, IDNO, {"burn dialog"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        tracks_.Clear(false);
        AddSong("/music/song.wav", c.tooLong ? 90 * 60 * 1000 : 60000);
        window_.notes.clear();
        window_.leaveOff = c.leaveOff;
        window_.start = c.start;
        prefs_.BurnerPrefs[kBurnerWriteSpeed] = c.speed;
        if (c.speedAnswer != 0) ui_.ExpectMessage("BBS_body", c.speedAnswer);
        Run();
        EXPECT_EQ(window_.notes, c.notes);
        EXPECT_FALSE(burner_->Status().WorkerRunning());
    }
    EXPECT_NE(LogText().find("Decide to cancel starting a burn.."), std::string::npos);
}

// Before the start the player stops, the search and the import stop and
// the session is saved; the undo history goes with the start, the first
// pass is a test in the modes that test, and the worker cannot pass the
// checking gate before the watch has looked over the session.
TEST_F(BurnStartTest, StartStopsCompetingWorkAndStartsTheBurn) {
    struct TCase {
        int mode;
        bool test;
    } cases[] = {{0, true}, {1, true}, {2, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mode);
        MakeBurner();
        firstPass_ = std::promise<TFirstPass>();
        window_.notes.clear();
        prefs_.BurnerPrefs[kBurnerMode] = c.mode;
        playing_ = true;
        CEdit edit;
        undo_.AddUndoNode(edit);
        ASSERT_TRUE(undo_.CanUndo());
        Run();
        EXPECT_EQ(window_.notes, (std::vector<std::string>{"burn dialog", "player stopped",
                                                            "search and import stopped", "saved", "watch"}));
        // The worker starts held at the gate, for the watch to open.
        EXPECT_EQ(Started(), (TFirstPass{c.test, true}));
        EXPECT_FALSE(undo_.CanUndo());
    }
}

}  // namespace
