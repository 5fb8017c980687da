/*
 * Holds an ID3 v2.3 tag as a 10-byte header plus a zero-padded frame area, and moves it between a
 * file and memory. Read parses the file's header, normalizes the body and copies its frames into
 * the area. WalkFrames steps through the area frame by frame, and reading, searching and byte
 * counting all rely on it. Edits either rebuild the whole area from a record (UpdateFromMusicInfo)
 * or splice in one frame (UpdateFrame); the splice is refused while broken_ marks a tag that was
 * read only in part. used_ caches where the frames end and is -1 until measured.
 */
#include "tonecore/tags/id3_tag.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "filekit/file_obj.h"
#include "platform/last_error.h"
#include "tonecore/engine/byte_fields.h"
#include "tonecore/tags/file_head_rewrite.h"
#include "tonecore/tags/id3v2_frames.h"
#include "tonecore/tags/id3v2_normalize.h"
#include "tonecore/tags/music_info.h"
#include "tonecore/tags/tag_errors.h"
#include "utilities/text_copy.h"

namespace {

using bytefields::LoadBe32;

// The four synchsafe size bytes follow "ID3", the version, the revision and the flags: 3 + 1 + 1 +
// 1 = 6.
constexpr std::uint32_t kSizeFieldAt = 6;
// Largest data size the header's 28 size bits can state.
constexpr std::uint32_t kMaxDataSize = (1u << 28) - CId3TagV2::kSizeStep;
// Texts handed to the Update calls are cut to fit the record's fields.
constexpr std::size_t kTextBytes = TMusicInfo::kTextChars;

// Records the error code and yields false, so each failure path can end in one return Fail(code).
bool Fail(std::uint32_t code) {
    SetLastError(code);
    return false;
}

// The whole ID3 v2 tag at the start of the file (header, body, footer), or 0
// when the file does not begin with one; never more than the file holds.
std::uint64_t MeasureFileTag(CFileObj& file) {
    std::uint8_t head[kId3HeaderBytes];
    if (!file.Seek(0, 0) || file.Read(head, sizeof head) != static_cast<std::int64_t>(sizeof head)) return 0;
    TId3TagHeader header;
    if (!ParseId3TagHeader(head, header)) return 0;
    const std::int64_t size = file.Size();
    // A header that claims more than the file holds measures only the file's size, and a negative
    // size counts as 0.
    return std::min<std::uint64_t>(header.TotalBytes(), size < 0 ? 0 : static_cast<std::uint64_t>(size));
}

template <std::size_t N>
bool CopyText(const char (&field)[N], char* out) {
    // The field need not be terminated, because strnlen stops at N. out is written as an N-byte
    // field, and the call succeeds even for empty text.
    if (out != nullptr) textcopy::CopyTextCut(std::string_view(field, strnlen(field, N)), out, N);
    return true;
}

template <std::size_t N>
void SetText(char (&field)[N], const char* text) {
    // A null text writes an empty string, cut to the smaller of the field and kTextBytes.
    textcopy::CopyTextCut(text == nullptr ? "" : text, field, std::min(N, kTextBytes));
}

}  // namespace

CId3TagV2::CId3TagV2(std::uint32_t dataSize) {
    Init(dataSize);
}

void CId3TagV2::Init(std::uint32_t dataSize) {
    // Forgets the area, the cached used count and the read state; MakeArea creates the area later,
    // on demand.
    std::memcpy(header_, "ID3", 3);
    header_[3] = 3;  // version 2.3
    header_[4] = 0;  // revision
    header_[5] = 0;  // flags
    SetSize(dataSize);
    area_.clear();
    used_ = -1;
    readValid_ = false;
    broken_ = false;
    previousSize_ = 0;
    resized_ = false;
}

void CId3TagV2::SetSize(std::uint32_t n) {
    n = std::min(n, kMaxDataSize);
    // Clamps n to kMaxDataSize, then rounds it up to whole kSizeStep units with one step as the
    // minimum: n = 0 gives one step, and n = kSizeStep + 1 gives two.
    dataSize_ = n < kSizeStep ? kSizeStep : (n + kSizeStep - 1) / kSizeStep * kSizeStep;
    bytefields::StoreSynchsafe32(header_ + kSizeFieldAt, dataSize_);
}

