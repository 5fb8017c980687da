/*
 * Moves tag texts between a CD page row and the TCDTagRow copies the tag dialog edits, and checks
 * or sets the fields a use-for-all box shares. CdTagRowOf reads the whole texts through
 * CdWholeTexts. StoreCdTagRow writes them back through StoreCdTexts plus year and genre index,
 * touching nothing else on the row.
 */
#include "songsmith/cd/cd_tag_rows.h"

#include <utility>

#include "songsmith/cd/cd_rows.h"

TCDTagRow CdTagRowOf(const TCDTrackRow& row) {
    const TONECORE_CMusicInfo& info = *row.info;
    // The texts are a local copy, so they are moved into tags field by field instead of copied a
    // second time.
    TCdTypedTexts texts = CdWholeTexts(info, row.typed);
    TCDTagRow tags;
    tags.title = std::move(texts.title);
    tags.artist = std::move(texts.artist);
    tags.album = std::move(texts.album);
    tags.year = info.year;
    tags.genre = std::move(texts.genre);
    tags.genreIndex = info.genreIndex;
    tags.comment = std::move(texts.comment);
    return tags;
}

void StoreCdTagRow(const TCDTagRow& tags, TCDTrackRow& row) {
    StoreCdTexts({tags.title, tags.artist, tags.album, tags.genre, tags.comment}, *row.info, row.typed);
    row.info->year = tags.year;
    row.info->genreIndex = tags.genreIndex;
}

namespace {

// Only artist and album have a text here. Year and genre give null, and CdRowsAgree handles them
// by number before it calls this.
const std::string* SharedText(const TCDTagRow& row, ECdTagShared field) {
    if (field == ECdTagShared::kArtist) return &row.artist;
    if (field == ECdTagShared::kAlbum) return &row.album;
    return nullptr;
}

}  // namespace

bool CdRowsAgree(std::span<const TCDTagRow> rows, ECdTagShared field) {
    if (rows.empty()) return false;
    if (field == ECdTagShared::kYear || field == ECdTagShared::kGenre) {
        for (const TCDTagRow& row : rows) {
            // Each row is compared with rows[0], so one differing year or genre index anywhere
            // makes the answer false.
            const bool same = field == ECdTagShared::kYear ? row.year == rows[0].year
                                                           : row.genreIndex == rows[0].genreIndex;
            if (!same) return false;
        }
        return true;
    }
    std::size_t first = 0;
    while (first < rows.size() && SharedText(rows[first], field)->empty()) ++first;
    for (std::size_t i = first; i < rows.size(); ++i) {
        if (*SharedText(rows[i], field) != *SharedText(rows[first], field)) return false;
    }
    return true;
}

void ApplyToAllRows(std::vector<TCDTagRow>& rows, ECdTagShared field, const TCDTagRow& value) {
    for (TCDTagRow& row : rows) {
        switch (field) {
            case ECdTagShared::kArtist:
                row.artist = value.artist;
                break;
            case ECdTagShared::kAlbum:
                row.album = value.album;
                break;
            case ECdTagShared::kYear:
                row.year = value.year;
                break;
            case ECdTagShared::kGenre:
                // The genre's text and index are copied together so that each row's shown name and
                // number stay paired.
                row.genre = value.genre;
                row.genreIndex = value.genreIndex;
                break;
        }
    }
}
