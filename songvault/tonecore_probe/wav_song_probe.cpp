// WAV files: the format and data chunks for rate and length, the LIST
// "INFO" chunk for the texts, read as the engine reads them when it loads
// the song, so that the library and the session show the same tags.
#include <algorithm>
#include <cstdint>

#include "filekit/file_obj.h"
#include "filekit/riff.h"
#include "filekit/riff_format.h"
#include "songvault/tonecore_probe/probe_readers.h"
#include "tonecore/tags/music_info.h"
#include "tonecore/tags/wave_info_list.h"

namespace tonecoreprobe {

bool ProbeWav(CFileObj& file, TSongProbeResult& result) {
    CRIFF riff;
    _chunkInfo form;
    if (riff.Open(&file, &form) == 0 || form.type != FourCC("WAVE")) return false;
    // WAVEFORMAT: tag, channels, samples per second, bytes per second, block
    // alignment (the RIFF WAVE "fmt " chunk).
    unsigned char format[16] = {};
    bool haveFormat = false;
    std::int64_t dataBytes = -1;
    _subChunk sub;
    do {
        riff.GetCurrentChunkInfo(nullptr, &sub);
        if (sub.id == FourCC("fmt ")) {
            haveFormat = riff.ReadCurrentSubChunk(format, sizeof format) == sizeof format;
        } else if (sub.id == RIFF_ID_DATA) {
            // The data may be cut short: count what the file holds. Seeking
            // to the current chunk leaves the stream at its data.
            if (riff.SeekToChunk(RIFF_ID_DATA, 0, 1) == 0) return false;
            dataBytes = std::clamp<std::int64_t>(file.Size() - file.Tell(), 0, sub.size);
        }
    } while (riff.SeekToNextChunk() != 0);
    if (!haveFormat || dataBytes < 0) return false;
    TMusicInfo tags;
    if (ReadWaveInfoList(riff, tags)) {
        TakeTags(tags, result);
        // A list of no texts the probe knows is still a tag the song has.
        result.tagType = TAG_TYPE_WAV_INFO;
    }
    // No channels, no rate or no block: nothing can be played from it, and
    // a song of no length is no song.
    const auto channels = static_cast<std::uint16_t>(format[2] | format[3] << 8);
    const auto blockAlign = static_cast<std::uint16_t>(format[12] | format[13] << 8);
    const std::uint32_t rate = LoadLe32(format + 4);
    if (channels == 0 || rate == 0 || blockAlign == 0) return false;
    const std::uint32_t bytesPerSecond = LoadLe32(format + 8);
    result.sampleRateHz = Saturated(rate);
    result.bitRateKbps = Saturated(std::int64_t{bytesPerSecond} * 8 / 1000);
    result.lengthMs = bytesPerSecond > 0 ? Saturated(dataBytes * 1000 / bytesPerSecond) : 0;
    return true;
}

}  // namespace tonecoreprobe
