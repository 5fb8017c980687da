#pragma once
// What the library's import looks for, as the Import Options dialog and the
// Import preferences page take it from the user: for each kind of song file
// whether it is imported and the index of its shortest length, and the
// folders left out. At least one kind must be chosen: without one the user
// is told, and nothing is stored.

#include <array>
#include <string>
#include <vector>

class CPreferences;

// The kinds of song file the import knows, in this order.
enum EImportKind : int { kImportMp3 = 0, kImportWav = 1, kImportWma = 2, kImportKinds = 3 };

struct TImportChoices {
    std::array<bool, kImportKinds> on{};
    // Index in the kind's list of shortest lengths; stored 0 for a kind
    // not imported.
    std::array<int, kImportKinds> shortest{};
    // The folders left out, each checked to fit a record when it was added.
    std::vector<std::string> excluded;
};

// True when stored; false (the user told, owner owning the box) when no
// kind was chosen.
bool StoreImportChoices(CPreferences& prefs, const TImportChoices& choices, void* owner);
