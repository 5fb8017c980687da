/*
 * Carries out the main window's session commands. Bind hands the window one handler per id in
 * kCommands, each calling Run, and the destructor clears the same ids and the menu updater, so the
 * window never calls a destroyed object. Run first offers each id to RunSessionEdit, and only ids
 * it declines reach the switch. The switch sends file commands to the CSessionFiles member, track
 * commands to the session and track lists, and help, links and the mixer to the UI services. The
 * object is also the view that the session files and edits call back for the owner window, title,
 * recent list, busy cursor and Save.
 */
#include "songsmith/app/ui/session_commands.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>

#include "filekit/path_helpers.h"
#include "songsmith/session/ui/adjust_volume_dialog.h"
#include "songsmith/session/added_files.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/base/file_types.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/session_files.h"
#include "songsmith/session/session_list.h"
#include "songsmith/session/song_actions.h"
#include "songsmith/session/song_entry.h"
#include "songsmith/player/song_player.h"
#include "songsmith/session/track_list.h"
#include "songsmith/base/ui_services.h"
#include "songsmith/library/ui/library_tab.h"
#include "songsmith/base/ui/main_frame.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/dialogs/ui/wait_cursor.h"
#include "utilities/file_system.h"
#include "utilities/ui/product_panel.h"

namespace {

// The commands this object carries out. The fader, the player's, the Find
// and Library pages' own, the track's tag and library deletion and the Burn
// command are bound by their owners.
constexpr int kCommands[] = {
    cmd::kOpenSession,
    cmd::kToolbarOpen,
    cmd::kSave,
    cmd::kToolbarSave,
    cmd::kSaveAs,
    cmd::kNewSession,
    cmd::kToolbarNew,
    cmd::kDelete,
    cmd::kCut,
    cmd::kCopy,
    cmd::kPaste,
    cmd::kRemoveAll,
    cmd::kSelectAll,
    cmd::kShuffle,
    cmd::kToolbarShuffle,
    cmd::kCopyTrackInfo,
    cmd::kTrackVolume,
    cmd::kAddTracks,
    cmd::kUndo,
    cmd::kRedo,
    cmd::kOpenTrackFolder,
    cmd::kTrackLinks,
    cmd::kPlayTrack,
    cmd::kRandomPlayback,
    cmd::kContinuousPlayback,
    cmd::kHelp,
    cmd::kProductPage,
    cmd::kMasterVolume,
    cmd::kLocateInLibrary,
    cmd::kLabelProduct,
    cmd::kFirstOtherProduct,
    cmd::kFirstOtherProduct + 1,
    cmd::kFirstOtherProduct + 2,
    cmd::kLastOtherProduct,
    cmd::kFirstRecent,
    cmd::kFirstRecent + 1,
    cmd::kFirstRecent + 2,
    cmd::kFirstRecent + 3,
    cmd::kFirstRecent + 4,
    cmd::kFirstRecent + 5,
    cmd::kFirstRecent + 6,
    cmd::kLastRecent,
};

}  // namespace

// files_ is built from partners_ after the move, which works only because partners_ is declared
// before files_ in the class.
CSessionCommands::CSessionCommands(TSessionCommandPartners partners)
    : partners_(std::move(partners)),
      files_({partners_.session, partners_.tracks, partners_.prefs, partners_.undo, partners_.clock}, *this) {}

void CSessionCommands::AddRecentSession(const char* path) { partners_.window.AddRecentSession(path); }

void CSessionCommands::UpdateTitle() { partners_.window.UpdateTitle(); }

// Save goes through the window's command path, which leads back to Run(cmd::kSave) once Bind has
// handed that id over.
void CSessionCommands::RunSaveCommand() { partners_.window.OnCommand(cmd::kSave); }

void CSessionCommands::ShowBusy(bool busy) { busy_.Show(busy); }

CSessionCommands::~CSessionCommands() {
    // Clears every id in kCommands, whether or not Bind ran.
    for (const int id : kCommands) partners_.window.SetCommandHandler(id, nullptr);
    partners_.window.SetMenuItemUpdater(nullptr);
}

