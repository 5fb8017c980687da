#pragma once
// What the song-load fuzz targets share: the engine started once as the
// program starts it (decoding objects come from it), and a song file loaded
// as the session loads its tracks, then played to its end as the player and
// the burn read it.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "filekit/file_obj.h"
#include "platform/wave_format.h"
#include "tonecore/convert/converter_factory.h"
#include "tonecore/engine/engine_startup.h"
#include "tonecore/pcm/pcm_block.h"
#include "tonecore/sound/pcm_sound.h"

namespace songfuzz {

// The engine started once, as the program starts it (decoding objects come
// from it); stopped (its service thread joined) when the process ends.
inline void StartEngineOnce() {
    static const bool started = [] {
        static int instance = 0;
        if (SoundEngineStartup(&instance) != 1) return false;
        std::atexit(SoundEngineShutdown);
        return true;
    }();
    if (!started) std::abort();
}

// Then, for WMA songs, what the program does next: the converters' probe,
// which tells the engine that WMA songs can be read, and the media module
// kept loaded (it lies beside the target; the target keeps FFmpeg loaded,
// see testsupport/media_libraries_held.h). Freed when the process ends.
inline void LoadWmaDecoderOnce() {
    static const bool loaded = [] {
        StartEngineOnce();
        DetermineConvertersAvailable(MP3_ENCODER_NONE, nullptr);
        if (LoadLibraryWMADecoder() == nullptr) return false;
        std::atexit([] { FreeConversionLibraries(); });
        return true;
    }();
    if (!loaded) std::abort();
}

// Reads a readied sound as the mixer's window loop does, Idle then ReadData,
// until it says it has ended; every read stays inside the block it was given.
inline void PlayToEnd(CPCMSound& sound) {
    static WAVEFORMATEX cdAudio{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    std::vector<std::uint8_t> block(17640);
    TRenderResult result = RENDER_MORE;
    // A file of 64 KiB holds at most a few thousand frames.
    for (int reads = 0; result == RENDER_MORE; ++reads) {
        if (reads > 100000) std::abort();
        sound.Idle(&cdAudio);
        _bufferType buffer;
        buffer.format = &cdAudio;
        buffer.size = static_cast<std::uint32_t>(block.size());
        buffer.frames = buffer.size / cdAudio.nBlockAlign;
        buffer.data = block.data();
        std::int32_t bytes = -1;
        result = sound.ReadData(&buffer, bytes);
        if (bytes < 0 || bytes > static_cast<std::int32_t>(block.size())) std::abort();
    }
}

// Loads the song file at path with the session's numbers (peaks, seek map),
// then reads it as the mixer does (pcm_mixer_render.cpp): readied from its
// start with Load(0), its buffer filled by Idle before every read, read as CD
// audio until it ends. Without the Load and the Idle the first read finds an
// empty buffer and ends, and no decoding happens. A song that loads has a
// length that is not negative and ends within the reads its bytes allow.
inline void LoadAndPlay(const char* path) {
    StartEngineOnce();
    auto* file = new CFileObj();
    if (file->Open(path, 0, 0) == 1) {
        CPCMSound sound;
        if (sound.InitialLoad(file, 2000, 1, 1, 1, 1, 10, nullptr, nullptr) == 1) {
            if (sound.Length(0) < 0) std::abort();
            if (sound.Load(0) == 1) PlayToEnd(sound);
        }
    }
    DeleteRefObject(&file);
}

}  // namespace songfuzz
