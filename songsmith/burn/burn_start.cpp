// The Burn command's checks and questions, the work it stops, the settings
// it logs, the burn mode it picks and the burn it starts.
#include "songsmith/burn/burn_start.h"

#include <cstdint>
#include <string>

#include "filekit/log.h"
#include "platform/message_box.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/keyed_message.h"
#include "songsmith/base/burn_status.h"
#include "songsmith/burn/burn_strategy.h"
#include "songsmith/burner/burner.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/session/session_list.h"
#include "songsmith/session/track_list.h"
#include "songsmith/session/track_states.h"
#include "utilities/undo_manager.h"

namespace {

// "BurnerPrefs" burn modes.
constexpr int kModeTestOnly = 0;
constexpr int kModeTestThenBurn = 1;
// The stored speed that means the writer's fastest.
constexpr int kFastestSpeed = 255;
// The custom box's look for the command's refusals.
constexpr std::uint32_t kExclamation = MB_OK | MB_ICONWARNING;

void LogSetting(bool readable, int value, const char* on, const char* off, const char* unreadable) {
    Log(!readable ? unreadable : value != 0 ? on : off);
}

// The window's wait cursor for the object's life.
class CBusy {
public:
    explicit CBusy(IBurnStartWindow& window) : window_(window) { window_.ShowBusy(true); }
    ~CBusy() { window_.ShowBusy(false); }
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;

private:
    IBurnStartWindow& window_;
};

}  // namespace

void CBurnStart::Run() {
    Log("Entered CMainWindow::OnBurn");
    if (!RefuseWithoutWriter() || !AbortOrRefuseRunningBurn()) return;
    Log("CMainWindow::OnBurn: checked that we were initialized and not already burning");
    // Each burn asks anew before any part of the session is left off.
    partners_.burner.ForgetLeaveOffAgreement();
    if (!RefuseSession() || !CheckLength() || !RunBurnDialog() || !AgreeOnSpeed()) return;
    StopCompetingWork();
    if (partners_.autoSave) partners_.autoSave();
    if (LoggingNow() != 0) LogSettings();
    StartAndWatch();
}

bool CBurnStart::RefuseWithoutWriter() {
    if (partners_.burner.Device() != nullptr) return true;
    Log("CMainWindow::OnBurn: burner.Initialized() is false");
    ShowMessageKey(window_.Owner(), "BEM_NotInitialized", kExclamation, KeyedText("BEM_NotInitializedTitle").c_str());
    return false;
}

