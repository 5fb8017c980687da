/*
 * Lets the user keep an ordered list of favourite music folders and writes it back to the
 * preferences' MusicDirectories on OK. DoModal builds a CFavoritesFrame, then OnInitDialog creates
 * the controls, fills the list from the preferences and sets the button states before the window
 * runs modally. Each row carries a 32-bit time stamp in kStampRole: the preference's number for
 * loaded folders, the current time for added ones. Add, Remove, Up and Down edit only the list
 * widget; the preferences are locked, cleared and rebuilt only in OnOk, and Cancel leaves them as
 * they were.
 */
#include "songsmith/library/ui/import_favorites_dlg.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cstdint>
#include <ctime>

#include "platform/message_box.h"
#include "songsmith/prefs/preference_folders.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/base/ui/list_box_rows.h"
#include "songsmith/base/ui/prog_string.h"
#include "utilities/file_system.h"
#include "utilities/ui/center_window.h"

namespace {

// Layout of the dialog (left, top, width, height).
constexpr int kDialogWidth = 420;
// The description label runs from y 32 to 6 pixels above the list, so its height is 86 - 32 - 6 =
// 48.
constexpr int kDialogHeight = 310;
constexpr int kMargin = 10;
constexpr int kTextWidth = kDialogWidth - 2 * kMargin;
constexpr int kListTop = 86;
constexpr int kListWidth = 290;
constexpr int kListHeight = 180;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 24;
// Add, Remove, Up and Down sit 10 pixels right of the list, at x 10 + 290 + 10 = 310.
constexpr int kButtonLeft = kMargin + kListWidth + 10;

// The time stamp of a row.
constexpr int kStampRole = Qt::UserRole;

// The Qt window: its close box and Escape are Cancel.
class CFavoritesFrame : public QDialog {
public:
    // The owner is held by reference, so it must outlive the frame; DoModal guarantees this by
    // deleting the frame before it returns.
    CFavoritesFrame(QWidget* parent, CImportFavoritesDlg& owner) : QDialog(parent), owner_(owner) {}
    // Escape and the close box both call reject; routing it to OnCancel makes them end the dialog
    // through the same done(IDCANCEL) as the Cancel button.
    void reject() override { owner_.OnCancel(); }

private:
    CImportFavoritesDlg& owner_;
};

// The stamp is stored as a qulonglong and narrowed back to 32 bits; both setters store values
// already cast to std::uint32_t, so nothing is lost.
std::uint32_t RowStamp(const QListWidget* list, int row) {
    return static_cast<std::uint32_t>(list->item(row)->data(kStampRole).toULongLong());
}

}  // namespace

CImportFavoritesDlg::CImportFavoritesDlg(CPreferences& prefs) : prefs_(prefs) {}

CImportFavoritesDlg::~CImportFavoritesDlg() {
    delete dialog_.data();
}

int CImportFavoritesDlg::DoModal(QWidget* parent) {
    // dialog_ is set before OnInitDialog because OnAdd, OnOk and OnCancel reach the window only
    // through it.
    auto* frame = new CFavoritesFrame(parent, *this);
    dialog_ = frame;
    OnInitDialog(*frame);
    const int result = frame->exec();
    delete frame;
    return result;
}

void CImportFavoritesDlg::OnInitDialog(QDialog& dialog) {
    // The order matters: CreateControls sets remove_, up_ and down_, which OnSelectionChanged
    // dereferences, and the list must be filled before the button states are worked out.
    CreateControls(dialog);
    FillList();
    OnSelectionChanged();
    CenterWindow(&dialog, dialog.parentWidget());
}

void CImportFavoritesDlg::CreateControls(QDialog& dialog) {
    dialog.setObjectName(QString::number(kDialogId));
    dialog.setWindowTitle(ProgString("PREFI2_Favorites"));
    dialog.setFixedSize(kDialogWidth, kDialogHeight);

    auto* title = new QLabel(ProgString("PREFI2_Favorites"), &dialog);
    title->setObjectName(QString::number(kTitleText));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setGeometry(kMargin, kMargin, kTextWidth, 18);
    auto* description = new QLabel(ProgString("PREFI2_FavoritesDesc"), &dialog);
    description->setObjectName(QString::number(kDescription));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description->setGeometry(kMargin, 32, kTextWidth, kListTop - 32 - 6);

    list_ = new QListWidget(&dialog);
    list_->setObjectName(QString::number(kList));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setGeometry(kMargin, kListTop, kListWidth, kListHeight);
    // Every selection change, from a click or from SelectRow in MoveSelected, refreshes which of
    // Remove, Up and Down are enabled.
    QObject::connect(list_, &QListWidget::itemSelectionChanged, &dialog,
                     [this] { OnSelectionChanged(); });

    struct TButton {
        int id;
        QString text;
        int top;
        void (CImportFavoritesDlg::*handler)();
    };
    const TButton buttons[] = {
        {kAdd, ProgString("PREFI_Add"), kListTop, &CImportFavoritesDlg::OnAdd},
        {kRemove, ProgString("PREFI_Remove"), kListTop + 30, &CImportFavoritesDlg::OnRemove},
        {kUp, ProgString("PREFI_Up"), kListTop + 72, &CImportFavoritesDlg::OnUp},
        {kDown, ProgString("PREFI_Down"), kListTop + 102, &CImportFavoritesDlg::OnDown},
        {IDOK, ProgString("OK"), kDialogHeight - kMargin - kButtonHeight,
         &CImportFavoritesDlg::OnOk},
        {IDCANCEL, ProgString("Cancel"), kDialogHeight - kMargin - kButtonHeight,
         &CImportFavoritesDlg::OnCancel},
    };
    // One loop makes all six buttons from the table, tying each to its handler through a member
    // pointer captured by value.
    for (const TButton& entry : buttons) {
        auto* button = new QPushButton(entry.text, &dialog);
        button->setObjectName(QString::number(entry.id));
        // OK and Cancel share the bottom row, Cancel at x 420 - 10 - 100 = 310 and OK at 420 - 10
        // - 200 - 8 = 202. The other four are stacked in one column at kButtonLeft.
        const int left = entry.id == IDOK       ? kDialogWidth - kMargin - 2 * kButtonWidth - 8
                         : entry.id == IDCANCEL ? kDialogWidth - kMargin - kButtonWidth
                                                : kButtonLeft;
        button->setGeometry(left, entry.top, kButtonWidth, kButtonHeight);
        // With auto-default off on every button and default set only on OK, Enter always means OK,
        // whichever button has focus.
        button->setAutoDefault(false);
        button->setDefault(entry.id == IDOK);
        QObject::connect(button, &QPushButton::clicked, &dialog,
                         [this, handler = entry.handler] { (this->*handler)(); });
        if (entry.id == kRemove) remove_ = button;
        if (entry.id == kUp) up_ = button;
        if (entry.id == kDown) down_ = button;
    }
}

