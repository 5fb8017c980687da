/*
 * Holds the process-wide links a CD page reaches: the burn status behind the drive state, the
 * title lookup facade, the session's track list, the refresher of a session track, and the page's
 * player. Each Set call binds one link, and each getter returns what was bound.
 */
#include "songsmith/cd/cd_page_services.h"

#include <atomic>

#include "songsmith/base/burn_status.h"
#include "titlefetch/titlefetch.h"

namespace {

std::atomic<const IBurnStatus*> g_burnStatus{nullptr};
// This is atomic because lookup threads reach the facade through ProgramTitlefetch while the main
// thread may set it.
std::atomic<TITLEFETCH_CTitlefetch*> g_titlefetch{nullptr};
CTrackList* g_sessionTracks = nullptr;
CSongPlayer* g_player = nullptr;

// A function-local static is built on first use, so the callback exists whatever the order of
// initialization.
std::function<void(int)>& Refresher() {
    static std::function<void(int)> refresh;
    return refresh;
}

}  // namespace

void SetDriveStateSource(const IBurnStatus* status) { g_burnStatus.store(status); }

int CurrentDriveState() { return DriveStateOf(g_burnStatus.load()); }

void SetProgramTitlefetch(TITLEFETCH_CTitlefetch* titlefetch) { g_titlefetch.store(titlefetch); }

// With none bound, one facade built on first use serves every caller.
TITLEFETCH_CTitlefetch& ProgramTitlefetch() {
    if (TITLEFETCH_CTitlefetch* bound = g_titlefetch.load()) return *bound;
    static TITLEFETCH_CTitlefetch own;
    return own;
}

void SetCdSessionTracks(CTrackList* tracks) { g_sessionTracks = tracks; }

CTrackList* CdSessionTracks() { return g_sessionTracks; }

void SetSessionTrackRefresher(std::function<void(int serial)> refresh) { Refresher() = std::move(refresh); }

// With no refresher set, the call does nothing.
void RefreshSessionTrack(int serial) {
    if (Refresher()) Refresher()(serial);
}

void SetCdPagePlayer(CSongPlayer* player) { g_player = player; }

CSongPlayer* CdPagePlayer() { return g_player; }
