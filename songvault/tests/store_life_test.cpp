// Opening, closing, saving elsewhere and deleting the store, and what
// happens to files that are damaged, foreign or newer.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <future>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "filekit/log.h"
#include "platform/last_error.h"
#include "songvault/errors.h"
#include "songvault/schema.h"
#include "songvault/store_copy.h"
#include "songvault/songvault.h"
#include "songvault/tests/failing_vfs.h"
#include "songvault/tests/store_fixture.h"
#include "testsupport/hang_limit.h"
#include "testsupport/temp_dir.h"

using svtest::FolderNames;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

const char* const kStore = "Marovelle.mdb";

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Names in the folder that begin with prefix.
std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const std::string& name : FolderNames(folder)) {
        if (StartsWith(name, prefix)) names.push_back(name);
    }
    return names;
}

// Adds count songs, "/music/0.mp3" and on.
void AddSongs(SVTENG_CSongvault& vault, int count) {
    for (int i = 0; i < count; ++i) {
        TSVT_Song song = svtest::MakeSong("/music/" + std::to_string(i) + ".mp3");
        ASSERT_GT(vault.AddSong(&song, false), 0);
    }
}

// A store with count songs in folder, closed again.
void MakeStoreWithSongs(const std::string& folder, int count) {
    SGSMarovelle description;
    SVTENG_CSongvault vault;
    ASSERT_TRUE(vault.Initialize(&description, folder.c_str()));
    AddSongs(vault, count);
    ASSERT_TRUE(vault.Shutdown(folder.c_str()));
}

// Every call a closed engine is asked fails without touching anything.
void ExpectEveryCallFails(SVTENG_CSongvault& vault) {
    TSVT_Song song = svtest::MakeSong("/music/x.mp3");
    TSVT_Artist artist{};
    TSVT_Album album{};
    TSVT_Genre genre{};
    MvList<TSVT_Artist*> artists;
    MvList<TSVT_Album*> albums;
    MvList<TSVT_Genre*> genres;
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"GetArtistCount", [&] { return vault.GetArtistCount() < 0; }},
        {"GetAlbumCount", [&] { return vault.GetAlbumCount() < 0; }},
        {"GetGenreCount", [&] { return vault.GetGenreCount() < 0; }},
        {"GetSongCount", [&] { return vault.GetSongCount() < 0; }},
        {"FindArtists", [&] { return !vault.FindArtists(artists) && artists.count == 0; }},
        {"FindAlbums", [&] { return !vault.FindAlbums(albums) && albums.count == 0; }},
        {"FindGenres", [&] { return !vault.FindGenres(genres) && genres.count == 0; }},
        {"GetFirstSong", [&] { return vault.GetFirstSong(&song) == -1; }},
        {"GetNextSong", [&] { return vault.GetNextSong(0, &song) == -1; }},
        {"GetSong", [&] { return !vault.GetSong(1, &song); }},
        {"GetArtist", [&] { return !vault.GetArtist(1, &artist); }},
        {"GetAlbum", [&] { return !vault.GetAlbum(1, &album); }},
        {"GetGenre", [&] { return !vault.GetGenre(1, &genre); }},
        {"UpdateSong", [&] { return !vault.UpdateSong(&song); }},
        {"UpdateArtist", [&] { return !vault.UpdateArtist(&artist); }},
        {"UpdateAlbum", [&] { return !vault.UpdateAlbum(&album); }},
        {"UpdateGenre", [&] { return !vault.UpdateGenre(&genre); }},
        {"AddSong", [&] { return vault.AddSong(&song, false) == -1; }},
        {"FindSongByPath", [&] { return !vault.FindSongByPath(&song, "/music/x.mp3", 0); }},
        {"DeleteSong", [&] { return !vault.DeleteSong(1, false); }},
        {"UndeleteSong", [&] { return !vault.UndeleteSong(1); }},
        {"DeleteArtist", [&] { return !vault.DeleteArtist(1); }},
        {"DeleteAlbum", [&] { return !vault.DeleteAlbum(1); }},
        {"DeleteGenre", [&] { return !vault.DeleteGenre(1); }},
        {"WriteDB", [&] { return !vault.WriteDB(); }},
        {"RebuildIndices", [&] { return !vault.RebuildIndices(); }},
    };
    for (const auto& [name, failsCleanly] : calls) {
        SetLastError(0);
        EXPECT_TRUE(failsCleanly()) << name;
        EXPECT_EQ(GetLastError(), SONGVAULT_ERR_NOT_OPEN) << name;
    }
    EXPECT_EQ(song.id, SVT_NEW_RECORD) << "a failed call leaves the record alone";
    EXPECT_TRUE(vault.Shutdown("/nowhere")) << "closing what is closed";
}

