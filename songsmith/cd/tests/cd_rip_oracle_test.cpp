// Rips checked by outside programs: cd-paranoia rips each track of the same
// image to the bytes of a WAV file's "data" chunk, and ffprobe reads the
// texts of its INFO list; mpg123, ffmpeg and the program's own decoder
// decode an MP3 rip to exactly its track's samples, the program's the same
// samples as ffmpeg's. Skips without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "songsmith/cd/tests/cd_rip_fixture.h"
#include "songsmith/player/song_sound_file.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/tests/engine_scope.h"
#include "songsmith/session/tests/song_files.h"
#include "testsupport/command_output.h"
#include "tonecore/mpeg/tests/mpeg_test_decode.h"
#include "tonecore/sound/pcm_sound.h"
#include "tonecore/sound/tests/pcm_sound_support.h"

namespace {

class CdRipOracle : public riptest::CdRipTest {};

// The program's MPEG decoder over the whole file.
std::string DecoderOutput(const std::string& path) {
    const mpegtest::TDecoded decoded = mpegtest::DecodeFile(path);
    EXPECT_EQ(decoded.openResult, 0) << path;
    return std::string(reinterpret_cast<const char*>(decoded.pcm.data()), decoded.pcm.size() * 2);
}

// The song as the program plays it: loaded and scanned into a sound, read
// until the sound finishes, in its own format. Its length is in whole
// milliseconds.
std::string ProgramDecode(const std::string& path) {
    CPCMSound sound;
    if (LoadSoundFile(sound, path.c_str(), 2000, 1, 1000) != ESoundFileLoad::kLoaded || sound.Load(0) != 1) {
        ADD_FAILURE() << "load " << path;
        return {};
    }
    const WAVEFORMATEX format = *sound.Format();
    const std::vector<std::uint8_t> pcm = soundtest::ReadAll(sound, format, [] { return 17640u; });
    return std::string(pcm.begin(), pcm.end());
}

// The largest difference of two 16-bit PCM byte strings, in 16-bit steps.
int LargestDifference(const std::string& a, const std::string& b) {
    int most = 0;
    for (std::size_t i = 0; i + 1 < a.size() && i + 1 < b.size(); i += 2) {
        std::int16_t x = 0;
        std::int16_t y = 0;
        std::memcpy(&x, a.data() + i, 2);
        std::memcpy(&y, b.data() + i, 2);
        most = std::max(most, std::abs(x - y));
    }
    return most;
}

TEST_F(CdRipOracle, EachWaveFileHoldsWhatCdParanoiaRipsAndTagsFfprobeReads) {
    if (!songfiles::HaveTools({"cd-paranoia", "ffprobe"})) GTEST_SKIP() << "cd-paranoia and ffprobe";
    ASSERT_TRUE(RipAll(Tracks({"First", "Second", "Third"})).success);
    const std::string folder = rips_.Path() + "/Test Artist - Test Album/";
    const char* titles[] = {"First", "Second", "Third"};
    for (int track = 1; track <= 3; ++track) {
        SCOPED_TRACE(track);
        const std::string wav = folder + "Test Artist - " + titles[track - 1] + ".wav";
        const std::string raw = rips_.File("track" + std::to_string(track) + ".raw");
        testsupport::CommandOutput("cd-paranoia -q -d '" + image_.cuePath + "' -r " + std::to_string(track) + " '" +
                                   raw + "' 2>/dev/null");
        std::ifstream in(raw, std::ios::binary);
        const std::string reference((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(reference.size(), TrackBytes(track).size());
        EXPECT_TRUE(DataChunk(wav) == reference);
        const std::string tags = testsupport::CommandOutput(
            "ffprobe -v error -show_entries format_tags -of default=noprint_wrappers=1 '" + wav + "'");
        EXPECT_NE(tags.find(std::string("title=") + titles[track - 1]), std::string::npos) << tags;
        EXPECT_NE(tags.find("artist=Test Artist"), std::string::npos) << tags;
        EXPECT_NE(tags.find("album=Test Album"), std::string::npos) << tags;
    }
}

TEST_F(CdRipOracle, AnMp3RipDecodesToExactlyItsTracksSamplesAtConstantAndVariableBitrates) {
    if (!songfiles::HaveTools({"mpg123", "ffmpeg"})) GTEST_SKIP() << "mpg123 and ffmpeg";
    // The default MP3 settings (a constant bitrate), then the same with VBR:
    // each file carries the encoder's delay and padding, so a decoder takes
    // them off and gives back the track's samples, no more and no fewer. The
    // program's own decoder gives ffmpeg's samples (some a step apart where
    // the two round differently), and so does the song loaded into a sound,
    // for the track's whole milliseconds.
    const CPreferences prefs;
    songfiles::CEngineScope engine(prefs, rips_.File("sound cache"));
    ASSERT_TRUE(engine.Started());
    for (const int vbr : {0, 1}) {
        SCOPED_TRACE(vbr);
        settings_.format = kRipFormatMp3;
        settings_.mp3Vbr = vbr;
        log_.Reset();
        std::filesystem::remove_all(rips_.Path() + "/Test Artist - Test Album");
        ASSERT_TRUE(RipAll(Tracks()).success);
        const char* titles[] = {"One", "Two", "Three"};
        for (int track = 1; track <= 3; ++track) {
            SCOPED_TRACE(track);
            const std::string mp3 = rips_.Path() + "/Test Artist - Test Album/Test Artist - " + titles[track - 1] + ".mp3";
            const std::size_t samples = TrackBytes(track).size() / 4;
            const std::string byMpg123 = testsupport::CommandOutput("mpg123 -q -s '" + mp3 + "'");
            const std::string byFfmpeg =
                testsupport::CommandOutput("ffmpeg -v error -i '" + mp3 + "' -f s16le -ac 2 -ar 44100 -");
            EXPECT_EQ(byMpg123.size() / 4, samples);
            EXPECT_EQ(byFfmpeg.size() / 4, samples);
            const std::string byDecoder = DecoderOutput(mp3);
            EXPECT_EQ(byDecoder.size() / 4, samples);
            EXPECT_LE(LargestDifference(byDecoder, byFfmpeg), 1);
            const std::string bySound = ProgramDecode(mp3);
            EXPECT_EQ(bySound.size() / 4, samples * 1000 / 44100 * 441 / 10);
            EXPECT_LE(LargestDifference(bySound, byFfmpeg), 1);
        }
    }
}

}  // namespace
