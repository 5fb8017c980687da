// The session pane over a session list of hand-made tracks: the rows'
// colours by load state, the totals line, the buttons, the scroll while a
// drag rests near an edge, and the divider's width toggle.
#include "songsmith/session/ui/session_list_pane.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/user_folders.h"
#include "songsmith/base/burn_status.h"
#include "songsmith/base/ui/app_resources.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/session/tests/hand_made_track.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/session_columns.h"
#include "songsmith/session/session_list.h"
#include "songsmith/session/track_list.h"
#include "songsmith/session/track_states.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/session/ui/session_row_delegate.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "testsupport/gui_input.h"
#include "testsupport/widget_png.h"
#include "utilities/keyed_text.h"
#include "utilities/undo_manager.h"

namespace {

using testsupport::FindControl;

// A burn status whose capacity each test sets: 74 * 60000 ms is 74 minutes, and the totals test
// sets 0 for its no-recorder text.
class CFixedBurn final : public IBurnStatus {
public:
    int BurnState() const override { return 0; }
    int DiscCapacityMs() override { return capacityMs; }
    bool GetStateText(char*, int) const override { return false; }
    int capacityMs = 74 * 60000;
};

// One pane bound to a session list of hand-made tracks; the parent is shown so that rows are laid
// out and can be grabbed as images.
class SessionPaneTest : public ::testing::Test {
protected:
    SessionPaneTest() {
        // The strings file is set first, so the ProgString and keyed texts the tests compare
        // against are read from it.
        SetStringFile(FindResourceFile("progstrings.txt").c_str());
        InitAppResources();
        parent_.resize(640, 400);
        pane_.Create(&parent_, 0, 0, 640, 400);
        // The pane is bound to the fixture's own list, tracks, preferences and undo manager.
        pane_.Bind(TSessionPaneBinding{&list_, &tracks_, &prefs_, &undo_, nullptr, nullptr});
        table_ = FindControl<QTableView>(pane_.Window(), CSessionListPane::kList);
        parent_.show();
    }
    // An empty binding detaches the pane from the members it was bound to.
    ~SessionPaneTest() override { pane_.Bind({}); }

    int AddTrack(const std::string& name, int lengthMs, int state) {
        return sessiontest::AddHandMadeTrack(tracks_, name, lengthMs, state, 17);
    }
    // Tracks added straight to the track list show in the table only once the rows are rebuilt;
    // the totals line is brought up to date with them.
    void ShowRows() {
        list_.RebuildRows();
        list_.UpdateTotals(true);
    }
    QString Totals() { return FindControl<QLabel>(pane_.Window(), CSessionListPane::kTotals)->text(); }

