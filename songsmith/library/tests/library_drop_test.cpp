// The Library tree's drop table without a window: each kind of node dropped
// on each kind of row edits the store and the node tree, as one undo step;
// a song row stands for its folder; a drop on the node itself, or of a
// record the store no longer holds, changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "songsmith/library/tests/library_drop_cases.h"
#include "songsmith/library/tests/library_logic_fixture.h"

namespace {

using namespace libtest;

class LibraryDropLogicTest : public LibraryLogicFixture {
public:
    void SetUp() override {
        LibraryLogicFixture::SetUp();
        AddStandardSongs();
        Load();
    }
    CLibraryNodes& Nodes() { return nodes_; }
    using LibraryLogicFixture::Album;
    using LibraryLogicFixture::Artist;
    using LibraryLogicFixture::Genre;
    using LibraryLogicFixture::Song;
    using LibraryLogicFixture::Stored;
    // The tree's songs by artist, folder and genre, to see what moved.
    std::string Shape() {
        std::string shape;
        for (const char* title : {"One", "Two", "Three", "Loose"}) {
            const CLibNode* song = Song(title);
            const CLibNode* parent = song->parent;
            if (parent != nullptr && parent->kind == kLibNodeAlbum && parent->parent != nullptr)
                shape += parent->parent->name + "/";
            shape += std::string(title) + ":" + (parent != nullptr ? parent->name : "-") + "/" +
                     (song->genre != nullptr ? song->genre->name : "-") + (song->inTrash ? "/trash" : "") + " ";
        }
        return shape;
    }
};

class LibraryDropTableTest : public LibraryDropLogicTest,
                             public ::testing::WithParamInterface<TDropCase<LibraryDropLogicTest>> {};

TEST_P(LibraryDropTableTest, DropEditsStoreAndNodesAsOneUndoStep) {
    const auto& c = GetParam();
    const std::string before = Shape();
    drop_.Drop(c.source(*this).node, c.target(*this));
    c.check(*this);
    EXPECT_NE(Shape(), before);
    // One step: a single undo puts every song back where it was.
    undo_.Undo();
    EXPECT_EQ(Shape(), before);
    EXPECT_EQ(Stored(three_).genre, kJazz);
    EXPECT_STREQ(Stored(three_).album, "Live");
}

INSTANTIATE_TEST_SUITE_P(Table, LibraryDropTableTest, ::testing::ValuesIn(DropCases<LibraryDropLogicTest>()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryDropLogicTest, DropsThatChangeNothing) {
    const std::string before = Shape();
    // Onto itself, onto its own folder's song row, and kinds the table has
    // no rule for.
    drop_.Drop(Song("Three"), MainRow(Song("Three")));
    drop_.Drop(Album("Live", "Bob"), MainRow(Song("Three")));
    drop_.Drop(Artist("Bob"), MainRow(Genre(kRock)));
    drop_.Drop(Genre(kJazz), MainRow(Artist("Ann")));
    drop_.Drop(Song("Three"), MainRow(Nodes().ArtistRoot()));
    drop_.Drop(Song("Three"), {});
    EXPECT_EQ(Shape(), before);
    EXPECT_STREQ(Stored(three_).album, "Live");
}

TEST_F(LibraryDropLogicTest, ADraggedRecordTheStoreNoLongerHoldsChangesNothing) {
    // The record goes from the store alone; the tree still holds its node.
    ASSERT_TRUE(store_.DeleteSong(three_, false));
    ASSERT_TRUE(store_.DeleteSong(three_, false));
    const std::string before = Shape();
    drop_.Drop(Song("Three"), MainRow(Album("Hits", "Ann")));
    EXPECT_EQ(Shape(), before);
    // No undo step was begun for it: the undo takes nothing back.
    EXPECT_FALSE(undo_.CanUndo());
}

}  // namespace
