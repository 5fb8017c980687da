/*
 * Builds the Burning CDs preferences page, shows the stored settings in it, and writes the page
 * back into the preferences and the burner. OnInitDialog runs the steps in order: CreateControls
 * lays out rows with CControlRow, ShowValues fills them from CPreferences and from the burner, and
 * DisableAll runs when a burn is under way. Each placed control's object name is its id in
 * decimal, and EnableControls and DisableAll look controls up by that name. writers_ follows the
 * writer list's rows, and settings_ follows kDriveSettingCalls index for index. Apply stores the
 * writer, the drive settings and the conversion settings, then tells the rest of the program
 * through the context's callbacks.
 */
#include "songsmith/burner/ui/burning_prefs_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>
#include <initializer_list>
#include <cstdint>
#include <optional>

#include "platter/platter.h"
#include "platter/types.h"
#include "songsmith/base/burn_status.h"
#include "songsmith/burner/burner.h"
#include "songsmith/burner/burner_drives.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/system/system_switches.h"
#include "songsmith/base/ui/main_frame.h"
#include "songsmith/prefs/ui/prefs_page_owner.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/dialogs/ui/wait_cursor.h"
#include "tonecore/engine/engine_settings.h"

namespace {

// Keys looked up in AskForRestart, through ProgString for the title and ShowMessageKey for the
// message.
constexpr const char* kRebootTitleKey = "BEM_RebootTitle";
constexpr const char* kRebootMessageKey = "BEM_RebootMessage";

// Layout of the page's controls (the page is 372 by 272 pixels).
constexpr int kLeft = 8;
constexpr int kRight = 364;
// The loudness row starts at this indent, under the normalize box it belongs to.
constexpr int kIndent = 24;
constexpr int kRowHeight = 22;
constexpr int kGap = 6;
// The column where the play-sound box starts on the eject row, after MoveTo.
constexpr int kSecondColumn = 188;
// The row tops, from the writer down to the disc size group.
constexpr int kWriterTop = 2;
constexpr int kEjectTop = 30;
constexpr int kDriveSettingsTop = 54;
constexpr int kWarnTop = 78;
constexpr int kMandatoryTop = 102;
constexpr int kNormalizeTop = 126;
constexpr int kLevelTop = 150;
constexpr int kTrimTop = 174;
// The group runs from 200 to 270, so it ends inside the 272-pixel page.
constexpr int kSizeGroupTop = 200;
constexpr int kSizeGroupHeight = 70;
// The two rows inside the disc size group, below its title.
constexpr int kAutoDetectTop = 20;
constexpr int kUseSizeTop = 44;

// The writer's address as the preferences keep it: first, second and third
// number in "BurnerPrefs".
struct TWriterAddress {
    // -1 in every field is the address ApplyWriter stores when no writer row is chosen; the
    // defaulted == compares all three fields.
    std::int32_t first = -1;
    std::int32_t second = -1;
    std::int32_t third = -1;
    bool operator==(const TWriterAddress&) const = default;
};

TWriterAddress StoredWriter(const CPreferences& prefs) {
    return {prefs.BurnerPrefs[kBurnerWriterFirst], prefs.BurnerPrefs[kBurnerWriterSecond],
            prefs.BurnerPrefs[kBurnerWriterThird]};
}

void StoreWriter(CPreferences& prefs, const TWriterAddress& address) {
    prefs.BurnerPrefs[kBurnerWriterFirst] = address.first;
    prefs.BurnerPrefs[kBurnerWriterSecond] = address.second;
    prefs.BurnerPrefs[kBurnerWriterThird] = address.third;
}

// Host adapter, target and lun map to first, second and third, the same order StoredWriter reads
// and SetWriterDrive takes.
TWriterAddress AddressOf(const PLATTER_CDevice& device) {
    return {device.hostAdapter, device.target, device.lun};
}

// The writer's drive settings in the order of their boxes (1271 to 1273),
// read and written for the writer the burner uses.
struct TDriveSettingCalls {
    // get returns false when the writer's setting can't be read, and then out is not used; entry i
    // belongs to settings_[i].
    bool (*get)(CBurner& burner, int* out);
    bool (*set)(CBurner& burner, std::uint8_t value);
};
constexpr TDriveSettingCalls kDriveSettingCalls[] = {
    {[](CBurner& burner, int* out) { return burner.GetDisconnect(out); },
     [](CBurner& burner, std::uint8_t value) { return burner.SetDisconnect(value); }},
    {[](CBurner& burner, int* out) { return burner.GetAutoInsertNotification(out); },
     [](CBurner& burner, std::uint8_t value) { return burner.SetAutoInsertNotification(value); }},
    {[](CBurner& burner, int* out) { return burner.GetSyncDataXfer(out); },
     [](CBurner& burner, std::uint8_t value) { return burner.SetSyncDataXfer(value); }},
};

// The preferences keep switches as the ints 0 and 1.
int Flag(const QAbstractButton* button) { return button->isChecked() ? 1 : 0; }

// The number a list row shows; none when its text is not a number.
std::optional<int> RowNumber(const QComboBox* list) {
    bool ok = false;
    const int number = list->currentText().trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// The row whose number matches, else fallback.
void SelectNumber(QComboBox* list, int number, int fallback) {
    for (int row = 0; row < list->count(); ++row) {
        bool ok = false;
        if (list->itemText(row).trimmed().toInt(&ok) == number && ok) {
            list->setCurrentIndex(row);
            return;
        }
    }
    // The fallback is a row index; in lists made by AddNumbers row n shows n, so fallback 9 shows
    // 9.
    list->setCurrentIndex(fallback);
}

// Places controls left to right along one row, each as wide as it needs
// and never past the right edge.
class CControlRow {
public:
    // right defaults to the page's edge; rows inside the size group pass the group's own right
    // edge.
    CControlRow(QWidget* parent, int left, int top, int right = kRight)
        : parent_(parent), left_(left), top_(top), right_(right) {}

    // T must take (text, parent); the control is as wide as its size hint, cut off at the right
    // edge.
    template <typename T>
    T* Add(int id, const QString& text) {
        auto* control = new T(text, parent_);
        Place(control, id, control->sizeHint().width());
        return control;
    }
    // With the default width 0 the list gets no width here, so it must be filled and then passed
    // to Fit. A width of kRight is clamped by Place to the rest of the row.
    QComboBox* AddList(int id, int width = 0) {
        auto* list = new QComboBox(parent_);
        Place(list, id, width);
        return list;
    }
    // A list of the numbers 0 to last, formatted by format ("%d" or "%2d"),
    // as wide as its rows.
    QComboBox* AddNumbers(int id, const char* format, int last) {
        QComboBox* list = AddList(id);
        for (int number = 0; number <= last; ++number)
            list->addItem(QString::asprintf(format, number));
        Fit(list);
        return list;
    }
    // Lists are filled before they are placed, so their width fits their rows.
    void Fit(QComboBox* list, int width = 0) {
        // Keeps the x that Place gave the list, then moves the next column to just past its new
        // right edge plus the gap. This replaces the advance Place made at width 0.
        list->setGeometry(list->x(), top_, width > 0 ? width : list->sizeHint().width(), kRowHeight);
        left_ = list->geometry().right() + 1 + kGap;
    }
    void MoveTo(int left) { left_ = left; }

private:
    // The object name makes the control findable by id. The width is clamped to right_: for
    // example, left_ 300, width 100 and right_ 364 give 64.
    void Place(QWidget* control, int id, int width) {
        control->setObjectName(QString::number(id));
        control->setGeometry(left_, top_, std::min(width, right_ - left_), kRowHeight);
        left_ += control->width() + kGap;
    }

    QWidget* parent_;
    int left_;
    int top_;
    int right_;
};

}  // namespace

const TPrefsContext& CBurningPrefsPage::Context() const { return Owner().Context(); }

CPreferences& CBurningPrefsPage::Prefs() const { return Context().prefs; }

// No burner means no burn; otherwise the burner's state must be one of the burn steps.
bool CBurningPrefsPage::BurnRunning() const {
    const CBurner* burner = Context().burner;
    return burner != nullptr && IsBurnStepState(burner->State());
}

// DisableAll comes after ShowValues, because ShowValues' Enable* calls would switch groups back
// on.
void CBurningPrefsPage::OnInitDialog(QWidget* window) {
    CPrefsPage::OnInitDialog(window);
    CreateControls(window);
    ShowValues();
    if (BurnRunning()) DisableAll();
}

void CBurningPrefsPage::CreateControls(QWidget* window) {
    CControlRow writer(window, kLeft, kWriterTop);
    writer.Add<QLabel>(kWriterText, ProgString("PREFB_Device"));
    // Passing kRight as the width makes Place clamp the list to whatever the row has left after
    // the label.
    writerList_ = writer.AddList(kWriterList, kRight);

    CControlRow endOfBurn(window, kLeft, kEjectTop);
    eject_ = endOfBurn.Add<QCheckBox>(kEject, ProgString("PREFB_Eject"));
    endOfBurn.MoveTo(kSecondColumn);
    playSound_ = endOfBurn.Add<QCheckBox>(kPlaySound, ProgString("PREFB_Play"));

    CControlRow drive(window, kLeft, kDriveSettingsTop);
    // The three boxes go into settings_ in the order of kDriveSettingCalls: disconnect, auto
    // insert, sync transfer.
    settings_[0].box = drive.Add<QCheckBox>(kDisconnect, ProgString("PREFB_Disc"));
    settings_[1].box = drive.Add<QCheckBox>(kAutoInsert, ProgString("PREFB_AIN"));
    settings_[2].box = drive.Add<QCheckBox>(kSyncTransfer, ProgString("PREFB_Sync"));

    CControlRow warn(window, kLeft, kWarnTop);
    warn_ = warn.Add<QCheckBox>(kWarnIncomplete, ProgString("PREFB_Warn"));
    warn.Add<QLabel>(kWarnText, ProgString("PREFB_Warn1"));
    warnPercent_ = warn.AddNumbers(kWarnPercentList, "%d", kWarnPercentRows - 1);
    warn.Add<QLabel>(kWarnPercentText, QStringLiteral("%"));

    CControlRow mandatory(window, kLeft, kMandatoryTop);
    mandatory_ = mandatory.Add<QCheckBox>(kMandatoryOnly, ProgString("PREFB_Mand"));

    CControlRow normalize(window, kLeft, kNormalizeTop);
    normalize_ = normalize.Add<QCheckBox>(kNormalize, ProgString("PREFB_Norm"));
    normalizePercent_ = normalize.AddNumbers(kNormalizeList, "%2d", kNormalizeRows - 1);
    normalize.Add<QLabel>(kNormalizePercentText, QStringLiteral("%"));

    CControlRow level(window, kIndent, kLevelTop);
    level.Add<QLabel>(kNormalizeText1, ProgString("PREFB_Norm1"));
    toLoudest_ = level.Add<QRadioButton>(kToLoudest, ProgString("PREFB_NormOpt1"));
    level.Add<QLabel>(kNormalizeText2, ProgString("PREFB_Norm2"));
    toFull_ = level.Add<QRadioButton>(kToFull, ProgString("PREFB_NormOpt2"));

    CControlRow trim(window, kLeft, kTrimTop);
    trim_ = trim.Add<QCheckBox>(kTrim, ProgString("PREFB_Trim"));
    trim.Add<QLabel>(kTrimText1, ProgString("PREFB_Trim1"));
    trimSeconds_ = trim.AddNumbers(kTrimList, "%2d", kTrimRows - 1);
    trim.Add<QLabel>(kTrimText2, ProgString("PREFB_Trim2"));

    auto* group = new QGroupBox(QStringLiteral("CD Size"), window);
    group->setObjectName(QString::number(kSizeGroup));
    group->setGeometry(kLeft, kSizeGroupTop, kRight - kLeft, kSizeGroupHeight);
    // The group is 356 wide, so its rows stop at 348, leaving the same margin as on the left.
    const int groupRight = group->width() - kLeft;
    CControlRow detect(group, kLeft, kAutoDetectTop, groupRight);
    autoDetect_ = detect.Add<QRadioButton>(kAutoDetectSize, QStringLiteral("Auto detect"));
    CControlRow use(group, kLeft, kUseSizeTop, groupRight);
    useSize_ = use.Add<QRadioButton>(kUseSize, QStringLiteral("Use:"));
    sizeList_ = use.AddList(kSizeList);
    // Each row carries its minutes as item data, which ShowValues finds with findData and Apply
    // reads back with currentData.
    for (int minutes : kDiscMinutes) {
        QString text = QString::asprintf("%d mins", minutes);
        if (minutes == kDefaultDiscMinutes) text += QStringLiteral(" (default)");
        sizeList_->addItem(text, minutes);
    }
    use.Fit(sizeList_);
    use.Add<QLabel>(kSizeText, QStringLiteral("CDs"));

    // Only these switches change which controls are enabled; OnCommand handles their ids. The two
    // normalize radio buttons are not forwarded.
    ForwardClicks(warn_, kWarnIncomplete);
    ForwardClicks(normalize_, kNormalize);
    ForwardClicks(trim_, kTrim);
    ForwardClicks(autoDetect_, kAutoDetectSize);
    ForwardClicks(useSize_, kUseSize);
}

void CBurningPrefsPage::ShowValues() {
    const CPreferences& prefs = Prefs();
    // FillWriters goes first because it needs the stored writer address from the preferences.
    FillWriters();
    eject_->setChecked(prefs.BurnerPrefs[kBurnerEject] != 0);
    ShowDriveSettings();
    playSound_->setChecked(prefs.BurnerPrefs[kBurnerPlaySound] != 0);

    warn_->setChecked(prefs.bWarnAboutIncompleteSongs != 0);
    // A stored percentage outside 0 to 100 matches no row and shows row 9.
    SelectNumber(warnPercent_, prefs.partialSongThreshold, kWarnPercentFallbackRow);
    EnableWarnGroup();

    mandatory_->setChecked(prefs.bMandatoryWaveConversionsOnly != 0);
    // The Zent engine always converts every song.
    if (ZentEngineInUse(Context())) mandatory_->setEnabled(false);

    normalize_->setChecked(prefs.bNormalizeSounds != 0);
    // Only a stored 1 selects the loudest track; any other value selects full level.
    toLoudest_->setChecked(prefs.bNormalizeToLoudestTrack == 1);
    toFull_->setChecked(prefs.bNormalizeToLoudestTrack != 1);
    SelectNumber(normalizePercent_, prefs.iNormDiffThreshold, 0);
    EnableNormalizeGroup();

    trim_->setChecked(prefs.bTrimSoundsAutomatically != 0);
    // Row n is n seconds; the preference counts milliseconds.
    const bool wholeSeconds = prefs.minTrimThreshold % 1000 == 0;
    SelectNumber(trimSeconds_, wholeSeconds ? prefs.minTrimThreshold / 1000 : -1, 0);
    EnableTrimGroup();

    autoDetect_->setChecked(prefs.bAutoDetectMediaSize != 0);
    useSize_->setChecked(prefs.bAutoDetectMediaSize == 0);
    // A stored size other than 21, 74 or 80 gives -1, so no row is selected; Apply then leaves
    // iDefaultMediaSize as it was.
    sizeList_->setCurrentIndex(sizeList_->findData(prefs.iDefaultMediaSize));
    EnableSizeList();
}

// Without drives in the context, the platter is wrapped in a local CPlatterDrives that lasts only
// for this call. Only non-null devices with the writer capability are listed, and each row's data
// is its index in writers_. The row whose address matches the stored one is selected; otherwise
// row 0, or -1 when there are no writers.
void CBurningPrefsPage::FillWriters() {
    const TPrefsContext& context = Context();
    std::optional<CPlatterDrives> library;
    IBurnerDrives* drives = context.drives;
    if (drives == nullptr && context.platter != nullptr) drives = &library.emplace(*context.platter);
    writers_.clear();
    const std::int32_t count = drives != nullptr ? drives->GetDevices() : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        PLATTER_CDevice* device = drives->GetDevice(i);
        if (device == nullptr || (device->capabilities & PLATTER_CAP_WRITER) == 0) continue;
        writerList_->addItem(QString::fromUtf8(device->GetName()), static_cast<int>(writers_.size()));
        writers_.push_back(device);
    }
    const TWriterAddress stored = StoredWriter(Prefs());
    int selected = writers_.empty() ? -1 : 0;
    for (std::size_t row = 0; row < writers_.size(); ++row) {
        if (AddressOf(*writers_[row]) == stored) {
            selected = static_cast<int>(row);
            break;
        }
    }
    writerList_->setCurrentIndex(selected);
}

