/*
 * Builds tag blocks and performs the library's undo steps: each Perform chooses the before or
 * after values by redo and hands them to its handler, doing nothing once the handlers are gone or
 * that handler is empty.
 */
#include "songsmith/library/library_atoms.h"

#include <cstring>
#include <string_view>

#include "songsmith/base/tag_fields.h"

namespace {

// Null becomes an empty view, so a null text gives an empty field.
std::string_view TextOf(const char* text) { return std::string_view(text != nullptr ? text : ""); }

}  // namespace

TTagBlock MakeTagBlock(const char* artist, const char* album, const char* title, const char* path, int year,
                       int genre) {
    TTagBlock block;
    // Zeroing padding and the bytes past each text lets two blocks compare byte for byte.
    std::memset(&block, 0, sizeof block);
    CopyToField(TextOf(artist), block.artist);
    CopyToField(TextOf(album), block.album);
    CopyToField(TextOf(title), block.title);
    CopyToField(TextOf(path), block.path);
    block.year = year;
    block.genre = genre;
    return block;
}

void CTagChangeAtom::Perform(int redo) {
    const std::shared_ptr<const TLibraryEditHandlers> handlers = Handlers();
    // Undo (redo 0) applies before_ with after_ as other and beforeSide_; redo applies after_ with
    // before_ and afterSide_.
    if (handlers && handlers->applyTagChange)
        handlers->applyTagChange(kind_, id_, redo != 0 ? after_ : before_, redo != 0 ? before_ : after_,
                                 redo != 0 ? afterSide_ : beforeSide_);
}

CSongParentsAtom::CSongParentsAtom(std::uint32_t kind, std::int32_t id, const char* oldArtist, const char* oldAlbum,
                                   const char* newArtist, const char* newAlbum)
    : kind_(kind), id_(id) {
    CopyToField(TextOf(oldArtist), oldArtist_);
    CopyToField(TextOf(oldAlbum), oldAlbum_);
    CopyToField(TextOf(newArtist), newArtist_);
    CopyToField(TextOf(newAlbum), newAlbum_);
}

void CSongParentsAtom::Perform(int redo) {
    const std::shared_ptr<const TLibraryEditHandlers> handlers = Handlers();
    if (handlers && handlers->applySongParents)
        handlers->applySongParents(kind_, id_, redo != 0 ? newArtist_ : oldArtist_,
                                   redo != 0 ? newAlbum_ : oldAlbum_);
}

void CThrowAwayAtom::Perform(int redo) {
    const std::shared_ptr<const TLibraryEditHandlers> handlers = Handlers();
    if (!handlers) return;
    // Redo throws the item away again; undo adds it back under the recorded parent kind and id.
    if (redo != 0) {
        if (handlers->throwAwayNode) handlers->throwAwayNode(kind_, id_);
    } else if (handlers->addNode) {
        handlers->addNode(kind_, id_, parentKind_, parentId_);
    }
}
