/*
 * Runs the burn dialog as a Qt form. DoModal builds a CBurnDialogWindow, lets OnInitDialog create
 * the controls and fill them from the options' saved choices, and runs the window modally,
 * deleting it afterwards. Controls are found again by their numeric id as object name. Each edit
 * is read back through Choices() into a TBurnChoices, which the options object turns into the
 * estimate text and, on Start, into its checks and stored choices, and Start's answer decides
 * whether the dialog closes.
 */
#include "songsmith/burn/ui/burn_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <array>
#include <string>

#include "filekit/log.h"
#include "platform/message_box.h"
#include "platter/types.h"
#include "songsmith/burn/ui/burn_dialog_window.h"
#include "songsmith/burn/ui/control_help.h"
#include "songsmith/burn/ui/up_down_control.h"
#include "songsmith/burner/burner.h"
#include "songsmith/dialogs/ui/dialog_control.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/drawing/ui/program_pictures.h"
#include "utilities/ui/center_window.h"

namespace {

using Dlg = CBurnDialog;

// The mode values are the burn options' own, so mode_ holds exactly what TBurnChoices expects.
constexpr int kModeTest = kBurnChoiceTest;
constexpr int kModeTestThenBurn = kBurnChoiceTestThenBurn;
constexpr int kModeBurn = kBurnChoiceBurn;

// Layout (pixels). The controls of a frame are placed inside it.
constexpr int kWidth = 480;
constexpr int kHeight = 446;
constexpr int kMargin = 12;
constexpr int kFrameInner = 14;
constexpr int kRow = 24;
constexpr int kModeFrameWidth = 384;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 26;

// Help topic for each control id; the copies box, its up-down and both its labels share one topic.
constexpr TControlTopic kHelpTopics[] = {{IDOK, 11},
                                         {Dlg::kCopies, 6},
                                         {Dlg::kCopiesUpDown, 6},
                                         {Dlg::kMakeLabel, 6},
                                         {Dlg::kCopiesLabel, 6},
                                         {Dlg::kTest, 7},
                                         {Dlg::kTestThenBurn, 8},
                                         {Dlg::kCdText, 3},
                                         {Dlg::kSpeedList, 5},
                                         {Dlg::kSpeedLabel, 5},
                                         {Dlg::kBurn, 9},
                                         {Dlg::kBurnProof, 4},
                                         {Dlg::kConvertFirst, 2},
                                         {Dlg::kEstimate, 10}};

// Pads the number to two places, so speed 8 gives " 8 X" and 16 gives "16 X".
QString SpeedText(int speedX) {
    return QString::asprintf("%2d X", speedX);
}

// The x just right of control after gap pixels: a control at x 14, 40 wide, with gap 6, gives 60.
int LeftOfNext(const QWidget* control, int gap) {
    return control->x() + control->width() + gap;
}

}  // namespace

// Members start in declaration order, and context_ is declared before options_, so the copy is
// taken before the move empties context; reordering the fields would leave context_ moved-from.
CBurnDialog::CBurnDialog(TBurnDialogContext context) : context_(context), options_(std::move(context)) {}

// dialog_ is a QPointer, so it is null once DoModal has deleted its window, and then this delete
// does nothing.
CBurnDialog::~CBurnDialog() {
    delete dialog_.data();
}

// exec returns what ends the loop: IDOK through done in OnStart, or 0 from reject.
int CBurnDialog::DoModal(QWidget* parent) {
    auto* window = new CBurnDialogWindow(
        parent, kDialogId, QSize(kWidth, kHeight),
        {[this] { OnHelp(); }, [this](QPainter& painter) { OnPaint(painter); }});
    // dialog_ must be set first, since OnInitDialog builds every control on it.
    dialog_ = window;
    OnInitDialog(parent);
    const int result = window->exec();
    delete window;
    // The picture loaded in OnInitDialog is released after each run, so a later DoModal loads it
    // again.
    picture_.Release();
    return result;
}

