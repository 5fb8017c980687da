// The Library page's check marks without a window: a checked folder adds
// its songs to the session (one by one up to four, else under the session
// list's progress), a folder's mark follows its songs, a song whose file is
// gone or that the session refuses ends unchecked, and the undo of a check
// sets the marks back without touching the session.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "songsmith/library/tests/library_logic_fixture.h"

namespace {

using libtest::kRock;

class LibraryChecksTest : public libtest::LibraryLogicFixture {
protected:
    std::string AddLine(const char* title) { return "add " + SongPath(title) + " 3"; }
    std::string RemoveLine(const char* title) { return "remove " + SongPath(title) + " 3"; }
};

TEST_F(LibraryChecksTest, AFolderOfUpToFourSongsAddsThemOneByOneInNameOrder) {
    // Added out of name order; "B" and "b" by bytes.
    for (const char* title : {"d", "B", "b", "A"}) Add(title, "Ann", "", kRock);
    Load();
    checks_.ClickBox(Artist("Ann"));
    EXPECT_EQ(SessionCalls("add"),
              (songfakes::Lines{AddLine("A"), AddLine("B"), AddLine("b"), AddLine("d")}));
    EXPECT_TRUE(progressAdds_.empty());
    EXPECT_TRUE(Artist("Ann")->checked);
    for (const char* title : {"d", "B", "b", "A"}) EXPECT_TRUE(Song(title)->checked) << title;
    EXPECT_TRUE(checks_.Selection().empty());

    // A second click unchecks and takes them out of the session.
    checks_.ClickBox(Artist("Ann"));
    EXPECT_FALSE(Artist("Ann")->checked);
    const songfakes::Lines removed = SessionCalls("remove");
    EXPECT_EQ(removed.size(), 4u);
    for (const char* title : {"d", "B", "b", "A"}) EXPECT_FALSE(Song(title)->checked) << title;
}

TEST_F(LibraryChecksTest, AFolderOfFiveSongsGoesUnderTheProgressAsOneList) {
    for (const char* title : {"e", "c", "a", "d", "b"}) Add(title, "Ann", "Hits", kRock);
    Load();
    checks_.ClickBox(Album("Hits", "Ann"));
    ASSERT_EQ(progressAdds_.size(), 1u);
    EXPECT_EQ(progressAdds_[0], (std::vector<std::string>{SongPath("a"), SongPath("b"), SongPath("c"),
                                                          SongPath("d"), SongPath("e")}));
    EXPECT_TRUE(SessionCalls("add").empty());
    EXPECT_TRUE(Album("Hits", "Ann")->checked);
}

TEST_F(LibraryChecksTest, AFoldersMarkFollowsItsSongs) {
    Add("One", "Ann", "Hits", kRock);
    Add("Two", "Ann", "Hits", kRock);
    Load();
    checks_.ClickBox(Song("One"));
    EXPECT_FALSE(Album("Hits", "Ann")->checked);
    checks_.ClickBox(Song("Two"));
    EXPECT_TRUE(Album("Hits", "Ann")->checked);
    checks_.ClickBox(Song("One"));
    EXPECT_TRUE(Album("Hits", "Ann")->checked);
    checks_.ClickBox(Song("Two"));
    EXPECT_FALSE(Album("Hits", "Ann")->checked);
    EXPECT_EQ(SessionCalls("add").size(), 2u);
}

TEST_F(LibraryChecksTest, ASongThatWouldNotPlayIsNamedUnreadableWhileItsFileIsThere) {
    Add("Damaged", "Ann", "", kRock);
    Add("Gone", "Bob", "", kRock);
    Load();
    std::filesystem::remove(SongPath("Gone"));
    checks_.SongDidNotLoad(SongPath("Damaged").c_str());
    checks_.SongDidNotLoad(SongPath("Gone").c_str());
    EXPECT_EQ(view_.unreadableWarned, std::vector<std::string>{SongPath("Damaged")});
    EXPECT_EQ(view_.missingWarned, std::vector<std::string>{SongPath("Gone")});
}

TEST_F(LibraryChecksTest, SongsThatCannotBeCheckedEndUnchecked) {
    Add("Gone", "Ann", "", kRock);
    Add("Kept", "Bob", "", kRock);
    Load();
    // A song whose file went: the user is told, and the folder, with none
    // of its songs checked, is not checked.
    std::filesystem::remove(SongPath("Gone"));
    checks_.ClickBox(Artist("Ann"));
    EXPECT_EQ(view_.missingWarned, std::vector<std::string>{SongPath("Gone")});
    EXPECT_FALSE(Song("Gone")->checked);
    EXPECT_FALSE(Artist("Ann")->checked);
    EXPECT_TRUE(SessionCalls("add").empty());

    // The session refuses the song: its mark and its folder's go again.
    session_.addAccepted = false;
    checks_.SelectCommand(Artist("Bob"));
    EXPECT_EQ(SessionCalls("add"), songfakes::Lines{AddLine("Kept")});
    EXPECT_FALSE(Song("Kept")->checked);
    EXPECT_FALSE(Artist("Bob")->checked);
}

TEST_F(LibraryChecksTest, UndoAndRedoSetTheMarksAloneAsOneStep) {
    Add("One", "Ann", "Hits", kRock);
    Add("Two", "Ann", "Live", kRock);
    Add("Three", "Bob", "", kRock);
    Load();
    checks_.ClickBox(Song("Three"));
    checks_.ClickBox(Artist("Ann"));
    ASSERT_TRUE(Artist("Ann")->checked);
    ASSERT_TRUE(Album("Live", "Ann")->checked);
    session_.calls.clear();

    undo_.Undo();
    EXPECT_FALSE(Artist("Ann")->checked);
    EXPECT_FALSE(Album("Hits", "Ann")->checked);
    EXPECT_FALSE(Song("One")->checked);
    EXPECT_FALSE(Song("Two")->checked);
    // The step before it stays; the session undoes its own changes.
    EXPECT_TRUE(Song("Three")->checked);
    EXPECT_TRUE(SessionCalls("").empty());

    undo_.Redo();
    EXPECT_TRUE(Artist("Ann")->checked);
    EXPECT_TRUE(Album("Hits", "Ann")->checked);
    EXPECT_TRUE(Song("Two")->checked);
    EXPECT_TRUE(SessionCalls("").empty());
}

TEST_F(LibraryChecksTest, ASongThatGoesLeavesTheCollectedSongs) {
    Add("One", "Ann", "", kRock);
    Add("Two", "Ann", "", kRock);
    Load();
    ASSERT_TRUE(checks_.Select(Artist("Ann"), 1, false));
    ASSERT_EQ(checks_.Selection().size(), 2u);
    removals_.DeleteSongByPath(SongPath("One").c_str(), true);
    ASSERT_EQ(checks_.Selection().size(), 1u);
    EXPECT_EQ(checks_.Selection()[0]->text, SongPath("Two"));
}

}  // namespace
