// The library's tag edits without a window, checked against mutagen: song
// files tagged by outside taggers (mutagen's ID3 v2.3 and v2.4, plain and
// unsynchronised with an extended header, a v2.2 tag by hand, eyeD3, id3v2,
// an ID3 v1 block alone, APE with ID3 v1, a WAV file with an INFO list and
// an "id3 " chunk (the same texts in both, or different ones), a WAV file
// with an "id3 " chunk alone, a v2.3 tag with an extended header, a rating
// without a play counter, a WMA file with many attributes; long and blank-edged
// texts; genres 17, 130, 200 and one of the tagger's own) are imported into
// a library of their own each and edited as a user does: a song's title,
// Edit Album with nothing changed, an artist renamed, a song's genre and its
// comment, and each edit undone. After an edit every field and frame the
// edit did not name reads as before, the tag keeps its version, and the
// named field holds the whole text; after the undo the file reads as before.
// Albums and genres of two songs each are edited and undone too, the store
// read back by sqlite3, and an album and an artist whose long names two songs
// share are edited by typing at the end of the name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "songsmith/base/tag_fields.h"
#include "songsmith/library/folder_file_text.h"
#include "songsmith/library/library_edits.h"
#include "songsmith/library/library_feed.h"
#include "songsmith/base/library_links.h"
#include "songsmith/library/library_nodes.h"
#include "songvault/description.h"
#include "songvault/import_types.h"
#include "songvault/songvault.h"
#include "songvault/tonecore_probe/tonecore_song_probe.h"
#include "testsupport/command_output.h"
#include "testsupport/media_libraries_held.h"
#include "testsupport/temp_dir.h"
#include "tonecore/engine/engine_startup.h"
#include "utilities/undo_manager.h"

