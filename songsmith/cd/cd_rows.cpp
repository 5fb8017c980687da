/*
 * Builds and inspects a CD page's rows without any widget. MakeDiscRows turns a drive's track
 * table into one TCDTrackRow per audio track. Each row owns a song information record whose
 * load-state word holds its status, read and set through Status and SetStatus. CdWholeTexts and
 * StoreCdTexts keep the fixed-size tag fields paired with the whole texts typed beside them. The
 * other functions are standalone helpers over tables and strings: the last audio track's length, a
 * drive's label, the column table and a row's mouse zones.
 */
#include "songsmith/cd/cd_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ascii_case.h"
#include "songsmith/base/tag_fields.h"

namespace {

// The load-state word of a song information record.
constexpr int kStatusWord = 2;

// snprintf cuts text to size - 1 bytes and always terminates the field, so a long title cannot
// overrun it.
void CopyField(char* field, std::size_t size, const std::string& text) {
    std::snprintf(field, size, "%s", text.c_str());
}

}  // namespace

// The record is made here so that Status, SetStatus and every other use of info can dereference it
// without a null check.
TCDTrackRow::TCDTrackRow() : info(std::make_unique<TONECORE_CMusicInfo>()) {}

namespace {

// The field's text, or the typed one when the field holds its copy.
template <std::size_t N>
std::string Whole(const char (&field)[N], const std::string& typed) {
    const std::string_view held = FieldText(field);
    // The typed text is used only when it is not empty and its cut to the field's N bytes equals
    // what the field holds. Otherwise the field was changed since, and the field's own text is
    // used.
    return !typed.empty() && CutToBuffer(typed, N) == held ? typed : std::string(held);
}

}  // namespace

TCdTypedTexts CdWholeTexts(const TONECORE_CMusicInfo& info, const TCdTypedTexts& typed) {
    return {Whole(info.title, typed.title), Whole(info.artist, typed.artist), Whole(info.album, typed.album),
            Whole(info.genre, typed.genre), Whole(info.comment, typed.comment)};
}

void StoreCdTexts(const TCdTypedTexts& texts, TONECORE_CMusicInfo& info, TCdTypedTexts& typed) {
    CopyToField(texts.title, info.title);
    CopyToField(texts.artist, info.artist);
    CopyToField(texts.album, info.album);
    CopyToField(texts.genre, info.genre);
    CopyToField(texts.comment, info.comment);
    // typed takes the whole texts after the fields take their cut copies, so a later CdWholeTexts
    // finds each field equal to its typed text's cut and returns the whole text.
    typed = texts;
}

std::int32_t TCDTrackRow::Status() const { return info->stateWords[kStatusWord]; }

void TCDTrackRow::SetStatus(std::int32_t status) { info->stateWords[kStatusWord] = status; }

std::string UnknownAlbumTitle(std::uint32_t discId) {
    // 40 bytes hold the fixed text and up to eight hex digits of a 32-bit ID.
    char text[40];
    std::snprintf(text, sizeof text, "Unknown Album (%x)", discId);
    return text;
}

std::string DefaultTrackTitle(std::int32_t trackNumber) {
    char text[24];
    // %02d pads to at least two digits: 7 gives "Track 07", 123 gives "Track 123".
    std::snprintf(text, sizeof text, "Track %02d", trackNumber);
    return text;
}

std::string_view CdGenreToStore(std::string_view genre) {
    // The empty result is a zero-length view into genre itself, not a new string.
    return genre == kUnknownGenreText ? genre.substr(0, 0) : genre;
}

TCDRows MakeDiscRows(const PLATTER_TTrackInfo* table, std::int32_t count, std::uint32_t discId) {
    TCDRows rows;
    // A negative count gives no rows, and a count past PLATTER_MAX_TRACKS reads only that many
    // entries.
    const std::int32_t entries = std::clamp<std::int32_t>(count, 0, PLATTER_MAX_TRACKS);
    const std::string album = UnknownAlbumTitle(discId);
    for (std::int32_t i = 0; i < entries; ++i) {
        const PLATTER_TTrackInfo& track = table[i];
        // Data tracks make no row but keep their index. With a data track first, entries 1 and 2
        // become "Track 02" and "Track 03" with discTrack 2 and 3, and trackCount 2.
        if (track.dataTrack != 0) continue;
        auto row = std::make_unique<TCDTrackRow>();
        TONECORE_CMusicInfo& info = *row->info;
        CopyField(info.title, sizeof info.title, DefaultTrackTitle(i + 1));
        CopyField(info.album, sizeof info.album, album);
        CopyField(info.genre, sizeof info.genre, kUnknownGenreText);
        info.genreIndex = kNoGenreIndex;
        info.trackNumber = i + 1;
        // 3 minutes 25 seconds gives 25 * 1000 + 3 * 60000 = 205000 ms.
        info.lengthMs = track.seconds * 1000 + track.minutes * 60000;
        row->SetStatus(kCdRowReady);
        row->marked = 1;
        row->discTrack = i + 1;
        rows.push_back(std::move(row));
    }
    // Known only once every row is made: the tag says "track n of <audio
    // tracks>", never the number of rows made before it.
    for (auto& row : rows) row->info->trackCount = static_cast<std::int32_t>(rows.size());
    return rows;
}

