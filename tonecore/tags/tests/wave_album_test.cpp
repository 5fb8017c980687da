// The album of a WAV song's INFO list: read from "IPRD" or "IALB", the file's
// own first (the library's edit, which writes it back, has its own tests).
#include <gtest/gtest.h>

#include <string>

#include "filekit/mem_obj.h"
#include "filekit/riff.h"
#include "filekit/tests/chunk_builder.h"
#include "tonecore/tags/music_info.h"
#include "tonecore/tags/tests/wave_album_cases.h"
#include "tonecore/tags/wave_info_list.h"

namespace {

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

TEST(WaveAlbum, TheAlbumReadIsTheFilesOwnFirst) {
    for (const wavealbum::TAlbumCase& c : wavealbum::Cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AlbumRead(wavealbum::InfoItems(c)), c.album);
    }
}

}  // namespace
