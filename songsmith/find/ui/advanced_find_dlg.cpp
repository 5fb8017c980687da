/*
 * Runs the advanced Find dialog over a TAdvancedFindState the caller owns. It shows a fixed number
 * of rows, each with a field, an operator and a value box, plus a year range behind a check box
 * and a BPM range that has no visible control. OnInitDialog builds the controls, Restore loads the
 * saved state into them, and Count shows how many songs the current conditions match. Edits, and
 * each WM_RANGE_CHANGED reaching the receiver whose id the year slider holds, only restart a
 * single-shot timer, so a burst of changes ends in one Count. Count and OnOk both build conditions
 * through ReadRows, ReadRanges and BuildFindConditions; only OnOk writes the state back and ends
 * the dialog with 1.
 */
#include "songsmith/find/ui/advanced_find_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "songsmith/base/ui/app_message_router.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/tag_fields.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/drawing/ui/range_slider.h"

namespace {

// Layout in pixels; the value box takes what is left of the width, for example 442 - 12 - 244 =
// 186.
constexpr int kWidth = 442;
constexpr int kMargin = 12;
constexpr int kRowTop = 14;
constexpr int kRowStep = 32;
constexpr int kBoxHeight = 24;
constexpr int kFieldLeft = kMargin;
constexpr int kFieldWidth = 130;
constexpr int kOperatorLeft = 148;
constexpr int kOperatorWidth = 90;
constexpr int kValueLeft = 244;
constexpr int kValueWidth = kWidth - kMargin - kValueLeft;
constexpr int kButtonsTop = 214;

// An item's data, or none for an item that carries none.
constexpr int kNoItemData = -1;
// Item data itself sits in Qt::UserRole and holds kNoItemData for an item without data, so this
// role is what tells such an item from one whose data really is -1.
constexpr int kHasDataRole = Qt::UserRole + 1;

// A null key gives an empty text without a lookup.
QString KeyText(const char* key) {
    return key == nullptr ? QString() : ProgString(key);
}

// Places a box in where, vertically centred; a text too long for one line
// breaks at its last space.
void FitBeside(QCheckBox* box, QRect where) {
    // The text breaks at most once, at its last space, and only when it is too wide and the space
    // is not its first character; the size hint is read again after the break.
    const QString text = box->text();
    const int space = text.lastIndexOf(QLatin1Char(' '));
    if (box->sizeHint().width() > where.width() && space > 0)
        box->setText(text.left(space) + "\n" + text.mid(space + 1));
    // A box taller than the rect starts at its top, and both sides are clipped to the rect.
    const QSize wanted = box->sizeHint();
    box->setGeometry(where.x(), where.y() + std::max(0, (where.height() - wanted.height()) / 2),
                     std::min(where.width(), wanted.width()),
                     std::min(where.height(), wanted.height()));
}

}  // namespace

// The state is held by reference and must outlive the dialog; the counter may be empty, which
// Count checks before calling it.
CAdvancedFindDlg::CAdvancedFindDlg(TAdvancedFindState& state, TCounter counter)
    : state_(state), counter_(std::move(counter)) {}

CAdvancedFindDlg::~CAdvancedFindDlg() = default;

QComboBox* CAdvancedFindDlg::List(int id) const {
    return Control<QComboBox>(id);
}

