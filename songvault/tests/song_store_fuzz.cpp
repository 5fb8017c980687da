// Fuzz target for the song store read from its file: the input is the
// store's file (a copy of one the store made, changed), opened as the program
// opens its library at start-up: as after a clean end (the header and schema
// checked), or as after a run that ended without closing the store (every
// page checked), chosen by the input's bytes (their exclusive or's lowest
// bit), so that a change of any byte may flip it. A file the store refuses is moved aside and a fresh
// store made; either way every record is read (counts, artists, albums,
// genres, the walk over the songs), the text index is built by a search, and
// a song is added, changed and deleted, without a sanitizer report; records
// read hold their texts within their fields. After the whole check a walk and
// a search agree with the count (a damage only the whole check finds may
// end a walk early after a clean end).
//
// SONG_STORE_FUZZ_SEEDS=<folder> makes the seed stores there instead (run
// once, with the replay build: bin/song_store_fuzz).
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "songvault/songvault.h"
#include "testsupport/fuzz_checks.h"
#include "testsupport/fuzz_scratch.h"

namespace {

using fuzzsupport::Check;
using fuzzsupport::Terminated;

namespace fs = std::filesystem;

void CheckSong(const TSVT_Song& song) {
    Check(Terminated(song.title) && Terminated(song.trackName) && Terminated(song.artist) && Terminated(song.album) &&
          Terminated(song.comment) && Terminated(song.path));
}

TSVT_Song NewSong(const char* path, const char* title, const char* artist, const char* album) {
    TSVT_Song song;
    std::memset(&song, 0, sizeof song);
    song.id = SVT_NEW_RECORD;
    song.genre = 17;
    song.year = 1999;
    song.lengthMs = 187000;
    song.format = SVT_FORMAT_MP3;
    std::snprintf(song.title, sizeof song.title, "%s", title);
    std::snprintf(song.artist, sizeof song.artist, "%s", artist);
    std::snprintf(song.album, sizeof song.album, "%s", album);
    std::snprintf(song.path, sizeof song.path, "%s", path);
    return song;
}

void EmptyFolder(const std::string& folder) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove_all(entry.path(), ignored);
}

// Songs with the artists, albums and genres the Library page keeps for
// them: names that fill their fields to the last byte (a two-byte letter
// across the end), numbers at their limits, an album whose artist is no
// artist row.
void AddCatalog(SVTENG_CSongvault& vault) {
    const char* songs[][4] = {{"/music/ann/first/a.mp3", "Alpha", "Ann", "First"},
                              {"/music/ann/first/b.wav", "Bravo", "Ann", "First"},
                              {"/music/bea/c.wma", "Charlie", "Bea \xc3\x89lan", "Second"}};
    for (const auto& s : songs) {
        TSVT_Song song = NewSong(s[0], s[1], s[2], s[3]);
        Check(vault.AddSong(&song) > 0);
    }
    const std::string longName = std::string(SVT_NAME_BYTES - 2, 'n') + "\xc3\xa9";
    for (const std::string& name : {std::string("Ann"), std::string("Bea \xc3\x89lan"), longName}) {
        TSVT_Artist artist{};
        artist.id = SVT_NEW_RECORD;
        artist.number = static_cast<std::int32_t>(name.size());
        std::snprintf(artist.name, sizeof artist.name, "%s", name.c_str());
        Check(vault.UpdateArtist(&artist));
    }
    const struct {
        const char* name;
        const char* artist;
        std::int16_t year;
        std::int16_t genre;
    } albums[] = {{"First", "Ann", 1999, 17}, {"Second", "Bea \xc3\x89lan", -1, 255}, {"Orphan", "Nobody", 32767, 125}};
    for (const auto& a : albums) {
        TSVT_Album album{};
        album.id = SVT_NEW_RECORD;
        album.year = a.year;
        album.genre = a.genre;
        album.number = 2;
        std::snprintf(album.name, sizeof album.name, "%s", a.name);
        std::snprintf(album.artist, sizeof album.artist, "%s", a.artist);
        Check(vault.UpdateAlbum(&album));
    }
    const struct {
        const char* name;
        std::int16_t number;
    } genres[] = {{"Rock", 17}, {"Other", 12}, {"Unknown", 255}};
    for (const auto& g : genres) {
        TSVT_Genre genre{};
        genre.id = SVT_NEW_RECORD;
        genre.genre = g.number;
        genre.number = 1;
        std::snprintf(genre.name, sizeof genre.name, "%s", g.name);
        Check(vault.UpdateGenre(&genre));
    }
}

