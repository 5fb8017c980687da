#pragma once
// CCdRipControl: a CD page's rip from the Rip command to its end, without
// widgets. It starts a rip (the rip folder made, a rip too large for the
// disk refused, the session's loader asked to stop), hands what the rip's
// worker tells to the main thread in order (rows, progress, the library,
// the session) and ends it (the reports, the rows reset, the loader back,
// the Burn button back). Boxes go through the UI services; what only the
// page's window does (its ripping state and controls, the disc timer, the
// rip error dialog) it asks of ICdRipView, and what the rest of the program
// lends it comes in TCdRipPartners. Everything here runs on the main thread
// unless said otherwise.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "songsmith/base/app_message.h"
#include "songsmith/cd/cd_rip.h"

class CCdDisc;
class CPreferences;

// What the rip asks of the page's window.
class ICdRipView {
public:
    virtual ~ICdRipView() = default;
    // Where the worker's steps and its end are posted: the page's receiver
    // (kNoReceiver before the window exists). Any thread.
    virtual TReceiverId Receiver() const = 0;
    // The window boxes belong to (null before it exists).
    virtual void* Owner() const = 0;
    // The page's ripping flag, and setting it under the page's lock (before
    // the worker starts, and at the end).
    virtual bool Ripping() const = 0;
    virtual void MarkRipping(bool ripping) = 0;
    // Shows the page ripping or not (controls, cursor, timer and playback).
    virtual void ShowRipping(bool ripping) = 0;
    // Stops the CD track that plays.
    virtual void StopPlayingTrack() = 0;
    // Starts (true) or stops the page's disc timer.
    virtual void RunDiscTimer(bool run) = 0;
    // The rip error dialog over a failed extraction's text and code.
    virtual void ShowRipError(const std::string& text, std::int32_t code) = 0;
};

// What the rip works on and what the rest of the program lends it.
struct TCdRipPartners {
    CCdDisc& disc;
    // Null: no rip. A rip stores the folder it chose.
    CPreferences* prefs = nullptr;
    // Free kilobytes at a folder; empty: the system's.
    std::function<double(const char* folder)> freeKb = nullptr;
    // The library forgets its song of this path (a rip replaces it); empty:
    // nothing is forgotten.
    std::function<void(const char* path)> deleteLibrarySong = nullptr;
    // What the rip uses that tests replace; empty: the program's own.
    std::function<TRipServices()> ripServices = nullptr;
};

class CCdRipControl {
public:
    CCdRipControl(TCdRipPartners partners, ICdRipView& view);
    // A rip still running ends with its worker joined and its half file
    // gone; nothing more is shown.
    ~CCdRipControl();
    CCdRipControl(const CCdRipControl&) = delete;
    CCdRipControl& operator=(const CCdRipControl&) = delete;

    // The Rip command (row -1: every row to rip): cancels a running rip,
    // else starts one over the rows, unless the disc was swapped since they
    // were read (it is then read as a new disc).
    void Command(int row);
    // Stops a running rip: the worker is joined, the track it rips is
    // cancelled (userCancel) or failed and its file removed, and the rip's
    // end is shown at once. Nothing happens when no rip runs.
    void Stop(bool userCancel);
    // WM_RIP_STEP and WM_RIP_FINISHED; 1 when the message was one of them.
    std::intptr_t OnMessage(const TAppMessage& message);
    // The running rip's overall percentage (0 when none runs); any thread.
    int Percent() const { return percent_.load(); }

private:
    bool Start(int row);
    std::vector<TRipTrack> TracksToRip(int row) const;
    TRipEvents RipEvents(unsigned serial);
    // Queues a step of the rip for the main thread (any thread).
    void PostStep(unsigned serial, std::function<void()> step);
    // Runs the queued steps, one at a time and in order (a box a step shows
    // lets later steps run meanwhile).
    void RunSteps();
    void OnFinished(unsigned serial);
    void Finish(const TRipResult& result);
    // The one box of a rip some of whose files could not be made.
    void ShowCreateFailures(const TRipResult& result);
    void ShowRow(int row, int status, int percent);
    void ShowProgress(int percent);

    TCdRipPartners partners_;
    ICdRipView& view_;
    CCdDisc& disc_;
    CPreferences* prefs_;
    std::unique_ptr<CCdRip> ripper_;
    // Each rip's number; steps and ends of an earlier rip are dropped.
    unsigned serial_ = 0;
    std::atomic<int> percent_{0};
    std::mutex stepsLock_;
    std::deque<std::pair<unsigned, std::function<void()>>> steps_;
};
