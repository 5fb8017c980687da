// The main window's frame: the page buttons and the tab pane, the toolbar
// switched off and on, a machine without drives, the saved placement, the
// split, the status line and the title.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <map>
#include <regex>
#include <thread>

#include "songsmith/app/ui/tests/main_window_fixture.h"
#include "platform/registry_store.h"
#include "songsmith/app/ui/bottom_container_window.h"
#include "songsmith/cd/ui/cd_tab.h"
#include "songsmith/app/ui/container_window.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/system/placement_rules.h"
#include "songsmith/prefs/preference_records.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/session/ui/session_list_pane.h"
#include "songsmith/base/ui/tab_page.h"
#include "testsupport/gui_input.h"
#include "testsupport/widget_png.h"

namespace {

using MainWindowTest = MainWindowFixture;

// Exactly one page button is pressed while the pane shows, the one of the
// page in front; pressing it again hides the pane and releases it.
TEST_F(MainWindowTest, OnePageButtonIsPressedPerPageAndNoneWithThePaneHidden) {
    // Two drives give two CD pages and drive menu items for kFirstCdDrive and kFirstCdDrive + 1.
    Open(2);
    // A fresh window starts with the Find page in front.
    ASSERT_EQ(CheckedPageButtons(), std::vector<int>{cmd::kFindPage});
    // Each case clicks its page button twice. The first click shows the pane with that page in
    // front, and the second hides the pane.
    struct TCase {
        int command;
        int kind;
    } cases[] = {{cmd::kLibraryPage, kTabKindLibrary},
                 {cmd::kCdPage, kTabKindCd},
                 {cmd::kFindPage, kTabKindFind}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(testsupport::ClickControl(main_->Toolbar().Window(), c.command));
        Settle();
        EXPECT_EQ(CheckedPageButtons(), std::vector<int>{c.command});
        EXPECT_TRUE(main_->MiddleBand()->TabPaneShown());
        EXPECT_EQ(main_->TabPane()->GetCurrentPage()->Kind(), c.kind);
        // The preference follows the front tab's index as it changes.
        EXPECT_EQ(prefs_->CurrentTab, main_->TabPane()->Tabs()->currentIndex());

        ASSERT_TRUE(testsupport::ClickControl(main_->Toolbar().Window(), c.command));
        Settle();
        EXPECT_TRUE(CheckedPageButtons().empty());
        EXPECT_FALSE(main_->MiddleBand()->TabPaneShown());
        // Hiding the pane clears ShowFindSoundsWindow, whichever page was in front.
        EXPECT_EQ(prefs_->ShowFindSoundsWindow, 0);
    }
    // The second drive's menu item brings its page forward; the CD button
    // then means that page.
    MenuItem(cmd::kFirstCdDrive + 1)->trigger();
    Settle();
    EXPECT_EQ(main_->CurrentCdCommand(), cmd::kFirstCdDrive + 1);
    EXPECT_EQ(main_->TabPane()->GetCurrentPage(), main_->TabPane()->CdPages()[1]);
    EXPECT_EQ(CheckedPageButtons(), std::vector<int>{cmd::kCdPage});
    // After a detour to the Library page, the CD button returns to the second drive's page, not
    // the first.
    MenuItem(cmd::kLibraryPage)->trigger();
    Settle();
    ASSERT_TRUE(testsupport::ClickControl(main_->Toolbar().Window(), cmd::kCdPage));
    Settle();
    EXPECT_EQ(main_->TabPane()->GetCurrentPage(), main_->TabPane()->CdPages()[1]);
}

TEST_F(MainWindowTest, SwitchingTheToolbarOffMovesTheMiddleBandUpAndBackWithThePageStillPressed) {
    // One drive is enough, because only the layout is checked.
    Open(1);
    MenuItem(cmd::kLibraryPage)->trigger();
    Settle();
    // The band's top with the toolbar showing; both later comparisons measure against it.
    const int withToolbar = MiddleBandTop();
    testsupport::SaveWidgetPng(main_->Window(), "main_window");

    MenuItem(cmd::kShowToolbar)->trigger();
    Settle();
    // Switched off, the toolbar window is gone rather than hidden.
    EXPECT_EQ(main_->Toolbar().Window(), nullptr);
    EXPECT_EQ(prefs_->ShowToolbarWindow, 0);
    EXPECT_LT(MiddleBandTop(), withToolbar);
    MenuItem(cmd::kLibraryPage)->trigger();  // the pane goes too
    Settle();
    testsupport::SaveWidgetPng(main_->Window(), "main_window_no_toolbar_no_pane");
    // Shows the pane again, so the Library page is in front when the toolbar is rebuilt.
    MenuItem(cmd::kLibraryPage)->trigger();
    Settle();

    MenuItem(cmd::kShowToolbar)->trigger();
    Settle();
    EXPECT_EQ(prefs_->ShowToolbarWindow, 1);
    // The band comes back to exactly its earlier top, so the rebuilt toolbar takes the same
    // height.
    EXPECT_EQ(MiddleBandTop(), withToolbar);
    EXPECT_EQ(CheckedPageButtons(), std::vector<int>{cmd::kLibraryPage});
    // Buttons switched off before keep their state in the rebuilt toolbar.
    EXPECT_FALSE(Button(cmd::kToolbarSave)->isEnabled());
    EXPECT_TRUE(Button(cmd::kToolbarNew)->isEnabled());
}

// Every toolbar button shows a picture of its own, and each is on unless its
// rule turns it off: in a new window the session is clean and empty, so there
// is nothing to save and nothing to shuffle, while a drive is there and no
// rip holds the Burn button.
TEST_F(MainWindowTest, EveryToolbarButtonShowsAPictureOfItsOwnAndIsOnUnlessItsRuleTurnsItOff) {
    Open(1);
    // Only these four buttons follow a rule in a new window; every other button must be enabled.
    // Burn and the CD button are expected on because one drive is open.
    const std::map<int, bool> ruled = {{cmd::kToolbarSave, false},
                                       {cmd::kToolbarShuffle, false},
                                       {cmd::kBurn, true},
                                       {cmd::kCdPage, true}};
    QToolBar* toolbar = main_->Toolbar().Window();
    ASSERT_NE(toolbar, nullptr);
    std::vector<QImage> pictures;
    for (QAction* action : toolbar->actions()) {
        if (action->isSeparator()) continue;
        const int command = action->data().toInt();
        SCOPED_TRACE(command);
        // Rendered at the toolbar's icon size; a null image means the icon has no picture at that
        // size.
        const QImage picture = action->icon().pixmap(toolbar->iconSize()).toImage();
        ASSERT_FALSE(picture.isNull());
        bool inked = false;
        // Stops at the first pixel with any alpha; a fully transparent picture counts as empty.
        for (int y = 0; y < picture.height() && !inked; ++y) {
            for (int x = 0; x < picture.width() && !inked; ++x) inked = qAlpha(picture.pixel(x, y)) != 0;
        }
        EXPECT_TRUE(inked) << "an empty picture";
        // Each picture is compared with every earlier one, so two buttons sharing an icon fail on
        // the later button.
        for (const QImage& other : pictures) EXPECT_NE(picture, other) << "a picture another button shows";
        pictures.push_back(picture);
        const auto rule = ruled.find(command);
        EXPECT_EQ(Button(command)->isEnabled(), rule == ruled.end() || rule->second);
    }
    // Separators are skipped, so the 11 counts buttons only.
    EXPECT_EQ(pictures.size(), 11u);
    testsupport::SaveWidgetPng(toolbar, "main_window_toolbar");
}

TEST_F(MainWindowTest, WithoutDrivesTheCdButtonIsOffAndTheDriveMenuHasOneDisabledItem) {
    // Zero drives disable the image drive and list no trays.
    Open(0);
    EXPECT_TRUE(main_->TabPane()->CdPages().empty());
    ASSERT_NE(Button(cmd::kCdPage), nullptr);
    EXPECT_FALSE(Button(cmd::kCdPage)->isEnabled());
    // Without drives, the drive menu's placeholder carries the first drive's command.
    QAction* none = MenuItem(cmd::kFirstCdDrive);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isEnabled());
    EXPECT_EQ(none->text().toStdString(), "(no CD drive found)");
    // The placeholder's parent is the drive submenu. That menu holding a single action shows that
    // no drive items were added.
    auto* driveMenu = qobject_cast<QMenu*>(none->parent());
    ASSERT_NE(driveMenu, nullptr);
    EXPECT_EQ(driveMenu->actions().size(), 1);
    // Not even a posted enable brings it back.
    PostAppMessage(main_->Toolbar().ReceiverId(),
                   TAppMessage{TB_ENABLEBUTTON, cmd::kCdPage, 1, nullptr});
    // Settle delivers the posted enable, yet the no-drive rule still holds the CD button off.
    Settle();
    EXPECT_FALSE(Button(cmd::kCdPage)->isEnabled());
    // Even the command sent directly leaves Find in front, since there is no CD page to show.
    main_->OnCommand(cmd::kCdPage);
    EXPECT_EQ(main_->TabPane()->GetCurrentPage()->Kind(), kTabKindFind);
}

