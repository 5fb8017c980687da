/*
 * Turns a session track into the text of each column of the session list, the order two rows sort
 * in, and the line copied to the clipboard. SessionRowFacts copies what the columns need from a
 * track once, under the track's lock. SessionColumnText, CompareSessionRows and
 * SessionClipboardLine then work on that copy alone. Texts that vary with the language come from
 * KeyedText, through the keys here, and kColumnKeys gives each column's header key in column
 * order.
 */
#include "songsmith/session/session_columns.h"

#include <strings.h>

#include "songsmith/session/cd_track.h"
#include "songsmith/base/file_types.h"
#include "songsmith/base/genre_table.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/session/track_states.h"
#include "utilities/text_format.h"

namespace {

constexpr const char* kClickKey = "Ses_Click";
constexpr const char* kPlayingKey = "Playing";
constexpr const char* kNoGenreKey = "NoGenre";
constexpr const char* kListTypeKey = "ListType";
constexpr const char* kWavTypeKey = "WavType";
constexpr const char* kMp3TypeKey = "MP3Type";
constexpr const char* kWmaTypeKey = "WMAType";

// Header keys in column order.
constexpr const char* kColumnKeys[kSessionColumnCount] = {
    "", "Title", "Length", "WebLink", "Status", "Album", "Artist", "Genre1", "Type", "Format", "Size",
    "Location"};

// One past the genre list: its index shows an empty name.
constexpr int kEmptyGenreIndex = kGenreTableCount;

// The text is built in a fixed buffer of kLengthStringSize and copied out into the returned
// string.
std::string LengthText(std::int32_t ms) {
    char text[kLengthStringSize];
    MakeLengthString(ms, text, sizeof text, 0);
    return text;
}

// A length that is not known yet (the track waits, loads or failed) is
// shown untrimmed, marked as an estimate.
bool LengthIsEstimate(int state) {
    // Relies on the states from kTrackFileNotFound to kTrackFailedPrep being numbered one after
    // another; a state outside that range shows the trimmed length.
    return state >= kTrackFileNotFound && state <= kTrackFailedPrep;
}

std::string GenreText(std::int32_t index) {
    // The empty-genre index is checked first, so it never reaches the table; a null name from the
    // table shows the keyed "no genre" text.
    if (index == kEmptyGenreIndex) return "";
    const char* name = GenreTableName(index);
    return name != nullptr ? name : KeyedText(kNoGenreKey);
}

std::string StatusText(const TSessionRowFacts& row) {
    // A playing track shows the playing text whatever its state.
    return KeyedText(row.playing ? kPlayingKey : TrackStatusKey(row.state));
}

template <class T>
int Order(T a, T b) {
    // Needs only operator<, so it serves numbers and strings alike; Order(3, 5) is -1 and Order(5,
    // 5) is 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareNoCase(const std::string& a, const std::string& b) {
    // strcasecmp may return any negative or positive value, so the result is reduced to -1, 0 or
    // 1.
    const int order = strcasecmp(a.c_str(), b.c_str());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

std::string SongTypeText(const char* path) {
    // The first match wins, in this order; a path of none of these kinds gets an empty type.
    if (IsPlaylistFile(path)) return KeyedText(kListTypeKey);
    if (IsWavFile(path)) return KeyedText(kWavTypeKey);
    if (IsMpegAudioFile(path)) return KeyedText(kMp3TypeKey);
    if (IsWmaFile(path)) return KeyedText(kWmaTypeKey);
    return "";
}

std::string SongSizeText(std::uint32_t bytes) {
    char text[64];
    MakeFileSizeString(bytes, text, sizeof text);
    return text;
}

TSessionRowFacts SessionRowFacts(const CCDTrack& track, bool automaticTrims, bool playing) {
    TSessionRowFacts row;
    // The four values are read under one lock so they come from the same moment; playing does not
    // come from the track and is set after the unlock.
    track.Lock();
    row.info = track.GetMusicInfo();
    row.state = track.GetState();
    row.trimmedMs = track.GetTrimmedLength(automaticTrims);
    row.sizeBytes = track.GetFileSize();
    track.Unlock();
    row.playing = playing;
    return row;
}

const char* SessionColumnKey(int column) {
    // A column out of range gets an empty key, the same key as the number column.
    return column >= 0 && column < kSessionColumnCount ? kColumnKeys[column] : "";
}

std::string SessionColumnText(const TSessionRowFacts& row, int column, int rowIndex) {
    switch (column) {
        case kColumnNumber:
            // rowIndex counts from 0 and is shown from 1, so row 0 reads "1".
            return std::to_string(rowIndex + 1);
        case kColumnTitle:
            return row.info.displayText;
        case kColumnLength:
            // A failed track with lengthMs 185000 shows "~" and the text for 185000; a ready one
            // shows its trimmed length.
            return LengthIsEstimate(row.state) ? "~" + LengthText(row.info.lengthMs)
                                               : LengthText(row.trimmedMs);
        case kColumnLink:
            return KeyedText(kClickKey);
        case kColumnStatus:
            return StatusText(row);
        case kColumnAlbum:
            return row.info.album;
        case kColumnArtist:
            return row.info.artist;
        case kColumnGenre:
            return GenreText(row.info.genreIndex);
        case kColumnType:
            return SongTypeText(row.info.path);
        case kColumnFormat:
            return row.info.formatText;
        case kColumnSize:
            return SongSizeText(row.sizeBytes);
        case kColumnLocation:
            return row.info.path;
        default:
            return "";
    }
}

int CompareSessionRows(const TSessionRowFacts& a, const TSessionRowFacts& b, int column) {
    switch (column) {
        case kColumnLength:
            // Sorts by the trimmed length even for rows whose shown text is the untrimmed
            // estimate; size likewise sorts by bytes, not by its text.
            return Order(a.trimmedMs, b.trimmedMs);
        case kColumnSize:
            return Order(a.sizeBytes, b.sizeBytes);
        case kColumnTitle:
        case kColumnAlbum:
        case kColumnArtist:
        case kColumnLocation:
            // The row index is 0 because the number column is never compared this way; these texts
            // compare without regard to case.
            return CompareNoCase(SessionColumnText(a, column, 0), SessionColumnText(b, column, 0));
        case kColumnStatus:
        case kColumnGenre:
        case kColumnType:
        case kColumnFormat:
            // These compare case-sensitively, on the shown text in the current language.
            return Order(SessionColumnText(a, column, 0), SessionColumnText(b, column, 0));
        default:
            // The number, link and any unknown column compare equal, so the order of such rows is
            // left to the caller's sort.
            return 0;
    }
}

std::string SessionClipboardLine(const TSessionRowFacts& row, int position, int flags) {
    std::string line;
    // position is written as given, with no one added; every other field ends in a tab, and no
    // flags give an empty line.
    if ((flags & kCopyNumber) != 0) line += std::to_string(position) + ". ";
    if ((flags & kCopyName) != 0) line += std::string(row.info.displayText) + '\t';
    if ((flags & kCopyArtist) != 0) line += std::string(row.info.artist) + '\t';
    if ((flags & kCopyLength) != 0) line += LengthText(row.trimmedMs) + '\t';
    return line;
}
