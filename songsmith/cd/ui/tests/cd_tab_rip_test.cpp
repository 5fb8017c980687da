// The CD page's rip in the real main window, where it can go wrong: too
// little room, a track whose file cannot be made, a drive error, and the
// user's Stop Rip. Image drives in temporary trays; rips go to WAV files in
// a temporary folder; boxes are scripted and the rip error dialog answered
// when it shows; the page's end is awaited by processing events (no sleeps
// between threads).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "songsmith/app/ui/tests/main_window_fixture.h"
#include "platform/message_box.h"
#include "platter/device.h"
#include "platter/errors.h"
#include "platter/testsupport/disc_image_maker.h"
#include "platter/testsupport/held_track_reads.h"
#include "songsmith/cd/ui/cd_tab.h"
#include "songsmith/cd/cd_page_services.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/cd/rip_settings.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/cd/ui/rip_error_dialog.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "testsupport/gui_input.h"
#include "testsupport/hang_limit.h"
#include "tonecore/convert/conv2wave_file.h"

namespace {

using namespace std::chrono_literals;
using testsupport::FindControl;

class CdTabRipTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // Titles are not looked up by themselves, so a disc keeps the album-based file names that
        // Named builds.
        prefs_->CDDBAutoRetr = 0;
        prefs_->RipFormat = kRipFormatWav;
        prefs_->RipSignal = 0;
        // The trailing slash is kept: the free-space query is expected to receive exactly this
        // string, "<rips folder>/".
        std::snprintf(prefs_->RipPath, sizeof prefs_->RipPath, "%s/", rips_.Path().c_str());
        // Marovelle_Temp_Dir is kept apart from rips_, so Files() counts only what lands in the
        // rip folder.
        std::snprintf(prefs_->Marovelle_Temp_Dir, sizeof prefs_->Marovelle_Temp_Dir, "%s/", temp_.Path().c_str());
    }
    // One drive with layout's disc, its page in front with the rows read.
    void ShowDisc(const platter_test::TImageLayout& layout) {
        // Trays start empty, so the page first sees no disc; the image is written only once the
        // page is in front.
        platter_->imageDrive.freshMedia = PLATTER_MEDIA_NONE;
        Open(1);
        // The first drive's menu item brings its page to the front.
        MenuItem(cmd::kFirstCdDrive)->trigger();
        Settle();
        platter_test::WriteDiscImage(trays_.Path() + "/tray0", "disc", layout);
        // The tick is called directly rather than waited for; it reads the freshly written image
        // into rows.
        Page()->DiscTimerTick();
        Settle();
        ASSERT_EQ(Page()->Disc().RowCount(), static_cast<int>(layout.tracks.size()));
    }
    // The fixture opens one drive, so its page is the first CD page.
    CCDTab* Page() const { return main_->TabPane()->CdPages().at(0); }
    QString Status(int row) const {
        // Reads the status column's text through the list's model, as the user sees it.
        return FindControl<QTableView>(Page()->Window(), kCdListId)->model()->index(row, kCdColumnStatus).data().toString();
    }
    QString StatusText() const { return FindControl<QLabel>(Page()->Window(), kCdStatusId)->text(); }
    QPushButton* RipButton() const { return FindControl<QPushButton>(Page()->Window(), kCdRipId); }
    // Clicks Rip and processes events until the page leaves ripping or the hang limit passes;
    // false on a missed click or a rip that never ends.
    bool RipToTheEnd() {
        if (!testsupport::ClickControl(Page()->Window(), kCdRipId)) return false;
        const bool ended =
            QTest::qWaitFor([this] { return !Page()->IsRipping(); }, testsupport::kHangLimitMs);
        // Lets posted end messages run before the caller checks rows and files.
        Settle();
        return ended;
    }
    // A disc without titles names its files by its album.
    std::vector<std::string> Named(std::vector<int> tracks) const {
        std::vector<std::string> names;
        char track[16];
        for (const int n : tracks) {
            // For example 2 gives "Track 02.wav".
            std::snprintf(track, sizeof track, "Track %02d.wav", n);
            // Each name is prefixed with the album name UnknownAlbumTitle gives for this disc's
            // id, joined by " - ".
            names.push_back(UnknownAlbumTitle(Page()->Disc().DiscId()) + " - " + track);
        }
        return names;
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        // Walks subfolders too and keeps only bare file names, sorted so the result compares with
        // Named in track order.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(rips_.Path()))
            if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }

    testsupport::TempDir rips_;
    testsupport::TempDir temp_;
    testsupport::CFakeUiServices boxes_;
};

