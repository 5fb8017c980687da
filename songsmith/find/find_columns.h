#pragma once
// The Find page's eleven columns: their header keys, initial and least
// measured widths, and the text each column shows of a found row.

#include <string>

#include "songsmith/find/found_row.h"

inline constexpr int kFindColumnCount = 11;

struct TFindColumn {
    const char* key;
    int width;     // initial width in pixels
    int measured;  // the least width the widest text is measured against
};
const TFindColumn& FindColumn(int column);

// The column's text of row (column 0, the check box and play button, has
// none).
std::string FindColumnText(const TFoundRow& row, int column);
