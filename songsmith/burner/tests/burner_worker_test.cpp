// The burn worker against the scripted writer: what each write code turns
// into, the retries and the new layout after an answered request, aborts
// before and during a write, the 99-track limit, the space check, the write
// block handed to the drive, and the messages to the main window.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platter/errors.h"
#include "songsmith/system/fixed_drives.h"
#include "songsmith/burner/tests/burner_worker_fixture.h"
#include "songsmith/session/track_states.h"

namespace {

using workertest::Error;
using workertest::Finished;

class BurnWorkerTest : public workertest::WorkerTest {
protected:
    void SetUp() override {
        WorkerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        drives_.engine = 0;
    }
    // Two CD-quality songs, written as they are in modes 2 to 4.
    void TwoSongs(double seconds = 5.0) {
        Add(Song("a.wav", seconds));
        Add(Song("b.wav", seconds));
    }
    std::size_t WriteCount() { return writer_->Writes().size(); }
};

// Each case scripts only the first write; Burn's default operator answers every request with true,
// so a request case retries the block and that retry gets the writer's unscripted result, which
// the expectations below treat as success.
TEST_F(BurnWorkerTest, EachWriteCodeBecomesAnErrorIndexOrARequestThatRetriesTheWrite) {
    TwoSongs();
    struct TCase {
        std::int32_t code;
        int request;     // 0: none
        int errorIndex;  // when no request
    } cases[] = {
        {PLATTER_WRITE_NO_DISC, 1, 0},   {PLATTER_WRITE_NOT_BLANK, 1, 0}, {PLATTER_WRITE_REWRITABLE, 2, 0},
        {PLATTER_WRITE_REFUSED, 0, 14},  {PLATTER_WRITE_FAILED, 0, 14},   {PLATTER_WRITE_UNDERRUN, 0, 15},
        {12, 0, 9},
    };
    // The burner, writer and recorder live across all cases, so writes and posts are counted from
    // what existed before each burn.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.code);
        const std::size_t writesBefore = WriteCount();
        const std::size_t postsBefore = Posts().size();
        // No worker runs between burns, so the notes are cleared without the lock and then hold
        // only this case's requests.
        notes_.clear();
        writer_->ScriptWrite(TFakeWrite{c.code, "drive says " + std::to_string(c.code), {}, -1});
        Burn(2);
        const std::vector<std::string> posts = PostsAfter(postsBefore);
        if (c.request != 0) {
            // Answered: the same block is written again and succeeds.
            EXPECT_EQ(Notes(), std::vector<std::string>{"request " + std::to_string(c.request)});
            // The refused write plus its retry, with the same track files both times.
            ASSERT_EQ(WriteCount(), writesBefore + 2);
            const auto writes = writer_->Writes();
            EXPECT_EQ(writes[writesBefore].paths, writes[writesBefore + 1].paths);
            // A single finished post with result 1 and notAborted 1, and no error post.
            EXPECT_EQ(posts, std::vector<std::string>{Finished(1, 1)});
            EXPECT_EQ(burner_->State(), kBurnStateBurnt);
        } else {
            EXPECT_TRUE(Notes().empty());
            EXPECT_EQ(WriteCount(), writesBefore + 1);
            EXPECT_EQ(burner_->Status().ErrorIndex(), c.errorIndex);
            // A failure posts a finished message with result 0, then the error with its index.
            EXPECT_EQ(posts, (std::vector<std::string>{Finished(0, 1), Error(c.errorIndex)}));
            // The drive's own text is kept as the error text.
            EXPECT_EQ(std::string(burner_->Status().ErrorText()), "drive says " + std::to_string(c.code));
            EXPECT_EQ(burner_->State(), kBurnStateNoDisc);
        }
    }
}

