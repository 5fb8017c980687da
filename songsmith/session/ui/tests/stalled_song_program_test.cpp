// A song on a disk that stalls, in the running program: its read held at a
// gate in the song probe, as a hung mount holds it. Adding it through the
// Add Songs command, and starting a rip while the session's loader is held
// in its read, leave the window answering: the main thread's events run at
// once, the add dialog's Stop stops, the rip starts. The held song holds
// only itself: songs added beside or after it are read and become ready,
// Stop leaves it out for good, and a burn refuses it rather than wait for
// the disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platter/testsupport/disc_image_maker.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/app/ui/container_window.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/app/ui/tests/program_fixture.h"
#include "songsmith/app/ui/tests/program_window_closer.h"
#include "songsmith/cd/rip_settings.h"
#include "songsmith/cd/ui/cd_tab.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/session/session_columns.h"
#include "songsmith/session/tests/held_song_probe.h"
#include "songsmith/session/song_info_reader.h"
#include "songsmith/session/track_states.h"
#include "songsmith/session/ui/add_songs_dialog.h"
#include "songsmith/session/ui/session_list_pane.h"
#include "songsmith/session/ui/tests/tagged_songs.h"
#include "songvault/song_probe.h"
#include "testsupport/gui_input.h"
#include "testsupport/widget_png.h"

namespace {

using namespace std::chrono_literals;
using sessiontest::CHeldSongProbe;
using sessiontest::CReadGate;
using testsupport::FindControl;

// The gate opens by itself this long after the held read reached it: a
// program that waits on the read from its main thread stalls that long.
// A right program never meets it (each test opens the gate itself), so it
// lies far past what a test's other steps take on a loaded machine with the
// sanitizers (adding, reading and analysing songs took over 5 s there).
constexpr std::chrono::milliseconds kStall = 20000ms;
// The main thread must not wait on a worker longer than a frame (16 ms). A
// loaded machine running the sanitizers may take longer over one event
// (650 ms was seen at a load of 12 on 8 cores), never a stall's length: the
// checks allow this much and print what was measured.
constexpr qint64 kEventBoundMs = 2000;

// The program's library probe with its first read of one file held at a
// gate, as a stalled disk holds it; every read goes on to the program's own
// probe. In the library's place for the helper's life.
class CHeldLibraryProbe final : public ISongProbe, public CReadGate {
public:
    CHeldLibraryProbe(std::string path, CProgram& program, std::chrono::milliseconds openAfter)
        : CReadGate(std::move(path), openAfter), program_(program) {
        program_.library.SetSongProbe(this);
    }
    ~CHeldLibraryProbe() override {
        Open();
        // The held read leaves the gate before the gate goes.
        if (Entered()) WaitReturned();
        program_.library.SetSongProbe(&program_.libraryProbe);
    }
    CHeldLibraryProbe(const CHeldLibraryProbe&) = delete;
    CHeldLibraryProbe& operator=(const CHeldLibraryProbe&) = delete;