namespace {

namespace fs = std::filesystem;

// The tags of one file as the fixture script prints them.
using TTags = std::map<std::string, std::string>;

bool Have(const std::string& tool) {
    return !testsupport::CommandOutput("command -v " + tool + " 2>/dev/null").empty();
}

// Which tag a file's edits go into, as the dump names its fields.
enum class ETags { kId3v2, kId3v1, kWave, kWma };

struct TFixture {
    const char* kind;
    const char* extension;
    ETags tags;
    std::vector<const char*> tools;
    // The ID3 v2 version after an edit ("" for none); a v2.2 tag becomes
    // v2.3.
    const char* versionAfter;
    // The key of the comment the library shows.
    std::string commentKey;
    // Whether the library reads an artist and an album from the file (the
    // sound engine reads no "id3 " chunk of a WAV file): only then are the
    // album and the artist edited.
    bool hasFolders = true;
};

const std::vector<TFixture>& Fixtures() {
    static const std::vector<TFixture> fixtures = {
        {"mutagen-v24", "mp3", ETags::kId3v2, {"lame", "sox"}, "2.4", "COMM::eng"},
        {"mutagen-v23", "mp3", ETags::kId3v2, {"lame", "sox"}, "2.3", "COMM::eng"},
        {"mutagen-v24-unsync", "mp3", ETags::kId3v2, {"lame", "sox"}, "2.4", "COMM::eng"},
        {"mutagen-v23-v1", "mp3", ETags::kId3v2, {"lame", "sox"}, "2.3", "COMM::eng"},
        {"hand-v22", "mp3", ETags::kId3v2, {"lame", "sox"}, "2.3", "COMM::eng"},
        {"eyed3", "mp3", ETags::kId3v2, {"lame", "sox", "eyeD3"}, "2.4", "COMM::eng"},
        // id3v2 leaves the comment's language as three zero bytes.
        {"id3v2-tool", "mp3", ETags::kId3v2, {"lame", "sox", "id3v2"}, "2.3", "COMM::" + std::string(3, '\0')},
        {"v1-only", "mp3", ETags::kId3v1, {"lame", "sox"}, "none", "v1:comment"},
        {"ape-v1", "mp3", ETags::kId3v1, {"lame", "sox"}, "none", "v1:comment"},
        {"wave", "wav", ETags::kWave, {"sox"}, "", "info:ICMT"},
        // The INFO list and the id3 chunk say different things, and the
        // chunk lacks fields the list has; a WAV file with an id3 chunk
        // alone, which an edit gives a list.
        {"wave-apart", "wav", ETags::kWave, {"sox"}, "", "info:ICMT"},
        {"wave-id3-only", "wav", ETags::kWave, {"sox"}, "", "info:ICMT", false},
        // A v2.3 tag with an extended header holding a CRC.
        {"v23-extended", "mp3", ETags::kId3v2, {"lame", "sox"}, "2.3", "COMM::eng"},
        // A rating frame without a play counter.
        {"rating-without-count", "mp3", ETags::kId3v2, {"lame", "sox"}, "2.4", "COMM::eng"},
        {"wma", "wma", ETags::kWma, {"sox", "ffmpeg"}, "", "asf:Description"},
        {"wma-no-year", "wma", ETags::kWma, {"sox", "ffmpeg"}, "", "asf:Description"},
    };
    return fixtures;
}

// The texts the edits type, longer than the library's 63-byte copies; the
// first 30 characters are what an ID3 v1 block keeps.
const std::string kTitle = "A new title typed by the user, longer than the library keeps: caf\xC3\xA9 \xE2\x99\xAB end";
const std::string kArtist = "Renamed Artist with a name longer than sixty-three bytes, caf\xC3\xA9 \xE2\x99\xAB";
const std::string kComment = "a new note that is longer than the library's sixty-three byte copy of it";
constexpr int kJazz = 8;

constexpr int kYear = 1987;

enum class EEdit { kTitle, kAlbumUnchanged, kArtist, kGenre, kComment, kYear };
constexpr EEdit kEdits[] = {EEdit::kTitle,   EEdit::kAlbumUnchanged, EEdit::kArtist,
                            EEdit::kGenre,   EEdit::kComment,        EEdit::kYear};

const char* EditName(EEdit edit) {
    switch (edit) {
        case EEdit::kTitle: return "title";
        case EEdit::kAlbumUnchanged: return "album-ok";
        case EEdit::kArtist: return "artist";
        case EEdit::kGenre: return "genre";
        case EEdit::kComment: return "comment";
        case EEdit::kYear: return "year";
    }
    return "";
}

// A named field: the dump's key and a text its value holds afterwards.
struct TNamed {
    std::string key;
    std::string holds;
};

std::vector<TNamed> NamedFields(EEdit edit, const TFixture& fixture) {
    const auto asf = [](const std::string& text) { return ":" + text + ":"; };
    switch (edit) {
        case EEdit::kAlbumUnchanged: return {};
        case EEdit::kTitle:
            switch (fixture.tags) {
                case ETags::kId3v2: return {{"TIT2", "text=" + kTitle}};
                case ETags::kId3v1: return {{"v1:title", kTitle.substr(0, 30)}};
                case ETags::kWave: return {{"info:INAM", "text=" + kTitle}, {"id3:TIT2", "text=" + kTitle}};
                case ETags::kWma: return {{"asf:Title", asf(kTitle)}};
            }
            break;
        case EEdit::kArtist:
            switch (fixture.tags) {
                case ETags::kId3v2: return {{"TPE1", "text=" + kArtist}};
                case ETags::kId3v1: return {{"v1:artist", kArtist.substr(0, 30)}};
                case ETags::kWave: return {{"info:IART", "text=" + kArtist}, {"id3:TPE1", "text=" + kArtist}};
                case ETags::kWma: return {{"asf:Author", asf(kArtist)}};
            }
            break;
        case EEdit::kGenre:
            switch (fixture.tags) {
                case ETags::kId3v2: return {{"TCON", "text=Jazz"}, {"raw:TCON", "Jazz"}};
                case ETags::kId3v1: return {{"v1:genre", "8"}};
                case ETags::kWave:
                    return {{"info:IGNR", "text=Jazz"}, {"id3:TCON", "text=Jazz"}, {"id3:raw:TCON", "Jazz"}};
                case ETags::kWma: return {{"asf:WM/Genre", asf("Jazz")}};
            }
            break;
        case EEdit::kComment:
            switch (fixture.tags) {
                case ETags::kId3v2: return {{fixture.commentKey, "text=" + kComment}};
                // The block's comment is 28 bytes beside a track number.
                case ETags::kId3v1: return {{"v1:comment", kComment.substr(0, 28)}};
                case ETags::kWave: return {{"info:ICMT", "text=" + kComment}, {"id3:COMM::eng", "text=" + kComment}};
                case ETags::kWma: return {{"asf:Description", asf(kComment)}};
            }
            break;
        case EEdit::kYear:
            switch (fixture.tags) {
                // A date keeps its month and day.
                case ETags::kId3v2: return {{"TDRC", "text=1987"}};
                case ETags::kId3v1: return {{"v1:year", "1987"}};
                case ETags::kWave: return {{"info:ICRD", "text=1987"}, {"id3:TDRC", "text=1987"}};
                case ETags::kWma: return {{"asf:WM/Year", asf("1987")}};
            }
            break;
    }
    return {};
}

// The edits' page: no rows to keep; the files whose tags stayed are noted.
class CNoRows : public ILibraryEditView {
public:
    void ShowBusy(bool) override {}
    void WarnUnwrittenTags(const std::vector<std::string>& paths) override {
        unwritten.insert(unwritten.end(), paths.begin(), paths.end());
    }
    void RefreshNode(CLibNode*) override {}
    void UnpopulateItem(CLibNode*) override {}
    void DestroyNode(CLibNode* node) override { nodes->DestroyNode(node); }
    void DeleteEmptyFolder(CLibNode*, bool) override {}

