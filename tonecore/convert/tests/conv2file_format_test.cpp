// Conversion targets: the defaults of each type, the sound-quality rules,
// the presets, the stored preferences and fitting a WAV target to a source.
#include "tonecore/convert/conv2file_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "filekit/reg_key.h"
#include "platform/registry_store.h"
#include "testsupport/temp_dir.h"
#include "tonecore/convert/conv2file_presets.h"
#include "tonecore/convert/conv2wave_file.h"
#include "tonecore/convert/converter_factory.h"
#include "tonecore/tags/music_info.h"
#include "tonecore/pcm/tests/pcm_test_formats.h"

namespace {

using pcmtest::Pcm;

// The tag alone selects the type. Each row pairs a tag with the conversion type, preset and sound
// quality its constructor picks, while every field checked after them must come out the same for
// all three tags.
TEST(Conv2FileFormat, NewFormatsTakeTheirTypesDefaults) {
    struct Case {
        std::uint16_t tag;
        std::int32_t type;
        std::int32_t preset;
        std::int32_t quality;
    };
    for (const Case c : {Case{1, 0, 1, 1}, Case{0x55, 1, 9, 2}, Case{0x161, 2, 7, 3}}) {
        SCOPED_TRACE(c.tag);
        const CConv2FileFormat f(c.tag);
        EXPECT_EQ(f.wFormatTag, c.tag);
        EXPECT_EQ(f.conversionType, c.type);
        EXPECT_EQ(f.preset, c.preset);
        EXPECT_EQ(f.soundQuality, c.quality);
        EXPECT_EQ(f.nChannels, 2);
        EXPECT_EQ(f.nSamplesPerSec, 44100u);
        EXPECT_EQ(f.wBitsPerSample, 16);
        // These values are derived from the shared defaults: 2 channels × 16 bits / 8 gives a
        // block of 4 bytes, and 44100 × 4 gives 176400 bytes per second.
        EXPECT_EQ(f.nBlockAlign, 4);
        EXPECT_EQ(f.nAvgBytesPerSec, 176400u);
        EXPECT_EQ(f.cbSize, 94);
        EXPECT_EQ(f.usePreset, 1);
        EXPECT_EQ(f.bitrate, 192);
        EXPECT_EQ(f.tagType, 2);
        EXPECT_EQ(f.mpegVersion, 1);
        EXPECT_EQ(f.minBitrate, 128);
        EXPECT_EQ(f.maxBitrate, 320);
        EXPECT_EQ(f.writeVBRHeader, 1);
        EXPECT_EQ(f.vbrQuality, 2);
        EXPECT_EQ(f.abrBitrate, 192);
        // Summing the flags checks in one comparison that each of them starts at zero.
        EXPECT_EQ(f.privateBit + f.copyrightBit + f.originalBit + f.mode + f.psyModel + f.crc + f.enableVBR +
                      f.reSampleRate + f.emphasis + f.enableABR + f.noReservoir,
                  0);
    }
}

TEST(Conv2FileFormat, SoundQualityBecomesWhatTheTypeAccepts) {
    struct Case {
        std::uint16_t tag;
        std::int32_t set;
        std::int32_t quality;
        std::int32_t preset;  // the preset was 3 before
    };
    // For tag 0x55, a requested 0 becomes 3; for tag 1, a requested 3 becomes 0. Only the rows
    // setting 1 on tags 0x55 and 0x161 move the preset, to 9 and 7, the same presets their
    // constructors pick.
    const Case cases[] = {
        {0x55, 1, 2, 9},  // CD quality brings the type's default preset
        {0x55, 0, 3, 3}, {0x55, 2, 2, 3}, {0x161, 1, 2, 7}, {1, 3, 0, 3}, {1, 1, 1, 3}, {1, 2, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.set);
        CConv2FileFormat f(c.tag);
        // Setting preset 3 first makes any change by SetSoundQuality visible.
        f.preset = 3;
        f.SetSoundQuality(c.set);
        EXPECT_EQ(f.soundQuality, c.quality);
        EXPECT_EQ(f.preset, c.preset);
    }
}

TEST(Conv2FileFormat, PresetTablesKeepTheirDefaults) {
    // Only preset 9 is asserted non-null before use. MP3 presets end at 10, so 11 gives nullptr,
    // and WMA presets start above 0.
    ASSERT_NE(MP3Preset(9), nullptr);
    EXPECT_STREQ(MP3Preset(9)->nameKey, "IDS_MP3_PRESET_CD");
    EXPECT_EQ(MP3Preset(9)->bitrate, 192);
    EXPECT_EQ(MP3Preset(1)->rate, 8000);
    EXPECT_EQ(MP3Preset(10)->vbrQuality, 0);
    EXPECT_EQ(MP3Preset(11), nullptr);
    EXPECT_EQ(WMAPreset(7)->bitrate, 128);
    EXPECT_EQ(WMAPreset(4)->channels, 1);
    EXPECT_EQ(WMAPreset(0), nullptr);
}

class Conv2FilePreferences : public ::testing::Test {
protected:
    void SetUp() override {
        // The store folder is pointed at the temporary directory before any key is made, so the
        // values these tests write go under that directory.
        RegistryStoreSetFolder(dir_.Path());
        root_ = std::make_unique<CRegKey>(HKEY_CURRENT_USER);
        key_ = root_->CreateSubKey("SOFTWARE\\Marovelle\\Songsmith\\Rip");
        ASSERT_NE(key_, nullptr);
    }
    void TearDown() override {
        // TearDown undoes SetUp in reverse order: it deletes the key, releases the root, then
        // clears the folder setting.
        DeleteRegKey(&key_);
        root_.reset();
        RegistryStoreSetFolder("");
    }

