#pragma once
// The Edit command on a Library node: the tag dialog of the node's kind
// (artist, album, genre or song) opened on the store's record, and what the
// user changed there applied through the library's edits. The command is
// one undo step of its own, started before the dialog opens. A node of
// another kind (a root, the trash, "<Untagged>", "<No Genre>") opens
// nothing, and neither does one whose record the store lacks (logged). The
// page shows the dialogs (ILibraryTagDialogs); the rule lives here. Main
// thread only.

#include <optional>
#include <string>

#include "songsmith/library/library_edits.h"

class CUndoMgr;
class SVTENG_CSongvault;
struct CLibNode;
struct TSVT_Album;
struct TSVT_Artist;
struct TSVT_Genre;
struct TSVT_Song;

// What the Edit Album dialog's user changed from what it showed: texts as
// typed and whole (unset: left as shown), year and genre (-1: left). A
// genre the list does not have is the user's own: genre 255 and its text in
// ownGenre, which the songs' files take.
struct TAlbumChange {
    std::optional<std::string> artist;
    std::optional<std::string> name;
    int year = -1;
    int genre = -1;
    std::string ownGenre;
};

// The tag dialogs as the page shows them. Each opens on the record it is
// given, which its OK writes; true on OK, with what the user changed.
class ILibraryTagDialogs {
public:
    virtual ~ILibraryTagDialogs() = default;
    // shown: the artist's name as its songs' files hold it, whole. name:
    // the name as typed, when the user changed it.
    virtual bool EditArtist(TSVT_Artist& record, const std::string& shown, std::optional<std::string>& name) = 0;
    // shownArtist, shownName: as the album's songs' files hold them.
    virtual bool EditAlbum(TSVT_Album& record, const std::string& shownArtist, const std::string& shownName,
                           TAlbumChange& change) = 0;
    // ownText: a genre text of the user's own (empty: one of the list's).
    virtual bool EditGenre(TSVT_Genre& record, std::string& ownText) = 0;
    virtual bool EditSong(TSVT_Song& record, TSongTagChange& change) = 0;
};

// The Edit command on node, over the song store (null: nothing is edited)
// and the undo history (null: no step is started).
void EditLibraryNode(CLibNode* node, SVTENG_CSongvault* store, CUndoMgr* history, CLibraryEdits& edits,
                     ILibraryTagDialogs& dialogs);