    QWidget parent_;
    CPreferences prefs_;
    // Members are built in the order declared, so prefs_ exists before tracks_ takes it, and
    // tracks_, undo_ and burn_ exist before list_ takes them.
    CTrackList tracks_{prefs_};
    CUndoMgr undo_{CUndoMgr::kDefaultMaxDepth};
    CFixedBurn burn_;
    CSessionList list_{TSessionListPartners{tracks_, prefs_, undo_, &burn_, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr}};
    CSessionListPane pane_;
    // Found only after the pane has been created in the constructor.
    QTableView* table_ = nullptr;
};

TEST_F(SessionPaneTest, RowsTakeTheirLoadStatesColoursAndThePlayingRowIsMarked) {
    // One track for each load state from 0 to 13, so each row's index equals its track's state.
    for (int state = 0; state <= 13; ++state) AddTrack("State " + std::to_string(state), 60000, state);
    ShowRows();
    pane_.Reposition(0, 0, 640, 400);
    // Row 7 is marked as playing.
    list_.OnPlayStateChanged(true, list_.RowSerial(7), 3);
    ASSERT_EQ(table_->model()->rowCount(), 14);
    EXPECT_EQ(table_->model()->index(7, kColumnStatus).data().toString(), ProgString("Playing"));
    // Row 6's track was made with state 6.
    EXPECT_EQ(table_->model()->index(6, kColumnStatus).data().toString(), ProgString("Status_Ready_But_Not_Loaded"));
    EXPECT_EQ(table_->model()->index(0, kColumnNumber).data().toString(), "1");
    testsupport::SaveWidgetPng(pane_.Window(), "session_pane_states");
    // At the default widths no length (an estimate's "~" included) and no
    // missing file's status is cut: the text and an average character on
    // either side fit the column.
    const QFontMetrics metrics(table_->font());
    // A text fits when its width plus one average character on each side is no wider than its
    // column.
    const auto fits = [&](int row, int column) {
        const QString text = table_->model()->index(row, column).data().toString();
        EXPECT_LE(metrics.horizontalAdvance(text) + 2 * metrics.averageCharWidth(), table_->columnWidth(column))
            << text.toStdString();
    };
    for (int row = 0; row < 14; ++row) fits(row, kColumnLength);
    // Because row equals state, the row numbered kTrackFileNotFound holds the track made with that
    // state.
    ASSERT_EQ(table_->model()->index(kTrackFileNotFound, kColumnStatus).data().toString(),
              ProgString("Status_FileNotFound"));
    fits(kTrackFileNotFound, kColumnStatus);

    // Each row's background, where no text lies (the empty Album column).
    const QImage drawn = table_->viewport()->grab().toImage();
    // Four pixels inside the Album column's right edge; the column is empty, so the pixel shows
    // only the row's background.
    const int albumX = table_->columnViewportPosition(kColumnAlbum) + table_->columnWidth(kColumnAlbum) - 4;
    for (int row = 0; row < 14; ++row) {
        // The table is 400 pixels high and may not show all 14 rows; checking stops at the first
        // row too low in the grabbed image.
        if (table_->rowViewportPosition(row) + 4 >= drawn.height()) break;
        // The row index doubles as the track's state, as the tracks were made.
        const QColor want = ColorFromColorRef(SessionRowBackground(row));
        const QColor got = drawn.pixelColor(albumX, table_->rowViewportPosition(row) + table_->rowHeight(row) / 2);
        EXPECT_EQ(got.rgb(), want.rgb()) << "state " << row;
    }
    // A colour reference keeps blue in its high byte, so 0xff0000 is blue and 0xffffff is white.
    EXPECT_EQ(QColor(ColorFromColorRef(0xff0000)), QColor(Qt::blue)) << "colour references hold blue in the high byte";
    EXPECT_EQ(SessionRowTextColor(1), 0xff0000u);
    EXPECT_EQ(SessionRowTextColor(10), 0xffffffu);
    EXPECT_EQ(SessionLinkColor(9, false), 0xffffffu);
    EXPECT_EQ(SessionLinkColor(3, false), 0xff0000u);
}

TEST_F(SessionPaneTest, TheTotalsBoxShowsEachOfItsFiveTexts) {
    struct TCase {
        const char* png;
        int capacityMs;
        int tracks;
        int lengthMs;
        int state;
    };
    // Five cases, each chosen to give a different totals text: no tracks; 2 one-minute tracks on a
    // 74-minute disc; 2 forty-minute tracks, 80 minutes against 74; tracks still waiting; and a
    // capacity of 0.
    const TCase cases[] = {
        {"session_totals_none", 74 * 60000, 0, 0, kTrackReady},
        {"session_totals_fits", 74 * 60000, 2, 60000, kTrackReady},
        {"session_totals_over", 74 * 60000, 2, 40 * 60000, kTrackReady},
        {"session_totals_estimate", 74 * 60000, 2, 60000, kTrackWaiting},
        {"session_totals_no_recorder", 0, 2, 60000, kTrackReady},
    };
    std::set<QString> seen;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.png);
        // The last case's tracks are cleared first, so each case's totals count only its own.
        list_.RemoveAll(false);
        burn_.capacityMs = c.capacityMs;
        for (int i = 0; i < c.tracks; ++i) AddTrack("Song " + std::to_string(i), c.lengthMs, c.state);
        ShowRows();
        EXPECT_EQ(Totals().toStdString(), list_.TotalsText());
        seen.insert(Totals());
        testsupport::SaveWidgetPng(FindControl<QLabel>(pane_.Window(), CSessionListPane::kTotals), c.png);
    }
    // Five different texts for five cases: no two cases share a text.
    EXPECT_EQ(seen.size(), 5u);
    // 74 here is the disc's 74 * 60000 ms in minutes.
    EXPECT_TRUE(seen.count(QString::fromStdString(FormatKeyedText("Total_None", {74}))));
}