TEST_F(CdTabRipTest, TooLittleRoomRefusesWithTheShortfallAndRoomEnoughRips) {
    ShowDisc(platter_test::AudioDiscLayout());
    // Tracks of 3, 5 and 4 whole seconds of CD audio need 517 + 862 + 690 KB.
    std::string asked;
    // The needs add up to 517 + 862 + 690 = 2069 KB, so 2068 is one KB short and must be refused.
    double freeKb = 2068;
    // The hook records the folder the page asks about and answers with whatever freeKb holds at
    // call time, so changing freeKb later moves the answer.
    Page()->hooks.freeKb = [&](const char* folder) {
        asked = folder;
        return freeKb;
    };
    boxes_.ExpectMessage("CDTab_NoSpace", IDOK);
    ASSERT_TRUE(testsupport::ClickControl(Page()->Window(), kCdRipId));
    Settle();
    EXPECT_EQ(asked, rips_.Path() + "/");
    EXPECT_FALSE(Page()->IsRipping());
    // Refused before any track starts: status, button text and rip folder are as they were before
    // the click.
    EXPECT_EQ(StatusText(), ProgString("CDTab_SelectTracks"));
    EXPECT_EQ(RipButton()->text(), ProgString("CDTab_RipTracks"));
    EXPECT_TRUE(Files().empty());

    // Exactly the 2069 KB needed is enough.
    freeKb = 2069;
    ASSERT_TRUE(RipToTheEnd());
    for (int row = 0; row < 3; ++row) EXPECT_EQ(Status(row), ProgString("CDTab_Ripped"));
    EXPECT_EQ(Files(), Named({1, 2, 3}));
    EXPECT_EQ(StatusText(), ProgString("CDTab_SelectTracks"));
    // With every row ripped the Rip button is disabled and the progress is back to zero.
    EXPECT_FALSE(RipButton()->isEnabled());
    EXPECT_EQ(Page()->GetRipProgress(), 0);
}

TEST_F(CdTabRipTest, AFileThatCannotBeMadeIsToldAndTheNextTracksRip) {
    ShowDisc(platter_test::AudioDiscLayout());
    int made = 0;
    // Only the first converter asked for is null, so track 1's file cannot be made while tracks 2
    // and 3 get real WAV converters.
    Page()->hooks.ripServices.newConverter = [&made](_tFileConversionTypedef, int) -> CConv2FileObj* {
        return ++made == 1 ? nullptr : new CConv2WaveFile();
    };
    boxes_.ExpectMessage("CDTab_CreateFailed", IDOK);
    ASSERT_TRUE(RipToTheEnd());
    EXPECT_EQ(Status(0), ProgString("CDTab_Failed"));
    EXPECT_EQ(Status(1), ProgString("CDTab_Ripped"));
    EXPECT_EQ(Status(2), ProgString("CDTab_Ripped"));
    EXPECT_EQ(Files(), Named({2, 3}));
    // The failed row can be ripped again.
    EXPECT_TRUE(RipButton()->isEnabled());
    // The last message shown is the end-of-rip summary; rfind at position 0 checks that it starts
    // with the failed count, and it must also name the rip folder.
    const std::string text = boxes_.Calls().back().text;
    EXPECT_EQ(text.rfind("1 of the tracks could not be ripped", 0), 0u) << text;
    EXPECT_NE(text.find(rips_.Path()), std::string::npos) << text;
}

