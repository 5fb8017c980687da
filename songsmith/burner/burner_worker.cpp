// The burn itself, on the controller's worker: it waits until no CD page
// rips and the session is loaded, prepares the audio, writes a test and the
// copies, turns the drive's failure codes into questions for the user or
// error indexes, and reports the end to the main window.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "filekit/log.h"
#include "platter/errors.h"
#include "platform/user_folders.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/burner/burn_sound_steps.h"
#include "songsmith/burner/burner.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/system/fixed_drives.h"
#include "songsmith/system/power_saving.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/system/system_switches.h"
#include "songsmith/session/track_list.h"
#include "songsmith/session/track_states.h"
#include "utilities/file_system.h"
#include "utilities/text_format.h"

namespace {

// Burn modes.
constexpr int kModeWholeSession = 1;
constexpr int kModeShortOnly = 3;
constexpr int kModeOnTheFly = 5;
// "BurnerPrefs" burn mode choice: a test, then the real copies.
constexpr int kTestThenBurn = 1;
// Pass results.
constexpr int kPassFailed = 0;
constexpr int kPassGoOn = 1;
constexpr int kPassAgain = 2;
// The capacity a written disc leaves stored until the drive shows the next.
constexpr int kResetCapacityMs = 4439990;

std::string LengthText(long ms) {
    char text[kLengthStringSize];
    MakeLengthString(ms, text, sizeof text, 0);
    return text;
}

}  // namespace

void CBurner::BurnThreadProc() {
    SetPowerSavingEnabled(false);
    status_.SetWorkerRunning(true);
    status_.SetBurnProofInUse(prefs_.BurnerPrefs[kBurnerBurnProof] != 0 && SupportsBurnProof());
    // A pass started again for a smaller disc goes on with the copy that
    // asked for it: the copies already written stay written.
    status_.SetCopyIndex(0);
    int result = kPassAgain;
    while (result == kPassAgain) {
        // Each pass lays out for the disc its first layout finds: a pass
        // started again for a smaller disc asks the drive anew.
        burnCapacityMs_.store(0);
        result = DoBurn();
    }
    burnCapacityMs_.store(0);
    SetPowerSavingEnabled(true);
    if (status_.Aborted()) {
        SetState(kBurnStateNoDisc);
        status_.SetWritePhase(kBurnPhaseNothingYet);
        Log(status_.IsTest() ? "User aborted the test!" : "User aborted the burn!");
        result = kPassFailed;
    }
    // Posted while the thread still counts as running: the window reads the
    // controller's fields only once the worker has said it ended.
    PostBurnEnd(result);
}

void CBurner::PostBurnEnd(int result) {
    const TReceiverId window = host_.WindowReceiver();
    PostAppMessage(window, TAppMessage{WM_BURN_FINISHED, static_cast<std::uintptr_t>(result),
                                       status_.Aborted() ? 0 : 1, nullptr});
    if (result == kPassFailed)
        PostAppMessage(window,
                       TAppMessage{WM_BURN_ERROR, static_cast<std::uintptr_t>(status_.ErrorIndex()), 0, nullptr});
}

int CBurner::DoBurn() {
    status_.SetErrorText("");
    SetState(kBurnStateWaiting);
    status_.SetWritePhase(kBurnPhaseNothingYet);
    int count = 0;
    if (tracks_ != nullptr) {
        tracks_->Lock();
        count = std::min(tracks_->GetCount(), PLATTER_MAX_TRACKS);
        tracks_->Unlock();
    }
    Log("Enter prep-wait cycle...");
    WaitBeforePreparing();

    const int prepared = PrepareAudio(count);
    int result = prepared > 0 && !status_.Aborted() ? kPassGoOn : kPassFailed;
    if (result == kPassFailed && leaveOffUnagreed_.exchange(false) && !status_.Aborted()) {
        // The disc holds less than the session: the user chooses what
        // happens to the rest (or stops) before any of it is left off, and
        // the session is then laid out again.
        Log("The session does not fit the disc in the drive: asking before any of it is left off");
        if (AskAndWait(kBurnRequestDiscTooSmall)) result = kPassAgain;
    }
    if (result == kPassGoOn && device_ == nullptr) {
        status_.SetErrorIndex(kBurnErrorNoRecorder);
        result = kPassFailed;
    }
    int copyCount = status_.IsTest() ? 1 : status_.Copies();
    while (!status_.Aborted() && status_.PreparedTracks() > 0 && status_.CopyIndex() < copyCount && result == kPassGoOn)
        result = WriteCopy(copyCount);

    SetTrackStates(PLATTER_MAX_TRACKS, kTrackReady, true);
    if (!prefs_.AllowCDRWDiscs) status_.SetRewritableAllowed(false);
    return result;
}

