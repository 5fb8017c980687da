// Tag edits from the Library page's tag dialogs in the real main window, on
// song files made and tagged by outside programs (eyeD3 and mid3v2 for MP3
// with art, lyrics, ratings and user texts, mutagen for tags with frames of
// every kind, ffmpeg for WAV and WMA), read back by mutagen (ffprobe for
// WAV's INFO list): an edit changes the fields the user changed, whole, and
// nothing else the file holds, Edit Album with nothing changed changes no
// file, and an undo gives the files back what they held; the file keeps its
// mode, owner, other hard links and the symbolic link the library reaches
// it through. Each case skips when its tools are missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "songsmith/base/command_ids.h"
#include "songsmith/app/ui/tests/program_fixture.h"
#include "songsmith/library/ui/library_tag_dlgs.h"
#include "songsmith/base/library_links.h"
#include "songsmith/library/ui/library_tree_view.h"
#include "songsmith/prefs/preferences.h"
#include "songvault/description.h"
#include "testsupport/widget_png.h"
#include "songsmith/library/ui/edit_song_tag_dlg.h"
#include "songsmith/library/ui/library_tab.h"
#include "songvault/import_types.h"
#include "songvault/songvault.h"
#include "songvault/tonecore_probe/tonecore_song_probe.h"
#include "testsupport/command_output.h"
#include "testsupport/gui_input.h"
#include "testsupport/temp_dir.h"
#include "tonecore/engine/engine_startup.h"
#include "songsmith/library/ui/tests/library_store_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Have(const std::string& tool) {
    return !testsupport::CommandOutput("command -v " + tool + " 2>/dev/null").empty();
}

// mutagen's view of a file's tag, one line per frame or attribute: its key,
// a tab, and every field but the text encoding (binary data as a digest).
constexpr const char* kDumpScript = R"(
import sys, hashlib, mutagen
def val(v):
    if isinstance(v, bytes): return 'sha1:' + hashlib.sha1(v).hexdigest()
    if isinstance(v, (list, tuple)): return '|'.join(val(x) for x in v)
    return str(getattr(v, 'value', v))
def out(key, text): print(key + '\t' + text.replace('\\', '\\\\').replace('\n', '\\n').replace('\t', '\\t'))
f = mutagen.File(sys.argv[1])
if hasattr(f.tags, 'version'):
    # The ID3 v2 tag alone: mutagen would add what an ID3 v1 block holds.
    import mutagen.id3
    for fr in mutagen.id3.ID3(sys.argv[1], load_v1=False).values():
        specs = fr._framespec + fr._optionalspec
        out(fr.HashKey, ';'.join('%s=%s' % (s.name, val(getattr(fr, s.name, None))) for s in specs if s.name != 'encoding'))
else:
    for key, value in f.tags.items(): out(key, val(value))
)";

using TTags = std::map<std::string, std::string>;

std::string Repeat(const std::string& piece, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
}

// 106 bytes; its first 63 end inside a character.
const std::string kLongTitle = "Titel " + Repeat("\xC3\xA4", 50);
const std::string kLongTitleKept = "Titel " + Repeat("\xC3\xA4", 28);  // 62 bytes
// 92 bytes.
const std::string kLongArtist = "K\xC3\xBCnstlerin " + Repeat("\xE2\x99\xAA", 27);

class LibraryTagOracleTest : public LibraryPageFixture {
public:
    void SetUp() override {
        LibraryPageFixture::SetUp();
        ASSERT_EQ(SoundEngineStartup(nullptr), 1);
        store_.SetSongProbe(&probe_);
        python_ = testsupport::MutagenPython();
        script_ = folder_.File("dump.py");
        testsupport::WriteWholeFile(script_, kDumpScript);
    }
    void TearDown() override {
        LibraryPageFixture::TearDown();
        SoundEngineShutdown();
    }

    // The tag as mutagen reads it, or for WAV as ffprobe reads the INFO
    // list.
    TTags Dump(const std::string& path) {
        const bool wave = path.ends_with(".wav");
        const std::string command = wave ? "ffprobe -v quiet -show_entries format_tags -of default=noprint_wrappers=1 '" +
                                               path + "'"
                                         : python_ + " " + script_ + " '" + path + "'";
        TTags tags;
        std::stringstream lines(testsupport::CommandOutput(command));
        std::string line;
        while (std::getline(lines, line)) {
            const std::size_t split = line.find(wave ? '=' : '\t');
            if (split != std::string::npos) tags[line.substr(0, split)] = line.substr(split + 1);
        }
        return tags;
    }
    // The tags without the comment's (whatever its key).
    static TTags WithoutComment(TTags tags, const std::string& commentKey) {
        std::erase_if(tags, [&](const auto& entry) { return entry.first.rfind(commentKey, 0) == 0; });
        return tags;
    }

    // Runs the Song Tag dialog on the song: edit changes its fields, Save.
    void EditInDialog(CLibNode* song, std::function<void(QWidget*)> edit) {
        Page()->SetClickedRow({song, false});
        testsupport::WhenModalShown([edit](QWidget* dialog) {
            edit(dialog);
            testsupport::ClickControl(dialog, 1);
        });
        Page()->OnCommand(cmd::kLibEditTag);
        Settle();
    }
    static void Type(QWidget* dialog, int control, const std::string& text) {
        testsupport::FindControl<QLineEdit>(dialog, control)->setText(QString::fromStdString(text));
    }

