// The song page: placeholders filled from a template, song texts escaped
// with their addresses made links, the page files and their support files,
// and the shipped template.
#include "songsmith/session/song_link_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/user_folders.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/song_entry.h"
#include "songsmith/session/tests/song_files.h"
#include "testsupport/temp_dir.h"
#include "tonecore/engine/engine_startup.h"
#include "utilities/keyed_text.h"
#include "utilities/launch_browser.h"

namespace {

namespace fs = std::filesystem;

// Texts in placeholder order: title, length, album, artist, year, genre, format, comment. The
// markup in the title and the '&' in the album test escaping. The bare address in the comment
// tests link making.
const TSongLinkTexts kTexts = {"Night <script>x</script>", "03:25",           "Best & Worst",
                               "The Band",                "1999",            "Slow Rock",
                               "MPEG Layer 3",            "see www.band.com"};

// FillSongLinkTemplate is pure text in, text out, so these cases need no files or preferences.
TEST(SongLinkTemplateTest, FillsPlaceholdersAndCopiesTheRestAsItIs) {
    // A placeholder is "#Songsmith#" followed by a field name matched case-sensitively at the
    // front of the following text. An unknown name loses only the prefix. The template's own
    // bytes, markup and invalid UTF-8 included, are never escaped.
    const struct {
        const char* what;
        std::string pageTemplate;
        std::string page;
    } cases[] = {
        {"no placeholders", "<p class=\"x\">caf\xC3\xA9 & co\r\n\xFF</p>", "<p class=\"x\">caf\xC3\xA9 & co\r\n\xFF</p>"},
        {"one field", "<h2>#Songsmith#artist</h2>", "<h2>The Band</h2>"},
        {"all eight",
         "#Songsmith#title|#Songsmith#length|#Songsmith#album|#Songsmith#artist|#Songsmith#year|"
         "#Songsmith#genre|#Songsmith#format|#Songsmith#comment",
         "Night &lt;script&gt;x&lt;/script&gt;|03:25|Best &amp; Worst|The Band|1999|Slow Rock|MPEG Layer 3|"
         "see <a href=\"http://www.band.com\">www.band.com</a>"},
        {"text after a field name stays", "#Songsmith#years", "1999s"},
        {"an unknown name drops the prefix only", "[#Songsmith#tempo]", "[tempo]"},
        {"the prefix is matched with case", "#songsmith#title", "#songsmith#title"},
        {"a prefix cut by the end", "end #Songsmi", "end #Songsmi"},
        {"a whole prefix at the end", "end #Songsmith#", "end "},
        {"the template's own link is left alone",
         "<a href=\"http://x.com/a\">x.com</a> #Songsmith#format", "<a href=\"http://x.com/a\">x.com</a> MPEG Layer 3"},
        {"the same field twice", "#Songsmith#year-#Songsmith#year", "1999-1999"},
    };
    // The case name is streamed into the failure message, since no SCOPED_TRACE is used here.
    for (const auto& c : cases) EXPECT_EQ(FillSongLinkTemplate(c.pageTemplate, kTexts), c.page) << c.what;
}

class SongLinkPageTest : public testing::Test {
protected:
    void SetUp() override {
        // Loads the program's strings, which the no-genre expectation below relies on through
        // KeyedText.
        SetStringFile(FindResourceFile("progstrings.txt").c_str());
        // The temporary folder is only named here, not created; the first Create is expected to
        // make it, and a later test puts a file in its place.
        std::snprintf(prefs_.Marovelle_Temp_Dir, sizeof prefs_.Marovelle_Temp_Dir, "%s/temp", dir_.Path().c_str());
        fs::create_directories(TemplateFolder());
        // Page numbering is reset through a free function, not through the page object, so each
        // test's first page is expected to be marovelle_link1.htm.
        RestartSongLinkPageNumbers();
        page_.SetTemplateFolder(TemplateFolder());
    }
    // The hooks capture a test-local vector by reference, so the hook must be cleared before that
    // vector goes out of scope.
    void TearDown() override { SetLaunchBrowserHook({}); }

    std::string TemplateFolder() const { return dir_.File("program"); }
    std::string TempFile(const std::string& name) const { return std::string(prefs_.Marovelle_Temp_Dir) + "/" + name; }
    // 3723004 ms is 1 h 2 min 3 s 4 ms, expected as "01:02:03" with the milliseconds dropped. Year
    // 5 is expected as " 5". genreIndex 255 is expected to give the no-genre text.
    static CSongEntry Entry() {
        CSongEntry entry;
        std::strcpy(entry.musicInfo.title, "Song");
        std::strcpy(entry.formatText, "PCM");
        entry.lengthMs = 3723004;
        entry.musicInfo.year = 5;
        entry.musicInfo.genreIndex = 255;
        return entry;
    }

