// The CD page as a user meets it in the real main window: image drives in
// temporary trays with generated discs, the disc timer's ticks called
// directly, the controls found by their ids, pictures written for a look.
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "songsmith/app/ui/tests/main_window_fixture.h"
#include "platform/message_box.h"
#include "platform/user_folders.h"
#include "platter/testsupport/disc_image_maker.h"
#include "songsmith/cd/ui/cd_tab.h"
#include "songsmith/app/ui/container_window.h"
#include "songsmith/cd/cd_page_services.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/tests/fixed_burn_status.h"
#include "songsmith/session/tests/song_files.h"
#include "songsmith/session/tests/track_list_partners.h"
#include "songsmith/cd/ui/edit_cd_tag_dlg.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "testsupport/gui_input.h"
#include "testsupport/widget_png.h"

namespace {

using testsupport::FindControl;
using testsupport::SaveWidgetPng;

class CdTabTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // Pages read the drive's state from driveState_; at 0 the drive is free, and tests set
        // other values to make ticks and menus act as during a burn step.
        SetDriveStateSource(&driveState_);
        // Titles are looked up only when a test asks: no server is asked,
        // and no cached titles name the generated discs.
        prefs_->CDDBAutoRetr = 0;
        std::filesystem::remove(GetUserDataDir() + "cdplayer.ini");
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        // Cleared only after the fixture's teardown, so the source is still set while the window
        // and its pages close.
        SetDriveStateSource(nullptr);
    }

    // Trays hold no disc until a test puts one in.
    void OpenWithEmptyTrays(int drives) {
        // Overrides the fresh-tray media so trays open empty; without it a fresh tray holds a
        // blank CD-R.
        platter_->imageDrive.freshMedia = PLATTER_MEDIA_NONE;
        Open(drives);
    }
    // Each drive's tray is its own folder, tray0, tray1 and so on, and the page is labelled by
    // that folder name.
    std::string Tray(int drive) const { return trays_.Path() + "/tray" + std::to_string(drive); }
    void InsertDisc(int drive, const platter_test::TImageLayout& layout) {
        // The image is written under the name disc, the same files TakeDiscOut removes.
        platter_test::WriteDiscImage(Tray(drive), "disc", layout);
    }
    // One drive's page in front with the three-track audio disc read.
    void ShowAudioDiscPage() {
        OpenWithEmptyTrays(1);
        ShowPage(0);
        InsertDisc(0, platter_test::AudioDiscLayout());
        Page(0)->DiscTimerTick();
        Settle();
        ASSERT_EQ(Rows(0), 3);
    }
    void TakeDiscOut(int drive) {
        // Both the sheet and its data file go; removing only the data file reads as a blank disc
        // instead of an empty tray.
        std::filesystem::remove(Tray(drive) + "/disc.cue");
        std::filesystem::remove(Tray(drive) + "/disc.bin");
    }
    CCDTab* Page(int drive) const { return main_->TabPane()->CdPages().at(static_cast<std::size_t>(drive)); }
    // Brings the drive's page to the front through the CD menu.
    void ShowPage(int drive) {
        // Drive menu items are numbered in drive order from kFirstCdDrive.
        QAction* item = MenuItem(cmd::kFirstCdDrive + drive);
        ASSERT_NE(item, nullptr);
        item->trigger();
        Settle();
    }
    QTableView* List(int drive) const { return FindControl<QTableView>(Page(drive)->Window(), kCdListId); }
    QString Cell(int drive, int row, int column) const {
        return List(drive)->model()->index(row, column).data().toString();
    }
    int Rows(int drive) const { return List(drive)->model()->rowCount(); }
    QString StatusText(int drive) const { return FindControl<QLabel>(Page(drive)->Window(), kCdStatusId)->text(); }
    // A left click in a row at x from the list's left edge.
    void ClickRow(int drive, int row, int x) {
        QTableView* list = List(drive);
        // y is the middle of the row; x is in viewport coordinates, so a horizontal scroll shifts
        // what a given x hits.
        const int y = list->rowViewportPosition(row) + list->rowHeight(row) / 2;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, y));
        Settle();
    }
    std::vector<QString> MessageRows(int drive) const {
        std::vector<QString> texts;
        // Column 0 carries the message text on an empty, blank or data disc.
        for (int row = 0; row < Rows(drive); ++row) texts.push_back(Cell(drive, row, 0));
        return texts;
    }
    static std::vector<QString> Keys(const char* key) {
        std::vector<QString> texts;
        // Formats the key once per message row, e.g. "CDTab_EmptyCD%d" gives CDTab_EmptyCD1
        // onward, and looks up each resulting string.
        for (int i = 1; i <= kCdMessageRows; ++i) {
            char name[40];
            std::snprintf(name, sizeof name, key, i);
            texts.push_back(ProgString(name));
        }
        return texts;
    }

    CFixedBurnStatus driveState_;
};

