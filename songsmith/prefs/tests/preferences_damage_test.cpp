// Damaged values keep their defaults with one log line each, and the
// settings that act outside the store are handed on with or without a key.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "songsmith/prefs/preference_defaults.h"
#include "songsmith/prefs/preference_names.h"
#include "songsmith/prefs/tests/preferences_fixture.h"

namespace prefs_test {
namespace {

// The float's bits are copied unchanged into one word, so NaN and 1.5 reach the reader exactly as
// a stored float would.
Bytes FloatBytes(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Bytes bytes;
    PutWord(bytes, bits);
    return bytes;
}

// The double's 64 bits are written as two words, the low half first.
Bytes DoubleBytes(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    Bytes bytes;
    PutWord(bytes, static_cast<std::uint32_t>(bits));
    PutWord(bytes, static_cast<std::uint32_t>(bits >> 32));
    return bytes;
}

// A well-formed favourite: the path padded to 260 bytes, then two words, 268 bytes in all. That is
// the size the reader takes; the 267-byte record below is skipped.
Bytes MusicDirRecord(const std::string& path) {
    Bytes record;
    PutField(record, path, 260);
    PutWord(record, 1);
    PutWord(record, 0);
    return record;
}

}  // namespace

// Each case writes one damaged value into an empty store and loads a fresh object. The load must
// log the case's line once, behind the "CPreferences::Load - " prefix, and keep the default or
// skip the entry as the check says.
TEST_F(PreferencesTest, DamagedValuesKeepTheirDefaultsWithALogLine) {
    // This is 260 bytes, while a MAX_PATH array holds 259 bytes and the terminator.
    const std::string longPath = "/" + std::string(259, 'p');  // 260 bytes: one too many
    struct Case {
        const char* what;
        std::function<void(CRegKey&)> store;
        const char* logLine;
        std::function<void(const CPreferences&)> check;
    };
    const Case cases[] = {
        {"number stored as text", [](CRegKey& k) { k.SetKeyString("RipSpeed", "12"); },
         "\"RipSpeed\" is not a 4-byte number; the default is kept",
         [](const CPreferences& p) { EXPECT_EQ(p.RipSpeed, 255); }},
        {"number of two bytes",
         [](CRegKey& k) {
             // A binary value of two bytes has the wrong length for a number.
             SetBytes(k, "CurrentTab", Bytes{1, 0});
         },
         "\"CurrentTab\" is not a 4-byte number; the default is kept",
         [](const CPreferences& p) { EXPECT_EQ(p.CurrentTab, 0); }},
        {"binary count",
         [](CRegKey& k) {
             // Four bytes of the right length are still refused when they are stored as binary.
             // The site list stays at its one default site.
             SetBytes(k, "CDDBNumSites", Bytes{3, 0, 0, 0});
         },
         "\"CDDBNumSites\" is not a 4-byte number; the default is kept",
         [](const CPreferences& p) { EXPECT_EQ(p.Sites.count, 1); }},
        {"path that does not fit", [&](CRegKey& k) { k.SetKeyString("RipPath", longPath.c_str()); },
         "\"RipPath\" is longer than 259 bytes; the default is kept",
         [&](const CPreferences& p) { EXPECT_EQ(std::string(p.RipPath), home_ + "/Music/"); }},
        {"host that does not fit",
         [&](CRegKey& k) { k.SetKeyString("CDDBSite", longPath.c_str()); },
         "\"CDDBSite\" is longer than 259 bytes; the default is kept",
         [](const CPreferences& p) { EXPECT_STREQ(p.CDDBSite, "gnudb.gnudb.org"); }},
        {"search text cut on a character boundary",
         [](CRegKey& k) {
             // 510 ASCII bytes, then a two-byte character across the limit.
             const std::string text = std::string(510, 'a') + "\xC3\xA9" + "tail";
             // 510 bytes fit, and the two-byte character would end at byte 512, past the 511
             // allowed. The whole character is dropped rather than half of it kept, leaving the
             // 510 'a's.
             k.SetKeyString("lastSearchCriteria", text.c_str());
         },
         "\"lastSearchCriteria\" is longer than 511 bytes; cut to fit",
         [](const CPreferences& p) {
             EXPECT_EQ(std::string(p.lastSearchCriteria), std::string(510, 'a'));
         }},
        {"short fade record", [](CRegKey& k) { SetBytes(k, "fadePreferences", Bytes(12, 9)); },
         "\"fadePreferences\" holds 12 bytes, fewer than 16; the default is kept",
         [](const CPreferences& p) { EXPECT_EQ(p.fadePreferences.overlapMs, 2500); }},
        {"short burner record", [](CRegKey& k) { SetBytes(k, "BurnerPrefs", Bytes(71, 9)); },
         "\"BurnerPrefs\" holds 71 bytes, fewer than 72; the default is kept",
         [](const CPreferences& p) { EXPECT_EQ(p.BurnerPrefs, kDefaultBurnerPrefs); }},
        {"short conversion rate", [](CRegKey& k) { SetBytes(k, "waveConvertRate", Bytes(4, 1)); },
         "\"waveConvertRate\" holds 4 bytes, fewer than 8; the default is kept",
         [](const CPreferences& p) { EXPECT_EQ(p.waveConvertRate.load(), 15.3); }},
        {"split not a number",
         [](CRegKey& k) { SetBytes(k, "LastWindowSplitPercentage", FloatBytes(std::nanf(""))); },
         "\"LastWindowSplitPercentage\" is not a finite number; the default is kept",
         [](const CPreferences& p) { EXPECT_EQ(p.LastWindowSplitPercentage, 0.4f); }},
        {"split above one",
         [](CRegKey& k) { SetBytes(k, "LastWindowSplitPercentage", FloatBytes(1.5f)); },
         "\"LastWindowSplitPercentage\" = 1.5 lies outside 0..1; the default is kept",
         [](const CPreferences& p) { EXPECT_EQ(p.LastWindowSplitPercentage, 0.4f); }},
        {"conversion rate of zero",
         [](CRegKey& k) { SetBytes(k, "waveConvertRate", DoubleBytes(0.0)); },
         "\"waveConvertRate\" = 0 is not above 0; the default is kept",
         [](const CPreferences& p) { EXPECT_EQ(p.waveConvertRate.load(), 15.3); }},
        {"infinite conversion rate",
         [](CRegKey& k) {
             // Infinity is above zero, so only the finite check catches it.
             SetBytes(k, "waveConvertRate", DoubleBytes(std::numeric_limits<double>::infinity()));
         },
         "\"waveConvertRate\" is not a finite number; the default is kept",
         [](const CPreferences& p) { EXPECT_EQ(p.waveConvertRate.load(), 15.3); }},
        {"favourite of the wrong size",
         [](CRegKey& k) {
             // The count promises two entries. The bad first one is skipped and the second is
             // still read, so one damaged entry does not end the list.
             k.SetKeyNum("NumMusicDirectories", 2);
             SetBytes(k, "ZY_MusicDir0", Bytes(267, 'a'));
             SetBytes(k, "ZY_MusicDir1", MusicDirRecord("/kept"));
         },
         "\"ZY_MusicDir0\" holds 267 bytes, not 268; skipped",
         [](const CPreferences& p) {
             ASSERT_EQ(p.MusicDirectories.Count(), 1);
             EXPECT_STREQ(p.MusicDirectories.Index(0)->path, "/kept");
         }},
        {"favourite path without its end",
         [](CRegKey& k) {
             k.SetKeyNum("NumMusicDirectories", 1);
             // The size is right at 268 bytes, but the 260 path bytes hold no terminator.
             Bytes record(260, 'a');
             PutWord(record, 1);
             PutWord(record, 0);
             SetBytes(k, "ZY_MusicDir0", record);
         },
         "\"ZY_MusicDir0\" holds a path longer than 259 bytes; skipped",
         [](const CPreferences& p) { EXPECT_EQ(p.MusicDirectories.Count(), 0); }},
        {"site of the wrong size",
         [](CRegKey& k) {
             // The count says 1, and the only record is 4 bytes short of 1040.
             k.SetKeyNum("CDDBNumSites", 1);
             SetBytes(k, "ZS_Site0", Bytes(1036, 0));
         },
         "\"ZS_Site0\" holds 1036 bytes, not 1040; skipped",
         // No site left: the default server, as for no stored sites.
         [](const CPreferences& p) {
             ASSERT_EQ(p.Sites.count, 1);
             EXPECT_STREQ(p.Sites.items[0]->host, MakeDefaultPreferenceSite().host);
         }},
        {"site text without its end",
         [](CRegKey& k) {
             k.SetKeyNum("CDDBNumSites", 1);
             // The record is zeroed and of the right size, so only the text starting at byte 260
             // is at fault. It holds 256 'x' bytes and no terminator, where 255 is the most
             // allowed.
             Bytes site(1040, 0);
             std::fill(site.begin() + 260, site.begin() + 516, 'x');  // the whole script path
             SetBytes(k, "ZS_Site0", site);
         },
         "\"ZS_Site0\" holds a text longer than 255 bytes; skipped",
         [](const CPreferences& p) {
             ASSERT_EQ(p.Sites.count, 1);
             EXPECT_STREQ(p.Sites.items[0]->host, MakeDefaultPreferenceSite().host);
         }},
        {"serial counter with no room left",
         [](CRegKey& k) { k.SetKeyNum("LastTrackID", std::numeric_limits<int>::max()); },
         "\"LastTrackID\" = 2147483647 leaves no room for new serials; they start again from 1",
         [](const CPreferences& p) { EXPECT_EQ(p.LastTrackID.load(), 1); }},
        {"negative serial counter", [](CRegKey& k) { k.SetKeyNum("LastTrackID", static_cast<std::uint32_t>(-3)); },
         "\"LastTrackID\" = -3 leaves no room for new serials; they start again from 1",
         [](const CPreferences& p) { EXPECT_EQ(p.LastTrackID.load(), 1); }},
        {"exclusion that does not fit",
         [&](CRegKey& k) {
             // The stored list replaces the default exclusions, even when one of its entries is
             // skipped, so the count is then 1.
             k.SetKeyNum("NumImportExcludeDirs", 2);
             k.SetKeyString("ZI_ExcludeDir0", longPath.c_str());
             k.SetKeyString("ZI_ExcludeDir1", "/srv/");
         },
         "\"ZI_ExcludeDir0\" is longer than 259 bytes; skipped",
         [](const CPreferences& p) {
             ASSERT_EQ(p.ImportExcludeDirs.count, 1);
             EXPECT_STREQ(p.ImportExcludeDirs.items[0].path, "/srv/");
         }},
    };
    // Each case gets a store prepared afresh, so a case's damage never carries into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareStore(c.store);
        // Only the log lines written after this point, by this load, are counted.
        const std::size_t logBefore = LogText().size();
        CPreferences p;
        p.Load(HKEY_CURRENT_USER);
        const std::string logged = LogText().substr(logBefore);
        EXPECT_NE(logged.find(std::string("CPreferences::Load - ") + c.logLine), std::string::npos)
            << logged;
        // Exactly one newline means that no other value in the case logged, and that the damaged
        // one logged only once.
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << "one line: " << logged;
        c.check(p);
    }
}