TEST(StoreLife, ClosingIntoItsOwnFolderKeepsEverything) {
    testsupport::TempDir dir;
    MakeStoreWithSongs(dir.Path(), 3);
    // The log was copied into the file: the file alone is the library.
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{kStore});

    SGSMarovelle description;
    SVTENG_CSongvault vault;
    ASSERT_TRUE(vault.Initialize(&description, (dir.Path() + "/").c_str()));
    EXPECT_FALSE(vault.FoundDamagedStore());
    EXPECT_EQ(vault.GetSongCount(), 3);
    TSVT_Song song;
    EXPECT_TRUE(vault.FindSongByPath(&song, "/music/2.mp3", 0));
}

TEST(StoreLife, TheDefaultFolderIsThePerUserDataFolder) {
    const std::string data = std::string(std::getenv("SONGSMITH_HOME")) + "/data/";
    SGSMarovelle description;
    SVTENG_CSongvault vault;
    ASSERT_TRUE(vault.Initialize(&description, nullptr));
    EXPECT_TRUE(std::filesystem::exists(data + kStore));
    EXPECT_TRUE(vault.Shutdown(""));
    EXPECT_TRUE(vault.DeleteDatabase(nullptr));
    EXPECT_FALSE(std::filesystem::exists(data + kStore));
}

TEST(StoreLife, EveryCallFailsCleanlyWhileNothingIsOpen) {
    SGSMarovelle description;
    {
        SCOPED_TRACE("never opened");
        SVTENG_CSongvault vault;
        ExpectEveryCallFails(vault);
    }
    {
        SCOPED_TRACE("after Shutdown");
        testsupport::TempDir dir;
        SVTENG_CSongvault vault;
        ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));
        ASSERT_TRUE(vault.Shutdown(nullptr));
        ExpectEveryCallFails(vault);
    }
    {
        SCOPED_TRACE("after a failed Initialize");
        SVTENG_CSongvault vault;
        EXPECT_FALSE(vault.Initialize(&description, "/no/such/folder"));
        ExpectEveryCallFails(vault);
    }
}

TEST(StoreLife, ASecondInitializeIsRefusedAndTheStoreStaysUsable) {
    testsupport::TempDir dir;
    testsupport::TempDir other;
    SGSMarovelle description;
    SVTENG_CSongvault vault;
    ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));
    EXPECT_FALSE(vault.Initialize(&description, other.Path().c_str()));
    EXPECT_EQ(GetLastError(), SONGVAULT_ERR_ALREADY_OPEN);
    TSVT_Song song = svtest::MakeSong("/music/a.mp3");
    EXPECT_EQ(vault.AddSong(&song, false), 1);
    EXPECT_TRUE(FolderNames(other.Path()).empty());
}

// What Initialize finds in place of a store of ours; each is kept aside,
// whole, and a fresh store takes its place.
struct DamageCase {
    const char* name;
    // Puts the damaged files into the folder; returns the bytes of the file
    // that must reappear under the aside name.
    std::function<std::string(const testsupport::TempDir&)> make;
    const char* asidePrefix;
    const char* movedFile;
    // The songs that still read, carried into the fresh store.
    int fewestKept;
    int mostKept;
    // The id a song added afterwards must pass: the damaged store's own
    // counter, where it still reads, even for a table none of whose rows
    // were carried.
    std::int32_t newIdAbove;
};