// Rows no version of the store writes, as another program or a damaged disk
// may leave them: texts far past their fields, blobs and numbers where texts
// belong, texts and huge numbers where numbers belong, ids at their limits,
// bytes that are not UTF-8, a NUL inside a name.
void AddHostileRows(const std::string& file) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(file.c_str(), &db) == SQLITE_OK);
    const char* rows = R"sql(
        INSERT INTO artist(id, number, name) VALUES (2147483647, -1, printf('%.*c', 300, 'x'));
        INSERT INTO artist(number, name) VALUES ('many', x'FFFEC3');
        INSERT INTO artist(number, name) VALUES (1099511627776, CAST(x'41004200' AS TEXT));
        INSERT INTO album(id, year, genre, number, name, artist)
            VALUES (-5, 70000, -40000, 'x', zeroblob(200), 12345);
        INSERT INTO album(year, genre, number, name, artist)
            VALUES ('1999', 3.5, -0.5, x'C3', printf('%.*c', 1000, 'a'));
        INSERT INTO genre(id, number, genre, name) VALUES (0, 9223372036854775807, 99999, x'');
        INSERT INTO genre(number, genre, name) VALUES (-1, 'Rock', 3.25);
        INSERT INTO song(path, title, artist, album, genre, year, length_ms, format)
            VALUES (printf('/music/%.*c.mp3', 2000, 'p'), x'00FF', 42, zeroblob(100), 'g', -1, -7, 99);
    )sql";
    char* error = nullptr;
    const bool added = sqlite3_exec(db, rows, nullptr, nullptr, &error) == SQLITE_OK;
    if (!added) std::fprintf(stderr, "hostile rows: %s\n", error != nullptr ? error : "?");
    sqlite3_free(error);
    sqlite3_close(db);
    Check(added);
}

// The seeds: stores the store made itself, small on purpose.
void MakeSeeds(const std::string& folder) {
    const SGSMarovelle description;
    const std::string work = folder + "/work";
    fs::create_directories(work);
    const auto keep = [&](const char* name) {
        fs::copy_file(work + "/" + description.FileName(), folder + "/" + name, fs::copy_options::overwrite_existing);
        EmptyFolder(work);
    };
    {
        SVTENG_CSongvault vault;
        Check(vault.Initialize(&description, work.c_str()) && vault.Shutdown(work.c_str()));
    }
    keep("empty.mdb");
    {
        SVTENG_CSongvault vault;
        Check(vault.Initialize(&description, work.c_str()));
        const char* songs[][4] = {{"/music/a.mp3", "Alpha", "Ann", "First"},
                                  {"/music/b.wav", "Bravo", "Ann", "First"},
                                  {"/music/c\xc3\xa9.wma", "Caf\xc3\xa9", "Bea", "Second"}};
        std::int32_t last = 0;
        for (const auto& s : songs) {
            TSVT_Song song = NewSong(s[0], s[1], s[2], s[3]);
            last = vault.AddSong(&song);
            Check(last > 0);
        }
        Check(vault.DeleteSong(last, false));
        Check(vault.Shutdown(work.c_str()));
    }
    keep("three_songs_one_in_trash.mdb");
    {
        SVTENG_CSongvault vault;
        Check(vault.Initialize(&description, work.c_str()));
        AddCatalog(vault);
        Check(vault.Shutdown(work.c_str()));
    }
    keep("catalog.mdb");
    {
        SVTENG_CSongvault vault;
        Check(vault.Initialize(&description, work.c_str()));
        AddCatalog(vault);
        Check(vault.Shutdown(work.c_str()));
    }
    AddHostileRows(work + "/" + description.FileName());
    keep("hostile_rows.mdb");
    fs::remove_all(work);
}

// A process id that no process has: a child's, once it has ended.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return child;
}

