/*
 * Runs the application-modal window shown while a burn runs. DoModal builds the window with paint,
 * abort and minimise handlers, and OnInitDialog loads the pictures, lays out the controls, starts
 * a refresh timer and a receiver that hands app messages to the burn watch, then begins the watch.
 * On each tick the watch decides whether to go on; RefreshDisplay then compares the burner's state
 * and copy index with the last ones shown. A change resets the title, check marks and message,
 * while the same state grows a dot trail and adds the time left and percent bar. The watch calls
 * back through the IBurnWatchView overrides to pause ticks, prompt for a disc, ask what to leave
 * off and close.
 */
#include "songsmith/burn/ui/burn_progress_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "filekit/log.h"
#include "songsmith/base/ui/app_message_router.h"
#include "songsmith/burn/ui/burn_dialog_window.h"
#include "songsmith/burn/ui/insert_disc_dialog.h"
#include "songsmith/burn/ui/will_not_fit_dialog.h"
#include "songsmith/burner/burner.h"
#include "songsmith/burner/burner_host.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/track_list.h"
#include "songsmith/dialogs/ui/dialog_control.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/drawing/ui/program_pictures.h"
#include "utilities/text_format.h"
#include "utilities/ui/center_window.h"

namespace {

using Dlg = CBurnProgressDlg;

// Layout (pixels).
constexpr int kWidth = 460;
constexpr int kHeight = 340;
constexpr int kMargin = 12;
constexpr int kRow = 20;
constexpr int kStepTop = 96;
constexpr int kStepPitch = 22;
constexpr int kMarkSize = 12;
constexpr int kBarTop = kStepTop + 5 * kStepPitch + 8;
constexpr int kBarHeight = 20;
constexpr int kAbortWidth = 80;
constexpr int kAbortHeight = 26;

constexpr int kMostDots = 10;
constexpr int kAnimationSteps = 16;
constexpr int kLastProgressFrame = 15;
constexpr int kFinalPhase = 4;

// A step's check mark: the check-mark picture on the button face.
class CCheckMark final : public QWidget {
public:
    // The id is kept as the object name in decimal, the form that findChild(QString::number(id))
    // lookups use.
    CCheckMark(QWidget* parent, int id) : QWidget(parent) {
        setObjectName(QString::number(id));
        picture_.LoadBitmapImage(kPictureCheckMark);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The area is filled with the button colour first, so the picture's transparent parts show
        // the button face.
        painter.fillRect(rect(), palette().color(QPalette::Button));
        picture_.DrawTransparent(painter, picture_.GetClipBox(), QPoint(0, 0));
    }

private:
    CDibSection picture_;
};

// Testing and burning are the states that write; they share the percent bar and the phase
// descriptions.
bool IsWriteState(int state) {
    return state == kBurnStateTesting || state == kBurnStateBurning;
}

// The description of a write phase: the test's ("a") or the real write's
// ("b"), with burn-proof writing its own.
std::string PhaseDescriptionKey(int phase, bool realWrite, bool burnProof) {
    // Phases up to 2 share Step2's text. E.g. phase 3 of a real write with burn-proof gives
    // "BGD_Step3" + "bDesc" + "BurnProof".
    const char* step = phase <= 2 ? "BGD_Step2" : phase == 3 ? "BGD_Step3" : "BGD_Step4";
    std::string key = std::string(step) + (realWrite ? "bDesc" : "aDesc");
    if (burnProof) key += "BurnProof";
    return key;
}

std::string LengthText(int ms) {
    // The buffer starts zeroed, so it stays an empty string if nothing is written into it.
    char text[kLengthStringSize] = {};
    MakeLengthString(ms, text, sizeof text, 0);
    return text;
}

}  // namespace

// Members are built in declaration order, so watch_ sees the moved-in context_'s prefs, burner and
// tracks, and this dialog as its view.
CBurnProgressDlg::CBurnProgressDlg(TBurnProgressContext context)
    : context_(std::move(context)), watch_({context_.prefs, context_.burner, context_.tracks}, *this) {}

CBurnProgressDlg::~CBurnProgressDlg() {
    delete dialog_.data();
}

int CBurnProgressDlg::DoModal(QWidget* parent) {
    // The handlers are: no help, the paint handler, the close box running OnAbort, and minimising.
    auto* window = new CBurnDialogWindow(parent, kDialogId, QSize(kWidth, kHeight),
                                         {nullptr, [this](QPainter& painter) { OnPaint(painter); },
                                          [this] { OnAbort(); }, [this] { OnMinimized(); }},
                                         this);
    dialog_ = window;
    // Nothing else of the program may be used while the burn holds the
    // session's files.
    window->setWindowModality(Qt::ApplicationModal);
    OnInitDialog(parent);
    const int result = window->exec();
    // The timer dies with the window deleted next; clearing the pointer first turns PauseTicks and
    // ResumeTicks into no-ops after that point.
    timer_ = nullptr;
    delete window;
    picture_.Release();
    animation_.Release();
    // ShowStatus put each status line into the host's state text during the burn; this puts it
    // back to Ready.
    context_.host.SetStateText(KeyedText("Ready"));
    return result;
}

