// The Library page's check marks, their undo and the adding of the checked
// songs to the session.
#include "songsmith/library/library_checks.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "songsmith/base/library_links.h"
#include "songsmith/library/library_nodes.h"
#include "songsmith/library/node_flag_atom.h"
#include "songsmith/session/song_actions.h"
#include "utilities/undo_manager.h"

namespace {

bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

// A path that exists as a regular file but did not load is reported as unreadable. Anything else,
// including a folder at that path or a path that cannot be examined, is reported as missing.
void CLibraryChecks::SongDidNotLoad(const char* path) {
    if (FileExists(path))
        view_.WarnUnreadableSong(path);
    else
        view_.WarnMissingSong(path);
}

// Only the direct parent is examined, and only when it is a check folder. A mixed state, such as
// children A checked and B unchecked, gives any true and all false, so the parent keeps its mark.
// Rows are redrawn only when the mark actually flips.
void CLibraryChecks::SetParentMark(CLibNode* node) {
    CLibNode* parent = node->parent;
    if (parent == nullptr || !parent->IsCheckFolder()) return;
    const bool any = std::any_of(parent->children.begin(), parent->children.end(),
                                 [](const CLibNode* child) { return child->checked; });
    // std::all_of is true on an empty range, so the emptiness test keeps a childless folder from
    // being set.
    const bool all = !parent->children.empty() &&
                     std::all_of(parent->children.begin(), parent->children.end(),
                                 [](const CLibNode* child) { return child->checked; });
    if (!any && parent->checked) {
        parent->checked = false;
        view_.RedrawRows(parent);
    } else if (all && !parent->checked) {
        parent->checked = true;
        view_.RedrawRows(parent);
    }
}

// Special nodes other than check folders cannot be marked and return false. A node whose mark
// already matches the wanted one returns true at once, with no undo atom and no redraw.
bool CLibraryChecks::Select(CLibNode* node, int mode, bool quiet) {
    if (node == nullptr || (node->IsSpecial() && !node->IsCheckFolder())) return false;
    // Only mode 1 sets and only mode 2 toggles; 0 and any other value clear. Example: mode 2 on a
    // checked node gives want false.
    const bool want = mode == 2 ? !node->checked : mode == 1;
    if (node->checked == want) return true;
    if (node->IsCheckFolder()) {
        // The atom holds the folder's previous mark as 1 or 0, keyed by kind and databaseId. Its
        // undo calls back through setMark_ into SetCheckMark. Song marks record no atom here.
        if (CUndoMgr* undo = partners_.undo) {
            CNodeFlagAtom atom(setMark_, node->kind, node->databaseId, node->checked ? 1 : 0);
            undo->AddUndoNode(atom);
        }
        node->checked = want;
        // Checking opens a collapsed folder so its children's rows show; clearing leaves it open.
        if (want && !node->expanded) {
            node->expanded = true;
            view_.ExpandRow(node);
        }
        bool result = true;
        // A copy: checking may clean the library, which changes the lists.
        const std::vector<CLibNode*> children = node->children;
        for (CLibNode* child : children) {
            // The first child that cannot be checked ends the walk: later children keep their
            // marks and false goes back to the caller.
            if (!Select(child, want ? 1 : 0, quiet)) {
                result = false;
                break;
            }
        }
        // A folder none of whose children ended checked is not checked.
        if (want && !children.empty() &&
            std::none_of(children.begin(), children.end(), [](const CLibNode* child) { return child->checked; }))
            node->checked = false;
        SetParentMark(node);
        view_.RedrawRows(node);
        return result;
    }
    // In quiet mode the file test and the session changes are skipped, and only the mark moves.
    if (!quiet) {
        if (want && !FileExists(node->text)) {
            view_.WarnMissingSong(node->text.c_str());
            return false;
        }
        if (!want) {
            // Unchecking takes the song out of the session at once. Checking only collects it;
            // ClickBox or SelectCommand adds the collection afterwards.
            DoSongAction(kSongListLibrary, kSongActionRemove, 0, 0, &view_.LoadSongEntry(node->text.c_str()));
        } else {
            // Kept in ascending byte order of the names, after equal ones.
            const auto at =
                std::upper_bound(selection_.begin(), selection_.end(), node,
                                 [](const CLibNode* a, const CLibNode* b) { return a->name < b->name; });
            selection_.insert(at, node);
        }
    }
    node->checked = want;
    SetParentMark(node);
    view_.RedrawRows(node);
    return true;
}

void CLibraryChecks::ClickBox(CLibNode* node) {
    if (CUndoMgr* undo = partners_.undo) undo->NextUndoSet();
    if (node->checked) {
        Select(node, 0, false);
        return;
    }
    // Cleared first so only the songs this click collects are added.
    selection_.clear();
    Select(node, 1, false);
    // With kSongsOneByOne at 4, five songs go to the progress dialog and four are added one by
    // one. Without an addSongsWithProgress partner, every count is added one by one.
    if (selection_.size() > kSongsOneByOne && partners_.addSongsWithProgress) {
        std::vector<std::string> files;
        for (const CLibNode* song : selection_) files.push_back(song->text);
        selection_.clear();
        partners_.addSongsWithProgress(files);
    } else {
        AddSelectionToSession();
    }
}

void CLibraryChecks::SelectCommand(CLibNode* node) {
    if (node == nullptr) return;
    if (CUndoMgr* undo = partners_.undo) undo->NextUndoSet();
    selection_.clear();
    Select(node, 2, false);
    if (node->checked) AddSelectionToSession();
}

// This is reached from undo atoms; a node no longer in the tree is ignored.
void CLibraryChecks::SetCheckMark(std::uint32_t kind, std::int32_t id, int value) {
    CLibNode* node = nodes_.FindNode(kind, id);
    if (node == nullptr) return;
    // Marks only: the session list undoes its own changes.
    CUndoMgr* undo = partners_.undo;
    if (undo != nullptr) undo->DisableNewUndos();
    Select(node, value != 0 ? 1 : 0, true);
    if (undo != nullptr) undo->EnableNewUndos();
}

// Every occurrence is erased, so a node that goes is not added later.
void CLibraryChecks::Forget(const CLibNode* node) { std::erase(selection_, node); }

void CLibraryChecks::AddSelectionToSession() {
    // A moved-from vector is valid but unspecified, so clear leaves selection_ empty before the
    // adds run.
    const std::vector<CLibNode*> songs = std::move(selection_);
    selection_.clear();
    for (CLibNode* song : songs) {
        // The entry names the song even when its file could not be read.
        if (!DoSongAction(kSongListLibrary, kSongActionAdd, 0, 0, &view_.LoadSongEntry(song->text.c_str()))) {
            song->checked = false;
            SetParentMark(song);
            view_.RedrawRows(song);
        }
    }
}