void CBurnDialog::OnInitDialog(QWidget* parent) {
    Log("CBurnDialog: received WM_INITDIALOG");
    const CBurner& burner = context_.burner;
    const TBurnChoices saved = options_.Saved();
    CenterWindow(dialog_, parent);
    dialog_->setWindowTitle(ProgString("BD_TITLE"));
    CreateControls();

    cdText_->setChecked(saved.cdText);
    // A saved check stays shown on a disabled box, and Choices still reads it through isChecked.
    cdText_->setEnabled(burner.SupportsCDText());
    burnProof_->setChecked(saved.burnProof);
    burnProof_->setEnabled(burner.SupportsBurnProof());
    convertFirst_->setChecked(saved.convertFirst);
    FillSpeedList(saved.speed);

    // setChecked below does not emit clicked, so OnMode is not called; mode_ is set here for the
    // first estimate.
    mode_ = saved.mode;
    const int radio = mode_ == kModeTest           ? kTest
                      : mode_ == kModeTestThenBurn ? kTestThenBurn
                                                   : kBurn;
    dialog_->findChild<QRadioButton*>(QString::number(radio))->setChecked(true);
    UpdateBurnEstimate();

    // Every change recomputes the estimate from here on; the saved copies
    // pass the same checks as typed ones.
    QObject::connect(copies_, &QLineEdit::textChanged, dialog_, [this] { OnCopiesChanged(); });
    // The speed list was filled before this connection, so its initial selection triggers nothing.
    QObject::connect(speeds_, &QComboBox::currentIndexChanged, dialog_,
                     [this] { UpdateBurnEstimate(); });
    QObject::connect(convertFirst_, &QCheckBox::toggled, dialog_, [this] { UpdateBurnEstimate(); });
    // Set after the connection so the saved count goes through OnCopiesChanged's clamp; with no
    // saved count the box starts at kMinCopies.
    copies_->setText(QString::number(saved.copies.value_or(kMinCopies)));

    picture_.LoadBitmapImage(kPictureBurnWarning);
    // Only the hidden placeholder's geometry is used: OnPaint draws the picture at its top-left.
    pictureRect_ = dialog_->findChild<QWidget*>(QString::number(kPicture))->geometry();
    dialog_->findChild<QPushButton*>(QString::number(IDOK))->setFocus();
    Log("CBurnDialog: finished WM_INITDIALOG handler");
}

