/*
 * Lets a tag editor work on the rows of a CCdDisc: it copies them out as tag rows, writes edited
 * tag rows back by index, and tells the page through the disc's changed callback.
 */
#include "songsmith/cd/cd_disc_tag_page.h"

#include "songsmith/cd/cd_disc.h"

std::vector<TCDTagRow> CCdDiscTagPage::CopyTagRows() const {
    std::vector<TCDTagRow> rows;
    for (int i = 0; i < disc_.RowCount(); ++i) {
        if (const TCDTrackRow* row = disc_.Row(i); row != nullptr) rows.push_back(CdTagRowOf(*row));
    }
    return rows;
}

int CCdDiscTagPage::TagRowCount() const {
    return disc_.RowCount();
}

void CCdDiscTagPage::TakeTagRows(std::span<const TCDTagRow> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Indexes past the disc's rows get null from Row and are skipped, so a longer list changes
        // nothing beyond the last row.
        if (TCDTrackRow* row = disc_.Row(static_cast<int>(i)); row != nullptr) StoreCdTagRow(rows[i], *row);
    }
    if (disc_.changed) disc_.changed();
}

std::uint32_t CCdDiscTagPage::DriveDiscId() const {
    return disc_.DiscId();
}
