#include "songsmith/cd/cd_lookup_threads.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/last_error.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/cd/cd_lookup_answers.h"
#include "songsmith/cd/cd_page_services.h"
#include "songsmith/base/keyed_format.h"
#include "titlefetch/cddb.h"
#include "titlefetch/errors.h"
#include "titlefetch/titlefetch.h"

namespace {

void PostStatus(TReceiverId page, std::intptr_t serial, const char* key, int attempt) {
    TAppMessage message{WM_RDB_STATUS, 0, serial, nullptr};
    message.payload = std::make_unique<CLookupStatus>(FormatKeyedText(key, {attempt, kLookupAttempts}));
    PostAppMessage(page, std::move(message));
}

// A server busy or failing (an HTTP 5xx, CDDB's 530) is asked again only
// after a pause (BusyPauseMs): a second unless it asked, at most five.
constexpr int kBusyPauseMs = 1000;
constexpr int kLongestBusyPauseMs = 5000;
// How often a pause looks at the stop flag.
constexpr auto kPauseSlice = std::chrono::milliseconds(50);

}  // namespace

int BusyPauseMs(std::int32_t askedSeconds) {
    if (askedSeconds < 0) return kBusyPauseMs;
    // Compared in seconds: a server may ask for more than milliseconds hold.
    return askedSeconds >= kLongestBusyPauseMs / 1000 ? kLongestBusyPauseMs : askedSeconds * 1000;
}

namespace {

// After a failed attempt (not the last): waits as the server asked when
// it said it was busy; false when the lookup was stopped meanwhile.
bool PauseBeforeNextAttempt(const std::atomic<bool>& stop, std::uint32_t lastError) {
    if (lastError != CDDB_ERR_SERVER_ERROR) return !stop.load();
    const auto pause = std::chrono::milliseconds(BusyPauseMs(CddbRetryAfterSeconds()));
    const auto until = std::chrono::steady_clock::now() + pause;
    while (!stop.load() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(kPauseSlice);
    return !stop.load();
}

template <class Answer>
void PostAnswer(TReceiverId page, std::uint32_t number, std::intptr_t serial, std::unique_ptr<Answer> answer) {
    TAppMessage message{number, static_cast<std::uintptr_t>(answer->outcome.code), serial, nullptr};
    message.payload = std::move(answer);
    PostAppMessage(page, std::move(message));
}

}  // namespace

CCdLookupThreads::~CCdLookupThreads() {
    Stop();
    // The owner goes: the stopped threads end with their attempt.
    for (TWorker& worker : stopped_) worker.thread.join();
}

void CCdLookupThreads::Retire(TWorker& slot) {
    if (!slot.thread.joinable()) return;
    slot.stop->store(true);
    stopped_.push_back(std::move(slot));
    slot = TWorker{};
}

void CCdLookupThreads::JoinEnded() {
    for (auto it = stopped_.begin(); it != stopped_.end();) {
        if (!it->ended->load()) {
            ++it;
            continue;
        }
        it->thread.join();
        it = stopped_.erase(it);
    }
}

void CCdLookupThreads::Stop() {
    Retire(search_);
    Retire(record_);
    JoinEnded();
}

template <class Body>
bool CCdLookupThreads::Launch(TWorker& slot, Body body) {
    TWorker worker;
    worker.stop = std::make_shared<std::atomic<bool>>(false);
    worker.ended = std::make_shared<std::atomic<bool>>(false);
    try {
        worker.thread = std::thread([body = std::move(body), stop = worker.stop, ended = worker.ended]() mutable {
            body(*stop);
            ended->store(true);
        });
    } catch (const std::system_error&) {
        return false;
    }
    slot = std::move(worker);
    return true;
}

bool CCdLookupThreads::StartSearch(TReceiverId page, std::intptr_t serial, std::uint32_t discId,
                                   std::vector<PLATTER_TTrackPos> positions, std::int32_t discSeconds) {
    Stop();
    return Launch(search_, [page, serial, discId, positions = std::move(positions),
                            discSeconds](const std::atomic<bool>& stop) mutable {
        Search(stop, page, serial, discId, std::move(positions), discSeconds);
    });
}

bool CCdLookupThreads::StartRecord(TReceiverId page, std::intptr_t serial, std::uint32_t discId,
                                   std::string genre) {
    // The search that led here has posted its answer and is ending; a record
    // fetch still running belongs to a lookup already over.
    if (search_.thread.joinable()) search_.thread.join();
    search_ = TWorker{};
    Retire(record_);
    JoinEnded();
    return Launch(record_, [page, serial, discId, genre = std::move(genre)](const std::atomic<bool>& stop) {
        FetchRecord(stop, page, serial, discId, genre);
    });
}

void CCdLookupThreads::Search(const std::atomic<bool>& stop, TReceiverId page, std::intptr_t serial,
                              std::uint32_t discId, std::vector<PLATTER_TTrackPos> positions,
                              std::int32_t discSeconds) {
    // The facade takes a list of pointers; this one points into the copy.
    MvList<PLATTER_TTrackPos*> tracks;
    for (PLATTER_TTrackPos& position : positions) tracks.Append(&position);
    auto answer = std::make_unique<CDiscMatches>();
    for (int attempt = 1; attempt <= kLookupAttempts; ++attempt) {
        if (stop.load()) return;
        PostStatus(page, serial, "CDTab_LookingUp", attempt);
        // Each attempt starts from an empty list.
        answer->Clear();
        answer->outcome.code = ProgramTitlefetch().SearchForDiscID(discId, tracks, discSeconds, answer->list);
        answer->outcome.lastError = GetLastError();
        if (answer->outcome.code == 0 || attempt == kLookupAttempts) break;
        if (!PauseBeforeNextAttempt(stop, answer->outcome.lastError)) return;
    }
    if (stop.load()) return;
    PostAnswer(page, WM_RDB_GOTDISCINFO, serial, std::move(answer));
}

void CCdLookupThreads::FetchRecord(const std::atomic<bool>& stop, TReceiverId page, std::intptr_t serial,
                                   std::uint32_t discId, std::string genre) {
    auto answer = std::make_unique<CDiscRecord>();
    for (int attempt = 1; attempt <= kLookupAttempts; ++attempt) {
        if (stop.load()) return;
        PostStatus(page, serial, "CDTab_GettingAlbum", attempt);
        // The read empties the record before it fills it again.
        answer->outcome.code = ProgramTitlefetch().GetDiscRecord(discId, genre.c_str(), answer->record);
        answer->outcome.lastError = GetLastError();
        if (answer->outcome.code == 0 || attempt == kLookupAttempts) break;
        if (!PauseBeforeNextAttempt(stop, answer->outcome.lastError)) return;
    }
    if (stop.load()) return;
    PostAnswer(page, WM_RDB_GOTALBUMRECORD, serial, std::move(answer));
}