    bool Probe(const char* path, TSongProbeResult& result) override {
        const bool held = HoldFirstRead(path);
        const bool probed = program_.libraryProbe.Probe(path, result);
        if (held) MarkReturned();
        return probed;
    }

private:
    CProgram& program_;
};

// The longest wait, over rounds, for a call posted to the event loop to run.
qint64 LongestEventWaitMs(int rounds) {
    qint64 longest = 0;
    for (int round = 0; round < rounds; ++round) {
        bool ran = false;
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(0, qApp, [&ran] { ran = true; });
        while (!ran) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        longest = std::max(longest, clock.elapsed());
    }
    return longest;
}

class StalledSongProgramTest : public ProgramFixture {
protected:
    void SetUp() override {
        if (!sessiontest::HaveSoxAndLame()) GTEST_SKIP() << "no sox or lame";
    }
    // A song of a second made by sox and lame, its title in its tag.
    std::string MakeSong(const std::string& name, const std::string& title) {
        return sessiontest::MakeTaggedSong(home_.Path(), name, title);
    }
    // The session pane's table.
    static QTableView& Rows(CProgram& program) {
        CSessionListPane& pane = *program.mainWindow.MiddleBand()->SessionList();
        return *FindControl<QTableView>(pane.Window(), CSessionListPane::kList);
    }
    static QString Cell(CProgram& program, int row, int column) {
        return Rows(program).model()->index(row, column).data().toString();
    }
    // While the probe holds its read: what took waitedMs and the events
    // posted to the main thread meanwhile ran within the bound, long before
    // the gate opened by itself. What was measured is printed.
    static void ExpectTheWindowAnswers(const char* what, qint64 waitedMs, CReadGate& probe) {
        const qint64 longest = LongestEventWaitMs(20);
        std::printf("%s in %lld ms; the longest event wait was %lld ms (a frame: 16 ms)\n", what,
                    static_cast<long long>(waitedMs), static_cast<long long>(longest));
        EXPECT_LT(waitedMs, kEventBoundMs) << what;
        EXPECT_LT(longest, kEventBoundMs);
        EXPECT_FALSE(probe.OpenedByItself());
    }
    static std::vector<QString> Titles(CProgram& program) {
        std::vector<QString> titles;
        for (int row = 0; row < Rows(program).model()->rowCount(); ++row)
            titles.push_back(Cell(program, row, kColumnTitle));
        return titles;
    }
    static bool Ready(CProgram& program, int row) {
        return Cell(program, row, kColumnStatus) == ProgString("Status_Ready");
    }
    // An accelerator key (Ctrl with key), typed into the session's rows.
    static void CtrlKey(CProgram& program, Qt::Key key) { QTest::keyClick(&Rows(program), key, Qt::ControlModifier); }
    // Once the held read returned: until the session list took what the
    // reader read.
    static void AwaitTheReader(CProgram& program, CReadGate& probe) {
        ASSERT_TRUE(probe.WaitReturned());
        program.songReader.WaitForResult(testsupport::kHangLimitMs);
        EXPECT_TRUE(WaitFor([&] { return !program.songReader.WaitForResult(0); }));
    }
    // How long after the held read reached its gate the main thread heard
    // of it.
    static qint64 HeardAfterMs(CReadGate& probe) {
        EXPECT_TRUE(WaitFor([&probe] { return probe.Entered(); }));
        return std::chrono::duration_cast<std::chrono::milliseconds>(CReadGate::TClock::now() -
                                                                     probe.EnteredAt())
            .count();
    }
};

TEST_F(StalledSongProgramTest, AddingASongOnAStalledDiskLeavesTheWindowAnswering) {
    const std::string quick = MakeSong("quick", "Quick");
    const std::string stalled = MakeSong("stalled", "Stalled");
    const std::string after = MakeSong("after", "After");
    TProgramOptions options = Options();
    bool ran = false;
    options.whenShown = [&](CProgram& program) {
        CProgramWindowCloser closer(program, ui_);
        CHeldSongProbe probe(stalled, kStall);
        ui_.ExpectFile(true, KeyedText("AddSound"), {quick, stalled, after});
        bool stopped = false;
        testsupport::WhenModalShown([&](QWidget* dialog) {
            ExpectTheWindowAnswers("the held read was heard of", HeardAfterMs(probe), probe);
            // The songs before and after it joined; it shows preparing under
            // its file's name.
            EXPECT_TRUE(WaitFor([&] {
                return Cell(program, 0, kColumnTitle) == "Quick" && Cell(program, 2, kColumnTitle) == "After";
            }));
            EXPECT_EQ(Cell(program, 1, kColumnTitle), "stalled");
            EXPECT_EQ(Cell(program, 1, kColumnStatus), ProgString("Status_Prep"));
            testsupport::SaveWidgetPng(program.mainWindow.Window(), "session_song_on_a_stalled_disk");
            testsupport::SaveWidgetPng(dialog, "session_add_dialog_while_a_song_stalls");
            stopped = testsupport::ClickControl(dialog, CAddSongsDlg::kStopButton);
        });
        ASSERT_TRUE(ChooseMenuItem(program, cmd::kAddTracks));
        EXPECT_TRUE(stopped);
        EXPECT_FALSE(probe.OpenedByItself()) << "the dialog stopped while the song still stalled";
        // The stop ended the add: the song not added yet is not added.
        ASSERT_EQ(Rows(program).model()->rowCount(), 2);
        EXPECT_EQ(Cell(program, 1, kColumnTitle), "After");

        // Its read comes back into nothing.
        probe.Open();
        AwaitTheReader(program, probe);
        EXPECT_EQ(Rows(program).model()->rowCount(), 2);
        EXPECT_EQ(program.trackList.GetCount(), 2);
        EXPECT_TRUE(WaitFor([&] { return !program.trackList.HasPendingTracks(); }));
        ran = true;
    };
    CProgram program(options);
    EXPECT_EQ(program.Run({}), CProgram::kResultRan);
    EXPECT_TRUE(ran);
}

// The library import of an added song reads its file too: held at its own
// gate once the session's read of the song came back, it leaves the window
// answering and the add ending once the songs joined, and the song reaches
// the library once the disk answers.
TEST_F(StalledSongProgramTest, TheLibraryImportOfASongOnAStalledDiskLeavesTheWindowAnswering) {
    const std::string quick = MakeSong("quick", "Quick");
    const std::string stalled = MakeSong("stalled", "Stalled");
    const std::string after = MakeSong("after", "After");
    TProgramOptions options = Options();
    bool ran = false;
    options.whenShown = [&](CProgram& program) {
        CProgramWindowCloser closer(program, ui_);
        CHeldSongProbe probe(stalled, kStall);
        CHeldLibraryProbe import(stalled, program, kStall);
        ui_.ExpectFile(true, KeyedText("AddSound"), {quick, stalled, after});
        bool shown = false;
        testsupport::WhenModalShown([&](QWidget*) {
            ExpectTheWindowAnswers("the held read was heard of", HeardAfterMs(probe), probe);
            probe.Open();
            // The song's own read is back; its import now stalls.
            ExpectTheWindowAnswers("the held import was heard of", HeardAfterMs(import), import);
            EXPECT_TRUE(WaitFor([&] { return Cell(program, 1, kColumnTitle) == "Stalled"; }));
            shown = true;
        });
        ASSERT_TRUE(ChooseMenuItem(program, cmd::kAddTracks));
        EXPECT_TRUE(shown);
        EXPECT_FALSE(import.OpenedByItself()) << "the dialog ended while the import still stalled";
        ExpectTheWindowAnswers("the add dialog ended", 0, import);

        import.Open();
        EXPECT_TRUE(WaitFor([&] {
            TSVT_Song song;
            return program.library.FindSongByPath(&song, quick.c_str()) &&
                   program.library.FindSongByPath(&song, stalled.c_str()) &&
                   program.library.FindSongByPath(&song, after.c_str());
        }));
        EXPECT_TRUE(WaitFor([&] { return Cell(program, 2, kColumnTitle) == "After"; }));
        ran = true;
    };
    CProgram program(options);
    EXPECT_EQ(program.Run({}), CProgram::kResultRan);
    EXPECT_TRUE(ran);
}

// Quitting while an added song's read stalls: the window closes and the
// program ends within the reader's bound, the read left to its disk and
// nothing of the song taken; the read returns later into nothing.
TEST_F(StalledSongProgramTest, QuittingWhileASongsReadStallsEndsTheProgram) {
    const std::string stalled = MakeSong("stalled", "Stalled");
    // Opened by the test only once the program has ended.
    CHeldSongProbe probe(stalled);
    TProgramOptions options = Options();
    QElapsedTimer sinceClose;
    options.whenShown = [&](CProgram& program) {
        CProgramWindowCloser closer(program, ui_);
        program.sessionList->AddSongFile(stalled.c_str(), true);
        ASSERT_TRUE(WaitFor([&probe] { return probe.Entered(); }));
        sinceClose.start();
    };
    {
        CProgram program(options);
        EXPECT_EQ(program.Run({}), CProgram::kResultRan);
    }
    const qint64 endedMs = sinceClose.elapsed();
    std::printf("the program ended %lld ms after its window closed\n", static_cast<long long>(endedMs));
    EXPECT_FALSE(probe.OpenedByItself());
    EXPECT_LT(endedMs, CSongInfoReader::kEndWait.count() + 3000);
    probe.Open();
    EXPECT_TRUE(probe.WaitReturned());
}

TEST_F(StalledSongProgramTest, StartingARipWhileTheLoaderStallsLeavesTheWindowAnswering) {
    std::filesystem::create_directories(home_.Path() + "/tray");
    platter_test::WriteDiscImage(home_.Path() + "/tray", "disc", platter_test::AudioDiscLayout());
    CPreferences prefs;
    prefs.bWarnAboutIncompleteSongs = 0;
    prefs.CDDBAutoRetr = 0;
    prefs.RipFormat = kRipFormatWav;
    prefs.RipSignal = 0;
    std::snprintf(prefs.RipPath, sizeof prefs.RipPath, "%s/rips/", home_.Path().c_str());
    StorePreferences(prefs);
    const std::string song = MakeSong("song", "Song");
    TProgramOptions options = Options();
    bool ran = false;
    options.whenShown = [&](CProgram& program) {
        CProgramWindowCloser closer(program, ui_);
        // In the session, not analysed yet.
        HoldLoader(program);
        ui_.ExpectFile(true, KeyedText("AddSound"), {song});
        ASSERT_TRUE(ChooseMenuItem(program, cmd::kAddTracks));
        ASSERT_EQ(program.trackList.GetCount(), 1);
        CCDTrack& track = *program.trackList.GetAt(0);
        // The loader's read of the song stalls.
        CHeldSongProbe probe(song, kStall);
        ResumeLoader(program);
        ASSERT_TRUE(WaitFor([&] { return probe.Entered(); }));

        program.mainWindow.OnCommand(cmd::kFirstCdDrive);
        CCDTab* page = program.mainWindow.TabPane()->CdPages().at(0);
        page->DiscTimerTick();
        ASSERT_TRUE(WaitFor([&] { return page->Disc().RowCount() == 3; }));
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(testsupport::ClickControl(page->Window(), kCdRipId));
        ExpectTheWindowAnswers("the rip started", clock.elapsed(), probe);
        testsupport::SaveWidgetPng(program.mainWindow.Window(), "cd_rip_while_a_song_stalls");
        EXPECT_TRUE(WaitFor([&] { return !page->IsRipping(); }));

        // The rip's end started the loader again, which goes on with the
        // song once its read returns.
        probe.Open();
        EXPECT_TRUE(WaitFor([&] { return track.GetState() == kTrackReady; }))
            << track.GetState();
        ran = true;
    };
    CProgram program(options);
    EXPECT_EQ(program.Run({}), CProgram::kResultRan);
    EXPECT_TRUE(ran);
}

// Stop pressed while the first of four songs is held: the three read beside
// it joined, the held one does not, neither when the stop comes, nor when
// its read comes back, nor when the add is undone and redone.
TEST_F(StalledSongProgramTest, StopWhileTheFirstOfFourSongsStallsAddsNoMore) {
    const std::vector<std::string> songs = {MakeSong("one", "Song One"), MakeSong("two", "Song Two"),
                                            MakeSong("three", "Song Three"), MakeSong("four", "Song Four")};
    const std::vector<QString> joined = {"Song Two", "Song Three", "Song Four"};
    TProgramOptions options = Options();
    bool ran = false;
    options.whenShown = [&](CProgram& program) {
        CProgramWindowCloser closer(program, ui_);
        CHeldSongProbe probe(songs[0], kStall);
        ui_.ExpectFile(true, KeyedText("AddSound"), songs);
        bool stopped = false;
        testsupport::WhenModalShown([&](QWidget* dialog) {
            EXPECT_TRUE(WaitFor([&] { return probe.Entered(); }));
            EXPECT_TRUE(WaitFor([&] {
                return Rows(program).model()->rowCount() == 4 && Cell(program, 1, kColumnTitle) == joined[0] &&
                       Cell(program, 2, kColumnTitle) == joined[1] && Cell(program, 3, kColumnTitle) == joined[2];
            }));
            EXPECT_EQ(Cell(program, 0, kColumnStatus), ProgString("Status_Prep"));
            EXPECT_FALSE(probe.OpenedByItself()) << "the songs after the held one waited for it";
            stopped = testsupport::ClickControl(dialog, CAddSongsDlg::kStopButton);
        });
        ASSERT_TRUE(ChooseMenuItem(program, cmd::kAddTracks));
        EXPECT_TRUE(stopped);
        EXPECT_EQ(Titles(program), joined);

        probe.Open();
        AwaitTheReader(program, probe);
        EXPECT_EQ(Titles(program), joined) << "the held song joined once its read came back";
        CtrlKey(program, Qt::Key_Z);
        EXPECT_EQ(Rows(program).model()->rowCount(), 0);
        CtrlKey(program, Qt::Key_Y);
        EXPECT_EQ(Titles(program), joined) << "the redo brought the song the stop left out";
        EXPECT_EQ(program.trackList.GetCount(), 3);
        ran = true;
    };
    CProgram program(options);
    EXPECT_EQ(program.Run({}), CProgram::kResultRan);
    EXPECT_TRUE(ran);
}

// A local song added with a held one is read and analysed while the other
// stalls; after a stop, a later add of a local song is not held either.
TEST_F(StalledSongProgramTest, LocalSongsAddedBesideOrAfterAHeldOneBecomeReadyWhileItIsHeld) {
    const std::string held = MakeSong("held", "Held Song");
    const std::string local = MakeSong("local", "Local Song");
    const std::string later = MakeSong("later", "Later Song");
    TProgramOptions options = Options();
    bool ran = false;
    options.whenShown = [&](CProgram& program) {
        CProgramWindowCloser closer(program, ui_);
        CHeldSongProbe probe(held, kStall);
        ui_.ExpectFile(true, KeyedText("AddSound"), {held, local});
        bool stopped = false;
        testsupport::WhenModalShown([&](QWidget* dialog) {
            EXPECT_TRUE(WaitFor([&] { return probe.Entered(); }));
            EXPECT_TRUE(WaitFor([&] {
                return Rows(program).model()->rowCount() == 2 && Cell(program, 1, kColumnTitle) == "Local Song" &&
                       Ready(program, 1);
            })) << Cell(program, 1, kColumnStatus).toStdString();
            EXPECT_FALSE(probe.OpenedByItself()) << "the local song waited for the held one";
            stopped = testsupport::ClickControl(dialog, CAddSongsDlg::kStopButton);
        });
        ASSERT_TRUE(ChooseMenuItem(program, cmd::kAddTracks));
        EXPECT_TRUE(stopped);
        EXPECT_EQ(Titles(program), std::vector<QString>{"Local Song"});

        // The dialog of the later add ends by itself once its song is read.
        ui_.ExpectFile(true, KeyedText("AddSound"), {later});
        ASSERT_TRUE(ChooseMenuItem(program, cmd::kAddTracks));
        EXPECT_TRUE(WaitFor([&] { return Rows(program).model()->rowCount() == 2 && Ready(program, 1); }));
        EXPECT_EQ(Titles(program), (std::vector<QString>{"Local Song", "Later Song"}));
        EXPECT_FALSE(probe.Returned());
        EXPECT_FALSE(probe.OpenedByItself()) << "the later add waited for the held song";
        probe.Open();
        AwaitTheReader(program, probe);
        ran = true;
    };
    CProgram program(options);
    EXPECT_EQ(program.Run({}), CProgram::kResultRan);
    EXPECT_TRUE(ran);
}

// Closes, as a failure, any dialog that shows while it lives.
class CNoDialogShows {
public:
    CNoDialogShows() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            ADD_FAILURE() << "a dialog showed: " << modal->objectName().toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

// The Burn command with a song whose read is held refuses it as it refuses
// a missing song, its row selected, and starts no burn that would wait for
// the disk.
TEST_F(StalledSongProgramTest, ABurnRefusesASongStillBeingRead) {
    const std::string held = MakeSong("held", "Held Song");
    const std::string local = MakeSong("local", "Local Song");
    TProgramOptions options = Options();
    bool ran = false;
    options.whenShown = [&](CProgram& program) {
        CProgramWindowCloser closer(program, ui_);
        CHeldSongProbe probe(held, kStall);
        ui_.ExpectFile(true, KeyedText("AddSound"), {local});
        ASSERT_TRUE(ChooseMenuItem(program, cmd::kAddTracks));
        ASSERT_TRUE(WaitFor([&] { return Ready(program, 0); }));
        ASSERT_TRUE(program.sessionList->AddSongFile(held.c_str(), true));
        ASSERT_TRUE(WaitFor([&] { return probe.Entered(); }));
        {
            CNoDialogShows guard;
            ui_.ExpectMessage("BE_SongsNotReady", IDOK);
            ASSERT_TRUE(ChooseMenuItem(program, cmd::kBurn));
        }
        EXPECT_EQ(ui_.MessageKeys(), std::vector<std::string>{"BE_SongsNotReady"});
        EXPECT_FALSE(program.burner.Status().WorkerRunning());
        EXPECT_TRUE(program.trackList.GetAt(1)->IsSelected());
        EXPECT_FALSE(probe.OpenedByItself());
        probe.Open();
        AwaitTheReader(program, probe);
        EXPECT_EQ(Titles(program), (std::vector<QString>{"Local Song", "Held Song"}));
        ran = true;
    };
    CProgram program(options);
    EXPECT_EQ(program.Run({}), CProgram::kResultRan);
    EXPECT_TRUE(ran);
}

}  // namespace
