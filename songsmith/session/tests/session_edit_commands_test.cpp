// The session's edit commands as the main window hands them over, without a
// window: what each does to the tracks, the selection and the clipboard, the
// undo step it makes (one undo after it takes back exactly that step and
// leaves the earlier sort whole, a second the sort), the wait cursor it asks
// for, and undo and redo bringing the totals and buttons up to date.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>

#include "songsmith/base/command_ids.h"
#include "songsmith/session/session_columns.h"
#include "songsmith/session/session_edit_commands.h"
#include "songsmith/session/tests/session_list_fixture.h"

namespace sessiontest {
namespace {

// The session as the tracks were added, and after the sort by title that
// every case starts from.
constexpr const char* kAdded = "cherry apple echo banana date";
constexpr const char* kSorted = "apple banana cherry date echo";

// Writes the wait cursor's changes among the pane's lines, so their order
// against the pane's updates shows.
class CRecordingEditView : public ISessionEditView {
public:
    explicit CRecordingEditView(Lines& calls) : calls_(calls) {}
    void ShowBusy(bool busy) override { calls_.push_back(Line("busy %d", busy ? 1 : 0)); }

private:
    Lines& calls_;
};

struct TEditCase {
    const char* name;
    int command;
    bool withSelection;
    const char* after;
    const char* selectedAfter;
    int clipboardAfter;
    // With the wait cursor (shown and taken away).
    bool busy;
    // After one undo, then a second.
    const char* afterUndo;
    const char* afterSecondUndo;
};

void PrintTo(const TEditCase& c, std::ostream* out) { *out << c.name; }

// From the sorted session, banana and date selected (date focused) when
// withSelection, echo on the clipboard.
const TEditCase kEditCases[] = {
    // The track at the focused track's place (date's, now echo's) is
    // selected, so Delete pressed again goes on down the list.
    {"Delete", cmd::kDelete, true, "apple cherry echo", "echo", 1, true, kSorted, kAdded},
    {"DeleteNothing", cmd::kDelete, false, kSorted, "", 1, true, kAdded, kAdded},
    // A cut selects the track at the first cut place.
    {"Cut", cmd::kCut, true, "apple cherry echo", "cherry", 2, false, kSorted, kAdded},
    {"CutNothingKeepsTheClipboard", cmd::kCut, false, kSorted, "", 1, false, kAdded, kAdded},
    {"Copy", cmd::kCopy, true, kSorted, "banana date", 2, true, kAdded, kAdded},
    {"CopyNothingKeepsTheClipboard", cmd::kCopy, false, kSorted, "", 1, true, kAdded, kAdded},
    {"Paste", cmd::kPaste, true, "apple banana cherry date echo echo", "", 1, true, kSorted, kAdded},
    {"SelectAll", cmd::kSelectAll, false, kSorted, kSorted, 1, false, kAdded, kAdded},
    {"RemoveAll", cmd::kRemoveAll, true, "", "", 1, false, kSorted, kAdded},
    {"Shuffle", cmd::kShuffle, true, "banana cherry echo apple date", "banana date", 1, false, kSorted, kAdded},
    {"ToolbarShuffle", cmd::kToolbarShuffle, false, "banana cherry echo apple date", "", 1, false, kSorted, kAdded},
};

class SessionEditCommandsTest : public SessionListTest {
protected:
    void SetUp() override {
        std::int32_t lengthMs = 61000;
        for (const char* name : {"cherry", "apple", "echo", "banana", "date"}) {
            serials_[name] = AddTrack(name, lengthMs);
            lengthMs += 7000;
        }
        ShowRows();
        // The earlier edit, a step of its own.
        list_->SortByColumn(kColumnTitle, true);
        ASSERT_EQ(Names(), kSorted);
        list_->SelectTrack(serials_["echo"]);
        ASSERT_TRUE(list_->CopySelected());
        list_->SelectAll(false);
        // Shuffle's draws: 3, 3 (taken: the first free slot, 0), 1, 4, 0 (taken: 2).
        randomValues_ = {3, 3, 1, 4, 0};
    }
    bool Run(int command) {
        view_.calls.clear();
        return RunSessionEdit(command, {*list_, tracks_, undo_, editView_});
    }
    // The selected tracks' names in session order, one text.
    std::string SelectedNames() {
        std::string names;
        for (int i = 0; i < tracks_.GetCount(); ++i)
            if (tracks_.GetAt(i)->IsSelected())
                names += std::string(names.empty() ? "" : " ") + tracks_.GetAt(i)->GetMusicInfo().displayText;
        return names;
    }

