// A session's songs burn as they are on disk, whatever a session file or an
// earlier analysis says of them: a stored length that is not the song's and
// a song file replaced since its analysis are analysed anew, the totals
// count the songs' own lengths, and the disc holds each song whole, once,
// as sox reads it.
#include <gtest/gtest.h>
#include <utime.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <string>

#include "filekit/tests/chunk_builder.h"
#include "songsmith/burner/tests/burner_render_fixture.h"
#include "songsmith/session/track_loader.h"
#include "songsmith/session/track_states.h"
#include "testsupport/command_output.h"

namespace {

// Where a version-5 session file keeps a track record's numbers: records
// follow a 36-byte header, 6175 bytes each.
constexpr std::size_t kRecordsAt = 36;
constexpr std::size_t kRecordBytes = 6175;
constexpr std::size_t kLengthAt = 6131;
constexpr std::size_t kUserTrimEndAt = 6139;
constexpr std::size_t kAutoTrimEndAt = 6147;

class StoredSessionRenderTest : public rendertest::RenderTest {
protected:
    // A song made by sox whose file time lies a while back, so that the
    // caches its analysis writes count as newer than it.
    std::string OldSong(const std::string& name, double seconds) {
        const std::string path = Song(name, seconds);
        SetTime(path, kSongTime);
        return path;
    }
    static void SetTime(const std::string& path, std::time_t time) {
        const utimbuf times{time, time};
        ASSERT_EQ(utime(path.c_str(), &times), 0);
    }
    // The song's samples as sox reads them.
    static std::string SoxPcm(const std::string& path) {
        return testsupport::CommandOutput("sox '" + path + "' -t raw -e signed -b 16 -c 2 -r 44100 -");
    }
    // Analyses the waiting tracks as the loader does.
    void Analyse() {
        CTrackLoader loader(tracks_, nullptr);
        for (int pass = 0; pass < 10 && tracks_.HasPendingTracks(); ++pass) loader.RunPass();
        EXPECT_FALSE(tracks_.HasPendingTracks());
    }
    std::string RenderedDisc() {
        for (const std::string& file : rendertest::FilesIn(temp_, ".tmp")) std::filesystem::remove(file);
        burner_test::StatusOf(*burner_).SetMode(1);
        EXPECT_EQ(burner_->MixSessionToWav(BurnPcmSinkCallback, burner_.get(), true, true), tracks_.GetCount());
        return JoinedTrackFiles();
    }

    const std::time_t kSongTime = std::time(nullptr) - 1000;
};

TEST_F(StoredSessionRenderTest, AStoredLengthAndAReplacedSongGiveWayToTheSongsOnDisk) {
    const std::string twelve = OldSong("twelve.wav", 12);
    const std::string replaced = OldSong("replaced.wav", 6.36);
    Add(twelve);
    Add(replaced);
    const std::string session = dir_.File("stored.tps");
    ASSERT_TRUE(tracks_.SaveSession(session.c_str()));

    // The first record claims 2,147,483,647 ms; the second song gives way
    // to a longer one that keeps its file time.
    std::string bytes = testsupport::ReadWholeFile(session);
    ASSERT_EQ(bytes.size(), kRecordsAt + 2 * kRecordBytes);
    for (const std::size_t field : {kLengthAt, kUserTrimEndAt, kAutoTrimEndAt})
        bytes.replace(kRecordsAt + field, 4, chunk_builder::Le32(INT32_MAX));
    testsupport::WriteWholeFile(session, bytes);
    Song("replaced.wav", 7.8);
    SetTime(replaced, kSongTime);

    tracks_.Clear(false);
    ASSERT_TRUE(tracks_.LoadSession(session.c_str()));
    ASSERT_EQ(tracks_.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tracks_.GetAt(i)->GetState(), kTrackWaiting) << i;
        EXPECT_FALSE(tracks_.GetAt(i)->IsAnalysed()) << i;
    }
    Analyse();
    EXPECT_EQ(tracks_.GetAt(0)->GetLength(), 12000);
    EXPECT_EQ(tracks_.GetAt(1)->GetLength(), 7800);
    EXPECT_EQ(tracks_.GetTotalLength(), 19800);
    EXPECT_EQ(tracks_.GetBurnLength(false, true), 19800);
    EXPECT_EQ(RenderedDisc(), SoxPcm(twelve) + SoxPcm(replaced));

    // Replaced again while the session is open, the song is analysed anew
    // when the burn opens it.
    Song("replaced.wav", 9);
    SetTime(replaced, kSongTime);
    EXPECT_EQ(RenderedDisc(), SoxPcm(twelve) + SoxPcm(replaced));
    EXPECT_EQ(tracks_.GetAt(1)->GetLength(), 9000);
    EXPECT_EQ(tracks_.GetTotalLength(), 21000);
}

// Trims that run past the song (set by no window, but a track's numbers may
// come from anywhere) end at the song's end: the song is burned once, not
// read on from its start again.
TEST_F(StoredSessionRenderTest, TrimsPastTheSongEndWhereTheSongEnds) {
    const std::string song = Song("song.wav", 5);
    CCDTrack& track = Add(song);
    ASSERT_TRUE(track.SetUserTrims(1000, INT32_MAX));
    EXPECT_EQ(RenderedDisc(), SoxPcm(song).substr(rendertest::Bytes(1000)));
    EXPECT_EQ(track.GetUserTrimEnd(), 5000);
}

}  // namespace
