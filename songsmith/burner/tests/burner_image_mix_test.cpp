// Mixed tracks burnt to the image drive and read back from its BIN/CUE:
// the disc is checked against the songs decoded by sox and mixed here by
// the fader settings (each song overlapping the next by the overlap, fading
// in and out over the fade), never against another path of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "songsmith/burner/burn_sound_steps.h"
#include "songsmith/burner/tests/burner_worker_fixture.h"
#include "testsupport/command_output.h"

namespace {

constexpr int kFramesPerSecond = 44100;

// 16-bit stereo samples, interleaved.
using TSamples = std::vector<std::int16_t>;

TSamples SamplesOf(const std::string& bytes) {
    TSamples samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    return samples;
}

// A song as sox decodes it to CD audio.
TSamples SoxDecode(const std::string& path) {
    return SamplesOf(testsupport::CommandOutput("sox '" + path +
                                                "' -t raw -e signed-integer -b 16 -c 2 -r 44100 -L - 2>/dev/null"));
}

struct TMixedSong {
    TSamples samples;
    std::int64_t startMs;
    bool fadeIn, fadeOut;
};

// The sound engine sets a sound's gain from its envelope every 30 ms: a
// fading song may be this much ahead of or behind its fade. Its gains are
// fixed point, 8192 being 1.0, and each song's scaled sample loses its
// fraction.
constexpr double kEnvelopeStepMs = 30.0;
constexpr double kGainUnit = 1.0 / 8192;

// The songs summed from their starts, each scaled by a linear fade from
// silence over its first fadeMs and to silence over its last fadeMs where
// asked; totalMs long, clipped to 16 bits. Beside each sample, how far the
// engine's gains may take it from there (and a unit of rounding).
struct TMix {
    TSamples samples;
    std::vector<double> slack;
};
TMix Mix(const std::vector<TMixedSong>& songs, double fadeMs, std::int64_t totalMs) {
    const std::size_t count = static_cast<std::size_t>(totalMs * kFramesPerSecond / 1000) * 2;
    std::vector<double> sum(count, 0.0);
    std::vector<double> slack(count, 1.0);
    for (const TMixedSong& song : songs) {
        const std::size_t frames = song.samples.size() / 2;
        const double lengthMs = 1000.0 * static_cast<double>(frames) / kFramesPerSecond;
        const std::size_t first = static_cast<std::size_t>(song.startMs * kFramesPerSecond / 1000);
        for (std::size_t f = 0; f < frames && (first + f) * 2 < count; ++f) {
            const double ms = 1000.0 * static_cast<double>(f) / kFramesPerSecond;
            double level = 1.0;
            bool fading = false;
            if (song.fadeIn) {
                level = std::min(level, ms / fadeMs);
                fading = ms < fadeMs + kEnvelopeStepMs;
            }
            if (song.fadeOut) {
                level = std::min(level, (lengthMs - ms) / fadeMs);
                fading = fading || lengthMs - ms < fadeMs + kEnvelopeStepMs;
            }
            for (std::size_t c = 0; c < 2; ++c) {
                const double sample = song.samples[f * 2 + c];
                sum[(first + f) * 2 + c] += level * sample;
                slack[(first + f) * 2 + c] +=
                    1.0 + std::abs(sample) * (kGainUnit + (fading ? kEnvelopeStepMs / fadeMs : 0.0));
            }
        }
    }
    TMix mix{TSamples(count), std::move(slack)};
    for (std::size_t i = 0; i < count; ++i)
        mix.samples[i] = static_cast<std::int16_t>(std::clamp(std::lround(sum[i]), -32768L, 32767L));
    return mix;
}

// The longest run of frames that are silent on both channels, in ms, and
// where it starts.
struct TSilence {
    double ms = 0.0;
    double atMs = 0.0;
};
TSilence LongestSilence(const TSamples& samples) {
    std::size_t longest = 0, at = 0, run = 0;
    for (std::size_t f = 0; f < samples.size() / 2; ++f) {
        run = samples[2 * f] == 0 && samples[2 * f + 1] == 0 ? run + 1 : 0;
        if (run > longest) {
            longest = run;
            at = f + 1 - run;
        }
    }
    return {1000.0 * static_cast<double>(longest) / kFramesPerSecond, 1000.0 * static_cast<double>(at) / kFramesPerSecond};
}

// Where the CUE's tracks start (INDEX 01), in sectors.
std::vector<std::int64_t> CueStarts(const std::string& cue) {
    std::vector<std::int64_t> starts;
    const std::string index = "INDEX 01 ";
    for (std::size_t at = cue.find(index); at != std::string::npos; at = cue.find(index, at + 1)) {
        int minutes = 0, seconds = 0, frames = 0;
        if (std::sscanf(cue.c_str() + at + index.size(), "%d:%d:%d", &minutes, &seconds, &frames) == 3)
            starts.push_back((std::int64_t{minutes} * 60 + seconds) * 75 + frames);
    }
    return starts;
}

class ImageMixTest : public workertest::WorkerTest {
protected:
    // A quiet tone, so three songs overlapping never clip.
    std::string Tone(const std::string& name, int seconds, int pitch) {
        return Song(name, seconds, "-r 44100 -c 2 -b 16",
                    "synth " + std::to_string(seconds) + " sine " + std::to_string(pitch) + " vol 0.3");
    }
};

// A song shorter than a disc track between two mixed ones (10 s, 3 s,
// 10 s; overlap 2.5 s, fade 1.5 s): every song overlaps the next by the
// overlap, so the mix never falls silent; only the short song's track end
// moves, to give its disc track the shortest length a track may have.
TEST_F(ImageMixTest, AMixWithAShortSongStaysContinuousOnTheDisc) {
    if (!songfiles::HaveTools({"sox"})) GTEST_SKIP() << "sox is needed";
    prefs_.fadePreferences = TFadePreferences{2, 0, 2500, 1500};
    const std::vector<std::string> songs = {Tone("ten.wav", 10, 300), Tone("three.wav", 3, 440),
                                            Tone("last.wav", 10, 520)};
    for (const std::string& song : songs) Add(song);
    // Songs start where the one before ends less the overlap.
    const TMix expected = Mix({{SoxDecode(songs[0]), 0, false, true},
                               {SoxDecode(songs[1]), 7500, true, true},
                               {SoxDecode(songs[2]), 8000, true, false}},
                              1500.0, 18000);
    const TSilence allowed = LongestSilence(expected.samples);
    // Tracks end a fade into the next song, each at least 4 s long; the
    // last where its song ends. In sectors of 1/75 s.
    const std::vector<std::int64_t> starts = {0, 9000 * 75 / 1000, 13000 * 75 / 1000};

    struct TCase {
        std::int32_t engine;
        int mode;
    } cases[] = {{1, 1}, {1, 5}, {0, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "engine " << c.engine << " mode " << c.mode);
        UseImageDrive(c.engine);
        // The player's own fades, as a burn from the window renders them.
        burner_->SetEnvelopes(PlayerEnvelopes(tracks_, prefs_));
        const std::size_t postsBefore = Posts().size();
        Burn(c.mode);
        ASSERT_EQ(PostsAfter(postsBefore), std::vector<std::string>{workertest::Finished(1, 1)});
        EXPECT_EQ(CueStarts(workertest::ReadWhole(TrayFolder() + "disc.cue")), starts);
        const TSamples disc = SamplesOf(workertest::ReadWhole(TrayFolder() + "disc.bin"));
        EXPECT_EQ(disc.size(), expected.samples.size());
        const TSilence silence = LongestSilence(disc);
        EXPECT_LE(silence.ms, allowed.ms + 0.1) << "silent at " << silence.atMs << " ms";
        // Every sample is the mix's, but for the engine's fade steps.
        std::size_t wrong = 0, firstWrong = 0;
        for (std::size_t i = 0; i < std::min(disc.size(), expected.samples.size()); ++i)
            if (std::abs(disc[i] - expected.samples[i]) > expected.slack[i] && wrong++ == 0) firstWrong = i;
        EXPECT_EQ(wrong, 0u) << "first at " << 1000.0 * static_cast<double>(firstWrong / 2) / kFramesPerSecond
                             << " ms";
    }
}

}  // namespace
