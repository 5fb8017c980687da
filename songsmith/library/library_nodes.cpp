/*
 * Keeps the Library tree's nodes: one owning array, a flat list of all nodes, one list each for
 * artists, albums, genres and songs, the parent and child links, and indexes whose string keys are
 * views into the nodes' own names or paths. Reset rebuilds the five special folders. The FindOrAdd
 * methods look a folder up by name, and failing that reuse a filed id or write a new store record
 * before creating the node. Any change to a field an index reads goes through RemoveFromIndexes,
 * then the change, then AddToIndexes. The id, path and title indexes are built on the first lookup
 * that needs them and kept current after that.
 */
#include "songsmith/library/library_nodes.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "songsmith/base/genre_table.h"
#include "songsmith/base/tag_fields.h"
#include "songvault/records.h"
#include "songvault/songvault.h"

namespace {

// The node names of the special folders.
constexpr const char* kTrashName = "<Trash>";
constexpr const char* kArtistRootName = "Browse by Artist";
constexpr const char* kUntaggedName = "<Untagged>";
constexpr const char* kGenreRootName = "Browse by Genre";
constexpr const char* kNoGenreName = "<No Genre>";

// Removes the first occurrence only; a pointer not in the list leaves it unchanged.
void Erase(std::vector<CLibNode*>& list, const CLibNode* node) {
    const auto at = std::find(list.begin(), list.end(), node);
    if (at != list.end()) list.erase(at);
}

}  // namespace

CLibraryNodes::CLibraryNodes() { Reset(); }

CLibraryNodes::~CLibraryNodes() = default;

void CLibraryNodes::Reset() {
    // The indexes look into the nodes: they go first.
    artistsByName_.clear();
    albumsByParentAndName_.clear();
    albumsByName_.clear();
    genresByName_.clear();
    songsByPath_.clear();
    songsByTitle_.clear();
    byId_.clear();
    foldersById_.clear();
    // Cleared before the specials are made, so they stay out of the id index until the next lookup
    // builds it again.
    lookupsBuilt_ = false;
    owned_.clear();
    all_.clear();
    artists_.clear();
    albums_.clear();
    genres_.clear();
    songs_.clear();
    // Trash and the two roots have no parent and indent 0; Untagged and No Genre sit one level
    // under their roots.
    trash_ = MakeSpecial(kLibNodeTrash, kTrashName, nullptr, 0);
    artistRoot_ = MakeSpecial(kLibNodeRoot, kArtistRootName, nullptr, 0);
    untagged_ = MakeSpecial(kLibNodeUntagged, kUntaggedName, artistRoot_, 1);
    genreRoot_ = MakeSpecial(kLibNodeRoot, kGenreRootName, nullptr, 0);
    noGenre_ = MakeSpecial(kLibNodeNoGenre, kNoGenreName, genreRoot_, 1);
}

// Specials are not catalog kinds, so AddToIndexes puts them in no folder or name index.
CLibNode* CLibraryNodes::MakeSpecial(std::uint32_t kind, const char* name, CLibNode* parent, std::int32_t indent) {
    auto node = std::make_unique<CLibNode>();
    node->kind = kind;
    node->name = name;
    node->parent = parent;
    node->indent = indent;
    CLibNode* made = Own(std::move(node));
    if (parent != nullptr) parent->children.push_back(made);
    all_.push_back(made);
    AddToIndexes(made);
    return made;
}

// Null for the specials, which are held only in all_ and in their parent's children.
std::vector<CLibNode*>* CLibraryNodes::ListOfKind(std::uint32_t kind) {
    switch (kind) {
        case kLibNodeArtist: return &artists_;
        case kLibNodeAlbum: return &albums_;
        case kLibNodeGenre: return &genres_;
        case kLibNodeSong: return &songs_;
        default: return nullptr;
    }
}

// A bucket holds every node sharing one key, in the order they were added; first is the node
// lookups return.
void CLibraryNodes::TBucket::Add(CLibNode* node) {
    if (first == nullptr)
        first = node;
    else
        more.push_back(node);
}

