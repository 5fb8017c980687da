#pragma once
// The undo steps of the Library page's edits of the song store: a tag
// change of an artist, album, genre or song, a song moved to another artist
// and album, and a song thrown into the trash. Each names its item by kind
// (5 artist, 6 album, 7 genre, 8 song) and database id, never by a pointer
// into the page's node tree: the node may be gone by the time the step is
// undone, and the page finds or makes it again from the store.
//
// The atoms call the library's edits through the handlers of the edits that
// recorded them; once those are gone (the page closed) an atom does nothing.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "songsmith/library/song_tag_edit.h"
#include "utilities/undo_manager.h"

// One side of a tag change, zero-filled before the texts are copied in, so
// two blocks compare byte for byte. year and genre are -1 when unset.
struct TTagBlock {
    char artist[256];
    char album[256];
    char title[1024];
    char path[260];
    std::int32_t year;
    std::int32_t genre;
};
static_assert(sizeof(TTagBlock) == 1804, "tag block layout");

// A block of the given texts (null: empty), cut on a character boundary.
TTagBlock MakeTagBlock(const char* artist, const char* album, const char* title, const char* path, int year,
                       int genre);

// One side of a tag change beyond its block: the song's comment (when the
// change named it; the store's copy) and what each song file the change
// wrote holds on that side (before: the file's own texts, whole; after:
// what the edit wrote), by song id. A folder's change carries the files of
// every song it retagged.
struct TTagChangeSide {
    std::optional<std::string> comment;
    std::vector<std::pair<std::int32_t, TSongTagEdit>> files;
    // A folder's change: each song's own year and genre in the store on
    // that side, by song id, so that an undo gives every song its own
    // back rather than the folder's.
    struct TSongRecord {
        std::int32_t song = 0;
        std::int32_t year = 0;
        std::int32_t genre = 0;
    };
    std::vector<TSongRecord> records;
};

// What the atoms ask of the library's edits (library_edits.h).
struct TLibraryEditHandlers {
    // Applies block and side to the item; other is the block of the other
    // side, whose artist, album and genre find the item when its node is
    // gone.
    std::function<void(std::uint32_t kind, std::int32_t id, const TTagBlock& apply, const TTagBlock& other,
                       const TTagChangeSide& side)>
        applyTagChange;
    std::function<void(std::uint32_t kind, std::int32_t id, const char* artist, const char* album)>
        applySongParents;
    // Puts a thrown-away item back under the folder of that kind and id.
    std::function<void(std::uint32_t kind, std::int32_t id, std::uint32_t parentKind, std::int32_t parentId)>
        addNode;
    std::function<void(std::uint32_t kind, std::int32_t id)> throwAwayNode;
};
// A step of the library's edits, bound to the handlers of the edits that
// record it (CLibraryEdits::RecordUndo).
class CLibraryAtom : public CUndoAtom {
public:
    void SetHandlers(std::weak_ptr<const TLibraryEditHandlers> handlers) { handlers_ = std::move(handlers); }

protected:
    // The handlers while their edits exist; null after.
    std::shared_ptr<const TLibraryEditHandlers> Handlers() const { return handlers_.lock(); }

private:
    std::weak_ptr<const TLibraryEditHandlers> handlers_;
};

class CTagChangeAtom : public CLibraryAtom {
public:
    CTagChangeAtom(std::uint32_t kind, std::int32_t id, const TTagBlock& before, const TTagBlock& after,
                   TTagChangeSide beforeSide = {}, TTagChangeSide afterSide = {})
        : kind_(kind),
          id_(id),
          before_(before),
          after_(after),
          beforeSide_(std::move(beforeSide)),
          afterSide_(std::move(afterSide)) {}

    CUndoAtom* Clone() const override { return new CTagChangeAtom(*this); }
    void Perform(int redo) override;
    void GetText(char*, int) override {}

    std::uint32_t Kind() const { return kind_; }
    std::int32_t Id() const { return id_; }
    const TTagBlock& Before() const { return before_; }
    const TTagBlock& After() const { return after_; }

private:
    std::uint32_t kind_;
    std::int32_t id_;
    TTagBlock before_;
    TTagBlock after_;
    TTagChangeSide beforeSide_;
    TTagChangeSide afterSide_;
};

class CSongParentsAtom : public CLibraryAtom {
public:
    // A null text is kept empty.
    CSongParentsAtom(std::uint32_t kind, std::int32_t id, const char* oldArtist, const char* oldAlbum,
                     const char* newArtist, const char* newAlbum);

    CUndoAtom* Clone() const override { return new CSongParentsAtom(*this); }
    void Perform(int redo) override;
    void GetText(char*, int) override {}

private:
    std::uint32_t kind_;
    std::int32_t id_;
    char oldArtist_[256];
    char oldAlbum_[256];
    char newArtist_[256];
    char newAlbum_[256];
};

// The song's former folder is kept as its kind and id: an emptied folder is
// destroyed with its node, and the undo finds or remakes it by its record.
class CThrowAwayAtom : public CLibraryAtom {
public:
    CThrowAwayAtom(std::uint32_t kind, std::int32_t id, std::uint32_t parentKind, std::int32_t parentId)
        : kind_(kind), id_(id), parentKind_(parentKind), parentId_(parentId) {}

    CUndoAtom* Clone() const override { return new CThrowAwayAtom(*this); }
    void Perform(int redo) override;
    void GetText(char*, int) override {}

private:
    std::uint32_t kind_;
    std::int32_t id_;
    std::uint32_t parentKind_;
    std::int32_t parentId_;
};
