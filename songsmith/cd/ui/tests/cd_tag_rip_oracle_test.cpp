// A title typed in the Edit CD Track dialog of the real window reaches the
// files the CD page then rips, whole: a three-track image in the image
// drive, no title lookup, titles of 300 bytes (past the 255 bytes a row's
// song information holds) and of 1,100 bytes (past the 1023 bytes of the
// record the converters write their tags from) typed for the tracks, and
// the ripped files' titles as mutagen reads them (tag_fixtures.py dump) or,
// for a WAV file's INFO list, ffprobe.
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "platter/testsupport/disc_image_maker.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/app/ui/tests/program_fixture.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/cd/cd_rows.h"
#include "songsmith/cd/rip_settings.h"
#include "songsmith/cd/ui/cd_tab.h"
#include "songsmith/cd/ui/edit_cd_tag_dlg.h"
#include "testsupport/command_output.h"
#include "testsupport/gui_input.h"
#include "testsupport/hang_limit.h"

namespace {

std::string Repeat(const std::string& piece, std::size_t bytes) {
    std::string text;
    while (text.size() + piece.size() <= bytes) text += piece;
    return text + std::string(bytes - text.size(), '.');
}

class CdTagRipOracleTest : public ProgramFixture {
protected:
    CdTagRipOracleTest() {
        std::filesystem::create_directories(home_.Path() + "/tray");
        platter_test::WriteDiscImage(home_.Path() + "/tray", "disc", platter_test::AudioDiscLayout());
        CPreferences prefs;
        prefs.CDDBAutoRetr = 0;
        std::snprintf(prefs.RipPath, sizeof prefs.RipPath, "%s", (home_.Path() + "/rips/").c_str());
        prefs.RipSignal = 0;
        prefs.bWarnAboutIncompleteSongs = 0;
        StorePreferences(prefs);
    }
    // The file's tag, one "key<sep>value" a line, as command prints it.
    static std::map<std::string, std::string> Tags(const std::string& command, char separator) {
        std::map<std::string, std::string> tags;
        std::stringstream lines(testsupport::CommandOutput(command));
        for (std::string line; std::getline(lines, line);) {
            if (const std::size_t split = line.find(separator); split != std::string::npos)
                tags[line.substr(0, split)] = line.substr(split + 1);
        }
        return tags;
    }
};

// Each track gets a title of its own in Edit CD Track (Next and Previous
// move between them); the disc is then ripped as WAV, MP3 and WMA.
TEST_F(CdTagRipOracleTest, TitlesTypedForTheTracksReachTheRippedFilesWhole) {
    const std::string python = testsupport::MutagenPython();
    if (python.empty()) GTEST_SKIP() << "needs python3-mutagen";
    const std::string titles[] = {Repeat("\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F ", 300),
                                  Repeat("\xE6\xAD\x8C\xE6\x9B\xB2 two ", 300),
                                  Repeat("Chanson \xC3\xA9t\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC \xCE\xA6\xCF\x89\xCF\x82 ", 1100)};
    if (testsupport::CommandOutput("command -v ffprobe").empty()) GTEST_SKIP() << "needs ffprobe";
    const std::string dump = python + " " TAG_FIXTURES_SCRIPT " dump '";
    const std::string ffprobe = "ffprobe -v quiet -show_entries format_tags=title -of default=noprint_wrappers=1 '";
    const struct {
        int format;
        const std::string& command;
        char separator;
        const char* key;
        std::string prefix;
        std::string suffix;
    } formats[] = {
        {kRipFormatWav, ffprobe, '=', "TAG:title", "", ""},
        {kRipFormatMp3, dump, '\t', "TIT2", "text=", ""},
        {kRipFormatWma, dump, '\t', "asf:Title", "ASFUnicodeAttribute:", ":None:None"},
    };
    bool ran = false;
    TProgramOptions options = Options();
    options.whenShown = [&](CProgram& program) {
        const auto body = [&] {
            program.mainWindow.OnCommand(cmd::kFirstCdDrive);
            CCDTab* page = program.mainWindow.TabPane()->CdPages().at(0);
            page->DiscTimerTick();
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->Disc().RowCount() == 3; }, testsupport::kHangLimitMs));
            // The ripped songs stay out of the session.
            ASSERT_TRUE(testsupport::ClickControl(page->Window(), kCdAddToSessionId));
            page->Disc().SetCurrentRow(0);
            testsupport::WhenModalShown([&](QWidget* dialog) {
                for (const std::string& title : titles) {
                    testsupport::FindControl<QLineEdit>(dialog, CEditCDTagDlg::kTitle)
                        ->setText(QString::fromStdString(title));
                    testsupport::ClickControl(dialog, CEditCDTagDlg::kNext);
                }
                testsupport::ClickControl(dialog, 1);
            });
            ASSERT_TRUE(ChooseMenuItem(program, cmd::kCdEditTag));
            bool first = true;
            for (const auto& f : formats) {
                SCOPED_TRACE(f.key);
                program.prefs.RipFormat = f.format;
                if (!first) program.mainWindow.OnCommand(cmd::kCdClearAll);
                first = false;
                ASSERT_TRUE(testsupport::ClickControl(page->Window(), kCdRipId));
                ASSERT_TRUE(QTest::qWaitFor([&] { return !page->IsRipping(); }, testsupport::kHangLimitMs));
                for (int row = 0; row < 3; ++row) {
                    ASSERT_EQ(page->Disc().Row(row)->Status(), kCdRowRipped) << row;
                    const std::string path = page->GetTrackMusicInfo(row)->path;
                    ASSERT_TRUE(std::filesystem::exists(path)) << path;
                    const std::map<std::string, std::string> tags = Tags(f.command + path + "'", f.separator);
                    ASSERT_TRUE(tags.count(f.key)) << path;
                    EXPECT_EQ(tags.at(f.key), f.prefix + titles[row] + f.suffix) << path;
                }
            }
            ran = true;
        };
        body();
        program.mainWindow.Window()->close();
    };
    {
        CProgram program(options);
        program.SetSessionLoader([](const std::vector<std::string>&) {});
        EXPECT_EQ(program.Run({}), CProgram::kResultRan);
    }
    EXPECT_TRUE(ran);
}

}  // namespace
