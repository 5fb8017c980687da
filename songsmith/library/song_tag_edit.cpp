/*
 * Reads and keeps the four-digit year at the start of a tag's year text.
 */
#include "songsmith/library/song_tag_edit.h"

#include <algorithm>

namespace {

bool BeginsWithFourDigits(std::string_view text) {
    return text.size() >= 4 && std::all_of(text.begin(), text.begin() + 4, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// "2002-05-17" gives 2002; "02" or "abc1" gives 0.
int TagYearNumber(std::string_view text) {
    if (!BeginsWithFourDigits(text)) return 0;
    int year = 0;
    for (const char c : text.substr(0, 4)) year = year * 10 + (c - '0');
    return year;
}

std::string YearWrittenOver(const std::string& year, const std::string& held) {
    // Only a bare four-digit year over a held "dddd-" date keeps its rest; "2003" over "2002"
    // gives "2003".
    if (year.size() == 4 && BeginsWithFourDigits(year) && held.size() > 4 && BeginsWithFourDigits(held) &&
        held[4] == '-')
        return year + held.substr(4);
    return year;
}