std::string RandomBytes(const testsupport::TempDir& dir) {
    std::mt19937 random(7);
    std::string bytes(8192, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    WriteWholeFile(dir.File(kStore), bytes);
    return bytes;
}

std::string TruncatedStore(const testsupport::TempDir& dir) {
    MakeStoreWithSongs(dir.Path(), 400);
    const std::string whole = ReadWholeFile(dir.File(kStore));
    const std::string half = whole.substr(0, whole.size() / 2);
    WriteWholeFile(dir.File(kStore), half);
    return half;
}

std::string ForeignSqliteFile(const testsupport::TempDir& dir) {
    svtest::RunSql(dir.File(kStore), "CREATE TABLE notes(text); INSERT INTO notes VALUES('mine')");
    return ReadWholeFile(dir.File(kStore));
}

// A store whose song table's text was changed in the file: a column of
// another name, which the consistency check does not see.
std::string RenameSongColumn(const testsupport::TempDir& dir) {
    svtest::RunSql(dir.File(kStore), "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = "
                                     "replace(sql, 'length_ms INTEGER', 'N length_ms INTEGER') WHERE name = 'song'");
    EXPECT_EQ(svtest::QueryText(dir.File(kStore), "PRAGMA quick_check"), "ok");
    return ReadWholeFile(dir.File(kStore));
}

std::string RenamedColumn(const testsupport::TempDir& dir) {
    MakeStoreWithSongs(dir.Path(), 3);
    return RenameSongColumn(dir);
}

// The same, in a store whose songs were all removed after ids were given:
// the fresh store receives no song row, yet must not give those ids again.
std::string RenamedColumnAfterEverySongWent(const testsupport::TempDir& dir) {
    MakeStoreWithSongs(dir.Path(), 5);
    svtest::RunSql(dir.File(kStore), "DELETE FROM song");
    return RenameSongColumn(dir);
}

// A write-ahead log left behind when only the store's file was deleted:
// the engine would apply it to the next store made there.
std::string StaleLog(const testsupport::TempDir& dir) {
    testsupport::TempDir elsewhere;
    SGSMarovelle description;
    std::string log;
    {
        SVTENG_CSongvault vault;
        EXPECT_TRUE(vault.Initialize(&description, elsewhere.Path().c_str()));
        for (int i = 0; i < 5; ++i) {
            TSVT_Song song = svtest::MakeSong("/stale/" + std::to_string(i) + ".mp3");
            vault.AddSong(&song, false);
        }
        log = ReadWholeFile(elsewhere.File("Marovelle.mdb-wal"));
    }
    EXPECT_FALSE(log.empty());
    WriteWholeFile(dir.File("Marovelle.mdb-wal"), log);
    return log;
}

TEST(StoreLife, DamagedOrForeignFilesAreMovedAsideAndReported) {
    const DamageCase cases[] = {
        {"random bytes", RandomBytes, "Marovelle.mdb.damaged-", "", 0, 0, 0},
        {"truncated store", TruncatedStore, "Marovelle.mdb.damaged-", "", 1, 399, 1},
        {"foreign SQLite file", ForeignSqliteFile, "Marovelle.mdb.damaged-", "", 0, 0, 0},
        {"a column renamed in the schema", RenamedColumn, "Marovelle.mdb.damaged-", "", 3, 3, 3},
        {"every song removed, then a column renamed", RenamedColumnAfterEverySongWent, "Marovelle.mdb.damaged-",
         "", 0, 0, 5},
        {"stale log without its store", StaleLog, "Marovelle.mdb.stale-", "-wal", 0, 0, 0},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string original = c.make(dir);

        testsupport::TempDir logDir;
        LogInit(logDir.File("log.txt").c_str());
        LogOn(1);
        SGSMarovelle description;
        SVTENG_CSongvault vault;
        ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));
        LogDeinit();
        EXPECT_TRUE(vault.FoundDamagedStore());
        const std::int32_t kept = vault.SongsKeptFromDamage();
        EXPECT_GE(kept, c.fewestKept);
        EXPECT_LE(kept, c.mostKept);
        EXPECT_EQ(vault.GetSongCount(), kept);
        TSVT_Song song = svtest::MakeSong("/music/new.mp3");
        const std::int32_t newId = vault.AddSong(&song, false);
        EXPECT_GT(newId, kept) << "ids of kept songs are not given again";
        EXPECT_GT(newId, c.newIdAbove) << "ids the damaged store gave are not given again";

        // One set moves aside: the companions keep their suffixes behind
        // the set's new name.
        const std::vector<std::string> aside = NamesStartingWith(dir.Path(), c.asidePrefix);
        ASSERT_FALSE(aside.empty());
        const std::string base = aside[0].substr(0, aside[0].size() - std::string(c.movedFile).size());
        for (const std::string& name : aside) EXPECT_TRUE(StartsWith(name, base)) << name;
        EXPECT_EQ(ReadWholeFile(dir.File(base + c.movedFile)), original) << "kept as it was found";
        EXPECT_NE(ReadWholeFile(logDir.File("log.txt")).find(dir.File(base)), std::string::npos)
            << "the log says where it went";
        EXPECT_FALSE(std::filesystem::exists(dir.File("Marovelle.mdb.new")));
    }
}

