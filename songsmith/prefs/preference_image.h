#pragma once
// The preferences as the store is to hold them: every value a save writes,
// with its kind and bytes, and the values it deletes, in the order written.
// The image is taken on the thread that owns the preferences and may be
// written into the store on another (the background save), which so never
// reads the live members.

#include <cstdint>
#include <string>
#include <vector>

#include "filekit/reg_key.h"

struct TPreferenceValue {
    enum class EKind : std::uint8_t { kNumber, kText, kData, kDelete };
    EKind kind = EKind::kNumber;
    std::string name;
    std::uint32_t number = 0;  // kNumber
    std::string bytes;         // kText (without its terminator) and kData

    bool operator==(const TPreferenceValue&) const = default;
};

struct TPreferenceImage {
    std::vector<TPreferenceValue> values;
    // Counts the images taken of one preferences object: a later one holds
    // the later values, so an earlier one is never written over it.
    std::uint64_t generation = 0;

    bool SameValues(const TPreferenceImage& other) const { return values == other.values; }
};

// Writes every value of the image into key, as it says.
void WritePreferenceImage(CRegKey& key, const TPreferenceImage& image);
