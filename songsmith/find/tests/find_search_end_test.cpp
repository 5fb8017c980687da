// The end of a Find page search without a window: what the page is asked
// to show, in order, and what becomes of the library import, for a search
// that ends with or without an import after it, is stopped during that
// import, joins an import the user started, or whose import feed cannot
// start (the end then runs again as a stop).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "songsmith/find/find_search.h"
#include "songsmith/find/find_search_end.h"
#include "songsmith/prefs/preferences.h"

namespace {

using Lines = std::vector<std::string>;

class CRecordingEndView : public IFindSearchEndView {
public:
    bool IsSearching() const override { return searching; }
    void ReleaseList() override { lines.push_back("release"); }
    void ListArrivedRows() override { lines.push_back("list"); }
    void StopListing() override { lines.push_back("stop listing"); }
    void EndSearch() override {
        lines.push_back("end");
        searching = false;
    }
    void ShowImporting() override { lines.push_back("importing"); }
    SVTENG_CSongvault* Store() const override { return nullptr; }

    bool searching = true;
    Lines lines;
};

class FindSearchEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs_.importAfterSearch = 1;
        library_.libraryImporting = [this] { return libraryRuns_; };
        library_.startLibraryImport = [this] {
            calls_.push_back("start import");
            libraryRuns_ = true;
        };
        library_.stopLibraryImport = [this] {
            calls_.push_back("stop import");
            libraryRuns_ = false;
        };
    }
    // The import feed's thread cannot be made.
    void FailFeed() {
        search_.startThread = [](std::thread&, const std::function<void()>&) { return false; };
    }

    CPreferences prefs_;
    CFindSearch search_{[](TAppMessage) { return true; }};
    TFindLibraryImport library_;
    CRecordingEndView view_;
    CFindSearchEnd end_{search_, library_, prefs_, view_};
    bool libraryRuns_ = false;
    Lines calls_;
};

TEST_F(FindSearchEndTest, WithoutImportAfterSearchTheSearchEnds) {
    prefs_.importAfterSearch = 0;
    end_.SearchFinished(false);
    EXPECT_EQ(view_.lines, (Lines{"release", "list", "end"}));
    EXPECT_TRUE(calls_.empty());
    EXPECT_FALSE(search_.ImportFeedRunning());
    // Nothing to end once the search is over.
    end_.SearchFinished(true);
    EXPECT_EQ(view_.lines.size(), 3u);
    EXPECT_FALSE(end_.ImportFinished());
}

TEST_F(FindSearchEndTest, TheImportAfterASearchRunsUntilTheImportEnds) {
    end_.SearchFinished(false);
    EXPECT_EQ(view_.lines, (Lines{"release", "list", "importing"}));
    EXPECT_EQ(calls_, Lines{"start import"});
    EXPECT_TRUE(search_.ImportFeedRunning());
    // The import's end ends the feed; the page ends the search after it.
    EXPECT_TRUE(end_.ImportFinished());
    view_.EndSearch();
    // A stop afterwards stops no import of the page's.
    view_.searching = true;
    libraryRuns_ = true;
    end_.SearchFinished(true);
    EXPECT_EQ(calls_, Lines{"start import"});
}

TEST_F(FindSearchEndTest, AStopDuringTheImportStopsTheImportThePageStarted) {
    end_.SearchFinished(false);
    view_.lines.clear();
    end_.SearchFinished(true);
    EXPECT_EQ(view_.lines, (Lines{"release", "stop listing", "end"}));
    EXPECT_EQ(calls_, (Lines{"start import", "stop import"}));
    EXPECT_FALSE(search_.ImportFeedRunning());
}

TEST_F(FindSearchEndTest, AnImportTheUserStartedIsJoinedAndLeftRunning) {
    libraryRuns_ = true;
    end_.SearchFinished(false);
    EXPECT_EQ(view_.lines, (Lines{"release", "list", "importing"}));
    EXPECT_TRUE(search_.ImportFeedRunning());
    end_.SearchFinished(true);
    EXPECT_TRUE(calls_.empty());
    EXPECT_TRUE(libraryRuns_);
    EXPECT_FALSE(search_.ImportFeedRunning());
}

TEST_F(FindSearchEndTest, AFeedThatCannotStartEndsTheSearchAsAStop) {
    for (const bool userImport : {false, true}) {
        SCOPED_TRACE(userImport ? "import running" : "no import running");
        view_ = {};
        calls_.clear();
        libraryRuns_ = userImport;
        FailFeed();
        end_.SearchFinished(false);
        // Once as a finished search, once more as a stopped one.
        EXPECT_EQ(view_.lines, (Lines{"release", "list", "importing", "release", "stop listing", "end"}));
        // No import started, and the user's own left running.
        EXPECT_TRUE(calls_.empty());
        EXPECT_EQ(libraryRuns_, userImport);
        EXPECT_FALSE(view_.searching);
    }
}

}  // namespace
