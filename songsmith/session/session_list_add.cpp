// CSessionList: adding songs, one at a time, through the add list, and from
// the command line.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "filekit/log.h"
#include "filekit/path_helpers.h"
#include "platform/message_box.h"
#include "songsmith/base/app_windows.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/base/file_types.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/library_links.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/session_list.h"
#include "songsmith/session/session_list_view.h"
#include "songsmith/session/song_actions.h"
#include "songsmith/session/song_entry.h"
#include "songsmith/session/song_info_reader.h"
#include "songsmith/session/song_probe.h"
#include "songsmith/session/track_list.h"
#include "songsmith/session/track_states.h"
#include "songvault/songvault.h"
#include "tonecore/tags/music_info.h"
#include "tonecore/playlists/playlist.h"
#include "tonecore/playlists/playlist_song.h"
#include "utilities/undo_manager.h"

namespace {

constexpr const char* kSmallSongKey = "SesErr_SmallSong";
constexpr const char* kFailedSongKey = "SesErr_FailedToLoadSong";
constexpr const char* kFailedPlaylistKey = "SesErr_FailedToLoadPlaylist";
constexpr const char* kFailedSomeKey = "SesErr_FailedToLoadSomeSongsInPlaylist";
constexpr const char* kFailedSessionKey = "Ses_FailedToLoad";
constexpr const char* kProgressKey = "ILD_Progress";
constexpr const char* kProgressLibKey = "ILD_ProgressLib";
constexpr const char* kTitleKey = "ILD_Title";
constexpr const char* kTitleLibKey = "ILD_TitleLib";

constexpr const char* kAddRowFailed = "Failed to add track %d to list view!";

// A session and a playlist file store a path in 260 bytes, terminator
// included; a longer path would be cut to another file's name.
bool PathFitsSession(const char* path) {
    return std::strlen(path) < static_cast<std::size_t>(TONECORE_CMusicInfo::kStoredPathChars);
}

// A sound file the session takes (not a playlist).
bool IsSongFile(const char* path) {
    return IsAddableFile(path) && !IsPlaylistFile(path);
}

void ShowKeyedWarning(const char* key, const std::string& text) {
    GetUiServices().ShowMessage(nullptr, MakeMessageRequest(key, text.c_str(), MB_OK | MB_ICONWARNING, nullptr));
}

// The key of the box that refuses a read song for its size; null when the
// size is a song's.
const char* SizeRefusal(const CSongEntry& song) {
    if (song.size > CSessionList::kSmallSongBytes) return nullptr;
    return song.size >= CSessionList::kSmallSongBytes ? kFailedSongKey : kSmallSongKey;
}

// A song as it stands before its file is read: its path, and a title from
// its file's name.
CSongEntry NamedSong(const std::string& path) {
    CSongEntry named;
    std::snprintf(named.path, sizeof named.path, "%s", path.c_str());
    std::snprintf(named.musicInfo.path, sizeof named.musicInfo.path, "%s", path.c_str());
    TitleFromFileName(named.musicInfo);
    return named;
}

// How long a session list without a pane waits for the reader at a time.
constexpr std::uint32_t kReadWaitMs = 100;
// The add list's songs read at once: as many as the reader reads together.
constexpr int kAddListReadsAhead = CSongInfoReader::kThreads;

}  // namespace

void CSessionList::MoveFolderToTop(const char* path) {
    char folder[PATH_MAX];
    if (ExtractDirectory(path, folder) == 0 || folder[0] == '\0') return;
    const std::size_t length = std::strlen(folder);
    if (length > 1 && folder[length - 1] == '/') folder[length - 1] = '\0';
    CPreferences& prefs = partners_.prefs;
    prefs.Lock();
    prefs.MusicDirectories.MoveOrAddToTop(folder);
    prefs.Unlock();
}

std::shared_ptr<TTrackAtomRecord> CSessionList::RecordTrackAtom(int index, int kind) {
    CTrackList& list = partners_.tracks;
    list.Lock();
    CCDTrack* track = list.GetAt(index);
    if (track == nullptr) {
        list.Unlock();
        return nullptr;
    }
    const TONECORE_CMusicInfo record = track->GetMusicInfo();
    const int selected = track->IsSelected() ? 1 : 0;
    list.Unlock();
    CTrackAtom atom(*this, record, selected, index, kind);
    partners_.undo.AddUndoNode(atom);
    return atom.Record();
}