    CTonecoreSongProbe probe_;
    std::string python_;
    std::string script_;
};

struct TSongCase {
    const char* name;
    const char* file;
    std::vector<const char*> tools;
    // Makes the tagged song at path (the folder holds "source.wav",
    // "cover.png" and "lyrics.txt").
    std::function<std::string(const std::string& path, const std::string& folder)> make;
    // The key (or its beginning) of the comment in the dump.
    const char* commentKey;
};

std::string Quote(const std::string& text) { return "'" + text + "'"; }

const std::vector<TSongCase>& SongCases() {
    static const std::vector<TSongCase> cases = {
        {"eyeD3 ID3 v2.3", "eyed3.mp3", {"lame", "eyeD3"},
         [](const std::string& path, const std::string& folder) {
             return "lame --quiet " + folder + "/source.wav " + Quote(path) + " && eyeD3 -Q --to-v2.3 -t " +
                    Quote(kLongTitle) + " -a " + Quote(kLongArtist) + " -A Album -c 'old note'" +
                    " --text-frame TPE2:Band --text-frame TCOM:Composer --user-text-frame mood:calm" +
                    " --add-lyrics " + folder + "/lyrics.txt --add-image " + folder + "/cover.png:FRONT_COVER" +
                    " --add-popularity a@b.example:200:5 " + Quote(path);
         },
         "COMM"},
        {"mid3v2 ID3 v2.4", "mid3v2.mp3", {"lame", "mid3v2"},
         [](const std::string& path, const std::string& folder) {
             return "lame --quiet " + folder + "/source.wav " + Quote(path) + " && mid3v2 -t " + Quote(kLongTitle) +
                    " -a " + Quote(kLongArtist) + " -A Album -c 'old note' -p " + folder +
                    "/cover.png:Cover:3:image/png --TXXX mood:calm --TPE2 Band --TCOM Composer --USLT 'la la' " +
                    Quote(path);
         },
         "COMM"},
        {"ffmpeg WAV", "ffmpeg.wav", {"ffmpeg", "ffprobe"},
         [](const std::string& path, const std::string& folder) {
             return "ffmpeg -v quiet -i " + folder + "/source.wav -metadata title=" + Quote(kLongTitle) +
                    " -metadata artist=Ann -metadata comment='old note' -metadata copyright=Mine" +
                    " -metadata album=Product " + Quote(path);
         },
         "TAG:comment"},
        {"ffmpeg WMA", "ffmpeg.wma", {"ffmpeg"},
         [](const std::string& path, const std::string& folder) {
             return "ffmpeg -v quiet -i " + folder + "/source.wav -c:a wmav2 -metadata title=" + Quote(kLongTitle) +
                    " -metadata artist=Ann -metadata comment='old note' -metadata copyright=Mine" +
                    " -metadata composer=Composer " + Quote(path);
         },
         "Description"},
    };
    return cases;
}

