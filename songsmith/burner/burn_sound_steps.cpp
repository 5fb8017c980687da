/*
 * Carries out the per-track steps a burn takes: reading the transition settings under the
 * preferences' lock, taking a track's trimmed range, readying its sound, applying the player's
 * envelopes when they are bound, and making a mixer and a sound group owned by the burn.
 */
#include "songsmith/burner/burn_sound_steps.h"

#include <algorithm>

#include "songsmith/session/cd_track.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/song_sounds.h"
#include "songsmith/player/track_envelope.h"
#include "tonecore/engine/engine_lock.h"
#include "tonecore/engine/engine_mixer.h"
#include "tonecore/mix/pcm_mixer.h"
#include "tonecore/peaks/peaks.h"
#include "tonecore/sound/sound_group.h"

// PCM, 2 channels, 44100 Hz, 176400 bytes a second (44100 times a 4-byte frame), 4-byte blocks, 16
// bits.
const WAVEFORMATEX kBurnCdFormat = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};

TFadePreferences BurnFadeSettings(CPreferences& prefs) {
    prefs.Lock();
    const TFadePreferences fade = prefs.fadePreferences;
    prefs.Unlock();
    return fade;
}

TBurnRange BurnRangeOf(const CCDTrack& track, bool automaticTrims) {
    // automaticTrims picks the automatic trims over the user's; the length comes from the trim
    // pair.
    const TTrimPair trims = track.GetTrimPair(automaticTrims);
    TBurnRange range;
    range.startMs = trims.startMs;
    range.lengthMs = trims.LengthMs();
    return range;
}

void PrepareBurnSound(CSongSound& sound, const TBurnRange& range) {
    if (CPeaks* peaks = sound.GetPeaks()) peaks->Unload();
    sound.SetVirtualTimeStart(range.startMs);
    sound.SetVirtualLength(range.lengthMs);
}

TBurnEnvelopes PlayerEnvelopes(CTrackList& tracks, CPreferences& prefs) {
    TBurnEnvelopes envelopes;
    // Both lambdas hold tracks and prefs by reference, so the returned envelopes must not outlive
    // them.
    envelopes.applyTrackGain = [&tracks, &prefs](CSongSound& sound) { ApplyTrackGain(sound, tracks, prefs); };
    envelopes.setFadeEnvelope = [&tracks, &prefs](CSongSound& sound, double volume, std::int32_t a, std::int32_t b,
                                                  std::int32_t lengthMs, bool fadeIn, bool fadeOut,
                                                  std::int32_t fadeOutMs) {
        SetFadeEnvelope(sound, tracks, prefs, volume, a, b, lengthMs, fadeIn, fadeOut, fadeOutMs);
    };
    return envelopes;
}

void ApplyBurnGain(const TBurnEnvelopes& envelopes, CSongSound& sound) {
    if (envelopes.applyTrackGain) envelopes.applyTrackGain(sound);
}

namespace {

void SetBurnFade(const TBurnEnvelopes& envelopes, CSongSound& sound, double volume, std::int32_t lengthMs,
                 bool fadeIn, bool fadeOut, std::int32_t fadeOutMs) {
    // The fade spans the whole rendered length, from 0 to lengthMs; without a bound envelope only
    // the length is set, at the sound's own level.
    if (envelopes.setFadeEnvelope)
        envelopes.setFadeEnvelope(sound, volume, 0, lengthMs, lengthMs, fadeIn, fadeOut, fadeOutMs);
    else
        sound.SetVirtualLength(lengthMs);
}

}  // namespace

void ApplyBurnFade(const TBurnEnvelopes& envelopes, CSongSound& sound, double volume, std::int32_t lengthMs,
                   bool fadeIn, bool fadeOut) {
    SetBurnFade(envelopes, sound, volume, lengthMs, fadeIn, fadeOut, 0);
}

void ApplyBurnCutFade(const TBurnEnvelopes& envelopes, CSongSound& sound, double volume, std::int32_t lengthMs,
                      bool fadeIn, std::int32_t fadeOutMs) {
    // A length of 0 would stand for the transitions' fade.
    SetBurnFade(envelopes, sound, volume, lengthMs, fadeIn, true, std::max(fadeOutMs, 1));
}

std::unique_ptr<CPCMMixer> MakeBurnMixer() {
    // A new mixer makes itself current; under the same hold of the engine
    // lock the one before is put back, so the service thread never drives
    // the burn's mixer and the player's keeps playing.
    CEngineLockGuard engine(EngineLock());
    IEngineMixer* previous = GetCurrentMixer();
    auto mixer = std::make_unique<CPCMMixer>(nullptr);
    SetCurrentMixer(previous);
    return mixer;
}

void TSoundGroupRelease::operator()(CSoundGroup* group) const {
    // The group is let go of through its atom base with DeleteAtom, not with delete.
    CAudioAtom* atom = group;
    DeleteAtom(&atom);
}

TBurnGroup MakeBurnGroup() { return TBurnGroup(new CSoundGroup); }

double BurnKilobytesFor(std::int32_t lengthMs) {
    // 176.4 bytes per ms (176400 a second), worked in double: 74 minutes, 4,440,000 ms, gives
    // 783,216 kilobytes.
    return static_cast<double>(lengthMs) * 176.4 / 1000.0;
}
