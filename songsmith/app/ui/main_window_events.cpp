// The main window's events other than commands: the drive poll, a window
// minimised during a burn, what the questions asked once the window shows
// (songsmith/app/startup_questions.h) ask of it, the questions about silent
// and incomplete session tracks (songsmith/session/track_warnings.h), and
// dropped files (songsmith/session/added_files.h).
#include <QApplication>
#include <QMainWindow>
#include <string>
#include <vector>

#include "songsmith/base/app_messages.h"
#include "songsmith/base/app_windows.h"
#include "songsmith/base/burn_status.h"
#include "songsmith/burner/burner.h"
#include "songsmith/app/startup_questions.h"
#include "songsmith/system/placement_rules.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/added_files.h"
#include "songsmith/session/session_list.h"
#include "songsmith/session/track_list.h"
#include "songsmith/prefs/ui/agreement_dialog.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/library/ui/library_tab.h"
#include "songsmith/app/ui/main_window.h"
#include "songsmith/dialogs/ui/wait_cursor.h"

void CMainWindow::OnTimer() {
    // The writer's tray is followed while the writer is free: a rip reads
    // the drive meanwhile.
    CBurner* burner = partners_.burner;
    if (burner == nullptr || burner->Device() == nullptr) return;
    if (const CFindContainerWindow* pane = TabPane(); pane != nullptr && pane->GetRippingCDTab() != nullptr) return;
    burner->PollDriveState();
}

void CMainWindow::OnActivate(bool minimised) {
    if (!minimised || window_ == nullptr || !IsBurnStepState(DriveState())) return;
    // A burn shows its progress in the window; it stays in view.
    if (restoreShowCmd_ == SW_SHOWMAXIMIZED) {
        window_->showMaximized();
    } else {
        window_->showNormal();
    }
}

void CMainWindow::OnShowInitialWindows() {
    initialWindows_ = 1;
    CStartupQuestions(prefs_, platter_, *this).Ask();
    initialWindows_ = 0;
}

void CMainWindow::ShowAgreement() {
    CAgreementDlg agreement(prefs_);
    agreement.DoModal(window_);
}

void CMainWindow::StopWork() {
    initialWindows_ = 0;
    StopWorkAndStore();
}

void CMainWindow::Quit() {
    if (window_ != nullptr) window_->hide();
    QCoreApplication::quit();
}

void CMainWindow::OfferInitialImport() {
    if (CFindContainerWindow* pane = TabPane(); pane != nullptr && pane->GetLibraryTab() != nullptr)
        pane->GetLibraryTab()->OfferInitialImport();
}

void CMainWindow::PostDeferredTrackWarnings() {
    for (const auto& [silent, serial] : trackWarnings_.TakeDeferred())
        PostToAppWindow(EAppWindow::kMainWindow,
                        TAppMessage{silent ? WM_TRACK_SILENT : WM_TRACK_INCOMPLETE,
                                    static_cast<std::uintptr_t>(serial), 0, nullptr});
}

void CMainWindow::RefreshToolbar() { toolbar_.Refresh(); }

bool CMainWindow::HaveRecorder() { return partners_.burner != nullptr && partners_.burner->Device() != nullptr; }

void CMainWindow::OnTrackWarning(bool silent, int serial) {
    // A burn, or the Burn command's dialogs, are not interrupted.
    const bool busy = IsBurnStepState(DriveState()) || burnCommandRunning_;
    trackWarnings_.OnWarning(silent, serial, busy, {partners_.tracks, partners_.session, partners_.undo, window_});
}

void CMainWindow::OnDropFiles(const std::vector<std::string>& paths) {
    if (partners_.session == nullptr || partners_.undo == nullptr) return;
    const CWaitCursor wait;
    AddFilesToSession(*partners_.session, partners_.tracks, *partners_.undo, paths);
}