TEST_F(CdTabTest, AnAudioDiscShowsItsTracksAndTakingItOutShowsTheEmptyDriveRows) {
    OpenWithEmptyTrays(1);
    ShowPage(0);
    CCDTab* page = Page(0);
    EXPECT_TRUE(page->DiscTimerRunning());
    // With no disc the list shows the empty-drive message rows and the status asks for a disc.
    EXPECT_EQ(MessageRows(0), Keys("CDTab_EmptyCD%d"));
    EXPECT_EQ(StatusText(0), ProgString("CDTab_InsertCD"));

    InsertDisc(0, platter_test::AudioDiscLayout());
    page->DiscTimerTick();
    Settle();
    ASSERT_EQ(Rows(0), 3);
    const std::vector<QString> lengths = {"0:03", "0:05", "0:04"};
    for (int row = 0; row < 3; ++row) {
        // Rows are numbered from 1 and titled Track NN while no titles are known.
        EXPECT_EQ(Cell(0, row, kCdColumnControl), QString::number(row + 1));
        EXPECT_EQ(Cell(0, row, kCdColumnTitle), QString::asprintf("Track %02d", row + 1));
        EXPECT_EQ(Cell(0, row, kCdColumnStatus), "Ready");
        EXPECT_EQ(Cell(0, row, kCdColumnLength), lengths[static_cast<std::size_t>(row)]);
        EXPECT_EQ(Cell(0, row, kCdColumnAlbum), "Unknown Album (8000c03)");
        EXPECT_EQ(Cell(0, row, kCdColumnGenre), "<Unknown>");
        // A disc without data has no year to show (not "0").
        EXPECT_EQ(Cell(0, row, kCdColumnYear), "");
        // Every row starts marked, and each track's music info counts the disc's 3 tracks.
        EXPECT_EQ(page->Disc().Row(row)->marked, 1);
        EXPECT_EQ(page->GetTrackMusicInfo(row)->trackCount, 3);
    }
    EXPECT_EQ(StatusText(0), ProgString("CDTab_SelectTracks"));
    EXPECT_TRUE(FindControl<QPushButton>(page->Window(), kCdLookUpId)->isEnabled());
    EXPECT_TRUE(FindControl<QPushButton>(page->Window(), kCdRipId)->isEnabled());
    EXPECT_EQ(FindControl<QPushButton>(page->Window(), kCdRipId)->text(), ProgString("CDTab_RipTracks"));
    EXPECT_TRUE(FindControl<QCheckBox>(page->Window(), kCdAddToSessionId)->isChecked());
    SaveWidgetPng(main_->Window(), "cd_tab_audio_disc");

    // Taking the disc out and ticking once brings back the empty rows and disables Look Up and
    // Rip.
    TakeDiscOut(0);
    page->DiscTimerTick();
    Settle();
    EXPECT_EQ(MessageRows(0), Keys("CDTab_EmptyCD%d"));
    EXPECT_EQ(StatusText(0), ProgString("CDTab_InsertCD"));
    EXPECT_FALSE(FindControl<QPushButton>(page->Window(), kCdLookUpId)->isEnabled());
    EXPECT_FALSE(FindControl<QPushButton>(page->Window(), kCdRipId)->isEnabled());
    SaveWidgetPng(page->Window(), "cd_tab_no_disc");
}

