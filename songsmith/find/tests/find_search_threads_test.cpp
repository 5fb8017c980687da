// The Find page's search worker against a real song store: the first page
// of a result is read by several threads at once, yet every song whose file
// loads comes to the page once, in the result's order; a stop at any moment
// ends the worker with the songs posted so far a start of that order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "songsmith/base/app_messages.h"
#include "songsmith/find/find_search.h"
#include "songvault/description.h"
#include "songvault/songvault.h"
#include "testsupport/hang_limit.h"
#include "testsupport/temp_dir.h"
#include "testsupport/tiny_wav.h"
#include "tonecore/engine/engine_startup.h"

namespace {

// The page's side of the worker: the messages it posts, taken in order.
class CPostedMessages {
public:
    bool Post(TAppMessage message) {
        std::lock_guard<std::mutex> guard(lock_);
        messages_.push_back(std::move(message));
        arrived_.notify_all();
        return true;
    }
    // The next message; false when none came within the hang limit.
    bool Next(TAppMessage& message) {
        std::unique_lock<std::mutex> guard(lock_);
        if (!arrived_.wait_for(guard, testsupport::kHangLimit, [this] { return !messages_.empty(); })) return false;
        message = std::move(messages_.front());
        messages_.pop_front();
        return true;
    }

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<TAppMessage> messages_;
};

struct TReceived {
    std::vector<std::size_t> pageSizes;
    // The paths of the rows, in the order they came.
    std::vector<std::string> songs;
    bool finished = false;
    bool cancelled = false;
};

class FindSearchThreadsTest : public ::testing::Test {
protected:
    static constexpr int kSongs = 150;

    void SetUp() override {
        ASSERT_EQ(SoundEngineStartup(nullptr), 1);
        ASSERT_TRUE(store_.Initialize(&description_, folder_.Path().c_str()));
        testsupport::WriteWholeFile(folder_.File("long.wav"), testsupport::TinyWavBytes(8000));
        // A file too short to be read as a song.
        testsupport::WriteWholeFile(folder_.File("broken.wav"), "RIFF");
        for (int i = 0; i < kSongs; ++i) {
            TSVT_Song song{};
            song.id = -1;
            std::snprintf(song.title, sizeof song.title, "Song %d", i);
            const std::string path = folder_.File("track" + std::to_string(i) + ".wav");
            const std::string source = folder_.File(i % 9 == 4 ? "broken.wav" : "long.wav");
            ASSERT_EQ(::link(source.c_str(), path.c_str()), 0);
            std::snprintf(song.path, sizeof song.path, "%s", path.c_str());
            const std::int32_t id = store_.AddSong(&song, false);
            ASSERT_GT(id, 0);
            ids_.push_back(id);
            paths_.push_back(path);
            loads_.push_back(i % 9 != 4);
        }
    }
    void TearDown() override {
        store_.Shutdown(nullptr);
        SoundEngineShutdown();
    }

    // Takes the worker's messages up to its end, handling each batch of rows
    // as the page does.
    TReceived Receive(CFindSearch& search, std::size_t mostBatches = SIZE_MAX) {
        TReceived received;
        TAppMessage message;
        while (!received.finished && received.pageSizes.size() < mostBatches && posted_.Next(message)) {
            if (message.number == WM_FIND_FINISHED) {
                received.finished = true;
                received.cancelled = message.wParam == 1;
            } else if (auto* songs = message.PayloadAs<TFoundSongs>(); songs != nullptr) {
                received.pageSizes.push_back(songs->rows.size());
                for (const TFoundRow& row : songs->rows) received.songs.push_back(row.Path());
                search.RowsHandled(static_cast<int>(songs->rows.size()));
            }
        }
        return received;
    }

