// Songs made by outside encoders (sox, lame, twolame) and decoded for
// reference by mpg123, loaded through the initial load.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tonecore/engine/engine_errors.h"
#include "tonecore/load/initial_load.h"
#include "tonecore/peaks/peaks.h"
#include "tonecore/peaks/seek_map.h"
#include "tonecore/load/tests/song_load_support.h"
#include "tonecore/load/xam_object.h"

using songtest::Chunk;
using songtest::FormatBody;
using songtest::Riff;
using songtest::TEncodedSong;
using songtest::TProgressLog;

namespace {

// The fixture skips the test unless the external encoders and decoder are installed. It then makes
// a "songs" folder under the base fixture's dir_, where every encoded song and every hand-built
// file is written.
class MpegSongLoadTest : public songtest::SongLoadTest {
protected:
    void SetUp() override {
        if (!songtest::HaveTools({"sox", "lame", "twolame", "mpg123"}))
            GTEST_SKIP() << "sox, lame, twolame and mpg123 are needed";
        SongLoadTest::SetUp();
        songs_ = dir_.File("songs");
        std::filesystem::create_directory(songs_);
    }

    // EXPECT_TRUE, not ASSERT, is used here, so a failed encode still returns a song. That song
    // may have an empty reference, and callers must check it themselves, as the first test does.
    TEncodedSong Make(const std::string& name, std::uint32_t rate, int channels,
                      const std::string& encoder, double seconds = 1.0) {
        TEncodedSong song;
        EXPECT_TRUE(songtest::MakeSong(songs_, name, rate, channels, seconds, encoder, song))
            << name;
        return song;
    }

    std::string songs_;
};

}  // namespace