    CLibraryNodes* nodes = nullptr;
    std::vector<std::string> unwritten;
};

// A library of its own: its store, tree, undo history and edits.
struct TLibrary {
    testsupport::TempDir storeFolder;
    SGSMarovelle description;
    SVTENG_CSongvault store;
    CLibraryNodes nodes;
    CUndoMgr undo;
    CNoRows view;
    // What the edits work with: this library's store and undo history.
    TLibraryPartners partners;
    std::unique_ptr<CLibraryEdits> edits;

    TLibrary() {
        partners.store = &store;
        partners.undo = &undo;
    }

    // The store's file, as sqlite3 opens it.
    std::string StoreFile() const { return storeFolder.Path() + "/" + description.FileName(); }
};

// One song file in a library of its own, edited once and undone.
struct TCase : TLibrary {
    const TFixture* fixture = nullptr;
    EEdit edit = EEdit::kTitle;
    std::string path;
    CLibNode* song = nullptr;

    std::string Name() const { return std::string(fixture->kind) + " " + EditName(edit); }
};

class LibraryEditsOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SoundEngineStartup(nullptr), 1);
        python_ = testsupport::MutagenPython();
    }
    void TearDown() override {
        SoundEngineShutdown();
    }

    // Every file's tags, by path, in one run of the script.
    std::map<std::string, TTags> Dump(const std::vector<std::unique_ptr<TCase>>& cases) {
        std::vector<std::string> paths;
        for (const auto& c : cases) paths.push_back(c->path);
        return Dump(paths);
    }
    std::map<std::string, TTags> Dump(const std::vector<std::string>& paths) {
        std::string command = python_ + " " TAG_FIXTURES_SCRIPT " dump";
        for (const std::string& path : paths) command += " '" + path + "'";
        std::map<std::string, TTags> dumps;
        std::stringstream lines(testsupport::CommandOutput(command));
        std::string line;
        TTags* tags = nullptr;
        while (std::getline(lines, line)) {
            if (line.rfind("== ", 0) == 0) {
                tags = &dumps[line.substr(3)];
            } else if (const std::size_t tab = line.find('\t'); tags != nullptr && tab != std::string::npos) {
                (*tags)[line.substr(0, tab)] = line.substr(tab + 1);
            }
        }
        return dumps;
    }

    // Makes each fixture once, and a library of each copy.
    std::vector<std::unique_ptr<TCase>> MakeCases() {
        std::vector<std::unique_ptr<TCase>> cases;
        for (const TFixture& fixture : Fixtures()) {
            if (!std::all_of(fixture.tools.begin(), fixture.tools.end(), Have)) continue;
            const std::string made = folder_.File(std::string(fixture.kind) + "." + fixture.extension);
            const std::string make = python_ + " " TAG_FIXTURES_SCRIPT " make " + fixture.kind + " '" + made + "'";
            EXPECT_EQ(testsupport::CommandOutput(make + " && echo ok"), "ok\n") << fixture.kind;
            for (const EEdit edit : kEdits) {
                if (!fixture.hasFolders && (edit == EEdit::kAlbumUnchanged || edit == EEdit::kArtist)) continue;
                auto c = std::make_unique<TCase>();
                c->fixture = &fixture;
                c->edit = edit;
                c->path = folder_.File(std::string(fixture.kind) + "-" + EditName(edit) + "." + fixture.extension);
                fs::copy_file(made, c->path);
                Import(*c);
                cases.push_back(std::move(c));
            }
        }
        return cases;
    }

    void Import(TCase& c) {
        Open(c);
        c.song = Add(c, c.path);
        ASSERT_NE(c.song, nullptr) << c.Name();
    }
    void Open(TLibrary& library) {
        ASSERT_TRUE(library.store.Initialize(&library.description, library.storeFolder.Path().c_str()));
        library.store.SetSongProbe(&probe_);
        library.view.nodes = &library.nodes;
        library.edits = std::make_unique<CLibraryEdits>(library.partners, library.nodes, library.view);
    }
    // The song at path, imported into the library and its tree.
    static CLibNode* Add(TLibrary& library, const std::string& path) {
        TSVT_ImportEntry entry{};
        std::snprintf(entry.path, sizeof entry.path, "%s", path.c_str());
        TSVT_FoundSong found{};
        if (!library.store.ImportSong(nullptr, SVT_IMPORT_KINDS, &entry, false, &found.song)) return nullptr;
        return AddImportedSong(library.nodes, library.store, found);
    }
    // The library opened with the songs at paths imported, in order (null
    // where one could not be).
    std::vector<CLibNode*> OpenWith(TLibrary& library, const std::vector<std::string>& paths) {
        Open(library);
        std::vector<CLibNode*> songs;
        for (const std::string& path : paths) songs.push_back(Add(library, path));
        return songs;
    }
    // A fixture song made at a new path in the folder.
    std::string Make(const char* kind, const std::string& name) {
        const std::string path = folder_.File(name);
        const std::string make = python_ + " " TAG_FIXTURES_SCRIPT " make " + kind + " '" + path + "'";
        EXPECT_EQ(testsupport::CommandOutput(make + " && echo ok"), "ok\n") << kind;
        return path;
    }
    // Each song's year and genre as sqlite3 reads them from the store's
    // file, by path: "year genre".
    static std::map<std::string, std::string> StoredYearAndGenre(const TLibrary& library) {
        std::stringstream lines(testsupport::CommandOutput("sqlite3 -separator '\t' '" + library.StoreFile() +
                                                           "' 'SELECT path, year, genre FROM song'"));
        std::map<std::string, std::string> stored;
        for (std::string line; std::getline(lines, line);) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos) continue;
            std::string rest = line.substr(tab + 1);
            std::replace(rest.begin(), rest.end(), '\t', ' ');
            stored[line.substr(0, tab)] = rest;
        }
        return stored;
    }

    // The edit as the user makes it: the dialogs' changes, one undo step.
    static void Edit(TCase& c) {
        c.undo.NextUndoSet();
        TSongTagChange change;
        TSongTagEdit file;
        switch (c.edit) {
            case EEdit::kTitle:
                change.title = file.title = kTitle;
                break;
            case EEdit::kAlbumUnchanged:
                // Edit Album's OK with nothing changed.
                ASSERT_NE(CLibraryNodes::AlbumOfSong(c.song), nullptr) << c.Name();
                c.edits->ChangeAlbumTag(CLibraryNodes::AlbumOfSong(c.song), nullptr, nullptr, -1, -1, true);
                return;
            case EEdit::kArtist:
                ASSERT_NE(CLibraryNodes::ArtistOfSong(c.song), nullptr) << c.Name();
                c.edits->ChangeArtistTag(CLibraryNodes::ArtistOfSong(c.song), kArtist.c_str(), true);
                return;
            case EEdit::kGenre:
                change.genre = kJazz;
                file.genre = "Jazz";
                break;
            case EEdit::kComment:
                change.comment = file.comment = kComment;
                break;
            case EEdit::kYear:
                change.year = kYear;
                file.year = std::to_string(kYear);
                break;
        }
        change.file = file;
        c.edits->EditSong(c.song, change);
    }

    std::string python_;
    testsupport::TempDir folder_;
    CTonecoreSongProbe probe_;
};