void CBurningPrefsPage::ShowDriveSettings() {
    CBurner* burner = Context().burner;
    for (std::size_t i = 0; i < settings_.size(); ++i) {
        int value = 0;
        TDriveSetting& setting = settings_[i];
        // readable records whether the read worked. An unreadable setting, or any setting when
        // there is no burner, shows unchecked and disabled, and ApplyDriveSettings later skips it.
        setting.readable = burner != nullptr && kDriveSettingCalls[i].get(*burner, &value);
        setting.box->setChecked(setting.readable && value != 0);
        setting.box->setEnabled(setting.readable);
    }
}

void CBurningPrefsPage::EnableControls(std::initializer_list<int> ids, bool on) {
    for (int id : ids) {
        // An id with no control of that name is passed over.
        if (auto* control = Window()->findChild<QWidget*>(QString::number(id))) control->setEnabled(on);
    }
}

void CBurningPrefsPage::EnableWarnGroup() {
    EnableControls({kWarnText, kWarnPercentList, kWarnPercentText}, warn_->isChecked());
}

void CBurningPrefsPage::EnableNormalizeGroup() {
    EnableControls({kNormalizeList, kNormalizePercentText, kNormalizeText1, kToLoudest,
                    kNormalizeText2, kToFull},
                   normalize_->isChecked());
}

