// Fuzz target for the ID3 v2 tag read from a song file, as the engine's load
// and the library import read it: the input is the file. The size in the
// tag's header, the read of the tag into the frame area (as it stands, and
// grown to a size taken from the input's last bytes) with its seeks past the
// header, and the frame walk over what was read. A tag read whole reads the
// same texts however large its area.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "filekit/file_obj.h"
#include "testsupport/fuzz_scratch.h"
#include "tonecore/tags/id3_tag.h"
#include "tonecore/tags/id3v2_frames.h"
#include "tonecore/tags/music_info.h"

namespace {

// An area size the file's own bytes suggest: up to 1 MiB.
std::uint32_t GrownSize(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    return (static_cast<std::uint32_t>(data[size - 1]) << 12 | static_cast<std::uint32_t>(data[size - 2]) << 4) &
           0xFFFFF;
}

bool SameTexts(const TMusicInfo& a, const TMusicInfo& b) {
    return std::strcmp(a.title, b.title) == 0 && std::strcmp(a.artist, b.artist) == 0 &&
           std::strcmp(a.album, b.album) == 0 && std::strcmp(a.comment, b.comment) == 0 && a.year == b.year &&
           a.trackNumber == b.trackNumber && a.trackCount == b.trackCount;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::CScratchFolder scratch("id3_file_fuzz");
    static const std::string song = scratch.File("song.mp3");
    if (!fuzzsupport::CScratchFolder::Write(song, data, size)) return 0;
    auto* file = new CFileObj();
    if (file->Open(song.c_str(), 0, 0) == 1) {
        CId3TagV2 sized;
        sized.ReadSize(file);
        CId3TagV2 tag;
        const bool whole = tag.Read(file, 0);
        TMusicInfo info;
        const bool walked = tag.GetMusicInfo(&info);
        for (int index = 0; index < kId3UnderstoodFrames; ++index) {
            TMusicInfo one;
            tag.GetFrame(index, &one);
        }
        std::uint32_t offset = 0;
        std::uint32_t frameSize = 0;
        if (tag.FindFrame("TIT2", &offset, &frameSize) && offset + 10 + frameSize > tag.DataSize()) std::abort();

        // The same tag read into an area grown first.
        file->Seek(0, 0);
        CId3TagV2 grown;
        TMusicInfo again;
        if (grown.Read(file, GrownSize(data, size)) && whole && walked &&
            (!grown.GetMusicInfo(&again) || !SameTexts(info, again)))
            std::abort();
    }
    DeleteRefObject(&file);
    return 0;
}
