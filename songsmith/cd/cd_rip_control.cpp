/*
 * Runs a CD page's rip on the main thread and carries what the rip's worker reports back to it.
 * Command and Start collect the rows, check disk space and create a CCdRip whose events are bound
 * to a fresh serial number. Each event runs on the worker thread and only queues a step tagged
 * with that serial, then posts WM_RIP_STEP. OnMessage drains the queue on the main thread and
 * drops any step from an earlier serial. WM_RIP_FINISHED, or a direct Stop, joins the worker, runs
 * the remaining steps, reads the result and passes it to Finish, which shows the reports and
 * resets the page.
 */
#include "songsmith/cd/cd_rip_control.h"

#include <algorithm>
#include <cstring>

#include "filekit/log.h"
#include "platform/message_box.h"
#include "platform/user_folders.h"
#include "platter/device.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/app_windows.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/keyed_message.h"
#include "songsmith/base/library_links.h"
#include "songsmith/base/tag_fields.h"
#include "songsmith/cd/cd_disc.h"
#include "songsmith/cd/cd_page_services.h"
#include "songsmith/cd/cd_session_link.h"
#include "songsmith/player/song_player.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/track_list.h"
#include "songvault/records.h"

namespace {

// The command id goes in the message's first value, and the second value is 1 to enable the button
// or 0 to disable it.
void EnableBurnButton(bool enable) {
    PostToAppWindow(EAppWindow::kToolbar,
                    TAppMessage{TB_ENABLEBUTTON, static_cast<std::uintptr_t>(cmd::kBurn), enable ? 1 : 0, nullptr});
}

void PostTitleUpdate() { PostToAppWindow(EAppWindow::kMainWindow, TAppMessage{WM_UPDATE_TITLE, 0, 0, nullptr}); }

}  // namespace

CCdRipControl::CCdRipControl(TCdRipPartners partners, ICdRipView& view)
    : partners_(std::move(partners)), view_(view), disc_(partners_.disc), prefs_(partners_.prefs) {}

// This is the worker's own Stop, not this class's, so no queued step runs and no report is shown.
// Queued steps that capture this are destroyed along with the deque.
CCdRipControl::~CCdRipControl() {
    if (ripper_ != nullptr) ripper_->Stop(false);
    ripper_.reset();
}

void CCdRipControl::Command(int row) {
    // During a rip the same command cancels it. The rip control is disabled first, and Stop(true)
    // joins the worker and shows the end before returning.
    if (view_.Ripping()) {
        disc_.SetRipEnabled(false);
        Log("CCDTab::WM_COMMAND|IDC_RIP - Cancelling rip");
        Stop(true);
        return;
    }
    // Without preferences, a drive or a row to rip, the command does nothing and leaves the status
    // text unchanged.
    if (prefs_ == nullptr || disc_.Drive() == nullptr || !disc_.HasTracksToRip()) return;
    // The rows name the disc they were read from: a disc swapped since is
    // read as a new disc, and the user rips it once its rows show.
    if (disc_.FollowSwap()) {
        Log("CCDTab::WM_COMMAND|IDC_RIP - Another disc is in the drive; it is read instead of ripped");
        return;
    }
    disc_.SetStatusText(FormatKeyedText("CDTab_RippingPercent", {0}));
    percent_.store(0);
    view_.StopPlayingTrack();
    Log("CCDTab::WM_COMMAND|IDC_RIP - Starting rip");
    // The Burn button waits for the rip; a rip that did not start leaves it.
    if (Start(row))
        EnableBurnButton(false);
    else
        disc_.SetStatusKey("CDTab_SelectTracks");
    // This runs whether or not the rip started, so the page redraws the status text set above.
    disc_.Changed();
}

