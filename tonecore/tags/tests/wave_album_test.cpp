// The album of a WAV song's INFO list: read from "IPRD" or "IALB", the file's
// own first, and written back under the id the list has ("IPRD" when new),
// never leaving a second album that says something else.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "filekit/mem_obj.h"
#include "filekit/riff.h"
#include "filekit/tests/chunk_builder.h"
#include "tonecore/tags/music_info.h"
#include "tonecore/tags/tests/wave_album_cases.h"
#include "tonecore/tags/wave_info_list.h"

namespace {

using TItems = std::vector<std::pair<std::string, std::string>>;

// The album the engine reads from a WAV form holding the INFO items.
std::string AlbumRead(const std::string& items) {
    using namespace chunk_builder;
    CMemObj* mem = MemStream(Riff("WAVE", {Chunk("fmt ", std::string(16, '\0')), Chunk("LIST", "INFO" + items)}));
    TMusicInfo info;
    {
        CRIFF riff;
        _chunkInfo form;
        EXPECT_EQ(riff.Open(mem, &form), 1);
        EXPECT_TRUE(ReadWaveInfoList(riff, info));
    }
    DeleteRefObject(&mem);
    return info.album;
}

TItems AsItems(const std::vector<TWaveInfoItem>& items) {
    TItems out;
    for (const TWaveInfoItem& item : items) {
        const std::string id(reinterpret_cast<const char*>(&item.id), 4);
        out.emplace_back(id, item.bytes.substr(0, item.bytes.find('\0')));
    }
    return out;
}

// An edit of the fields over a list of the kept items: the items of the list
// it writes.
TItems Edited(const TItems& kept, std::uint32_t fields, const char* album) {
    std::vector<TWaveInfoItem> keptItems;
    for (const auto& [id, text] : kept) keptItems.push_back({MakeFourCC(id[0], id[1], id[2], id[3]), text + '\0'});
    TMusicInfo info;
    info.tagType = TAG_TYPE_WAV_INFO;
    std::strcpy(info.title, "New Title");
    std::strcpy(info.album, album);
    auto* mem = new CMemObj();
    EXPECT_EQ(mem->Create(), 1);
    std::string bytes;
    {
        CRIFF writer;
        EXPECT_EQ(writer.Create(mem, FourCC("WAVE")), 1);
        EXPECT_GT(WriteWaveInfoListEdit(writer, keptItems, fields, info), 0);
        bytes = chunk_builder::Contents(mem);
    }
    DeleteRefObject(&mem);
    // RIFF header, list header, list type.
    EXPECT_EQ(bytes.substr(20, 4), "INFO");
    return AsItems(SplitWaveInfoList(std::string_view(bytes).substr(24)));
}

TEST(WaveAlbum, TheAlbumReadIsTheFilesOwnFirst) {
    for (const wavealbum::TAlbumCase& c : wavealbum::Cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AlbumRead(wavealbum::InfoItems(c)), c.album);
    }
}

TEST(WaveAlbum, AnEditWritesTheAlbumUnderTheIdTheListHas) {
    const std::uint32_t album = kTagFieldAlbum | kTagFieldTitle;
    struct TCase {
        const char* name;
        TItems kept;
        std::uint32_t fields;
        const char* album;
        TItems written;
    };
    const TCase cases[] = {
        {"a new album goes where other programs read it", {{"IART", "Ann"}}, album, "New",
         {{"IART", "Ann"}, {"INAM", "New Title"}, {"IPRD", "New"}}},
        {"IPRD stays IPRD", {{"IPRD", "Old"}, {"IART", "Ann"}}, album, "New",
         {{"IART", "Ann"}, {"INAM", "New Title"}, {"IPRD", "New"}}},
        {"IALB stays IALB", {{"IALB", "Old"}}, album, "New", {{"INAM", "New Title"}, {"IALB", "New"}}},
        {"of two, the first one's id stays and the other goes", {{"IALB", "Old"}, {"INAM", "x"}, {"IPRD", "Older"}},
         album, "New", {{"INAM", "New Title"}, {"IALB", "New"}}},
        {"an emptied album leaves none", {{"IPRD", "Old"}, {"IALB", "Old"}}, album, "", {{"INAM", "New Title"}}},
        {"an edit that names no album keeps both", {{"IPRD", "P"}, {"IALB", "A"}}, kTagFieldTitle, "Ignored",
         {{"IPRD", "P"}, {"IALB", "A"}, {"INAM", "New Title"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Edited(c.kept, c.fields, c.album), c.written);
    }
}

}  // namespace
