// The Burn command in the main window: the burn's messages held back while
// it runs, and what only the window does for the burn's way to a start
// (songsmith/burn/burn_start.h): the will-not-fit and Burn dialogs, the wait
// cursor, stopping the Find page's search and the Library page's import, and
// the progress dialog it keeps up while the burn runs.
#include "songsmith/burn/ui/burn_command.h"

#include <utility>

#include "songsmith/base/app_messages.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/base/ui/main_frame.h"
#include "songsmith/burn/ui/burn_dialog.h"
#include "songsmith/burn/ui/burn_progress_dialog.h"
#include "songsmith/burn/ui/will_not_fit_dialog.h"
#include "songsmith/find/ui/find_tab.h"
#include "songsmith/library/ui/library_tab.h"
#include "songsmith/session/session_list.h"

// Raises the window's burn-command flag for the command's life and puts the
// flag back on every way out; the outermost command then lets the burn's
// held-back messages through.
class CBurnCommand::CRunningScope {
public:
    explicit CRunningScope(CBurnCommand& command)
        : command_(command), wasRunning_(command.partners_.window.BurnCommandRunning()) {
        command_.partners_.window.SetBurnCommandRunning(true);
    }
    ~CRunningScope() {
        command_.partners_.window.SetBurnCommandRunning(wasRunning_);
        if (!wasRunning_) command_.RepostPending();
    }
    CRunningScope(const CRunningScope&) = delete;
    CRunningScope& operator=(const CRunningScope&) = delete;

private:
    CBurnCommand& command_;
    bool wasRunning_;
};

CBurnCommand::CBurnCommand(TBurnCommandPartners partners) : partners_(std::move(partners)) {}

CBurnCommand::~CBurnCommand() {
    partners_.window.SetCommandHandler(cmd::kBurn, nullptr);
    partners_.window.SetBurnMessageHandler(nullptr);
}

void CBurnCommand::Bind() {
    partners_.window.SetCommandHandler(cmd::kBurn, [this] { OnBurn(); });
    partners_.window.SetBurnMessageHandler([this](TAppMessage& message) { return OnBurnMessage(message); });
}

QWidget* CBurnCommand::OwnerWidget() const { return partners_.window.Window(); }

void CBurnCommand::OnBurn() {
    CRunningScope running(*this);
    CBurnStart(partners_, *this).Run();
}

void* CBurnCommand::Owner() { return OwnerWidget(); }

std::optional<TLeaveOffChoice> CBurnCommand::ChooseLeaveOff(const TLeaveOffQuestion& question) {
    CWillNotFitDlg dialog(partners_.prefs, partners_.burner, partners_.tracks);
    return dialog.Ask(OwnerWidget(), question);
}

bool CBurnCommand::RunBurnDialog() {
    TBurnDialogContext context{partners_.prefs, partners_.burner, partners_.tracks};
    context.zentEngine = partners_.ZentEngine();
    context.conversionOutdated = [this] {
        if (partners_.session != nullptr) partners_.session->SetChangedSinceConversion(true);
    };
    CBurnDialog dialog(context);
    return dialog.DoModal(OwnerWidget()) != 0;
}

void CBurnCommand::ShowBusy(bool busy) { busy_.Show(busy); }

void CBurnCommand::StopSearchAndImport() {
    if (CFindTab* find = partners_.window.FindPage(); find != nullptr && find->IsSearching()) find->KillSearchThread();
    if (CLibraryTab* library = partners_.window.LibraryPage(); library != nullptr && library->IsImporting())
        library->KillImportThread();
}

void CBurnCommand::WatchBurn() {
    TBurnProgressContext context{partners_.prefs, partners_.burner, partners_.tracks, partners_.host};
    context.zentEngine = partners_.ZentEngine();
    context.mainWindow = OwnerWidget();
    context.refreshTitle = [this] { partners_.window.UpdateTitle(); };
    CBurnProgressDlg dialog(context);
    dialog.DoModal(OwnerWidget());
}

std::intptr_t CBurnCommand::OnBurnMessage(TAppMessage& message) {
    if (partners_.window.BurnCommandRunning()) {
        pending_.push_back(TPending{message.number, message.wParam, message.lParam});
        return 0;
    }
    if (message.number == WM_BURN_FINISHED)
        OnBurnFinished(message.wParam != 0, message.lParam != 0);
    else if (message.number == WM_BURN_ERROR)
        ReportBurnError(static_cast<int>(message.wParam));
    return 0;
}

void CBurnCommand::RepostPending() {
    std::vector<TPending> pending;
    pending.swap(pending_);
    for (const TPending& message : pending)
        PostAppMessage(partners_.window.ReceiverId(),
                       TAppMessage{message.number, message.wParam, message.lParam, nullptr});
}
