/*
 * Walks the session one track at a time and returns at most one problem from each Next call. Its
 * place (next_) and the summed length carry over between calls, so a caller can call Next until it
 * gets nothing back. The walk stops once the summed length reaches the capacity. Silent and
 * incomplete tracks are flagged as warned, so a later walk does not ask about them again; a
 * missing file carries no such flag and is reported every time.
 */
#include "songsmith/burn/burn_session_check.h"

#include "songsmith/session/cd_track.h"
#include "songsmith/session/song_sounds.h"
#include "songsmith/session/track_list.h"
#include "songsmith/session/track_states.h"
#include "tonecore/peaks/peaks.h"
#include "tonecore/tags/music_info.h"

namespace {

// What the analysis of the track found: its open sound's peaks, else the
// peaks file the analysis left (the loader closes every sound once it is
// analysed), read into stored. Null when neither is there.
const CPeaks* PeaksOf(const CCDTrack& track, CPeaks& stored) {
    const CSongSound* sound = track.GetSound();
    if (sound != nullptr && sound->GetPeaks() != nullptr) return sound->GetPeaks();
    if (!track.IsAnalysed()) return nullptr;
    const std::string path = track.PeaksCachePath();
    // An empty cache path, or a load that returns 0, counts as having no peaks.
    if (path.empty() || stored.LoadPeaksFromFile(path.c_str(), 0) == 0) return nullptr;
    return &stored;
}

std::string TitleOf(const CCDTrack& track) {
    const TONECORE_CMusicInfo info = track.GetMusicInfo();
    // The display text stands in when the title is empty.
    return info.title[0] != '\0' ? std::string(info.title) : std::string(info.displayText);
}

}  // namespace

CBurnSessionCheck::CBurnSessionCheck(CTrackList& tracks, std::int32_t capacityMs, bool automaticTrims,
                                     bool warnIncomplete)
    : tracks_(tracks), capacityMs_(capacityMs), automaticTrims_(automaticTrims), warnIncomplete_(warnIncomplete) {}

std::optional<TSessionProblem> CBurnSessionCheck::Next() {
    using EKind = TSessionProblem::EKind;
    std::optional<TSessionProblem> found;
    tracks_.Lock();
    const int count = tracks_.GetCount();
    // The sum is tested before each track, so the track that crosses the capacity is still checked
    // and the ones after it are not. For example, with 4,800,000 ms of capacity and 4,700,000 ms
    // summed, a 200,000 ms track is checked and the next is not.
    while (!found && next_ < count && summedMs_ < capacityMs_) {
        const int index = next_++;
        CCDTrack* track = tracks_.GetAt(index);
        // A null entry is skipped without adding anything to the sum.
        if (track == nullptr) continue;
        summedMs_ += track->GetTrimmedLength(automaticTrims_);
        // stored lives for one pass of the loop, and peaks may point into it, so peaks is used
        // only within that pass.
        CPeaks stored;
        const CPeaks* peaks = PeaksOf(*track, stored);
        if (track->GetState() == kTrackFileNotFound) {
            found = TSessionProblem{EKind::kMissingFile, index, TitleOf(*track)};
        } else if (peaks != nullptr && peaks->IsTotalSilence() != 0 && !track->IsSilenceWarned()) {
            track->SetSilenceWarned(true);
            found = TSessionProblem{EKind::kSilent, index, TitleOf(*track)};
        } else if (warnIncomplete_ && peaks != nullptr && peaks->IsPartialSong() != 0 &&
                   !track->IsIncompleteWarned()) {
            track->SetIncompleteWarned(true);
            found = TSessionProblem{EKind::kIncomplete, index, TitleOf(*track)};
        }
    }
    // The lock is held across the whole walk and released before the result is returned.
    tracks_.Unlock();
    return found;
}
