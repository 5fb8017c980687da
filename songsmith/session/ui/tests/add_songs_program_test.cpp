// Songs added in the running program, through its main window: an add
// undone and redone comes back as its songs were read (their tags' titles,
// lengths and analysis, in the rows and in the session file saved), for each
// way of adding; and the questions about songs that seem cut short come one
// at a time, in the order of the tracks, the "do not ask again" box of one
// keeping the rest from showing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "songsmith/app/ui/container_window.h"
#include "songsmith/app/ui/tests/program_fixture.h"
#include "songsmith/app/ui/tests/program_window_closer.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/session/session_columns.h"
#include "songsmith/session/tests/song_files.h"
#include "songsmith/session/ui/session_list_pane.h"
#include "songsmith/session/ui/tests/tagged_songs.h"
#include "testsupport/gui_input.h"
#include "testsupport/temp_dir.h"

namespace {

using testsupport::FindControl;

class AddSongsProgramTest : public ProgramFixture {
protected:
    static QTableView& Rows(CProgram& program) {
        CSessionListPane& pane = *program.mainWindow.MiddleBand()->SessionList();
        return *FindControl<QTableView>(pane.Window(), CSessionListPane::kList);
    }
    static std::vector<QString> Column(CProgram& program, int column) {
        std::vector<QString> cells;
        QTableView& rows = Rows(program);
        for (int row = 0; row < rows.model()->rowCount(); ++row)
            cells.push_back(rows.model()->index(row, column).data().toString());
        return cells;
    }
    static bool AllReady(CProgram& program, int count) {
        const std::vector<QString> states = Column(program, kColumnStatus);
        return static_cast<int>(states.size()) == count &&
               std::all_of(states.begin(), states.end(),
                           [](const QString& state) { return state == ProgString("Status_Ready"); });
    }
    // An accelerator key (Ctrl with key), typed into the session's rows.
    static void CtrlKey(CProgram& program, Qt::Key key) { QTest::keyClick(&Rows(program), key, Qt::ControlModifier); }
};

TEST_F(AddSongsProgramTest, AnUndoneAddComesBackAsItsSongsWereRead) {
    if (!sessiontest::HaveSoxAndLame()) GTEST_SKIP() << "no sox or lame";
    const std::string five = sessiontest::MakeTaggedSong(home_.Path(), "song05", "Tune Five", 2, 330);
    const std::string six = sessiontest::MakeTaggedSong(home_.Path(), "song06", "Tune Six", 3, 550);
    const std::string list = home_.File("two.m3u");
    testsupport::WriteWholeFile(list, five + "\n" + six + "\n");
    const std::vector<QString> titles = {"Tune Five", "Tune Six"};
    int saves = 0;
    // The two songs just added: undone and redone, then saved; the session
    // emptied again afterwards.
    auto undoRedoAndSave = [&](CProgram& program) {
        ASSERT_TRUE(WaitFor([&] { return AllReady(program, 2); })) << Column(program, kColumnStatus).size();
        ASSERT_EQ(Column(program, kColumnTitle), titles);
        const std::vector<QString> lengths = Column(program, kColumnLength);
        // Held back: the redone tracks show what they brought back, not a
        // new analysis.
        HoldLoader(program);
        CtrlKey(program, Qt::Key_Z);
        EXPECT_EQ(Rows(program).model()->rowCount(), 0);
        CtrlKey(program, Qt::Key_Y);
        EXPECT_EQ(Column(program, kColumnTitle), titles);
        EXPECT_EQ(Column(program, kColumnLength), lengths);
        EXPECT_TRUE(AllReady(program, 2)) << Column(program, kColumnStatus)[0].toStdString();

        const std::string saved = home_.File("redone" + std::to_string(++saves) + ".tps");
        ui_.ExpectFile(false, KeyedText("SaveTPS"), {saved});
        CtrlKey(program, Qt::Key_S);
        const std::string bytes = testsupport::ReadWholeFile(saved);
        EXPECT_NE(bytes.find("Tune Five"), std::string::npos);
        EXPECT_NE(bytes.find("Tune Six"), std::string::npos);
        ResumeLoader(program);
        program.mainWindow.OnCommand(cmd::kNewSession);
        ASSERT_EQ(Rows(program).model()->rowCount(), 0);
    };
    struct TWay {
        const char* name;
        std::vector<std::string> chosen;  // through Add Songs; none: dropped
    };
    const std::vector<TWay> ways = {{"add songs", {five, six}}, {"a playlist", {list}}, {"a drop", {}}};
    TProgramOptions options = Options();
    bool ran = false;
    options.whenShown = [&](CProgram& program) {
        CProgramWindowCloser closer(program, ui_);
        {
            SCOPED_TRACE("the command line");
            undoRedoAndSave(program);
        }
        for (const TWay& way : ways) {
            SCOPED_TRACE(way.name);
            if (way.chosen.empty()) {
                program.mainWindow.OnDropFiles({five, six});
            } else {
                ui_.ExpectFile(true, KeyedText("AddSound"), way.chosen);
                ASSERT_TRUE(ChooseMenuItem(program, cmd::kAddTracks));
            }
            undoRedoAndSave(program);
        }
        ran = true;
    };
    CProgram program(options);
    EXPECT_EQ(program.Run({five, six}), CProgram::kResultRan);
    EXPECT_TRUE(ran);
    EXPECT_EQ(saves, 4);
}

// Three songs that end at full level, added at once: asked about one at a
// time, in the order of their tracks, each box open while the loader finds
// the others cut short too; ticked in the first, no other box shows.
TEST_F(AddSongsProgramTest, CutShortSongsAreAskedAboutOneAtATimeInTrackOrder) {
    std::vector<std::string> songs;
    for (int i = 0; i < 3; ++i) {
        songs.push_back(home_.File("cut" + std::to_string(i + 1) + ".wav"));
        testsupport::WriteWholeFile(songs.back(),
                                    songfiles::WavBytes(44100, 2, 1100 + 100 * static_cast<std::uint32_t>(i),
                                                        14000 + 2000 * i));
    }
    for (const bool tick : {false, true}) {
        SCOPED_TRACE(tick ? "ticked in the first" : "never ticked");
        CPreferences earlier;
        earlier.bWarnAboutIncompleteSongs = 1;
        StorePreferences(earlier);
        TProgramOptions options = Options();
        bool ran = false;
        options.whenShown = [&](CProgram& program) {
            CProgramWindowCloser closer(program, ui_);
            // Read before any is analysed, so that the loader finds them in
            // their order.
            HoldLoader(program);
            ui_.ExpectFile(true, KeyedText("AddSound"), songs);
            ASSERT_TRUE(ChooseMenuItem(program, cmd::kAddTracks));
            ASSERT_EQ(program.trackList.GetCount(), 3);
            int open = 0;
            int deepest = 0;
            // A box runs the event loop until the loader found every song
            // cut short and its news was delivered.
            auto meanwhile = [&] {
                deepest = std::max(deepest, ++open);
                EXPECT_TRUE(WaitFor([&] {
                    for (int i = 0; i < 3; ++i)
                        if (!program.trackList.GetAt(i)->IsIncompleteWarned()) return false;
                    return true;
                }));
                for (int round = 0; round < 3; ++round) {
                    QCoreApplication::sendPostedEvents();
                    QCoreApplication::processEvents();
                }
                --open;
            };
            const std::size_t before = ui_.Calls().size();
            ui_.ExpectMessageWhile("SesErr_Incomplete", IDNO, meanwhile, tick);
            if (!tick) {
                ui_.ExpectMessageWhile("SesErr_Incomplete", IDNO, meanwhile);
                ui_.ExpectMessageWhile("SesErr_Incomplete", IDNO, meanwhile);
            }
            ResumeLoader(program);
            const std::size_t asked = tick ? 1 : 3;
            ASSERT_TRUE(WaitFor([&] { return ui_.Calls().size() == before + asked && open == 0; }));
            for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
            EXPECT_EQ(deepest, 1) << "a box showed over another";
            const std::vector<testsupport::TUiCall> calls = ui_.Calls();
            for (std::size_t i = 0; i < asked; ++i) {
                const std::string& text = calls[before + i].text;
                EXPECT_NE(text.find("Song " + std::to_string(i + 1) + ", \"cut" + std::to_string(i + 1)),
                          std::string::npos)
                    << text;
            }
            EXPECT_EQ(program.prefs.bWarnAboutIncompleteSongs, tick ? 0 : 1);
            EXPECT_EQ(program.trackList.GetCount(), 3);
            ran = true;
        };
        {
            CProgram program(options);
            EXPECT_EQ(program.Run({}), CProgram::kResultRan);
        }
        EXPECT_TRUE(ran);
        EXPECT_EQ(StoredPreferences()->bWarnAboutIncompleteSongs, tick ? 0 : 1);
    }
}

}  // namespace