// Each song is reached by the library through a symbolic link, has a second
// hard link, a mode of its own and (when the tests run as root) another
// owner. The Song Tag dialog changes its comment only: every other frame,
// attribute or item reads back as before; the long title and artist stay
// whole in the file though the library holds 63-byte copies of them.
TEST_F(LibraryTagOracleTest, ACommentEditKeepsEverythingElseTheFileHolds) {
    if (python_.empty()) GTEST_SKIP() << "python3-mutagen is not installed";
    if (!Have("sox")) GTEST_SKIP() << "sox is not installed";
    const std::string folder = folder_.Path();
    ASSERT_EQ(testsupport::CommandOutput("sox -n -r 44100 -c 2 -b 16 " + folder + "/source.wav trim 0 0.5 && echo ok"),
              "ok\n");
    testsupport::WriteWholeFile(folder_.File("cover.png"), "\x89PNG\r\n\x1a\nnot really a picture");
    testsupport::WriteWholeFile(folder_.File("lyrics.txt"), "la la la\nla la");
    fs::create_directories(folder + "/real");
    fs::create_directories(folder + "/other");
    const bool root = ::geteuid() == 0;

    struct TMade {
        const TSongCase* song = nullptr;
        std::string link;   // the path the library holds
        std::string real;   // the file it names
        std::string other;  // a second hard link
        std::string otherBytes;
        TTags tags;
        std::int32_t id = 0;
    };
    std::vector<TMade> made;
    for (const TSongCase& c : SongCases()) {
        bool tools = true;
        for (const char* tool : c.tools) tools = tools && Have(tool);
        if (!tools) continue;
        TMade m;
        m.song = &c;
        m.link = folder + "/" + c.file;
        m.real = folder + "/real/" + c.file;
        m.other = folder + "/other/" + c.file;
        ASSERT_EQ(testsupport::CommandOutput(c.make(m.real, folder) + " >/dev/null 2>&1 && echo ok"), "ok\n") << c.name;
        fs::create_hard_link(m.real, m.other);
        fs::create_symlink(m.real, m.link);
        ASSERT_EQ(::chmod(m.real.c_str(), 0640), 0);
        if (root) {
            ASSERT_EQ(::chown(m.real.c_str(), 1234, 2345), 0);
        }
        m.otherBytes = testsupport::ReadWholeFile(m.other);
        m.tags = Dump(m.link);
        ASSERT_FALSE(m.tags.empty()) << c.name;
        TSVT_ImportEntry entry{};
        std::snprintf(entry.path, sizeof entry.path, "%s", m.link.c_str());
        TSVT_Song song{};
        ASSERT_TRUE(store_.ImportSong(nullptr, SVT_IMPORT_KINDS, &entry, false, &song)) << c.name;
        m.id = song.id;
        // The library's copy of the title ends between two characters.
        EXPECT_EQ(std::string(song.title), kLongTitleKept) << c.name;
        made.push_back(std::move(m));
    }
    if (made.empty()) GTEST_SKIP() << "none of the taggers is installed";
    Open(0);
    main_->OnCommand(cmd::kLibraryPage);
    Settle();

    for (const TMade& m : made) {
        SCOPED_TRACE(m.song->name);
        CLibNode* song = Page()->Nodes().FindSongByPath(m.link);
        ASSERT_NE(song, nullptr);
        EditInDialog(song, [](QWidget* dialog) { Type(dialog, CEditSongTagDlg::kComment, "new note"); });
        EXPECT_STREQ(Stored(m.id).comment, "new note");

        const TTags after = Dump(m.link);
        EXPECT_EQ(WithoutComment(after, m.song->commentKey), WithoutComment(m.tags, m.song->commentKey));
        int comments = 0;
        for (const auto& [key, value] : after) {
            if (key.rfind(m.song->commentKey, 0) != 0) continue;
            ++comments;
            EXPECT_NE(value.find("new note"), std::string::npos) << key << " " << value;
        }
        EXPECT_EQ(comments, 1);

        // Through the link, into the file it names, with the file's rights.
        EXPECT_TRUE(fs::is_symlink(m.link));
        struct stat info {};
        ASSERT_EQ(::stat(m.real.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(info.st_uid, 1234u);
            EXPECT_EQ(info.st_gid, 2345u);
        }
        // The other link keeps the old song whole: no part of the edit was
        // written in place.
        EXPECT_EQ(testsupport::ReadWholeFile(m.other), m.otherBytes);
        // No temporary file is left beside the song.
        for (const auto& entry : fs::directory_iterator(folder + "/real")) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.find(".tmp") == std::string::npos && name.find(".tag") == std::string::npos) << name;
        }
    }
}

// A new title longer than the library keeps is stored cut between two
// characters and written whole into the file; the frames the edit did not
// touch (the 92-byte artist among them) stay as eyeD3 wrote them.
TEST_F(LibraryTagOracleTest, ALongTitleIsWrittenWholeWhileTheLibraryKeepsItsCopy) {
    if (python_.empty() || !Have("lame") || !Have("eyeD3") || !Have("sox"))
        GTEST_SKIP() << "needs python3-mutagen, lame, eyeD3 and sox";
    const std::string folder = folder_.Path();
    testsupport::CommandOutput("sox -n -r 44100 -c 2 -b 16 " + folder + "/source.wav trim 0 0.5");
    testsupport::WriteWholeFile(folder_.File("cover.png"), "\x89PNG\r\n\x1a\nnot really a picture");
    testsupport::WriteWholeFile(folder_.File("lyrics.txt"), "la la la");
    const std::string path = folder_.File("song.mp3");
    ASSERT_EQ(testsupport::CommandOutput(SongCases()[0].make(path, folder) + " >/dev/null 2>&1 && echo ok"), "ok\n");
    TSVT_ImportEntry entry{};
    std::snprintf(entry.path, sizeof entry.path, "%s", path.c_str());
    TSVT_Song imported{};
    ASSERT_TRUE(store_.ImportSong(nullptr, SVT_IMPORT_KINDS, &entry, false, &imported));
    const TTags before = Dump(path);
    Open(0);
    main_->OnCommand(cmd::kLibraryPage);
    Settle();

    const std::string typed = "Neu " + Repeat("\xE2\x82\xAC", 30);  // 94 bytes
    const std::string kept = "Neu " + Repeat("\xE2\x82\xAC", 19);   // 61 bytes
    EditInDialog(Page()->Nodes().FindSongByPath(path),
                 [&](QWidget* dialog) { Type(dialog, CEditSongTagDlg::kTitle, typed); });
    EXPECT_EQ(std::string(Stored(imported.id).title), kept);
    TTags after = Dump(path);
    ASSERT_TRUE(after.count("TIT2"));
    EXPECT_EQ(after["TIT2"], "text=" + typed);
    EXPECT_EQ(after["TPE1"], "text=" + kLongArtist);
    after.erase("TIT2");
    TTags others = before;
    others.erase("TIT2");
    EXPECT_EQ(after, others);
}