// rateClass is the rate the destination format must report. From the rows, 48000, 32000 and 24000
// go to 44100; 16000 and 12000 go to 22050; 8000 goes to 11025. Version follows the source rate:
// 1.0 from 32000 up, 2.0 for 16000 to 24000, 2.5 below that.
TEST_F(MpegSongLoadTest, EverySongLoadsWithItsLengthFormatPeaksAndSeekMap) {
    struct {
        const char* name;
        std::uint32_t rate;
        int channels;
        const char* encoder;
        float version;
        std::uint32_t rateClass;  // the destination's rate
    } const cases[] = {
        {"a.mp3", 44100, 2, "lame --quiet -b 128", 1.0f, 44100},
        {"b.mp3", 48000, 2, "lame --quiet -b 128", 1.0f, 44100},
        {"c.mp3", 32000, 1, "lame --quiet -b 64 -m m", 1.0f, 44100},
        {"d.mp3", 22050, 2, "lame --quiet -b 64", 2.0f, 22050},
        {"e.mp3", 24000, 1, "lame --quiet -V 5 -m m", 2.0f, 44100},
        {"f.mp3", 16000, 2, "lame --quiet -b 32", 2.0f, 22050},
        {"g.mp3", 11025, 1, "lame --quiet -b 24 -m m", 2.5f, 11025},
        {"h.mp3", 12000, 2, "lame --quiet -b 32", 2.5f, 22050},
        {"i.mp3", 8000, 1, "lame --quiet -b 16 -m m", 2.5f, 11025},
        {"j.mp3", 44100, 2, "lame --quiet -V 2", 1.0f, 44100},
        {"k.mp2", 44100, 2, "twolame --quiet -b 192", 1.0f, 44100},
        {"l.mp2", 48000, 1, "twolame --quiet -b 96 -m m", 1.0f, 44100},
        {"m.mp2", 32000, 2, "twolame --quiet -b 128", 1.0f, 44100},
        {"n.mp2", 22050, 2, "twolame --quiet -b 64", 2.0f, 22050},
    };
    for (const auto& c : cases) {
        const TEncodedSong song = Make(c.name, c.rate, c.channels, c.encoder);
        ASSERT_FALSE(song.reference.empty()) << c.name;
        songtest::SetAge(song.path, -100);
        TProgressLog scanProgress;
        CInitialLoad scan;
        // The 10 matches the peak count expected below, Length()/10, which is one peak per 10 ms
        // of audio.
        const auto loaded = Load(scan, song.path, 1, 1, 10, &scanProgress);
        ASSERT_EQ(loaded.result, 1) << c.name << " " << std::hex << loaded.error;
        const WAVEFORMATEX* format = scan.GetWAVEFORMTEX();
        ASSERT_NE(format, nullptr) << c.name;
        // Every row expects the layer 3 tag and a 14-byte extension, including the twolame .mp2
        // songs; only Layer() tells the layers apart.
        EXPECT_EQ(format->wFormatTag, WAVE_FORMAT_MPEGLAYER3) << c.name;
        EXPECT_EQ(format->cbSize, 14) << c.name;
        EXPECT_EQ(format->nSamplesPerSec, c.rateClass) << c.name;
        EXPECT_EQ(format->nChannels, c.channels) << c.name;
        auto* xam = dynamic_cast<XAMObject*>(scan.GetACMObject());
        ASSERT_NE(xam, nullptr) << c.name;
        EXPECT_EQ(xam->Layer(), song.layer) << c.name;
        EXPECT_FLOAT_EQ(xam->Version(), c.version) << c.name;
        EXPECT_EQ(xam->GetFrequency(), static_cast<std::int32_t>(c.rate)) << c.name;
        EXPECT_EQ(xam->GetDestFormat()->nSamplesPerSec, c.rateClass) << c.name;
        // Only a 44100 Hz stereo source counts as CD quality from its first frame.
        EXPECT_EQ(xam->FirstFrameDecodesToCDQuality(), c.rate == 44100 && c.channels == 2 ? 1 : 0)
            << c.name;

        // The length is the decoded audio's, to within one frame.
        EXPECT_NEAR(scan.Length(), song.ReferenceMs(), song.FrameMs() + 1) << c.name;
        ASSERT_NE(scan.GetPeaks(), nullptr) << c.name;
        // For a 1000 ms song this means about 100 peaks, give or take 2.
        EXPECT_NEAR(scan.GetPeaks()->GetNumPeaks(), scan.Length() / 10.0, 2) << c.name;
        EXPECT_EQ(scan.GetPeaks()->HasBadFrames(), 0) << c.name;
        // The flag is 1 exactly when the source rate differs from the destination rate. So b.mp3
        // (48000 to 44100) gives 1, while d.mp3 (22050 to 22050) gives 0.
        EXPECT_EQ(scan.GetPeaks()->HasNonCDQualityFrames(), c.rate == c.rateClass ? 0 : 1)
            << c.name;
        ASSERT_NE(scan.GetSeekMap(), nullptr) << c.name;
        // One entry a frame: the decoded samples' frames, and those that
        // hold the encoder's delay and padding (less than three) for a song
        // whose tag states them.
        const std::size_t frames = song.reference.size() / c.channels / song.SamplesPerFrame();
        // The map may hold one entry fewer than the decoded frames, or up to three more.
        EXPECT_GE(scan.GetSeekMap()->Count() + 1, frames) << c.name;
        EXPECT_LE(scan.GetSeekMap()->Count(), frames + 3) << c.name;
        // A scanning load must report progress more often than once every two frames.
        EXPECT_GT(scanProgress.calls.size(), frames / 2) << c.name;

        // The second load takes the peaks and the seek map from their caches.
        TProgressLog cachedProgress;
        CInitialLoad cached;
        ASSERT_EQ(Load(cached, song.path, 1, 1, 10, &cachedProgress).result, 1) << c.name;
        EXPECT_EQ(cached.Length(), scan.Length()) << c.name;
        ASSERT_NE(cached.GetSeekMap(), nullptr) << c.name;
        EXPECT_EQ(cached.GetSeekMap()->Count(), scan.GetSeekMap()->Count()) << c.name;
        // Exactly two progress calls are allowed, so any scan on the cached load fails this check.
        EXPECT_EQ(cachedProgress.calls.size(), 2u) << c.name;  // the start and the end, no scan

        // A load that also asks for the scan (a session track reopened for a
        // burn) finds the length in the cached peaks and decodes nothing.
        TProgressLog reopenProgress;
        CInitialLoad reopened;
        // The extra trailing 1 asks for the scan; the two-call progress check below proves nothing
        // was decoded.
        ASSERT_EQ(Load(reopened, song.path, 1, 1, 10, &reopenProgress, 1).result, 1) << c.name;
        EXPECT_EQ(reopened.Length(), scan.Length()) << c.name;
        ASSERT_NE(reopened.GetPeaks(), nullptr) << c.name;
        EXPECT_EQ(reopened.GetPeaks()->GetNumPeaks(), scan.GetPeaks()->GetNumPeaks()) << c.name;
        ASSERT_NE(reopened.GetSeekMap(), nullptr) << c.name;
        EXPECT_EQ(reopened.GetSeekMap()->Count(), scan.GetSeekMap()->Count()) << c.name;
        EXPECT_EQ(reopenProgress.calls.size(), 2u) << c.name;
    }
}

