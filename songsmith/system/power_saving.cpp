/*
 * Holds the process-wide state of the two power inhibitors behind one mutex: the installed bus,
 * whether each inhibitor is held, and the cookie or handle needed to give it back.
 * SetPowerSavingEnabled(false) takes whichever inhibitor is not yet held, and true gives back
 * those held. SetPowerInhibitBus gives back what the outgoing bus holds before replacing it, so a
 * new bus starts with nothing held.
 */
#include "songsmith/system/power_saving.h"

#include <mutex>

#include "filekit/log.h"

namespace {

constexpr const char* kApplication = "Songsmith";
constexpr const char* kReason = "Writing a CD";

struct TInhibitors {
    std::mutex lock;
    IPowerInhibitBus* bus = nullptr;
    bool screenSaverHeld = false;
    std::uint32_t cookie = 0;
    bool idleSleepHeld = false;
    int handle = -1;
};

TInhibitors& State() {
    static TInhibitors state;
    return state;
}

void ReleaseHeld(TInhibitors& state) {
    if (state.screenSaverHeld) state.bus->UnInhibitScreenSaver(state.cookie);
    if (state.idleSleepHeld) state.bus->ReleaseIdleSleep(state.handle);
    // The flags are cleared after the calls. A refused inhibitor already has its flag false, so it
    // never gets a release call.
    state.screenSaverHeld = false;
    state.idleSleepHeld = false;
}

void TakeMissing(TInhibitors& state) {
    if (!state.screenSaverHeld) {
        // The flag takes the call's result, so a refused inhibitor stays unheld and the next false
        // tries it again.
        state.screenSaverHeld = state.bus->InhibitScreenSaver(kApplication, kReason, &state.cookie);
        if (!state.screenSaverHeld) Log("SetPowerSavingEnabled: the screen saver refused the inhibitor");
    }
    if (!state.idleSleepHeld) {
        state.idleSleepHeld = state.bus->InhibitIdleSleep(kApplication, kReason, &state.handle);
        if (!state.idleSleepHeld) Log("SetPowerSavingEnabled: the system refused the sleep inhibitor");
    }
}

}  // namespace

IPowerInhibitBus* SetPowerInhibitBus(IPowerInhibitBus* bus) {
    TInhibitors& state = State();
    std::lock_guard guard(state.lock);
    if (state.bus != nullptr) ReleaseHeld(state);
    IPowerInhibitBus* previous = state.bus;
    state.bus = bus;
    return previous;
}

void SetPowerSavingEnabled(bool enabled) {
    TInhibitors& state = State();
    std::lock_guard guard(state.lock);
    // This check comes before both directions. With a disconnected bus, even a true leaves held
    // inhibitors held until the bus connects again or is replaced.
    if (state.bus == nullptr || !state.bus->Connected()) {
        Log("SetPowerSavingEnabled: no session bus, the screen saver and sleep stay as they are");
        return;
    }
    if (enabled) {
        ReleaseHeld(state);
    } else {
        TakeMissing(state);
    }
}