// A WAV written to a pipe states 0xFFFFFFFF as its form's and its audio's
// size, since its writer could not go back to fill them in; the library
// imports and plays it, and the Song Tag dialog's title edit is written too:
// ffprobe reads the new title and the artist beside it, the audio decodes
// to the same samples, and the form now states the size it holds.
TEST_F(LibraryTagOracleTest, AWaveStreamedToAPipeTakesATitleEdit) {
    if (!Have("ffmpeg") || !Have("ffprobe") || !Have("md5sum")) GTEST_SKIP() << "needs ffmpeg, ffprobe and md5sum";
    const std::string path = folder_.File("streamed.wav");
    ASSERT_EQ(testsupport::CommandOutput("ffmpeg -v quiet -f lavfi -i sine=frequency=440:duration=0.5 -ac 2 -ar 44100"
                                         " -metadata title=Old -metadata artist=Ann -f wav pipe:1 > '" +
                                         path + "' && echo ok"),
              "ok\n");
    const std::string streamed = testsupport::ReadWholeFile(path);
    ASSERT_EQ(streamed.substr(4, 4), std::string(4, '\xFF')) << "ffmpeg no longer leaves the form's size open";
    const auto samples = [&] {
        return testsupport::CommandOutput("ffmpeg -v quiet -i '" + path + "' -f s16le - | md5sum");
    };
    const std::string before = samples();
    TSVT_ImportEntry entry{};
    std::snprintf(entry.path, sizeof entry.path, "%s", path.c_str());
    TSVT_Song imported{};
    ASSERT_TRUE(store_.ImportSong(nullptr, SVT_IMPORT_KINDS, &entry, false, &imported));
    Open(0);
    main_->OnCommand(cmd::kLibraryPage);
    Settle();

    EditInDialog(Page()->Nodes().FindSongByPath(path),
                 [&](QWidget* dialog) { Type(dialog, CEditSongTagDlg::kTitle, "New title"); });
    EXPECT_STREQ(Stored(imported.id).title, "New title");
    TTags after = Dump(path);
    EXPECT_EQ(after["TAG:title"], "New title");
    EXPECT_EQ(after["TAG:artist"], "Ann");
    EXPECT_EQ(samples(), before);
    const std::string written = testsupport::ReadWholeFile(path);
    ASSERT_GE(written.size(), 8u);
    const auto byte = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(written[i])}; };
    EXPECT_EQ(byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24, written.size() - 8);
}

// The program as its user runs it, over a library stored before it starts:
// song files made by the fixture script and read into the store by the
// sound engine, as an import does.
class LibraryTagProgramTest : public ProgramFixture {
protected:
    void SetUp() override {
        python_ = testsupport::MutagenPython();
        if (python_.empty() || !Have("lame") || !Have("sox")) GTEST_SKIP() << "needs python3-mutagen, lame and sox";
        fs::create_directories(library_);
    }

    // A fixture song (see tag_fixtures.py) in the songs' folder.
    std::string Make(const char* kind, const char* name) {
        const std::string path = songs_.File(name);
        EXPECT_EQ(testsupport::CommandOutput(python_ + " " TAG_FIXTURES_SCRIPT " make " + kind + " '" + path +
                                             "' && echo ok"),
                  "ok\n");
        return path;
    }
    void SeedLibrary(const std::vector<std::string>& paths) {
        ASSERT_EQ(SoundEngineStartup(nullptr), 1);
        {
            SVTENG_CSongvault store;
            SGSMarovelle description;
            CTonecoreSongProbe probe;
            ASSERT_TRUE(store.Initialize(&description, library_.c_str()));
            store.SetSongProbe(&probe);
            for (const std::string& path : paths) {
                TSVT_ImportEntry entry{};
                std::snprintf(entry.path, sizeof entry.path, "%s", path.c_str());
                TSVT_Song song{};
                ASSERT_TRUE(store.ImportSong(nullptr, SVT_IMPORT_KINDS, &entry, false, &song)) << path;
            }
            ASSERT_TRUE(store.Shutdown(library_.c_str()));
        }
        SoundEngineShutdown();
        CPreferences prefs;
        prefs.bWarnAboutIncompleteSongs = 0;
        std::snprintf(prefs.LibraryPath, sizeof prefs.LibraryPath, "%s", library_.c_str());
        StorePreferences(prefs);
    }
    // Each file's tags as the fixture script prints them.
    std::map<std::string, TTags> Dump(const std::vector<std::string>& paths) {
        std::string command = python_ + " " TAG_FIXTURES_SCRIPT " dump";
        for (const std::string& path : paths) command += " '" + path + "'";
        std::map<std::string, TTags> dumps;
        std::stringstream lines(testsupport::CommandOutput(command));
        std::string line;
        TTags* tags = nullptr;
        while (std::getline(lines, line)) {
            if (line.rfind("== ", 0) == 0)
                tags = &dumps[line.substr(3)];
            else if (const std::size_t tab = line.find('\t'); tags != nullptr && tab != std::string::npos)
                (*tags)[line.substr(0, tab)] = line.substr(tab + 1);
        }
        return dumps;
    }

