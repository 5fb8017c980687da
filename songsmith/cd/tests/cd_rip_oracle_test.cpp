// Rips checked by outside programs: cd-paranoia rips each track of the same
// image to the bytes of a WAV file's "data" chunk, and ffprobe reads the
// texts of its INFO list; mpg123 and ffmpeg decode an MP3 rip to exactly its
// track's samples. Skips without them.
#include <gtest/gtest.h>

#include "songsmith/cd/tests/cd_rip_fixture.h"
#include "songsmith/session/tests/song_files.h"
#include "testsupport/command_output.h"

namespace {

class CdRipOracle : public riptest::CdRipTest {};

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
    // them off and gives back the track's samples, no more and no fewer.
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
        }
    }
}

}  // namespace
