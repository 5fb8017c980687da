// A disc swapped in the running program's image drive while the CD page's
// disc timer does not tick: Select a Disc is open, the lookup is under way,
// another page is in front, or a rip runs. The tray's image is replaced by the test
// alone (no tick is run for it); the page must read the new disc, drop what
// was found for the old one, and rip the new disc's audio under the new
// disc's names. What lands is checked with outside readers: ffmpeg for the
// audio against the generated disc's own samples, ffprobe and mutagen for
// the tags, and the song store for the library's records.
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/user_folders.h"
#include "platter/testsupport/disc_image_maker.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/app/ui/tests/program_fixture.h"
#include "songsmith/cd/cd_rows.h"
#include "songsmith/cd/rip_settings.h"
#include "songsmith/cd/tests/cached_titles.h"
#include "songsmith/cd/ui/cd_tab.h"
#include "songsmith/cd/ui/select_disc_dialog.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songvault/records.h"
#include "testsupport/command_output.h"
#include "testsupport/gui_input.h"
#include "testsupport/hang_limit.h"
#include "testsupport/scripted_server.h"
#include "testsupport/test_gate.h"
#include "testsupport/widget_png.h"
#include "titlefetch/site.h"
#include "titlefetch/titlefetch.h"

namespace {

using testsupport::ScriptedServer;
using testsupport::ServerScript;
using testsupport::ServerStep;

// The disc in the tray at the start: platter_test::AudioDiscLayout().
constexpr std::uint32_t kOldId = 0x08000c03;
// The disc swapped in: two tracks of 300 and 450 sectors. They start at 2
// and 6 seconds (lead-in counted) and the disc plays 10 seconds, so its ID
// is (2 + 6) << 24 | 10 << 8 | 2.
constexpr std::uint32_t kNewId = 0x08000a02;
const std::vector<std::int32_t> kNewSectors = {300, 450};

platter_test::TImageLayout NewDisc() {
    platter_test::TImageLayout layout;
    for (const std::int32_t sectors : kNewSectors) layout.tracks.push_back({sectors});
    return layout;
}

// The generated samples of a track (from 1) of sectors sectors, as the
// image maker defines them.
std::string TrackPcm(int track, std::int32_t sectors) {
    std::string pcm;
    for (std::int32_t sector = 0; sector < sectors; ++sector) pcm += platter_test::FixtureAudioSector(track, sector);
    return pcm;
}

std::string NewTrackPcm(int track) { return TrackPcm(track, kNewSectors[static_cast<std::size_t>(track - 1)]); }

std::string Http(const std::string& body) { return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body; }

// An xmcd record of a disc whose tracks start at offsets (frames, lead-in
// counted) and that plays seconds.
std::string Record(const std::string& genre, const std::string& id, const std::vector<int>& offsets, int seconds,
                   const std::string& artistAndAlbum, const std::vector<std::string>& titles) {
    std::string text = "210 " + genre + " " + id + " CD database entry follows\r\n# xmcd\r\n#\r\n"
                       "# Track frame offsets:\r\n";
    for (const int offset : offsets) text += "#\t" + std::to_string(offset) + "\r\n";
    text += "#\r\n# Disc length: " + std::to_string(seconds) + " seconds\r\n#\r\nDISCID=" + id +
            "\r\nDTITLE=" + artistAndAlbum + "\r\nDYEAR=2001\r\nDGENRE=Jazz\r\n";
    for (std::size_t i = 0; i < titles.size(); ++i) text += "TTITLE" + std::to_string(i) + "=" + titles[i] + "\r\n";
    return Http(text + "EXTD=\r\nPLAYORDER=\r\n.\r\n");
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What a rip of the new disc must have left: each file's path below the rip
// folder and the title its tags carry.
struct TRipped {
    std::string name;
    std::string title;
    std::string album;
    // The CD identifier of the rows a record named; none for a disc without
    // titles.
    std::string cdId;
};

class CdDiscSwapProgramTest : public ProgramFixture {
protected:
    CdDiscSwapProgramTest() {
        std::filesystem::create_directories(Tray());
        platter_test::WriteDiscImage(Tray(), "disc", platter_test::AudioDiscLayout());
        rips_ = home_.Path() + "/rips/";
    }
    // A test that failed while the gate was closed lets the server go.
    ~CdDiscSwapProgramTest() override { queryGate_.Open(); }
    // The preferences of an earlier run: this server, WAV rips into rips_.
    void StoreChoices(bool automaticLookup) {
        CPreferences prefs;
        prefs.CDDBAutoRetr = automaticLookup ? 1 : 0;
        prefs.DeleteSites();
        prefs.AddSite(MakeSite("127.0.0.1", "/~cddb/cddb.cgi", server_.Port()));
        std::snprintf(prefs.CDDBSite, sizeof prefs.CDDBSite, "127.0.0.1");
        std::snprintf(prefs.RipPath, sizeof prefs.RipPath, "%s", rips_.c_str());
        prefs.RipFormat = kRipFormatWav;
        prefs.RipSignal = 0;
        prefs.bWarnAboutIncompleteSongs = 0;
        StorePreferences(prefs);
    }
    std::string Tray() const { return home_.Path() + "/tray"; }
    // The tray's disc replaced, as a person swaps one: nothing else is done.
    void Swap() { platter_test::WriteDiscImage(Tray(), "disc", NewDisc()); }

    static CCDTab* ShowCdPage(CProgram& program) {
        program.mainWindow.OnCommand(cmd::kFirstCdDrive);
        return program.mainWindow.TabPane()->CdPages().at(0);
    }
    static QString Cell(CCDTab* page, int row, int column) {
        auto* list = testsupport::FindControl<QTableView>(page->Window(), kCdListId);
        return list->model()->index(row, column).data().toString();
    }
    static std::vector<QString> Titles(CCDTab* page) {
        std::vector<QString> titles;
        for (int row = 0; row < page->Disc().RowCount(); ++row) titles.push_back(Cell(page, row, kCdColumnTitle));
        return titles;
    }
    // The page, by its own timer, has read the old disc and ended any lookup.
    static bool WaitForOldDisc(CCDTab* page) {
        return WaitFor([page] {
            return page->Disc().DiscId() == kOldId && page->Disc().RowCount() == 3 && !page->Disc().LookupRunning();
        });
    }
    // The page shows the new disc with these titles, its lookup over.
    static bool WaitForNewDisc(CCDTab* page, const std::vector<QString>& titles) {
        return WaitFor([&] {
            return page->Disc().DiscId() == kNewId && !page->Disc().LookupRunning() && Titles(page) == titles;
        });
    }
    // Rip pressed as a user does: every row is ripped, and the library's
    // records of the files name the new disc.
    void RipEveryRowIntoTheLibrary(CProgram& program, CCDTab* page, const std::vector<TRipped>& ripped) {
        ASSERT_TRUE(testsupport::ClickControl(page->Window(), kCdRipId));
        ASSERT_TRUE(WaitFor([page] {
            if (page->IsRipping()) return false;
            for (int row = 0; row < page->Disc().RowCount(); ++row)
                if (page->Disc().Row(row)->Status() != kCdRowRipped) return false;
            return true;
        }));
        for (const TRipped& file : ripped) {
            SCOPED_TRACE(file.name);
            TSVT_Song song{};
            ASSERT_TRUE(WaitFor([&] { return program.library.FindSongByPath(&song, (rips_ + file.name).c_str(), 0); }));
            EXPECT_EQ(std::string(song.title), file.title);
            EXPECT_EQ(std::string(song.album), file.album);
            EXPECT_EQ(std::string(song.cdId, strnlen(song.cdId, sizeof song.cdId)), file.cdId);
            for (const char* field : {song.title, song.artist, song.album}) EXPECT_FALSE(Has(field, "Old")) << field;
        }
    }
    // The WAV files in the rip folder are the new disc's tracks under the new
    // disc's names: their audio as ffmpeg decodes it is the new disc's, and
    // their tags as ffprobe reads them hold the new titles, no old text and
    // no placeholder for a genre the disc does not have.
    void ExpectNewDiscFiles(const std::vector<TRipped>& ripped, bool genreKnown) {
        std::vector<std::string> found;
        std::error_code missing;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(rips_, missing))
            if (entry.is_regular_file() && entry.path().extension() == ".wav")
                found.push_back(entry.path().string().substr(rips_.size()));
        std::sort(found.begin(), found.end());
        std::vector<std::string> expected;
        for (const TRipped& file : ripped) expected.push_back(file.name);
        EXPECT_EQ(found, expected);
        if (testsupport::CommandOutput("command -v ffprobe ffmpeg").empty()) {
            ADD_FAILURE() << "ffmpeg and ffprobe check the ripped files";
            return;
        }
        for (std::size_t i = 0; i < ripped.size(); ++i) {
            const std::string path = rips_ + ripped[i].name;
            SCOPED_TRACE(path);
            const std::string pcm = testsupport::CommandOutput("ffmpeg -v error -i '" + path + "' -f s16le -");
            EXPECT_TRUE(pcm == NewTrackPcm(static_cast<int>(i) + 1)) << pcm.size() << " bytes";
            const std::string tags = testsupport::CommandOutput(
                "ffprobe -v error -show_entries format_tags -of default=noprint_wrappers=1 '" + path + "'");
            EXPECT_TRUE(Has(tags, "TAG:title=" + ripped[i].title)) << tags;
            EXPECT_FALSE(Has(tags, "Old")) << tags;
            EXPECT_FALSE(Has(tags, "Unknown>")) << tags;
            EXPECT_EQ(Has(tags, "TAG:genre="), genreKnown) << tags;
            // By its name, as MP3 and WMA files carry it.
            if (genreKnown) {
                EXPECT_TRUE(Has(tags, "TAG:genre=Jazz\n")) << tags;
            }
        }
    }
    // Runs the program with the CD page in front, hands it to use (whose
    // failed assertions end it early) and closes the window after it.
    void RunProgram(const std::function<void(CProgram&, CCDTab*)>& use) {
        TProgramOptions options = Options();
        options.whenShown = [&](CProgram& program) {
            use(program, ShowCdPage(program));
            program.mainWindow.Window()->close();
        };
        CProgram program(options);
        program.SetSessionLoader([](const std::vector<std::string>&) {});
        EXPECT_EQ(program.Run({}), CProgram::kResultRan);
    }
    bool Logged(const std::string& text) const {
        const std::vector<std::string> lines = LoggedTexts();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    static std::vector<std::string> CachedTitles(std::uint32_t discId) {
        TITLEFETCH_CTitlefetch titles;
        return cdtest::CachedTitles(titles, discId);
    }
    int Requests(const std::string& part) const {
        const std::vector<std::string> requests = server_.Requests();
        return static_cast<int>(
            std::count_if(requests.begin(), requests.end(), [&](const std::string& r) { return Has(r, part); }));
    }

    // A rip of the old disc's three titled tracks during which the tray
    // takes the new disc, as arm makes the drive do it. The rip stops at the
    // change: the first track's file and song stay, nothing of the new disc
    // is saved under the old titles, one box tells the user, and the page
    // then shows the new disc.
    void RipWhileTheDiscIsSwapped(const std::function<void(PLATTER_CDevice&)>& arm);

    // Holds the old disc's search answer when the test says so.
    std::atomic<bool> holdOldSearch_{false};
    testsupport::CTestGate queryGate_;
    // The old disc's search answer: one match, or several (Select a Disc).
    std::string oldMatches_ = Http("200 rock 08000c03 Old Artist / Old Album\r\n");
    ScriptedServer server_{ScriptedServer::Responder([this](const std::string& request) {
        if (Has(request, "cmd=cddb+query+08000c03+")) {
            if (holdOldSearch_) queryGate_.Wait();
            return ServerScript{ServerStep::Send(oldMatches_)};
        }
        if (Has(request, "cmd=cddb+read+") && Has(request, "+08000c03"))
            return ServerScript{ServerStep::Send(
                Record("rock", "08000c03", {150, 403, 787}, 14, "Old Artist / Old Album",
                       {"Old One", "Old Two", "Old Three"}))};
        if (Has(request, "cmd=cddb+query+08000a02+"))
            return ServerScript{ServerStep::Send(Http("200 jazz 08000a02 New Artist / New Album\r\n"))};
        if (Has(request, "cmd=cddb+read+jazz+08000a02"))
            return ServerScript{
                ServerStep::Send(Record("jazz", "08000a02", {150, 450}, 12, "New Artist / New Album", {"New One", "New Two"}))};
        return ServerScript{};
    })};
    std::string rips_;
};

// The old disc's second track: its sectors, lead-in not counted.
constexpr std::int32_t kOldTrack2Start = 253;
constexpr std::int32_t kOldTrack2End = 253 + 384;

const std::string kDropped = "CCDTab - The disc changed while the lookup of 0x08000c03 asked; its result is dropped.";
const std::vector<TRipped> kUntitledFiles = {
    {"Unknown Album (8000a02) - Track 01.wav", "Track 01", "Unknown Album (8000a02)", ""},
    {"Unknown Album (8000a02) - Track 02.wav", "Track 02", "Unknown Album (8000a02)", ""}};
const std::vector<TRipped> kUntitledMp3Files = {
    {"Unknown Album (8000a02) - Track 01.mp3", "Track 01", "Unknown Album (8000a02)", ""},
    {"Unknown Album (8000a02) - Track 02.mp3", "Track 02", "Unknown Album (8000a02)", ""}};
const std::vector<TRipped> kTitledFiles = {
    {"New Artist - New Album/New Artist - New One.wav", "New One", "New Album", "8000a02"},
    {"New Artist - New Album/New Artist - New Two.wav", "New Two", "New Album", "8000a02"}};

TEST_F(CdDiscSwapProgramTest, AMatchChosenAfterTheDiscWasSwappedIsNotReadAndTheRipIsTheNewDiscs) {
    StoreChoices(false);
    oldMatches_ = Http(
        "211 Found inexact matches, list follows\r\nrock 08000c03 Old Artist / Old Album\r\n"
        "jazz 08000c03 Old Other / Old Else\r\n.\r\n");
    ui_.ExpectMessage("Ses_Dirty", IDNO);
    RunProgram([&](CProgram& program, CCDTab* page) {
        ASSERT_TRUE(WaitForOldDisc(page));
        // Look Up; while Select a Disc is open the tray takes the other
        // disc, and the user picks a match of the old one.
        testsupport::WhenModalShown([&](QWidget* modal) {
            EXPECT_EQ(modal->objectName(), QString::number(CSelectDiscDlg::kDialogId));
            Swap();
            testsupport::FindControl<QListWidget>(modal, CSelectDiscDlg::kList)->setCurrentRow(1);
            testsupport::ClickControl(modal, 1);
        });
        ASSERT_TRUE(testsupport::ClickControl(page->Window(), kCdLookUpId));
        ASSERT_TRUE(WaitForNewDisc(page, {"Track 01", "Track 02"}));
        testsupport::SaveWidgetPng(program.mainWindow.Window(), "cd_swap_in_select_a_disc");
        EXPECT_EQ(Requests("cmd=cddb+read+"), 0);
        EXPECT_EQ(Cell(page, 0, kCdColumnAlbum), "Unknown Album (8000a02)");

        RipEveryRowIntoTheLibrary(program, page, kUntitledFiles);
    });
    EXPECT_TRUE(Logged(kDropped));
    EXPECT_TRUE(CachedTitles(kOldId).empty());
    ExpectNewDiscFiles(kUntitledFiles, false);
}

TEST_F(CdDiscSwapProgramTest, ADiscSwappedDuringASlowLookupIsLookedUpAndRippedUnderItsOwnTitles) {
    StoreChoices(true);
    holdOldSearch_ = true;
    ui_.ExpectMessage("Ses_Dirty", IDNO);
    RunProgram([&](CProgram& program, CCDTab* page) {
        // The page reads the old disc and asks the server, which holds its
        // answer; meanwhile the tray takes the other disc.
        ASSERT_TRUE(WaitFor([&] { return queryGate_.Reached(); }));
        EXPECT_EQ(page->Disc().DiscId(), kOldId);
        Swap();
        queryGate_.Open();
        ASSERT_TRUE(WaitForNewDisc(page, {"New One", "New Two"}));
        testsupport::SaveWidgetPng(program.mainWindow.Window(), "cd_swap_during_a_lookup");
        EXPECT_EQ(Requests("cmd=cddb+read+rock+08000c03"), 0);
        EXPECT_EQ(Cell(page, 1, kCdColumnArtist), "New Artist");

        RipEveryRowIntoTheLibrary(program, page, kTitledFiles);
    });
    EXPECT_TRUE(Logged(kDropped));
    EXPECT_TRUE(CachedTitles(kOldId).empty());
    EXPECT_EQ(CachedTitles(kNewId), (std::vector<std::string>{"New One", "New Two"}));
    ExpectNewDiscFiles(kTitledFiles, true);
}

TEST_F(CdDiscSwapProgramTest, RipPressedRightAfterASwapReadsTheNewDiscInsteadOfRippingTheOldRows) {
    StoreChoices(false);
    ui_.ExpectMessage("Ses_Dirty", IDNO);
    RunProgram([&](CProgram& program, CCDTab* page) {
        ASSERT_TRUE(WaitForOldDisc(page));
        // No event runs between the swap and the click: the disc timer
        // cannot have seen the new disc.
        Swap();
        ASSERT_TRUE(testsupport::ClickControl(page->Window(), kCdRipId));
        ASSERT_FALSE(page->IsRipping());
        EXPECT_EQ(page->Disc().DiscId(), kNewId);
        EXPECT_EQ(Titles(page), (std::vector<QString>{"Track 01", "Track 02"}));
        EXPECT_FALSE(std::filesystem::exists(rips_));
        RipEveryRowIntoTheLibrary(program, page, kUntitledFiles);
    });
    EXPECT_TRUE(Logged("CCDTab::WM_COMMAND|IDC_RIP - Another disc is in the drive; it is read instead of ripped"));
    ExpectNewDiscFiles(kUntitledFiles, false);
}

TEST_F(CdDiscSwapProgramTest, ADiscSwappedWhileAnotherPageShowsIsReadWhenTheCdPageComesBack) {
    StoreChoices(false);
    ui_.ExpectMessage("Ses_Dirty", IDNO);
    RunProgram([&](CProgram& program, CCDTab* page) {
        ASSERT_TRUE(WaitForOldDisc(page));
        ASSERT_TRUE(testsupport::ClickControl(page->Window(), kCdLookUpId));
        ASSERT_TRUE(WaitFor([&] { return Titles(page) == std::vector<QString>{"Old One", "Old Two", "Old Three"}; }));
        // The Library page in front; the tray takes the other disc; the CD
        // page comes back and shows it at once.
        program.mainWindow.OnCommand(cmd::kLibraryPage);
        QCoreApplication::processEvents();
        Swap();
        ShowCdPage(program);
        ASSERT_EQ(page->Disc().DiscId(), kNewId);
        ASSERT_EQ(Titles(page), (std::vector<QString>{"Track 01", "Track 02"}));
        testsupport::SaveWidgetPng(program.mainWindow.Window(), "cd_swap_behind_another_page");

        RipEveryRowIntoTheLibrary(program, page, kUntitledFiles);
        // Once more as MP3.
        program.prefs.RipFormat = kRipFormatMp3;
        program.mainWindow.OnCommand(cmd::kCdClearAll);
        RipEveryRowIntoTheLibrary(program, page, kUntitledMp3Files);
    });
    EXPECT_TRUE(Logged("CCDTab - The disc 0x08000c03 was swapped for another; the new disc is read."));
    EXPECT_EQ(CachedTitles(kOldId), (std::vector<std::string>{"Old One", "Old Two", "Old Three"}));
    ExpectNewDiscFiles(kUntitledFiles, false);
    // The MP3 files as mutagen reads their tags and mpg123 their sound: the
    // new disc's, with no genre frame for a disc that has no genre.
    if (testsupport::CommandOutput("command -v mutagen-inspect mpg123").empty())
        GTEST_SKIP() << "mutagen-inspect and mpg123 check the MP3 files";
    for (std::size_t i = 0; i < kUntitledMp3Files.size(); ++i) {
        const std::string path = rips_ + kUntitledMp3Files[i].name;
        SCOPED_TRACE(path);
        const std::string tags = testsupport::CommandOutput("mutagen-inspect '" + path + "'");
        EXPECT_TRUE(Has(tags, "TIT2=" + kUntitledMp3Files[i].title)) << tags;
        EXPECT_TRUE(Has(tags, "TALB=Unknown Album (8000a02)")) << tags;
        EXPECT_FALSE(Has(tags, "TCON")) << tags;
        EXPECT_FALSE(Has(tags, "Old")) << tags;
        // Decoded, as long as the new disc's track (the encoder adds at most
        // a few frames of 1152 samples).
        const std::size_t samples = testsupport::CommandOutput("mpg123 -q -s '" + path + "'").size() / 4;
        const std::size_t expected = NewTrackPcm(static_cast<int>(i) + 1).size() / 4;
        EXPECT_GE(samples, expected);
        EXPECT_LE(samples, expected + 3 * 1152);
    }
}

void CdDiscSwapProgramTest::RipWhileTheDiscIsSwapped(const std::function<void(PLATTER_CDevice&)>& arm) {
    StoreChoices(false);
    ui_.ExpectMessage("CDTab_DiscChanged", IDOK);
    // The first track's song joined the session.
    ui_.ExpectMessage("Ses_Dirty", IDNO);
    const std::string kept = rips_ + "Old Artist - Old Album/Old Artist - Old One.wav";
    RunProgram([&](CProgram& program, CCDTab* page) {
        ASSERT_TRUE(WaitForOldDisc(page));
        ASSERT_TRUE(testsupport::ClickControl(page->Window(), kCdLookUpId));
        ASSERT_TRUE(WaitFor(
            [&] { return Titles(page) == std::vector<QString>{"Old One", "Old Two", "Old Three"}; }));
        arm(*page->Drive());
        ASSERT_TRUE(testsupport::ClickControl(page->Window(), kCdRipId));
        ASSERT_TRUE(WaitFor([&] { return !page->IsRipping(); }));
        ASSERT_TRUE(WaitForNewDisc(page, {"Track 01", "Track 02"}));
        testsupport::SaveWidgetPng(program.mainWindow.Window(), "cd_swap_during_a_rip");
        page->Drive()->SetOpenHook({});
        page->Drive()->SetReadHook({});
        // The library holds the first track's song and nothing else.
        TSVT_Song song{};
        ASSERT_TRUE(WaitFor([&] { return program.library.FindSongByPath(&song, kept.c_str(), 0); }));
        EXPECT_EQ(std::string(song.title), "Old One");
        EXPECT_EQ(program.library.GetSongCount(), 1);
    });
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(rips_))
        if (entry.is_regular_file()) found.push_back(entry.path().string());
    EXPECT_EQ(found, std::vector<std::string>{kept});
    EXPECT_TRUE(Logged("CCDTab::FinishRip - The rip failed."));
    EXPECT_FALSE(Logged("CCDTab::FinishRip - The rip succeeded."));

    if (testsupport::CommandOutput("command -v ffmpeg").empty()) {
        ADD_FAILURE() << "ffmpeg checks the kept file";
        return;
    }
    // The kept file is the old disc's first track.
    const std::string pcm = testsupport::CommandOutput("ffmpeg -v error -i '" + kept + "' -f s16le -");
    EXPECT_TRUE(pcm == TrackPcm(1, kOldTrack2Start)) << pcm.size() << " bytes";
}

TEST_F(CdDiscSwapProgramTest, ADiscLaidInBetweenTwoTracksOfARipStopsItBeforeTheNewDiscIsRead) {
    RipWhileTheDiscIsSwapped([this](PLATTER_CDevice& drive) {
        // The drive is about to open the disc for the second track when the
        // tray takes the new one.
        drive.SetOpenHook([this](std::int32_t track) {
            if (track == 2) Swap();
        });
    });
}

TEST_F(CdDiscSwapProgramTest, ADiscLaidInInsideATrackOfARipStopsItAndTheTrackIsNotKept) {
    RipWhileTheDiscIsSwapped([this](PLATTER_CDevice& drive) {
        // Halfway through the second track the tray takes the new disc; the
        // rest of the track reads what is there now. (The drive reads ahead
        // of the first track into the second: only reads made for the
        // second count.)
        auto second = std::make_shared<bool>(false);
        auto swapped = std::make_shared<bool>(false);
        drive.SetOpenHook([second](std::int32_t track) { *second = track == 2; });
        drive.SetReadHook([this, second, swapped](std::int32_t lsn, long count, void* out, const TPlatterRawRead& read) {
            if (*second && !*swapped && lsn >= (kOldTrack2Start + kOldTrack2End) / 2 && lsn < kOldTrack2End) {
                *swapped = true;
                Swap();
            }
            return read(lsn, count, out);
        });
    });
}

}  // namespace
