// The library's removals: throwing nodes into the trash, restoring and
// emptying it, deleting songs for good, cleaning the library of songs whose
// files are gone, and the undo history's callbacks that put thrown-away
// songs back.
#include "songsmith/library/library_removals.h"

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "filekit/log.h"
#include "platform/message_box.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/library/library_atoms.h"
#include "songsmith/library/library_edits.h"
#include "songsmith/base/library_links.h"
#include "songsmith/library/library_nodes.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/song_actions.h"
#include "songvault/songvault.h"
#include "utilities/undo_manager.h"

namespace {

// The Preferences page that keeps songs out of later imports.
constexpr int kImportPrefPage = 4;

// Widened to long so the id matches the %ld of the log lines.
long IdOf(const CLibNode* node) { return static_cast<long>(node->databaseId); }

// Only these three kinds stand for store records; roots, the trash, "<Untagged>" and "<No Genre>"
// fail the test, so the folder deletes below never touch them.
bool IsFolderKind(std::uint32_t kind) {
    return kind == kLibNodeArtist || kind == kLibNodeAlbum || kind == kLibNodeGenre;
}

// What a song's path says of its file.
enum class EFileState { kPresent, kGone, kUnreachable };

// A file counts as gone only when its folder is there and the file is not
// (ENOENT): a song on an unplugged drive or an unreadable folder stays.
EFileState FileState(const std::string& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) == 0) return EFileState::kPresent;
    // Any failure other than ENOENT, such as a permission error, leaves the song's file state
    // unknown, so it counts as out of reach.
    if (errno != ENOENT) return EFileState::kUnreachable;
    const std::size_t slash = path.rfind('/');
    // The folder is everything before the last slash: "/music/a/x.mp3" gives "/music/a", "/x.mp3"
    // gives "/", and "x.mp3" with no slash gives ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat folderInfo{};
    // A missing folder, or a path part that is not a directory, also gives kUnreachable, so a
    // whole vanished volume removes nothing.
    if (::stat(folder.c_str(), &folderInfo) == 0 && S_ISDIR(folderInfo.st_mode)) return EFileState::kGone;
    return EFileState::kUnreachable;
}

}  // namespace

void CLibraryRemovals::DestroyNode(CLibNode* node) {
    if (node == nullptr) return;
    // Each node's rows go and the page lets go of it before the store's lists destroy it, children
    // before their parent.
    std::function<void(CLibNode*)> forget = [&](CLibNode* below) {
        // A genre's or "<No Genre>"'s children are songs that also sit under an artist or album
        // folder, so the walk does not descend into them.
        if (below->kind != kLibNodeGenre && below->kind != kLibNodeNoGenre)
            for (CLibNode* child : below->children) forget(child);
        view_.UnpopulateItem(below);
        view_.ForgetNode(below);
    };
    forget(node);
    // Read before the node is destroyed; a genre folder left with no songs then goes by this same
    // method, while "<No Genre>" always stays.
    CLibNode* genre = node->IsSong() ? node->genre : nullptr;
    nodes_.DestroyNode(node);
    if (genre != nullptr && genre->kind == kLibNodeGenre && genre->children.empty()) DestroyNode(genre);
}

void CLibraryRemovals::DeleteEmptyFolder(CLibNode* folder, bool remove) {
    // A folder that still has children, or a special folder, ends the climb up the tree.
    if (folder == nullptr || !folder->children.empty() || !IsFolderKind(folder->kind)) return;
    if (remove) {
        // ThrowAway deletes the store record and, through TakeOutOfTree, goes on climbing with
        // records deleted.
        ThrowAway(folder, true);
        return;
    }
    // Only out of the tree: its record stays until the next load weeds it
    // out.
    CLibNode* parent = folder->parent;
    DestroyNode(folder);
    // Climbs one level at a time: an album emptied this way can leave its artist empty, which goes
    // next; the artist root stops it, not being a folder kind.
    DeleteEmptyFolder(parent, false);
}

