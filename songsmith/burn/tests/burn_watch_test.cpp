// The watch over a running burn without its dialog: the look over the
// session when the worker tells it waits at the checking gate, the worker's
// requests answered through the view and the message boxes, an abort asked
// for, and the end seen. The worker's side is scripted through the
// controller's status and its requests, tick by tick; one burn's worker
// runs and passes its gate with no tick at all.
#include "songsmith/burn/burn_watch.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/burn_status.h"
#include "songsmith/burn/tests/burn_logic_fixture.h"
#include "songsmith/testsupport/app_message_queue.h"
#include "testsupport/hang_limit.h"

namespace {

using burn_test::BurnLogicTest;

// The receiver the view gives for the worker's word.
constexpr TReceiverId kDialog = 9;

// The worker's word that it waits at the checking gate, as the view's
// receiver hands it on.
TAppMessage AtGate() { return TAppMessage{WM_BURN_AT_GATE, 0, 0, nullptr}; }

// Records what the watch asks of its window and answers as scripted.
class CFakeWatchView final : public IBurnWatchView {
public:
    void* Owner() override { return this; }
    TReceiverId Receiver() override { return kDialog; }
    bool PauseTicks() override {
        const bool were = ticking;
        ticking = false;
        notes.push_back("pause");
        return were;
    }
    void ResumeTicks() override {
        ticking = true;
        notes.push_back("resume");
    }
    bool PromptForDisc() override {
        notes.push_back("insert disc");
        return insertAnswer;
    }
    void RedrawStepPicture() override { ++redraws; }
    void ShowBusy(bool busy) override { notes.push_back(busy ? "busy" : "not busy"); }
    void Close(int result) override { closed.push_back(result); }
    std::optional<TLeaveOffChoice> ChooseLeaveOff(const TLeaveOffQuestion& question) override {
        notes.push_back("will not fit");
        shownCapacityMs = question.capacityMs;
        return leaveOffAnswer;
    }

    bool ticking = true;
    bool insertAnswer = true;
    std::optional<TLeaveOffChoice> leaveOffAnswer;
    std::int32_t shownCapacityMs = 0;
    int redraws = 0;
    std::vector<std::string> notes;
    std::vector<int> closed;
};

class BurnWatchTest : public BurnLogicTest {
protected:
    void SetUp() override {
        BurnLogicTest::SetUp();
        MakeBurner();
        // A worker that runs, before its write, with one copy to make.
        Status().SetWorkerRunning(true);
        Status().SetCopies(1);
    }
    void TearDown() override {
        // The watch lets go of the controller before the controller goes.
        watch_.reset();
        Status().SetWorkerRunning(false);
        BurnLogicTest::TearDown();
    }
    CBurnWatch& Watch() {
        if (!watch_) watch_.emplace(TBurnWatchPartners{prefs_, *burner_, tracks_}, view_);
        return *watch_;
    }
    // The gate up as the Burn command leaves it, the look over the session
    // passed at the worker's word, and the first tick.
    void BeginPastTheGate() {
        burner_->RaiseCheckingGate();
        EXPECT_EQ(Watch().OnMessage(AtGate()), 1);
        ASSERT_FALSE(burner_->Status().CheckingGateUp());
        ASSERT_TRUE(Watch().Tick());
    }
    bool Aborted() const { return burner_->Status().Aborted(); }