void CBurningPrefsPage::EnableTrimGroup() {
    EnableControls({kTrimText1, kTrimList, kTrimText2}, trim_->isChecked());
}

void CBurningPrefsPage::EnableSizeList() {
    EnableControls({kSizeList, kSizeText}, !autoDetect_->isChecked());
}

void CBurningPrefsPage::DisableAll() {
    for (QWidget* control : Window()->findChildren<QWidget*>()) {
        // Only controls given an id name are disabled; disabling the size group also disables its
        // radio buttons and list in Qt.
        if (!control->objectName().isEmpty()) control->setEnabled(false);
    }
}

void CBurningPrefsPage::OnCommand(QWidget*, int control, int) {
    switch (control) {
        case kWarnIncomplete:
            EnableWarnGroup();
            break;
        case kNormalize:
            EnableNormalizeGroup();
            break;
        case kTrim:
            EnableTrimGroup();
            break;
        case kAutoDetectSize:
        // Clicking either size button can change the auto-detect state, so both re-enable or
        // disable the list.
        case kUseSize:
            EnableSizeList();
            break;
        default:
            break;
    }
}

void CBurningPrefsPage::Show(bool show) {
    // The owner's title is set only when the page is shown.
    if (show) Owner().SetTitle(QStringLiteral("Burning CDs Preferences"));
    CPrefsPage::Show(show);
}

