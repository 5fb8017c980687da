/*
 * Builds the import settings page of the preferences dialog and moves values between its controls
 * and the preferences. OnInitDialog creates every control at a fixed position and fills them from
 * the preferences with ShowValues. It then disables all of them if the library import is running.
 * Clicks are forwarded with each control's id, and exclusion-list selection changes are sent as a
 * command. OnCommand dispatches on that id to keep dependent controls enabled in step. Apply
 * gathers the format boxes, length rows and excluded folders into one set of choices stored
 * together, then writes the four place flags.
 */
#include "songsmith/library/ui/import_prefs_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "songsmith/base/message_boxes.h"
#include "songsmith/library/import_choices.h"
#include "songsmith/prefs/preference_folders.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/library/ui/import_favorites_dlg.h"
#include "songsmith/base/ui/list_box_rows.h"
#include "songsmith/base/ui/main_frame.h"
#include "songsmith/prefs/ui/prefs_page_owner.h"
#include "songsmith/base/ui/prog_string.h"
#include "tonecore/convert/converter_factory.h"
#include "utilities/shell_folders.h"

namespace {

// Notification of a list whose selection changed, as list boxes send it.
constexpr int kSelectionChanged = 1;

// Layout of the page's controls (the page is 372 by 272 pixels).
constexpr int kLeft = 8;
constexpr int kWidth = 356;
constexpr int kRowHeight = 22;
constexpr int kFormatTop = 22;
// Format row i sits at kFormatTop + i * kFormatStep: MP3 at 22, WAVE at 46, WMA at 70. Its length
// list starts at x 124, so the box text gets at most 116 pixels.
constexpr int kFormatStep = 24;
constexpr int kLengthLeft = 124;
constexpr int kLengthWidth = 170;
// The place boxes use rows 114, 138 and 162. Their heading is 18 pixels above, at 96.
constexpr int kPlacesTop = 114;
constexpr int kSecondColumn = 188;
constexpr int kButtonWidth = 110;
constexpr int kExclusionsTop = 188;
// The exclusion list spans x 8 to 248. Add and Remove stand 8 pixels right of it at x 256, with
// Remove 30 pixels below Add.
constexpr int kListTop = 206;
constexpr int kListWidth = 240;
constexpr int kListHeight = 64;
constexpr int kSmallButtonWidth = 100;

// Key of the yes/no question OnAdd shows when favourite folders lie inside a newly excluded
// folder.
constexpr const char* kRemoveFavoritesKey = "PREFI_RemoveExcl";

// The shortest lengths a song of a format may have, by row index.
constexpr const char* kLengthKeys[] = {"PREFI_LengthAny", "PREFI_Length15", "PREFI_Length30",
                                       "PREFI_Length60"};

// A control as wide as its text needs, within room pixels.
template <typename T>
T* AddControl(QWidget* window, int id, const QString& text, int left, int top, int room) {
    auto* control = new T(text, window);
    // The control's id is kept as its object name in decimal text, as for every control on the
    // page.
    control->setObjectName(QString::number(id));
    // Width is the preferred width clipped to room: a box whose text wants 140 pixels in a
    // 116-pixel room gets 116. Height is always one row.
    control->setGeometry(left, top, std::min(control->sizeHint().width(), room), kRowHeight);
    return control;
}

QLabel* AddText(QWidget* window, int id, const QString& text, int top) {
    auto* label = new QLabel(text, window);
    label->setObjectName(QString::number(id));
    // Labels take the full page width and a height 4 pixels short of a control row.
    label->setGeometry(kLeft, top, kWidth, kRowHeight - 4);
    return label;
}

// Turns a box's state into the 0/1 form the preferences' int fields hold.
int Flag(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

// The desktop folder with a trailing '/'; empty when there is none or it
// would not fit a path record.
std::string DesktopFolder() {
    char desktop[MAX_PATH] = {};
    // A failed lookup yields the empty string, which OnDesktopClicked takes as no desktop folder
    // to add or remove.
    if (!GetSpecialFolderPath(desktop, sizeof desktop, kShellFolderDesktop, false)) return {};
    // OnDesktopClicked finds the desktop's row by exact string comparison, so the trailing-slash
    // form is the one it matches.
    std::string folder = WithTrailingSlash(desktop);
    return FitsPathRecord(folder) ? folder : std::string();
}

}  // namespace

// Each row ties a format's box id and length-list id to its label and to its two preference
// fields, as member pointers. One loop can then fill, enable and store every format. Row order is
// the index into formatBoxes_, lengthLists_ and the choices' arrays.
const std::array<CImportPrefsPage::TFormat, 3> CImportPrefsPage::kFormats = {{
    {kMp3, kMp3Length, "MP3 files", &CPreferences::ImportMp3, &CPreferences::ImportMinMp3},
    {kWav, kWavLength, "WAVE files", &CPreferences::ImportWav, &CPreferences::ImportMinWav},
    {kWma, kWmaLength, "WMA files", &CPreferences::ImportWma, &CPreferences::ImportMinWma},
}};

// Returns a reference into the owner's context, so writes in OnAdd and Apply land in that object
// directly.
CPreferences& CImportPrefsPage::Prefs() const {
    return Owner().Context().prefs;
}

bool CImportPrefsPage::WmaAllowed() const {
    // Any nonzero result from the conversion check counts as allowed.
    return ConversionToWMAAllowed() != 0;
}

bool CImportPrefsPage::LibraryImporting() const {
    const IMainFrame* main = Owner().Context().mainWindow;
    // With no main window in the context, the import counts as not running and the page stays
    // editable.
    return main != nullptr && main->LibraryImporting();
}

void CImportPrefsPage::OnInitDialog(QWidget* window) {
    CPrefsPage::OnInitDialog(window);
    // Controls must exist before ShowValues fills them.
    CreateControls(window);
    ShowValues();
    // The import reads these while it runs.
    if (LibraryImporting()) {
        // Runs after ShowValues so its per-control enabling cannot switch anything back on. Labels
        // and buttons are disabled too.
        for (QWidget* control : window->findChildren<QWidget*>()) control->setEnabled(false);
    }
}

void CImportPrefsPage::CreateControls(QWidget* window) {
    AddText(window, kTitleText, ProgString("PREFI_Title"), 2);
    for (std::size_t i = 0; i < kFormats.size(); ++i) {
        const TFormat& format = kFormats[i];
        const int top = kFormatTop + static_cast<int>(i) * kFormatStep;
        formatBoxes_[i] = AddControl<QCheckBox>(window, format.box, QString::fromUtf8(format.text),
                                                kLeft, top, kLengthLeft - kLeft);
        // The click carries the format's box id, which OnCommand passes to OnFormatClicked.
        ForwardClicks(formatBoxes_[i], format.box);
        auto* lengths = new QComboBox(window);
        lengths->setObjectName(QString::number(format.lengths));
        // Every length list gets the same four rows in kLengthKeys order, so a row index is the
        // stored shortest-length value.
        for (const char* key : kLengthKeys) lengths->addItem(ProgString(key));
        lengths->setGeometry(kLengthLeft, top, kLengthWidth, kRowHeight);
        lengthLists_[i] = lengths;
    }

    AddText(window, kPlacesText, ProgString("PREFI_Title2"), kPlacesTop - 18);
    favorites_ = AddControl<QCheckBox>(window, kFavorites, ProgString("PREFI_Favorites"), kLeft,
                                       kPlacesTop, kWidth - kButtonWidth - 8);
    viewFavorites_ = new QPushButton(ProgString("PREFI_ViewFavorites"), window);
    viewFavorites_->setObjectName(QString::number(kViewFavorites));
    // Right-aligned: x = 8 + 356 - 110 = 254.
    viewFavorites_->setGeometry(kLeft + kWidth - kButtonWidth, kPlacesTop, kButtonWidth,
                                kRowHeight);
    // Desktop and network share row 138. Desktop gets the first column (180 pixels) and network
    // starts at x 188 with 176 pixels.
    desktop_ = AddControl<QCheckBox>(window, kDesktop, ProgString("PREFI_Desktop"), kLeft,
                                     kPlacesTop + 24, kSecondColumn - kLeft);
    network_ = AddControl<QCheckBox>(window, kNetwork, ProgString("PREFI_Network"), kSecondColumn,
                                     kPlacesTop + 24, kLeft + kWidth - kSecondColumn);
    rest_ = AddControl<QCheckBox>(window, kRest, ProgString("PREFI_Rest"), kLeft, kPlacesTop + 48,
                                  kWidth);
    // Favourites, desktop and View Favorites have their own cases in OnCommand. The rest and
    // network boxes fall to its default.
    for (auto [button, id] : {std::pair<QAbstractButton*, int>{favorites_, kFavorites},
                              {viewFavorites_, kViewFavorites},
                              {desktop_, kDesktop},
                              {rest_, kRest},
                              {network_, kNetwork}}) {
        ForwardClicks(button, id);
    }

    AddText(window, kExclusionsText, ProgString("PREFI_ExclListTitle"), kExclusionsTop);
    exclusions_ = new QListWidget(window);
    exclusions_->setObjectName(QString::number(kExclusions));
    // Single selection means Remove acts on at most one row.
    exclusions_->setSelectionMode(QAbstractItemView::SingleSelection);
    exclusions_->setGeometry(kLeft, kListTop, kListWidth, kListHeight);
    // Arrives at OnCommand as a command from kExclusions, which calls EnableRemove. The
    // notification code is not checked there.
    QObject::connect(exclusions_, &QListWidget::itemSelectionChanged, window, [this] {
        DlgProc(Window(), TPageMessage{EPageMessage::kCommand, kExclusions, kSelectionChanged});
    });
    const int buttonLeft = kLeft + kListWidth + 8;
    auto* add = new QPushButton(ProgString("PREFI_Add"), window);
    add->setObjectName(QString::number(kAdd));
    add->setGeometry(buttonLeft, kListTop, kSmallButtonWidth, kRowHeight + 2);
    ForwardClicks(add, kAdd);
    remove_ = new QPushButton(ProgString("PREFI_Remove"), window);
    remove_->setObjectName(QString::number(kRemove));
    remove_->setGeometry(buttonLeft, kListTop + 30, kSmallButtonWidth, kRowHeight + 2);
    ForwardClicks(remove_, kRemove);
}

void CImportPrefsPage::ShowValues() {
    const CPreferences& prefs = Prefs();
    const bool wma = WmaAllowed();
    for (std::size_t i = 0; i < kFormats.size(); ++i) {
        const TFormat& format = kFormats[i];
        // Without WMA support the box is off, whatever was stored, so
        // confirming stores 0 and the import never looks for such files.
        const bool usable = format.box != kWma || wma;
        // A disabled WMA box cannot be checked by the user, so the stored-off value holds until
        // confirming.
        formatBoxes_[i]->setEnabled(usable);
        formatBoxes_[i]->setChecked(usable && prefs.*format.on != 0);
        const int shortest = prefs.*format.shortest;
        // A stored index that names no row shows the first one.
        lengthLists_[i]->setCurrentIndex(
            shortest >= 0 && shortest < lengthLists_[i]->count() ? shortest : 0);
        // The list follows the box as just set, so an unusable WMA box also disables its length
        // list.
        lengthLists_[i]->setEnabled(formatBoxes_[i]->isChecked());
    }
    // Each stored exclusion becomes one row, in stored order.
    for (const TExcludeDir& excluded : prefs.ImportExcludeDirs)
        AppendPathRow(exclusions_, excluded.path);
    favorites_->setChecked(prefs.ImportFavorites != 0);
    // Same rule OnCommand keeps when the favourites box is clicked.
    viewFavorites_->setEnabled(favorites_->isChecked());
    desktop_->setChecked(prefs.ImportDesktop != 0);
    rest_->setChecked(prefs.ImportRest != 0);
    network_->setChecked(prefs.ImportNetwork != 0);
    // Remove starts disabled unless a row is already selected.
    EnableRemove();
}

// Dispatches on the control id only; the notification code is ignored.
void CImportPrefsPage::OnCommand(QWidget*, int control, int) {
    switch (control) {
        case kMp3:
        case kWav:
        case kWma:
            OnFormatClicked(control);
            break;
        case kFavorites:
            viewFavorites_->setEnabled(favorites_->isChecked());
            break;
        case kDesktop:
            OnDesktopClicked();
            break;
        case kAdd:
            OnAdd();
            break;
        case kRemove:
            OnRemove();
            break;
        case kExclusions:
            EnableRemove();
            break;
        case kViewFavorites: {
            CImportFavoritesDlg favorites(Prefs());
            // Modal: OnCommand returns only after the favourites dialog closes. That dialog is
            // given the same preferences object.
            favorites.DoModal(Window());
            break;
        }
        default:
            // The rest and network boxes keep their state in the box.
            break;
    }
}

// Enables the length list of the kFormats row whose box id matches, only if that box is now
// checked. An id matching no row changes nothing.
void CImportPrefsPage::OnFormatClicked(int box) {
    for (std::size_t i = 0; i < kFormats.size(); ++i)
        if (kFormats[i].box == box) lengthLists_[i]->setEnabled(formatBoxes_[i]->isChecked());
}

void CImportPrefsPage::OnDesktopClicked() {
    const std::string desktop = DesktopFolder();
    if (desktop.empty()) return;
    // Unchecking desktop searching adds the desktop to the exclusions. Checking it removes the
    // first row equal to the desktop path, if any.
    if (!desktop_->isChecked()) {
        AppendPathRow(exclusions_, desktop);
        return;
    }
    for (int row = 0; row < exclusions_->count(); ++row) {
        if (RowPath(exclusions_, row) != desktop) continue;
        // takeItem detaches the row and hands ownership back, so it is deleted here. Remove is
        // refreshed because the removed row may have been the selected one.
        delete exclusions_->takeItem(row);
        EnableRemove();
        return;
    }
}

void CImportPrefsPage::OnAdd() {
    // The chooser and the message box take the page window as an untyped owner.
    void* owner = static_cast<QWidget*>(Window());
    // The chooser starts from the folder last taken with Add.
    const std::string folder = ChooseListFolder(owner, "PREFI_SelectFolder", lastFolder_.c_str());
    // A cancelled choice (empty) or a folder already listed ends here, leaving lastFolder_ and the
    // preferences unchanged.
    if (folder.empty() || HasRowPath(exclusions_, folder)) return;
    CPreferences& prefs = Prefs();
    // The import must not search a folder it is told to leave out, so the
    // user may drop the favourites inside it; that acts at once.
    prefs.Lock();
    // The lock is held only while reading MusicDirectories. It is released before the modal
    // question and taken again only to remove.
    const bool favoritesInside = HasFoldersIn(prefs.MusicDirectories, folder);
    prefs.Unlock();
    if (favoritesInside) {
        const QByteArray caption = ProgString("PREFI_RemoveExclTitle").toUtf8();
        // Only Yes removes the favourites. No still adds the exclusion below.
        if (ShowMessageKey(owner, kRemoveFavoritesKey, MB_YESNO | MB_ICONQUESTION,
                           caption.constData()) == IDYES) {
            prefs.Lock();
            RemoveFoldersIn(prefs.MusicDirectories, folder);
            prefs.Unlock();
        }
    }
    // The folder is listed whether or not any favourites were dropped.
    AppendPathRow(exclusions_, folder);
    lastFolder_ = folder;
}

void CImportPrefsPage::OnRemove() {
    // The list is single-selection, so at most one row goes.
    DeleteSelectedRow(exclusions_);
    EnableRemove();
}

void CImportPrefsPage::EnableRemove() {
    // A negative row means nothing is selected.
    remove_->setEnabled(SelectedRow(exclusions_) >= 0);
}

bool CImportPrefsPage::Apply() {
    TImportChoices choices;
    for (std::size_t i = 0; i < kFormats.size(); ++i) {
        choices.on[i] = formatBoxes_[i]->isChecked();
        // Index i of the choices matches kFormats row i. shortest is the length list's row index,
        // 0 to 3.
        choices.shortest[i] = lengthLists_[i]->currentIndex();
    }
    // Every row was checked to fit when it was added or loaded.
    for (int row = 0; row < exclusions_->count(); ++row) choices.excluded.push_back(RowPath(exclusions_, row));
    CPreferences& prefs = Prefs();
    // If storing the choices fails, the four place flags are left untouched and Apply returns
    // false.
    if (!StoreImportChoices(prefs, choices, static_cast<QWidget*>(Window()))) return false;
    prefs.ImportFavorites = Flag(favorites_);
    prefs.ImportDesktop = Flag(desktop_);
    prefs.ImportRest = Flag(rest_);
    prefs.ImportNetwork = Flag(network_);
    return true;
}

void CImportPrefsPage::Show(bool show) {
    // The owner's title is set only when the page is shown, not when it is hidden.
    if (show) Owner().SetTitle(QStringLiteral("Import Preferences"));
    CPrefsPage::Show(show);
}