void CSessionCommands::Bind() {
    // Each handler captures its id by value, so one Run serves every listed id; the captured this
    // is why the destructor must take them off again.
    for (const int id : kCommands) partners_.window.SetCommandHandler(id, [this, id] { Run(id); });
    partners_.window.SetMenuItemUpdater([this](QAction* item) { UpdateMenuItem(item); });
}

void* CSessionCommands::Owner() {
    return partners_.window.Window();
}

void CSessionCommands::Run(int id) {
    // When the edit module reports that it handled the id, the switch below is skipped.
    if (RunSessionEdit(id, {partners_.session, partners_.tracks, partners_.undo, *this})) return;
    CSessionList& session = partners_.session;
    switch (id) {
        case cmd::kOpenSession:
        case cmd::kToolbarOpen:
            files_.Open();
            break;
        case cmd::kSave:
        case cmd::kToolbarSave:
            files_.Save();
            break;
        case cmd::kSaveAs:
            files_.SaveAs();
            break;
        case cmd::kNewSession:
        case cmd::kToolbarNew:
            files_.New();
            break;
        case cmd::kCopyTrackInfo:
            session.CopyTrackInfoToClipboard();
            break;
        case cmd::kAddTracks:
            OnAddTracks();
            break;
        case cmd::kOpenTrackFolder:
            OnOpenTrackFolder();
            break;
        case cmd::kTrackLinks: {
            const int serial = session.FocusedSerial();
            // Without a focused track, the link of the track in the first row is opened instead.
            session.OpenTrackLink(serial >= 0 ? serial : session.RowSerial(0));
            break;
        }
        case cmd::kPlayTrack:
            OnPlayTrack();
            break;
        case cmd::kTrackVolume:
            // Without a focused track the command does nothing; the dialog's callback lets a
            // present player re-read the gain after a change.
            if (const int serial = session.FocusedSerial(); serial >= 0) {
                CAdjustVolumeDlg dialog(partners_.tracks, partners_.undo, session, [this] {
                    if (partners_.player != nullptr) partners_.player->RefreshGain();
                });
                dialog.DoModal(partners_.window.Window(), serial);
            }
            break;
        case cmd::kRandomPlayback:
            // The flag toggles between 0 and 1; any other nonzero stored value turns to 0.
            partners_.prefs.bRandomPlayback = partners_.prefs.bRandomPlayback == 0 ? 1 : 0;
            break;
        case cmd::kContinuousPlayback:
            partners_.prefs.bContinuousPlayback = partners_.prefs.bContinuousPlayback == 0 ? 1 : 0;
            break;
        case cmd::kHelp:
            GetUiServices().ShowHelpContents();
            break;
        case cmd::kProductPage: {
            char link[kProductLinkSize] = {};
            ProductInfoLink(kProductSongsmith, link);
            GetUiServices().OpenUrl(link);
            break;
        }
        case cmd::kMasterVolume:
            GetUiServices().StartMixerProgram();
            break;
        case cmd::kLocateInLibrary:
            OnLocateInLibrary();
            break;
        default:
            // Recent ids map to a zero-based index, so cmd::kFirstRecent + 3 opens recent entry 3.
            if (id >= cmd::kFirstRecent && id <= cmd::kLastRecent) {
                files_.OpenRecent(id - cmd::kFirstRecent);
            } else if (id == cmd::kLabelProduct ||
                       (id >= cmd::kFirstOtherProduct && id <= cmd::kLastOtherProduct)) {
                // The label product and the other products share one path; any other id that
                // reaches here does nothing.
                OnProduct(id);
            }
            break;
    }
}

void CSessionCommands::OnAddTracks() {
    TFileChooserRequest request;
    request.open = true;
    request.multiSelect = true;
    // The pattern list also accepts .mp2, .mp1 and .pl, beyond the five extensions named in the
    // label.
    request.filter = ChooserFilter("FileTypeAdd", " (*.mp3, *.m3u, *.pls, *.wav, *.wma)",
                            "*.mp3;*.mp2;*.mp1;*.m3u;*.pls;*.pl;*.wav;*.wma");
    request.title = KeyedText("AddSound");
    request.initialFolder = partners_.prefs.lastAddSoundDir;
    // The chooser hands back every chosen name, however many.
    std::vector<std::string> chosen = GetUiServices().ChooseFile(Owner(), request);
    // A cancelled chooser changes nothing, not even the remembered folder.
    if (chosen.empty()) return;
    CWaitCursor wait;
    // The folder is kept from the first chosen name before unaddable names are dropped, so it is
    // remembered even if every file is filtered out.
    KeepFolderOf(partners_.prefs.lastAddSoundDir, chosen.front());
    // Names that fail IsAddableFile are removed; the list handed on may then be empty.
    std::erase_if(chosen, [](const std::string& path) { return !IsAddableFile(path.c_str()); });
    AddFilesToSession(partners_.session, &partners_.tracks, partners_.undo, chosen);
}

