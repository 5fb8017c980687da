/*
 * Builds the save image entry by entry, in the order the value walk calls it. Numbers become
 * 32-bit kNumber entries, texts kText, packed records kData, and names the store should drop
 * kDelete. Nothing touches the store here. WritePreferenceImage replays the image later, on
 * whichever thread writes it.
 */
#include "songsmith/prefs/preference_writer.h"

#include <algorithm>
#include <string>

#include "songsmith/prefs/preference_names.h"
#include "utilities/file_system.h"

void CPreferenceWriter::WriteNumber(const char* name, int value) {
    // The cast keeps the bit pattern: -1 is stored as 0xFFFFFFFF, and ReadNumber's cast to int32
    // turns it back into -1.
    image_.values.push_back({TPreferenceValue::EKind::kNumber, name, static_cast<std::uint32_t>(value), {}});
}

void CPreferenceWriter::WriteString(const char* name, const char* text) {
    image_.values.push_back({TPreferenceValue::EKind::kText, name, 0, text});
}

void CPreferenceWriter::Delete(const char* name) {
    image_.values.push_back({TPreferenceValue::EKind::kDelete, name, 0, {}});
}

void CPreferenceWriter::WriteText(const char* name, const char* text, ETextRule rule) {
    // Reads text[0], so text must not be null. The members passed here are char arrays.
    if (rule == ETextRule::kSearchText && text[0] == '\0') {
        Delete(name);
        return;
    }
    WriteString(name, text);
}

void CPreferenceWriter::Placement(const char* name, const WINDOWPLACEMENT& member, int valid) {
    if (valid) WriteImage(name, PackRecord(member));
}

void CPreferenceWriter::Split(const char* name, float member) {
    WriteImage(name, PackRecord(member));
}

void CPreferenceWriter::Rate(const char* name, const std::atomic<double>& member) {
    WriteImage(name, PackRecord(member.load()));
}

void CPreferenceWriter::Record(const char* name, const TFadePreferences& member) {
    WriteImage(name, PackRecord(member));
}

void CPreferenceWriter::Record(const char* name, const TBurnerPrefs& member) {
    WriteImage(name, PackRecord(member));
}

// The lists below number their values by what was written, not by list
// position: Load stops at the first missing index, so a record left out must
// not leave a hole that hides the ones after it.

void CPreferenceWriter::MusicDirectories(const CLastDirList& list) {
    // Folders past kMaxSavedMusicDirs are not saved.
    const int limit = std::min(list.Count(), CPreferences::kMaxSavedMusicDirs);
    int written = 0;
    for (int i = 0; i < limit; ++i) {
        const _lastDirList* folder = list.Index(i);
        // A null slot uses up no index. Entries 0, null and 2 are saved as indices 0 and 1, with a
        // count of 2.
        if (folder == nullptr) continue;
        WriteImage(IndexedValueName(kMusicDirPrefix, written++).c_str(), PackRecord(*folder));
    }
    WriteNumber(kMusicDirCountName, written);
}

void CPreferenceWriter::Sites(const CPreferences& preferences) {
    int written = 0;
    // The same gap-free numbering as the folders: the count written is the number of non-null
    // sites.
    for (const TITLEFETCH_TSite* site : preferences.Sites) {
        if (site == nullptr) continue;
        WriteImage(IndexedValueName(kSitePrefix, written++).c_str(), PackRecord(*site));
    }
    WriteNumber(kSiteCountName, written);
}

void CPreferenceWriter::ExcludeDirs(const MvList<TExcludeDir>& list) {
    int written = 0;
    for (const TExcludeDir& folder : list) {
        // Every entry is written, even one with an empty path. The reader skips empty ones but
        // still counts them as seen.
        WriteString(IndexedValueName(kExcludeDirPrefix, written++).c_str(), folder.path);
    }
    WriteNumber(kExcludeDirCountName, written);
}

void CPreferenceWriter::RecentFiles(const CStringList& list) {
    // Only the first kMaxRecentFiles entries are kept, however long the list is.
    const int kept = std::min(list.Count(), CPreferences::kMaxRecentFiles);
    for (int i = 0; i < CPreferences::kMaxRecentFiles; ++i) {
        const std::string name = IndexedValueName(kRecentFilePrefix, i);
        if (i < kept) {
            WriteString(name.c_str(), list.Index(i));
        } else {
            // Deleting the unused indices keeps paths from an earlier, longer list from loading
            // again. A list that shrinks from 5 to 3 deletes indices 3 and 4.
            Delete(name.c_str());
        }
    }
}

void CPreferenceWriter::ProgramFolder(const char* name) {
    char folder[MAX_PATH];
    // On failure nothing is added, and the stored value keeps whatever an earlier save put there.
    if (GetExeDirectory(folder, sizeof(folder))) WriteString(name, folder);
}