    testsupport::TempDir folder_;
    SGSMarovelle description_;
    SVTENG_CSongvault store_;
    std::vector<std::string> paths_;
    std::vector<std::int32_t> ids_;
    std::vector<bool> loads_;
    CPostedMessages posted_;
};

TEST_F(FindSearchThreadsTest, TheFirstPageIsReadSideBySideAndEverySongComesOnceInOrder) {
    struct TCase {
        int firstPageRows;
        const char* text;
    };
    // A page of many rows, a page too small to share out, a result smaller
    // than its page, and one song.
    for (const TCase& c : {TCase{31, "track"}, TCase{3, "track"}, TCase{40, "track1"}, TCase{31, "track149"}}) {
        SCOPED_TRACE(c.text + std::string(" / ") + std::to_string(c.firstPageRows));
        // The store lists songs in the order they were added; the songs
        // whose files do not load are left out, also of the first page.
        std::vector<std::string> expected;
        std::size_t firstPage = 0;
        std::size_t matched = 0;
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            if (paths_[i].find(std::string("/") + c.text) == std::string::npos) continue;
            if (!loads_[i]) {
                ++matched;
                continue;
            }
            if (matched++ < static_cast<std::size_t>(c.firstPageRows)) ++firstPage;
            expected.push_back(paths_[i]);
        }
        CFindSearch search([this](TAppMessage message) { return posted_.Post(std::move(message)); });
        search.SetFirstPageRows(c.firstPageRows);
        ASSERT_TRUE(search.StartSearch(&store_, c.text));
        const TReceived received = Receive(search);
        ASSERT_TRUE(received.finished);
        EXPECT_FALSE(received.cancelled);
        EXPECT_EQ(received.songs, expected);
        ASSERT_FALSE(received.pageSizes.empty());
        EXPECT_EQ(received.pageSizes.front(), firstPage);
    }
}

// The rest of a text search's result is what follows the first page's last
// song when the rest is asked for: songs of the page that changed or left
// meanwhile neither come twice nor make a later song missed, a later song
// removed meanwhile is not listed, and a song added meanwhile is.
TEST_F(FindSearchThreadsTest, TheRestFollowsThePageAsTheStoreIsOnceThePageIsListed) {
    CFindSearch search([this](TAppMessage message) { return posted_.Post(std::move(message)); });
    search.SetFirstPageRows(30);
    search.HoldListingForTesting(true);
    ASSERT_TRUE(search.StartSearch(&store_, "track"));
    const TReceived page = Receive(search, 1);
    ASSERT_EQ(page.pageSizes.size(), 1u);
    // The worker waits at the gate: the store changes now.
    TSVT_Song first{};
    ASSERT_TRUE(store_.GetSong(ids_[0], &first));
    std::snprintf(first.title, sizeof first.title, "Song 0 renamed");
    ASSERT_TRUE(store_.UpdateSong(&first));
    ASSERT_TRUE(store_.DeleteSong(ids_[10], false));
    ASSERT_TRUE(store_.DeleteSong(ids_[29], false));
    ASSERT_TRUE(store_.DeleteSong(ids_[100], false));
    const std::string added = folder_.File("track-added.wav");
    ASSERT_EQ(::link(folder_.File("long.wav").c_str(), added.c_str()), 0);
    TSVT_Song song{};
    song.id = -1;
    std::snprintf(song.path, sizeof song.path, "%s", added.c_str());
    ASSERT_GT(store_.AddSong(&song, false), 0);
    search.HoldListingForTesting(false);
    const TReceived rest = Receive(search);
    ASSERT_TRUE(rest.finished);
    EXPECT_FALSE(rest.cancelled);

    std::vector<std::string> expectedPage, expectedRest;
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        if (!loads_[i] || i == 100) continue;
        (i < 30 ? expectedPage : expectedRest).push_back(paths_[i]);
    }
    expectedRest.push_back(added);
    EXPECT_EQ(page.songs, expectedPage);
    EXPECT_EQ(rest.songs, expectedRest);
}

TEST_F(FindSearchThreadsTest, AStopAtAnyMomentEndsTheWorkerWithAStartOfTheResult) {
    // The stop lands wherever the worker happens to be: in the store's
    // search, among the first page's readers, or past them.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        CFindSearch search([this](TAppMessage message) { return posted_.Post(std::move(message)); });
        search.SetFirstPageRows(31);
        ASSERT_TRUE(search.StartSearch(&store_, "track"));
        search.KillSearchThread();
        EXPECT_FALSE(search.SearchRunning());
        const TReceived received = Receive(search);
        ASSERT_TRUE(received.finished);
        std::vector<std::string> loading;
        for (std::size_t i = 0; i < paths_.size(); ++i)
            if (loads_[i]) loading.push_back(paths_[i]);
        ASSERT_LE(received.songs.size(), loading.size());
        for (std::size_t i = 0; i < received.songs.size(); ++i) EXPECT_EQ(received.songs[i], loading[i]);
        if (received.songs.size() < loading.size()) {
            EXPECT_TRUE(received.cancelled);
        }
    }
}

}  // namespace
