// The burn controller's worker: starting a burn, the worker's waits, and
// stopping it. The worker is always joined by the controller.
#include <algorithm>
#include <chrono>
#include <system_error>

#include "filekit/log.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/session/burn_file_hold.h"
#include "songsmith/burner/burner.h"

CBurner::~CBurner() {
    AbortBurn();
    // The stop interval only bounds how long the window waits; the
    // controller never dies before its worker.
    if (worker_.joinable()) worker_.join();
}

int CBurner::Shutdown() {
    Log("Shutting down burner object...");
    return AbortBurn();
}

bool CBurner::StartBurn(int burnMode, int reuse, bool test) {
    status_.SetTest(test);
    status_.SetErrorIndex(kBurnErrorNone);
    status_.ForgetMeasuredSpeed();
    status_.SetReuseConverted(reuse != 0 && burnMode == status_.Mode() && status_.ConversionComplete());
    status_.SetMode(burnMode);
    // The checking gate stays as the caller set it: raised before the
    // worker starts, the worker cannot pass it before the session was
    // looked over.
    return StartBurnThread();
}

int CBurner::AbortBurn() {
    status_.SetAborted(true);
    status_.SetErrorIndex(kBurnErrorAborted);
    WakeWaiters();
    int current = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        current = status_.State();
    }
    if (device_ != nullptr && (current == kBurnStateTesting || current == kBurnStateBurning)) device_->AbortWrite();
    StopBurnThread();
    return 1;
}

CBurner::TRunningBurn CBurner::RunningBurn() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return TRunningBurn{status_.State(), status_.IsTest()};
}

bool CBurner::JoinEndedWorker() {
    {
        std::lock_guard<std::mutex> hold(waitLock_);
        if (!workerEnded_) return false;
    }
    if (worker_.joinable()) worker_.join();
    return true;
}

bool CBurner::StartBurnThread() {
    // Only one worker at a time; one that has ended is joined first.
    if (!JoinEndedWorker()) return false;
    status_.SetWorkerRunning(true);
    SetRequest(kBurnRequestNone);
    status_.SetAborted(false);
    {
        std::lock_guard<std::mutex> hold(waitLock_);
        workerEnded_ = false;
    }
    // From here until the worker ends, a track that goes deletes its file
    // only then: the write may still be reading it.
    HoldTrackFilesForBurn();
    try {
        worker_ = std::thread(&CBurner::RunWorker, this);
    } catch (const std::system_error&) {
        ReleaseTrackFilesAfterBurn();
        std::lock_guard<std::mutex> hold(waitLock_);
        workerEnded_ = true;
        status_.SetWorkerRunning(false);
        return false;
    }
    return true;
}

void CBurner::RunWorker() {
    if (pass_)
        pass_(*this);
    else
        BurnThreadProc();
    ReleaseTrackFilesAfterBurn();
    // A gate a stopped burn left up holds no later burn.
    status_.SetCheckingGate(false);
    {
        std::lock_guard<std::mutex> hold(waitLock_);
        workerEnded_ = true;
        // Cleared last: whoever sees it clear may start the next burn.
        status_.SetWorkerRunning(false);
    }
    waitChanged_.notify_all();
}

void CBurner::StopBurnThread() {
    status_.SetAborted(true);
    WakeWaiters();
    {
        std::unique_lock<std::mutex> hold(waitLock_);
        WaitSliced(hold, timing_.stopWaitMs, [this] { return workerEnded_; });
    }
    JoinEndedWorker();
}

template <class Predicate>
void CBurner::WaitSliced(std::unique_lock<std::mutex>& hold, int ms, Predicate done) {
    // The C library of this system can lose a wake-up of a long wait while
    // other threads wait on the same variable with short timeouts (the
    // worker's waits do): a long wait looks again at least every slice.
    constexpr auto kSlice = std::chrono::milliseconds(100);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return;
        waitChanged_.wait_until(hold, std::min(end, now + kSlice));
    }
}

void CBurner::OpenCheckingGate() {
    status_.SetCheckingGate(false);
    WakeWaiters();
}

void CBurner::SetCheckingGateReceiver(TReceiverId receiver) {
    std::lock_guard<std::mutex> hold(waitLock_);
    gateReceiver_ = receiver;
    // A worker that got there first is not left waiting for its next look.
    if (atGate_) PostAtGate();
}

void CBurner::WaitAtCheckingGate() {
    std::unique_lock<std::mutex> hold(waitLock_);
    atGate_ = true;
    // Told at each look, a receiver busy when one notice came (or one that
    // looked before the session was ready) hears again.
    while (!status_.Aborted() && status_.CheckingGateUp()) {
        PostAtGate();
        WaitSliced(hold, timing_.workerWaitShortMs, [&] { return status_.Aborted() || !status_.CheckingGateUp(); });
    }
    atGate_ = false;
}

void CBurner::PostAtGate() {
    if (gateReceiver_ != kNoReceiver) PostAppMessage(gateReceiver_, TAppMessage{WM_BURN_AT_GATE, 0, 0, nullptr});
}

void CBurner::WakeWaiters() {
    // Taking the lock orders the change before a waiter's test of it.
    { std::lock_guard<std::mutex> hold(waitLock_); }
    waitChanged_.notify_all();
}

bool CBurner::WaitFor(int ms, int seenRequest) {
    const int requestAtStart = seenRequest >= 0 ? seenRequest : status_.Request();
    std::unique_lock<std::mutex> hold(waitLock_);
    // Another thread waiting on the worker's requests also wakes when the
    // worker ends; the worker itself never sees that while it waits.
    WaitSliced(hold, ms, [&] { return status_.Aborted() || status_.Request() != requestAtStart || workerEnded_; });
    return !status_.Aborted();
}
