#pragma once
// IMainFrame: the main window as the windows and pages below it reach it.
// The main window implements it; a dialog, a page or a host that needs the
// window's frame (its window, title, status text, logo, toolbar, commands)
// or the pages of its tab pane asks here, so none of them includes the main
// window's own headers. Everything here runs on the main thread but
// RippingCdPage (see there).

#include <QMainWindow>
#include <cstdint>
#include <functional>

#include "songsmith/base/app_message.h"

class CCDTab;
class CFindTab;
class CLibraryTab;
class QAction;

class IMainFrame {
public:
    virtual ~IMainFrame() = default;
    // The top-level window; null before it is created.
    virtual QMainWindow* Window() const = 0;
    // The receiver of the program's messages to the main window.
    virtual TReceiverId ReceiverId() const = 0;
    // "[progress] <program title> - <session name>[ *]".
    virtual void UpdateTitle() = 0;

    // A menu item, toolbar button or accelerator, as if the user chose it.
    virtual std::intptr_t OnCommand(int id) = 0;
    // A command carried out by a part of the program the window does not
    // own: the window hands id to handler when none of its own cases takes
    // it. An empty handler removes the entry.
    using TCommandHandler = std::function<void()>;
    virtual void SetCommandHandler(int id, TCommandHandler handler) = 0;
    // Sets the text and state of a menu item of commands that others carry
    // out, for every item of a menu about to open; empty: none.
    using TMenuItemUpdater = std::function<void(QAction* item)>;
    virtual void SetMenuItemUpdater(TMenuItemUpdater updater) = 0;
    // The burn's end and errors (WM_BURN_FINISHED, WM_BURN_ERROR) go to
    // handler; without one they are dropped.
    using TMessageHandler = std::function<std::intptr_t(TAppMessage& message)>;
    virtual void SetBurnMessageHandler(TMessageHandler handler) = 0;
    // Set while the Burn command runs with its dialogs: the track warnings
    // keep still.
    virtual void SetBurnCommandRunning(bool running) = 0;
    virtual bool BurnCommandRunning() const = 0;
    // path goes to the top of the recent sessions and the File menu shows
    // the list anew.
    virtual void AddRecentSession(const char* path) = 0;
    // The maker's product a Help menu item starts; 0 for other commands.
    virtual int ProductCodeOf(int command) const = 0;

    // The burn state's text in the status bar.
    virtual void SetStateText(const char* text) = 0;
    // The logo panel's animation and level; nothing without the panel.
    virtual void SetLogoMode(int mode) = 0;
    virtual void SetLogoLevel(double level) = 0;
    // Builds the shown toolbar anew (its size changed) and lays the bands
    // out again below it.
    virtual void RecreateToolbar() = 0;

    // The tab pane's pages; null without the pane or the page.
    virtual CFindTab* FindPage() const = 0;
    virtual CLibraryTab* LibraryPage() const = 0;
    // Brings the Library page to the front with the tab pane shown. Unlike
    // the Library page command, it never hides a page that already shows.
    virtual void ShowLibraryPage() = 0;
    // The first CD page whose drive opens driveText (a device or image path).
    virtual CCDTab* CdPageByDrive(const char* driveText) const = 0;
    // A CD page that rips now. Any thread: the pages are made with the
    // window and stay until it goes.
    virtual CCDTab* RippingCdPage() const = 0;
    // Whether the Library page imports songs now.
    virtual bool LibraryImporting() const = 0;
};
