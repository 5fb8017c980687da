// A CD page's rip from the Rip command to its end without a window: the
// image drive with the generated disc read into rows, the boxes scripted,
// the worker's messages carried to the control on the test's thread, a
// session track list whose loader the rip stops and starts again, and what
// the page would show (its ripping state, rows and texts) checked as the
// control leaves them; and the ripped rows that join a real session list,
// each request an undo step of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/user_folders.h"
#include "platter/errors.h"
#include "platter/types.h"
#include "platter/testsupport/disc_image_maker.h"
#include "songsmith/base/app_message.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/cd/cd_disc.h"
#include "songsmith/cd/cd_page_services.h"
#include "songsmith/cd/cd_rip_control.h"
#include "songsmith/cd/cd_rows.h"
#include "songsmith/cd/rip_settings.h"
#include "songsmith/cd/tests/cd_drive_fixture.h"
#include "songsmith/player/session_song_actions.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/session/session_list.h"
#include "songsmith/session/song_actions.h"
#include "songsmith/session/song_entry.h"
#include "songsmith/session/tests/song_files.h"
#include "songsmith/session/track_list.h"
#include "songsmith/testsupport/app_message_queue.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "testsupport/temp_dir.h"
#include "utilities/keyed_text.h"
#include "utilities/undo_manager.h"

namespace {

constexpr TReceiverId kPage = 7;

// Hands the page's messages to control until done() holds, on the test's
// thread as the page's window does; false after a hang.
bool RunUntil(testsupport::CAppMessageQueue& queue, CCdRipControl& control, const std::function<bool()>& done) {
    while (!done()) {
        std::optional<TAppMessage> message = queue.Next();
        if (!message) return false;
        control.OnMessage(*message);
    }
    return true;
}

// What the page and the session's loader were asked, in one list, in order.
using TCalls = std::vector<std::string>;

// The page's window as the rip sees it: every request is written down.
class CRecordingRipView : public ICdRipView {
public:
    explicit CRecordingRipView(TCalls& calls) : calls_(calls) {}
    TReceiverId Receiver() const override { return kPage; }
    void* Owner() const override { return nullptr; }
    bool Ripping() const override { return ripping; }
    void MarkRipping(bool on) override {
        ripping = on;
        calls_.push_back(on ? "mark ripping" : "mark idle");
    }
    void ShowRipping(bool on) override { calls_.push_back(on ? "ripping" : "idle"); }
    void StopPlayingTrack() override { calls_.push_back("stop playing"); }
    void RunDiscTimer(bool run) override { calls_.push_back(run ? "timer on" : "timer off"); }
    void ShowRipError(const std::string& text, std::int32_t code) override {
        calls_.push_back("rip error " + std::to_string(code) + (text.empty() ? " without text" : ""));
    }

    bool ripping = false;

private:
    TCalls& calls_;
};

// The session's loader: running until asked to stop, running again when
// started; every request is written down.
class CRecordingLoader : public ITrackLoader {
public:
    explicit CRecordingLoader(TCalls& calls) : calls_(calls) {}
    void Start() override {
        running = true;
        calls_.push_back("loader started");
    }
    bool Stop() override {
        running = false;
        return true;
    }
    void AskToStop() override {
        running = false;
        calls_.push_back("loader asked to stop");
    }
    bool IsRunning() const override { return running; }
    void SetPriority(int) override {}

