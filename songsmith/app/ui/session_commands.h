#pragma once
// CSessionCommands: the main window's commands that act on the session:
// New, Open, Save, Save As, the recent sessions, Add Songs, the edits
// (undo, redo, cut, copy, paste, delete, select all, remove all, shuffle),
// the current track's commands, the playback switches, help, the product
// page and the maker's other products. It hands each to the main window
// as a command handler and sets the states of their menu items each time
// a menu opens. What the edits do and which state each item gets are
// decided in songsmith/session/session_edit_commands.h and
// session_menu_states.h; this object only hands over and shows. It also
// saves the session automatically before a burn.
//
// Questions and choosers go through the UI services; everything runs on
// the main thread.

#include <ctime>
#include <functional>
#include <string>

#include "songsmith/dialogs/ui/wait_cursor.h"
#include "songsmith/session/session_edit_commands.h"
#include "songsmith/session/session_files.h"

class IMainFrame;
class CPreferences;
class CSessionList;
class CSongPlayer;
class CTrackList;
class CUndoMgr;
class QAction;

struct TSessionCommandPartners {
    IMainFrame& window;
    CSessionList& session;
    CTrackList& tracks;
    CPreferences& prefs;
    CUndoMgr& undo;
    // Null: nothing plays.
    CSongPlayer* player = nullptr;
    // How many songs the Find page found; none until it can tell.
    std::function<int()> foundSongs;
    // The time an automatic save is named by; the system clock unless given.
    std::function<std::time_t()> clock;
};

class CSessionCommands : private ISessionFilesView, private ISessionEditView {
public:
    explicit CSessionCommands(TSessionCommandPartners partners);
    // Takes its handlers off the main window.
    ~CSessionCommands();
    CSessionCommands(const CSessionCommands&) = delete;
    CSessionCommands& operator=(const CSessionCommands&) = delete;

    // Hands the commands to the main window.
    void Bind();

    // The session's files (songsmith/session/session_files.h): the
    // question before a modified session is left, and the automatic save.
    bool AskToSave() { return files_.AskToSave(); }
    void AutoSaveSession() { files_.AutoSave(); }
    void SetClock(std::function<std::time_t()> clock) { files_.SetClock(std::move(clock)); }
    // The text and state of a menu item of these commands; others stay.
    void UpdateMenuItem(QAction* item);

private:
    // What the session's files ask of the main window; the wait cursor
    // also for the edits (songsmith/session/session_edit_commands.h).
    void* Owner() override;
    void AddRecentSession(const char* path) override;
    void UpdateTitle() override;
    void RunSaveCommand() override;
    void ShowBusy(bool busy) override;
    // The command ids this object handles.
    static const int* Commands(int& count);
    void Run(int id);

    void OnAddTracks();
    void OnOpenTrackFolder();
    void OnPlayTrack();
    void OnLocateInLibrary();
    void OnProduct(int id);
    // The focused track's path; empty without one.
    std::string FocusedTrackPath();

    TSessionCommandPartners partners_;
    CSessionFiles files_;
    CBusyCursor busy_;
};