void CBurnDialog::CreateControls() {
    QDialog* dialog = dialog_;
    auto* writerFrame = AddDialogControl<QGroupBox>(
        dialog, kWriterFrame, ProgString("BD_BurnerFrame"), kMargin, 8, kWidth - 2 * kMargin, 58);
    // A zeroed buffer, so the label gets an empty text if nothing is written into it.
    char writer[256] = {};
    context_.burner.GetWriterDescription(writer, sizeof writer, -1, true);
    AddDialogControl<QLabel>(writerFrame, kWriterText, QString::fromUtf8(writer), kFrameInner, 24,
                             writerFrame->width() - 2 * kFrameInner, kRow);

    auto* modeFrame = AddDialogControl<QGroupBox>(
        dialog, kModeFrame, ProgString("BD_BurnerModeFrame"), kMargin, 76, kModeFrameWidth, 282);
    // The group keeps the mode radios exclusive: one is checked at a time.
    auto* modes = new QButtonGroup(dialog);
    struct TModeButton {
        int id;
        QString text;
        int mode;
        int top;
    };
    const std::array<TModeButton, 3> modeButtons = {
        {{kTest, ProgString("BD_Test"), kModeTest, 24},
         {kTestThenBurn, ProgString("BD_TestThenBurn"), kModeTestThenBurn, 50},
         {kBurn, ProgString("BD_Burn"), kModeBurn, 76}}};
    for (const TModeButton& button : modeButtons) {
        auto* radio = AddDialogControl<QRadioButton>(modeFrame, button.id, button.text, kFrameInner,
                                                     button.top, 0, kRow);
        modes->addButton(radio);
        // Each radio's click passes its own mode, captured by value, to OnMode.
        QObject::connect(radio, &QRadioButton::clicked, dialog,
                         [this, mode = button.mode] { OnMode(mode); });
    }

    auto* make = AddDialogControl<QLabel>(modeFrame, kMakeLabel, ProgString("BD_Make"), kFrameInner,
                                          110, 0, kRow);
    // The copies box sits 6 pixels right of the Make label, and the up-down touches it with no
    // gap.
    copies_ = AddDialogControl<QLineEdit>(modeFrame, kCopies, LeftOfNext(make, 6), 110, 56, kRow);
    auto* upDown = new CUpDownControl(modeFrame, copies_, kMinCopies, kMaxCopies);
    upDown->setObjectName(QString::number(kCopiesUpDown));
    upDown->setGeometry(LeftOfNext(copies_, 0), 110, 18, kRow);
    AddDialogControl<QLabel>(modeFrame, kCopiesLabel, ProgString("BD_CDS"), LeftOfNext(upDown, 6),
                             110, 0, kRow);

    cdText_ = AddDialogControl<QCheckBox>(modeFrame, kCdText, ProgString("BD_BurnCDText"),
                                          kFrameInner, 146, 0, kRow);
    burnProof_ = AddDialogControl<QCheckBox>(modeFrame, kBurnProof, ProgString("BD_UseBurnProof"),
                                             kFrameInner, 172, 0, kRow);
    convertFirst_ = AddDialogControl<QCheckBox>(
        modeFrame, kConvertFirst, ProgString("BD_ConvertFirst"), kFrameInner, 198, 0, kRow);
    auto* speedLabel = AddDialogControl<QLabel>(modeFrame, kSpeedLabel, ProgString("BD_BurnSpeed"),
                                                kFrameInner, 238, 0, kRow);
    // The list starts at x 130 or further right, whichever clears the label by 8 pixels.
    speeds_ = AddDialogControl<QComboBox>(
        modeFrame, kSpeedList, std::max(LeftOfNext(speedLabel, 8), 130), 237, 150, kRow + 2);

    // The picture is painted by the dialog where this placeholder lies.
    auto* picture = new QWidget(dialog);
    picture->setObjectName(QString::number(kPicture));
    picture->setGeometry(kMargin + kModeFrameWidth + 18, 100, 48, 48);
    picture->hide();

    estimate_ = AddDialogControl<QLabel>(dialog, kEstimate, QString(), kMargin + 2, 368,
                                         kWidth - 2 * kMargin - 4, kRow);

    // Top of the button row: 446 - 12 - 26 = 408.
    const int top = kHeight - kMargin - kButtonHeight;
    // Start at x 480 - 12 - 192 - 8 = 268 ends at 364; Cancel starts at 372, leaving 8 pixels
    // between them.
    auto* start = AddDialogControl<QPushButton>(dialog, IDOK, ProgString("BD_Start"),
                                                kWidth - kMargin - 2 * kButtonWidth - 8, top,
                                                kButtonWidth, kButtonHeight);
    auto* cancel = AddDialogControl<QPushButton>(dialog, IDCANCEL, ProgString("Cancel"),
                                                 kWidth - kMargin - kButtonWidth, top, kButtonWidth,
                                                 kButtonHeight);
    // The default button, so pressing Enter in the dialog runs OnStart.
    start->setDefault(true);
    QObject::connect(start, &QPushButton::clicked, dialog, [this] { OnStart(); });
    // Reject closes the dialog with 0, and nothing is stored.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->reject(); });
}

// Each row keeps the speed it stands for (the Zent engine's speeds are
// multiples of 1X, the other engine's are speed numbers), so a row left out
// of the list moves no other row's meaning.
void CBurnDialog::FillSpeedList(int saved) {
    const CBurner& burner = context_.burner;
    LogFmt("CBurnDialog: minSpeed %d maxSpeed %d", burner.GetMinSpeed(), burner.GetMaxSpeed());
    // Row 0 always stands for the fastest speed, whichever engine fills the rest.
    speeds_->addItem(ProgString("BD_MaxSpeed"), kMaxSpeedValue);
    maxSpeedIndex_ = kMaxSpeedRow;
    int selected = kMaxSpeedRow;
    if (context_.zentEngine) {
        const int count = burner.GetNumCDRBurnSpeeds();
        LogFmt("CBurnDialog: GetNumCDRBurnSpeeds() returns %d", count);
        // Walks the engine's speed table from its last index down to 0, skipping entries marked
        // unusable.
        for (int i = count - 1; i >= 0; --i) {
            const int speed = burner.GetCDRBurnSpeed(i);
            if (speed == PLATTER_SPEED_UNUSABLE) continue;
            speeds_->addItem(SpeedText(speed), speed);
            // The row just added, since addItem appends.
            if (speed == saved) selected = speeds_->count() - 1;
        }
        Log("CBurnDialog: retrieved Zent burn speeds");
    } else {
        Log("CBurnDialog: filling list of GoldenHawk burn speeds");
        // For the other engine each row keeps the speed number as data and shows the speed that
        // number stands for.
        for (int number = burner.GetMaxSpeed(); number >= burner.GetMinSpeed(); --number) {
            speeds_->addItem(SpeedText(burner.GetSpeedOfIndex(number)), number);
            if (number == saved) selected = speeds_->count() - 1;
        }
        Log("CBurnDialog: filled list of GoldenHawk burn speeds");
    }
    // The saved fastest choice, and a saved speed the writer no longer
    // offers, select the first row.
    if (saved == kMaxSpeedValue) selected = kMaxSpeedRow;
    // When no row matched the saved value, selected is still row 0.
    speeds_->setCurrentIndex(selected);
}

