#pragma once
// The two threads of a CD page's title lookup: the disc search (the CDDB
// matches for the disc) and the record fetch (the chosen match's record).
// Each tries up to three times, posts its status texts to the page, and
// posts its answer as the payload of WM_RDB_GOTDISCINFO or
// WM_RDB_GOTALBUMRECORD: wParam the facade's result code, lParam the
// lookup's serial, the payload a CDiscMatches or CDiscRecord
// (cd_lookup_answers.h) that carries the thread's last error too.
//
// The page owns the threads: Stop asks them to end after the attempt they
// are in and never waits for them, since an attempt may wait on a slow
// server for its whole time-out; a stopped thread posts nothing more (and
// the page drops any answer of an earlier lookup by its serial). Stopped
// threads are joined once they have ended, at the latest when the owner
// goes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "songsmith/base/app_message.h"
#include "titlefetch/track_pos.h"

// The number of tries of each lookup step.
inline constexpr int kLookupAttempts = 3;

// The pause before the next attempt at a busy server: the seconds it asked
// for (a Retry-After; -1 when it named none), within a bound that keeps the
// three attempts in a user's patience, else a second.
int BusyPauseMs(std::int32_t askedSeconds);

class CCdLookupThreads {
public:
    CCdLookupThreads() = default;
    // Stops the threads and joins them all, those stopped before included.
    ~CCdLookupThreads();
    CCdLookupThreads(const CCdLookupThreads&) = delete;
    CCdLookupThreads& operator=(const CCdLookupThreads&) = delete;

    // Stops any running thread, then searches for the disc with a copy of
    // its track positions (one per track) and its length in seconds. False
    // when the thread could not start.
    bool StartSearch(TReceiverId page, std::intptr_t serial, std::uint32_t discId,
                     std::vector<PLATTER_TTrackPos> positions, std::int32_t discSeconds);
    // Fetches the record of discId in genre. The search that led here has
    // posted its answer, so it is joined rather than stopped.
    bool StartRecord(TReceiverId page, std::intptr_t serial, std::uint32_t discId, std::string genre);
    // Asks the threads to end after their current attempt, without waiting
    // for them.
    void Stop();

private:
    // One thread with its own stop flag and the flag it raises as it ends.
    struct TWorker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> stop;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    static void Search(const std::atomic<bool>& stop, TReceiverId page, std::intptr_t serial,
                       std::uint32_t discId, std::vector<PLATTER_TTrackPos> positions, std::int32_t discSeconds);
    static void FetchRecord(const std::atomic<bool>& stop, TReceiverId page, std::intptr_t serial,
                            std::uint32_t discId, std::string genre);
    // Starts body (called with its stop flag) on slot; false (logged by the
    // caller) when it cannot.
    template <class Body>
    bool Launch(TWorker& slot, Body body);
    // Stops the thread of slot and keeps it to join later.
    void Retire(TWorker& slot);
    // Joins the stopped threads that have ended (at once: they have).
    void JoinEnded();

    TWorker search_;
    TWorker record_;
    std::vector<TWorker> stopped_;
};