    // Runs the program on a null sound device; body runs once the window
    // shows, with the Library page in front and its folders open.
    void RunProgram(const std::function<void(CProgram&, CLibraryTab&)>& body) {
        TProgramOptions options = Options();
        options.whenShown = [&body](CProgram& program) {
            program.mainWindow.Window()->resize(1000, 700);
            program.mainWindow.OnCommand(cmd::kLibraryPage);
            CLibraryTab* page = program.mainWindow.TabPane()->GetLibraryTab();
            if (page == nullptr) {
                ADD_FAILURE() << "no Library page";
            } else {
                page->Tree()->expandAll();
                QApplication::processEvents();
                body(program, *page);
            }
            program.trackList.SetDirty(false);
            program.mainWindow.Window()->close();
        };
        RunOnStillNullDevice(options);
    }
    // Clicks the label of the node's row, as a user picks it.
    static void ClickRow(CLibraryTab& page, CLibNode* node) {
        ASSERT_NE(node, nullptr);
        const TLibRow row{node, false};
        QTreeWidgetItem* item = CLibraryTab::ItemOfRow(row);
        ASSERT_NE(item, nullptr);
        page.Tree()->scrollToItem(item);
        QApplication::processEvents();
        const QRect rect = page.Tree()->visualItemRect(item);
        const QPoint at(LibRowEdges(page, row).textLeft + 4 - page.Tree()->horizontalScrollBar()->value(),
                        rect.center().y());
        QWidget* viewport = page.Tree()->viewport();
        for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                            std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons()}}) {
            QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
        QApplication::processEvents();
        ASSERT_EQ(page.ClickedRow().node, node);
    }
    // The Library menu's Edit Tag on the picked row; the dialog is driven by
    // use and closed by the button whose id it returns.
    void EditTag(CProgram& program, const std::function<int(QWidget*)>& use) {
        testsupport::WhenModalShown([use](QWidget* dialog) { testsupport::ClickControl(dialog, use(dialog)); });
        ASSERT_TRUE(ChooseMenuItem(program, cmd::kLibEditTag));
        QApplication::processEvents();
    }

    // The Edit menu's Undo.
    void Undo(CProgram& program) {
        ASSERT_TRUE(ChooseMenuItem(program, cmd::kUndo));
        QApplication::processEvents();
    }

    std::string python_;
    testsupport::TempDir songs_;
    std::string library_ = home_.Path() + "/library";
};

// A comment typed into the Song Tag dialog of a song mutagen tagged as
// ID3 v2.4 (with frames of every kind and a second, described comment):
// the plain comment takes the whole text, every other frame and the
// version stay, and Undo gives the comment back.
TEST_F(LibraryTagProgramTest, ACommentEditOfAV24FileChangesThatCommentAlone) {
    const std::string path = Make("mutagen-v24", "v24.mp3");
    SeedLibrary({path});
    const TTags before = Dump({path})[path];
    ASSERT_EQ(before.at("version"), "2.4");
    const std::string comment = "a note longer than the sixty-three bytes the library keeps of a comment, whole";
    bool ran = false;
    RunProgram([&](CProgram& program, CLibraryTab& page) {
        ClickRow(page, page.Nodes().FindSongByPath(path));
        EditTag(program, [&](QWidget* dialog) {
            testsupport::FindControl<QLineEdit>(dialog, CEditSongTagDlg::kComment)
                ->setText(QString::fromStdString(comment));
            return 1;
        });
        TTags after = Dump({path})[path];
        EXPECT_EQ(after["COMM::eng"], "lang=eng;desc=;text=" + comment);
        EXPECT_EQ(after["COMM:Desc2:eng"], before.at("COMM:Desc2:eng"));
        after.erase("COMM::eng");
        TTags others = before;
        others.erase("COMM::eng");
        EXPECT_EQ(after, others);

        Undo(program);
        EXPECT_EQ(Dump({path})[path], before);
        ran = true;
    });
    EXPECT_TRUE(ran);
}

// Edit Album on an album of two songs whose genres differ (one the list
// has no line for) and that share a year: OK with nothing changed writes no
// file, and neither does its Undo; each song keeps its year and genre.
TEST_F(LibraryTagProgramTest, EditAlbumOkWithNothingChangedThenUndoLeavesEverySong) {
    const std::vector<std::string> paths = {Make("mutagen-v24", "rock.mp3"), Make("mutagen-v23", "terror.mp3")};
    SeedLibrary(paths);
    const std::map<std::string, TTags> before = Dump(paths);
    bool ran = false;
    RunProgram([&](CProgram& program, CLibraryTab& page) {
        CLibNode* song = page.Nodes().FindSongByPath(paths[0]);
        ASSERT_NE(song, nullptr);
        CLibNode* album = CLibraryNodes::AlbumOfSong(song);
        ASSERT_NE(album, nullptr);
        ASSERT_EQ(album, CLibraryNodes::AlbumOfSong(page.Nodes().FindSongByPath(paths[1])));
        ClickRow(page, album);
        std::string shownGenre;
        EditTag(program, [&](QWidget* dialog) {
            shownGenre =
                testsupport::FindControl<QComboBox>(dialog, CEditAlbumDlg::kGenre)->currentText().toStdString();
            testsupport::SaveWidgetPng(dialog, "edit_album_unchanged");
            return 1;
        });
        // The album takes no genre from songs that differ.
        EXPECT_EQ(shownGenre, "");
        EXPECT_EQ(Dump(paths), before);
        TSVT_Song stored{};
        ASSERT_TRUE(program.libraryPartners.store->GetSong(song->databaseId, &stored));
        EXPECT_EQ(stored.genre, 17);
        EXPECT_EQ(stored.year, 2002);

        Undo(program);
        EXPECT_EQ(Dump(paths), before);
        ran = true;
    });
    EXPECT_TRUE(ran);
}

