#pragma once
// A walk over the frames of an ID3 v2 tag as the file holds it, read by
// the ID3 v2.2, v2.3 and v2.4 structure documents on its own, so an edit
// can tell whether TagLib read every frame: TagLib stops at a frame it
// cannot read (and misreads a v2.3 extended header), and writing back what
// it read would drop every frame after that point.

#include <taglib/tbytevector.h>

struct TId3v2Walk {
    // The frames found before the padding or the end of the tag, empty ones
    // among them (which TagLib stops at).
    unsigned frames = 0;
    // False when a frame cannot be written back as it was: encrypted or
    // grouped frames, and frames marked to go when the tag is changed, which
    // TagLib would drop whatever they hold. Also false for a tag that is no
    // ID3 v2 tag, of another version, or with a frame that runs past it.
    bool writable = true;
};

// tag: the tag as TagLib measured it (its header, its body as far as the
// file holds it, a v2.4 footer, and any tag right behind it, which TagLib
// counts in).
TId3v2Walk WalkId3v2Frames(const TagLib::ByteVector& tag);
