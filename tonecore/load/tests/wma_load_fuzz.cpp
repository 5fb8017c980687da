// Fuzz target for WMA songs: the input is a WMA file, loaded as the session
// loads a track (its information and length read through the media module,
// the decoding object copied, its scan for the peaks) and played to its end
// through the decoded-stream buffer: the engine's glue around the media
// module's reader, which FFmpeg decodes for.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "testsupport/fuzz_scratch.h"
#include "testsupport/media_libraries_held.h"

extern "C" {
#include <libavutil/log.h>
}
#include "tonecore/load/tests/song_load_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::CScratchFolder scratch("wma_load_fuzz");
    static const std::string song = [] {
        // FFmpeg's complaints about damaged files say nothing here.
        av_log_set_level(AV_LOG_QUIET);
        // The peaks cache goes to the scratch folder too.
        setenv("SONGSMITH_HOME", scratch.Path().c_str(), 1);
        return scratch.File("song.wma");
    }();
    songfuzz::LoadWmaDecoderOnce();
    if (!fuzzsupport::CScratchFolder::Write(song, data, size)) return 0;
    songfuzz::LoadAndPlay(song.c_str());
    return 0;
}
