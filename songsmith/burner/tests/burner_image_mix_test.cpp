// Mixed tracks burnt to the image drive and read back from its BIN/CUE:
// the disc is checked against the songs decoded by sox and mixed here by
// the fader settings (each song overlapping the next by the overlap, fading
// in and out over the fade), never against another path of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "songsmith/burn/burn_strategy.h"
#include "songsmith/burner/burn_sound_steps.h"
#include "songsmith/burner/tests/burner_worker_fixture.h"
#include "songsmith/session/session_totals.h"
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

// A song placed in the mix: its decode (cut to what the disc holds of it),
// where it starts, and the fades its envelope gives it (0: none).
struct TMixedSong {
    TSamples samples;
    std::int64_t startMs;
    double fadeInMs = 0.0;
    double fadeOutMs = 0.0;
};

// The sound engine sets a sound's gain from its envelope every 30 ms: a
// fading song may be this much ahead of or behind its fade. Its gains are
// fixed point, 8192 being 1.0, and each song's scaled sample loses its
// fraction.
constexpr double kEnvelopeStepMs = 30.0;
constexpr double kGainUnit = 1.0 / 8192;

// The songs summed from their starts, each scaled by a linear fade from
// silence over its fade in and to silence over its fade out; a song shorter
// than both fades rises to its full level where the fades divide it (in
// their ratio) and falls from there. totalMs long, clipped to 16 bits.
// Beside each sample, how far the engine's gains may take it from there
// (and a unit of rounding).
struct TMix {
    TSamples samples;
    std::vector<double> slack;
};
TMix Mix(const std::vector<TMixedSong>& songs, std::int64_t totalMs) {
    const std::size_t count = static_cast<std::size_t>(totalMs * kFramesPerSecond / 1000) * 2;
    std::vector<double> sum(count, 0.0);
    std::vector<double> slack(count, 1.0);
    for (const TMixedSong& song : songs) {
        const std::size_t frames = song.samples.size() / 2;
        const double lengthMs = 1000.0 * static_cast<double>(frames) / kFramesPerSecond;
        double in = song.fadeInMs, out = song.fadeOutMs;
        if (in + out > lengthMs) {
            const double scale = lengthMs / (in + out);
            in *= scale;
            out *= scale;
        }
        const std::size_t first = static_cast<std::size_t>(song.startMs * kFramesPerSecond / 1000);
        for (std::size_t f = 0; f < frames && (first + f) * 2 < count; ++f) {
            const double ms = 1000.0 * static_cast<double>(f) / kFramesPerSecond;
            double level = 1.0, step = 0.0;
            if (in > 0.0) {
                level = std::min(level, ms / in);
                if (ms < in + kEnvelopeStepMs) step = std::max(step, kEnvelopeStepMs / in);
            }
            if (out > 0.0) {
                level = std::min(level, (lengthMs - ms) / out);
                if (lengthMs - ms < out + kEnvelopeStepMs) step = std::max(step, kEnvelopeStepMs / out);
            }
            for (std::size_t c = 0; c < 2; ++c) {
                const double sample = song.samples[f * 2 + c];
                sum[(first + f) * 2 + c] += level * sample;
                slack[(first + f) * 2 + c] += 1.0 + std::abs(sample) * (kGainUnit + step);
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

// The engines and burn modes a disc is burnt with.
struct TBurnWay {
    std::int32_t engine;
    int mode;
};
std::ostream& operator<<(std::ostream& out, const TBurnWay& way) {
    return out << "engine " << way.engine << " mode " << way.mode;
}
// Both engines rendering the whole session to files, and on the fly.
constexpr TBurnWay kRenderedWays[] = {{1, 1}, {1, 5}, {0, 1}};

// The sector of 1/75 s nearest to ms (a track ends at the sector nearest
// to its end).
std::int64_t Sectors(std::int64_t ms) { return (ms * 75 + 500) / 1000; }

class ImageMixTest : public workertest::WorkerTest {
protected:
    // A quiet tone, so three songs overlapping never clip.
    std::string Tone(const std::string& name, int seconds, int pitch) {
        return Song(name, seconds, "-r 44100 -c 2 -b 16",
                    "synth " + std::to_string(seconds) + " sine " + std::to_string(pitch) + " vol 0.3");
    }

    // Burns the session each way onto an image drive of capacityMinutes and
    // checks the disc read back from its BIN/CUE: its tracks start at
    // starts (sectors), it is the expected mix in every sample but for the
    // engine's fade steps, and it is never silent for longer than the mix
    // (but for those steps).
    void BurnAndCompare(const std::vector<TBurnWay>& ways, TMix expected, const std::vector<std::int64_t>& starts,
                        std::int32_t capacityMinutes = 80) {
        // The disc ends on a whole sector, in silence.
        constexpr std::size_t kSectorSamples = 2352 / 2;
        const std::size_t padded = (expected.samples.size() + kSectorSamples - 1) / kSectorSamples * kSectorSamples;
        expected.samples.resize(padded, 0);
        expected.slack.resize(padded, 1.0);
        const TSilence allowed = LongestSilence(expected.samples);
        for (const TBurnWay& way : ways) {
            SCOPED_TRACE(::testing::Message() << way);
            UseImageDrive(way.engine, workertest::ShortTiming(), capacityMinutes);
            // The player's own fades, as a burn from the window renders them.
            burner_->SetEnvelopes(PlayerEnvelopes(tracks_, prefs_));
            const std::size_t postsBefore = Posts().size();
            Burn(way.mode);
            ASSERT_EQ(PostsAfter(postsBefore), std::vector<std::string>{workertest::Finished(1, 1)});
            EXPECT_EQ(CueStarts(workertest::ReadWhole(TrayFolder() + "disc.cue")), starts);
            const TSamples disc = SamplesOf(workertest::ReadWhole(TrayFolder() + "disc.bin"));
            EXPECT_EQ(disc.size(), expected.samples.size());
            // Where songs fade to silence and from it, the engine's gain step
            // may hold the silence a step longer at either end.
            const TSilence silence = LongestSilence(disc);
            const double steps = allowed.ms > 1.0 ? 2 * kEnvelopeStepMs : 0.0;
            EXPECT_LE(silence.ms, allowed.ms + steps + 0.1) << "silent at " << silence.atMs << " ms";
            std::size_t wrong = 0, firstWrong = 0;
            for (std::size_t i = 0; i < std::min(disc.size(), expected.samples.size()); ++i)
                if (std::abs(disc[i] - expected.samples[i]) > expected.slack[i] && wrong++ == 0) firstWrong = i;
            EXPECT_EQ(wrong, 0u) << "first at " << 1000.0 * static_cast<double>(firstWrong / 2) / kFramesPerSecond
                                 << " ms";
        }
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
    const TMix expected = Mix({{SoxDecode(songs[0]), 0, 0, 1500},
                               {SoxDecode(songs[1]), 7500, 1500, 1500},
                               {SoxDecode(songs[2]), 8000, 1500, 0}},
                              18000);
    // Tracks end a fade into the next song, each at least 4 s long; the
    // last where its song ends.
    BurnAndCompare({std::begin(kRenderedWays), std::end(kRenderedWays)}, expected,
                   {0, Sectors(9000), Sectors(13000)});
}

// Several songs shorter than a disc track in a row (overlap 2.5 s, fade
// 1.5 s): the overlap gives way where the tracks need it, so each track
// starts on its own song, 4 s after the one before, and the disc ends
// where the music ends. A track starts no deeper in its song than the
// short songs after it let theirs start (here half a second, the middle of
// the 1 s song), so a short song that must wait waits only what the track
// before it lacks; nothing else is silent, and no song is stacked on the
// ones before it.
TEST_F(ImageMixTest, SeveralShortSongsInAMixKeepEveryTrackOnItsSong) {
    if (!songfiles::HaveTools({"sox"})) GTEST_SKIP() << "sox is needed";
    prefs_.fadePreferences = TFadePreferences{2, 0, 2500, 1500};
    struct TPlaced {
        int seconds;
        std::int64_t songStartMs;
        std::int64_t trackStartMs;
    };
    struct TCase {
        const char* name;
        std::vector<TPlaced> songs;
        std::int64_t discMs;
    } cases[] = {
        // 10 s: track 2 starts 0.5 s into the 3 s song at 7.5 s. The 2 s
        // song holds track 3 4 s later (12 s) half a second in, so starts at
        // 11.5 s, a second after the 3 s song ends; the 1 s song holds
        // track 4 at 16 s, starting at 15.5 s, two seconds after the 2 s
        // song ends; the last song starts with the 1 s one (its length
        // bounds the overlap) and holds track 5 at 20 s.
        {"10/3/2/1/10", {{10, 0, 0}, {3, 7500, 8000}, {2, 11500, 12000}, {1, 15500, 16000}, {10, 15500, 20000}},
         25500},
        // The same with a last song overlapping the one before by 2.5 s,
        // its track 1.5 s into it.
        {"10/3/2/1/10/10",
         {{10, 0, 0}, {3, 7500, 8000}, {2, 11500, 12000}, {1, 15500, 16000}, {10, 15500, 20000}, {10, 23000, 24500}},
         33000},
    };
    int pitch = 300;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        tracks_.Clear(false);
        std::vector<TMixedSong> mixed;
        std::vector<std::int64_t> starts;
        for (std::size_t i = 0; i < c.songs.size(); ++i) {
            const TPlaced& placed = c.songs[i];
            const std::string song = Tone(std::to_string(pitch) + ".wav", placed.seconds, pitch);
            pitch += 70;
            Add(song);
            mixed.push_back({SoxDecode(song), placed.songStartMs, i > 0 ? 1500.0 : 0.0,
                             i + 1 < c.songs.size() ? 1500.0 : 0.0});
            // Each track starts inside its own song.
            EXPECT_GE(placed.trackStartMs, placed.songStartMs);
            EXPECT_LT(placed.trackStartMs, placed.songStartMs + placed.seconds * 1000);
            starts.push_back(Sectors(placed.trackStartMs));
        }
        BurnAndCompare({kRenderedWays[0], kRenderedWays[1]}, Mix(mixed, c.discMs), starts);
    }
}

// How strongly a tone of hz sounds in the left channel over windowMs from
// frame: its amplitude through a Hann window, so that a song's offset and
// the other songs' tones (100 Hz or more away) hardly reach it.
double ToneAmplitude(const TSamples& samples, std::size_t frame, double hz, double windowMs) {
    const auto frames = static_cast<std::size_t>(windowMs * kFramesPerSecond / 1000);
    double re = 0.0, im = 0.0, weights = 0.0;
    for (std::size_t i = 0; i < frames && (frame + i) * 2 < samples.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(frames));
        const double phase = 2.0 * M_PI * hz * static_cast<double>(frame + i) / kFramesPerSecond;
        re += w * samples[(frame + i) * 2] * std::cos(phase);
        im += w * samples[(frame + i) * 2] * std::sin(phase);
        weights += w;
    }
    return weights > 0.0 ? 2.0 * std::hypot(re, im) / weights : 0.0;
}

// Frames silent on both channels from first up to end.
std::size_t SilentFrames(const TSamples& samples, std::size_t first, std::size_t end) {
    std::size_t silent = 0;
    for (std::size_t f = first; f < end && f * 2 + 1 < samples.size(); ++f)
        if (samples[2 * f] == 0 && samples[2 * f + 1] == 0) ++silent;
    return silent;
}

// Songs shorter than the 4 s a disc track needs, mixed (overlap 2.5 s,
// fade 1.5 s). A track must hold 4 s, and a song fills its track with at
// most its own length, so a track may hold 4 s less its song's length of
// silence, and no more. Each song is a tone of its own pitch on an offset
// of its own, never zero, so every zero on the disc is padding. Read back
// from the image: every track is no more silent than that (the engine's
// fade steps aside), its song sounds where the track starts, and the
// totals line gives the disc's length to the second.
TEST_F(ImageMixTest, ShortSongsInAMixHoldNoMoreSilenceThanTheirTracksNeed) {
    if (!songfiles::HaveTools({"sox"})) GTEST_SKIP() << "sox is needed";
    prefs_.fadePreferences = TFadePreferences{2, 0, 2500, 1500};
    constexpr double kToneLevel = 0.05;
    struct TCase {
        const char* name;
        std::vector<double> seconds;
    } cases[] = {
        {"10/3/2/1/10", {10, 3, 2, 1, 10}},
        {"1/1/1/1/10", {1, 1, 1, 1, 10}},
        {"twenty 2 s songs", std::vector<double>(20, 2.0)},
        // A disc of 14.995 s, its last sector reaching into the 15th s.
        {"10/7.495", {10, 7.495}},
    };
    int made = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        tracks_.Clear(false);
        std::vector<double> pitches;
        for (std::size_t i = 0; i < c.seconds.size(); ++i) {
            pitches.push_back(300.0 + 100.0 * static_cast<double>(i));
            const std::string name = "short" + std::to_string(made++) + ".wav";
            const double offset = 0.06 + 0.004 * static_cast<double>(i);
            Add(Song(name, c.seconds[i], "-r 44100 -c 2 -b 16",
                     "synth " + std::to_string(c.seconds[i]) + " sine " + std::to_string(pitches.back()) + " vol " +
                         std::to_string(kToneLevel) + " dcshift " + std::to_string(offset)));
        }
        for (const TBurnWay& way : kRenderedWays) {
            SCOPED_TRACE(::testing::Message() << way);
            UseImageDrive(way.engine);
            burner_->SetEnvelopes(PlayerEnvelopes(tracks_, prefs_));
            const std::size_t postsBefore = Posts().size();
            Burn(way.mode);
            ASSERT_EQ(PostsAfter(postsBefore), std::vector<std::string>{workertest::Finished(1, 1)});
            const std::vector<std::int64_t> starts = CueStarts(workertest::ReadWhole(TrayFolder() + "disc.cue"));
            const TSamples disc = SamplesOf(workertest::ReadWhole(TrayFolder() + "disc.bin"));
            ASSERT_EQ(starts.size(), c.seconds.size());
            std::size_t sounding = disc.size() / 2;
            while (sounding > 0 && disc[2 * sounding - 2] == 0 && disc[2 * sounding - 1] == 0) --sounding;
            for (std::size_t k = 0; k < starts.size(); ++k) {
                SCOPED_TRACE(::testing::Message() << "track " << k + 1);
                const auto first = static_cast<std::size_t>(starts[k] * kFramesPerSecond / 75);
                const std::size_t end = k + 1 < starts.size()
                                            ? static_cast<std::size_t>(starts[k + 1] * kFramesPerSecond / 75)
                                            : sounding;
                const double forcedMs = std::max(0.0, 4000.0 - 1000.0 * c.seconds[k]);
                const double silentMs = 1000.0 * static_cast<double>(SilentFrames(disc, first, end)) / kFramesPerSecond;
                EXPECT_LE(silentMs, forcedMs + 2 * kEnvelopeStepMs + 1.0);
                const double heard = ToneAmplitude(disc, first, pitches[k], 40.0) / (kToneLevel * 32768);
                EXPECT_GT(heard, 0.1) << "its song is not heard where it starts";
            }
            // The totals line, as the session list makes it, against the
            // disc read back, in whole seconds.
            const TSessionTotalsText totals =
                UpdateTotals(SessionTotalsInput(tracks_, prefs_.bTrimSoundsAutomatically != 0, 80 * 60000));
            const std::size_t discSeconds = disc.size() / 2 / kFramesPerSecond;
            ASSERT_EQ(totals.numbers.size(), 4u);
            EXPECT_EQ(totals.numbers[0] * 60 + totals.numbers[1], static_cast<int>(discSeconds))
                << "totals " << totals.numbers[0] << ":" << totals.numbers[1];
        }
    }
}

// Mixed tracks and the engine that does not mix while it writes, the
// songs not converted first (the convert question answered No): the disc
// holds the songs one after another, whole and unmixed, as the question
// says.
TEST_F(ImageMixTest, WithoutConvertingTheOtherEngineWritesTheSongsOneAfterAnother) {
    if (!songfiles::HaveTools({"sox"})) GTEST_SKIP() << "sox is needed";
    prefs_.fadePreferences = TFadePreferences{2, 0, 2500, 1500};
    const std::vector<std::string> songs = {Tone("six.wav", 6, 350), Tone("five.wav", 5, 430),
                                            Tone("seven.wav", 7, 510)};
    for (const std::string& song : songs) Add(song);
    const int mode = ChooseBurnStrategy(false, false, prefs_.fadePreferences.transitionMode,
                                        prefs_.bMandatoryWaveConversionsOnly != 0)
                         .mode;
    const TMix expected =
        Mix({{SoxDecode(songs[0]), 0}, {SoxDecode(songs[1]), 6000}, {SoxDecode(songs[2]), 11000}}, 18000);
    BurnAndCompare({{0, mode}}, expected, {0, Sectors(6000), Sectors(11000)});
}

// A session longer than the disc with the will-not-fit dialog's fade-out
// of 8 s (the transitions' own fade is 1.5 s): the song cut at the capacity
// fades to silence over its last 8 s and keeps its start as it was, whether
// the whole session is rendered (cut to end 7 s before the capacity) or
// only the tracks that need it are converted (cut 0.1 s before it).
TEST_F(ImageMixTest, ASongCutAtTheCapacityFadesOutOverTheChosenSeconds) {
    if (!songfiles::HaveTools({"sox"})) GTEST_SKIP() << "sox is needed";
    prefs_.fadePreferences = TFadePreferences{0, 2000, 2500, 1500};
    prefs_.excessTreatment = 2;
    prefs_.excessFadeTime = 8000;
    const std::vector<std::string> songs = {Tone("first.wav", 20, 330), Tone("second.wav", 20, 410),
                                            Tone("third.wav", 30, 490)};
    for (const std::string& song : songs) Add(song);
    struct TCase {
        TBurnWay way;
        std::int64_t thirdMs;
    } cases[] = {{{1, 1}, 13000}, {{1, 5}, 13000}, {{0, 2}, 19900}};
    for (const TCase& c : cases) {
        TSamples third = SoxDecode(songs[2]);
        third.resize(static_cast<std::size_t>(c.thirdMs * kFramesPerSecond / 1000) * 2);
        const std::int64_t discMs = 40000 + c.thirdMs;
        const TMix expected =
            Mix({{SoxDecode(songs[0]), 0}, {SoxDecode(songs[1]), 20000}, {std::move(third), 40000, 0, 8000}}, discMs);
        BurnAndCompare({c.way}, expected, {0, Sectors(20000), Sectors(40000)}, 1);
    }
}

}  // namespace
