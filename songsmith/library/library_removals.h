#pragma once
// The library's removals: songs and folders thrown into the trash and taken
// back out of it, the trash emptied (the song files to the desktop's trash,
// kept, or left alone as the user chooses), songs deleted for good, and the
// library cleaned of songs whose files are gone. Each writes the song store
// first, then the node tree, whose rows the page keeps through
// ILibraryRemovalView; a song thrown away records an undo atom
// (library_atoms.h), and the undo history's callbacks put it back. The tag
// edits (library_edits.h) share the scope of a user-level change and the
// moves between folders. Main thread only.

#include <cstdint>

#include "songsmith/library/library_rows.h"

class CLibraryEdits;
class CLibraryNodes;
class CPreferences;
struct CLibNode;
struct TLibraryPartners;
struct TSVT_Song;

// What the removals ask of the page that shows the tree.
class ILibraryRemovalView {
public:
    virtual ~ILibraryRemovalView() = default;
    // The owner of the removals' message boxes.
    virtual void* Owner() = 0;
    // The node's rows redrawn where they belong (made when missing), and
    // those below it; the node's own rows redrawn as they are; its rows
    // (and those below them) removed.
    virtual void RefreshNode(CLibNode* node) = 0;
    virtual void RedrawRows(CLibNode* node) = 0;
    virtual void UnpopulateItem(CLibNode* node) = 0;
    // The page lets go of a node that goes: as its clicked row, its
    // playing song and a checked song.
    virtual void ForgetNode(const CLibNode* node) = 0;
    // The song the page shows playing (null: none), and forgetting it.
    virtual CLibNode* PlayingNode() const = 0;
    virtual void ForgetPlaying() = 0;
    // The row becomes the clicked row and the tree's current row (scrolled
    // into view when asked); no row is clicked or current.
    virtual void SelectRow(TLibRow row, bool scroll) = 0;
    virtual void ClearSelection() = 0;
    virtual void ShowSongCount() = 0;
    // The Empty Trash dialog, opened with the last choice; its result (1
    // OK), choice the one made.
    virtual int AskEmptyTrash(int& choice) = 0;
    // The Preferences dialog at the page the preferences name.
    virtual void OpenPreferences() = 0;
};

class CLibraryRemovals {
public:
    // partners: the song store the removals write and the undo history
    // their steps go to. prefs may be null (tests of the bare page): the
    // Preferences page is then not chosen.
    CLibraryRemovals(const TLibraryPartners& partners, CLibraryNodes& nodes, CLibraryEdits& edits,
                     ILibraryRemovalView& view, CPreferences* prefs);
    ~CLibraryRemovals();
    CLibraryRemovals(const CLibraryRemovals&) = delete;
    CLibraryRemovals& operator=(const CLibraryRemovals&) = delete;

    // Into the trash, a folder song by song (its emptied folders deleted
    // when deleteFolders). True when done.
    bool ThrowAway(CLibNode* node, bool deleteFolders);
    // A song in the trash: deleted from the store, or restored (to its
    // folders unless keepPlace).
    void DeleteTrashItem(CLibNode* node, bool remove, bool keepPlace);
    // The Delete command on a node: a song in the trash is restored,
    // anything else thrown away as one undo step.
    void Delete(CLibNode* node);
    // Every song in the trash restored.
    void RestoreAll();
    // Asks how, then empties the trash; the undo history is cleared.
    void EmptyTrash();
    // Removes the songs whose files are gone, and says how many went and
    // how many were out of reach.
    void RemoveMissingSongs();
    // The song of a path deleted for good, or thrown away, as one undo step.
    void DeleteSongByPath(const char* path, bool permanently);
    // A folder left without children goes too: its record as well when
    // remove is set, else only its node.
    void DeleteEmptyFolder(CLibNode* folder, bool remove);
    // Rows, lists and node (and every node below it) go; a genre left
    // without songs goes with them.
    void DestroyNode(CLibNode* node);

    // The undo history's callbacks of the trash: each applies without
    // recording.
    void AddNode(std::uint32_t kind, std::int32_t id, std::uint32_t parentKind, std::int32_t parentId);
    void ThrowAwayNode(std::uint32_t kind, std::int32_t id);

private:
    void TakeOutOfTree(CLibNode* node, bool removeFolders);
    // The song's own node leaves the tree for the trash: the player stops
    // when it plays it, and it leaves its genre and folder.
    void MoveSongToTrash(CLibNode* node);
    // The folder a restored song goes to, by its record.
    CLibNode* RestoreParent(const TSVT_Song& song);

    const TLibraryPartners& partners_;
    CLibraryNodes& nodes_;
    CLibraryEdits& edits_;
    ILibraryRemovalView& view_;
    CPreferences* prefs_;
    // The Empty Trash dialog's last choice (1 until one is made).
    int emptyTrashChoice_ = 1;
};