// Any row at or before the fastest row, including -1 for an empty list, reads as the fastest
// value.
int CBurnDialog::SelectedSpeedData() const {
    const int row = speeds_->currentIndex();
    return row <= maxSpeedIndex_ ? kMaxSpeedValue : speeds_->itemData(row).toInt();
}

// Under the Zent engine a row with data of 0 or less is stored as the fastest; the other engine's
// speed number is stored as it is.
int CBurnDialog::StoredSpeed() const {
    if (speeds_->currentIndex() <= maxSpeedIndex_) return kMaxSpeedValue;
    const int data = SelectedSpeedData();
    if (context_.zentEngine) return data > 0 ? data : kMaxSpeedValue;
    return data;
}

// Only digits are accepted after trimming: a sign or an inner space gives empty. The running value
// is capped at kMaxCopies + 1, so a very long number cannot overflow and still reads as too many.
std::optional<int> CBurnDialog::CopiesInBox() const {
    const QString text = copies_->text().trimmed();
    if (text.isEmpty()) return std::nullopt;
    long long value = 0;
    for (const QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return std::nullopt;
        // Any number past the most copies counts as that many more.
        value = std::min<long long>(value * 10 + (ch.unicode() - '0'), kMaxCopies + 1LL);
    }
    return static_cast<int>(value);
}

// Read fresh from the controls on every call; nothing is cached between edits.
TBurnChoices CBurnDialog::Choices() const {
    TBurnChoices choices;
    choices.mode = mode_;
    choices.copies = CopiesInBox();
    choices.cdText = cdText_->isChecked();
    choices.burnProof = burnProof_->isChecked();
    choices.convertFirst = convertFirst_->isChecked();
    choices.speed = StoredSpeed();
    return choices;
}

void CBurnDialog::UpdateBurnEstimate() {
    estimate_->setText(QString::fromStdString(options_.EstimateText(Choices())));
}

void CBurnDialog::OnMode(int mode) {
    mode_ = mode;
    UpdateBurnEstimate();
}

// "abc" gives empty, then 0, then kMinCopies; an empty optional never equals an int, so the box is
// rewritten. The flag stops that rewrite's own textChanged from running the clamp again.
void CBurnDialog::OnCopiesChanged() {
    if (clampingCopies_) return;
    const std::optional<int> typed = CopiesInBox();
    const int copies = std::clamp(typed.value_or(0), kMinCopies, kMaxCopies);
    if (typed != copies) {
        clampingCopies_ = true;
        copies_->setText(QString::number(copies));
        clampingCopies_ = false;
    }
    UpdateBurnEstimate();
}

void CBurnDialog::OnStart() {
    // The dialog closes only when the options' Start agrees; otherwise it stays open with the
    // choices as they are.
    if (options_.Start(Choices(), static_cast<QWidget*>(dialog_.data()))) dialog_->done(IDOK);
}

void CBurnDialog::OnHelp() {
    // Shows the topic that kHelpTopics gives the control that has the focus.
    ShowFocusedControlHelp(dialog_, kHelpTopics);
}

void CBurnDialog::OnPaint(QPainter& painter) {
    // Nothing is drawn until a picture has loaded; its size comes from the picture's clip box.
    if (picture_.GetBitmap().isNull()) return;
    picture_.DrawTransparent(painter, QRect(pictureRect_.topLeft(), picture_.GetClipBox().size()),
                             QPoint(0, 0));
}
