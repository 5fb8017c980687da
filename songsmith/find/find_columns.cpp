/*
 * Turns a found row into the text each of the Find page's eleven columns shows, beside a fixed
 * table of header keys and widths. FindColumnText picks a formatter by column index. Column 0 and
 * any unknown index show no text.
 */
#include "songsmith/find/find_columns.h"

#include <cstdio>

#include "songsmith/base/file_types.h"
#include "songsmith/base/genre_table.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/session/session_columns.h"

namespace {

// Each entry's place here is its column index.
constexpr TFindColumn kColumns[kFindColumnCount] = {
    {"Control", 50, 50},  {"Title", 190, 380},  {"Length", 50, 100}, {"Album", 60, 180},
    {"Artist", 60, 180},  {"Date", 100, 200},   {"Genre1", 40, 80},  {"Type", 50, 60},
    {"Size", 60, 90},     {"Format", 130, 220}, {"Location", 840, 1000}};

std::string LengthText(const TFoundRow& row) {
    if (IsPlaylistFile(row.Path())) return FormatKeyedText("NumSongs", {static_cast<int>(row.playlistCount)});
    // A zero or negative length shows as "~00:00". For example, 3725000 ms is 3725 s, which gives
    // "~01:02:05".
    const long seconds = row.lengthMs > 0 ? row.lengthMs / 1000 : 0;
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "~%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "~%02ld:%02ld", seconds / 60, seconds % 60);
    }
    return text;
}

std::string DateText(std::time_t date) {
    if (date == 0) return "";
    std::tm local{};
    if (localtime_r(&date, &local) == nullptr) return "";
    char text[128];
    // When strftime writes nothing (0), the date shows empty. %c follows the C library's current
    // time locale.
    return std::strftime(text, sizeof text, "%c", &local) > 0 ? text : "";
}

std::string GenreText(std::int32_t index) {
    const char* name = GenreTableName(index);
    return name != nullptr ? name : KeyedText("NoGenre");
}

}  // namespace

const TFindColumn& FindColumn(int column) {
    // An index outside 0..10 gets column 0's entry instead of reading past the table.
    return kColumns[column >= 0 && column < kFindColumnCount ? column : 0];
}

std::string FindColumnText(const TFoundRow& row, int column) {
    switch (column) {
        case 1: return row.Title();
        case 2: return LengthText(row);
        case 3: return row.Album();
        case 4: return row.Artist();
        case 5: return DateText(row.date);
        case 6: return GenreText(row.genre);
        case 7: return SongTypeText(row.Path());
        case 8: return SongSizeText(row.size);
        case 9: return row.FormatText();
        case 10: return row.Path();
        default: return "";
    }
}
