#include "songsmith/library/wave_info_edit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "filekit/riff_format.h"
#include "songsmith/library/song_tag_edit.h"
#include "tonecore/tags/wave_album.h"
#include "tonecore/tags/wave_info_list.h"
#include "utilities/unicode.h"

namespace {

// An INFO sub-chunk, as every RIFF chunk: an id, a 32-bit little-endian
// size, the data, and a pad byte after odd data.
constexpr std::size_t kItemHeaderBytes = 8;

std::uint32_t LoadLe32(std::string_view bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

std::string Le32(std::size_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// The items, when they fill the list whole (a pad missing after the last
// item is forgiven; so are zero bytes after it, which some writers leave).
std::optional<std::vector<TWaveInfoItem>> SplitItems(std::string_view items) {
    std::vector<TWaveInfoItem> list;
    std::size_t at = 0;
    while (items.size() - at >= kItemHeaderBytes) {
        const std::uint32_t size = LoadLe32(items.substr(at + 4, 4));
        if (size > items.size() - at - kItemHeaderBytes) return std::nullopt;
        list.push_back({LoadLe32(items.substr(at, 4)), std::string(items.substr(at + kItemHeaderBytes, size))});
        at = std::min(items.size(), at + kItemHeaderBytes + size + (size & 1));
    }
    if (items.substr(at).find_first_not_of('\0') != std::string_view::npos) return std::nullopt;
    return list;
}

// An item's text as the engine reads it: up to its terminator, UTF-8, or
// Windows-1252 as older programs wrote it.
std::string ItemText(const std::string& bytes) {
    const std::string_view text = std::string_view(bytes).substr(0, bytes.find('\0'));
    return IsValidUtf8(text) ? std::string(text) : Windows1252ToUtf8(text);
}

std::string ItemBytes(const std::string& text) { return text + '\0'; }

// The ids one field is read from and written under; the first is the one a
// new item takes. The album's two ids follow the rule of wave_album.h.
struct TField {
    std::optional<std::string> TSongTagEdit::*value;
    std::vector<std::uint32_t> ids;
};

const std::vector<TField>& Fields() {
    static const std::vector<TField> fields = {
        {&TSongTagEdit::title, {FourCC("INAM")}},
        {&TSongTagEdit::artist, {FourCC("IART")}},
        {&TSongTagEdit::album, {kWaveProductId, kWaveAlbumId}},
        {&TSongTagEdit::comment, {FourCC("ICMT")}},
        {&TSongTagEdit::year, {FourCC("ICRD")}},
        {&TSongTagEdit::genre, {FourCC("IGNR")}},
    };
    return fields;
}

bool IsAlbum(const TField& field) { return field.value == &TSongTagEdit::album; }

bool OneOf(std::uint32_t id, const std::vector<std::uint32_t>& ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// What the list holds for a field, as the engine reads it: each item in
// turn, the last one winning; the album as wave_album.h picks it.
std::string HeldText(const std::vector<TWaveInfoItem>& items, const TField& field) {
    if (IsAlbum(field)) {
        const TWaveInfoItem* album = WaveAlbumItemOf(items);
        return album != nullptr ? ItemText(album->bytes) : std::string();
    }
    std::string text;
    for (const TWaveInfoItem& item : items)
        if (OneOf(item.id, field.ids)) text = ItemText(item.bytes);
    return text;
}

// A year written into a date keeps the date's month and day.
std::string TextFor(const TField& field, const std::string& value, const std::string& held) {
    return field.value == &TSongTagEdit::year ? YearWrittenOver(value, held) : value;
}

// The ids the field's new text goes under. The album keeps the id the list
// has and loses the other one, so that no second album says something else.
std::vector<std::uint32_t> WrittenIds(std::vector<TWaveInfoItem>& items, const TField& field) {
    if (!IsAlbum(field)) return field.ids;
    const std::uint32_t kept = WaveAlbumIdOf(items);
    std::erase_if(items, [&](const TWaveInfoItem& item) { return IsWaveAlbumId(item.id) && item.id != kept; });
    return {kept};
}

void EditField(std::vector<TWaveInfoItem>& items, const TField& field, const std::string& value) {
    const std::string text = TextFor(field, value, HeldText(items, field));
    if (text.empty()) {
        std::erase_if(items, [&](const TWaveInfoItem& item) { return OneOf(item.id, field.ids); });
        return;
    }
    const std::vector<std::uint32_t> ids = WrittenIds(items, field);
    bool held = false;
    for (TWaveInfoItem& item : items) {
        if (!OneOf(item.id, ids)) continue;
        item.bytes = ItemBytes(text);
        held = true;
    }
    if (!held) items.push_back({ids.front(), ItemBytes(text)});
}

}  // namespace

std::optional<std::string> EditWaveInfoItems(std::string_view list, const TSongTagEdit& edit,
                                             TSongTagEdit* previous) {
    std::optional<std::vector<TWaveInfoItem>> items = SplitItems(list);
    if (!items) return std::nullopt;
    for (const TField& field : Fields()) {
        const std::optional<std::string>& value = edit.*field.value;
        if (!value) continue;
        if (previous != nullptr) previous->*field.value = HeldText(*items, field);
        EditField(*items, field, *value);
    }
    std::string out;
    for (const TWaveInfoItem& item : *items) {
        out += Le32(item.id) + Le32(item.bytes.size()) + item.bytes;
        if ((item.bytes.size() & 1) != 0) out += '\0';
    }
    return out;
}

std::optional<TSongTagEdit> ReadWaveInfoItems(std::string_view list, const TSongTagEdit& names) {
    const std::optional<std::vector<TWaveInfoItem>> items = SplitItems(list);
    if (!items) return std::nullopt;
    TSongTagEdit held;
    for (const TField& field : Fields())
        if (names.*field.value) held.*field.value = HeldText(*items, field);
    return held;
}