void CBurner::WaitBeforePreparing() {
    while (!status_.Aborted() && host_.AnyPageRipping()) WaitFor(timing_.workerWaitLongMs);
    while (!status_.Aborted()) {
        bool loading = false;
        if (tracks_ != nullptr) {
            tracks_->Lock();
            loading = tracks_->HasTrackInState(kTrackInUse) || tracks_->HasPendingTracks();
            tracks_->Unlock();
        }
        if (loading) SetState(kBurnStateWaiting);
        WaitFor(timing_.workerWaitMidMs);
        if (!loading) break;
    }
    Log("End prep-wait cycle...");
    WaitAtCheckingGate();
}

bool CBurner::EnoughSpaceFor(int msToConvertNow) {
    const double neededKB = BurnKilobytesFor(msToConvertNow);
    const double freeKB = TempFolderKBFree();
    if (freeKB > neededKB) {
        LogFmt("Enough space found on main drive = %0.2f KB", freeKB);
        return true;
    }
    const double totalKB = GetTotalHardDiskFreeKB();
    const int drives = CountFixedDrives();
    const double reserveKB = drives * 60.0 + 249.0;
    LogFmt("Total hard drives space=%0.2f KB, Num Drives = %d, Min Left Over space =%0.2f", totalKB, drives,
           reserveKB);
    if (reserveKB + neededKB >= totalKB) {
        Log("Not enough space!...");
        FailPreparation(kBurnErrorDiskFull);
        return false;
    }
    Log("Will use multiple hard drives for converted wavs...");
    return true;
}

int CBurner::PrepareAudio(int count) {
    // Lengths, trims and the files' reuse are judged from the songs on disk.
    if (tracks_ != nullptr) tracks_->AnalyseReplacedSongs(count);
    const int burnMode = status_.Mode();
    const bool wholeSession = burnMode != kModeOnTheFly && (ZentEngine() || burnMode == kModeWholeSession);
    if (status_.ReuseConverted() && wholeSession) {
        // One rendering made every file: they serve again only all together,
        // for the session exactly as it was rendered, and, when they leave
        // part of it off, only as agreed for this burn.
        if (WholeSessionFilesMatch(count) && (!leftOff_.load() || MayLeaveOff(layoutCapacityMs_.load()))) {
            status_.SetPreparedTracks(count);
            LogFmt("Total Burn length is %s", LengthText(status_.TotalBurnLength()).c_str());
            return count;
        }
        status_.SetReuseConverted(false);
    }
    status_.SetConversionComplete(false);
    // Track by track, each file that still matches its track is kept (the
    // conversion decides); otherwise every file is made anew.
    if (tracks_ != nullptr && !status_.ReuseConverted()) {
        tracks_->Lock();
        for (int s = 0; s < count; ++s)
            if (CCDTrack* track = tracks_->GetAt(s)) track->SetTempFile("");
        tracks_->Unlock();
    }
    status_.SetPreparedTracks(count);

    const int toConvert =
        GetLengthToConvert(prefs_.BurnerPrefs[kBurnerConvertFirst] != 0, burnMode == kModeShortOnly);
    status_.SetMsToConvert(toConvert);
    if (burnMode != kModeOnTheFly) {
        LogFmt("Need to convert %s to wav...", LengthText(toConvert).c_str());
        if (!EnoughSpaceFor(toConvert) || status_.Aborted()) return 0;
    }

    Log("Enter Wav Convert or Zent prepping cycle...");
    status_.SetTotalBurnLength(0);
    int prepared = 0;
    if (burnMode == kModeOnTheFly) {
        // The drive pulls the audio while it writes: only the layout now.
        prepared = MixSessionToWav(BurnPcmSinkCallback, this, false, false);
    } else if (ZentEngine() || burnMode == kModeWholeSession) {
        prepared = MixSessionToWav(BurnPcmSinkCallback, this, true, true);
    } else {
        prepared = ConvertTracksAsNeeded();
    }
    status_.SetPreparedTracks(prepared);
    if (prepared <= 0) return 0;

    if (!status_.Aborted() && burnMode != kModeOnTheFly) status_.SetConversionComplete(true);
    const std::int64_t elapsed = Now() - status_.ConversionStart();
    const double rate = elapsed > 0 ? static_cast<double>(status_.MsConverted()) / static_cast<double>(elapsed) : 0.0;
    LogFmt("Estimated wav file conversion rate = %0.3f data mils/real mils", rate);
    Log("Exit Wav Convert cycle...");
    LogFmt("Total Burn length is %s", LengthText(status_.TotalBurnLength()).c_str());
    return prepared;
}