TEST(StoreLife, ANewerStoreIsRefusedAndLeftUntouched) {
    testsupport::TempDir dir;
    MakeStoreWithSongs(dir.Path(), 2);
    svtest::RunSql(dir.File(kStore), ("PRAGMA user_version = " + std::to_string(songvault::kSchemaVersion + 1)).c_str());
    const std::string before = ReadWholeFile(dir.File(kStore));

    SGSMarovelle description;
    SVTENG_CSongvault vault;
    EXPECT_FALSE(vault.Initialize(&description, dir.Path().c_str()));
    EXPECT_EQ(GetLastError(), SONGVAULT_ERR_NEWER_VERSION);
    EXPECT_FALSE(vault.FoundDamagedStore());
    EXPECT_EQ(ReadWholeFile(dir.File(kStore)), before);
    EXPECT_TRUE(NamesStartingWith(dir.Path(), "Marovelle.mdb.").empty());
    EXPECT_LT(vault.GetSongCount(), 0);
}

TEST(StoreLife, AnEmptyOlderFileIsUpgradedInPlace) {
    testsupport::TempDir dir;
    // An SQLite file of format 0: pages, but no tables and no marks.
    svtest::RunSql(dir.File(kStore), "CREATE TABLE scratch(a); DROP TABLE scratch");

    SGSMarovelle description;
    SVTENG_CSongvault vault;
    ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));
    EXPECT_FALSE(vault.FoundDamagedStore());
    TSVT_Song song = svtest::MakeSong("/music/a.mp3");
    EXPECT_EQ(vault.AddSong(&song, false), 1);
    ASSERT_TRUE(vault.Shutdown(dir.Path().c_str()));
    EXPECT_EQ(svtest::QueryText(dir.File(kStore), "PRAGMA user_version"), std::to_string(songvault::kSchemaVersion));
    EXPECT_EQ(svtest::QueryText(dir.File(kStore), "PRAGMA application_id"), std::to_string(0x54505356));
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{kStore});
}

// What the target folder held at the last moment before the copy's rename.
std::string atRename;

TEST(StoreLife, ClosingIntoAnotherFolderMovesTheStoreThere) {
    testsupport::TempDir dir;
    testsupport::TempDir other;
    WriteWholeFile(other.File(kStore), "an older library");
    WriteWholeFile(other.File("Marovelle.mdb-wal"), "its log");
    SGSMarovelle description;
    SVTENG_CSongvault vault;
    ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));
    AddSongs(vault, 20);
    atRename = "nothing";
    songvault::SetBeforeCopyRename([](const std::string& target) { atRename = ReadWholeFile(target); });
    ASSERT_TRUE(vault.Shutdown(other.Path().c_str()));
    songvault::SetBeforeCopyRename(nullptr);
    EXPECT_LT(vault.GetSongCount(), 0) << "closed";
    // A crash at that moment would leave the older store in place, not an
    // empty folder.
    EXPECT_EQ(atRename, "an older library");

    // What was there before is kept aside as a set.
    const std::vector<std::string> aside = NamesStartingWith(other.Path(), "Marovelle.mdb.replaced-");
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_EQ(ReadWholeFile(other.File(aside[0])), "an older library");
    EXPECT_EQ(ReadWholeFile(other.File(aside[1])), "its log");
    EXPECT_EQ(aside[1], aside[0] + "-wal");

    ASSERT_TRUE(vault.Initialize(&description, other.Path().c_str()));
    EXPECT_FALSE(vault.FoundDamagedStore());
    EXPECT_EQ(vault.GetSongCount(), 20);
    ASSERT_TRUE(vault.Shutdown(nullptr));
    EXPECT_EQ(svtest::QueryText(other.File(kStore), "PRAGMA integrity_check"), "ok");
    // The original stays where it was.
    EXPECT_EQ(svtest::QueryText(dir.File(kStore), "SELECT count(*) FROM song"), "20");
}

TEST(StoreLife, AFailedCloseIntoAnotherFolderKeepsTheStoreOpenAndTheFilesAsTheyWere) {
    svtest::FailingVfs disk;
    testsupport::TempDir dir;
    testsupport::TempDir other;
    WriteWholeFile(other.File(kStore), "an older library");
    SGSMarovelle description;
    SVTENG_CSongvault vault;
    ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));
    AddSongs(vault, 200);

    // The disk fills up part way through writing the copy.
    disk.FailWritesUnder(other.Path(), 3);
    EXPECT_FALSE(vault.Shutdown(other.Path().c_str()));
    EXPECT_GT(disk.FailedWrites(), 0);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(FolderNames(other.Path()), std::vector<std::string>{kStore});
    EXPECT_EQ(ReadWholeFile(other.File(kStore)), "an older library");
    EXPECT_FALSE(vault.Shutdown((dir.Path() + "/missing").c_str()));

    // Still open and whole: the user may retry or pick another folder.
    EXPECT_EQ(vault.GetSongCount(), 200);
    TSVT_Song song = svtest::MakeSong("/music/late.mp3");
    EXPECT_GT(vault.AddSong(&song, false), 0);

    disk.Heal();
    ASSERT_TRUE(vault.Shutdown(other.Path().c_str()));
    EXPECT_EQ(svtest::QueryText(other.File(kStore), "SELECT count(*) FROM song"), "201");
    EXPECT_EQ(svtest::QueryText(dir.File(kStore), "PRAGMA integrity_check"), "ok");
}

