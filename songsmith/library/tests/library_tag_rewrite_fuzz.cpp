// Fuzz target for the library's tag rewrite, which edits the tags of every
// song a user keeps: a WAV file's chunks copied with its INFO list and "id3 "
// chunk edited, an MP3's head rewritten, a WMA header replaced.
//
// The input: four bytes choose the edit, the rest is the song file.
//   byte 0: the fields the edit names (bits 0-5: title, artist, album,
//           comment, year, genre) and the file's extension (bits 6-7);
//   bytes 1-3: three bits per field, which text of kTexts it takes.
// The song is written into a scratch folder, edited, and the edit undone
// with the values the rewrite reported. What must hold: a rewrite that fails
// leaves the file byte for byte as it was; one that succeeds leaves the
// audio as it was (a WAV's "data" chunk, an MPEG stream's bytes behind its
// ID3 v2 tag, a WMA's objects behind its header); neither leaves a
// temporary file behind. The texts the tag dialogs read beforehand
// (ReadSongTagTexts) leave the file as it was, and are what the edit then
// reports the file held.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "songsmith/library/song_tag_edit.h"
#include "songsmith/library/song_tag_rewrite.h"
#include "testsupport/fuzz_scratch.h"
#include "testsupport/media_libraries_held.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

constexpr std::size_t kChoiceBytes = 4;

void Check(bool condition) {
    if (!condition) std::abort();
}

// The texts an edit may write: none (the field is taken out), short ones,
// UTF-8 beyond Latin-1, texts longer than the song store keeps, a date and
// a genre number as a tag holds them.
const std::string& TextOf(unsigned choice) {
    static const std::string kTexts[8] = {
        "",
        "New",
        "Caf\xC3\xA9 \xE2\x99\xAB \xF0\x9F\x8E\xB5",
        std::string(300, 'x'),
        "2002-05-17",
        "(17)",
        "1999",
        std::string(70000, 'y'),
    };
    return kTexts[choice & 7];
}

TSongTagEdit EditOf(const std::uint8_t* choice) {
    const unsigned fields = choice[0] & 0x3F;
    const unsigned texts = choice[1] | (choice[2] << 8) | (choice[3] << 16);
    std::optional<std::string> TSongTagEdit::*const kFields[] = {
        &TSongTagEdit::title, &TSongTagEdit::artist, &TSongTagEdit::album,
        &TSongTagEdit::comment, &TSongTagEdit::year, &TSongTagEdit::genre,
    };
    TSongTagEdit edit;
    for (unsigned i = 0; i < 6; ++i)
        if ((fields & (1u << i)) != 0) edit.*kFields[i] = TextOf(texts >> (3 * i));
    return edit;
}

