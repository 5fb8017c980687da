// A CD page's rip from the Rip command to its end without a window: the
// image drive with the generated disc read into rows, the boxes scripted,
// the worker's messages carried to the control on the test's thread, and
// what the page would show (its ripping state, rows and texts) checked
// as the control leaves them.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/user_folders.h"
#include "platter/testsupport/disc_image_maker.h"
#include "songsmith/base/app_message.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/cd/cd_disc.h"
#include "songsmith/cd/cd_rip_control.h"
#include "songsmith/cd/cd_rows.h"
#include "songsmith/cd/rip_settings.h"
#include "songsmith/cd/tests/cd_drive_fixture.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "testsupport/hang_limit.h"
#include "testsupport/temp_dir.h"
#include "utilities/keyed_text.h"

namespace {

constexpr TReceiverId kPage = 7;

// Queues the posts to the page; the test hands them to the control on its
// own thread, as the page's window does.
class CPageQueue : public IAppMessagePoster {
public:
    CPageQueue() { SetAppMessagePoster(this); }
    ~CPageQueue() override { SetAppMessagePoster(nullptr); }
    bool Post(TReceiverId receiver, TAppMessage message) override {
        if (receiver != kPage) return false;
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back(std::move(message));
        changed_.notify_all();
        return true;
    }
    std::intptr_t Send(TReceiverId, TAppMessage) override { return 0; }
    // Hands each message to control until done() holds; false after a hang.
    bool RunUntil(CCdRipControl& control, const std::function<bool()>& done) {
        while (!done()) {
            std::unique_lock<std::mutex> hold(lock_);
            if (!changed_.wait_for(hold, testsupport::kHangLimit, [this] { return !queue_.empty(); })) return false;
            TAppMessage message = std::move(queue_.front());
            queue_.pop_front();
            hold.unlock();
            control.OnMessage(message);
        }
        return true;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<TAppMessage> queue_;
};

class CdRipControlTest : public cdtest::CdDriveTest {
protected:
    void SetUp() override {
        SetStringFile(FindResourceFile("progstrings.txt").c_str());
        ASSERT_NE(InsertDisc(platter_test::AudioDiscLayout()), nullptr);
        disc_ = std::make_unique<CCdDisc>(drive_);
        disc_->GetRDBID(false);
        ASSERT_EQ(disc_->RowCount(), 3);
        // A folder that does not exist yet: the rip makes it.
        ripFolder_ = home_.Path() + "/music/rips/";
        std::snprintf(prefs_.RipPath, sizeof prefs_.RipPath, "%s", ripFolder_.c_str());
        prefs_.RipFormat = kRipFormatWav;
        prefs_.RipSignal = 0;
        control_ = std::make_unique<CCdRipControl>(*disc_, &prefs_);
        control_->receiver = kPage;
        control_->ripping = [this] { return ripping_; };
        control_->markRipping = [this](bool on) { ripping_ = on; };
        control_->showRipping = [this](bool on) { shown_.push_back(on ? "ripping" : "idle"); };
        control_->discTimer = [this](bool run) { shown_.push_back(run ? "timer on" : "timer off"); };
        control_->freeKb = [this](const char*) { return freeKb_; };
    }
    void TearDown() override { control_.reset(); }
    // Rip pressed; the rip's messages handled until it has ended.
    void RipToTheEnd() {
        control_->Command(-1);
        ASSERT_TRUE(ripping_);
        ASSERT_TRUE(queue_.RunUntil(*control_, [this] { return !ripping_; }));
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

    testsupport::TempDir home_;
    testsupport::CFakeUiServices ui_;
    CPageQueue queue_;
    CPreferences prefs_;
    std::unique_ptr<CCdDisc> disc_;
    std::unique_ptr<CCdRipControl> control_;
    std::string ripFolder_;
    bool ripping_ = false;
    double freeKb_ = 1e9;
    std::vector<std::string> shown_;
};

TEST_F(CdRipControlTest, ARipTooLargeForTheDiskIsRefusedWithOneBoxAfterItsFolderWasMade) {
    // The three tracks need some 2.4 MB as WAV files.
    freeKb_ = 100;
    ui_.ExpectMessage("CDTab_NoSpace", IDOK);
    control_->Command(-1);
    EXPECT_TRUE(std::filesystem::is_directory(ripFolder_));
    EXPECT_FALSE(ripping_);
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(disc_->StatusText(), KeyedText("CDTab_SelectTracks"));
    EXPECT_EQ(Statuses(), std::vector<int>(3, kCdRowReady));
    EXPECT_TRUE(Files().empty());
    ASSERT_EQ(ui_.Calls().size(), 1u);
    EXPECT_EQ(ui_.Calls()[0].caption, KeyedText("CDTab_NoSpaceTitle"));
}

TEST_F(CdRipControlTest, ARipRunsFromItsStartToItsEndAndLeavesThePageReady) {
    RipToTheEnd();
    EXPECT_EQ(shown_, (std::vector<std::string>{"ripping", "idle", "timer on"}));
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
    EXPECT_EQ(shown_.back(), "timer on");
}

}  // namespace
