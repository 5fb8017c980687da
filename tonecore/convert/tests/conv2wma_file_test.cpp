// The WMA converter over a stand-in writer and editor: sample times, the
// estimates, failures and their codes, the attributes a tag sets; and the
// format rules of WMA targets.

#include "tonecore/convert/conv2wma_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/last_error.h"
#include "testsupport/temp_dir.h"
#include "tonecore/tags/whole_tag_texts.h"
#include "tonecore/convert/conv2file_format.h"
#include "tonecore/engine/engine_errors.h"
#include "tonecore/tags/music_info.h"
#include "tonecore/pcm/tests/pcm_test_formats.h"
#include "tonecore/load/tests/song_load_support.h"
#include "tonecore/convert/tests/wma_fake_module.h"
#include "tonecore/load/tests/wma_test_support.h"
#include "tonecore/load/wma_errors.h"
#include "tonecore/convert/wma_rate_table.h"

namespace {

using wmafake::CFakeBoundConverter;
using wmafake::State;

// 16-bit stereo at 44100 Hz.
WAVEFORMATEX CdFormat() { return pcmtest::Pcm(44100, 2, 16); }

// Builds a target with format tag 0x161 and the given rate, channels and kbit/s; other fields keep
// the constructor's defaults.
CConv2FileFormat Target(std::int32_t rate, std::int32_t channels, std::int32_t kbps) {
    CConv2FileFormat f(0x161);
    f.nSamplesPerSec = static_cast<std::uint32_t>(rate);
    f.nChannels = static_cast<std::uint16_t>(channels);
    f.bitrate = kbps;
    return f;
}

// CD audio runs at 44100 × 2 × 2 = 176400 bytes a second, so an hour is 635,040,000 bytes.
TEST(Conv2WmaFile, SampleTimesComeFromAllBytesWrittenSoAnHourDoesNotDrift) {
    CFakeBoundConverter converter;
    CConv2FileFormat target = Target(44100, 2, 128);
    const WAVEFORMATEX source = CdFormat();
    ASSERT_EQ(converter.Create("/tmp/unused.wma", &target, &source), 1);
    // An hour of CD audio in blocks of 16000 bytes (not a whole number of
    // milliseconds each), then a last short block.
    const std::vector<std::uint8_t> block(16000);
    const std::uint64_t hourBytes = 3600ull * 176400;
    std::uint64_t written = 0;
    std::int64_t estimated = 0;
    while (written < hourBytes) {
        // Each call gets a full block unless fewer bytes remain.
        const auto n = static_cast<std::int64_t>(std::min<std::uint64_t>(block.size(), hourBytes - written));
        std::int64_t accepted = 0;
        // The return value is the estimated encoded bytes for this block; accepted must equal the
        // whole block each time.
        const std::int64_t out = converter.WriteStreamData(block.data(), n, &accepted);
        ASSERT_EQ(accepted, n);
        // At 128 kbit/s a second is 128000 / 8 = 16000 bytes, so the summed estimates must reach
        // 3600 × 16000 = 57,600,000 with no rounding loss per block.
        estimated += out;
        written += static_cast<std::uint64_t>(n);
    }
    EXPECT_EQ(converter.MillisecondsWritten(), 3600000);
    EXPECT_EQ(converter.EstimatedBytesWritten(), 3600 * 16000);
    EXPECT_EQ(estimated, 3600 * 16000);
    const auto& samples = State().samples;
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples.front().time, 0u);
    // Each sample starts where the bytes before it end, to the 100 ns.
    std::uint64_t before = 0;
    for (const auto& sample : samples) {
        // Times are in 100 ns units from the byte count: after one 16000-byte block the next
        // sample starts near 16000 × 10^7 / 176400 ≈ 907029.5, checked within one unit.
        const double exact = static_cast<double>(before) * 1e7 / 176400.0;
        ASSERT_NEAR(static_cast<double>(sample.time), exact, 1.0) << before;
        before += sample.bytes;
    }
    // The samples together cover every byte written, none dropped or repeated.
    EXPECT_EQ(before, hourBytes);
}

