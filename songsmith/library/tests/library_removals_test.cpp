// The library's removals without a window: songs and folders thrown into
// the trash and back by undo, songs deleted for good, the trash emptied as
// the user chooses, everything restored, and the library cleaned of songs
// whose files are gone (but not of those out of reach).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/message_box.h"
#include "platform/user_folders.h"
#include "songsmith/library/tests/library_logic_fixture.h"
#include "utilities/keyed_text.h"

namespace {

using libtest::kJazz;
using libtest::kRock;

class LibraryRemovalsTest : public libtest::LibraryLogicFixture {
protected:
    void SetUp() override {
        LibraryLogicFixture::SetUp();
        AddStandardSongs();
    }
    // Where the song sits: "artist/album", "<Untagged>", "trash" or "-".
    std::string Place(const char* title) {
        const CLibNode* song = Song(title);
        if (song == nullptr) return "-";
        if (song->inTrash) return "trash";
        const CLibNode* parent = song->parent;
        if (parent->kind == kLibNodeAlbum) return parent->parent->name + "/" + parent->name;
        return parent->name;
    }
};

TEST_F(LibraryRemovalsTest, ThrownAwayAndBackByUndo) {
    Load();
    removals_.Delete(Song("One"));
    EXPECT_EQ(Place("One"), "trash");
    EXPECT_LT(Stored(one_).trash, 0);
    EXPECT_EQ(Place("Two"), "Ann/Hits");
    // The last song of a folder takes its folders along.
    removals_.Delete(Song("Three"));
    EXPECT_EQ(Place("Three"), "trash");
    EXPECT_EQ(Artist("Bob"), nullptr);
    EXPECT_EQ(Genre(kJazz), nullptr);

    undo_.Undo();
    EXPECT_EQ(Place("Three"), "Bob/Live");
    EXPECT_EQ(Stored(three_).trash, 0);
    EXPECT_EQ(Song("Three")->genre, Genre(kJazz));
    undo_.Undo();
    EXPECT_EQ(Place("One"), "Ann/Hits");
    EXPECT_EQ(Stored(one_).trash, 0);
    undo_.Redo();
    EXPECT_EQ(Place("One"), "trash");
}

TEST_F(LibraryRemovalsTest, ASongDeletedForGoodLeavesStoreAndTree) {
    Load();
    removals_.DeleteSongByPath(SongPath("Three").c_str(), true);
    EXPECT_FALSE(InStore(three_));
    EXPECT_EQ(Song("Three"), nullptr);
    EXPECT_EQ(Artist("Bob"), nullptr);
    // Its file is left alone.
    EXPECT_TRUE(std::filesystem::exists(SongPath("Three")));
    // Not permanently: into the trash.
    removals_.DeleteSongByPath(SongPath("One").c_str(), false);
    EXPECT_EQ(Place("One"), "trash");
}

TEST_F(LibraryRemovalsTest, RestoreAllPutsEachSongWhereItsRecordSays) {
    Load();
    removals_.ThrowAway(Artist("Ann"), true);
    removals_.ThrowAway(Song("Three"), true);
    ASSERT_EQ(Place("Two"), "trash");
    removals_.RestoreAll();
    EXPECT_EQ(Place("One"), "Ann/Hits");
    EXPECT_EQ(Place("Two"), "Ann/Hits");
    EXPECT_EQ(Place("Three"), "Bob/Live");
    EXPECT_EQ(Stored(two_).trash, 0);
    EXPECT_EQ(Song("Three")->genre, Genre(kJazz));
    EXPECT_TRUE(nodes_.Trash()->children.empty());
}

TEST_F(LibraryRemovalsTest, EmptyingTheTrashAsTheUserChooses) {
    Load();
    removals_.Delete(Song("One"));
    removals_.Delete(Song("Three"));
    // Cancelled: nothing goes.
    view_.emptyTrashAnswer = 2;
    removals_.EmptyTrash();
    EXPECT_EQ(view_.offeredChoice, 1);
    EXPECT_EQ(Place("One"), "trash");
    EXPECT_TRUE(undo_.CanUndo());

    // Leave the files: the songs leave the store, their files stay, and
    // the undo history is cleared.
    view_.emptyTrashAnswer = 1;
    view_.emptyTrashChoice = 2;
    removals_.EmptyTrash();
    EXPECT_FALSE(InStore(one_));
    EXPECT_FALSE(InStore(three_));
    EXPECT_EQ(Song("One"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(SongPath("One")));
    EXPECT_TRUE(std::filesystem::exists(SongPath("Three")));
    EXPECT_FALSE(undo_.CanUndo());
    EXPECT_EQ(view_.preferencesOpened, 0);

    // Keep out of later imports: the Preferences open at the import page;
    // the dialog offers the last choice.
    removals_.Delete(Song("Two"));
    view_.emptyTrashChoice = 1;
    removals_.EmptyTrash();
    EXPECT_EQ(view_.offeredChoice, 2);
    EXPECT_FALSE(InStore(two_));
    EXPECT_EQ(view_.preferencesOpened, 1);
    EXPECT_EQ(prefs_.CurrentPrefPage, 4);
}

TEST_F(LibraryRemovalsTest, CleaningRemovesGoneSongsAndKeepsThoseOutOfReach) {
    TSVT_Song away = libtest::Song("Away", "Cy", "", kRock, folder_.File("unplugged/away.mp3"));
    const std::int32_t awayId = store_.AddSong(&away, false);
    Load();
    std::filesystem::remove(SongPath("Two"));
    // The count's text as the user reads it.
    SetStringFile(FindResourceFile("progstrings.txt").c_str());
    // Said with the counts, in the user's words.
    const std::string kept =
        "1 songs were kept because their folders cannot be reached (an unplugged drive or a network folder, "
        "for example).";
    ui_.ExpectMessage("1 songs whose files are gone were removed from the library.\n" + kept, IDOK);
    removals_.RemoveMissingSongs();
    EXPECT_FALSE(InStore(two_));
    EXPECT_EQ(Song("Two"), nullptr);
    EXPECT_TRUE(InStore(awayId));
    EXPECT_NE(nodes_.FindSongByPath(folder_.File("unplugged/away.mp3")), nullptr);
    EXPECT_EQ(Place("One"), "Ann/Hits");
    // Again: the song out of reach is still counted.
    ui_.ExpectMessage("0 songs whose files are gone were removed from the library.\n" + kept, IDOK);
    removals_.RemoveMissingSongs();
    EXPECT_TRUE(InStore(awayId));
}

}  // namespace
