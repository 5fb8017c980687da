/*
 * Keeps the session pane's rows in step with the track list. rows_ holds the serial of each row's
 * track, in row order, while selection is kept on the tracks themselves. Reads and writes of the
 * tracks take the list's lock. View() falls back to a view that does nothing when no pane is set,
 * so the list also works without a window. The constructor fills in the partners left empty.
 * WindowProc takes the program's messages about tracks, song reads and playback; OnButton takes
 * the pane's buttons and ignores them while a burn step runs. playingSerial_ marks the row of the
 * sound that is playing.
 */
#include "songsmith/session/session_list.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "filekit/log.h"
#include "platform/tick.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/app_windows.h"
#include "songsmith/base/burn_status.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/session_list_view.h"
#include "songsmith/session/session_player.h"
#include "songsmith/session/song_actions.h"
#include "songsmith/session/song_entry.h"
#include "songsmith/session/song_link_page.h"
#include "songsmith/session/track_list.h"
#include "songsmith/session/track_states.h"

namespace {

// Without a pane nothing is shown, every row is taken, and the add list
// runs through at once.
class CNoSessionView final : public ISessionListView {
public:
    explicit CNoSessionView(CSessionList& owner) : owner_(owner) {}
    // Reporting success keeps RebuildRows from logging a failure for every track.
    bool InsertRow(int, int) override { return true; }
    void DeleteRow(int) override {}
    void DeleteAllRows() override {}
    void MoveRow(int, int) override {}
    void RedrawRows(int, int) override {}
    void EnsureVisible(int) override {}
    void ShowSelected(int, bool) override {}
    void ShowFocus(int) override {}
    void ShowButtons(bool) override {}
    void ShowTotals(const std::string&, bool) override {}
    void SetClipboardText(const std::string&) override {}
    void ShowWaitCursor(bool) override {}
    int RunAddSongsDialog(bool) override {
        // No window hears of the songs read meanwhile: the list waits for
        // them itself.
        while (owner_.AddListTick()) owner_.WaitForSongReads();
        // The add list's own result is handed back as if the dialog had returned it.
        return owner_.FinishAddList();
    }

private:
    CSessionList& owner_;
};

}  // namespace

CSessionList::CSessionList(TSessionListPartners partners)
    : partners_(std::move(partners)), nullView_(std::make_unique<CNoSessionView>(*this)) {
    // Each partner left empty gets a default here, so later code calls them without checking.
    if (!partners_.songAction) partners_.songAction = DoSongAction;
    if (!partners_.random) partners_.random = [] { return static_cast<std::uint32_t>(std::rand()); };
    if (!partners_.tickMs) partners_.tickMs = [] { return GetTickCount(); };
    if (!partners_.loadSessionFile) {
        CTrackList& tracks = partners_.tracks;
        // The loader is bound to the track list given in partners, not to partners_.
        partners_.loadSessionFile = [&tracks](const char* path) { return tracks.LoadSession(path); };
    }
}

CSessionList::~CSessionList() = default;

void CSessionList::SetChangedSinceConversion(bool changed) {
    changedSinceConversion_ = changed;
    // Marking the session unchanged records the edit count, which ChangedSinceConversion compares
    // against later.
    if (!changed) editsAtConversion_ = partners_.tracks.EditCount();
}

bool CSessionList::ChangedSinceConversion() const {
    // With 7 edits recorded at the reset and 9 now, this is true even though the flag is false.
    return changedSinceConversion_ || partners_.tracks.EditCount() != editsAtConversion_;
}

void CSessionList::SetView(ISessionListView* view) {
    view_ = view;
}

ISessionListView& CSessionList::View() {
    return view_ != nullptr ? *view_ : *nullView_;
}

bool CSessionList::BurnStepRuns() const {
    // Without a burn partner a burn step never counts as running.
    return partners_.burn != nullptr && IsBurnStepState(partners_.burn->BurnState());
}

bool CSessionList::TrimAutomatically() const {
    return partners_.prefs.bTrimSoundsAutomatically != 0;
}

int CSessionList::IndexOfSerial(int serial) {
    return partners_.tracks.FindBySerial(serial);
}

int CSessionList::RowSerial(int row) const {
    // -1 stands for no row, the same value used for no focused or playing serial.
    return row >= 0 && row < RowCount() ? rows_[static_cast<std::size_t>(row)] : -1;
}