bool CId3TagV2::MakeArea() {
    // When allocation fails the area is left empty, which the other methods treat as no tag.
    if (area_.size() == dataSize_) return true;
    try {
        area_.resize(dataSize_, 0);
    } catch (const std::bad_alloc&) {
        area_.clear();
        return Fail(TONECORE_ERR_TAG_MEMORY);
    }
    return true;
}

std::uint8_t* CId3TagV2::Data() {
    return MakeArea() ? area_.data() : nullptr;
}

bool CId3TagV2::Resize(std::uint32_t n) {
    // The used bytes are measured before the area is swapped out, because GetBytesUsed reads
    // area_.
    const std::uint32_t used = area_.empty() ? 0 : GetBytesUsed();
    std::vector<std::uint8_t> old;
    old.swap(area_);
    previousSize_ = dataSize_;
    SetSize(n);
    if (!MakeArea()) {
        // On failure the old area and size come back, so a failed resize leaves the tag as it was.
        area_.swap(old);
        SetSize(previousSize_);
        return false;
    }
    // Growing keeps every used frame; shrinking below the used bytes cuts the frames off at the
    // new end.
    const std::size_t keep = std::min<std::size_t>({used, old.size(), area_.size()});
    std::copy_n(old.begin(), keep, area_.begin());
    used_ = static_cast<std::int64_t>(keep);
    resized_ = true;
    return true;
}

bool CId3TagV2::PlainFrame(TFrameSpot spot) const {
    // v2.3 frame flags, second byte: compressed (0x80) or encrypted (0x40)
    // data cannot be read as it stands.
    return (area_[spot.offset + 9] & 0xC0) == 0;
}

template <typename Visit>
bool CId3TagV2::WalkFrames(Visit&& visit) {
    if (area_.empty()) return Fail(TONECORE_ERR_ID3_TAG);
    std::uint64_t pos = 0;
    // Fewer bytes left than a frame header are padding. A zero size also marks the start of
    // padding, and used_ is set there.
    while (pos + kId3FrameHeaderBytes < area_.size()) {
        // Frame sizes in v2.3 are plain big-endian, unlike the synchsafe size in the tag header.
        const std::uint32_t size = LoadBe32(area_.data() + pos + 4);
        if (size == 0) {
            used_ = static_cast<std::int64_t>(pos);
            return true;
        }
        // The frame's header counts too: it must end inside the area.
        if (pos + kId3FrameHeaderBytes + size > area_.size()) return Fail(TONECORE_ERR_ID3_TAG);
        const char* id = reinterpret_cast<const char*>(area_.data() + pos);
        // A visitor that returns false ends the walk as a success, and used_ is left unchanged
        // because the end of the frames was not reached.
        if (!visit(id, TFrameSpot{static_cast<std::uint32_t>(pos), size})) return true;
        pos += kId3FrameHeaderBytes + size;
    }
    // Reached when frames run to within one frame header of the area's end; used_ then marks the
    // end of the last frame.
    used_ = static_cast<std::int64_t>(std::min<std::uint64_t>(pos, area_.size()));
    return true;
}

std::uint32_t CId3TagV2::GetBytesUsed() {
    if (used_ >= 0) return static_cast<std::uint32_t>(used_);
    // A corrupt area makes the walk fail, so this yields 0 with used_ still -1; UpdateFrame uses
    // that pair to tell corruption from an empty tag.
    if (!WalkFrames([](const char*, TFrameSpot) { return true; })) return 0;
    return static_cast<std::uint32_t>(used_);
}

std::uint32_t CId3TagV2::ReadSize(CFileObj* file) {
    std::uint8_t head[kId3HeaderBytes];
    TId3TagHeader header;
    // A missing file, a failed seek, a short read, an unparsable header or a zero body size all
    // give the ID3 error and 0.
    if (file == nullptr || !file->Seek(0, 0) ||
        file->Read(head, sizeof head) != static_cast<std::int64_t>(sizeof head) || !ParseId3TagHeader(head, header) ||
        header.bodyBytes == 0) {
        Fail(TONECORE_ERR_ID3_TAG);
        return 0;
    }
    return header.bodyBytes;
}