TEST_F(CdTabTest, TheDriveIsNamedByItsTrayAndTicksActOnlyOnTheVisiblePage) {
    OpenWithEmptyTrays(2);
    QTabWidget* tabs = main_->TabPane()->Tabs();
    for (int drive = 0; drive < 2; ++drive) {
        // The page's label is its tray folder name.
        const QString label = QString::fromStdString("tray" + std::to_string(drive));
        EXPECT_EQ(QString::fromStdString(Page(drive)->Label()), label);
        // The tab shows only the first 20 characters of the formatted title, while the page strip
        // shows all of it.
        EXPECT_EQ(tabs->tabText(tabs->indexOf(Page(drive)->Window())),
                  QString::fromStdString(FormatKeyedText("CDTab_Title", {label.toStdString().c_str()})).left(20));
        EXPECT_EQ(FindControl<QLabel>(Page(drive)->Window(), kPageStripId)->text(),
                  QString::fromStdString(FormatKeyedText("CDTab_Title", {label.toStdString().c_str()})));
    }
    ShowPage(0);
    InsertDisc(1, platter_test::AudioDiscLayout());
    // A tick on a page that is not in front reads nothing: no rows, and its timer stays stopped.
    Page(1)->DiscTimerTick();
    EXPECT_EQ(Page(1)->Disc().RowCount(), 0);
    EXPECT_FALSE(Page(1)->DiscTimerRunning());
    ShowPage(1);
    // Bringing page 1 forward starts its timer and stops page 0's.
    EXPECT_TRUE(Page(1)->DiscTimerRunning());
    EXPECT_FALSE(Page(0)->DiscTimerRunning());
    // A burn step keeps the drive to itself.
    driveState_.state = 6;
    // With state 6 the tick reads nothing; back at 0 the next tick reads the three tracks.
    Page(1)->DiscTimerTick();
    EXPECT_EQ(Page(1)->Disc().RowCount(), 0);
    driveState_.state = 0;
    Page(1)->DiscTimerTick();
    EXPECT_EQ(Page(1)->Disc().RowCount(), 3);
}

TEST_F(CdTabTest, DataAndBlankDiscsShowTheirMessageRowsAndMixedModeRowsTheirDiscNumbers) {
    // A fresh tray holds a blank CD-R here.
    Open(3);
    // Drive 1 gets no image and so holds the fresh-tray blank CD-R.
    InsertDisc(0, platter_test::DataOnlyLayout());
    InsertDisc(2, platter_test::MixedModeLayout());
    const struct {
        int drive;
        const char* key;
        const char* png;
    } cases[] = {{0, "CDTab_DataCD%d", "cd_tab_data_disc"}, {1, "CDTab_BlankCD%d", "cd_tab_blank_disc"}};
    for (const auto& c : cases) {
        ShowPage(c.drive);
        Page(c.drive)->DiscTimerTick();
        Settle();
        EXPECT_EQ(MessageRows(c.drive), Keys(c.key)) << c.key;
        EXPECT_EQ(StatusText(c.drive), ProgString("CDTab_InsertCD"));
        // Neither a data disc nor a blank one can be ripped.
        EXPECT_FALSE(FindControl<QPushButton>(Page(c.drive)->Window(), kCdRipId)->isEnabled());
        SaveWidgetPng(Page(c.drive)->Window(), c.png);
    }
    ShowPage(2);
    Page(2)->DiscTimerTick();
    Settle();
    // Two rows show, numbered 2 and 3 as on the disc, and each track's info counts 2 tracks.
    ASSERT_EQ(Rows(2), 2);
    EXPECT_EQ(Cell(2, 0, kCdColumnControl), "2");
    EXPECT_EQ(Cell(2, 1, kCdColumnControl), "3");
    EXPECT_EQ(Cell(2, 0, kCdColumnTitle), "Track 02");
    EXPECT_EQ(Page(2)->GetTrackMusicInfo(0)->trackCount, 2);
    EXPECT_EQ(Page(2)->GetTrackMusicInfo(1)->trackCount, 2);
}

TEST_F(CdTabTest, APageThatRipsDisablesTheOtherPagesListAndStatus) {
    OpenWithEmptyTrays(2);
    ShowPage(0);
    // SetRipping makes page 0 the one GetRippingPage reports to every page.
    Page(0)->SetRipping(true);
    EXPECT_EQ(CCDTab::GetRippingPage(), Page(0));
    ShowPage(1);
    // The other page, once in front, has its list, status, Look Up and session switch disabled and
    // its timer stopped.
    QWidget* other = Page(1)->Window();
    EXPECT_FALSE(FindControl<QTableView>(other, kCdListId)->isEnabled());
    EXPECT_FALSE(FindControl<QLabel>(other, kCdStatusId)->isEnabled());
    EXPECT_FALSE(FindControl<QPushButton>(other, kCdLookUpId)->isEnabled());
    EXPECT_FALSE(FindControl<QCheckBox>(other, kCdAddToSessionId)->isEnabled());
    EXPECT_FALSE(Page(1)->DiscTimerRunning());
    SaveWidgetPng(other, "cd_tab_other_page_rips");

    // Both pages are shown again after the rip ends; with page 1 back in front its controls are
    // enabled and its timer runs.
    Page(0)->SetRipping(false);
    ShowPage(0);
    ShowPage(1);
    EXPECT_TRUE(FindControl<QTableView>(other, kCdListId)->isEnabled());
    EXPECT_TRUE(FindControl<QLabel>(other, kCdStatusId)->isEnabled());
    EXPECT_TRUE(Page(1)->DiscTimerRunning());
}

