/*
 * Builds the Library page's node tree from the song store and removes records that cannot be
 * shown. LoadLibraryNodes runs one CLoad. Run sets a load-failed preference, saved at once, and
 * clears it at the end, so a load that never reached its end leaves it set, and the next load
 * first offers to start over. LoadOnce reads the record counts for the progress bar, then loads
 * the artists, the albums under their artists, the genres and, in one walk, every song placed
 * under its album, artist, "<Untagged>" or the trash and linked to its genre. Records whose node
 * cannot be made are deleted from the store. After a clean read, empty folders are removed from
 * both the tree and the store. A failed read fails the load; if the store reports damage, it is
 * replaced and loaded once more.
 */
#include "songsmith/library/library_load.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "filekit/log.h"
#include "platform/tick.h"
#include "songsmith/library/library_nodes.h"
#include "platform/last_error.h"
#include "songsmith/prefs/preferences.h"
#include "songvault/errors.h"
#include "songvault/songvault.h"

namespace {

// The counts read before the load; a negative one is a damaged store.
struct TRecordCounts {
    // Each count stays 0 unless read; a negative value read is kept here as well.
    std::int32_t artists = 0;
    std::int32_t albums = 0;
    std::int32_t genres = 0;
    std::int32_t songs = 0;
};

// Frees the record at index and closes the gap.
template <class T>
void RemoveAt(MvList<T*>& list, std::int32_t index) {
    // Deletes the record and shifts the later pointers down one. With a count of 4 and an index of
    // 1, items 2 and 3 move to 1 and 2 and the count becomes 3.
    delete list.items[index];
    std::copy(list.items + index + 1, list.items + list.count, list.items + index);
    --list.count;
}

// One load of the store into the tree. corrupt_ holds across both LoadOnce attempts, and the
// last-name caches and genre table avoid a FindOrAdd for each song.
class CLoad {
public:
    CLoad(CLibraryNodes& nodes, SVTENG_CSongvault& store, CPreferences& prefs, ILibraryLoadHost& host)
        : nodes_(nodes), store_(store), prefs_(prefs), host_(host) {}

    bool Run();

private:
    // One load of the store as it is; false when a read of it failed.
    bool LoadOnce();
    // Notes a failed read (logged with what was read).
    void ReadFailed(const char* what);
    void OfferStartOver();
    void ReadCounts();
    void LoadArtists(MvList<TSVT_Artist*>& list);
    void LoadAlbums(MvList<TSVT_Album*>& list);
    void LoadGenres(MvList<TSVT_Genre*>& list);
    void LoadSongs();
    void PlaceSong(TSVT_Song& song);
    // The folders of a song, as FindOrAdd gives them. Songs of one album
    // mostly follow each other in the store: the last artist and album and
    // every genre met are remembered, so that most songs need no look-up.
    CLibNode* ArtistNamed(const char* name);
    CLibNode* AlbumNamed(const char* name, CLibNode* artist);
    CLibNode* GenreNumbered(int number);
    void WeedEmptyFolders();
    // Preferences are saved at once, so the value is kept even if the load does not reach its end.
    void SetLoadFailed(int value) {
        prefs_.LibLoadFailed = value;
        host_.SavePreferences();
    }
    const char* Folder() const { return prefs_.LibraryPath; }