// A song whose title, artist, album and comment each pass the library's
// 63-byte copies: the user types " (Live)" at the end of each field of the
// Song Tag dialog. The dialog shows the file's texts whole, so each frame
// becomes its whole old text and the typed end (nothing cut away), every
// other frame stays as it was, and Undo gives the file back.
TEST_F(LibraryTagProgramTest, TypingAtTheEndOfLongFieldsKeepsTheirWholeTexts) {
    const std::string path = Make("long-fields", "long.mp3");
    SeedLibrary({path});
    const TTags before = Dump({path})[path];
    const std::map<std::string, int> fields = {{"TIT2", CEditSongTagDlg::kTitle},
                                               {"TPE1", CEditSongTagDlg::kArtist},
                                               {"TALB", CEditSongTagDlg::kAlbum},
                                               {"COMM::eng", CEditSongTagDlg::kComment}};
    for (const auto& [frame, control] : fields) {
        const std::string& value = before.at(frame);
        ASSERT_GT(value.size() - value.find("text=") - 5, 63u) << frame;
    }
    bool ran = false;
    RunProgram([&](CProgram& program, CLibraryTab& page) {
        ClickRow(page, page.Nodes().FindSongByPath(path));
        EditTag(program, [&](QWidget* dialog) {
            for (const auto& [frame, control] : fields) {
                auto* edit = testsupport::FindControl<QLineEdit>(dialog, control);
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_End);
                testsupport::TypeText(dialog, QStringLiteral(" (Live)"));
            }
            testsupport::SaveWidgetPng(dialog, "edit_song_long_fields");
            return 1;
        });
        TTags after = Dump({path})[path];
        TTags expected = before;
        for (const auto& [frame, control] : fields) expected[frame] = before.at(frame) + " (Live)";
        EXPECT_EQ(after, expected);

        Undo(program);
        EXPECT_EQ(Dump({path})[path], before);
        ran = true;
    });
    EXPECT_TRUE(ran);
}

// Two songs share an artist and an album name of 84 characters each, past
// the library's 63-byte copies. The user types " (Live)" at the end of the
// album's name in Edit Album, then of the artist's in Edit Artist: the
// dialogs show the names the files hold, so each song's frame becomes its
// whole old text and the typed end, every other frame stays, and each Undo
// gives the files back.
TEST_F(LibraryTagProgramTest, TypingAtTheEndOfALongAlbumOrArtistNameKeepsItWhole) {
    const std::vector<std::string> paths = {Make("long-names-a", "long-a.mp3"), Make("long-names-b", "long-b.mp3")};
    SeedLibrary(paths);
    const std::map<std::string, TTags> before = Dump(paths);
    const struct {
        const char* name;
        std::uint32_t kind;
        int control;
        const char* frame;
    } cases[] = {
        {"edit_album_long_name", kLibNodeAlbum, CEditAlbumDlg::kAlbum, "TALB"},
        {"edit_artist_long_name", kLibNodeArtist, CEditArtistDlg::kName, "TPE1"},
    };
    bool ran = false;
    RunProgram([&](CProgram& program, CLibraryTab& page) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            CLibNode* song = page.Nodes().FindSongByPath(paths[0]);
            ASSERT_NE(song, nullptr);
            CLibNode* folder =
                c.kind == kLibNodeAlbum ? CLibraryNodes::AlbumOfSong(song) : CLibraryNodes::ArtistOfSong(song);
            ClickRow(page, folder);
            const std::string whole = before.at(paths[0]).at(c.frame).substr(std::string("text=").size());
            ASSERT_GT(whole.size(), 84u);
            std::string shown;
            EditTag(program, [&](QWidget* dialog) {
                auto* edit = testsupport::FindControl<QLineEdit>(dialog, c.control);
                shown = edit->text().toStdString();
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_End);
                testsupport::TypeText(dialog, QStringLiteral(" (Live)"));
                testsupport::SaveWidgetPng(dialog, c.name);
                return 1;
            });
            EXPECT_EQ(shown, whole);
            std::map<std::string, TTags> expected = before;
            for (const std::string& path : paths) expected[path][c.frame] = "text=" + whole + " (Live)";
            EXPECT_EQ(Dump(paths), expected);

            Undo(program);
            EXPECT_EQ(Dump(paths), before);
        }
        ran = true;
    });
    EXPECT_TRUE(ran);
}