// Ripped rows and the real session track list.
class CdTabSessionTest : public CdTabTest {
protected:
    void SetUp() override {
        CdTabTest::SetUp();
        // The real session track list, built on the preferences; pages reach it through
        // SetCdSessionTracks.
        tracks_ = std::make_unique<CTrackList>(*prefs_);
        partners_ = std::make_unique<songfakes::CTrackListPartners>(*tracks_);
        SetCdSessionTracks(tracks_.get());
        // Whatever the partners report about a path is passed to every CD page through
        // SetSongPlayState, so each page can update the rows holding that file.
        partners_->tellPages = [this](const char* path, bool inSession) {
            for (CCDTab* page : main_->TabPane()->CdPages()) page->SetSongPlayState(path, inSession);
        };
    }
    void TearDown() override {
        CdTabTest::TearDown();
        SetCdSessionTracks(nullptr);
        // The partners were built on *tracks_, so they are released before it.
        partners_.reset();
        tracks_.reset();
    }
    // Row 0 ripped into a generated WAV file; row 1 being ripped, at 40 %.
    void RipSome() {
        TCDTrackRow& ripped = *Page(0)->Disc().Row(0);
        const std::string path = files_.File("Song One.wav");
        // A short generated WAV file gives row 0 a real file to add to the session.
        testsupport::WriteWholeFile(path, songfiles::WavBytes(44100, 2, 300));
        std::snprintf(ripped.info->path, sizeof ripped.info->path, "%s", path.c_str());
        std::snprintf(ripped.info->title, sizeof ripped.info->title, "%s", "Song One");
        std::snprintf(ripped.info->artist, sizeof ripped.info->artist, "%s", "The Testers");
        std::snprintf(ripped.info->genre, sizeof ripped.info->genre, "%s", "slow rock");
        ripped.percent = kCdRipDone;
        ripped.SetStatus(kCdRowRipped);
        TCDTrackRow& ripping = *Page(0)->Disc().Row(1);
        ripping.percent = 40;
        ripping.SetStatus(kCdRowRipping);
        Page(0)->Disc().FollowRows();
    }

    testsupport::TempDir files_;
    std::unique_ptr<CTrackList> tracks_;
    std::unique_ptr<songfakes::CTrackListPartners> partners_;
};

TEST_F(CdTabSessionTest, ClickingARippedRowsCheckBoxAddsAndRemovesItsSong) {
    OpenWithEmptyTrays(1);
    ShowPage(0);
    InsertDisc(0, platter_test::AudioDiscLayout());
    Page(0)->DiscTimerTick();
    RipSome();
    Settle();
    // 40 pixels from the list's left edge lands on a row's check box.
    constexpr int kCheckBoxX = 40;
    // Rows start marked, so the first click unmarks row 0 and the session stays empty; the second
    // marks it again and adds its song.
    ClickRow(0, 0, kCheckBoxX);
    EXPECT_EQ(Page(0)->Disc().Row(0)->marked, 0);
    EXPECT_EQ(tracks_->GetCount(), 0);
    ClickRow(0, 0, kCheckBoxX);
    ASSERT_EQ(tracks_->GetCount(), 1);
    // The song's tags come from the row's info; the genre comes back capitalised, as "Slow Rock",
    // with index 95.
    const TONECORE_CMusicInfo info = tracks_->GetAt(0)->GetMusicInfo();
    EXPECT_EQ(std::string(info.title), "Song One");
    EXPECT_EQ(std::string(info.artist), "The Testers");
    EXPECT_EQ(std::string(info.genre), "Slow Rock");
    EXPECT_EQ(info.genreIndex, 95);
    EXPECT_EQ(Page(0)->Disc().Row(0)->inSession, 1);
    // Row 1, mid-rip, shows its percent as its status.
    EXPECT_EQ(Cell(0, 1, kCdColumnStatus), "40%");
    SaveWidgetPng(Page(0)->Window(), "cd_tab_rows_in_session_and_ripping");
    // Every column at its default width.
    QWidget* pane = Page(0)->Window()->parentWidget();
    // Widened to 800 by 260 for the picture, then put back to the pane's size so later clicks meet
    // the usual layout.
    Page(0)->Reposition(0, 0, 800, 260);
    SaveWidgetPng(List(0), "cd_tab_all_columns");
    Page(0)->Reposition(0, 0, pane->width(), pane->height());

    // The switch takes every marked song out; the session's word back
    // unmarks its row as well, as when the song leaves the session list.
    ASSERT_TRUE(testsupport::ClickControl(Page(0)->Window(), kCdAddToSessionId));
    Settle();
    EXPECT_FALSE(FindControl<QCheckBox>(Page(0)->Window(), kCdAddToSessionId)->isChecked());
    EXPECT_EQ(tracks_->GetCount(), 0);
    EXPECT_EQ(Page(0)->Disc().Row(0)->inSession, 0);
    EXPECT_EQ(Page(0)->Disc().Row(0)->marked, 0);
    // Switched off, marking adds nothing; switched on, the marked row joins.
    ClickRow(0, 0, kCheckBoxX);
    EXPECT_EQ(tracks_->GetCount(), 0);
    ASSERT_TRUE(testsupport::ClickControl(Page(0)->Window(), kCdAddToSessionId));
    Settle();
    EXPECT_TRUE(FindControl<QCheckBox>(Page(0)->Window(), kCdAddToSessionId)->isChecked());
    EXPECT_EQ(tracks_->GetCount(), 1);
}