TEST_F(MpegSongLoadTest, TagsBecomeTheSongInformation) {
    // lame writes each tag field from these options. The test expects genre "Rock" to become index
    // 17, its place in the ID3v1 genre list.
    const std::string tags = " --tt Title --ta Artist --tl Album --ty 1999 --tn 3 --tg Rock";
    struct {
        const char* name;
        const char* options;
        std::int32_t tagType;
        std::int32_t track;
    } const cases[] = {
        {"v2.mp3", " --id3v2-only", TAG_TYPE_ID3V2, 3},
        {"v1.mp3", " --id3v1-only", TAG_TYPE_ID3V1, 3},
    };
    for (const auto& c : cases) {
        const TEncodedSong song =
            Make(c.name, 44100, 2, std::string("lame --quiet -b 128") + tags + c.options, 0.3);
        CInitialLoad load;
        ASSERT_EQ(Load(load, song.path, 1, 1).result, 1) << c.name;
        // A tag is no damaged audio.
        ASSERT_NE(load.GetPeaks(), nullptr) << c.name;
        EXPECT_EQ(load.GetPeaks()->HasBadFrames(), 0) << c.name;
        const TMusicInfo* info = load.GetMusicInfo();
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_STREQ(info->title, "Title") << c.name;
        EXPECT_STREQ(info->artist, "Artist") << c.name;
        EXPECT_STREQ(info->album, "Album") << c.name;
        EXPECT_EQ(info->year, 1999) << c.name;
        EXPECT_EQ(info->trackNumber, c.track) << c.name;
        EXPECT_EQ(info->genreIndex, 17) << c.name;
        EXPECT_EQ(info->tagType, c.tagType) << c.name;
        EXPECT_NEAR(load.Length(), song.ReferenceMs(), song.FrameMs() + 1) << c.name;
    }
}

// The same MP3 bytes are wrapped in two RIFF forms. The WAV declares format tag 0x55 (MPEG layer
// 3) in its fmt chunk. The RMP3 file has no fmt chunk, and a "junk" chunk follows its data.
TEST_F(MpegSongLoadTest, MpegInsideRiffLoadsWithinItsDataChunk) {
    const TEncodedSong song = Make("s.mp3", 44100, 2, "lame --quiet -b 128", 0.5);
    const std::string mp3 = testsupport::ReadWholeFile(song.path);
    const std::string junk(3000, '\x5a');
    struct {
        const char* name;
        std::string file;
    } const cases[] = {
        {"x.wav", Riff("WAVE", Chunk("fmt ", FormatBody(0x55, 2, 44100, 0)) + Chunk("data", mp3))},
        // Bytes after the "data" chunk are no part of the audio.
        {"y.rmp", Riff("RMP3", Chunk("data", mp3) + Chunk("junk", junk))},
    };
    for (const auto& c : cases) {
        const std::string path = songs_ + "/" + c.name;
        testsupport::WriteWholeFile(path, c.file);
        CInitialLoad load;
        const auto loaded = Load(load, path, 1, 1);
        ASSERT_EQ(loaded.result, 1) << c.name << " " << std::hex << loaded.error;
        EXPECT_NE(dynamic_cast<XAMObject*>(load.GetACMObject()), nullptr) << c.name;
        ASSERT_NE(load.GetPeaks(), nullptr) << c.name;
        EXPECT_EQ(load.GetPeaks()->HasBadFrames(), 0)
            << c.name;  // nothing after the data is decoded
        // DataEnd must not pass the start of the "junk" chunk's id when one is present, or the end
        // of the file when it is not.
        EXPECT_LE(load.DataEnd(), static_cast<std::int64_t>(c.file.find("junk") == std::string::npos
                                                                ? c.file.size()
                                                                : c.file.find("junk")))
            << c.name;
        EXPECT_NEAR(load.Length(), song.ReferenceMs(), song.FrameMs() + 1) << c.name;
    }
}

