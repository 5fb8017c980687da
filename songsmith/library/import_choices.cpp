// What the library's import looks for, stored from the user's choices.
#include "songsmith/library/import_choices.h"

#include <algorithm>

#include "platform/message_box.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/prefs/preferences.h"

namespace {

// The preferences of each kind, in the order of EImportKind.
struct TKindPrefs {
    // Pointers to members, so one loop writes each kind's on flag and shortest-length index.
    int CPreferences::*on;
    int CPreferences::*shortest;
};
// Rows follow EImportKind's order: row i is written from choices.on[i] and choices.shortest[i].
constexpr std::array<TKindPrefs, kImportKinds> kKindPrefs = {{
    {&CPreferences::ImportMp3, &CPreferences::ImportMinMp3},
    {&CPreferences::ImportWav, &CPreferences::ImportMinWav},
    {&CPreferences::ImportWma, &CPreferences::ImportMinWma},
}};

}  // namespace

bool StoreImportChoices(CPreferences& prefs, const TImportChoices& choices, void* owner) {
    // Returns before Lock, so with no kind chosen the preferences stay untouched.
    if (std::none_of(choices.on.begin(), choices.on.end(), [](bool on) { return on; })) {
        ShowMessageKey(owner, "PREFI_NoFormats", MB_OK | MB_ICONWARNING, "No Formats Selected");
        return false;
    }
    prefs.Lock();
    for (std::size_t i = 0; i < kKindPrefs.size(); ++i) {
        prefs.*kKindPrefs[i].on = choices.on[i] ? 1 : 0;
        prefs.*kKindPrefs[i].shortest = choices.on[i] ? choices.shortest[i] : 0;
    }
    // The stored folder list is replaced, not merged with the old one.
    prefs.ImportExcludeDirs.Empty();
    for (const std::string& path : choices.excluded) {
        TExcludeDir excluded{};
        // Copying at most sizeof - 1 bytes into the zeroed record keeps its terminating zero.
        path.copy(excluded.path, sizeof excluded.path - 1);
        prefs.ImportExcludeDirs.Append(excluded);
    }
    prefs.Unlock();
    return true;
}