// Two 40 s songs give a first layout of 40000 + 40000 = 80000 ms; the new disc holds 59990 ms, so
// the first track stays whole and the second is cut to under 20000 ms.
TEST_F(BurnWorkerTest, ADiscTooSmallAnsweredLaysTheSessionOutAgainForTheNewDisc) {
    TwoSongs(40.0);
    writer_->ScriptWrite(TFakeWrite{PLATTER_WRITE_DISC_TOO_SMALL, "too small", {}, -1});
    // The user puts in a one-minute disc; the new layout reads it from the
    // drive whatever the engine.
    prefs_.bAutoDetectMediaSize = 0;
    // Only the too-small request is expected here; the capacity shrinks before the answer, and
    // Burn then agrees to leave off what exceeds MaxMilsPerCD(true).
    Burn(2, false, 1, [this](int request) {
        EXPECT_EQ(request, 4);
        writer_->capacityMs = 60000 - 10;
        return true;
    });
    // The error index and the posts are printed to explain a wrong count.
    ASSERT_EQ(WriteCount(), 2u) << burner_->Status().ErrorIndex() << " " << ::testing::PrintToString(Posts());
    const auto writes = writer_->Writes();
    EXPECT_EQ(writes[0].block.totalLengthMs, 80000);
    EXPECT_LT(writes[1].block.totalLengthMs, 60000);
    EXPECT_EQ(writes[1].block.tracks[0].lengthBytes, writes[0].block.tracks[0].lengthBytes);
    EXPECT_LT(writes[1].block.tracks[1].lengthBytes, writes[0].block.tracks[1].lengthBytes);
    // The cut track was rendered into a file of its own.
    EXPECT_EQ(writes[1].paths[0], writes[0].paths[0]);
    EXPECT_NE(writes[1].paths[1], writes[0].paths[1]);
    EXPECT_EQ(Posts(), std::vector<std::string>{Finished(1, 1)});
}

// Two copies, the second disc too small: once answered, only the second
// copy is laid out and written again; the first stays written.
TEST_F(BurnWorkerTest, ADiscTooSmallForTheSecondCopyRedoesOnlyThatCopy) {
    TwoSongs(40.0);
    prefs_.bAutoDetectMediaSize = 0;
    writer_->ScriptWrite(TFakeWrite{PLATTER_WRITE_OK, "", {}, -1});
    // The first copy's write succeeds and the second copy's is refused as too small.
    writer_->ScriptWrite(TFakeWrite{PLATTER_WRITE_DISC_TOO_SMALL, "too small", {}, -1});
    std::vector<int> requests;
    Burn(2, false, 2, [this, &requests](int request) {
        requests.push_back(request);
        if (request == 4) writer_->capacityMs = 60000 - 10;
        return true;
    });
    // Copy 1, copy 2 refused, copy 2 on the smaller disc.
    ASSERT_EQ(WriteCount(), 3u) << ::testing::PrintToString(Posts());
    // Request 1 asks for the second copy's disc and request 4 for the smaller one.
    EXPECT_EQ(requests, (std::vector<int>{1, 4}));
    const auto writes = writer_->Writes();
    EXPECT_EQ(writes[0].block.totalLengthMs, 80000);
    EXPECT_LT(writes[2].block.totalLengthMs, 60000);
    // The copy index counts both copies as done.
    EXPECT_EQ(burner_->Status().CopyIndex(), 2);
    EXPECT_EQ(Posts(), std::vector<std::string>{Finished(1, 1)});
}