void CAdvancedFindDlg::OnInitDialog(QDialog& dialog) {
    dialog.setObjectName(QString::number(kDialogId));
    dialog.setWindowTitle(ProgString("AdvFind_Title"));

    // The receiver and timer are children of the dialog and go with it; the handler answers 0 for
    // every message.
    receiver_ = new CAppMessageReceiver(
        [this](TAppMessage& message) -> std::intptr_t {
            if (message.number == WM_RANGE_CHANGED) ScheduleCount();
            return 0;
        },
        &dialog);
    // Single-shot, so each start pushes the count back by kCountDelayMs again.
    countTimer_ = new QTimer(&dialog);
    countTimer_->setSingleShot(true);
    countTimer_->setInterval(kCountDelayMs);
    QObject::connect(countTimer_, &QTimer::timeout, &dialog, [this] { Count(); });

    // The rows must exist before Restore and Count read them.
    for (int row = 0; row < kAdvancedFindRows; ++row) BuildRow(row);

    // The BPM range is kept but has no visible control, so it stays off.
    QCheckBox* bpm =
        AddCheckBox(kBpmBox, ProgString("AdvFind_Bpm"), QRect(kMargin, 108, 260, 20), false);
    bpm->hide();
    // Made with an empty rect, then fitted into the space left of the slider, kSliderX - kMargin -
    // 4 wide.
    QCheckBox* year = AddCheckBox(kYearBox, ProgString("AdvFind_Years"), QRect(), false);
    FitBeside(year, QRect(kMargin, kSliderY, kSliderX - kMargin - 4, kSliderHeight));
    QObject::connect(year, &QCheckBox::clicked, &dialog, [this] { OnCommand(kYearBox); });
    // The slider gets the receiver's id, so its range changes reach the handler above and schedule
    // a count.
    yearSlider_ = CRangeSlider::Create(&dialog, receiver_->Id(), kSliderX, kSliderY, kSliderWidth,
                                       kSliderHeight);
    yearSlider_->setObjectName(QStringLiteral("YearSlider"));
    // It starts at the full range and disabled; Restore then sets the saved range and state.
    yearSlider_->SetRange(kFindYearFirst, FindYearLast());
    yearSlider_->SetPositions(kFindYearFirst, FindYearLast());
    yearSlider_->Enable(false);

    QLabel* count = AddLabel(kCountText, QString(), QRect(kMargin, 180, kWidth - 2 * kMargin, 20));
    count->setFrameShape(QFrame::StyledPanel);
    AddButton(kReset, ProgString("AdvFind_Reset"), QRect(kMargin, kButtonsTop, 90, kBoxHeight));
    AddOkCancel("OK", kButtonsTop, kWidth);

    // Restore comes first so the first count matches the saved conditions, and Count runs directly
    // so the label is filled at once.
    Restore();
    Count();
}

void CAdvancedFindDlg::BuildRow(int row) {
    QDialog* dialog = Window();
    const int top = kRowTop + row * kRowStep;

    auto* field = new QComboBox(dialog);
    field->setObjectName(QString::number(kFieldIds[row]));
    field->setGeometry(kFieldLeft, top, kFieldWidth, kBoxHeight);
    field->setMaxVisibleItems(kFindFieldCount);
    for (int index = 0; index < kFindFieldCount; ++index)
        field->addItem(KeyText(FindFields()[index].textKey), index);

    auto* op = new QComboBox(dialog);
    op->setObjectName(QString::number(kOperatorIds[row]));
    op->setGeometry(kOperatorLeft, top, kOperatorWidth, kBoxHeight);
    for (int code = 0; code < kFindOperatorCount; ++code)
        op->addItem(KeyText(FindOperatorKeys()[code]), code);

    auto* value = new QComboBox(dialog);
    value->setObjectName(QString::number(kValueIds[row]));
    value->setGeometry(kValueLeft, top, kValueWidth, kBoxHeight);
    value->setEditable(true);
    // A value typed is read as typed: no completion that would change it,
    // and it never joins the list.
    value->setCompleter(nullptr);
    value->setInsertPolicy(QComboBox::NoInsert);
    value->setMaxVisibleItems(12);
    // One byte is left for the terminator of a kAdvancedFindValueBytes buffer; ReadRows also cuts
    // the text with CutToBuffer.
    value->lineEdit()->setMaxLength(static_cast<int>(kAdvancedFindValueBytes) - 1);

    // Changing the field replaces the value list and empties the value.
    QObject::connect(field, &QComboBox::currentIndexChanged, dialog, [this, row] {
        FillValueList(row);
        ScheduleCount();
    });
    QObject::connect(op, &QComboBox::currentIndexChanged, dialog, [this] { ScheduleCount(); });
    QObject::connect(value, &QComboBox::currentIndexChanged, dialog, [this] { ScheduleCount(); });
    QObject::connect(value, &QComboBox::editTextChanged, dialog, [this] { ScheduleCount(); });
}