TEST_F(LibraryEditsOracleTest, EachEditChangesOnlyTheNamedFieldWholeAndItsUndoGivesTheFileBack) {
    if (python_.empty()) GTEST_SKIP() << "python3-mutagen is not installed";
    std::vector<std::unique_ptr<TCase>> cases = MakeCases();
    if (cases.empty()) GTEST_SKIP() << "sox is not installed";
    const std::map<std::string, TTags> before = Dump(cases);

    for (auto& c : cases) Edit(*c);
    const std::map<std::string, TTags> edited = Dump(cases);
    for (const auto& c : cases) {
        SCOPED_TRACE(c->Name());
        EXPECT_TRUE(c->view.unwritten.empty());
        const TTags& was = before.at(c->path);
        TTags now = edited.at(c->path);
        ASSERT_FALSE(was.empty());
        // The version the tag keeps (a v2.2 tag is written as v2.3).
        const std::string versionKey = c->fixture->tags == ETags::kWave ? "id3:version" : "version";
        if (*c->fixture->versionAfter != '\0' && c->edit != EEdit::kAlbumUnchanged) {
            EXPECT_EQ(now[versionKey], c->fixture->versionAfter);
        }
        TTags unnamed = was;
        for (const TNamed& named : NamedFields(c->edit, *c->fixture)) {
            EXPECT_NE(now[named.key].find(named.holds), std::string::npos)
                << named.key << " is '" << now[named.key] << "'";
            unnamed.erase(named.key);
            now.erase(named.key);
        }
        // A WMA title's other spelling, where the file has one, stays and
        // takes the new title too.
        if (c->fixture->tags == ETags::kWma && c->edit == EEdit::kTitle && unnamed.erase("asf:title") != 0) {
            EXPECT_NE(now["asf:title"].find(":" + kTitle + ":"), std::string::npos) << now["asf:title"];
            now.erase("asf:title");
        }
        now.erase(versionKey);
        unnamed.erase(versionKey);
        EXPECT_EQ(now, unnamed);
    }

    for (auto& c : cases) {
        c->undo.Undo();
    }
    const std::map<std::string, TTags> undone = Dump(cases);
    for (const auto& c : cases) {
        SCOPED_TRACE(c->Name());
        TTags was = before.at(c->path);
        TTags now = undone.at(c->path);
        if (std::string(c->fixture->kind) == "hand-v22" && c->edit != EEdit::kAlbumUnchanged) {
            EXPECT_EQ(now["version"], "2.3");
            was.erase("version");
            now.erase("version");
        }
        EXPECT_EQ(now, was);
    }
}