    CFakeWatchView view_;
    std::optional<CBurnWatch> watch_;
};

// The worker is held at the gate the Burn command raised until the watch,
// at the worker's word, has looked over a session that is all there; while
// songs still load, the look waits. Ticks never open the gate.
TEST_F(BurnWatchTest, GateOpensOnceTheSessionWasLookedOverAtTheWorkersWord) {
    AddSong("/music/loading.wav", 60000, kTrackWaiting);
    burner_->RaiseCheckingGate();
    EXPECT_TRUE(burner_->Status().CheckingGateUp());
    EXPECT_TRUE(Watch().Tick());
    EXPECT_EQ(Watch().OnMessage(AtGate()), 1);
    EXPECT_TRUE(burner_->Status().CheckingGateUp());
    tracks_.GetAt(1)->SetState(kTrackReady);
    EXPECT_TRUE(Watch().Tick());
    EXPECT_TRUE(burner_->Status().CheckingGateUp());
    EXPECT_EQ(Watch().OnMessage(AtGate()), 1);
    EXPECT_FALSE(burner_->Status().CheckingGateUp());
    EXPECT_FALSE(Aborted());
    EXPECT_TRUE(view_.closed.empty());
    // The first tick set the short interval; the look asked nothing.
    EXPECT_EQ(view_.notes, (std::vector<std::string>{"resume"}));
    // Other messages are not the watch's.
    EXPECT_EQ(Watch().OnMessage(TAppMessage{WM_BURN_FINISHED, 1, 1, nullptr}), 0);
}

// A song whose file is gone stops the burn at its message; the worker
// never passes the gate.
TEST_F(BurnWatchTest, MissingSongFileAbortsTheBurn) {
    AddSong("/music/gone.wav", 60000, kTrackFileNotFound);
    ui_.ExpectMessage("BEM_MissingFile", IDOK);
    burner_->RaiseCheckingGate();
    Watch().OnMessage(AtGate());
    EXPECT_TRUE(Aborted());
    EXPECT_TRUE(burner_->Status().CheckingGateUp());
    EXPECT_EQ(view_.closed, std::vector<int>{0});
    EXPECT_TRUE(Watch().Ended());
    // An ended watch does nothing more.
    Watch().OnMessage(AtGate());
    EXPECT_FALSE(Watch().Tick());
    Watch().OnAbort();
    EXPECT_EQ(view_.closed, std::vector<int>{0});
    const std::vector<testsupport::TUiCall> calls = ui_.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].text.find("title of /music/gone.wav"), std::string::npos);
    EXPECT_NE(calls[0].text.find("Song 2,"), std::string::npos);
}

// The worker tells again while its gate stays up: its word, or a tick,
// arriving while the look's question is open asks nothing more.
TEST_F(BurnWatchTest, TheWorkersWordDuringAQuestionAsksNothingMore) {
    AddSong("/music/gone.wav", 60000, kTrackFileNotFound);
    ui_.ExpectMessageWhile("BEM_MissingFile", IDOK, [this] {
        EXPECT_EQ(Watch().OnMessage(AtGate()), 1);
        EXPECT_FALSE(Watch().Tick());
    });
    burner_->RaiseCheckingGate();
    Watch().OnMessage(AtGate());
    EXPECT_EQ(ui_.MessageKeys(), std::vector<std::string>{"BEM_MissingFile"});
    EXPECT_EQ(view_.closed, std::vector<int>{0});
}

