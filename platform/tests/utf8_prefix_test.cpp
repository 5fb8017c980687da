// Where fixed text fields cut their text: never inside a UTF-8 character, and
// a text once cut keeps its length when it is cut again to the same size.
#include "platform/utf8_prefix.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Prefix, CutsOnCharacterBoundaries) {
    const std::string e = "\xC3\xA9";          // two bytes
    const std::string euro = "\xE2\x82\xAC";   // three
    const std::string clef = "\xF0\x9D\x84\x9E";  // four
    struct TCase {
        const char* name;
        std::string text;
        std::size_t maxBytes;
        std::size_t length;
    } const cases[] = {
        {"shorter text stays whole", "abc", 5, 3},
        {"ASCII is cut at the limit", "abcdef", 4, 4},
        {"a character across the limit goes", "abc" + e + "z", 4, 3},
        {"a character ending at the limit stays", "ab" + e + "z", 4, 4},
        {"three bytes across the limit", "a" + euro + "z", 3, 1},
        {"four bytes across the limit", "a" + clef, 4, 1},
        {"text of the limit ending in a cut character", "abc\xC3", 4, 3},
        {"text of the limit ending in a whole character", "ab" + e, 4, 4},
        {"more than three continuation bytes are cut anywhere", "a\x80\x80\x80\x80\x80z", 5, 5},
        // Not UTF-8: a lead byte that no continuation follows, just before
        // the limit, is left out as a second cut would leave it out.
        {"an unfinished character before the cut goes", "aaa\xC7\xC7", 4, 3},
        {"an unfinished three-byte character before the cut", "aa\xE2\x82z", 4, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8PrefixLength(c.text, c.maxBytes), c.length);
    }
}

// Whatever the bytes, a cut text cut again to the same size stays as it is:
// a field written and read back loses nothing more.
TEST(Utf8Prefix, ACutTextCutAgainKeepsItsLength) {
    const std::string pieces[] = {"a", "\xC3\xA9", "\xC7", "\x80", "\xE2\x82\xAC", "\xE2\x82", "\xF0\x9D\x84\x9E", "\xFF"};
    for (const std::string& a : pieces)
        for (const std::string& b : pieces)
            for (const std::string& c : pieces)
                for (std::size_t maxBytes = 1; maxBytes <= 8; ++maxBytes) {
                    const std::string text = "xy" + a + b + c + "z";
                    const std::string cut = text.substr(0, Utf8PrefixLength(text, maxBytes));
                    ASSERT_LE(cut.size(), maxBytes);
                    ASSERT_EQ(Utf8PrefixLength(cut, maxBytes), cut.size()) << "max " << maxBytes;
                }
}

}  // namespace