    testsupport::TempDir dir_;
    std::unique_ptr<CRegKey> root_;
    CRegKey* key_ = nullptr;
};

TEST_F(Conv2FilePreferences, AnMP3TargetComesBackWhole) {
    // Every field is moved off its 0x55 default. That way, a field that WritePreferences or
    // ReadPreferences skipped would break the byte-for-byte comparison below.
    CConv2FileFormat written(0x55);
    written.nChannels = 1;
    written.nSamplesPerSec = 22050;
    written.CalcBlockAlignNAvgBytesPerSec();
    written.preset = 4;
    written.usePreset = 0;
    written.bitrate = 96;
    written.tagType = 1;
    written.privateBit = written.copyrightBit = written.originalBit = 1;
    written.mpegVersion = 0;
    written.mode = 3;
    written.minBitrate = 32;
    written.maxBitrate = 160;
    written.psyModel = written.crc = written.enableVBR = written.enableABR = written.noReservoir = 1;
    written.writeVBRHeader = 0;
    written.reSampleRate = 22050;
    written.emphasis = 2;
    written.vbrQuality = 7;
    written.abrBitrate = 100;
    ASSERT_TRUE(written.WritePreferences(key_));

    CConv2FileFormat read(0x55);
    ASSERT_TRUE(read.ReadPreferences(key_));
    // memcmp covers the whole object, the wave head included, not just the MP3 fields.
    EXPECT_EQ(std::memcmp(&read, &written, sizeof read), 0);
}

TEST_F(Conv2FilePreferences, AWavTargetLeavesTheMP3ValuesAlone) {
    CConv2FileFormat wave(1);
    wave.mode = 3;
    ASSERT_TRUE(wave.WritePreferences(key_));
    // A WAV target stores no MP3 mode value, but it does store its CD quality value.
    EXPECT_EQ(key_->SubKeyExists("ConvertToMode"), 0);
    EXPECT_EQ(key_->SubKeyExists("ConvertToCDQuality"), 1);

    // A mode value stored by hand is still ignored when reading a WAV target. The stored rate is
    // taken, and the byte rate is recomputed as 22050 × 2 channels × 2 bytes = 88200.
    ASSERT_EQ(key_->SetKeyNum("ConvertToMode", 1), 1);
    ASSERT_EQ(key_->SetKeyNum("ConvertToSamplesPerSec", 22050), 1);
    CConv2FileFormat read(1);
    ASSERT_TRUE(read.ReadPreferences(key_));
    EXPECT_EQ(read.mode, 0);
    EXPECT_EQ(read.nSamplesPerSec, 22050u);
    EXPECT_EQ(read.nAvgBytesPerSec, 88200u);

    // A head the engine cannot write makes the read fail.
    ASSERT_EQ(key_->SetKeyNum("ConvertToChannels", 3), 1);
    EXPECT_FALSE(read.ReadPreferences(key_));
    // A failed read still leaves cbSize at 94.
    EXPECT_EQ(read.cbSize, 94);
}

TEST_F(Conv2FilePreferences, OldSettingsWithoutAPresetDoNotUseOne) {
    CConv2FileFormat f(0x55);
    // A stored preset of 0 turns usePreset off. A nonzero one, here 5, is taken as the preset with
    // usePreset on.
    ASSERT_EQ(key_->SetKeyNum("ConvertToToneCorePreset", 0), 1);
    ASSERT_TRUE(f.ReadPreferences(key_));
    EXPECT_EQ(f.usePreset, 0);

    CConv2FileFormat g(0x55);
    ASSERT_EQ(key_->SetKeyNum("ConvertToToneCorePreset", 5), 1);
    ASSERT_TRUE(g.ReadPreferences(key_));
    EXPECT_EQ(g.preset, 5);
    EXPECT_EQ(g.usePreset, 1);
}

// Fitting a WAV target to sources, with the WAV converter's rules.
class WaveTargetFit : public ::testing::Test {
protected:
    // This runs once before the suite's tests, so the variable is in place before
    // DetermineConvertersAvailable is called.
    static void SetUpTestSuite() {
        // The factory is asked for WAV converters; the media module stays
        // out of this process.
        setenv("SONGSMITH_WMA_SUPPORT", "0", 1);
        DetermineConvertersAvailable(MP3_ENCODER_NONE, nullptr);
    }
    static void TearDownTestSuite() {
        // Libraries are freed before the variable is removed, the reverse of SetUpTestSuite.
        FreeConversionLibraries();
        unsetenv("SONGSMITH_WMA_SUPPORT");
    }
    // Each converter is kept in converters_ and released when the fixture, and so the test, ends.
    // Callers must not release it themselves.
    CConv2WaveFile* NewWave() {
        auto* wave = new CConv2WaveFile();
        converters_.emplace_back(wave);
        return wave;
    }

