// Loading the Library page's node tree from a song store in a temporary
// folder: where each song lands, the repairs of a damaged store, the
// "LibLoadFailed" guard across a load that dies, and the songs that a rip
// brings.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry_store.h"
#include "songsmith/library/library_feed.h"
#include "songsmith/library/library_load.h"
#include "songsmith/library/library_nodes.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/library/tests/library_song_record.h"
#include "songvault/songvault.h"
#include "testsupport/temp_dir.h"

namespace {

class CRecordingHost : public ILibraryLoadHost {
public:
    explicit CRecordingHost(CPreferences& prefs) : prefs_(prefs) {}
    int AskStartOver() override {
        ++asked;
        return startOver;
    }
    void SavePreferences() override {
        saved.push_back(prefs_.LibLoadFailed);
        if (!saveForReal) return;
        prefs_.Save(HKEY_CURRENT_USER);
        RegFlushKey(HKEY_CURRENT_USER);
    }
    void StartProgress(int total) override { progressTotal = total; }
    void StepProgress() override {
        ++steps;
        if (killAtStep != 0 && steps == killAtStep) raise(SIGKILL);
    }
    void EndProgress() override {}
    void ShowSongCount(std::size_t) override {}
    void WarnCorruption() override { ++warnings; }
    void WarnDamagedStore(std::int32_t keptSongs) override {
        ++warnings;
        kept.push_back(keptSongs);
    }

    int startOver = 0;
    std::vector<std::int32_t> kept;
    int asked = 0;
    int warnings = 0;
    int steps = 0;
    int progressTotal = 0;
    int killAtStep = 0;
    bool saveForReal = false;
    std::vector<int> saved;

private:
    CPreferences& prefs_;
};

using libtest::Song;

class LibraryLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::strncpy(prefs_.LibraryPath, folder_.Path().c_str(), sizeof prefs_.LibraryPath - 1);
        Open();
    }
    void Open() { ASSERT_TRUE(store_.Initialize(&description_, folder_.Path().c_str())); }
    std::int32_t Add(TSVT_Song song) { return store_.AddSong(&song, false); }
    std::int32_t AddArtist(const char* name) {
        TSVT_Artist artist{};
        artist.id = -1;
        std::strncpy(artist.name, name, sizeof artist.name - 1);
        EXPECT_TRUE(store_.UpdateArtist(&artist));
        return artist.id;
    }
    bool Load() { return LoadLibraryNodes(nodes_, store_, prefs_, host_); }
    std::string Path(const char* name) const { return folder_.File(name); }
    static std::vector<std::string> Names(const CLibNode* folder) {
        std::vector<std::string> names;
        for (const CLibNode* child : folder->children) names.push_back(child->name);
        return names;
    }

    testsupport::TempDir folder_;
    SGSMarovelle description_;
    SVTENG_CSongvault store_;
    CPreferences prefs_;
    CRecordingHost host_{prefs_};
    CLibraryNodes nodes_;
};

TEST_F(LibraryLoadTest, EmptyStoreGivesTheFiveSpecialFoldersAndGuardsTheLoad) {
    EXPECT_FALSE(Load());
    ASSERT_EQ(nodes_.All().size(), 5u);
    EXPECT_EQ(nodes_.Trash()->name, "<Trash>");
    EXPECT_EQ(Names(nodes_.ArtistRoot()), std::vector<std::string>{"<Untagged>"});
    EXPECT_EQ(Names(nodes_.GenreRoot()), std::vector<std::string>{"<No Genre>"});
    EXPECT_EQ(nodes_.Untagged()->indent, 1);
    EXPECT_EQ(nodes_.NoGenre()->indent, 1);
    EXPECT_EQ(nodes_.SongCount(), 0u);
    // Raised and saved before the load, cleared and saved after it.
    EXPECT_EQ(host_.saved, (std::vector<int>{1, 0}));
    EXPECT_EQ(host_.warnings, 0);
    EXPECT_EQ(host_.asked, 0);
}