TEST_F(CdTabTest, ThePlayButtonZoneMovesWithTheHorizontalScroll) {
    OpenWithEmptyTrays(1);
    ShowPage(0);
    InsertDisc(0, platter_test::AudioDiscLayout());
    Page(0)->DiscTimerTick();
    Settle();
    QTableView* list = List(0);
    // 6 pixels from the left edge lands on the row's play button.
    constexpr int kOnPlayButton = 6;
    ClickRow(0, 0, kOnPlayButton);
    // A click on the play button leaves the row marked and makes it current.
    EXPECT_EQ(Page(0)->HoverZone(), kCdZonePlay);
    EXPECT_EQ(Page(0)->Disc().Row(0)->marked, 1);
    EXPECT_EQ(Page(0)->Disc().CurrentRow(), 0);

    // Narrowing the list to 200 pixels gives it a horizontal scroll range of more than 20.
    list->resize(200, list->height());
    Settle();
    ASSERT_GT(list->horizontalScrollBar()->maximum(), 20);
    // Scrolled 20 pixels, so viewport x 12 is row x 32.
    list->horizontalScrollBar()->setValue(20);
    Settle();
    // 12 pixels in, 32 into the row: the check box.
    ClickRow(0, 1, 12);
    EXPECT_EQ(Page(0)->HoverZone(), kCdZoneCheckBox);
    // This time the click hits the check box: row 1 is unmarked and becomes current.
    EXPECT_EQ(Page(0)->Disc().Row(1)->marked, 0);
    EXPECT_EQ(Page(0)->Disc().CurrentRow(), 1);
}

TEST_F(CdTabTest, TheMainCdMenuAsksThePageInFrontAndGreysEverythingDuringABurnStep) {
    OpenWithEmptyTrays(1);
    ShowPage(0);
    InsertDisc(0, platter_test::AudioDiscLayout());
    Page(0)->DiscTimerTick();
    Settle();
    // 100 pixels in lands on the title, making row 1 current without changing its mark.
    constexpr int kTitleX = 100;
    ClickRow(0, 1, kTitleX);
    QAction* selectOne = MenuItem(cmd::kCdSelectOne);
    ASSERT_NE(selectOne, nullptr);
    QMenu* cdMenu = qobject_cast<QMenu*>(selectOne->parent());
    ASSERT_NE(cdMenu, nullptr);
    // Emitting aboutToShow refreshes the menu's items without opening the menu.
    emit cdMenu->aboutToShow();
    EXPECT_EQ(selectOne->text(), ProgString("MUCT_Select1"));
    EXPECT_TRUE(selectOne->isEnabled());
    // With rows marked, the item reads Deselect All.
    EXPECT_EQ(MenuItem(cmd::kCdSelectAll)->text(), ProgString("MUCT_DeselectAll"));
    EXPECT_FALSE(MenuItem(cmd::kCdClearAll)->isEnabled());
    EXPECT_TRUE(MenuItem(cmd::kRip)->isEnabled());
    EXPECT_TRUE(MenuItem(cmd::kCdLookup)->isEnabled());

    // Select All unmarks while any row is marked.
    MenuItem(cmd::kCdSelectAll)->trigger();
    Settle();
    EXPECT_FALSE(Page(0)->Disc().AnyMarked());
    emit cdMenu->aboutToShow();
    // With nothing marked there is nothing to rip, and the item reads Select All again.
    EXPECT_FALSE(MenuItem(cmd::kRip)->isEnabled());
    EXPECT_EQ(MenuItem(cmd::kCdSelectAll)->text(), ProgString("MUCT_SelectAll"));

    // With state 8 every command in the list below is disabled.
    driveState_.state = 8;
    emit cdMenu->aboutToShow();
    for (int command : {cmd::kCdSelectOne, cmd::kCdEditTag, cmd::kCdPlay, cmd::kCdSelectAll, cmd::kCdLookup})
        EXPECT_FALSE(MenuItem(command)->isEnabled()) << command;

    // The page's own menu holds its six commands.
    driveState_.state = 0;
    // The context menu's actions carry their command ids as data, in menu order.
    const auto menu = Page(0)->MakeContextMenu();
    std::vector<int> commands;
    for (QAction* item : menu->actions()) commands.push_back(item->data().toInt());
    EXPECT_EQ(commands, (std::vector<int>{cmd::kCdPlay, cmd::kRip, cmd::kCdSelectOne, cmd::kCdSelectAll,
                                          cmd::kCdEditTag, cmd::kCdClearAll}));
}

