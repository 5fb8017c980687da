// The Library page's side of the removals (songsmith/library/library_removals.h):
// the commands and the undo history's callbacks bound to them, and what the
// removals ask of the page: the rows it selects, the nodes it lets go of,
// the Empty Trash dialog and the Preferences dialog.
#include <QTreeWidget>
#include <string>
#include <vector>

#include "songsmith/base/app_messages.h"
#include "songsmith/base/app_windows.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/base/ui/app_message_router.h"
#include "songsmith/library/library_atoms.h"
#include "songsmith/base/library_links.h"
#include "songsmith/library/ui/library_maintenance_dlgs.h"
#include "songsmith/library/ui/library_tab.h"

// Each hook captures this, so it must not be called once the page is gone. askEmptyTrash and
// openPreferences are bound only when empty, so handlers set before this call are kept.
void CLibraryTab::BindEdits() {
    hooks.emptyTrash = [this] {
        removals_.EmptyTrash();
        // The trash's rows are refreshed after emptying, so rows of nodes that were removed from
        // it are dropped.
        RefreshNode(nodes_.Trash());
    };
    hooks.editTag = [this](CLibNode* node) { OnEdit(node); };
    hooks.deleteNode = [this](CLibNode* node) { removals_.Delete(node); };
    hooks.undeleteAll = [this] { removals_.RestoreAll(); };
    hooks.cleanLibrary = [this] { removals_.RemoveMissingSongs(); };
    hooks.editTagByPath = [this](const char* path) { EditTagByPath(path); };
    hooks.deleteSongByPath = [this](const char* path, bool permanently) {
        removals_.DeleteSongByPath(path, permanently);
    };
    if (!askEmptyTrash) {
        askEmptyTrash = [this](int& choice) {
            CEmptyTrashDlg dialog(choice);
            return dialog.DoModal(window_);
        };
    }
    if (!openPreferences) {
        // The main window runs the Preferences command.
        openPreferences = [] {
            // The command travels as a WM_COMMAND message through the app's router to the main
            // window, which the page itself does not hold.
            CAppMessageRouter::Instance().Send(AppWindowReceiver(EAppWindow::kMainWindow),
                                               TAppMessage{WM_COMMAND, cmd::kPreferences, 0, nullptr});
        };
    }
}

void CLibraryTab::DestroyNode(CLibNode* node) { removals_.DestroyNode(node); }

void CLibraryTab::DeleteEmptyFolder(CLibNode* folder, bool remove) { removals_.DeleteEmptyFolder(folder, remove); }

void* CLibraryTab::Owner() { return window_; }

// Clears the page's three holds on the node (clicked row, playing song, check marks), so none of
// them is left pointing at a node that is going away.
void CLibraryTab::ForgetNode(const CLibNode* node) {
    if (clicked_.node == node) clicked_ = {};
    if (playing_ == node) playing_ = nullptr;
    checks_.Forget(node);
}

// The clicked row is set first. EnsureRow then makes the rows of the folders above it, and if no
// row can be made the tree's current item is left alone.
void CLibraryTab::SelectRow(TLibRow row, bool scroll) {
    SetClickedRow(row);
    QTreeWidgetItem* item = EnsureRow(clicked_);
    if (item == nullptr) return;
    populating_ = true;
    tree_->setCurrentItem(item);
    populating_ = false;
    if (scroll) tree_->scrollToItem(item);
}

// The clicked row is cleared even when there is no tree control.
void CLibraryTab::ClearSelection() {
    SetClickedRow({});
    if (tree_ == nullptr) return;
    populating_ = true;
    tree_->setCurrentItem(nullptr);
    populating_ = false;
}

// With no dialog bound this returns 0.
int CLibraryTab::AskEmptyTrash(int& choice) { return askEmptyTrash ? askEmptyTrash(choice) : 0; }

void CLibraryTab::OpenPreferences() {
    if (openPreferences) openPreferences();
}
