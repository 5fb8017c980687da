#pragma once
// CCdRipControl: a CD page's rip from the Rip command to its end, without
// widgets. It starts a rip (the rip folder made, a rip too large for the
// disk refused, the session's loader asked to stop), hands what the rip's
// worker tells to the main thread in order (rows, progress, the library,
// the session) and ends it (the reports, the rows reset, the loader back,
// the Burn button back). Boxes go through the UI services; what only the
// page's window does (its ripping state and controls, the disc timer, the
// rip error dialog) it reaches through hooks. Everything here runs on the
// main thread unless said otherwise.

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

class CCdRipControl {
public:
    // prefs may be null (no rip). A rip stores the folder it chose.
    CCdRipControl(CCdDisc& disc, CPreferences* prefs);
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

    // Where the worker's steps are posted: the page's receiver.
    TReceiverId receiver = kNoReceiver;
    // The window boxes belong to.
    void* owner = nullptr;
    // The page rips: its flag (any thread reads it).
    std::function<bool()> ripping;
    // Sets the page's ripping flag under its lock (before the worker
    // starts, and at the end).
    std::function<void(bool ripping)> markRipping;
    // Shows the page ripping or not (controls, cursor, timer and playback).
    std::function<void(bool ripping)> showRipping;
    // Stops the CD track that plays.
    std::function<void()> stopPlaying;
    // Starts (true) or stops the page's disc timer.
    std::function<void(bool run)> discTimer;
    // The rip error dialog over a failed extraction's text and code.
    std::function<void(const std::string& text, std::int32_t code)> showRipError;
    // Free kilobytes at a folder (the system's unless set).
    std::function<double(const char* folder)> freeKb;
    // The library forgets its song of this path (a rip replaces it).
    std::function<void(const char* path)> deleteLibrarySong;
    // What the rip uses that tests replace.
    std::function<TRipServices()> ripServices;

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
    bool Ripping() const { return ripping && ripping(); }
    void MarkRipping(bool on);

    CCdDisc& disc_;
    CPreferences* prefs_;
    std::unique_ptr<CCdRip> ripper_;
    // Each rip's number; steps and ends of an earlier rip are dropped.
    unsigned serial_ = 0;
    std::atomic<int> percent_{0};
    std::mutex stepsLock_;
    std::deque<std::pair<unsigned, std::function<void()>>> steps_;
};