// The middle 2000 bytes are overwritten. Every seventh byte is 0xff followed by 0xfb, the first
// two bytes of an MPEG-1 layer 3 header, so the decoder keeps finding false frame starts.
TEST_F(MpegSongLoadTest, DamagedStretchIsSkippedAndMarkedOnThePeaks) {
    const TEncodedSong song = Make("damaged.mp3", 44100, 2, "lame --quiet -b 128", 2.0);
    std::string bytes = testsupport::ReadWholeFile(song.path);
    // Frame-like garbage: false syncs every few bytes.
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 2000; ++i)
        bytes[i] = static_cast<char>(i % 7 == 0 ? 0xff : i % 7 == 1 ? 0xfb : (i * 31) & 0xff);
    testsupport::WriteWholeFile(song.path, bytes);
    CInitialLoad load;
    ASSERT_EQ(Load(load, song.path, 1, 1).result, 1);
    ASSERT_NE(load.GetPeaks(), nullptr);
    EXPECT_EQ(load.GetPeaks()->HasBadFrames(), 1);
    // Roughly the 2000 bytes' worth of frames are gone, not the rest.
    EXPECT_GT(load.Length(), song.ReferenceMs() - 300);
    EXPECT_LT(load.Length(), song.ReferenceMs() + song.FrameMs());
}

TEST_F(MpegSongLoadTest, CancelledScanLeavesNothingBehind) {
    const TEncodedSong song = Make("c.mp3", 44100, 2, "lame --quiet -b 128", 1.0);
    // The two answer lists differ in where the 0 falls, at the first answer or the fourth. Either
    // way the load must return 0 and leave no length, peaks, seek map or cache file.
    for (const std::vector<int>& answers : {std::vector<int>{0}, std::vector<int>{1, 1, 1, 0}}) {
        TProgressLog progress;
        progress.answers = answers;
        CInitialLoad load;
        EXPECT_EQ(Load(load, song.path, 1, 1, 10, &progress).result, 0);
        EXPECT_EQ(load.Length(), 0);
        EXPECT_EQ(load.GetPeaks(), nullptr);
        EXPECT_EQ(load.GetSeekMap(), nullptr);
        // A cancelled scan must not leave a partial peaks or seek-map cache behind for a later
        // load to pick up.
        EXPECT_TRUE(CacheFiles().empty());
    }
}

// For each codec, sox writes one second of a 440 Hz, 16-bit sine, and ffmpeg re-encodes it into a
// WAV with that codec. The load must decode it through the codec layer, so IsACM is 1.
TEST_F(MpegSongLoadTest, CompressedWaveDecodesThroughTheCodecLayer) {
    if (!songtest::HaveTools({"ffmpeg"})) GTEST_SKIP() << "ffmpeg is needed";
    struct {
        const char* codec;
        std::uint32_t rate;
        int channels;
    } const cases[] = {
        {"adpcm_ima_wav", 22050, 2}, {"adpcm_ms", 44100, 2}, {"pcm_alaw", 8000, 1},
        {"pcm_mulaw", 8000, 1},      {"libgsm_ms", 8000, 1},
    };
    for (const auto& c : cases) {
        const std::string pcm = songs_ + "/pcm-" + c.codec + ".wav";
        const std::string path = songs_ + "/" + c.codec + ".wav";
        ASSERT_TRUE(songtest::Run("sox -R -D -n -r " + std::to_string(c.rate) + " -c " +
                                  std::to_string(c.channels) + " -b 16 " + pcm +
                                  " synth 1.0 sine 440 vol -6dB"));
        ASSERT_TRUE(songtest::Run("ffmpeg -nostdin -v error -y -i " + pcm + " -c:a " + c.codec +
                                  " " + path))
            << c.codec;
        CInitialLoad load;
        const auto loaded = Load(load, path, 1, 1);
        ASSERT_EQ(loaded.result, 1) << c.codec << " " << std::hex << loaded.error;
        ASSERT_NE(load.GetACMObject(), nullptr) << c.codec;
        EXPECT_EQ(load.GetACMObject()->IsACM(), 1) << c.codec;
        // Whole codec blocks: the last one may carry up to a block of padding.
        EXPECT_NEAR(load.Length(), 1000, 50) << c.codec;
        ASSERT_NE(load.GetPeaks(), nullptr) << c.codec;
        EXPECT_NEAR(load.GetPeaks()->GetNumPeaks(), load.Length() / 10.0, 2) << c.codec;
        EXPECT_EQ(load.GetSeekMap(), nullptr) << c.codec;  // compressed WAV is entered by blocks
        // FileFormatSupported is checked separately from the load, and must report the file as
        // supported, compressed and convertible.
        _formatSupportedInfo info;
        EXPECT_EQ(FileFormatSupported(path.c_str(), &info), 1) << c.codec;
        EXPECT_EQ(info.supported, 1) << c.codec;
        EXPECT_EQ(info.compressed, 1) << c.codec;
        EXPECT_EQ(info.convertible, 1) << c.codec;
    }
}
