// A session file whose trims keep nothing of a song (a start past the end,
// or past the song's own end), opened in the running program's window and
// burned from it to the image drive: the row shows the song's length and
// the disc holds the whole song, compared with the samples the test wrote
// into the song, never with the program's own decode.
#include <QTableView>

#include "songsmith/burn/ui/tests/program_burn_fixture.h"
#include "songsmith/app/ui/container_window.h"
#include "songsmith/app/ui/main_window.h"
#include "songsmith/session/session_columns.h"
#include "songsmith/session/ui/session_list_pane.h"
#include "testsupport/hang_limit.h"

namespace {

using testsupport::FindControl;

class ProgramBurnTrimsTest : public burnprogram::ProgramBurnFixture {
protected:
    // Where a session file's only record keeps its trims: 36 bytes of
    // headers, then the user pair and the automatic pair, start and end.
    static constexpr std::size_t kUserStartAt = 36 + 6135;

    static void PutLe32(std::string& bytes, std::size_t at, std::int32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    }
    static std::string LengthCell(CProgram& program) {
        CSessionListPane& pane = *program.mainWindow.MiddleBand()->SessionList();
        auto* table = FindControl<QTableView>(pane.Window(), CSessionListPane::kList);
        return table->model()->index(0, kColumnLength).data().toString().toStdString();
    }
    static bool OneTrackReady(CProgram& program) {
        CTrackList& tracks = program.trackList;
        tracks.Lock();
        const bool ready = tracks.GetCount() == 1 && tracks.GetAt(0)->GetState() == kTrackReady;
        tracks.Unlock();
        return ready;
    }
};

TEST_F(ProgramBurnTrimsTest, TrimsThatKeepNothingOfTheSongBurnItWhole) {
    StoreBurnPreferences([](CPreferences& prefs) { prefs.bFirstBurnWarning = 0; });
    struct TCase {
        const char* what;
        std::int32_t trims[4];  // user start, end; automatic start, end
        bool automaticTrims;
    } cases[] = {
        {"the user's start past its end", {4000, 1000, 0, 5000}, false},
        {"the user's pair past the song's end", {7000, 9000, 0, 5000}, false},
        {"the automatic start past its end", {0, 5000, 3000, 2000}, true},
        {"both pairs past the song's end", {6100, 6900, 5200, 8300}, true},
    };
    RunProgram(BurnOptions(), [&](CProgram& program) {
        int seed = 0;
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.what);
            ++seed;
            // The session file: a 5-second song of its own, saved by the
            // program, then its trims written over.
            if (program.trackList.IsDirty()) ui_.ExpectMessage("Ses_Dirty", IDNO);
            program.mainWindow.OnCommand(cmd::kNewSession);
            const std::string song = Wav("song" + std::to_string(seed) + ".wav", 5, seed);
            AddTracks(program, {song});
            const std::string session = songs_ + "/trims" + std::to_string(seed) + ".tps";
            ui_.ExpectFile(false, KeyedText("SaveTPS"), {session});
            ASSERT_TRUE(ChooseMenuItem(program, cmd::kSaveAs));
            std::string bytes = testsupport::ReadWholeFile(session);
            ASSERT_EQ(bytes.size(), 36u + 6175u);
            for (std::size_t i = 0; i < 4; ++i) PutLe32(bytes, kUserStartAt + 4 * i, c.trims[i]);
            testsupport::WriteWholeFile(session, bytes);

            // Opened from the File menu.
            ui_.ExpectFile(true, KeyedText("FindTPS"), {session});
            ASSERT_TRUE(ChooseMenuItem(program, cmd::kOpenSession));
            ASSERT_TRUE(QTest::qWaitFor([&] { return OneTrackReady(program); }, testsupport::kHangLimitMs));
            program.prefs.bTrimSoundsAutomatically = c.automaticTrims ? 1 : 0;
            program.sessionList->UpdateTotals(true);
            QCoreApplication::processEvents();
            EXPECT_EQ(LengthCell(program), "00:05");

            TBurnDrive drive;
            drive.firstBurn = false;
            BurnFromTheWindow(program, drive);
            const std::string bin = testsupport::ReadWholeFile(TrayFile(1, "disc.bin"));
            const std::string expected = SectorPadded(Pcm(5, seed));
            EXPECT_EQ(bin.size(), expected.size());
            EXPECT_TRUE(bin == expected) << "the disc holds the whole song";
            // The user takes the disc out; a blank one goes in.
            ASSERT_TRUE(program.burner.Device()->Eject());
        }
    });
}

}  // namespace
