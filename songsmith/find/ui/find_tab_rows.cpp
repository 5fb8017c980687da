// The Find page's rows at work: playing and marking them by click, all of
// them at once, the player's next song from them, following the player's
// song, tag edits made in the Library page, and sorting.
#include <strings.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "filekit/log.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/play_source.h"
#include "songsmith/session/song_actions.h"
#include "songsmith/session/song_entry.h"
#include "songsmith/find/find_marks.h"
#include "songsmith/find/ui/find_rows_model.h"
#include "songsmith/find/ui/find_tab.h"
#include "songsmith/base/tag_fields.h"
#include "songvault/records.h"

// Handles the Find page's listed rows: clicks play or mark them, the menus read the hot and
// clicked rows, the player's next song is picked from them, play-state messages move the playing
// mark, Library tag edits rewrite matching rows, and column clicks sort them. The hot, clicked and
// playing rows are held as entry serials and turned back into row indexes through the model on
// each use, so they follow the rows through sorts and removals. Passes over the whole row list run
// between Lock and Unlock, and changed rows are redrawn through RowChanged.
void CFindTab::SetHotRow(int row, bool playZone) {
    const TFoundRow* found = model_->RowAt(row);
    hotSerial_ = found != nullptr ? static_cast<long>(found->serial) : -1;
    hotPlayZone_ = found != nullptr && playZone;
}

// The stored serial is looked up again on every call, so a sort between calls is followed.
int CFindTab::HotRow() const { return model_->RowOfSerial(hotSerial_); }

int CFindTab::ClickedRow() const { return model_->RowOfSerial(clickedSerial_); }

void CFindTab::OnRowClick(int row, bool playZone) {
    TFoundRow* found = model_->RowAt(row);
    if (found == nullptr) return;
    SetHotRow(row, playZone);
    // The old clicked row is taken before the serial changes, so it is redrawn without its grey
    // cell.
    const int before = ClickedRow();
    clickedSerial_ = static_cast<long>(found->serial);
    model_->RowChanged(before);
    model_->RowChanged(row);
    // An unusable row is neither played nor marked.
    if (found->unusable) return;
    if (playZone) {
        PlayOrStopRow(row);
    } else {
        ToggleMark(row);
    }
}

void CFindTab::PlayOrStopRow(int row) {
    SetPlaySource(kPlaySourceFind);
    TFoundRow* found = model_->RowAt(row);
    if (found == nullptr) return;
    // A click on the playing row stops it: its playing mark is cleared before the stop is sent.
    if (model_->PlayingRow() == row) {
        CSongEntry entry = FoundRowPathEntry(*found);
        model_->SetPlayingSerial(-1);
        DoSongAction(kSongListFind, kSongActionStop, 0, 0, &entry);
        model_->RowChanged(row);
        return;
    }
    // Otherwise the old playing row loses its mark. The new row gets the mark only when the player
    // reports the start through OnPlayStateChanged.
    const int before = model_->PlayingRow();
    model_->SetPlayingSerial(-1);
    model_->RowChanged(before);
    PlayRow(row);
}

void CFindTab::PlayRow(int row) {
    TFoundRow* found = model_->RowAt(row);
    if (found == nullptr) return;
    // The row shows as playing once the player says its song started.
    CSongEntry entry = FoundRowPathEntry(*found);
    DoSongAction(kSongListFind, kSongActionPlay, 0, 0, &entry);
    model_->RowChanged(row);
}

int CFindTab::RowCount() { return static_cast<int>(model_->Rows().size()); }

TFoundRow* CFindTab::RowAt(int row) { return model_->RowAt(row); }

TFoundMarkPartners CFindTab::MarkPartners() const { return {partners.nextUndoSet, partners.addSongsWithProgress}; }

void CFindTab::ToggleMark(int row) {
    if (model_->RowAt(row) == nullptr) return;
    ToggleFoundMark(*this, row, MarkPartners());
    model_->RowChanged(row);
}

void CFindTab::SelectAll(bool mark) {
    Lock();
    const bool batched = MarkAllFound(*this, mark, MarkPartners());
    Unlock();
    // When the marks were set one by one rather than as a batch, the whole viewport is repainted.
    if (!batched && list_ != nullptr) list_->viewport()->update();
}

