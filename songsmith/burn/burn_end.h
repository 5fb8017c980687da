#pragma once
// CBurnEnd: what the program does when a burn's worker has ended. A burn
// that went well plays its sound and shows the success dialog; a failure is
// reported by its error index: as a message box, or as the burn-failed
// dialog, from which the burn may be tried again as it was or more slowly,
// with advice after an underrun the user does not retry. The user is asked
// through the UI services (message boxes, help) and, for what only a window
// can show, through IBurnEndWindow. Main thread only.

#include <string>
#include <utility>

#include "songsmith/burn/burn_partners.h"

// What the burn's end asks of the window it is shown in.
class IBurnEndWindow {
public:
    // How the user left the burn-failed dialog.
    enum class EFailedChoice { kStop, kRetrySame, kRetrySlower };

    virtual ~IBurnEndWindow() = default;
    // The owner of the message boxes.
    virtual void* Owner() = 0;
    // The main window's title shows the burn's state anew.
    virtual void UpdateTitle() = 0;
    // The success dialog of a test or of a number of copies.
    virtual void ShowSuccess(bool test, int copies) = 0;
    // The burn-failed dialog: what failed (text, and a second line when
    // given), whether the disc can still be used, the writer's last speed.
    virtual EFailedChoice AskAfterFailure(const std::string& text, const std::string& second, bool test,
                                          bool usable, int lastSpeed) = 0;
    // The Burn command runs again.
    virtual void BurnAgain() = 0;
    // The session is saved, as the Save command does.
    virtual void SaveSession() = 0;
};

class CBurnEnd {
public:
    // The help context of the advice about automatic disc notification.
    static constexpr int kAutoInsertHelpContext = 16;

    CBurnEnd(TBurnPartners partners, IBurnEndWindow& window) : partners_(std::move(partners)), window_(window) {}

    // The burn worker ended: success, and notAborted unless the user
    // stopped it.
    void OnBurnFinished(bool success, bool notAborted);
    // A burn or test failed with an index into the controller's error
    // table; the controller's index is reset after.
    void ReportBurnError(int index);

private:
    void ShowBurnFailed(int index);
    // The writer's next lower speed becomes the chosen one.
    void RetrySlower();
    void AdviseOnUnderrun();
    void AdviseOnAutoInsert();

    TBurnPartners partners_;
    IBurnEndWindow& window_;
};
