/*
 * Tests the store's song calls, each on a fresh StoreTest. It covers adding and updating under the
 * rules for ids and paths, byte-exact lookup by path, texts cut on a character boundary, and the
 * path length limit. It also covers blank titles taken from the file name, the walk by position,
 * and the two-step trash. Failures are checked through GetLastError right after the failing call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/last_error.h"
#include "songvault/errors.h"
#include "songvault/songvault.h"
#include "songvault/tests/record_fill.h"
#include "songvault/tests/store_fixture.h"

using svtest::MakeSong;
using svtest::SameBytes;

namespace {

class SongCalls : public svtest::StoreTest {};

TEST_F(SongCalls, EveryFieldComesBackByteForByte) {
    TSVT_Song song = MakeSong("/music/a.mp3");
    // All 8 bytes of the CD identifier are its own: no terminator.
    std::memcpy(song.cdId, "0123abcd", 8);
    ASSERT_GT(vault.AddSong(&song, false), 0);

    TSVT_Song back;
    // Filling the target with 0xAB first makes any field GetSong leaves unwritten differ from
    // song, so SameBytes catches it.
    std::memset(&back, 0xAB, sizeof back);
    ASSERT_TRUE(vault.GetSong(song.id, &back, true));
    EXPECT_TRUE(SameBytes(song, back));
    EXPECT_EQ(std::string(back.cdId, 8), "0123abcd");
    // The expected values are those MakeSong put into song; 0xF0000000 has its high bit set.
    EXPECT_EQ(back.createDate, 0xF0000000u);
    EXPECT_EQ(back.sampleRateHz, 44100);
    EXPECT_EQ(back.bitRateKbps, 192);
    EXPECT_EQ(back.bpm, 128);
}

// The CD tab posts a zero-filled record with id 0; the rip path sets the id
// from FindSongByPath; a stale id may name a song that is long gone.
TEST_F(SongCalls, AddSongInsertsUnlessTheIdOrPathNamesASong) {
    ASSERT_EQ(Add("/music/first.mp3", "First"), 1) << "ids start at 1";

    struct Case {
        const char* name;
        std::int32_t id;
        const char* path;
        std::int32_t expectedId;
        bool added;
    };
    // The cases run in order and lean on earlier ones. "zero id, known path" meets the row "zero
    // id" added as 2, and "unknown id, known path" meets the row of "negative id", 3. "known id"
    // rewrites song 1's path and title in place rather than adding.
    const Case cases[] = {
        {"zero id", 0, "/music/zero.mp3", 2, true},
        {"negative id", -5, "/music/negative.mp3", 3, true},
        {"unknown id", 9999, "/music/unknown.mp3", 4, true},
        {"known id", 1, "/music/first-renamed.mp3", 1, false},
        {"zero id, known path", 0, "/music/zero.mp3", 2, false},
        {"unknown id, known path", 8888, "/music/negative.mp3", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t before = vault.GetSongCount();
        TSVT_Song song = MakeSong(c.path, c.name);
        song.id = c.id;
        EXPECT_EQ(vault.AddSong(&song, false), c.expectedId);
        EXPECT_EQ(song.id, c.expectedId) << "the id goes back into the record";
        // The count grows by one only for cases that insert.
        EXPECT_EQ(vault.GetSongCount(), before + (c.added ? 1 : 0));
        TSVT_Song stored;
        ASSERT_TRUE(vault.GetSong(c.expectedId, &stored));
        EXPECT_STREQ(stored.title, c.name);
        EXPECT_STREQ(stored.path, c.path);
    }
    TSVT_Song stale;
    // 9999 was given id 4 instead, so no song holds it.
    EXPECT_FALSE(vault.GetSong(9999, &stale));
}

TEST_F(SongCalls, UpdateSongAddsOnlyForMinusOne) {
    TSVT_Song song = MakeSong("/music/u.mp3");
    // The fresh record is added and receives id 1.
    ASSERT_TRUE(vault.UpdateSong(&song));
    EXPECT_EQ(song.id, 1);

    svtest::FillText(song.title, "Changed");
    ASSERT_TRUE(vault.UpdateSong(&song));
    TSVT_Song stored;
    ASSERT_TRUE(vault.GetSong(1, &stored));
    EXPECT_STREQ(stored.title, "Changed");

    song.id = 77;
    // Unlike AddSong, an id that names no song fails here and adds nothing.
    EXPECT_FALSE(vault.UpdateSong(&song));
    EXPECT_EQ(GetLastError(), SONGVAULT_ERR_NOT_FOUND);
    EXPECT_EQ(vault.GetSongCount(), 1);
}

TEST_F(SongCalls, APathBelongsToOneSong) {
    const std::int32_t a = Add("/music/a.mp3");
    Add("/music/b.mp3");
    TSVT_Song b;
    ASSERT_TRUE(vault.FindSongByPath(&b, "/music/b.mp3", 0));
    svtest::FillText(b.path, "/music/a.mp3");
    // Moving b onto a's path is refused.
    EXPECT_FALSE(vault.UpdateSong(&b));
    EXPECT_EQ(GetLastError(), SONGVAULT_ERR_PATH_TAKEN);

    TSVT_Song twin = MakeSong("/music/a.mp3");
    // A new record with a taken path is refused too, where AddSong would have returned the
    // existing song's id.
    EXPECT_FALSE(vault.UpdateSong(&twin));
    EXPECT_EQ(GetLastError(), SONGVAULT_ERR_PATH_TAKEN);
    EXPECT_EQ(vault.GetSongCount(), 2);
    TSVT_Song stored;
    ASSERT_TRUE(vault.FindSongByPath(&stored, "/music/a.mp3", 0));
    EXPECT_EQ(stored.id, a);
}

TEST_F(SongCalls, FindSongByPathComparesExactBytes) {
    // Not valid UTF-8: a file name from an old disk, kept as it is.
    const std::string odd = "/music/caf\xe9.mp3";
    Add("/music/Song.mp3");
    Add(odd);
    // The trailing space makes this path differ from "/music/song.mp3".
    Add("/music/song.mp3 ");

    TSVT_Song song;
    EXPECT_TRUE(vault.FindSongByPath(&song, "/music/Song.mp3", 0));
    EXPECT_STREQ(song.path, "/music/Song.mp3");
    EXPECT_TRUE(vault.FindSongByPath(&song, odd.c_str(), 0));
    EXPECT_EQ(std::string(song.path), odd);
    // Lookup folds neither case nor doubled separators, and does not match the UTF-8 spelling of
    // the stored 0xE9 byte.
    for (const char* miss : {"/music/song.mp3", "/music/SONG.MP3", "/music//Song.mp3", "/music/caf\xc3\xa9.mp3"}) {
        EXPECT_FALSE(vault.FindSongByPath(&song, miss, 0)) << miss;
        EXPECT_EQ(GetLastError(), SONGVAULT_ERR_NOT_FOUND);
    }
}

TEST_F(SongCalls, TextsAreCutOnACharacterBoundary) {
    // 62 ASCII bytes and a two-byte character across byte 63.
    const std::string across = std::string(62, 'a') + "\xc3\xa9";
    const std::string fits = std::string(61, 'b') + "\xc3\xa9";
    TSVT_Song song = MakeSong("/music/cut.mp3");
    // 62 + 2 = 64 bytes leaves no room for the terminator, so the store drops the whole two-byte
    // letter and keeps 62 'a'.
    svtest::FillText(song.title, across);    // fills all 64 bytes, no terminator
    // 61 + 2 = 63 bytes fits exactly and comes back whole.
    svtest::FillText(song.artist, fits);     // 63 bytes and the terminator
    svtest::FillText(song.comment, std::string(80, 'c'));
    ASSERT_GT(vault.AddSong(&song, false), 0);

    TSVT_Song stored;
    ASSERT_TRUE(vault.GetSong(song.id, &stored));
    EXPECT_EQ(std::string(stored.title), std::string(62, 'a'));
    EXPECT_EQ(std::string(stored.artist), fits);
    // Plain ASCII is cut at 63 bytes.
    EXPECT_EQ(std::string(stored.comment), std::string(63, 'c'));
    // The passed record is rewritten with the cut texts.
    EXPECT_TRUE(SameBytes(song, stored)) << "the caller's record holds what was stored";
}

TEST_F(SongCalls, APathTooLongForItsFieldIsRefused) {
    std::string longPath(260, 'p');
    longPath[0] = '/';
    TSVT_Song song = MakeSong("");
    // Filling the field to its end leaves the path unterminated.
    std::memcpy(song.path, longPath.data(), sizeof song.path);  // no room for a terminator
    const TSVT_Song original = song;

    EXPECT_EQ(vault.AddSong(&song, false), -1);
    EXPECT_EQ(GetLastError(), SONGVAULT_ERR_PATH_TOO_LONG);
    EXPECT_FALSE(vault.UpdateSong(&song));
    EXPECT_EQ(GetLastError(), SONGVAULT_ERR_PATH_TOO_LONG);
    // None of the failing calls changed the record.
    EXPECT_TRUE(SameBytes(song, original));
    // A lookup with a path that cannot fit fails with the length error rather than not-found.
    EXPECT_FALSE(vault.FindSongByPath(&song, longPath.c_str(), 0));
    EXPECT_EQ(GetLastError(), SONGVAULT_ERR_PATH_TOO_LONG);
    EXPECT_EQ(vault.GetSongCount(), 0);

    // 259 bytes still fit.
    svtest::FillText(song.path, longPath.substr(0, 259));
    EXPECT_GT(vault.AddSong(&song, false), 0);
}

TEST_F(SongCalls, ABlankTitleBecomesTheFileName) {
    const std::string longName = std::string(60, 'n') + "\xc3\xa9\xc3\xa9.mp3";
    struct Case {
        const char* title;
        std::string path;
        std::string expected;
    };
    // The long name is 60 'n', two é of two bytes each, then ".mp3". 60 + 2 = 62 bytes fits, but
    // the second é would reach 64, so the title ends after the first é and loses ".mp3".
    // Whitespace alone counts as blank, and the extension is kept when it fits.
    const Case cases[] = {
        {"", "/music/Untitled Track.wav", "Untitled Track.wav"},
        {" \t ", "/music/spaces.mp3", "spaces.mp3"},
        {"", "/music/" + longName, std::string(60, 'n') + "\xc3\xa9"},
        // A name that is not UTF-8 (copied from an older system) keeps its
        // bytes in the path; the title is its text read as Windows-1252.
        {"", "/music/caf\xe9 \x80.mp3", "caf\xc3\xa9 \xe2\x82\xac.mp3"},
        {"Kept", "/music/kept.mp3", "Kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TSVT_Song song = MakeSong(c.path, c.title);
        ASSERT_GT(vault.AddSong(&song, false), 0);
        EXPECT_EQ(std::string(song.title), c.expected);
        TSVT_Song stored;
        ASSERT_TRUE(vault.GetSong(song.id, &stored));
        EXPECT_EQ(std::string(stored.title), c.expected);

        // An edit that blanks the title later gets the same treatment.
        svtest::FillText(stored.title, "");
        ASSERT_TRUE(vault.UpdateSong(&stored));
        ASSERT_TRUE(vault.GetSong(song.id, &stored));
        EXPECT_FALSE(std::string(stored.title).empty());
    }
}

TEST_F(SongCalls, TheWalkVisitsEverySongInIdOrderOverGapsAndTrash) {
    // The songs get ids 1 to 6.
    for (int i = 1; i <= 6; ++i) Add("/music/" + std::to_string(i) + ".mp3");
    // One delete moves a song to the trash; a second delete removes it.
    ASSERT_TRUE(vault.DeleteSong(2, false));                                 // in the trash
    ASSERT_TRUE(vault.DeleteSong(4, false) && vault.DeleteSong(4, false));  // gone
    ASSERT_TRUE(vault.DeleteSong(6, false) && vault.DeleteSong(6, false));  // gone, the last

    std::vector<std::int32_t> seen;
    std::vector<std::int32_t> trashed;
    TSVT_Song song;
    // Only -1 ends this loop; any other negative fails the ASSERT_GE below.
    for (std::int32_t pos = vault.GetFirstSong(&song); pos != -1; pos = vault.GetNextSong(pos, &song)) {
        ASSERT_GE(pos, 0);
        seen.push_back(song.id);
        if (song.trash < 0) trashed.push_back(song.id);
        ASSERT_LT(seen.size(), 10u) << "the walk does not end";
    }
    // The removed ids 4 and 6 are skipped; the trashed 2 still comes back.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 3, 5}));
    EXPECT_EQ(trashed, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(vault.GetSongCount(), 4);

    // The end fills nothing.
    std::memset(&song, 0x5A, sizeof song);
    const TSVT_Song untouched = song;
    // Asking past the last song answers -1 and leaves every 0x5A byte as it was.
    EXPECT_EQ(vault.GetNextSong(5, &song), -1);
    EXPECT_TRUE(SameBytes(song, untouched));
}

// A row the walk cannot place after the one before it (its id past the
// record's 32 bits, as a damaged or foreign-written file holds) fails the
// walk there: read as a smaller id, it would start the walk over before
// itself again and again. The failure is damage, never the walk's end.
TEST_F(SongCalls, ARowOutOfTheWalksOrderFailsIt) {
    for (int i = 1; i <= 3; ++i) Add("/music/" + std::to_string(i) + ".mp3");
    // 4294967298 is 2^32 + 2; cut to 32 bits it reads as 2, before 3, which would send the walk
    // back.
    svtest::RunSql(StoreFile(), "INSERT INTO song(id, path) VALUES (4294967298, '/music/far.mp3')");
    std::vector<std::int32_t> seen;
    TSVT_Song song;
    for (std::int32_t pos = vault.GetFirstSong(&song); pos != -1; pos = vault.GetNextSong(pos, &song)) {
        seen.push_back(song.id);
        ASSERT_LT(seen.size(), 10u) << "the walk does not end";
    }
    // The walk ends with -1 after ids 1 to 3, but the error and StoreDamaged tell damage apart
    // from the end.
    EXPECT_EQ(GetLastError(), SONGVAULT_ERR_DAMAGED);
    EXPECT_TRUE(vault.StoreDamaged());
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(SongCalls, AnEmptyStoreEndsTheWalkAtOnce) {
    TSVT_Song song;
    // An empty store answers -1 at the first call.
    EXPECT_EQ(vault.GetFirstSong(&song), -1);
    EXPECT_EQ(vault.GetSongCount(), 0);
}

TEST_F(SongCalls, DeleteMovesToTheTrashThenRemoves) {
    const std::int32_t id = Add("/music/d.mp3");
    TSVT_Song song;

    ASSERT_TRUE(vault.DeleteSong(id, false));
    // A trashed song is still found by id and by path.
    ASSERT_TRUE(vault.GetSong(id, &song)) << "a song in the trash is still found";
    EXPECT_EQ(song.trash, SVT_TRASHED);
    ASSERT_TRUE(vault.FindSongByPath(&song, "/music/d.mp3", 0));

    ASSERT_TRUE(vault.UndeleteSong(id));
    ASSERT_TRUE(vault.GetSong(id, &song));
    EXPECT_EQ(song.trash, 0);

    ASSERT_TRUE(vault.DeleteSong(id, false));
    // The second delete removes the song for good.
    ASSERT_TRUE(vault.DeleteSong(id, false));
    EXPECT_FALSE(vault.GetSong(id, &song));
    EXPECT_EQ(GetLastError(), SONGVAULT_ERR_NOT_FOUND);
    // Deleting or undeleting a removed song fails, with NOT_FOUND.
    EXPECT_FALSE(vault.DeleteSong(id, false));
    EXPECT_FALSE(vault.UndeleteSong(id));
    EXPECT_EQ(GetLastError(), SONGVAULT_ERR_NOT_FOUND);

    // Ids are never handed out again, so an old id never names a new song.
    EXPECT_GT(Add("/music/d.mp3"), id);
}

TEST_F(SongCalls, DeletingTheFileFailsWithoutTouchingTheSong) {
    const std::int32_t id = Add("/music/keep.mp3");
    ASSERT_TRUE(vault.DeleteSong(id, false));
    // With true the call fails with SONGVAULT_ERR_FILE_TRASH.
    EXPECT_FALSE(vault.DeleteSong(id, true));
    EXPECT_EQ(GetLastError(), SONGVAULT_ERR_FILE_TRASH);
    TSVT_Song song;
    ASSERT_TRUE(vault.GetSong(id, &song));
    // The song stays in the trash where the first call put it; the failed call did not remove it.
    EXPECT_EQ(song.trash, SVT_TRASHED);
}

}  // namespace
