// Fuzz target for the library import's song probe, which reads every song
// file under the user's folders: the input is one file, probed under each
// name the import takes it by (".wav", ".mp3", ".mp2", ".wma"), as the
// import's walk meets it. A song the probe takes has texts of UTF-8 that
// fit the song record, and numbers in their fields' ranges.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "songvault/records.h"
#include "songvault/tonecore_probe/tonecore_song_probe.h"
#include "testsupport/fuzz_scratch.h"
#include "testsupport/media_libraries_held.h"

extern "C" {
#include <libavutil/log.h>
}
#include "utilities/unicode.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// The song record keeps texts of 256 bytes; the probe's are longer only
// when a tag's are, but never invalid.
void CheckText(const std::string& text) { Check(IsValidUtf8(text)); }

void CheckResult(const TSongProbeResult& result) {
    for (const std::string* text : {&result.title, &result.artist, &result.album, &result.comment}) CheckText(*text);
    Check(result.genre >= 0 && result.genre <= 255);
    Check(result.year >= 0 && result.track >= 0 && result.trackCount >= 0);
    Check(result.lengthMs >= 0 && result.sampleRateHz >= 0 && result.bitRateKbps >= 0);
    Check(result.format == SVT_FORMAT_MP3 || result.format == SVT_FORMAT_WAV || result.format == SVT_FORMAT_WMA);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::CScratchFolder scratch("song_probe_fuzz");
    static const std::string input = scratch.File("input");
    // The names the import reads a file by, each a link to the one input.
    static const char* const kNames[] = {"song.wav", "song.mp3", "song.mp2", "song.wma"};
    static const bool linked = [] {
        // FFmpeg's complaints about damaged WMA files say nothing here.
        av_log_set_level(AV_LOG_QUIET);
        for (const char* name : kNames)
            if (symlink(input.c_str(), scratch.File(name).c_str()) != 0) return false;
        return true;
    }();
    if (!linked) std::abort();
    if (!fuzzsupport::CScratchFolder::Write(input, data, size)) return 0;
    CTonecoreSongProbe probe;
    for (const char* name : kNames) {
        TSongProbeResult result;
        if (probe.Probe(scratch.File(name).c_str(), result)) CheckResult(result);
    }
    return 0;
}
