#pragma once
// The session's files as the user opens, saves and names them: New, Open
// (a session file replaces the session's tracks only once it loaded, and
// names the session; a playlist opens into an emptied session without a
// name), Save (a session without a name of the user's, or named after an
// automatic save, is saved under a name the user chooses), Save As, the
// recent sessions, the question before a modified session is left, and the
// automatic save before a burn. The folders the choosers start in are kept
// in the preferences. The window shows what these ask through
// ISessionFilesView. Main thread only.

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <utility>

class CPreferences;
class CSessionList;
class CTrackList;
class CUndoMgr;

// What the session's files ask of the main window.
class ISessionFilesView {
public:
    virtual ~ISessionFilesView() = default;
    // The owner of the questions and choosers.
    virtual void* Owner() = 0;
    // The file becomes the first of the recent sessions.
    virtual void AddRecentSession(const char* path) = 0;
    // The title follows the session's name and modified mark.
    virtual void UpdateTitle() = 0;
    // The Save command, as the user gives it.
    virtual void RunSaveCommand() = 0;
    // The wait cursor while a session file loads.
    virtual void ShowBusy(bool busy) = 0;
};

struct TSessionFilesParts {
    CSessionList& session;
    CTrackList& tracks;
    CPreferences& prefs;
    CUndoMgr& undo;
    // The time an automatic save is named by; the system clock unless given.
    std::function<std::time_t()> clock;
};

// The extension of the session files the program writes.
inline constexpr const char* kSessionExtension = "tps";

// The folder a file lies in, without a trailing separator (the root stays
// "/").
std::string FolderOfFile(const std::string& path);

// A file chooser's filter: the keyed name with the patterns shown, then the
// patterns matched.
std::string ChooserFilter(const char* key, const char* shown, const char* patterns);

// Keeps the folder of a chosen file in a preference's text field.
template <std::size_t N>
void KeepFolderOf(char (&field)[N], const std::string& path) {
    std::snprintf(field, N, "%s", FolderOfFile(path).c_str());
}

class CSessionFiles {
public:
    CSessionFiles(TSessionFilesParts parts, ISessionFilesView& view) : parts_(std::move(parts)), view_(view) {}

    // When the session is modified: the Yes/No/Cancel question; Yes saves
    // (the Save command). True when the caller may go on: No, or Yes and
    // the session is now saved.
    bool AskToSave();
    void New();
    void Open();
    void Save();
    void SaveAs();
    // The recent session of that entry (0 first).
    void OpenRecent(int entry);
    // Saves the session into the temporary sound folder under a name with
    // the time (UTC) and its first track's name; the file joins the recent
    // sessions only when the session was modified. The session keeps its
    // name and its modified flag. A failure is silent.
    void AutoSave();
    void SetClock(std::function<std::time_t()> clock) { parts_.clock = std::move(clock); }
    // The first track's display name and a space; empty without tracks.
    std::string FirstTrackName();

private:
    // Empties the session and its undo history (Open, New, a recent one).
    void ClearSession();
    // A session file (or any file that is not a playlist) replaces the
    // session and names it; a playlist is opened into an emptied session
    // without a name. Either joins the recent list.
    void OpenPath(const std::string& path, bool fromRecent);

    TSessionFilesParts parts_;
    ISessionFilesView& view_;
};
