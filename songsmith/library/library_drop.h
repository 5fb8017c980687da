#pragma once
// What dragging one node of the Library page's tree onto a row does, by the
// kinds of the two:
//
//   dragged   onto   what happens
//   artist    trash  thrown away
//   artist    artist its songs take that artist
//   album     trash  thrown away
//   album     artist moved under that artist
//   album     album  its songs take that album and its artist
//   genre     trash  its songs lose their genre
//   genre     genre  its songs take that genre
//   song      trash  thrown away
//   song      <Untagged> its tag removed
//   song      artist moved to that artist (out of its album)
//   song      album  moved into that album
//   song      genre  takes that genre
//
// A song row stands for the folder it sits in (its genre, on the genre
// branch). Everything else is no change. Each drop is one undo step; a
// dragged song or album whose record the store lacks is left alone.

#include "songsmith/library/library_rows.h"

class CLibraryEdits;
class CLibraryNodes;
class CLibraryRemovals;
class ILibraryRemovalView;
struct CLibNode;
struct TLibraryPartners;

class CLibraryDrop {
public:
    // partners: the song store the dragged records are looked up in and
    // the undo history each drop is a step of.
    CLibraryDrop(const TLibraryPartners& partners, CLibraryNodes& nodes, CLibraryEdits& edits,
                 CLibraryRemovals& removals, ILibraryRemovalView& view)
        : partners_(partners), nodes_(nodes), edits_(edits), removals_(removals), view_(view) {}

    // The node dragged from source dropped on the row target.
    void Drop(CLibNode* source, TLibRow target);

private:
    // Whether the store holds the dragged song's or album's record.
    bool SourceStored(const CLibNode* source) const;

    const TLibraryPartners& partners_;
    CLibraryNodes& nodes_;
    CLibraryEdits& edits_;
    CLibraryRemovals& removals_;
    ILibraryRemovalView& view_;
};