    bool running = true;

private:
    TCalls& calls_;
};

class CdRipControlTest : public cdtest::CdDriveTest {
protected:
    void SetUp() override {
        SetStringFile(FindResourceFile("progstrings.txt").c_str());
        ASSERT_NE(InsertDisc(platter_test::AudioDiscLayout()), nullptr);
        // A folder that does not exist yet: the rip makes it.
        ripFolder_ = home_.Path() + "/music/rips/";
        std::snprintf(prefs_.RipPath, sizeof prefs_.RipPath, "%s", ripFolder_.c_str());
        prefs_.RipFormat = kRipFormatWav;
        prefs_.RipSignal = 0;
        tracks_.SetLoader(&loader_);
        SetCdSessionTracks(&tracks_);
        ReadDisc();
    }
    // The disc read anew into rows, each to rip, and a control over them.
    void ReadDisc() {
        control_.reset();
        // A message the last control's rip left queued must not end the
        // next one's (a new control's serials start again).
        queue_.Clear();
        disc_ = std::make_unique<CCdDisc>(drive_);
        disc_->GetRDBID(false);
        ASSERT_EQ(disc_->RowCount(), 3);
        TCdRipPartners partners{*disc_, &prefs_};
        partners.freeKb = [this](const char*) { return freeKb_; };
        control_ = std::make_unique<CCdRipControl>(std::move(partners), view_);
    }
    void TearDown() override {
        control_.reset();
        SetCdSessionTracks(nullptr);
    }
    // Hands the rip's messages to the control until it has ended.
    void RunToTheEnd() { ASSERT_TRUE(RunUntil(queue_, *control_, [this] { return !view_.ripping; })); }
    // Rip pressed while the rip runs: the user stops it.
    void PressRipAgain() { control_->Command(-1); }
    // Rip pressed; the rip's messages handled until it has ended.
    void RipToTheEnd() {
        control_->Command(-1);
        ASSERT_TRUE(view_.ripping);
        RunToTheEnd();
    }
    std::vector<int> Statuses() const {
        std::vector<int> statuses;
        for (int row = 0; row < disc_->RowCount(); ++row) statuses.push_back(disc_->Row(row)->Status());
        return statuses;
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(ripFolder_))
            if (entry.is_regular_file()) files.push_back(entry.path().string().substr(ripFolder_.size()));
        return files;
    }
    // What the page was asked to show (its ripping state and disc timer).
    TCalls Shown() const {
        TCalls shown;
        for (const std::string& call : calls_)
            if (call == "ripping" || call == "idle" || call.rfind("timer", 0) == 0) shown.push_back(call);
        return shown;
    }

    testsupport::TempDir home_;
    testsupport::CFakeUiServices ui_;
    testsupport::CAppMessageQueue queue_{kPage};
    CPreferences prefs_;
    TCalls calls_;
    CRecordingRipView view_{calls_};
    CRecordingLoader loader_{calls_};
    CTrackList tracks_{prefs_};
    std::unique_ptr<CCdDisc> disc_;
    std::unique_ptr<CCdRipControl> control_;
    std::string ripFolder_;
    double freeKb_ = 1e9;
};

TEST_F(CdRipControlTest, ARipTooLargeForTheDiskIsRefusedWithOneBoxAfterItsFolderWasMade) {
    // The three tracks need some 2.4 MB as WAV files.
    freeKb_ = 100;
    ui_.ExpectMessage("CDTab_NoSpace", IDOK);
    control_->Command(-1);
    EXPECT_TRUE(std::filesystem::is_directory(ripFolder_));
    EXPECT_FALSE(view_.ripping);
    EXPECT_TRUE(Shown().empty());
    // The loader was never stopped.
    EXPECT_TRUE(loader_.running);
    EXPECT_EQ(disc_->StatusText(), KeyedText("CDTab_SelectTracks"));
    EXPECT_EQ(Statuses(), std::vector<int>(3, kCdRowReady));
    EXPECT_TRUE(Files().empty());
    ASSERT_EQ(ui_.Calls().size(), 1u);
    EXPECT_EQ(ui_.Calls()[0].caption, KeyedText("CDTab_NoSpaceTitle"));
}

TEST_F(CdRipControlTest, ARipRunsFromItsStartToItsEndAndLeavesThePageReady) {
    RipToTheEnd();
    EXPECT_EQ(Shown(), (TCalls{"ripping", "idle", "timer on"}));
    EXPECT_EQ(Statuses(), std::vector<int>(3, kCdRowRipped));
    EXPECT_EQ(Files().size(), 3u);
    EXPECT_EQ(disc_->StatusText(), KeyedText("CDTab_SelectTracks"));
    EXPECT_TRUE(disc_->LookUpEnabled());
    EXPECT_FALSE(disc_->RipEnabled());
    EXPECT_EQ(control_->Percent(), 0);
    EXPECT_TRUE(ui_.MessageKeys().empty());
}