TEST_F(MainWindowTest, TheSavedTabComesBackAndOneBeyondTheLastSelectsTheFindPage) {
    // With two drives the tabs are 0 Find, 1 Library, and 2 and 3 the CD pages. A saved 3 restores
    // the second drive. A 4, one past the last, falls back to Find. With ImportInitial 0 the
    // Library page is chosen whatever was saved.
    struct TCase {
        int importInitial;
        int savedTab;
        int expectedTab;
        int expectedCdCommand;
    } cases[] = {
        {1, 3, 3, cmd::kFirstCdDrive + 1},  // the second CD page
        {1, 4, 0, -1},                      // a drive that went
        {0, 3, 1, -1},                      // before the first import: the Library
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.savedTab);
        // The preferences carry over between cases, so both values are set afresh each time.
        prefs_->ImportInitial = c.importInitial;
        prefs_->CurrentTab = c.savedTab;
        // Before the first import the Library page asks about one.
        if (c.importInitial == 0)
            testsupport::WhenModalShown([](QWidget* dialog) { testsupport::ClickControl(dialog, 2); });
        // The dialog answer is registered before Open because the Library page asks its question
        // while the window is being built.
        Open(2);
        EXPECT_EQ(main_->TabPane()->Tabs()->currentIndex(), c.expectedTab);
        EXPECT_EQ(prefs_->CurrentTab, c.expectedTab);
        EXPECT_EQ(main_->CurrentCdCommand(), c.expectedCdCommand);
        // Each case gets a new window and drive library over the same preferences.
        main_.reset();
        platter_ = std::make_unique<PLATTER_CPlatter>();
    }
}

