// The main window's commands. Each menu item, toolbar button and accelerator
// arrives here with its number.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "filekit/log.h"
#include "songsmith/cd/ui/cd_tab.h"
#include "songsmith/app/ui/container_window.h"
#include "songsmith/cd/cd_menu_states.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/library/library_menu_states.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/find/ui/find_tab.h"
#include "songsmith/library/ui/library_tab.h"
#include "songsmith/app/ui/main_window.h"

namespace {

// The Find page's Find button.
constexpr int kFindButtonId = 1005;

// The item of command in menu or its submenus; null when none.
QAction* FindMenuItem(QMenu* menu, int command) {
    // Walks the menu depth first, so a submenu's items are searched before the menu's later items,
    // and the first item found in that order wins. A submenu's own entry is never compared.
    // Separators are skipped because their empty data reads as 0 through toInt, which would
    // otherwise match a command numbered 0.
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (QAction* found = FindMenuItem(sub, command)) return found;
        } else if (!action->isSeparator() && action->data().toInt() == command) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

// Always returns 0. Without a window every command is dropped. The window's own cases come first,
// then CD page commands, Library page commands and drive commands. A handler registered for an id
// that one of those tests accepts never runs.
std::intptr_t CMainWindow::OnCommand(int id) {
    if (window_ == nullptr) return 0;
    switch (id) {
        case cmd::kExit:
            window_->close();
            break;
        case cmd::kShowToolbar:
            // Any nonzero value turns into 0, and 0 turns into 1.
            prefs_.ShowToolbarWindow = prefs_.ShowToolbarWindow == 0 ? 1 : 0;
            // The toolbar is rebuilt with the new flag. The bands are then laid out again, because
            // the area between the toolbar and the status bar has changed.
            toolbar_.Create(window_, prefs_.ShowToolbarWindow);
            if (QWidget* central = window_->centralWidget()) {
                ResizeSubWindows(central->width(), central->height());
            }
            UpdateMinimumSize();
            break;
        case cmd::kFindPage:
        case cmd::kLibraryPage:
            ShowOrHidePage(id);
            break;
        case cmd::kRip:
            RipOnCdPage();
            break;
        case cmd::kStartSearch:
            // The Find page starts (or stops) its search as with its button.
            if (CurrentPageKind() == kTabKindFind) TabPane()->GetFindTab()->OnCommand(cmd::kStartSearch);
            break;
        default:
            // A CD page command goes only to the CD page in front. With another page in front, or
            // with the pane hidden, it is dropped.
            if (IsCdPageCommand(id)) {
                if (CTabPage* page = CurrentCdPage()) page->OnCommand(id);
                break;
            }
            // Library page commands are dropped unless the Library page is in front.
            if (IsLibraryPageCommand(id)) {
                if (CurrentPageKind() == kTabKindLibrary) TabPane()->GetLibraryTab()->OnCommand(id);
                break;
            }
            // A drive command always brings that drive's page forward. kCdPage instead toggles the
            // page of the current CD command.
            if ((id >= cmd::kFirstCdDrive && id <= cmd::kLastCdDrive) || id == cmd::kCdPage) {
                ShowOrHideCdPage(id);
            } else if (const auto handler = commandHandlers_.find(id); handler != commandHandlers_.end()) {
                // Copied first: a handler may replace its own entry.
                const TCommandHandler run = handler->second;
                // An id with no case and no handler does nothing.
                run();
            }
            break;
    }
    return 0;
}

// Searches the top-level menus in menu-bar order and returns the first match.
QAction* CMainWindow::MenuItem(int command) const {
    if (window_ == nullptr) return nullptr;
    for (QAction* top : window_->menuBar()->actions()) {
        if (QMenu* menu = top->menu())
            if (QAction* found = FindMenuItem(menu, command)) return found;
    }
    return nullptr;
}

void CMainWindow::UpdateAllMenuStates() {
    if (window_ == nullptr) return;
    for (QAction* top : window_->menuBar()->actions())
        if (QMenu* menu = top->menu()) UpdateMenuStates(menu);
}

// A key press skips the menus' aboutToShow, so the states are set here first. A command with no
// menu item runs unchecked.
void CMainWindow::RunAccelerator(int command) {
    UpdateAllMenuStates();
    const QAction* item = MenuItem(command);
    if (item != nullptr && !item->isEnabled()) return;
    OnCommand(command);
}

// A second handler for the same id replaces the first.
void CMainWindow::SetCommandHandler(int id, TCommandHandler handler) {
    if (handler) {
        commandHandlers_[id] = std::move(handler);
    } else {
        commandHandlers_.erase(id);
    }
}

// Works as a toggle. The Find command while the Library page is in front selects the Find page;
// pressed again, it hides the pane. The toolbar is refreshed after either.
void CMainWindow::ShowOrHidePage(int command) {
    CFindContainerWindow* pane = TabPane();
    if (pane == nullptr) return;
    // Every command other than kFindPage is taken as the Library page.
    const int kind = command == cmd::kFindPage ? kTabKindFind : kTabKindLibrary;
    if (CurrentPageKind() != kind) {
        ShowTabPane(true);
        pane->SelectPage(kind == kTabKindFind ? static_cast<CTabPage*>(pane->GetFindTab())
                                              : static_cast<CTabPage*>(pane->GetLibraryTab()));
    } else {
        ShowTabPane(false);
    }
    toolbar_.Refresh();
}

// The test keeps this from hiding the pane, which ShowOrHidePage would do if the Library page were
// already in front.
void CMainWindow::ShowLibraryPage() {
    if (CurrentPageKind() != kTabKindLibrary) ShowOrHidePage(cmd::kLibraryPage);
}

void CMainWindow::ShowOrHideCdPage(int command) {
    CFindContainerWindow* pane = TabPane();
    if (pane == nullptr) return;
    // Only kCdPage hides the pane. A drive command selects its page even when a CD page is already
    // in front.
    if (command == cmd::kCdPage && CurrentPageKind() == kTabKindCd) {
        ShowTabPane(false);
    } else {
        // For example, kCdPage with currentCdCommand_ still -1 falls back to kFirstCdDrive, which
        // is index 0.
        const int cdCommand = command != cmd::kCdPage  ? command
                              : currentCdCommand_ >= 0 ? currentCdCommand_
                                                       : cmd::kFirstCdDrive;
        const std::vector<CCDTab*> cdPages = pane->CdPages();
        // For example, kFirstCdDrive + 2 gives index 2. With only two CD pages that index is out
        // of range, so nothing is selected, but the toolbar is still refreshed.
        const auto index = static_cast<std::size_t>(cdCommand - cmd::kFirstCdDrive);
        // Without that drive's page there is nothing to bring forward.
        if (index < cdPages.size()) {
            ShowTabPane(true);
            pane->SelectPage(cdPages[index]);
        }
    }
    toolbar_.Refresh();
}

// The cast relies on the page in front being a CD page whenever its kind is kTabKindCd.
CCDTab* CMainWindow::CurrentCdPage() const {
    if (CurrentPageKind() != kTabKindCd) return nullptr;
    return static_cast<CCDTab*>(TabPane()->GetCurrentPage());
}

// Unlike CurrentCdPage, this does not need the page to be in front. Without a current CD command
// it uses the first drive's page, and it returns null when that drive has no page.
CCDTab* CMainWindow::PageOfCurrentCdCommand() const {
    CFindContainerWindow* pane = TabPane();
    if (pane == nullptr) return nullptr;
    const std::vector<CCDTab*> cdPages = pane->CdPages();
    const int command = currentCdCommand_ >= 0 ? currentCdCommand_ : cmd::kFirstCdDrive;
    const auto index = static_cast<std::size_t>(command - cmd::kFirstCdDrive);
    return index < cdPages.size() ? cdPages[index] : nullptr;
}

// The page is brought forward before the rip starts, so the rip shows. The page receives its own
// Rip control id, kCdRipId, rather than cmd::kRip. A page with no tracks to rip is left alone.
void CMainWindow::RipOnCdPage() {
    CCDTab* page = PageOfCurrentCdCommand();
    if (page == nullptr || !page->HasTracksToRip()) return;
    ShowTabPane(true);
    TabPane()->SelectPage(page);
    toolbar_.Refresh();
    page->OnCommand(kCdRipId);
}
