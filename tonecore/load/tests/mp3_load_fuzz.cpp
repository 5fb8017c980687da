// Fuzz target for MPEG audio songs: the input is an MP3 file, loaded as the
// session loads a track (the summary scan, the decoder's scan over the file
// through its file input, the peaks and the seek map) and played to its end
// through the streaming decoder; then fed, in pieces of changing size, to
// the codec layer's driver for MPEG layer 3 in WAV files, as a WAV song of
// that format is converted.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/codec_layer.h"
#include "platform/wave_format.h"
#include "testsupport/fuzz_scratch.h"
#include "tonecore/load/tests/song_load_fuzzing.h"

namespace {

// The layer 3 extension of a WAV format: id 1, flags 2, block size,
// frames per block 1, codec delay 1393.
struct TLayer3Format {
    WAVEFORMATEX format;
    std::uint8_t extension[12];
};

TLayer3Format Layer3Format(std::uint16_t channels, std::uint32_t rate, std::uint16_t blockSize) {
    TLayer3Format f{};
    f.format = {WAVE_FORMAT_MPEGLAYER3, channels, rate, 16000, 1, 0, sizeof f.extension};
    const std::uint8_t extension[12] = {1, 0, 2, 0, 0, 0, static_cast<std::uint8_t>(blockSize),
                                        static_cast<std::uint8_t>(blockSize >> 8), 1, 0, 0x71, 0x05};
    std::copy(std::begin(extension), std::end(extension), f.extension);
    return f;
}

// The input converted by the codec layer's layer 3 driver; the format's
// channels, rate and block size from the input's first bytes.
void ConvertThroughCodecLayer(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return;
    static const std::uint32_t kRates[] = {8000, 16000, 22050, 32000, 44100, 48000};
    const TLayer3Format source =
        Layer3Format(static_cast<std::uint16_t>(1 + (data[0] & 1)), kRates[data[1] % 6],
                     static_cast<std::uint16_t>(data[2] | data[3] << 8));
    WAVEFORMATEX pcm{};
    if (acmFormatSuggest(&source.format, &pcm, sizeof pcm, 0) != 0) return;
    HACMSTREAM stream = nullptr;
    if (acmStreamOpen(&stream, &source.format, &pcm) != 0) return;
    std::vector<std::uint8_t> out(65536);
    std::size_t at = 0;
    for (int call = 0; at < size && call < 10000; ++call) {
        const std::uint32_t piece = std::min<std::uint32_t>(static_cast<std::uint32_t>(size - at), 1 + data[call % size] * 8);
        TCodecStreamHeader header;
        header.source = data + at;
        header.sourceBytes = piece;
        header.destination = out.data();
        header.destinationBytes = static_cast<std::uint32_t>(out.size());
        if (acmStreamPrepareHeader(stream, &header) != 0) break;
        const MMRESULT converted = acmStreamConvert(stream, &header, 0);
        acmStreamUnprepareHeader(stream, &header);
        if (converted != 0) break;
        if (header.sourceUsed > header.sourceBytes || header.destinationUsed > header.destinationBytes) std::abort();
        // Nothing taken and nothing made: the stream wants a larger piece.
        if (header.sourceUsed == 0 && header.destinationUsed == 0 && piece == size - at) break;
        at += header.sourceUsed;
    }
    acmStreamClose(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::CScratchFolder scratch("mp3_load_fuzz");
    static const std::string song = [] {
        // The peaks and seek-map caches go to the scratch folder too.
        setenv("SONGSMITH_HOME", scratch.Path().c_str(), 1);
        return scratch.File("song.mp3");
    }();
    if (!fuzzsupport::CScratchFolder::Write(song, data, size)) return 0;
    songfuzz::LoadAndPlay(song.c_str());
    ConvertThroughCodecLayer(data, size);
    return 0;
}