int CBurner::WriteCopy(int& copyCount) {
    status_.SetWritePhase(kBurnPhaseNothingYet);
    // Platter copies every path when the write starts; these live until then.
    std::array<std::string, PLATTER_MAX_TRACKS> paths;
    TWriteDiscParams block;
    FillTrackEntries(block, paths);
    if (prefs_.BurnerPrefs[kBurnerCdText] != 0 && SupportsCDText()) {
        const std::string cue = TempFolder() + "/mycue.txt";
        if (cue.size() < sizeof block.cueSheetPath && CreateCueSheet(cue.c_str(), block.trackCount))
            std::snprintf(block.cueSheetPath, sizeof block.cueSheetPath, "%s", cue.c_str());
    }
    status_.SetCurrentTrack(-1);
    int result = kPassGoOn;
    bool written = false;
    if (!status_.Aborted()) {
        FillWriteSettings(block);
        result = WriteWithRetries(block, copyCount, written);
    }
    if (result == kPassGoOn && written) AfterCopy(copyCount);
    status_.SetWriting(false);
    if (result != kPassFailed) WaitWhileRequestOpen();
    return result;
}

int CBurner::WriteWithRetries(TWriteDiscParams& block, int copyCount, bool& written) {
    int result = kPassGoOn;
    bool retry = false;
    do {
        retry = false;
        status_.SetWriteStart(kNoWriteStart);
        if (status_.Aborted()) break;
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            status_.SetWriting(true);
        }
        LogCurrentMemory();
        if (status_.IsTest())
            Log("**Starting test...");
        else
            LogFmt("**Starting burn...%d out of %d", status_.CopyIndex() + 1, copyCount);
        status_.SetMsWritten(0);
        status_.SetCurrentTrack(-1);
        SetCDAutoPlayEnabled(false);
        if (WaitBeforeWriting()) {
            if (prefs_.AllowCDRWDiscs) status_.SetRewritableAllowed(true);
            block.allowRewritable = status_.RewritableAllowed() ? 1 : 0;
            const std::int32_t code = device_->WriteDisc(&block);
            if (code == PLATTER_WRITE_OK) {
                {
                    std::lock_guard<std::recursive_mutex> hold(lock_);
                    if (status_.IsTest()) {
                        // The next poll shows the drive again.
                        status_.SetState(-1);
                    } else {
                        status_.SetState(kBurnStateBurnt);
                        status_.SetStoredCapacity(kResetCapacityMs);
                    }
                }
                status_.SetWritePhase(kBurnPhaseNothingYet);
                written = true;
                if (status_.IsTest())
                    Log("Finished test...");
                else
                    LogFmt("Finished burn...%d out of %d", status_.CopyIndex() + 1, copyCount);
            } else {
                result = OnWriteFailure(code, status_.State(), retry);
            }
        }
        SetCDAutoPlayEnabled(true);
    } while (retry && !status_.Aborted());
    return result;
}

bool CBurner::WaitBeforeWriting() {
    // Nothing reaches the disc in this window: a stop costs no disc.
    status_.SetPreWriteWindow(true);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timing_.preWriteWindowMs);
    bool goOn = false;
    while (!status_.Aborted()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            goOn = true;
            break;
        }
        WaitFor(static_cast<int>(std::min<std::int64_t>(left, timing_.workerWaitShortMs)));
    }
    status_.SetPreWriteWindow(false);
    return goOn;
}