TEST(Conv2WmaFile, AFailedSampleEndsTheWritingAndClosesTheConverter) {
    CFakeBoundConverter converter;
    CConv2FileFormat target = Target(44100, 2, 128);
    const WAVEFORMATEX source = CdFormat();
    ASSERT_EQ(converter.Create("/tmp/unused.wma", &target, &source), 1);
    State().writeResult = E_FAIL;
    const std::vector<std::uint8_t> block(4000);
    // Starts accepted at 7 so the test sees the failing call reset it to 0.
    std::int64_t accepted = 7;
    EXPECT_EQ(converter.WriteStreamData(block.data(), 4000, &accepted), -1);
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(GetLastError(), TONECORE_ERR_WMA_WRITER);
    // The failure ends the writing exactly once and leaves the converter closed.
    EXPECT_EQ(State().endWritings, 1);
    EXPECT_EQ(converter.IsOpen(), 0);
    // A closed converter refuses further data with -1.
    EXPECT_EQ(converter.WriteStreamData(block.data(), 4000, &accepted), -1);
}

TEST(Conv2WmaFile, CreateFailuresKeepTheirCodes) {
    struct TCase {
        HRESULT profileResult;
        std::uint32_t profileError;
        HRESULT beginResult;
        std::uint32_t code;
    };
    // Profile errors 0x20000116 to 0x20000118 pass through unchanged; other profile errors and a
    // failing begin become the writer code, except out-of-memory, which keeps its own code.
    const TCase cases[] = {
        {E_FAIL, 0x20000117, S_OK, 0x20000117},  {E_FAIL, 0x20000116, S_OK, 0x20000116},
        {E_FAIL, 0x20000118, S_OK, 0x20000118},  {E_FAIL, 5, S_OK, TONECORE_ERR_WMA_WRITER},
        {S_OK, 0, E_OUTOFMEMORY, TONECORE_ERR_OUT_OF_MEMORY}, {S_OK, 0, E_FAIL, TONECORE_ERR_WMA_WRITER},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.code);
        CFakeBoundConverter converter;
        State().profileResult = c.profileResult;
        State().profileError = c.profileError;
        State().beginResult = c.beginResult;
        CConv2FileFormat target = Target(44100, 2, 128);
        const WAVEFORMATEX source = CdFormat();
        EXPECT_EQ(converter.Create("/tmp/unused.wma", &target, &source), 0);
        EXPECT_EQ(GetLastError(), c.code);
        EXPECT_EQ(converter.IsOpen(), 0);
    }
}

// Reads little-endian UTF-16, low byte first, ignores an odd trailing byte and drops trailing zero
// units before converting to UTF-8.
std::string AttributeText(const std::vector<BYTE>& value) {
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) wide.push_back(static_cast<char16_t>(value[i] | (value[i + 1] << 8)));
    while (!wide.empty() && wide.back() == 0) wide.pop_back();
    return Utf16ToUtf8(wide);
}

// Fills every text the tag writes; genreIndex, trackCount and cdIdentifierLength 4 let the test
// see which of them reach attributes.
TMusicInfo FullInfo() {
    TMusicInfo info;
    std::strcpy(info.title, "Title");
    std::strcpy(info.artist, "Artist");
    std::strcpy(info.album, "Album");
    std::strcpy(info.comment, "Comment");
    std::strcpy(info.copyright, "Copyright");
    std::strcpy(info.genre, "Rock");
    info.genreIndex = 17;
    info.year = 1999;
    info.trackNumber = 3;
    info.trackCount = 120;
    info.cdIdentifierLength = 4;
    return info;
}

TEST(Conv2WmaFile, WriteTagSetsTheSongsAttributesInOrder) {
    CFakeBoundConverter converter;
    TMusicInfo info = FullInfo();
    ASSERT_EQ(converter.WriteTag("/tmp/song.wma", "songsmith", &info, nullptr), 0);
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& [name, value] : State().attributes) {
        // WM/MCDI holds bytes, not text, so only its size is compared; 4 follows from
        // cdIdentifierLength.
        seen.emplace_back(name, name == "WM/MCDI" ? std::to_string(value.size()) : AttributeText(value));
    }
    // Only trackNumber appears in WM/Track; trackCount 120 sets no attribute, and the genre text
    // is used rather than its index.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Title", "Title"},         {"Author", "Artist"},       {"WM/AlbumTitle", "Album"},
        {"Description", "Comment"}, {"Copyright", "Copyright"}, {"WM/MCDI", "4"},
        {"WM/Genre", "Rock"},       {"WM/Year", "1999"},        {"WM/Track", "3"},
    };
    EXPECT_EQ(seen, expected);
    // A successful tag saves the file once and leaves the converter closed.
    EXPECT_EQ(State().flushes, 1);
    EXPECT_EQ(converter.IsOpen(), 0);
}

