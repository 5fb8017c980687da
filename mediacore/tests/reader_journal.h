#pragma once
// What a reader test saw, in one sequence: the reader's callbacks (status,
// sample, clock tick), the reader's word that it is idle, and the test's own
// steps, each numbered by its place. A check over the sequence names the
// entry that broke it and the steps around it ("sample 4 (69.660 ms) after
// step 'Pause inside sample 3' (#5), before step 'Resume' (#14), last step
// 'wake: a second Pause' (#9)"), so a failure says what went wrong without
// the reader's thread ever being inspected.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "mediacore/reader_idle_watch.h"
#include "mediacore/wm_interfaces.h"

namespace mediatest {

struct TReaderEvent {
    // Status, Sample and Time are the reader's callbacks; Idle is its word
    // that it waits for a request; Step is what the test did.
    enum EKind { Status, Sample, Time, Idle, Step };
    explicit TReaderEvent(EKind k) : kind(k) {}
    EKind kind;
    WMT_STATUS status = WMT_ERROR;
    HRESULT result = S_OK;
    QWORD time = 0;
    QWORD duration = 0;
    std::vector<std::int16_t> pcm;
    EReaderIdle idle = EReaderIdle::NoRun;
    std::uint64_t requests = 0;  // Idle: the reader's request count then
    std::string step;            // Step: what the test did
    std::size_t index = 0;       // place in the journal
    std::size_t number = 0;      // Sample: 1 for the first sample of the journal, and so on

    bool IsCallback() const { return kind == Status || kind == Sample || kind == Time; }
};

using TJournal = std::vector<TReaderEvent>;

inline const char* StatusName(WMT_STATUS status) {
    switch (status) {
        case WMT_ERROR: return "WMT_ERROR";
        case WMT_OPENED: return "WMT_OPENED";
        case WMT_END_OF_FILE: return "WMT_END_OF_FILE";
        case WMT_STARTED: return "WMT_STARTED";
        case WMT_STOPPED: return "WMT_STOPPED";
        case WMT_CLOSED: return "WMT_CLOSED";
    }
    return "an unknown status";
}

inline const char* IdleName(EReaderIdle why) {
    switch (why) {
        case EReaderIdle::NoRun: return "no run";
        case EReaderIdle::Paused: return "paused";
        case EReaderIdle::Clock: return "held by the clock";
    }
    return "unknown";
}

inline std::string Milliseconds(QWORD time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(time) / 10000.0);
    return text;
}

inline std::string Describe(const TReaderEvent& e) {
    std::string text;
    switch (e.kind) {
        case TReaderEvent::Status:
            text = std::string("status ") + StatusName(e.status);
            if (e.result != S_OK) text += " (result " + std::to_string(e.result) + ")";
            break;
        case TReaderEvent::Sample:
            text = "sample " + std::to_string(e.number) + " (" + Milliseconds(e.time) + ")";
            break;
        case TReaderEvent::Time: text = "clock tick at " + Milliseconds(e.time); break;
        case TReaderEvent::Idle:
            text = std::string("idle (") + IdleName(e.idle) + ", " + std::to_string(e.requests) + " requests)";
            break;
        case TReaderEvent::Step: text = "step '" + e.step + "'"; break;
    }
    return text + " (#" + std::to_string(e.index) + ")";
}

// The index of the first step named step, or the journal's size.
inline std::size_t FindStep(const TJournal& journal, const std::string& step) {
    for (const TReaderEvent& e : journal) {
        if (e.kind == TReaderEvent::Step && e.step == step) return e.index;
    }
    return journal.size();
}

// The last step before index, for a failure's "last step" ("none" before any).
inline std::string LastStepBefore(const TJournal& journal, std::size_t index) {
    for (std::size_t i = std::min(index, journal.size()); i > 0; --i) {
        if (journal[i - 1].kind == TReaderEvent::Step) return Describe(journal[i - 1]);
    }
    return "none";
}

// The last few entries before end, for a failure that waited in vain.
inline std::string Tail(const TJournal& journal, std::size_t end, std::size_t count = 4) {
    std::string text;
    for (std::size_t i = end > count ? end - count : 0; i < end && i < journal.size(); ++i) {
        text += (text.empty() ? "" : ", ") + Describe(journal[i]);
    }
    return text.empty() ? "nothing" : text;
}

// No reader callback between the steps named from and to (the journal's end
// when to is not there) but those allowed says; each other one is named with
// the steps around it and the last step before it, the wake that let it out.
inline testing::AssertionResult NothingDeliveredBetween(
    const TJournal& journal, const std::string& from, const std::string& to, const std::string& state,
    const std::function<bool(const TReaderEvent&)>& allowed = nullptr) {
    const std::size_t first = FindStep(journal, from);
    if (first == journal.size()) return testing::AssertionFailure() << "no step '" << from << "' in the journal";
    const std::size_t last = FindStep(journal, to);
    std::string faults;
    for (std::size_t i = first + 1; i < last; ++i) {
        const TReaderEvent& e = journal[i];
        if (!e.IsCallback() || (allowed && allowed(e))) continue;
        faults += "\n  " + Describe(e) + " came " + state + ": after " + Describe(journal[first]) +
                  (last < journal.size() ? ", before " + Describe(journal[last]) : std::string()) +
                  ", last before it: " + LastStepBefore(journal, i);
    }
    if (faults.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the reader moved on " << state << ":" << faults;
}

}  // namespace mediatest