bool CId3TagV2::WriteSize(CFileObj* file) {
    // Rewrites only the four size bytes in place; the rest of the file is left as it is.
    if (file == nullptr || !file->Seek(kSizeFieldAt, 0)) return false;
    return file->Write(header_ + kSizeFieldAt, 4) == 4;
}

bool CId3TagV2::WriteHeader(CFileObj* file) {
    if (file == nullptr) return false;
    // Writes at the file's current position, which the caller must set.
    return file->Write(header_, sizeof header_) == static_cast<std::int64_t>(sizeof header_);
}

bool CId3TagV2::Read(CFileObj* file, std::uint32_t n) {
    readValid_ = false;
    broken_ = false;
    if (file == nullptr || !MakeArea()) return Fail(TONECORE_ERR_ID3_TAG);
    if (n > dataSize_ && !Resize(n)) return Fail(TONECORE_ERR_ID3_TAG);
    // The area is zeroed and used_ reset first, so a failure below never leaves the previous tag's
    // frames in memory.
    std::fill(area_.begin(), area_.end(), 0);
    used_ = 0;

    std::uint8_t head[kId3HeaderBytes];
    TId3TagHeader header;
    if (!file->Seek(0, 0) || file->Read(head, sizeof head) != static_cast<std::int64_t>(sizeof head) ||
        !ParseId3TagHeader(head, header)) {
        return Fail(TONECORE_ERR_ID3_TAG);
    }
    // From here on the file has a tag: until it is read whole, the area holds
    // at most the frames in front of a break, and is not edited frame by
    // frame (written back, it would lose what lay behind the break).
    broken_ = true;
    // Only the bytes the file holds, however large the size field claims.
    const std::int64_t fileSize = file->Size();
    // Counts the bytes after the header. A 1,000-byte file whose header claims 5,000 body bytes
    // reads 990, and a file of 10 bytes or fewer reads none.
    const std::uint64_t present = fileSize > 10 ? static_cast<std::uint64_t>(fileSize) - kId3HeaderBytes : 0;
    std::vector<std::uint8_t> body(static_cast<std::size_t>(std::min<std::uint64_t>(header.bodyBytes, present)));
    const std::int64_t got = file->Read(body.data(), static_cast<std::int64_t>(body.size()));
    if (got < 0) return Fail(TONECORE_ERR_ID3_TAG);
    // A short read shrinks body to what actually came back, and the validity test below then fails
    // on the size mismatch.
    body.resize(static_cast<std::size_t>(got));

    const TId3Normalized normalized = NormalizeId3Tag(header, body);
    // The normalized frames may be larger than the area: the area then grows to fit them, and
    // fails only above the 28-bit limit.
    if (normalized.frames.size() > dataSize_) {
        if (normalized.frames.size() > kMaxDataSize) return Fail(TONECORE_ERR_ID3_TAG);
        SetSize(static_cast<std::uint32_t>(normalized.frames.size()));
        if (!MakeArea()) return false;
    }
    std::copy(normalized.frames.begin(), normalized.frames.end(), area_.begin());
    used_ = static_cast<std::int64_t>(normalized.frames.size());
    // A tag is valid only if the normalizer understood and completed the body and the file held
    // every byte the header announced. Otherwise the copied frames stay readable, but broken_
    // stays set.
    readValid_ = normalized.understood && normalized.complete && body.size() == header.bodyBytes;
    if (!readValid_) return Fail(TONECORE_ERR_ID3_TAG);
    broken_ = false;
    return true;
}

bool CId3TagV2::Write(CFileObj* file) { return WriteWithTail(file, 0, {}); }

bool CId3TagV2::WriteWithTail(CFileObj* file, std::uint64_t oldTailBytes, std::span<const std::uint8_t> newTail) {
    if (area_.empty()) return Fail(TONECORE_ERR_ID3_TAG);
    if (file == nullptr || !file->IsOpen()) return Fail(TONECORE_ERR_ID3_TAG);
    std::vector<std::uint8_t> tag(header_, header_ + sizeof header_);
    // The tag is the header followed by the whole area, padding included, so its length matches
    // the header's size field.
    tag.insert(tag.end(), area_.begin(), area_.end());
    // The old tag measured at the file's start (0 bytes when there is none) is what the new tag
    // takes the place of; oldTailBytes and newTail do the same at the file's end.
    if (!RewriteFileEnds(*file, TFileRewrite{MeasureFileTag(*file), tag, oldTailBytes, newTail})) return false;
    resized_ = false;
    return true;
}