TEST_F(BurnWorkerTest, AFailureOnceWritingHasBegunSpoilsTheDiscAndAnAbortThenIsReported) {
    TwoSongs();
    // These events report user data and track 1 as started before the scripted code returns, so
    // the write counts as begun.
    const std::vector<TFakeTimedEvent> begun = {{0, EVENT_RECORD_USERDATA_START, 0, 0},
                                                {0, EVENT_RECORD_TRACK_START, 1, 100}};
    struct TCase {
        std::int32_t code;
        bool abortWhileWriting;
        bool isTest;
        int errorIndex;
        int notAborted;
    } cases[] = {
        // A code that would have asked for a disc spoils it once the tracks
        // were being written.
        {PLATTER_WRITE_NOT_BLANK, false, false, 14, 1},
        // An underrun stays an underrun.
        {PLATTER_WRITE_UNDERRUN, false, false, 15, 1},
        {PLATTER_WRITE_NOT_BLANK, true, false, 11, 0},
        {PLATTER_WRITE_NOT_BLANK, true, true, 10, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.errorIndex);
        const std::size_t postsBefore = Posts().size();
        notes_.clear();
        // The host's logo-mode call with mode 2 sets the abort flag directly, without AbortBurn,
        // for the cases that abort while writing.
        host_.onLogoMode = [this, &c](int mode) {
            if (mode == 2 && c.abortWhileWriting) burner_test::StatusOf(*burner_).SetAborted(true);
        };
        writer_->ScriptWrite(TFakeWrite{c.code, "lost", begun, -1});
        Burn(2, c.isTest);
        // Cleared so later burns in this test are not aborted.
        host_.onLogoMode = nullptr;
        // No case asks a request, not even the not-blank code once writing has begun.
        EXPECT_TRUE(Notes().empty());
        const std::vector<std::string> posts = PostsAfter(postsBefore);
        EXPECT_EQ(posts, (std::vector<std::string>{Finished(0, c.notAborted), Error(c.errorIndex)}));
        EXPECT_EQ(burner_->State(), kBurnStateNoDisc);
    }
}

TEST_F(BurnWorkerTest, AnAbortInTheWindowBeforeTheWriteCostsNoDisc) {
    TwoSongs();
    TBurnTiming timing = workertest::ShortTiming();
    // The window lasts 600000 ms, so the worker is surely still in it when the abort comes.
    timing.preWriteWindowMs = 600000;
    // A new burner with this timing replaces the one SetUp made.
    MakeBurner(drives_, timing);
    ASSERT_TRUE(burner_->StartBurn(2, 0, false));
    // The worker sets the writing flag as the window opens.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!burner_->Status().IsWriting() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(burner_->Status().IsWriting());
    // AbortBurn returns only after the worker has ended, as the next line checks.
    burner_->AbortBurn();
    EXPECT_FALSE(burner_->Status().WorkerRunning());
    EXPECT_EQ(WriteCount(), 0u);
    EXPECT_EQ(burner_->Status().ErrorIndex(), 10);
    // The abort reports notAborted 0 and error index 10.
    EXPECT_EQ(Posts(), (std::vector<std::string>{Finished(0, 0), Error(10)}));
}

TEST_F(BurnWorkerTest, ASessionOfAHundredTracksBurnsItsFirstNinetyNine) {
    Add(Song("a.wav", 4.5));
    // Ninety-nine copies of the first track make a hundred.
    for (int i = 1; i < 100; ++i) tracks_.AppendCopy(*tracks_.GetAt(0));
    ASSERT_EQ(tracks_.GetCount(), 100);
    Burn(4);
    ASSERT_EQ(WriteCount(), 1u);
    const TFakeWriteRecord write = writer_->Writes()[0];
    EXPECT_EQ(write.block.trackCount, 99);
    EXPECT_EQ(write.paths.size(), 99u);
    EXPECT_EQ(write.block.tracks[98].fileType, PLATTER_FILE_WAV_ORIGINAL);
    // Bytes are milliseconds times 176.4 (44.1 kHz, 16-bit stereo): 4500 × 1764 / 10 = 793800.
    EXPECT_EQ(write.block.tracks[98].lengthBytes, static_cast<std::int32_t>(4500 * 1764 / 10));
    // Every track but the hundredth ends the pass as written.
    EXPECT_EQ(tracks_.GetAt(98)->GetState(), kTrackReady);
    EXPECT_EQ(Posts(), std::vector<std::string>{Finished(1, 1)});
}