TEST_F(SessionPaneTest, TheButtonsMoveAndDeleteTheSelectedRows) {
    for (const char* name : {"A", "B", "C"}) AddTrack(name, 60000, kTrackReady);
    ShowRows();
    auto* down = FindControl<QToolButton>(pane_.Window(), CSessionListPane::kMoveDown);
    // With no row selected, moving down is disabled.
    EXPECT_FALSE(down->isEnabled()) << "nothing selected";
    table_->selectRow(0);
    ASSERT_TRUE(down->isEnabled());
    // Row 0 (A) moves below B, giving B, A, C with A still selected.
    testsupport::ClickControl(pane_.Window(), CSessionListPane::kMoveDown);
    EXPECT_EQ(table_->model()->index(1, kColumnTitle).data().toString(), "A");
    // The selection followed A to row 1, so A is the row deleted, leaving B and C.
    testsupport::ClickControl(pane_.Window(), CSessionListPane::kDelete);
    ASSERT_EQ(table_->model()->rowCount(), 2);
    EXPECT_EQ(table_->model()->index(0, kColumnTitle).data().toString(), "B");
    EXPECT_EQ(table_->model()->index(1, kColumnTitle).data().toString(), "C");
    // Only the delete is undone, bringing back three rows.
    undo_.Undo();
    EXPECT_EQ(table_->model()->rowCount(), 3);
}