int CBurner::OnWriteFailure(std::int32_t code, int stateBefore, bool& retry) {
    SetState(kBurnStateNoDisc);
    status_.SetWritePhase(kBurnPhaseNothingYet);
    std::array<char, CBurnerStatus::kErrorTextBytes> text{};
    drives_.GetLastError(text.data(), text.size());
    text.back() = '\0';
    status_.SetErrorText(text.data());
    LogFmt("%s", status_.ErrorText());
    int ask = kBurnRequestNone;
    if (status_.Aborted()) {
        status_.SetErrorIndex(status_.IsTest() ? kBurnErrorAborted : kBurnErrorAbortedWrite);
    } else if (code == PLATTER_WRITE_UNDERRUN) {
        // The drive runs dry only while it writes: an underrun keeps its own
        // index (its advice, and no blame on CD-Text) once writing has begun.
        status_.SetErrorIndex(kBurnErrorUnderrun);
    } else if (stateBefore == kBurnStateBurning || stateBefore == kBurnStateTesting) {
        // Writing had begun: the disc is spoilt whatever the code.
        status_.SetErrorIndex(kBurnErrorCommandFailed);
    } else {
        status_.SetErrorIndex(kBurnErrorWriteFailed);
        switch (code) {
            case PLATTER_WRITE_NO_DISC:
            case PLATTER_WRITE_NOT_BLANK: ask = kBurnRequestInsertDisc; break;
            case PLATTER_WRITE_REWRITABLE: ask = kBurnRequestRewritable; break;
            case PLATTER_WRITE_DISC_TOO_SMALL: ask = kBurnRequestDiscTooSmall; break;
            case PLATTER_WRITE_REFUSED:
            case PLATTER_WRITE_FAILED: status_.SetErrorIndex(kBurnErrorCommandFailed); break;
            default: break;
        }
    }
    if (ask == kBurnRequestNone) return kPassFailed;
    if (!AskAndWait(ask)) {
        SetState(kBurnStateNoDisc);
        status_.SetWritePhase(kBurnPhaseNothingYet);
        return kPassFailed;
    }
    // Answered, the failure is no longer the burn's error: a later step
    // (the new layout among them) would take it for its own.
    status_.SetErrorIndex(kBurnErrorNone);
    // A smaller disc needs the session laid out again; otherwise the same
    // block is written again.
    if (ask == kBurnRequestDiscTooSmall) return kPassAgain;
    retry = true;
    return kPassGoOn;
}

bool CBurner::AskAndWait(int value) {
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        status_.SetRequest(value);
        status_.SetWriting(false);
    }
    WakeWaiters();
    return WaitWhileRequestOpen();
}

bool CBurner::WaitWhileRequestOpen() {
    for (int seen = status_.Request(); seen != 0 && !status_.Aborted(); seen = status_.Request())
        WaitFor(timing_.workerWaitShortMs, seen);
    return !status_.Aborted();
}

void CBurner::AfterCopy(int& copyCount) {
    const bool wasTest = status_.IsTest();
    if (!wasTest) {
        if (status_.CopyIndex() == 0) AddCDPlayerIniEntry(status_.PreparedTracks());
        // Every written disc leaves the drive, so the next copy finds a
        // blank one instead of failing on the one just written.
        if (prefs_.BurnerPrefs[kBurnerEject] != 0) device_->Eject();
    }
    if (wasTest && prefs_.BurnerPrefs[kBurnerMode] == kTestThenBurn) {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        status_.SetTest(false);
        copyCount = status_.Copies();
        status_.SetRequest(kBurnRequestNone);
        status_.SetCopyIndex(0);
        return;
    }
    if (!wasTest) status_.SetDiscBurntThisRun(true);
    const int next = status_.NextCopy();
    if (next < copyCount) {
        if (prefs_.BurnerPrefs[kBurnerPlaySound] != 0 && soundPlayer_) {
            const std::string sound = FindResourceFile("success.mp3");
            soundPlayer_(sound.c_str());
        }
        SetRequest(kBurnRequestInsertDisc);
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            status_.SetState(kBurnStateConverting);
            status_.SetWritePhase(kBurnPhaseNothingYet);
        }
        host_.SetLogoLevel(0);
        host_.SetLogoMode(2);
        SetTrackStates(status_.PreparedTracks(), kTrackReady, false);
    } else {
        SetRequest(kBurnRequestNone);
    }
}

void CBurner::SetTrackStates(int count, int newState, bool skipLoading) {
    if (tracks_ == nullptr) return;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    tracks_->Lock();
    const int last = std::min({count, tracks_->GetCount(), PLATTER_MAX_TRACKS});
    for (int s = 0; s < last; ++s) {
        CCDTrack* track = tracks_->GetAt(s);
        if (track == nullptr) continue;
        const int current = track->GetState();
        if (skipLoading && current >= kTrackFileNotFound && current <= kTrackFailedPrep) continue;
        track->SetState(newState);
    }
    tracks_->Unlock();
}