TEST_F(CdTabTest, DoubleClickingAColumnDividerRestoresItsWidth) {
    OpenWithEmptyTrays(1);
    ShowPage(0);
    QHeaderView* header = List(0)->horizontalHeader();
    // Shrunk to 40 pixels so the restore can be seen.
    header->resizeSection(kCdColumnTitle, 40);
    Settle();
    // The divider is the last pixel of the title section; a double click there restores the
    // default width, 150 here.
    const int divider = header->sectionViewportPosition(kCdColumnTitle) + header->sectionSize(kCdColumnTitle) - 1;
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(divider, header->height() / 2));
    Settle();
    EXPECT_EQ(header->sectionSize(kCdColumnTitle), 150);
}

TEST_F(CdTabTest, TheListFillsThePageAsItIsResized) {
    OpenWithEmptyTrays(1);
    ShowPage(0);
    Page(0)->Reposition(0, 0, 500, 400);
    QTableView* list = List(0);
    // The list ends 14 pixels short of the page's right edge and bottom: 486 wide, ending at 386.
    EXPECT_EQ(list->width(), 500 - 14);
    EXPECT_EQ(list->y() + list->height(), 400 - 14);
}

}  // namespace

namespace {

TEST_F(CdTabTest, ComingBackToThePageReadsADiscThatWasChangedMeanwhile) {
    OpenWithEmptyTrays(1);
    ShowPage(0);
    InsertDisc(0, platter_test::AudioDiscLayout());
    Page(0)->DiscTimerTick();
    // The 40 % on row 0 survives only if the rows are not read again.
    Page(0)->Disc().Row(0)->percent = 40;
    // Whether or not titles are looked up by themselves.
    prefs_->CDDBAutoRetr = 0;
    // Find Page brings another page to the front, which stops the CD page's timer.
    QAction* findPage = MenuItem(cmd::kFindPage);
    ASSERT_NE(findPage, nullptr);

    // The same disc: the rows stay as they were.
    findPage->trigger();
    Settle();
    EXPECT_FALSE(Page(0)->DiscTimerRunning());
    ShowPage(0);
    ASSERT_EQ(Rows(0), 3);
    // The same disc on return: the rows are kept and row 0 still shows 40 %.
    EXPECT_EQ(Page(0)->Disc().Row(0)->percent, 40);

    // Another disc, laid over the first with no tick between: it is read as
    // a new disc as the page shows, before any tick.
    findPage->trigger();
    Settle();
    InsertDisc(0, platter_test::MixedModeLayout());
    ShowPage(0);
    // The new disc is read as the page shows: two rows, audio state, the percent reset and the
    // timer running.
    EXPECT_EQ(Rows(0), 2);
    EXPECT_EQ(Page(0)->Disc().State(), kCdStateAudioCd);
    EXPECT_EQ(Page(0)->Disc().Row(0)->percent, 0);
    EXPECT_TRUE(Page(0)->DiscTimerRunning());
}

TEST_F(CdTabTest, DamagedImagesShowTheBlankDiscRows) {
    OpenWithEmptyTrays(1);
    ShowPage(0);
    // A sheet whose data file is missing cannot be read: a blank disc.
    InsertDisc(0, platter_test::AudioDiscLayout());
    // Only the data file is removed; the sheet stays.
    std::filesystem::remove(Tray(0) + "/disc.bin");
    Page(0)->DiscTimerTick();
    Settle();
    EXPECT_EQ(MessageRows(0), Keys("CDTab_BlankCD%d"));
    // Look Up stays enabled on a disc read as blank.
    EXPECT_TRUE(FindControl<QPushButton>(Page(0)->Window(), kCdLookUpId)->isEnabled());
    TakeDiscOut(0);
    // Taking the rest out and ticking brings the empty rows back, so the truncated image below is
    // read afresh.
    Page(0)->DiscTimerTick();
    EXPECT_EQ(MessageRows(0), Keys("CDTab_EmptyCD%d"));

    // A data file cut short before its last track is refused as well.
    InsertDisc(0, platter_test::TruncatedLayout());
    Page(0)->DiscTimerTick();
    Settle();
    EXPECT_EQ(Page(0)->Disc().State(), kCdStateBlank);
    EXPECT_EQ(MessageRows(0), Keys("CDTab_BlankCD%d"));
}

}  // namespace

