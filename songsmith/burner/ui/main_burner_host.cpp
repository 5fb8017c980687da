/*
 * Passes the burn controller's host calls on to the main window. The state text and logo go
 * straight through. The totals are refreshed by a message posted to the session list, and the
 * title is updated here. The writer's CD page is kept in an atomic so that ripping can be checked
 * from any thread.
 */
#include "songsmith/burner/ui/main_burner_host.h"

#include "songsmith/base/app_messages.h"
#include "songsmith/base/app_windows.h"
#include "songsmith/base/ui/main_frame.h"
#include "songsmith/cd/ui/cd_tab.h"

void CMainBurnerHost::SetStateText(const std::string& text) { window_.SetStateText(text.c_str()); }

void CMainBurnerHost::SetLogoMode(int mode) { window_.SetLogoMode(mode); }

void CMainBurnerHost::SetLogoLevel(double level) { window_.SetLogoLevel(level); }

void CMainBurnerHost::RefreshTotalsAndTitle() {
    // The session list reckons its totals on its own thread: the message
    // that asks it to is the loader's.
    PostToAppWindow(EAppWindow::kSessionList, TAppMessage{WM_TRACKS_LOADED, 0, 0, nullptr});
    window_.UpdateTitle();
}

void CMainBurnerHost::FindWriterPage(const std::string& driveText) {
    // Stores null when no CD page shows that drive, and WriterPageRipping then answers false.
    writerPage_.store(window_.CdPageByDrive(driveText.c_str()));
}

bool CMainBurnerHost::WriterPageRipping() {
    const CCDTab* page = writerPage_.load();
    return page != nullptr && page->IsRipping();
}

bool CMainBurnerHost::AnyPageRipping() {
    return window_.RippingCdPage() != nullptr;
}

TReceiverId CMainBurnerHost::WindowReceiver() { return window_.ReceiverId(); }
