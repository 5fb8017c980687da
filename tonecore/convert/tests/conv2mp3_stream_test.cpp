// The MP3 converter's stream: what reaches the encoder library (through a
// stand-in that hands every value back as it came), the configuration
// records of both kinds, chunking, the end of the stream and failures.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/last_error.h"
#include "testsupport/temp_dir.h"
#include "tonecore/convert/blade_conv2mp3.h"
#include "tonecore/convert/conv2file_format.h"
#include "tonecore/engine/conversion_errors.h"
#include "tonecore/convert/converter_factory.h"
#include "tonecore/convert/lame_conv2mp3.h"
#include "tonecore/pcm/tests/pcm_test_formats.h"

namespace {

using pcmtest::Bytes16;
using pcmtest::Pcm;
using pcmtest::Samples16;

// Loaded once, on the first call, through a function-local static; RTLD_NOW binds every symbol at
// load. A failed load stays null for the whole run, and SetUp reports it with dlerror.
void* IdentityModule() {
    static void* module = dlopen(TRACKPRESS_IDENTITY_ENCODER_MODULE, RTLD_NOW);
    return module;
}

// Looks up an exported function of the identity module and casts it to T. T must be that
// function's exact signature. The result is called without a null check, so every name used here
// must exist in the module.
template <typename T>
T Query(const char* name) {
    return reinterpret_cast<T>(dlsym(IdentityModule(), name));
}

// Value-initialized so that any byte the module leaves untouched reads as zero. The module copies
// in the last configuration record it was handed, and the tests read it through the lame or mp3
// view or as raw bytes.
TEncoderConfig LastConfig() {
    TEncoderConfig config{};
    Query<void (*)(TEncoderConfig*)>("IdentityLastConfig")(&config);
    return config;
}

// A converter of an encoder kind whose library is the stand-in.
template <typename Base>
class CIdentityConverter : public Base {
public:
    // Overriding this makes the converter take its encoder functions from the identity module, so
    // what the tests read back is what the converter passed.
    void* EncoderModule() override { return IdentityModule(); }
};

// An MP3 target at the CD preset's settings, with the mode given.
CConv2FileFormat Target(std::int32_t mode) {
    CConv2FileFormat target(WAVE_FORMAT_MPEGLAYER3);
    target.usePreset = 0;
    target.mode = mode;
    // Mode 3 is the only mode given one channel here. Block alignment and byte rate are
    // recalculated after the channel count is set, so they follow it.
    target.nChannels = mode == 3 ? 1 : 2;
    target.CalcBlockAlignNAvgBytesPerSec();
    return target;
}

constexpr std::size_t kFileMarkerBytes = 4;  // the stand-in's "END!"

class Conv2MP3Stream : public ::testing::Test {
protected:
    void SetUp() override {
        // The module stays loaded across tests, so it is reset at the start of each one.
        ASSERT_NE(IdentityModule(), nullptr) << dlerror();
        Query<void (*)()>("IdentityReset")();
        path_ = dir_.File("out.mp3");
    }

    // Converts pcm in blocks of the given sizes (the last takes the rest);
    // the 16-bit values the encoder was given, in order.
    std::vector<int> Convert(CConv2FileFormat target, const WAVEFORMATEX& source,
                             const std::vector<std::uint8_t>& pcm, std::vector<std::size_t> blocks) {
        // Created with new and released with DeleteRefObject rather than delete.
        auto* conv = new CIdentityConverter<CLameConv2MP3>();
        EXPECT_EQ(conv->Create(path_.c_str(), &target, &source), 1);
        std::size_t at = 0;
        for (std::size_t i = 0; at < pcm.size(); ++i) {
            // Each listed size is clipped to what is left, and past the list one call takes the
            // rest, so an empty list sends the whole stream at once. For 177600 bytes split {4612,
            // 8}, the calls take 4612, 8 and then 172980 bytes.
            const std::size_t n = i < blocks.size() ? std::min(blocks[i], pcm.size() - at) : pcm.size() - at;
            std::int64_t accepted = -1;
            EXPECT_GE(conv->WriteStreamData(pcm.data() + at, static_cast<std::int64_t>(n), &accepted), 0);
            EXPECT_EQ(accepted, static_cast<std::int64_t>(n)) << "every byte handed over is taken";
            at += n;
        }
        EXPECT_EQ(conv->EndWriteStream(), 0);
        int done = 0;
        EXPECT_GE(conv->FinalData(path_.c_str(), "test", &done, nullptr), 0);
        EXPECT_EQ(done, 1);
        conv->Close();
        DeleteRefObject(&conv);
        const std::string file = testsupport::ReadWholeFile(path_);
        EXPECT_GE(file.size(), kFileMarkerBytes);
        // The identity module ends its file with this marker; what precedes it is read back as the
        // 16-bit values the encoder was given.
        EXPECT_EQ(file.substr(file.size() - kFileMarkerBytes), "END!");
        const std::vector<std::uint8_t> bytes(file.begin(), file.end() - kFileMarkerBytes);
        return Samples16(bytes, bytes.size() / 2);
    }

