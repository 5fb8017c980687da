#pragma once
// Serials of session tracks. A serial names a track for its whole life in the
// session (messages, undo steps and the player find tracks by it); the
// preference "LastTrackID" hands them out, counting up from 1, and is saved
// with the preferences.

#include <atomic>
#include <limits>

inline constexpr int kFirstTrackSerial = 1;
// The largest serial a session file or the stored preferences may bring in
// as it stands. A larger one (a damaged or foreign file holds any number)
// would leave the counter too little room before it ran out: such serials
// are renumbered and such a counter starts again from the first serial.
inline constexpr int kLastStoredTrackSerial = std::numeric_limits<int>::max() / 2;

// Whether a stored serial is kept as it is.
inline bool StoredTrackSerialFits(int serial) {
    return serial >= kFirstTrackSerial && serial <= kLastStoredTrackSerial;
}

// The next serial from the counter, which moves on by one. The counter never
// wraps into negative numbers: at the end of int it starts again from the
// first serial (a billion tracks after the largest stored serial).
int TakeTrackSerial(std::atomic<int>& counter);

// Moves the counter past serial, unless it is there already.
void RaiseTrackSerialCounter(std::atomic<int>& counter, int serial);