TEST_F(CdRipControlTest, ADiscChangedDuringTheRipEndsItWithOneBoxAndTheRestOfTheRowsReady) {
    drive_->SetOpenHook([this](std::int32_t track) {
        if (track != 2) return;
        platter_test::TImageLayout other;
        other.tracks = {{300}, {450}};
        platter_test::WriteDiscImage(tray_.Path(), "disc", other);
    });
    ui_.ExpectMessage("CDTab_DiscChanged", IDOK);
    RipToTheEnd();
    drive_->SetOpenHook({});
    EXPECT_EQ(Statuses(), (std::vector<int>{kCdRowRipped, kCdRowFailed, kCdRowReady}));
    EXPECT_EQ(Files().size(), 1u);
    EXPECT_EQ(ui_.Calls().back().caption, KeyedText("CDTab_DiscChangedTitle"));
    EXPECT_EQ(Shown().back(), "timer on");
}

// The session's loader reads the disk while a rip writes it: the rip asks
// it to stop once the rip runs, and starts it again when the rip is over,
// whether the rip ran to its end, the user stopped it, or the drive failed
// it, before the page shows itself idle.
TEST_F(CdRipControlTest, TheSessionsLoaderStopsForTheRipAndStartsAgainHoweverTheRipEnds) {
    // A dead sector in track 2, a rip set to stop at a read error.
    const std::int32_t dead = drive_->trackTable[1].startFrame - 150 + 100;
    bool failReads = false;
    drive_->SetReadHook([&](std::int32_t lsn, long count, void* out, const TPlatterRawRead& read) -> long {
        if (!failReads || dead < lsn || dead >= lsn + count) return read(lsn, count, out);
        return -1;
    });
    prefs_.RipError = PLATTER_READ_ERRORS_STOP;
    prefs_.RipRetries = 1;
    const TCalls started = {"stop playing", "mark ripping", "ripping", "loader asked to stop"};
    const TCalls ended = {"loader started", "mark idle", "idle", "timer on"};
    const TCalls failed = {"rip error " + std::to_string(PLATTER_ERR_READ), "loader started", "mark idle", "idle",
                           "timer on"};
    struct {
        const char* name;
        bool failReads;
        // Ends the running rip.
        std::function<void()> end;
        TCalls endCalls;
    } cases[] = {
        {"to its end", false, [this] { RunToTheEnd(); }, ended},
        {"stopped by the user", false, [this] { PressRipAgain(); }, ended},
        {"failed by the drive", true, [this] { RunToTheEnd(); }, failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(ripFolder_);
        ReadDisc();
        calls_.clear();
        failReads = c.failReads;
        control_->Command(-1);
        ASSERT_TRUE(view_.ripping);
        EXPECT_EQ(calls_, started);
        EXPECT_FALSE(loader_.running);
        c.end();
        EXPECT_FALSE(view_.ripping);
        EXPECT_TRUE(loader_.running);
        TCalls all = started;
        all.insert(all.end(), c.endCalls.begin(), c.endCalls.end());
        EXPECT_EQ(calls_, all);
    }
    drive_->SetReadHook(nullptr);
}

// The rip's page over the session as the program binds it: the session list
// with its undo history answers the song actions, and the session tells the
// page which of its songs are in the session.
class CdRipSessionUndoTest : public CdRipControlTest {
protected:
    void SetUp() override {
        CdRipControlTest::SetUp();
        actions_.SetPageMarker([this](const char* path, int inSession) {
            disc_->SetSongPlayState(path, inSession != 0);
        });
        SetSongActionPartners(&actions_);
    }
    void TearDown() override {
        SetSongActionPartners(nullptr);
        CdRipControlTest::TearDown();
    }
    // The disc read anew and ripped whole with the add-to-session switch
    // off: every row ripped and marked, none in the session.
    void RipWithTheSwitchOff() {
        std::filesystem::remove_all(ripFolder_);
        ReadDisc();
        disc_->ToggleAddToSession();
        RipToTheEnd();
        ASSERT_EQ(Statuses(), std::vector<int>(3, kCdRowRipped));
        ASSERT_EQ(tracks_.GetCount(), 0);
    }
    // A song that is no CD's, added by the Library page as an undo step of
    // its own; its path.
    std::string AddEarlierSong() {
        const std::string path = home_.Path() + "/earlier song.wav";
        testsupport::WriteWholeFile(path, songfiles::WavBytes(22050, 1, 1300));
        CSongEntry song(path.c_str());
        undo_.NextUndoSet();
        EXPECT_TRUE(DoSongAction(kSongListLibrary, kSongActionAdd, 0, 0, &song));
        return path;
    }
    // The session's tracks by path, in order.
    std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        for (int i = 0; i < tracks_.GetCount(); ++i)
            paths.emplace_back(tracks_.GetAt(i)->GetPath());
        return paths;
    }
    std::string RowPath(int row) const { return disc_->Row(row)->info->path; }
    // Undo, and the session as it is then.
    std::vector<std::string> UndoOnce() {
        undo_.Undo();
        EXPECT_EQ(list_.RowCount(), tracks_.GetCount());
        return Paths();
    }

    CUndoMgr undo_;
    // Song actions through DoSongAction, each song read at once.
    CSessionList list_{TSessionListPartners{tracks_, prefs_, undo_, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};
    CSessionSongActions actions_{list_, tracks_, undo_, prefs_, nullptr};
};

using TPaths = std::vector<std::string>;

// Each row ripped while marked joins the session as an Undo of its own,
// after the session's own edit, which the Undo leaves whole.
TEST_F(CdRipSessionUndoTest, EachRowRippedWhileMarkedGoesBackWithAnUndoOfItsOwn) {
    const std::string earlier = AddEarlierSong();
    // Row 2 stays on the disc.
    disc_->OnSelect(2, false);
    RipToTheEnd();
    ASSERT_EQ(Paths(), (TPaths{earlier, RowPath(0), RowPath(1)}));
    EXPECT_EQ(UndoOnce(), (TPaths{earlier, RowPath(0)}));
    EXPECT_EQ(disc_->Row(1)->inSession, 0);
    EXPECT_EQ(disc_->Row(0)->inSession, 1);
    EXPECT_EQ(UndoOnce(), (TPaths{earlier}));
    EXPECT_EQ(disc_->Row(0)->inSession, 0);
    EXPECT_EQ(UndoOnce(), TPaths{});
    EXPECT_FALSE(undo_.CanUndo());
}

// Ripped rows marked afterwards: whatever one request adds goes back with one
// Undo and leaves the session's edit before it whole; a second Undo takes
// that edit back.
TEST_F(CdRipSessionUndoTest, RippedRowsMarkedLaterGoBackWithOneUndoPerRequest) {
    const struct {
        const char* name;
        // From every row marked and the switch off.
        std::function<void()> prepare;
        std::function<void()> request;
        std::vector<int> added;
    } cases[] = {
        {"one row marked",
         [this] {
             disc_->SelectOrDeselectAll();
             disc_->ToggleAddToSession();
         },
         [this] { disc_->OnSelect(1, true); },
         {1}},
        {"every row marked",
         [this] {
             disc_->SelectOrDeselectAll();
             disc_->ToggleAddToSession();
         },
         [this] { disc_->SelectOrDeselectAll(); },
         {0, 1, 2}},
        {"the switch turned on", [] {}, [this] { disc_->ToggleAddToSession(); }, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RipWithTheSwitchOff();
        c.prepare();
        ASSERT_EQ(tracks_.GetCount(), 0);
        const std::string earlier = AddEarlierSong();
        c.request();
        TPaths all = {earlier};
        for (const int row : c.added) all.push_back(RowPath(row));
        ASSERT_EQ(Paths(), all);
        EXPECT_EQ(UndoOnce(), (TPaths{earlier}));
        for (const int row : c.added) EXPECT_EQ(disc_->Row(row)->inSession, 0) << "row " << row;
        EXPECT_EQ(UndoOnce(), TPaths{});
        EXPECT_FALSE(undo_.CanUndo());
    }
}

}  // namespace