bool CFindTab::PlayNextSong(bool random, const char* path, bool forward) {
    Lock();
    const std::vector<TFoundRow>& rows = model_->Rows();
    int chosen = -1;
    if (random) {
        // Any row of another song, each as likely; none: no next song.
        std::vector<int> others;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (path == nullptr || strcasecmp(rows[i].Path(), path) != 0) others.push_back(static_cast<int>(i));
        if (!others.empty()) {
            std::uniform_int_distribution<std::size_t> pick(0, others.size() - 1);
            chosen = others[pick(random_)];
        }
    } else if (!rows.empty()) {
        const int count = static_cast<int>(rows.size());
        // Wraps at both ends: with 5 rows, forward from row 4 gives 5, which becomes 0, and
        // backward from row 0 gives -1, which becomes 4.
        chosen = model_->RowOfPath(path) + (forward ? 1 : -1);
        if (chosen >= count) chosen = 0;
        if (chosen < 0) chosen = count - 1;
    }
    Unlock();
    if (chosen < 0) return false;
    PlayRow(chosen);
    return true;
}

void CFindTab::OnPlayStateChanged(const TAppMessage& message) {
    // The low 16 bits carry the sound id, and anything above them means a start. For example,
    // 0x10003 is a start of sound 3, while 0x3 is a stop of sound 3.
    const bool started = message.lParam > 0xFFFF;
    const int before = model_->PlayingRow();
    if (started) {
        model_->SetPlayingSerial(-1);
        model_->RowChanged(before);
    }
    std::string path;
    if (partners.songPathOfSound &&
        !partners.songPathOfSound(static_cast<std::uint32_t>(message.lParam & 0xFFFF), path))
        path.clear();
    const int row = path.empty() ? -1 : model_->RowOfPath(path.c_str());
    // On a stop the playing mark is cleared, whichever sound stopped.
    if (!started) {
        model_->SetPlayingSerial(-1);
        model_->RowChanged(before);
        return;
    }
    const TFoundRow* found = model_->RowAt(row);
    // A started sound whose path is not listed leaves no row playing, since the mark was cleared
    // above.
    if (found == nullptr) return;
    model_->SetPlayingSerial(static_cast<long>(found->serial));
    model_->RowChanged(row);
    ScrollRowIntoView(row);
}

void CFindTab::ScrollRowIntoView(int row) {
    if (list_ == nullptr) return;
    const int rowHeight = std::max(1, list_->verticalHeader()->defaultSectionSize());
    const int visible = std::max(1, list_->viewport()->height() / rowHeight);
    QScrollBar* bar = list_->verticalScrollBar();
    const int first = bar->value();
    // Example: 10 rows visible, first row 0, row 15: the value becomes 7, so rows 7 to 16 show and
    // row 15 is second to last.
    if (row >= first + visible) {
        // Below: it becomes the second-to-last row shown.
        bar->setValue(std::max(0, row - visible + 2));
    } else if (row < first) {
        // Above: one row above it shows too.
        bar->setValue(std::max(0, row - 1));
    }
}

void CFindTab::ChangeSongTag(const char* path, const TSVT_Song& song) {
    if (path == nullptr) return;
    Lock();
    // Every row with this path is rewritten, not just the first one found.
    for (int row = 0; row < static_cast<int>(model_->Rows().size()); ++row) {
        const TFoundRow* found = model_->RowAt(row);
        if (found == nullptr || strcasecmp(found->Path(), path) != 0) continue;
        // The row shows no year: the record's year reaches the session when
        // the song is added, read from its file then.
        TFoundFacts facts;
        facts.path = FieldText(song.path);
        facts.title = FieldText(song.title);
        facts.album = FieldText(song.album);
        facts.artist = FieldText(song.artist);
        // The format text stays the row's own.
        facts.formatText = found->FormatText();
        facts.genre = song.genre;
        model_->SetRowFacts(row, facts);
    }
    Unlock();
}

void CFindTab::LoadButtonBitmaps() { SetFindImage(IsSearching() ? kFindStopImage : kFindImage); }

void CFindTab::SortByColumn(int column) {
    // While the placeholder shows, a click neither changes the order nor sorts.
    if (model_->Placeholder()) return;
    sortOrder_.Click(column);
    Lock();
    model_->Sort(sortOrder_);
    Unlock();
}