    std::map<std::string, int> serials_;
    CRecordingEditView editView_{view_.calls};
};

class SessionEditTableTest : public SessionEditCommandsTest, public ::testing::WithParamInterface<TEditCase> {};

TEST_P(SessionEditTableTest, TheEditChangesTheSessionAsOneStepOfItsOwn) {
    const TEditCase& c = GetParam();
    if (c.withSelection) {
        list_->MarkTrackSelected(serials_["banana"]);
        list_->SelectTrack(serials_["date"]);
    }
    EXPECT_TRUE(Run(c.command));
    EXPECT_EQ(Names(), c.after);
    ExpectRowsMatchTracks();
    EXPECT_EQ(SelectedNames(), c.selectedAfter);
    EXPECT_EQ(list_->ClipboardCount(), c.clipboardAfter);
    EXPECT_EQ(view_.Only("busy"), c.busy ? (Lines{"busy 1", "busy 0"}) : Lines{});

    undo_.Undo();
    EXPECT_EQ(Names(), c.afterUndo) << "one undo";
    ExpectRowsMatchTracks();
    undo_.Undo();
    EXPECT_EQ(Names(), c.afterSecondUndo) << "a second undo";
    ExpectRowsMatchTracks();
    EXPECT_EQ(undo_.CanUndo(), 0);
}

INSTANTIATE_TEST_SUITE_P(Edits, SessionEditTableTest, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<TEditCase>& info) { return std::string(info.param.name); });

// Undo and redo take one step each (nothing when there is none) under the
// wait cursor, and then bring the totals, the pane's buttons and the
// toolbar's Shuffle button up to the tracks the step left.
TEST_F(SessionEditCommandsTest, UndoAndRedoTakeOneStepThenRefreshTheSessionsState) {
    struct TStep {
        int command;
        const char* after;
    };
    const TStep steps[] = {{cmd::kUndo, kAdded}, {cmd::kUndo, kAdded}, {cmd::kRedo, kSorted},
                           {cmd::kRedo, kSorted}, {cmd::kUndo, kAdded}};
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.command == cmd::kUndo ? "undo" : "redo");
        view_.totals.clear();
        const std::size_t toolbarPosts = ToolbarPosts().size();
        EXPECT_TRUE(Run(step.command));
        EXPECT_EQ(Names(), step.after);
        ExpectRowsMatchTracks();
        const Lines& calls = view_.calls;
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), "busy 1");
        const auto busyEnd = std::find(calls.begin(), calls.end(), "busy 0");
        ASSERT_NE(busyEnd, calls.end());
        EXPECT_TRUE(std::find(busyEnd, calls.end(), "buttons 0") != calls.end()) << "the buttons after the step";
        EXPECT_EQ(view_.totals, list_->TotalsText());
        EXPECT_FALSE(view_.totals.empty());
        EXPECT_EQ(ToolbarPosts().size(), toolbarPosts + 1) << "the Shuffle button";
    }
}

// Other commands are not the edits': they leave the session alone.
TEST_F(SessionEditCommandsTest, OtherCommandsAreNotEdits) {
    list_->SelectTrack(serials_["banana"]);
    for (const int command : {cmd::kSave, cmd::kCopyTrackInfo, cmd::kPlayTrack, cmd::kAddTracks, cmd::kLibDelete}) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(Run(command));
        EXPECT_TRUE(view_.calls.empty());
    }
    EXPECT_EQ(Names(), kSorted);
    EXPECT_EQ(SelectedNames(), "banana");
}

}  // namespace
}  // namespace sessiontest
