#pragma once
// A reader callback for tests: keeps a journal (reader_journal.h) of every
// status, sample and clock tick (with the sample bytes), of each time the
// reader says it is idle, and of the test's steps; lets a test act inside
// each callback or hold the reader inside one until it opens the gate; and
// waits for what it expects with a time limit, failing with what it waited
// for, after which step, and what came last. It counts callbacks that came
// while the reader held no reference to it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mediacore/reader_idle_watch.h"
#include "mediacore/tests/reader_journal.h"
#include "mediacore/wm_interfaces.h"
#include "testsupport/hang_limit.h"
#include "testsupport/test_gate.h"
#include "testsupport/watchdog.h"

namespace mediatest {

class CReaderRecorder final : public IWMReaderCallback, public IWMReaderCallbackAdvanced, public IReaderIdleWatch {
public:
    // Called inside the reader's status, sample and tick callbacks, after the
    // event is recorded and with no lock of the recorder held.
    std::function<void(const TReaderEvent&)> onEvent;

    // Holds the reader inside a callback until it is opened or destroyed; a
    // test keeps it after the reader, so that the reader's release, which
    // waits for its thread, comes after the gate opens.
    class CHold {
    public:
        explicit CHold(CReaderRecorder& recorder) : recorder_(recorder) {}
        ~CHold() { Open(); }
        CHold(const CHold&) = delete;
        CHold& operator=(const CHold&) = delete;
        void Open() { recorder_.gate_.Open(); }

    private:
        CReaderRecorder& recorder_;
    };

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (iid == IID_IWMReaderCallback || iid == IID_IUnknown) {
            *object = static_cast<IWMReaderCallback*>(this);
        } else if (iid == IID_IWMReaderCallbackAdvanced) {
            *object = static_cast<IWMReaderCallbackAdvanced*>(this);
        } else if (iid == IID_IReaderIdleWatch) {
            *object = static_cast<IReaderIdleWatch*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // The recorder lives on the test's stack; the count only shows that the
    // reader gives back what it takes.
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return --refs_; }
    int References() const { return refs_; }

    HRESULT OnStatus(WMT_STATUS status, HRESULT result, WMT_ATTR_DATATYPE, BYTE*, void*) override {
        TReaderEvent event(TReaderEvent::Status);
        event.status = status;
        event.result = result;
        Record(std::move(event));
        return S_OK;
    }
    HRESULT OnSample(DWORD, QWORD time, QWORD duration, DWORD, INSSBuffer* sample, void*) override {
        TReaderEvent event(TReaderEvent::Sample);
        event.time = time;
        event.duration = duration;
        BYTE* bytes = nullptr;
        DWORD length = 0;
        sample->GetBufferAndLength(&bytes, &length);
        event.pcm.resize(length / 2);
        std::memcpy(event.pcm.data(), bytes, event.pcm.size() * 2);
        Record(std::move(event));
        return S_OK;
    }
    HRESULT OnTime(QWORD time, void*) override {
        TReaderEvent event(TReaderEvent::Time);
        event.time = time;
        Record(std::move(event));
        return S_OK;
    }
    HRESULT OnIdle(EReaderIdle why, std::uint64_t requests, void*) override {
        if (refs_ <= 0) ++unreferenced_;
        TReaderEvent event(TReaderEvent::Idle);
        event.idle = why;
        event.requests = requests;
        Append(std::move(event));
        return S_OK;
    }
    HRESULT OnStreamSample(WORD, QWORD, QWORD, DWORD, INSSBuffer*, void*) override { return S_OK; }
    HRESULT OnStreamSelection(WORD, WORD*, WMT_STREAM_SELECTION*, void*) override { return S_OK; }
    HRESULT OnOutputPropsChanged(DWORD, WM_MEDIA_TYPE*, void*) override { return S_OK; }
    HRESULT AllocateForStream(WORD, DWORD, INSSBuffer**, void*) override { return E_NOTIMPL; }
    HRESULT AllocateForOutput(DWORD, DWORD, INSSBuffer**, void*) override { return E_NOTIMPL; }

    // The reader's callbacks (status, sample, tick) in their order.
    std::vector<TReaderEvent> Events() {
        std::lock_guard<std::mutex> guard(lock_);
        return events_;
    }
    std::size_t Count() {
        std::lock_guard<std::mutex> guard(lock_);
        return events_.size();
    }
    // Everything: callbacks, the reader's idle words and the test's steps.
    TJournal Journal() {
        std::lock_guard<std::mutex> guard(lock_);
        return journal_;
    }
    // Callbacks made while the reader held no reference to the recorder:
    // after it had given the callback back.
    int CallsWithoutReference() const { return unreferenced_; }

    // Names the step the test takes next in the journal (and in the
    // watchdog's message, when one is watched).
    void Step(const std::string& what) {
        TReaderEvent event(TReaderEvent::Step);
        event.step = what;
        Append(std::move(event));
        if (watchdog_ != nullptr) watchdog_->Step("step '" + what + "'");
    }
    void Watch(testsupport::CWatchdog& watchdog) { watchdog_ = &watchdog; }

    // Holds the reader inside the first callback which picks (after it is
    // recorded and onEvent has run) until the returned hold opens.
    [[nodiscard]] std::unique_ptr<CHold> HoldIn(std::function<bool(const TReaderEvent&)> which) {
        std::lock_guard<std::mutex> guard(lock_);
        holdIn_ = std::move(which);
        return std::make_unique<CHold>(*this);
    }

