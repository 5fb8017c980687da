#pragma once
// What the song-load fuzz targets share: the engine started once as the
// program starts it (decoding objects come from it), and a song file loaded
// as the session loads its tracks, then played to its end as the player and
// the burn read it, or read from an offset as the player's slider and a
// trimmed track start it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "filekit/file_obj.h"
#include "platform/last_error.h"
#include "platform/wave_format.h"
#include "tonecore/convert/converter_factory.h"
#include "tonecore/engine/engine_startup.h"
#include "tonecore/load/acm_object.h"
#include "tonecore/pcm/pcm_block.h"
#include "tonecore/pcm/pcm_buffer.h"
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
// in format, until it says it has ended or cap bytes were read; every read
// stays inside the block it was given. The bytes read; with pcm, what was
// read is appended there (each read into a silent block: reads mix in).
inline std::int64_t ReadToEnd(CPCMSound& sound, WAVEFORMATEX& format, std::int64_t cap,
                              std::vector<std::uint8_t>* pcm = nullptr) {
    std::vector<std::uint8_t> block(17640 / format.nBlockAlign * format.nBlockAlign);
    std::int64_t total = 0;
    TRenderResult result = RENDER_MORE;
    // A file of 64 KiB holds at most a few thousand frames.
    for (int reads = 0; result == RENDER_MORE && total < cap; ++reads) {
        if (reads > 100000) std::abort();
        sound.Idle(&format);
        if (pcm != nullptr) std::fill(block.begin(), block.end(), format.wBitsPerSample == 8 ? 0x80 : 0);
        _bufferType buffer;
        buffer.format = &format;
        buffer.size = static_cast<std::uint32_t>(block.size());
        buffer.frames = buffer.size / format.nBlockAlign;
        buffer.data = block.data();
        std::int32_t bytes = -1;
        result = sound.ReadData(&buffer, bytes);
        if (bytes < 0 || bytes > static_cast<std::int32_t>(block.size())) std::abort();
        if (pcm != nullptr) pcm->insert(pcm->end(), block.begin(), block.begin() + bytes);
        total += bytes;
    }
    return total;
}

