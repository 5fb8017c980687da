// What the program does when a burn ends: the sound and the success
// dialog, and the report of a failure with its retries and its advice.
#include "songsmith/burn/burn_end.h"

#include <cstdint>
#include <string>
#include <vector>

#include "filekit/log.h"
#include "platform/message_box.h"
#include "platform/user_folders.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/system/system_switches.h"
#include "songsmith/base/ui_services.h"
#include "songsmith/burn/burn_strategy.h"
#include "songsmith/burner/burner.h"
#include "songsmith/base/burner_tables.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/session_list.h"

namespace {

// Past the second track (index 1) an underrun is not the disc notification's doing.
constexpr int kSecondTrackIndex = 1;
constexpr std::uint32_t kExclamation = MB_OK | MB_ICONWARNING;

}  // namespace

void CBurnEnd::OnBurnFinished(bool success, bool notAborted) {
    CPreferences& prefs = partners_.prefs;
    CBurner& burner = partners_.burner;
    window_.UpdateTitle();
    if (notAborted && prefs.BurnerPrefs[kBurnerPlaySound] != 0 && partners_.playSound) {
        const std::string sound = FindResourceFile(success ? "success.mp3" : "failure.mp3");
        partners_.playSound(sound.c_str());
    }
    if (burner.Status().ConversionComplete() && partners_.session != nullptr)
        partners_.session->SetChangedSinceConversion(false);
    if (!success) return;
    prefs.bFirstBurnWarning = 0;
    window_.ShowSuccess(burner.Status().IsTest(), burner.Status().Copies());
    window_.UpdateTitle();
}

void CBurnEnd::ReportBurnError(int index) {
    CBurner& burner = partners_.burner;
    switch (index) {
        case kBurnErrorNone:
            // A failure that left no text of the drive library's (a track
            // file that could not be written) still says that it failed.
            if (burner.Status().ErrorText()[0] != '\0')
                ShowMessageText(window_.Owner(), burner.Status().ErrorText(), kExclamation);
            else
                ShowMessageKey(window_.Owner(), "BE_GenError", kExclamation);
            break;
        case kBurnErrorNoRecorder:
            ShowMessageKey(window_.Owner(), "BE_CDRecorderNotFound", kExclamation);
            break;
        case kBurnErrorWriteFailed:
        case kBurnErrorCommandFailed:
        case kBurnErrorUnderrun:
            ShowBurnFailed(index);
            break;
        default: {
            const char* key = BurnErrorKey(index);
            const std::string text = key != nullptr ? KeyedText(key) : std::string();
            Log(text.c_str());
            if (key != nullptr) ShowMessageKey(window_.Owner(), key, kExclamation);
            break;
        }
    }
    burner.ForgetBurnError();
    LogCurrentMemory();
}

void CBurnEnd::ShowBurnFailed(int index) {
    CPreferences& prefs = partners_.prefs;
    CBurner& burner = partners_.burner;
    // The writer may not take CD-Text: the next try goes without.
    if (index == kBurnErrorCommandFailed && prefs.BurnerPrefs[kBurnerCdText] != 0)
        prefs.BurnerPrefs[kBurnerCdText] = 0;
    const bool test = burner.Status().IsTest();
    const int copies = burner.Status().Copies();
    std::string text;
    if (test)
        text = KeyedText("BFD_TestFailed");
    else if (copies < 2)
        text = KeyedText("BFD_BurnFailed");
    else
        text = FormatKeyedText("BFD_BurnPartialSuccess", {burner.Status().CopyIndex() + 1, copies});
    std::string shown = text;
    if (burner.Status().ErrorText()[0] != '\0') shown += std::string("\n") + burner.Status().ErrorText();
    const std::string second = index == kBurnErrorCommandFailed ? KeyedText("BFD_MayNotSupportCDText")
                               : index == kBurnErrorUnderrun    ? KeyedText("BFD_BufUnderrun")
                                                                : std::string();
    // Nothing reached the disc before a failure to start writing (or in a test).
    const bool usable = test || index == kBurnErrorWriteFailed;
    const IBurnEndWindow::EFailedChoice choice =
        window_.AskAfterFailure(shown, second, test, usable, burner.GetWriteSpeed());
    if (choice == IBurnEndWindow::EFailedChoice::kRetrySame) {
        window_.BurnAgain();
        return;
    }
    if (choice == IBurnEndWindow::EFailedChoice::kRetrySlower) {
        RetrySlower();
        window_.BurnAgain();
        return;
    }
    Log("Burn/test failed!");
    Log(text.c_str());
    if (index == kBurnErrorUnderrun) AdviseOnUnderrun();
}

void CBurnEnd::RetrySlower() {
    CBurner& burner = partners_.burner;
    std::vector<int> speeds;
    if (partners_.ZentEngine()) {
        for (int i = 0; i < burner.GetNumCDRBurnSpeeds(); ++i) speeds.push_back(burner.GetCDRBurnSpeed(i));
    } else {
        // The other engine stores speed numbers, slowest to fastest.
        for (int number = burner.GetMinSpeed(); number <= burner.GetMaxSpeed(); ++number) speeds.push_back(number);
    }
    auto& speed = partners_.prefs.BurnerPrefs[kBurnerWriteSpeed];
    speed = NextLowerSpeed(speed, speeds);
}

void CBurnEnd::AdviseOnUnderrun() {
    if (partners_.burner.Status().CurrentTrack() > kSecondTrackIndex) {
        ShowMessageKey(window_.Owner(), "BEM_SuggestBurnSolution", kExclamation,
                       KeyedText("BEM_SuggestBurnSolutionTitle").c_str());
        return;
    }
    // Set when the user asked not to be told about disc notification again.
    if (partners_.prefs.bAutoInsertWarning != 0) return;
    AdviseOnAutoInsert();
}

void CBurnEnd::AdviseOnAutoInsert() {
    CPreferences& prefs = partners_.prefs;
    CBurner& burner = partners_.burner;
    const std::string title = KeyedText("BEM_AutoInsertWarnTitle");
    int autoInsert = 0;
    if (!burner.GetAutoInsertNotification(&autoInsert)) {
        // This system keeps no such drive setting; the advice names what
        // may interfere instead (the desktop mounting a disc it sees).
        ShowMessageKey(window_.Owner(), "BEM_AutoInsertWarn2", MB_OK | MB_ICONINFORMATION, title.c_str());
        GetUiServices().ShowHelpContext(kAutoInsertHelpContext);
        prefs.bAutoInsertWarning = 0;
        return;
    }
    if (autoInsert == 0) {
        ShowMessageKey(window_.Owner(), "BEM_SuggestBurnSolution", kExclamation,
                       KeyedText("BEM_SuggestBurnSolutionTitle").c_str());
        return;
    }
    const int answer = ShowMessageKey(window_.Owner(), "BEM_AutoInsertWarn",
                                      MB_YESNO | MB_ICONWARNING | kMessageBoxDontAskAgain, title.c_str());
    prefs.bAutoInsertWarning = GetLastDontAskAgain();
    if (answer != IDYES) return;
    ShowMessageKey(window_.Owner(), "BEM_AutoInsertWarn2", MB_OK | MB_ICONINFORMATION, title.c_str());
    if (!burner.SetAutoInsertNotification(0)) return;
    if (ShowMessageKey(window_.Owner(), "BEM_RebootMessage", MB_YESNO | MB_ICONWARNING,
                       KeyedText("BEM_RebootTitle").c_str()) != IDYES)
        return;
    window_.SaveSession();
    RestartWindows(true, nullptr);
}