bool CSessionList::InsertRowFor(int index, const char* logFormat) {
    CTrackList& list = partners_.tracks;
    const int serial = list.GetAt(index) != nullptr ? list.GetAt(index)->GetSerial() : -1;
    rows_.insert(rows_.begin() + index, serial);
    if (View().InsertRow(index, serial)) return true;
    rows_.erase(rows_.begin() + index);
    list.RemoveAt(index);
    LogFmt(logFormat, index);
    return false;
}

int CSessionList::AppendWaitingTrack(const std::string& path, bool recordUndo,
                                     std::shared_ptr<TTrackAtomRecord>& undoRecord) {
    if (!PathFitsSession(path.c_str())) return -1;
    CTrackList& list = partners_.tracks;
    // Marked as read elsewhere before the loader can see it.
    list.Lock();
    const int index = list.InsertSong(NamedSong(path), INT_MAX);
    if (CCDTrack* track = list.GetAt(index)) {
        track->SetReadingSongInfo(true);
        track->SetState(kTrackPrep);
    }
    list.Unlock();
    if (index < 0 || !InsertRowFor(index, kAddRowFailed)) return -1;
    if (recordUndo) undoRecord = RecordTrackAtom(index, CTrackAtom::kAdded);
    return RowSerial(index);
}

bool CSessionList::FillWaitingTrack(int serial, const CSongEntry& song, int listType) {
    CTrackList& list = partners_.tracks;
    list.Lock();
    CCDTrack* track = list.GetAt(list.FindBySerial(serial));
    const bool taken = track != nullptr && track->TakeReadSong(song);
    TONECORE_CMusicInfo record;
    if (taken) record = track->GetMusicInfo();
    list.Unlock();
    if (!taken) return false;
    // The add's undo step puts the track back as read, not as it waited.
    const TPendingRead* pending = FindPendingRead(serial);
    if (pending != nullptr && pending->undoRecord != nullptr) pending->undoRecord->record = record;
    MarkPlayingIfPlayed(serial, song.path);
    if (listType == kSongListSession) SongAction(kSongActionAdd, serial, 0, song.path);
    RefreshTrack(serial);
    return true;
}

bool CSessionList::AddSongPath(const std::string& path, const TSongRequest& request, std::function<void()> after) {
    ISongInfoReader* reader = partners_.songReader;
    if (reader == nullptr) {
        CSongEntry song;
        ProbeSong(path.c_str(), song);
        const bool added = SettleReadSong(-1, song, request);
        if (after) after();
        return added;
    }
    std::shared_ptr<TTrackAtomRecord> undoRecord;
    const int serial = AppendWaitingTrack(path, request.recordUndo, undoRecord);
    if (serial < 0) {
        // As a song read whole that no track can hold.
        RefusedSong(NamedSong(path), request, kFailedSongKey);
        if (after) RunOffWindow(std::move(after));
        return false;
    }
    pendingReads_.push_back({serial, request, std::move(undoRecord)});
    if (CountsInAddList(request)) {
        ++addReading_;
    } else {
        partners_.tracks.SetDirty(true);
        UpdateButtons(HasSelection());
        ShowShuffleButton(true);
        UpdateTotals(true);
    }
    reader->Read(serial, path, std::move(after));
    return true;
}

const CSessionList::TPendingRead* CSessionList::FindPendingRead(int serial) const {
    const auto pending = std::find_if(pendingReads_.begin(), pendingReads_.end(),
                                      [serial](const TPendingRead& each) { return each.serial == serial; });
    return pending != pendingReads_.end() ? &*pending : nullptr;
}

bool CSessionList::HasPendingRead(int serial) const { return FindPendingRead(serial) != nullptr; }

void CSessionList::ForgetPendingRead(int serial) {
    pendingReads_.erase(std::remove_if(pendingReads_.begin(), pendingReads_.end(),
                                       [serial](const TPendingRead& each) { return each.serial == serial; }),
                        pendingReads_.end());
}