std::uint32_t Le32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The data of a RIFF WAVE form's first top-level "data" chunk, its size read
// against the bytes present, as the import reads it.
std::optional<std::string_view> WaveAudio(std::string_view file) {
    if (file.size() < 12) return std::nullopt;
    const std::uint64_t formEnd = std::min<std::uint64_t>(file.size(), 8ull + Le32(file, 4));
    for (std::uint64_t at = 12; at + 8 <= formEnd;) {
        const std::uint64_t size = std::min<std::uint64_t>(Le32(file, at + 4), formEnd - at - 8);
        if (file.substr(at, 4) == "data") return file.substr(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// What follows an ID3 v2 tag at the start (its header, frames and footer),
// or the whole stream without one.
std::string_view MpegBehindTag(std::string_view file) {
    if (file.size() < 10 || file.substr(0, 3) != "ID3") return file;
    std::uint64_t size = 10;
    for (std::size_t i = 6; i < 10; ++i) size = (size << 7) | (static_cast<unsigned char>(file[i]) & 0x7F);
    size = (size & 0x0FFFFFFF) + 10;
    if ((static_cast<unsigned char>(file[5]) & 0x10) != 0) size += 10;
    return size <= file.size() ? file.substr(size) : std::string_view();
}

// What follows an ASF header object (its GUID, then its 64-bit size).
std::string_view AsfBehindHeader(std::string_view file) {
    if (file.size() < 24) return {};
    std::uint64_t size = 0;
    for (int i = 7; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(file[16 + static_cast<std::size_t>(i)]);
    return size <= file.size() ? file.substr(size) : std::string_view();
}

// Whether the audio of after is the audio of before, as far as the format
// makes that cheap to see.
bool SameAudio(std::string_view before, std::string_view after) {
    if (before.substr(0, 4) == "RIFF" && before.size() >= 12 && before.substr(8, 4) == "WAVE") {
        const std::optional<std::string_view> audio = WaveAudio(before);
        return !audio || WaveAudio(after) == audio;
    }
    static constexpr char kAsfHeader[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
    if (before.substr(0, 16) == std::string_view(kAsfHeader, 16)) return AsfBehindHeader(after) == AsfBehindHeader(before);
    // An ID3 v1 block at the end may take the edit.
    std::string_view was = MpegBehindTag(before);
    std::string_view is = MpegBehindTag(after);
    if (was.size() >= 128 && was.substr(was.size() - 128, 3) == "TAG") was.remove_suffix(128);
    if (is.size() >= 128 && is.substr(is.size() - 128, 3) == "TAG" && is.size() - 128 == was.size()) is.remove_suffix(128);
    return was == is;
}

std::string ReadAll(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char piece[65536];
        for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, file)) > 0;) bytes.append(piece, got);
        std::fclose(file);
    }
    return bytes;
}

// The folder holds the song alone: no temporary file was left behind.
bool SongAlone(const std::string& folder) {
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
    return entries == 1;
}

// One rewrite of the song with the edit: failed and untouched, or written
// with its audio kept. previous takes the values an undo writes back.
bool RewriteChecked(const std::string& song, const std::string& folder, const TSongTagEdit& edit,
                    TSongTagEdit* previous) {
    const std::string before = ReadAll(song);
    const bool written = RewriteSongTag(song.c_str(), edit, previous);
    const std::string after = ReadAll(song);
    Check(SongAlone(folder));
    Check(written ? SameAudio(before, after) : after == before);
    return written;
}

// The texts read of the song before an edit, which leaves the file as it
// was.
std::optional<TSongTagEdit> ReadTexts(const std::string& song, const std::string& folder) {
    const std::string before = ReadAll(song);
    std::optional<TSongTagEdit> read = ReadSongTagTexts(song.c_str());
    Check(ReadAll(song) == before);
    Check(SongAlone(folder));
    return read;
}

// Each text field the edit named was read as the edit reports the file held
// it.
void CheckReadAsHeld(const std::optional<TSongTagEdit>& read, const TSongTagEdit& edit, const TSongTagEdit& previous) {
    if (!read) return;
    for (std::optional<std::string> TSongTagEdit::*field :
         {&TSongTagEdit::title, &TSongTagEdit::artist, &TSongTagEdit::album, &TSongTagEdit::comment,
          &TSongTagEdit::genre})
        if (edit.*field) Check((*read).*field == previous.*field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::CScratchFolder scratch("library_tag_rewrite_fuzz");
    static const bool quiet = [] {
        // FFmpeg's complaints about damaged WMA files say nothing here.
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    if (size < kChoiceBytes) return 0;
    static const char* const kNames[] = {"song.wav", "song.mp3", "song.wma", "song.mp2"};
    const std::string song = scratch.File(kNames[data[0] >> 6]);
    if (!fuzzsupport::CScratchFolder::Write(song, data + kChoiceBytes, size - kChoiceBytes)) return 0;
    TSongTagEdit previous;
    // The undo writes back what the file held, into the file the edit wrote.
    // An edit that was written can be undone, but for one case: an edit that
    // emptied an MPEG file's tag took the tag away, so the undo makes a new
    // one in front of what followed it, which may be bytes the rewrite
    // refuses (a damaged WAV form, "ID3" inside the audio).
    const TSongTagEdit edit = EditOf(data);
    const std::optional<TSongTagEdit> read = ReadTexts(song, scratch.Path());
    if (RewriteChecked(song, scratch.Path(), edit, &previous)) {
        CheckReadAsHeld(read, edit, previous);
        const std::string_view before(reinterpret_cast<const char*>(data + kChoiceBytes), size - kChoiceBytes);
        const bool tagTakenAway = before.substr(0, 3) == "ID3" && ReadAll(song).substr(0, 3) != "ID3";
        Check(RewriteChecked(song, scratch.Path(), previous, nullptr) || tagTakenAway);
    }
    std::filesystem::remove(song);
    return 0;
}
