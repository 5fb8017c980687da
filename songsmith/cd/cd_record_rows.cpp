/*
 * Builds a CD page's rows from a disc record, numbers titles that several rows share, and turns
 * rows into the local title cache's entry and back. MakeRecordRows starts from the drive table's
 * rows and lays the record's texts over each one; NumberDuplicateTitles then works on those rows.
 * Titles are looked up by disc track minus one, so a data track keeps its slot in both the record
 * and the cache entry. FillCacheEntry allocates title strings that FreeCacheTitles must release.
 */
#include "songsmith/cd/cd_record_rows.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/ascii_case.h"
#include "songsmith/cd/cd_lookup_answers.h"
#include "songsmith/cd/cd_page_services.h"
#include "songsmith/base/genre_table.h"
#include "titlefetch/titlefetch.h"
#include "utilities/text_copy.h"

namespace {

// A numbered duplicate keeps this many bytes of its title before " %d".
constexpr std::size_t kDuplicateTitleBytes = 59;

// Cuts text to fit the field's N bytes.
template <std::size_t N>
void CopyCut(char (&field)[N], std::string_view text) {
    textcopy::CopyTextCut(text, field, N);
}

// Writes the ID as lowercase hex: 255 gives "ff" with length 2. The field is zeroed first, so a
// short ID leaves zeros after its digits. Sixteen bytes hold the eight digits of any 32-bit value.
void SetCdIdentifier(TONECORE_CMusicInfo& info, std::uint32_t discId) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%x", discId);
    std::fill(std::begin(info.cdIdentifier), std::end(info.cdIdentifier), std::uint8_t{0});
    std::copy(text, text + length, info.cdIdentifier);
    info.cdIdentifierLength = static_cast<std::uint32_t>(length);
}

// Keeps at most 59 bytes of whole UTF-8 characters, then appends the position. A 70-byte title at
// position 12 becomes 59 bytes plus " 12", which is 62 bytes, before the field's own cut.
void NumberTitle(TONECORE_CMusicInfo& info, std::string_view original, int position) {
    const std::string_view kept = original.substr(0, textcopy::Utf8PrefixLength(original, kDuplicateTitleBytes));
    CopyCut(info.title, std::string(kept) + " " + std::to_string(position));
}

}  // namespace

TCDRows MakeRecordRows(const PLATTER_TTrackInfo* table, std::int32_t count, const CDiscRecord& record,
                       const std::vector<std::uint8_t>& marks) {
    TCDRows rows = MakeDiscRows(table, count, record.record.discId);
    const TITLEFETCH_TRResult& source = record.record;
    // A database's genre ("jazz") names the table's genre whatever its case.
    const std::int32_t genreIndex = GenreTableIndexNoCase(source.genre);
    for (std::size_t position = 0; position < rows.size(); ++position) {
        TCDTrackRow& row = *rows[position];
        TONECORE_CMusicInfo& info = *row.info;
        SetCdIdentifier(info, source.discId);
        CopyCut(info.artist, source.artist);
        CopyCut(info.album, source.title);
        // The record is indexed by disc track, not by row position: row 0 on a disc whose track 1
        // holds data reads title index 1.
        const char* title = record.TrackTitle(row.discTrack - 1);
        // The record's titles are whole: the row keeps a long one beside the
        // song information's copy, for the ripped file.
        row.typed.title = title != nullptr ? std::string(title) : DefaultTrackTitle(row.discTrack);
        CopyCut(info.title, row.typed.title);
        info.year = source.year;
        // A record without a genre shows the placeholder, as a disc without
        // a record does.
        if (source.genre[0] != '\0') CopyCut(info.genre, source.genre);
        info.genreIndex = genreIndex;
        row.marked = position < marks.size() ? marks[position] : 0;
    }
    return rows;
}

void NumberDuplicateTitles(TCDRows& rows) {
    // A row marked here is never matched again, so a third copy of a title is numbered only once.
    std::vector<bool> numbered(rows.size(), false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (numbered[i]) continue;
        // Compared with the title as it was, so every copy gets its number.
        const std::string original = rows[i]->info->title;
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            if (numbered[j] || !AsciiEqualNoCase(rows[j]->info->title, original)) continue;
            // The title is copied first because NumberTitle reads the text it is about to
            // overwrite.
            const std::string other = rows[j]->info->title;
            NumberTitle(*rows[j]->info, other, static_cast<int>(j + 1));
            numbered[j] = true;
            numbered[i] = true;
        }
        // Row i is numbered last, and only when some later row matched it. For "Intro" at
        // positions 0 and 2, row 2 becomes "Intro 3" first, then row 0 becomes "Intro 1".
        if (numbered[i]) NumberTitle(*rows[i]->info, original, static_cast<int>(i + 1));
    }
}

void FillCacheEntry(INI_TEntry& entry, std::uint32_t discId, const TCDRows& rows, std::int32_t count) {
    entry.discId = discId;
    if (!rows.empty()) {
        const TONECORE_CMusicInfo& first = *rows.front()->info;
        CopyCut(entry.artist, first.artist);
        CopyCut(entry.title, first.album);
        CopyCut(entry.category, CdGenreToStore(first.genre));
        entry.year = first.year;
    }
    // A count outside 0 to PLATTER_MAX_TRACKS is clamped, and rows whose disc track falls past it
    // are left out.
    const std::int32_t tracks = std::clamp<std::int32_t>(count, 0, PLATTER_MAX_TRACKS);
    std::vector<std::string> titles(static_cast<std::size_t>(tracks));
    for (const auto& row : rows) {
        const std::int32_t index = row->discTrack - 1;
        if (index >= 0 && index < tracks)
            titles[static_cast<std::size_t>(index)] = CdWholeTexts(*row->info, row->typed).title;
    }
    // A data track keeps its place, with an empty title.
    entry.trackCount = tracks;
    for (const std::string& title : titles) {
        auto* text = new CCOMString(title.c_str());
        // Once appended, the string belongs to the entry; a string the list refused is deleted
        // here.
        if (!entry.trackTitles.Append(text)) delete text;
    }
}

void FreeCacheTitles(INI_TEntry& entry) { DeleteRecordsAndEmpty(entry.trackTitles); }

void FillRecordFromCache(CDiscRecord& record, const INI_TEntry& entry) {
    TITLEFETCH_CTitlefetch& titles = ProgramTitlefetch();
    TITLEFETCH_TRResult& target = record.record;
    // The record's old titles are released before the entry's titles are added again. A null title
    // is stored as an empty one.
    titles.DeallocRecord(target);
    target.discId = entry.discId;
    CopyCut(target.artist, entry.artist);
    CopyCut(target.title, entry.title);
    CopyCut(target.genre, entry.category);
    target.year = entry.year;
    for (const CCOMString* title : entry.trackTitles) {
        titles.AddTitleToRecord(target, title != nullptr ? title->GetString() : "");
        titles.AddExtDataToRecord(target, "");
    }
}