bool CorrectLastAudioLength(PLATTER_TTrackInfo* table, std::int32_t count, const MvList<PLATTER_TTrackPos*>& times) {
    const std::int32_t entries = times.count;
    // The closing entry follows the audio tracks; the one before it is the
    // last audio track.
    const std::int32_t last = entries - 2;
    // Five entries give last = 3, which is used only when the table has more than three entries.
    // Fewer than two entries give a negative last, and nothing changes.
    if (last < 0 || last >= std::min<std::int32_t>(count, PLATTER_MAX_TRACKS)) return false;
    const PLATTER_TTrackPos* closing = times.items[entries - 1];
    if (closing == nullptr) return false;
    const std::int32_t measured = closing->lengthMinutes * kFramesPerMinute + closing->lengthSeconds * kFramesPerSecond;
    PLATTER_TTrackInfo& entry = table[last];
    if (std::abs(measured - entry.lengthFrames) <= kCdLengthTolerance) return false;
    entry.lengthFrames = measured;
    entry.minutes = measured / kFramesPerMinute;
    // Minutes and seconds are recomputed from the new frame count so that the entry's three length
    // fields agree.
    entry.seconds = (measured / kFramesPerSecond) % 60;
    return true;
}

std::string CdDriveLabel(std::string_view driveText) {
    std::string_view path = driveText;
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    auto lastPart = [](std::string_view text) {
        const std::size_t slash = text.rfind('/');
        return slash == std::string_view::npos ? text : text.substr(slash + 1);
    };
    const std::string_view name = lastPart(path);
    constexpr std::string_view kCue = ".cue";
    // The suffix compares without case and needs at least one character before it, so "DISC.CUE"
    // counts and ".cue" alone does not.
    const bool cue = name.size() > kCue.size() &&
                     AsciiEqualNoCase(name.substr(name.size() - kCue.size()), kCue);
    if (!cue) return std::string(name);
    // An image drive: its tray folder names it.
    const std::size_t slash = path.rfind('/');
    // A CUE file with no folder, or one directly under the root such as "/disc.cue", is labelled
    // by its own name.
    if (slash == std::string_view::npos || slash == 0) return std::string(name);
    const std::string_view tray = lastPart(path.substr(0, slash));
    return tray.empty() ? std::string(name) : std::string(tray);
}

const std::array<TCDColumn, kCdColumnCount>& CdColumns() {
    static const std::array<TCDColumn, kCdColumnCount> columns = {{
        {kCdColumnControl, "Control", true, 60, 0},
        {kCdColumnTitle, "Title", true, 150, 0},
        {kCdColumnStatus, "Status", true, 80, 0},
        {kCdColumnLength, "Length", true, 60, 0},
        {kCdColumnAlbum, "Album", true, 120, 0},
        {kCdColumnArtist, "Artist", true, 120, 0},
        {kCdColumnYear, "Year", true, 60, 0},
        {kCdColumnGenre, "Genre", true, 120, 0},
    }};
    return columns;
}

int CdColumnDefaultWidth(int column) {
    // Out-of-range columns are clamped: -3 reads column 0 (width 60) and 12 reads column 7 (width
    // 120).
    return CdColumns()[static_cast<std::size_t>(std::clamp(column, 0, kCdColumnCount - 1))].defaultWidth;
}

int CdRowZone(int x, int scroll, int imageWidth) {
    const int at = x + scroll;
    // Both spans include their ends, and the play button is tested first. With imageWidth 30 the
    // play span is 4..34, so positions 30..34 count as play, not the check box. An x of 20 with
    // scroll 15 gives 35, which is the check box.
    if (at >= kCdPlayImageX && at <= kCdPlayImageX + imageWidth) return kCdZonePlay;
    if (at >= kCdCheckBoxLeft && at <= kCdCheckBoxRight - 1) return kCdZoneCheckBox;
    return kCdZoneNone;
}
