// A disc record turned into a CD page's rows and into the title cache's
// entry: titles read only where the record has them, long titles cut on a
// character boundary, duplicates numbered, data tracks keeping their place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "songsmith/cd/cd_lookup_answers.h"
#include "songsmith/cd/cd_record_rows.h"
#include "titlefetch/titlefetch.h"
#include "utilities/com_string.h"

namespace {

// Checks how a disc record becomes a CD page's rows and a title cache entry, and how that entry
// comes back. FillRecord fills a record's album fields and adds one title per string, in order.
// MakeRecordRows turns a track table, the record and per-row marks into rows;
// NumberDuplicateTitles then suffixes repeated titles in those rows. FillCacheEntry stores the
// rows as an entry, FillRecordFromCache reads the entry into a fresh record, and FreeCacheTitles
// releases the entry's titles only after that read.
PLATTER_TTrackInfo Track(bool data = false) {
    PLATTER_TTrackInfo track;
    // At 75 frames a second, 4875 frames is 65 seconds, which matches the 1:05 given below.
    track.lengthFrames = 75 * 65;
    track.minutes = 1;
    track.seconds = 5;
    track.dataTrack = data ? 1 : 0;
    return track;
}

void FillRecord(CDiscRecord& record, const std::vector<std::string>& titles) {
    // The identifier the rows carry is this id in lowercase hex without its leading zero:
    // "a000c03".
    record.record.discId = 0x0a000c03;
    std::snprintf(record.record.artist, sizeof record.record.artist, "Artist");
    std::snprintf(record.record.title, sizeof record.record.title, "Album");
    std::snprintf(record.record.genre, sizeof record.record.genre, "Jazz");
    record.record.year = 2004;
    TITLEFETCH_CTitlefetch titles_;
    for (const std::string& title : titles) titles_.AddTitleToRecord(record.record, title.c_str());
}

std::vector<std::string> Titles(const TCDRows& rows) {
    std::vector<std::string> titles;
    for (const auto& row : rows) titles.emplace_back(row->info->title);
    return titles;
}

// Judges text by lead bytes alone, so a title cut between the two bytes of "\xC3\xA9" fails: the
// dangling 0xC3 asks for two bytes where one remains.
bool ValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size()) return false;
        i += length;
    }
    return true;
}

TEST(CdRecordRows, TitlesAreReadWithinTheRecordAndByTheTracksPlaceOnTheDisc) {
    // The expected title keeps 255 bytes, the whole first é: the row drops the second é entirely
    // rather than keep its lead byte alone.
    const std::string longTitle = std::string(253, 'x') + "\xC3\xA9\xC3\xA9";  // 257 bytes
    const struct {
        const char* name;
        std::vector<PLATTER_TTrackInfo> table;
        std::vector<std::string> titles;
        std::vector<std::string> expected;
    } cases[] = {
        {"as many titles as tracks", {Track(), Track(), Track()}, {"A", "B", "C"}, {"A", "B", "C"}},
        {"fewer titles", {Track(), Track(), Track()}, {"A"}, {"A", "Track 02", "Track 03"}},
        {"no titles", {Track(), Track()}, {}, {"Track 01", "Track 02"}},
        {"more titles", {Track(), Track()}, {"A", "B", "C", "D"}, {"A", "B"}},
        // A data track first: the audio tracks take the titles of their
        // own places.
        {"mixed mode", {Track(true), Track(), Track()}, {"Data", "B", "C"}, {"B", "C"}},
        {"title too long", {Track()}, {longTitle}, {std::string(253, 'x') + "\xC3\xA9"}},
    };
    for (const auto& c : cases) {
        CDiscRecord record;
        FillRecord(record, c.titles);
        // Only two marks for up to three rows, so the check below also covers a row past the end
        // of the marks, which must come out unmarked.
        const std::vector<std::uint8_t> marks = {0, 1};
        const TCDRows rows =
            MakeRecordRows(c.table.data(), static_cast<std::int32_t>(c.table.size()), record, marks);
        EXPECT_EQ(Titles(rows), c.expected) << c.name;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TONECORE_CMusicInfo& info = *rows[i]->info;
            EXPECT_TRUE(ValidUtf8(info.title)) << c.name;
            EXPECT_STREQ(info.album, "Album") << c.name;
            // The record's genre is "Jazz"; each row is expected to carry the same genre index for
            // it.
            EXPECT_EQ(info.genreIndex, 8) << c.name;
            EXPECT_EQ(info.year, 2004) << c.name;
            EXPECT_EQ(info.trackCount, static_cast<std::int32_t>(rows.size())) << c.name;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.cdIdentifier), info.cdIdentifierLength),
                      "a000c03")
                << c.name;
            // Marks are kept by position; rows beyond them are unmarked.
            EXPECT_EQ(rows[i]->marked, i < marks.size() ? marks[i] : 0) << c.name;
        }
    }
}

