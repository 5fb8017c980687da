#pragma once
// CBurnCommand: the main window's Burn command (40021) and what the window
// does with the burn's end and errors. OnBurn runs the burn's way to a start
// (songsmith/burn/burn_start.h: the refusals, the questions, the burn mode,
// the start), showing what only a window shows for it: the will-not-fit and
// Burn dialogs, the wait cursor and the progress dialog, up until the worker
// ends. ReportBurnError and OnBurnFinished run the burn's end
// (songsmith/burn/burn_end.h), showing the success and burn-failed dialogs;
// a failed burn may be tried again from there.
//
// The burn's messages wait while the command runs (its progress dialog
// spins a loop of its own) and are handled once it has returned, so a burn
// tried again starts from the window's own loop, with one progress dialog
// at a time. Everything here runs on the main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "songsmith/base/app_message.h"
#include "songsmith/burn/burn_end.h"
#include "songsmith/burn/burn_partners.h"
#include "songsmith/burn/burn_start.h"
#include "songsmith/dialogs/ui/wait_cursor.h"

class IMainFrame;
class IBurnerHost;
class QWidget;

// The burn's partners (burn_partners.h) and the window's own.
struct TBurnCommandPartners : TBurnPartners {
    IMainFrame& window;
    // The main window's status bar and logo panel, for the progress dialog.
    IBurnerHost& host;
};

class CBurnCommand final : private IBurnStartWindow, private IBurnEndWindow {
public:
    // The help context of the advice about automatic disc notification.
    static constexpr int kAutoInsertHelpContext = CBurnEnd::kAutoInsertHelpContext;

    explicit CBurnCommand(TBurnCommandPartners partners);
    // Takes its handlers off the main window.
    ~CBurnCommand() override;
    CBurnCommand(const CBurnCommand&) = delete;
    CBurnCommand& operator=(const CBurnCommand&) = delete;

    // Hands the Burn command and the burn's messages to the main window.
    void Bind();

    // The Burn command.
    void OnBurn();
    // WM_BURN_FINISHED and WM_BURN_ERROR; held back while OnBurn runs.
    std::intptr_t OnBurnMessage(TAppMessage& message);
    // The burn worker ended: success, and notAborted unless the user
    // stopped it.
    void OnBurnFinished(bool success, bool notAborted);
    // A burn or test failed with an index into the controller's error table.
    void ReportBurnError(int index);

private:
    // A burn message held back while the command ran.
    struct TPending {
        std::uint32_t number;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    class CRunningScope;

    QWidget* OwnerWidget() const;
    // The owner of the burn's message boxes.
    void* Owner() override;
    // What the burn's way to a start asks of the window.
    std::optional<TLeaveOffChoice> ChooseLeaveOff(const TLeaveOffQuestion& question) override;
    bool RunBurnDialog() override;
    void ShowBusy(bool busy) override;
    void StopSearchAndImport() override;
    void WatchBurn() override;
    // What the burn's end asks of the window (burn_results.cpp).
    void UpdateTitle() override;
    void ShowSuccess(bool test, int copies) override;
    EFailedChoice AskAfterFailure(const std::string& text, const std::string& second, bool test, bool usable,
                                  int lastSpeed) override;
    void BurnAgain() override;
    void SaveSession() override;
    // The messages held back, posted again to the window in their order.
    void RepostPending();

    TBurnCommandPartners partners_;
    std::vector<TPending> pending_;
    // The wait cursor while ShowBusy asks for it.
    CBusyCursor busy_;
};