TEST_F(MainWindowTest, TheSplitIsKeptWhileThePaneIsHiddenAndChangesOnlyByADrag) {
    prefs_->LastWindowSplitPercentage = 0.5f;
    Open(1);
    QSplitter* band = main_->MiddleBand()->Window();
    const int paneWidth = band->sizes()[0];
    // The tolerance of 8 pixels allows for rounding and the splitter handle.
    EXPECT_NEAR(paneWidth, band->width() / 2, 8);

    const QSize minimumWithPane = main_->Window()->minimumSize();
    EXPECT_GE(minimumWithPane.width(), 400);
    // The minimum height leaves at least 350 pixels above the bottom band.
    EXPECT_GE(minimumWithPane.height(), main_->BottomBand()->Height() + 350);
    // kFindPage while Find is in front toggles the pane off.
    main_->OnCommand(cmd::kFindPage);  // hide
    Settle();
    EXPECT_LT(main_->Window()->minimumSize().width(), minimumWithPane.width());
    // With the pane hidden, the session list takes the whole band, to one pixel.
    EXPECT_GE(main_->MiddleBand()->SessionList()->Window()->width(), band->width() - 1);
    // Widening the window while the pane is hidden must leave the stored split alone.
    main_->Window()->resize(main_->Window()->width() + 100, main_->Window()->height());
    Settle();
    main_->OnCommand(cmd::kFindPage);  // show again
    Settle();
    EXPECT_FLOAT_EQ(prefs_->LastWindowSplitPercentage, 0.5f);
    // Shown again, the pane takes half of the now wider band, worked out from the stored fraction.
    EXPECT_NEAR(band->sizes()[0], band->width() / 2, 8);

    // The user drags the split to the left.
    QWidget* handle = band->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // Drags 100 pixels left of the handle's middle.
    QTest::mouseMove(handle, grip - QPoint(100, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(100, 0));
    Settle();
    // The stored fraction follows the drag and matches the pane's share of the band to within
    // 0.02. For example, a 1000-pixel band split at 500 and dragged 100 left gives about 0.4.
    EXPECT_LT(prefs_->LastWindowSplitPercentage, 0.45f);
    EXPECT_NEAR(prefs_->LastWindowSplitPercentage,
                static_cast<float>(band->sizes()[0]) / static_cast<float>(band->width()), 0.02f);
}

TEST_F(MainWindowTest, ASavedPlacementIsUsedOnlyWhenWholeAndComesBackOnTheDesktop) {
    // The record sits 500 pixels past the desktop's right edge, 600 wide and 500 high, wholly off
    // the desktop.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    WINDOWPLACEMENT far{};
    far.length = sizeof far;
    far.showCmd = SW_SHOWNORMAL;
    far.rcNormalPosition = RECT{desktop.right() + 500, 20, desktop.right() + 1100, 520};
    // PackRecord gives the stored byte image. The first case writes it whole and the second writes
    // only its first 40 bytes.
    const TPlacementImage image = PackRecord(far);
    struct TCase {
        std::size_t bytes;
        bool applied;
    } cases[] = {{image.size(), true}, {40, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        HKEY key = nullptr;
        // The record is written where the preferences read it, and fresh preferences are loaded
        // from it before Open.
        ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Marovelle\\Songsmith", &key), 0u);
        ASSERT_EQ(RegSetValueEx(key, "LastMainWinPlacement", REG_BINARY, image.data(),
                                static_cast<std::uint32_t>(c.bytes)),
                  0u);
        RegCloseKey(key);
        prefs_ = std::make_unique<CPreferences>();
        prefs_->Load(HKEY_CURRENT_USER);
        // Applied after Load, as SetUp does, so the other values match the other tests.
        AsAnEarlierRunLeftThem(*prefs_);
        Open(1);
        const QRect geometry = main_->Window()->geometry();
        if (c.applied) {
            // A whole but off-desktop placement is pulled back until only kPlacementEdgeMargin
            // pixels lie on the desktop at its right edge. The top and width are kept from the
            // record: 20, and 1100 - 500 = 600.
            EXPECT_EQ(geometry.left(), desktop.left() + desktop.width() - kPlacementEdgeMargin);
            EXPECT_EQ(geometry.top(), 20);
            EXPECT_EQ(geometry.width(), 600);
        } else {
            // Centred at its first size, not where the short record said.
            EXPECT_LT(geometry.left(), desktop.left() + 100);
        }
        // The window and drive library are rebuilt for the next case, over the preferences loaded
        // there.
        main_.reset();
        platter_ = std::make_unique<PLATTER_CPlatter>();
    }
    // Closing stores where the window stands, as a normal window.
    Open(1);
    // Sets a normal geometry and closes; closing writes the placement into prefs_.
    main_->Window()->setGeometry(30, 40, 640, 480);
    main_->Window()->close();
    EXPECT_EQ(prefs_->LastMainWinPlacementValid, 1);
    EXPECT_EQ(prefs_->LastMainWinPlacement.showCmd, SW_SHOWNORMAL);
    EXPECT_EQ(prefs_->LastMainWinPlacement.rcNormalPosition.left, 30);
    // The bottom is the top plus the height: 40 + 480 = 520.
    EXPECT_EQ(prefs_->LastMainWinPlacement.rcNormalPosition.bottom, 40 + 480);
    // Storing the placement logged no failure.
    EXPECT_EQ(prefs_->bLogFailed, 0);
}

TEST_F(MainWindowTest, StatusTextsFromManyThreadsEndWithTheLastOne) {
    Open(1);
    // A new window reads Ready, and the status bar's object name is its control id as text.
    EXPECT_EQ(main_->StatusBar().Text(), "Ready");
    EXPECT_EQ(main_->StatusBar().Window()->objectName(), QString::number(kStatusBarId));
    std::vector<std::thread> threads;
    // Eight threads post 50 texts each with no order between them. Once all have joined, one more
    // text is posted from this thread, and it must be the one left showing.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i) {
                // t * 100 + i makes every text distinct; for example, thread 3's tenth text is
                // "text 309".
                main_->StatusBar().PostText(("text " + std::to_string(t * 100 + i)).c_str());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    main_->StatusBar().PostText("last");
    Settle();
    EXPECT_EQ(main_->StatusBar().Text(), "last");
}

TEST_F(MainWindowTest, TheSessionsModifiedFlagSwitchesSaveAndMarksTheTitle) {
    Open(1);
    // A new, clean and empty session has nothing to save or shuffle.
    EXPECT_FALSE(Button(cmd::kToolbarSave)->isEnabled());
    EXPECT_FALSE(Button(cmd::kToolbarShuffle)->isEnabled());
    const QString clean = main_->Window()->windowTitle();
    EXPECT_TRUE(clean.startsWith("Songsmith ")) << clean.toStdString();
    EXPECT_TRUE(clean.endsWith(" - Untitled")) << clean.toStdString();

    // A modified session turns Save on and appends " *" to the title.
    ASSERT_TRUE(PostAppMessage(main_->ReceiverId(), TAppMessage{WM_SESSION_DIRTY, 1, 0, nullptr}));
    Settle();
    EXPECT_TRUE(Button(cmd::kToolbarSave)->isEnabled());
    EXPECT_EQ(main_->Window()->windowTitle(), clean + " *");
    // This value clears the flag again: Save goes off and the title loses its mark.
    ASSERT_TRUE(
        PostAppMessage(main_->ReceiverId(), TAppMessage{WM_SESSION_DIRTY, 0x10000, 0, nullptr}));
    Settle();
    EXPECT_FALSE(Button(cmd::kToolbarSave)->isEnabled());
    EXPECT_EQ(main_->Window()->windowTitle(), clean);
}

TEST_F(MainWindowTest, EveryMenuAndToolbarTextIsShippedAndEveryItemCarriesItsCommand) {
    Open(1);
    const QList<QAction*> menus = main_->Window()->menuBar()->actions();
    // The menu bar holds eight top-level menus.
    ASSERT_EQ(menus.size(), 8);
    // A text that looks like a key is a key missing from the text file.
    const std::regex keyLike("[A-Za-z]+_[A-Za-z0-9_]+");
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        // Emitted by hand because items such as Find set their text only when the menu is about to
        // show.
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            EXPECT_FALSE(std::regex_match(action->text().toStdString(), keyLike))
                << action->text().toStdString();
            if (action->menu() != nullptr) {
                walk(action->menu());
            } else {
                // Every leaf item must carry a command id of at least 40000 in its data.
                EXPECT_GE(action->data().toInt(), 40000) << action->text().toStdString();
            }
        }
    };
    for (QAction* top : menus) {
        EXPECT_FALSE(std::regex_match(top->text().toStdString(), keyLike));
        walk(top->menu());
    }
    for (QAction* action : main_->Toolbar().Window()->actions()) {
        if (action->isSeparator()) continue;
        EXPECT_FALSE(action->toolTip().isEmpty());
        EXPECT_FALSE(std::regex_match(action->toolTip().toStdString(), keyLike));
    }
    // The Find item says what it will do.
    QMenu* findMenu = qobject_cast<QMenu*>(MenuItem(cmd::kFindPage)->parent());
    ASSERT_NE(findMenu, nullptr);
    emit findMenu->aboutToShow();
    const QString hide = MenuItem(cmd::kFindPage)->text();
    // Toggling Find hides the pane, after which the label must differ.
    main_->OnCommand(cmd::kFindPage);
    emit findMenu->aboutToShow();
    EXPECT_NE(MenuItem(cmd::kFindPage)->text(), hide);
    EXPECT_TRUE(MenuItem(cmd::kShowToolbar)->isChecked());
}

