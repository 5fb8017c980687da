#pragma once
// Songs that reach the Library page from elsewhere: a track the CD page
// ripped, and a song the library import found. Each is written to the song
// store (the rip) or already there (the import), and placed in the node tree
// in the same step, its artist, album and genre folders found or made.

#include <cstdint>
#include <unordered_map>

class CLibraryNodes;
struct CLibNode;
class SVTENG_CSongvault;
struct TSVT_FoundSong;
struct TSVT_Song;

// The year and genre of albums as the page last read or wrote them in the
// store, by the album's id. An album takes its songs' year and genre where
// they agree; while its songs agree with what is known here, placing one
// more of them asks nothing of the store (an import places thousands a
// second, and every store call may wait for the import's own writes).
// Forgotten after any edit, which may have changed an album behind it.
class CAlbumFacts {
public:
    struct TFacts {
        std::int16_t year = 0;
        std::int16_t genre = 0;
    };
    const TFacts* Find(std::int32_t album) const;
    void Set(std::int32_t album, TFacts facts) { facts_[album] = facts; }
    void Forget() { facts_.clear(); }

private:
    std::unordered_map<std::int32_t, TFacts> facts_;
};

// Stores a ripped song (an update when the store has its path already) and
// places it: the song's node, reused when the tree shows that song already,
// else made. Null when the store refused the song.
CLibNode* AddRippedSong(CLibraryNodes& nodes, SVTENG_CSongvault& store, TSVT_Song& song);

// Places a song the import stored; a blank title becomes the file name,
// also in the record. Always a new node. Folders missing from the tree take
// the records the import filed the song under while no edit of the
// program's changed a folder record since (the store's catalog edits as
// the post counts them); then nothing is written or read here. Else they
// are found or made in the store as for any song, and the album's year and
// genre agreed with the song's; known, when given, spares the store's
// album being read for each song.
CLibNode* AddImportedSong(CLibraryNodes& nodes, SVTENG_CSongvault& store, TSVT_FoundSong& found,
                          CAlbumFacts* known = nullptr);