void CSessionList::WithdrawUnreadAddListSongs() {
    std::vector<TPendingRead> unread;
    std::vector<TPendingRead> others;
    for (TPendingRead& pending : pendingReads_)
        (CountsInAddList(pending.request) ? unread : others).push_back(std::move(pending));
    pendingReads_ = std::move(others);
    for (const TPendingRead& pending : unread) {
        // Their reads come back into nothing; the step's redo brings
        // nothing back.
        if (pending.undoRecord != nullptr) pending.undoRecord->withdrawn = true;
        RemoveTrackBySerial(pending.serial);
    }
}

void CSessionList::TakeSongReads() {
    if (partners_.songReader == nullptr) return;
    for (const TSongRead& read : partners_.songReader->TakeResults()) {
        const TPendingRead* pending = FindPendingRead(read.serial);
        if (pending == nullptr) continue;
        const TSongRequest request = pending->request;
        if (CountsInAddList(request)) --addReading_;
        if (IndexOfSerial(read.serial) >= 0) {
            SettleReadSong(read.serial, read.song, request);
            ForgetPendingRead(read.serial);
            continue;
        }
        ForgetPendingRead(read.serial);
        // A track taken out meanwhile (undone, deleted) takes its song when
        // an undo or redo brings it back.
        readWhileOut_[read.serial] = read.song;
    }
}

void CSessionList::WaitForSongReads() {
    if (partners_.songReader == nullptr || pendingReads_.empty()) return;
    partners_.songReader->WaitForResult(kReadWaitMs);
    TakeSongReads();
}

bool CSessionList::CountsInAddList(const TSongRequest& request) const {
    return request.origin == ESongOrigin::kAddList && addRunning_ && request.addList == addListNumber_;
}

bool CSessionList::SettleReadSong(int serial, const CSongEntry& song, const TSongRequest& request) {
    // The add list takes every song that reads; a list's entry is judged by
    // its size alone; a file named alone or a playlist's only song must read
    // (the playlist saying so when it does not) and be large enough.
    const char* refusal = nullptr;
    switch (request.origin) {
        case ESongOrigin::kAddList:
            break;
        case ESongOrigin::kEntry:
            refusal = SizeRefusal(song);
            break;
        case ESongOrigin::kSongFile:
        case ESongOrigin::kPlaylistSong:
            if (song.loaded != 0)
                refusal = SizeRefusal(song);
            else if (request.origin == ESongOrigin::kPlaylistSong)
                refusal = kFailedPlaylistKey;
            break;
    }
    const bool take = refusal == nullptr && (song.loaded != 0 || request.origin == ESongOrigin::kEntry);
    if (take) {
        bool joined = false;
        if (serial >= 0) {
            joined = FillWaitingTrack(serial, song, request.listType);
        } else {
            View().ShowWaitCursor(true);
            joined = AppendSongTrack(song, request.recordUndo, request.listType) >= 0;
            View().ShowWaitCursor(false);
        }
        if (joined) {
            AcceptedSong(song, request);
            return true;
        }
        // Its path does not fit a session file.
        refusal = kFailedSongKey;
    }
    if (serial >= 0) {
        // The waiting track never joined: its add's undo step puts nothing
        // back.
        const TPendingRead* pending = FindPendingRead(serial);
        if (pending != nullptr && pending->undoRecord != nullptr) pending->undoRecord->withdrawn = true;
        RemoveTrackBySerial(serial);
    }
    RefusedSong(song, request, refusal);
    return false;
}

void CSessionList::AcceptedSong(const CSongEntry& song, const TSongRequest& request) {
    if (PathFitsSession(song.path)) MoveFolderToTop(song.path);
    // The running add list brings the session up to date once it ends.
    if (CountsInAddList(request)) {
        ++addAdded_;
        return;
    }
    partners_.tracks.SetDirty(true);
    UpdateButtons(HasSelection());
    ShowShuffleButton(true);
    UpdateTotals(true);
}

