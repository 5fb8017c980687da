#include "songsmith/session/burn_layout.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace {

constexpr std::int32_t kModeGap = 1;
constexpr std::int32_t kModeMix = 2;
constexpr std::int64_t kSectorsPerSecond = 75;

}  // namespace

std::int64_t WholeSectorsMs(std::int64_t lengthMs) {
    const std::int64_t sectors = (std::max<std::int64_t>(lengthMs, 0) * kSectorsPerSecond + 999) / 1000;
    return sectors * 1000 / kSectorsPerSecond;
}

std::int32_t DiscTrackLengthMs(std::int32_t lengthMs, const TFadePreferences& fade, bool isLast,
                               bool withTransitions) {
    const std::int32_t counted = std::max(lengthMs, kMinDiscTrackMs);
    if (!withTransitions || isLast || fade.transitionMode != kModeGap) return counted;
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{counted} + fade.gapMs, INT32_MAX));
}

CDiscLayout::CDiscLayout(const TFadePreferences& fade, bool withTransitions, std::vector<std::int32_t> lengthsMs)
    : fade_(fade),
      mix_(withTransitions && fade.transitionMode == kModeMix),
      withTransitions_(withTransitions),
      lengths_(std::move(lengthsMs)) {
    if (mix_) ChooseDeepestStarts();
}

std::int64_t CDiscLayout::LeadMs(std::int64_t lengthMs) const {
    return std::min<std::int64_t>(std::max(fade_.fadeMs, 0), lengthMs / 2);
}

void CDiscLayout::ChooseDeepestStarts() {
    deepestStart_.assign(lengths_.size(), 0);
    for (std::size_t k = lengths_.size(); k-- > 0;) {
        const std::int64_t length = std::max(lengths_[k], 0);
        const std::int64_t ownDeepest = length - LeadMs(length);
        if (k + 1 == lengths_.size()) {
            deepestStart_[k] = ownDeepest;
            continue;
        }
        // Started any deeper, the track would need the next song to wait
        // in silence longer than this song's length leaves its track short.
        const std::int64_t beyondTrack = std::max<std::int64_t>(length - kMinDiscTrackMs, 0);
        deepestStart_[k] = std::min(ownDeepest, deepestStart_[k + 1] + beyondTrack);
    }
}

CDiscLayout::TPlace CDiscLayout::Add() {
    const std::size_t k = next_++;
    const std::int32_t lengthMs = k < lengths_.size() ? lengths_[k] : 0;
    TPlace place;
    place.songStartMs = nextSongMs_;
    const std::int64_t length = std::max(lengthMs, 0);
    const std::int64_t songEnd = nextSongMs_ + length;
    songsEndMs_ = std::max(songsEndMs_, songEnd);
    const bool isLast = k + 1 >= lengths_.size();
    const std::int64_t shortestEnd = trackStartMs_ + kMinDiscTrackMs;
    if (!mix_) {
        // The next track starts where this one ends: a short song is
        // followed by silence up to the shortest track.
        place.trackEndMs = nextSongMs_ + DiscTrackLengthMs(lengthMs, fade_, isLast, withTransitions_);
        nextSongMs_ = place.trackEndMs;
    } else if (isLast) {
        nextSongMs_ = songEnd;
        place.trackEndMs = std::max(songsEndMs_, shortestEnd);
    } else {
        const std::int64_t nextLength = std::max(lengths_[k + 1], 0);
        const std::int64_t deepest = deepestStart_[k + 1];
        const std::int64_t lead = std::min(LeadMs(nextLength), deepest);
        const std::int64_t overlapped = songEnd - std::clamp<std::int64_t>(fade_.overlapMs, 0, length);
        // The next track starts a lead into its song, once this track is
        // long enough; its song starts late enough to hold that start no
        // deeper than it may lie.
        place.trackEndMs = std::max(overlapped + lead, shortestEnd);
        nextSongMs_ = std::max(overlapped, place.trackEndMs - deepest);
    }
    trackStartMs_ = place.trackEndMs;
    lastTrackEndMs_ = place.trackEndMs;
    return place;
}

std::int64_t CDiscLayout::LengthMs() const { return std::max(lastTrackEndMs_, songsEndMs_); }