// Returns whether the bucket still holds a node, and callers erase the entry when it is false.
// Removing first promotes the oldest of more: with first A and more [B, C], removing A leaves
// first B and more [C].
bool CLibraryNodes::TBucket::Remove(const CLibNode* node) {
    if (first == node) {
        if (more.empty()) {
            first = nullptr;
            return false;
        }
        first = more.front();
        more.erase(more.begin());
        return true;
    }
    Erase(more, node);
    return first != nullptr;
}

// slot is the node's position in owned_; Owns and DestroyNode rely on it staying current.
CLibNode* CLibraryNodes::Own(std::unique_ptr<CLibNode> node) {
    node->slot = owned_.size();
    owned_.push_back(std::move(node));
    return owned_.back().get();
}

// Checks that the node sits at its recorded slot, so a pointer that was never added here is
// refused.
bool CLibraryNodes::Owns(const CLibNode* node) const {
    return node != nullptr && node->slot < owned_.size() && owned_[node->slot].get() == node;
}

// A key is made only when absent, so it keeps viewing the string of the bucket's first node.
void CLibraryNodes::IndexAdd(TNameIndex& index, const std::string& key, CLibNode* node) {
    index[std::string_view(key)].Add(node);
}

void CLibraryNodes::IndexRemove(TNameIndex& index, const std::string& key, const CLibNode* node) {
    const auto entry = index.find(std::string_view(key));
    if (entry == index.end()) return;
    // The map's key views the string of the bucket's first node; this tells whether that string
    // belongs to the leaving node.
    const bool keyIsNodes = entry->first.data() == key.data();
    if (!entry->second.Remove(node)) {
        index.erase(entry);
        return;
    }
    // The key looked into the node that goes: it looks into the next one.
    if (keyIsNodes) {
        auto moved = index.extract(entry);
        const CLibNode* next = moved.mapped().first;
        // key is either the node's text or its name, so the same field of the new first node backs
        // the key; otherwise the view would point into a node that is being renamed or freed.
        // Example: with songs A and then B both titled Intro, removing A re-keys the title entry
        // to B's name.
        moved.key() = &key == &node->text ? std::string_view(next->text) : std::string_view(next->name);
        index.insert(std::move(moved));
    }
}

CLibNode* CLibraryNodes::IndexFirst(const TNameIndex& index, std::string_view key) {
    const auto entry = index.find(key);
    return entry == index.end() ? nullptr : entry->second.first;
}

bool CLibraryNodes::IsCatalogKind(std::uint32_t kind) {
    return kind == kLibNodeArtist || kind == kLibNodeAlbum || kind == kLibNodeGenre;
}

// Buckets here are erased as soon as they empty, so every bucket left has a first node, which
// AdoptFiled relies on.
void CLibraryNodes::RemoveFolderId(const CLibNode* node) {
    if (!IsCatalogKind(node->kind)) return;
    const auto entry = foldersById_.find(node->databaseId);
    if (entry != foldersById_.end() && !entry->second.Remove(node)) foldersById_.erase(entry);
}

// The id and song indexes fill only once BuildLookups has run. Only artists directly under Browse
// by Artist are found by name.
void CLibraryNodes::AddToIndexes(CLibNode* node) {
    if (lookupsBuilt_) byId_[node->databaseId].Add(node);
    if (IsCatalogKind(node->kind)) foldersById_[node->databaseId].Add(node);
    switch (node->kind) {
        case kLibNodeArtist:
            if (node->parent == artistRoot_) IndexAdd(artistsByName_, node->name, node);
            break;
        case kLibNodeAlbum:
            // Albums are keyed by parent and name together, and by name alone for lookups made
            // without an artist.
            albumsByParentAndName_[{node->parent, std::string_view(node->name)}].Add(node);
            IndexAdd(albumsByName_, node->name, node);
            break;
        case kLibNodeGenre:
            IndexAdd(genresByName_, node->name, node);
            break;
        case kLibNodeSong:
            if (!lookupsBuilt_) break;
            IndexAdd(songsByPath_, node->text, node);
            IndexAdd(songsByTitle_, node->name, node);
            break;
        default:
            break;
    }
}

