/*
 * Keeps the session's ordered tracks behind one recursive lock and coordinates them with a
 * background loader. Every insert goes through InsertTrack, which places a track after a given
 * index and counts an edit; song and record inserts then start the loader. While the loader runs,
 * RemoveAt and Clear move tracks onto the discard list, since the loader may hold one outside the
 * lock; DeleteDiscardedTracks frees them between passes or after a stop. The loader names its
 * track through SetTrackBeingLoaded or MarkTrackBeingLoaded and asks FinishTrackLoad afterwards
 * whether it was removed meanwhile. Totals and peaks are summed from the tracks on each call.
 */
#include "songsmith/session/track_list.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "filekit/path_helpers.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/app_windows.h"
#include "songsmith/session/burn_layout.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/track_states.h"

namespace {

using TGuard = std::lock_guard<std::recursive_mutex>;

// The longest part of "Ses_BaseName" a default session name keeps.
constexpr std::size_t kMaxBaseNameBytes = 64;

// The base name cut to its byte limit on a character boundary.
std::string CutBaseName(std::string text) {
    // Text at or under the limit is returned untouched; otherwise the cut starts at byte 64, which
    // exists because the text is longer.
    if (text.size() <= kMaxBaseNameBytes) return text;
    std::size_t end = kMaxBaseNameBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

bool IsPendingState(int state) {
    return state == kTrackNoValidDataYet || state == kTrackWaiting || state == kTrackPrep;
}

// Tracks whose sound is not analysed count their whole length on disc.
bool CountsWholeLength(int state) {
    // A range test, so it depends on the order of the state constants between kTrackInUse and
    // kTrackFailedPrep.
    return state >= kTrackInUse && state <= kTrackFailedPrep;
}

}  // namespace

CTrackList::CTrackList(CPreferences& prefs) : prefs_(prefs) {}

// Stops the loader before taking the lock, since the loader's pass takes the list lock itself.
CTrackList::~CTrackList() {
    StopLoaderThread();
    TGuard guard(lock_);
    tracks_.clear();
    discarded_.clear();
}

int CTrackList::GetCount() {
    TGuard guard(lock_);
    return static_cast<int>(tracks_.size());
}

CCDTrack* CTrackList::GetAt(int index) {
    TGuard guard(lock_);
    if (index < 0 || index >= static_cast<int>(tracks_.size())) return nullptr;
    return tracks_[static_cast<std::size_t>(index)].get();
}

int CTrackList::FindByPath(const char* path) {
    if (path == nullptr || path[0] == '\0') return -1;
    TGuard guard(lock_);
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        if (SamePath(tracks_[i]->GetPath().c_str(), path)) return static_cast<int>(i);
    return -1;
}

bool CTrackList::HasTrackWithPath(const char* path) {
    return FindByPath(path) >= 0;
}

int CTrackList::GetSerialByPath(const char* path) {
    TGuard guard(lock_);
    // The lock is held across the lookup and the read, so the index cannot go stale in between;
    // the recursive mutex lets FindByPath take it again.
    const int index = FindByPath(path);
    return index < 0 ? -1 : tracks_[static_cast<std::size_t>(index)]->GetSerial();
}

int CTrackList::FindBySerial(int serial) {
    TGuard guard(lock_);
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        if (tracks_[i]->GetSerial() == serial) return static_cast<int>(i);
    return -1;
}

int CTrackList::InsertTrack(TTrackPtr track, int after) {
    // A path that a session file cannot hold whole would be saved as
    // another file's name.
    if (!track->PathFitsSessionFile()) return -1;
    int index = 0;
    {
        TGuard guard(lock_);
        const int count = static_cast<int>(tracks_.size());
        // With 3 tracks: after -1 gives 0, after 0 gives 1, after 5 gives min(5, 2) + 1 = 3, the
        // tail; on an empty list after 0 gives min(0, -1) + 1 = 0.
        index = after < 0 ? 0 : std::min(after, count - 1) + 1;
        tracks_.insert(tracks_.begin() + index, std::move(track));
    }
    // Outside the lock, since the edit count is atomic.
    NoteEdit();
    return index;
}

int CTrackList::InsertSong(const CSongEntry& song, int after) {
    auto track = std::make_unique<CCDTrack>(prefs_);
    // A song that cannot become a track returns before the loader is started.
    if (!track->SetFromSongEntry(song)) return -1;
    const int index = InsertTrack(std::move(track), after);
    StartLoaderThread();
    return index;
}

int CTrackList::InsertMusicInfo(const TONECORE_CMusicInfo& info, int after) {
    const int index = InsertTrack(std::make_unique<CCDTrack>(prefs_, info), after);
    if (index < 0) return -1;
    StartLoaderThread();
    return index;
}

int CTrackList::AppendCopy(const CCDTrack& other) {
    auto track = std::make_unique<CCDTrack>(prefs_);
    track->CopyFrom(other, -1, -1, false);
    // Held across reading the size and inserting, so no other insert lands between them;
    // InsertTrack re-enters the lock.
    TGuard guard(lock_);
    return InsertTrack(std::move(track), static_cast<int>(tracks_.size()));
}

bool CTrackList::RemoveAt(int index) {
    TGuard guard(lock_);
    if (index < 0 || index >= static_cast<int>(tracks_.size())) return false;
    TTrackPtr track = std::move(tracks_[static_cast<std::size_t>(index)]);
    tracks_.erase(tracks_.begin() + index);
    NoteEdit();
    // Without a running loader the track is deleted when it leaves this scope.
    if (track->IsLoading()) track->CancelLoad();
    // Clearing it makes the loader's FinishTrackLoad report the track as gone.
    if (beingLoaded_ == track.get()) beingLoaded_ = nullptr;
    // The loader may hold the track outside the lock until its pass ends.
    if (LoaderRunning()) discarded_.push_back(std::move(track));
    return true;
}

int CTrackList::Move(int from, int to) {
    TGuard guard(lock_);
    const int count = static_cast<int>(tracks_.size());
    if (from < 0 || from >= count) return -1;
    // With 4 tracks, Move(0, 3): to stays 3, the list shrinks to 3, and InsertTrack puts the track
    // at min(3, 2) + 1 = 3, the tail. One move counts two edits.
    to = std::min(to, count - 1);
    TTrackPtr track = std::move(tracks_[static_cast<std::size_t>(from)]);
    tracks_.erase(tracks_.begin() + from);
    NoteEdit();
    return InsertTrack(std::move(track), to);
}

void CTrackList::Clear(bool dirty) {
    {
        TGuard guard(lock_);
        // Called with the lock held, as LoaderRunning needs; with no loader running, clear deletes
        // the tracks at once.
        if (LoaderRunning()) {
            for (TTrackPtr& track : tracks_) {
                track->CancelLoad();
                discarded_.push_back(std::move(track));
            }
        }
        tracks_.clear();
        // So a load finishing after the clear sees its track as removed.
        beingLoaded_ = nullptr;
    }
    NoteEdit();
    SetDirty(dirty);
}

void CTrackList::SetDirty(bool dirty) {
    // Only marking dirty counts an edit; SetDirty(false) just stores and posts the flag.
    if (dirty) NoteEdit();
    RestoreDirty(dirty);
}

void CTrackList::RestoreDirty(bool dirty) {
    {
        TGuard guard(lock_);
        dirty_ = dirty;
    }
    // Posted after the lock is released; the first message value is 1 for dirty, 0 for clean.
    PostToAppWindow(EAppWindow::kMainWindow,
                    TAppMessage{WM_SESSION_DIRTY, dirty ? 1u : 0u, 0, nullptr});
}

bool CTrackList::IsDirty() {
    TGuard guard(lock_);
    return dirty_;
}

void CTrackList::SetSessionName(const char* name) {
    TGuard guard(lock_);
    sessionName_ = name == nullptr ? "" : name;
}

std::string CTrackList::GetSessionName() {
    TGuard guard(lock_);
    return sessionName_;
}

std::string CTrackList::MakeDefaultSessionName() {
    // Shared by every list in the process; %02d pads 1 to "01" but writes 100 as "100".
    static std::atomic<int> next{1};
    const int number = next.fetch_add(1);
    const std::string base = CutBaseName(KeyedText("Ses_BaseName"));
    std::string name;
    // The base name is an argument, never a format, so any '%' in the
    // user's text is shown as written.
    FormatTextChecked("%s%02d", {{CTextArg(base), CTextArg(number)}}, name);
    return name;
}

bool CTrackList::HasPendingTracks() {
    TGuard guard(lock_);
    return std::any_of(tracks_.begin(), tracks_.end(), [](const TTrackPtr& track) {
        const int state = track->GetState();
        // A track counts as pending while loading or still unanalysed, unless its file is missing,
        // since then no analysis can run.
        return IsPendingState(state) || (!track->IsAnalysed() && state != kTrackFileNotFound);
    });
}

void CTrackList::AnalyseReplacedSongs(int count) {
    TGuard guard(lock_);
    // A negative count gives 0, and a count past the end stops at the list's size.
    const std::size_t limit = std::min(tracks_.size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < limit; ++i) {
        CCDTrack& track = *tracks_[i];
        if (!track.IsAnalysed() || !track.SongFileChanged()) continue;
        // The open sees the change and analyses the song; the sound is not
        // kept.
        track.OpenSound();
        track.CloseSound();
    }
}

bool CTrackList::HasTrackInState(int state) {
    TGuard guard(lock_);
    return std::any_of(tracks_.begin(), tracks_.end(),
                       [state](const TTrackPtr& track) { return track->GetState() == state; });
}

namespace {

// Adds to a running total of ms that stops at the longest a 32-bit total
// can hold, so that no session's total turns negative.
void AddCapped(std::int32_t& total, std::int32_t ms) {
    // Widened to 64 bits before the add: INT32_MAX - 10 plus 100 stays at INT32_MAX, and a
    // negative sum stops at 0.
    total = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{total} + ms, 0, INT32_MAX));
}

}  // namespace

