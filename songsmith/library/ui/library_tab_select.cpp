// Checking and playing on the Library page: the check marks' rule lies in
// songsmith/library/library_checks.h, the page loads the songs it asks for;
// a song row plays its song.
#include <QTreeWidget>
#include <string>
#include <vector>

#include "songsmith/base/library_links.h"
#include "songsmith/session/song_actions.h"
#include "songsmith/library/ui/library_tab.h"

namespace {

// The player's list of the Library page.
constexpr int kLibraryPlaySource = 3;

}  // namespace

// Resets entry_ before loading, so a failed load or a missing songLoader leaves no earlier song's
// data in it; with no songLoader set this returns false without calling anything.
bool CLibraryTab::LoadSong(const char* path) {
    entry_.Reset();
    return songLoader && songLoader(path, entry_);
}

// The load's result is dropped: on failure the caller gets the freshly reset entry.
CSongEntry& CLibraryTab::LoadSongEntry(const char* path) {
    LoadSong(path);
    return entry_;
}

void CLibraryTab::SetCheckMark(std::uint32_t kind, std::int32_t id, int value) { checks_.SetCheckMark(kind, id, value); }

void CLibraryTab::SetSongPlayState(const char* path, bool playing) {
    CLibNode* node = path != nullptr ? nodes_.FindSongByPath(path) : nullptr;
    if (node == nullptr) return;
    node->checked = playing;
    RedrawRows(node);
}

// Acts as a toggle. Given the song already playing, it sends Stop, clears playing_ and only
// redraws that row. Given another song, it first clears and redraws the old one, then loads and
// plays the new one. The player's source is set to the Library list in both cases.
void CLibraryTab::OnPlayStop(CLibNode* node) {
    if (node == nullptr || !node->IsSong()) return;
    if (partners_.setPlaySource) partners_.setPlaySource(kLibraryPlaySource);
    if (playing_ != nullptr) {
        CLibNode* was = playing_;
        playing_ = nullptr;
        if (was == node) {
            DoSongAction(kSongListLibrary, kSongActionStop, 0, 0, nullptr);
            RedrawRows(was);
            return;
        }
        RedrawRows(was);
    }
    // A song that will not load is handed to the checks and nothing plays. Any song that was
    // playing has already been cleared above.
    if (!LoadSong(node->text.c_str())) {
        checks_.SongDidNotLoad(node->text.c_str());
        return;
    }
    lastPlayedPath_ = node->text;
    DoSongAction(kSongListLibrary, kSongActionPlay, 0, 0, &entry_);
    RedrawRows(node);
}

bool CLibraryTab::PlayNextSong(bool random, const char* path, bool previous) {
    CLibNode* current = path != nullptr ? nodes_.FindSongByPath(path) : nullptr;
    // Starts from the genre row only when the clicked row is this same song's genre row, so the
    // next song is picked in the view the user is in.
    TLibRow start{current, current != nullptr && clicked_.node == current && clicked_.genreRow};
    const TLibRow chosen = PickNextSongRow(
        nodes_, start, previous, random, [this](CLibNode* song) { return LoadSong(song->text.c_str()); },
        this->random);
    if (!chosen) return false;
    CLibNode* song = chosen.node;
    // The song's folders open so that its row can be seen.
    EnsureRow(chosen);
    CLibNode* folder = chosen.genreRow ? song->genre : song->parent;
    // Opens at most two folder levels, e.g. a song's album and then its artist. expanded is set as
    // well, so a later PopulateTree opens them again.
    for (int level = 0; level < 2 && folder != nullptr; ++level, folder = folder->parent) {
        folder->expanded = true;
        ExpandRow(folder);
    }
    SetClickedRow(chosen);
    if (QTreeWidgetItem* item = ItemOfRow(chosen)) {
        // As in SelectRow, populating_ marks the current-row change as the page's own, so
        // OnItemExpanded records no expand state meanwhile.
        populating_ = true;
        tree_->setCurrentItem(item);
        populating_ = false;
        tree_->scrollToItem(item);
    }
    lastPlayedPath_ = song->text;
    DoSongAction(kSongListLibrary, kSongActionPlay, 0, 0, &entry_);
    RedrawRows(song);
    return true;
}