TEST_F(LibraryLoadTest, SongsLandInTheirFolders) {
    Add(Song("Loose", "", "", 17, Path("loose.mp3")));
    Add(Song("Quiet", "Ann", "", 255, Path("quiet.mp3")));
    Add(Song("One", "Ann", "Hits", 17, Path("one.mp3")));
    Add(Song("Two", "Bob", "Hits", 17, Path("two.mp3")));
    Add(Song("Gone", "", "", 17, Path("gone.mp3"), SVT_TRASHED));
    Add(Song("Dropped", "Cy", "Old", 0, Path("dropped.mp3"), SVT_TRASHED));
    const int folders = store_.GetArtistCount() + store_.GetAlbumCount() + store_.GetGenreCount();
    EXPECT_FALSE(Load());

    const CLibNode* loose = nodes_.FindSongByPath(Path("loose.mp3"));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->parent, nodes_.Untagged());
    EXPECT_EQ(loose->indent, 2);
    EXPECT_EQ(loose->genre->name, "Rock");

    const CLibNode* quiet = nodes_.FindSongByPath(Path("quiet.mp3"));
    EXPECT_EQ(quiet->parent->name, "Ann");
    EXPECT_EQ(quiet->indent, 2);
    EXPECT_EQ(quiet->genre, nodes_.NoGenre());

    // One album name under two artists: two album nodes.
    const CLibNode* one = nodes_.FindSongByPath(Path("one.mp3"));
    const CLibNode* two = nodes_.FindSongByPath(Path("two.mp3"));
    EXPECT_EQ(one->parent->name, "Hits");
    EXPECT_EQ(one->indent, 3);
    EXPECT_NE(one->parent, two->parent);
    EXPECT_EQ(nodes_.Albums().size(), 2u);
    EXPECT_EQ(nodes_.FindOrAddAlbum(&store_, "Hits", two->parent->parent, false), two->parent);

    // Artist and album both empty comes first: a trashed untagged song
    // stays under "<Untagged>" with its mark; a tagged one goes to the trash.
    const CLibNode* gone = nodes_.FindSongByPath(Path("gone.mp3"));
    EXPECT_EQ(gone->parent, nodes_.Untagged());
    EXPECT_TRUE(gone->inTrash);
    const CLibNode* dropped = nodes_.FindSongByPath(Path("dropped.mp3"));
    EXPECT_EQ(dropped->parent, nodes_.Trash());
    EXPECT_EQ(dropped->indent, 0);
    EXPECT_TRUE(dropped->inTrash);
    EXPECT_TRUE(nodes_.TrashHasSongs());
    // The trash made no artist "Cy".
    EXPECT_EQ(nodes_.FindOrAddArtist(&store_, "Cy", false), nullptr);
    EXPECT_EQ(nodes_.SongCount(), 6u);
    EXPECT_EQ(host_.progressTotal, folders + 6 + 6);
}

TEST_F(LibraryLoadTest, LoadRepairsWhatItFindsAndWarnsOnce) {
    Add(Song("One", "Ann", "Hits", 17, Path("one.mp3")));
    const std::int32_t empty = AddArtist("Nobody");
    const std::int32_t blank = AddArtist("   ");
    EXPECT_TRUE(Load());
    EXPECT_EQ(host_.warnings, 1);
    // The artist without songs is weeded from the tree and the store.
    EXPECT_EQ(nodes_.FindOrAddArtist(&store_, "Nobody", false), nullptr);
    TSVT_Artist record{};
    EXPECT_FALSE(store_.GetArtist(empty, &record));
    EXPECT_FALSE(store_.GetArtist(blank, &record));
    EXPECT_EQ(Names(nodes_.ArtistRoot()), (std::vector<std::string>{"<Untagged>", "Ann"}));

    // Repaired: the next load finds nothing.
    CRecordingHost again(prefs_);
    EXPECT_FALSE(LoadLibraryNodes(nodes_, store_, prefs_, again));
    EXPECT_EQ(again.warnings, 0);
}