void CBurnProgressDlg::OnInitDialog(QWidget* parent) {
    CenterWindow(dialog_, parent);
    picture_.LoadBitmapImage(kPictureLogo);
    animation_.LoadBitmapImage(kPictureBurnAnimation);
    CreateControls();
    // The bar is created after CreateControls because it takes its size from barRect_.
    bar_.Create(barRect_.size(), dialog_);
    SetTitle();
    timer_ = new QTimer(dialog_);
    timer_->setObjectName(QString::number(kRefreshTimer));
    QObject::connect(timer_, &QTimer::timeout, dialog_, [this] { OnTimer(); });
    timer_->start(context_.burner.Timing().dialogTickMs);
    // Each app message for this receiver goes to the watch, and the watch's answer is returned.
    receiver_ = new CAppMessageReceiver([this](TAppMessage& message) { return watch_.OnMessage(message); }, dialog_);
    // Begin comes last: before the receiver exists, Receiver() reports kNoReceiver, and before the
    // timer exists, PauseTicks reports false.
    watch_.Begin();
}

void CBurnProgressDlg::CreateControls() {
    QDialog* dialog = dialog_;
    const QSize pictureSize = ProgramPictureSize(kPictureLogo);
    // Hidden placeholders only reserve geometry; OnPaint draws the picture, the animation and the
    // bar into the saved rectangles.
    auto* picture = AddDialogControl<QWidget>(dialog, kPicturePlace, kMargin, kMargin, pictureSize.width(),
                                              pictureSize.height());
    picture->hide();
    pictureRect_ = picture->geometry();
    // QRect::right() is left + width - 1, hence the +1 before the margin.
    const int messageLeft = pictureRect_.right() + 1 + kMargin;
    message_ = AddDialogControl<QLabel>(dialog, kMessage, ProgString("BGD_Step0Desc"), messageLeft, kMargin,
                                        kWidth - kMargin - messageLeft, kStepTop - kRow - 10 - kMargin);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    AddDialogControl<QLabel>(dialog, kStepDescription, ProgString("BGD_StepsLabel"), kMargin, kStepTop - kRow - 4,
                             kWidth - 2 * kMargin, kRow);
    const std::array<const char*, 5> stepKeys = {"BGD_Step0", "BGD_Step1", "BGD_Step2", "BGD_Step3", "BGD_Step4"};
    for (std::size_t i = 0; i < stepKeys.size(); ++i) {
        // Steps are 22 pixels apart, from 96 to 184; kBarTop = 96 + 110 + 8 = 214 leaves room
        // below the fifth step.
        const int top = kStepTop + static_cast<int>(i) * kStepPitch;
        auto* mark = new CCheckMark(dialog, kCheckMarks[i]);
        // The 12-pixel mark is centred in the 20-pixel row, 4 pixels below the row's top.
        mark->setGeometry(kMargin + 12, top + (kRow - kMarkSize) / 2, kMarkSize, kMarkSize);
        mark->hide();
        marks_[i] = mark;
        stepLabels_[i] = AddDialogControl<QLabel>(dialog, kStepLabels[i], ProgString(stepKeys[i]),
                                                  kMargin + 32, top, kWidth - 2 * kMargin - 32, kRow);
    }

    auto* animation = AddDialogControl<QWidget>(dialog, kAnimationPlace, kMargin, kBarTop - 1,
                                                kBurnAnimationFrameWidth, kBurnAnimationFrameWidth);
    animation->hide();
    animationRect_ = animation->geometry();
    // The bar starts 8 pixels right of the square animation frame and runs to the right margin.
    const int barLeft = animationRect_.right() + 1 + 8;
    auto* bar = AddDialogControl<QWidget>(dialog, kBarPlace, barLeft, kBarTop, kWidth - kMargin - barLeft, kBarHeight);
    bar->hide();
    barRect_ = bar->geometry();

    status_ = AddDialogControl<QLabel>(dialog, kStatusLine, QString(), kMargin, kBarTop + kBarHeight + 10,
                                       kWidth - 2 * kMargin, kRow);
    speed_ = AddDialogControl<QLabel>(dialog, kActualSpeed, QString(), kMargin, status_->y() + kRow + 4,
                                      kWidth - 2 * kMargin - kAbortWidth - 8, kRow);
    auto* abort = AddDialogControl<QPushButton>(dialog, kAbort, ProgString("BGD_Abort"),
                                                kWidth - kMargin - kAbortWidth, kHeight - kMargin - kAbortHeight,
                                                kAbortWidth, kAbortHeight);
    QObject::connect(abort, &QPushButton::clicked, dialog, [this] { OnAbort(); });
}

