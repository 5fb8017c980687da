/*
 * CCdDisc follows the disc in one drive for a CD page. Tick polls the drive's media status, and
 * FollowSwap checks whether the disc has been exchanged, either from the drive's count of media
 * changes or by re-reading the table and comparing disc IDs. GetRDBID reads the table, sets the
 * state to none, blank, data or audio CD, builds the track rows once per disc and keeps look-up
 * and ripping enabled or disabled to match. Marking rows adds ripped tracks to the session or
 * removes them, with StartCdSessionStep grouping each action into one Undo. The changed, busy,
 * stopPlayback and lookUpTitles callbacks are optional, and each is tested before it is called.
 */
#include "songsmith/cd/cd_disc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "filekit/log.h"
#include "platter/device.h"
#include "songsmith/cd/cd_lookup_answers.h"
#include "songsmith/cd/cd_menu_states.h"
#include "songsmith/cd/cd_page_services.h"
#include "songsmith/cd/cd_session_link.h"
#include "songsmith/base/keyed_format.h"
#include "titlefetch/titlefetch.h"

namespace {

// snprintf truncates to N − 1 characters and always terminates the field, so an empty text clears
// it.
template <std::size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    std::snprintf(field, N, "%s", text.c_str());
}

// The disc ID: the drive's own, else the one the track positions give.
std::uint32_t DiscIdOf(const PLATTER_CDevice& drive) {
    // A nonzero ID from the drive takes precedence; 0 falls back to the ID computed from the track
    // positions.
    if (drive.discId != 0) return drive.discId;
    return ProgramTitlefetch().GetDiscID(drive.trackPositions);
}

}  // namespace

// The record starts out empty, so AddRows can write into it before any look-up.
CCdDisc::CCdDisc(PLATTER_CDevice* drive) : drive_(drive), record_(std::make_unique<CDiscRecord>()) {}

CCdDisc::~CCdDisc() = default;

void CCdDisc::Changed() {
    if (changed) changed();
}

void CCdDisc::SetStatusKey(const char* key) { statusText_ = KeyedText(key); }

void CCdDisc::SetStatusText(std::string text) { statusText_ = std::move(text); }

void CCdDisc::ReplaceRows(TCDRows rows) {
    rows_ = std::move(rows);
    messageRows_ = false;
    // Indices that no longer reach a row are reset to -1; for example, current row 12 after a
    // replacement with 10 rows.
    if (Row(currentRow_) == nullptr) currentRow_ = -1;
    if (Row(playingIndex_) == nullptr) playingIndex_ = -1;
}

void CCdDisc::TakeRecord(std::unique_ptr<CDiscRecord> record) {
    // A null record is ignored, and the one already held is kept.
    if (record != nullptr) record_ = std::move(record);
}

void CCdDisc::EnableLookUp(bool enable) {
    lookUpEnabled_ = enable;
    Changed();
}

void CCdDisc::FollowRows() {
    ripEnabled_ = HasTracksToRip();
    Changed();
}

void CCdDisc::SetRipEnabled(bool enable) {
    ripEnabled_ = enable;
    Changed();
}

void CCdDisc::FillEmptyTitles() {
    // Only empty titles are filled, from the track number; titles already present are kept.
    for (auto& row : rows_)
        if (row->info->title[0] == '\0') CopyText(row->info->title, DefaultTrackTitle(row->info->trackNumber));
}

void CCdDisc::DeleteRows() {
    rows_.clear();
    messageRows_ = false;
    currentRow_ = -1;
    playingIndex_ = -1;
}

void CCdDisc::ShowMessageRows(const char* statusKey) {
    DeleteRows();
    messageRows_ = true;
    SetStatusKey(statusKey);
    Changed();
}

const char* CCdDisc::MessageKey() const {
    switch (state_) {
        // The keys carry %d for formatting. Every state other than blank and data, the audio CD
        // included, gets the empty-CD text.
        case kCdStateBlank:
            return "CDTab_BlankCD%d";
        case kCdStateDataCd:
            return "CDTab_DataCD%d";
        default:
            return "CDTab_EmptyCD%d";
    }
}

void CCdDisc::Tick(int driveState) {
    // No polling during a burn step, and nothing at all without a drive.
    if (drive_ == nullptr || IsBurnStepState(driveState)) return;
    drive_->RefreshStatus();
    const std::int32_t status = drive_->mediaStatus.load();
    if (status == PLATTER_MEDIA_NONE) {
        ShowEmptyDrive();
        return;
    }
    // Any other status (0 included) says nothing about a disc.
    if (status < 2 || status > 4) return;
    // A disc is already known here. Without counted media changes, MediaChangedSinceRead is false,
    // so Tick never re-reads a known disc and swaps are left to FollowSwap.
    if (state_ != kCdStateNone && state_ != kCdStateUnknown) {
        // The next disc has the same status as the last: only the drive's
        // count of media changes tells a swap.
        if (!MediaChangedSinceRead()) return;
        ForgetDisc();
    }
    ReadNewDisc();
}

