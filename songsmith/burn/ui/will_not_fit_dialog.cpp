/*
 * Shows how far a session runs past the disc and takes the user's choice of fading or cutting the
 * part that does not fit. DoModal passes this object as the asker to AskToLeaveOff, and its
 * question reaches Ask through ChooseLeaveOff. Ask builds a fresh window for each question;
 * OnInitDialog lays out the controls and preselects the saved choice, and OnOk stores choice_
 * before the window closes. Labels and buttons are found again by the object name made from their
 * id number.
 */
#include "songsmith/burn/ui/will_not_fit_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>

#include "platform/message_box.h"
#include "songsmith/burn/ui/burn_dialog_window.h"
#include "songsmith/burn/ui/control_help.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/dialogs/ui/dialog_control.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/drawing/ui/program_pictures.h"
#include "utilities/ui/center_window.h"

namespace {

using Dlg = CWillNotFitDlg;

// Layout (pixels).
constexpr int kWidth = 440;
constexpr int kHeight = 250;
constexpr int kMargin = 12;
constexpr int kRow = 24;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;

// Pairs of control id and help topic; OnHelp hands the table to ShowFocusedControlHelp.
constexpr TControlTopic kHelpTopics[] = {
    {Dlg::kFadeOut, 1}, {Dlg::kSecondsList, 1}, {Dlg::kSecondsLabel, 1}, {Dlg::kChopOff, 12}};

constexpr int kMsPerMinute = 60000;

}  // namespace

CWillNotFitDlg::CWillNotFitDlg(CPreferences& prefs, CBurner& burner, CTrackList& tracks)
    : prefs_(prefs), burner_(burner), tracks_(tracks) {}

// Ask deletes its window, and the QPointer is null by then, so this only removes a window still
// alive.
CWillNotFitDlg::~CWillNotFitDlg() {
    delete dialog_.data();
}

// parent_ is kept for ChooseLeaveOff, which asks over it when AskToLeaveOff puts the question to
// this asker.
int CWillNotFitDlg::DoModal(QWidget* parent) {
    parent_ = parent;
    return AskToLeaveOff(prefs_, burner_, tracks_, *this) ? 1 : 0;
}

std::optional<TLeaveOffChoice> CWillNotFitDlg::ChooseLeaveOff(const TLeaveOffQuestion& question) {
    return Ask(parent_, question);
}

std::optional<TLeaveOffChoice> CWillNotFitDlg::Ask(QWidget* parent, const TLeaveOffQuestion& question) {
    parent_ = parent;
    auto* window = new CBurnDialogWindow(parent_, kDialogId, QSize(kWidth, kHeight),
                                         {[this] { OnHelp(); }, [this](QPainter& painter) { OnPaint(painter); }},
                                         this);
    dialog_ = window;
    // Cleared before showing, so Cancel or the close box returns none even after an earlier OK on
    // this object.
    choice_.reset();
    OnInitDialog(question);
    window->exec();
    // The window and the picture live only while a question is shown; deleting the window also
    // nulls dialog_.
    delete window;
    picture_.Release();
    return choice_;
}

void CWillNotFitDlg::OnInitDialog(const TLeaveOffQuestion& question) {
    CenterWindow(dialog_, parent_);
    dialog_->setWindowTitle(ProgString("WFD_Title"));
    picture_.LoadBitmapImage(kPictureWillNotFit);
    CreateControls();
    ShowLengths(question);

    // The list holds one item per second from kLeaveOffFewestSeconds up, so fewest plus 2 selects
    // index 2; a saved 0 or less selects nothing.
    seconds_->setCurrentIndex(question.saved.fadeSeconds > 0 ? question.saved.fadeSeconds - kLeaveOffFewestSeconds
                                                             : -1);
    if (question.saved.treatment == kTreatmentFade) fade_->click();
    if (question.saved.treatment == kTreatmentCut) cut_->click();
    // Called directly because clicking cut_, or matching neither treatment, never toggles fade_,
    // and only fade_'s toggle is connected.
    OnTreatment();
    dialog_->findChild<QPushButton*>(QString::number(IDOK))->setFocus();
}

