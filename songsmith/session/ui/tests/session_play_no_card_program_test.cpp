// Playing a session row in the running program on a machine without a sound
// card: a double-click and the row menu's Play each bring the "no usable
// sound card" box, and the row is not shown as playing afterwards, since
// nothing plays.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/wave_out_null.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/app/ui/container_window.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/app/ui/tests/program_fixture.h"
#include "songsmith/app/ui/tests/program_window_closer.h"
#include "songsmith/session/session_columns.h"
#include "songsmith/session/ui/session_list_pane.h"
#include "testsupport/gui_input.h"
#include "testsupport/widget_png.h"

namespace {

using testsupport::FindControl;

class SessionPlayNoCardProgramTest : public ProgramFixture {
protected:
    // Runs what was posted to the event loop before now.
    static void RunPostedEvents() {
        bool ran = false;
        QTimer::singleShot(0, qApp, [&ran] { ran = true; });
        EXPECT_TRUE(WaitFor([&ran] { return ran; }));
    }
    // How many "no sound card" boxes were shown.
    long NoCardBoxes() const {
        const auto keys = ui_.MessageKeys();
        return std::count(keys.begin(), keys.end(), std::string("PEM_NoValidSoundcard"));
    }
};

TEST_F(SessionPlayNoCardProgramTest, APlayedRowIsNotShownPlayingWithoutASoundCard) {
    if (std::system("command -v sox >/dev/null") != 0) GTEST_SKIP() << "no sox";
    const std::string song = home_.Path() + "/song.wav";
    ASSERT_EQ(std::system(("sox -R -D -n -r 44100 -c 2 -b 16 '" + song + "' synth 2 sine 440 vol -6dB").c_str()), 0);
    TProgramOptions options = Options();
    bool ran = false;
    options.whenShown = [&](CProgram& program) {
        // The window closes however the checks end, so the run ends too.
        CProgramWindowCloser closer(program, ui_);
        CSessionListPane& pane = *program.mainWindow.MiddleBand()->SessionList();
        auto* table = FindControl<QTableView>(pane.Window(), CSessionListPane::kList);
        ASSERT_NE(table, nullptr);
        ui_.ExpectFile(true, KeyedText("AddSound"), {song});
        ASSERT_TRUE(ChooseMenuItem(program, cmd::kAddTracks));
        const auto status = [&] { return table->model()->index(0, kColumnStatus).data().toString(); };
        ASSERT_TRUE(WaitFor([&] { return status() == ProgString("Status_Ready"); }));
        const QPoint row = table->visualRect(table->model()->index(0, kColumnTitle)).center();

        ui_.ExpectMessage("PEM_NoValidSoundcard", IDOK);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, row);
        EXPECT_TRUE(WaitFor([&] { return NoCardBoxes() == 1; }));
        RunPostedEvents();
        EXPECT_EQ(status(), ProgString("Status_Ready")) << "after a double-click";
        EXPECT_EQ(program.sessionList->PlayingSerial(), -1);

        ui_.ExpectMessage("PEM_NoValidSoundcard", IDOK);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row);
        std::unique_ptr<QMenu> menu = pane.MakeContextMenu(row);
        const auto actions = menu->actions();
        const auto play = std::find_if(actions.begin(), actions.end(),
                                       [](QAction* action) { return action->data().toInt() == cmd::kPlayTrack; });
        ASSERT_NE(play, actions.end());
        (*play)->trigger();
        EXPECT_TRUE(WaitFor([&] { return NoCardBoxes() == 2; }));
        RunPostedEvents();
        EXPECT_EQ(status(), ProgString("Status_Ready")) << "after the row menu's Play";
        EXPECT_EQ(program.sessionList->PlayingSerial(), -1);
        testsupport::SaveWidgetPng(pane.Window(), "session_pane_played_without_a_sound_card");

        ran = true;
    };
    // A machine without a sound card, whatever this one has.
    IWaveOutBackend* previous = SetWaveOutBackend(&MissingCardWaveOutBackend());
    {
        CProgram program(options);
        EXPECT_EQ(program.Run({}), CProgram::kResultRan);
    }
    SetWaveOutBackend(previous);
    EXPECT_TRUE(ran);
}

}  // namespace
