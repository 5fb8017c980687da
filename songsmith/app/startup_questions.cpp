// The questions asked once the main window shows, and the preferences their
// answers set.
#include "songsmith/app/startup_questions.h"

#include <string>

#include "platform/registry_store.h"
#include "platter/platter.h"
#include "platter/types.h"
#include "songsmith/base/home_page.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/base/ui_services.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/system/conflicting_software.h"
#include "songsmith/system/no_recorder_report.h"

namespace {

// The site's pages a Yes to the missing-drive questions opens.
constexpr const char* kDriveHelpPage = "drivehelp.htm";
constexpr const char* kZentDownloadPage = "zentdownload.htm";

// A Yes/No question with the "do not ask again" box, its text the key's
// text with extra below it (when any).
TMessageAnswer AskWithDontAskBox(void* owner, const char* titleKey, const char* textKey,
                                 const std::string& extra = {}) {
    std::string text = KeyedText(textKey);
    if (!extra.empty()) text += "\n\n" + extra;
    const std::string caption = KeyedText(titleKey);
    const TMessageRequest request = MakeMessageRequest(
        textKey, text.c_str(), MB_YESNO | MB_ICONQUESTION | kMessageBoxDontAskAgain, caption.c_str());
    return GetUiServices().ShowMessage(owner, request);
}

}  // namespace

bool CStartupQuestions::Ask() {
    CheckConflictingCDSoftware();
    if (!AskAgreement()) return false;
    // At the first start the Library page asks about searching for songs
    // only now, once the user has accepted the agreement.
    view_.OfferInitialImport();
    view_.PostDeferredTrackWarnings();
    view_.RefreshToolbar();
    if (prefs_.bWarnAboutNoASPI != 0 && (platter_.ready.load() == 0 || platter_.GetDevices() == 0)) {
        AskAboutMissingDrives();
        return true;
    }
    AskAboutMissingRecorder();
    return true;
}

bool CStartupQuestions::AskAgreement() {
    if (prefs_.bAgreedToLicense != 0) return true;
    view_.ShowAgreement();
    if (prefs_.bAgreedToLicense != 0) {
        // Stored at once: a run that ends in a crash does not ask again.
        prefs_.SaveNow(HKEY_CURRENT_USER);
        return true;
    }
    // Refused: the program ends as a close does, without its questions.
    view_.StopWork();
    prefs_.bLogFailed = 0;
    view_.Quit();
    return false;
}

void CStartupQuestions::AskAboutMissingDrives() {
    const bool zent = platter_.burningEngine.load() == kEngineZent;
    const char* titleKey = nullptr;
    const char* textKey = nullptr;
    const char* page = kDriveHelpPage;
    if (platter_.ready.load() == 0) {
        titleKey = zent ? "BE_ASPINotFoundZent_HelpTitle" : "BE_ASPINotFound_HelpTitle";
        textKey = zent ? "BE_ASPIZentNotFound_Help" : "BE_ASPINotFound_Help";
        if (zent) page = kZentDownloadPage;
    } else {
        titleKey = "BE_ASPIFoundButNoCDDevices_Title";
        textKey = "BE_ASPIFoundButNoCDDevices";
    }
    // The drive library's last error names the drive nodes the user may
    // not open.
    char reason[1024] = "";
    platter_.GetLastError(reason, sizeof reason);
    const TMessageAnswer answer = AskWithDontAskBox(view_.Owner(), titleKey, textKey, reason);
    if (answer.id == IDYES) GetUiServices().OpenUrl(HomePageAddress(page, "src=nodrive").c_str());
    prefs_.bWarnAboutNoASPI = answer.dontAskAgain ? 0 : 1;
    prefs_.SaveNow(HKEY_CURRENT_USER);
}

void CStartupQuestions::AskAboutMissingRecorder() {
    if (prefs_.bWarnAboutNoRecorder == 0) return;
    if (view_.HaveRecorder()) return;
    const TMessageAnswer answer =
        AskWithDontAskBox(view_.Owner(), "BE_RecorderNotFound_HelpTitle", "BE_RecorderNotFound_Help");
    prefs_.bWarnAboutNoRecorder = answer.dontAskAgain ? 0 : 1;
    prefs_.SaveNow(HKEY_CURRENT_USER);
    if (answer.id == IDYES) ReportNoRecorder(platter_);
}
