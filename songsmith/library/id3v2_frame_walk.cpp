#include "songsmith/library/id3v2_frame_walk.h"

#include <taglib/id3v2synchdata.h>

namespace {

// The tag header: "ID3", version, revision, flags, a 28-bit size (ID3 v2.4
// structure, 3.1).
constexpr unsigned kTagHeaderBytes = 10;
constexpr unsigned char kTagUnsynchronised = 0x80;
constexpr unsigned char kTagExtendedHeader = 0x40;  // v2.2: compression
constexpr unsigned char kTagFooter = 0x10;          // v2.4

unsigned BigEndian(const TagLib::ByteVector& bytes, unsigned at, unsigned count) {
    unsigned value = 0;
    for (unsigned i = 0; i < count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A 28-bit size of four 7-bit bytes; a v2.4 frame size written with all
// eight bits (as some taggers do) is read as a plain number, as TagLib does.
unsigned SyncSafe(const TagLib::ByteVector& bytes, unsigned at) {
    for (unsigned i = 0; i < 4; ++i)
        if ((static_cast<unsigned char>(bytes[at + i]) & 0x80) != 0) return BigEndian(bytes, at, 4);
    return TagLib::ID3v2::SynchData::toUInt(bytes.mid(at, 4));
}

bool FrameIdCharacters(const TagLib::ByteVector& body, unsigned at, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        const char c = body[at + i];
        if ((c < 'A' || c > 'Z') && (c < '0' || c > '9')) return false;
    }
    return true;
}

// Frame status and format flags an edit cannot carry over (v2.3 3.3.1,
// v2.4 4.1.1 and 4.1.2): tag alter preservation, encryption, grouping.
bool FlagsCarried(unsigned version, unsigned char status, unsigned char format) {
    if (version == 3) return (status & 0x80) == 0 && (format & 0x60) == 0;
    return (status & 0x40) == 0 && (format & 0x44) == 0;
}

// The body's start after an extended header: its size excludes its own
// four bytes in v2.3 and includes them in v2.4.
unsigned FramesStart(const TagLib::ByteVector& body, unsigned version, unsigned char flags) {
    if ((flags & kTagExtendedHeader) == 0 || body.size() < 4) return 0;
    return version == 3 ? BigEndian(body, 0, 4) + 4 : SyncSafe(body, 0);
}

}  // namespace

TId3v2Walk WalkId3v2Frames(const TagLib::ByteVector& tag) {
    TId3v2Walk walk;
    if (tag.size() < kTagHeaderBytes || !tag.startsWith("ID3")) {
        walk.writable = false;
        return walk;
    }
    const unsigned version = static_cast<unsigned char>(tag[3]);
    const auto flags = static_cast<unsigned char>(tag[5]);
    // v2.2's compression flag names no method: such a tag cannot be read.
    if (version < 2 || version > 4 || (version == 2 && (flags & kTagExtendedHeader) != 0)) {
        walk.writable = false;
        return walk;
    }
    const unsigned stated = TagLib::ID3v2::SynchData::toUInt(tag.mid(6, 4));
    // TagLib takes a second tag right behind the first for more of the
    // first and writes over it: its frames would be lost.
    const unsigned footer = version == 4 && (flags & kTagFooter) != 0 ? kTagHeaderBytes : 0;
    if (tag.size() > kTagHeaderBytes + stated + footer) walk.writable = false;
    TagLib::ByteVector body = tag.mid(kTagHeaderBytes, stated);
    // v2.4 unsynchronises frame by frame; the frame sizes count the
    // unsynchronised bytes there.
    if ((flags & kTagUnsynchronised) != 0 && version < 4) body = TagLib::ID3v2::SynchData::decode(body);
    unsigned end = body.size();
    const unsigned idBytes = version == 2 ? 3 : 4;
    const unsigned headerBytes = version == 2 ? 6 : 10;
    unsigned at = FramesStart(body, version, flags);
    while (at < end && end - at >= headerBytes && body[at] != '\0') {
        if (!FrameIdCharacters(body, at, idBytes)) break;
        const unsigned size = version == 2   ? BigEndian(body, at + 3, 3)
                              : version == 3 ? BigEndian(body, at + 4, 4)
                                             : SyncSafe(body, at + 4);
        // A frame that runs past the tag: the tag is damaged.
        if (size > end - at - headerBytes) {
            walk.writable = false;
            break;
        }
        if (version > 2 && !FlagsCarried(version, static_cast<unsigned char>(body[at + 8]),
                                         static_cast<unsigned char>(body[at + 9])))
            walk.writable = false;
        ++walk.frames;
        at += headerBytes + size;
    }
    return walk;
}
