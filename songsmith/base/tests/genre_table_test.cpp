#include "songsmith/base/genre_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tonecore/tags/id3_genres.h"
#include "tonecore/tags/music_info.h"
#include "tonecore/tags/song_text_fields.h"

// The table agrees with the sound engine's ID3 list for every number it
// holds, so a genre number read from a tag shows the same name everywhere.
TEST(GenreTable, NamesAreTheEngineId3Names) {
    for (int i = 0; i < kGenreTableCount; ++i) {
        ASSERT_NE(GenreTableName(i), nullptr) << i;
        EXPECT_EQ(GenreTableName(i), Id3GenreName(i)) << i;
        EXPECT_LT(std::strlen(GenreTableName(i)), kGenreNameBytes) << i;
    }
    EXPECT_STREQ(GenreTableName(95), "Slow Rock");
    EXPECT_STREQ(GenreTableName(125), "Dance Hall");
}

TEST(GenreTable, NoNameOutsideTheTable) {
    for (int index : {-1, 126, 147, 254, 255}) EXPECT_EQ(GenreTableName(index), nullptr) << index;
}

TEST(GenreTable, LookUps) {
    struct Case {
        const char* text;
        std::int32_t exact;
        std::int32_t noCase;
        const char* spelled;
    };
    const Case cases[] = {
        {"Rock", 17, 17, "Rock"},
        {"rock", kNoGenre, 17, "Rock"},
        {"ROCK & ROLL", kNoGenre, 78, "Rock & Roll"},
        {"Slow Rock", 95, 95, "Slow Rock"},
        {"Slow Rocko", kNoGenre, kNoGenre, "Slow Rocko"},
        {"Blues", 0, 0, "Blues"},
        {"Dance Hall", 125, 125, "Dance Hall"},
        {"Rock ", kNoGenre, kNoGenre, "Rock "},
        {"", kNoGenre, kNoGenre, ""},
        {"<Unknown>", kNoGenre, kNoGenre, "<Unknown>"},
        {"Goa", kNoGenre, kNoGenre, "Goa"},  // an engine genre past the table
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GenreTableIndex(c.text), c.exact) << c.text;
        EXPECT_EQ(GenreTableIndexNoCase(c.text), c.noCase) << c.text;
        const TGenreMatch match = MatchGenreNoCase(c.text);
        EXPECT_EQ(match.index, c.noCase) << c.text;
        EXPECT_EQ(match.name, c.spelled) << c.text;
    }
}

// The text a song file takes for a genre number: a name where there is one
// (the table's, then the engine's list), "(n)" past them. It reads back as
// the same number, here and by the engine's tag reader.
TEST(GenreTable, AGenresFileTextReadsBackAsItsNumber) {
    const struct {
        int number;
        const char* text;
    } named[] = {{0, "Blues"},     {17, "Rock"},    {125, "Dance Hall"}, {126, "Goa"}, {147, "Synthpop"},
                 {148, "(148)"},   {200, "(200)"},  {254, "(254)"},      {255, ""},    {-1, ""}};
    for (const auto& c : named) EXPECT_EQ(GenreTextOfNumber(c.number), c.text) << c.number;
    for (int number = 0; number < kNoGenre; ++number) {
        const std::string text = GenreTextOfNumber(number);
        EXPECT_EQ(GenreNumberOfText(text), number) << text;
        auto info = std::make_unique<TMusicInfo>();
        SetGenreFromText(text, *info);
        EXPECT_EQ(info->genreIndex, number) << text;
    }
    // Read exactly as the lists spell their names.
    for (const char* other : {"rock", "Goa ", "(255)", "(1234)", "(12a)", "()", "Chiptune", ""})
        EXPECT_EQ(GenreNumberOfText(other), kNoGenre) << other;
}
