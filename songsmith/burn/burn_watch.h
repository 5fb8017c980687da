#pragma once
// CBurnWatch: what the program does while a burn's worker runs, up until
// the worker ends. Before the write may begin it looks over the session
// once while the worker waits at the checking gate (a missing song file
// stops the burn; a silent or seemingly cut-off song is put to the user),
// when the worker tells it waits there; tick by tick, it answers the
// worker's requests (insert a blank disc, a rewritable disc is in the
// writer, the disc is too small) by asking the user, stops the burn when
// the user says no or asks to abort, and sees the worker's end. The user is
// asked through the UI services (message boxes) and, for what only a
// window shows, through IBurnWatchView. Main thread only; the ticks come
// from the view's timer, the worker's word from the view's receiver.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "songsmith/base/app_message.h"
#include "songsmith/burn/leave_off_choice.h"

class CBurner;
class CPreferences;
class CTrackList;

// What the watch asks of the window that shows the burn; ChooseLeaveOff is
// the will-not-fit question about a disc found too small.
class IBurnWatchView : public ILeaveOffAsker {
public:
    // The owner of the message boxes.
    virtual void* Owner() = 0;
    // Where the worker tells that it waits at the checking gate; the view
    // hands what arrives there to the watch's OnMessage.
    virtual TReceiverId Receiver() = 0;
    // The ticks stop while a question is open (their ticks would stack
    // further questions); true when they ran. They run again, at the short
    // interval, after it.
    virtual bool PauseTicks() = 0;
    virtual void ResumeTicks() = 0;
    // The insert-disc prompt (with the main window brought back first);
    // true when the user goes on.
    virtual bool PromptForDisc() = 0;
    // Nothing was asked this tick: the step picture is drawn again.
    virtual void RedrawStepPicture() = 0;
    // The wait cursor, while the burn stops.
    virtual void ShowBusy(bool busy) = 0;
    // The watch has ended: 1 the worker ended, 0 the burn was aborted.
    virtual void Close(int result) = 0;
};

// What the insert-disc prompt's look at the drive finds: true when the
// burn goes on by itself (a blank disc is ready, or a write already runs;
// a written disc left in the writer is not ready), false when the worker
// has ended, none while the prompt keeps asking.
std::optional<bool> InsertDiscPromptOutcome(CBurner& burner);

struct TBurnWatchPartners {
    CPreferences& prefs;
    CBurner& burner;
    // The session the burn writes.
    CTrackList& tracks;
};

class CBurnWatch {
public:
    CBurnWatch(TBurnWatchPartners partners, IBurnWatchView& view) : partners_(partners), view_(view) {}
    // The worker tells no more.
    ~CBurnWatch();
    CBurnWatch(const CBurnWatch&) = delete;
    CBurnWatch& operator=(const CBurnWatch&) = delete;

    // The view is up: the worker tells its receiver when it waits at the
    // checking gate.
    void Begin();
    // WM_BURN_AT_GATE: the look over the session, then the gate opened;
    // 1 when the message was one.
    std::intptr_t OnMessage(const TAppMessage& message);
    // One tick of the view's timer; true when the burn goes on and the view
    // shows its progress anew.
    bool Tick();
    // The user asked to abort: asked first while a write runs.
    void OnAbort();
    bool Ended() const { return ended_; }

private:
    // The worker waits at the gate: the session is looked over once it is
    // all there, and the gate opened when the look passed.
    void LookAtGate();
    // The look over the session; false when it aborted the burn.
    bool CheckSession();
    // Asks a Yes/No question of key about the track; true for Yes.
    bool AskAboutTrack(const char* key, const char* captionKey, int index, const std::string& title);
    // The worker's open request; false when it aborted the burn.
    bool AnswerRequest();
    // Puts the request to the user through ask (true: go on), the ticks
    // paused meanwhile; a no aborts the burn. The request is cleared after.
    bool AnswerWith(bool markAnswering, const std::function<bool()>& ask);
    bool PromptForDisc();
    bool AskAboutRewritable();
    bool AskAboutDiscTooSmall();
    // Stops the burn and ends the watch.
    void Abort();
    void End(int result);
    void ResumeTicks();

    TBurnWatchPartners partners_;
    IBurnWatchView& view_;
    bool firstTick_ = true;
    // A tick or the look runs: a tick or the worker's word arriving during
    // one of its questions does nothing (the worker tells again while the
    // gate stays up).
    bool busy_ = false;
    bool ended_ = false;
    // When the next insert-disc prompt may come, on the controller's clock.
    std::int64_t nextPromptMs_ = 0;
};
