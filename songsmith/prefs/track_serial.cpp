/*
 * Takes and raises track serials on a shared atomic counter; both retry a compare-exchange, so
 * concurrent callers never take the same serial.
 */
#include "songsmith/prefs/track_serial.h"

int TakeTrackSerial(std::atomic<int>& counter) {
    int next = counter.load();
    for (;;) {
        const int serial = next >= kFirstTrackSerial && next < std::numeric_limits<int>::max() ? next : kFirstTrackSerial;
        if (counter.compare_exchange_weak(next, serial + 1)) return serial;
    }
}

void RaiseTrackSerialCounter(std::atomic<int>& counter, int serial) {
    if (serial >= std::numeric_limits<int>::max()) return;
    int next = counter.load();
    // A failed exchange reloads next, and the loop ends once the counter is past serial.
    while (next <= serial && !counter.compare_exchange_weak(next, serial + 1)) {
    }
}