void CCdDisc::ShowEmptyDrive() {
    // Only an audio disc has playback to stop and track rows to drop; a blank or data disc was
    // already showing message rows.
    if (state_ == kCdStateAudioCd) {
        if (stopPlayback) stopPlayback();
        DeleteRows();
        SetStatusKey("CDTab_InsertCD");
    }
    if (state_ != kCdStateNone) messageRows_ = true;
    state_ = kCdStateNone;
    lookUpEnabled_ = false;
    ripEnabled_ = false;
    Changed();
}

// Leaves the state at none, so the next read starts from scratch and ReadDiscInfo's own row check
// does not run it a second time.
void CCdDisc::ForgetDisc() {
    LogFmt("CCDTab - The disc 0x%08x was swapped for another; the new disc is read.", discId_);
    if (state_ == kCdStateAudioCd && stopPlayback) stopPlayback();
    DeleteRows();
    state_ = kCdStateNone;
}

void CCdDisc::ReadNewDisc() {
    lookUpEnabled_ = false;
    GetRDBID(false);
    // A read that leaves the state at none, after a failure or with no tracks, is shown as a blank
    // disc with the insert message.
    if (state_ == kCdStateNone) state_ = kCdStateBlank;
    if (state_ == kCdStateBlank || state_ == kCdStateDataCd) ShowMessageRows("CDTab_InsertCD");
    Changed();
}

bool CCdDisc::MediaChangedSinceRead() const {
    // Without counted media changes this is always false.
    return drive_->countsMediaChanges && drive_->mediaChanges.load() != readAtChange_;
}

bool CCdDisc::DiscSwapped() {
    // An empty drive counts as a swap. When the drive counts media changes, the count decides;
    // otherwise the table is re-read and the disc IDs are compared.
    if (drive_ == nullptr || state_ == kCdStateNone || state_ == kCdStateUnknown) return false;
    drive_->RefreshStatus();
    if (drive_->mediaStatus.load() == PLATTER_MEDIA_NONE) return true;
    if (drive_->countsMediaChanges) return MediaChangedSinceRead();
    // A disc whose table cannot be read is not the one the rows show; the
    // same disc keeps the table as the page read it (an Enhanced CD's
    // corrected length with it).
    std::vector<PLATTER_TTrackInfo> table(std::begin(drive_->trackTable), std::end(drive_->trackTable));
    // When the disc is the same, the saved table is put back, so a correction made earlier
    // survives the re-read.
    const bool same = drive_->ReadDeviceInfo() && DiscIdOf(*drive_) == discId_;
    if (same) std::copy(table.begin(), table.end(), std::begin(drive_->trackTable));
    return !same;
}

void CCdDisc::ReadSwappedDisc() {
    if (drive_ == nullptr) return;
    // Uses the status that DiscSwapped has just refreshed, so it must only follow that call, as in
    // FollowSwap.
    if (drive_->mediaStatus.load() == PLATTER_MEDIA_NONE) {
        ShowEmptyDrive();
        return;
    }
    ForgetDisc();
    ReadNewDisc();
}

bool CCdDisc::FollowSwap() {
    if (!DiscSwapped()) return false;
    ReadSwappedDisc();
    return true;
}

bool CCdDisc::ReadDiscInfo() {
    // Returns true only for an audio disc whose table is usable. A failed read sets the state to
    // none and still enables look-up; a disc whose tracks are all data, or that has none, returns
    // false.
    lookUpEnabled_ = false;
    // The count before the table: a change while the table is read shows
    // as one at the next look, never goes unseen.
    if (drive_->countsMediaChanges) {
        drive_->RefreshStatus();
        readAtChange_ = drive_->mediaChanges.load();
    }
    if (!drive_->ReadDeviceInfo()) {
        discId_ = 0;
        Log("CCDTab::_GetRDBID - _pDevice->ReadDeviceInfo() failed!");
        lookUpEnabled_ = true;
        state_ = kCdStateNone;
        return false;
    }
    const std::uint32_t id = DiscIdOf(*drive_);
    // Rows kept from before are another disc's when the ID changed (a swap
    // that Look Up reads before the timer saw it): they go.
    if (!rows_.empty() && id != discId_) ForgetDisc();
    discId_ = id;
    LogFmt("CDTab::_GetRDBID - After ReadDeviceInfo, device's ID = 0x%08x, _discID = 0x%08x", drive_->discId,
           discId_);
    const std::int32_t tracks = std::clamp<std::int32_t>(drive_->trackCount, 0, PLATTER_MAX_TRACKS);
    const std::int32_t dataTracks = drive_->GetNumDataTracks();
    if (dataTracks == tracks) {
        // All tracks being data means a data CD, but only with at least one track; zero tracks
        // means no disc.
        state_ = tracks > 0 ? kCdStateDataCd : kCdStateNone;
        lookUpEnabled_ = false;
        Log("CDTab::_GetRDBID - returning, no audio tracks -- data CD or failed read");
        return false;
    }
    state_ = kCdStateAudioCd;
    // A disc mixing data and audio needs its last audio length corrected, unless the drive reports
    // that no correction is needed.
    return dataTracks == 0 || drive_->correctionNotNeeded != 0 || CorrectEnhancedCd();
}

