#pragma once
// How the library reads an ID3 v2 tag it edits: with TagLib, but so that
// every frame can be written back in the tag's own version as the file
// holds it. TagLib's own reading turns a v2.3 tag's frames into v2.4 ones,
// drops those v2.4 no longer has (TDAT, TIME, RVAD, EQUA, TRDA, TSIZ) and
// rewrites genre texts ("(200)" is lost); written back as v2.3 the tag
// would lose them. This factory keeps v2.3 and v2.4 frames as they are,
// turns v2.2 frames into their v2.3 counterparts (a v2.2 tag is written
// back as v2.3), and reads genre and rating frames raw (RestoreKeptFrames
// makes them genre and rating frames again, their bytes untouched).

#include <taglib/id3v2framefactory.h>

namespace TagLib::ID3v2 {
class Tag;
}

// TagLib names the type of a frame header only inside its own classes; the
// type is taken from the factory's hook instead of being named.
template <typename T>
struct TArgumentOf;
template <typename R, typename C, typename A>
struct TArgumentOf<R (C::*)(A) const> {
    using type = A;
};
struct TFrameHeaderType : TagLib::ID3v2::FrameFactory {
    using Pointer = TArgumentOf<decltype(&TFrameHeaderType::updateFrame)>::type;
};

class CKeptFrameFactory : public TagLib::ID3v2::FrameFactory {
public:
    CKeptFrameFactory() = default;
    ~CKeptFrameFactory() override = default;

    // Whether a frame was read that cannot be written back (a v2.2 frame
    // without a v2.3 counterpart).
    bool DroppedFrame() const { return dropped_; }

protected:
    bool updateFrame(TFrameHeaderType::Pointer header) const override;

private:
    mutable bool dropped_ = false;
};

// Makes the genre frames this factory read raw genre frames again, with
// the texts and text encoding the file gave them, and the rating frames
// rating frames again, byte for byte.
void RestoreKeptFrames(TagLib::ID3v2::Tag& tag);
