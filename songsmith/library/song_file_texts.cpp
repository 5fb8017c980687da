#include "songsmith/library/song_file_texts.h"

#include <memory>
#include <string>

#include "songsmith/base/tag_fields.h"
#include "songsmith/library/song_tag_edit.h"
#include "songsmith/library/song_tag_rewrite.h"
#include "songsmith/session/song_entry.h"
#include "tonecore/tags/music_info.h"

namespace {

// A text frame of several values shows its first, as the engine reads it.
std::string FirstValue(const std::optional<std::string>& text) {
    const std::string& whole = text ? *text : std::string();
    return whole.substr(0, whole.find(kTagValueSeparator));
}

TSongTagEdit EngineTexts(const TMusicInfo& tags) {
    TSongTagEdit texts;
    texts.title = FieldText(tags.title);
    texts.artist = FieldText(tags.artist);
    texts.album = FieldText(tags.album);
    texts.comment = FieldText(tags.comment);
    texts.genre = FieldText(tags.genre);
    return texts;
}

}  // namespace

std::optional<TSongFileTexts> ReadSongFileTexts(const char* path) {
    CSongEntry entry;
    // The reader's record is some kilobytes: not on the stack.
    auto tags = std::make_unique<TMusicInfo>();
    if (path == nullptr || entry.LoadFromFile(path, tags.get()) == 0 || entry.formatText[0] == '\0')
        return std::nullopt;
    TSongFileTexts texts;
    texts.format = entry.formatText;
    texts.tagged = tags->tagType != 0;
    if (!texts.tagged) return texts;
    // The texts of the tag an edit rewrites, whole; the engine's record
    // cuts each at 1023 bytes and stands in only where that tag cannot be
    // read.
    const TSongTagEdit read = ReadSongTagTexts(path).value_or(EngineTexts(*tags));
    texts.title = FirstValue(read.title);
    texts.artist = FirstValue(read.artist);
    texts.album = FirstValue(read.album);
    texts.comment = FirstValue(read.comment);
    texts.genre = FirstValue(read.genre);
    return texts;
}
