// Fuzz target for the song entry's read, which every song list of the
// program takes a file through (the session's tracks, the playlist song,
// the Library and Find rows): the input is one file, read under each name a
// list may give it (".wav", ".mp3", ".mp2", ".wma", and the playlists
// ".m3u", ".pls", ".pl", ".tps", whose songs are counted). Whatever the
// bytes, the entry keeps its texts terminated in their fields, a length
// that is not negative and a song count that is not negative.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "songsmith/session/song_entry.h"
#include "testsupport/fuzz_checks.h"
#include "testsupport/fuzz_scratch.h"
#include "testsupport/media_libraries_held.h"

extern "C" {
#include <libavutil/log.h>
}
#include "tonecore/load/tests/song_load_fuzzing.h"

namespace {

using fuzzsupport::Check;
using fuzzsupport::Terminated;

void CheckEntry(const CSongEntry& entry) {
    const TONECORE_CMusicInfo& info = entry.musicInfo;
    Check(Terminated(entry.path) && Terminated(entry.formatText));
    Check(Terminated(info.title) && Terminated(info.artist) && Terminated(info.album) && Terminated(info.genre) &&
          Terminated(info.comment) && Terminated(info.copyright) && Terminated(info.encodedBy) &&
          Terminated(info.formatText));
    Check(info.cdIdentifierLength <= sizeof info.cdIdentifier);
    // A song that cannot be read is still listed under a title.
    Check(entry.musicInfo.title[0] != '\0');
    if (entry.loaded != 0) Check(entry.lengthMs >= 0 && entry.playlistCount >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::CScratchFolder scratch("song_entry_fuzz");
    static const std::string input = scratch.File("input");
    static const char* const kNames[] = {"song.wav", "song.mp3", "song.mp2", "song.wma",
                                         "list.m3u", "list.pls", "list.pl",  "list.tps"};
    static const bool linked = [] {
        // FFmpeg's complaints about damaged WMA files say nothing here.
        av_log_set_level(AV_LOG_QUIET);
        setenv("SONGSMITH_HOME", scratch.Path().c_str(), 1);
        for (const char* name : kNames)
            if (symlink(input.c_str(), scratch.File(name).c_str()) != 0) return false;
        return true;
    }();
    if (!linked) std::abort();
    songfuzz::LoadWmaDecoderOnce();
    if (!fuzzsupport::CScratchFolder::Write(input, data, size)) return 0;
    for (const char* name : kNames) {
        CSongEntry entry;
        entry.LoadFromFile(scratch.File(name).c_str());
        CheckEntry(entry);
    }
    return 0;
}