std::vector<TRipTrack> CCdRipControl::TracksToRip(int row) const {
    const PLATTER_CDevice& drive = *disc_.Drive();
    std::vector<TRipTrack> tracks;
    for (int i = 0; i < disc_.RowCount(); ++i) {
        const TCDTrackRow* current = disc_.Row(i);
        // With row >= 0 only that row is taken, whatever its rip mark. With -1, every row whose
        // IsToRip holds is taken.
        if (row >= 0 ? i != row : !current->IsToRip()) continue;
        TRipTrack track;
        track.row = i;
        track.discTrack = current->discTrack;
        // Disc tracks count from 1. Disc track 3 reads table entry 2, but only while 2 is below
        // both trackCount and PLATTER_MAX_TRACKS. Otherwise frames stays 0.
        const int entry = current->discTrack - 1;
        if (entry >= 0 && entry < std::min<std::int32_t>(drive.trackCount, PLATTER_MAX_TRACKS))
            track.frames = drive.trackTable[entry].lengthFrames;
        track.info = *current->info;
        track.typed = current->typed;
        tracks.push_back(std::move(track));
    }
    return tracks;
}

bool CCdRipControl::Start(int row) {
    Log("CCDTab::_OnRip - Starting rip");
    CPreferences& prefs = *prefs_;
    // The prepared folder is written back into the preferences under their lock before
    // RipSettingsFrom copies them, so the rip uses the folder that was chosen.
    const std::string folder = PrepareRipFolder(prefs.RipPath);
    prefs.Lock();
    CopyToField(folder, prefs.RipPath);
    prefs.Unlock();
    const TRipSettings settings = RipSettingsFrom(prefs);
    std::vector<TRipTrack> tracks = TracksToRip(row);
    // Both early returns happen before any state changes, so the caller only has to restore the
    // status text.
    if (tracks.empty()) return false;

    std::vector<std::int64_t> seconds;
    // Integer division drops the fraction, so 185999 ms counts as 185 s.
    for (const TRipTrack& track : tracks) seconds.push_back(track.info.lengthMs / 1000);
    // Space is checked where the files are first written, which is the temporary folder when
    // destTemp is set.
    const std::string written = settings.destTemp ? settings.tempFolder : settings.ripPath;
    const TRipSpace space = CheckRipSpace(settings, seconds, written, partners_.freeKb);
    if (!space.Enough()) {
        LogFmt("CCDTab::_OnRip - Not enough hard drive space.  Required = %lld, available = %lld",
               static_cast<long long>(space.required), static_cast<long long>(space.available));
        ShowKeyedMessage(view_.Owner(), "CDTab_NoSpace", {static_cast<long long>(space.required - space.available)},
                         MB_OK | MB_ICONWARNING, KeyedText("CDTab_NoSpaceTitle").c_str());
        return false;
    }

    // The serial is raised before the events are built, so every event captures the new number.
    // Steps still queued from an earlier rip no longer match and are dropped.
    const unsigned serial = ++serial_;
    // The flag is set before the worker exists, as the view requires, and is cleared again if the
    // thread cannot be made.
    view_.MarkRipping(true);
    Log("CCDTab::_OnRip - Creating ripping thread");
    ripper_ = std::make_unique<CCdRip>(*disc_.Drive(), settings, std::move(tracks), RipEvents(serial),
                                       partners_.ripServices ? partners_.ripServices() : TRipServices{});
    if (!ripper_->Start()) {
        Log("CCDTab::_OnRip - Failed to launch rip thread!");
        ripper_.reset();
        view_.MarkRipping(false);
        return false;
    }
    view_.ShowRipping(true);
    disc_.EnableLookUp(false);
    // Not waited for: a song the loader reads from a stalled disk would
    // hold the window.
    if (CTrackList* tracksList = CdSessionTracks()) tracksList->AskLoaderToStop();
    PostTitleUpdate();
    return true;
}