void CWillNotFitDlg::CreateControls() {
    QDialog* dialog = dialog_;
    const QSize pictureSize = ProgramPictureSize(kPictureWillNotFit);
    auto* place = AddDialogControl<QWidget>(dialog, kPicturePlace, kMargin, kMargin, pictureSize.width(),
                                            pictureSize.height());
    // Hidden: only its rectangle is kept, as the place OnPaint draws the picture.
    place->hide();
    pictureRect_ = place->geometry();

    // Text starts one margin right of the picture: with a 64-pixel-wide picture at x 12, right()
    // is 75, so left is 88 and width is 440 - 12 - 88 = 340.
    const int left = pictureRect_.right() + 1 + kMargin;
    const int width = kWidth - kMargin - left;
    auto* notFit = AddDialogControl<QLabel>(dialog, kNotFit, ProgString("WFD_NotFit"), left, kMargin, width, kRow);
    QFont bold = notFit->font();
    bold.setBold(true);
    notFit->setFont(bold);
    auto* text = AddDialogControl<QLabel>(dialog, kText, QString(), left, kMargin + kRow + 4, width, 66);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* group = new QButtonGroup(dialog);
    const int fadeTop = text->y() + text->height() + 10;
    fade_ = AddDialogControl<QRadioButton>(dialog, kFadeOut, ProgString("WFD_FadeOut"), left, fadeTop, 0, kRow);
    seconds_ = AddDialogControl<QComboBox>(dialog, kSecondsList, fade_->x() + fade_->width() + 6, fadeTop - 1, 56,
                                           kRow + 2);
    // Index i stands for kLeaveOffFewestSeconds + i, the mapping OnInitDialog and OnOk both use.
    for (int s = kLeaveOffFewestSeconds; s <= kLeaveOffMostSeconds; ++s) seconds_->addItem(QString::number(s));
    AddDialogControl<QLabel>(dialog, kSecondsLabel, ProgString("WFD_Seconds"),
                             seconds_->x() + seconds_->width() + 6, fadeTop, 0, kRow);
    cut_ = AddDialogControl<QRadioButton>(dialog, kChopOff, ProgString("WFD_ChopOff"), left, fadeTop + kRow + 8, 0,
                                          kRow);
    group->addButton(fade_);
    group->addButton(cut_);
    // The group keeps the two buttons exclusive, so every switch between them toggles fade_, and
    // this one connection covers both.
    QObject::connect(fade_, &QRadioButton::toggled, dialog, [this] { OnTreatment(); });

    // Buttons sit at the bottom right: top is 250 - 12 - 26 = 212, OK at x 244 and Cancel at x
    // 340, 8 pixels apart.
    const int top = kHeight - kMargin - kButtonHeight;
    auto* ok = AddDialogControl<QPushButton>(dialog, IDOK, ProgString("OK"), kWidth - kMargin - 2 * kButtonWidth - 8,
                                             top, kButtonWidth, kButtonHeight);
    auto* cancel = AddDialogControl<QPushButton>(dialog, IDCANCEL, ProgString("Cancel"),
                                                 kWidth - kMargin - kButtonWidth, top, kButtonWidth, kButtonHeight);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, [this] { OnOk(); });
    // Cancel ends with 0 and leaves choice_ empty.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(0); });
}

void CWillNotFitDlg::ShowLengths(const TLeaveOffQuestion& question) {
    const std::int64_t session = question.sessionMs;
    const std::int64_t over = question.OverMs();
    // Disc minutes are rounded to nearest: 4,439,990 ms gives (4,439,990 + 30,000) / 60,000 = 74.
    // Session and overflow are split into whole minutes and leftover seconds, so 4,700,000 ms
    // shows as 78 minutes 20 seconds.
    const long long discMinutes = (question.capacityMs + kMsPerMinute / 2) / kMsPerMinute;
    const std::string text =
        FormatKeyedText("WFD_Text", {static_cast<long long>(session / kMsPerMinute),
                                     static_cast<long long>(session / 1000 % 60), discMinutes,
                                     static_cast<long long>(over / kMsPerMinute), static_cast<long long>(over / 1000 % 60)});
    dialog_->findChild<QLabel*>(QString::number(kText))->setText(QString::fromStdString(text));
}

void CWillNotFitDlg::OnTreatment() {
    const bool fade = fade_->isChecked();
    seconds_->setEnabled(fade);
    dialog_->findChild<QLabel*>(QString::number(kSecondsLabel))->setEnabled(fade);
}

void CWillNotFitDlg::OnOk() {
    TLeaveOffChoice choice;
    // Fields left unset keep TLeaveOffChoice's defaults; the seconds are taken even when cut is
    // chosen.
    if (seconds_->currentIndex() >= 0) choice.fadeSeconds = seconds_->currentIndex() + kLeaveOffFewestSeconds;
    if (fade_->isChecked()) choice.treatment = kTreatmentFade;
    if (cut_->isChecked()) choice.treatment = kTreatmentCut;
    choice_ = choice;
    dialog_->done(1);
}

void CWillNotFitDlg::OnHelp() {
    ShowFocusedControlHelp(dialog_, kHelpTopics);
}

void CWillNotFitDlg::OnPaint(QPainter& painter) {
    // Nothing is drawn until the bitmap has loaded; it is drawn at the placeholder's corner at its
    // own clip box size.
    if (picture_.GetBitmap().isNull()) return;
    picture_.DrawTransparent(painter, QRect(pictureRect_.topLeft(), picture_.GetClipBox().size()), QPoint(0, 0));
}