void CSessionList::RebuildRows() {
    View().DeleteAllRows();
    rows_.clear();
    // Clearing the playing mark lets MarkPlayingIfPlayed find the playing track again among the
    // rebuilt rows.
    playingSerial_ = -1;
    struct TRow {
        int serial;
        std::string path;
    };
    std::vector<TRow> tracks;
    {
        CTrackList& list = partners_.tracks;
        // Serials and paths are copied under the lock; the view and song actions below run with it
        // released.
        list.Lock();
        for (int i = 0; i < list.GetCount(); ++i)
            tracks.push_back({list.GetAt(i)->GetSerial(), list.GetAt(i)->GetPath()});
        list.Unlock();
    }
    for (const TRow& row : tracks) {
        const int index = RowCount();
        // The serial is kept before the pane is asked, so rows_ stays aligned with the track list
        // even when InsertRow fails.
        rows_.push_back(row.serial);
        // The track stays in the session even when the pane cannot show it.
        if (!View().InsertRow(index, row.serial)) LogFmt("Failed to add track %d to list view!", index);
        SongAction(kSongActionAdd, row.serial, 0, row.path);
        // Only the first track whose path is playing gets marked, because the mark, once set,
        // stops further checks.
        MarkPlayingIfPlayed(row.serial, row.path);
    }
    UpdateButtons(HasSelection());
    ShowShuffleButton(!rows_.empty());
}

void CSessionList::RefreshTrack(int serial) {
    // The track list's index is used as the row, which holds only while rows_ keeps the track
    // list's order.
    const int row = IndexOfSerial(serial);
    if (row < 0 || row >= RowCount()) return;
    // While a burn step runs, the changed row is scrolled into view instead of redrawn.
    if (BurnStepRuns())
        View().EnsureVisible(row);
    else
        View().RedrawRows(row, row);
}

void CSessionList::EnsureVisible(int row) {
    if (row >= 0 && row < RowCount()) View().EnsureVisible(row);
}

void CSessionList::UpdateButtons(bool anySelected) {
    View().ShowButtons(anySelected);
}

void CSessionList::UpdateTotals(bool redrawRows) {
    // The capacity is asked before the list is locked.
    const std::int32_t capacityMs = partners_.burn != nullptr ? partners_.burn->DiscCapacityMs() : 0;
    // The global UpdateTotals builds the totals from the tracks; the text is kept in totalsText_
    // as well as shown.
    totalsText_ = FormatTotals(::UpdateTotals(SessionTotalsInput(partners_.tracks, TrimAutomatically(), capacityMs)));
    View().ShowTotals(totalsText_, redrawRows);
}

void CSessionList::RefreshSessionState() {
    UpdateTotals(false);
    UpdateButtons(HasSelection());
    ShowShuffleButton(!rows_.empty());
}

void CSessionList::ShowRowSelected(int serial, bool selected) {
    const int row = IndexOfSerial(serial);
    if (row >= 0 && row < RowCount()) View().ShowSelected(row, selected);
}

void CSessionList::SelectAll(bool select) {
    CTrackList& list = partners_.tracks;
    list.Lock();
    for (int i = 0; i < list.GetCount(); ++i) list.GetAt(i)->SetSelected(select);
    list.Unlock();
    for (int row = 0; row < RowCount(); ++row) View().ShowSelected(row, select);
    // Selecting or clearing everything leaves no focused row either way.
    View().ShowFocus(-1);
    focusedSerial_ = -1;
    // The buttons are enabled only when tracks were selected and rows exist.
    UpdateButtons(select && !rows_.empty());
}

void CSessionList::SelectTrack(int serial) {
    // The focus moves only when the serial is found in the track list.
    MarkTrackSelected(serial);
    const int index = IndexOfSerial(serial);
    if (index < 0) return;
    focusedSerial_ = serial;
    View().ShowFocus(index);
}

void CSessionList::MarkTrackSelected(int serial) {
    CTrackList& list = partners_.tracks;
    list.Lock();
    const int index = list.FindBySerial(serial);
    if (index >= 0) list.GetAt(index)->SetSelected(true);
    list.Unlock();
    if (index < 0) return;
    ShowRowSelected(serial, true);
    UpdateButtons(true);
}

void CSessionList::EnsureTrackVisible(int serial) {
    EnsureVisible(IndexOfSerial(serial));
}