    testsupport::TempDir dir_;
    CPreferences prefs_;
    CSongLinkPage page_{prefs_};
};

TEST_F(SongLinkPageTest, WritesNumberedPagesWithTheirSupportFiles) {
    testsupport::WriteWholeFile(TemplateFolder() + "/link.htm",
                                "#Songsmith#title #Songsmith#length [#Songsmith#year] #Songsmith#genre");
    const std::string support = TemplateFolder() + "/linkfiles";
    // Only top-level, non-hidden files of linkfiles are expected to be copied; .hidden and the
    // images subfolder must stay behind.
    fs::create_directories(support + "/images");
    testsupport::WriteWholeFile(support + "/style.css", "body {}");
    testsupport::WriteWholeFile(support + "/.hidden", "x");
    testsupport::WriteWholeFile(support + "/images/logo.png", "png");

    ASSERT_TRUE(page_.Create(Entry()));
    EXPECT_EQ(page_.PagePath(), TempFile("marovelle_link1.htm"));
    EXPECT_EQ(testsupport::ReadWholeFile(page_.PagePath()), "Song 01:02:03 [ 5] " + KeyedText("NoGenre"));
    EXPECT_EQ(testsupport::ReadWholeFile(TempFile("linkfiles/style.css")), "body {}");
    EXPECT_FALSE(fs::exists(TempFile("linkfiles/.hidden")));
    EXPECT_FALSE(fs::exists(TempFile("linkfiles/images")));

    ASSERT_TRUE(page_.Create(Entry()));
    EXPECT_EQ(page_.PagePath(), TempFile("marovelle_link2.htm"));
    // Making a second page keeps the first one's file.
    EXPECT_TRUE(fs::exists(TempFile("marovelle_link1.htm")));

    std::vector<std::string> opened;
    // Records the address instead of launching a browser; returning true reports success to Open.
    SetLaunchBrowserHook([&opened](const char* url) {
        opened.emplace_back(url);
        return true;
    });
    // Open is expected to show the most recently created page, here the second.
    page_.Open();
    EXPECT_EQ(opened, std::vector<std::string>{TempFile("marovelle_link2.htm")});
}

TEST_F(SongLinkPageTest, MissingOrEmptyTemplateOrUnwritablePageGivesFalse) {
    std::vector<std::string> opened;
    SetLaunchBrowserHook([&opened](const char* url) {
        opened.emplace_back(url);
        return true;
    });
    EXPECT_FALSE(page_.Create(Entry())) << "no template";
    testsupport::WriteWholeFile(TemplateFolder() + "/link.htm", "");
    EXPECT_FALSE(page_.Create(Entry())) << "empty template";
    // No page was made, so Open must not launch anything.
    page_.Open();
    EXPECT_TRUE(opened.empty()) << "no page, nothing opened";

    testsupport::WriteWholeFile(TemplateFolder() + "/link.htm", "page");
    // The temporary folder is a file: no page can be made in it.
    testsupport::WriteWholeFile(prefs_.Marovelle_Temp_Dir, "in the way");
    EXPECT_FALSE(page_.Create(Entry()));
    EXPECT_FALSE(page_.CreateFromFile(dir_.File("no such song.mp3").c_str()));
}

// The template shipped with the program, filled for a song tagged by lame.
TEST_F(SongLinkPageTest, ShippedTemplateShowsEveryFieldOfATaggedSong) {
    if (!songfiles::HaveTools({"sox", "lame"})) GTEST_SKIP() << "sox and lame are needed";
    ASSERT_FALSE(FindResourceFile("link.htm").empty());
    // With no template folder set, the page is expected to use the shipped template, which the
    // line above confirms FindResourceFile can locate.
    page_.SetTemplateFolder({});
    const std::string wav = dir_.File("tone.wav");
    const std::string mp3 = dir_.File("tone.mp3");
    ASSERT_TRUE(songfiles::Run("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 2 sine 440"));
    ASSERT_TRUE(songfiles::Run("lame --quiet -b 128 --tt 'Blue <Moon>' --ta 'Ann & Bo' --tl 'Nights' --ty 1987 "
                               "--tg 'Slow Rock' --tc 'www.annbo.org' '" + wav + "' '" + mp3 + "'"));
    // The engine runs only around the MP3 read. The result is asserted after shutdown, so a failed
    // assert cannot return early and skip the shutdown.
    ASSERT_EQ(SoundEngineStartup(nullptr), 1);
    const bool made = page_.CreateFromFile(mp3.c_str());
    SoundEngineShutdown();
    ASSERT_TRUE(made);

    const std::string html = testsupport::ReadWholeFile(page_.PagePath());
    // No placeholder of the shipped template may be left unfilled.
    EXPECT_EQ(html.find("#Songsmith#"), std::string::npos);
    // "00:02" is the length of sox's two-second tone; the title and artist must appear escaped and
    // the comment's address as a link.
    for (const char* text : {"Blue &lt;Moon&gt;", "Ann &amp; Bo", "Nights", "1987", "Slow Rock", "00:02",
                             "MPEG", "<a href=\"http://www.annbo.org\">www.annbo.org</a>"}) {
        EXPECT_NE(html.find(text), std::string::npos) << text << " in\n" << html;
    }
    // The shipped support files are expected to be copied beside the page.
    EXPECT_TRUE(fs::exists(TempFile("linkfiles/songsmith.css")));
}

}  // namespace