// Edit Genre on the genre of two Polka songs, with a name the list does not
// have typed in: the songs' files take it as their genre text (nothing else
// changes), the store holds no genre number for them, and Undo gives the
// files and the store their Polka back.
TEST_F(LibraryTagProgramTest, EditGenreWithANameOfTheUsersOwnWritesItAsText) {
    const std::vector<std::string> paths = {Make("polka-a", "polka-a.mp3"), Make("polka-b", "polka-b.mp3")};
    SeedLibrary(paths);
    const std::map<std::string, TTags> before = Dump(paths);
    constexpr int kPolka = 75;
    bool ran = false;
    RunProgram([&](CProgram& program, CLibraryTab& page) {
        SVTENG_CSongvault* store = program.libraryPartners.store;
        ASSERT_NE(store, nullptr);
        const auto genreOf = [&](const std::string& path) {
            TSVT_Song song{};
            EXPECT_TRUE(store->GetSong(page.Nodes().FindSongByPath(path)->databaseId, &song));
            return static_cast<int>(song.genre);
        };
        ClickRow(page, page.Nodes().FindOrAddGenre(store, kPolka, false));
        EditTag(program, [&](QWidget* dialog) {
            testsupport::FindControl<QComboBox>(dialog, CEditGenreDlg::kGenre)->setEditText(QStringLiteral("Chillwave"));
            return 1;
        });
        std::map<std::string, TTags> expected = before;
        for (const std::string& path : paths) {
            expected[path]["TCON"] = "text=Chillwave";
            expected[path]["raw:TCON"] = "Chillwave";
            EXPECT_EQ(genreOf(path), 255) << path;
        }
        EXPECT_EQ(Dump(paths), expected);

        Undo(program);
        EXPECT_EQ(Dump(paths), before);
        for (const std::string& path : paths) EXPECT_EQ(genreOf(path), kPolka) << path;
        ran = true;
    });
    EXPECT_TRUE(ran);
}

// Titles of 250 and 300 bytes and of 120 Chinese letters (360 bytes), each
// in MP3 with ID3 v2.3 and v2.4, in WAV (an INFO list and an "id3 " chunk
// alike) and in WMA, every file with a comment of 400 bytes: all past the
// 255 bytes the song information holds; and a title of 1,100 bytes with a
// comment of 1,500 in five scripts, past the 1023 bytes of the sound
// engine's tag record. The user types " (Live)" at the end of the title in
// the Song Tag dialog, then Undo, then at the end of the comment, then
// Undo: the dialog shows each text whole, every place the file held the
// text holds it with the typed end (nothing cut away), nothing else
// changes (the long comment stays as it was through the title's edit),
// and each Undo gives the file back.
TEST_F(LibraryTagProgramTest, TypingAtTheEndOfTextsPastTheSongInformationKeepsThemWhole) {
    if (!Have("ffmpeg")) GTEST_SKIP() << "needs ffmpeg for the WMA songs";
    std::vector<std::string> paths;
    for (const char* form : {"v23", "v24", "wav", "wma"}) {
        const std::string_view name = form;
        const std::string extension = name == "wav" ? ".wav" : name == "wma" ? ".wma" : ".mp3";
        for (const char* title : {"t250", "t300", "zh360", "t1100"}) {
            const std::string kind = std::string("long-") + form + "-" + title;
            paths.push_back(Make(kind.c_str(), (kind + extension).c_str()));
        }
    }
    SeedLibrary(paths);
    const std::map<std::string, TTags> before = Dump(paths);
    // A dump's text of a frame ("...text=T"), an INFO item ("text=T") or a
    // WMA attribute ("ASFUnicodeAttribute:T:None:None"): the text the
    // dialog must show.
    const auto textOf = [](const TTags& tags, const char* key) {
        constexpr std::string_view kText = "text=";
        constexpr std::string_view kAsf = "ASFUnicodeAttribute:";
        constexpr std::string_view kAsfEnd = ":None:None";
        const std::string& value = tags.at(key);
        if (value.starts_with(kAsf) && value.ends_with(kAsfEnd))
            return value.substr(kAsf.size(), value.size() - kAsf.size() - kAsfEnd.size());
        const std::size_t text = value.find(kText);
        return text != std::string::npos ? value.substr(text + kText.size()) : value;
    };
    const struct {
        const char* field;
        int control;
        const char* mp3Key;
        const char* wavKey;
        const char* wmaKey;
    } fields[] = {{"title", CEditSongTagDlg::kTitle, "TIT2", "info:INAM", "asf:Title"},
                  {"comment", CEditSongTagDlg::kComment, "COMM::eng", "info:ICMT", "asf:Description"}};
    bool ran = false;
    RunProgram([&](CProgram& program, CLibraryTab& page) {
        for (const std::string& path : paths) {
            const TTags& held = before.at(path);
            for (const auto& f : fields) {
                SCOPED_TRACE(path + " " + f.field);
                const char* key = path.ends_with(".wav") ? f.wavKey : path.ends_with(".wma") ? f.wmaKey : f.mp3Key;
                const std::string whole = textOf(held, key);
                ASSERT_GE(whole.size(), 250u);
                ClickRow(page, page.Nodes().FindSongByPath(path));
                std::string shown;
                EditTag(program, [&](QWidget* dialog) {
                    auto* edit = testsupport::FindControl<QLineEdit>(dialog, f.control);
                    shown = edit->text().toStdString();
                    edit->setFocus();
                    QTest::keyClick(edit, Qt::Key_End);
                    testsupport::TypeText(dialog, QStringLiteral(" (Live)"));
                    return 1;
                });
                EXPECT_EQ(shown, whole);
                // Every frame, item or attribute that held the text holds
                // it whole with the typed end; the others stay.
                TTags expected = held;
                int places = 0;
                for (auto& [name, value] : expected) {
                    const std::size_t at = value.find(whole);
                    if (at == std::string::npos) continue;
                    value.insert(at + whole.size(), " (Live)");
                    ++places;
                }
                EXPECT_EQ(places, path.ends_with(".wav") ? 2 : 1);
                EXPECT_EQ(Dump({path})[path], expected);

                Undo(program);
                EXPECT_EQ(Dump({path})[path], held);
            }
        }
        ran = true;
    });
    EXPECT_TRUE(ran);
}

