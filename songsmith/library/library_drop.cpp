// The Library tree's drag and drop: the rule table of library_drop.h over
// the library's edits and removals.
#include "songsmith/library/library_drop.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "filekit/log.h"
#include "songsmith/base/genre_table.h"
#include "songsmith/base/library_links.h"
#include "songsmith/library/library_edits.h"
#include "songsmith/library/library_nodes.h"
#include "songsmith/library/library_removals.h"
#include "songvault/songvault.h"
#include "utilities/undo_manager.h"

namespace {

// The genre node's text holds its number in decimal; text that is not a number gives 0.
int GenreNumber(const CLibNode* genre) { return std::atoi(genre->text.c_str()); }

}  // namespace

// Without a store nothing is checked and the drop goes ahead. Only songs and albums are looked up;
// other kinds pass.
bool CLibraryDrop::SourceStored(const CLibNode* source) const {
    SVTENG_CSongvault* store = partners_.store;
    if (store == nullptr) return true;
    if (source->kind == kLibNodeSong) {
        TSVT_Song record{};
        if (!store->GetSong(source->databaseId, &record)) {
            LogFmt("CLibraryTab::WM_LBUTTONUP - Song record not found: %s", source->name.c_str());
            return false;
        }
    }
    if (source->kind == kLibNodeAlbum) {
        TSVT_Album record{};
        if (!store->GetAlbum(source->databaseId, &record)) {
            LogFmt("CLibraryTab::WM_LBUTTONUP - Album record not found: %s", source->name.c_str());
            return false;
        }
    }
    return true;
}

void CLibraryDrop::Drop(CLibNode* source, TLibRow target) {
    CLibNode* onto = target.node;
    // onto==source stops a node dropped on itself. A song row resolves to its genre or parent,
    // which may be null.
    if (source == nullptr || onto == nullptr) return;
    // A song row stands for the folder it sits in.
    if (onto->IsSong()) onto = target.genreRow ? onto->genre : onto->parent;
    if (onto == nullptr || onto == source) return;
    if (!SourceStored(source)) return;
    // The undo step starts only once the drop is known to go ahead, so every change below falls in
    // it.
    if (CUndoMgr* undo = partners_.undo) undo->NextUndoSet();
    LogFmt("CLibraryTab::WM_LBUTTONUP - Dropping on %s", onto->name.c_str());
    const std::uint32_t to = onto->kind;
    // A song dropped on a genre (or the trash, for a genre's songs) takes
    // that genre.
    const auto retagGenre = [this](CLibNode* song, int number) {
        TSongTagChange change;
        change.genre = number;
        edits_.ChangeSongTag(song, change, true, true);
    };
    switch (source->kind) {
        case kLibNodeArtist:
            if (to == kLibNodeTrash) removals_.ThrowAway(source, true);
            if (to == kLibNodeArtist) edits_.ChangeArtistTag(source, onto->name.c_str(), true);
            break;
        case kLibNodeAlbum:
            if (to == kLibNodeTrash) removals_.ThrowAway(source, true);
            if (to == kLibNodeArtist) edits_.ChangeAlbumTag(source, onto->name.c_str(), nullptr, -1, -1, true);
            if (to == kLibNodeAlbum && onto->parent != nullptr)
                edits_.ChangeAlbumTag(source, onto->parent->name.c_str(), onto->name.c_str(), -1, -1, true);
            break;
        case kLibNodeGenre:
            if (to == kLibNodeTrash) {
                // The copy is needed because retagging each song to kNoGenre relinks it away,
                // erasing it from source->children during the loop.
                const std::vector<CLibNode*> songs = source->children;
                for (CLibNode* song : songs) retagGenre(song, kNoGenre);
                view_.RefreshNode(nodes_.Trash());
            }
            // The target genre's number is read from its node text.
            if (to == kLibNodeGenre) edits_.ChangeGenreTag(source, GenreNumber(onto), true);
            break;
        case kLibNodeSong:
            if (to == kLibNodeTrash) removals_.ThrowAway(source, true);
            if (to == kLibNodeUntagged) edits_.DeleteTag(source, true);
            if (to == kLibNodeArtist) {
                // A move to another artist keeps the album; a second step
                // takes the song up from it to the artist itself.
                edits_.ChangeSongParents(source, onto->name.c_str(), "", true, true, true);
                // Example: a song in artist A's album X dropped on artist B. The first call finds
                // album X under B and moves the song into it. The song's parent is then X, not B,
                // so the second call, now with B as its current artist and no album, moves it up
                // to B itself.
                if (source->parent != onto) edits_.ChangeSongParents(source, onto->name.c_str(), "", true, true, true);
            }
            // An album with no parent gives no artist name, so the drop changes nothing.
            if (to == kLibNodeAlbum && onto->parent != nullptr)
                edits_.ChangeSongParents(source, onto->parent->name.c_str(), onto->name.c_str(), true, true, true);
            if (to == kLibNodeGenre) retagGenre(source, GenreNumber(onto));
            break;
        default:
            break;
    }
}
