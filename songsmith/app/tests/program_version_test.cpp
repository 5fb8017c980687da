// The version text from the four version numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/user_folders.h"
#include "songsmith/app/program_title.h"
#include "utilities/keyed_text.h"

namespace {

TEST(ProgramVersionTest, FourNumbersToText) {
    struct {
        int a, b, c, d;
        const char* text;
    } const cases[] = {
        {2, 0, 9, 998, "2.9998"}, {2, 0, 0, 0, "2.0"},       {1, 0, 0, 3, "1.03"},
        {1, 0, 2, 0, "1.20"},     {0, 1, 0, 0, "0.1"},       {2, 5, 0, 0, "2.5"},
        {0, 1, 2, 0, "0.1.2"},    {1, 2, 0, 4, "1.2.0.4"},
    };
    for (const auto& c : cases) {
        char text[32] = "untouched";
        FormatProgramVersion(c.a, c.b, c.c, c.d, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.a << "." << c.b << "." << c.c << "." << c.d;
    }
    char small[4] = "";
    FormatProgramVersion(2, 0, 9, 998, small, sizeof small);
    EXPECT_STREQ(small, "2.9");
}

// The project is at version 0.1.0, which the window title shows as the user
// reads it. A release that moves the version on writes its text here.
TEST(ProgramVersionTest, TheTitleShowsTheProjectsVersion) {
    ASSERT_STREQ(SONGSMITH_TEST_PROJECT_VERSION, "0.1.0") << "the version moved on: write what the title shows";
    char text[32] = "";
    ASSERT_TRUE(GetProgramVersionText(text, sizeof text));
    EXPECT_STREQ(text, "0.1");
    SetStringFile(FindResourceFile("progstrings.txt").c_str());
    char title[kProgramTitleMax + 1] = "";
    GetProgramTitle(title, sizeof title, true);
    EXPECT_STREQ(title, "Songsmith 0.1");
}

}  // namespace
