#include "songsmith/library/library_edit_command.h"

#include "songsmith/base/tag_fields.h"
#include "songsmith/library/folder_file_text.h"
#include "songsmith/library/library_nodes.h"
#include "songvault/songvault.h"
#include "utilities/undo_manager.h"

namespace {

constexpr const char* kOperation = "CLibraryTab::_OnEdit";

// The step starts before the dialog opens: what OK applies is its own undo
// step, apart from whatever came before.
void StartStep(CUndoMgr* history) {
    if (history != nullptr) history->NextUndoSet();
}

void EditArtist(CLibNode* node, SVTENG_CSongvault& store, CUndoMgr* history, CLibraryEdits& edits,
                ILibraryTagDialogs& dialogs) {
    TSVT_Artist record{};
    if (!RecordFound(store.GetArtist(node->databaseId, &record), kOperation, "Artist", node)) return;
    StartStep(history);
    // The name as the songs' files hold it, whole.
    std::optional<std::string> name;
    if (dialogs.EditArtist(record, FolderFileText(*node, EFolderText::kArtist, FieldText(record.name)), name) &&
        name)
        edits.ChangeArtistTag(node, name->c_str(), true, true);
}

void EditAlbum(CLibNode* node, SVTENG_CSongvault& store, CUndoMgr* history, CLibraryEdits& edits,
               ILibraryTagDialogs& dialogs) {
    TSVT_Album record{};
    if (!RecordFound(store.GetAlbum(node->databaseId, &record), kOperation, "Album", node)) return;
    StartStep(history);
    TAlbumChange change;
    if (!dialogs.EditAlbum(record, FolderFileText(*node, EFolderText::kArtist, FieldText(record.artist)),
                           FolderFileText(*node, EFolderText::kAlbum, FieldText(record.name)), change))
        return;
    // What the user left as the dialog showed it stays as each song has it;
    // what the user changed the files take whole.
    edits.ChangeAlbumTag(node, change.artist ? change.artist->c_str() : nullptr,
                         change.name ? change.name->c_str() : nullptr, change.year, change.genre, true, true,
                         change.ownGenre.c_str());
}

void EditGenre(CLibNode* node, SVTENG_CSongvault& store, CUndoMgr* history, CLibraryEdits& edits,
               ILibraryTagDialogs& dialogs) {
    TSVT_Genre record{};
    if (!RecordFound(store.GetGenre(node->databaseId, &record), kOperation, "Genre", node)) return;
    StartStep(history);
    std::string ownText;
    // The dialog's OK wrote the number chosen into the record.
    if (dialogs.EditGenre(record, ownText)) edits.ChangeGenreTag(node, record.genre, true, ownText.c_str());
}

void EditSong(CLibNode* node, SVTENG_CSongvault& store, CUndoMgr* history, CLibraryEdits& edits,
              ILibraryTagDialogs& dialogs) {
    TSVT_Song record{};
    if (!RecordFound(store.GetSong(node->databaseId, &record), kOperation, "Song", node)) return;
    StartStep(history);
    TSongTagChange change;
    if (dialogs.EditSong(record, change)) edits.EditSong(node, change);
}

}  // namespace

void EditLibraryNode(CLibNode* node, SVTENG_CSongvault* store, CUndoMgr* history, CLibraryEdits& edits,
                     ILibraryTagDialogs& dialogs) {
    if (node == nullptr || store == nullptr) return;
    switch (node->kind) {
        case kLibNodeArtist: EditArtist(node, *store, history, edits, dialogs); break;
        case kLibNodeAlbum: EditAlbum(node, *store, history, edits, dialogs); break;
        case kLibNodeGenre: EditGenre(node, *store, history, edits, dialogs); break;
        case kLibNodeSong: EditSong(node, *store, history, edits, dialogs); break;
        default: break;
    }
}