TEST(CdRecordRows, SharedTitlesGetTheirPositions) {
    const std::string sixty(60, 'y');
    const struct {
        std::vector<std::string> titles;
        std::vector<std::string> expected;
    } cases[] = {
        {{"Intro", "Middle", "intro"}, {"Intro 1", "Middle", "intro 3"}},
        {{"Intro", "Intro", "Intro"}, {"Intro 1", "Intro 2", "Intro 3"}},
        {{"A", "B", "A", "B"}, {"A 1", "B 2", "A 3", "B 4"}},
        {{"One", "Two"}, {"One", "Two"}},
        // Cut to 59 bytes, never inside a character, before the number.
        {{sixty, sixty}, {std::string(59, 'y') + " 1", std::string(59, 'y') + " 2"}},
        {{std::string(58, 'z') + "\xC3\xA9", std::string(58, 'z') + "\xC3\xA9"},
         {std::string(58, 'z') + " 1", std::string(58, 'z') + " 2"}},
    };
    // The number added is the row's 1-based place on the disc, not a count of repeats: "A", "B",
    // "A", "B" gives "A 1", "B 2", "A 3", "B 4". Case is ignored when matching, so "Intro" and
    // "intro" are numbered together.
    for (const auto& c : cases) {
        std::vector<PLATTER_TTrackInfo> table(c.titles.size(), Track());
        CDiscRecord record;
        FillRecord(record, c.titles);
        // No marks are passed, so every row comes out unmarked; only the titles matter here.
        TCDRows rows = MakeRecordRows(table.data(), static_cast<std::int32_t>(table.size()), record, {});
        NumberDuplicateTitles(rows);
        EXPECT_EQ(Titles(rows), c.expected) << c.titles.front();
    }
}

TEST(CdRecordRows, TheCacheHoldsOneTitlePerDiscTrackAndGivesThemBack) {
    // A data track between the audio tracks keeps its place, empty.
    const std::vector<PLATTER_TTrackInfo> table = {Track(), Track(true), Track()};
    CDiscRecord record;
    FillRecord(record, {"First", "Data", "Third"});
    // Three disc tracks but two rows: the data track gets no row, yet "Third" still goes to the
    // third track's place.
    const TCDRows rows = MakeRecordRows(table.data(), 3, record, {});
    ASSERT_EQ(Titles(rows), (std::vector<std::string>{"First", "Third"}));

    INI_TEntry entry;
    // The entry takes the id passed here, not the record's own 0x0a000c03. The count of 3 is the
    // disc's track count, which gives the data track an empty title slot.
    FillCacheEntry(entry, 0x08000c03, rows, 3);
    EXPECT_EQ(entry.discId, 0x08000c03u);
    EXPECT_STREQ(entry.artist, "Artist");
    EXPECT_STREQ(entry.title, "Album");
    EXPECT_STREQ(entry.category, "Jazz");
    EXPECT_EQ(entry.year, 2004);
    ASSERT_EQ(entry.trackCount, 3);
    ASSERT_EQ(entry.trackTitles.count, 3);
    EXPECT_STREQ(entry.trackTitles.items[0]->GetString(), "First");
    EXPECT_STREQ(entry.trackTitles.items[1]->GetString(), "");
    EXPECT_STREQ(entry.trackTitles.items[2]->GetString(), "Third");

    // Read back, the rows are the same.
    CDiscRecord fromCache;
    // The record must be read from the entry before FreeCacheTitles releases the entry's title
    // strings.
    FillRecordFromCache(fromCache, entry);
    FreeCacheTitles(entry);
    EXPECT_EQ(fromCache.record.discId, 0x08000c03u);
    EXPECT_EQ(fromCache.record.extendedTrackData.count, 3);
    // The empty title slot of the data track is read back without leaving the record with gaps, so
    // the rows rebuilt from it match the original rows.
    EXPECT_FALSE(fromCache.HasGaps());
    EXPECT_EQ(Titles(MakeRecordRows(table.data(), 3, fromCache, {})), (std::vector<std::string>{"First", "Third"}));
}

TEST(CdRecordRows, ADiscWithoutAGenreIsCachedWithoutOneAndShowsThePlaceholderAgain) {
    // The rows of a disc without titles, typed in by hand.
    const std::vector<PLATTER_TTrackInfo> table = {Track(), Track()};
    // Rows built without a record get the unknown-genre placeholder text.
    TCDRows rows = MakeDiscRows(table.data(), 2, 0x08000c03);
    ASSERT_STREQ(rows[0]->info->genre, kUnknownGenreText);
    INI_TEntry entry;
    FillCacheEntry(entry, 0x08000c03, rows, 2);
    // The placeholder is stored as an empty category, and a record read from that entry shows the
    // placeholder again with kNoGenreIndex.
    EXPECT_STREQ(entry.category, "");
    CDiscRecord fromCache;
    FillRecordFromCache(fromCache, entry);
    FreeCacheTitles(entry);
    const TCDRows again = MakeRecordRows(table.data(), 2, fromCache, {});
    for (const auto& row : again) {
        EXPECT_STREQ(row->info->genre, kUnknownGenreText);
        EXPECT_EQ(row->info->genreIndex, kNoGenreIndex);
    }
    EXPECT_EQ(CdGenreToStore(kUnknownGenreText), "");
    EXPECT_EQ(CdGenreToStore("Rock"), "Rock");
}

}  // namespace