// An album of two songs whose years and genres differ (2001 Rock, 1999
// Jazz): Edit Album's OK with nothing changed, and a year of 2000 for the
// album, each undone. The undo gives every song its own year and genre in
// the store (read by sqlite3 from the store's file) and its own tag (read
// by mutagen): neither the album's "no year" and "no genre" nor the year
// the edit gave them all.
TEST_F(LibraryEditsOracleTest, AnAlbumEditsUndoGivesEachSongItsOwnYearAndGenre) {
    if (python_.empty()) GTEST_SKIP() << "python3-mutagen is not installed";
    if (!Have("sox") || !Have("lame") || !Have("sqlite3")) GTEST_SKIP() << "needs sox, lame and sqlite3";
    const std::vector<std::string> paths = {Make("album-rock-2001", "rock.mp3"), Make("album-jazz-1999", "jazz.mp3")};
    const std::map<std::string, std::string> ownValues = {{paths[0], "2001 17"}, {paths[1], "1999 8"}};
    const struct {
        const char* name;
        int year;
        // What the edit leaves in the store and in the files.
        std::map<std::string, std::string> stored;
        const char* fileYear;
    } cases[] = {
        {"OK with nothing changed", -1, ownValues, nullptr},
        {"year 2000", 2000, {{paths[0], "2000 17"}, {paths[1], "2000 8"}}, "text=2000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLibrary library;
        const std::vector<CLibNode*> songs = OpenWith(library, paths);
        ASSERT_EQ(std::count(songs.begin(), songs.end(), nullptr), 0);
        CLibNode* album = CLibraryNodes::AlbumOfSong(songs[0]);
        ASSERT_NE(album, nullptr);
        ASSERT_EQ(album, CLibraryNodes::AlbumOfSong(songs[1]));
        ASSERT_EQ(StoredYearAndGenre(library), ownValues);
        const std::map<std::string, TTags> before = Dump(paths);

        library.undo.NextUndoSet();
        library.edits->ChangeAlbumTag(album, nullptr, nullptr, c.year, -1, true);
        EXPECT_EQ(StoredYearAndGenre(library), c.stored);
        std::map<std::string, TTags> edited = Dump(paths);
        for (const std::string& path : paths) {
            TTags expected = before.at(path);
            if (c.fileYear != nullptr) expected["TDRC"] = c.fileYear;
            EXPECT_EQ(edited[path], expected) << path;
        }

        library.undo.Undo();
        EXPECT_EQ(StoredYearAndGenre(library), ownValues);
        EXPECT_EQ(Dump(paths), before);
        // Each song stays under its own genre.
        EXPECT_EQ(songs[0]->genre, library.nodes.FindOrAddGenre(&library.store, 17, false));
        EXPECT_EQ(songs[1]->genre, library.nodes.FindOrAddGenre(&library.store, 8, false));
        EXPECT_TRUE(library.view.unwritten.empty());
    }
}

// Edit Genre with a name the list does not have ("Chillwave") on a genre
// of two songs (Polka, one written "Polka", one "(75)"): the songs' files
// take the name as their genre text and keep every other frame, the store
// holds no number for it; the undo gives the files and the store their
// genre back.
TEST_F(LibraryEditsOracleTest, AGenreOfTheUsersOwnIsWrittenAsTextAndUndone) {
    if (python_.empty()) GTEST_SKIP() << "python3-mutagen is not installed";
    if (!Have("sox") || !Have("lame") || !Have("sqlite3")) GTEST_SKIP() << "needs sox, lame and sqlite3";
    const std::vector<std::string> paths = {Make("polka-a", "polka-a.mp3"), Make("polka-b", "polka-b.mp3")};
    TLibrary library;
    Open(library);
    for (const std::string& path : paths) ASSERT_NE(Add(library, path), nullptr) << path;
    constexpr int kPolka = 75;
    CLibNode* polka = library.nodes.FindOrAddGenre(&library.store, kPolka, false);
    ASSERT_NE(polka, nullptr);
    ASSERT_EQ(polka->children.size(), 2u);
    const std::map<std::string, std::string> ownValues = {{paths[0], "2003 75"}, {paths[1], "2004 75"}};
    ASSERT_EQ(StoredYearAndGenre(library), ownValues);
    const std::map<std::string, TTags> before = Dump(paths);

    library.undo.NextUndoSet();
    // As the page applies the dialog's answer: no number, the text typed.
    library.edits->ChangeGenreTag(polka, 255, true, "Chillwave");
    EXPECT_EQ(StoredYearAndGenre(library), (std::map<std::string, std::string>{{paths[0], "2003 255"},
                                                                                {paths[1], "2004 255"}}));
    std::map<std::string, TTags> edited = Dump(paths);
    for (const std::string& path : paths) {
        TTags expected = before.at(path);
        expected["TCON"] = "text=Chillwave";
        expected["raw:TCON"] = "Chillwave";
        EXPECT_EQ(edited[path], expected) << path;
    }

    library.undo.Undo();
    EXPECT_EQ(StoredYearAndGenre(library), ownValues);
    EXPECT_EQ(Dump(paths), before);
    EXPECT_TRUE(library.view.unwritten.empty());
}

// Two songs share an artist and an album name of 84 characters each (88
// and 89 bytes, past the library's 63-byte copies). Edit Album and Edit
// Artist, as the page runs them: the dialog shows the name the files hold
// and the user types " (Live)" at its end. Each file's frame becomes its
// whole old text and the typed end, every other frame stays, and Undo
// gives each file its own text back.
TEST_F(LibraryEditsOracleTest, TypingAtTheEndOfALongAlbumOrArtistNameKeepsItWhole) {
    if (python_.empty()) GTEST_SKIP() << "python3-mutagen is not installed";
    if (!Have("sox") || !Have("lame")) GTEST_SKIP() << "needs sox and lame";
    const struct {
        const char* name;
        EFolderText field;
        const char* frame;
    } cases[] = {
        {"Edit Album", EFolderText::kAlbum, "TALB"},
        {"Edit Artist", EFolderText::kArtist, "TPE1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = c.field == EFolderText::kAlbum ? "album-" : "artist-";
        const std::vector<std::string> paths = {Make("long-names-a", prefix + "a.mp3"),
                                                Make("long-names-b", prefix + "b.mp3")};
        TLibrary library;
        const std::vector<CLibNode*> songs = OpenWith(library, paths);
        ASSERT_EQ(std::count(songs.begin(), songs.end(), nullptr), 0);
        const std::map<std::string, TTags> before = Dump(paths);
        const std::string whole = before.at(paths[0]).at(c.frame).substr(std::string("text=").size());
        ASSERT_EQ(before.at(paths[1]).at(c.frame), "text=" + whole);
        ASSERT_GT(whole.size(), 84u);

        library.undo.NextUndoSet();
        const std::string typed = whole + " (Live)";
        if (c.field == EFolderText::kAlbum) {
            CLibNode* album = CLibraryNodes::AlbumOfSong(songs[0]);
            ASSERT_NE(album, nullptr);
            ASSERT_EQ(album, CLibraryNodes::AlbumOfSong(songs[1]));
            TSVT_Album record{};
            ASSERT_TRUE(library.store.GetAlbum(album->databaseId, &record));
            EXPECT_EQ(FolderFileText(*album, EFolderText::kAlbum, FieldText(record.name)), whole);
            library.edits->ChangeAlbumTag(album, nullptr, typed.c_str(), -1, -1, true, true);
        } else {
            CLibNode* artist = CLibraryNodes::ArtistOfSong(songs[0]);
            ASSERT_NE(artist, nullptr);
            TSVT_Artist record{};
            ASSERT_TRUE(library.store.GetArtist(artist->databaseId, &record));
            EXPECT_EQ(FolderFileText(*artist, EFolderText::kArtist, FieldText(record.name)), whole);
            library.edits->ChangeArtistTag(artist, typed.c_str(), true, true);
        }
        std::map<std::string, TTags> expected = before;
        for (const std::string& path : paths) expected[path][c.frame] = "text=" + typed;
        EXPECT_EQ(Dump(paths), expected);

        library.undo.Undo();
        EXPECT_EQ(Dump(paths), before);
        EXPECT_TRUE(library.view.unwritten.empty());
    }
}

// Where the songs' files do not give one name, the folder editors show the
// store's copy: two songs whose album names part after the copy's 63 bytes,
// and songs whose files are gone.
TEST_F(LibraryEditsOracleTest, AFolderShowsTheStoresNameWhereItsFilesDoNotAgree) {
    if (python_.empty()) GTEST_SKIP() << "python3-mutagen is not installed";
    if (!Have("sox") || !Have("lame")) GTEST_SKIP() << "needs sox and lame";
    const struct {
        const char* name;
        // Done to the second song's file after the import.
        std::string change;
    } cases[] = {
        {"names part after the copy",
         "import sys, mutagen.id3 as m; t = m.ID3(sys.argv[1]); t['TALB'].text = [t['TALB'].text[0] + ' Deluxe']; "
         "t.save(v2_version=3)"},
        {"files gone", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = c.change.empty() ? "gone-" : "parted-";
        const std::vector<std::string> paths = {Make("long-names-a", prefix + "a.mp3"),
                                                Make("long-names-b", prefix + "b.mp3")};
        TLibrary library;
        const std::vector<CLibNode*> songs = OpenWith(library, paths);
        ASSERT_EQ(std::count(songs.begin(), songs.end(), nullptr), 0);
        if (c.change.empty()) {
            for (const std::string& path : paths) fs::remove(path);
        } else {
            EXPECT_EQ(testsupport::CommandOutput(python_ + " -c \"" + c.change + "\" '" + paths[1] + "' && echo ok"),
                      "ok\n");
        }
        CLibNode* album = CLibraryNodes::AlbumOfSong(songs[0]);
        ASSERT_NE(album, nullptr);
        TSVT_Album record{};
        ASSERT_TRUE(library.store.GetAlbum(album->databaseId, &record));
        ASSERT_LT(std::strlen(record.name), 84u) << "the store holds a cut copy";
        EXPECT_EQ(FolderFileText(*album, EFolderText::kAlbum, FieldText(record.name)), FieldText(record.name));
    }
}

// A song dropped on an album whose artist and album names pass the
// library's 63-byte copies (as the two songs under it hold them): the
// song's file takes both names whole, not the copies, and Undo gives it
// back its own.
TEST_F(LibraryEditsOracleTest, ASongDroppedOnALongNamedAlbumTakesItsNamesWhole) {
    if (python_.empty()) GTEST_SKIP() << "python3-mutagen is not installed";
    if (!Have("sox") || !Have("lame")) GTEST_SKIP() << "needs sox and lame";
    const std::vector<std::string> paths = {Make("long-names-a", "drop-a.mp3"), Make("long-names-b", "drop-b.mp3"),
                                            Make("album-rock-2001", "dropped.mp3")};
    TLibrary library;
    const std::vector<CLibNode*> songs = OpenWith(library, paths);
    ASSERT_EQ(std::count(songs.begin(), songs.end(), nullptr), 0);
    const std::map<std::string, TTags> before = Dump(paths);
    CLibNode* album = CLibraryNodes::AlbumOfSong(songs[0]);
    ASSERT_NE(album, nullptr);
    ASSERT_LT(album->name.size() + 10, before.at(paths[0]).at("TALB").size());

    library.undo.NextUndoSet();
    // As the drop onto an album moves a song.
    library.edits->ChangeSongParents(songs[2], album->parent->name.c_str(), album->name.c_str(), true, true, true);
    EXPECT_EQ(CLibraryNodes::AlbumOfSong(songs[2]), album);
    std::map<std::string, TTags> expected = before;
    expected[paths[2]]["TALB"] = before.at(paths[0]).at("TALB");
    expected[paths[2]]["TPE1"] = before.at(paths[0]).at("TPE1");
    EXPECT_EQ(Dump(paths), expected);

    library.undo.Undo();
    EXPECT_EQ(Dump(paths), before);
    EXPECT_TRUE(library.view.unwritten.empty());
}

}  // namespace
