#include "songsmith/find/found_row.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "songsmith/session/song_entry.h"

namespace {

// The longest text a row keeps of a column: a path as long as the system
// allows, the tag texts far past what a tag holds. The offsets of the texts
// then fit 16 bits.
constexpr std::size_t kLongestPath = PATH_MAX - 1;
constexpr std::size_t kLongestText = 1023;
// The blocks the texts of a list are kept in: a megabyte holds the texts of
// some thousands of rows, and is worth a block of the system's own.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
static_assert(kLongestPath + 3 * (kLongestText + 1) + 1 <= 0xFFFF);

// text cut to at most limit bytes, not inside a UTF-8 character.
std::string_view Cut(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// The texts of one row in the order a row keeps them.
std::array<std::string_view, 5> TextsOf(const TFoundFacts& facts) {
    return {Cut(facts.path, kLongestPath), Cut(facts.title, kLongestText), Cut(facts.album, kLongestText),
            Cut(facts.artist, kLongestText), Cut(facts.formatText, kLongestText)};
}

}  // namespace

TFoundFacts FactsOfEntry(const CSongEntry& entry, std::time_t date) {
    TFoundFacts facts;
    facts.path = entry.path;
    facts.title = entry.musicInfo.title;
    facts.album = entry.musicInfo.album;
    facts.artist = entry.musicInfo.artist;
    facts.formatText = entry.formatText;
    facts.date = date;
    facts.lengthMs = entry.lengthMs;
    facts.playlistCount = entry.playlistCount;
    facts.size = entry.size;
    facts.genre = entry.musicInfo.genreIndex;
    facts.serial = entry.serial;
    return facts;
}

TFoundBatch MakeFoundBatch(std::span<const TFoundFacts> facts) {
    std::size_t bytes = 0;
    for (const TFoundFacts& song : facts)
        for (std::string_view text : TextsOf(song)) bytes += text.size() + 1;
    TFoundBatch batch;
    batch.texts = std::make_unique<char[]>(bytes > 0 ? bytes : 1);
    batch.textBytes = bytes;
    batch.rows.reserve(facts.size());
    char* out = batch.texts.get();
    for (const TFoundFacts& song : facts) {
        TFoundRow& row = batch.rows.emplace_back();
        row.texts = out;
        std::array<std::uint16_t, 5> at{};
        std::size_t offset = 0;
        const std::array<std::string_view, 5> texts = TextsOf(song);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            at[i] = static_cast<std::uint16_t>(offset);
            // An empty text may have no bytes at all to copy from.
            if (!texts[i].empty()) std::memcpy(out + offset, texts[i].data(), texts[i].size());
            offset += texts[i].size();
            out[offset++] = '\0';
        }
        out += offset;
        row.titleAt = at[1];
        row.albumAt = at[2];
        row.artistAt = at[3];
        row.formatAt = at[4];
        row.date = song.date;
        row.lengthMs = song.lengthMs;
        row.playlistCount = song.playlistCount;
        row.size = song.size;
        row.serial = song.serial;
        row.genre = song.genre;
        row.unusable = song.size < kSmallestUsableSong;
    }
    return batch;
}

void CFoundTexts::Take(TFoundBatch& batch) {
    if (batch.textBytes == 0 || batch.rows.empty()) {
        batch.texts.reset();
        return;
    }
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < batch.textBytes) {
        const std::size_t size = std::max(kBlockBytes, batch.textBytes);
        void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Without a block of its own the batch keeps its texts where they
        // are; they go back with the allocator's other memory.
        if (data == MAP_FAILED) {
            leftOver_.push_back(std::move(batch.texts));
            return;
        }
        blocks_.push_back({static_cast<char*>(data), size, 0});
    }
    TBlock& block = blocks_.back();
    char* copy = block.data + block.used;
    const char* from = batch.texts.get();
    std::memcpy(copy, from, batch.textBytes);
    block.used += batch.textBytes;
    for (TFoundRow& row : batch.rows) row.texts = copy + (row.texts - from);
    batch.texts.reset();
}

void CFoundTexts::Clear() {
    for (const TBlock& block : blocks_) munmap(block.data, block.size);
    blocks_.clear();
    blocks_.shrink_to_fit();
    leftOver_.clear();
}

std::size_t CFoundTexts::Bytes() const {
    std::size_t bytes = 0;
    for (const TBlock& block : blocks_) bytes += block.size;
    return bytes;
}