void CLibraryRemovals::TakeOutOfTree(CLibNode* node, bool removeFolders) {
    // Taken before DestroyNode, after which the node cannot be read.
    CLibNode* parent = node->parent;
    DestroyNode(node);
    DeleteEmptyFolder(parent, removeFolders);
}

CLibraryRemovals::CLibraryRemovals(const TLibraryPartners& partners, CLibraryNodes& nodes, CLibraryEdits& edits,
                                   ILibraryRemovalView& view, CPreferences* prefs)
    : partners_(partners), nodes_(nodes), edits_(edits), view_(view), prefs_(prefs) {
    // The trash's undo steps, which the edits record, come back here.
    edits_.SetTrashHandlers(
        [this](std::uint32_t kind, std::int32_t id, std::uint32_t parentKind, std::int32_t parentId) {
            AddNode(kind, id, parentKind, parentId);
        },
        [this](std::uint32_t kind, std::int32_t id) { ThrowAwayNode(kind, id); });
}

// The edits keep no handler that points into a destroyed object.
CLibraryRemovals::~CLibraryRemovals() { edits_.SetTrashHandlers(nullptr, nullptr); }

bool CLibraryRemovals::ThrowAway(CLibNode* node, bool deleteFolders) {
    SVTENG_CSongvault* store = partners_.store;
    // Roots and the trash cannot be thrown away, and a song already in the trash is refused rather
    // than moved twice.
    if (node == nullptr || store == nullptr || node->inTrash || node->kind == kLibNodeRoot ||
        node->kind == kLibNodeTrash)
        return false;
    CLibraryEdits::CScope scope(edits_);
    LogFmt("CLibraryTab::_ThrowAway - Throwing away %s", node->name.c_str());
    // The row after the node's (and after its folder's, when it is the
    // last) becomes the clicked row; by kind and id, as nodes go meanwhile.
    TLibRow after = NextLibRow(nodes_, TLibRow{node, false});
    // Skips the rows that will go along with the node: its children, songs whose artist it is, and
    // the songs of a genre being thrown away.
    while (after && (after.node->parent == node || CLibraryNodes::ArtistOfSong(after.node) == node ||
                     after.node->genre == node))
        after = NextLibRow(nodes_, after);
    const std::uint32_t afterKind = after ? after.node->kind : 0;
    const std::int32_t afterId = after ? after.node->databaseId : 0;

    const std::uint32_t kind = node->kind;
    const std::int32_t id = node->databaseId;
    // Throwing away a folder's last child can destroy the folder through DeleteEmptyFolder;
    // comparing the pointer that FindNode returns tells whether it still exists, without reading
    // the node.
    auto alive = [this, node, kind, id] { return nodes_.FindNode(kind, id) == node; };
    if (!node->children.empty()) {
        // Always the first remaining child; the node goes with its last.
        while (alive() && !node->children.empty()) {
            CLibNode* child = node->children.front();
            // Stops on a failed child, which would otherwise stay first and repeat forever.
            if (!ThrowAway(child, deleteFolders)) break;
        }
    } else if (node->IsSong()) {
        if (!store->DeleteSong(id, false)) {
            LogFmt("CLibraryTab::_ThrowAway - Song could not be moved to the trash, ID = %ld", IdOf(node));
            return false;
        }
        CLibNode* parent = node->parent;
        // The former parent's kind and id let AddNode put the song back in the same folder on
        // undo; -1 when it had none.
        CThrowAwayAtom atom(kLibNodeSong, id, parent != nullptr ? parent->kind : 0,
                            parent != nullptr ? parent->databaseId : -1);
        edits_.RecordUndo(atom, true);
        MoveSongToTrash(node);
    } else {
        // An empty folder.
        if (deleteFolders && IsFolderKind(kind)) {
            for (int twice = 0; twice < 2; ++twice) {
                if (kind == kLibNodeArtist)
                    store->DeleteArtist(id);
                else if (kind == kLibNodeAlbum)
                    store->DeleteAlbum(id);
                else
                    store->DeleteGenre(id);
            }
        }
        // TakeOutOfTree with true, so that a parent left empty loses its record as well.
        if (IsFolderKind(kind)) TakeOutOfTree(node, true);
    }

    // Selected only if that row's node still exists under the same kind and id.
    if (after.node != nullptr && nodes_.FindNode(afterKind, afterId) == after.node) view_.SelectRow(after, false);
    view_.ShowSongCount();
    return true;
}

