// Fuzz target for a song started anywhere but its start: the input is three
// bytes that choose how the song is loaded and where reading starts, then the
// song file, written under the extension the build gives the target (".mp3"
// for MPEG audio of every layer, ".wma" through the media module, ".wav" for
// PCM and every codec-layer format). The song is loaded, readied from its
// offset as the player's slider and a trimmed track ready it, and read to its
// end: the decoders' seeks (the seek map's or the proportional one, the
// decoded-stream buffer's walk to the exact byte, the media module's seek)
// and what they decode from there; then read again from its start, which
// must agree (song_load_fuzzing.h says how far).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "testsupport/fuzz_scratch.h"
#include "tonecore/load/tests/song_load_fuzzing.h"

#if SONG_OFFSET_FUZZ_MEDIA_MODULE
#include "testsupport/media_libraries_held.h"
extern "C" {
#include <libavutil/log.h>
}
#endif

#ifndef SONG_OFFSET_FUZZ_EXTENSION
#error "the build names the song's extension"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::CScratchFolder scratch("song_offset_fuzz");
    static const std::string song = [] {
#if SONG_OFFSET_FUZZ_MEDIA_MODULE
        // FFmpeg's complaints about damaged files say nothing here.
        av_log_set_level(AV_LOG_QUIET);
#endif
        // The peaks and seek-map caches go to the scratch folder too.
        setenv("SONGSMITH_HOME", scratch.Path().c_str(), 1);
        return scratch.File("song." SONG_OFFSET_FUZZ_EXTENSION);
    }();
#if SONG_OFFSET_FUZZ_MEDIA_MODULE
    songfuzz::LoadWmaDecoderOnce();
#endif
    songfuzz::TOffsetInput input;
    if (!songfuzz::SplitOffsetInput(data, size, input)) return 0;
    if (!fuzzsupport::CScratchFolder::Write(song, input.song, input.songSize)) return 0;
    songfuzz::LoadFromOffsetAndRead(song.c_str(), input);
    return 0;
}