    testsupport::TempDir dir_;
    std::string path_;
};

std::vector<int> Ramp(std::size_t count) {
    std::vector<int> values(count);
    // Values run from -30000 up to 29999 and then start again, always within 16 bits. Neighbours
    // differ by one except at the wrap, so a value dropped, doubled or moved changes the
    // comparison.
    for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<int>(i % 60000) - 30000;
    return values;
}

TEST_F(Conv2MP3Stream, EveryValueReachesTheEncoderWhateverTheBlocks) {
    // 1.3 chunks, whole buffers, odd blocks: the encoder sees the stream in
    // order, and the part short of a whole chunk at the end is not lost.
    const std::vector<int> values = Ramp(2 * 44100 + 2 * 300);
    // The empty split sends everything at once. 4612 bytes is one 1152-frame stereo chunk (4608
    // bytes) and one frame more. 179712 is the desired buffer size, larger than the 177600-byte
    // stream. The last split mixes single 4-byte frames with large blocks. The trace shows each
    // list's length: 0, 2, 1 and 5.
    const std::vector<std::vector<std::size_t>> splits = {
        {}, {4 * 1152 + 4, 8}, {179712}, {4, 4, 4, 9212, 100000}};
    for (const auto& blocks : splits) {
        SCOPED_TRACE(blocks.size());
        EXPECT_EQ(Convert(Target(0), Pcm(44100, 2, 16), Bytes16(values), blocks), values);
    }
}

TEST_F(Conv2MP3Stream, ChannelsAreMixedOrDoubledForTheTargetMode) {
    struct TCase {
        const char* name;
        std::int32_t mode;
        std::uint16_t channels;
        std::vector<int> in;
        std::vector<int> out;
    };
    // Mono output is the two sides' average with the fraction dropped toward zero: (30000 + 10000)
    // / 2 = 20000, (32767 - 32768) / 2 = -0.5 gives 0, and (5 + 6) / 2 = 5.5 gives 5. Mode 0
    // doubles each mono value into both channels.
    const TCase cases[] = {
        // The average of the two sides; a sum would clip loud music.
        {"stereo to mono", 3, 2, {30000, 10000, -32768, -32768, 32767, -32768, 5, 6}, {20000, -32768, 0, 5}},
        {"mono to mono", 3, 1, {1, -2, 3}, {1, -2, 3}},
        {"mono to stereo", 0, 1, {1, -2}, {1, 1, -2, -2}},
        {"stereo to joint stereo", 1, 2, {1, -2, 3, -4}, {1, -2, 3, -4}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Convert(Target(c.mode), Pcm(44100, c.channels, 16), Bytes16(c.in), {}), c.out);
    }
}

TEST_F(Conv2MP3Stream, EightBitSourcesAreWidened) {
    // Unsigned 8-bit values become signed 16-bit as (v - 128) x 256: 128 gives 0, 0 gives -32768,
    // 255 gives 32512 and 129 gives 256.
    const std::vector<std::uint8_t> pcm = {128, 0, 255, 129};
    EXPECT_EQ(Convert(Target(0), Pcm(44100, 2, 8), pcm, {}), (std::vector<int>{0, -32768, 32512, 256}));
}

TEST_F(Conv2MP3Stream, TheBufferSizeIsHalfASecondInWholeChunks) {
    auto* conv = new CIdentityConverter<CLameConv2MP3>();
    // Before Create the converter reports -1.
    EXPECT_EQ(conv->GetDesiredBufferSize(), -1);
    CConv2FileFormat target = Target(0);
    const WAVEFORMATEX source = Pcm(44100, 2, 16);
    ASSERT_EQ(conv->Create(path_.c_str(), &target, &source), 1);
    // (176400 / 2 / 2304 + 1) x 2304 values of two bytes.
    EXPECT_EQ(conv->GetDesiredBufferSize(), 179712);
    // A block of exactly that size is encoded whole: no value waits.
    const std::vector<std::uint8_t> block(179712, 1);
    std::int64_t accepted = 0;
    // The return value and accepted both count the source bytes taken: the whole block.
    EXPECT_EQ(conv->WriteStreamData(block.data(), 179712, &accepted), 179712);
    EXPECT_EQ(accepted, 179712);
    DeleteRefObject(&conv);
    EXPECT_EQ(Query<int (*)()>("IdentityOpenStreams")(), 0) << "the destructor closes an open stream";
}

TEST_F(Conv2MP3Stream, TheRecordsCarryTheTargetsSettings) {
    // The source rate differs from the target's 44100, so the record shows which side each rate
    // field comes from. cbr, vbr and abr build on one another, each adding settings to the one
    // before.
    const WAVEFORMATEX source = Pcm(48000, 2, 16);
    CConv2FileFormat cbr = Target(1);
    cbr.nSamplesPerSec = 44100;
    cbr.crc = 1;
    cbr.originalBit = 1;
    CConv2FileFormat vbr = cbr;
    vbr.enableVBR = 1;
    vbr.vbrQuality = 3;
    CConv2FileFormat abr = vbr;
    abr.enableABR = 1;
    abr.abrBitrate = 200;

    struct TLameCase {
        const char* name;
        CConv2FileFormat target;
        std::uint32_t bitrate, maxBitrate;
        std::int32_t writeHeader, enableVBR, method;
        std::uint32_t abrBps;
    };
    // Without VBR the bitrate is 192 with no maximum, no header and method -1. VBR and ABR give
    // 128 to 320 with the header on. ABR takes method 4 instead of 3, and its abrBitrate of 200
    // becomes 200000.
    const TLameCase cases[] = {
        {"constant", cbr, 192, 0, 0, 0, -1, 0},
        {"variable", vbr, 128, 320, 1, 1, 3, 0},
        {"average", abr, 128, 320, 1, 1, 4, 200000},
    };
    for (const TLameCase& c : cases) {
        SCOPED_TRACE(c.name);
        CConv2FileFormat target = c.target;
        auto* conv = new CIdentityConverter<CLameConv2MP3>();
        ASSERT_EQ(conv->Create(path_.c_str(), &target, &source), 1);
        DeleteRefObject(&conv);
        // Fields of the packed record are read by value (unary +).
        const TEncoderConfigLame r = LastConfig().lame;
        EXPECT_EQ(+r.configKind, 256u);
        EXPECT_EQ(+r.structVersion, 1u);
        EXPECT_EQ(+r.structSize, 331u);
        EXPECT_EQ(+r.sampleRate, 48000u) << "the source's rate";
        EXPECT_EQ(+r.reSampleRate, 44100u) << "the target's rate";
        EXPECT_EQ(+r.mode, 1);
        EXPECT_EQ(+r.bitrate, c.bitrate);
        EXPECT_EQ(+r.maxBitrate, c.maxBitrate);
        // With usePreset 0 the preset field is -1.
        EXPECT_EQ(+r.preset, -1);
        EXPECT_EQ(+r.mpegVersion, 1);
        EXPECT_EQ(+r.crc, 1);
        EXPECT_EQ(+r.original, 1);
        EXPECT_EQ(+r.copyright, 0);
        EXPECT_EQ(+r.writeVBRHeader, c.writeHeader);
        EXPECT_EQ(+r.enableVBR, c.enableVBR);
        EXPECT_EQ(+r.vbrQuality, c.target.vbrQuality);
        EXPECT_EQ(+r.abrBitrateBps, c.abrBps);
        EXPECT_EQ(+r.vbrMethod, c.method);
        const TEncoderConfig whole = LastConfig();
        // No byte from offset 88 to the end of the record buffer is set.
        for (std::size_t i = 88; i < kEncoderConfigBytes; ++i) ASSERT_EQ(whole.bytes[i], 0) << i;
    }

    CConv2FileFormat blade = Target(2);
    blade.bitrate = 160;
    blade.privateBit = 1;
    blade.copyrightBit = 1;
    auto* conv = new CIdentityConverter<CBladeConv2MP3>();
    const WAVEFORMATEX cd = Pcm(44100, 2, 16);
    ASSERT_EQ(conv->Create(path_.c_str(), &blade, &cd), 1);
    DeleteRefObject(&conv);
    const TEncoderConfig whole = LastConfig();
    const TEncoderConfigMP3& r = whole.mp3;
    EXPECT_EQ(+r.configKind, 0u);
    EXPECT_EQ(+r.sampleRate, 44100u);
    EXPECT_EQ(+r.mode, 2);
    EXPECT_EQ(+r.bitrate, 160);
    EXPECT_EQ(+r.privateBit, 1);
    EXPECT_EQ(+r.crc, 0);
    EXPECT_EQ(+r.copyright, 1);
    EXPECT_EQ(+r.original, 0);
    for (std::size_t i = 27; i < kEncoderConfigBytes; ++i) ASSERT_EQ(whole.bytes[i], 0) << i;
}

TEST_F(Conv2MP3Stream, TheVbrHeaderIsWrittenIntoTheFinishedFile) {
    auto* conv = new CIdentityConverter<CLameConv2MP3>();
    CConv2FileFormat target = Target(0);
    const WAVEFORMATEX source = Pcm(44100, 2, 16);
    ASSERT_EQ(conv->Create(path_.c_str(), &target, &source), 1);
    int done = 0;
    // Called with no data written and without EndWriteStream; the path the module was last given
    // for a header is the finished file's.
    EXPECT_EQ(conv->FinalData(path_.c_str(), "", &done, nullptr), 4);
    EXPECT_EQ(std::string(Query<const char* (*)()>("IdentityLastHeaderPath")()), path_);
    DeleteRefObject(&conv);
}

TEST_F(Conv2MP3Stream, AnEncoderFailureClosesTheStreamAndKeepsWhatWasWritten) {
    // The module fails once two chunks have been encoded. The block below holds four chunks of
    // 2304 values, 18432 bytes, so the failure comes in the middle of one WriteStreamData call.
    Query<void (*)(int)>("IdentityFailAfterChunks")(2);
    auto* conv = new CIdentityConverter<CLameConv2MP3>();
    CConv2FileFormat target = Target(0);
    const WAVEFORMATEX source = Pcm(44100, 2, 16);
    ASSERT_EQ(conv->Create(path_.c_str(), &target, &source), 1);
    const std::vector<std::uint8_t> block(4 * 2304 * 2, 1);
    // accepted starts at 5, so the 0 expected below shows that the converter set it.
    std::int64_t accepted = 5;
    EXPECT_EQ(conv->WriteStreamData(block.data(), static_cast<std::int64_t>(block.size()), &accepted), -1);
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(GetLastError(), TONECORE_ERR_MP3_ENCODER);
    EXPECT_EQ(Query<int (*)()>("IdentityOpenStreams")(), 0);
    // After the failure the stream is closed, so a further write and FinalData both fail, and
    // FinalData clears done. The file keeps two chunks of 2304 two-byte values, 9216 bytes.
    EXPECT_EQ(conv->WriteStreamData(block.data(), 4, &accepted), -1) << "the stream is gone";
    int done = 1;
    EXPECT_EQ(conv->FinalData(path_.c_str(), "", &done, nullptr), -1);
    EXPECT_EQ(done, 0);
    conv->Close();
    DeleteRefObject(&conv);
    EXPECT_EQ(testsupport::ReadWholeFile(path_).size(), 2u * 2304 * 2) << "the two chunks encoded stay";
}

TEST_F(Conv2MP3Stream, CreateRefusesWhatItCannotEncode) {
    CConv2FileFormat target = Target(0);
    auto* conv = new CIdentityConverter<CLameConv2MP3>();
    const WAVEFORMATEX floatSource = Pcm(44100, 2, 32);
    // A 32-bit source is refused with 0 and sets the unsupported-format error.
    EXPECT_EQ(conv->Create(path_.c_str(), &target, &floatSource), 0);
    EXPECT_EQ(GetLastError(), TONECORE_ERR_UNSUPPORTED_FORMAT);
    DeleteRefObject(&conv);

    // The base converter has no encoder, and the Blade library is not
    // there: neither creates a file.
    auto* base = new CConv2MP3();
    const WAVEFORMATEX source = Pcm(44100, 2, 16);
    EXPECT_EQ(base->Create(path_.c_str(), &target, &source), 0);
    DeleteRefObject(&base);
    // The factory still returns a Blade converter; only its Create fails.
    CConv2FileObj* blade = NewCConv2FileObj(FILE_CONVERSION_MP3, MP3_ENCODER_BLADE);
    ASSERT_NE(blade, nullptr);
    EXPECT_EQ(blade->Create(path_.c_str(), &target, &source), 0);
    DeleteRefObject(&blade);
    // The same path served all three Creates, and no bytes were written there.
    EXPECT_FALSE(testsupport::ReadWholeFile(path_).size() > 0);
}

}  // namespace
