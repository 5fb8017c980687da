// The Library page's Edit command without a window: the tag dialog of the
// node's kind opens on the store's record, with the names its songs' files
// hold; what OK changed is applied as one undo step of its own (an Undo
// takes back the edit and leaves the step before it); Cancel, an unchanged
// name, a node of another kind and a node the store lacks edit nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "songsmith/library/library_edit_command.h"
#include "songsmith/library/tests/library_logic_fixture.h"
#include "songvault/records.h"

namespace {

using libtest::kJazz;
using libtest::kRock;

constexpr int kPop = 13;

// The page's tag dialogs: each writes down what it was asked and answers as
// scripted.
class CScriptedTagDialogs : public ILibraryTagDialogs {
public:
    bool EditArtist(TSVT_Artist& record, const std::string& shown, std::optional<std::string>& name) override {
        asked.push_back("artist " + std::string(record.name) + " shown " + shown);
        if (ok) name = typed;
        return ok;
    }
    bool EditAlbum(TSVT_Album& record, const std::string& shownArtist, const std::string& shownName,
                   TAlbumChange& change) override {
        asked.push_back("album " + std::string(record.name) + " shown " + shownArtist + "/" + shownName);
        if (ok) change.name = typed;
        return ok;
    }
    bool EditGenre(TSVT_Genre& record, std::string&) override {
        asked.push_back("genre " + std::to_string(record.genre));
        // OK writes the number chosen into the record.
        if (ok) record.genre = static_cast<std::int16_t>(genre);
        return ok;
    }
    bool EditSong(TSVT_Song& record, TSongTagChange& change) override {
        asked.push_back("song " + std::string(record.title));
        if (ok) change.title = typed;
        return ok;
    }

    bool ok = true;
    std::optional<std::string> typed;
    int genre = -1;
    std::vector<std::string> asked;
};

struct TEditCase {
    const char* what;
    const char* node;  // see Target()
    bool ok;
    std::optional<std::string> typed;
    int genre;
    const char* asked;  // "" when no dialog opens
    // The store's records of One and Three after the edit:
    // "title|artist|album|genre".
    const char* one;
    const char* three;
};

// A case shows by its name in a failure.
void PrintTo(const TEditCase& c, std::ostream* out) { *out << c.what; }

const char* const kOne = "One|Ann|Hits|17";
const char* const kThree = "Three|Bob|Live|8";

class LibraryEditCommandTest : public libtest::LibraryLogicFixture {
protected:
    void SetUp() override {
        LibraryLogicFixture::SetUp();
        AddStandardSongs();
        Load();
    }
    std::string Tags(std::int32_t id) {
        const TSVT_Song song = Stored(id);
        return std::string(song.title) + "|" + song.artist + "|" + song.album + "|" + std::to_string(song.genre);
    }
    CLibNode* Target(const std::string& which) {
        if (which == "Ann") return Artist("Ann");
        if (which == "Hits") return Album("Hits", "Ann");
        if (which == "Jazz") return Genre(kJazz);
        if (which == "One") return Song("One");
        if (which == "artist root") return nodes_.ArtistRoot();
        if (which == "genre root") return nodes_.GenreRoot();
        if (which == "trash") return nodes_.Trash();
        if (which == "untagged") return nodes_.Untagged();
        if (which == "no genre") return nodes_.NoGenre();
        // An artist the store does not hold.
        stray_.kind = kLibNodeArtist;
        stray_.name = "Nobody";
        stray_.databaseId = 4242;
        return &stray_;
    }