bool CId3TagV2::CreateInitialTagV2(CFileObj* file) {
    if (file == nullptr || !MakeArea()) return Fail(TONECORE_ERR_ID3_TAG);
    // A file that already has content goes through Write, so whatever follows the tag is kept.
    if (file->Size() > 0) return Write(file);
    // A new, empty file: nothing in it can be lost.
    return WriteHeader(file) &&
           file->Write(area_.data(), static_cast<std::int64_t>(area_.size())) == static_cast<std::int64_t>(area_.size());
}

bool CId3TagV2::ReadFrames(TMusicInfo& info, int onlyIndex, bool* found) {
    bool corrupt = false;
    TId3FrameWalk walk;
    // Reads only frames that have a known index, match onlyIndex unless it is negative, and are
    // neither compressed nor encrypted. One TId3FrameWalk is shared by every frame read in this
    // pass.
    const bool walked = WalkFrames([&](const char* id, TFrameSpot spot) {
        const int index = Id3FrameIndex(id);
        if (index < 0 || (onlyIndex >= 0 && index != onlyIndex) || !PlainFrame(spot)) return true;
        if (found != nullptr) *found = true;
        const std::uint8_t* data = area_.data() + spot.offset + kId3FrameHeaderBytes;
        if (!ReadId3Frame(index, {data, spot.dataSize}, info, &walk)) {
            corrupt = true;
            // A frame that fails to read stops the walk and fails the whole call, although frames
            // read before it have already filled info.
            return false;
        }
        return true;
    });
    if (corrupt) return Fail(TONECORE_ERR_ID3_TAG);
    return walked;
}

bool CId3TagV2::GetMusicInfo(TMusicInfo* info) {
    if (info == nullptr) return Fail(TONECORE_ERR_ID3_TAG);
    return ReadFrames(*info, -1, nullptr);
}

bool CId3TagV2::UpdateFromMusicInfo(const TMusicInfo* info, const TWholeTagTexts* whole) {
    if (info == nullptr) return Fail(TONECORE_ERR_ID3_TAG);
    // Frames the engine does not understand (pictures, lyrics, ...) stay.
    std::vector<std::uint8_t> others;
    // An empty area has no frames to keep, and WalkFrames would fail on it.
    if (!area_.empty()) {
        // Unknown frames are copied whole, header included, and placed after the understood ones.
        // The walk's result is ignored, so frames from an overrunning frame onward are dropped.
        WalkFrames([&](const char* id, TFrameSpot spot) {
            if (Id3FrameIndex(id) < 0) {
                const auto* frame = area_.data() + spot.offset;
                others.insert(others.end(), frame, frame + kId3FrameHeaderBytes + spot.dataSize);
            }
            return true;
        });
    }
    std::vector<std::uint8_t> frames;
    for (int index = 0; index < kId3UnderstoodFrames; ++index) {
        const auto data = BuildId3Frame(index, *info, whole);
        // An empty build means the record has nothing for that frame, so no frame is written.
        if (!data.empty()) AppendId3Frame(frames, Id3FrameId(index), data);
    }
    frames.insert(frames.end(), others.begin(), others.end());
    if (frames.size() > kMaxDataSize) return Fail(TONECORE_ERR_ID3_TAG);

    const std::uint32_t keepSize = dataSize_;
    // The area never shrinks in a rebuild, so its padding survives. Init also clears broken_,
    // which is how a tag that was read only in part becomes editable again.
    Init(std::max<std::uint32_t>(keepSize, static_cast<std::uint32_t>(frames.size())));
    if (!MakeArea()) return false;
    std::copy(frames.begin(), frames.end(), area_.begin());
    used_ = static_cast<std::int64_t>(frames.size());
    return true;
}