TRipEvents CCdRipControl::RipEvents(unsigned serial) {
    TRipEvents events;
    // Each handler runs on the rip thread and only queues work. Values are captured by copy
    // because the worker's arguments do not outlive the call.
    events.rowChanged = [this, serial](int row, int status, int percent) {
        PostStep(serial, [this, row, status, percent] { ShowRow(row, status, percent); });
    };
    events.rowRipped = [this, serial](int row, const std::string& path) {
        PostStep(serial, [this, row, path] {
            TCDTrackRow* target = disc_.Row(row);
            // A row index that no longer resolves to a row is skipped.
            if (target == nullptr) return;
            target->SetStatus(kCdRowRipped);
            target->percent = kCdRipDone;
            CopyToField(path, target->info->path);
            if (disc_.AddToSession() && target->marked != 0) {
                // Each row ripped joins the session as an Undo of its own.
                StartCdSessionStep();
                AddCdRowToSession(*target);
            }
            disc_.Changed();
        });
    };
    events.progress = [this, serial](int percent) {
        // The percentage is stored at once, so Percent() is current from any thread even before
        // the queued step runs.
        percent_.store(percent);
        PostStep(serial, [this, percent] { ShowProgress(percent); });
    };
    // Files that could not be made are told once, at the rip's end.
    events.writeFailed = [this, serial](const std::string& path) {
        PostStep(serial, [this, path] {
            ShowKeyedMessage(view_.Owner(), "CDTab_WriteFailed", {path}, MB_OK | MB_ICONWARNING,
                             KeyedText("CDTab_CreateFailedTitle").c_str());
        });
    };
    events.deleteLibrarySong = [this, serial](const std::string& path) {
        PostStep(serial, [this, path] {
            if (partners_.deleteLibrarySong) partners_.deleteLibrarySong(path.c_str());
        });
    };
    events.trackDone = [this, serial](std::unique_ptr<TSVT_Song> song) {
        // Queued behind the library's removal of the old song of the path.
        PostStep(serial, [shared = std::make_shared<std::unique_ptr<TSVT_Song>>(std::move(song))] {
            PostToAppWindow(EAppWindow::kLibraryTab,
                            MakeLibraryRecordMessage(WM_RIP_TRACKDONE, shared->release(),
                                                     [](void* record) { delete static_cast<TSVT_Song*>(record); }));
        });
    };
    events.finished = [this, serial] {
        // The end is posted directly rather than queued as a step. Its serial travels in the
        // message's second value, and OnFinished checks it.
        PostAppMessage(view_.Receiver(), TAppMessage{WM_RIP_FINISHED, 0, static_cast<std::intptr_t>(serial), nullptr});
    };
    return events;
}

void CCdRipControl::PostStep(unsigned serial, std::function<void()> step) {
    {
        std::lock_guard<std::mutex> hold(stepsLock_);
        steps_.emplace_back(serial, std::move(step));
    }
    // One message is posted per step, but a single RunSteps drains them all, so later messages
    // often find the queue empty.
    PostAppMessage(view_.Receiver(), TAppMessage{WM_RIP_STEP, 0, static_cast<std::intptr_t>(serial), nullptr});
}

// The lock is held only while a step is popped. A step that opens a box can therefore reenter
// RunSteps through the message loop without deadlocking, and this loop then continues with
// whatever is left.
void CCdRipControl::RunSteps() {
    for (;;) {
        std::pair<unsigned, std::function<void()>> step;
        {
            std::lock_guard<std::mutex> hold(stepsLock_);
            if (steps_.empty()) return;
            step = std::move(steps_.front());
            steps_.pop_front();
        }
        if (step.first == serial_ && step.second) step.second();
    }
}

std::intptr_t CCdRipControl::OnMessage(const TAppMessage& message) {
    if (message.number == WM_RIP_STEP) {
        RunSteps();
        return 1;
    }
    if (message.number == WM_RIP_FINISHED) {
        OnFinished(static_cast<unsigned>(message.lParam));
        return 1;
    }
    // A return of 0 leaves every other message to the caller.
    return 0;
}

void CCdRipControl::ShowRow(int row, int status, int percent) {
    TCDTrackRow* target = disc_.Row(row);
    if (target == nullptr) return;
    target->SetStatus(status);
    target->percent = percent;
    disc_.Changed();
}

void CCdRipControl::ShowProgress(int percent) {
    // Progress steps that run after Finish are ignored, so they cannot overwrite the "select
    // tracks" status.
    if (!view_.Ripping()) return;
    disc_.SetStatusText(FormatKeyedText("CDTab_RippingPercent", {percent}));
    disc_.Changed();
    PostTitleUpdate();
}

void CCdRipControl::Stop(bool userCancel) {
    if (ripper_ == nullptr) return;
    // The worker is joined here; the steps it queued are shown, then the
    // rip's end at once (its own end message comes too late and is dropped).
    ripper_->Stop(userCancel);
    // The worker is joined by this point, so every step it queued is already in the queue. The
    // later WM_RIP_FINISHED finds ripper_ null and is ignored.
    RunSteps();
    OnFinished(serial_);
}