TEST_F(BurnWorkerTest, TooLittleSpaceFailsWithError8BeforeAnyTrackFile) {
    // A 22050 Hz song must be converted, so it needs a track file.
    Add(Song("low.wav", 5.0, "-r 22050 -c 2 -b 16"));
    // Both the burner's free-space function and the fixed-drive probe report no space.
    burner_->SetFreeSpaceFunction([](const char*) { return 0.0; });
    TFixedDriveProbe probe;
    probe.freeKB = [](const std::string&) { return 0.0; };
    SetFixedDriveProbe(probe);
    Burn(2);
    // The default probe is restored for later tests.
    SetFixedDriveProbe({});
    EXPECT_EQ(burner_->Status().ErrorIndex(), 8);
    EXPECT_EQ(WriteCount(), 0u);
    // The check fails before any temporary track file is made.
    EXPECT_TRUE(rendertest::FilesIn(temp_, ".tmp").empty());
    EXPECT_EQ(Posts(), (std::vector<std::string>{Finished(0, 1), Error(8)}));
}

TEST_F(BurnWorkerTest, TheWriteBlockCarriesEachTracksFileKindGapAndLengthAndTheChosenSettings) {
    // The MP3 song is made by lame, and the engine is started so the MP3 can be decoded.
    if (!songfiles::HaveTools({"lame"})) GTEST_SKIP() << "lame is needed";
    StartEngine();
    const std::string mp3 = dir_.File("b.mp3");
    ASSERT_TRUE(songfiles::Run("lame --quiet -b 192 '" + Song("b-source.wav", 6.0) + "' '" + mp3 + "'"));
    Add(Song("a.wav", 5.0));
    Add(mp3);
    Add(Song("c.wav", 5.0, "-r 22050 -c 2 -b 16"));
    prefs_.fadePreferences = TFadePreferences{1, 2000, 2500, 1500};
    prefs_.BurnerPrefs[kBurnerWriteSpeed] = 7;
    prefs_.BurnerPrefs[kBurnerBurnProof] = 1;
    prefs_.BurnerPrefs[kBurnerCdText] = 1;
    // Flag 3 is expected in the block as burnerPrefsValue1 1, and the two numbers pass as they
    // are.
    prefs_.BurnerPrefs[kBurnerParamFlag] = 3;
    prefs_.BurnerPrefs[kBurnerParamNumber1] = 300;
    prefs_.BurnerPrefs[kBurnerParamNumber2] = 44;
    prefs_.AllowCDRWDiscs = true;
    // The scripted writer reports CD-Text and burn-proof alongside the preferences that ask for
    // them.
    writer_->capabilities |= PLATTER_CAP_CDTEXT | PLATTER_CAP_BURNPROOF;
    struct TCase {
        int mode;
        std::int32_t engine;
    } cases[] = {{2, 0}, {5, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mode);
        drives_.engine = c.engine;
        const std::size_t before = WriteCount();
        Burn(c.mode);
        ASSERT_EQ(WriteCount(), before + 1);
        const TFakeWriteRecord write = writer_->Writes()[before];
        const TWriteDiscParams& block = write.block;
        EXPECT_EQ(block.firstTrack, 1);
        ASSERT_EQ(block.trackCount, 3);
        EXPECT_EQ(block.writeSpeed, 7);
        EXPECT_EQ(block.burnProof, 1);
        EXPECT_EQ(block.testWrite, 0);
        EXPECT_EQ(block.cdText, 1);
        EXPECT_EQ(block.burnerPrefsValue1, 1);
        EXPECT_EQ(block.burnerPrefsValue2, 300);
        EXPECT_EQ(block.burnerPrefsValue3, 44);
        EXPECT_EQ((std::vector<int>{block.fixed6022, block.fixed6023, block.fixed6030, block.fixed6040}),
                  (std::vector<int>{0, 1, 1, 15}));
        // Both callbacks receive the burner itself as their context.
        EXPECT_EQ(block.eventCallback, &BurnEventCallback);
        EXPECT_EQ(block.eventContext, burner_.get());
        EXPECT_EQ(block.audioCallback, &BurnAudioCallback);
        EXPECT_EQ(block.audioContext, burner_.get());
        EXPECT_EQ(block.allowRewritable, 1);
        EXPECT_EQ(block.onTheFly, c.mode == 5 ? 1 : 0);
        // The cue sheet is written to mycue.txt in the temporary folder and carries CD-Text
        // titles.
        EXPECT_EQ(std::string(block.cueSheetPath), temp_ + "/mycue.txt");
        EXPECT_NE(write.cueSheet.find("TITLE"), std::string::npos);
        std::int64_t total = 0;
        for (int t = 0; t < 3; ++t) {
            const TWriteTrackEntry& entry = block.tracks[t];
            EXPECT_EQ(entry.bytesPerSector, 2352);
            // Each track's bytes follow from its length, e.g. 5000 ms → 5000 × 1764 / 10 = 882000.
            EXPECT_EQ(entry.lengthBytes,
                      static_cast<std::int32_t>(std::int64_t{burner_->Status().TrackLength(t)} * 1764 / 10));
            total += burner_->Status().TrackLength(t);
        }
        EXPECT_EQ(block.totalLengthMs, total);
        if (c.mode == 2) {
            // 2 s of silence after every track but the last: 150 sectors.
            EXPECT_EQ((std::vector<int>{block.tracks[0].gapSectors, block.tracks[1].gapSectors,
                                        block.tracks[2].gapSectors}),
                      (std::vector<int>{150, 150, 0}));
            EXPECT_EQ((std::vector<int>{block.tracks[0].fileType, block.tracks[1].fileType, block.tracks[2].fileType}),
                      (std::vector<int>{PLATTER_FILE_WAV_ORIGINAL, PLATTER_FILE_MP3, PLATTER_FILE_WAV_CONVERTED}));
            // The MP3 is handed over as its own file, and the 22050 Hz song as a converted file in
            // place of its source.
            EXPECT_EQ(write.paths[1], mp3);
            EXPECT_NE(write.paths[2], dir_.File("c.wav"));
        } else {
            // On the fly the gaps are rendered into the audio the drive pulls.
            EXPECT_EQ(block.tracks[0].gapSectors, 0);
            // Rounded down to whole 4-byte frames: 16003 ms → 2822929 bytes → 2822928.
            EXPECT_EQ(write.audio.size(), static_cast<std::size_t>(total * 1764 / 10 / 4 * 4));
        }
    }
}