bool CId3TagV2::FindFrame(const char id[4], std::uint32_t* offset, std::uint32_t* size) {
    bool found = false;
    // Stops at the first frame with the id; a corrupt area simply yields not found.
    WalkFrames([&](const char* frameId, TFrameSpot spot) {
        if (std::memcmp(frameId, id, 4) != 0) return true;
        found = true;
        if (offset != nullptr) *offset = spot.offset;
        if (size != nullptr) *size = spot.dataSize;
        return false;
    });
    return found;
}

bool CId3TagV2::GetFrame(int index, TMusicInfo* info) {
    const char* id = Id3FrameId(index);
    if (id == nullptr || info == nullptr) return false;
    if (index == kId3Comment) {
        // Of several comment frames the one GetMusicInfo takes.
        bool found = false;
        return ReadFrames(*info, index, &found) && found;
    }
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    // A compressed or encrypted frame counts as absent.
    if (!FindFrame(id, &offset, &size) || !PlainFrame(TFrameSpot{offset, size})) return false;
    if (!ReadId3Frame(index, {area_.data() + offset + kId3FrameHeaderBytes, size}, *info)) {
        return Fail(TONECORE_ERR_ID3_TAG);
    }
    return true;
}

bool CId3TagV2::UpdateFrame(int index, const TMusicInfo* info, bool replace) {
    const char* id = Id3FrameId(index);
    if (id == nullptr || info == nullptr || !MakeArea()) return false;
    // Written back, a tag read only in part would lose the frames behind its
    // break: only a rebuild from a record (UpdateFromMusicInfo) replaces it.
    if (broken_) return Fail(TONECORE_ERR_ID3_TAG);
    std::uint32_t offset = 0;
    std::uint32_t oldData = 0;
    const bool exists = FindFrame(id, &offset, &oldData);
    // With replace false, an existing frame is left alone and the call still succeeds.
    if (exists && !replace) return true;
    const std::uint32_t used = GetBytesUsed();
    if (used == 0 && used_ < 0) return false;  // a corrupt area is not edited

    std::vector<std::uint8_t> frame;
    const auto data = BuildId3Frame(index, *info);
    // An empty build deletes the frame: the splice below erases the old frame and inserts nothing.
    if (!data.empty()) AppendId3Frame(frame, id, data);
    const std::uint64_t oldSize = exists ? kId3FrameHeaderBytes + std::uint64_t{oldData} : 0;
    // For example, 300 used bytes with an old frame of 10 + 20 bytes and a new one of 10 + 50
    // bytes give 330.
    const std::uint64_t newUsed = used + frame.size() - oldSize;
    if (newUsed > kMaxDataSize) return Fail(TONECORE_ERR_ID3_TAG);
    // Resize keeps the used frames, so growing before the splice loses nothing.
    if (newUsed > dataSize_ && !Resize(static_cast<std::uint32_t>(newUsed))) return false;

    // Splice within the used bytes, then pad the rest of the area with zeros.
    std::vector<std::uint8_t> frames(area_.begin(), area_.begin() + used);
    // A new frame goes after the last existing frame, ahead of the padding.
    const std::uint32_t at = exists ? offset : used;
    frames.erase(frames.begin() + at, frames.begin() + at + static_cast<std::ptrdiff_t>(oldSize));
    frames.insert(frames.begin() + at, frame.begin(), frame.end());
    std::fill(area_.begin(), area_.end(), 0);
    std::copy(frames.begin(), frames.end(), area_.begin());
    used_ = static_cast<std::int64_t>(frames.size());
    return true;
}

TMusicInfo CId3TagV2::FrameRecord(int index) {
    // A missing frame leaves the fresh record's empty values.
    TMusicInfo info;
    GetFrame(index, &info);
    return info;
}

// Each getter reads its frame into a fresh record and copies the field out. It returns true even
// when the frame is missing, and the text is then empty.
bool CId3TagV2::GetArtist(char* out) { return CopyText(FrameRecord(kId3Artist).artist, out); }
bool CId3TagV2::GetAlbum(char* out) { return CopyText(FrameRecord(kId3Album).album, out); }
bool CId3TagV2::GetTitle(char* out) { return CopyText(FrameRecord(kId3Title).title, out); }
bool CId3TagV2::GetComments(char* out) { return CopyText(FrameRecord(kId3Comment).comment, out); }
bool CId3TagV2::GetEncoder(char* out) { return CopyText(FrameRecord(kId3Encoder).encodedBy, out); }
bool CId3TagV2::GetCopyright(char* out) { return CopyText(FrameRecord(kId3Copyright).copyright, out); }
bool CId3TagV2::GetGenre(char* out) { return CopyText(FrameRecord(kId3Genre).genre, out); }

