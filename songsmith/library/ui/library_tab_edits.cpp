// The Library page's side of the tag edits: the tag dialogs the Edit command
// (songsmith/library/library_edit_command.h) asks for, and what the edits
// show: the wait cursor and the warning about song files whose tags could
// not be written.
#include <QApplication>
#include <optional>
#include <string>

#include "platform/message_box.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/base/library_links.h"
#include "songsmith/library/library_edit_command.h"
#include "songsmith/library/ui/edit_song_tag_dlg.h"
#include "songsmith/library/ui/library_tab.h"
#include "songsmith/library/ui/library_tag_dlgs.h"
#include "songvault/songvault.h"

void CLibraryTab::ShowBusy(bool busy) { busy_.Show(busy); }

void CLibraryTab::WarnUnwrittenTags(const std::vector<std::string>& paths) {
    std::string files;
    for (const std::string& path : paths) files += path + "\n";
    ShowMessageText(window_, FormatKeyedText("LibTab_TagNotWritten", {files.c_str()}).c_str(),
                    MB_OK | MB_ICONWARNING, KeyedText("LibTab_TagNotWrittenTitle").c_str());
}

namespace {

// The tag dialogs the Edit command asks for, over the page's window.
class CPageTagDialogs : public ILibraryTagDialogs {
public:
    explicit CPageTagDialogs(QWidget* owner) : owner_(owner) {}

    bool EditArtist(TSVT_Artist& record, const std::string& shown, std::optional<std::string>& name) override {
        CEditArtistDlg dialog(record, shown);
        if (dialog.DoModal(owner_) != 1) return false;
        name = dialog.Name();
        return true;
    }
    bool EditAlbum(TSVT_Album& record, const std::string& shownArtist, const std::string& shownName,
                   TAlbumChange& change) override {
        CEditAlbumDlg dialog(record, shownArtist, shownName);
        if (dialog.DoModal(owner_) != 1) return false;
        change = dialog.Changes();
        return true;
    }
    bool EditGenre(TSVT_Genre& record, std::string& ownText) override {
        CEditGenreDlg dialog(record);
        if (dialog.DoModal(owner_) != 1) return false;
        ownText = dialog.OwnText();
        return true;
    }
    bool EditSong(TSVT_Song& record, TSongTagChange& change) override {
        CEditSongTagDlg dialog(record);
        if (dialog.DoModal(owner_) != 1) return false;
        change = dialog.Changes();
        return true;
    }

private:
    QWidget* owner_;
};

}  // namespace

void CLibraryTab::OnEdit(CLibNode* node) {
    CPageTagDialogs dialogs(window_);
    EditLibraryNode(node, partners_.store, partners_.undo, edits_, dialogs);
}

void CLibraryTab::EditTagByPath(const char* path) {
    if (CLibNode* node = path != nullptr ? nodes_.FindSongByPath(path) : nullptr) OnEdit(node);
}
