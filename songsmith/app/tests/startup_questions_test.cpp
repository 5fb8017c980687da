// The questions asked once the main window shows, without a window: their
// order (the agreement first, then the Library page's first import, the
// songs' questions that waited, the toolbar, then one question about the
// drives or the writer), which question each machine gets, and what each
// answer opens and stores.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/registry_store.h"
#include "platter/platter.h"
#include "platter/types.h"
#include "songsmith/app/startup_questions.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/system/no_recorder_report.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "testsupport/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// The main window as the questions see it; every step is written down.
class CRecordingStartupView : public IStartupQuestionsView {
public:
    explicit CRecordingStartupView(CPreferences& prefs) : prefs_(prefs) {}
    void* Owner() override { return nullptr; }
    void ShowAgreement() override {
        lines.push_back("agreement");
        prefs_.bAgreedToLicense = agree ? 1 : 0;
    }
    void StopWork() override { lines.push_back("stop work"); }
    void Quit() override { lines.push_back("quit"); }
    void OfferInitialImport() override { lines.push_back("offer import"); }
    void PostDeferredTrackWarnings() override { lines.push_back("song questions"); }
    void RefreshToolbar() override { lines.push_back("toolbar"); }
    bool HaveRecorder() override { return recorder; }

    bool agree = true;
    bool recorder = false;
    Lines lines;

private:
    CPreferences& prefs_;
};

class StartupQuestionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs_.bAgreedToLicense = 1;
        prefs_.bWarnAboutNoASPI = 1;
        prefs_.bWarnAboutNoRecorder = 1;
        prefs_.bLogFailed = 1;
        platter_.listRealDrives = false;
        platter_.imageDrive.enabled = false;
    }
    // The drive library is ready, with the image drive as its one drive.
    void ReadyWithADrive() {
        platter_.imageDrive.enabled = true;
        platter_.imageDrive.trays = {trays_.Path() + "/tray"};
        ASSERT_TRUE(platter_.InitializeASPILayer(false, nullptr, nullptr, nullptr));
        ASSERT_EQ(platter_.GetDevices(), 1);
    }
    // The question of key is answered; the view's lines note when.
    void Expect(const char* key, std::int32_t id) {
        ui_.ExpectMessageWhile(key, id, [this, key] { view_.lines.push_back(std::string("asked ") + key); });
    }
    // The preferences as the next start reads them.
    std::unique_ptr<CPreferences> Stored() {
        auto stored = std::make_unique<CPreferences>();
        stored->Load(HKEY_CURRENT_USER);
        return stored;
    }

    testsupport::TempDir trays_;
    CPreferences prefs_;
    PLATTER_CPlatter platter_;
    testsupport::CFakeUiServices ui_;
    CRecordingStartupView view_{prefs_};
    CStartupQuestions questions_{prefs_, platter_, view_};
};

TEST_F(StartupQuestionsTest, TheFirstStartAsksTheAgreementFirstAndStoresIt) {
    prefs_.bAgreedToLicense = 0;
    Expect("BE_ASPINotFound_Help", IDNO);
    EXPECT_TRUE(questions_.Ask());
    EXPECT_EQ(view_.lines, (Lines{"agreement", "offer import", "song questions", "toolbar",
                                  "asked BE_ASPINotFound_Help"}));
    EXPECT_EQ(Stored()->bAgreedToLicense, 1);
}

TEST_F(StartupQuestionsTest, ARefusedAgreementEndsTheProgramWithoutItsQuestions) {
    prefs_.bAgreedToLicense = 0;
    view_.agree = false;
    EXPECT_FALSE(questions_.Ask());
    EXPECT_EQ(view_.lines, (Lines{"agreement", "stop work", "quit"}));
    EXPECT_TRUE(ui_.Calls().empty());
    // The run ended as it should: the next start finds no failed log.
    EXPECT_EQ(prefs_.bLogFailed, 0);
    EXPECT_EQ(prefs_.bAgreedToLicense, 0);
}