TEST_F(CdTabRipTest, ADriveErrorShowsTheRipErrorDialogAndEndsTheRip) {
    ShowDisc(platter_test::AudioDiscLayout());
    // With read errors set to stop, one unreadable sector ends the whole rip.
    prefs_->RipError = PLATTER_READ_ERRORS_STOP;
    PLATTER_CDevice* drive = Page()->Drive();
    // The start of track 2 as a read address, moved 100 sectors into the track.
    const std::int32_t dead = drive->trackTable[1].startFrame - 150 + 100;
    drive->SetReadHook([dead](std::int32_t lsn, long count, void* out, const TPlatterRawRead& read) -> long {
        // A read whose range [lsn, lsn + count) leaves out the dead sector goes to the image; one
        // that covers it fails with -1, e.g. a read of 10 starting at dead - 5.
        if (dead < lsn || dead >= lsn + count) return read(lsn, count, out);
        return -1;
    });
    bool shown = false;
    // The handler runs while the dialog is up, inside the rip, and checks that it shows the read
    // error code and the dead sector's number.
    testsupport::WhenModalShown(
        [&](QWidget* modal) {
            shown = true;
            EXPECT_EQ(modal->objectName(), QString::number(CRipErrorDlg::kDialogId));
            auto* code = FindControl<QLabel>(modal, CRipErrorDlg::kCodeLine);
            auto* text = FindControl<QLabel>(modal, CRipErrorDlg::kErrorText);
            ASSERT_TRUE(code != nullptr && text != nullptr);
            EXPECT_TRUE(code->text().contains(QString::number(PLATTER_ERR_READ)));
            EXPECT_TRUE(text->text().contains(QString::number(dead))) << text->text().toStdString();
            // The rows are not back to ready while the dialog shows.
            EXPECT_TRUE(Page()->IsRipping());
            testsupport::ClickControl(modal, 1);
        },
        30000);
    ASSERT_TRUE(RipToTheEnd());
    EXPECT_TRUE(shown);
    // Track 1 finished before the error, track 2 failed, and track 3 was never started, so only
    // track 1's file exists.
    EXPECT_EQ(Status(0), ProgString("CDTab_Ripped"));
    EXPECT_EQ(Status(1), ProgString("CDTab_Failed"));
    EXPECT_EQ(Status(2), ProgString("CDTab_Ready"));
    EXPECT_EQ(Files(), Named({1}));
    // The hook is cleared so the drive reads normally again.
    drive->SetReadHook(nullptr);
}

TEST_F(CdTabRipTest, StopRipCancelsTheTrackAtOnceAndLeavesNoFile) {
    platter_test::TImageLayout layout;
    // Track 2 is far longer than the others, so it is still being ripped when Stop is clicked.
    layout.tracks = {{253}, {3000}, {315}};
    ShowDisc(layout);
    prefs_->RipJitter = PLATTER_JITTER_OFF;
    PLATTER_CDevice* drive = Page()->Drive();
    // track2 and track3 bound the slowed range: from the start of track 2 up to the start of track
    // 3.
    const std::int32_t track2 = drive->trackTable[1].startFrame - 150;
    const std::int32_t track3 = drive->trackTable[2].startFrame - 150;
    // Track 2 reads slowly (1 ms a sector), as a worn disc would, and cannot
    // end before the test clicks Stop.
    platter_test::CHeldTrackReads slowTrack(track2, track3, 1ms);
    drive->SetReadHook(slowTrack.Hook());
    ASSERT_TRUE(testsupport::ClickControl(Page()->Window(), kCdRipId));
    // Waits until track 2 is at least 5 % through, so Stop lands mid-track.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Page()->Disc().Row(1)->percent >= 5; },
                                testsupport::kHangLimitMs));
    EXPECT_EQ(RipButton()->text(), ProgString("CDTab_StopRip"));
    EXPECT_GT(Page()->GetRipProgress(), 0);
    slowTrack.Open();
    ASSERT_TRUE(testsupport::ClickControl(Page()->Window(), kCdRipId));
    // The rip's own end message comes later and changes nothing.
    EXPECT_FALSE(Page()->IsRipping());
    Settle();
    EXPECT_EQ(Status(0), ProgString("CDTab_Ripped"));
    EXPECT_EQ(Status(1), ProgString("CDTab_Cancelled"));
    EXPECT_EQ(Status(2), ProgString("CDTab_Ready"));
    // The cancelled row's percent returns to 0 and no file is left for it, so only track 1's file
    // remains.
    EXPECT_EQ(Page()->Disc().Row(1)->percent, 0);
    EXPECT_EQ(Files(), Named({1}));
    EXPECT_EQ(RipButton()->text(), ProgString("CDTab_RipTracks"));
    EXPECT_TRUE(RipButton()->isEnabled());
    EXPECT_EQ(StatusText(), ProgString("CDTab_SelectTracks"));
    drive->SetReadHook(nullptr);
}

}  // namespace