std::int32_t CTrackList::GetTotalLength() {
    TGuard guard(lock_);
    std::int32_t total = 0;
    for (const TTrackPtr& track : tracks_) AddCapped(total, track->GetLength());
    return total;
}

TFadePreferences CTrackList::FadeSettings() {
    // The fader dialog writes these under the preferences' lock.
    prefs_.Lock();
    const TFadePreferences fade = prefs_.fadePreferences;
    prefs_.Unlock();
    return fade;
}

std::int32_t CTrackList::GetBurnLength(bool automaticTrims, bool withTransitions) {
    // Read before the list lock is taken, so the preferences lock is never held inside it.
    const TFadePreferences fade = FadeSettings();
    TGuard guard(lock_);
    std::vector<std::int32_t> lengths;
    lengths.reserve(tracks_.size());
    for (const auto& track : tracks_)
        lengths.push_back(CountsWholeLength(track->GetState()) ? track->GetLength()
                                                               : track->GetTrimmedLength(automaticTrims));
    CDiscLayout layout(fade, withTransitions, std::move(lengths));
    for (std::size_t i = 0; i < tracks_.size(); ++i) layout.Add();
    // No session's total turns negative or past what 32 bits hold.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(layout.LengthMs(), 0, INT32_MAX));
}

// A negative count gives 0.0, since no track is read.
double CTrackList::GetLoudestPeak(int count) {
    TGuard guard(lock_);
    double loudest = 0.0;
    const std::size_t limit = std::min(tracks_.size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < limit; ++i) {
        const double level = tracks_[i]->GetPeakLevel();
        // Any level above full scale makes the result 1.0 at once.
        if (level > 1.0) return 1.0;
        loudest = std::max(loudest, level);
        // Nothing can be louder than full scale.
        if (level == 1.0) break;
    }
    return loudest;
}

