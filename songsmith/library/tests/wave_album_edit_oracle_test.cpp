// A WAV song's album edited and undone by the library, read back by ffprobe:
// FFmpeg shows "IPRD" as the album and "IALB" under its own id, so both are
// seen. The album goes under the id the list has ("IPRD" when it has none),
// the other one is gone, and the value the undo writes back is the album
// every other reader took from the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "songsmith/library/song_tag_edit.h"
#include "songsmith/library/song_tag_rewrite.h"
#include "testsupport/command_output.h"
#include "testsupport/temp_dir.h"
#include "tonecore/tags/tests/wave_album_cases.h"

namespace {

using TTags = std::map<std::string, std::string>;

std::string Chunk(const std::string& id, const std::string& data) {
    return id + wavealbum::Le32(static_cast<std::uint32_t>(data.size())) + data + std::string(data.size() & 1, '\0');
}

// A second of 16-bit stereo silence at 8 kHz with the INFO items.
std::string WaveWith(const wavealbum::TAlbumCase& c) {
    const std::string format = wavealbum::Le32(0x00020001) + wavealbum::Le32(8000) + wavealbum::Le32(32000) +
                               wavealbum::Le32(0x00100004);
    const std::string form = "WAVE" + Chunk("fmt ", format) + Chunk("data", std::string(32000, '\0')) +
                             Chunk("LIST", "INFO" + wavealbum::InfoItems(c));
    return "RIFF" + wavealbum::Le32(static_cast<std::uint32_t>(form.size())) + form;
}

// The file's tags as ffprobe shows them.
TTags Probed(const std::string& path) {
    std::istringstream lines(testsupport::CommandOutput(
        "ffprobe -v quiet -show_entries format_tags -of default=noprint_wrappers=1 '" + path + "'"));
    TTags tags;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (line.rfind("TAG:", 0) == 0 && equals != std::string::npos)
            tags[line.substr(4, equals - 4)] = line.substr(equals + 1);
    }
    return tags;
}

TEST(WaveAlbumEditOracle, TheAlbumStaysUnderTheFilesOwnIdAndTheUndoWritesWhatOthersRead) {
    if (testsupport::CommandOutput("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
    const struct {
        wavealbum::TAlbumCase file;
        TTags edited;  // ffprobe's tags after the edit ("album" is IPRD)
    } cases[] = {
        {{"IPRD only", {{"INAM", "Song"}, {"IPRD", "Product"}}, "Product"}, {{"title", "Song"}, {"album", "New"}}},
        {{"IALB only", {{"IALB", "Album"}, {"INAM", "Song"}}, "Album"}, {{"title", "Song"}, {"IALB", "New"}}},
        {{"both, IALB first", {{"IALB", "Album"}, {"INAM", "Song"}, {"IPRD", "Product"}}, "Album"},
         {{"title", "Song"}, {"IALB", "New"}}},
        {{"both, IPRD first", {{"IPRD", "Product"}, {"IALB", "Album"}}, "Product"}, {{"album", "New"}}},
        {{"both, the first one empty", {{"IPRD", ""}, {"IALB", "Album"}}, "Album"}, {{"album", "New"}}},
        {{"neither", {{"INAM", "Song"}}, ""}, {{"title", "Song"}, {"album", "New"}}},
    };
    testsupport::TempDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.name);
        const std::string path = folder.File("song.wav");
        testsupport::WriteWholeFile(path, WaveWith(c.file));
        TSongTagEdit edit;
        edit.album = "New";
        TSongTagEdit previous;
        ASSERT_TRUE(RewriteSongTag(path.c_str(), edit, &previous));
        EXPECT_EQ(Probed(path), c.edited);
        EXPECT_EQ(previous.album, c.file.album);

        // The undo puts the album others read back under the same id.
        ASSERT_TRUE(RewriteSongTag(path.c_str(), previous));
        TTags undone = c.edited;
        const std::string id = undone.count("album") != 0 ? "album" : "IALB";
        undone.erase(id);
        if (*c.file.album != '\0') undone[id] = c.file.album;
        EXPECT_EQ(Probed(path), undone);
    }
}

}  // namespace
