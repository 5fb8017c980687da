// The tag dialogs' field rules without widgets: cuts into fixed fields on a
// character boundary, trimming, the year list's span and reading a year
// back, the length text, and the CD rows' shared fields.
#include "songsmith/base/tag_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "songsmith/cd/cd_rows.h"
#include "songsmith/cd/cd_tag_rows.h"
#include "tonecore/tags/music_info.h"

namespace {

// True when text is well-formed UTF-8 (no cut character at either end).
bool IsValidUtf8(std::string_view text) {
    // The length comes from the lead byte's high bits: below 0x80 one byte, 110xxxxx two, 1110xxxx
    // three, 11110xxx four; for example 0xC3 >> 5 is 6, so two. Anything else, including a stray
    // continuation byte, gets 0 and fails.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80         ? 1
                                   : (lead >> 5) == 6  ? 2
                                   : (lead >> 4) == 14 ? 3
                                   : (lead >> 3) == 30 ? 4
                                                       : 0;
        // A character whose bytes would run past the end of text is a cut one and fails, which is
        // what a wrong cut in CopyToField would leave.
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

TEST(TagFields, CopiesIntoAFieldZeroItAndCutOnACharacterBoundary) {
    const struct {
        std::string text;
        // kept is the byte count expected in a 64-byte field, at most 63 for the terminator; for
        // example 61 'a' plus the three-byte euro sign needs 64 bytes, so the cut keeps 61, and 60
        // plus a four-byte character keeps 60.
        std::size_t kept;
    } cases[] = {
        {"Short", 5},
        {std::string(300, 'x'), 63},
        // "é" is two bytes: placed at bytes 62 and 63 it would cross the
        // terminator's byte, so the cut keeps 62.
        {std::string(62, 'a') + "\xC3\xA9" + "tail", 62},
        {std::string(61, 'a') + "\xC3\xA9" + "tail", 63},
        // Three- and four-byte characters across the limit.
        {std::string(61, 'a') + "\xE2\x82\xAC", 61},
        {std::string(60, 'a') + "\xF0\x9F\x8E\xB5", 60},
        {"", 0},
    };
    for (const auto& c : cases) {
        char field[64];
        // Filling with 'Z' first makes the zeroing visible: a stale byte after the terminator
        // would not change FieldText but fails the loop below.
        std::memset(field, 'Z', sizeof field);
        CopyToField(c.text, field);
        const std::string_view stored = FieldText(field);
        EXPECT_EQ(stored.size(), c.kept) << c.text;
        EXPECT_EQ(stored, std::string_view(c.text).substr(0, c.kept));
        EXPECT_TRUE(IsValidUtf8(stored)) << c.text;
        // Nothing of the old contents survives past the text.
        for (std::size_t i = stored.size(); i < sizeof field; ++i) EXPECT_EQ(field[i], '\0') << i;
    }
}

TEST(TagFields, TrimsBlanksAndReadsYearsAsTheListShowsThem) {
    EXPECT_EQ(TrimBlanks("  \t Title \r\n"), "Title");
    EXPECT_EQ(TrimBlanks(" \t\r\n "), "");
    EXPECT_EQ(TrimBlanks("a b"), "a b");
    EXPECT_EQ(CutToBuffer("abcdef", 4), "abc");
    // CutToBuffer keeps room for a terminator, so 4 bytes hold "abc", and a buffer of 0 bytes
    // holds nothing.
    EXPECT_EQ(CutToBuffer("abc", 0), "");

    const struct {
        const char* text;
        int year;
    } years[] = {{"2015", 2015}, {"1850", 1850}, {"", 0},    {" 1999", 1999},
                 {"19x", 19},    {"abc", 0},     {"-5", -5}, {"99999999999", 0}};
    for (const auto& y : years) EXPECT_EQ(YearFromListText(y.text), y.year) << y.text;
    EXPECT_EQ(YearText(2015), "2015");

    std::tm local{};
    const std::time_t now = std::time(nullptr);
    // localtime_r is the POSIX form; tm_year counts from 1900, so tm_year 100 is 2000 and the list
    // would open at 2001.
    localtime_r(&now, &local);
    EXPECT_EQ(YearListFirst(), local.tm_year + 1900 + 1);
    EXPECT_GT(YearListFirst(), 2010) << "a year list that stops at 2010 loses newer years";
}

TEST(TagFields, LengthTextIsMinutesAndTwoDigitSeconds) {
    // 187400 ms is 187 whole seconds, 3 minutes and 7, padded to "3:07"; 59999 ms drops the part
    // of a second and gives "0:59", and a negative length shows as "0:00".
    EXPECT_EQ(SongLengthText(187'400), "3:07");
    EXPECT_EQ(SongLengthText(59'999), "0:59");
    EXPECT_EQ(SongLengthText(3'600'000), "60:00");
    EXPECT_EQ(SongLengthText(0), "0:00");
    EXPECT_EQ(SongLengthText(-1), "0:00");
}

// The title is always "t", so only the four fields CdRowsAgree compares differ between rows.
TCDTagRow Row(std::string artist, std::string album, int year, int genre) {
    TCDTagRow row;
    row.title = "t";
    row.artist = std::move(artist);
    row.album = std::move(album);
    row.year = year;
    row.genreIndex = genre;
    return row;
}

TEST(CdTagRows, SharedFieldsAgreeFromTheFirstRowThatHasText) {
    using F = ECdTagShared;
    const struct {
        const char* what;
        std::vector<TCDTagRow> rows;
        bool artist, album, year, genre;
    } cases[] = {
        {"all equal", {Row("A", "X", 2001, 17), Row("A", "X", 2001, 17)}, true, true, true, true},
        {"leading empty rows do not count",
         {Row("", "", 2001, 17), Row("A", "X", 2001, 17), Row("A", "X", 2001, 17)},
         true,
         true,
         true,
         true},
        {"an empty row after the first text differs",
         {Row("A", "X", 0, 255), Row("", "X", 0, 255)},
         false,
         true,
         true,
         true},
        {"case counts", {Row("A", "x", 1, 1), Row("a", "X", 1, 2)}, false, false, true, false},
        {"all empty", {Row("", "", 0, 255), Row("", "", 0, 255)}, true, true, true, true},
        {"no rows", {}, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CdRowsAgree(c.rows, F::kArtist), c.artist) << c.what;
        EXPECT_EQ(CdRowsAgree(c.rows, F::kAlbum), c.album) << c.what;
        EXPECT_EQ(CdRowsAgree(c.rows, F::kYear), c.year) << c.what;
        EXPECT_EQ(CdRowsAgree(c.rows, F::kGenre), c.genre) << c.what;
    }

    std::vector<TCDTagRow> rows = {Row("A", "X", 1, 1), Row("B", "Y", 2, 2)};
    TCDTagRow value = Row("C", "Z", 3, 3);
    value.genre = "Other";
    // Sharing the genre copies both its text and its number into every row and leaves the other
    // fields as they were.
    ApplyToAllRows(rows, F::kGenre, value);
    for (const TCDTagRow& row : rows) {
        EXPECT_EQ(row.genre, "Other");
        EXPECT_EQ(row.genreIndex, 3);
    }
    EXPECT_EQ(rows[1].artist, "B") << "only the field named is shared";
    EXPECT_EQ(rows[1].year, 2);
}

// A row keeps its texts whole beside its song information's cut copies;
// once the information holds another text (a lookup renamed the track),
// that one counts.
TEST(CdTagRows, RowsKeepTheirTextsWholeBesideTheSongInformationsCopies) {
    TCDTrackRow track;
    // The row holds its song information through a pointer, so info is written in place by
    // StoreCdTagRow and read back by CdTagRowOf.
    TONECORE_CMusicInfo& info = *track.info;
    info.lengthMs = 123'000;
    TCDTagRow row = Row(std::string(300, 'a'), "Album", 1999, 17);
    // 254 'b' plus the two-byte é make 256 bytes; a 256-byte field keeps 255, and é would take
    // bytes 254 and 255, so the cut keeps the 254 'b'.
    row.title = std::string(254, 'b') + "\xC3\xA9";  // crosses the 256-byte field's last byte
    row.genre = "Rock";
    row.comment = std::string(2100, 'c');
    StoreCdTagRow(row, track);
    EXPECT_EQ(FieldText(info.artist), std::string(255, 'a'));
    EXPECT_EQ(FieldText(info.title), std::string(254, 'b'));
    // The row read back is whole, the 300-byte artist and 2100-byte comment included, though the
    // information holds only cut copies.
    EXPECT_EQ(CdTagRowOf(track), row);
    EXPECT_EQ(info.lengthMs, 123'000) << "only the tag texts are written";

    CopyToField("Looked up", info.title);
    // The information's title now differs from the row's cut copy, so the looked-up text wins,
    // while the artist, unchanged there, still reads back whole.
    const TCDTagRow back = CdTagRowOf(track);
    EXPECT_EQ(back.title, "Looked up");
    EXPECT_EQ(back.artist, std::string(300, 'a'));
}

}  // namespace