// Reads the node's current id, parent, name and text, so it must run before any of them change;
// callers remove, change, then add back.
void CLibraryNodes::RemoveFromIndexes(CLibNode* node) {
    if (const auto entry = byId_.find(node->databaseId); entry != byId_.end() && !entry->second.Remove(node))
        byId_.erase(entry);
    RemoveFolderId(node);
    // (Before the look-ups are built, the songs' and the id index are empty.)
    switch (node->kind) {
        // For an artist not under the root, the name is absent or belongs to another node's
        // bucket, and IndexRemove then changes nothing.
        case kLibNodeArtist: IndexRemove(artistsByName_, node->name, node); break;
        case kLibNodeAlbum: {
            const auto entry = albumsByParentAndName_.find({node->parent, std::string_view(node->name)});
            if (entry != albumsByParentAndName_.end()) {
                const bool keyIsNodes = entry->first.second.data() == node->name.data();
                if (!entry->second.Remove(node)) {
                    albumsByParentAndName_.erase(entry);
                } else if (keyIsNodes) {
                    auto moved = albumsByParentAndName_.extract(entry);
                    // Every album in the bucket shares this parent and name, so only the name view
                    // moves to the new first album.
                    moved.key().second = moved.mapped().first->name;
                    albumsByParentAndName_.insert(std::move(moved));
                }
            }
            IndexRemove(albumsByName_, node->name, node);
            break;
        }
        case kLibNodeGenre: IndexRemove(genresByName_, node->name, node); break;
        case kLibNodeSong:
            IndexRemove(songsByPath_, node->text, node);
            IndexRemove(songsByTitle_, node->name, node);
            break;
        default: break;
    }
}

// The old id is read before it is overwritten, to find the buckets the node leaves.
void CLibraryNodes::SetId(CLibNode* node, std::int32_t id) {
    if (const auto entry = byId_.find(node->databaseId); entry != byId_.end() && !entry->second.Remove(node))
        byId_.erase(entry);
    RemoveFolderId(node);
    node->databaseId = id;
    if (lookupsBuilt_) byId_[id].Add(node);
    if (IsCatalogKind(node->kind)) foldersById_[id].Add(node);
}

// Sizes the node arrays for the nodes about to be created, so filling them does not reallocate;
// the artist, album and genre lists are not reserved.
void CLibraryNodes::Reserve(std::size_t songs, std::size_t folders) {
    const std::size_t nodes = all_.size() + songs + folders;
    owned_.reserve(nodes);
    all_.reserve(nodes);
    songs_.reserve(songs_.size() + songs);
}

// Const, but it fills the lookup members. The flag is set first; after this, AddToIndexes and
// SetId keep the id, path and title indexes current on every change.
void CLibraryNodes::BuildLookups() const {
    if (lookupsBuilt_) return;
    lookupsBuilt_ = true;
    byId_.reserve(all_.size());
    songsByPath_.reserve(songs_.size());
    songsByTitle_.reserve(songs_.size());
    // In list order: each bucket's first node is the first in the lists.
    for (CLibNode* node : all_) {
        // Specials are in all_ too, so they enter the id index under their own databaseId.
        byId_[node->databaseId].Add(node);
        if (node->kind == kLibNodeSong) {
            IndexAdd(songsByPath_, node->text, node);
            IndexAdd(songsByTitle_, node->name, node);
        }
    }
}

