// The Find page's marks without a window: a click adds a row's song as one
// undo step or takes it out, a refused song leaves its row unusable, and
// marking every row adds the songs one by one below the batch size, from
// there as one list under the session's progress, unusable and marked rows
// left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "songsmith/find/find_marks.h"
#include "songsmith/find/found_row.h"
#include "songsmith/session/song_actions.h"
#include "songsmith/session/tests/song_action_fakes.h"

namespace {

using songfakes::Lines;

class CRows : public IFoundMarkRows {
public:
    // Rows of the songs /songs/<name>.mp3.
    explicit CRows(const std::vector<std::string>& names) {
        for (const std::string& name : names) texts_.push_back("/songs/" + name + ".mp3" + std::string(4, '\0'));
        rows.resize(texts_.size());
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i].texts = texts_[i].c_str();
    }
    int RowCount() override { return static_cast<int>(rows.size()); }
    TFoundRow* RowAt(int row) override {
        return row >= 0 && row < RowCount() ? &rows[static_cast<std::size_t>(row)] : nullptr;
    }

    std::vector<TFoundRow> rows;

private:
    std::vector<std::string> texts_;
};

class FindMarksTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSongActionPartners(&session_);
        partners_.nextUndoSet = [this] { session_.calls.push_back("page undo step"); };
        partners_.addSongsWithProgress = [this](const std::vector<std::string>& files) { progress_.push_back(files); };
    }
    void TearDown() override { SetSongActionPartners(nullptr); }
    // The page's undo steps and the songs added and taken out, in order;
    // taken.
    Lines Steps() {
        Lines steps;
        for (const std::string& call : session_.Take(""))
            if (call.rfind("page ", 0) == 0 || call.rfind("add ", 0) == 0 || call.rfind("remove ", 0) == 0)
                steps.push_back(call);
        return steps;
    }
    static std::vector<std::string> Names(int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back("s" + std::to_string(i));
        return names;
    }

    songfakes::CRecordingPartners session_;
    TFoundMarkPartners partners_;
    std::vector<std::vector<std::string>> progress_;
};

TEST_F(FindMarksTest, AClickAddsOrTakesOutTheRowsSong) {
    CRows rows({"a", "b"});
    ToggleFoundMark(rows, 1, partners_);
    EXPECT_EQ(Steps(), (Lines{"page undo step", "add /songs/b.mp3 0"}));
    EXPECT_TRUE(rows.rows[1].inSession);
    EXPECT_FALSE(rows.rows[0].inSession);
    ToggleFoundMark(rows, 1, partners_);
    EXPECT_EQ(Steps(), (Lines{"remove /songs/b.mp3 0"}));
    EXPECT_FALSE(rows.rows[1].inSession);
    // No such row: nothing.
    ToggleFoundMark(rows, 2, partners_);
    EXPECT_TRUE(Steps().empty());

    // A song the session refuses: its row is unusable, and stays unmarked.
    session_.addAccepted = false;
    ToggleFoundMark(rows, 0, partners_);
    EXPECT_EQ(session_.Take("add"), (Lines{"add /songs/a.mp3 0"}));
    EXPECT_FALSE(rows.rows[0].inSession);
    EXPECT_TRUE(rows.rows[0].unusable);
}

TEST_F(FindMarksTest, MarkingEveryRowAddsOneByOneBelowTheBatchSize) {
    CRows rows({"a", "b", "c", "d"});
    rows.rows[1].unusable = true;
    rows.rows[2].inSession = true;
    EXPECT_FALSE(MarkAllFound(rows, true, partners_));
    // From the last row up; the unusable and the marked ones left alone.
    EXPECT_EQ(Steps(), (Lines{"page undo step", "add /songs/d.mp3 0", "add /songs/a.mp3 0"}));
    EXPECT_TRUE(rows.rows[0].inSession);
    EXPECT_TRUE(rows.rows[3].inSession);
    EXPECT_FALSE(rows.rows[1].inSession);
    EXPECT_TRUE(progress_.empty());

    // Cleared: every marked row's song taken out.
    EXPECT_FALSE(MarkAllFound(rows, false, partners_));
    EXPECT_EQ(Steps(), (Lines{"page undo step", "remove /songs/d.mp3 0", "remove /songs/c.mp3 0",
                                        "remove /songs/a.mp3 0"}));
    for (const TFoundRow& row : rows.rows) EXPECT_FALSE(row.inSession);
}

TEST_F(FindMarksTest, FromTheBatchSizeTheSongsGoUnderTheProgressAsOneList) {
    for (const int count : {kMarkAllBatch - 1, kMarkAllBatch}) {
        SCOPED_TRACE(count);
        // One row more, already marked: not counted.
        CRows rows(Names(count + 1));
        rows.rows[0].inSession = true;
        progress_.clear();
        const bool batched = MarkAllFound(rows, true, partners_);
        const Lines adds = session_.Take("add");
        EXPECT_EQ(batched, count == kMarkAllBatch);
        if (!batched) {
            EXPECT_EQ(adds.size(), static_cast<std::size_t>(count));
            EXPECT_TRUE(progress_.empty());
            continue;
        }
        EXPECT_TRUE(adds.empty());
        ASSERT_EQ(progress_.size(), 1u);
        ASSERT_EQ(progress_[0].size(), static_cast<std::size_t>(count));
        EXPECT_EQ(progress_[0].front(), "/songs/s" + std::to_string(count) + ".mp3");
        EXPECT_EQ(progress_[0].back(), "/songs/s1.mp3");
        // The session's progress marks the rows as it adds them.
        EXPECT_FALSE(rows.rows[1].inSession);
    }
}

}  // namespace