bool CBurnStart::AbortOrRefuseRunningBurn() {
    CBurner& burner = partners_.burner;
    // Read together under the controller's lock, asked about after it: the
    // drive's events take that lock and must not wait for the user.
    const CBurner::TRunningBurn running = burner.RunningBurn();
    if (!IsBurnStepState(running.state)) return true;
    Log("CMainWindow::OnBurn: burner.InBurningProcess() is true");
    if (!running.test && running.state == kBurnStateBurning &&
        ShowMessageKey(window_.Owner(), "BE_AbortWarning", MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    // The burn may have ended while the question was open.
    if (burner.Status().WorkerRunning()) {
        CBusy busy(window_);
        burner.AbortBurn();
    }
    return false;
}

bool CBurnStart::RefuseSession() {
    CTrackList& tracks = partners_.tracks;
    tracks.Lock();
    const int count = tracks.GetCount();
    int missingSerial = -1;
    // A song whose file is still being read (a disk that stalls) would keep
    // the burn waiting as long as the disk does: it is refused as a missing
    // one is.
    int unreadSerial = -1;
    for (int i = 0; i < count && missingSerial < 0; ++i) {
        const CCDTrack* track = tracks.GetAt(i);
        if (track == nullptr) continue;
        if (track->GetState() == kTrackFileNotFound) missingSerial = track->GetSerial();
        if (unreadSerial < 0 && track->IsReadingSongInfo()) unreadSerial = track->GetSerial();
    }
    tracks.Unlock();
    if (count == 0) {
        Log("CMainWindow::OnBurn: no songs to burn");
        ShowMessageKey(window_.Owner(), "BE_NoSongs", kExclamation);
        return false;
    }
    if (missingSerial >= 0) {
        Log("CMainWindow::OnBurn: missing songs");
        ShowMessageKey(window_.Owner(), "BE_MissingSongs", kExclamation);
        if (partners_.session != nullptr) partners_.session->SelectTrack(missingSerial);
        return false;
    }
    if (unreadSerial >= 0) {
        Log("CMainWindow::OnBurn: songs still being read");
        ShowMessageKey(window_.Owner(), "BE_SongsNotReady", kExclamation);
        if (partners_.session != nullptr) partners_.session->SelectTrack(unreadSerial);
        return false;
    }
    return true;
}

bool CBurnStart::CheckLength() {
    Log("CMainWindow::OnBurn: setting bContinueWithBurn to TRUE");
    Log("CMainWindow::OnBurn: about to check cd length");
    bool goOn = true;
    // The burn lays the session out for the disc in the drive when there is
    // one (else for the chosen size): it is that disc the session must fit.
    if (partners_.tracks.GetBurnLength(partners_.prefs.bTrimSoundsAutomatically != 0, true) >
        partners_.burner.MaxMilsPerCD(true)) {
        Log("CMainWindow::OnBurn: cd is too long, going to launch excess-burn dialog");
        goOn = AskToLeaveOff(partners_.prefs, partners_.burner, partners_.tracks, window_);
    }
    Log("CMainWindow::OnBurn: cd length is OK");
    return goOn;
}

bool CBurnStart::RunBurnDialog() {
    Log("CMainWindow::OnBurn: about to run CBurnDialog");
    const bool started = window_.RunBurnDialog();
    Log("CMainWindow::OnBurn: ran CBurnDialog");
    if (!started) {
        Log("Decide to cancel starting a burn..");
        return false;
    }
    return true;
}

bool CBurnStart::AgreeOnSpeed() {
    const int chosen = partners_.prefs.BurnerPrefs[kBurnerWriteSpeed];
    if (chosen == kFastestSpeed) return true;
    Log("CMainWindow::OnBurn: checking for closest matching speed");
    const int closest = partners_.burner.GetClosestSpeed(chosen);
    if (closest != chosen) {
        Log("CMainWindow::OnBurn: burn speeds don't match; asking for permission to burn");
        const std::string caption = KeyedText("BBS_title");
        if (ShowKeyedMessage(window_.Owner(), "BBS_body", {chosen, closest}, MB_YESNO | MB_ICONQUESTION,
                             caption.c_str()) != IDYES) {
            Log("Decide to cancel starting a burn..");
            return false;
        }
    }
    Log("CMainWindow::OnBurn: checked burn speeds");
    return true;
}

void CBurnStart::StopCompetingWork() {
    if (partners_.playerPlaying && partners_.stopPlayer && partners_.playerPlaying()) partners_.stopPlayer();
    window_.StopSearchAndImport();
}

void CBurnStart::LogSettings() {
    CPreferences& prefs = partners_.prefs;
    CBurner& burner = partners_.burner;
    const auto& burnerPrefs = prefs.BurnerPrefs;
    const std::string rule(44, '-');
    Log(rule.c_str());
    Log("Burn settings");
    Log(rule.c_str());
    const int burnMode = burnerPrefs[kBurnerMode];
    Log(burnMode == kModeTestThenBurn ? "Test then burn" : burnMode == kModeTestOnly ? "Test Only" : "Burn Only");
    if (burnerPrefs[kBurnerCdText] != 0 && burner.SupportsCDText()) Log("Burning CD-Text");
    if (burnerPrefs[kBurnerBurnProof] != 0 && burner.SupportsBurnProof()) Log("Burning in burn-proof mode");
    // The chosen speed, the writer's fastest for 255, as a multiple of 1X.
    LogFmt("Burn speed = %dX", burner.GetWriteSpeed());
    if (burnerPrefs[kBurnerPlaySound] != 0) Log("Playing sound when finished...");
    if (burnerPrefs[kBurnerEject] != 0) Log("Eject CD when finished...");
    if (burnMode != kModeTestOnly) LogFmt("Num CDs to burn = %d", burner.Status().Copies());
    if (burnerPrefs[kBurnerConvertFirst] != 0)
        Log("Converting all tracks to wav first...");
    else if (partners_.ZentEngine())
        Log("Not converting any tracks...we are burning on the fly, baby!");
    else
        Log("Only converting tracks that do not fit normalization and auto-trim settings...");
    int value = 0;
    bool readable = burner.GetAutoInsertNotification(&value);
    LogSetting(readable, value, "Auto insert notification enabled.", "Auto insert notification disabled.",
               "Could not read auto insert notification info.");
    readable = burner.GetDMACurrentlyUsed(&value);
    LogSetting(readable, value, "DMA enabled.", "DMA disabled.", "Could not read DMA info.");
    readable = burner.GetDisconnect(&value);
    LogSetting(readable, value, "Disconnect enabled.", "Disconnect disabled.", "Could not read Disconnect info.");
    readable = burner.GetSyncDataXfer(&value);
    LogSetting(readable, value, "Sync Data Transfer enabled.", "Sync Data Transfer disabled.",
               "Could not read Sync Data Transfer info.");
    Log(rule.c_str());
}

void CBurnStart::StartAndWatch() {
    CPreferences& prefs = partners_.prefs;
    prefs.Lock();
    const int transitionMode = prefs.fadePreferences.transitionMode;
    prefs.Unlock();
    const TBurnStrategy strategy = ChooseBurnStrategy(partners_.ZentEngine(), prefs.BurnerPrefs[kBurnerConvertFirst] != 0,
                                                      transitionMode, prefs.bMandatoryWaveConversionsOnly != 0);
    Log(strategy.logLine);
    // The files of the last conversion serve again only while nothing that
    // went into them has changed.
    const bool reuse = partners_.session != nullptr && !partners_.session->ChangedSinceConversion();
    // The first pass is a test in both modes that test.
    const int burnMode = prefs.BurnerPrefs[kBurnerMode];
    const bool test = burnMode == kModeTestOnly || burnMode == kModeTestThenBurn;
    // The worker waits before writing until the watch has looked over the
    // session; the gate is up before the worker starts, so it cannot slip
    // past before the watch begins.
    partners_.burner.RaiseCheckingGate();
    if (!partners_.burner.StartBurn(strategy.mode, reuse ? 1 : 0, test)) {
        partners_.burner.OpenCheckingGate();
        Log("CMainWindow::OnBurn: the burn could not be started");
        return;
    }
    partners_.undo.ClearUndoHistory();
    if (partners_.session != nullptr) partners_.session->SelectAll(false);
    window_.WatchBurn();
}
