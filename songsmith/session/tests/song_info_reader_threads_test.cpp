// The song information reader on its threads: a read held at a gate in the
// song probe (a song on a stalled disk) holds neither whoever asks nor the
// reads asked for before or after it; each read is told to the session
// list's window, and work asked for after a read runs on its thread once
// the read is back; the reader's end waits for a read under way, but not
// past its bound.
#include "songsmith/session/song_info_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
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

TEST(SongInfoReaderThreads, AHeldReadHoldsOnlyItsOwnSong) {
    testsupport::TempDir dir;
    songfakes::CSongActionScope scope;
    std::vector<std::string> songs;
    for (const char* name : {"first.wav", "held.wav", "last.wav"}) {
        songs.push_back(dir.File(name));
        testsupport::WriteWholeFile(songs.back(), songfiles::WavBytes(44100, 2, 100 + 10 * songs.size()));
    }
    sessiontest::CHeldSongProbe probe(songs[1]);
    std::vector<TSongRead> taken;
    // The work after the held read: whether its read had returned and its
    // result was there, and on which thread.
    std::atomic<bool> afterHeldRan{false}, afterHeldAfterRead{false}, afterHeldOffThisThread{false};
    std::promise<void> workRan;
    {
        CSongInfoReader reader;
        const std::thread::id asking = std::this_thread::get_id();
        reader.Read(1, songs[0], {});
        reader.Read(2, songs[1], [&, asking] {
            afterHeldAfterRead = probe.Returned();
            afterHeldOffThisThread = std::this_thread::get_id() != asking;
            afterHeldRan = true;
        });
        reader.Read(3, songs[2], {});
        reader.Run([&workRan] { workRan.set_value(); });
        ASSERT_TRUE(probe.WaitEntered());

        // While the second song stalls, the songs before and after it are
        // read, and the work asked for after it runs.
        TakeUntil(reader, 2, taken);
        ASSERT_EQ(taken.size(), 2u);
        EXPECT_EQ(taken[0].serial + taken[1].serial, 4) << "the first and the last";
        EXPECT_EQ(workRan.get_future().wait_for(testsupport::kHangLimit), std::future_status::ready);
        EXPECT_FALSE(afterHeldRan);
        probe.Open();
        TakeUntil(reader, 3, taken);
        // Returns once the work after the held read is done too.
        EXPECT_FALSE(reader.WaitForResult(testsupport::kHangLimitMs)) << "nothing left to read";
        EXPECT_TRUE(afterHeldRan);
        EXPECT_TRUE(afterHeldAfterRead);
        EXPECT_TRUE(afterHeldOffThisThread);
    }
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[2].serial, 2);
    for (const TSongRead& read : taken) {
        EXPECT_EQ(read.song.loaded, 1u) << read.serial;
        EXPECT_EQ(read.song.lengthMs, 100 + 10 * read.serial) << read.serial;
    }
    // The reader joined: every read was told.
    const songfakes::Lines told(3, songfakes::Line("session %u 0 0", WM_SESSION_SONGREAD));
    EXPECT_EQ(scope.poster.Posts(), told);
}

// As many stalled songs as the reader reads at once: a song asked for after
// them waits for a thread, and is read once one of them returns.
TEST(SongInfoReaderThreads, ReadsPastTheThreadsWaitForAThread) {
    testsupport::TempDir dir;
    songfakes::CSongActionScope scope;
    std::vector<std::unique_ptr<sessiontest::CReadGate>> gates;
    std::vector<std::string> songs;
    for (int i = 0; i <= CSongInfoReader::kThreads; ++i) {
        songs.push_back(dir.File("song" + std::to_string(i) + ".wav"));
        testsupport::WriteWholeFile(songs.back(), songfiles::WavBytes(44100, 2, 100));
        gates.push_back(std::make_unique<sessiontest::CReadGate>(songs.back(), testsupport::kHangLimit));
    }
    const TSongProbe previous = SetSongProbe([&gates](const char* path, CSongEntry& entry) {
        for (const auto& gate : gates) gate->HoldFirstRead(path);
        return entry.LoadFromFile(path);
    });
    std::vector<TSongRead> taken;
    {
        CSongInfoReader reader;
        for (int i = 0; i <= CSongInfoReader::kThreads; ++i) reader.Read(i + 1, songs[static_cast<std::size_t>(i)], {});
        for (int i = 0; i < CSongInfoReader::kThreads; ++i) EXPECT_TRUE(gates[static_cast<std::size_t>(i)]->WaitEntered()) << i;
        // One thread comes free: the song that waited is read on it.
        gates[0]->Open();
        EXPECT_TRUE(gates.back()->WaitEntered());
        for (const auto& gate : gates) gate->Open();
        TakeUntil(reader, songs.size(), taken);
    }
    SetSongProbe(previous);
    EXPECT_EQ(taken.size(), songs.size());
    for (const auto& gate : gates) EXPECT_FALSE(gate->OpenedByItself());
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
    reader->Read(1, held, {});
    reader->Read(2, dir.File("never read.wav"), {});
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
    reader->Read(1, held, [] { ADD_FAILURE() << "the work after a read the end left ran"; });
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
