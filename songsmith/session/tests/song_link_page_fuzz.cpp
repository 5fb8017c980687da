// Fuzz target for the song link page built from a song's tags: the input is
// a song file, read under each name a song may have (".mp3", ".wav",
// ".wma") into the entry the player and the session list hand the page,
// whose page is then written from a template that asks for every field.
// Whatever the tags hold, the page is written, and every '<' in it opens a
// link the page made of an address or closes one: a tag's text never
// becomes markup.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "songsmith/prefs/preferences.h"
#include "songsmith/session/song_entry.h"
#include "songsmith/session/song_link_page.h"
#include "testsupport/fuzz_checks.h"
#include "testsupport/fuzz_scratch.h"
#include "testsupport/media_libraries_held.h"

extern "C" {
#include <libavutil/log.h>
}
#include "tonecore/load/tests/song_load_fuzzing.h"

namespace {

using fuzzsupport::Check;

// Every field, each between marks the tags cannot make ("\n|" and "|\n").
std::string EveryField() {
    std::string text;
    for (const std::string_view name : kSongLinkFieldNames) text += "\n|" + std::string(kSongLinkPrefix) + std::string(name) + "|\n";
    return text;
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Markup in a page made from a template without any: only the links the
// page makes of web and mail addresses.
void CheckNoMarkupButLinks(const std::string& page) {
    for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1))
        Check(page.compare(at, 9, "<a href=\"") == 0 || page.compare(at, 4, "</a>") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::CScratchFolder scratch("song_link_page_fuzz");
    static const std::string input = scratch.File("input");
    static const char* const kNames[] = {"song.mp3", "song.wav", "song.wma"};
    static CPreferences prefs;
    static CSongLinkPage page(prefs);
    static const bool ready = [] {
        av_log_set_level(AV_LOG_QUIET);
        setenv("SONGSMITH_HOME", scratch.Path().c_str(), 1);
        for (const char* name : kNames)
            if (symlink(input.c_str(), scratch.File(name).c_str()) != 0) return false;
        const std::string templates = scratch.File("template");
        std::filesystem::create_directories(templates + "/linkfiles");
        const std::string text = EveryField();
        std::snprintf(prefs.Marovelle_Temp_Dir, sizeof prefs.Marovelle_Temp_Dir, "%s", scratch.File("pages").c_str());
        std::filesystem::create_directories(prefs.Marovelle_Temp_Dir);
        page.SetTemplateFolder(templates);
        return fuzzsupport::CScratchFolder::Write(templates + "/link.htm",
                                                  reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }();
    if (!ready) std::abort();
    songfuzz::LoadWmaDecoderOnce();
    if (!fuzzsupport::CScratchFolder::Write(input, data, size)) return 0;
    for (const char* name : kNames) {
        CSongEntry entry;
        if (entry.LoadFromFile(scratch.File(name).c_str()) == 0) continue;
        // Every page of the run under one name, so the folder stays small.
        RestartSongLinkPageNumbers();
        Check(page.Create(entry));
        CheckNoMarkupButLinks(ReadAll(page.PagePath()));
    }
    return 0;
}