void CBurnProgressDlg::OnPaint(QPainter& painter) {
    // Each picture is drawn only when its bitmap loaded; a frame_ of -1 draws no animation.
    if (!picture_.GetBitmap().isNull())
        picture_.DrawTransparent(painter, QRect(pictureRect_.topLeft(), picture_.GetClipBox().size()), QPoint(0, 0));
    if (frame_ >= 0 && !animation_.GetBitmap().isNull())
        animation_.DrawTransparent(painter, animationRect_, QPoint(frame_ * kBurnAnimationFrameWidth, 0));
    bar_.Draw(painter, barRect_.topLeft());
}

void CBurnProgressDlg::OnMinimized() {
    if (context_.mainWindow != nullptr) context_.mainWindow->showMinimized();
}

void CBurnProgressDlg::RestoreMainWindow() {
    // Both the main window and the dialog are restored so that the disc prompt is seen.
    for (QWidget* window : {context_.mainWindow, static_cast<QWidget*>(dialog_.data())}) {
        // Back as it was before: maximised or normal.
        if (window != nullptr && window->isMinimized())
            window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    }
}

void CBurnProgressDlg::OnTimer() {
    // Nothing is refreshed after the window is gone or when the watch's Tick returns false.
    if (dialog_ == nullptr || !watch_.Tick()) return;
    const CBurnerStatus& status = context_.burner.Status();
    // Until a speed is measured, the speed label keeps its text, empty at first.
    if (status.SpeedMeasured())
        speed_->setText(QString::fromStdString(FormatKeyedText("BGD_Actual", {status.MeasuredSpeed()})));
    RefreshDisplay();
}

void CBurnProgressDlg::OnAbort() {
    if (dialog_ != nullptr) watch_.OnAbort();
}

void* CBurnProgressDlg::Owner() {
    return dialog_.data();
}

TReceiverId CBurnProgressDlg::Receiver() { return receiver_ != nullptr ? receiver_->Id() : kNoReceiver; }

bool CBurnProgressDlg::PauseTicks() {
    // The return value tells whether the timer was running before this stop.
    const bool wasRunning = timer_ != nullptr && timer_->isActive();
    if (timer_ != nullptr) timer_->stop();
    return wasRunning;
}

void CBurnProgressDlg::ResumeTicks() {
    // Ticks resume at the short interval, not at the dialogTickMs used at start.
    if (timer_ != nullptr) timer_->start(context_.burner.Timing().dialogShortTickMs);
}

bool CBurnProgressDlg::PromptForDisc() {
    RestoreMainWindow();
    CInsertDiscDlg prompt(context_.burner);
    // Only a result of 1 from the insert-disc dialog counts as a disc given.
    return prompt.DoModal(dialog_) == 1;
}

void CBurnProgressDlg::RedrawStepPicture() {
    if (dialog_ != nullptr) dialog_->update(pictureRect_);
}

void CBurnProgressDlg::ShowBusy(bool busy) { busy_.Show(busy); }

void CBurnProgressDlg::Close(int result) {
    if (dialog_ != nullptr) dialog_->done(result);
}

std::optional<TLeaveOffChoice> CBurnProgressDlg::ChooseLeaveOff(const TLeaveOffQuestion& question) {
    CWillNotFitDlg choice(context_.prefs, context_.burner, context_.tracks);
    return choice.Ask(dialog_, question);
}

void CBurnProgressDlg::SetTitle() {
    const CBurner& burner = context_.burner;
    std::string title;
    // A test wins over copies. CopyIndex counts from 0, so copy index 1 of 3 shows as 2 of 3.
    if (burner.Status().IsTest()) {
        title = KeyedText("BGD_TITLE_Test");
    } else if (burner.Status().Copies() <= 1) {
        title = KeyedText("BGD_TITLE");
    } else {
        title = FormatKeyedText("BGD_TITLE_Multi", {burner.Status().CopyIndex() + 1, burner.Status().Copies()});
    }
    dialog_->setWindowTitle(QString::fromStdString(title));
    stepLabels_[3]->setText(ProgString(burner.Status().IsTest() ? "BGD_Step3B" : "BGD_Step3"));
}

void CBurnProgressDlg::ShowMarks(int count) {
    // Marks below count are shown: 3 shows steps 0 to 2, 0 hides all, 5 shows all.
    for (int i = 0; i < static_cast<int>(marks_.size()); ++i) marks_[static_cast<std::size_t>(i)]->setVisible(i < count);
}

void CBurnProgressDlg::ShowStatus(const std::string& line) {
    status_->setText(QString::fromStdString(line));
    context_.host.SetStateText(line);
}

