// CD tracks: played by their CD page, announced to the panel by the player.
#include <algorithm>
#include <string>

#include "songsmith/base/app_messages.h"
#include "songsmith/base/app_windows.h"
#include "songsmith/player/cd_track_page.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/player/song_player.h"
#include "songsmith/session/song_sounds.h"
#include "songsmith/session/track_list.h"
#include "tonecore/mix/pcm_mixer.h"

// Posts to the player panel window rather than calling it, so it never waits on the panel; the
// message carries no extra data.
void CSongPlayer::PostToPanel(std::uint32_t number, std::uintptr_t wParam, std::intptr_t lParam) {
    PostToAppWindow(EAppWindow::kPlayerPanel, TAppMessage{number, wParam, lParam, nullptr});
}

// Null and a page already listed are ignored, so each page appears once.
void CSongPlayer::AddCDPage(ICDTrackPage* page) {
    TGuard guard(lock_);
    if (page != nullptr && std::find(cdPages_.begin(), cdPages_.end(), page) == cdPages_.end())
        cdPages_.push_back(page);
}

void CSongPlayer::RemoveCDPage(ICDTrackPage* page) {
    TGuard guard(lock_);
    // Every copy of the page leaves the list.
    cdPages_.erase(std::remove(cdPages_.begin(), cdPages_.end(), page), cdPages_.end());
    // A page that goes is never asked again.
    if (cdTab_ == page) cdTab_ = nullptr;
}

ICDTrackPage* CSongPlayer::GetCDTab() {
    TGuard guard(lock_);
    return cdTab_;
}

bool CSongPlayer::GetCDTrack(int& index, std::string& drive) {
    TGuard guard(lock_);
    // Only cdMode_ gates the answer: StopCDTrack leaves the index and drive text as they were, so
    // they still name the track played last.
    if (cdMode_ == 0) return false;
    index = cdTrackIndex_;
    drive = cdDrive_;
    return true;
}

// Callers hold the lock; the first page whose drive text equals drive wins, and a null drive finds
// none.
ICDTrackPage* CSongPlayer::FindCDPage(const char* drive) {
    if (drive == nullptr) return nullptr;
    for (ICDTrackPage* page : cdPages_) {
        if (page->DriveText() == drive) return page;
    }
    return nullptr;
}

int CSongPlayer::PlayCDTrack(int index, const char* drive, std::int32_t positionMs) {
    TGuard guard(lock_);
    ReleaseSound(signalSound_);
    signalSound_ = nullptr;
    if (mixer_ != nullptr && mixer_->Playing()) mixer_->Stop();
    cdMode_ = 1;
    // The CD track takes the next slot, and the other slot becomes next, as a song request does.
    currentSlot_ = nextSlot_;
    nextSlot_ = 1 - nextSlot_;
    stopped_ = 0;
    // This track's end is a new reason to ask for the next one.
    nextRequested_ = 0;
    ICDTrackPage* page = FindCDPage(drive);
    TPlayerSlot& slot = slots_[currentSlot_];
    slot.soundId = NewSoundId();
    slot.start = 0;
    slot.position = positionMs;
    // The path is the page's drive label, or the bare drive text without a page, plus the 1-based
    // row: row index 2 gives "<label>:Track 3".
    const std::string label = page != nullptr ? page->DriveLabel() : std::string(drive != nullptr ? drive : "");
    slot.path = label + ":Track " + std::to_string(index + 1);
    const int serial = tracks_.GetSerialByPath(slot.path.c_str());
    // Only a positive serial from the session list is kept; any other answer gives 0.
    slot.serial = serial > 0 ? serial : 0;
    slot.end = page != nullptr ? page->TrackLengthMs(index) : 0;
    std::string title;
    std::string artist;
    if (page != nullptr) page->TrackTitleAndArtist(index, title, artist);
    slot.title = artist.empty() ? title : FormatKeyedText("songby", {title, artist});
    // A track still playing is stopped first, so its end is posted with the old playing id before
    // this one starts.
    if (cdTab_ != nullptr && cdTab_->IsPlayingTrack()) StopCDTrack();
    if (page != nullptr && page->PlayTrack(index, positionMs)) {
        cdTab_ = page;
        cdTrackIndex_ = index;
        // A page was found, so drive is not null here.
        cdDrive_ = drive;
        playingId_ = slot.soundId;
        // The start message is the 16-bit id plus kPlayStatePlaying.
        PostToPanel(WM_PLAYSTATE_CHANGED, 0, static_cast<std::intptr_t>(slot.soundId) + kPlayStatePlaying);
    } else {
        playingId_ = kStoppedId;
        PostToPanel(WM_PLAYER_CANNOTPLAY, 0, 0);
    }
    // Success or failure is told through the panel messages, never through the return value.
    return 1;
}

void CSongPlayer::StopCDTrack() {
    TGuard guard(lock_);
    if (cdTab_ == nullptr) return;
    // An ended message carries the 16-bit id alone: with more bits it
    // would read as a start.
    PostToPanel(WM_PLAYSTATE_CHANGED, 0, static_cast<std::intptr_t>(playingId_ & 0xFFFF));
    ICDTrackPage* page = cdTab_;
    // The page is forgotten before it is told to stop.
    cdTab_ = nullptr;
    page->StopTrack();
}