    CLibraryNodes& nodes_;
    SVTENG_CSongvault& store_;
    CPreferences& prefs_;
    ILibraryLoadHost& host_;
    TRecordCounts counts_;
    bool corrupt_ = false;
    // Reset at the start of each LoadOnce; any failed read makes that LoadOnce return false.
    bool readFailed_ = false;
    std::string lastArtistName_;
    CLibNode* lastArtist_ = nullptr;
    std::string lastAlbumName_;
    CLibNode* lastAlbumArtist_ = nullptr;
    CLibNode* lastAlbum_ = nullptr;
    // Genre nodes by genre number for the numbers 0 to 255; other numbers are not cached.
    std::array<CLibNode*, 256> genres_{};
};

bool CLoad::Run() {
    if (prefs_.LibLoadFailed != 0) OfferStartOver();
    SetLoadFailed(1);
    // Damage met before (a search, an edit) or during the load: the damaged
    // file is replaced by what still reads of it, and that is what the page
    // shows.
    bool loaded = !store_.StoreDamaged() && LoadOnce();
    // A second load runs only when the first failed, the store reports damage and the replacement
    // succeeded.
    if (!loaded && store_.StoreDamaged()) {
        Log("CLibraryTab::_LoadNodeList - [ Corruption Check ] The library's file is damaged; keeping what reads");
        if (store_.ReplaceDamagedStore()) loaded = LoadOnce();
    }
    // The page keeps whatever the last attempt placed, even when that attempt failed.
    if (!loaded) corrupt_ = true;
    host_.EndProgress();
    // A damaged or foreign store file was set aside, at the open or above.
    if (store_.FoundDamagedStore())
        host_.WarnDamagedStore(store_.SongsKeptFromDamage());
    else if (corrupt_)
        host_.WarnCorruption();
    SetLoadFailed(0);
    // True when anything was found wrong, whether repaired, set aside or still present.
    return corrupt_ || store_.FoundDamagedStore();
}

bool CLoad::LoadOnce() {
    readFailed_ = false;
    // The caches point into the tree, which Reset below destroys, so they are cleared first; the
    // second attempt in Run needs this too.
    lastArtist_ = lastAlbumArtist_ = lastAlbum_ = nullptr;
    genres_.fill(nullptr);
    ReadCounts();
    const std::uint32_t started = GetTickCount();

    nodes_.Reset();
    // Negative counts are clamped to 0, so a damaged count cannot become a huge size_t
    // reservation.
    nodes_.Reserve(static_cast<std::size_t>(std::max(counts_.songs, 0)),
                   static_cast<std::size_t>(std::max(counts_.artists, 0)) +
                       static_cast<std::size_t>(std::max(counts_.albums, 0)) +
                       static_cast<std::size_t>(std::max(counts_.genres, 0)));
    MvList<TSVT_Artist*> artists;
    MvList<TSVT_Album*> albums;
    MvList<TSVT_Genre*> genres;
    // A failed list read is noted, but whatever the list holds is still loaded.
    if (!store_.FindArtists(artists)) ReadFailed("artist list");
    LoadArtists(artists);
    if (!store_.FindAlbums(albums)) ReadFailed("album list");
    LoadAlbums(albums);
    if (!store_.FindGenres(genres)) ReadFailed("genre list");
    LoadGenres(genres);
    // A negative song count is shown as 0, and the song walk still runs.
    if (counts_.songs != 0) {
        host_.ShowSongCount(static_cast<std::size_t>(counts_.songs > 0 ? counts_.songs : 0));
        LoadSongs();
    }
    Log("CLibraryTab::_LoadNodeList - Deallocating lists");
    store_.DeallocArtistList(&artists, false);
    store_.DeallocAlbumList(&albums, false);
    store_.DeallocGenreList(&genres, false);
    LogFmt("Tick count: %ld", static_cast<long>(GetTickCount() - started));
    // The count shown is that of the songs the page holds.
    if (counts_.songs != 0 || nodes_.SongCount() != 0) host_.ShowSongCount(nodes_.SongCount());
    // Returning before the weeding keeps folders whose songs may simply not have read from being
    // deleted from the store.
    if (readFailed_) return false;
    WeedEmptyFolders();
    return true;
}

void CLoad::ReadFailed(const char* what) {
    LogFmt("CLibraryTab::_LoadNodeList - [ Corruption Check ] Reading the %s failed, error 0x%x", what,
           GetLastError());
    readFailed_ = true;
}

void CLoad::OfferStartOver() {
    // Only an answer of 1 starts over; the store is shut, its files deleted and a new store made
    // in the same folder, and corrupt_ makes Run report it.
    if (host_.AskStartOver() != 1) return;
    // Nothing of the old store is saved; the file goes with its companion
    // files, which a new store would otherwise take up.
    store_.Shutdown(nullptr);
    if (!store_.DeleteDatabase(Folder())) Log("CLibraryTab::_LoadNodeList - Could not delete the library's files");
    static const SGSMarovelle description;
    store_.Initialize(&description, Folder());
    corrupt_ = true;
}

void CLoad::ReadCounts() {
    struct {
        std::int32_t& count;
        std::int32_t value;
        const char* what;
    } counts[] = {
        {counts_.artists, store_.GetArtistCount(), "artist"},
        {counts_.albums, store_.GetAlbumCount(), "album"},
        {counts_.genres, store_.GetGenreCount(), "genre"},
        {counts_.songs, store_.GetSongCount(), "song"},
    };
    // The bar's total is 6 plus every valid count. For 2 artists, 3 albums, 1 genre and 10 songs
    // it is 22. A negative count is left out and sets both flags, so this LoadOnce fails.
    int total = 6;
    for (auto& entry : counts) {
        entry.count = entry.value;
        if (entry.value < 0) {
            LogFmt("CLibraryTab::_LoadNodeList - [ Corruption Check ] Invalid %s count! %ld", entry.what,
                   static_cast<long>(entry.value));
            corrupt_ = true;
            readFailed_ = true;
        } else {
            total += entry.value;
        }
    }
    host_.StartProgress(total);
}

void CLoad::LoadArtists(MvList<TSVT_Artist*>& list) {
    // A size mismatch only marks the store corrupt; loading goes on with the list as read.
    if (list.count != counts_.artists) {
        Log("CLibraryTab::_LoadNodeList - [ Corruption Check ] Artist list size doesn't match number of records");
        corrupt_ = true;
    }
    // i advances only when the node was made, because RemoveAt moves the next record into slot i.
    for (std::int32_t i = 0; i < list.count;) {
        TSVT_Artist* artist = list.items[i];
        host_.StepProgress();
        if (nodes_.CreateNode(kLibNodeArtist, artist->name, nodes_.ArtistRoot(), artist->id, 0, {}) != nullptr) {
            ++i;
            continue;
        }
        LogFmt("CLibraryTab::_LoadNodeList - [ Corruption Check ] Invalid artist! ArtistID = %ld, name = %s",
               static_cast<long>(artist->id), artist->name);
        store_.DeleteArtist(artist->id);
        RemoveAt(list, i);
        corrupt_ = true;
    }
}

void CLoad::LoadAlbums(MvList<TSVT_Album*>& list) {
    if (list.count != counts_.albums) {
        Log("CLibraryTab::_LoadNodeList - [ Corruption Check ] Album list size doesn't match number of records");
        corrupt_ = true;
    }
    for (std::int32_t i = 0; i < list.count;) {
        TSVT_Album* album = list.items[i];
        host_.StepProgress();
        CLibNode* artist = nodes_.FindOrAddArtist(&store_, album->artist, false);
        // An album whose artist node is not given back goes under "<Untagged>".
        CLibNode* parent = artist != nullptr ? artist : nodes_.Untagged();
        if (nodes_.CreateNode(kLibNodeAlbum, album->name, parent, album->id, 0, {}) != nullptr) {
            ++i;
            continue;
        }
        LogFmt("CLibraryTab::_LoadNodeList - [ Corruption Check ] Invalid album!  AlbumID = %ld, name = %s",
               static_cast<long>(album->id), album->name);
        store_.DeleteAlbum(album->id);
        RemoveAt(list, i);
        corrupt_ = true;
    }
}

void CLoad::LoadGenres(MvList<TSVT_Genre*>& list) {
    if (list.count != counts_.genres) {
        Log("CLibraryTab::_LoadNodeList - [ Corruption Check ] Genre list size doesn't match number of records");
        corrupt_ = true;
    }
    for (std::int32_t i = 0; i < list.count;) {
        TSVT_Genre* genre = list.items[i];
        host_.StepProgress();
        // The genre's number is kept as the node's text.
        if (nodes_.CreateNode(kLibNodeGenre, genre->name, nodes_.GenreRoot(), genre->id, 0,
                              std::to_string(genre->genre)) != nullptr) {
            ++i;
            continue;
        }
        LogFmt("CLibraryTab::_LoadNodeList - [ Corruption Check ] Invalid genre!  GenreID = %ld, genre = %d (%s)",
               static_cast<long>(genre->id), genre->genre, genre->name);
        store_.DeleteGenre(genre->id);
        RemoveAt(list, i);
        corrupt_ = true;
    }
}

void CLoad::LoadSongs() {
    TSVT_Song song{};
    std::int32_t pos = store_.GetFirstSong(&song);
    // One song buffer is reused for every record; a position of -1 ends the walk.
    for (; pos != -1; pos = store_.GetNextSong(pos, &song)) {
        host_.StepProgress();
        PlaceSong(song);
    }
    // The walk ends past the last song; any other -1 is a read that failed.
    if (GetLastError() != SONGVAULT_ERR_NOT_FOUND) ReadFailed("song walk");
}

void CLoad::PlaceSong(TSVT_Song& song) {
    CLibNode* parent = nullptr;
    CLibNode* genre = nullptr;
    bool trashed = false;
    // The untagged test comes first, so a trashed song with neither artist nor album goes under
    // "<Untagged>", not the trash, and is given its genre.
    if (song.artist[0] == '\0' && song.album[0] == '\0') {
        parent = nodes_.Untagged();
    } else if (song.trash < 0) {
        parent = nodes_.Trash();
        trashed = true;
    } else {
        CLibNode* artist = ArtistNamed(song.artist);
        CLibNode* album = AlbumNamed(song.album, artist);
        parent = album != nullptr ? album : artist != nullptr ? artist : nodes_.Untagged();
    }
    if (!trashed) genre = GenreNumbered(song.genre);
    // A song in the trash, or one whose genre could not be made, is listed
    // under "<No Genre>".
    if (genre == nullptr) genre = nodes_.NoGenre();
    // A song without a title is shown by its file name; it is never deleted
    // for that.
    const char* name = song.title;
    CLibNode* node = nodes_.CreateNode(kLibNodeSong, name, parent, song.id, song.trash, song.path);
    // When the node cannot be made with the title, the file name is tried under the same parent.
    if (node == nullptr) node = nodes_.CreateNode(kLibNodeSong, SongNameOfPath(song.path), parent, song.id,
                                                  song.trash, song.path);
    if (node == nullptr) {
        LogFmt("CLibraryTab::_LoadNodeList - [ Corruption Check ] Song without a title or path! SongID = %ld",
               static_cast<long>(song.id));
        corrupt_ = true;
        return;
    }
    // Songs in the trash are shown without indentation.
    if (trashed) node->indent = 0;
    CLibraryNodes::LinkGenre(node, genre);
}

CLibNode* CLoad::ArtistNamed(const char* name) {
    // Cached by name only, so consecutive songs of one artist need a single FindOrAdd.
    if (lastArtist_ == nullptr || lastArtistName_ != name) {
        lastArtist_ = nodes_.FindOrAddArtist(&store_, name, true);
        lastArtistName_ = name;
    }
    return lastArtist_;
}

CLibNode* CLoad::AlbumNamed(const char* name, CLibNode* artist) {
    // Keyed on both name and artist node, so the same album name under another artist misses the
    // cache.
    if (lastAlbum_ == nullptr || lastAlbumArtist_ != artist || lastAlbumName_ != name) {
        lastAlbum_ = nodes_.FindOrAddAlbum(&store_, name, artist, true);
        lastAlbumArtist_ = artist;
        lastAlbumName_ = name;
    }
    return lastAlbum_;
}

CLibNode* CLoad::GenreNumbered(int number) {
    // Numbers outside 0 to 255 skip the table and are looked up each time.
    if (number < 0 || number >= static_cast<int>(genres_.size())) return nodes_.FindOrAddGenre(&store_, number, true);
    CLibNode*& known = genres_[static_cast<std::size_t>(number)];
    if (known == nullptr) known = nodes_.FindOrAddGenre(&store_, number, true);
    return known;
}

void CLoad::WeedEmptyFolders() {
    // Albums first: an artist whose albums were all empty goes too.
    for (std::uint32_t kind : {kLibNodeAlbum, kLibNodeArtist, kLibNodeGenre}) {
        const auto& list = kind == kLibNodeAlbum    ? nodes_.Albums()
                           : kind == kLibNodeArtist ? nodes_.Artists()
                                                    : nodes_.Genres();
        // The empty nodes are collected first, so the list is not changed while it is walked;
        // their records are deleted, then the nodes are destroyed.
        std::vector<CLibNode*> empty;
        for (CLibNode* node : list)
            if (node->children.empty()) empty.push_back(node);
        for (CLibNode* node : empty) {
            if (kind == kLibNodeAlbum)
                store_.DeleteAlbum(node->databaseId);
            else if (kind == kLibNodeArtist)
                store_.DeleteArtist(node->databaseId);
            else
                store_.DeleteGenre(node->databaseId);
        }
        nodes_.DestroyLeaves(empty);
    }
}

}  // namespace

// The text after the last '/'. "/m/a.mp3" gives "a.mp3", while "/m/" and a path with no slash give
// the whole path; null gives "".
const char* SongNameOfPath(const char* path) {
    if (path == nullptr) return "";
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr && slash[1] != '\0' ? slash + 1 : path;
}

bool LoadLibraryNodes(CLibraryNodes& nodes, SVTENG_CSongvault& store, CPreferences& prefs, ILibraryLoadHost& host) {
    // True when the load found corruption or the store set aside a damaged file.
    return CLoad(nodes, store, prefs, host).Run();
}