void CImportFavoritesDlg::FillList() {
    // The preferences stay locked while they are read, and entries that Index returns as null are
    // skipped.
    prefs_.Lock();
    for (int i = 0; i < prefs_.MusicDirectories.Count(); ++i) {
        const _lastDirList* folder = prefs_.MusicDirectories.Index(i);
        if (folder == nullptr) continue;
        QListWidgetItem* row = AppendPathRow(list_, folder->path);
        row->setData(kStampRole,
                     QVariant::fromValue<qulonglong>(static_cast<std::uint32_t>(folder->number)));
    }
    prefs_.Unlock();
}

void CImportFavoritesDlg::OnSelectionChanged() {
    const int row = SelectedRow(list_);
    // Up needs a row above and Down a row below: with three rows and row 2 selected, Down is off
    // because 2 < 2 fails. With nothing selected (-1), all three are off.
    remove_->setEnabled(row >= 0);
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row < list_->count() - 1);
}

void CImportFavoritesDlg::OnAdd() {
    const std::string folder =
        ChooseListFolder(static_cast<QWidget*>(dialog_), "PREFI_SelectFolder", lastFolder_.c_str());
    // A cancelled chooser returns an empty path. A folder already listed is ignored, so each path
    // appears at most once.
    if (folder.empty() || HasRowPath(list_, folder)) return;
    QListWidgetItem* row = AppendPathRow(list_, folder);
    row->setData(kStampRole,
                 QVariant::fromValue<qulonglong>(static_cast<std::uint32_t>(std::time(nullptr))));
    // The chosen folder becomes the chooser's starting folder the next time Add is used.
    lastFolder_ = folder;
    // A new last row gives the selected one somewhere to go down to.
    OnSelectionChanged();
}

void CImportFavoritesDlg::OnRemove() {
    DeleteSelectedRow(list_);
    OnSelectionChanged();
}

void CImportFavoritesDlg::OnUp() {
    MoveSelected(-1);
}

void CImportFavoritesDlg::OnDown() {
    MoveSelected(1);
}

void CImportFavoritesDlg::MoveSelected(int step) {
    const int row = SelectedRow(list_);
    const int target = row + step;
    // A move past either end of the list, or with nothing selected, does nothing.
    if (row < 0 || target < 0 || target >= list_->count()) return;
    SwapRowPaths(list_, row, target);
    // The selection follows the moved row, so repeated Up or Down presses keep moving the same
    // folder.
    SelectRow(list_, target);
    OnSelectionChanged();
}

void CImportFavoritesDlg::OnOk() {
    prefs_.Lock();
    prefs_.MusicDirectories.DeleteAll();
    // The list keeps its folders newest stamp first, and equal stamps in the
    // order they were added: a row's stamp is lowered to the one above it
    // when it is newer (a row moved up, a folder added at the end), so the
    // folders are kept in the order the list shows.
    std::uint32_t above = UINT32_MAX;
    for (int row = 0; row < list_->count(); ++row) {
        const std::string folder = RowPath(list_, row);
        // A folder deleted or renamed since it was listed would only make
        // the import search in vain.
        if (IsValidDirectory(folder.c_str()) == 0) continue;
        // Example: stamps 50, 80, 30 become 50, 50, 30, so a folder moved above older ones is
        // never kept ahead of them by its own newer stamp.
        above = std::min(above, RowStamp(list_, row));
        prefs_.MusicDirectories.Add(folder.c_str(), above, 0, 0);
    }
    prefs_.Unlock();
    // The chosen list replaces the old one wholesale, since DeleteAll ran first, and the modal
    // exec in DoModal returns IDOK.
    dialog_->done(IDOK);
}

void CImportFavoritesDlg::OnCancel() {
    dialog_->done(IDCANCEL);
}