// A new file's text longer than an attribute holds is cut to what it
// holds, never between the two halves of a character outside the basic
// plane (a lone surrogate reads back as a replacement character).
TEST(Conv2WmaFile, ANewFilesTextPastAnAttributeIsCutBetweenCharacters) {
    // 32,766 units hold the terminator's place too: a title of 32,765
    // units then a four-byte letter, whose first half would be the last
    // unit kept.
    const std::string letters(32765, 'a');
    const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E, two UTF-16 units
    // The first title would put the clef's first half as the last kept unit, so the clef goes
    // whole; the second has one letter fewer, so the clef fits and only the trailing z is cut.
    for (const auto& [title, kept] : {std::pair{letters + clef + "z", letters},
                                      std::pair{letters.substr(1) + clef + "z", letters.substr(1) + clef}}) {
        SCOPED_TRACE(kept.size());
        CFakeBoundConverter converter;
        TMusicInfo info = FullInfo();
        TWholeTagTexts whole;
        whole.title = title;
        converter.SetWholeTexts(whole);
        ASSERT_EQ(converter.WriteTag("/tmp/song.wma", "songsmith", &info, nullptr), 0);
        ASSERT_FALSE(State().attributes.empty());
        EXPECT_EQ(State().attributes.front().first, "Title");
        // Title is the first attribute set, so the front entry holds the cut text.
        EXPECT_EQ(AttributeText(State().attributes.front().second), kept);
    }
}

TEST(Conv2WmaFile, AFailedAttributeReportsFailureAndSavesNothing) {
    CFakeBoundConverter converter;
    State().failingAttribute = "Copyright";
    TMusicInfo info = FullInfo();
    EXPECT_EQ(converter.WriteTag("/tmp/song.wma", "songsmith", &info, nullptr), -1);
    EXPECT_EQ(GetLastError(), TONECORE_ERR_WMA_ATTRIBUTE);
    EXPECT_EQ(State().attributes.size(), 4u);  // none after the one that failed
    // Nothing is saved after a failed attribute, but the editor is still closed.
    EXPECT_EQ(State().flushes, 0);
    EXPECT_EQ(State().closes, 1);
}

// Every attribute set, but the editor could not save the file (a folder
// that cannot be written to): a failure, not a tagged song.
TEST(Conv2WmaFile, AnUnsavedTagIsAFailure) {
    CFakeBoundConverter converter;
    // Every attribute succeeds; only the editor's final save fails.
    State().editorFlushResult = E_FAIL;
    TMusicInfo info = FullInfo();
    // Clearing the last error first shows the attribute code comes from this failed save.
    SetLastError(0);
    EXPECT_EQ(converter.WriteTag("/tmp/song.wma", "songsmith", &info, nullptr), -1);
    EXPECT_EQ(GetLastError(), TONECORE_ERR_WMA_ATTRIBUTE);
    EXPECT_EQ(State().flushes, 1);
    EXPECT_EQ(State().closes, 1);
    EXPECT_EQ(converter.IsOpen(), 0);
}

TEST(Conv2WmaFile, WithoutATagTypeTheFileIsOpenedOnlyForTheProtectBit) {
    {
        CFakeBoundConverter converter;
        CConv2FileFormat wanted = Target(44100, 2, 128);
        wanted.tagType = TAG_TYPE_NONE;
        CConv2FileFormat target(0x161);
        const WAVEFORMATEX source = CdFormat();
        // WriteTag depends on the wanted format handed over earlier, here through GetTargetFormat.
        converter.GetTargetFormat(&target, &wanted, &source, nullptr, nullptr);
        TMusicInfo info = FullInfo();
        EXPECT_EQ(converter.WriteTag("/tmp/song.wma", "x", &info, nullptr), 0);
        EXPECT_EQ(State().editorsMade, 0);
    }
    {
        CFakeBoundConverter converter;
        CConv2FileFormat wanted = Target(44100, 2, 128);
        wanted.tagType = TAG_TYPE_NONE;
        wanted.copyrightBit = 1;
        CConv2FileFormat target(0x161);
        const WAVEFORMATEX source = CdFormat();
        converter.GetTargetFormat(&target, &wanted, &source, nullptr, nullptr);
        ASSERT_EQ(converter.Create("/tmp/unused.wma", &wanted, &source), 1);
        converter.Close();
        TMusicInfo info = FullInfo();
        EXPECT_EQ(converter.WriteTag("/tmp/song.wma", "x", &info, nullptr), 0);
        EXPECT_EQ(State().editorsMade, 1);
        EXPECT_TRUE(State().attributes.empty());
    }
}

