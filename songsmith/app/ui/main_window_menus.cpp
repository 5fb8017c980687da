// The main window's menus: built once from the menu-text table, their
// changing texts and states set each time a menu opens. Every item carries
// its command number in its data and hands it to CMainWindow::OnCommand.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "platter/platter.h"
#include "songsmith/cd/ui/cd_tab.h"
#include "songsmith/app/ui/container_window.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/find/ui/find_tab.h"
#include "songsmith/library/ui/library_tab.h"
#include "songsmith/cd/cd_menu_states.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/library/library_menu_states.h"
#include "songsmith/app/menu_texts.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/app/ui/main_window.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/base/ui/tab_page.h"
#include "utilities/keyed_text.h"
#include "utilities/ui/product_panel.h"
#include "utilities/ui/product_table.h"

namespace {

// The maker's other products in the Help menu: command and product code.
struct TProductItem {
    // Read in table order by both ProductCodeOfCommand and BuildProductsMenu, so the Products
    // submenu lists items in this order.
    int command;
    int code;
};
constexpr TProductItem kProductItems[] = {
    {cmd::kLabelProduct, kProductLabelDesigner},
    {cmd::kFirstOtherProduct, kProductAudioEditor},
    {cmd::kFirstOtherProduct + 1, kProductSoundRecorder},
    {cmd::kFirstOtherProduct + 2, kProductBundle},
};

// Bytes of a product's name.
constexpr int kProductNameSize = 256;

}  // namespace

// A linear search: the first matching entry gives the code, and any command not in the table gives
// 0.
int CMainWindow::ProductCodeOfCommand(int command) {
    for (const TProductItem& item : kProductItems)
        if (item.command == command) return item.code;
    return 0;
}

void CMainWindow::SetMenuTexts() {
    QMenuBar* bar = window_->menuBar();
    // Clearing first keeps a rebuild from adding a second copy of every menu.
    bar->clear();
    for (const TMenuText& menuText : MainMenuTexts()) {
        QMenu* menu = bar->addMenu(ProgString(menuText.key));
        // The first menu in the table becomes the File menu that BuildRecentMenu fills.
        if (fileMenu_ == nullptr) fileMenu_ = menu;
        for (const TMenuItemText& item : menuText.items) {
            switch (item.kind) {
                case EMenuItemKind::kSeparator:
                    menu->addSeparator();
                    break;
                case EMenuItemKind::kCdDriveSubmenu:
                    menu->addMenu(BuildCdDriveMenu(menu, item.key));
                    break;
                case EMenuItemKind::kProductsSubmenu:
                    menu->addMenu(BuildProductsMenu(menu, item.key));
                    break;
                case EMenuItemKind::kCommand: {
                    QAction* action = menu->addAction(ProgString(item.key));
                    // The command number in the data is what MenuItem, FindMenuItem and
                    // UpdateMenuStates look for.
                    action->setData(item.command);
                    const int command = item.command;
                    // With window_ as the context, the connection ends when the window is
                    // destroyed.
                    QObject::connect(action, &QAction::triggered, window_,
                                     [this, command] { OnCommand(command); });
                    break;
                }
            }
        }
        // Changing texts and states are set each time the menu opens, not at build time.
        QObject::connect(menu, &QMenu::aboutToShow, window_,
                         [this, menu] { UpdateMenuStates(menu); });
    }
    // Runs last, because the recent items go into the File menu, before Exit, which must already
    // exist.
    BuildRecentMenu();
}

