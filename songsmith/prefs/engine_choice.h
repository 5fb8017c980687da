#pragma once
// The burning engine and the drive access chosen on the General page take
// effect only at the next start: a choice that differs from what runs is
// confirmed first (the engine's question when the engine changed, else the
// access's), then stored, the user told that the program now closes. A
// choice the user does not confirm changes nothing.

class CPreferences;

enum class EEngineChoice {
    kUnchanged,  // what runs was chosen: nothing asked
    kRefused,    // not confirmed: the page shows what runs again
    kAccepted,   // stored: the program closes
};

// engine and access as chosen; inUse the engine that runs. owner owns the
// questions.
EEngineChoice ApplyEngineChoice(CPreferences& prefs, int engine, int access, int inUse, void* owner);