void ReadAndWrite(const std::string& folder, bool wholeCheck);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::CScratchFolder scratch("song_store_fuzz");
    static const std::string folder = [] {
        if (const char* seeds = std::getenv("SONG_STORE_FUZZ_SEEDS")) {
            MakeSeeds(seeds);
            std::exit(0);
        }
        // The desktop trash and the per-user folders in the scratch folder.
        setenv("HOME", scratch.Path().c_str(), 1);
        setenv("SONGSMITH_HOME", scratch.Path().c_str(), 1);
        const std::string store = scratch.File("library");
        fs::create_directories(store);
        return store;
    }();
    static const pid_t ended = EndedProcess();
    const SGSMarovelle description;
    std::uint8_t mixed = 0;
    for (std::size_t i = 0; i < size; ++i) mixed ^= data[i];
    const bool afterUncleanEnd = (mixed & 1) != 0 && ended > 0;
    EmptyFolder(folder);
    if (!fuzzsupport::CScratchFolder::Write(folder + "/" + description.FileName(), data, size)) return 0;
    // The mark an open of a run that has ended left behind.
    if (afterUncleanEnd) {
        const std::string mark = folder + "/" + description.FileName() + ".open-" + std::to_string(ended) + "-0";
        if (!fuzzsupport::CScratchFolder::Write(mark, data, 0)) return 0;
    }
    ReadAndWrite(folder, afterUncleanEnd);
    return 0;
}

namespace {

void ReadAndWrite(const std::string& folder, bool wholeCheck) {
    const SGSMarovelle description;
    SVTENG_CSongvault vault;
    if (!vault.Initialize(&description, folder.c_str())) return;
    const std::int32_t songs = vault.GetSongCount();
    vault.GetArtistCount();
    vault.GetAlbumCount();
    vault.GetGenreCount();
    // The catalog as listed, and each record again by its id.
    MvList<TSVT_Artist*> artists;
    if (vault.FindArtists(artists)) {
        for (const TSVT_Artist* artist : artists) {
            TSVT_Artist again{};
            Check(Terminated(artist->name) && (!vault.GetArtist(artist->id, &again) || Terminated(again.name)));
        }
    }
    vault.DeallocArtistList(&artists);
    MvList<TSVT_Album*> albums;
    if (vault.FindAlbums(albums)) {
        for (const TSVT_Album* album : albums) {
            TSVT_Album again{};
            Check(Terminated(album->name) && Terminated(album->artist) &&
                  (!vault.GetAlbum(album->id, &again) || (Terminated(again.name) && Terminated(again.artist))));
        }
    }
    vault.DeallocAlbumList(&albums);
    MvList<TSVT_Genre*> genres;
    if (vault.FindGenres(genres)) {
        for (const TSVT_Genre* genre : genres) {
            TSVT_Genre again{};
            Check(Terminated(genre->name) && (!vault.GetGenre(genre->id, &again) || Terminated(again.name)));
        }
    }
    vault.DeallocGenreList(&genres);

    // The walk over every song, trash included.
    TSVT_Song song;
    std::int32_t walked = 0;
    std::int32_t firstId = -1;
    for (std::int32_t pos = vault.GetFirstSong(&song); pos != -1; pos = vault.GetNextSong(pos, &song)) {
        CheckSong(song);
        if (firstId < 0) firstId = song.id;
        ++walked;
        // A walk is bounded by the count where the whole check vouches for
        // both; else by the rows an input can hold at all (ids only grow).
        Check(walked <= (wholeCheck ? songs + 1 : 100000));
    }
    if (songs >= 0 && wholeCheck) Check(walked == songs);

    // The text search (its index built from every song) and its results.
    for (const char* text : {"", "a", "\xc3\xa9"}) {
        const std::int32_t found = vault.FindSongsByText(text);
        if (wholeCheck) Check(found <= songs);
        for (std::int32_t i = 0; i < found; ++i) {
            TSVT_Song result;
            if (vault.GetQueryResult(i, &result)) CheckSong(result);
        }
    }

    // Writes on what was read.
    TSVT_Song added = NewSong("/music/new.mp3", "New", "Ann", "First");
    if (vault.AddSong(&added) > 0) {
        std::snprintf(added.title, sizeof added.title, "%s", "Renamed");
        vault.UpdateSong(&added);
        TSVT_Song byPath;
        if (vault.FindSongByPath(&byPath, "/music/new.mp3")) Check(std::strcmp(byPath.title, "Renamed") == 0);
    }
    if (firstId > 0) vault.DeleteSong(firstId, false);
    vault.Shutdown(nullptr);
}

}  // namespace