TEST(Conv2WmaFile, RatesChannelsAndBitratesFitTheRateTable) {
    struct TCase {
        std::int32_t rate, channels, kbps;
        int row;
        std::int32_t rateOut, channelsOut, kbpsOut;
    };
    // Row is the rate table's row for the snapped rate, -1 when no row fits; a rate with no row
    // keeps rate, channels and bitrate unchanged.
    const TCase cases[] = {
        {44100, 1, 128, 0, 44100, 1, 48},  // mono at 44100 is at most 48
        {44100, 2, 0, 0, 44100, 2, 160},   // no bitrate: the default
        {44100, 1, 0, 0, 44100, 1, 48},
        {44100, 2, 8, 0, 44100, 2, 32},
        {48000, 1, 64, 1, 48000, 2, 128},  // 48000 is stereo only
        {24000, 2, 64, 3, 22050, 2, 32},   // 24000 becomes 22050
        {12000, 2, 64, 5, 11025, 1, 8},    // and 12000 becomes 11025, mono only
        {11025, 2, 0, 5, 11025, 1, 8},
        {8000, 2, 5, 6, 8000, 2, 12},
        {96000, 2, 128, -1, 96000, 2, 128},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.rate);
        CConv2FileFormat f = Target(c.rate, c.channels, c.kbps);
        // Rate, channels and bitrate are snapped in place, so each output field is checked after
        // the call.
        EXPECT_EQ(MakeMostNaturalWMABitrateFromC2FFSettings(&f), c.row);
        EXPECT_EQ(static_cast<std::int32_t>(f.nSamplesPerSec), c.rateOut);
        EXPECT_EQ(f.nChannels, c.channelsOut);
        EXPECT_EQ(f.bitrate, c.kbpsOut);
    }
}

TEST(Conv2WmaFile, TheRadioFitTakesTheChannelsTheBitrateAllows) {
    struct TCase {
        std::int32_t rate, channels, kbps;
        int row;
        std::int32_t channelsOut;
    };
    // The channel count changes only when the bitrate fits one count's range and not the other.
    const TCase cases[] = {
        {44100, 1, 128, 0, 2},  // only stereo reaches 128
        {44100, 2, 40, 0, 2},   // both ranges: unchanged
        {44100, 1, 40, 0, 1},
        {22050, 2, 16, 3, 1},   // only mono goes down to 16
        {44100, 2, 200, -1, 2}, // neither range
        {11025, 2, 8, 5, 1},    // forced
    };
    for (const TCase& c : cases) {
        CConv2FileFormat f = Target(c.rate, c.channels, c.kbps);
        EXPECT_EQ(FitWMAChannelsToBitrate(&f), c.row) << c.rate << " " << c.kbps;
        EXPECT_EQ(f.nChannels, c.channelsOut) << c.rate << " " << c.kbps;
    }
}

TEST(Conv2WmaFile, FormatCallbacksSnapAndValidate) {
    CConv2WmaFile converter;
    CConv2FileFormat f = Target(24000, 2, 100);
    f.tagType = TAG_TYPE_ID3V2;
    // Snapping turns an ID3 v2 tag into WMA attributes and 24000 Hz into 22050.
    converter.MakeMostNaturalFormatCallback(&f, nullptr, nullptr);
    EXPECT_EQ(f.tagType, TAG_TYPE_WMA_ATTRIBUTES);
    EXPECT_EQ(f.nSamplesPerSec, 22050u);
    EXPECT_EQ(f.bitrate, 32);  // 96 by the list, then the row's stereo maximum

    CConv2FileFormat maxima = Target(44100, 2, 64);
    maxima.tagType = TAG_TYPE_NONE;
    CConv2FileFormat t = Target(44100, 2, 160);
    t.wBitsPerSample = 8;
    // Maxima cap the bitrate from 160 to 64 and pass on their tag type, and bits per sample are
    // forced to 16 whatever the target held.
    converter.UserMaximumsCallback(&t, &maxima);
    EXPECT_EQ(t.wBitsPerSample, 16);
    EXPECT_EQ(t.tagType, TAG_TYPE_NONE);
    EXPECT_EQ(t.bitrate, 64);
}