bool CCdDisc::CorrectEnhancedCd() {
    TITLEFETCH_CTitlefetch& titles = ProgramTitlefetch();
    MvList<PLATTER_TTrackPos*> times;
    // On failure the state becomes none and false is returned; the list is freed on both paths.
    if (!titles.GetTrackTimes(times, drive_->driveText.c_str())) {
        Log("CCDTab::_GetRDBID - GetTrackTimes() failed!");
        titles.DeallocTrackPosList(&times, false);
        state_ = kCdStateNone;
        return false;
    }
    CorrectLastAudioLength(drive_->trackTable, drive_->trackCount, times);
    titles.DeallocTrackPosList(&times, false);
    return true;
}

void CCdDisc::AddRows() {
    // Rows are built only once per disc, and the album record is reset to an empty artist, the
    // unknown-album title and the unknown genre.
    if (!rows_.empty()) return;
    rows_ = MakeDiscRows(drive_->trackTable, drive_->trackCount, discId_);
    messageRows_ = false;
    CopyText(record_->record.artist, "");
    CopyText(record_->record.title, UnknownAlbumTitle(discId_));
    CopyText(record_->record.genre, kUnknownGenreText);
}

void CCdDisc::GetRDBID(bool forced) {
    if (drive_ == nullptr) return;
    // busy brackets the whole read, true first and false at the end, whether or not the read
    // succeeds.
    if (busy) busy(true);
    if (ReadDiscInfo()) {
        AddRows();
        // forced is passed to lookUpTitles. If no look-up starts, the Look Up command is enabled
        // instead.
        const bool lookingUp = lookUpTitles && lookUpTitles(forced);
        if (!lookingUp) lookUpEnabled_ = true;
        SetStatusKey("CDTab_SelectTracks");
        ripEnabled_ = HasTracksToRip();
    }
    if (busy) busy(false);
    Changed();
}

void CCdDisc::OnSelect(int row, bool mark) {
    // The session step opens before marking, so the track that is added goes back with one Undo.
    StartCdSessionStep();
    MarkRow(row, mark);
}

void CCdDisc::MarkRow(int row, bool mark) {
    TCDTrackRow* target = Row(row);
    if (target == nullptr) return;
    // Marking adds a row to the session only while the add switch is on and its rip is done.
    // Unmarking always removes it, and a row already in the requested state is left alone.
    if (mark && target->marked == 0) {
        target->marked = 1;
        if (addToSession_ && target->percent == kCdRipDone) AddCdRowToSession(*target);
    } else if (!mark && target->marked != 0) {
        target->marked = 0;
        RemoveCdRowFromSession(*target);
    }
    FollowRows();
}

void CCdDisc::FlipCurrentMark() {
    if (const TCDTrackRow* row = Row(currentRow_)) OnSelect(currentRow_, row->marked == 0);
}

void CCdDisc::SelectOrDeselectAll() {
    // If any row is marked, every row is unmarked; only when none is marked are all rows marked.
    const bool mark = !AnyMarked();
    // The rows added go back with one Undo, as a checked album on the
    // Library page does.
    StartCdSessionStep();
    for (int i = 0; i < RowCount(); ++i) MarkRow(i, mark);
    FollowRows();
}

void CCdDisc::ClearRipped() {
    // Every row goes back to ready with 0 percent, and rip enabling is then recomputed from the
    // rows.
    for (auto& row : rows_) {
        row->SetStatus(kCdRowReady);
        row->percent = 0;
    }
    FollowRows();
}

void CCdDisc::ToggleAddToSession() {
    addToSession_ = !addToSession_;
    // Every marked row the switch adds goes back with one Undo.
    if (addToSession_) StartCdSessionStep();
    for (auto& row : rows_) {
        if (row->marked == 0) continue;
        if (addToSession_)
            AddCdRowToSession(*row);
        else
            RemoveCdRowFromSession(*row);
    }
    Changed();
}

void CCdDisc::SetSongPlayState(const char* path, bool state) {
    // Rows not ripped yet have no file.
    if (path == nullptr || path[0] == '\0') return;
    for (auto& row : rows_) {
        // Only the first row with this path changes; inSession and marked both follow the state.
        if (std::strcmp(row->info->path, path) != 0) continue;
        row->inSession = state ? 1 : 0;
        row->marked = state ? 1 : 0;
        Changed();
        return;
    }
}

bool CCdDisc::HasTracksToRip() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const auto& row) { return row->IsToRip(); });
}

bool CCdDisc::AnyMarked() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const auto& row) { return row->marked != 0; });
}

bool CCdDisc::AnyRipped() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const auto& row) { return row->percent == kCdRipDone; });
}

TCDTrackRow* CCdDisc::Row(int index) const {
    // Out-of-range indices, -1 included, give nullptr, which callers check before using the row.
    if (index < 0 || index >= RowCount()) return nullptr;
    return rows_[static_cast<std::size_t>(index)].get();
}

TONECORE_CMusicInfo* CCdDisc::GetTrackMusicInfo(int index) const {
    const TCDTrackRow* row = Row(index);
    return row == nullptr ? nullptr : row->info.get();
}
