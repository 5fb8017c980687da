/*
 * Shows a modal prompt asking for a disc to be inserted, with an animated picture, a message
 * chosen by copy count and test mode, and Continue and Abort buttons. DoModal builds the window,
 * OnInitDialog fills it and starts a poll timer, and exec blocks until a button or the timer
 * closes it with 1 or 0. Each timer tick advances the animation frame, repaints only the frame's
 * rectangle and asks the burner whether the prompt is settled. OnPaint draws the current frame
 * from the loaded strip.
 */
#include "songsmith/burn/ui/insert_disc_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <string>

#include "platform/message_box.h"
#include "songsmith/burn/ui/burn_dialog_window.h"
#include "songsmith/burn/burn_watch.h"
#include "songsmith/burner/burner.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/dialogs/ui/dialog_control.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/drawing/ui/program_pictures.h"
#include "utilities/ui/center_window.h"

namespace {

using Dlg = CInsertDiscDlg;

// Layout (pixels).
constexpr int kWidth = 400;
constexpr int kHeight = 150;
constexpr int kMargin = 12;
constexpr int kPlaceWidth = 96;
constexpr int kPlaceHeight = 80;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 26;

}  // namespace

CInsertDiscDlg::CInsertDiscDlg(CBurner& burner) : burner_(burner) {}

CInsertDiscDlg::~CInsertDiscDlg() {
    // dialog_ is a QPointer, so once DoModal has deleted the window it reads null and this delete
    // does nothing.
    delete dialog_.data();
}

CInsertDiscDlg* CInsertDiscDlg::FromWindow(QWidget* window) {
    // The cast holds because DoModal registers this object as the window's owner under kDialogId.
    return static_cast<CInsertDiscDlg*>(CBurnDialogWindow::OwnerOf(window, kDialogId));
}

int CInsertDiscDlg::DoModal(QWidget* parent) {
    auto* window = new CBurnDialogWindow(parent, kDialogId, QSize(kWidth, kHeight),
                                         {nullptr, [this](QPainter& painter) { OnPaint(painter); }}, this);
    dialog_ = window;
    OnInitDialog(parent);
    const int result = window->exec();
    // timer_ is a child of the window and dies with it; clearing the pointer first leaves no
    // dangling timer behind.
    timer_ = nullptr;
    delete window;
    strip_.Release();
    return result;
}

void CInsertDiscDlg::OnInitDialog(QWidget* parent) {
    QDialog* dialog = dialog_;
    CenterWindow(dialog, parent);
    dialog->setWindowTitle(ProgString("IDD_Title"));
    strip_.LoadBitmapImage(kPictureInsertDisc);

    auto* place = AddDialogControl<QWidget>(dialog, kPicturePlace, kMargin, kMargin, kPlaceWidth, kPlaceHeight);
    place->hide();
    const QSize frame(kInsertDiscFrameWidth, strip_.GetHeight());
    // The hidden place widget only marks where the animation goes: its rectangle (12, 12, 96x80)
    // has centre (59, 51), and the frame is centred there.
    frameRect_ = QRect(place->geometry().center() - QPoint(frame.width() / 2, frame.height() / 2), frame);

    const int copies = burner_.Status().Copies();
    const bool test = burner_.Status().IsTest();
    std::string text;
    if (copies <= 1) {
        text = KeyedText(test ? "IDD_MessageTest" : "IDD_Message");
    } else {
        // CopyIndex is zero-based, so index 1 is shown as copy 2.
        text = FormatKeyedText(test ? "IDD_MultiMessageTest" : "IDD_MultiMessage", {burner_.Status().CopyIndex() + 1});
    }
    const int messageLeft = kMargin + kPlaceWidth + kMargin;
    auto* message = AddDialogControl<QLabel>(dialog, kMessage, QString::fromStdString(text), messageLeft, kMargin,
                                             kWidth - kMargin - messageLeft, kPlaceHeight);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // top is 150 - 12 - 26 = 112; Continue starts at x 188 and Abort at x 292, with 8 pixels
    // between them.
    const int top = kHeight - kMargin - kButtonHeight;
    auto* proceed = AddDialogControl<QPushButton>(dialog, IDOK, ProgString("IDD_Continue"),
                                                  kWidth - kMargin - 2 * kButtonWidth - 8, top, kButtonWidth,
                                                  kButtonHeight);
    auto* abort = AddDialogControl<QPushButton>(dialog, IDCANCEL, ProgString("IDD_Abort"),
                                                kWidth - kMargin - kButtonWidth, top, kButtonWidth, kButtonHeight);
    proceed->setDefault(true);
    QObject::connect(proceed, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
    QObject::connect(abort, &QPushButton::clicked, dialog, [dialog] { dialog->done(0); });

    timer_ = new QTimer(dialog);
    timer_->setObjectName(QString::number(kPollTimer));
    QObject::connect(timer_, &QTimer::timeout, dialog, [this] { OnTimer(); });
    timer_->start(burner_.Timing().insertDiscPollMs);
    dialog->raise();
    dialog->activateWindow();
}

void CInsertDiscDlg::OnTimer() {
    // Ticks can arrive while the window is hidden or already gone.
    if (dialog_ == nullptr || !dialog_->isVisible()) return;
    frame_ = (frame_ + 1) % kInsertDiscFrames;
    dialog_->update(frameRect_);
    // With no outcome yet, the prompt keeps waiting; true closes it as Continue (1), false as
    // Abort (0).
    if (const std::optional<bool> goOn = InsertDiscPromptOutcome(burner_)) dialog_->done(*goOn ? 1 : 0);
}

void CInsertDiscDlg::OnPaint(QPainter& painter) {
    if (strip_.GetBitmap().isNull()) return;
    // The strip holds the frames side by side, so an offset of frame_ times the frame width picks
    // the current one.
    strip_.DrawTransparent(painter, frameRect_, QPoint(frame_ * kInsertDiscFrameWidth, 0));
}
