#include "songsmith/library/mpeg_tag_edit.h"

#include <taglib/id3v1tag.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tiostream.h>

#include <array>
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
    RestoreGenreFrames(tag);
    const unsigned version = tag.header()->majorVersion() >= 4 ? 4 : 3;
    if (!FramesFitVersion(tag, version)) return EMpegTagEdit::kRefused;
    EditId3v2Fields(tag, version, edit, previous);
    return Saved(file.save(File::ID3v2, TagLib::File::StripNone, version == 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3,
                           TagLib::File::DoNotDuplicate));
}

}  // namespace

EMpegTagEdit EditMpegTags(TagLib::IOStream& stream, EMpegTagScope scope, const TSongTagEdit& edit,
                          TSongTagEdit* previous) {
    CKeptFrameFactory factory;
    File file(&stream, &factory, false);
    if (!file.isOpen() || !file.isValid()) return EMpegTagEdit::kNoTag;
    if (file.hasID3v2Tag()) return EditId3v2(file, stream, factory, edit, previous);
    if (scope == EMpegTagScope::kId3v2Only) return EMpegTagEdit::kNoTag;
    if (file.hasID3v1Tag()) {
        EditId3v1Fields(*file.ID3v1Tag(), edit, previous);
        return Saved(file.save(File::ID3v1, TagLib::File::StripNone, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate));
    }
    EditId3v2Fields(*file.ID3v2Tag(true), 3, edit, previous);
    return Saved(
        file.save(File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3, TagLib::File::DoNotDuplicate));
}