// Stored values that read as nothing (an empty text in bytes, lists of
// which no entry can be read) load as no stored value does, so that what is
// then saved loads back the same.
TEST_F(PreferencesTest, ValuesThatReadAsNothingLoadAsMissingOnesAndSaveBackTheSame) {
    // Each case holds the stored values and the check that a loaded object must pass, both after
    // the first load and after a save and reload.
    struct Case {
        const char* what;
        std::function<void(CRegKey&)> store;
        std::function<void(const CPreferences&)> check;
    };
    const Case cases[] = {
        {"a text of zero bytes", [](CRegKey& k) { SetBytes(k, "CDDBSite", Bytes{0, 0, 0}); },
         [](const CPreferences& p) { EXPECT_STREQ(p.CDDBSite, "gnudb.gnudb.org"); }},
        {"sites counted, none stored", [](CRegKey& k) { k.SetKeyNum("CDDBNumSites", 2); },
         [](const CPreferences& p) {
             // A count with no entries behind it leaves the single default site in place.
             ASSERT_EQ(p.Sites.count, 1);
             EXPECT_STREQ(p.Sites.items[0]->host, MakeDefaultPreferenceSite().host);
         }},
        {"exclusions of empty texts",
         [](CRegKey& k) {
             // Empty texts in binary are treated like absent entries, so the constructor's default
             // exclusions remain.
             k.SetKeyNum("NumImportExcludeDirs", 2);
             SetBytes(k, "ZI_ExcludeDir0", Bytes{0});
             SetBytes(k, "ZI_ExcludeDir1", Bytes{0, 0});
         },
         [](const CPreferences& p) {
             ASSERT_EQ(p.ImportExcludeDirs.count, static_cast<std::int32_t>(DefaultExcludedFolders().size()));
             EXPECT_EQ(p.ImportExcludeDirs.items[0].path, DefaultExcludedFolders()[0]);
         }},
        {"a recent session of an empty text",
         [](CRegKey& k) {
             // The empty entry is skipped, and the next one moves up to index 0.
             SetBytes(k, "recentFile0", Bytes{0});
             k.SetKeyString("recentFile1", "/music/kept.tps");
         },
         [](const CPreferences& p) {
             ASSERT_EQ(p.RecentFiles.Count(), 1);
             EXPECT_STREQ(p.RecentFiles.Index(0), "/music/kept.tps");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareStore(c.store);
        TValueMap saved;
        {
            CPreferences p;
            p.Load(HKEY_CURRENT_USER);
            c.check(p);
            // The key is deleted before saving, so the saved map holds only what this Save writes
            // and none of the damaged values.
            DeleteKey(HKEY_CURRENT_USER);
            p.Save(HKEY_CURRENT_USER);
            saved = Values();
        }
        // Loading what was saved must pass the same check, and saving again must give the same
        // value map, so the round trip is stable.
        CPreferences again;
        again.Load(HKEY_CURRENT_USER);
        c.check(again);
        DeleteKey(HKEY_CURRENT_USER);
        again.Save(HKEY_CURRENT_USER);
        EXPECT_EQ(Values(), saved);
    }
}

TEST_F(PreferencesTest, EffectsAreHandedOnWithOrWithoutAKey) {
    // Without any key, Load runs the effects with the defaults, in this order: silence, partial,
    // then log.
    CRecordingEffects withoutKey;
    {
        CPreferences p;
        p.SetEffects(&withoutKey);
        // p is destroyed at the end of this block, before the store is checked for a key.
        p.Load(HKEY_CURRENT_USER);
    }
    EXPECT_EQ(withoutKey.calls, (std::vector<std::string>{"silence 0", "partial 12", "log 1"}));
    EXPECT_FALSE(KeyExists()) << "the defaults are handed on, not written";

    auto key = Key();
    // The stored word is handed on without a range check and arrives as 4294967295.
    // partialSongThreshold is not stored here, so it keeps its default of 12.
    key->SetKeyNum("soundSilenceThreshold", 0xFFFFFFFFu);
    key->SetKeyNum("bLogOn", 0);
    // This closes the test's key before the load opens its own.
    key.reset();
    CRecordingEffects withKey;
    CPreferences p;
    p.SetEffects(&withKey);
    p.Load(HKEY_CURRENT_USER);
    EXPECT_EQ(withKey.calls,
              (std::vector<std::string>{"silence 4294967295", "partial 12", "log 0"}))
        << "stored values, the missing one at its default";
}

}  // namespace prefs_test
