/*
 * Keeps a process-wide list of live recorders so that a sound can find the mixer recording into it
 * even after that mixer stops being current. Recorders enter and leave through Enlist and
 * Withdraw, and RecorderOf takes the engine lock and compares each recorder's sound_ with the
 * atom.
 */
#include "tonecore/sound/sound_recorder.h"

#include <algorithm>
#include <vector>

#include "tonecore/engine/engine_lock.h"
#include "tonecore/sound/pcm_sound.h"

namespace {

// Every recorder alive, guarded by the engine lock. Never destroyed: mixers
// may die during exit.
std::vector<ISoundRecorder*>& LiveRecorders() {
    static auto* const live = new std::vector<ISoundRecorder*>;
    return *live;
}

}  // namespace

void ISoundRecorder::Enlist(ISoundRecorder* recorder) { LiveRecorders().push_back(recorder); }

void ISoundRecorder::Withdraw(ISoundRecorder* recorder) {
    auto& live = LiveRecorders();
    // Erase-remove takes out every copy of recorder, so a recorder enlisted twice still leaves
    // none behind.
    live.erase(std::remove(live.begin(), live.end(), recorder), live.end());
}

ISoundRecorder* ISoundRecorder::RecorderOf(const CAudioAtom* atom) {
    CEngineLockGuard engine(EngineLock());
    if (atom == nullptr) return nullptr;
    for (ISoundRecorder* recorder : LiveRecorders()) {
        if (static_cast<const CAudioAtom*>(recorder->sound_) == atom) return recorder;
    }
    return nullptr;
}
