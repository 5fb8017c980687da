#pragma once
// CBurnStart: the Burn command's way to a burn. It refuses a burn that
// cannot run (no writer, a burn already running, no songs, missing songs),
// lets the user agree to leave off what does not fit and choose the burn's
// settings, asks about a speed the writer does not offer, stops what
// competes with a burn, saves the session, logs the settings, picks how the
// audio is prepared and starts the burn. Each step decides here; the user is
// asked through the UI services (message boxes) and, for what only a window
// can show, through IBurnStartWindow. Main thread only.

#include <utility>

#include "songsmith/burn/burn_partners.h"
#include "songsmith/burn/leave_off_choice.h"

// What the Burn command asks of the window it runs in; ChooseLeaveOff is
// the will-not-fit question over a session longer than the disc.
class IBurnStartWindow : public ILeaveOffAsker {
public:
    // The owner of the command's message boxes.
    virtual void* Owner() = 0;
    // The Burn dialog; true when the user started the burn.
    virtual bool RunBurnDialog() = 0;
    // The wait cursor, while a running burn is stopped.
    virtual void ShowBusy(bool busy) = 0;
    // The Find page's search and the Library page's import stop.
    virtual void StopSearchAndImport() = 0;
    // The progress dialog, up until the burn's worker ends.
    virtual void WatchBurn() = 0;
};

class CBurnStart {
public:
    CBurnStart(TBurnPartners partners, IBurnStartWindow& window)
        : partners_(std::move(partners)), window_(window) {}

    // The whole way, from the checks to the burn's end (or the first step
    // that stops it).
    void Run();

private:
    // Step by step; false ends the command.
    bool RefuseWithoutWriter();
    bool AbortOrRefuseRunningBurn();
    bool RefuseSession();
    bool CheckLength();
    bool RunBurnDialog();
    bool AgreeOnSpeed();
    void StopCompetingWork();
    void LogSettings();
    void StartAndWatch();

    TBurnPartners partners_;
    IBurnStartWindow& window_;
};