TEST_F(LibraryLoadTest, ForeignStoreFileIsSetAsideAndWarnedOnce) {
    store_.Shutdown(nullptr);
    const std::string file = folder_.File(description_.FileName());
    std::string noise(4096, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 131 + 7) % 251);
    testsupport::WriteWholeFile(file, noise);
    Open();
    EXPECT_TRUE(Load());
    EXPECT_EQ(host_.warnings, 1);
    EXPECT_EQ(nodes_.SongCount(), 0u);
    // The foreign bytes are kept beside the new store.
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        if (entry.path().filename() != description_.FileName() &&
            testsupport::ReadWholeFile(entry.path().string()) == noise)
            ++kept;
    EXPECT_EQ(kept, 1);
}

TEST_F(LibraryLoadTest, UnfinishedLoadOffersToStartOver) {
    Add(Song("One", "Ann", "Hits", 17, Path("one.mp3")));
    struct {
        int answer;
        std::size_t songsAfter;
        bool corrupt;
    } cases[] = {{0, 1, false}, {1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        prefs_.LibLoadFailed = 1;
        // What a crash can leave beside the store.
        testsupport::WriteWholeFile(folder_.File(std::string(description_.FileName()) + "-journal"), "left over");
        CRecordingHost host(prefs_);
        host.startOver = c.answer;
        EXPECT_EQ(LoadLibraryNodes(nodes_, store_, prefs_, host), c.corrupt);
        EXPECT_EQ(host.asked, 1);
        EXPECT_EQ(nodes_.SongCount(), c.songsAfter);
        EXPECT_EQ(host.warnings, c.corrupt ? 1 : 0);
        EXPECT_EQ(prefs_.LibLoadFailed, 0);
    }
    // The old store went with its companion files: the new one found none.
    EXPECT_FALSE(store_.FoundDamagedStore());
    EXPECT_EQ(store_.GetSongCount(), 0);
}

TEST_F(LibraryLoadTest, LoadKilledHalfwayIsNoticedAtTheNextStart) {
    for (int i = 0; i < 5; ++i)
        Add(Song(("Song " + std::to_string(i)).c_str(), "Ann", "Hits", 17, Path(("s" + std::to_string(i)).c_str())));
    store_.Shutdown(prefs_.LibraryPath);
    prefs_.Save(HKEY_CURRENT_USER);
    ASSERT_EQ(RegistryStoreSave(), 0u);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child loads with the real preferences and dies mid-walk.
        CPreferences prefs;
        prefs.Load(HKEY_CURRENT_USER);
        SVTENG_CSongvault store;
        SGSMarovelle description;
        if (!store.Initialize(&description, prefs.LibraryPath)) _exit(2);
        CLibraryNodes nodes;
        CRecordingHost host(prefs);
        host.saveForReal = true;
        host.killAtStep = 5;
        LoadLibraryNodes(nodes, store, prefs, host);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    // Read the settings as a new process would.
    RegistryStoreUnload();
    CPreferences next;
    next.Load(HKEY_CURRENT_USER);
    EXPECT_EQ(next.LibLoadFailed, 1);
    SVTENG_CSongvault store;
    ASSERT_TRUE(store.Initialize(&description_, next.LibraryPath));
    CRecordingHost host(next);
    CLibraryNodes nodes;
    LoadLibraryNodes(nodes, store, next, host);
    EXPECT_EQ(host.asked, 1);
    // Answered "load it again": every song is there.
    EXPECT_EQ(nodes.SongCount(), 5u);
    EXPECT_EQ(next.LibLoadFailed, 0);
}

// Names with blanks around them are one artist and one album with the
// trimmed name, however each song spells them; blanks alone name none.
TEST_F(LibraryLoadTest, NamesWithBlanksAroundThemAreOneFolder) {
    Add(Song("One", " Ann", "Hits ", 17, Path("one.mp3")));
    Add(Song("Two", "Ann  ", "\tHits", 17, Path("two.mp3")));
    Add(Song("Three", "Ann", "Hits", 17, Path("three.mp3")));
    EXPECT_FALSE(Load());
    const CLibNode* ann = nodes_.FindOrAddArtist(nullptr, "Ann", false);
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(Names(nodes_.ArtistRoot()), (std::vector<std::string>{"<Untagged>", "Ann"}));
    EXPECT_EQ(Names(ann), std::vector<std::string>{"Hits"});
    EXPECT_EQ(Names(ann->children[0]), (std::vector<std::string>{"One", "Two", "Three"}));

    const int artists = store_.GetArtistCount();
    const int albums = store_.GetAlbumCount();
    EXPECT_EQ(nodes_.FindOrAddArtist(&store_, " Ann\t", true), ann);
    EXPECT_EQ(nodes_.FindOrAddAlbum(&store_, "Hits  ", const_cast<CLibNode*>(ann), true), ann->children[0]);
    EXPECT_EQ(nodes_.FindOrAddArtist(&store_, "  \t", true), nullptr);
    EXPECT_EQ(nodes_.FindOrAddAlbum(&store_, " ", nullptr, true), nullptr);
    EXPECT_EQ(store_.GetArtistCount(), artists);
    EXPECT_EQ(store_.GetAlbumCount(), albums);
}

TEST_F(LibraryLoadTest, SongWithoutTitleIsShownByItsFileName) {
    Add(Song("", "Ann", "Hits", 17, Path("untitled tune.mp3")));
    EXPECT_FALSE(Load());
    const CLibNode* song = nodes_.FindSongByPath(Path("untitled tune.mp3"));
    ASSERT_NE(song, nullptr);
    EXPECT_FALSE(song->name.empty());
    EXPECT_EQ(store_.GetSongCount(), 1);
}

TEST_F(LibraryLoadTest, RippedTrackTwiceIsOneUpdatedSong) {
    EXPECT_FALSE(Load());
    TSVT_Song first = Song("Take", "Ann", "Live", 17, Path("take.mp3"));
    first.year = 1999;
    CLibNode* node = AddRippedSong(nodes_, store_, first);
    ASSERT_NE(node, nullptr);
    TSVT_Song second = Song("Take", "Ann", "Live", 17, Path("take.mp3"));
    second.year = 2001;
    EXPECT_EQ(AddRippedSong(nodes_, store_, second), node);
    EXPECT_EQ(store_.GetSongCount(), 1);
    EXPECT_EQ(nodes_.SongCount(), 1u);
    TSVT_Song stored{};
    ASSERT_TRUE(store_.GetSong(node->databaseId, &stored));
    EXPECT_EQ(stored.year, 2001);
    // The album's first song gave it its year and genre.
    TSVT_Album album{};
    ASSERT_TRUE(store_.GetAlbum(node->parent->databaseId, &album));
    EXPECT_EQ(album.genre, 17);
    EXPECT_EQ(node->genre->name, "Rock");
    ASSERT_EQ(node->genre->children.size(), 1u);

    // Another file of the same title is another song.
    TSVT_Song other = Song("Take", "Ann", "Live", 17, Path("take 2.mp3"));
    CLibNode* otherNode = AddRippedSong(nodes_, store_, other);
    EXPECT_NE(otherNode, node);
    EXPECT_EQ(nodes_.SongCount(), 2u);
    // A ripped song without a title is named after its file.
    TSVT_Song blank = Song(" ", "Ann", "Live", 17, Path("track03.mp3"));
    CLibNode* blankNode = AddRippedSong(nodes_, store_, blank);
    ASSERT_NE(blankNode, nullptr);
    EXPECT_FALSE(blankNode->name.empty());
}

// An album made for imported songs has no genre until a song gives it one
// (genre 0 would be "Blues"); it keeps its songs' year and genre while they
// agree, and loses each as soon as a song differs, so that an edit of the
// album hands no song another's year or genre.
// The same whether the page reads the album for every song or keeps what it
// knows of the albums between songs (as during an import); what it keeps is
// forgotten after an edit of the album behind it, which the next song then
// sees.
// A song the import filed: a missing folder takes the record it was filed
// under, writing nothing, while no edit of the program's renamed or removed
// a folder record since and no folder shows that record yet; else the page
// finds or makes the record itself, as for a song the import did not file.
// The page's own new records (Cy's here) are no such edit: the songs filed
// after them still take their records.
TEST_F(LibraryLoadTest, AnImportedSongTakesTheRecordsItWasFiledUnderOnlyWhileTheyStandAsFiled) {
    EXPECT_FALSE(Load());
    const auto album = [this](const char* name, const char* artist) {
        TSVT_Album record{};
        record.id = -1;
        record.year = 1999;
        record.genre = 17;
        std::strncpy(record.name, name, sizeof record.name - 1);
        std::strncpy(record.artist, artist, sizeof record.artist - 1);
        EXPECT_TRUE(store_.UpdateAlbum(&record));
        return record.id;
    };
    // The records the import filed under, each before the songs come.
    const std::int32_t ann = AddArtist("Ann");
    const std::int32_t annHits = album("Hits", "Ann");
    const std::int32_t eve = AddArtist("Eve");
    const std::int32_t eveHits = album("Hits", "Eve");
    const std::int32_t bob = AddArtist("Bob");
    const std::int32_t cy = AddArtist("Cy");
    const std::int32_t zed = AddArtist("Zed");
    TSVT_Genre genre{};
    genre.id = -1;
    genre.genre = 8;
    std::strncpy(genre.name, "Jazz", sizeof genre.name - 1);
    ASSERT_TRUE(store_.UpdateGenre(&genre));
    // A folder that shows Cy's record under another name.
    ASSERT_NE(nodes_.CreateNode(kLibNodeArtist, "Dee", nullptr, cy, 0, {}), nullptr);
    const std::uint32_t filedAt = store_.CatalogEdits();
    const auto records = [this] {
        return store_.GetArtistCount() + store_.GetAlbumCount() + store_.GetGenreCount();
    };

    struct TCase {
        const char* artist;
        std::int32_t filedArtist;
        std::int32_t filedAlbum;
        bool renameSince;
        bool takesFiled;
    } cases[] = {
        {"Ann", ann, annHits, false, true},
        {"Cy", cy, 0, false, false},
        {"Eve", eve, eveHits, false, true},
        {"Bob", bob, 0, true, false},
    };
    int number = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.artist);
        if (c.renameSince) {
            TSVT_Artist renamed{};
            ASSERT_TRUE(store_.GetArtist(zed, &renamed));
            std::strncpy(renamed.name, "Zed, renamed meanwhile", sizeof renamed.name - 1);
            ASSERT_TRUE(store_.UpdateArtist(&renamed));
        }
        TSVT_Song song = Song(c.artist, c.artist, "Hits", 8, Path((std::to_string(++number) + ".mp3").c_str()));
        song.year = 2001;
        song.id = Add(song);
        TSVT_FoundSong found{song, c.filedArtist, c.filedAlbum, genre.id, filedAt};
        const std::int32_t recordsBefore = records();
        CLibNode* node = AddImportedSong(nodes_, store_, found);
        ASSERT_NE(node, nullptr);
        CLibNode* artist = CLibraryNodes::ArtistOfSong(node);
        ASSERT_NE(artist, nullptr);
        EXPECT_EQ(artist->name, c.artist);
        TSVT_Artist stored{};
        ASSERT_TRUE(store_.GetArtist(artist->databaseId, &stored));
        EXPECT_STREQ(stored.name, c.artist);
        if (c.takesFiled) {
            EXPECT_EQ(artist->databaseId, c.filedArtist);
            EXPECT_EQ(node->parent->databaseId, c.filedAlbum);
            EXPECT_EQ(records(), recordsBefore) << "the page wrote a folder record";
            // The import agreed the album with its songs: the page leaves it.
            TSVT_Album stayed{};
            ASSERT_TRUE(store_.GetAlbum(c.filedAlbum, &stayed));
            EXPECT_EQ(stayed.year, 1999);
        } else {
            EXPECT_NE(artist->databaseId, c.filedArtist);
            EXPECT_GT(records(), recordsBefore);
        }
    }
}

