#pragma once
// Where the session's tracks lie on the disc. The session's totals and the
// burn's layout both walk the tracks through this, so the length the user
// is shown is the length that is burned.

#include <cstdint>
#include <optional>

#include "songsmith/prefs/preference_records.h"

// The shortest track a disc may hold (ms).
inline constexpr std::int32_t kMinDiscTrackMs = 4000;

// A track of lengthMs that the next one follows (no silence or a gap of
// silence between them): at least kMinDiscTrackMs, and, with transitions,
// the gap after every track but the last. Mixed tracks overlap: their
// places come from CDiscLayout.
std::int32_t DiscTrackLengthMs(std::int32_t lengthMs, const TFadePreferences& fade, bool isLast,
                               bool withTransitions);

// The tracks of a session one after the other, from the disc's start.
//
// Tracks that follow one another each take DiscTrackLengthMs. Mixed
// tracks (transitions of kind 2) make one continuous mix by one rule:
//
//   Every track starts on its own song (its index lies inside it), at
//   least kMinDiscTrackMs after the track before it starts. A song starts
//   where the song before it ends less the overlap (at most that song's
//   length, so no song starts before the one before it), and its track
//   starts a lead into it: the fade's length, or half the song when it is
//   shorter than two fades. Where that start is too early for the track
//   before to be long enough, the track starts later, and when the song
//   would then end less than a lead after its track's start, the overlap
//   gives way: the song starts later too, so that it still holds its
//   track's start a lead before its end.
//
// So a short song is overlapped as much as a long one while the tracks
// allow it, and the mix grows only by what several short songs in a row
// need: no track starts on silence or on another song while its own plays
// elsewhere. The last track ends where the last song ends, or
// kMinDiscTrackMs after it starts when that is later.
class CDiscLayout {
public:
    CDiscLayout(const TFadePreferences& fade, bool withTransitions);

    struct TPlace {
        // Where the track's song starts, and where its disc track ends
        // (ms from the disc's start).
        std::int64_t songStartMs = 0;
        std::int64_t trackEndMs = 0;
    };
    // Places the next track, whose song lasts lengthMs; nextLengthMs is the
    // length of the song that follows it (none: this track is the last).
    TPlace Add(std::int32_t lengthMs, std::optional<std::int32_t> nextLengthMs);
    // The disc so far: to the end of its last track or of its last song,
    // whichever is later.
    std::int64_t LengthMs() const;

private:
    // How far into a mixed song of lengthMs its track starts, and how far
    // before its end that start lies at the latest.
    std::int64_t LeadMs(std::int64_t lengthMs) const;

    TFadePreferences fade_;
    bool mix_;
    bool withTransitions_;
    std::int64_t nextSongMs_ = 0;
    std::int64_t trackStartMs_ = 0;
    std::int64_t lastTrackEndMs_ = 0;
    std::int64_t songsEndMs_ = 0;
};
