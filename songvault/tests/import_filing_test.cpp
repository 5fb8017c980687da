// An import with filing on: each song it stores is filed under its artist,
// album and genre records in the same transaction, found by the trimmed
// name or made once, and its post names them. The records are read back
// from the store's file with SQL of the test's own.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "songvault/tests/import_fixture.h"

namespace {

using svtest::ImportTest;
using svtest::QueryText;

// The test's genre names; 99 has none.
const char* TestGenreName(int number) {
    static const std::map<int, const char*> kNames = {{0, "Blues"}, {8, "Jazz"}, {17, "Rock"}};
    const auto found = kNames.find(number);
    return found != kNames.end() ? found->second : nullptr;
}

class ImportFiling : public ImportTest {
protected:
    // A song file with these tags in the probe's table.
    std::string MakeTagged(const std::string& relative, const std::string& artist,
                           const std::string& album, int genre, int year) {
        const std::string path = MakeFile(relative);
        TSongProbeResult result;
        result.lengthMs = 200000;
        result.title = "Song " + relative;
        result.artist = artist;
        result.album = album;
        result.genre = static_cast<std::int16_t>(genre);
        result.year = static_cast<std::int16_t>(year);
        probe.Set(path, result);
        return path;
    }
    // One column of the store's rows, as the engine's SQL reads them.
    std::string Rows(const std::string& sql) {
        return QueryText(StoreFile(), ("SELECT group_concat(x, '|') FROM (" + sql + ")").c_str());
    }
    std::string IdOf(const std::string& sql) { return QueryText(StoreFile(), sql.c_str()); }
};

TEST_F(ImportFiling, EachSongIsFiledOnceUnderTheRecordsOfItsTrimmedNames) {
    const std::string longName(63, 'L');
    struct TCase {
        const char* file;
        std::string artist;
        std::string album;
        int genre;
        int year;
        // What the post must name: the artist's, album's and genre's names
        // ("" none); the album by its name and its artist's.
        std::string artistName;
        std::string albumName;
        std::string albumArtist;
        std::string genreName;
    };
    const std::vector<TCase> cases = {
        {"a/1.mp3", "  Ann \t", "Hits", 17, 2001, "Ann", "Hits", "Ann", "Rock"},
        {"a/2.mp3", "Ann", " Hits ", 17, 1999, "Ann", "Hits", "Ann", "Rock"},
        {"a/3.mp3", "Ann", "Live", 8, 2001, "Ann", "Live", "Ann", "Jazz"},
        {"b/1.mp3", "Пётр", "Hits", 255, 1980, "Пётр", "Hits", "Пётр", ""},
        // Without an artist an album of that name under any artist is it.
        {"b/2.mp3", "", "Hits", 17, 2001, "", "Hits", "Ann", "Rock"},
        {"c/1.mp3", " ", "Ἀλέξανδρος", 8, 2004, "", "Ἀλέξανδρος", "", "Jazz"},
        {"c/2.mp3", "\t", "", 99, 0, "", "", "", ""},
        {"d/1.mp3", longName, longName, 0, 1950, longName, longName, longName, "Blues"},
    };
    for (const TCase& c : cases) MakeTagged(c.file, c.artist, c.album, c.genre, c.year);
    vault.SetImportFiling(true, TestGenreName);
    const std::uint32_t edits = vault.CatalogEdits();
    ASSERT_TRUE(ImportAll(SVT_IMPORT_KINDS));

    // One record per name, none twice; albums per name and artist.
    EXPECT_EQ(Rows("SELECT name AS x FROM artist ORDER BY id"), "Ann|Пётр|" + longName);
    EXPECT_EQ(Rows("SELECT name || '/' || artist || '/' || year || '/' || genre AS x FROM album "
                   "ORDER BY id"),
              "Hits/Ann/0/17|Live/Ann/2001/8|Hits/Пётр/1980/255|Ἀλέξανδρος//2004/8|" + longName +
                  "/" + longName + "/1950/0");
    EXPECT_EQ(Rows("SELECT name || '/' || genre AS x FROM genre ORDER BY id"),
              "Rock/17|Jazz/8|Blues/0");

    const auto posts = recorder.Posts(WM_IMPORT_FOUNDSONG);
    ASSERT_EQ(posts.size(), cases.size());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        const svtest::TPost* post = nullptr;
        for (const auto& p : posts)
            if (p.path == Root() + c.file) post = &p;
        ASSERT_NE(post, nullptr);
        const auto quoted = [](const std::string& text) { return "'" + text + "'"; };
        EXPECT_EQ(std::to_string(post->artistId),
                  c.artistName.empty()
                      ? "0"
                      : IdOf("SELECT id FROM artist WHERE name = " + quoted(c.artistName)));
        EXPECT_EQ(std::to_string(post->albumId),
                  c.albumName.empty()
                      ? "0"
                      : IdOf("SELECT id FROM album WHERE name = " + quoted(c.albumName) +
                             " AND artist = " + quoted(c.albumArtist)));
        EXPECT_EQ(std::to_string(post->genreId),
                  c.genreName.empty()
                      ? "0"
                      : IdOf("SELECT id FROM genre WHERE name = " + quoted(c.genreName)));
        EXPECT_EQ(post->catalogEdits, edits);
    }

    // A second import of more songs by the same names makes no record.
    recorder.ReceiveAll();
    MakeTagged("e/1.mp3", "Ann", "Hits", 17, 2001);
    MakeTagged("e/2.mp3", "Пётр", "Hits", 255, 1980);
    ASSERT_TRUE(ImportAll(SVT_IMPORT_KINDS));
    EXPECT_EQ(QueryText(StoreFile(), "SELECT count(*) FROM artist"), "3");
    EXPECT_EQ(QueryText(StoreFile(), "SELECT count(*) FROM album"), "5");
    EXPECT_EQ(QueryText(StoreFile(), "SELECT count(*) FROM genre"), "3");

    // The program's own write of a record is counted; the next posts carry
    // the new count.
    TSVT_Artist renamed{};
    ASSERT_TRUE(
        vault.GetArtist(std::stoi(IdOf("SELECT id FROM artist WHERE name = 'Ann'")), &renamed));
    std::snprintf(renamed.name, sizeof renamed.name, "Anna");
    ASSERT_TRUE(vault.UpdateArtist(&renamed));
    EXPECT_NE(vault.CatalogEdits(), edits);
    MakeTagged("f/1.mp3", "Ann", "Hits", 17, 2001);
    ASSERT_TRUE(ImportAll(SVT_IMPORT_KINDS));
    const auto later = recorder.Posts(WM_IMPORT_FOUNDSONG);
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(later.back().path, Root() + "f/1.mp3");
    EXPECT_EQ(later.back().catalogEdits, vault.CatalogEdits());
    EXPECT_EQ(std::to_string(later.back().artistId),
              IdOf("SELECT id FROM artist WHERE name = 'Ann'"));
    EXPECT_NE(later.back().artistId, renamed.id);
}

TEST_F(ImportFiling, WithFilingOffSongsAreStoredAlone) {
    MakeTagged("a/1.mp3", "Ann", "Hits", 17, 2001);
    ASSERT_TRUE(ImportAll(SVT_IMPORT_KINDS));
    EXPECT_EQ(QueryText(StoreFile(),
                        "SELECT (SELECT count(*) FROM artist) + (SELECT count(*) FROM album) + "
                        "(SELECT count(*) FROM genre)"),
              "0");
    const auto posts = recorder.Posts(WM_IMPORT_FOUNDSONG);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].artistId + posts[0].albumId + posts[0].genreId, 0);
}

}  // namespace
