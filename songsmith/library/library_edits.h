#pragma once
// The library's edits of songs, artists, albums and genres: tag changes
// (from the tag dialogs, by drag and drop, and by undo and redo), songs
// moved between artists and albums, and a song's tag removed. Each writes
// the song store first, then the node tree (whose rows the page keeps
// through ILibraryEditView), then the song file's tag, the session's copy of
// the song and the Find page's row. Every user-level change records undo
// atoms (library_atoms.h) in the program's undo history when asked.
//
// A song file takes only the fields an edit changed, at the full length
// the user gave them (the store keeps 63-byte copies), and an undo writes
// back what the file itself held. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "songsmith/library/library_atoms.h"
#include "songsmith/library/song_tag_edit.h"

class CLibraryNodes;
struct CLibNode;
class CUndoAtom;
class CUndoMgr;
struct TLibraryPartners;
struct TSVT_Song;

// What the edits ask of the page that shows the tree.
class ILibraryEditView {
public:
    virtual ~ILibraryEditView() = default;
    // An edit begins and ends (nested ones too): the wait cursor.
    virtual void ShowBusy(bool busy) = 0;
    // The outermost edit ended and these song files kept their old tags:
    // one line each, the path and why ("<path>: <reason>").
    virtual void WarnUnwrittenTags(const std::vector<std::string>& paths) = 0;
    // The node's rows redrawn where they belong (made when missing).
    virtual void RefreshNode(CLibNode* node) = 0;
    // The node's rows (and those below them) removed.
    virtual void UnpopulateItem(CLibNode* node) = 0;
    // Rows, lists and the node (and everything below it) go.
    virtual void DestroyNode(CLibNode* node) = 0;
    // A folder left without children goes too: into the trash with its
    // record when remove is set, else only out of the tree.
    virtual void DeleteEmptyFolder(CLibNode* folder, bool remove) = 0;
};

// One song's tag change. Texts are whole (null: unchanged): the store's
// record takes 63-byte copies (artist and album trimmed), the song file the
// texts themselves. An empty title or path is no change; year and genre -1
// keep the record's.
struct TSongTagChange {
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<std::string> title;
    std::optional<std::string> comment;
    std::optional<std::string> path;
    int year = -1;
    int genre = -1;
    // A genre of the user's own, with genre 255: the song file takes this
    // text as its genre (even where the record held 255 already).
    std::optional<std::string> ownGenre;
    // The artist and album given are the user's change of the song's folder
    // names: the file takes them even where the record's copy stays as it was.
    bool namesTyped = false;
    // The fields the song file takes. Unset: each field above whose value
    // differs from the record's, at its full length (a genre as its name).
    std::optional<TSongTagEdit> file;
};

// Whether the store had the node's record (found, the answer of its Get
// call); when not, logs "<operation> - <kind> not found in DB with ID = ..."
// with the node's id and name.
bool RecordFound(bool found, const char* operation, const char* kind, const CLibNode* node);

// The undo history takes no new steps while one is being applied (null:
// there is no history).
class CNoNewUndos {
public:
    explicit CNoNewUndos(CUndoMgr* history);
    ~CNoNewUndos();
    CNoNewUndos(const CNoNewUndos&) = delete;
    CNoNewUndos& operator=(const CNoNewUndos&) = delete;

private:
    CUndoMgr* history_;
};

class CLibraryEdits {
public:
    // partners: the song store the edits write and the undo history
    // their steps go to.
    CLibraryEdits(const TLibraryPartners& partners, CLibraryNodes& nodes, ILibraryEditView& view);
    // The undo steps call the handlers this object owns: not to be copied.
    CLibraryEdits(const CLibraryEdits&) = delete;
    CLibraryEdits& operator=(const CLibraryEdits&) = delete;

    // One edit as the user sees it: busy while it runs, and, when the
    // outermost one ends, one warning naming the song files whose tags
    // could not be written.
    class CScope {
    public:
        explicit CScope(CLibraryEdits& edits);
        ~CScope();
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

    private:
        CLibraryEdits& edits_;
    };

