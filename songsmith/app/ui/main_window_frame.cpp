// What the main window offers the windows below it (IMainFrame): its status
// text, logo and toolbar, and the pages of its tab pane.
#include <QMainWindow>

#include "songsmith/app/ui/bottom_container_window.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/app/ui/main_window.h"
#include "songsmith/drawing/ui/logo_panel.h"

// The text goes straight to the status bar.
void CMainWindow::SetStateText(const char* text) { statusBar_.SetStateText(text); }

// Before the bottom band or its logo exists, the mode is dropped.
void CMainWindow::SetLogoMode(int mode) {
    if (bottom_ != nullptr && bottom_->Logo() != nullptr) bottom_->Logo()->SetMode(mode);
}

// Dropped in the same way until a logo exists.
void CMainWindow::SetLogoLevel(double level) {
    if (bottom_ != nullptr && bottom_->Logo() != nullptr) bottom_->Logo()->SetLevel(level);
}

// The toolbar is forced on with 1, whatever ShowToolbarWindow holds. The bands are then laid out
// again in the changed area.
void CMainWindow::RecreateToolbar() {
    toolbar_.Create(window_, 1);
    if (QWidget* central = window_->centralWidget()) ResizeSubWindows(central->width(), central->height());
}

// This getter and the ones after it return null, or false, while the tab pane does not exist.
CFindTab* CMainWindow::FindPage() const {
    const CFindContainerWindow* pane = TabPane();
    return pane == nullptr ? nullptr : pane->GetFindTab();
}

CLibraryTab* CMainWindow::LibraryPage() const {
    const CFindContainerWindow* pane = TabPane();
    return pane == nullptr ? nullptr : pane->GetLibraryTab();
}

CCDTab* CMainWindow::CdPageByDrive(const char* driveText) const {
    const CFindContainerWindow* pane = TabPane();
    return pane == nullptr ? nullptr : pane->GetCDTabByDrive(driveText);
}

CCDTab* CMainWindow::RippingCdPage() const {
    const CFindContainerWindow* pane = TabPane();
    return pane == nullptr ? nullptr : pane->GetRippingCDTab();
}

bool CMainWindow::LibraryImporting() const {
    const CFindContainerWindow* pane = TabPane();
    return pane != nullptr && pane->IsLibraryImporting();
}
