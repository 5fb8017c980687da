#pragma once
// CBurnerStatus: what the burn controller's threads share about a burn. The
// main thread sets the burn's choices before the worker starts and reads
// the progress; the worker, the rendering and the drive library's thread
// (the write's events) move the burn on. Every value that crosses threads is
// atomic and read or set through its own method, one value per call, in the
// order the caller needs them.
//
// The state, the request, the writing flag and the stored capacity are set
// under the controller's lock by the controller (CBurner::SetState,
// SetRequest, the write and the capacity queries), so that readers holding
// the lock see them together. Outside the controller the status is
// read-only (CBurner::Status); tests that script a burn set it through
// burner/tests/burner_status_seam.h. The track layout is written by the worker before a write and
// read by that write's events; the drive library's error text is written by
// the worker before it reports the burn's end and read by the window after.

#include <array>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "songsmith/base/burner_tables.h"

class CBurnerStatus {
public:
    // Write start while no track of the running write has started.
    static constexpr std::int64_t kNoWriteStart = INT_MAX;
    // The write block takes at most this many tracks; the layout keeps an
    // end for each and the start of the first.
    static constexpr std::size_t kMaxTracks = 99;
    // The drive library's error text, terminator included.
    static constexpr std::size_t kErrorTextBytes = 2048;

    // The burn's choices, set on the main thread before the worker starts.
    // How the audio is prepared (EBurnMode).
    int Mode() const { return mode_.load(); }
    void SetMode(int mode) { mode_.store(mode); }
    // The running pass is a test (no laser writing).
    bool IsTest() const { return test_.load(); }
    void SetTest(bool test) { test_.store(test); }
    int Copies() const { return copies_.load(); }
    void SetCopies(int copies) { copies_.store(copies); }
    // The files of the last preparation may serve this burn.
    bool ReuseConverted() const { return reuseConverted_.load(); }
    void SetReuseConverted(bool reuse) { reuseConverted_.store(reuse); }
    bool BurnProofInUse() const { return burnProofInUse_.load(); }
    void SetBurnProofInUse(bool inUse) { burnProofInUse_.store(inUse); }
    // A rewritable disc may be written.
    bool RewritableAllowed() const { return allowRewritable_.load(); }
    void SetRewritableAllowed(bool allowed) { allowRewritable_.store(allowed); }
    // The burn's watch holds the worker before the write until it has
    // looked at the drive.
    bool CheckingGateUp() const { return checkingGate_.load(); }
    void SetCheckingGate(bool up) { checkingGate_.store(up); }

    // Where the burn is.
    int State() const { return state_.load(); }
    void SetState(int state) { state_.store(state); }
    // The worker's open question (EBurnRequest).
    int Request() const { return request_.load(); }
    void SetRequest(int request) { request_.store(request); }
    // A write is under way (from just before the window before it).
    bool IsWriting() const { return writing_.load(); }
    void SetWriting(bool writing) { writing_.store(writing); }
    // The worker waits out the window before a write (writing is already
    // set): a stop now leaves the disc as it was.
    bool InPreWriteWindow() const { return preWriteWindow_.load(); }
    void SetPreWriteWindow(bool inWindow) { preWriteWindow_.store(inWindow); }
    int WritePhase() const { return writePhase_.load(); }
    void SetWritePhase(int phase) { writePhase_.store(phase); }
    // The copy being written, from 0; NextCopy moves on and returns the new
    // index.
    int CopyIndex() const { return copyIndex_.load(); }
    void SetCopyIndex(int index) { copyIndex_.store(index); }
    int NextCopy() { return copyIndex_.fetch_add(1) + 1; }
    // The track being converted or written, from 0 (-1 before the first).
    int CurrentTrack() const { return currentTrack_.load(); }
    void SetCurrentTrack(int index) { currentTrack_.store(index); }
    void NextTrack() { ++currentTrack_; }

    // What the preparation produced.
    int PreparedTracks() const { return preparedTracks_.load(); }
    void SetPreparedTracks(int count) { preparedTracks_.store(count); }
    // Tracks the last preparation produced (0: it failed).
    int LastPreparationResult() const { return lastPreparationResult_.load(); }
    void SetLastPreparationResult(int count) { lastPreparationResult_.store(count); }
    bool ConversionComplete() const { return conversionComplete_.load(); }
    void SetConversionComplete(bool complete) { conversionComplete_.store(complete); }
    // A disc was burnt in this run (the Burn dialog reads it).
    bool DiscBurntThisRun() const { return discBurntThisRun_.load(); }
    void SetDiscBurntThisRun(bool burnt) { discBurntThisRun_.store(burnt); }