bool CBurningPrefsPage::Apply() {
    const TPrefsContext& context = Context();
    CPreferences& prefs = Prefs();
    const bool burning = BurnRunning();
    // A running burn keeps the writer and its settings it is using.
    const bool writerChanged = !burning && ApplyWriter();
    prefs.BurnerPrefs[kBurnerEject] = Flag(eject_);
    // The boxes show the settings of the writer the page opened with; a new
    // writer's settings were never shown, so they are left alone.
    const bool restartNeeded = !burning && !writerChanged && ApplyDriveSettings();
    prefs.BurnerPrefs[kBurnerPlaySound] = Flag(playSound_);
    prefs.bWarnAboutIncompleteSongs = Flag(warn_);
    // A list showing no number leaves the stored threshold and the running threshold as they were.
    if (const std::optional<int> percent = RowNumber(warnPercent_)) {
        prefs.partialSongThreshold = *percent;
        SetPartialSongThreshold(*percent);
    }
    ApplyConversionSettings();
    prefs.bAutoDetectMediaSize = Flag(autoDetect_);
    if (sizeList_->currentIndex() >= 0) prefs.iDefaultMediaSize = sizeList_->currentData().toInt();

    // The callbacks run after every preference is stored, so they see the new values. The restart
    // question comes last. Apply never refuses to close.
    if (context.updateTotals) context.updateTotals();
    if (context.mainWindow != nullptr) context.mainWindow->UpdateTitle();
    if (context.refreshGain) context.refreshGain();
    if (restartNeeded) AskForRestart();
    return true;
}