void CLibraryRemovals::MoveSongToTrash(CLibNode* node) {
    CLibNode* parent = node->parent;
    // Stops the player first when the song is the one playing, before its rows go.
    if (node == view_.PlayingNode()) {
        DoSongAction(kSongListLibrary, kSongActionStop, 0, 0, nullptr);
        view_.ForgetPlaying();
    }
    node->checked = false;
    view_.UnpopulateItem(node);
    if (CLibNode* genre = node->genre) {
        // A genre folder left empty goes and the genre root redraws without it; "<No Genre>" is
        // only redrawn.
        std::erase(genre->children, node);
        node->genre = nullptr;
        if (genre->kind == kLibNodeGenre && genre->children.empty()) {
            DestroyNode(genre);
            view_.RefreshNode(nodes_.GenreRoot());
        } else {
            view_.RefreshNode(genre);
        }
    }
    node->inTrash = true;
    nodes_.Reparent(node, nodes_.Trash());
    // Reparent set the indent from the trash's; songs in the trash sit at indent 0.
    node->indent = 0;
    // parent was captured before Reparent; the old folder, if now empty, goes with its record.
    DeleteEmptyFolder(parent, true);
    view_.RefreshNode(node);
}

CLibNode* CLibraryRemovals::RestoreParent(const TSVT_Song& song) {
    SVTENG_CSongvault* store = partners_.store;
    // No artist and no album: "<Untagged>". An empty artist name alone finds no artist node, so
    // the album is looked up among every album and a new one goes under "<Untagged>"; an empty
    // album name gives the artist itself.
    if (song.artist[0] == '\0' && song.album[0] == '\0') return nodes_.Untagged();
    CLibNode* artist = nodes_.FindOrAddArtist(store, song.artist, true);
    CLibNode* album = nodes_.FindOrAddAlbum(store, song.album, artist, true);
    return album != nullptr ? album : artist != nullptr ? artist : nodes_.Untagged();
}

void CLibraryRemovals::DeleteTrashItem(CLibNode* node, bool remove, bool keepPlace) {
    SVTENG_CSongvault* store = partners_.store;
    if (node == nullptr || store == nullptr || !node->IsSong() || !node->inTrash) return;
    CLibraryEdits::CScope scope(edits_);
    LogFmt(remove ? "CLibraryTab::_DeleteTrashItem - Deleting %s" : "CLibraryTab::_DeleteTrashItem - Restoring %s",
           node->name.c_str());
    if (remove) {
        // The song is already in the store's trash, so this delete removes it for good; the node
        // goes only when the store succeeds.
        if (store->DeleteSong(node->databaseId, false)) DestroyNode(node);
        view_.ShowSongCount();
        return;
    }
    if (!store->UndeleteSong(node->databaseId)) {
        LogFmt("CLibraryTab::_DeleteTrashItem - Song could not be restored, ID = %ld", IdOf(node));
        return;
    }
    node->inTrash = false;
    // The node stays under the trash with inTrash cleared; AddNode moves it to its former folder
    // afterwards.
    if (keepPlace) {
        view_.RedrawRows(node);
        return;
    }
    TSVT_Song record{};
    if (!store->GetSong(node->databaseId, &record, true)) {
        LogFmt("CLibraryTab::_DeleteTrashItem - Song not found in DB with ID = %ld (node = %s)", IdOf(node),
               node->name.c_str());
        return;
    }
    CLibNode* parent = RestoreParent(record);
    CLibNode* genre = nodes_.FindOrAddGenre(store, record.genre, true);
    edits_.MoveSong(node, parent, false);
    // The genre number found no folder, so the song is linked under "<No Genre>".
    if (genre == nullptr) genre = nodes_.NoGenre();
    edits_.RelinkGenre(node, genre);
    view_.RefreshNode(parent);
    view_.RefreshNode(node);
    view_.RefreshNode(nodes_.Trash());
    view_.RefreshNode(genre);
    view_.SelectRow(TLibRow{node, false}, true);
}

