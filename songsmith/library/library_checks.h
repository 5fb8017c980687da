#pragma once
// The Library page's check marks: a checked song is in the session list, a
// checked folder stands for every song below it (and is checked exactly
// while some song below it is), and each change of a folder's mark records
// an undo atom (node_flag_atom.h) whose undo sets the marks alone. A check
// collects the songs it marks and adds them to the session once the walk is
// over: one by one, or above kSongsOneByOne songs under the session list's
// progress dialog. The page shows the marks through ILibraryCheckView.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "songsmith/library/node_flag_atom.h"

class CLibraryNodes;
class CSongEntry;
struct CLibNode;
struct TLibraryPartners;

// What the check marks ask of the page that shows the tree.
class ILibraryCheckView {
public:
    virtual ~ILibraryCheckView() = default;
    // The node's own rows drawn again as they are.
    virtual void RedrawRows(CLibNode* node) = 0;
    // A folder that opens: its rows show its children.
    virtual void ExpandRow(CLibNode* folder) = 0;
    // A song whose file is gone was checked: the user is told (and may
    // have the library cleaned once the check is over).
    virtual void WarnMissingSong(const char* path) = 0;
    // A song whose file is there could not be read: the user is told so,
    // with no clean offered, since the entry still names a file.
    virtual void WarnUnreadableSong(const char* path) = 0;
    // The page's song entry, loaded from the file at path (it names the
    // song even when the file could not be read).
    virtual CSongEntry& LoadSongEntry(const char* path) = 0;
};

class CLibraryChecks {
public:
    // Above this many songs a check adds them under the progress dialog.
    static constexpr int kSongsOneByOne = 4;

    // partners: the undo history the marks' steps go to and the session
    // list's adding under its progress dialog.
    CLibraryChecks(const TLibraryPartners& partners, CLibraryNodes& nodes, ILibraryCheckView& view)
        : partners_(partners),
          nodes_(nodes),
          view_(view),
          setMark_(std::make_shared<const TCheckMarkSetter>(
              [this](std::uint32_t kind, std::int32_t id, int value) { SetCheckMark(kind, id, value); })) {}
    // The undo steps hold the setter above: not to be copied.
    CLibraryChecks(const CLibraryChecks&) = delete;
    CLibraryChecks& operator=(const CLibraryChecks&) = delete;

    // Checking (mode 0 clear, 1 set, 2 toggle); quiet flips the marks only.
    // False when a song could not be checked (its file is gone).
    bool Select(CLibNode* node, int mode, bool quiet);
    // The check box of a row clicked: one undo step that clears a checked
    // node, or checks it and adds its songs to the session.
    void ClickBox(CLibNode* node);
    // The Select command: one undo step that toggles the node, adding its
    // songs when it ends checked.
    void SelectCommand(CLibNode* node);
    // The mark of the node of that kind and id, marks only and without new
    // undo steps: the undo of a check-mark change.
    void SetCheckMark(std::uint32_t kind, std::int32_t id, int value);
    // The songs collected by the last check, in byte order of their names.
    const std::vector<CLibNode*>& Selection() const { return selection_; }
    // A song that would not load for playing: its file is there and could
    // not be read, or it is gone; the user is told which.
    void SongDidNotLoad(const char* path);
    // A node that goes leaves the collected songs.
    void Forget(const CLibNode* node);

private:
    void AddSelectionToSession();
    // A folder's mark follows its children: cleared when none is checked,
    // set when all are.
    void SetParentMark(CLibNode* node);

    const TLibraryPartners& partners_;
    CLibraryNodes& nodes_;
    ILibraryCheckView& view_;
    std::vector<CLibNode*> selection_;
    // What the marks' undo steps call while these checks exist.
    std::shared_ptr<const TCheckMarkSetter> setMark_;
};
