/*
 * Fills a playlist entry's record by loading its song as a PCM sound with a 10 ms buffer and 20 ms
 * peaks. The tag record is copied over the entry with the entry's path kept, then length, file
 * size, format text, actual format and a CD-quality flag are added. A title still missing after
 * that comes from the file name.
 */
#include "tonecore/playlists/playlist_song.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string_view>

#include "filekit/file_obj.h"
#include "filekit/path_helpers.h"
#include "tonecore/load/acm_object.h"
#include "tonecore/tags/music_info.h"
#include "tonecore/sound/pcm_sound.h"
#include "utilities/text_copy.h"

namespace {

// How a playlist loads its songs: a small buffer (10 ms), no seek map or
// peaks asked for, 20 ms a peak.
constexpr std::int32_t kBufferMs = 10;
constexpr std::int32_t kMsPerPeak = 20;

// Only 44.1 kHz, 16-bit, two-channel audio counts as CD quality; a null format does not.
bool IsCdQuality(const WAVEFORMATEX* format) {
    return format != nullptr && format->nSamplesPerSec == 44100 && format->wBitsPerSample == 16 &&
           format->nChannels == 2;
}

}  // namespace

void TitleFromFileName(TONECORE_CMusicInfo& record) {
    char name[PATH_MAX];
    // When no file name can be taken from the path, the whole path stands in for it.
    if (ExtractFileName(record.path, name) == 0) std::strcpy(name, record.path);
    std::size_t length = std::strlen(name);
    // For example "song.mp3" (8 characters) keeps "song", while "a.mp" (4 characters) stays whole.
    if (length > 4) length -= 4;
    textcopy::CopyTextCut(std::string_view(name, length), record.title, sizeof record.title);
}

bool FillRecordFromSong(CFileObj& file, TONECORE_CMusicInfo& record, TMusicInfo* wholeTags) {
    CPCMSound* sound = new (std::nothrow) CPCMSound;
    if (sound == nullptr) return false;
    CAudioAtom* atom = sound;
    // A result of 0 means the song did not load; the atom is deleted and the record is left as it
    // was.
    if (sound->InitialLoad(&file, kBufferMs, 0, 0, 0, 0, kMsPerPeak, nullptr, nullptr) == 0) {
        DeleteAtom(&atom);
        return false;
    }
    // Assigning the tag record replaces every field, path included, so the path is saved first and
    // then put back.
    if (const TMusicInfo* tags = sound->GetMusicInfo()) {
        char path[sizeof record.path];
        std::memcpy(path, record.path, sizeof path);
        record = *tags;
        std::memcpy(record.path, path, sizeof path);
        if (wholeTags != nullptr) *wholeTags = *tags;
    }
    record.lengthMs = sound->Length(0);
    // The file size is clamped to INT32_MAX so that a file larger than 2 GiB cannot wrap to a
    // negative value.
    record.pathWords[0] = static_cast<std::int32_t>(std::min<std::int64_t>(file.Size(), INT32_MAX));
    sound->GetSrcFormatString(record.formatText, static_cast<std::int32_t>(sizeof record.formatText));
    if (const WAVEFORMATEX* actual = sound->ActualFormat()) record.waveFormat = *actual;
    record.flags[0] = IsCdQuality(sound->Format());
    // The loaded format decides first; when the sound decodes through an ACM object, what its
    // first frame decodes to overrides it.
    if (ACMObject* decoder = sound->GetACMObj()) record.flags[0] = decoder->FirstFrameDecodesToCDQuality() != 0;
    if (record.title[0] == '\0') TitleFromFileName(record);
    DeleteAtom(&atom);
    return true;
}
