// A found row keeps its column texts packed in its batch's block: each text
// read back whole, a text longer than a row holds cut between characters,
// and the files too small to be songs marked unusable.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "songsmith/find/found_row.h"
#include "songsmith/session/song_entry.h"

namespace {

TEST(FoundRowTest, ABatchKeepsEveryRowsTextsAndNumbers) {
    const std::string longTitle = std::string(1022, 'x') + "\xC3\xA9" + "tail";  // "é" across the cut
    const std::string longestPath = "/" + std::string(PATH_MAX - 2, 'p');
    const std::string tooLongPath = longestPath + "ignored";
    std::vector<TFoundFacts> facts(4);
    facts[0] = {.path = "/m/a.mp3", .title = "Ä title", .album = "Album", .artist = "", .formatText = "MP3 128",
                .date = 1700000000, .lengthMs = 61000, .playlistCount = 1, .size = 2048, .genre = 17, .serial = 9};
    facts[1] = {.path = "/m/b.wav", .title = longTitle, .size = 2047, .genre = -1, .serial = 10};
    facts[2] = {.path = tooLongPath, .title = "t"};
    facts[3] = {};
    const TFoundBatch batch = MakeFoundBatch(facts);
    ASSERT_EQ(batch.rows.size(), 4u);

    const TFoundRow& first = batch.rows[0];
    EXPECT_STREQ(first.Path(), "/m/a.mp3");
    EXPECT_STREQ(first.Title(), "Ä title");
    EXPECT_STREQ(first.Album(), "Album");
    EXPECT_STREQ(first.Artist(), "");
    EXPECT_STREQ(first.FormatText(), "MP3 128");
    EXPECT_EQ(first.date, 1700000000);
    EXPECT_EQ(first.lengthMs, 61000);
    EXPECT_EQ(first.size, 2048u);
    EXPECT_EQ(first.genre, 17);
    EXPECT_EQ(first.serial, 9u);
    EXPECT_FALSE(first.unusable) << "2048 bytes is a song";

    const TFoundRow& second = batch.rows[1];
    EXPECT_TRUE(second.unusable) << "under 2048 bytes";
    EXPECT_EQ(std::string(second.Title()), std::string(1022, 'x')) << "cut before the character that passes 1023 bytes";
    EXPECT_EQ(second.genre, -1);

    // A path is kept to the longest the system names; texts follow it.
    EXPECT_EQ(std::string(batch.rows[2].Path()), longestPath.substr(0, PATH_MAX - 1));
    EXPECT_STREQ(batch.rows[2].Title(), "t");
    EXPECT_STREQ(batch.rows[3].Path(), "");
    EXPECT_STREQ(batch.rows[3].FormatText(), "");
    EXPECT_TRUE(batch.rows[3].unusable);

    // An empty batch is no rows; a row made on its own reads as empty.
    EXPECT_TRUE(MakeFoundBatch({}).rows.empty());
    const TFoundRow blank;
    EXPECT_STREQ(blank.Path(), "");
    EXPECT_STREQ(blank.FormatText(), "");
}

TEST(FoundRowTest, AListsTextsMoveIntoItsBlocksAndStayReadable) {
    CFoundTexts texts;
    std::vector<TFoundRow> rows;
    // Batches of rows fill several blocks; a batch larger than a block (its
    // paths as long as the system allows) gets one of its own.
    const std::string longPath = "/" + std::string(PATH_MAX - 2, 'q');
    for (int b = 0; b < 40; ++b) {
        std::vector<std::string> titles;
        std::vector<TFoundFacts> facts(250);
        for (int i = 0; i < 250; ++i) titles.push_back("Title " + std::to_string(b * 250 + i) + std::string(60, 't'));
        for (int i = 0; i < 250; ++i) facts[i] = {.path = b == 7 ? std::string_view(longPath) : "/m/x.mp3",
                                                  .title = titles[i]};
        TFoundBatch batch = MakeFoundBatch(facts);
        texts.Take(batch);
        EXPECT_EQ(batch.texts, nullptr);
        rows.insert(rows.end(), batch.rows.begin(), batch.rows.end());
    }
    EXPECT_GE(texts.Bytes(), std::size_t{2} << 20);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(std::string(rows[i].Title()), "Title " + std::to_string(i) + std::string(60, 't'));
        ASSERT_EQ(std::string(rows[i].Path()), i / 250 == 7 ? longPath : "/m/x.mp3");
    }
    rows.clear();
    texts.Clear();
    EXPECT_EQ(texts.Bytes(), 0u);
}

TEST(FoundRowTest, AnEntrysFactsAreItsColumnTexts) {
    CSongEntry entry;
    std::snprintf(entry.path, sizeof entry.path, "%s", "/m/c.mp3");
    std::snprintf(entry.musicInfo.title, sizeof entry.musicInfo.title, "%s", "Title");
    std::snprintf(entry.musicInfo.album, sizeof entry.musicInfo.album, "%s", "Album");
    std::snprintf(entry.musicInfo.artist, sizeof entry.musicInfo.artist, "%s", "Artist");
    std::snprintf(entry.formatText, sizeof entry.formatText, "%s", "MP3");
    entry.lengthMs = 5000;
    entry.playlistCount = 1;
    entry.size = 4096;
    entry.musicInfo.genreIndex = 3;
    const TFoundFacts facts = FactsOfEntry(entry, 42);
    const TFoundBatch batch = MakeFoundBatch({&facts, 1});
    const TFoundRow& row = batch.rows.front();
    EXPECT_STREQ(row.Path(), "/m/c.mp3");
    EXPECT_STREQ(row.Title(), "Title");
    EXPECT_STREQ(row.Album(), "Album");
    EXPECT_STREQ(row.Artist(), "Artist");
    EXPECT_STREQ(row.FormatText(), "MP3");
    EXPECT_EQ(row.date, 42);
    EXPECT_EQ(row.lengthMs, 5000);
    EXPECT_EQ(row.size, 4096u);
    EXPECT_EQ(row.genre, 3);
    EXPECT_EQ(row.serial, entry.serial);
}

}  // namespace