TEST_F(LibraryLoadTest, AnImportedAlbumHasItsSongsYearAndGenreOnlyWhileTheyAgree) {
    EXPECT_FALSE(Load());
    CLibNode* made = nodes_.FindOrAddAlbum(&store_, "Empty", nullptr, true);
    ASSERT_NE(made, nullptr);
    TSVT_Album empty{};
    ASSERT_TRUE(store_.GetAlbum(made->databaseId, &empty));
    EXPECT_EQ(empty.genre, SVT_GENRE_NONE);

    CAlbumFacts facts;
    for (CAlbumFacts* known : {static_cast<CAlbumFacts*>(nullptr), &facts}) {
        const std::string album = known == nullptr ? "Hits" : "Kept Hits";
        SCOPED_TRACE(album);
        const struct {
            const char* file;
            int year;
            int genre;
            int albumYear;
            int albumGenre;
        } imports[] = {
            {"a.mp3", 2001, 17, 2001, 17},
            {"b.mp3", 2001, 17, 2001, 17},
            {"c.mp3", 2001, 8, 2001, SVT_GENRE_NONE},
            {"d.mp3", 1999, 8, 0, SVT_GENRE_NONE},
            {"e.mp3", 2001, 17, 0, SVT_GENRE_NONE},
        };
        std::int32_t albumId = -1;
        for (const auto& i : imports) {
            const std::string file = album + " " + i.file;
            TSVT_Song song = Song(file.c_str(), "Ann", album.c_str(), i.genre, Path(file.c_str()));
            song.year = static_cast<std::int16_t>(i.year);
            song.id = Add(song);
            TSVT_FoundSong found{song};
            CLibNode* node = AddImportedSong(nodes_, store_, found, known);
            ASSERT_NE(node, nullptr) << i.file;
            albumId = node->parent->databaseId;
            TSVT_Album stored{};
            ASSERT_TRUE(store_.GetAlbum(albumId, &stored)) << i.file;
            EXPECT_EQ(stored.year, i.albumYear) << i.file;
            EXPECT_EQ(stored.genre, i.albumGenre) << i.file;
        }
        // An edit gives the album a year and genre; a song of another year
        // takes the year away and leaves the genre they share.
        TSVT_Album edited{};
        ASSERT_TRUE(store_.GetAlbum(albumId, &edited));
        edited.year = 2005;
        edited.genre = 17;
        ASSERT_TRUE(store_.UpdateAlbum(&edited));
        if (known != nullptr) known->Forget();
        const std::string file = album + " f.mp3";
        TSVT_Song song = Song(file.c_str(), "Ann", album.c_str(), 17, Path(file.c_str()));
        song.year = 1999;
        song.id = Add(song);
        TSVT_FoundSong found{song};
        ASSERT_NE(AddImportedSong(nodes_, store_, found, known), nullptr);
        TSVT_Album stored{};
        ASSERT_TRUE(store_.GetAlbum(albumId, &stored));
        EXPECT_EQ(stored.year, 0);
        EXPECT_EQ(stored.genre, 17);
    }
}

}  // namespace
