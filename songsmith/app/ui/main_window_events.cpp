// The main window's events other than commands: the drive poll, a window
// minimised during a burn, what the questions asked once the window shows
// (songsmith/app/startup_questions.h) ask of it, the warnings about silent
// and incomplete session tracks, and dropped files.
#include <QApplication>
#include <QMainWindow>
#include <string>
#include <utility>
#include <vector>

#include "songsmith/base/app_messages.h"
#include "songsmith/base/app_windows.h"
#include "songsmith/base/burn_status.h"
#include "songsmith/burner/burner.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/base/file_types.h"
#include "songsmith/app/startup_questions.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/system/placement_rules.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/session_list.h"
#include "songsmith/session/track_list.h"
#include "songsmith/base/ui_services.h"
#include "songsmith/dialogs/ui/agreement_dialog.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/library/ui/library_tab.h"
#include "songsmith/app/ui/main_window.h"
#include "songsmith/dialogs/ui/wait_cursor.h"
#include "utilities/undo_manager.h"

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
    for (const auto& [silent, serial] : std::exchange(deferredTrackWarnings_, {}))
        PostToAppWindow(EAppWindow::kMainWindow,
                        TAppMessage{silent ? WM_TRACK_SILENT : WM_TRACK_INCOMPLETE,
                                    static_cast<std::uintptr_t>(serial), 0, nullptr});
}

void CMainWindow::RefreshToolbar() { toolbar_.Refresh(); }

bool CMainWindow::HaveRecorder() { return partners_.burner != nullptr && partners_.burner->Device() != nullptr; }

void CMainWindow::OnTrackWarning(bool silent, int serial) {
    // At the first start the agreement is answered first: a question about
    // a song waits for it.
    if (prefs_.bAgreedToLicense == 0) {
        deferredTrackWarnings_.emplace_back(silent, serial);
        return;
    }
    // A burn, or the Burn command's dialogs, are not interrupted.
    if (IsBurnStepState(DriveState()) || burnCommandRunning_) return;
    if (!silent && prefs_.bWarnAboutIncompleteSongs == 0) return;
    CTrackList* tracks = partners_.tracks;
    CSessionList* session = partners_.session;
    if (tracks == nullptr || session == nullptr || partners_.undo == nullptr) return;
    int position = 0;
    std::string name;
    // The list's lock only around the look-up: never across a question.
    tracks->Lock();
    const int index = tracks->FindBySerial(serial);
    if (CCDTrack* track = tracks->GetAt(index)) {
        position = index + 1;
        const TONECORE_CMusicInfo info = track->GetMusicInfo();
        name = info.displayText[0] != '\0' ? info.displayText : info.title;
        if (silent) {
            // A silent sound is of no use to play or burn.
            track->CloseSound();
            track->SetSilenceWarned(true);
        } else {
            track->SetIncompleteWarned(true);
        }
    }
    tracks->Unlock();
    if (position == 0) return;

    const char* titleKey = silent ? "SesErr_EmptyTitle" : "SesErr_IncompleteTitle";
    const char* textKey = silent ? "SesErr_Empty" : "SesErr_Incomplete";
    const std::string text = FormatKeyedText(textKey, {position, name.c_str()});
    const std::string caption = KeyedText(titleKey);
    std::uint32_t flags = MB_YESNO | MB_ICONWARNING;
    if (!silent) flags |= kMessageBoxDontAskAgain;
    const TMessageAnswer answer =
        GetUiServices().ShowMessage(window_, MakeMessageRequest(textKey, text.c_str(), flags, caption.c_str()));
    if (answer.id == IDYES) {
        partners_.undo->NextUndoSet();
        session->AddShowFocusedTrackAtom();
        session->RemoveTrack(serial, true);
        session->AddClearSelectionAtom();
    }
    if (!silent) prefs_.bWarnAboutIncompleteSongs = answer.dontAskAgain ? 0 : 1;
    tracks->SetDirty(true);
}

void CMainWindow::OnDropFiles(const std::vector<std::string>& paths) {
    CSessionList* session = partners_.session;
    if (session == nullptr || partners_.undo == nullptr) return;
    partners_.undo->NextUndoSet();
    const CWaitCursor wait;
    bool added = false;
    std::vector<std::string> songs;
    for (const std::string& path : paths) {
        if (IsPlaylistFile(path.c_str())) {
            added = session->AddSongFile(path.c_str(), true) || added;
        } else {
            songs.push_back(path);
        }
    }
    if (!songs.empty()) added = session->AddSongsWithProgress(songs, true, false) != 0 || added;
    if (!added) return;
    if (partners_.tracks != nullptr) partners_.tracks->SetDirty(true);
    session->SetChangedSinceConversion(true);
}