bool CId3TagV2::GetMCDI(unsigned char* out, unsigned int* length) {
    const TMusicInfo info = FrameRecord(kId3CdIdentifier);
    // Copies cdIdentifierLength bytes, which is 0 for a missing frame; out must hold that many
    // bytes.
    if (out != nullptr) std::memcpy(out, info.cdIdentifier, info.cdIdentifierLength);
    if (length != nullptr) *length = info.cdIdentifierLength;
    return true;
}

bool CId3TagV2::GetYear(std::int32_t* year) {
    if (year != nullptr) *year = FrameRecord(kId3Year).year;
    return true;
}

bool CId3TagV2::GetGenreIndex(int* index) {
    if (index != nullptr) *index = FrameRecord(kId3Genre).genreIndex;
    return true;
}

bool CId3TagV2::GetTrack(int* track, int* count) {
    const TMusicInfo info = FrameRecord(kId3Track);
    if (track != nullptr) *track = info.trackNumber;
    if (count != nullptr) *count = info.trackCount;
    return true;
}

bool CId3TagV2::UpdateText(int index, const char* text, bool replace) {
    TMusicInfo info;
    // By frame index: the six text fields come first in the table.
    char* fields[] = {info.artist, info.album, info.title, info.comment, info.encodedBy, info.copyright};
    textcopy::CopyTextCut(text == nullptr ? "" : text, fields[index], kTextBytes);
    return UpdateFrame(index, &info, replace);
}

bool CId3TagV2::UpdateArtist(const char* text, bool replace) { return UpdateText(kId3Artist, text, replace); }
bool CId3TagV2::UpdateAlbum(const char* text, bool replace) { return UpdateText(kId3Album, text, replace); }
bool CId3TagV2::UpdateTitle(const char* text, bool replace) { return UpdateText(kId3Title, text, replace); }
bool CId3TagV2::UpdateComments(const char* text, bool replace) { return UpdateText(kId3Comment, text, replace); }
bool CId3TagV2::UpdateEncoder(const char* text, bool replace) { return UpdateText(kId3Encoder, text, replace); }
bool CId3TagV2::UpdateCopyright(const char* text, bool replace) { return UpdateText(kId3Copyright, text, replace); }

bool CId3TagV2::UpdateMCDI(const unsigned char* bytes, unsigned int length, bool replace) {
    TMusicInfo info;
    // Lengths above kCdIdentifierBytes are cut down to it. A null bytes pointer copies nothing,
    // but the length stays set.
    info.cdIdentifierLength = std::min<unsigned int>(length, kCdIdentifierBytes);
    if (bytes != nullptr) std::memcpy(info.cdIdentifier, bytes, info.cdIdentifierLength);
    return UpdateFrame(kId3CdIdentifier, &info, replace);
}

bool CId3TagV2::UpdateYear(std::int32_t year, bool replace) {
    TMusicInfo info;
    info.year = year;
    return UpdateFrame(kId3Year, &info, replace);
}

bool CId3TagV2::UpdateGenre(const char* text, bool replace) {
    TMusicInfo info;
    SetText(info.genre, text);
    return UpdateFrame(kId3Genre, &info, replace);
}

bool CId3TagV2::UpdateGenreIndex(int index, bool replace) {
    TMusicInfo info;
    // UpdateGenre and UpdateGenreIndex both write the genre frame from a fresh record, so each
    // replaces the other's frame rather than adding to it.
    info.genreIndex = index;
    return UpdateFrame(kId3Genre, &info, replace);
}

bool CId3TagV2::UpdateTrack(int track, int count, bool replace) {
    TMusicInfo info;
    info.trackNumber = track;
    info.trackCount = count;
    return UpdateFrame(kId3Track, &info, replace);
}