void CLibraryRemovals::Delete(CLibNode* node) {
    if (node == nullptr) return;
    if (node->IsSong() && node->inTrash) {
        DeleteTrashItem(node, false, false);
        return;
    }
    // Starts a new undo step so that every atom this throw-away records undoes together.
    if (CUndoMgr* history = partners_.undo) history->NextUndoSet();
    ThrowAway(node, true);
    view_.RefreshNode(nodes_.Trash());
}

void CLibraryRemovals::RestoreAll() {
    // A copy, because each restore moves its song out of the trash's children.
    const std::vector<CLibNode*> songs = nodes_.Trash()->children;
    for (CLibNode* song : songs) DeleteTrashItem(song, false, false);
}

void CLibraryRemovals::EmptyTrash() {
    SVTENG_CSongvault* store = partners_.store;
    if (store == nullptr || !nodes_.TrashHasSongs()) return;
    // The dialog opens with the last choice, which is kept only when the user confirms with OK.
    int choice = emptyTrashChoice_;
    if (view_.AskEmptyTrash(choice) != 1) return;
    emptyTrashChoice_ = choice;
    bool kept = false;
    {
        CLibraryEdits::CScope scope(edits_);
        const std::vector<CLibNode*> songs = nodes_.Trash()->children;
        for (CLibNode* song : songs) {
            if (!song->IsSong()) continue;
            // A file that is gone already cannot go to the desktop's trash;
            // its song leaves the library all the same.
            const bool deleteFile = choice == 0 && FileState(song->text) != EFileState::kGone;
            if (store->DeleteSong(song->databaseId, deleteFile)) {
                DestroyNode(song);
            } else {
                LogFmt("CLibraryTab::_EmptyTrash - Could not delete %s", song->text.c_str());
                // A song the store could not delete keeps its node in the trash and brings up one
                // warning after the loop.
                kept = true;
            }
        }
    }
    if (kept)
        ShowMessageKey(view_.Owner(), "LibTab_CantDelete", MB_OK | MB_ICONWARNING,
                       KeyedText("LibTab_CantDeleteTitle").c_str());
    {
        CLibraryEdits::CScope scope(edits_);
        // The store is written first, then its indices rebuilt, for both the deletes and the trash
        // emptied.
        store->WriteDB();
    }
    store->RebuildIndices();
    view_.ShowSongCount();
    if (choice == 1) {
        if (prefs_ != nullptr) prefs_->CurrentPrefPage = kImportPrefPage;
        view_.OpenPreferences();
    }
    // Undo atoms name songs that no longer exist, so the history cannot stay.
    if (CUndoMgr* history = partners_.undo) history->ClearUndoHistory();
}

void CLibraryRemovals::RemoveMissingSongs() {
    SVTENG_CSongvault* store = partners_.store;
    if (store == nullptr) return;
    int removed = 0;
    int kept = 0;
    {
        CLibraryEdits::CScope scope(edits_);
        // A copy, since TakeOutOfTree destroys nodes and changes the song list.
        const std::vector<CLibNode*> songs = nodes_.Songs();
        for (CLibNode* song : songs) {
            const EFileState state = FileState(song->text);
            // An unreachable file keeps its song but is counted for the message: 3 gone and 2
            // unreachable give {3, 2}.
            if (state == EFileState::kUnreachable) ++kept;
            if (state != EFileState::kGone) continue;
            // Twice: into the store's trash, then out of it (a song in the
            // trash goes at once).
            store->DeleteSong(song->databaseId, false);
            store->DeleteSong(song->databaseId, false);
            TakeOutOfTree(song, true);
            ++removed;
        }
        store->WriteDB();
    }
    store->RebuildIndices();
    view_.ShowSongCount();
    view_.ClearSelection();
    // No message when every file was present.
    if (removed + kept > 0)
        ShowMessageText(view_.Owner(), FormatKeyedText("LibTab_CleanResult", {removed, kept}).c_str(),
                        MB_OK | MB_ICONINFORMATION, KeyedText("LibTab_CleanCaption").c_str());
}

