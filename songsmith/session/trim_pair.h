#pragma once
// The part of a song a trim pair keeps. Every reader of a session track's
// trims (its rows and totals, the burn's layout and rendering, the player)
// takes them through this one rule, so they agree on what is played and
// burned whatever numbers a session file or an edit left in the track.

#include <cstdint>

// A start and an end, in ms from the song's start.
struct TTrimPair {
    std::int32_t startMs = 0;
    std::int32_t endMs = 0;

    std::int32_t LengthMs() const { return endMs - startMs; }
};

// The pair held within a song of lengthMs (0: a length not known yet, which
// bounds nothing). A pair that keeps nothing of the song (its end at or
// before its start once held, as when its start lies past its end or past
// the song's end) is no trim at all: the whole song, as a song whose stored
// length lies is taken whole when it is analysed again.
TTrimPair HeldTrimPair(std::int32_t startMs, std::int32_t endMs, std::int32_t lengthMs);