    struct Release {
        // Converters are released through DeleteRefObject, not delete, so unique_ptr needs this
        // deleter.
        void operator()(CConv2WaveFile* c) const { DeleteRefObject(&c); }
    };
    std::vector<std::unique_ptr<CConv2WaveFile, Release>> converters_;
};

TEST_F(WaveTargetFit, EachSoundQualityFollowsItsRule) {
    struct Case {
        std::int32_t quality;
        WAVEFORMATEX source;
        std::uint32_t decoderRate;  // 0: no decoder
        std::uint32_t rate;
        std::uint16_t channels;
        std::uint16_t bits;
    };
    // Worked rules: following the source, 8000 Hz rises to 11025 and 48000 falls to 44100. A
    // decoder at 16000 Hz turns a 44100 source into 22050.
    const Case cases[] = {
        {1, Pcm(22050, 1, 8), 0, 44100, 2, 16},   // CD quality whatever the source
        {0, Pcm(22050, 1, 8), 0, 22050, 1, 8},    // the source as it is
        {0, Pcm(48000, 2, 16), 0, 44100, 2, 16},  // to the nearest WAV rate
        {0, Pcm(8000, 1, 16), 0, 11025, 1, 16},
        {0, Pcm(44100, 2, 16), 16000, 22050, 2, 16},  // the decoder's own rate counts
        {2, Pcm(8000, 2, 8), 0, 11025, 1, 16},    // the user's settings as they stand
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << " from " << c.source.nSamplesPerSec);
        CConv2FileFormat wanted(1);
        wanted.SetSoundQuality(c.quality);
        // wanted is set to 11025 Hz mono, which no source here has. Rows following the source or
        // CD quality therefore show they did not take it, while the quality 2 row shows that it
        // did.
        wanted.nSamplesPerSec = 11025;
        wanted.nChannels = 1;
        wanted.CalcBlockAlignNAvgBytesPerSec();
        wanted.usePreset = c.quality == 1 ? 1 : 0;
        wanted.privateBit = 1;
        wanted.crc = 1;
        CConv2FileFormat target(1);
        // The decoder is passed only when the row gives it a rate; 0 means none.
        const TSourceDecoder decoder{nullptr, 128000, c.decoderRate};
        NewWave()->GetTargetFormat(&target, &wanted, &c.source, nullptr, c.decoderRate != 0 ? &decoder : nullptr);
        EXPECT_EQ(target.nSamplesPerSec, c.rate);
        EXPECT_EQ(target.nChannels, c.channels);
        EXPECT_EQ(target.wBitsPerSample, c.bits);
        // For example, 2 × 16 / 8 = 4 for CD quality and 1 × 16 / 8 = 2 for the last row.
        EXPECT_EQ(target.nBlockAlign, c.channels * c.bits / 8);
        EXPECT_EQ(target.cbSize, 94);
        EXPECT_EQ(target.usePreset, c.quality == 1 ? 1 : 0);
        // The header bits follow the wanted format except for the user's
        // own settings, which are taken whole anyway.
        EXPECT_EQ(target.privateBit, 1);
        EXPECT_EQ(target.crc, 1);
    }
}