// A write is on the disk when its call returns: the log holds nothing that
// a power loss could take back.
TEST(StoreLife, EveryWriteIsSyncedWhenItsCallReturns) {
    svtest::FailingVfs disk;
    testsupport::TempDir dir;
    disk.WatchUnder(dir.Path());
    SGSMarovelle description;
    SVTENG_CSongvault vault;
    ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));
    struct Step {
        const char* call;
        std::function<bool()> run;
    };
    TSVT_Song song = svtest::MakeSong("/music/kept.mp3");
    TSVT_Artist artist{SVT_NEW_RECORD, 1, "An Artist"};
    const Step steps[] = {
        {"AddSong", [&] { return (song.id = vault.AddSong(&song, false)) > 0; }},
        {"UpdateSong", [&] { return ++song.year, vault.UpdateSong(&song); }},
        {"DeleteSong to the trash", [&] { return vault.DeleteSong(song.id, false); }},
        {"UndeleteSong", [&] { return vault.UndeleteSong(song.id); }},
        {"UpdateArtist", [&] { return vault.UpdateArtist(&artist); }},
        {"DeleteArtist", [&] { return vault.DeleteArtist(artist.id); }},
        {"DeleteSong for good", [&] { return vault.DeleteSong(song.id, false) && vault.DeleteSong(song.id, false); }},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(step.run()) << step.call;
        EXPECT_EQ(disk.UnsyncedLogs(), 0) << step.call;
    }
    ASSERT_TRUE(vault.Shutdown(nullptr));
}

TEST(StoreLife, DeletingTheStoreTakesItsCompanionsAlong) {
    testsupport::TempDir dir;
    SGSMarovelle description;
    SVTENG_CSongvault vault;
    ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));
    TSVT_Song song = svtest::MakeSong("/music/a.mp3");
    ASSERT_GT(vault.AddSong(&song, false), 0);
    EXPECT_FALSE(vault.DeleteDatabase(dir.Path().c_str()));
    EXPECT_EQ(GetLastError(), SONGVAULT_ERR_STORE_IN_USE);
    EXPECT_EQ(vault.GetSongCount(), 1);

    // What the Library tab does when the user starts over.
    ASSERT_TRUE(vault.Shutdown(nullptr));
    WriteWholeFile(dir.File("Marovelle.mdb-wal"), std::string(4096, 'w'));
    WriteWholeFile(dir.File("Marovelle.mdb-shm"), std::string(100, 's'));
    WriteWholeFile(dir.File("Marovelle.mdb-journal"), std::string(100, 'j'));
    WriteWholeFile(dir.File("other.txt"), "not ours");
    ASSERT_TRUE(vault.DeleteDatabase(dir.Path().c_str()));
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"other.txt"});
    EXPECT_TRUE(vault.DeleteDatabase(dir.Path().c_str())) << "nothing left to delete";

    ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));
    EXPECT_FALSE(vault.FoundDamagedStore());
    EXPECT_EQ(vault.GetSongCount(), 0);
}

TEST(StoreLife, ThreadsSharingTheEngineGetTheirOwnIds) {
    testsupport::TempDir dir;
    SGSMarovelle description;
    SVTENG_CSongvault vault;
    ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));

    constexpr int kThreads = 4;
    constexpr int kSongsEach = 40;
    std::vector<std::vector<std::pair<std::int32_t, std::string>>> added(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kSongsEach; ++i) {
                const std::string path = "/t" + std::to_string(t) + "/" + std::to_string(i) + ".mp3";
                TSVT_Song song = svtest::MakeSong(path);
                added[t].emplace_back(vault.AddSong(&song, false), path);
                TSVT_Song walked;
                vault.GetFirstSong(&walked);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    std::set<std::int32_t> ids;
    for (const auto& list : added) {
        for (const auto& [id, path] : list) {
            TSVT_Song song;
            ASSERT_TRUE(vault.GetSong(id, &song)) << path;
            EXPECT_EQ(std::string(song.path), path) << "id " << id;
            ids.insert(id);
        }
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kThreads * kSongsEach));
    EXPECT_EQ(vault.GetSongCount(), kThreads * kSongsEach);
}

}  // namespace