void CAdvancedFindDlg::FillValueList(int row) {
    QComboBox* field = List(kFieldIds[row]);
    QComboBox* value = List(kValueIds[row]);
    // Without the blocker, clearing and refilling would schedule a count for each change; callers
    // schedule one themselves.
    const QSignalBlocker quiet(value);
    value->clear();
    for (const TFindValueItem& item : FindValueList(field->currentIndex())) {
        value->addItem(QString::fromStdString(item.text), item.data.value_or(kNoItemData));
        value->setItemData(value->count() - 1, item.data.has_value(), kHasDataRole);
    }
    // No item is chosen and the text is empty, so an old value never carries over to a new field.
    value->setCurrentIndex(-1);
    value->setEditText(QString());
}

void CAdvancedFindDlg::Restore() {
    for (int row = 0; row < kAdvancedFindRows; ++row) {
        QComboBox* field = List(kFieldIds[row]);
        QComboBox* op = List(kOperatorIds[row]);
        QComboBox* value = List(kValueIds[row]);
        // Blocked so that restoring schedules no counts. Since the field's signal is blocked, the
        // value list is filled by hand below, and a saved index out of range falls back to 0.
        const QSignalBlocker quietField(field);
        const QSignalBlocker quietOp(op);
        const int saved = state_.field[row];
        field->setCurrentIndex(saved >= 0 && saved < field->count() ? saved : 0);
        op->setCurrentIndex(state_.op[row] >= 0 && state_.op[row] < op->count() ? state_.op[row]
                                                                                : 0);
        FillValueList(row);
        const QSignalBlocker quietValue(value);
        const QString text = QString::fromStdString(state_.value[row]);
        // A saved item's text selects that item again.
        value->setCurrentIndex(value->findText(text, Qt::MatchExactly));
        value->setEditText(text);
    }
    Control<QCheckBox>(kBpmBox)->setChecked(state_.bpmOn);
    Control<QCheckBox>(kYearBox)->setChecked(state_.yearOn);
    // The BPM range lives only in these members, clamped into its fixed bounds; the year range is
    // clamped to the slider's own bounds.
    std::tie(bpmLow_, bpmHigh_) =
        ClampFindRange(state_.bpmLow, state_.bpmHigh, kFindBpmFirst, kFindBpmLast);
    const auto [low, high] =
        ClampFindRange(state_.yearLow, state_.yearHigh, yearSlider_->Min(), yearSlider_->Max());
    yearSlider_->SetPositions(low, high);
    yearSlider_->Enable(state_.yearOn);
}

void CAdvancedFindDlg::OnCommand(int id) {
    switch (id) {
        case kReset:
            Reset();
            return;
        case kYearBox:
            OnYearBox();
            return;
        default:
            // Any other id goes to the base dialog.
            CSmallDialog::OnCommand(id);
    }
}

void CAdvancedFindDlg::OnYearBox() {
    yearSlider_->Enable(Control<QCheckBox>(kYearBox)->isChecked());
    // The range is in the conditions now, or no longer.
    ScheduleCount();
}

// Signals are not blocked here, so each index change also schedules a count. The check boxes keep
// their state; only the ranges go back to full.
void CAdvancedFindDlg::Reset() {
    for (int row = 0; row < kAdvancedFindRows; ++row) {
        List(kFieldIds[row])->setCurrentIndex(0);
        List(kOperatorIds[row])->setCurrentIndex(0);
        // The value box is emptied by the field's change; once more for a
        // row whose field was empty already.
        FillValueList(row);
    }
    bpmLow_ = kFindBpmFirst;
    bpmHigh_ = kFindBpmLast;
    yearSlider_->SetPositions(yearSlider_->Min(), yearSlider_->Max());
    ScheduleCount();
}

