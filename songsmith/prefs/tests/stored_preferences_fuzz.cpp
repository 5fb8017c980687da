// Fuzz target for the stored preferences: the input is a list of values set
// under the program's key, each a name the program reads (or a list entry's
// name), a type and any bytes, loaded as the program loads them at start-up.
// Whatever was stored, the counters and texts loaded are within their
// limits, and what is saved loads and saves again to the very same values.
//
// Input: records of [name index][type][size low][size high][bytes...], the
// index into the names the program writes (in name order), then the list
// entries' names.
//
// STORED_PREFERENCES_FUZZ_SEEDS=<folder> makes the seeds there instead (run
// once, with the replay build: bin/stored_preferences_fuzz): the values a
// first run saves, the same with lists of entries, and damaged values.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "filekit/log.h"
#include "filekit/reg_key.h"
#include "songsmith/prefs/preference_names.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/prefs/track_serial.h"
#include "testsupport/fuzz_scratch.h"

namespace {

constexpr const char* kKeyPath = "SOFTWARE\\Marovelle\\Songsmith";
// Room for the largest record the preferences store (a CDDB site).
constexpr std::uint32_t kLongestValue = 1100;

void Check(bool condition) {
    if (!condition) std::abort();
}

struct TValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const TValue&) const = default;
};
using TValues = std::map<std::string, TValue>;

TValues StoredValues() {
    TValues values;
    CRegKey root(HKEY_CURRENT_USER);
    std::unique_ptr<CRegKey> key(root.GetSubKey(kKeyPath));
    if (key == nullptr) return values;
    char name[300];
    for (std::uint32_t i = 0; key->EnumerateValues(i, name, sizeof name); ++i) {
        TValue value;
        std::uint32_t size = 0;
        key->GetKeyType(name, &value.type, &size);
        if (const char* data = key->GetKeyData(name, &size)) value.bytes.assign(data, data + size);
        values[name] = value;
    }
    return values;
}

void ClearKey() {
    CRegKey root(HKEY_CURRENT_USER);
    root.DeleteSubKeys("SOFTWARE");
}

// Every name the program writes, and the list entries' names it reads.
std::vector<std::string> ValueNames() {
    ClearKey();
    {
        CPreferences defaults;
        defaults.Save(HKEY_CURRENT_USER);
    }
    std::vector<std::string> names;
    for (const auto& [name, value] : StoredValues()) names.push_back(name);
    for (const char* prefix : {kMusicDirPrefix, kSitePrefix, kExcludeDirPrefix, kRecentFilePrefix})
        for (int i = 0; i < 3; ++i) names.push_back(IndexedValueName(prefix, i));
    return names;
}

bool Terminated(const char* text, std::size_t size) { return strnlen(text, size) < size; }

void CheckLoaded(const CPreferences& p) {
    Check(p.LastTrackID.load() >= kFirstTrackSerial && p.LastTrackID.load() <= kLastStoredTrackSerial + 1);
    Check(Terminated(p.Marovelle_Temp_Dir, sizeof p.Marovelle_Temp_Dir));
    Check(Terminated(p.lastSearchCriteria, sizeof p.lastSearchCriteria));
    Check(Terminated(p.lastSessionDir, sizeof p.lastSessionDir));
    Check(Terminated(p.lastAddSoundDir, sizeof p.lastAddSoundDir));
    Check(p.LastWindowSplitPercentage >= 0.0f && p.LastWindowSplitPercentage <= 1.0f);
    Check(p.RecentFiles.Count() <= CPreferences::kMaxRecentFiles);
}

void PutRecord(std::string& input, std::size_t index, std::uint32_t type, const std::vector<std::uint8_t>& bytes) {
    static const std::uint32_t kTypeOrder[] = {REG_SZ, REG_BINARY, REG_DWORD, 7};
    std::uint8_t typeIndex = 0;
    while (kTypeOrder[typeIndex] != type && typeIndex < 3) ++typeIndex;
    input += static_cast<char>(index);
    input += static_cast<char>(typeIndex);
    input += static_cast<char>(bytes.size() & 0xFF);
    input += static_cast<char>(bytes.size() >> 8);
    input.append(bytes.begin(), bytes.end());
}