void CCdRipControl::OnFinished(unsigned serial) {
    // An end from an earlier serial, or a rip already finished through Stop, is ignored.
    if (serial != serial_ || ripper_ == nullptr) return;
    // Joining first guarantees that all the worker's steps are queued before they are drained and
    // that the result is final when it is read.
    ripper_->Join();
    RunSteps();
    const TRipResult result = ripper_->Result();
    ripper_.reset();
    Finish(result);
}

void CCdRipControl::ShowCreateFailures(const TRipResult& result) {
    // One box for the rip, whatever the number of tracks: the cause of the
    // first, in words.
    std::string cause;
    switch (result.createFailedCause) {
        case ERipCreateCause::kFormatUnavailable:
            cause = KeyedText("CDTab_CreateCauseNoFormat");
            break;
        case ERipCreateCause::kNotWritable: {
            // The folder is the path up to and including its last '/', so "/music/A/b.mp3" gives
            // "/music/A/". A path without '/' is shown whole.
            const std::size_t slash = result.createFailedPath.rfind('/');
            const std::string folder = slash == std::string::npos ? result.createFailedPath
                                                                  : result.createFailedPath.substr(0, slash + 1);
            cause = FormatKeyedText("CDTab_CreateCauseFolder", {folder});
            break;
        }
        case ERipCreateCause::kDiskFull:
            cause = KeyedText("CDTab_CreateCauseDiskFull");
            break;
        // kOther and kNone both fall here and show the kept error code.
        default:
            cause = FormatKeyedText("CDTab_CreateCauseOther", {result.createFailedCode});
            break;
    }
    ShowKeyedMessage(view_.Owner(), "CDTab_CreateFailed", {result.createFailures, result.createFailedPath, cause},
                     MB_OK | MB_ICONWARNING, KeyedText("CDTab_CreateFailedTitle").c_str());
}

void CCdRipControl::Finish(const TRipResult& result) {
    // The drive's error comes first, as when the worker waited on it.
    if (result.errorCode != 0) view_.ShowRipError(result.errorText, result.errorCode);
    if (result.createFailures > 0) ShowCreateFailures(result);
    if (result.discChanged)
        ShowKeyedMessage(view_.Owner(), "CDTab_DiscChanged", {}, MB_OK | MB_ICONWARNING,
                         KeyedText("CDTab_DiscChangedTitle").c_str());
    disc_.SetStatusKey("CDTab_SelectTracks");
    Log(result.success ? "CCDTab::FinishRip - The rip succeeded." : "CCDTab::FinishRip - The rip failed.");
    // The success sound plays only when the preference is set and no track failed.
    if (prefs_ != nullptr && prefs_->RipSignal != 0 && result.success) {
        const std::string sound = FindResourceFile("success.mp3");
        LogFmt("CCDTab::FinishRip - Signalling success with %s", sound.c_str());
        if (CSongPlayer* player = CdPagePlayer()) player->PlaySoundFile(sound.c_str());
    }
    for (int i = 0; i < disc_.RowCount(); ++i) {
        TCDTrackRow* row = disc_.Row(i);
        LogFmt("   %d. %p (%s)", i, static_cast<void*>(row), row->info->title);
        // Cancelled rows keep their status and are only logged. Rows left mid-rip go back to ready
        // at 0 %.
        if (row->Status() == kCdRowCancelled)
            Log("      Rip was aborted on this track.  Closing and deleting file.");
        else if (row->Status() == kCdRowRipping) {
            row->SetStatus(kCdRowReady);
            row->percent = 0;
        }
    }
    // This restarts the loader that Start asked to stop.
    if (CTrackList* tracks = CdSessionTracks()) tracks->StartLoaderThread();
    EnableBurnButton(true);
    view_.MarkRipping(false);
    percent_.store(0);
    view_.ShowRipping(false);
    // Lookup comes back unless the disc is a data CD.
    disc_.EnableLookUp(disc_.State() != kCdStateDataCd);
    disc_.FollowRows();
    view_.RunDiscTimer(true);
    PostTitleUpdate();
}