std::array<TFindRowInput, kAdvancedFindRows> CAdvancedFindDlg::ReadRows() const {
    std::array<TFindRowInput, kAdvancedFindRows> rows;
    for (int row = 0; row < kAdvancedFindRows; ++row) {
        TFindRowInput& input = rows[row];
        input.field = List(kFieldIds[row])->currentIndex();
        input.op = List(kOperatorIds[row])->currentIndex();
        const QComboBox* value = List(kValueIds[row]);
        input.text =
            std::string(CutToBuffer(value->currentText().toStdString(), kAdvancedFindValueBytes));
        // An item counts as chosen while the box shows its text; once the
        // user types over it, the text typed counts.
        const int item = value->currentIndex();
        // Typing into an editable box does not move the current index, so the texts are compared:
        // if the user picks the item "Rock" and then types "Rockabilly", the index still names
        // "Rock" but nothing counts as chosen.
        input.itemSelected = item >= 0 && value->itemText(item) == value->currentText();
        // The data is only used when the item was marked as carrying some.
        if (input.itemSelected && value->itemData(item, kHasDataRole).toBool())
            input.itemData = value->itemData(item).toInt();
    }
    return rows;
}

TFindRanges CAdvancedFindDlg::ReadRanges() const {
    TFindRanges ranges;
    ranges.bpmOn = Control<QCheckBox>(kBpmBox)->isChecked();
    ranges.bpmLow = bpmLow_;
    ranges.bpmHigh = bpmHigh_;
    ranges.yearOn = Control<QCheckBox>(kYearBox)->isChecked();
    ranges.yearLow = yearSlider_->Low();
    ranges.yearHigh = yearSlider_->High();
    return ranges;
}

void CAdvancedFindDlg::ScheduleCount() {
    // Does nothing until OnInitDialog has made the timer.
    if (countTimer_ != nullptr) countTimer_->start();
}

bool CAdvancedFindDlg::CountPending() const {
    return countTimer_ != nullptr && countTimer_->isActive();
}

// Runs a waiting count at once instead of on the timer; false when none was waiting.
bool CAdvancedFindDlg::RunPendingCount() {
    if (!CountPending()) return false;
    countTimer_->stop();
    Count();
    return true;
}

void CAdvancedFindDlg::Count() {
    const std::array<TFindRowInput, kAdvancedFindRows> rows = ReadRows();
    // The conditions are kept in the dialog, and countsRun_ counts only the times the counter is
    // actually asked.
    conditions_ = CQueryList(BuildFindConditions(rows, ReadRanges()));
    std::int32_t count = 0;
    // No conditions: no song is asked for, and the store is not asked.
    if (!conditions_.Empty() && counter_) {
        ++countsRun_;
        count = counter_(conditions_.List());
    }
    const char* key = FindCountKey(count);
    // FindCountKey picks the text for the count; only counts above 1 put the number into it.
    const std::string shown =
        count > 1 ? FormatKeyedText(key, {static_cast<long>(count)}) : KeyedText(key);
    // The label is looked up with a guard, so a missing label only skips the text.
    if (auto* text = Control<QLabel>(kCountText)) text->setText(QString::fromStdString(shown));
}

void CAdvancedFindDlg::OnOk() {
    // Stopped so that a waiting count does not run after the dialog is accepted.
    if (countTimer_ != nullptr) countTimer_->stop();
    const std::array<TFindRowInput, kAdvancedFindRows> rows = ReadRows();
    for (int row = 0; row < kAdvancedFindRows; ++row) {
        state_.field[row] = rows[row].field;
        state_.op[row] = rows[row].op;
        state_.value[row] = rows[row].text;
    }
    const TFindRanges ranges = ReadRanges();
    state_.bpmOn = ranges.bpmOn;
    state_.bpmLow = ranges.bpmLow;
    state_.bpmHigh = ranges.bpmHigh;
    state_.yearOn = ranges.yearOn;
    state_.yearLow = ranges.yearLow;
    state_.yearHigh = ranges.yearHigh;
    // The conditions are built from the same rows and ranges just written to the state.
    conditions_ = CQueryList(BuildFindConditions(rows, ranges));
    End(1);
}
