#include "songsmith/library/folder_file_text.h"

#include <optional>
#include <vector>

#include "songsmith/base/tag_fields.h"
#include "songsmith/library/library_nodes.h"
#include "songsmith/library/song_file_texts.h"
#include "songvault/records.h"

namespace {

// The folder's songs: its own, and those of the albums under it.
void CollectSongs(const CLibNode& folder, std::vector<const CLibNode*>& songs) {
    for (const CLibNode* child : folder.children) {
        if (child->IsSong())
            songs.push_back(child);
        else if (child->kind == kLibNodeAlbum)
            CollectSongs(*child, songs);
    }
}

// The field's text in the song's file; none when the file cannot be read or
// has no tag (its title would be made of its name) or holds no such text.
std::optional<std::string> FileText(const CLibNode& song, EFolderText field) {
    const std::optional<TSongFileTexts> texts = ReadSongFileTexts(song.text.c_str());
    if (!texts || !texts->tagged) return std::nullopt;
    const std::string& text = field == EFolderText::kArtist ? texts->artist : texts->album;
    if (TrimBlanks(text).empty()) return std::nullopt;
    return text;
}

}  // namespace

std::string FolderFileText(const CLibNode& folder, EFolderText field, std::string_view stored,
                           const CLibNode* skip) {
    // A name the store cut fills its field but for the last character that
    // did not fit (at most 4 bytes of UTF-8): a shorter one is whole, and
    // the songs' files need not be read (an artist may have hundreds).
    if (stored.size() + 4 < SVT_NAME_BYTES) return std::string(stored);
    std::vector<const CLibNode*> songs;
    CollectSongs(folder, songs);
    const std::string_view name = TrimBlanks(stored);
    std::optional<std::string> found;
    for (const CLibNode* song : songs) {
        if (song == skip) continue;
        const std::optional<std::string> text = FileText(*song, field);
        if (!text) continue;
        // A file changed since the import, or songs whose names part after
        // the store's copy: the store's name is the one text they share.
        if (TrimBlanks(CutToBuffer(*text, SVT_NAME_BYTES)) != name || (found && *found != *text))
            return std::string(stored);
        found = text;
    }
    return found ? *found : std::string(stored);
}
