/*
 * Drives the progress view during a burn. Begin points the burner's gate messages at the view, and
 * OnMessage sends WM_BURN_AT_GATE to LookAtGate, which checks the session and then opens the
 * checking gate. Tick is called repeatedly; it ends the watch when the worker stops, and between
 * writes it answers the burner's requests for a disc, a rewritable disc or a disc that is too
 * small. busy_ stops one entry point from running while another has a question open, and ended_
 * makes every entry do nothing after End. Each question pauses the ticks, then resumes them if the
 * user goes on, or aborts otherwise.
 */
#include "songsmith/burn/burn_watch.h"

#include <optional>

#include "filekit/log.h"
#include "platform/message_box.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/keyed_message.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/burn/burn_session_check.h"
#include "songsmith/burner/burner.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/track_list.h"

// Returns true once writing has begun or a disc is ready, false once the worker has stopped, and
// nullopt while it is still waiting.
std::optional<bool> InsertDiscPromptOutcome(CBurner& burner) {
    if (burner.Status().IsWriting() || burner.IsDiscReady()) return true;
    if (!burner.Status().WorkerRunning()) return false;
    return std::nullopt;
}

namespace {

// Marks the watch busy for a scope.
class CBusyScope {
public:
    explicit CBusyScope(bool& busy) : busy_(busy) { busy_ = true; }
    ~CBusyScope() { busy_ = false; }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    bool& busy_;
};

}  // namespace

// Clears the receiver so gate messages stop reaching the view.
CBurnWatch::~CBurnWatch() { partners_.burner.SetCheckingGateReceiver(kNoReceiver); }

void CBurnWatch::Begin() { partners_.burner.SetCheckingGateReceiver(view_.Receiver()); }

std::intptr_t CBurnWatch::OnMessage(const TAppMessage& message) {
    // A return of 0 leaves other messages to their other handlers.
    if (message.number != WM_BURN_AT_GATE) return 0;
    LookAtGate();
    return 1;
}

void CBurnWatch::LookAtGate() {
    // busy_ is set while a question from Tick or LookAtGate is open, so a message arriving during
    // that box does not start a second one.
    if (busy_ || ended_) return;
    const CBusyScope busy(busy_);
    CBurner& burner = partners_.burner;
    const CBurnerStatus& status = burner.Status();
    // While tracks are still pending, or once writing or an abort has begun, the gate is left as
    // it is.
    if (!status.CheckingGateUp() || status.IsWriting() || status.Aborted() || partners_.tracks.HasPendingTracks())
        return;
    // On a failed check, CheckSession has already aborted, so the gate stays up.
    if (CheckSession()) burner.OpenCheckingGate();
}

bool CBurnWatch::Tick() {
    if (busy_ || ended_) return false;
    const CBusyScope busy(busy_);

    CBurner& burner = partners_.burner;
    const CBurnerStatus& status = burner.Status();
    if (firstTick_) {
        firstTick_ = false;
        // For example, at 10,000 ms with a firstDiscPromptMs of 5,000, the first disc prompt comes
        // at 15,000 ms at the earliest.
        nextPromptMs_ = burner.Clock().NowMs() + burner.Timing().firstDiscPromptMs;
        ResumeTicks();
    }

    if (!status.WorkerRunning()) {
        Log("Burning Dialog -> Detected Burning thread is not up...closing dialog");
        // Result 1 closes the view as a finished burn; Abort passes 0.
        End(1);
        return false;
    }

    // Requests are answered only between writes while copies remain. A false answer means the burn
    // was aborted.
    if (!status.IsWriting() && status.CopyIndex() < status.Copies() && !AnswerRequest()) return false;
    return true;
}

bool CBurnWatch::CheckSession() {
    CPreferences& prefs = partners_.prefs;
    // The capacity is read before the walk takes the list's lock.
    const int capacity = partners_.burner.MaxMilsPerCD(false);
    CBurnSessionCheck check(partners_.tracks, capacity, prefs.bTrimSoundsAutomatically != 0,
                            prefs.bWarnAboutIncompleteSongs != 0);
    // Each problem is handled as it is found. A missing file always aborts; a silent or incomplete
    // track asks whether to go on.
    while (const std::optional<TSessionProblem> problem = check.Next()) {
        using EKind = TSessionProblem::EKind;
        if (problem->kind == EKind::kMissingFile) {
            view_.PauseTicks();
            const std::string caption = KeyedText("BEM_MissingFileTitle");
            // The index is shown counting from 1.
            ShowKeyedMessage(view_.Owner(), "BEM_MissingFile", {problem->index + 1, problem->title},
                             MB_OK | MB_ICONWARNING, caption.c_str());
            Abort();
            return false;
        }
        const bool silent = problem->kind == EKind::kSilent;
        if (!AskAboutTrack(silent ? "BEM_TrackSilent" : "BEM_Incomplete",
                           silent ? "BEM_SilentTrackTitle" : "BEM_IncompleteTitle", problem->index, problem->title)) {
            Abort();
            return false;
        }
    }
    return true;
}

