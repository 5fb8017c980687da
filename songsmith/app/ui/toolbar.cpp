/*
 * Builds the main window's top toolbar from the ToolbarButtons() table and hands each button's
 * command to the command callback. Create makes the QToolBar, registers the receiver as the
 * toolbar window's receiver and fills it through AddButtons. Refresh throws the actions away and
 * builds them again, picking up the page in front, the image size and the drive state.
 * TB_ENABLEBUTTON messages go into enabled_, a per-command map that AddButtons reads on every
 * build, so those states outlast Refresh, Destroy and a later Create. Destroy runs before each
 * build and from the destructor.
 */
#include "songsmith/app/ui/toolbar.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>

#include "songsmith/base/ui/app_message_router.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/app_windows.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/base/toolbar_buttons.h"
#include "songsmith/base/ui/icons.h"
#include "songsmith/base/ui/tab_page.h"

namespace {

// Bytes of a tool-tip text.
constexpr std::size_t kTipTextSize = 80;

// The page kind a page button stands for.
int PageKindOf(int command) {
    // Only the three page commands have a kind. Any other command gives -1, which a page button
    // never has, so while pageKind() is -1 (tab pane hidden) no page button is checked.
    switch (command) {
        case cmd::kFindPage:
            return kTabKindFind;
        case cmd::kLibraryPage:
            return kTabKindLibrary;
        case cmd::kCdPage:
            return kTabKindCd;
        default:
            return -1;
    }
}

}  // namespace

// The receiver's lambda captures this; receiver_ is owned here and is destroyed with the toolbar.
CToolbar::CToolbar(TCallbacks callbacks)
    : callbacks_(std::move(callbacks)),
      receiver_(std::make_unique<CAppMessageReceiver>(
          [this](TAppMessage& message) { return OnMessage(message); })) {}

// The destructor body runs before the members go, so the toolbar's receiver slot is cleared while
// receiver_ still exists.
CToolbar::~CToolbar() {
    Destroy();
}

TReceiverId CToolbar::ReceiverId() const {
    return receiver_->Id();
}

// The null-parent check comes before Destroy, so a call with a null parent leaves an existing
// toolbar in place. The Destroy after it makes a second Create replace the toolbar rather than add
// another.
bool CToolbar::Create(QMainWindow* parent, int create) {
    if (create == 0) {
        Destroy();
        return true;
    }
    if (parent == nullptr) return false;
    Destroy();
    parent_ = parent;
    window_ = new QToolBar(parent);
    // The receiver is registered before the buttons are built, so messages that arrive from here
    // on are stored in enabled_ and applied by AddButtons.
    SetAppWindowReceiver(EAppWindow::kToolbar, receiver_->Id());
    window_->setMovable(false);
    window_->setFloatable(false);
    window_->setContextMenuPolicy(Qt::PreventContextMenu);
    parent->addToolBar(Qt::TopToolBarArea, window_);
    AddButtons();
    window_->show();
    return true;
}

void CToolbar::Refresh() {
    if (window_ == nullptr) return;
    // A button may be running its command right now: its action goes later.
    for (QAction* action : window_->actions()) {
        window_->removeAction(action);
        action->deleteLater();
    }
    AddButtons();
    window_->update();
}

void CToolbar::AddButtons() {
    // A callback that is not set counts as false, or as -1 for the page kind.
    const bool small = callbacks_.smallImages && callbacks_.smallImages();
    const int pageKind = callbacks_.pageKind ? callbacks_.pageKind() : -1;
    const bool haveDrives = callbacks_.haveDrives && callbacks_.haveDrives();
    window_->setIconSize(small ? QSize(kSmallToolbarImageWidth, kSmallToolbarImageHeight)
                               : QSize(kLargeToolbarImageWidth, kLargeToolbarImageHeight));
    for (const TToolbarButton& button : ToolbarButtons()) {
        if (button.kind == EToolbarKind::kSeparator) {
            window_->addSeparator();
            continue;
        }
        // The tip is cut to fit the 80-byte buffer.
        char tip[kTipTextSize];
        GetTipText(button.command, tip, sizeof tip);
        QAction* action =
            window_->addAction(QIcon(ToolbarImage(button.image, small)), QString::fromUtf8(tip));
        action->setData(button.command);
        const auto remembered = enabled_.find(button.command);
        // A command that has never been sent TB_ENABLEBUTTON starts enabled; otherwise its last
        // reported state applies.
        bool enabled = remembered == enabled_.end() || remembered->second;
        if (button.kind == EToolbarKind::kPageButton) {
            action->setCheckable(true);
            action->setChecked(PageKindOf(button.command) == pageKind);
            // The CD page button needs both its remembered state and at least one drive.
            if (button.command == cmd::kCdPage) enabled = enabled && haveDrives;
        }
        action->setEnabled(enabled);
        const int command = button.command;
        // The command is captured by value for each action. window_ is the connection's context,
        // so the connection ends when the toolbar window is deleted.
        QObject::connect(action, &QAction::triggered, window_, [this, command] {
            if (callbacks_.command) callbacks_.command(command);
        });
        if (QWidget* widget = window_->widgetForAction(action)) {
            // The button widget is named by its decimal command number, so it can be looked up by
            // id.
            widget->setObjectName(QString::number(command));
        }
    }
}

void CToolbar::GetTipText(int command, char* out, std::size_t size) const {
    GetToolbarTipText(command, out, size);
}

void CToolbar::Destroy() {
    SetAppWindowReceiver(EAppWindow::kToolbar, kNoReceiver);
    // QPointer becomes null if the parent already deleted the toolbar, and deleting a null pointer
    // does nothing, so repeated calls are harmless.
    delete window_.data();
    window_ = nullptr;
}

int CToolbar::Height() const {
    return window_ == nullptr ? 0 : window_->height();
}

std::intptr_t CToolbar::OnMessage(TAppMessage& message) {
    // Any other message returns 0; a handled TB_ENABLEBUTTON returns 1.
    if (message.number != TB_ENABLEBUTTON) return 0;
    const int command = static_cast<int>(message.wParam);
    // Only the low 16 bits of lParam count: lParam 0x10000 disables the button, while 0x0001
    // enables it.
    const bool enable = (message.lParam & 0xFFFF) != 0;
    // The state is stored even when there is no window, so the next Create or Refresh applies it.
    enabled_[command] = enable;
    if (window_ == nullptr) return 1;
    // Every action whose data equals the command is updated. Separators carry no data and read as
    // 0.
    for (QAction* action : window_->actions()) {
        if (action->data().toInt() != command) continue;
        // The CD button stays off without drives whatever it is told.
        const bool drivesAllow =
            command != cmd::kCdPage || (callbacks_.haveDrives && callbacks_.haveDrives());
        action->setEnabled(enable && drivesAllow);
    }
    return 1;
}