    // Each wait ends (at most after limit) when what it waits for came,
    // counting callbacks from index from of Events() on; failing, it names
    // what it waited for, the last step and the last entries.
    testing::AssertionResult WaitForStatus(WMT_STATUS status, std::size_t from = 0,
                                           std::chrono::milliseconds limit = testsupport::kHangLimit) {
        const auto picks = [&](const TReaderEvent& e) { return e.kind == TReaderEvent::Status && e.status == status; };
        return WaitFor(std::string("status ") + StatusName(status), [&] { return FindCallback(picks, from); }, limit);
    }
    testing::AssertionResult WaitForTime(QWORD time, std::size_t from = 0,
                                         std::chrono::milliseconds limit = testsupport::kHangLimit) {
        const auto picks = [&](const TReaderEvent& e) { return e.kind == TReaderEvent::Time && e.time == time; };
        return WaitFor("a clock tick at " + Milliseconds(time), [&] { return FindCallback(picks, from); }, limit);
    }
    testing::AssertionResult WaitForEvents(std::size_t count,
                                           std::chrono::milliseconds limit = testsupport::kHangLimit) {
        return WaitFor(std::to_string(count) + " callbacks", [&] { return events_.size() >= count; }, limit);
    }
    // The step named what, taken on any thread (inside a callback too); its
    // journal index in *index.
    testing::AssertionResult WaitForStep(const std::string& what, std::size_t* index,
                                         std::chrono::milliseconds limit = testsupport::kHangLimit) {
        testing::AssertionResult came = WaitFor("step '" + what + "'",
                                                [&] { return FindStep(journal_, what) < journal_.size(); }, limit);
        std::lock_guard<std::mutex> guard(lock_);
        *index = FindStep(journal_, what);
        return came;
    }
    // The reader's word that it is idle for the reason why, from journal
    // index from on.
    testing::AssertionResult WaitForIdle(EReaderIdle why, std::size_t from = 0,
                                         std::chrono::milliseconds limit = testsupport::kHangLimit) {
        return WaitFor(
            std::string("the reader idle (") + IdleName(why) + ") from #" + std::to_string(from),
            [&] {
                for (std::size_t i = from; i < journal_.size(); ++i) {
                    if (journal_[i].kind == TReaderEvent::Idle && journal_[i].idle == why) return true;
                }
                return false;
            },
            limit);
    }
    // The reader's word that it is idle having taken more than requests
    // requests: it has looked at what a request made since then changed.
    testing::AssertionResult WaitForIdleAfter(std::uint64_t requests,
                                              std::chrono::milliseconds limit = testsupport::kHangLimit) {
        return WaitFor(
            "the reader idle after more than " + std::to_string(requests) + " requests",
            [&] { return LastIdle().requests > requests; }, limit);
    }
    // The reader's last word that it is idle (requests 0 before any).
    TReaderEvent LastIdleNow() {
        std::lock_guard<std::mutex> guard(lock_);
        return LastIdle();
    }

private:
    // LastIdleNow with the lock held.
    TReaderEvent LastIdle() const {
        for (auto e = journal_.rbegin(); e != journal_.rend(); ++e) {
            if (e->kind == TReaderEvent::Idle) return *e;
        }
        return TReaderEvent(TReaderEvent::Idle);
    }
    template <typename Picks>
    bool FindCallback(Picks picks, std::size_t from) const {
        for (std::size_t i = from; i < events_.size(); ++i) {
            if (picks(events_[i])) return true;
        }
        return false;
    }

    template <typename Predicate>
    testing::AssertionResult WaitFor(const std::string& what, Predicate done, std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(lock_);
        const std::string after = LastStepBefore(journal_, journal_.size());
        if (watchdog_ != nullptr) watchdog_->Step("waiting for " + what + " after " + after);
        if (changed_.wait_for(lock, limit, done)) {
            if (watchdog_ != nullptr) watchdog_->Step(after + ", then " + what + " came");
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "waited " << limit.count() << " ms for " << what << " after " << after
                                           << "; last came: " << Tail(journal_, journal_.size());
    }
    // Puts the entry in the journal (and a callback in the events) with its
    // place and number; a copy of it as stored.
    TReaderEvent Append(TReaderEvent event) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            event.index = journal_.size();
            if (event.kind == TReaderEvent::Sample) event.number = ++samples_;
            journal_.push_back(event);
            if (event.IsCallback()) events_.push_back(event);
        }
        changed_.notify_all();
        return event;
    }
    void Record(TReaderEvent event) {
        if (refs_ <= 0) ++unreferenced_;
        const TReaderEvent recorded = Append(std::move(event));
        if (onEvent) onEvent(recorded);
        std::function<bool(const TReaderEvent&)> holdIn;
        {
            std::lock_guard<std::mutex> guard(lock_);
            holdIn = holdIn_;
        }
        if (holdIn && holdIn(recorded)) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                holdIn_ = nullptr;
            }
            gate_.Wait();
        }
    }

    std::atomic<int> refs_{0};
    std::atomic<int> unreferenced_{0};
    testsupport::CWatchdog* watchdog_ = nullptr;
    testsupport::CTestGate gate_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::function<bool(const TReaderEvent&)> holdIn_;  // under lock_
    std::vector<TReaderEvent> events_;                 // under lock_
    TJournal journal_;                                 // under lock_
    std::size_t samples_ = 0;                          // under lock_
};

}  // namespace mediatest