TEST_F(WaveTargetFit, ACopyrightedSongMarksTheTarget) {
    CConv2FileFormat wanted(1);
    wanted.SetSoundQuality(0);
    TMusicInfo info;
    info.copyrighted = 1;
    info.tagType = TAG_TYPE_ID3V2;
    CConv2FileFormat target(1);
    const WAVEFORMATEX source = Pcm(44100, 2, 16);
    target.SmartCopy(1, &wanted, &source, nullptr, &info, nullptr);
    EXPECT_EQ(target.copyrightBit, 1);
    EXPECT_EQ(target.tagType, TAG_TYPE_ID3V2);
    EXPECT_EQ(target.conversionType, FILE_CONVERSION_WAV);
}

TEST_F(WaveTargetFit, WavTargetsAreCheckedByTheWavRules) {
    struct Case {
        const char* what;
        void (*change)(CConv2FileFormat&);
        bool valid;
    };
    // Each row changes one field of a fresh tag-1 format with its CD defaults and states whether
    // ValidateFormat accepts it.
    const Case cases[] = {
        {"CD quality", [](CConv2FileFormat&) {}, true},
        {"22050 Hz", [](CConv2FileFormat& f) { f.nSamplesPerSec = 22050; }, true},
        {"32000 Hz", [](CConv2FileFormat& f) { f.nSamplesPerSec = 32000; }, false},
        {"MP3 tag", [](CConv2FileFormat& f) { f.wFormatTag = 0x55; }, false},
        {"another preset", [](CConv2FileFormat& f) { f.preset = 2; }, false},
        {"capped quality", [](CConv2FileFormat& f) { f.soundQuality = 3; }, false},
        {"no extension", [](CConv2FileFormat& f) { f.cbSize = 0; }, false},
        {"three channels", [](CConv2FileFormat& f) { f.nChannels = 3; }, false},
    };
    for (const Case& c : cases) {
        CConv2FileFormat f(1);
        c.change(f);
        EXPECT_EQ(NewWave()->ValidateFormat(&f), c.valid) << c.what;
    }
    // User's settings do not run from a preset.
    CConv2FileFormat user(1);
    user.soundQuality = 2;
    user.usePreset = 0;
    ASSERT_TRUE(NewWave()->ValidateFormat(&user));
    // Validation leaves usePreset off for the user's own settings.
    EXPECT_EQ(user.usePreset, 0);
}

TEST_F(WaveTargetFit, PresetsAndDescriptions) {
    CConv2FileFormat f(1);
    f.nSamplesPerSec = 11025;
    f.nChannels = 1;
    f.tagType = 4;
    f.soundQuality = 0;
    CConv2WaveFile* wave = NewWave();
    // -1 picks the type's default preset, 1 for WAV. The KEEP values leave tag type 4 and quality
    // 0 as they were, while rate and channels are reset to 44100 Hz stereo.
    wave->GetFormatFromPreset(&f, -1, TAG_TYPE_KEEP, SOUND_QUALITY_KEEP);
    EXPECT_EQ(f.preset, 1);
    EXPECT_EQ(f.tagType, 4);
    EXPECT_EQ(f.soundQuality, 0);
    EXPECT_EQ(f.nSamplesPerSec, 44100u);
    EXPECT_EQ(f.nChannels, 2);
    EXPECT_EQ(f.nAvgBytesPerSec, 176400u);

    WAVEFORMATEX head{};
    // The exported head has cbSize 0 even though the format holds 94; block align is carried over
    // as 4.
    f.MakeIntoWaveFormatEx(&head);
    EXPECT_EQ(head.cbSize, 0);
    EXPECT_EQ(head.nBlockAlign, 4);
    char text[64];
    wave->GetTargetFormatStr(text, sizeof text, &f);
    EXPECT_STREQ(text, "PCM 44.100 kHz, 16 Bit, Stereo");

    // A source's head with the most natural WAV rate, without a preset.
    CConv2FileFormat fitted(1);
    const WAVEFORMATEX source = Pcm(32000, 1, 8);
    // 32000 Hz, which validation rejects for WAV above, becomes 44100. Channels and bits are taken
    // from the source as they are.
    fitted.SetFromWaveFormatEx(&source, nullptr, 0);
    EXPECT_EQ(fitted.nSamplesPerSec, 44100u);
    EXPECT_EQ(fitted.nChannels, 1);
    EXPECT_EQ(fitted.wBitsPerSample, 8);
    EXPECT_EQ(fitted.usePreset, 0);
    EXPECT_EQ(fitted.cbSize, 94);
}

}  // namespace