void CSessionList::RefusedSong(const CSongEntry& song, const TSongRequest& request, const char* key) {
    if (request.origin == ESongOrigin::kAddList) {
        // The list tells of its failures together, at its end.
        if (CountsInAddList(request)) ++addFailed_;
        return;
    }
    if (key == kFailedPlaylistKey)
        ShowKeyedWarning(key, KeyedText(key));
    else if (key != nullptr)
        RefuseSong(key, song.musicInfo.title);
    UpdateTotals(false);
}

int CSessionList::AppendSongTrack(const CSongEntry& song, bool recordUndo, int listType) {
    if (!PathFitsSession(song.path)) return -1;
    const int index = partners_.tracks.InsertSong(song, INT_MAX);
    if (index < 0) return -1;
    if (!InsertRowFor(index, kAddRowFailed)) return -1;
    const int serial = RowSerial(index);
    if (recordUndo) RecordTrackAtom(index, CTrackAtom::kAdded);
    MarkPlayingIfPlayed(serial, song.path);
    if (listType == kSongListSession) SongAction(kSongActionAdd, serial, 0, song.path);
    return index;
}

void CSessionList::RefuseSong(const char* key, const char* title) {
    ShowKeyedWarning(key, FormatKeyedText(key, {title}));
}

bool CSessionList::AddPlaylist(const CSongEntry& playlist, bool recordUndo, int listType) {
    CPlaylist list;
    list.LoadFromFile(playlist.path, false);
    if (list.Count() >= 2) {
        std::vector<std::string> files;
        for (int i = 0; i < list.Count(); ++i) files.emplace_back(list.GetTrackFilePath(i));
        return AddSongsWithProgress(files, recordUndo, false) != 0;
    }
    // An empty playlist, or one whose only song does not load, adds
    // nothing: the playlist file itself is no song. Nor is a playlist in
    // it (a list naming itself would be opened without end).
    if (list.Count() == 1 && !IsPlaylistFile(list.GetTrackFilePath(0)))
        return AddSongPath(list.GetTrackFilePath(0), {ESongOrigin::kPlaylistSong, recordUndo, listType});
    ShowKeyedWarning(kFailedPlaylistKey, KeyedText(kFailedPlaylistKey));
    UpdateTotals(false);
    return false;
}

bool CSessionList::AddSong(const CSongEntry& song, bool recordUndo, int listType) {
    if (IsPlaylistFile(song.path)) return AddPlaylist(song, recordUndo, listType);
    return SettleReadSong(-1, song, {ESongOrigin::kEntry, recordUndo, listType});
}

bool CSessionList::AddSongFile(const char* path, bool recordUndo) {
    // A playlist entry is read as a playlist whatever it holds.
    if (IsPlaylistFile(path)) {
        CSongEntry playlist;
        playlist.LoadFromFile(path);
        return AddSong(playlist, recordUndo, kSongListSession);
    }
    return AddSongPath(path, {ESongOrigin::kSongFile, recordUndo, kSongListSession});
}

void CSessionList::BeginAddList(const std::vector<std::string>& files, bool recordUndo, bool libraryWording) {
    addList_ = files;
    addTotal_ = static_cast<int>(files.size());
    addAdded_ = 0;
    addFailed_ = 0;
    addRecordUndo_ = recordUndo;
    addLibraryWording_ = libraryWording;
    addStopped_ = false;
    addRunning_ = true;
    ++addListNumber_;
    addReading_ = 0;
}

bool CSessionList::AddListTick() {
    if (addStopped_) return false;
    // The list ends once every song it began reading is back.
    if (addList_.empty()) return addReading_ > 0;
    // The next file waits while the reader is busy with the list's songs.
    if (addReading_ >= kAddListReadsAhead) return true;
    const std::string path = addList_.front();
    // The import reads the file too: after the song's own read, on its
    // thread.
    std::function<void()> import = ImportJob(path);
    if (IsSongFile(path.c_str())) {
        AddSongPath(path, {ESongOrigin::kAddList, addRecordUndo_, kSongListSession, addListNumber_},
                    std::move(import));
    } else {
        ++addFailed_;
        if (import) RunOffWindow(std::move(import));
    }
    addList_.erase(addList_.begin());
    if (partners_.libraryTabAdded) partners_.libraryTabAdded(path.c_str());
    return !addList_.empty() || addReading_ > 0;
}