void CLibraryRemovals::DeleteSongByPath(const char* path, bool permanently) {
    SVTENG_CSongvault* store = partners_.store;
    CLibNode* node = path != nullptr ? nodes_.FindSongByPath(path) : nullptr;
    if (node == nullptr || store == nullptr) return;
    if (CUndoMgr* history = partners_.undo) history->NextUndoSet();
    CLibraryEdits::CScope scope(edits_);
    if (permanently) {
        // Two deletes remove the song for good, as in RemoveMissingSongs.
        store->DeleteSong(node->databaseId, false);
        store->DeleteSong(node->databaseId, false);
        TakeOutOfTree(node, true);
        view_.RefreshNode(nodes_.ArtistRoot());
        view_.ShowSongCount();
    } else {
        ThrowAway(node, false);
        view_.RefreshNode(nodes_.Trash());
    }
}

void CLibraryRemovals::AddNode(std::uint32_t kind, std::int32_t id, std::uint32_t parentKind,
                               std::int32_t parentId) {
    SVTENG_CSongvault* store = partners_.store;
    if (store == nullptr || kind != kLibNodeSong) return;
    // The undo history records nothing while this callback applies an undo step.
    CNoNewUndos noUndo(partners_.undo);
    TSVT_Song record{};
    if (!store->GetSong(id, &record, true)) {
        LogFmt("CLibraryTab::AddNode - Song not found in DB with ID = %ld", static_cast<long>(id));
        return;
    }
    CLibNode* node = nodes_.FindNode(kind, id);
    // The former folder, when it is still there; else the song goes where
    // its record places it, as a restore does.
    CLibNode* parent = nodes_.FindNode(parentKind, parentId);
    // "<Untagged>" is found by its kind, whatever id the atom stored.
    if (parentKind == kLibNodeUntagged) parent = nodes_.Untagged();
    // Only an artist, album or "<Untagged>" is taken as the old parent; any other kind falls back
    // to the record's folder.
    if (parent != nullptr && parent->kind != kLibNodeArtist && parent->kind != kLibNodeAlbum &&
        parent->kind != kLibNodeUntagged)
        parent = nullptr;
    if (node == nullptr) {
        // A negative trash marker means the record is in the store's trash; when the store refuses
        // to restore it, nothing is made.
        if (record.trash < 0 && !store->UndeleteSong(id)) return;
        record.trash = 0;
        CLibNode* folder = parent != nullptr ? parent : RestoreParent(record);
        node = nodes_.CreateNode(kLibNodeSong, record.title, folder, id, 0, record.path);
        if (node == nullptr) return;
        CLibNode* genre = nodes_.FindOrAddGenre(store, record.genre, true);
        CLibraryNodes::LinkGenre(node, genre != nullptr ? genre : nodes_.NoGenre());
    } else if (node->inTrash) {
        if (parent == nullptr) {
            DeleteTrashItem(node, false, false);
        } else {
            // Restored in place first, then moved to the saved folder and linked to its genre.
            DeleteTrashItem(node, false, true);
            edits_.MoveSong(node, parent, false);
            CLibNode* genre = nodes_.FindOrAddGenre(store, record.genre, true);
            CLibraryNodes::LinkGenre(node, genre != nullptr ? genre : nodes_.NoGenre());
        }
    }
    view_.RefreshNode(node->parent);
    view_.RefreshNode(node);
    view_.RefreshNode(nodes_.Trash());
    view_.ShowSongCount();
}

void CLibraryRemovals::ThrowAwayNode(std::uint32_t kind, std::int32_t id) {
    CNoNewUndos noUndo(partners_.undo);
    CLibNode* node = nodes_.FindNode(kind, id);
    // A song already in the trash, or a node that is gone, is left as it is.
    if (node == nullptr || node->inTrash) return;
    ThrowAway(node, false);
    view_.RefreshNode(nodes_.Trash());
}