TEST_F(StartupQuestionsTest, EachMachineGetsOneQuestionAboutItsDrives) {
    struct {
        const char* what;
        bool ready;
        std::int32_t engine;
        const char* key;
        const char* page;
    } const cases[] = {
        {"no drive library", false, kEngineNotChosen, "BE_ASPINotFound_Help", "/drivehelp.htm?src=nodrive"},
        {"no drive library, the Zent engine", false, kEngineZent, "BE_ASPIZentNotFound_Help",
         "/zentdownload.htm?src=nodrive"},
        {"a library without drives", true, kEngineNotChosen, "BE_ASPIFoundButNoCDDevices",
         "/drivehelp.htm?src=nodrive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prefs_.bWarnAboutNoASPI = 1;
        platter_.ready = c.ready ? 1 : 0;
        platter_.burningEngine = c.engine;
        view_.lines.clear();
        testsupport::CFakeUiServices ui;
        ui.ExpectMessage(c.key, IDYES, false);
        EXPECT_TRUE(questions_.Ask());
        EXPECT_EQ(ui.MessageKeys(), Lines{c.key});
        ASSERT_EQ(ui.OpenedUrls().size(), 1u);
        EXPECT_NE(ui.OpenedUrls()[0].find(c.page), std::string::npos) << ui.OpenedUrls()[0];
        // Asked again at the next start.
        EXPECT_EQ(Stored()->bWarnAboutNoASPI, 1);
    }
}

TEST_F(StartupQuestionsTest, DoNotAskAgainAboutTheDrivesIsStoredAndLeadsToTheWriterQuestion) {
    ui_.ExpectMessage("BE_ASPINotFound_Help", IDNO, true);
    EXPECT_TRUE(questions_.Ask());
    EXPECT_TRUE(ui_.OpenedUrls().empty());
    EXPECT_EQ(Stored()->bWarnAboutNoASPI, 0);
    // The next start asks about the writer instead.
    ui_.ExpectMessage("BE_RecorderNotFound_Help", IDNO);
    EXPECT_TRUE(questions_.Ask());
    EXPECT_EQ(ui_.MessageKeys(), (Lines{"BE_ASPINotFound_Help", "BE_RecorderNotFound_Help"}));
}

TEST_F(StartupQuestionsTest, AMachineWithDrivesButNoWriterIsAskedToReportThem) {
    ReadyWithADrive();
    Expect("BE_RecorderNotFound_Help", IDYES);
    ui_.ExpectMessage("BE_RecorderNotFound_Help", IDYES, true);
    EXPECT_TRUE(questions_.Ask());
    EXPECT_EQ(view_.lines, (Lines{"offer import", "song questions", "toolbar", "asked BE_RecorderNotFound_Help"}));
    ASSERT_EQ(ui_.OpenedUrls().size(), 1u);
    EXPECT_EQ(ui_.OpenedUrls()[0].rfind(kNoRecorderReportPage, 0), 0u) << ui_.OpenedUrls()[0];
    EXPECT_EQ(Stored()->bWarnAboutNoRecorder, 1);
    // Do not ask again: stored, and the next start asks nothing.
    EXPECT_TRUE(questions_.Ask());
    EXPECT_EQ(Stored()->bWarnAboutNoRecorder, 0);
    EXPECT_TRUE(questions_.Ask());
    EXPECT_EQ(ui_.MessageKeys().size(), 2u);
}

TEST_F(StartupQuestionsTest, AMachineWithAWriterIsAskedNothing) {
    ReadyWithADrive();
    view_.recorder = true;
    EXPECT_TRUE(questions_.Ask());
    EXPECT_EQ(view_.lines, (Lines{"offer import", "song questions", "toolbar"}));
    EXPECT_TRUE(ui_.Calls().empty());
}

}  // namespace
