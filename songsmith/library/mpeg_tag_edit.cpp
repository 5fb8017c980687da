#include "songsmith/library/mpeg_tag_edit.h"

#include <taglib/id3v1tag.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tiostream.h>

#include <array>
#include <optional>
#include <string_view>

#include "songsmith/library/id3_tag_fields.h"
#include "songsmith/library/id3v2_frame_factory.h"
#include "songsmith/library/id3v2_frame_walk.h"
#include "songsmith/library/song_tag_edit.h"

namespace {

using TagLib::MPEG::File;

// Frames of ID3 v2.4 that TagLib leaves out of a v2.3 tag it writes: a
// v2.3 tag holding one (against the standard) is not rewritten.
constexpr std::array<std::string_view, 10> kDroppedFromV23 = {
    "ASPI", "EQU2", "RVA2", "SEEK", "SIGN", "TDRL", "TDTG", "TMOO", "TPRO", "TSST",
};
// v2.4 frames TagLib turns into their v2.3 counterparts when it writes a
// v2.3 tag (as taggers that do not convert leave them there): carried,
// unless the tag holds a counterpart already, which would then be there
// twice.
struct TConverted {
    std::string_view v24;
    std::array<std::string_view, 3> v23;
};
constexpr std::array<TConverted, 4> kConvertedForV23 = {{
    {"TDRC", {"TYER", "TDAT", "TIME"}},
    {"TDOR", {"TORY", "", ""}},
    {"TIPL", {"IPLS", "", ""}},
    {"TMCL", {"IPLS", "", ""}},
}};

bool HasFrame(const TagLib::ID3v2::Tag& tag, std::string_view id) {
    return !id.empty() && !tag.frameList(TagLib::ByteVector(id.data(), static_cast<unsigned>(id.size()))).isEmpty();
}

// Whether every frame of the tag, as read, is written back in version.
bool FramesFitVersion(const TagLib::ID3v2::Tag& tag, unsigned version) {
    for (const TagLib::ID3v2::Frame* frame : tag.frameList()) {
        // A v2.2 frame left without a v2.3 name would be dropped.
        if (frame->frameID().size() != 4) return false;
    }
    if (version != 3) return true;
    for (std::string_view id : kDroppedFromV23)
        if (HasFrame(tag, id)) return false;
    for (const TConverted& converted : kConvertedForV23) {
        if (!HasFrame(tag, converted.v24)) continue;
        for (std::string_view counterpart : converted.v23)
            if (HasFrame(tag, counterpart)) return false;
    }
    return true;
}

// Whether the tag TagLib holds is the one whose header starts the stream,
// as the stream states it. A header TagLib cannot parse (a size byte with
// its top bit set, an unknown version) it takes for an empty v2.4 tag of
// ten bytes: written, the new tag would leave the old frames behind it, in
// front of the audio.
bool HeaderAtStart(TagLib::IOStream& stream, const TagLib::ID3v2::Header& header) {
    stream.seek(0);
    const TagLib::ByteVector head = stream.readBlock(TagLib::ID3v2::Header::size());
    if (head.size() != TagLib::ID3v2::Header::size() || !head.startsWith("ID3") ||
        static_cast<unsigned char>(head[3]) != header.majorVersion())
        return false;
    for (unsigned i = 6; i < 10; ++i)
        if ((static_cast<unsigned char>(head[i]) & 0x80) != 0) return false;
    return true;
}

// ID3 v2.3 tag header flags (id3v2.3.0, 3.1) and the extended header's CRC
// flag (3.2): its size, 6 bytes, or 10 with a CRC.
constexpr unsigned char kV23Unsynchronised = 0x80;
constexpr unsigned char kV23ExtendedHeader = 0x40;
constexpr unsigned kV23CrcFlag = 0x8000;

// TagLib reads a v2.3 extended header's size as v2.4 states it (its own
// four bytes included), so it misses the first frame and the edit would be
// refused. An extended header that holds only a padding size and a CRC
// (neither of which stays true once the tag changes) is dropped before
// TagLib reads the tag: the tag is rewritten in its place, its frames
// moved up and the bytes freed added to its padding, so nothing behind it
// moves. An unsynchronised tag (whose extended header is unsynchronised
// too) is decoded on the way; TagLib writes no unsynchronisation anyway.
void DropV23ExtendedHeader(TagLib::IOStream& stream) {
    constexpr unsigned kHeaderBytes = 10;
    stream.seek(0);
    TagLib::ByteVector head = stream.readBlock(kHeaderBytes);
    if (head.size() != kHeaderBytes || !head.startsWith("ID3") || head[3] != 3 ||
        (static_cast<unsigned char>(head[5]) & kV23ExtendedHeader) == 0)
        return;
    for (unsigned i = 6; i < kHeaderBytes; ++i)
        if ((static_cast<unsigned char>(head[i]) & 0x80) != 0) return;
    const unsigned size = TagLib::ID3v2::SynchData::toUInt(head.mid(6, 4));
    if (stream.length() < 0 || size > static_cast<unsigned long>(stream.length()) - kHeaderBytes) return;
    const TagLib::ByteVector body = stream.readBlock(size);
    if (body.size() != size) return;
    const bool unsynchronised = (static_cast<unsigned char>(head[5]) & kV23Unsynchronised) != 0;
    const TagLib::ByteVector plain = unsynchronised ? TagLib::ID3v2::SynchData::decode(body) : body;
    if (plain.size() < 6) return;
    const unsigned extended = plain.toUInt(0U, true);
    const unsigned flags = plain.toUShort(4U, true);
    const bool known = (extended == 6 && flags == 0) || (extended == 10 && flags == kV23CrcFlag);
    if (!known || plain.size() < 4 + extended) return;
    TagLib::ByteVector frames = plain.mid(4 + extended);
    frames.resize(size, '\0');
    head[5] = static_cast<char>(static_cast<unsigned char>(head[5]) & ~(kV23ExtendedHeader | kV23Unsynchronised));
    stream.seek(0);
    stream.writeBlock(head + frames);
}

EMpegTagEdit Saved(bool saved) { return saved ? EMpegTagEdit::kWritten : EMpegTagEdit::kRefused; }

EMpegTagEdit EditId3v2(File& file, TagLib::IOStream& stream, const CKeptFrameFactory& factory,
                       const TSongTagEdit& edit, TSongTagEdit* previous) {
    TagLib::ID3v2::Tag& tag = *file.ID3v2Tag();
    // A tag TagLib found further into the stream is not the one the engine
    // reads.
    if (!HeaderAtStart(stream, *tag.header())) return EMpegTagEdit::kRefused;
    // A tag stating more bytes than the stream holds is damaged; written,
    // TagLib would replace bytes that are not there.
    if (tag.header()->completeTagSize() > static_cast<unsigned long>(stream.length())) return EMpegTagEdit::kRefused;
    stream.seek(0);
    const TId3v2Walk walk = WalkId3v2Frames(stream.readBlock(tag.header()->completeTagSize()));
    if (!walk.writable || walk.frames != tag.frameList().size() || factory.DroppedFrame())
        return EMpegTagEdit::kRefused;
    RestoreKeptFrames(tag);
    const unsigned version = tag.header()->majorVersion() >= 4 ? 4 : 3;
    if (!FramesFitVersion(tag, version)) return EMpegTagEdit::kRefused;
    EditId3v2Fields(tag, version, edit, previous);
    return Saved(file.save(File::ID3v2, TagLib::File::StripNone, version == 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3,
                           TagLib::File::DoNotDuplicate));
}

// The tag EditMpegTags edits, with the file TagLib read it from: none
// when the stream holds none it would edit.
template <typename OnId3v2, typename OnId3v1, typename OnNone>
auto WithEditedTag(TagLib::IOStream& stream, EMpegTagScope scope, OnId3v2 onId3v2, OnId3v1 onId3v1,
                   OnNone onNone) {
    DropV23ExtendedHeader(stream);
    CKeptFrameFactory factory;
    File file(&stream, &factory, false);
    if (!file.isOpen() || !file.isValid()) return onNone(nullptr);
    if (file.hasID3v2Tag()) return onId3v2(file, factory);
    if (scope == EMpegTagScope::kId3v2Only) return onNone(nullptr);
    if (file.hasID3v1Tag()) return onId3v1(file);
    return onNone(&file);
}

}  // namespace

