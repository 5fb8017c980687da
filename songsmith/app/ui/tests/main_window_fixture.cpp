/*
 * Builds a main window for tests and reads back its state. SetUp loads the program's strings, then
 * makes preferences set as an earlier run left them and an empty drive library. Open lists the
 * requested image-drive trays, initialises the library, then creates, shows and settles the
 * window. TearDown releases the window before the library and the preferences. The other helpers
 * find toolbar buttons by object name and menu items by a recursive menu search, and Settle pumps
 * events so that a click's effects can be seen.
 */
#include "songsmith/app/ui/tests/main_window_fixture.h"

#include <QApplication>
#include <QLayout>
#include <QSplitter>
#include <QToolBar>

#include "platform/user_folders.h"
#include "songsmith/app/ui/container_window.h"
#include "songsmith/base/command_ids.h"
#include "utilities/keyed_text.h"

namespace {

// Searches depth-first through the menu and its submenus for the first non-separator action whose
// data equals command. A submenu's own action is only descended into, never compared. Returns null
// when nothing matches.
QAction* FindInMenu(QMenu* menu, int command) {
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            // A hit in a submenu ends the whole search; a miss goes on with the next sibling.
            if (QAction* found = FindInMenu(sub, command)) return found;
        } else if (!action->isSeparator() && action->data().toInt() == command) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

void MainWindowFixture::SetUp() {
    SetStringFile(FindResourceFile("progstrings.txt").c_str());
    prefs_ = std::make_unique<CPreferences>();
    AsAnEarlierRunLeftThem(*prefs_);
    platter_ = std::make_unique<PLATTER_CPlatter>();
}

void MainWindowFixture::TearDown() {
    // The window is built over the preferences and the drive library, so it is released before
    // them.
    main_.reset();
    platter_.reset();
    prefs_.reset();
}

void MainWindowFixture::Open(int drives) {
    // With zero drives the image drive is disabled and has no trays. For example, Open(2) enables
    // it with trays tray0 and tray1 under the tray folder.
    platter_->imageDrive.enabled = drives > 0;
    platter_->imageDrive.trays.clear();
    for (int i = 0; i < drives; ++i) {
        platter_->imageDrive.trays.push_back(trays_.Path() + "/tray" + std::to_string(i));
    }
    // The library is initialised over the listed trays before the window that is built against it.
    ASSERT_TRUE(platter_->InitializeASPILayer(false, nullptr, nullptr, nullptr));
    main_ = std::make_unique<CMainWindow>(*prefs_, *platter_, libraryPartners_);
    ASSERT_TRUE(main_->Create());
    main_->Show();
    Settle();
}

void MainWindowFixture::Settle() {
    // Handling one batch of events can post more, so the queue is drained in a fixed three rounds.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QToolButton* MainWindowFixture::Button(int command) const {
    // The toolbar window is null while the toolbar is switched off, and then every lookup yields
    // null.
    QToolBar* toolbar = main_->Toolbar().Window();
    return toolbar == nullptr ? nullptr
                              : toolbar->findChild<QToolButton*>(QString::number(command));
}

std::vector<int> MainWindowFixture::CheckedPageButtons() const {
    std::vector<int> checked;
    // Only the three page buttons are checked, and missing ones are skipped, so the result is
    // empty when none is pressed.
    for (int command : {cmd::kFindPage, cmd::kLibraryPage, cmd::kCdPage}) {
        QToolButton* button = Button(command);
        if (button != nullptr && button->isChecked()) checked.push_back(command);
    }
    return checked;
}

QAction* MainWindowFixture::MenuItem(int command) const {
    for (QAction* top : main_->Window()->menuBar()->actions()) {
        if (top->menu() == nullptr) continue;
        if (QAction* found = FindInMenu(top->menu(), command)) return found;
    }
    return nullptr;
}

int MainWindowFixture::MiddleBandTop() const {
    QWidget* band = main_->MiddleBand()->Window();
    // Maps the band's origin into window coordinates, so the value includes the menu bar and
    // toolbar above the band.
    return band->mapTo(main_->Window(), QPoint(0, 0)).y();
}
