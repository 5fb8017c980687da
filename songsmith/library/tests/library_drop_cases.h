/*
 * Builds the shared drop table as a vector of cases, each holding three callbacks that run against
 * a live fixture of type T: one picks the dragged row, one the row it lands on, one checks the
 * result. The callbacks are generic lambdas, so any fixture that offers the members named in them
 * compiles. Because they only run when the test calls them, the nodes are looked up after the
 * fixture has loaded its library, never when the table is built. The checks read both the store's
 * record and the node tree, so each test catches a drop that updates only one of them.
 */
#pragma once
// The drop table of the Library tree (library_drop.h) as cases: each kind of
// node dropped on each kind of row, over the library Ann/Hits: One, Two
// (Rock); Bob/Live: Three (Jazz); untagged Loose (Rock). The logic's test
// drops them directly, the window's test drags
// them with the mouse; both check the same store and tree. A fixture T names
// the nodes (Artist, Album, Genre, Song, Nodes) and reads the store (Stored,
// with the ids one_ and three_).

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "songsmith/library/library_nodes.h"
#include "songsmith/library/library_rows.h"
#include "songsmith/library/tests/library_song_record.h"

namespace libtest {

// One row of the table; the fixture's drop test runs source, drops it on target, then runs check.
template <class T>
struct TDropCase {
    // Used as the parameterised test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Only the row's node is dropped; its row flag is ignored on the source side.
    std::function<TLibRow(T&)> source;
    // The flag in this row decides which folder a song row stands for: its album or its genre.
    std::function<TLibRow(T&)> target;
    std::function<void(T&)> check;
};

// False picks the node's main row; the genre row of a song is built with true, as in
// SongOnAnotherSongsGenreRow.
inline TLibRow MainRow(CLibNode* node) { return {node, false}; }

// Each call builds a fresh vector; the auto& lambdas convert to std::function taking T&.
template <class T>
std::vector<TDropCase<T>> DropCases() {
    return {
        {"ArtistOnTrash", [](auto& t) { return MainRow(t.Artist("Bob")); },
         [](auto& t) { return MainRow(t.Nodes().Trash()); },
         [](auto& t) {
             EXPECT_TRUE(t.Song("Three")->inTrash);
             // The store marks a trashed song with a negative trash value, which is what this
             // checks.
             EXPECT_LT(t.Stored(t.three_).trash, 0);
             EXPECT_FALSE(t.Song("One")->inTrash);
         }},
        {"ArtistOnArtist", [](auto& t) { return MainRow(t.Artist("Bob")); },
         [](auto& t) { return MainRow(t.Artist("Ann")); },
         [](auto& t) {
             EXPECT_STREQ(t.Stored(t.three_).artist, "Ann");
             // Three sat under Bob/Live; its album node is now a child of Ann.
             EXPECT_EQ(t.Song("Three")->parent->parent, t.Artist("Ann"));
         }},
        {"AlbumOnTrash", [](auto& t) { return MainRow(t.Album("Hits", "Ann")); },
         [](auto& t) { return MainRow(t.Nodes().Trash()); },
         [](auto& t) {
             EXPECT_TRUE(t.Song("One")->inTrash);
             EXPECT_TRUE(t.Song("Two")->inTrash);
             EXPECT_LT(t.Stored(t.one_).trash, 0);
             EXPECT_FALSE(t.Song("Three")->inTrash);
         }},
        {"AlbumOnArtist", [](auto& t) { return MainRow(t.Album("Live", "Bob")); },
         [](auto& t) { return MainRow(t.Artist("Ann")); },
         [](auto& t) {
             EXPECT_STREQ(t.Stored(t.three_).artist, "Ann");
             EXPECT_STREQ(t.Stored(t.three_).album, "Live");
             EXPECT_EQ(t.Song("Three")->parent->parent, t.Artist("Ann"));
         }},
        {"AlbumOnAlbum", [](auto& t) { return MainRow(t.Album("Live", "Bob")); },
         [](auto& t) { return MainRow(t.Album("Hits", "Ann")); },
         [](auto& t) {
             EXPECT_STREQ(t.Stored(t.three_).artist, "Ann");
             EXPECT_STREQ(t.Stored(t.three_).album, "Hits");
             EXPECT_EQ(t.Song("Three")->parent, t.Album("Hits", "Ann"));
         }},
        {"GenreOnTrash", [](auto& t) { return MainRow(t.Genre(kJazz)); },
         [](auto& t) { return MainRow(t.Nodes().Trash()); },
         [](auto& t) {
             // A genre dropped on the trash clears the genre and leaves the song out of the trash.
             EXPECT_EQ(t.Stored(t.three_).genre, kNoGenre);
             EXPECT_EQ(t.Song("Three")->genre, t.Nodes().NoGenre());
             EXPECT_FALSE(t.Song("Three")->inTrash);
         }},
        {"GenreOnGenre", [](auto& t) { return MainRow(t.Genre(kJazz)); },
         [](auto& t) { return MainRow(t.Genre(kRock)); },
         [](auto& t) {
             EXPECT_EQ(t.Stored(t.three_).genre, kRock);
             EXPECT_EQ(t.Song("Three")->genre, t.Genre(kRock));
         }},
        {"SongOnTrash", [](auto& t) { return MainRow(t.Song("Three")); },
         [](auto& t) { return MainRow(t.Nodes().Trash()); },
         [](auto& t) {
             EXPECT_TRUE(t.Song("Three")->inTrash);
             EXPECT_LT(t.Stored(t.three_).trash, 0);
         }},
        {"SongOnUntagged", [](auto& t) { return MainRow(t.Song("Three")); },
         [](auto& t) { return MainRow(t.Nodes().Untagged()); },
         [](auto& t) {
             EXPECT_STREQ(t.Stored(t.three_).artist, "");
             EXPECT_STREQ(t.Stored(t.three_).album, "");
             EXPECT_EQ(t.Song("Three")->parent, t.Nodes().Untagged());
         }},
        {"SongOnArtist", [](auto& t) { return MainRow(t.Song("Three")); },
         [](auto& t) { return MainRow(t.Artist("Ann")); },
         [](auto& t) {
             EXPECT_STREQ(t.Stored(t.three_).artist, "Ann");
             EXPECT_STREQ(t.Stored(t.three_).album, "");
             EXPECT_EQ(t.Song("Three")->parent, t.Artist("Ann"));
         }},
        {"SongOnAlbum", [](auto& t) { return MainRow(t.Song("Three")); },
         [](auto& t) { return MainRow(t.Album("Hits", "Ann")); },
         [](auto& t) {
             EXPECT_STREQ(t.Stored(t.three_).artist, "Ann");
             EXPECT_STREQ(t.Stored(t.three_).album, "Hits");
             EXPECT_EQ(t.Song("Three")->parent, t.Album("Hits", "Ann"));
         }},
        {"SongOnGenre", [](auto& t) { return MainRow(t.Song("Three")); },
         [](auto& t) { return MainRow(t.Genre(kRock)); },
         [](auto& t) {
             EXPECT_EQ(t.Stored(t.three_).genre, kRock);
             EXPECT_EQ(t.Song("Three")->genre, t.Genre(kRock));
             // A genre drop changes only the genre; the album stays as it was.
             EXPECT_STREQ(t.Stored(t.three_).album, "Live");
         }},
        // A song row stands for its folder: the main row for its album, the
        // genre row for its genre.
        {"SongOnAnotherSongsMainRow", [](auto& t) { return MainRow(t.Song("Three")); },
         [](auto& t) { return MainRow(t.Song("One")); },
         [](auto& t) {
             EXPECT_STREQ(t.Stored(t.three_).album, "Hits");
             EXPECT_EQ(t.Song("Three")->parent, t.Album("Hits", "Ann"));
             // The main row of One stands for its album Hits, so Three keeps its own genre, Jazz.
             EXPECT_EQ(t.Stored(t.three_).genre, kJazz);
         }},
        {"SongOnAnotherSongsGenreRow", [](auto& t) { return MainRow(t.Song("Three")); },
         [](auto& t) { return TLibRow{t.Song("One"), true}; },
         [](auto& t) {
             EXPECT_EQ(t.Stored(t.three_).genre, kRock);
             // The genre row of One stands for Rock, so only Three's genre changes.
             EXPECT_STREQ(t.Stored(t.three_).album, "Live");
         }},
        {"SongOnALooseSongLosesItsTag", [](auto& t) { return MainRow(t.Song("Three")); },
         [](auto& t) { return MainRow(t.Song("Loose")); },
         [](auto& t) {
             // Loose has no tags, so its row stands for the untagged folder and Three loses its
             // artist.
             EXPECT_STREQ(t.Stored(t.three_).artist, "");
             EXPECT_EQ(t.Song("Three")->parent, t.Nodes().Untagged());
         }},
    };
}

}  // namespace libtest
