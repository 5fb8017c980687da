// Song files whose tags an edit must not rewrite, built by hand: a file is
// left byte for byte as it was when its ID3 v2 tag cannot be written back
// whole (a frame TagLib stops at or would drop, an encrypted or grouped
// frame, an extended header TagLib misreads); WAV sizes read against the
// bytes present; and the INFO items an edit of a WAV file's album, title and
// year writes.
#include "songsmith/library/song_tag_rewrite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "songsmith/library/asf_tag_header.h"
#include "songsmith/library/song_tag_edit.h"
#include "songsmith/library/wave_info_edit.h"
#include "testsupport/temp_dir.h"
#include "tonecore/tags/tests/wave_album_cases.h"

namespace {

std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string SyncSafe(std::uint32_t value) {
    return {static_cast<char>((value >> 21) & 0x7F), static_cast<char>((value >> 14) & 0x7F),
            static_cast<char>((value >> 7) & 0x7F), static_cast<char>(value & 0x7F)};
}

std::string Le32(std::uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// One frame of a v2.3 or v2.4 tag.
std::string Frame(int version, const std::string& id, const std::string& data, std::uint16_t flags = 0) {
    const std::string size = version == 4 ? SyncSafe(static_cast<std::uint32_t>(data.size()))
                                          : BigEndian(static_cast<std::uint32_t>(data.size()));
    return id + size + static_cast<char>(flags >> 8) + static_cast<char>(flags & 0xFF) + data;
}

std::string Text(const std::string& text) { return std::string(1, '\0') + text; }

// A tag of the frames with padding.
std::string Id3Tag(int version, const std::string& frames, std::uint8_t flags = 0) {
    const std::string body = frames + std::string(64, '\0');
    return "ID3" + std::string(1, static_cast<char>(version)) + std::string(1, '\0') +
           std::string(1, static_cast<char>(flags)) + SyncSafe(static_cast<std::uint32_t>(body.size())) + body;
}

// Three silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz: 417 bytes
// each).
std::string Audio() {
    std::string frames;
    for (int i = 0; i < 3; ++i) frames += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
    return frames;
}

std::string Mp3(int version, const std::string& frames, std::uint8_t flags = 0) {
    return Id3Tag(version, frames, flags) + Audio();
}

TSongTagEdit TitleEdit() {
    TSongTagEdit edit;
    edit.title = "New title";
    return edit;
}

class SongTagRewriteTest : public ::testing::Test {
protected:
    // Writes bytes as a song, edits its title; whether the edit wrote, and
    // whether the file is still bytes.
    std::pair<bool, bool> EditTitle(const std::string& bytes) {
        const std::string path = folder_.File("song");
        testsupport::WriteWholeFile(path, bytes);
        const bool written = RewriteSongTag(path.c_str(), TitleEdit());
        return {written, testsupport::ReadWholeFile(path) == bytes};
    }
    testsupport::TempDir folder_;
};

TEST_F(SongTagRewriteTest, AnId3TagThatCannotBeWrittenBackWholeIsLeftAsItIs) {
    const std::string title3 = Frame(3, "TIT2", Text("Old"));
    const std::string title4 = Frame(4, "TIT2", Text("Old"));
    const std::string after3 = Frame(3, "TXXX", Text("mood") + std::string(1, '\0') + "calm");
    const std::string after4 = Frame(4, "TXXX", Text("mood") + std::string(1, '\0') + "calm");
    const struct {
        const char* name;
        std::string file;
        bool written;
    } cases[] = {
        {"a v2.3 tag TagLib reads whole", Mp3(3, title3 + after3), true},
        {"a v2.4 tag TagLib reads whole", Mp3(4, title4 + after4), true},
        // TagLib reads the v2.3 extended header's size as if it counted
        // itself: a header of a padding size and a CRC is dropped first.
        {"a v2.3 extended header", Mp3(3, BigEndian(6) + std::string(6, '\0') + title3 + after3, 0x40), true},
        {"a v2.3 extended header with a CRC",
         Mp3(3, BigEndian(10) + std::string("\x80\0\0\0\0\0\x12\x34\x56\x78", 10) + title3 + after3, 0x40), true},
        {"a v2.3 extended header of a size the standard has not",
         Mp3(3, BigEndian(8) + std::string(8, '\0') + title3 + after3, 0x40), false},
        // TagLib stops at a frame without data: the frames after it would
        // be lost.
        {"an empty frame before others", Mp3(3, title3 + Frame(3, "TPE1", "") + after3), false},
        {"an encrypted v2.4 frame", Mp3(4, title4 + Frame(4, "PRIV", std::string(8, 'x'), 0x0004) + after4), false},
        {"a grouped v2.3 frame", Mp3(3, title3 + Frame(3, "PRIV", std::string(8, 'x'), 0x0020) + after3), false},
        {"a frame to drop on any change", Mp3(3, title3 + Frame(3, "TPE1", Text("A"), 0x8000) + after3), false},
        // TagLib drops a v2.4 frame from a v2.3 tag it writes.
        {"a v2.3 tag holding RVA2", Mp3(3, title3 + Frame(3, "RVA2", std::string("t\0\x01\x00\x00\x00", 6)) + after3),
         false},
        // TagLib takes the second tag for padding of the first.
        {"a second tag behind the first", Id3Tag(3, title3) + Id3Tag(3, after3) + Audio(), false},
        // TagLib takes a header it cannot parse for an empty v2.4 tag of ten
        // bytes: a new tag would go in front of the old frames.
        {"a header size byte with its top bit set",
         "ID3" + std::string("\3\0\0\0\0\x01\x90", 7) + title3 + after3 + std::string(64, '\0') + Audio(), false},
        {"a v2.5 header", "ID3\5" + Id3Tag(3, title3 + after3).substr(4) + Audio(), false},
        // A date v2.4 moved into TDRC beside the v2.3 year would be there twice.
        {"a v2.3 tag holding TDRC and TYER",
         Mp3(3, title3 + Frame(3, "TDRC", Text("2002-05-17")) + Frame(3, "TYER", Text("2002")) + after3), false},
    };
    for (const auto& c : cases) {
        const auto [written, unchanged] = EditTitle(c.file);
        EXPECT_EQ(written, c.written) << c.name;
        EXPECT_EQ(unchanged, !c.written) << c.name;
    }
}

// Sizes are read against the bytes present, as the import reads them: a
// form or last chunk stating more than the file holds (a WAV streamed to a
// pipe states 0xFFFFFFFF) ends with the file and takes the edit, the copy
// stating what it holds; what lies inside a chunk is still held to the
// chunk.
TEST_F(SongTagRewriteTest, AWaveChunkIsReadToTheBytesPresent) {
    const std::string format =
        Le32(0x00020001) + Le32(44100) + Le32(44100 * 4) + Le32(0x00100004);  // PCM, 2 channels, 16 bits
    const std::string fmt = "fmt " + Le32(16) + format;
    std::string pcm(400, '\0');
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<char>(i * 7 + 1);
    const auto wave = [](const std::string& chunks) { return "RIFF" + Le32(4 + chunks.size()) + "WAVE" + chunks; };
    const std::string title = "INAM" + Le32(4) + std::string("Old\0", 4);
    // An ID3 tag stating 20 bytes more than it holds.
    std::string overlongTag = Id3Tag(3, Frame(3, "TIT2", Text("Old")));
    overlongTag[9] = static_cast<char>(overlongTag[9] + 20);
    const struct {
        const char* name;
        std::string file;
        bool written;
    } cases[] = {
        {"a whole file", wave(fmt + "data" + Le32(400) + pcm), true},
        {"streamed: form and audio stating 0xFFFFFFFF",
         "RIFF" + Le32(0xFFFFFFFFu) + "WAVE" + fmt + "data" + Le32(0xFFFFFFFFu) + pcm, true},
        {"audio stating 4 GiB", wave(fmt + "data" + Le32(0xFFFFFFF0u) + pcm), true},
        {"a form stating more than the file", "RIFF" + Le32(0xFFFFFFF0u) + "WAVE" + fmt + "data" + Le32(400) + pcm,
         true},
        {"an INFO list stating 4 GiB", wave(fmt + "data" + Le32(400) + pcm + "LIST" + Le32(0xFFFFFFF0u) + "INFO" + title),
         true},
        {"an INFO item stating more than its list",
         wave(fmt + "data" + Le32(400) + pcm + "LIST" + Le32(16) + "INFO" + "INAM" + Le32(0x10000) + "Old\0"), false},
        {"an id3 chunk whose tag states more than the chunk",
         wave(fmt + "data" + Le32(400) + pcm + "id3 " + Le32(static_cast<std::uint32_t>(overlongTag.size())) +
              overlongTag),
         false},
    };
    for (const auto& c : cases) {
        const auto [written, unchanged] = EditTitle(c.file);
        EXPECT_EQ(written, c.written) << c.name;
        EXPECT_EQ(unchanged, !c.written) << c.name;
        if (!written) continue;
        // The copy: a form of its own length, the audio as it was under the
        // size it holds, then the list with the new title.
        const std::string after = testsupport::ReadWholeFile(folder_.File("song"));
        const std::string expected = "WAVE" + fmt + "data" + Le32(400) + pcm + "LIST" + Le32(4 + 8 + 10) + "INFO" +
                                     "INAM" + Le32(10) + std::string("New title\0", 10);
        EXPECT_EQ(after, "RIFF" + Le32(static_cast<std::uint32_t>(expected.size())) + expected) << c.name;
    }
}

// A WMA header whose attribute list states more entries than the bytes
// after its count could hold is not handed to TagLib (which would read every
// stated entry past the end): the edit is refused and the file left as it
// was. A list whose entries are all there passes.
TEST_F(SongTagRewriteTest, AWmaAttributeCountPastItsBytesIsRefusedBeforeReading) {
    const auto le = [](std::uint64_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    };
    const std::string headerGuid(reinterpret_cast<const char*>(kAsfHeaderGuid.data()), kAsfHeaderGuid.size());
    const std::string extendedGuid("\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50", 16);
    const std::string metadataGuid("\xEA\xCB\xF8\xC5\xAF\x5B\x77\x48\x84\x67\xAA\x8C\x44\xFA\x4C\xCA", 16);
    const auto header = [&](const std::string& objects, int count) {
        return headerGuid + le(30 + objects.size(), 8) + le(static_cast<std::uint64_t>(count), 4) + "\x01\x02" + objects;
    };
    const auto list = [&](const std::string& guid, std::uint16_t count, const std::string& entries) {
        return guid + le(26 + entries.size(), 8) + le(count, 2) + entries;
    };
    // One extended entry: name "A" (UTF-16 with its end), type 0, value "B".
    const std::string entry = le(4, 2) + std::string("A\0\0\0", 4) + le(0, 2) + le(4, 2) + std::string("B\0\0\0", 4);
    const struct {
        const char* name;
        std::string file;
        bool fits;
    } cases[] = {
        // 56 bytes stating 65,535 entries.
        {"65,535 stated, none there", header(list(extendedGuid, 65535, ""), 1), false},
        {"three stated, one of 14 bytes there", header(list(extendedGuid, 3, entry), 1), false},
        {"metadata: one stated, 11 bytes there", header(list(metadataGuid, 1, std::string(11, '\0')), 1), false},
        {"a list cut off before its count", header(extendedGuid + le(100, 8) + "\x01", 1), false},
        {"one stated, one there", header(list(extendedGuid, 1, entry), 1), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsfAttributeCountsFit(c.file), c.fits) << c.name;
        if (c.fits) continue;
        const auto [written, unchanged] = EditTitle(c.file);
        EXPECT_FALSE(written) << c.name;
        EXPECT_TRUE(unchanged) << c.name;
    }
}

// The album is "IPRD" or "IALB" as the list has it (the first one when it
// has both, the other taken out so they never disagree; "IPRD" when it has
// neither); read, the first that says something counts. Items an edit does
// not name keep their bytes and places.
TEST(WaveInfoEdit, TheAlbumGoesWhereTheListHasItAndOtherItemsStay) {
    const auto item = [](const std::string& id, const std::string& bytes) {
        return id + Le32(static_cast<std::uint32_t>(bytes.size())) + bytes + std::string(bytes.size() & 1, '\0');
    };
    const std::string cd = item("IMCD", std::string("\x05\0\0\0\x01\x02\x03\x04\x05", 9));
    const std::string software = item("ISFT", std::string("Caf\xE9\0", 5));
    const struct {
        const char* name;
        std::string items;
        std::string previous;
        std::string after;
    } cases[] = {
        {"IPRD alone", cd + item("IPRD", std::string("Old\0", 4)) + software, "Old",
         cd + item("IPRD", std::string("New album\0", 10)) + software},
        {"IALB alone", item("IALB", std::string("Old\0", 4)) + cd, "Old",
         item("IALB", std::string("New album\0", 10)) + cd},
        {"both, IALB first", item("IALB", std::string("First\0", 6)) + item("IPRD", std::string("Second\0", 7)),
         "First", item("IALB", std::string("New album\0", 10))},
        {"neither", cd + software, "", cd + software + item("IPRD", std::string("New album\0", 10))},
    };
    for (const auto& c : cases) {
        TSongTagEdit edit;
        edit.album = "New album";
        TSongTagEdit previous;
        const std::optional<std::string> edited = EditWaveInfoItems(c.items, edit, &previous);
        ASSERT_TRUE(edited) << c.name;
        EXPECT_EQ(*edited, c.after) << c.name;
        EXPECT_EQ(previous.album, c.previous) << c.name;
    }
    // An empty album takes both out; a year keeps the date's month and day;
    // a Windows-1252 text reads back as UTF-8.
    TSongTagEdit edit;
    edit.album = "";
    edit.year = "2003";
    edit.comment = "note";
    TSongTagEdit previous;
    const std::string items = item("IALB", std::string("A\0", 2)) + item("ICRD", std::string("2002-05-17\0", 11)) +
                              item("IPRD", std::string("A\0", 2)) + item("ICMT", std::string("Caf\xE9\0", 5));
    EXPECT_EQ(EditWaveInfoItems(items, edit, &previous),
              item("ICRD", std::string("2003-05-17\0", 11)) + item("ICMT", std::string("note\0", 5)));
    EXPECT_EQ(previous.year, "2002-05-17");
    EXPECT_EQ(previous.comment, "Caf\xC3\xA9");
}

// The album an edit reports as held (what an undo writes back) is the one
// the engine and the import read from the same list.
TEST(WaveInfoEdit, TheAlbumHeldIsTheOneEveryReaderTakes) {
    for (const wavealbum::TAlbumCase& c : wavealbum::Cases()) {
        SCOPED_TRACE(c.name);
        TSongTagEdit edit;
        edit.album = "New";
        TSongTagEdit previous;
        ASSERT_TRUE(EditWaveInfoItems(wavealbum::InfoItems(c), edit, &previous));
        EXPECT_EQ(previous.album, c.album);
    }
}

}  // namespace