namespace {

TEST_F(CdTabTest, EnterRipsThePlayButtonPlaysAndTheMenuEditsThroughTheirParts) {
    OpenWithEmptyTrays(1);
    ShowPage(0);
    InsertDisc(0, platter_test::AudioDiscLayout());
    Page(0)->DiscTimerTick();
    Settle();
    std::vector<std::string> calls;
    // The hooks record each call with its row argument.
    Page(0)->hooks.rip = [&](int row) { calls.push_back("rip " + std::to_string(row)); };
    Page(0)->hooks.playOrStop = [&](int row) { calls.push_back("play " + std::to_string(row)); };

    List(0)->setFocus();
    // Return in the list asks for a rip, recorded as row -1.
    QTest::keyClick(List(0), Qt::Key_Return);
    // Posted, so it runs once the key press is over.
    EXPECT_TRUE(calls.empty());
    Settle();
    // 6 pixels into row 2 is its play button, recorded as "play 2".
    ClickRow(0, 2, 6);
    // Editing opens the track tag dialog on the current row.
    testsupport::WhenModalShown([&](QWidget* modal) {
        // The dialog's position line, e.g. "Track 3 of 3" for row 2, is recorded before control 2
        // closes it.
        calls.push_back("edit " + FindControl<QLabel>(modal, CEditCDTagDlg::kPosition)->text().toStdString());
        testsupport::ClickControl(modal, 2);
    });
    MenuItem(cmd::kCdEditTag)->trigger();
    // The Rip menu item goes through the same hook as Return, with row -1.
    MenuItem(cmd::kRip)->trigger();
    Settle();
    EXPECT_EQ(calls, (std::vector<std::string>{"rip -1", "play 2", "edit Track 3 of 3", "rip -1"}));

    // While the page rips, clicks do nothing and the menu's items are grey.
    Page(0)->SetRipping(true);
    EXPECT_FALSE(Page(0)->DiscTimerRunning());
    EXPECT_EQ(FindControl<QPushButton>(Page(0)->Window(), kCdRipId)->text(), ProgString("CDTab_StopRip"));
    // A click on row 0's check box is ignored, so the row stays marked.
    ClickRow(0, 0, 40);
    EXPECT_EQ(Page(0)->Disc().Row(0)->marked, 1);
    QMenu* cdMenu = qobject_cast<QMenu*>(MenuItem(cmd::kCdSelectOne)->parent());
    emit cdMenu->aboutToShow();
    EXPECT_FALSE(MenuItem(cmd::kCdSelectOne)->isEnabled());
    // The Rip item turns into Stop Rip.
    EXPECT_EQ(MenuItem(cmd::kRip)->text(), ProgString("MUCT_StopRip"));
    // Ripping is ended so the page is not left in that state.
    Page(0)->SetRipping(false);
}

}  // namespace

