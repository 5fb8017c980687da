/*
 * Orders the Find page's found rows by one column. CompareFoundRows gives -1, 0 or 1 for two rows
 * under a column number, and SortFoundRows stable-sorts a vector of rows with it. A descending
 * order swaps the two rows rather than negating the result. An unknown column number compares
 * every pair as equal.
 */
#include "songsmith/find/find_sort.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "songsmith/base/genre_table.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/session/session_columns.h"

namespace {

// -1, 0 or 1 by how a stands to b.
template <class T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Clamps a strcmp-style result to -1, 0 or 1, so callers see only those three values.
int Sign(int value) { return Order(value, 0); }

std::string GenreName(const TFoundRow& row) {
    // A genre number the table has no name for sorts under the keyed "NoGenre" text.
    const char* name = GenreTableName(row.genre);
    return name != nullptr ? name : KeyedText("NoGenre");
}

// A file of no known type sorts by "?".
std::string TypeName(const TFoundRow& row) {
    std::string text = SongTypeText(row.Path());
    return text.empty() ? "?" : text;
}

}  // namespace

int CompareFoundRows(int column, const TFoundRow& first, const TFoundRow& second) {
    const TFoundRow& a = first;
    const TFoundRow& b = second;
    switch (column) {
        case 0:
            // false sorts before true, so rows not yet in the session come first.
            return Order(a.inSession, b.inSession);
        case 1:
            // b is compared to a, case ignored, so a row whose title sorts later comes first; the
            // album, artist and path columns do the same.
            return Sign(strcasecmp(b.Title(), a.Title()));
        case 3:
            return Sign(strcasecmp(b.Album(), a.Album()));
        case 4:
            return Sign(strcasecmp(b.Artist(), a.Artist()));
        case 10:
            return Sign(strcasecmp(b.Path(), a.Path()));
        case 2:
            // The longer first; of equal lengths the larger playlist.
            if (a.lengthMs != b.lengthMs) return Order(b.lengthMs, a.lengthMs);
            return Order(b.playlistCount, a.playlistCount);
        case 5:
            // Date and size put the larger value first, as length does.
            return Order(b.date, a.date);
        case 8:
            return Order(b.size, a.size);
        case 6:
            // Genre and type names use strcmp, so unlike titles their case counts.
            return Sign(std::strcmp(GenreName(b).c_str(), GenreName(a).c_str()));
        case 7:
            return Sign(std::strcmp(TypeName(b).c_str(), TypeName(a).c_str()));
        case 9:
            // The format text alone compares a to b, so the text that sorts earlier comes first.
            return Sign(std::strcmp(a.FormatText(), b.FormatText()));
        default:
            return 0;
    }
}

// stable_sort keeps rows that compare equal in the order they came in; with an unknown column the
// vector is left unchanged.
void SortFoundRows(std::vector<TFoundRow>& rows, const TFindSortOrder& order) {
    std::stable_sort(rows.begin(), rows.end(), [&order](const TFoundRow& first, const TFoundRow& second) {
        const int result = order.descending ? CompareFoundRows(order.column, second, first)
                                            : CompareFoundRows(order.column, first, second);
        // Only a strictly negative result puts first before second, which gives stable_sort the
        // strict ordering it needs.
        return result < 0;
    });
}