CLibNode* CLibraryNodes::CreateNode(std::uint32_t kind, std::string_view name, CLibNode* parent, std::int32_t id,
                                    std::int32_t trash, std::string_view text) {
    const std::string_view trimmed = TrimBlanks(name);
    // A name of blanks only creates nothing.
    if (trimmed.empty()) return nullptr;
    // Without a parent, artists go under Browse by Artist, genres under Browse by Genre and any
    // other kind under Untagged; a song placed there gets indent 2.
    if (parent == nullptr) {
        parent = kind == kLibNodeArtist ? artistRoot_ : kind == kLibNodeGenre ? genreRoot_ : untagged_;
    }
    auto owned = std::make_unique<CLibNode>();
    CLibNode* node = owned.get();
    node->kind = kind;
    node->name.assign(trimmed);
    node->text.assign(text);
    node->databaseId = id;
    node->parent = parent;
    node->indent = parent->indent + 1;
    // Only a negative trash value marks the node as in the Trash.
    node->inTrash = trash < 0;
    Own(std::move(owned));
    parent->children.push_back(node);
    all_.push_back(node);
    if (auto* list = ListOfKind(kind)) list->push_back(node);
    AddToIndexes(node);
    return node;
}

CLibNode* CLibraryNodes::AdoptFiled(std::uint32_t kind, std::string_view name, CLibNode* parent,
                                    std::int32_t filedId, std::string_view text) {
    // Takes an id already filed in the store instead of writing a new record. It is refused for
    // ids of 0 or less and for ids held by a folder of the same kind, and the caller then writes a
    // new record; a folder of another kind with the same id does not block it.
    if (filedId <= 0) return nullptr;
    if (const auto entry = foldersById_.find(filedId); entry != foldersById_.end()) {
        const TBucket& bucket = entry->second;
        if (bucket.first->kind == kind) return nullptr;
        for (const CLibNode* node : bucket.more)
            if (node->kind == kind) return nullptr;
    }
    return CreateNode(kind, name, parent, filedId, 0, text);
}

CLibNode* CLibraryNodes::FindOrAddArtist(SVTENG_CSongvault* store, std::string_view name, bool make,
                                         std::int32_t filedId) {
    // Node names are trimmed: so is the name they are compared with, and a
    // name of blanks only names no artist (nor makes a record without node).
    name = TrimBlanks(name);
    if (name.empty()) return nullptr;
    // A found artist is returned whether or not make is set; filedId counts only when a node must
    // be made.
    if (CLibNode* found = IndexFirst(artistsByName_, name)) return found;
    if (!make) return nullptr;
    if (CLibNode* adopted = AdoptFiled(kLibNodeArtist, name, artistRoot_, filedId, {})) return adopted;
    TSVT_Artist record{};
    record.id = SVT_NEW_RECORD;
    CopyToField(name, record.name);
    // The node takes whatever id the record holds after the update; with no store it keeps
    // SVT_NEW_RECORD.
    if (store != nullptr) store->UpdateArtist(&record);
    return CreateNode(kLibNodeArtist, name, artistRoot_, record.id, 0, {});
}

CLibNode* CLibraryNodes::FindOrAddAlbum(SVTENG_CSongvault* store, std::string_view name, CLibNode* artist,
                                        bool make, const TSVT_Song* firstSong, std::int32_t filedId) {
    name = TrimBlanks(name);
    if (name.empty()) return nullptr;
    CLibNode* found = nullptr;
    if (artist != nullptr) {
        // With an artist, only that artist's album of this name counts; without one, the first
        // album of this name under any parent is returned.
        const auto entry = albumsByParentAndName_.find({artist, name});
        if (entry != albumsByParentAndName_.end()) found = entry->second.first;
    } else {
        found = IndexFirst(albumsByName_, name);
    }
    if (found != nullptr || !make) return found;
    // A new album without an artist is filed under Untagged.
    CLibNode* parent = artist != nullptr ? artist : untagged_;
    if (CLibNode* adopted = AdoptFiled(kLibNodeAlbum, name, parent, filedId, {})) return adopted;
    TSVT_Album record{};
    record.id = SVT_NEW_RECORD;
    // No genre until its songs give it one (genre 0 would be "Blues").
    record.genre = firstSong != nullptr ? firstSong->genre : SVT_GENRE_NONE;
    if (firstSong != nullptr) record.year = firstSong->year;
    CopyToField(name, record.name);
    if (artist != nullptr) CopyToField(artist->name, record.artist);
    if (store != nullptr) store->UpdateAlbum(&record);
    return CreateNode(kLibNodeAlbum, name, parent, record.id, 0, {});
}

