// The encoder's delay and padding that a LAME extension states are taken
// off: a song lame made from a WAV file decodes to exactly the WAV's
// samples, aligned as mpg123's gapless decode (its default) aligns them,
// from a file and from bytes pushed in pieces. A song without the tag
// frame decodes whole, as mpg123 without gapless trimming decodes it.
// Skips without sox, lame and mpg123.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"
#include "tonecore/mpeg/tests/mpeg_test_decode.h"

namespace {

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<std::int16_t> Samples(const std::string& bytes) {
    std::vector<std::int16_t> out(bytes.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// The largest difference of two signals of the same length, in 16-bit steps.
int LargestDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    int most = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

TEST(EncoderGap, ALameSongDecodesToExactlyItsSourcesSamples) {
    if (!Shell("command -v sox") || !Shell("command -v lame") || !Shell("command -v mpg123")) GTEST_SKIP() << "sox, lame and mpg123";
    testsupport::TempDir dir;
    struct TCase {
        const char* name;
        std::uint32_t rate;
        int channels;
        std::uint32_t samples;  // per channel: no whole number of frames
        const char* lame;
        bool trimmed;  // the file carries the LAME extension
    } const cases[] = {
        {"cbr", 44100, 2, 70001, "-b 192", true},
        {"vbr", 44100, 2, 99999, "-V 4", true},
        {"mpeg2_mono", 22050, 1, 30011, "-b 96 -m m", true},
        {"no_tag", 44100, 2, 70001, "-b 192 -t", false},
    };
    std::mt19937 rng(122);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wav = dir.File(std::string(c.name) + ".wav");
        const std::string mp3 = dir.File(std::string(c.name) + ".mp3");
        const std::string raw = dir.File(std::string(c.name) + ".raw");
        ASSERT_TRUE(Shell("sox -R -D -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " -n -b 16 '" +
                        wav + "' synth " + std::to_string(c.samples) + "s sine 200-5000 vol -6dB"));
        ASSERT_TRUE(Shell(std::string("lame --quiet ") + c.lame + " '" + wav + "' '" + mp3 + "'"));
        ASSERT_TRUE(Shell(std::string("mpg123 -q --cpu generic ") + (c.trimmed ? "" : "--no-gapless ") + "-O '" + raw + "' '" +
                          mp3 + "'"));
        const std::vector<std::int16_t> reference = Samples(testsupport::ReadWholeFile(raw));
        if (c.trimmed) {
            EXPECT_EQ(reference.size(), std::size_t{c.samples} * c.channels);
        }

        const mpegtest::TDecoded file = mpegtest::DecodeFile(mp3);
        const std::string bytes = testsupport::ReadWholeFile(mp3);
        const mpegtest::TDecoded pushed =
            mpegtest::DecodePushed(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), rng, 3000);
        for (const mpegtest::TDecoded* decoded : {&file, &pushed}) {
            ASSERT_EQ(decoded->openResult, 0);
            EXPECT_EQ(decoded->pcm.size(), reference.size());
            EXPECT_LE(LargestDifference(decoded->pcm, reference), 1);
        }
    }
}

}  // namespace