// The same as CD audio, to the end.
inline void PlayToEnd(CPCMSound& sound) {
    static WAVEFORMATEX cdAudio{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    ReadToEnd(sound, cdAudio, INT64_MAX);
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

// What an offset target's input holds in front of the song file: how the
// song is loaded, and where in it reading starts.
struct TOffsetInput {
    // 0: as the session loads a track (seek map and peaks), 1: as the player
    // loads a song it analyses (seek map), 2: as the player loads one it
    // does not (nothing scanned: seeks go by proportion).
    int loadKind = 0;
    // The start as a share of the song's length, in 60000ths: a little past
    // its end at most.
    std::uint16_t share = 0;
    const std::uint8_t* song = nullptr;
    std::size_t songSize = 0;
};

inline constexpr std::size_t kOffsetInputHead = 3;

// False when the input is shorter than its head.
inline bool SplitOffsetInput(const std::uint8_t* data, std::size_t size, TOffsetInput& input) {
    if (size < kOffsetInputHead) return false;
    input.loadKind = data[0] % 3;
    input.share = static_cast<std::uint16_t>(data[1] | data[2] << 8);
    input.song = data + kOffsetInputHead;
    input.songSize = size - kOffsetInputHead;
    return true;
}

// The decoded bytes an offset target reads at most per input: about six
// seconds of CD audio, so that a song of a few bytes a second still runs
// quickly.
inline constexpr std::int64_t kOffsetReadCap = std::int64_t{1} << 20;

// Whether reading the sound from any byte gives what a read from its start
// gives there: PCM, and the codec-layer formats whose blocks decode alone
// (GSM 6.10 frames carry the predictor's state from one to the next; MPEG
// and WMA decoders start a little before the place and settle there).
inline bool DecodesAloneFromAnyBlock(CPCMSound& sound) {
    constexpr std::uint16_t kGsm610 = 0x31;
    ACMObject* decoder = sound.GetACMObj();
    return decoder == nullptr || (decoder->IsACM() != 0 && sound.ActualFormat()->wFormatTag != kGsm610);
}

// A read of a sound from a place: whether Load took the place, the bytes its
// range holds, and what was read.
struct TRead {
    int loaded = 0;
    std::int64_t range = 0;
    std::vector<std::uint8_t> pcm;
};

// Readies the sound from offsetMs and reads it in its own decoded format to
// its end, or cap bytes. What is read never runs past the range Load set,
// and a PCM song gives every byte of it.
inline TRead ReadFrom(CPCMSound& sound, std::int32_t offsetMs, std::int64_t cap) {
    TRead read;
    read.loaded = sound.Load(offsetMs);
    if (read.loaded == 0) return read;
    sound.GetBuffer()->BytesLeftToRead(&read.range);
    WAVEFORMATEX own = *sound.Format();
    ReadToEnd(sound, own, cap, &read.pcm);
    const auto bytes = static_cast<std::int64_t>(read.pcm.size());
    if (bytes > read.range) std::abort();
    if (sound.GetACMObj() == nullptr && bytes < std::min(read.range, cap)) std::abort();
    return read;
}

// The read from an offset is the read from the start from that byte on: the
// same bytes, and as many unless either read stopped at its cap.
inline void CheckSameFromTheOffset(const TRead& part, const TRead& all, std::int64_t cap) {
    const std::int64_t from = all.range - part.range;
    if (from < 0) std::abort();
    const auto at = static_cast<std::size_t>(std::min<std::int64_t>(from, static_cast<std::int64_t>(all.pcm.size())));
    const std::size_t common = std::min(all.pcm.size() - at, part.pcm.size());
    if (!std::equal(part.pcm.begin(), part.pcm.begin() + static_cast<std::ptrdiff_t>(common),
                    all.pcm.begin() + static_cast<std::ptrdiff_t>(at)))
        std::abort();
    const bool capped = static_cast<std::int64_t>(part.pcm.size()) >= cap ||
                        static_cast<std::int64_t>(all.pcm.size()) >= 2 * cap;
    if (!capped && part.pcm.size() != all.pcm.size() - at) std::abort();
}

// Loads the song file at path as input says, readies it from its offset as
// the player's slider and a trimmed track ready it (Load(offset)), and reads
// it to its end; then again from its start. A start past the end is refused;
// a refused start within the song says why (the last error). Where every
// block decodes alone, the read from the offset is the read from the start
// from that byte on.
inline void LoadFromOffsetAndRead(const char* path, const TOffsetInput& input) {
    StartEngineOnce();
    static const int kLoadFlags[3][4] = {{1, 1, 1, 1}, {1, 0, 0, 1}, {0, 0, 0, 0}};
    const int* flags = kLoadFlags[input.loadKind];
    auto* file = new CFileObj();
    if (file->Open(path, 0, 0) == 1) {
        CPCMSound sound;
        if (sound.InitialLoad(file, 2000, flags[0], flags[1], flags[2], flags[3], 10, nullptr, nullptr) == 1) {
            const std::int32_t length = sound.Length(0);
            if (length < 0 || sound.Format() == nullptr || sound.Format()->nBlockAlign == 0) std::abort();
            const auto offset = static_cast<std::int32_t>(std::int64_t{length} * input.share / 60000);
            const TRead part = ReadFrom(sound, offset, kOffsetReadCap);
            if (part.loaded != 0 && offset > length) std::abort();
            if (part.loaded == 0 && offset <= length && GetLastError() == 0) std::abort();
            // From the start, far enough to pass the offset's cap too.
            const TRead all = ReadFrom(sound, 0, 2 * kOffsetReadCap);
            if (part.loaded != 0 && all.loaded != 0 && DecodesAloneFromAnyBlock(sound))
                CheckSameFromTheOffset(part, all, kOffsetReadCap);
        }
    }
    DeleteRefObject(&file);
}

}  // namespace songfuzz
