// The session's files: New, Open, Save, Save As, the recent sessions, the
// question before a modified session is left, and the automatic save.
#include "songsmith/session/session_files.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "filekit/path_helpers.h"
#include "platform/message_box.h"
#include "songsmith/base/file_types.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/base/ui_services.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/autosave_name.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/session/session_list.h"
#include "songsmith/session/track_list.h"
#include "utilities/undo_manager.h"

namespace {

namespace fs = std::filesystem;

// A session file, or any file that is not a playlist, loads as a session.
bool LoadsAsSession(const std::string& path) {
    return HasFileExtension(path.c_str(), kSessionExtension) != 0 || !IsPlaylistFile(path.c_str());
}

// The open or save chooser of session files, starting in folder.
TFileChooserRequest SessionChooser(bool open, std::string filter, const char* titleKey, const char* folder) {
    TFileChooserRequest request;
    request.open = open;
    request.filter = std::move(filter);
    request.title = KeyedText(titleKey);
    request.defaultExtension = kSessionExtension;
    request.initialFolder = folder;
    return request;
}

}  // namespace

std::string ChooserFilter(const char* key, const char* shown, const char* patterns) {
    return KeyedText(key) + shown + "|" + patterns + "|";
}

std::string FolderOfFile(const std::string& path) {
    std::string folder = fs::path(path).parent_path().string();
    // Kept without a trailing separator (the root stays "/").
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool CSessionFiles::AskToSave() {
    if (!parts_.tracks.IsDirty()) return true;
    const std::string caption = KeyedText("Ses_DirtyTitle");
    const std::int32_t answer =
        ShowMessageKey(view_.Owner(), "Ses_Dirty", MB_YESNOCANCEL | MB_ICONQUESTION, caption.c_str());
    if (answer == IDNO) return true;
    if (answer != IDYES) return false;
    view_.RunSaveCommand();
    // A cancelled or failed save keeps the session as it was.
    return !parts_.tracks.IsDirty();
}

void CSessionFiles::ClearSession() {
    parts_.session.RemoveAll(false);
    parts_.undo.ClearUndoHistory();
}

void CSessionFiles::Open() {
    if (!AskToSave()) return;
    const TFileChooserRequest request =
        SessionChooser(true, ChooserFilter("FileTypeOpen", " (*.tps,*.m3u,*.pls)", "*.tps;*.m3u;*.pls;*.pl"), "FindTPS",
                       parts_.prefs.lastSessionDir);
    const std::vector<std::string> chosen = GetUiServices().ChooseFile(view_.Owner(), request);
    if (chosen.empty()) return;
    KeepFolderOf(parts_.prefs.lastSessionDir, chosen.front());
    OpenPath(chosen.front(), false);
}

void CSessionFiles::OpenPath(const std::string& path, bool fromRecent) {
    CSessionList& session = parts_.session;
    CTrackList& tracks = parts_.tracks;
    if (LoadsAsSession(path)) {
        // The file's tracks join behind the session's, or, when it does not
        // load, none do; only then do the session's own tracks go. A file
        // that fails leaves the session, and its undo history, as they were.
        std::vector<int> previous;
        tracks.Lock();
        for (int i = 0; i < tracks.GetCount(); ++i) previous.push_back(tracks.GetAt(i)->GetSerial());
        tracks.Unlock();
        bool loaded = false;
        view_.ShowBusy(true);
        loaded = tracks.LoadSession(path.c_str());
        view_.ShowBusy(false);
        if (loaded) {
            for (const int serial : previous) session.RemoveTrack(serial, false);
            parts_.undo.ClearUndoHistory();
            session.RebuildRows();
            tracks.SetSessionName(path.c_str());
            tracks.SetDirty(false);
            session.RefreshSessionState();
        } else {
            ShowFileMessageKey(view_.Owner(), "Ses_FailedToLoad", path, MB_OK | MB_ICONWARNING);
        }
        // Open names only the sessions that loaded; a recent entry moves
        // up either way.
        if (loaded || fromRecent) view_.AddRecentSession(path.c_str());
    } else {
        // A playlist makes a new session: it has no file of its own until
        // the user saves it, so Save asks where, as it does after New.
        ClearSession();
        tracks.SetSessionName("");
        session.AddSongFile(path.c_str(), true);
        view_.AddRecentSession(path.c_str());
    }
    view_.UpdateTitle();
}

void CSessionFiles::Save() {
    CTrackList& tracks = parts_.tracks;
    if (!tracks.IsDirty()) return;
    const std::string name = tracks.GetSessionName();
    const std::string tempFolder = parts_.prefs.Marovelle_Temp_Dir;
    // A session named after a file of the temporary folder (an automatic
    // save) is saved under a name of the user's choice instead.
    const bool inTempFolder =
        !tempFolder.empty() && name.compare(0, tempFolder.size(), tempFolder) == 0;
    if (name.empty() || inTempFolder) {
        SaveAs();
        return;
    }
    if (!tracks.SaveSession(name.c_str()))
        ShowFileMessageKey(view_.Owner(), "Ses_FailedToSave", name, MB_OK | MB_ICONWARNING);
}

void CSessionFiles::SaveAs() {
    TFileChooserRequest request =
        SessionChooser(false, ChooserFilter("FileTypeSave", " (*.tps)", "*.tps"), "SaveTPS", parts_.prefs.lastSessionDir);
    request.proposedName = CTrackList::MakeDefaultSessionName();
    const std::vector<std::string> chosen = GetUiServices().ChooseFile(view_.Owner(), request);
    if (chosen.empty()) return;
    std::string path = chosen.front();
    if (fs::path(path).extension().empty()) path += std::string(".") + kSessionExtension;
    if (!parts_.tracks.SaveSession(path.c_str())) {
        ShowFileMessageKey(view_.Owner(), "Ses_FailedToSave", path, MB_OK | MB_ICONWARNING);
        return;
    }
    view_.AddRecentSession(path.c_str());
    parts_.tracks.SetSessionName(path.c_str());
    KeepFolderOf(parts_.prefs.lastSessionDir, path);
    view_.UpdateTitle();
}

void CSessionFiles::New() {
    if (!AskToSave()) return;
    ClearSession();
    parts_.tracks.SetSessionName("");
    view_.UpdateTitle();
}

void CSessionFiles::OpenRecent(int entry) {
    if (!AskToSave()) return;
    const char* listed = parts_.prefs.RecentFiles.Index(entry);
    if (listed == nullptr) return;
    const std::string path = listed;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        const std::string caption = KeyedText("Ses_FileNotFound_Title");
        ShowMessageKey(view_.Owner(), "Ses_FileNotFound", MB_OK | MB_ICONINFORMATION, caption.c_str());
        return;
    }
    OpenPath(path, true);
}

std::string CSessionFiles::FirstTrackName() {
    CTrackList& tracks = parts_.tracks;
    tracks.Lock();
    std::string name;
    if (tracks.GetCount() > 0)
        name = std::string(tracks.GetAt(0)->GetMusicInfo().displayText) + " ";
    tracks.Unlock();
    return name;
}

void CSessionFiles::AutoSave() {
    const std::time_t now = parts_.clock ? parts_.clock() : std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const std::string text = KeyedText("AutoSave");
    const std::string path =
        MakeAutoSavePath(parts_.prefs.Marovelle_Temp_Dir, FirstTrackName(), utc, text);
    CTrackList& tracks = parts_.tracks;
    const bool wasDirty = tracks.IsDirty();
    if (tracks.SaveSession(path.c_str()) && wasDirty)
        view_.AddRecentSession(path.c_str());
    // The session is as it was: converted tracks may serve the burn.
    tracks.RestoreDirty(wasDirty);
}
