// What the main window shows when a burn ends (songsmith/burn/burn_end.h):
// the success dialog and the burn-failed dialog, and the commands a failure
// runs again (Burn, and Save before a restart).
#include <string>

#include "songsmith/base/command_ids.h"
#include "songsmith/base/ui/main_frame.h"
#include "songsmith/burn/ui/burn_command.h"
#include "songsmith/burn/ui/burn_failed_dialog.h"
#include "songsmith/burn/ui/burn_success_dialog.h"
#include "songsmith/burner/burner.h"

void CBurnCommand::OnBurnFinished(bool success, bool notAborted) {
    CBurnEnd(partners_, *this).OnBurnFinished(success, notAborted);
}

void CBurnCommand::ReportBurnError(int index) { CBurnEnd(partners_, *this).ReportBurnError(index); }

void CBurnCommand::UpdateTitle() { partners_.window.UpdateTitle(); }

void CBurnCommand::ShowSuccess(bool test, int copies) {
    CBurnSuccessDlg dialog(test, copies, partners_.window.ReceiverId(), partners_.burner.Timing().successAnimationMs);
    dialog.DoModal(OwnerWidget());
}

IBurnEndWindow::EFailedChoice CBurnCommand::AskAfterFailure(const std::string& text, const std::string& second,
                                                            bool test, bool usable, int lastSpeed) {
    CBurnFailedDlg dialog(text, second, test, usable, lastSpeed);
    const int answer = dialog.DoModal(OwnerWidget());
    if (answer == CBurnFailedDlg::kRetrySame) return EFailedChoice::kRetrySame;
    if (answer == CBurnFailedDlg::kRetrySlower) return EFailedChoice::kRetrySlower;
    return EFailedChoice::kStop;
}

void CBurnCommand::BurnAgain() { partners_.window.OnCommand(cmd::kBurn); }

void CBurnCommand::SaveSession() { partners_.window.OnCommand(cmd::kSave); }
