#pragma once
// Where the session's tracks lie on the disc. The session's totals and the
// burn's layout both walk the tracks through this, so the length the user
// is shown is the length that is burned.

#include <cstdint>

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
// tracks (transitions of kind 2) make one continuous mix: every song but
// the last overlaps the next by the overlap (by at most its own length, so
// no song starts before the one before it), whatever its length, and a
// track ends a fade's length into the next song. Only the track ends move
// to give each track the shortest length a disc track may have; a mix
// shorter than its tracks' shortest lengths ends in silence after its
// last song.
class CDiscLayout {
public:
    CDiscLayout(const TFadePreferences& fade, bool withTransitions);

    struct TPlace {
        // Where the track's song starts, and where its disc track ends
        // (ms from the disc's start).
        std::int64_t songStartMs = 0;
        std::int64_t trackEndMs = 0;
    };
    // Places the next track, whose song lasts lengthMs; isLast: no track
    // follows it.
    TPlace Add(std::int32_t lengthMs, bool isLast);
    // The disc so far: to the end of its last track or of its last song,
    // whichever is later.
    std::int64_t LengthMs() const;

private:
    TFadePreferences fade_;
    bool mix_;
    bool withTransitions_;
    std::int64_t nextSongMs_ = 0;
    std::int64_t lastTrackEndMs_ = 0;
    std::int64_t songsEndMs_ = 0;
};