// A copy of the program killed while it made a fresh store leaves that store
// under its own name; the next open deletes it, but never one whose maker
// still runs (it may be making it right now).
TEST(StoreLife, FreshStoresOfKilledCopiesAreDeletedAtOpen) {
    testsupport::TempDir dir;
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    int status = 0;
    ASSERT_EQ(waitpid(gone, &status, 0), gone);
    const std::string abandoned = std::string(kStore) + ".new-" + std::to_string(gone) + "-0";
    const std::string running = std::string(kStore) + ".new-" + std::to_string(getpid()) + "-7";
    for (const std::string& name : {abandoned, abandoned + "-journal", running, std::string(kStore) + ".new-x-1"}) {
        testsupport::WriteWholeFile(dir.File(name), "half made");
    }

    SGSMarovelle description;
    SVTENG_CSongvault vault;
    ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));
    vault.Shutdown(nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir.File(abandoned)));
    EXPECT_FALSE(std::filesystem::exists(dir.File(abandoned + "-journal")));
    EXPECT_TRUE(std::filesystem::exists(dir.File(running)));
    EXPECT_TRUE(std::filesystem::exists(dir.File(std::string(kStore) + ".new-x-1"))) << "not a name the store makes";
}

namespace {

// Overwrites the middle of the store's file (pages of the song table) with
// a pattern: the header and the schema stay as made, and only a check of
// every page can tell.
void DamageMiddlePages(const std::string& file) {
    std::string bytes = ReadWholeFile(file);
    ASSERT_GT(bytes.size(), 16u * 4096u);
    for (std::size_t at = bytes.size() / 2; at < bytes.size() / 2 + 3 * 4096; ++at) bytes[at] = '\x5a';
    WriteWholeFile(file, bytes);
    ASSERT_NE(svtest::QueryText(file, "PRAGMA quick_check"), "ok") << "the fixture must be damaged";
}

// "id path" of each song of ids 1 to last that reads whole in the store's
// file, each looked up alone, in id order (a copy is read: the file stays as it
// is).
std::vector<std::string> SongsThatRead(const std::string& file, int last) {
    testsupport::TempDir copy;
    WriteWholeFile(copy.File("copy.mdb"), ReadWholeFile(file));
    std::vector<std::string> songs;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.File("copy.mdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return songs;
    }
    for (int id = 1; id <= last; ++id) {
        sqlite3_stmt* query = nullptr;
        // Every column of the row, as a row that reads whole gives them.
        const std::string sql = "SELECT id || ' ' || path, * FROM song WHERE id = " + std::to_string(id);
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW)
            songs.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return songs;
}

// "id path" of every song of a store, in id order.
std::vector<std::string> AllSongs(const std::string& file) {
    std::vector<std::string> songs;
    std::string text = svtest::QueryText(file, "SELECT group_concat(id || ' ' || path, '|') FROM (SELECT * FROM song ORDER BY id)");
    for (std::size_t at = 0; !text.empty() && at <= text.size();) {
        const std::size_t bar = std::min(text.find('|', at), text.size());
        songs.push_back(text.substr(at, bar - at));
        at = bar + 1;
    }
    return songs;
}

// A run in a process of its own that ends without closing the store.
void RunAndEndUnclean(const std::function<void()>& run) {
    const pid_t child = fork();
    if (child == 0) {
        run();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

// A run that ends without closing the store (killed, crashed, the power
// gone) may have left it half written: the next open checks every page and
// moves a damaged store aside, as it does a foreign or misshapen one. Told
// by the mark the ended run's open left, or by a log it left when it had
// none (a copy of the program from before the marks).
TEST(StoreLife, AfterAnUncleanEndADamagedStoreIsMovedAside) {
    struct Case {
        const char* name;
        std::function<void(const std::string& folder)> endUnclean;
    };
    const Case cases[] = {
        {"an open's mark left by a run that ended",
         [](const std::string& folder) {
             RunAndEndUnclean([&] {
                 SGSMarovelle description;
                 auto* vault = new SVTENG_CSongvault;  // never closed
                 if (!vault->Initialize(&description, folder.c_str())) _exit(3);
             });
         }},
        {"a log left with data by a run without marks",
         [](const std::string& folder) {
             RunAndEndUnclean([&] {
                 sqlite3* db = nullptr;
                 if (sqlite3_open((folder + "/" + kStore).c_str(), &db) != SQLITE_OK) _exit(3);
                 if (sqlite3_exec(db, "PRAGMA journal_mode = WAL; UPDATE artist SET number = 7", nullptr, nullptr,
                                  nullptr) != SQLITE_OK)
                     _exit(4);
                 // The connection is never closed: the log keeps its data.
             });
             ASSERT_GT(std::filesystem::file_size(folder + "/" + kStore + "-wal"), 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        MakeStoreWithSongs(dir.Path(), 800);
        {
            // An artist record for the log case to change.
            SGSMarovelle description;
            SVTENG_CSongvault vault;
            ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));
            TSVT_Artist artist{};
            artist.id = SVT_NEW_RECORD;
            ASSERT_TRUE(vault.UpdateArtist(&artist));
            ASSERT_TRUE(vault.Shutdown(dir.Path().c_str()));
        }
        DamageMiddlePages(dir.File(kStore));
        const std::string damaged = ReadWholeFile(dir.File(kStore));
        c.endUnclean(dir.Path());
        const std::vector<std::string> endedMarks = NamesStartingWith(dir.Path(), std::string(kStore) + ".open-");

        SGSMarovelle description;
        SVTENG_CSongvault vault;
        ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));
        EXPECT_TRUE(vault.FoundDamagedStore());
        const std::vector<std::string> aside = NamesStartingWith(dir.Path(), std::string(kStore) + ".damaged-");
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(ReadWholeFile(dir.File(aside[0])), damaged) << "kept as it was found";
        // Every song that still reads in the damaged file, looked up one by
        // one, is in the store that took its place, and the count said is
        // theirs.
        const std::vector<std::string> readable = SongsThatRead(dir.File(aside[0]), 800);
        EXPECT_EQ(vault.SongsKeptFromDamage(), static_cast<std::int32_t>(readable.size()));
        EXPECT_EQ(vault.GetSongCount(), vault.SongsKeptFromDamage());
        EXPECT_EQ(AllSongs(dir.File(kStore)), readable);
        // The ended run's mark is gone; this open's own is there until the
        // close takes it away.
        const std::vector<std::string> marks = NamesStartingWith(dir.Path(), std::string(kStore) + ".open-");
        ASSERT_EQ(marks.size(), 1u);
        for (const std::string& ended : endedMarks) EXPECT_NE(marks[0], ended);
        EXPECT_NE(marks[0].find("-" + std::to_string(getpid()) + "-"), std::string::npos) << marks[0];
        ASSERT_TRUE(vault.Shutdown(nullptr));
        EXPECT_TRUE(NamesStartingWith(dir.Path(), std::string(kStore) + ".open-").empty());
    }
}

// A process id names a process only within one boot: a mark made in an
// earlier boot by a process whose id runs again now stands for a run that
// ended without closing the store, and calls for the full check; the same
// id in this boot is a copy of the program that runs, and does not.
TEST(StoreLife, AMarkOfAnotherBootCallsForTheFullCheck) {
    std::string thisBoot;
    {
        std::ifstream file("/proc/sys/kernel/random/boot_id");
        std::getline(file, thisBoot);
        std::erase(thisBoot, '-');
    }
    if (thisBoot.size() != 32) GTEST_SKIP() << "no boot id here";
    std::string otherBoot = thisBoot;
    otherBoot[0] = otherBoot[0] == 'a' ? 'b' : 'a';
    const struct {
        const char* name;
        std::string boot;
        bool checked;
    } cases[] = {{"this boot", thisBoot, false}, {"another boot", otherBoot, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        MakeStoreWithSongs(dir.Path(), 800);
        // Damage only a check of every page finds.
        DamageMiddlePages(dir.File(kStore));
        // The process of the mark runs: this test's own.
        const std::string mark = std::string(kStore) + ".open-" + std::to_string(getpid()) + "-3." + c.boot;
        WriteWholeFile(dir.File(mark), "");
        SGSMarovelle description;
        SVTENG_CSongvault vault;
        ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));
        EXPECT_EQ(vault.FoundDamagedStore(), c.checked);
        EXPECT_EQ(std::filesystem::exists(dir.File(mark)), !c.checked) << "an ended run's mark goes";
        ASSERT_TRUE(vault.Shutdown(nullptr));
    }
}

// Damage that no read has met yet is found by the check of every page, run
// when the last one is a day old (its time kept beside the store): the
// damage hook is told once, and the store, replaced while open, holds what
// still reads. The engine's own thread runs the same check.
TEST(StoreLife, TheDailyCheckFindsDamageNoReadMetAndTheStoreIsReplacedWhileOpen) {
    testsupport::TempDir dir;
    MakeStoreWithSongs(dir.Path(), 800);
    DamageMiddlePages(dir.File(kStore));
    const std::string stamp = dir.File(std::string(kStore) + ".checked");
    const long long now = static_cast<long long>(std::time(nullptr));
    constexpr std::int64_t kDay = 24 * 60 * 60;

    SGSMarovelle description;
    SVTENG_CSongvault vault;
    ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));
    ASSERT_FALSE(vault.FoundDamagedStore()) << "a clean close: only the cheap check at open";
    std::atomic<int> told{0};
    vault.SetDamageHook([&told] { ++told; });

    // Checked an hour ago: not due.
    WriteWholeFile(stamp, std::to_string(now - 3600) + "\n");
    EXPECT_TRUE(vault.CheckWholeStore(kDay, nullptr));
    EXPECT_EQ(told.load(), 0);
    EXPECT_FALSE(vault.StoreDamaged());
    // Two days ago, or a time ahead of the clock: due, and the damage found.
    for (long long checked : {now - 2 * kDay, now + kDay}) {
        WriteWholeFile(stamp, std::to_string(checked) + "\n");
        SetLastError(0);
        EXPECT_FALSE(vault.CheckWholeStore(kDay, nullptr));
        EXPECT_EQ(GetLastError(), SONGVAULT_ERR_DAMAGED);
        EXPECT_TRUE(vault.StoreDamaged());
    }
    EXPECT_EQ(told.load(), 1) << "told once per open store";

    ASSERT_TRUE(vault.ReplaceDamagedStore());
    EXPECT_TRUE(vault.FoundDamagedStore());
    EXPECT_FALSE(vault.StoreDamaged());
    // The file goes aside with its companions (the open store's log).
    std::vector<std::string> aside = NamesStartingWith(dir.Path(), std::string(kStore) + ".damaged-");
    std::erase_if(aside, [](const std::string& name) {
        return name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
    });
    ASSERT_EQ(aside.size(), 1u);
    const std::vector<std::string> readable = SongsThatRead(dir.File(aside[0]), 800);
    EXPECT_EQ(vault.SongsKeptFromDamage(), static_cast<std::int32_t>(readable.size()));
    EXPECT_EQ(vault.GetSongCount(), vault.SongsKeptFromDamage());
    TSVT_Song song = svtest::MakeSong("/music/after.mp3");
    EXPECT_GT(vault.AddSong(&song, false), 0) << "the store in place is in use";
    EXPECT_EQ(vault.GetSongCount(), vault.SongsKeptFromDamage() + 1);
    // The fresh store counts as checked; the engine's thread finds it sound.
    EXPECT_TRUE(vault.CheckWholeStore(kDay, nullptr));
    EXPECT_TRUE(vault.StartBackgroundCheck(0, 0, 3600));
    EXPECT_FALSE(vault.StartBackgroundCheck(0, 0, 3600)) << "one at a time";
    ASSERT_TRUE(vault.Shutdown(nullptr));
    EXPECT_EQ(told.load(), 1);

    // A damaged store left to the engine's thread: the hook is told.
    testsupport::TempDir other;
    MakeStoreWithSongs(other.Path(), 800);
    DamageMiddlePages(other.File(kStore));
    SVTENG_CSongvault second;
    ASSERT_TRUE(second.Initialize(&description, other.Path().c_str()));
    std::promise<void> found;
    second.SetDamageHook([&found] { found.set_value(); });
    ASSERT_TRUE(second.StartBackgroundCheck(kDay, 0, 3600));
    EXPECT_EQ(found.get_future().wait_for(testsupport::kHangLimit), std::future_status::ready);
    EXPECT_TRUE(second.StoreDamaged());
    ASSERT_TRUE(second.Shutdown(nullptr));
}

// A store closed cleanly and opened again keeps every song, whatever the
// check at open was; the marks of closed runs are gone, that of a copy of
// the program still running stays.
TEST(StoreLife, ACleanCloseLeavesNoMarkAndAnotherCopysMarkStays) {
    testsupport::TempDir dir;
    MakeStoreWithSongs(dir.Path(), 50);
    EXPECT_TRUE(NamesStartingWith(dir.Path(), std::string(kStore) + ".open-").empty());
    // The parent of this test runs: its mark stands for a running copy.
    const std::string running = std::string(kStore) + ".open-" + std::to_string(getppid()) + "-0";
    WriteWholeFile(dir.File(running), "");
    SGSMarovelle description;
    SVTENG_CSongvault vault;
    ASSERT_TRUE(vault.Initialize(&description, dir.Path().c_str()));
    EXPECT_FALSE(vault.FoundDamagedStore());
    EXPECT_EQ(vault.GetSongCount(), 50);
    ASSERT_TRUE(vault.Shutdown(nullptr));
    EXPECT_EQ(NamesStartingWith(dir.Path(), std::string(kStore) + ".open-"), std::vector<std::string>{running});
}
