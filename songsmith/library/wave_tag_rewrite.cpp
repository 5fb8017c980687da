#include "songsmith/library/wave_tag_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/tbytevectorstream.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "songsmith/library/mpeg_tag_edit.h"
#include "songsmith/library/song_file_replace.h"
#include "songsmith/library/song_tag_edit.h"
#include "songsmith/library/wave_info_edit.h"

namespace {

// RIFF: "RIFF", the form's size, "WAVE", then chunks of an id, a 32-bit
// little-endian size, the data and a pad byte after odd data.
constexpr std::uint64_t kFormHeaderBytes = 12;
constexpr std::uint64_t kChunkHeaderBytes = 8;
// The chunks an edit changes are held in memory; a larger one (which no
// tagger writes) is refused rather than read.
constexpr std::uint64_t kEditedChunkLimit = 64ull << 20;
constexpr std::uint64_t kFormLimit = 0xFFFFFFFFull;

std::uint32_t LoadLe32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::string Le32(std::uint64_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// The song read through pread and the copy written through write, with the
// copy's length counted.
class CWaveCopy {
public:
    CWaveCopy(int in, int out) : in_(in), out_(out) {}

    // count bytes from offset, exactly, into text.
    bool Read(std::uint64_t offset, std::uint64_t count, std::string& text) const {
        text.assign(static_cast<std::size_t>(count), '\0');
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t got = ::pread(in_, text.data() + done, text.size() - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }
    bool Write(const std::string& bytes) {
        if (!WriteAll(out_, bytes.data(), bytes.size())) return false;
        written_ += bytes.size();
        return true;
    }
    // Copies count bytes from offset, a piece at a time.
    bool Copy(std::uint64_t offset, std::uint64_t count) {
        std::string piece;
        while (count > 0) {
            const std::uint64_t size = std::min<std::uint64_t>(count, kPieceBytes);
            if (!Read(offset, size, piece) || !Write(piece)) return false;
            offset += size;
            count -= size;
        }
        return true;
    }
    std::uint64_t Written() const { return written_; }
    int Out() const { return out_; }

private:
    static constexpr std::uint64_t kPieceBytes = 64 * 1024;
    int in_;
    int out_;
    std::uint64_t written_ = 0;
};

struct TChunk {
    std::string id;
    std::uint64_t offset = 0;  // of its header
    std::uint64_t size = 0;    // of its data
};

// A RIFF WAVE form's header and where the form ends. Sizes are read against
// the bytes present, as the import reads them: a program writing to a pipe
// cannot go back to fill them in and leaves 0xFFFFFFFF in the form's and
// the data's size, and the form and its last chunk then end with the file.
struct TWaveForm {
    std::string head;
    std::uint64_t end = 0;
};

std::optional<TWaveForm> ReadWaveForm(const CWaveCopy& copy, std::uint64_t fileSize) {
    TWaveForm form;
    if (fileSize < kFormHeaderBytes || !copy.Read(0, kFormHeaderBytes, form.head) ||
        form.head.compare(0, 4, "RIFF") != 0 || form.head.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    form.end = std::min<std::uint64_t>(8 + std::uint64_t{LoadLe32(form.head, 4)}, fileSize);
    return form;
}

// Each chunk of the form in turn, until visit answers false (then false).
template <typename Visit>
bool WalkWaveChunks(const CWaveCopy& copy, const TWaveForm& form, Visit visit) {
    for (std::uint64_t at = kFormHeaderBytes; at < form.end;) {
        std::string header;
        if (form.end - at < kChunkHeaderBytes || !copy.Read(at, kChunkHeaderBytes, header)) return false;
        const std::uint64_t present = form.end - at - kChunkHeaderBytes;
        const TChunk chunk{header.substr(0, 4), at, std::min<std::uint64_t>(LoadLe32(header, 4), present)};
        if (!visit(chunk)) return false;
        at += kChunkHeaderBytes + chunk.size + (chunk.size & 1);
    }
    return true;
}

bool IsInfoList(const CWaveCopy& copy, const TChunk& chunk) {
    std::string type;
    return chunk.id == "LIST" && chunk.size >= 4 && copy.Read(chunk.offset + kChunkHeaderBytes, 4, type) &&
           type == "INFO";
}

bool IsId3Chunk(const TChunk& chunk) { return chunk.id == "id3 " || chunk.id == "ID3 "; }

// The chunk's data, when it is small enough to be edited in memory.
std::optional<std::string> ChunkData(const CWaveCopy& copy, const TChunk& chunk) {
    std::string data;
    if (chunk.size > kEditedChunkLimit || !copy.Read(chunk.offset + kChunkHeaderBytes, chunk.size, data))
        return std::nullopt;
    return data;
}

class CWaveTagRewrite {
public:
    // An edit that carries the two tags apart (an undo) gives each its own.
    CWaveTagRewrite(CWaveCopy& copy, const TSongTagEdit& edit)
        : copy_(copy),
          infoEdit_(edit.wave ? edit.wave->info : edit),
          id3Edit_(edit.wave ? edit.wave->id3 : edit),
          dropInfo_(edit.wave && edit.wave->infoListAbsent) {}

    bool Run(std::uint64_t fileSize) {
        const std::optional<TWaveForm> form = ReadWaveForm(copy_, fileSize);
        // The copy states the sizes it holds.
        if (!form || !copy_.Write(form->head) ||
            !WalkWaveChunks(copy_, *form, [this](const TChunk& chunk) { return CopyChunk(chunk); }))
            return false;
        if (!infoSeen_ && !AppendNewInfo()) return false;
        // The form's new size, then whatever followed the form.
        const std::uint64_t formBytes = copy_.Written() - 8;
        if (formBytes > kFormLimit) return false;
        const std::string size = Le32(formBytes);
        if (::pwrite(copy_.Out(), size.data(), size.size(), 4) != static_cast<ssize_t>(size.size())) return false;
        return copy_.Copy(form->end, fileSize - form->end);
    }

    // What the file held: its INFO list's texts, else its id3 chunk's, and
    // both tags apart for the undo.
    TSongTagEdit Previous() const {
        TSongTagEdit previous = infoSeen_ ? infoPrevious_ : id3Previous_;
        auto held = std::make_shared<TWaveTagsHeld>();
        held->info = infoPrevious_;
        held->infoListAbsent = !infoSeen_;
        held->id3 = id3Previous_;
        previous.wave = std::move(held);
        return previous;
    }

private:

    bool WriteChunk(const std::string& id, const std::string& data) {
        return copy_.Write(id + Le32(data.size()) + data + ((data.size() & 1) != 0 ? std::string(1, '\0') : ""));
    }

    bool CopyChunk(const TChunk& chunk) {
        if (!infoSeen_ && IsInfoList(copy_, chunk)) {
            // The undo of an edit that added the list takes it away.
            if (dropInfo_) {
                infoSeen_ = true;
                return true;
            }
            return EditInfo(chunk);
        }
        if (IsId3Chunk(chunk) && !id3Seen_) return EditId3(chunk);
        const bool padded = (chunk.size & 1) != 0;
        // The header is written anew: its size may have been cut to the
        // bytes present.
        if (!copy_.Write(chunk.id + Le32(chunk.size)) ||
            !copy_.Copy(chunk.offset + kChunkHeaderBytes, chunk.size))
            return false;
        // A pad the last chunk lacks is added, so a list after it stays
        // aligned.
        return !padded || copy_.Write(std::string(1, '\0'));
    }

    bool EditInfo(const TChunk& chunk) {
        infoSeen_ = true;
        const std::optional<std::string> data = ChunkData(copy_, chunk);
        if (!data) return false;
        const std::optional<std::string> items =
            EditWaveInfoItems(std::string_view(*data).substr(4), infoEdit_, &infoPrevious_);
        return items && WriteChunk("LIST", "INFO" + *items);
    }

    // A file without a list gets one, unless the edit only takes fields out.
    bool AppendNewInfo() {
        if (dropInfo_) return true;
        // The fields named read as absent, for the undo.
        const std::optional<std::string> items = EditWaveInfoItems({}, infoEdit_, &infoPrevious_);
        return items && (items->empty() || WriteChunk("LIST", "INFO" + *items));
    }

    bool EditId3(const TChunk& chunk) {
        id3Seen_ = true;
        const std::optional<std::string> data = ChunkData(copy_, chunk);
        if (!data) return false;
        if (id3Edit_.Empty()) return WriteChunk(chunk.id, *data);
        TagLib::ByteVectorStream stream(TagLib::ByteVector(data->data(), static_cast<unsigned>(data->size())));
        switch (EditMpegTags(stream, EMpegTagScope::kId3v2Only, id3Edit_, &id3Previous_)) {
            case EMpegTagEdit::kWritten: {
                const TagLib::ByteVector* tag = stream.data();
                return WriteChunk(chunk.id, std::string(tag->data(), tag->size()));
            }
            // Not a tag the edit can read: the chunk stays as it is.
            case EMpegTagEdit::kNoTag: return WriteChunk(chunk.id, *data);
            case EMpegTagEdit::kRefused: return false;
        }
        return false;
    }

    CWaveCopy& copy_;
    const TSongTagEdit& infoEdit_;
    const TSongTagEdit& id3Edit_;
    bool dropInfo_;
    bool infoSeen_ = false;
    bool id3Seen_ = false;
    TSongTagEdit infoPrevious_;
    TSongTagEdit id3Previous_;
};

}  // namespace

bool RewriteWaveTag(const char* path, const TSongTagEdit& edit, TSongTagEdit* previous) {
    const int in = path != nullptr ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
    struct stat song {};
    if (in < 0 || ::fstat(in, &song) != 0) {
        if (in >= 0) ::close(in);
        return false;
    }
    TSongTagEdit held;
    const bool written = ReplaceSongFile(path, [&](const std::string&, int out) {
        CWaveCopy copy(in, out);
        CWaveTagRewrite rewrite(copy, edit);
        if (!rewrite.Run(static_cast<std::uint64_t>(song.st_size))) return false;
        held = rewrite.Previous();
        return true;
    });
    ::close(in);
    if (written && previous != nullptr) *previous = held;
    return written;
}

std::optional<TSongTagEdit> ReadWaveTagTexts(const char* path, const TSongTagEdit& names) {
    const int in = path != nullptr ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
    struct stat song {};
    if (in < 0 || ::fstat(in, &song) != 0) {
        if (in >= 0) ::close(in);
        return std::nullopt;
    }
    // Nothing is written: the copy has no file to write into.
    const CWaveCopy copy(in, -1);
    std::optional<TSongTagEdit> info;
    std::optional<TSongTagEdit> id3;
    bool id3Seen = false;
    const std::optional<TWaveForm> form = ReadWaveForm(copy, static_cast<std::uint64_t>(song.st_size));
    // The first INFO list and the first id3 chunk, as an edit takes them.
    const bool read = form && WalkWaveChunks(copy, *form, [&](const TChunk& chunk) {
        if (!info && IsInfoList(copy, chunk)) {
            const std::optional<std::string> data = ChunkData(copy, chunk);
            info = data ? ReadWaveInfoItems(std::string_view(*data).substr(4), names) : std::nullopt;
            // A list the edit would refuse is not read around.
            return info.has_value();
        }
        if (!id3Seen && IsId3Chunk(chunk)) {
            id3Seen = true;
            const std::optional<std::string> data = ChunkData(copy, chunk);
            if (!data) return false;
            TagLib::ByteVectorStream stream(TagLib::ByteVector(data->data(), static_cast<unsigned>(data->size())));
            id3 = ReadMpegTags(stream, EMpegTagScope::kId3v2Only, names);
        }
        return true;
    });
    ::close(in);
    if (!read) return std::nullopt;
    // The texts an edit hands back as what the file held.
    return info ? info : id3;
}
