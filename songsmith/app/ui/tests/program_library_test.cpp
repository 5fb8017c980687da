// The session list's commands that reach the Library page, run through the
// whole program: deleting the focused track's song from the library takes
// its row with it, and one undo brings both back; Locate in Library shows
// the song's row whichever page was in front.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "songsmith/app/ui/container_window.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/app/ui/tests/program_fixture.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/library/ui/library_tab.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/session/session_columns.h"
#include "songsmith/session/ui/session_list_pane.h"
#include "testsupport/gui_input.h"
#include "testsupport/temp_dir.h"

namespace {

std::string Le(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// A tenth of a second of silent CD audio at path.
void WriteSilentWave(const std::string& path) {
    const std::string pcm(44100 / 10 * 4, '\0');
    const std::string format =
        Le(1, 2) + Le(2, 2) + Le(44100, 4) + Le(44100 * 4, 4) + Le(4, 2) + Le(16, 2);
    const std::string body =
        "WAVE" + std::string("fmt ") + Le(16, 4) + format + "data" + Le(pcm.size(), 4) + pcm;
    testsupport::WriteWholeFile(path, "RIFF" + Le(body.size(), 4) + body);
}

class ProgramLibraryTest : public ProgramFixture {
protected:
    // Adds the song at path to the session through the add list, which imports
    // it into the library (its file read on the list's reader, waited for
    // here); true once the import's message placed it in the library's tree.
    static bool AddAndImport(CProgram& program, const std::string& path) {
        // The silent song would bring the loader's own question whenever it got
        // to it, and its analysis would mark the session modified: held back,
        // neither comes.
        HoldLoader(program);
        program.sessionList->BeginAddList({path}, true, false);
        while (program.sessionList->AddListTick()) program.sessionList->WaitForSongReads();
        program.sessionList->FinishAddList();
        CLibraryTab* page = program.mainWindow.TabPane()->GetLibraryTab();
        return WaitFor([&] { return page->Nodes().FindSongByPath(path) != nullptr; });
    }
};

TEST_F(ProgramLibraryTest, DeletingTheFocusedTracksSongTakesItsRowAsOneUndoStep) {
    testsupport::TempDir songs;
    const std::string path = songs.File("tone.wav");
    WriteSilentWave(path);
    struct {
        bool imported = false;
        bool inTrash = false;
        int tracksAfterDelete = -1;
        bool restored = false;
        int tracksAfterUndo = -1;
    } seen;
    TProgramOptions options = Options();
    options.whenShown = [&](CProgram& program) {
        CLibraryTab* page = program.mainWindow.TabPane()->GetLibraryTab();
        seen.imported = AddAndImport(program, path);
        if (seen.imported && program.trackList.GetCount() == 1) {
            program.sessionList->SelectTrack(program.trackList.GetAt(0)->GetSerial());
            program.mainWindow.OnCommand(cmd::kTrackLibDelete);
            const CLibNode* song = page->Nodes().FindSongByPath(path);
            seen.inTrash = song != nullptr && song->inTrash;
            seen.tracksAfterDelete = program.trackList.GetCount();
            program.undo.Undo();
            song = page->Nodes().FindSongByPath(path);
            seen.restored = song != nullptr && !song->inTrash;
            seen.tracksAfterUndo = program.trackList.GetCount();
        }
        // The session is not kept: No to the close's question.
        if (program.trackList.IsDirty()) ui_.ExpectMessage("Ses_Dirty", IDNO);
        EXPECT_TRUE(program.mainWindow.Window()->close());
    };
    CProgram program(options);
    program.SetSessionLoader([](const std::vector<std::string>&) {});
    EXPECT_EQ(program.Run({}), CProgram::kResultRan);
    EXPECT_TRUE(seen.imported);
    EXPECT_TRUE(seen.inTrash);
    EXPECT_EQ(seen.tracksAfterDelete, 0);
    EXPECT_TRUE(seen.restored);
    EXPECT_EQ(seen.tracksAfterUndo, 1);
}

// Locate in Library is chosen from the menu of the song's row in the session,
// first with the Find page in front, then with the Library page itself in
// front and another row current, then with the pane hidden: each time the
// pane shows the Library page with the song's row current (the Library page
// command it went through hid a page already in front).
TEST_F(ProgramLibraryTest, LocateInLibraryShowsTheSongsRowWhicheverPageWasInFront) {
    testsupport::TempDir songs;
    const std::string path = songs.File("located.wav");
    const std::string other = songs.File("other.wav");
    WriteSilentWave(path);
    WriteSilentWave(other);
    struct TLook {
        bool chosen = false;
        bool paneShown = false;
        bool libraryInFront = false;
        std::string currentSong;
    };
    std::vector<TLook> looks;
    bool imported = false;
    TProgramOptions options = Options();
    options.whenShown = [&](CProgram& program) {
        CLibraryTab* page = program.mainWindow.TabPane()->GetLibraryTab();
        imported = AddAndImport(program, other) && AddAndImport(program, path);
        if (!imported || program.trackList.GetCount() != 2) {
            ADD_FAILURE() << "the songs did not join the session and the library";
        } else {
            int row = 0;
            while (row < program.trackList.GetCount() &&
                   program.trackList.GetAt(row)->GetPath() != path)
                ++row;
            CSessionListPane& pane = *program.mainWindow.MiddleBand()->SessionList();
            auto* table =
                testsupport::FindControl<QTableView>(pane.Window(), CSessionListPane::kList);
            ASSERT_NE(table, nullptr);
            // The user clicks the song's row and chooses Locate in Library
            // from the row's menu.
            auto look = [&] {
                TLook seen;
                const QPoint cell =
                    table->visualRect(table->model()->index(row, kColumnTitle)).center();
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
                std::unique_ptr<QMenu> menu = pane.MakeContextMenu(cell);
                for (QAction* action : menu->actions()) {
                    if (action->text() != ProgString("SesM_Locate")) continue;
                    seen.chosen = action->isEnabled();
                    action->trigger();
                }
                seen.paneShown = program.mainWindow.MiddleBand()->TabPaneShown();
                seen.libraryInFront = program.mainWindow.TabPane()->GetCurrentPage() == page;
                const CLibNode* node = CLibraryTab::NodeOfItem(page->Tree()->currentItem());
                seen.currentSong = node != nullptr && node->IsSong() ? node->text : "";
                looks.push_back(seen);
            };
            program.mainWindow.ShowLibraryPage();
            program.mainWindow.OnCommand(cmd::kFindPage);
            look();
            page->LocateSongByPath(other.c_str());
            look();
            program.mainWindow.OnCommand(cmd::kLibraryPage);
            look();
        }
        if (program.trackList.IsDirty()) ui_.ExpectMessage("Ses_Dirty", IDNO);
        EXPECT_TRUE(program.mainWindow.Window()->close());
    };
    CProgram program(options);
    program.SetSessionLoader([](const std::vector<std::string>&) {});
    EXPECT_EQ(program.Run({}), CProgram::kResultRan);
    ASSERT_TRUE(imported);
    ASSERT_EQ(looks.size(), 3u);
    const char* const before[] = {"the Find page", "the Library page on another row", "no page"};
    for (std::size_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE(before[i]);
        EXPECT_TRUE(looks[i].chosen);
        EXPECT_TRUE(looks[i].paneShown);
        EXPECT_TRUE(looks[i].libraryInFront);
        EXPECT_EQ(looks[i].currentSong, path);
    }
}

}  // namespace
