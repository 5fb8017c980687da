#pragma once
// The Find page's found rows, held small: a row keeps what its columns show
// and nothing more, its texts packed with those of the rows found with it in
// one block. A result of a million songs is listed in a few hundred
// megabytes, where whole song entries (with their path buffers and
// comments) would take many gigabytes.
//
// Rows are made in batches (MakeFoundBatch): a batch's rows point into its
// one block of texts, and whoever keeps the rows keeps that block with them.

#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class CSongEntry;

// What a row is made from.
struct TFoundFacts {
    std::string_view path{};
    std::string_view title{};
    std::string_view album{};
    std::string_view artist{};
    std::string_view formatText{};
    std::time_t date = 0;  // the store's date of the song; 0: none
    std::int32_t lengthMs = 0;
    std::int32_t playlistCount = 1;  // songs of a playlist file; 1 for a song
    std::uint32_t size = 0;          // file size in bytes
    std::int32_t genre = -1;         // genre number
    std::uint32_t serial = 0;        // the row's key
};

// The facts of a song entry loaded from its file, its texts read in place.
TFoundFacts FactsOfEntry(const CSongEntry& entry, std::time_t date);

// A file smaller than this is listed as unusable.
inline constexpr std::uint32_t kSmallestUsableSong = 2048;

struct TFoundRow {
    const char* Path() const { return texts; }
    const char* Title() const { return texts + titleAt; }
    const char* Album() const { return texts + albumAt; }
    const char* Artist() const { return texts + artistAt; }
    const char* FormatText() const { return texts + formatAt; }

    // Path, title, album, artist and format text, each ended by a zero byte,
    // one after another in the block of the row's batch.
    const char* texts = "\0\0\0\0";
    std::uint16_t titleAt = 1;
    std::uint16_t albumAt = 2;
    std::uint16_t artistAt = 3;
    std::uint16_t formatAt = 4;
    std::time_t date = 0;
    std::int32_t lengthMs = 0;
    std::int32_t playlistCount = 1;
    std::uint32_t size = 0;
    std::uint32_t serial = 0;
    std::int32_t genre = -1;
    std::int32_t index = 0;  // rows before it when it was added
    bool unusable = false;   // its file is too small to be a song
    bool inSession = false;
};

// Rows made together and the block their texts lie in.
struct TFoundBatch {
    std::vector<TFoundRow> rows;
    std::unique_ptr<char[]> texts;
    std::size_t textBytes = 0;
};

// The texts of a list's rows, kept in large blocks of memory taken from the
// system and given straight back to it when the list is emptied: a result
// of a million rows holds some hundred megabytes of texts, which the
// allocator would otherwise keep for the process after the rows are gone.
class CFoundTexts {
public:
    CFoundTexts() = default;
    ~CFoundTexts() { Clear(); }
    CFoundTexts(const CFoundTexts&) = delete;
    CFoundTexts& operator=(const CFoundTexts&) = delete;

    // Copies the batch's texts in and points its rows at the copies; the
    // batch's own block is freed.
    void Take(TFoundBatch& batch);
    // Gives every block back; the rows that pointed into them must be gone.
    void Clear();
    std::size_t Bytes() const;

private:
    struct TBlock {
        char* data;
        std::size_t size;
        std::size_t used;
    };
    std::vector<TBlock> blocks_;
    // Batches that found no block: their texts stay in their own.
    std::vector<std::unique_ptr<char[]>> leftOver_;
};

// One row for each of facts, in their order. Each text is cut on a
// character boundary to what a row can hold (a path to PATH_MAX bytes, the
// others to 1024); the unusable flag follows the size.
TFoundBatch MakeFoundBatch(std::span<const TFoundFacts> facts);