// When no valid row is chosen, the -1 address is stored and false is returned, even if a writer
// was stored before. The same address as stored changes nothing. A new address is sent to the Zent
// engine when it is in use, stored, and then the burner is shut down and initialized again;
// storing must come before Initialize.
bool CBurningPrefsPage::ApplyWriter() {
    const TPrefsContext& context = Context();
    CPreferences& prefs = Prefs();
    const TWriterAddress stored = StoredWriter(prefs);
    const int row = writerList_->currentIndex();
    if (row < 0 || static_cast<std::size_t>(row) >= writers_.size()) {
        StoreWriter(prefs, TWriterAddress{});
        return false;
    }
    const TWriterAddress chosen = AddressOf(*writers_[static_cast<std::size_t>(row)]);
    if (chosen == stored) return false;
    if (ZentEngineInUse(context) && context.platter != nullptr) {
        const CWaitCursor wait;
        context.platter->SetWriterDrive(chosen.first, chosen.second, chosen.third);
    }
    StoreWriter(prefs, chosen);
    // The controller picks its writer from the stored address.
    if (context.burner != nullptr) {
        context.burner->Shutdown();
        context.burner->Initialize();
    }
    return true;
}

bool CBurningPrefsPage::ApplyDriveSettings() {
    CBurner* burner = Context().burner;
    if (burner == nullptr) return false;
    bool written = false;
    for (std::size_t i = 0; i < settings_.size(); ++i) {
        const TDriveSetting& setting = settings_[i];
        const TDriveSettingCalls& calls = kDriveSettingCalls[i];
        int current = 0;
        // A setting the page could not show is never written.
        if (!setting.readable || !calls.get(*burner, &current)) continue;
        const int wanted = Flag(setting.box);
        // Only a change of on or off is written: for example, a checked box with a current value
        // of 0 writes 1.
        if ((current != 0) == (wanted != 0)) continue;
        // set is called before the ||, so once written is true the later settings are still
        // written.
        written = calls.set(*burner, static_cast<std::uint8_t>(wanted)) || written;
    }
    return written;
}