// Edit Album on an album of three songs whose genres differ (Rock, Jazz and
// one of the user's own), with "jazz" in lower case and then with
// "Chillwave", a name the list does not have, each followed by Undo:
// "jazz" gives every song the list's Jazz (the song that is Jazz already
// keeps its frame), "Chillwave" goes into every file as its genre text (the
// store holds no number for it), and no song is left without its genre;
// each Undo gives the files and the store back what they held.
TEST_F(LibraryTagProgramTest, EditAlbumKeepsAGenreNamedInAnyCaseOrOfTheUsersOwn) {
    const std::vector<std::string> paths = {Make("album-rock-2001", "rock.mp3"), Make("album-jazz-1999", "jazz.mp3"),
                                            Make("album-own-2000", "own.mp3")};
    SeedLibrary(paths);
    const std::map<std::string, TTags> before = Dump(paths);
    for (const std::string& path : paths) ASSERT_TRUE(before.at(path).count("TCON")) << path;
    const struct {
        const char* typed;
        const char* written;
        int stored;
    } cases[] = {{"jazz", "Jazz", 8}, {"Chillwave", "Chillwave", 255}};
    bool ran = false;
    RunProgram([&](CProgram& program, CLibraryTab& page) {
        SVTENG_CSongvault* store = program.libraryPartners.store;
        ASSERT_NE(store, nullptr);
        const auto storedGenres = [&] {
            std::vector<int> genres;
            for (const std::string& path : paths) {
                TSVT_Song song{};
                EXPECT_TRUE(store->GetSong(page.Nodes().FindSongByPath(path)->databaseId, &song));
                genres.push_back(song.genre);
            }
            return genres;
        };
        const std::vector<int> genresBefore = storedGenres();
        EXPECT_EQ(genresBefore, (std::vector<int>{17, 8, 255}));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            CLibNode* album = CLibraryNodes::AlbumOfSong(page.Nodes().FindSongByPath(paths[0]));
            ASSERT_NE(album, nullptr);
            ClickRow(page, album);
            EditTag(program, [&](QWidget* dialog) {
                testsupport::FindControl<QComboBox>(dialog, CEditAlbumDlg::kGenre)
                    ->setEditText(QString::fromUtf8(c.typed));
                return 1;
            });
            std::map<std::string, TTags> expected = before;
            for (std::size_t i = 0; i < paths.size(); ++i) {
                if (genresBefore[i] == c.stored && c.stored != 255) continue;
                expected[paths[i]]["TCON"] = std::string("text=") + c.written;
                expected[paths[i]]["raw:TCON"] = c.written;
            }
            EXPECT_EQ(Dump(paths), expected);
            EXPECT_EQ(storedGenres(), std::vector<int>(paths.size(), c.stored));
            TSVT_Album record{};
            ASSERT_TRUE(store->GetAlbum(album->databaseId, &record));
            EXPECT_EQ(record.genre, c.stored);

            Undo(program);
            EXPECT_EQ(Dump(paths), before);
            EXPECT_EQ(storedGenres(), genresBefore);
        }
        ran = true;
    });
    EXPECT_TRUE(ran);
}

// Edit Artist on the artist of a WMA song whose artist attribute holds a
// second value (a second singer): the first value takes the new name, the
// second and every other attribute stay, and Undo gives the file back.
TEST_F(LibraryTagProgramTest, EditArtistKeepsAWmasSecondArtist) {
    if (!Have("ffmpeg")) GTEST_SKIP() << "needs ffmpeg for the WMA song";
    const std::string path = Make("wma-two-artists", "duet.wma");
    SeedLibrary({path});
    const TTags before = Dump({path})[path];
    ASSERT_EQ(before.at("asf:Author"),
              "ASFUnicodeAttribute:First Singer \xE2\x99\xAA:None:None|ASFUnicodeAttribute:Second Singer:0:0");
    bool ran = false;
    RunProgram([&](CProgram& program, CLibraryTab& page) {
        CLibNode* artist = CLibraryNodes::ArtistOfSong(page.Nodes().FindSongByPath(path));
        ASSERT_NE(artist, nullptr);
        EXPECT_EQ(artist->name, "First Singer \xE2\x99\xAA");
        ClickRow(page, artist);
        EditTag(program, [&](QWidget* dialog) {
            testsupport::FindControl<QLineEdit>(dialog, CEditArtistDlg::kName)
                ->setText(QStringLiteral("Lead Singer"));
            return 1;
        });
        TTags expected = before;
        expected["asf:Author"] =
            "ASFUnicodeAttribute:Lead Singer:None:None|ASFUnicodeAttribute:Second Singer:0:0";
        EXPECT_EQ(Dump({path})[path], expected);

        Undo(program);
        EXPECT_EQ(Dump({path})[path], before);
        ran = true;
    });
    EXPECT_TRUE(ran);
}

}  // namespace
