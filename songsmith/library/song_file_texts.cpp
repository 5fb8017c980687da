#include "songsmith/library/song_file_texts.h"

#include <memory>

#include "songsmith/base/tag_fields.h"
#include "songsmith/session/song_entry.h"
#include "tonecore/tags/music_info.h"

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
    texts.title = FieldText(tags->title);
    texts.artist = FieldText(tags->artist);
    texts.album = FieldText(tags->album);
    texts.comment = FieldText(tags->comment);
    texts.genre = FieldText(tags->genre);
    return texts;
}
