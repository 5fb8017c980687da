#pragma once
// Where the session's tracks lie on the disc. The session's totals and the
// burn's layout both walk the tracks through this, so the length the user
// is shown is the length that is burned.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "songsmith/prefs/preference_records.h"

// The shortest track a disc may hold (ms).
inline constexpr std::int32_t kMinDiscTrackMs = 4000;

// A disc is written in whole sectors of 1/75 s, its last filled out with
// silence: the length of a disc whose tracks take lengthMs, in whole ms.
std::int64_t WholeSectorsMs(std::int64_t lengthMs);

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
//   before to be long enough, the track starts later in its song, and
//   when it would then lie deeper in the song than the song allows, the
//   overlap gives way, then silence: the song starts later too.
//
// How deep a track may start in its song: a lead before the song's end,
// and no deeper than the next track may start in its own song, plus what
// the song lasts beyond a whole track. A track that started deeper would
// leave its song too little to fill it, and the next song, itself too
// short to start its track any later, would wait in silence. So along
// songs too short for their tracks each track starts no deeper in its
// song than the one after it, and the silence after a song is never more
// than its track lacks once the song has played whole: kMinDiscTrackMs
// less the song's length.
//
// So a short song is overlapped as much as a long one while the tracks
// allow it, and the mix grows only by what several short songs in a row
// need. The last track ends where the last song ends, or kMinDiscTrackMs
// after it starts when that is later.
class CDiscLayout {
public:
    // lengthsMs: every track's song, in the session's order.
    CDiscLayout(const TFadePreferences& fade, bool withTransitions, std::vector<std::int32_t> lengthsMs);

    struct TPlace {
        // Where the track's song starts, and where its disc track ends
        // (ms from the disc's start).
        std::int64_t songStartMs = 0;
        std::int64_t trackEndMs = 0;
    };
    // Places the next track in turn (there must be one left).
    TPlace Add();
    // The disc so far: to the end of its last track or of its last song,
    // whichever is later.
    std::int64_t LengthMs() const;

private:
    // How far into a mixed song of lengthMs its track starts when nothing
    // pushes it later.
    std::int64_t LeadMs(std::int64_t lengthMs) const;
    // The deepest each mixed song's track may start in it (see above),
    // from the last song back.
    void ChooseDeepestStarts();

    TFadePreferences fade_;
    bool mix_;
    bool withTransitions_;
    std::vector<std::int32_t> lengths_;
    std::vector<std::int64_t> deepestStart_;
    std::size_t next_ = 0;
    std::int64_t nextSongMs_ = 0;
    std::int64_t trackStartMs_ = 0;
    std::int64_t lastTrackEndMs_ = 0;
    std::int64_t songsEndMs_ = 0;
};