bool CBurnWatch::AskAboutTrack(const char* key, const char* captionKey, int index, const std::string& title) {
    view_.PauseTicks();
    const std::string caption = KeyedText(captionKey);
    const int answer =
        ShowKeyedMessage(view_.Owner(), key, {index + 1, title}, MB_YESNO | MB_ICONQUESTION, caption.c_str());
    // On No, the ticks stay paused and the caller aborts.
    if (answer != IDYES) return false;
    ResumeTicks();
    return true;
}

bool CBurnWatch::AnswerRequest() {
    CBurner& burner = partners_.burner;
    if (burner.IsInsertDiscRequested()) {
        // Before the prompt time, the request stays pending and the watch goes on.
        if (burner.Clock().NowMs() < nextPromptMs_) return true;
        return PromptForDisc();
    }
    if (burner.IsRewritableDiscRequested()) return AskAboutRewritable();
    if (burner.IsDiscTooSmallRequested()) return AskAboutDiscTooSmall();
    // With no request pending, only the step picture is redrawn.
    view_.RedrawStepPicture();
    return true;
}

bool CBurnWatch::AnswerWith(bool markAnswering, const std::function<bool()>& ask) {
    CBurner& burner = partners_.burner;
    if (markAnswering) burner.MarkRequestAnswering();
    view_.PauseTicks();
    const bool goOn = ask();
    if (goOn) {
        ResumeTicks();
    } else {
        Abort();
    }
    // The request is cleared whatever the answer, after any abort.
    burner.ClearRequest();
    return goOn;
}

bool CBurnWatch::PromptForDisc() {
    // The disc prompt does not mark the request as being answered, unlike the two questions below.
    return AnswerWith(false, [this] {
        if (!view_.PromptForDisc()) return false;
        // The next prompt leaves the user time to change discs.
        CBurner& burner = partners_.burner;
        nextPromptMs_ = burner.Clock().NowMs() + burner.Timing().nextDiscPromptMs;
        return true;
    });
}

bool CBurnWatch::AskAboutRewritable() {
    return AnswerWith(true, [this] {
        const std::string caption = KeyedText("CDRW_title");
        const int answer = ShowMessageKey(view_.Owner(), "CDRW_body",
                                          MB_YESNO | MB_ICONQUESTION | kMessageBoxDontAskAgain, caption.c_str());
        if (answer != IDYES) return false;
        partners_.burner.AllowRewritableDisc();
        // The "do not ask again" tick is kept only when the user allows the disc.
        if (GetLastDontAskAgain() != 0) partners_.prefs.AllowCDRWDiscs = true;
        return true;
    });
}

bool CBurnWatch::AskAboutDiscTooSmall() {
    return AnswerWith(true, [this] {
        return AskToLeaveOff(partners_.prefs, partners_.burner, partners_.tracks, view_);
    });
}

void CBurnWatch::OnAbort() {
    if (ended_) return;
    const CBurnerStatus& status = partners_.burner.Status();
    if (status.IsWriting() && !status.InPreWriteWindow()) {
        // Stopping a write spoils the disc (or wastes the test): only after
        // the user said so. In the window before the write nothing has
        // reached the disc yet, so there is nothing to warn about.
        const bool wasRunning = view_.PauseTicks();
        const int answer = ShowMessageKey(view_.Owner(), status.IsTest() ? "BEM_AbortTestWarning" : "BEM_AbortWarning",
                                          MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES) {
            // The ticks resume only if they were running before the question.
            if (wasRunning) ResumeTicks();
            return;
        }
    }
    Abort();
}

void CBurnWatch::Abort() {
    // The busy cursor covers the wait in AbortBurn.
    view_.ShowBusy(true);
    partners_.burner.AbortBurn();
    view_.ShowBusy(false);
    End(0);
}

void CBurnWatch::End(int result) {
    // ended_ is set first, so a ResumeTicks or a tick reached while the view closes does nothing.
    ended_ = true;
    partners_.burner.SetCheckingGateReceiver(kNoReceiver);
    view_.PauseTicks();
    view_.Close(result);
}

void CBurnWatch::ResumeTicks() {
    // After End, the ticks never start again.
    if (!ended_) view_.ResumeTicks();
}