CLibNode* CLibraryNodes::FindOrAddGenre(SVTENG_CSongvault* store, int number, bool make, std::int32_t filedId) {
    const char* name = GenreTableName(number);
    // A number without a table name maps to No Genre, even when make is false, and nothing is
    // written.
    if (name == nullptr) return noGenre_;
    if (CLibNode* found = IndexFirst(genresByName_, name)) return found;
    if (!make) return nullptr;
    // A genre node's text holds its number as decimal digits.
    if (CLibNode* adopted = AdoptFiled(kLibNodeGenre, name, genreRoot_, filedId, std::to_string(number)))
        return adopted;
    TSVT_Genre record{};
    record.id = SVT_NEW_RECORD;
    record.genre = static_cast<std::int16_t>(number);
    CopyToField(name, record.name);
    if (store != nullptr) store->UpdateGenre(&record);
    return CreateNode(kLibNodeGenre, name, genreRoot_, record.id, 0, std::to_string(number));
}

CLibNode* CLibraryNodes::FindSongByPath(std::string_view path) const {
    BuildLookups();
    return IndexFirst(songsByPath_, path);
}

CLibNode* CLibraryNodes::FindNode(std::uint32_t kind, std::int32_t id) const {
    BuildLookups();
    const auto entry = byId_.find(id);
    if (entry == byId_.end()) return nullptr;
    const TBucket& bucket = entry->second;
    // Any-kind lookups return the bucket's first node. Otherwise the first node of that kind in
    // bucket order is returned, which is list order at build time and then the order in which
    // nodes were added or re-added.
    if (kind == kLibNodeAnyKind || bucket.first->kind == kind) return bucket.first;
    for (CLibNode* node : bucket.more)
        if (node->kind == kind) return node;
    return nullptr;
}

// Finds the artist of a song filed directly under an artist or under one of that artist's albums;
// an album under Untagged gives null.
CLibNode* CLibraryNodes::ArtistOfSong(const CLibNode* song) {
    if (song == nullptr || song->parent == nullptr) return nullptr;
    if (song->parent->kind == kLibNodeArtist) return song->parent;
    CLibNode* grand = song->parent->parent;
    return grand != nullptr && grand->kind == kLibNodeArtist ? grand : nullptr;
}

CLibNode* CLibraryNodes::AlbumOfSong(const CLibNode* song) {
    if (song == nullptr || song->parent == nullptr) return nullptr;
    return song->parent->kind == kLibNodeAlbum ? song->parent : nullptr;
}

CLibNode* CLibraryNodes::FindSongByTitle(std::string_view title, const CLibNode* album,
                                         const CLibNode* artist) const {
    // Compares the title exactly against the trimmed node names, looking only at direct children.
    auto songIn = [title](const CLibNode* folder) -> CLibNode* {
        for (CLibNode* child : folder->children)
            if (child->kind == kLibNodeSong && child->name == title) return child;
        return nullptr;
    };
    // With an album, only that album is searched, even when an artist is also given.
    if (album != nullptr) return songIn(album);
    // An artist's own songs are searched before its albums' songs, in child order.
    if (artist != nullptr) {
        if (CLibNode* song = songIn(artist)) return song;
        for (const CLibNode* child : artist->children)
            if (child->kind == kLibNodeAlbum)
                if (CLibNode* song = songIn(child)) return song;
        return nullptr;
    }
    // Only the search without album or artist needs the title index.
    BuildLookups();
    return IndexFirst(songsByTitle_, title);
}

void CLibraryNodes::LinkGenre(CLibNode* song, CLibNode* genre) {
    if (song == nullptr || genre == nullptr) return;
    // A song sits in two child lists: its folder's, which owns it for DestroyNode, and its
    // genre's.
    genre->children.push_back(song);
    song->genre = genre;
}