std::string CSessionCommands::FocusedTrackPath() {
    const int serial = partners_.session.FocusedSerial();
    if (serial < 0) return {};
    CTrackList& tracks = partners_.tracks;
    // The list is locked across the lookup and the copy, and the path is returned as a copy taken
    // under the lock; a serial that is not found gives a null track and an empty path.
    tracks.Lock();
    const CCDTrack* track = tracks.GetAt(tracks.FindBySerial(serial));
    std::string path = track != nullptr ? track->GetPath() : std::string();
    tracks.Unlock();
    return path;
}

void CSessionCommands::OnOpenTrackFolder() {
    const std::string path = FocusedTrackPath();
    // Nothing opens when no track has focus or its path is empty.
    if (!path.empty()) GetUiServices().OpenFolder(FolderOfFile(path).c_str());
}

void CSessionCommands::OnPlayTrack() {
    const int serial = partners_.session.FocusedSerial();
    // The session decides whether this starts or stops the focused track.
    if (serial >= 0) partners_.session.PlayOrStopTrack(serial);
}

void CSessionCommands::OnLocateInLibrary() {
    const std::string path = FocusedTrackPath();
    if (path.empty()) return;
    // The Library page is brought forward first; if the window has no such page, only the switch
    // happens.
    partners_.window.ShowLibraryPage();
    if (CLibraryTab* library = partners_.window.LibraryPage())
        library->LocateSongByPath(path.c_str());
}

void CSessionCommands::OnProduct(int id) {
    const int code = partners_.window.ProductCodeOf(id);
    auto* owner = static_cast<QWidget*>(Owner());
    // Code 0 means the id names no product, so nothing happens.
    if (code == 0) return;
    // A product that is not installed gets its advertisement instead of a launch.
    if (ProductInstalled(code) == 0) {
        ProductShowAdvertisement(owner, code);
        return;
    }
    std::string argument;
    // Only the label product receives the session as its argument; the other products get an empty
    // string.
    if (id == cmd::kLabelProduct) {
        CTrackList& tracks = partners_.tracks;
        if (tracks.IsDirty()) {
            const std::string caption = KeyedText("Ses_DirtyTitle");
            const std::int32_t answer = ShowMessageKey(
                Owner(), "Ses_DirtyLabel", MB_YESNOCANCEL | MB_ICONQUESTION, caption.c_str());
            // Cancel, or closing the box, stops here; Yes runs the ordinary Save command and No
            // goes on with the unsaved session.
            if (answer != IDYES && answer != IDNO) return;
            if (answer == IDYES) partners_.window.OnCommand(cmd::kSave);
        }
        // Checked again because a Yes may have saved the session; if it is still modified after
        // declining or a failed save, a temporary copy is written instead.
        if (tracks.IsDirty()) {
            // The product reads the session as it stands; the user's own
            // file and the modified flag stay as they were.
            std::vector<char> safe(files_.FirstTrackName().size() + 1);
            ValidateFileName(files_.FirstTrackName().c_str(), safe.data(), safe.size(), '_');
            // The copy goes in the sound engine's temporary folder as <safe name>.tps.
            argument = std::string(partners_.prefs.Marovelle_Temp_Dir) + "/" + safe.data() + ".tps";
            tracks.SaveSession(argument.c_str());
            // Writing the temporary copy is followed by marking the session modified again, so the
            // user is still asked to save it later.
            tracks.RestoreDirty(true);
        } else {
            argument = tracks.GetSessionName();
        }
    }
    ProductExecute(code, argument.c_str(), owner);
}