TEST_F(BurnWorkerTest, ATestFollowedByTheBurnWritesOnceAsATestThenEachCopy) {
    TwoSongs();
    // A test alone leaves the state for the next poll to set from the drive.
    prefs_.BurnerPrefs[kBurnerMode] = 0;
    // With two copies asked, a test alone still writes once.
    Burn(2, true, 2);
    ASSERT_EQ(WriteCount(), 1u);
    EXPECT_EQ(writer_->Writes()[0].block.testWrite, 1);
    // No state is set, and the run counts no disc as burnt.
    EXPECT_EQ(burner_->State(), -1);
    EXPECT_FALSE(burner_->Status().DiscBurntThisRun());
    notes_.clear();

    // Mode 1: the test write, then each copy for real.
    prefs_.BurnerPrefs[kBurnerMode] = 1;
    prefs_.BurnerPrefs[kBurnerPlaySound] = 1;
    Burn(2, true, 2);
    auto writes = writer_->Writes();
    // The first run's write is dropped, leaving this run's three.
    writes.erase(writes.begin());
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ((std::vector<int>{writes[0].block.testWrite, writes[1].block.testWrite, writes[2].block.testWrite}),
              (std::vector<int>{1, 0, 0}));
    // The success sound, then the single request, for the second copy's disc.
    EXPECT_EQ(Notes(), (std::vector<std::string>{"sound success.mp3", "request 1"}));
    EXPECT_TRUE(burner_->Status().DiscBurntThisRun());
    EXPECT_EQ(burner_->Status().CopyIndex(), 2);
    EXPECT_EQ(burner_->State(), kBurnStateBurnt);
    // Posts covers the whole test: one finished post from each run.
    EXPECT_EQ(Posts(), (std::vector<std::string>{Finished(1, 1), Finished(1, 1)}));
}

}  // namespace