void CLibraryNodes::Reparent(CLibNode* node, CLibNode* parent) {
    if (node == nullptr || parent == nullptr) return;
    // The node leaves the indexes before its parent changes, since the album key and the artist
    // name index both depend on the parent.
    RemoveFromIndexes(node);
    if (node->parent != nullptr) Erase(node->parent->children, node);
    node->parent = parent;
    node->indent = parent->indent + 1;
    parent->children.push_back(node);
    AddToIndexes(node);
}

void CLibraryNodes::SetNameAndText(CLibNode* node, std::string_view name, std::string_view text) {
    // Ignores nodes not held here. The trimmed name may end up empty here, whereas CreateNode
    // refuses such names.
    if (!Owns(node)) return;
    RemoveFromIndexes(node);
    node->name.assign(TrimBlanks(name));
    node->text.assign(text);
    AddToIndexes(node);
}

void CLibraryNodes::Detach(CLibNode* node) {
    if (node == nullptr) return;
    if (node->parent != nullptr) {
        // An album's index key names its parent.
        RemoveFromIndexes(node);
        Erase(node->parent->children, node);
        node->parent = nullptr;
        // Re-added with no parent: an album stays in the name index under a null parent, and an
        // artist leaves the name index.
        AddToIndexes(node);
    }
    if (node->genre != nullptr) {
        // The genre no longer lists the node.
        Erase(node->genre->children, node);
        node->genre = nullptr;
    }
}

void CLibraryNodes::DestroyNode(CLibNode* node) {
    if (!Owns(node)) return;
    // Children first; a genre's children are songs owned by their folders,
    // and only lose their genre link.
    if (node->kind == kLibNodeGenre || node->kind == kLibNodeNoGenre) {
        for (CLibNode* song : node->children) song->genre = nullptr;
        node->children.clear();
    }
    while (!node->children.empty()) DestroyNode(node->children.back());
    Detach(node);
    RemoveFromIndexes(node);
    Erase(all_, node);
    // Specials belong to no kind list.
    if (auto* list = ListOfKind(node->kind)) Erase(*list, node);
    // The last node takes the freed slot.
    const std::size_t slot = node->slot;
    // The swap keeps removal constant-time. Popping the unique_ptr frees the node, so nothing
    // touches node afterwards; a node already last swaps with itself.
    std::swap(owned_[slot], owned_.back());
    owned_[slot]->slot = slot;
    owned_.pop_back();
}

// Destroys many childless nodes at once, clearing each container in one pass instead of one search
// per node. Nodes that are not held here, and duplicates, are skipped. Childlessness is judged
// before anything is removed, so an album whose only song is in the same list still has that child
// at the check and stays.
void CLibraryNodes::DestroyLeaves(const std::vector<CLibNode*>& nodes) {
    std::unordered_set<const CLibNode*> gone;
    for (CLibNode* node : nodes) {
        if (!Owns(node) || !node->children.empty()) continue;
        gone.insert(node);
    }
    if (gone.empty()) return;
    auto isGone = [&gone](const CLibNode* node) { return gone.count(node) != 0; };
    // One pass over each parent's children, each list and each index.
    std::unordered_set<CLibNode*> parents;
    for (const CLibNode* node : gone) {
        if (node->parent != nullptr) parents.insert(node->parent);
        // Genres count as parents, since a song is a child there too.
        if (node->genre != nullptr) parents.insert(node->genre);
    }
    for (CLibNode* parent : parents) std::erase_if(parent->children, isGone);
    for (auto* list : {&all_, &artists_, &albums_, &genres_, &songs_}) std::erase_if(*list, isGone);
    // Index removal reads each node's fields and strings, so it comes before the nodes are freed
    // below.
    for (const CLibNode* node : gone) RemoveFromIndexes(const_cast<CLibNode*>(node));
    std::erase_if(owned_, [&gone](const std::unique_ptr<CLibNode>& node) { return gone.count(node.get()) != 0; });
    // Erasing shifts the remaining nodes, so every slot is renumbered.
    for (std::size_t slot = 0; slot < owned_.size(); ++slot) owned_[slot]->slot = slot;
}