std::function<void()> CSessionList::ImportJob(const std::string& path) {
    if (partners_.library == nullptr || path.size() >= sizeof(TSVT_ImportEntry::path)) return {};
    TSVT_ImportEntry entry{};
    std::memcpy(entry.path, path.c_str(), path.size());
    entry.flags = kLibraryImportFlags;
    // The library posts what it found to the Library tab.
    void* target = LibraryPostTarget(AppWindowReceiver(EAppWindow::kLibraryTab));
    SVTENG_CSongvault* library = partners_.library;
    return [library, entry, target] { library->ImportSong(target, kLibraryImportFlags, &entry, true, nullptr); };
}

void CSessionList::RunOffWindow(std::function<void()> work) {
    if (partners_.songReader != nullptr)
        partners_.songReader->Run(std::move(work));
    else
        work();
}

int CSessionList::FinishAddList() {
    addList_.clear();
    // A stop ends the add: what was not added yet is not added.
    if (addStopped_) WithdrawUnreadAddListSongs();
    addRunning_ = false;
    addReading_ = 0;
    if (addStopped_) return 1;
    if (addAdded_ > 0 && addAdded_ < addTotal_) {
        ShowKeyedWarning(kFailedSomeKey, KeyedText(kFailedSomeKey));
    } else if (addAdded_ == 0 && addFailed_ > 0) {
        ShowKeyedWarning(kFailedPlaylistKey, KeyedText(kFailedPlaylistKey));
        return 0;
    }
    return 1;
}

std::string CSessionList::AddListProgressText() const {
    return FormatKeyedText(addLibraryWording_ ? kProgressLibKey : kProgressKey, {addAdded_, addTotal_, addFailed_});
}

const char* CSessionList::AddListTitleKey() const {
    return addLibraryWording_ ? kTitleLibKey : kTitleKey;
}

int CSessionList::AddSongsWithProgress(const std::vector<std::string>& files, bool recordUndo, bool libraryWording) {
    BeginAddList(files, recordUndo, libraryWording);
    const int result = View().RunAddSongsDialog(libraryWording);
    const bool any = !rows_.empty();
    UpdateButtons(HasSelection());
    ShowShuffleButton(any);
    if (addAdded_ > 0) {
        partners_.tracks.SetDirty(true);
        UpdateTotals(true);
    }
    return result;
}

void CSessionList::LoadSession(const std::vector<std::string>& names) {
    namespace fs = std::filesystem;
    std::vector<std::string> songs;
    bool anyAdded = false;
    // The songs named so far, added together.
    const auto addSongs = [&] {
        if (!songs.empty()) anyAdded = AddSongsWithProgress(songs, true, false) != 0 || anyAdded;
        songs.clear();
    };
    for (const std::string& name : names) {
        // A name without an extension names no song, playlist or session.
        if (name.find('.') == std::string::npos) continue;
        std::error_code error;
        if (!fs::is_regular_file(name, error)) continue;
        const std::string path = fs::absolute(name, error).lexically_normal().string();
        if (HasFileExtension(path.c_str(), "tps") != 0) {
            addSongs();
            // The session is the file's, and takes its name, only when it
            // holds the file's tracks alone; with what was named before the
            // file it is a new session that Save asks a name for.
            const bool alone = partners_.tracks.GetCount() == 0;
            const bool loaded = partners_.loadSessionFile && partners_.loadSessionFile(path.c_str());
            if (!loaded) {
                ShowFileMessageKey(nullptr, kFailedSessionKey, path, MB_OK | MB_ICONWARNING);
                continue;
            }
            RebuildRows();
            UpdateTotals(true);
            if (alone) {
                partners_.tracks.SetSessionName(path.c_str());
                partners_.tracks.SetDirty(false);
                return;
            }
            // The names after a session file are not read.
            anyAdded = true;
            break;
        }
        if (IsPlaylistFile(path.c_str())) {
            anyAdded = AddSongFile(path.c_str(), true) || anyAdded;
        } else {
            songs.push_back(path);
        }
    }
    addSongs();
    if (!anyAdded) return;
    partners_.tracks.SetDirty(true);
    UpdateButtons(HasSelection());
    ShowShuffleButton(!rows_.empty());
}