// The values stored now, as an input.
std::string StoredAsInput(const std::vector<std::string>& names) {
    std::string input;
    const TValues values = StoredValues();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (const auto found = values.find(names[i]); found != values.end())
            PutRecord(input, i, found->second.type, found->second.bytes);
    return input;
}

void WriteSeed(const std::string& folder, const char* name, const std::string& bytes) {
    if (!fuzzsupport::CScratchFolder::Write(folder + "/" + name, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size()))
        std::abort();
}

void MakeSeeds(const std::string& folder, const std::vector<std::string>& names) {
    ClearKey();
    {
        CPreferences defaults;
        defaults.Save(HKEY_CURRENT_USER);
    }
    const std::string saved = StoredAsInput(names);
    WriteSeed(folder, "first_run.bin", saved);
    ClearKey();
    {
        CPreferences lists;
        lists.RecentFiles.AddLatestString("/music/one.tps");
        lists.RecentFiles.AddLatestString("/music/two.tps");
        lists.MusicDirectories.UpdateOrAdd("/music/", 5, 0, 1);
        lists.LastTrackID = 41;
        lists.Save(HKEY_CURRENT_USER);
    }
    WriteSeed(folder, "lists.bin", StoredAsInput(names));
    // Each value once more, of the wrong kind: text for numbers and records,
    // a number for texts, and records cut short.
    std::string damaged;
    for (std::size_t i = 0; i < names.size(); ++i)
        PutRecord(damaged, i, (i % 3 == 0) ? REG_SZ : REG_BINARY, {'9', '9', '9'});
    WriteSeed(folder, "damaged.bin", damaged);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::CScratchFolder scratch("stored_preferences_fuzz");
    static const std::vector<std::string> names = [] {
        // The per-user folders and the store live in the scratch folder.
        setenv("HOME", scratch.Path().c_str(), 1);
        setenv("SONGSMITH_HOME", scratch.Path().c_str(), 1);
        RegistryStoreSetFolder(scratch.Path() + "/registry/");
        LogOn(0);
        std::vector<std::string> found = ValueNames();
        if (const char* seeds = std::getenv("STORED_PREFERENCES_FUZZ_SEEDS")) {
            MakeSeeds(seeds, found);
            std::exit(0);
        }
        return found;
    }();
    static const std::uint32_t kTypes[] = {REG_SZ, REG_BINARY, REG_DWORD, 7};

    ClearKey();
    {
        CRegKey root(HKEY_CURRENT_USER);
        std::unique_ptr<CRegKey> key(root.CreateSubKey(kKeyPath));
        Check(key != nullptr);
        std::size_t at = 0;
        while (size - at >= 4) {
            const std::string& name = names[data[at] % names.size()];
            const std::uint32_t type = kTypes[data[at + 1] % 4];
            const std::uint32_t length =
                std::min<std::uint32_t>(static_cast<std::uint32_t>(data[at + 2] | data[at + 3] << 8) % kLongestValue,
                                        static_cast<std::uint32_t>(size - at - 4));
            at += 4;
            RegSetValueEx(key->Key(), name.c_str(), type, data + at, length);
            at += length;
        }
    }

    TValues saved;
    {
        CPreferences loaded;
        loaded.Load(HKEY_CURRENT_USER);
        CheckLoaded(loaded);
        ClearKey();
        loaded.Save(HKEY_CURRENT_USER);
        saved = StoredValues();
    }
    CPreferences again;
    again.Load(HKEY_CURRENT_USER);
    CheckLoaded(again);
    ClearKey();
    again.Save(HKEY_CURRENT_USER);
    const TValues now = StoredValues();
    Check(now == saved);
    return 0;
}