void CBurningPrefsPage::ApplyConversionSettings() {
    const TPrefsContext& context = Context();
    CPreferences& prefs = Prefs();
    const int mandatory = Flag(mandatory_);
    const int normalize = Flag(normalize_);
    // A list with no number keeps the stored value, so the outdated test below sees no change for
    // it.
    const int normalizePercent = RowNumber(normalizePercent_).value_or(prefs.iNormDiffThreshold);
    const int toLoudest = Flag(toLoudest_);
    const int trim = Flag(trim_);
    const std::optional<int> trimSeconds = RowNumber(trimSeconds_);
    // Row n becomes n × 1000 ms; for example, row 3 gives 3000.
    const int trimMs = trimSeconds ? *trimSeconds * 1000 : prefs.minTrimThreshold;

    // Converted files made with the old settings would no longer be right.
    const bool outdated = (prefs.bMandatoryWaveConversionsOnly != 0 && mandatory == 0) ||
                          normalize != prefs.bNormalizeSounds ||
                          (normalize != 0 && normalizePercent != prefs.iNormDiffThreshold) ||
                          (normalize != 0 && toLoudest != prefs.bNormalizeToLoudestTrack) ||
                          trim != prefs.bTrimSoundsAutomatically ||
                          (trim != 0 && trimMs < prefs.minTrimThreshold);
    if (outdated && context.conversionOutdated) context.conversionOutdated();

    prefs.bMandatoryWaveConversionsOnly = mandatory;
    prefs.bNormalizeSounds = normalize;
    // refreshGain runs here with the new normalize flag but the old percentage and target; Apply
    // calls it again once all of them are stored.
    if (context.refreshGain) context.refreshGain();
    prefs.iNormDiffThreshold = normalizePercent;
    prefs.bNormalizeToLoudestTrack = toLoudest;
    prefs.bTrimSoundsAutomatically = trim;
    prefs.minTrimThreshold = trimMs;
}

void CBurningPrefsPage::AskForRestart() {
    // The caption is kept in a QByteArray so that constData stays valid for the whole call.
    const QByteArray caption = ProgString(kRebootTitleKey).toUtf8();
    void* owner = static_cast<QWidget*>(Owner().Window());
    if (ShowMessageKey(owner, kRebootMessageKey, MB_YESNO | MB_ICONWARNING, caption.constData()) ==
        IDYES)
        RestartWindows(true, nullptr);
}