QMenu* CMainWindow::BuildCdDriveMenu(QMenu* parent, const char* titleKey) {
    auto* menu = new QMenu(ProgString(titleKey), parent);
    const std::int32_t drives = platter_.GetDevices();
    // Drives beyond the command range get no item. For example, with a range of four commands and
    // six drives, only drives 0 to 3 are listed.
    const int count = std::min<int>(drives, cmd::kLastCdDrive - cmd::kFirstCdDrive + 1);
    for (int i = 0; i < count; ++i) {
        PLATTER_CDevice* drive = platter_.GetDevice(i);
        // A device the platter does not return still gets an item, with an empty name.
        const char* name = drive == nullptr ? "" : drive->GetName();
        QAction* action = menu->addAction(QString::fromStdString(FormatKeyedText(kCdDriveItemKey, {name})));
        const int command = cmd::kFirstCdDrive + i;
        action->setData(command);
        QObject::connect(action, &QAction::triggered, window_,
                         [this, command] { OnCommand(command); });
    }
    // The disabled placeholder carries kFirstCdDrive. When no drive exists, RunAccelerator
    // therefore finds a disabled item for that command and does nothing.
    if (count == 0) {
        QAction* none = menu->addAction(ProgString(kNoCdDriveItemKey));
        none->setData(cmd::kFirstCdDrive);
        none->setEnabled(false);
    }
    return menu;
}

QMenu* CMainWindow::BuildProductsMenu(QMenu* parent, const char* titleKey) {
    auto* menu = new QMenu(ProgString(titleKey), parent);
    for (const TProductItem& item : kProductItems) {
        const TProductRow* row = FindProductRow(item.code);
        // A product with no row is skipped, so the submenu can hold fewer items than the table.
        if (row == nullptr) continue;
        char name[kProductNameSize];
        // The caption is loaded into a buffer of kProductNameSize bytes and read as UTF-8.
        MyLoadString(row->captionKey, name, sizeof name, GetUtilityStringFile().c_str());
        QAction* action = menu->addAction(QString::fromUtf8(name));
        action->setData(item.command);
        const int command = item.command;
        QObject::connect(action, &QAction::triggered, window_,
                         [this, command] { OnCommand(command); });
    }
    return menu;
}

void CMainWindow::UpdateMenuStates(QMenu* menu) {
    // Read once for this menu. Each submenu reads it again in its own call.
    const int pageKind = CurrentPageKind();
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            UpdateMenuStates(sub);
            continue;
        }
        // The updater runs first on every item, so the cases below override whatever it sets for
        // the window's own commands.
        if (menuItemUpdater_) menuItemUpdater_(action);
        switch (action->data().toInt()) {
            case cmd::kShowToolbar:
                action->setCheckable(true);
                action->setChecked(prefs_.ShowToolbarWindow != 0);
                break;
            case cmd::kFindPage:
                // The text follows the same toggle that ShowOrHidePage performs.
                action->setText(ProgString(pageKind == kTabKindFind ? "MUFT_Hide" : "MUFT_Show"));
                action->setEnabled(true);
                break;
            case cmd::kLibraryPage:
                action->setText(
                    ProgString(pageKind == kTabKindLibrary ? "MULT_Hide" : "MULT_Show"));
                action->setEnabled(true);
                break;
            case cmd::kRip: {
                // The text follows any ripping page, while the enabled state follows the page of
                // the current CD command, the same page RipOnCdPage uses.
                const bool ripping = CCDTab::GetRippingPage() != nullptr;
                action->setText(ProgString(ripping ? "MUCT_StopRip" : "MUCT_Rip"));
                const CCDTab* page = PageOfCurrentCdCommand();
                action->setEnabled(page != nullptr && page->HasTracksToRip());
                break;
            }
            case cmd::kStartSearch:
                // Grey unless the Find page is in front; then it fills it.
                if (pageKind == kTabKindFind)
                    TabPane()->GetFindTab()->UpdateMenuItem(action);
                else
                    action->setEnabled(false);
                break;
            default:
                // Items of neither kind keep what the updater gave them.
                if (IsLibraryPageCommand(action->data().toInt())) {
                    // Grey unless the Library page is in front; then it
                    // fills its own items.
                    if (pageKind == kTabKindLibrary)
                        TabPane()->GetLibraryTab()->UpdateMenuItem(action);
                    else
                        action->setEnabled(false);
                } else if (IsCdPageCommand(action->data().toInt())) {
                    // The CD page in front fills its own items.
                    CCDTab* page = CurrentCdPage();
                    // While the CD page in front is ripping, all of its items are greyed.
                    if (page != nullptr && !page->IsRipping())
                        page->UpdateMenuItem(action);
                    else
                        action->setEnabled(false);
                }
                break;
        }
    }
}