// Validation checks and refuses; it never fits a target into shape (the
// format callbacks do that), so a refused target comes back unchanged.
TEST(Conv2WmaFile, ValidationRefusesWhatTheEncoderDoesNotOffer) {
    CConv2WmaFile converter;
    // A fresh accepted target for each case, so one case's change never leaks into the next.
    const auto valid = [] {
        CConv2FileFormat f = Target(44100, 2, 128);
        // The extension size must be the converter's own, since 0 bytes is refused below.
        f.cbSize = CConv2FileFormat::kExtensionBytes;
        f.tagType = TAG_TYPE_WMA_ATTRIBUTES;
        return f;
    };
    struct TCase {
        const char* what;
        std::function<void(CConv2FileFormat&)> change;
        bool accepted;
    };
    const TCase cases[] = {
        {"as offered", [](CConv2FileFormat&) {}, true},
        {"untagged, preset 8",
         [](CConv2FileFormat& f) {
             f.tagType = TAG_TYPE_NONE;
             f.usePreset = 1;
             f.preset = 8;
         },
         true},
        {"11025 Hz mono at 8",
         [](CConv2FileFormat& f) {
             f.nSamplesPerSec = 11025;
             f.nChannels = 1;
             f.bitrate = 8;
         },
         true},
        {"PCM tag", [](CConv2FileFormat& f) { f.wFormatTag = 1; }, false},
        {"130 kbit/s is no listed bitrate", [](CConv2FileFormat& f) { f.bitrate = 130; }, false},
        {"12000 Hz", [](CConv2FileFormat& f) { f.nSamplesPerSec = 12000; }, false},
        {"11025 Hz stereo at 128", [](CConv2FileFormat& f) { f.nSamplesPerSec = 11025; }, false},
        {"11025 Hz mono at 128",
         [](CConv2FileFormat& f) {
             f.nSamplesPerSec = 11025;
             f.nChannels = 1;
         },
         false},
        {"48000 Hz mono",
         [](CConv2FileFormat& f) {
             f.nSamplesPerSec = 48000;
             f.nChannels = 1;
         },
         false},
        {"44100 Hz stereo at 8", [](CConv2FileFormat& f) { f.bitrate = 8; }, false},
        {"preset 9",
         [](CConv2FileFormat& f) {
             f.usePreset = 1;
             f.preset = 9;
         },
         false},
        {"ID3 v1 tag", [](CConv2FileFormat& f) { f.tagType = TAG_TYPE_ID3V1; }, false},
        {"quality 4", [](CConv2FileFormat& f) { f.soundQuality = 4; }, false},
        {"extension of 0 bytes", [](CConv2FileFormat& f) { f.cbSize = 0; }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        CConv2FileFormat f = valid();
        c.change(f);
        // The copy is taken after the change, so a refused case compares only what validation
        // itself did.
        const CConv2FileFormat before = f;
        EXPECT_EQ(converter.ValidateFormat(&f), c.accepted);
        if (c.accepted) {
            // An accepted target leaves with 16 bits and the PCM byte rate, 44100 × 2 × 2 = 176400
            // for the stereo case.
            EXPECT_EQ(f.wBitsPerSample, 16);
            EXPECT_EQ(f.nAvgBytesPerSec, f.nSamplesPerSec * f.nChannels * 2);
        } else {
            const auto fields = [](const CConv2FileFormat& x) {
                // The fields cover everything the cases change plus the two fields an accepted
                // target gets set.
                return std::vector<std::int64_t>{x.wFormatTag,     x.nSamplesPerSec, x.nChannels,
                                                 x.bitrate,        x.usePreset,      x.preset,
                                                 x.tagType,        x.soundQuality,   x.cbSize,
                                                 x.wBitsPerSample, x.nAvgBytesPerSec};
            };
            EXPECT_EQ(fields(f), fields(before));
        }
    }
}

TEST(Conv2WmaFile, PresetsTextsAndSizes) {
    CConv2WmaFile converter;
    CConv2FileFormat f(0x161);
    // The free function with tag type keep leaves the tag as it was; preset 4 gives 48 kbit/s mono
    // at 44100 Hz, whose 16-bit byte rate is 88200.
    GetFormatFromPreset(&f, 4, TAG_TYPE_KEEP);
    EXPECT_EQ(f.bitrate, 48);
    EXPECT_EQ(f.nSamplesPerSec, 44100u);
    EXPECT_EQ(f.nChannels, 1);
    EXPECT_EQ(f.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(f.tagType, TAG_TYPE_ID3V2);  // kept

    // The member version sets the tag type it is given and keeps the quality.
    converter.GetFormatFromPreset(&f, 3, TAG_TYPE_WMA_ATTRIBUTES, SOUND_QUALITY_KEEP);
    EXPECT_EQ(f.bitrate, 32);
    EXPECT_EQ(f.nSamplesPerSec, 22050u);
    EXPECT_EQ(f.tagType, TAG_TYPE_WMA_ATTRIBUTES);

    char text[128];
    converter.GetTargetFormatStr(text, sizeof text, &f);
    EXPECT_STREQ(text, "WMA 32 kbps, 22.050 kHz, Stereo");
    f.copyrightBit = 1;
    converter.GetTargetFormatStr(text, sizeof text, &f);
    EXPECT_STREQ(text, "WMA 32 kbps, 22.050 kHz, Stereo, copyright bit set");
    char shortText[10];
    // A 10-byte buffer holds nine characters and the terminator, so the text is cut to WMA 32 kb.
    converter.GetTargetFormatStr(shortText, sizeof shortText, &f);
    EXPECT_STREQ(shortText, "WMA 32 kb");

    // kbps x ms / 8, without cutting the kbps first.
    CConv2FileFormat odd = Target(44100, 2, 20);
    // 20 × 1000 / 8 = 2500 and 32 × 1000 / 8 = 4000 bytes for one second.
    EXPECT_DOUBLE_EQ(converter.GetBytesToWrite(&odd, nullptr, 1000.0), 2500.0);
    EXPECT_DOUBLE_EQ(converter.GetBytesToWrite(&f, nullptr, 1000.0), 4000.0);
    EXPECT_DOUBLE_EQ(converter.GetBytesToWrite(&f, nullptr, -1.0), 0.0);  // open on no song
    int done = 0;
    // With no song info, FinalData still succeeds and marks the file done.
    EXPECT_EQ(converter.FinalData("x", "y", &done, nullptr), 0);
    EXPECT_EQ(done, 1);
}

TEST(Conv2WmaFile, WithoutTheMediaModuleWmaIsUnsupported) {
    // While this object lives the media module is absent, so every WMA path below must fail or
    // report nothing.
    wmatest::TWithoutMediaModule absent;
    CConv2WmaFile converter;
    CConv2FileFormat target = Target(44100, 2, 128);
    const WAVEFORMATEX source = CdFormat();
    EXPECT_EQ(converter.Create("/tmp/none.wma", &target, &source), 0);
    EXPECT_EQ(GetLastError(), TONECORE_ERR_WMA_EXPORT_MISSING);
    // Availability, preset count and slider mapping all report none when the module is absent.
    EXPECT_FALSE(IsWMAFormatAvailable(7));
    EXPECT_EQ(NumPresetWMAFormatsAvailable(), 0);
    EXPECT_EQ(GetPresetIndexFromSliderIndex(1), -1);

    testsupport::TempDir dir;
    const std::string path = dir.File("song.wma");
    testsupport::WriteWholeFile(path, "not really a song");
    // Loading a .wma fails with the same missing-export code as writing.
    wmatest::TLoadedSong song(path);
    EXPECT_FALSE(song.loaded);
    EXPECT_EQ(GetLastError(), TONECORE_ERR_WMA_EXPORT_MISSING);
}

TEST(Conv2WmaFile, WithoutATimeTheSongItIsOpenOnIsMeasured) {
    testsupport::TempDir dir;
    const std::string wave = dir.File("second.wav");
    testsupport::WriteWholeFile(
        wave, songtest::Riff("WAVE", songtest::Chunk("fmt ", songtest::FormatBody(1, 2, 44100, 16)) +
                                         songtest::Chunk("data", songtest::SinePcm(44100, 2, 44100, 8000))));
    CConv2WmaFile converter;
    // Open with zero arguments puts the converter on this song without a time given.
    ASSERT_EQ(converter.Open(wave.c_str(), 0, 0), 1);
    CConv2FileFormat target = Target(44100, 2, 128);
    // A time of -1 makes it measure the open song: 16000 bytes is 128 kbit/s over 1000 ms, so the
    // file measures one second.
    EXPECT_DOUBLE_EQ(converter.GetBytesToWrite(&target, nullptr, -1.0), 16000.0);
}

}  // namespace
