#include "songsmith/library/library_feed.h"

#include <algorithm>
#include <cstring>

#include "filekit/log.h"
#include "songsmith/library/library_load.h"
#include "songsmith/library/library_nodes.h"
#include "songvault/songvault.h"

namespace {

// The folder a tagged song goes in: its album, else its artist, else
// "<Untagged>".
CLibNode* FolderOf(CLibraryNodes& nodes, CLibNode* artist, CLibNode* album) {
    return album != nullptr ? album : artist != nullptr ? artist : nodes.Untagged();
}

// The title the tree shows: the song's, else its file name.
const char* ShownTitle(const TSVT_Song& song) {
    for (const char* at = song.title; *at != '\0'; ++at)
        if (*at != ' ' && *at != '\t' && *at != '\r' && *at != '\n') return song.title;
    return SongNameOfPath(song.path);
}

// The album's year and genre once the song joined it: its first song gives
// them, a song that differs takes them away (0 and no genre), so an edit of
// the album does not hand one song's values to the others.
CAlbumFacts::TFacts AgreedFacts(const CLibNode* album, CAlbumFacts::TFacts facts, const TSVT_Song& song) {
    if (album->children.size() == 1) return {song.year, song.genre};
    if (facts.year != song.year) facts.year = 0;
    if (facts.genre != song.genre) facts.genre = SVT_GENRE_NONE;
    return facts;
}

bool SameFacts(CAlbumFacts::TFacts a, CAlbumFacts::TFacts b) { return a.year == b.year && a.genre == b.genre; }

void AgreeAlbumWithSong(SVTENG_CSongvault& store, const CLibNode* album, const TSVT_Song& song,
                        CAlbumFacts* known = nullptr) {
    if (album == nullptr) return;
    // Nothing to write while the song agrees with what the album is known
    // to hold.
    const CAlbumFacts::TFacts* facts = known != nullptr ? known->Find(album->databaseId) : nullptr;
    if (facts != nullptr && SameFacts(AgreedFacts(album, *facts, song), *facts)) return;
    TSVT_Album record{};
    if (!store.GetAlbum(album->databaseId, &record)) return;
    const CAlbumFacts::TFacts stored{record.year, record.genre};
    const CAlbumFacts::TFacts agreed = AgreedFacts(album, stored, song);
    if (!SameFacts(agreed, stored)) {
        record.year = agreed.year;
        record.genre = agreed.genre;
        if (!store.UpdateAlbum(&record)) {
            if (known != nullptr) known->Set(album->databaseId, stored);
            return;
        }
    }
    if (known != nullptr) known->Set(album->databaseId, agreed);
}

void Relink(CLibNode* song, CLibNode* genre) {
    if (song->genre == genre) return;
    if (song->genre != nullptr) {
        auto& siblings = song->genre->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), song), siblings.end());
        song->genre = nullptr;
    }
    CLibraryNodes::LinkGenre(song, genre);
}

}  // namespace

CLibNode* AddRippedSong(CLibraryNodes& nodes, SVTENG_CSongvault& store, TSVT_Song& song) {
    TSVT_Song stored{};
    if (store.FindSongByPath(&stored, song.path, 0)) song.id = stored.id;
    const std::int32_t id = store.AddSong(&song, false);
    LogFmt("CLibraryTab::WM_RIP_TRACKDONE - db AddSong returned %ld", static_cast<long>(id));
    if (id < 0) return nullptr;

    CLibNode* artist = nodes.FindOrAddArtist(&store, song.artist, true);
    CLibNode* album = nodes.FindOrAddAlbum(&store, song.album, artist, true);
    CLibNode* parent = FolderOf(nodes, artist, album);
    const char* title = ShownTitle(song);
    // The tree's node of this song: the one of its path, else one of its
    // title under the same folders that stands for the same record. A node
    // of the same title for another file is another song and stays.
    CLibNode* node = nodes.FindSongByPath(song.path);
    if (node == nullptr) {
        CLibNode* titled = nodes.FindSongByTitle(title, album, album != nullptr ? nullptr : artist);
        if (titled != nullptr && titled->databaseId == id) node = titled;
    }
    if (node != nullptr) {
        node->inTrash = song.trash < 0;
        if (node->parent != parent) nodes.Reparent(node, parent);
    } else {
        node = nodes.CreateNode(kLibNodeSong, title, parent, id, song.trash, song.path);
        if (node == nullptr) return nullptr;
    }
    AgreeAlbumWithSong(store, album, song);
    CLibNode* genre = nodes.FindOrAddGenre(&store, song.genre, true);
    Relink(node, genre != nullptr ? genre : nodes.NoGenre());
    return node;
}

const CAlbumFacts::TFacts* CAlbumFacts::Find(std::int32_t album) const {
    const auto found = facts_.find(album);
    return found != facts_.end() ? &found->second : nullptr;
}

CLibNode* AddImportedSong(CLibraryNodes& nodes, SVTENG_CSongvault& store, TSVT_FoundSong& found, CAlbumFacts* known) {
    TSVT_Song& song = found.song;
    LogFmt("CLibraryTab::WM_IMPORT_FOUNDSONG - ImportSong returned ID %d on %s", song.id, song.path);
    // The records the song was filed under, while they are still as filed.
    const bool filed = found.catalogEdits == store.CatalogEdits();
    const std::int32_t filedArtist = filed ? found.artistId : 0;
    const std::int32_t filedAlbum = filed ? found.albumId : 0;
    CLibNode* artist = nodes.FindOrAddArtist(&store, song.artist, true, filedArtist);
    // A new album is written with its first song's year and genre at once.
    CLibNode* album = nodes.FindOrAddAlbum(&store, song.album, artist, false);
    if (album == nullptr) {
        album = nodes.FindOrAddAlbum(&store, song.album, artist, true, &song, filedAlbum);
        // A filed album may be one the store had before, with facts of its own.
        if (album != nullptr && known != nullptr && album->databaseId != filedAlbum)
            known->Set(album->databaseId, {song.year, song.genre});
    }
    CLibNode* genre = nodes.FindOrAddGenre(&store, song.genre, true, filed ? found.genreId : 0);
    if (ShownTitle(song) != song.title) {
        const char* name = SongNameOfPath(song.path);
        const std::size_t length = std::min(std::strlen(name), sizeof song.title - 1);
        std::memmove(song.title, name, length);
        song.title[length] = '\0';
    }
    CLibNode* node = nodes.CreateNode(kLibNodeSong, song.title, FolderOf(nodes, artist, album), song.id,
                                      song.trash, song.path);
    if (node == nullptr) return nullptr;
    CLibraryNodes::LinkGenre(node, genre != nullptr ? genre : nodes.NoGenre());
    // The import agreed the album it filed the song under with the song.
    if (album == nullptr || album->databaseId != filedAlbum) AgreeAlbumWithSong(store, album, song, known);
    return node;
}