TEST_F(SessionPaneTest, TheSelectionFollowsItsTracksThroughASortAndItsUndo) {
    // Sorted by title these become Alpha, Bravo, Charlie, Delta, moving Delta from row 0 to row 3.
    for (const char* name : {"Delta", "Alpha", "Charlie", "Bravo"}) AddTrack(name, 60000, kTrackReady);
    ShowRows();
    table_->selectRow(0);
    const auto shown = [this] {
        // Pending events are processed first, so any selection update they carry is applied before
        // it is read.
        QCoreApplication::processEvents();
        std::vector<QString> titles;
        for (const QModelIndex& index : table_->selectionModel()->selectedRows())
            titles.push_back(index.siblingAtColumn(kColumnTitle).data().toString());
        return titles;
    };
    const auto selectedRow = [this] {
        const QModelIndexList rows = table_->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    };
    ASSERT_EQ(shown(), std::vector<QString>{"Delta"});
    // The header's signal is emitted directly, as a click on the Title header would emit it.
    table_->horizontalHeader()->sectionClicked(kColumnTitle);
    EXPECT_EQ(shown(), std::vector<QString>{"Delta"});
    EXPECT_EQ(selectedRow(), 3);
    // Undoing the sort puts Delta back in row 0, and the selection goes with it.
    undo_.Undo();
    EXPECT_EQ(shown(), std::vector<QString>{"Delta"});
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(SessionPaneTest, ADragRestingNearAnEdgeScrollsOneRowATimerStep) {
    // Sixty rows, far more than the 400-pixel table shows, so the list can scroll.
    for (int i = 0; i < 60; ++i) AddTrack("Song " + std::to_string(i), 60000, kTrackReady);
    ShowRows();
    QWidget* viewport = table_->viewport();
    const auto send = [viewport](QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
        QMouseEvent event(type, point, viewport->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    const int rowHeight = table_->rowHeight(0);
    send(QEvent::MouseButtonPress, QPoint(100, rowHeight / 2), Qt::LeftButton);
    // Moving one row height above the bottom edge while the button is held starts a drag that
    // rests near the bottom.
    send(QEvent::MouseMove, QPoint(100, viewport->height() - rowHeight), Qt::LeftButton);
    ASSERT_TRUE(pane_.Dragging());
    QScrollBar* bar = table_->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    // Each step near the bottom scrolls one row down: two steps take the bar from 0 to 2.
    pane_.DragScrollStep();
    pane_.DragScrollStep();
    EXPECT_EQ(bar->value(), 2) << "near the bottom: one row down a step";
    send(QEvent::MouseMove, QPoint(100, rowHeight), Qt::LeftButton);
    // Near the top, one step scrolls one row back up, from 2 to 1.
    pane_.DragScrollStep();
    EXPECT_EQ(bar->value(), 1) << "near the top: one row up";
    send(QEvent::MouseMove, QPoint(100, viewport->height() / 2), Qt::LeftButton);
    pane_.DragScrollStep();
    EXPECT_EQ(bar->value(), 1) << "in the middle: still";
    const int target = pane_.DragTarget();
    send(QEvent::MouseButtonRelease, QPoint(100, viewport->height() / 2), Qt::NoButton);
    EXPECT_FALSE(pane_.Dragging());
    // The dragged row left from above the target, so the rows between move up one and Song 0 ends
    // at target - 1.
    EXPECT_EQ(table_->model()->index(target - 1, kColumnTitle).data().toString(), "Song 0")
        << "the dragged first row lands above the target row";
}

TEST_F(SessionPaneTest, TheCursorShowsWhatAClickWouldDo) {
    for (const char* name : {"A", "B"}) AddTrack(name, 60000, kTrackReady);
    ShowRows();
    QWidget* viewport = table_->viewport();
    const auto cursorAt = [viewport](QPoint point, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
        return viewport->cursor().pixmap().toImage();
    };
    const CAppResources& resources = *AppResources();
    const int y = table_->rowHeight(0) / 2;
    const int linkX = table_->columnViewportPosition(kColumnLink) + 5;
    const int titleX = table_->columnViewportPosition(kColumnTitle) + 20;
    // At x = 5 the play-song cursor shows.
    EXPECT_EQ(cursorAt(QPoint(5, y), Qt::NoButton), resources.Cursor(kCursorPlaySong).pixmap().toImage());
    EXPECT_EQ(cursorAt(QPoint(linkX, y), Qt::NoButton), resources.Cursor(kCursorLink).pixmap().toImage());
    EXPECT_EQ(viewport->cursor().shape(), resources.Cursor(kCursorLink).shape());
    cursorAt(QPoint(titleX, y), Qt::NoButton);
    // No cursor set on the viewport over the title: it falls back to the list's own.
    EXPECT_FALSE(viewport->testAttribute(Qt::WA_SetCursor)) << "elsewhere the list's own cursor";

    QMouseEvent press(QEvent::MouseButtonPress, QPoint(titleX, y), viewport->mapToGlobal(QPoint(titleX, y)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    // Moving one and a half rows from the press with the button held starts a drag and shows the
    // drag cursor.
    EXPECT_EQ(cursorAt(QPoint(titleX, y + 3 * table_->rowHeight(0) / 2), Qt::LeftButton),
              resources.Cursor(kCursorDragSong).pixmap().toImage());
    EXPECT_TRUE(pane_.Dragging());
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(titleX, y), viewport->mapToGlobal(QPoint(titleX, y)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The release ends the drag.
    QApplication::sendEvent(viewport, &release);
    EXPECT_FALSE(pane_.Dragging());
}

TEST_F(SessionPaneTest, StopEndsTheAddSongsDialogWithTheRestLeftOut) {
    testsupport::CFakeUiServices ui;
    std::vector<std::string> files;
    // Two hundred paths that do not exist, enough to keep the dialog open until its stop control
    // is clicked.
    for (int i = 0; i < 200; ++i) files.push_back("/nowhere/song " + std::to_string(i) + ".mp3");
    QString title;
    // Runs as the modal add-songs dialog shows, keeping its title and clicking its stop control.
    testsupport::WhenModalShown([&title](QWidget* dialog) {
        title = dialog->windowTitle();
        EXPECT_EQ(dialog->objectName(), "148");
        testsupport::ClickControl(dialog, 2);
    });
    // The stopped add still returns 1 and shows no message.
    EXPECT_EQ(list_.AddSongsWithProgress(files, true, false), 1) << "a stopped list warns of nothing";
    EXPECT_EQ(title, ProgString("ILD_Title"));
    // Stopped before every file was tried, so fewer than all 200 are counted.
    EXPECT_LT(list_.AddListFailed(), 200);
    EXPECT_EQ(table_->model()->rowCount(), 0);
    EXPECT_TRUE(ui.Calls().empty());
}

TEST_F(SessionPaneTest, ADividerDoubleClickTogglesBetweenTheDefaultAndTheFittingWidth) {
    AddTrack("A title much longer than the column's default width allows it to show", 60000, kTrackReady);
    ShowRows();
    QHeaderView* header = table_->horizontalHeader();
    // The title column starts at its default width, at least 190 pixels.
    const int byDefault = pane_.DefaultColumnWidth(kColumnTitle);
    EXPECT_GE(byDefault, 190);
    EXPECT_EQ(header->sectionSize(kColumnTitle), byDefault);
    // The title is longer than the default allows, so the fitting width is wider; a second toggle
    // returns to the default.
    pane_.ToggleColumnWidth(kColumnTitle);
    EXPECT_GT(header->sectionSize(kColumnTitle), byDefault);
    pane_.ToggleColumnWidth(kColumnTitle);
    EXPECT_EQ(header->sectionSize(kColumnTitle), byDefault);
}

}  // namespace