std::optional<TSongTagEdit> ReadMpegTags(TagLib::IOStream& stream, EMpegTagScope scope, const TSongTagEdit& names) {
    using TRead = std::optional<TSongTagEdit>;
    return WithEditedTag(
        stream, scope,
        [&](File& file, const CKeptFrameFactory&) -> TRead {
            TagLib::ID3v2::Tag& tag = *file.ID3v2Tag();
            if (!HeaderAtStart(stream, *tag.header())) return std::nullopt;
            // The genre frames as the edit reads them: raw.
            RestoreKeptFrames(tag);
            return ReadId3v2Fields(tag, tag.header()->majorVersion() >= 4 ? 4 : 3, names);
        },
        [&](File& file) -> TRead { return ReadId3v1Fields(*file.ID3v1Tag(), names); },
        [](File*) -> TRead { return std::nullopt; });
}

EMpegTagEdit EditMpegTags(TagLib::IOStream& stream, EMpegTagScope scope, const TSongTagEdit& edit,
                          TSongTagEdit* previous) {
    return WithEditedTag(
        stream, scope,
        [&](File& file, const CKeptFrameFactory& factory) { return EditId3v2(file, stream, factory, edit, previous); },
        [&](File& file) {
            EditId3v1Fields(*file.ID3v1Tag(), edit, previous);
            return Saved(
                file.save(File::ID3v1, TagLib::File::StripNone, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate));
        },
        [&](File* file) {
            if (file == nullptr) return EMpegTagEdit::kNoTag;
            EditId3v2Fields(*file->ID3v2Tag(true), 3, edit, previous);
            return Saved(
                file->save(File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3, TagLib::File::DoNotDuplicate));
        });
}