TEST_F(MainWindowTest, ExitClosesTheWindow) {
    Open(1);
    main_->OnCommand(cmd::kExit);
    Settle();
    // Exit hides the window and stores its placement.
    EXPECT_FALSE(main_->Window()->isVisible());
    EXPECT_EQ(prefs_->LastMainWinPlacementValid, 1);
}

// A command another part of the program carries out reaches its handler from
// the menu item; a handler that is removed is not called again.
TEST_F(MainWindowTest, MenuItemRunsTheHandlerSetForItsCommand) {
    Open(1);
    int runs = 0;
    // The handler counts its runs; each delivery path must raise the count by exactly one.
    main_->SetCommandHandler(cmd::kCheckVersion, [&runs] { ++runs; });
    QAction* item = MenuItem(cmd::kCheckVersion);
    ASSERT_NE(item, nullptr);
    item->trigger();
    Settle();
    EXPECT_EQ(runs, 1);
    // Posted by a dialog, the command runs the same way.
    ASSERT_TRUE(PostAppMessage(main_->ReceiverId(),
                               TAppMessage{WM_COMMAND, static_cast<std::uintptr_t>(cmd::kCheckVersion), 0, nullptr}));
    Settle();
    EXPECT_EQ(runs, 2);
    // An empty function removes the handler, so the next trigger calls nothing.
    main_->SetCommandHandler(cmd::kCheckVersion, {});
    item->trigger();
    Settle();
    EXPECT_EQ(runs, 2);
}

}  // namespace
