// The song information reader on its own thread: a read held at a gate in
// the song probe (a song on a stalled disk) holds neither whoever asks nor
// the reads asked for before it; the reads come back in the order asked,
// each told to the session list's window, and work asked for runs on the
// reader's thread in its turn; the reader's end waits for a read under way,
// but not past its bound.
#include "songsmith/session/song_info_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "songsmith/base/app_messages.h"
#include "songsmith/session/tests/held_song_probe.h"
#include "songsmith/session/tests/song_action_fakes.h"
#include "songsmith/session/tests/song_files.h"
#include "testsupport/temp_dir.h"

namespace {

// Results taken until count are there (or the reader has nothing more).
void TakeUntil(ISongInfoReader& reader, std::size_t count, std::vector<TSongRead>& taken) {
    while (taken.size() < count) {
        if (!reader.WaitForResult(testsupport::kHangLimitMs)) return;
        for (TSongRead& read : reader.TakeResults()) taken.push_back(std::move(read));
    }
}

TEST(SongInfoReaderThreads, AHeldReadHoldsNobodyAndTheReadsComeBackInOrder) {
    testsupport::TempDir dir;
    songfakes::CSongActionScope scope;
    std::vector<std::string> songs;
    for (const char* name : {"first.wav", "held.wav", "last.wav"}) {
        songs.push_back(dir.File(name));
        testsupport::WriteWholeFile(songs.back(), songfiles::WavBytes(44100, 2, 100));
    }
    sessiontest::CHeldSongProbe probe(songs[1]);
    std::vector<TSongRead> taken;
    // The work after the reads: on which thread, and whether the held read
    // had returned.
    std::atomic<bool> workRan{false}, workAfterHeld{false}, workOffThisThread{false};
    {
        CSongInfoReader reader;
        for (int i = 0; i < 3; ++i) reader.Read(i + 1, songs[static_cast<std::size_t>(i)]);
        const std::thread::id asking = std::this_thread::get_id();
        reader.Run([&, asking] {
            workAfterHeld = probe.Returned();
            workOffThisThread = std::this_thread::get_id() != asking;
            workRan = true;
        });
        ASSERT_TRUE(probe.WaitEntered());

        // While the second song stalls, the first is there to take.
        TakeUntil(reader, 1, taken);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].serial, 1);
        probe.Open();
        TakeUntil(reader, 3, taken);
        // Returns once the work is done too.
        EXPECT_FALSE(reader.WaitForResult(testsupport::kHangLimitMs)) << "nothing left to read";
        EXPECT_TRUE(workRan);
        EXPECT_TRUE(workAfterHeld);
        EXPECT_TRUE(workOffThisThread);
    }
    ASSERT_EQ(taken.size(), 3u);
    for (std::size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].serial, static_cast<int>(i) + 1);
        EXPECT_EQ(taken[i].song.loaded, 1u) << i;
        EXPECT_EQ(taken[i].song.lengthMs, 100) << i;
    }
    // The reader joined: every read was told.
    const songfakes::Lines told(3, songfakes::Line("session %u 0 0", WM_SESSION_SONGREAD));
    EXPECT_EQ(scope.poster.Posts(), told);
}

// The reader goes while a read is held: its end waits for the read, however
// long the disk takes (the sanitizers catch a thread left running).
TEST(SongInfoReaderThreads, TheReadersEndWaitsForTheReadUnderWay) {
    testsupport::TempDir dir;
    songfakes::CSongActionScope scope;
    const std::string held = dir.File("held.wav");
    testsupport::WriteWholeFile(held, songfiles::WavBytes(44100, 2, 100));
    sessiontest::CHeldSongProbe probe(held);
    auto reader = std::make_unique<CSongInfoReader>();
    reader->Read(1, held);
    reader->Read(2, dir.File("never read.wav"));
    ASSERT_TRUE(probe.WaitEntered());
    std::thread closer([&reader] { reader.reset(); });
    probe.Open();
    closer.join();
    EXPECT_EQ(reader, nullptr);
}

// A disk that never answers: the reader's end waits for the read under way
// only up to its bound, then leaves the read to the thread (which holds what
// it needs), so that the program can end. The read returns later without
// touching the reader that went (the sanitizers watch it).
TEST(SongInfoReaderThreads, TheReadersEndLeavesAReadThatOutlastsItsBound) {
    testsupport::TempDir dir;
    songfakes::CSongActionScope scope;
    const std::string held = dir.File("held.wav");
    testsupport::WriteWholeFile(held, songfiles::WavBytes(44100, 2, 100));
    sessiontest::CHeldSongProbe probe(held);
    auto reader = std::make_unique<CSongInfoReader>(std::chrono::milliseconds(50));
    reader->Read(1, held);
    reader->Run([] { ADD_FAILURE() << "work asked for after the end began ran"; });
    ASSERT_TRUE(probe.WaitEntered());
    std::mutex lock;
    std::condition_variable changed;
    bool ended = false;
    std::thread closer([&] {
        reader.reset();
        std::lock_guard<std::mutex> hold(lock);
        ended = true;
        changed.notify_all();
    });
    bool endedInTime = false;
    {
        std::unique_lock<std::mutex> hold(lock);
        endedInTime = changed.wait_for(hold, std::chrono::seconds(10), [&] { return ended; });
    }
    // Only now does the disk answer.
    probe.Open();
    closer.join();
    EXPECT_TRUE(endedInTime) << "the reader's end waited for the stalled read";
    EXPECT_FALSE(probe.OpenedByItself());
    EXPECT_TRUE(probe.WaitReturned());
}

}  // namespace