    CLibNode stray_;
};

class LibraryEditCommandCases : public LibraryEditCommandTest, public ::testing::WithParamInterface<TEditCase> {};

TEST_P(LibraryEditCommandCases, OpensTheKindsDialogAndAppliesItsOkAsOneStep) {
    const TEditCase& c = GetParam();
    // The step before: Loose into the trash.
    removals_.Delete(Song("Loose"));
    ASSERT_TRUE(Song("Loose")->inTrash);
    const int stepBefore = undo_.CurrentUndoID();

    CScriptedTagDialogs dialogs;
    dialogs.ok = c.ok;
    dialogs.typed = c.typed;
    dialogs.genre = c.genre;
    EditLibraryNode(Target(c.node), &store_, &undo_, edits_, dialogs);

    EXPECT_EQ(dialogs.asked, c.asked[0] == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.asked});
    EXPECT_EQ(Tags(one_), c.one);
    EXPECT_EQ(Tags(three_), c.three);
    // A dialog that opens starts a step first, whatever its answer.
    EXPECT_EQ(undo_.CurrentUndoID() > stepBefore, c.asked[0] != '\0');

    // One Undo takes back exactly what the edit changed: the step before
    // stands unless the edit made no step of its own.
    const bool edited = std::string(c.one) != kOne || std::string(c.three) != kThree;
    undo_.Undo();
    EXPECT_EQ(Tags(one_), kOne);
    EXPECT_EQ(Tags(three_), kThree);
    EXPECT_EQ(Song("Loose")->inTrash, edited) << "the step before the edit";
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, LibraryEditCommandCases,
    ::testing::Values(
        TEditCase{"artist renamed", "Ann", true, "Anna", -1, "artist Ann shown Ann", "One|Anna|Hits|17", kThree},
        TEditCase{"artist left as shown", "Ann", true, std::nullopt, -1, "artist Ann shown Ann", kOne, kThree},
        TEditCase{"artist cancelled", "Ann", false, "Anna", -1, "artist Ann shown Ann", kOne, kThree},
        TEditCase{"album renamed", "Hits", true, "Best", -1, "album Hits shown Ann/Hits", "One|Ann|Best|17", kThree},
        TEditCase{"album cancelled", "Hits", false, "Best", -1, "album Hits shown Ann/Hits", kOne, kThree},
        TEditCase{"genre renumbered", "Jazz", true, std::nullopt, kPop, "genre 8", kOne, "Three|Bob|Live|13"},
        TEditCase{"genre cancelled", "Jazz", false, std::nullopt, kPop, "genre 8", kOne, kThree},
        TEditCase{"song retitled", "One", true, "Uno", -1, "song One", "Uno|Ann|Hits|17", kThree},
        TEditCase{"song cancelled", "One", false, "Uno", -1, "song One", kOne, kThree},
        TEditCase{"artist root", "artist root", true, "X", kPop, "", kOne, kThree},
        TEditCase{"genre root", "genre root", true, "X", kPop, "", kOne, kThree},
        TEditCase{"trash", "trash", true, "X", kPop, "", kOne, kThree},
        TEditCase{"untagged", "untagged", true, "X", kPop, "", kOne, kThree},
        TEditCase{"no genre", "no genre", true, "X", kPop, "", kOne, kThree},
        TEditCase{"record missing", "stray", true, "X", kPop, "", kOne, kThree}),
    [](const ::testing::TestParamInfo<TEditCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Two edits, then Undo: each edit is a step of its own, undone one by one.
TEST_F(LibraryEditCommandTest, TwoEditsAreUndoneOneAtATime) {
    CScriptedTagDialogs dialogs;
    dialogs.typed = "Uno";
    EditLibraryNode(Song("One"), &store_, &undo_, edits_, dialogs);
    dialogs.typed = "Anna";
    EditLibraryNode(Artist("Ann"), &store_, &undo_, edits_, dialogs);
    EXPECT_EQ(Tags(one_), "Uno|Anna|Hits|17");
    undo_.Undo();
    EXPECT_EQ(Tags(one_), "Uno|Ann|Hits|17");
    undo_.Undo();
    EXPECT_EQ(Tags(one_), kOne);
}

// Without a store nothing opens.
TEST_F(LibraryEditCommandTest, WithoutAStoreNothingOpens) {
    CScriptedTagDialogs dialogs;
    const int step = undo_.CurrentUndoID();
    EditLibraryNode(Song("One"), nullptr, &undo_, edits_, dialogs);
    EditLibraryNode(nullptr, &store_, &undo_, edits_, dialogs);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(undo_.CurrentUndoID(), step);
}

}  // namespace