    // The burn's clock readings and counters, in ms.
    std::int64_t WriteStart() const { return writeStart_.load(); }
    void SetWriteStart(std::int64_t ms) { writeStart_.store(ms); }
    std::int64_t ConversionStart() const { return conversionStart_.load(); }
    void SetConversionStart(std::int64_t ms) { conversionStart_.store(ms); }
    int MsConverted() const { return msConverted_.load(); }
    void SetMsConverted(int ms) { msConverted_.store(ms); }
    // Ms rendered since the current rendering began (for display; the
    // rendering itself counts bytes).
    int RenderPosition() const { return renderPosition_.load(); }
    void SetRenderPosition(int ms) { renderPosition_.store(ms); }
    int MsToConvert() const { return msToConvert_.load(); }
    void SetMsToConvert(int ms) { msToConvert_.store(ms); }
    int TotalBurnLength() const { return totalBurnLength_.load(); }
    void SetTotalBurnLength(int ms) { totalBurnLength_.store(ms); }
    void AddToBurnLength(int ms) { totalBurnLength_ += ms; }
    int MsWritten() const { return msWritten_.load(); }
    void SetMsWritten(int ms) { msWritten_.store(ms); }
    void AddWritten(int ms) { msWritten_ += ms; }
    int StoredCapacity() const { return storedCapacity_.load(); }
    void SetStoredCapacity(int ms) { storedCapacity_.store(ms); }
    // The write speed measured during the write, once it is known.
    bool SpeedMeasured() const { return measuredSpeedValid_.load(); }
    double MeasuredSpeed() const { return measuredSpeed_.load(); }
    void SetMeasuredSpeed(double speed) {
        measuredSpeed_.store(speed);
        measuredSpeedValid_.store(true);
    }
    void ForgetMeasuredSpeed() { measuredSpeedValid_.store(false); }

    // The track layout of the prepared tracks: where each track ends (the
    // entry before the first is 0) and its length.
    std::int32_t TrackEnd(int index) const { return trackEnds_[static_cast<std::size_t>(index)]; }
    std::int32_t TrackLength(int index) const { return trackLengths_[static_cast<std::size_t>(index)]; }
    // Track index ends at endMs; its length runs from the end before it.
    void SetTrackEnd(int index, std::int32_t endMs) {
        const auto slot = static_cast<std::size_t>(index);
        trackEnds_[slot + 1] = endMs;
        trackLengths_[slot] = endMs - trackEnds_[slot];
    }
    // Track index holds nothing.
    void ClearTrack(int index) {
        const auto slot = static_cast<std::size_t>(index);
        trackEnds_[slot + 1] = 0;
        trackLengths_[slot] = 0;
    }
    void ClearTrackLayout() {
        trackEnds_.fill(0);
        trackLengths_.fill(0);
    }

    // How the burn ended: an index into the error table (EBurnError) and
    // the drive library's last error text.
    int ErrorIndex() const { return errorIndex_.load(); }
    void SetErrorIndex(int index) { errorIndex_.store(index); }
    const char* ErrorText() const { return errorText_.data(); }
    void SetErrorText(const char* text) { std::snprintf(errorText_.data(), errorText_.size(), "%s", text); }

    // The worker's life: it runs, and it was asked to stop.
    bool WorkerRunning() const { return threadRunning_.load(); }
    void SetWorkerRunning(bool running) { threadRunning_.store(running); }
    bool Aborted() const { return abort_.load(); }
    void SetAborted(bool aborted) { abort_.store(aborted); }

private:
    std::atomic<int> mode_{0};
    std::atomic<bool> test_{false};
    std::atomic<int> copies_{1};
    std::atomic<bool> reuseConverted_{false};
    std::atomic<bool> burnProofInUse_{false};
    std::atomic<bool> allowRewritable_{false};
    std::atomic<bool> checkingGate_{false};

    std::atomic<int> state_{kBurnStateNoDisc};
    std::atomic<int> request_{0};
    std::atomic<bool> writing_{false};
    std::atomic<bool> preWriteWindow_{false};
    std::atomic<int> writePhase_{0};
    std::atomic<int> copyIndex_{0};
    std::atomic<int> currentTrack_{-1};

    std::atomic<int> preparedTracks_{0};
    std::atomic<int> lastPreparationResult_{0};
    std::atomic<bool> conversionComplete_{false};
    std::atomic<bool> discBurntThisRun_{false};

    std::atomic<std::int64_t> writeStart_{kNoWriteStart};
    std::atomic<std::int64_t> conversionStart_{0};
    std::atomic<int> msConverted_{0};
    std::atomic<int> renderPosition_{0};
    std::atomic<int> msToConvert_{0};
    std::atomic<int> totalBurnLength_{0};
    std::atomic<int> msWritten_{0};
    std::atomic<int> storedCapacity_{kBurnDefaultCapacityMs};
    std::atomic<bool> measuredSpeedValid_{false};
    std::atomic<double> measuredSpeed_{0.0};

    std::array<std::int32_t, kMaxTracks + 1> trackEnds_{};
    std::array<std::int32_t, kMaxTracks> trackLengths_{};

    std::atomic<int> errorIndex_{0};
    std::array<char, kErrorTextBytes> errorText_{};

    std::atomic<bool> threadRunning_{false};
    std::atomic<bool> abort_{false};
};