    // Null texts leave a field as it is; year and genre -1 likewise.
    // typed: the texts given are what the user changed the folder's names
    // to (from the songs' files' own texts, which the edit dialogs show):
    // the files take them whole even where the store's 63-byte copy stays
    // as it was (a long name changed past its 63rd byte).
    void ChangeArtistTag(CLibNode* artist, const char* name, bool undo, bool typed = false);
    // ownGenre: as ChangeGenreTag's ownText, for a genre of 255.
    void ChangeAlbumTag(CLibNode* album, const char* artist, const char* name, int year, int genre, bool undo,
                        bool typed = false, const char* ownGenre = nullptr);
    // ownText: a genre of the user's own (number 255), which the songs'
    // files take as their genre text; null or empty: the number's name.
    void ChangeGenreTag(CLibNode* genre, int number, bool undo, const char* ownText = nullptr);
    void ChangeSongTag(CLibNode* song, const TSongTagChange& change, bool undo, bool makeFolders);
    void ChangeSongParents(CLibNode* song, const char* artist, const char* album, bool makeFolders, bool retag,
                           bool undo);
    // The song loses its artist, album, year and genre and goes under
    // "<Untagged>".
    void DeleteTag(CLibNode* song, bool undo);
    // The Song Tag dialog's change: the song moves when its artist or album
    // changed, then takes the change (both recorded for undo).
    void EditSong(CLibNode* song, const TSongTagChange& change);

    // The undo history's callbacks: each applies without recording.
    void ApplyTagChange(std::uint32_t kind, std::int32_t id, const TTagBlock& apply, const TTagBlock& other,
                        const TTagChangeSide& side);
    void ApplySongParents(std::uint32_t kind, std::int32_t id, const char* artist, const char* album);
    // What the trash's steps call (the removals' own callbacks); empty
    // handlers while there are no removals.
    void SetTrashHandlers(decltype(TLibraryEditHandlers::addNode) addNode,
                          decltype(TLibraryEditHandlers::throwAwayNode) throwAwayNode);

    // Shared with the trash: a song moved under folder (an emptied old
    // folder goes as DeleteEmptyFolder says); a song joining genre's songs
    // (a genre it leaves empty goes); an atom into the undo history.
    void MoveSong(CLibNode* song, CLibNode* folder, bool removeFolders);
    void RelinkGenre(CLibNode* song, CLibNode* genre);
    void RecordUndo(CLibraryAtom& atom, bool undo) const;

private:
    struct TSongFileStep {
        std::int32_t song = 0;
        // The file's part, when the change wrote the file.
        std::optional<std::pair<TSongTagEdit, TSongTagEdit>> file;
        TTagChangeSide::TSongRecord recordBefore;
        TTagChangeSide::TSongRecord recordAfter;
    };
    // Collects the song files a folder's change retags without undo steps
    // of their own, for the folder's atom.
    class CFileCollector {
    public:
        CFileCollector(CLibraryEdits& edits, bool active);
        ~CFileCollector();
        CFileCollector(const CFileCollector&) = delete;
        CFileCollector& operator=(const CFileCollector&) = delete;
        void Fill(TTagChangeSide& before, TTagChangeSide& after) const;

    private:
        CLibraryEdits& edits_;
        std::vector<TSongFileStep>* outer_;
        std::vector<TSongFileStep> steps_;
    };

    // A song file's part of a change: what it took and what it held
    // before (nothing when the write failed).
    struct TFileWrite {
        TSongTagEdit edit;
        std::optional<TSongTagEdit> before;
        // Both into the sides of the song's undo step.
        void AddTo(std::int32_t song, TTagChangeSide& beforeSide, TTagChangeSide& afterSide) const;
    };
    // ChangeSongTag with the change as given.
    void RetagSong(CLibNode* song, const TSongTagChange& change, bool undo, bool makeFolders);
    // Writes wanted (while an undo or redo applies, what its step holds for
    // the song) into the record's file, when its format has a tag.
    TFileWrite WriteSongFile(std::int32_t song, const TSVT_Song& record, const TSongTagEdit& wanted);
    // A retag done without a step of its own goes to the folder's step:
    // the file's part and the song's year and genre on both sides.
    void NoteSongFile(std::int32_t song, const TFileWrite& write, const TSVT_Song& before, const TSVT_Song& after);

    const TLibraryPartners& partners_;
    CLibraryNodes& nodes_;
    ILibraryEditView& view_;
    // What the undo steps recorded here call while this object exists.
    std::shared_ptr<TLibraryEditHandlers> handlers_;
    int depth_ = 0;
    std::vector<std::string> unwritten_;
    std::vector<TSongFileStep>* collector_ = nullptr;
    // While an undo or redo applies: what each song file takes, by song.
    bool applying_ = false;
    std::map<std::int32_t, TSongTagEdit> fileOverrides_;
    // ... and each song's own year and genre in the store.
    std::map<std::int32_t, TTagChangeSide::TSongRecord> recordOverrides_;
};