void CBurnProgressDlg::SetProgress(double fraction) {
    CBurner& burner = context_.burner;
    const bool writing = burner.Status().IsWriting();
    // When bar_.Set returns false, frame_ and the screen are left as they were.
    if (!bar_.Set(fraction, writing)) return;
    if (writing) {
        // The frame follows the fraction in 16 steps, capped at 15: 0.5 gives frame 8, and 1.0
        // gives 16, capped to 15.
        frame_ = std::min(static_cast<int>(fraction * kAnimationSteps), kLastProgressFrame);
    } else {
        // Outside a write, frame 0 shows a ready disc and -1 draws nothing.
        frame_ = burner.IsDiscReady() ? 0 : -1;
    }
    dialog_->update(barRect_.united(animationRect_));
}

void CBurnProgressDlg::RefreshDisplay() {
    CBurner& burner = context_.burner;
    const int state = burner.Status().State();
    const int copy = burner.Status().CopyIndex();
    // The burner fills a zeroed 256-byte buffer, so an unwritten buffer gives an empty line.
    char stateText[256] = {};
    burner.GetStateText(stateText, sizeof stateText);
    std::string line = stateText;
    // A new state or a new copy redraws the title, marks and message once. Later ticks in the same
    // state only refresh the status line.
    if (state != shownState_ || copy != shownCopy_) {
        shownState_ = state;
        shownCopy_ = copy;
        SetTitle();
        switch (state) {
            case kBurnStateWaiting:
                ShowMarks(1);
                message_->setText(ProgString("BGD_Step0Desc"));
                break;
            case kBurnStateConverting:
            case kBurnStateCueSheet:
                ShowMarks(2);
                message_->setText(ProgString("BGD_Step1Desc"));
                break;
            case kBurnStateTesting:
            case kBurnStateBurning:
                // A write state's message is left to ShowWriting, since shownPhase_ decides when
                // it changes.
                SetProgress(0.0);
                ShowMarks(3);
                break;
            // Any state outside the cases hides every mark.
            default: ShowMarks(0); break;
        }
        ShowStatus(line);
    } else if (state >= kBurnStateWaiting && state <= kBurnStateBurning) {
        // The dots run 0 to 10 and then start again at 0, an 11-tick cycle.
        dots_ = dots_ >= kMostDots ? 0 : dots_ + 1;
        if (IsWriteState(state)) {
            ShowWriting(line);
        } else if (state == kBurnStateConverting) {
            const int timeLeft = burner.GetTimeRemaining();
            line += " (" + LengthText(timeLeft) + " " + KeyedText("BSG_Remaining") + ")";
            SetProgress(burner.GetProgress());
        }
        // The dots come after any time-left or phase text.
        line.append(static_cast<std::size_t>(dots_), '.');
        ShowStatus(line);
    }
    if (context_.refreshTitle) context_.refreshTitle();
}

void CBurnProgressDlg::ShowWriting(std::string& line) {
    CBurner& burner = context_.burner;
    const int state = burner.Status().State();
    const int timeLeft = burner.GetTimeRemaining();
    const int phase = burner.Status().WritePhase();
    // Tracks count as being written only in phase 3 with a known time left (0 or more).
    const bool writingTracks = phase == 3 && timeLeft >= 0;
    // Past the tracks' time, or the Zent engine finalising: the last step,
    // whose length nobody knows.
    const bool finishing =
        !writingTracks && ((timeLeft < 0 && phase != kFinalPhase) || (context_.zentEngine && phase == kFinalPhase));
    // E.g. phase 2 with time left -1 shows as phase 4. Without the Zent engine, phase 4 with time
    // left 0 or more is neither writing nor finishing: it shows phase 4's text and changes no
    // mark.
    const int shownPhase = finishing ? kFinalPhase : phase;
    // The message changes only when the shown phase changes, not on every tick.
    if (shownPhase != shownPhase_) {
        shownPhase_ = shownPhase;
        const std::string key =
            PhaseDescriptionKey(shownPhase, state == kBurnStateBurning, burner.Status().BurnProofInUse());
        message_->setText(ProgString(key.c_str()));
    }
    if (writingTracks) {
        ShowMarks(4);
        line += " (" + LengthText(timeLeft) + " " + KeyedText("BSG_Remaining") + ")";
        const double progress = burner.GetProgress();
        SetProgress(progress);
        // The main window's logo follows the same fraction as the bar.
        context_.host.SetLogoLevel(progress);
    } else if (finishing) {
        // The last step shows all five marks and a full bar, with the phase name in place of a
        // time.
        ShowMarks(5);
        SetProgress(1.0);
        line += " (" + KeyedText(BurnPhaseKey(kFinalPhase)) + ")";
    }
}