void CTrackList::SetLoader(ITrackLoader* loader) {
    TGuard guard(lock_);
    loader_ = loader;
}

bool CTrackList::LoaderRunning() const {
    // Reads loader_ unguarded; RemoveAt and Clear call it with the list lock held.
    return loader_ != nullptr && loader_->IsRunning();
}

void CTrackList::StartLoaderThread() {
    TGuard guard(lock_);
    // A loader asked to stop may still be running: it goes on.
    if (loader_ != nullptr) loader_->Start();
}

ITrackLoader* CTrackList::CancelLoaderTrack() {
    TGuard guard(lock_);
    // Cancels under the lock but hands the loader back, so the caller can wait on it after
    // releasing the lock.
    if (beingLoaded_ != nullptr) beingLoaded_->CancelLoad();
    return loader_;
}

void CTrackList::AskLoaderToStop() {
    if (ITrackLoader* loader = CancelLoaderTrack()) loader->AskToStop();
}

bool CTrackList::StopLoaderThread() {
    ITrackLoader* loader = CancelLoaderTrack();
    // The loader takes the list lock in its pass, so it is stopped without it.
    const bool stopped = loader == nullptr || loader->Stop();
    // Only an ended loader can no longer hold a discarded track, so they are freed only then.
    if (stopped) DeleteDiscardedTracks();
    return stopped;
}

void CTrackList::SetLoaderPriority(int priority) {
    TGuard guard(lock_);
    if (loader_ != nullptr) loader_->SetPriority(priority);
}

void CTrackList::SetTrackBeingLoaded(CCDTrack* track) {
    TGuard guard(lock_);
    beingLoaded_ = track;
}

bool CTrackList::MarkTrackBeingLoaded(CCDTrack* track) {
    TGuard guard(lock_);
    const bool listed = std::any_of(tracks_.begin(), tracks_.end(),
                                    [track](const TTrackPtr& each) { return each.get() == track; });
    if (listed) beingLoaded_ = track;
    return listed;
}

bool CTrackList::FinishTrackLoad(const CCDTrack* track) {
    TGuard guard(lock_);
    const bool kept = beingLoaded_ == track;
    // Cleared on every finish, kept or not, so a later stop cancels nothing stale.
    beingLoaded_ = nullptr;
    return kept;
}

void CTrackList::DeleteDiscardedTracks() {
    std::vector<TTrackPtr> discarded;
    {
        TGuard guard(lock_);
        // The tracks are destroyed when the local vector leaves scope, after the lock is released,
        // so their destructors run outside the list lock.
        discarded.swap(discarded_);
    }
}
