/*
 * Maps the ten understood ID3 v2.3 frame ids to their indices and converts between a frame's data
 * and the matching TMusicInfo fields. ReadId3Frame dispatches on the index to a text, genre,
 * track, comment or raw CD-identifier reader. BuildId3Frame does the reverse and returns empty
 * data when no frame should be written. When a TId3FrameWalk is passed for every frame of one tag,
 * it lets the best of several comment frames win. The comment language is one process-wide value,
 * read and set under a mutex.
 */
#include "tonecore/tags/id3v2_frames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/ascii_case.h"
#include "tonecore/tags/id3_text.h"
#include "tonecore/tags/music_info.h"
#include "tonecore/tags/song_text_fields.h"
#include "tonecore/tags/whole_tag_texts.h"
#include "utilities/text_copy.h"

namespace {

// The order must match the index enum in id3v2_frames.h, since Id3FrameId and Id3FrameIndex
// translate through this table.
constexpr const char* kFrameIds[kId3UnderstoodFrames] = {"TPE1", "TALB", "TIT2", "COMM", "TENC",
                                                         "TCOP", "MCDI", "TYER", "TCON", "TRCK"};

// Characters kept of the track text.
constexpr std::size_t kTrackChars = 7;

// Function-local statics are built on first use. The code buffer is only touched while this lock
// is held.
std::mutex& LangLock() {
    static std::mutex lock;
    return lock;
}

char* LangCode() {
    static char code[4] = "eng";
    return code;
}

// The text of a text frame: the encoding byte, then the text up to its end.
std::string FrameText(std::span<const std::uint8_t> data) {
    // Empty data has no encoding byte, so it reads as empty text.
    if (data.empty()) return {};
    return DecodeId3Text(data[0], data.subspan(1)).text;
}

// The first n characters (bytes: these are digits) of a text.
std::string Head(const std::string& text, std::size_t n) {
    return text.substr(0, std::min(n, text.size()));
}

template <std::size_t N>
void SetField(char (&field)[N], const std::string& text) {
    textcopy::CopyTextCut(text, field, N);
}

// A whole number made only of digits, else -1.
int DigitsValue(std::string_view text) {
    // More than four characters is refused, which keeps the value at or below 9999, so it cannot
    // overflow. For example, "0012" gives 12, while "12a" and "" give -1.
    if (text.empty() || text.size() > 4) return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The genre numbers a tag may state bare: the ID3 v1 list and its Winamp
// extensions (ID3 v2.3, appendix A), and 255 for none.
constexpr int kLastBareGenre = 125;

// A TCON text in the form the engine reads it: later taggers state a genre
// as a bare number ("12", read as "(12)"), or put the number ahead of the
// name that refines it ("(28)Vocal"), of which the name is shown.
std::string GenreForm(std::string_view text) {
    // For example, "12" becomes "(12)" and "255" becomes "(255)". "126" is above the bare range
    // and stays "126". "(28)Vocal" has close at 3 and digits "28", so it gives "Vocal". "(28)"
    // alone stays as it is, because nothing follows the bracket.
    const int number = DigitsValue(text);
    if ((number >= 0 && number <= kLastBareGenre) || number == kNoGenreIndex) {
        return "(" + std::to_string(number) + ")";
    }
    const std::size_t close = text.find(')');
    if (!text.empty() && text.front() == '(' && close != std::string_view::npos && close >= 2 && close <= 4 &&
        close + 1 < text.size() && DigitsValue(text.substr(1, close - 1)) >= 0) {
        return std::string(text.substr(close + 1));
    }
    return std::string(text);
}

void ReadGenre(const std::string& text, TMusicInfo& info) {
    SetGenreFromText(GenreForm(text), info);
}

// For example, "5/12" gives track 5 and count 12, and "5" gives count -1. "0/3" gives track -1 and
// count 3. A value outside 1-99 or with a non-digit becomes -1.
void ReadTrack(const std::string& text, TMusicInfo& info) {
    const std::size_t slash = text.find('/');
    const int track = DigitsValue(text.substr(0, slash));
    info.trackNumber = track >= 1 && track <= 99 ? track : -1;
    info.trackCount = -1;
    if (slash != std::string::npos) {
        const int count = DigitsValue(text.substr(slash + 1));
        info.trackCount = count >= 1 && count <= 99 ? count : -1;
    }
}

// The description the engine's own comment frames carry.
constexpr std::string_view kCommentDescription = "Comments";

// The data is laid out as the encoding byte, a three-byte language, a terminated description, then
// the text. Data shorter than four bytes fails like a description with no end.
bool ReadComment(std::span<const std::uint8_t> data, TMusicInfo& info, TId3FrameWalk* walk) {
    if (data.size() < 4) return false;
    const std::uint8_t encoding = data[0];
    const std::string_view language(reinterpret_cast<const char*>(data.data() + 1), 3);
    const TId3Text description = DecodeId3Text(encoding, data.subspan(4));
    if (!description.terminated) return false;
    const bool ownLanguage = AsciiEqualNoCase(language, GetLangCode());
    const TId3Text text = DecodeId3Text(encoding, data.subspan(4 + description.consumed));
    // A frame with an empty text but a description yields the description as the comment.
    const std::string& comment = text.text.empty() ? description.text : text.text;
    if (walk == nullptr) {
        // A frame on its own: the first comment is taken; one in the
        // engine's own language wins.
        if (info.comment[0] != '\0' && !ownLanguage) return true;
        SetField(info.comment, comment);
        return true;
    }
    // An empty comment is skipped, so it never claims a rank.
    if (comment.empty()) return true;
    const bool plain = description.text.empty() || AsciiEqualNoCase(description.text, kCommentDescription);
    // A plain description is worth 2 and the engine's language 1, giving ranks 0 to 3.
    const int rank = (plain ? 2 : 0) + (ownLanguage ? 1 : 0);
    // A lower rank is ignored, and an equal rank replaces only when in the engine's language. For
    // example, a plain foreign comment (2) is taken, then a described English one (1) is skipped,
    // then a plain English one (3) replaces it.
    if (rank < walk->commentRank || (rank == walk->commentRank && !ownLanguage)) return true;
    walk->commentRank = rank;
    SetField(info.comment, comment);
    return true;
}

// Empty text gives empty data, which means no frame is written. The encoding is chosen to fit the
// text.
std::vector<std::uint8_t> TextFrame(std::string_view text) {
    std::vector<std::uint8_t> data;
    if (text.empty()) return data;
    const std::uint8_t encoding = Id3EncodingFor({text});
    data.push_back(encoding);
    AppendId3Text(data, encoding, text, false);
    return data;
}

std::vector<std::uint8_t> CommentFrame(std::string_view comment) {
    std::vector<std::uint8_t> data;
    if (comment.empty()) return data;
    const std::uint8_t encoding = Id3EncodingFor({comment});
    data.push_back(encoding);
    // The language comes from GetLangCode, so the engine's own comments rank as its language when
    // read back.
    const std::string language = GetLangCode();
    data.insert(data.end(), language.begin(), language.end());
    // The description is appended with the flag true, unlike the text, because ReadComment needs
    // the description's end to find where the text starts.
    AppendId3Text(data, encoding, kCommentDescription, true);
    AppendId3Text(data, encoding, comment, false);
    return data;
}

// strnlen stops at the field's width even when the field holds no terminator.
std::string_view Text(const char* field, std::size_t size) {
    return {field, strnlen(field, size)};
}

}  // namespace

const char* Id3FrameId(int index) {
    return index >= 0 && index < kId3UnderstoodFrames ? kFrameIds[index] : nullptr;
}

// Compares exactly four bytes, so id need not be zero-terminated.
int Id3FrameIndex(const char id[4]) {
    for (int i = 0; i < kId3UnderstoodFrames; ++i) {
        if (std::memcmp(id, kFrameIds[i], 4) == 0) return i;
    }
    return -1;
}

bool ReadId3Frame(int index, std::span<const std::uint8_t> data, TMusicInfo& info, TId3FrameWalk* walk) {
    switch (index) {
        case kId3Artist:
            SetField(info.artist, FrameText(data));
            return true;
        case kId3Album:
            SetField(info.album, FrameText(data));
            return true;
        case kId3Title:
            SetField(info.title, FrameText(data));
            return true;
        case kId3Comment:
            return ReadComment(data, info, walk);
        case kId3Encoder:
            SetField(info.encodedBy, FrameText(data));
            return true;
        case kId3Copyright:
            SetField(info.copyright, FrameText(data));
            return true;
        case kId3CdIdentifier: {
            // The identifier is cut to the record's 804 bytes. The whole field is zeroed first, so
            // bytes from an earlier, longer identifier do not remain.
            const std::size_t n = std::min<std::size_t>(data.size(), kCdIdentifierBytes);
            std::memset(info.cdIdentifier, 0, sizeof info.cdIdentifier);
            if (n > 0) std::memcpy(info.cdIdentifier, data.data(), n);
            info.cdIdentifierLength = static_cast<std::uint32_t>(n);
            return true;
        }
        case kId3Year:
            info.year = YearFromText(FrameText(data));
            return true;
        case kId3Genre:
            ReadGenre(FrameText(data), info);
            return true;
        case kId3Track:
            // Only the first seven characters of the track text are parsed.
            ReadTrack(Head(FrameText(data), kTrackChars), info);
            return true;
        default:
            return true;
    }
}

std::vector<std::uint8_t> BuildId3Frame(int index, const TMusicInfo& info, const TWholeTagTexts* whole) {
    const auto text = [&](std::string TWholeTagTexts::*field, const auto& recorded) {
        return WholeOrField(whole, field, Text(recorded, sizeof recorded));
    };
    switch (index) {
        case kId3Artist:
            return TextFrame(text(&TWholeTagTexts::artist, info.artist));
        case kId3Album:
            return TextFrame(text(&TWholeTagTexts::album, info.album));
        case kId3Title:
            return TextFrame(text(&TWholeTagTexts::title, info.title));
        case kId3Comment:
            return CommentFrame(text(&TWholeTagTexts::comment, info.comment));
        case kId3Encoder:
            return TextFrame(Text(info.encodedBy, sizeof info.encodedBy));
        case kId3Copyright:
            return TextFrame(Text(info.copyright, sizeof info.copyright));
        case kId3CdIdentifier: {
            const std::size_t n = std::min<std::size_t>(info.cdIdentifierLength, kCdIdentifierBytes);
            // An identifier is written only when the record also has a track count of at least 1.
            if (n == 0 || info.trackCount < 1) return {};
            return {info.cdIdentifier, info.cdIdentifier + n};
        }
        case kId3Year:
            // A year of 0 (none) or outside 1000-3000 writes no frame.
            if (info.year < 1000 || info.year > 3000) return {};
            return TextFrame(std::to_string(info.year));
        case kId3Genre:
            // Genre numbers 0-254 are written as "(n)", for example 17 as "(17)". An index of 255
            // (none) or a negative one falls back to the genre text.
            if (info.genreIndex >= 0 && info.genreIndex <= 254) {
                return TextFrame("(" + std::to_string(info.genreIndex) + ")");
            }
            return TextFrame(text(&TWholeTagTexts::genre, info.genre));
        case kId3Track:
            if (info.trackNumber < 1 || info.trackNumber > 99) return {};
            // For example, track 7 with count 12 gives "7/12", and with count -1 gives "7".
            if (info.trackCount >= 1 && info.trackCount <= 99) {
                return TextFrame(std::to_string(info.trackNumber) + "/" + std::to_string(info.trackCount));
            }
            return TextFrame(std::to_string(info.trackNumber));
        default:
            return {};
    }
}

std::string GetLangCode() {
    // The code is copied into the string under the lock, so a concurrent SetLangCode is never seen
    // half-written.
    std::lock_guard<std::mutex> guard(LangLock());
    return LangCode();
}

void SetLangCode(const char* code) {
    if (code == nullptr) return;
    std::lock_guard<std::mutex> guard(LangLock());
    char* lang = LangCode();
    // The code is padded with spaces and only its first three characters are kept, so "de" becomes
    // "de " and "" becomes three spaces.
    std::memset(lang, ' ', 3);
    for (int i = 0; i < 3 && code[i] != '\0'; ++i) lang[i] = code[i];
}