// A real worker waits at the gate the Burn command raised and tells the
// watch's receiver so; the first word the watch is handed looks over the
// session and opens the gate (or stops the burn), with no tick at all.
TEST_F(BurnWatchTest, AWorkerPassesItsGateOnTheWatchsLookWithoutATick) {
    struct TCase {
        const char* name;
        int songState;
        bool passes;
    } cases[] = {{"a session all there", kTrackReady, true}, {"a song file gone", kTrackFileNotFound, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        watch_.reset();
        view_ = CFakeWatchView();
        tracks_.GetAt(0)->SetState(c.songState);
        if (!c.passes) ui_.ExpectMessage("BEM_MissingFile", IDOK);
        testsupport::CAppMessageQueue queue(kDialog);
        std::promise<bool> passed;
        burner_->SetBurnPass([&passed](CBurner& burner) {
            burner.WaitAtCheckingGate();
            passed.set_value(!burner.Status().Aborted() && !burner.Status().CheckingGateUp());
        });
        Status().SetWorkerRunning(false);
        // As the Burn command starts it: the gate up before the worker.
        burner_->RaiseCheckingGate();
        ASSERT_TRUE(burner_->StartBurnThread());
        Watch().Begin();
        const std::optional<TAppMessage> word = queue.Next();
        ASSERT_TRUE(word.has_value());
        EXPECT_EQ(word->number, WM_BURN_AT_GATE);
        EXPECT_EQ(Watch().OnMessage(*word), 1);
        // A session all there: the look opened the gate itself. A song
        // gone: the look stopped the burn, and the worker lets the gate
        // down as it ends, whenever a loaded machine lets it.
        if (c.passes) {
            ASSERT_FALSE(burner_->Status().CheckingGateUp());
        }
        std::future<bool> ending = passed.get_future();
        ASSERT_EQ(ending.wait_for(testsupport::kHangLimit), std::future_status::ready);
        EXPECT_EQ(ending.get(), c.passes);
        EXPECT_EQ(Aborted(), !c.passes);
        EXPECT_EQ(view_.closed, c.passes ? std::vector<int>{} : std::vector<int>{0});
        // No tick ran, and a look that passed asked nothing of the view.
        if (c.passes) {
            EXPECT_TRUE(view_.notes.empty());
        }
        burner_->StopBurnThread();
        Status().SetWorkerRunning(true);
    }
}

TEST_F(BurnWatchTest, WorkerEndClosesTheWatchWithOne) {
    BeginPastTheGate();
    Status().SetWorkerRunning(false);
    EXPECT_FALSE(Watch().Tick());
    EXPECT_EQ(view_.closed, std::vector<int>{1});
    EXPECT_FALSE(Aborted());
    EXPECT_NE(LogText().find("Burning Dialog -> Detected Burning thread is not up...closing dialog"),
              std::string::npos);
}

// The first insert-disc prompt waits its interval from the first tick, the
// next one the interval after the prompt closed; a no stops the burn.
TEST_F(BurnWatchTest, InsertDiscPromptComesAtItsTimes) {
    const TBurnTiming& timing = burner_->Timing();
    BeginPastTheGate();
    burner_->SetRequest(kBurnRequestInsertDisc);
    clock_.now += timing.firstDiscPromptMs - 1;
    EXPECT_TRUE(Watch().Tick());
    EXPECT_TRUE(burner_->IsInsertDiscRequested());
    clock_.now += 1;
    view_.notes.clear();
    EXPECT_TRUE(Watch().Tick());
    EXPECT_EQ(view_.notes, (std::vector<std::string>{"pause", "insert disc", "resume"}));
    EXPECT_FALSE(burner_->IsInsertDiscRequested());

    burner_->SetRequest(kBurnRequestInsertDisc);
    clock_.now += timing.nextDiscPromptMs - 1;
    view_.notes.clear();
    EXPECT_TRUE(Watch().Tick());
    EXPECT_TRUE(view_.notes.empty());
    clock_.now += 1;
    view_.insertAnswer = false;
    EXPECT_FALSE(Watch().Tick());
    EXPECT_EQ(view_.notes, (std::vector<std::string>{"pause", "insert disc", "busy", "not busy", "pause"}));
    EXPECT_TRUE(Aborted());
    EXPECT_EQ(view_.closed, std::vector<int>{0});
}

// A rewritable disc: yes allows it for this burn, and for every burn when
// "do not ask again" was ticked; no stops the burn.
TEST_F(BurnWatchTest, RewritableDiscIsWrittenOnlyWithTheUsersYes) {
    struct TCase {
        int answer;
        bool dontAsk;
        bool allowed;
        bool allowedForGood;
    } cases[] = {{IDYES, false, true, false}, {IDYES, true, true, true}, {IDNO, true, false, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.answer * 10 + c.dontAsk);
        watch_.reset();
        view_ = CFakeWatchView();
        Status().SetAborted(false);
        Status().SetRewritableAllowed(false);
        prefs_.AllowCDRWDiscs = false;
        BeginPastTheGate();
        burner_->SetRequest(kBurnRequestRewritable);
        ui_.ExpectMessage("CDRW_body", c.answer, c.dontAsk);
        EXPECT_EQ(Watch().Tick(), c.allowed);
        EXPECT_EQ(burner_->Status().RewritableAllowed(), c.allowed);
        EXPECT_EQ(prefs_.AllowCDRWDiscs, c.allowedForGood);
        EXPECT_EQ(Aborted(), !c.allowed);
        EXPECT_EQ(burner_->Status().Request(), kBurnRequestNone);
    }
}

// A disc too small: the will-not-fit choice is stored, and the burn may
// leave off what does not fit the disc shown; a cancel stops the burn.
TEST_F(BurnWatchTest, DiscTooSmallAsksWhatToLeaveOff) {
    prefs_.excessFadeTime = 2000;
    prefs_.excessTreatment = kLeaveOffCut;
    burner_->ForgetLeaveOffAgreement();
    BeginPastTheGate();
    burner_->SetRequest(kBurnRequestDiscTooSmall);
    view_.leaveOffAnswer = TLeaveOffChoice{kLeaveOffFade, 11};
    EXPECT_TRUE(Watch().Tick());
    EXPECT_EQ(prefs_.excessFadeTime, 11000);
    EXPECT_EQ(prefs_.excessTreatment, kLeaveOffFade);
    EXPECT_TRUE(burner_->MayLeaveOff(view_.shownCapacityMs));
    EXPECT_EQ(burner_->Status().Request(), kBurnRequestNone);

    burner_->SetRequest(kBurnRequestDiscTooSmall);
    view_.leaveOffAnswer.reset();
    EXPECT_FALSE(Watch().Tick());
    EXPECT_TRUE(Aborted());
    EXPECT_EQ(prefs_.excessFadeTime, 11000);
}

// Nothing is answered while a write runs or once every copy is made; with
// nothing asked, the step picture is drawn again.
TEST_F(BurnWatchTest, RequestsWaitWhileWriting) {
    BeginPastTheGate();
    const int redraws = view_.redraws;
    burner_->SetRequest(kBurnRequestRewritable);
    Status().SetWriting(true);
    EXPECT_TRUE(Watch().Tick());
    Status().SetWriting(false);
    Status().SetCopyIndex(1);
    EXPECT_TRUE(Watch().Tick());
    EXPECT_TRUE(burner_->IsRewritableDiscRequested());
    EXPECT_EQ(view_.redraws, redraws);
    Status().SetCopyIndex(0);
    burner_->ClearRequest();
    EXPECT_TRUE(Watch().Tick());
    EXPECT_EQ(view_.redraws, redraws + 1);
}

// An abort during a write asks first (the test's own question for a test);
// before the write, or in the window before it, it stops at once.
TEST_F(BurnWatchTest, AbortAsksOnlyWhileAWriteRuns) {
    struct TCase {
        const char* name;
        bool writing;
        bool preWrite;
        bool test;
        const char* key;  // null: no question
        int answer;
        bool aborted;
    } cases[] = {
        {"before the write", false, false, false, nullptr, 0, true},
        {"in the window before it", true, true, false, nullptr, 0, true},
        {"writing: yes", true, false, false, "BEM_AbortWarning", IDYES, true},
        {"testing: no", true, false, true, "BEM_AbortTestWarning", IDNO, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        watch_.reset();
        view_ = CFakeWatchView();
        Status().SetAborted(false);
        BeginPastTheGate();
        Status().SetWriting(c.writing);
        Status().SetPreWriteWindow(c.preWrite);
        Status().SetTest(c.test);
        if (c.key != nullptr) ui_.ExpectMessage(c.key, c.answer);
        Watch().OnAbort();
        EXPECT_EQ(Aborted(), c.aborted);
        EXPECT_EQ(view_.closed, c.aborted ? std::vector<int>{0} : std::vector<int>{});
        // A question kept open paused the ticks; they run again after a no.
        EXPECT_TRUE(c.aborted || view_.ticking);
        Status().SetWriting(false);
        Status().SetPreWriteWindow(false);
    }
}

}  // namespace

namespace {

// The insert-disc prompt's look at the drive: a blank disc or a running
// write ends it going on, the worker's end ends it stopping; a written
// disc, or none, keeps it asking while the worker waits.
TEST_F(BurnWatchTest, InsertDiscPromptEndsOnABlankDiscOrTheWorkersEnd) {
    struct TCase {
        const char* name;
        std::int32_t media;
        bool writing;
        bool workerRunning;
        std::optional<bool> outcome;
    } cases[] = {
        {"a blank disc", PLATTER_MEDIA_BLANK_CDR, false, true, true},
        {"a written disc", PLATTER_MEDIA_WRITTEN, false, true, std::nullopt},
        {"no disc", PLATTER_MEDIA_NONE, false, true, std::nullopt},
        {"a write runs", PLATTER_MEDIA_WRITTEN, true, true, true},
        {"the worker ended", PLATTER_MEDIA_NONE, false, false, false},
        {"the worker ended, a blank disc in", PLATTER_MEDIA_BLANK_CDR, false, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        drives_.devices[0]->ScriptStatuses({c.media});
        Status().SetWriting(c.writing);
        Status().SetWorkerRunning(c.workerRunning);
        EXPECT_EQ(InsertDiscPromptOutcome(*burner_), c.outcome);
    }
    Status().SetWriting(false);
}

}  // namespace
