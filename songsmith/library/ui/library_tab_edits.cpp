// The Library page's side of the tag edits: the tag dialog of a node's kind,
// whose result the library's edits (songsmith/library/library_edits.h)
// apply as one undo step, and what those edits show: the wait cursor and the
// warning about song files whose tags could not be written.
#include <QApplication>
#include <string>

#include "platform/message_box.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/base/tag_fields.h"
#include "songsmith/base/library_links.h"
#include "songsmith/library/folder_file_text.h"
#include "songsmith/library/ui/edit_song_tag_dlg.h"
#include "songsmith/library/ui/library_tab.h"
#include "songsmith/library/ui/library_tag_dlgs.h"
#include "songvault/songvault.h"
#include "utilities/undo_manager.h"

void CLibraryTab::ShowBusy(bool busy) { busy_.Show(busy); }

void CLibraryTab::WarnUnwrittenTags(const std::vector<std::string>& paths) {
    std::string files;
    for (const std::string& path : paths) files += path + "\n";
    ShowMessageText(window_, FormatKeyedText("LibTab_TagNotWritten", {files.c_str()}).c_str(),
                    MB_OK | MB_ICONWARNING, KeyedText("LibTab_TagNotWrittenTitle").c_str());
}

void CLibraryTab::OnEdit(CLibNode* node) {
    SVTENG_CSongvault* store = partners_.store;
    if (node == nullptr || store == nullptr) return;
    CUndoMgr* history = partners_.undo;
    const auto found = [node](bool got, const char* kind) {
        return RecordFound(got, "CLibraryTab::_OnEdit", kind, node);
    };
    switch (node->kind) {
        case kLibNodeArtist: {
            TSVT_Artist record{};
            if (!found(store->GetArtist(node->databaseId, &record), "Artist")) return;
            if (history != nullptr) history->NextUndoSet();
            // The name as the songs' files hold it, whole.
            CEditArtistDlg dialog(record, FolderFileText(*node, EFolderText::kArtist, FieldText(record.name)));
            if (dialog.DoModal(window_) == 1 && dialog.Name())
                edits_.ChangeArtistTag(node, dialog.Name()->c_str(), true, true);
            break;
        }
        case kLibNodeAlbum: {
            TSVT_Album record{};
            if (!found(store->GetAlbum(node->databaseId, &record), "Album")) return;
            if (history != nullptr) history->NextUndoSet();
            CEditAlbumDlg dialog(record, FolderFileText(*node, EFolderText::kArtist, FieldText(record.artist)),
                                 FolderFileText(*node, EFolderText::kAlbum, FieldText(record.name)));
            if (dialog.DoModal(window_) != 1) break;
            // What the user left as the dialog showed it stays as each song
            // has it; what the user changed the files take whole.
            const TAlbumChange& change = dialog.Changes();
            edits_.ChangeAlbumTag(node, change.artist ? change.artist->c_str() : nullptr,
                                  change.name ? change.name->c_str() : nullptr, change.year, change.genre, true,
                                  true, change.ownGenre.c_str());
            break;
        }
        case kLibNodeGenre: {
            TSVT_Genre record{};
            if (!found(store->GetGenre(node->databaseId, &record), "Genre")) return;
            if (history != nullptr) history->NextUndoSet();
            CEditGenreDlg dialog(record);
            if (dialog.DoModal(window_) == 1) edits_.ChangeGenreTag(node, record.genre, true, dialog.OwnText().c_str());
            break;
        }
        case kLibNodeSong: {
            TSVT_Song record{};
            if (!found(store->GetSong(node->databaseId, &record), "Song")) return;
            if (history != nullptr) history->NextUndoSet();
            CEditSongTagDlg dialog(record);
            if (dialog.DoModal(window_) == 1) edits_.EditSong(node, dialog.Changes());
            break;
        }
        default: break;
    }
}

void CLibraryTab::EditTagByPath(const char* path) {
    if (CLibNode* node = path != nullptr ? nodes_.FindSongByPath(path) : nullptr) OnEdit(node);
}
