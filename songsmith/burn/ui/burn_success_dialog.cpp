/*
 * Runs the modal dialog shown after a successful burn or test. DoModal builds the window with a
 * paint handler, and OnInitDialog lays out the message, a make-label button and OK. It also starts
 * a timer that cycles frames 16 to 18 of the burn animation strip. OK ends with 1; the label
 * button posts the label command to the main window's receiver and also ends with 1. After exec
 * the window is deleted and the strip released.
 */
#include "songsmith/burn/ui/burn_success_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "platform/message_box.h"
#include "songsmith/burn/ui/burn_dialog_window.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/dialogs/ui/dialog_control.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/drawing/ui/program_pictures.h"
#include "utilities/ui/center_window.h"

namespace {

// Layout (pixels).
constexpr int kWidth = 400;
constexpr int kHeight = 150;
constexpr int kMargin = 12;
constexpr int kButtonHeight = 26;
constexpr int kOkWidth = 88;
constexpr int kLabelWidth = 150;
}  // namespace

CBurnSuccessDlg::CBurnSuccessDlg(bool test, int copies, TReceiverId mainWindow, int animationMs)
    : test_(test), copies_(copies), mainWindow_(mainWindow), animationMs_(animationMs) {}

CBurnSuccessDlg::~CBurnSuccessDlg() {
    delete dialog_.data();
}

// The owner is the object DoModal registered under kDialogId, which is why the cast is to
// CBurnSuccessDlg.
CBurnSuccessDlg* CBurnSuccessDlg::FromWindow(QWidget* window) {
    return static_cast<CBurnSuccessDlg*>(CBurnDialogWindow::OwnerOf(window, kDialogId));
}

int CBurnSuccessDlg::DoModal(QWidget* parent) {
    // this is passed as the window's owner, which FromWindow hands back.
    auto* window = new CBurnDialogWindow(parent, kDialogId, QSize(kWidth, kHeight),
                                         {nullptr, [this](QPainter& painter) { OnPaint(painter); }}, this);
    dialog_ = window;
    OnInitDialog(parent);
    const int result = window->exec();
    delete window;
    strip_.Release();
    return result;
}

void CBurnSuccessDlg::OnInitDialog(QWidget* parent) {
    QDialog* dialog = dialog_;
    CenterWindow(dialog, parent);
    dialog->setWindowTitle(ProgString("BSD_Title"));
    strip_.LoadBitmapImage(kPictureBurnAnimation);

    auto* place = AddDialogControl<QWidget>(dialog, kAnimationPlace, kMargin + 8, kMargin + 8,
                                            kBurnAnimationFrameWidth, kBurnAnimationFrameWidth);
    place->hide();
    frameRect_ = place->geometry();
    // The keyed texts carry their own line breaks.
    const char* key = test_ ? "BSD_TestSuccess" : copies_ <= 1 ? "BSD_BurnSuccess" : "BSD_BurnSuccessMultiple";
    const int left = frameRect_.right() + 1 + 16;
    auto* message = AddDialogControl<QLabel>(dialog, kMessage, ProgString(key), left, kMargin,
                                             kWidth - kMargin - left, kHeight - 3 * kMargin - kButtonHeight);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const int top = kHeight - kMargin - kButtonHeight;
    auto* label = AddDialogControl<QPushButton>(dialog, kMakeLabel, ProgString("BSD_MakeLabel"),
                                                kWidth - kMargin - kOkWidth - 8 - kLabelWidth, top, kLabelWidth,
                                                kButtonHeight);
    auto* ok = AddDialogControl<QPushButton>(dialog, IDOK, ProgString("OK"), kWidth - kMargin - kOkWidth, top,
                                             kOkWidth, kButtonHeight);
    ok->setDefault(true);
    ok->setFocus();
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
    QObject::connect(label, &QPushButton::clicked, dialog, [this] { OnMakeLabel(); });

    auto* timer = new QTimer(dialog);
    timer->setObjectName(QString::number(kAnimationTimer));
    QObject::connect(timer, &QTimer::timeout, dialog, [this] { OnTimer(); });
    // Each tick advances one frame, so animationMs is one frame's time.
    timer->start(animationMs_);
}

void CBurnSuccessDlg::OnTimer() {
    // Frames run 16, 17, 18, then back to 16; only the animation rectangle is repainted.
    frame_ = frame_ >= kLastFrame ? kFirstFrame : frame_ + 1;
    if (dialog_ != nullptr) dialog_->update(frameRect_);
}

void CBurnSuccessDlg::OnMakeLabel() {
    // The command is posted, so the main window runs it from its message queue rather than inside
    // this call.
    PostAppMessage(mainWindow_, TAppMessage{WM_COMMAND, static_cast<std::uintptr_t>(cmd::kLabelProduct), 0, nullptr});
    dialog_->done(1);
}

void CBurnSuccessDlg::OnPaint(QPainter& painter) {
    if (strip_.GetBitmap().isNull()) return;
    // The source x of frame_ * frame width selects the frame from the strip.
    strip_.DrawTransparent(painter, frameRect_, QPoint(frame_ * kBurnAnimationFrameWidth, 0));
}
