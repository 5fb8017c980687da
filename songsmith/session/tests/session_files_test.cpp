// The session's files without a window: the question before a modified
// session is left, Save and Save As (a name chosen when the session has
// none of the user's, the extension added, a failure said), Open (a session
// file replaces the tracks only once it loaded), a recent session that is
// gone, and the automatic save before a burn.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "songsmith/session/session_files.h"
#include "songsmith/session/tests/session_list_fixture.h"

namespace sessiontest {
namespace {

namespace fs = std::filesystem;

// The main window as the session's files see it; each step written down.
class CRecordingFilesView : public ISessionFilesView {
public:
    void* Owner() override { return nullptr; }
    void AddRecentSession(const char* path) override { lines.push_back(std::string("recent ") + path); }
    void UpdateTitle() override { lines.push_back("title"); }
    void RunSaveCommand() override {
        lines.push_back("save command");
        if (files != nullptr) files->Save();
    }
    void ShowBusy(bool busy) override { lines.push_back(busy ? "busy" : "idle"); }

    CSessionFiles* files = nullptr;
    Lines lines;
};

class SessionFilesTest : public SessionListTest {
protected:
    void SetUp() override {
        std::snprintf(prefs_.Marovelle_Temp_Dir, sizeof prefs_.Marovelle_Temp_Dir, "%s", temp_.File("temp").c_str());
        fs::create_directories(prefs_.Marovelle_Temp_Dir);
        view_.files = &files_;
        AddTrack("first");
        AddTrack("second");
        ShowRows();
    }

    CRecordingFilesView view_;
    CSessionFiles files_{{*list_, tracks_, prefs_, undo_, [] { return std::time_t{1700000000}; }}, view_};
};

TEST_F(SessionFilesTest, ASessionWithoutANameIsSavedUnderTheNameChosen) {
    tracks_.SetDirty(true);
    // Cancelled: the session stays modified, and may not be left.
    ui_.ExpectMessage("Ses_Dirty", IDYES);
    ui_.ExpectFile(false, "Save Song List As", {});
    EXPECT_FALSE(files_.AskToSave());
    EXPECT_TRUE(tracks_.IsDirty());
    ui_.ExpectMessage("Ses_Dirty", IDCANCEL);
    EXPECT_FALSE(files_.AskToSave());
    ui_.ExpectMessage("Ses_Dirty", IDNO);
    EXPECT_TRUE(files_.AskToSave());
    EXPECT_TRUE(tracks_.IsDirty());

    // Chosen without the extension: it is added.
    const std::string chosen = temp_.File("lists/mine");
    fs::create_directories(temp_.File("lists"));
    view_.lines.clear();
    ui_.ExpectMessage("Ses_Dirty", IDYES);
    ui_.ExpectFile(false, "Save Song List As", {chosen});
    EXPECT_TRUE(files_.AskToSave());
    EXPECT_FALSE(tracks_.IsDirty());
    EXPECT_TRUE(fs::exists(chosen + ".tps"));
    EXPECT_EQ(tracks_.GetSessionName(), chosen + ".tps");
    EXPECT_EQ(view_.lines, (Lines{"save command", "recent " + chosen + ".tps", "title"}));
    EXPECT_STREQ(prefs_.lastSessionDir, temp_.File("lists").c_str());
    // A clean session is left without a question.
    EXPECT_TRUE(files_.AskToSave());
}

TEST_F(SessionFilesTest, ASessionNamedAfterAnAutomaticSaveIsSavedAs) {
    tracks_.SetSessionName((std::string(prefs_.Marovelle_Temp_Dir) + "/auto.tps").c_str());
    tracks_.SetDirty(true);
    ui_.ExpectFile(false, "Save Song List As", {});
    files_.Save();
    EXPECT_TRUE(tracks_.IsDirty());
    // A name of the user's is saved in place; one that cannot be written
    // is said.
    const std::string blocked = temp_.File("not-a-folder");
    testsupport::WriteWholeFile(blocked, "x");
    tracks_.SetSessionName((blocked + "/list.tps").c_str());
    ui_.ExpectMessage("Ses_FailedToSave", IDOK);
    files_.Save();
    EXPECT_TRUE(tracks_.IsDirty());
}

TEST_F(SessionFilesTest, OpenReplacesTheTracksOnlyWhenTheFileLoads) {
    const std::string saved = temp_.File("two.tps");
    ASSERT_TRUE(tracks_.SaveSession(saved.c_str()));
    const std::string damaged = temp_.File("damaged.tps");
    testsupport::WriteWholeFile(damaged, "not a session");
    // A step to undo, and the session clean again.
    undo_.NextUndoSet();
    list_->RemoveTrack(tracks_.GetAt(1)->GetSerial(), true);
    tracks_.SetDirty(false);

    ui_.ExpectFile(true, "Open Song List", {damaged});
    ui_.ExpectMessage("Ses_FailedToLoad", IDOK);
    files_.Open();
    EXPECT_EQ(Names(), "first");
    EXPECT_TRUE(undo_.CanUndo()) << "a file that fails keeps the undo history";

    view_.lines.clear();
    ui_.ExpectFile(true, "Open Song List", {saved});
    files_.Open();
    EXPECT_EQ(Names(), "first second");
    EXPECT_EQ(tracks_.GetSessionName(), saved);
    EXPECT_FALSE(tracks_.IsDirty());
    EXPECT_FALSE(undo_.CanUndo());
    EXPECT_EQ(view_.lines, (Lines{"busy", "idle", "recent " + saved, "title"}));
}

TEST_F(SessionFilesTest, ARecentSessionThatIsGoneIsSaid) {
    prefs_.RecentFiles.AddLatestString(temp_.File("gone.tps").c_str());
    ui_.ExpectMessage("Ses_FileNotFound", IDOK);
    files_.OpenRecent(0);
    EXPECT_EQ(Names(), "first second");
    EXPECT_TRUE(view_.lines.empty());
}

TEST_F(SessionFilesTest, TheAutomaticSaveKeepsTheSessionAsItWas) {
    files_.AutoSave();
    // Named by the time and the first track, in the temporary folder.
    const std::string expected = std::string(prefs_.Marovelle_Temp_Dir) +
                                 "/first  - 11-14 22 hrs 13 mins 20 secs (AutoSave).tps";
    EXPECT_TRUE(fs::exists(expected));
    // Clean: not among the recent sessions; modified: it is, and stays
    // modified.
    EXPECT_TRUE(view_.lines.empty());
    tracks_.SetDirty(true);
    files_.AutoSave();
    EXPECT_EQ(view_.lines, Lines{"recent " + expected});
    EXPECT_TRUE(tracks_.IsDirty());
    EXPECT_EQ(tracks_.GetSessionName(), "");
}

}  // namespace
}  // namespace sessiontest
