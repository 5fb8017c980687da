/*
 * Builds the General preferences page: toolbar size, logging, and the choice of CD writing engine,
 * Zent or GoldenHawk, with a sub-option under each. The controls are filled from the preferences
 * at init. The radio buttons' clicks come back through OnCommand, which leaves only the chosen
 * engine's sub-option enabled. Apply writes each setting in turn. The toolbar and Zent logging act
 * only when they changed, and a new engine that ApplyEngineChoice accepts closes the main window.
 */
#include "songsmith/prefs/ui/general_prefs_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMetaObject>
#include <QRadioButton>
#include <algorithm>

#include "filekit/log.h"
#include "platter/platter.h"
#include "songsmith/prefs/engine_choice.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/base/ui/main_frame.h"
#include "songsmith/prefs/ui/prefs_page_owner.h"
#include "songsmith/base/ui/prog_string.h"

namespace {

// Layout of the page's controls (left, top, width, height).
constexpr int kLeft = 8;
constexpr int kIndent = 24;
constexpr int kSubIndent = 44;
constexpr int kRowHeight = 22;
constexpr int kWidth = 350;

// A control as wide as its text needs, within the page: a button reacts to
// clicks on its box and text only.
template <typename T>
T* AddControl(QWidget* window, int id, const char* key, int left, int top, int height = kRowHeight) {
    auto* control = new T(ProgString(key), window);
    control->setObjectName(QString::number(id));
    // room is the page width left after the indent: at kSubIndent 44 a control gets at most 350 -
    // 36 = 314.
    const int room = kWidth - (left - kLeft);
    control->setGeometry(left, top, std::min(control->sizeHint().width(), room), height);
    return control;
}

int Flag(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

}  // namespace

void CGeneralPrefsPage::OnInitDialog(QWidget* window) {
    CPrefsPage::OnInitDialog(window);
    CreateControls(window);
    const CPreferences& prefs = Owner().Context().prefs;
    small_->setChecked(prefs.ShowSmallToolbar != 0);
    log_->setChecked(prefs.bLogOn != 0);
    // The box keeps the stored value also while it is disabled, so confirming
    // the page never changes it behind the user's back.
    zentLogging_->setChecked(prefs.bZentLogging != 0);
    ShowEngineInUse();
    EnableCrosswise();
}

void CGeneralPrefsPage::CreateControls(QWidget* window) {
    small_ = AddControl<QCheckBox>(window, kSmallToolbar, "PREFG_Small", kLeft, 8);
    log_ = AddControl<QCheckBox>(window, kLogOn, "PREFG_Log", kLeft, 32);
    auto* text = AddControl<QLabel>(window, kEngineText, "PREFG_Engine", kLeft, 66, 2 * kRowHeight);
    text->setWordWrap(true);
    // Widened to the full page width after AddControl, so the wrapped text has the whole row; its
    // height stays two rows.
    text->resize(kWidth, text->height());
    zent_ = AddControl<QRadioButton>(window, kZent, "PREFG_Zent", kIndent, 112);
    zentLogging_ = AddControl<QCheckBox>(window, kZentLogging, "PREFG_ZentLogging", kSubIndent, 134);
    goldenHawk_ = AddControl<QRadioButton>(window, kGoldenHawk, "PREFG_GoldenHawk", kIndent, 160);
    ownAccess_ = AddControl<QCheckBox>(window, kOwnDriveAccess, "PREFG_Aspi", kSubIndent, 182);
    // Only the radio buttons forward clicks, because only they change what EnableCrosswise
    // enables.
    ForwardClicks(zent_, kZent);
    ForwardClicks(goldenHawk_, kGoldenHawk);
}

void CGeneralPrefsPage::OnCommand(QWidget*, int control, int) {
    if (control == kZent || control == kGoldenHawk) EnableCrosswise();
}

void CGeneralPrefsPage::Show(bool show) {
    if (show) Owner().SetTitle(QStringLiteral("General Preferences"));
    CPrefsPage::Show(show);
}

bool CGeneralPrefsPage::ZentInUse() const { return ZentEngineInUse(Owner().Context()); }

void CGeneralPrefsPage::ShowEngineInUse() {
    const bool zent = ZentInUse();
    zent_->setChecked(zent);
    // Exactly one engine is shown ticked, taken from the drive library when there is one, else
    // from the stored choice.
    goldenHawk_->setChecked(!zent);
    ownAccess_->setChecked(Owner().Context().prefs.UseMarovelleASPI != 0);
}

void CGeneralPrefsPage::EnableCrosswise() {
    const bool zent = zent_->isChecked();
    // Each sub-option can be changed only while its own engine's radio button is ticked.
    zentLogging_->setEnabled(zent);
    ownAccess_->setEnabled(!zent);
}

bool CGeneralPrefsPage::Apply() {
    ApplyToolbarSize();
    ApplyLogging();
    ApplyEngineAndAccess();
    ApplyZentLogging();
    return true;
}

void CGeneralPrefsPage::ApplyToolbarSize() {
    CPreferences& prefs = Owner().Context().prefs;
    const int small = Flag(small_);
    // When the size is unchanged nothing happens. On a change the toolbar is rebuilt only if the
    // main window exists and shows its toolbar.
    if (small == prefs.ShowSmallToolbar) return;
    prefs.ShowSmallToolbar = small;
    IMainFrame* main = Owner().Context().mainWindow;
    if (main == nullptr || main->Window() == nullptr || prefs.ShowToolbarWindow == 0) return;
    main->RecreateToolbar();
}

void CGeneralPrefsPage::ApplyLogging() {
    CPreferences& prefs = Owner().Context().prefs;
    prefs.bLogOn = Flag(log_);
    // Takes effect at once, besides being stored.
    LogOn(prefs.bLogOn);
}

void CGeneralPrefsPage::ApplyEngineAndAccess() {
    const int engine = zent_->isChecked() ? kEngineZent : kEngineGoldenHawk;
    const int inUse = ZentInUse() ? kEngineZent : kEngineGoldenHawk;
    void* owner = static_cast<QWidget*>(Owner().Window());
    switch (ApplyEngineChoice(Owner().Context().prefs, engine, Flag(ownAccess_), inUse, owner)) {
        case EEngineChoice::kUnchanged:
            return;
        case EEngineChoice::kRefused:
            // When the choice is refused, the controls go back to the engine in use and its stored
            // drive access.
            ShowEngineInUse();
            EnableCrosswise();
            return;
        case EEngineChoice::kAccepted:
            break;
    }
    // Queued, so the dialog closes first and the main window then runs its
    // whole close as if the user had closed it.
    IMainFrame* main = Owner().Context().mainWindow;
    if (main != nullptr && main->Window() != nullptr) {
        QMainWindow* window = main->Window();
        QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
    }
}

void CGeneralPrefsPage::ApplyZentLogging() {
    CPreferences& prefs = Owner().Context().prefs;
    const int on = Flag(zentLogging_);
    // The drive library is told only on a change, and the preference is stored even when there is
    // no library.
    if (on == prefs.bZentLogging) return;
    PLATTER_CPlatter* platter = Owner().Context().platter;
    if (platter != nullptr) platter->EnableZentPrivateLogging(on != 0);
    prefs.bZentLogging = on;
}
