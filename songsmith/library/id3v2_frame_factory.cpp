#include "songsmith/library/id3v2_frame_factory.h"

#include <taglib/id3v2synchdata.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unknownframe.h>

#include <string_view>

namespace {

// The id a genre frame is read under: not a text frame's, so TagLib keeps
// its bytes as they are.
const TagLib::ByteVector kRawGenreId("XCON");
// Likewise a rating: TagLib's rating frame writes a play counter of 0 into
// one that held none.
const TagLib::ByteVector kRatingId("POPM");
const TagLib::ByteVector kRawRatingId("XPOP");

// v2.2 frames whose v2.3 counterpart TagLib would not choose: it maps to
// v2.4 frames (or drops the frame), which a v2.3 tag cannot hold.
struct TV22Frame {
    const char* v22;
    const char* v23;
};
constexpr TV22Frame kV22ToV23[] = {
    {"TYE", "TYER"}, {"TDA", "TDAT"}, {"TIM", "TIME"}, {"TRD", "TRDA"}, {"TOR", "TORY"},
    {"IPL", "IPLS"}, {"RVA", "RVAD"}, {"EQU", "EQUA"}, {"TSI", "TSIZ"},
};

// ID3 v2.3 and v2.4 text encodings (ID3 v2.4 "id3v2.4.0-structure", 4.).
TagLib::String::Type TextEncoding(char code) {
    switch (code) {
        case 1: return TagLib::String::UTF16;
        case 2: return TagLib::String::UTF16BE;
        case 3: return TagLib::String::UTF8;
        default: return TagLib::String::Latin1;
    }
}

// The values of a text frame's data: its encoding byte, then the texts,
// each ended by a terminator of the encoding's width.
TagLib::StringList TextValues(const TagLib::ByteVector& data, TagLib::String::Type encoding) {
    TagLib::StringList values;
    if (data.size() < 2) return values;
    const int width = encoding == TagLib::String::UTF16 || encoding == TagLib::String::UTF16BE ? 2 : 1;
    const TagLib::ByteVectorList pieces =
        TagLib::ByteVectorList::split(data.mid(1), TagLib::ByteVector(static_cast<unsigned>(width), '\0'), width);
    for (const TagLib::ByteVector& piece : pieces) values.append(TagLib::String(piece, encoding));
    // The terminator after the last value makes no value of its own.
    if (values.size() > 1 && values.back().isEmpty()) values.erase(--values.end());
    return values;
}

}  // namespace

bool CKeptFrameFactory::updateFrame(TFrameHeaderType::Pointer header) const {
    if (header->version() == 2) {
        bool mapped = false;
        for (const TV22Frame& frame : kV22ToV23) {
            if (header->frameID() == TagLib::ByteVector(frame.v22)) {
                header->setFrameID(frame.v23);
                mapped = true;
            }
        }
        if (!mapped && !FrameFactory::updateFrame(header)) {
            dropped_ = true;
            return false;
        }
    }
    if (header->frameID() == TagLib::ByteVector("TCON")) header->setFrameID(kRawGenreId);
    if (header->frameID() == kRatingId) header->setFrameID(kRawRatingId);
    return true;
}

namespace {

TagLib::ByteVector RawData(const TagLib::ID3v2::Frame* frame) {
    const auto* unknown = dynamic_cast<const TagLib::ID3v2::UnknownFrame*>(frame);
    return unknown != nullptr ? unknown->data() : TagLib::ByteVector();
}

}  // namespace

void RestoreKeptFrames(TagLib::ID3v2::Tag& tag) {
    const TagLib::ID3v2::FrameList genres = tag.frameList(kRawGenreId);
    for (TagLib::ID3v2::Frame* frame : genres) {
        const TagLib::ByteVector data = RawData(frame);
        const TagLib::String::Type encoding = TextEncoding(data.isEmpty() ? '\0' : data[0]);
        auto* genre = new TagLib::ID3v2::TextIdentificationFrame("TCON", encoding);
        genre->setText(TextValues(data, encoding));
        tag.removeFrame(frame, true);
        tag.addFrame(genre);
    }
    // A rating goes back under its own id with its bytes as read: a frame
    // TagLib does not know, whose header (a v2.4 one, with a sync-safe
    // size) the tag's writing turns into its own version.
    const TagLib::ID3v2::FrameList ratings = tag.frameList(kRawRatingId);
    for (TagLib::ID3v2::Frame* frame : ratings) {
        const TagLib::ByteVector data = RawData(frame);
        auto* rating = new TagLib::ID3v2::UnknownFrame(kRatingId + TagLib::ID3v2::SynchData::fromUInt(data.size()) +
                                                       TagLib::ByteVector(2, '\0') + data);
        tag.removeFrame(frame, true);
        tag.addFrame(rating);
    }
}
