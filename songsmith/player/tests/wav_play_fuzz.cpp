// Fuzz target for a WAV song played: the input is three bytes that choose
// the transition mode and a place to seek to, then the song file (PCM, or any
// format of the codec layer). The song goes the player's way: requested,
// loaded by the worker's pass as the player loads it, its gain or fade
// envelope set, played by the mixer (the engine's service thread and the
// target's own passes pulling it) through the null sound device on a clock
// the target moves; then, when the input asks, sought to a place as the
// slider seeks, and played to its end. A song that plays ends when the clock
// has moved on by what was left of it from where it started.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/wait_clock.h"
#include "platform/wave_out_null.h"
#include "songsmith/player/song_player.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/track_list.h"
#include "testsupport/fuzz_checks.h"
#include "testsupport/fuzz_scratch.h"
#include "tonecore/engine/engine_service_thread.h"
#include "tonecore/engine/engine_startup.h"
#include "tonecore/mix/pcm_mixer.h"
#include "tonecore/sound/audio_atom.h"

namespace {

using fuzzsupport::Check;

// The clock the player, the mixer and the null device read; only the target
// moves it (the service thread reads it too).
std::atomic<std::int64_t> g_now{100000};
void FakeSleep(std::uint32_t ms) { g_now += ms; }
std::int64_t FakeNow() { return g_now; }

// Each pass moves the clock by this much, less than the mixer keeps queued.
constexpr std::int32_t kPassMs = 100;
// What is played of a song at most per input: a song of a few bytes a
// second lasts hours.
constexpr std::int32_t kPlayCapMs = 3000;

// The engine started once, as the program starts it (its service thread
// drives the mixer, and compressed WAV songs are decoded only while it
// runs); the null device on the target's clock installed for good.
void StartOnce() {
    static const bool started = [] {
        SetWaitClock({FakeSleep, FakeNow});
        static CNullWaveOutBackend device(FakeNow, false);
        SetWaveOutBackend(&device);
        if (SoundEngineStartup(nullptr) != 1) return false;
        std::atexit(SoundEngineShutdown);
        return true;
    }();
    Check(started);
}

// Passes until the player stops or the cap; the clock time they took.
std::int64_t PlayOn(CSongPlayer& player, std::int32_t capMs) {
    const std::int64_t from = g_now;
    while (player.IsPlaying() && g_now - from < capMs) {
        g_now += kPassMs;
        ServiceCurrentMixer();
        player.SoundLoadingPass();
    }
    return g_now - from;
}

// The length of what the mixer plays (the player's outer group: the song,
// cut and faded as the transition mode says), or -1 when nothing plays.
std::int32_t PlayedLength(CSongPlayer& player) {
    CPCMMixer* mixer = player.GetMixer();
    if (mixer == nullptr) return -1;
    mixer->Lock();
    CAudioAtom* root = mixer->Root();
    const std::int32_t length = root != nullptr && mixer->Playing() ? root->Length(0) : -1;
    mixer->Unlock();
    return length;
}

// Plays on from where the slot says; a song whose rest fits the cap ends
// when the clock has moved on by that rest (to a pass or two: the mixer sees
// the end at a pass).
void PlayRest(CSongPlayer& player) {
    TPlayerSlot slot;
    const std::int32_t length = PlayedLength(player);
    if (length < 0 || !player.GetSlotInfo(player.GetCurrentSoundId(), slot)) return;
    const std::int32_t rest = std::max(length - slot.position, 0);
    const std::int64_t took = PlayOn(player, kPlayCapMs);
    if (rest + 2 * kPassMs < kPlayCapMs) {
        Check(!player.IsPlaying());
        Check(took >= rest - kPassMs && took <= rest + 2 * kPassMs);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::CScratchFolder scratch("wav_play_fuzz");
    static const std::string song = scratch.File("song.wav");
    StartOnce();
    if (size < 3) return 0;
    if (!fuzzsupport::CScratchFolder::Write(song, data + 3, size - 3)) return 0;
    CPreferences prefs;
    // Four buffers of 100 ms of CD audio.
    prefs.MixerNumBuffers = 4;
    prefs.MixerBufferSize = 17640;
    prefs.fadePreferences = {(data[0] & 1) != 0 ? 2 : 0, 1000, 1000, 500};
    CTrackList tracks(prefs);
    {
        CSongPlayer player(prefs, tracks);
        Check(player.InitPlayback(44100, 16, 2));
        Check(player.PlaySong(song.c_str(), -1, 0, -1, 0, 0));
        player.SoundLoadingPass();
        const std::int32_t length = PlayedLength(player);
        if (length >= 0 && (data[0] & 2) != 0) {
            // The slider: a share of the length in 60000ths, a little past
            // its end at most; the player keeps it inside the song.
            PlayOn(player, kPassMs);
            Check(player.Seek(static_cast<std::int32_t>(std::int64_t{length} * (data[1] | data[2] << 8) / 60000)));
            player.SoundLoadingPass();
        }
        PlayRest(player);
        player.Stop();
        PlayOn(player, kPassMs);
    }
    return 0;
}
