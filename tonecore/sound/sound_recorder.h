#pragma once
// What a sound records through, as the sound sees it: the recording half of
// a mixer (mix/pcm_mixer_recording.h) implements it. The sound owns this
// interface so that it reaches a recording without knowing the mixer, which
// sits above it.
//
// Every recorder alive is listed: a sound may record on a mixer that is no
// longer the current one, and when it ends its recording it must reach that
// mixer, not the current one. The list and the sound each recorder records
// into change only under the engine lock (engine_lock.h), which always
// comes before a sound's own lock.

#include "platform/wave_format.h"

class CAudioAtom;
class CPCMSound;

class ISoundRecorder {
public:
    // Records into sound in format; a recording that runs is ended first.
    // 1 on success, when sound becomes the recording sound.
    virtual int Record(CPCMSound* sound, WAVEFORMATEX* format) = 0;
    // Ends the recording when atom is the recording sound. 1 when it was.
    virtual int StopRecordingAtom(CAudioAtom* atom) = 0;

    // The recorder that records into atom, current or not; null when none
    // does.
    static ISoundRecorder* RecorderOf(const CAudioAtom* atom);

protected:
    // A recorder is deleted through its own class, never through this one.
    ~ISoundRecorder() = default;

    // Enters a recorder into the list RecorderOf reads, and takes it out
    // again. The caller holds the engine lock.
    static void Enlist(ISoundRecorder* recorder);
    static void Withdraw(ISoundRecorder* recorder);

    // The sound recorded into; null when none. It lies here rather than
    // behind a call so that RecorderOf never calls into a recorder that
    // another thread is destroying.
    CPCMSound* sound_ = nullptr;
};
