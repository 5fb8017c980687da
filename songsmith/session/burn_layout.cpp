#include "songsmith/session/burn_layout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

constexpr std::int32_t kModeGap = 1;
constexpr std::int32_t kModeMix = 2;

}  // namespace

std::int32_t DiscTrackLengthMs(std::int32_t lengthMs, const TFadePreferences& fade, bool isLast,
                               bool withTransitions) {
    const std::int32_t counted = std::max(lengthMs, kMinDiscTrackMs);
    if (!withTransitions || isLast || fade.transitionMode != kModeGap) return counted;
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{counted} + fade.gapMs, INT32_MAX));
}

CDiscLayout::CDiscLayout(const TFadePreferences& fade, bool withTransitions)
    : fade_(fade), mix_(withTransitions && fade.transitionMode == kModeMix), withTransitions_(withTransitions) {}

std::int64_t CDiscLayout::LeadMs(std::int64_t lengthMs) const {
    return std::min<std::int64_t>(std::max(fade_.fadeMs, 0), lengthMs / 2);
}

CDiscLayout::TPlace CDiscLayout::Add(std::int32_t lengthMs, std::optional<std::int32_t> nextLengthMs) {
    TPlace place;
    place.songStartMs = nextSongMs_;
    const std::int64_t length = std::max(lengthMs, 0);
    const std::int64_t songEnd = nextSongMs_ + length;
    songsEndMs_ = std::max(songsEndMs_, songEnd);
    const bool isLast = !nextLengthMs.has_value();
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
        const std::int64_t nextLength = std::max(*nextLengthMs, 0);
        const std::int64_t lead = LeadMs(nextLength);
        const std::int64_t overlapped = songEnd - std::clamp<std::int64_t>(fade_.overlapMs, 0, length);
        // The next track starts a lead into its song, once this track is
        // long enough; its song starts late enough to hold that start a
        // lead before its end.
        place.trackEndMs = std::max(overlapped + lead, shortestEnd);
        nextSongMs_ = std::max(overlapped, place.trackEndMs - (nextLength - lead));
    }
    trackStartMs_ = place.trackEndMs;
    lastTrackEndMs_ = place.trackEndMs;
    return place;
}

std::int64_t CDiscLayout::LengthMs() const { return std::max(lastTrackEndMs_, songsEndMs_); }