bool CSessionList::HasSelection() {
    CTrackList& list = partners_.tracks;
    list.Lock();
    bool any = false;
    // The loop stops at the first selected track.
    for (int i = 0; i < list.GetCount() && !any; ++i) any = list.GetAt(i)->IsSelected();
    list.Unlock();
    return any;
}

void CSessionList::TakeUserSelection(const std::vector<int>& selectedRows, int focusedRow) {
    std::vector<bool> selected(rows_.size());
    // Rows out of range are ignored, and an out-of-range focused row leaves the focus at -1.
    for (int row : selectedRows)
        if (row >= 0 && row < RowCount()) selected[static_cast<std::size_t>(row)] = true;
    CTrackList& list = partners_.tracks;
    list.Lock();
    for (int row = 0; row < RowCount(); ++row) {
        const int index = list.FindBySerial(rows_[static_cast<std::size_t>(row)]);
        // A row whose serial is not found in the track list keeps no selection state.
        if (index >= 0) list.GetAt(index)->SetSelected(selected[static_cast<std::size_t>(row)]);
    }
    list.Unlock();
    focusedSerial_ = RowSerial(focusedRow);
    UpdateButtons(std::find(selected.begin(), selected.end(), true) != selected.end());
}

std::vector<int> CSessionList::SelectedSerials() {
    std::vector<int> serials;
    CTrackList& list = partners_.tracks;
    list.Lock();
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i)->IsSelected()) serials.push_back(list.GetAt(i)->GetSerial());
    list.Unlock();
    return serials;
}

bool CSessionList::SongAction(int action, int serial, unsigned lParam, const std::string& path) {
    CSongEntry song;
    // A path longer than the entry's buffer is cut short by snprintf.
    std::snprintf(song.path, sizeof song.path, "%s", path.c_str());
    return partners_.songAction(kSongListSession, action, serial, lParam, &song);
}

void CSessionList::ShowShuffleButton(bool enabled) {
    // The toolbar's Shuffle button is enabled with 1 and disabled with 0.
    PostToAppWindow(EAppWindow::kToolbar,
                    TAppMessage{TB_ENABLEBUTTON, static_cast<std::uintptr_t>(kShuffleCommand), enabled ? 1 : 0,
                                nullptr});
}

void CSessionList::AfterCountChange() {
    const bool any = !rows_.empty();
    // An emptied session also loses its focused track; the Shuffle button and the totals follow
    // the count either way.
    if (!any) {
        UpdateButtons(false);
        focusedSerial_ = -1;
    }
    ShowShuffleButton(any);
    UpdateTotals(false);
}

void CSessionList::MarkPlayingIfPlayed(int serial, const std::string& path) {
    // Only one row is marked as playing, and none is marked without a player.
    if (playingSerial_ != -1 || partners_.player == nullptr) return;
    if (!partners_.player->IsPlayingFile(path.c_str())) return;
    playingSerial_ = serial;
    // The sound's id is kept along with the row it plays for.
    playingSoundId_ = partners_.player->CurrentSoundId();
    RefreshTrack(serial);
}

void CSessionList::OnButton(int id) {
    // A burn reads the session as it stands.
    if (BurnStepRuns()) return;
    switch (id) {
        case kMoveUpButton:
            MoveSelectedUp();
            break;
        case kMoveDownButton:
            MoveSelectedDown();
            break;
        case kDeleteButton:
            // The wait cursor covers the delete, which may take a while with many tracks.
            View().ShowWaitCursor(true);
            DeleteSelected();
            View().ShowWaitCursor(false);
            break;
        default:
            break;
    }
}

std::intptr_t CSessionList::WindowProc(const TAppMessage& message) {
    switch (message.number) {
        case WM_SESSION_TRACKCHANGED:
            RefreshTrack(static_cast<int>(message.lParam));
            UpdateTotals(false);
            return 0;
        case WM_TRACKS_LOADED:
            UpdateTotals(false);
            return 0;
        case WM_SESSION_SONGREAD:
            TakeSongReads();
            return 0;
        case WM_PLAYSTATE_CHANGED:
            // The high 16 bits of lParam become the flag and the low 16 bits the id, so lParam
            // 0x00010005 gives true and 5, with wParam as the row argument.
            OnPlayStateChanged(((message.lParam >> 16) & 0xFFFF) != 0,
                               static_cast<int>(static_cast<std::intptr_t>(message.wParam)),
                               static_cast<std::uint32_t>(message.lParam & 0xFFFF));
            return 0;
        default:
            // Every message returns 0, handled or not.
            return 0;
    }
}