namespace {

TEST_F(CdTabTest, EditTagFromTheMenuShowsTheSavedTitlesInTheList) {
    ShowAudioDiscPage();
    ClickRow(0, 0, 100);
    ASSERT_EQ(Page(0)->Disc().CurrentRow(), 0);
    // The mark is remembered to check that editing tags leaves it alone.
    const std::uint8_t marked = Page(0)->Disc().Row(0)->marked;

    testsupport::WhenModalShown([&](QWidget* modal) {
        EXPECT_EQ(modal->objectName(), QStringLiteral("277"));
        // The title field has the focus with its text selected: typing
        // replaces it.
        testsupport::TypeText(modal, QStringLiteral("Opening Song"));
        // Next moves to row 1 with the first title kept, its title field again ready to be typed
        // over.
        testsupport::ClickControl(modal, CEditCDTagDlg::kNext);
        testsupport::TypeText(modal, QStringLiteral("Second Song"));
        FindControl<QLineEdit>(modal, CEditCDTagDlg::kArtist)->setText(QStringLiteral("The Band"));
        // Control 1 accepts the edits made on both rows.
        testsupport::ClickControl(modal, 1);
    });
    MenuItem(cmd::kCdEditTag)->trigger();
    Settle();
    EXPECT_EQ(Cell(0, 0, kCdColumnTitle), QStringLiteral("Opening Song"));
    EXPECT_EQ(Cell(0, 1, kCdColumnTitle), QStringLiteral("Second Song"));
    EXPECT_EQ(Cell(0, 1, kCdColumnArtist), QStringLiteral("The Band"));
    // Row 2 was not visited, so it keeps its default title.
    EXPECT_EQ(Cell(0, 2, kCdColumnTitle), QStringLiteral("Track 03"));
    EXPECT_EQ(Cell(0, 0, kCdColumnLength), QStringLiteral("0:03")) << "only the tags change";
    EXPECT_EQ(Page(0)->Disc().Row(0)->marked, marked);
    SaveWidgetPng(main_->Window(), "cd_tab_edited_titles");

    // Cancel leaves the rows as they were.
    testsupport::WhenModalShown([](QWidget* modal) {
        // Row 0's title is typed over, then control 2 closes the dialog without keeping it.
        testsupport::TypeText(modal, QStringLiteral("Not Kept"));
        testsupport::ClickControl(modal, 2);
    });
    MenuItem(cmd::kCdEditTag)->trigger();
    Settle();
    EXPECT_EQ(Cell(0, 0, kCdColumnTitle), QStringLiteral("Opening Song"));
}

}  // namespace

namespace {

TEST_F(CdTabTest, ADiscSwappedWhileEditingGetsOnlyTheRowsItHasAfterYes) {
    ShowAudioDiscPage();
    ClickRow(0, 2, 100);

    // A local scripted box set answers the copy question Yes.
    testsupport::CFakeUiServices ui;
    ui.ExpectMessage("EditCDTag_Copy", IDYES);
    testsupport::WhenModalShown([&](QWidget* modal) {
        // Shown on the last row; the titles typed go round to the first.
        testsupport::TypeText(modal, QStringLiteral("Three"));
        // Next wraps from the last row, 2, to row 0, then to row 1.
        testsupport::ClickControl(modal, CEditCDTagDlg::kNext);
        testsupport::TypeText(modal, QStringLiteral("One"));
        testsupport::ClickControl(modal, CEditCDTagDlg::kNext);
        testsupport::TypeText(modal, QStringLiteral("Two"));
        // Another disc, of two tracks, goes in meanwhile.
        TakeDiscOut(0);
        Page(0)->DiscTimerTick();
        platter_test::TImageLayout twoTracks;
        twoTracks.tracks = {{300}, {400}};
        InsertDisc(0, twoTracks);
        Page(0)->DiscTimerTick();
        ASSERT_EQ(Page(0)->Disc().RowCount(), 2);
        // Accepting after the disc changed brings up the copy question, which is answered Yes.
        testsupport::ClickControl(modal, 1);
    });
    MenuItem(cmd::kCdEditTag)->trigger();
    Settle();
    ASSERT_EQ(Rows(0), 2);
    // Only rows 0 and 1 exist on the new disc, so "Three", typed for row 2, is dropped.
    EXPECT_EQ(Cell(0, 0, kCdColumnTitle), QStringLiteral("One"));
    EXPECT_EQ(Cell(0, 1, kCdColumnTitle), QStringLiteral("Two"));
    EXPECT_EQ(Cell(0, 1, kCdColumnLength), QStringLiteral("0:05")) << "the new disc keeps its own lengths";
    const auto calls = ui.Calls();
    ASSERT_EQ(calls.size(), 1u);
    // The question names the drive by its tray, tray0.
    EXPECT_NE(calls[0].text.find("tray0"), std::string::npos) << calls[0].text;
}

}  // namespace
