// The player panel's window: its controls and their places, the display
// drawn through an offscreen picture, and the timers.
#include "songsmith/player/ui/player_panel.h"

#include <QFontMetrics>
#include <QFrame>
#include <QPaintEvent>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "platform/wait_clock.h"
#include "songsmith/base/ui/app_message_router.h"
#include "songsmith/drawing/ui/bitmaps.h"
#include "songsmith/base/app_windows.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/player/player_display.h"
#include "songsmith/player/song_player.h"
#include "songsmith/drawing/ui/program_pictures.h"
#include "utilities/ui/dialog_units.h"

namespace {

// The three timers' periods in ms; the constructor picks one per timer id (title scroll 350, time
// text 250, display repaint 150).
constexpr int kScrollIntervalMs = 350;
constexpr int kTimeIntervalMs = 250;
constexpr int kRepaintIntervalMs = 150;

// The title font: bold, 12 points at the screen's vertical resolution.
constexpr int kTitlePoints = 12;
// The colour of the title, time and notice text drawn on the black display.
const QColor kDisplayText(255, 200, 0);
// The upper line starts this far inside the display; the lower line ends
// this far above its bottom.
constexpr int kTextInset = 3;
// Extra height of the title line's box over the font's height, in pixels.
constexpr int kTitleLineExtra = 5;
constexpr int kTimeLineBottomGap = 8;

// The buttons' row starts at this place of the template; play/stop lies
// this far right of previous, the slider further right and a little higher.
constexpr int kButtonRowLeftDu = 9;
constexpr int kButtonRowTopDu = 33;
// These steps and sizes are in pixels, added after the row's origin is mapped from dialog units:
// the slider starts at row.x() + 35 + 26 = row.x() + 61.
constexpr int kPlayStopStep = 35;
constexpr int kSliderStep = 26;
constexpr int kSliderRaise = 2;
constexpr int kSliderHeight = 28;
constexpr QSize kSkipSize(34, 24);
constexpr QSize kPlayStopSize(24, 24);
constexpr QSize kMoreSize(36, 24);
// Room at the panel's edges and between the slider and next, next and more.
constexpr int kEdge = 8;
constexpr int kGap = 3;
// The display runs from 5 px below the panel's top to 3 px above the button row.
constexpr int kDisplayTop = 5;
constexpr int kDisplayBottomGap = 3;

// A page click moves the slider by a tenth of its 0 to 100 range.
constexpr int kSliderPageStep = 10;

// The display: shows the panel's offscreen picture.
class CPlayerDisplay : public QFrame {
public:
    // Holds a reference to the panel's picture, not a copy, so each paint shows whatever
    // RedrawDisplay last drew into it.
    CPlayerDisplay(QWidget* parent, const CDibSection& picture)
        : QFrame(parent), picture_(picture) {
        setObjectName(QString::number(CPlayerPanel::kDisplay));
        setFrameShape(QFrame::Box);
    }

protected:
    // Copies only the part of the exposed area that the picture covers; before the picture has a
    // bitmap the frame stays empty.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        if (!picture_.GetBitmap().isNull())
            picture_.Draw(
                painter,
                event->rect().intersected(QRect(QPoint(0, 0), picture_.GetBitmap().size())),
                event->rect().topLeft());
    }

private:
    const CDibSection& picture_;
};

// The object name is the id as text; OnInitDialog and Reposition find controls by that name. No
// focus, so clicks do not take keyboard focus.
QToolButton* MakeButton(QWidget* parent, int id, const QPixmap& picture, QSize size) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::number(id));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(picture));
    button->setIconSize(size);
    button->resize(size);
    return button;
}

QFrame* MakeFrame(QWidget* parent, int id) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::number(id));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

// The panel's window; a resize lays the controls out again.
class CPlayerPanelWindow : public QWidget {
public:
    // Hands each new width to the callback; Create passes Reposition, so every resize lays the
    // controls out again.
    CPlayerPanelWindow(QWidget* parent, std::function<void(int)> resized)
        : QWidget(parent), resized_(std::move(resized)) {
        setObjectName(QString::number(CPlayerPanel::kDialogId));
    }

protected:
    void resizeEvent(QResizeEvent* /*event*/) override { resized_(width()); }

private:
    std::function<void(int)> resized_;
};

}  // namespace

// The timers are made here but not started; each timeout calls OnTimer with that timer's id.
CPlayerPanel::CPlayerPanel()
    : scrollTimer_(std::make_unique<QTimer>()),
      timeTimer_(std::make_unique<QTimer>()),
      repaintTimer_(std::make_unique<QTimer>()) {
    for (const int id : {kScrollTimer, kTimeTimer, kRepaintTimer}) {
        QTimer* timer = Timer(id);
        timer->setInterval(id == kScrollTimer ? kScrollIntervalMs
                           : id == kTimeTimer ? kTimeIntervalMs
                                              : kRepaintIntervalMs);
        QObject::connect(timer, &QTimer::timeout, [this, id] { OnTimer(id); });
    }
}

// Stops the timers first so no timeout reaches a panel being destroyed, and unregisters the
// receiver only if OnInitDialog made one. Deleting the window deletes every control made as its
// child.
CPlayerPanel::~CPlayerPanel() {
    for (const int id : {kScrollTimer, kTimeTimer, kRepaintTimer}) StopTimer(id);
    if (receiver_ != nullptr) SetAppWindowReceiver(EAppWindow::kPlayerPanel, kNoReceiver);
    receiver_.reset();
    delete window_.data();
}

// Builds the window and its controls only on the first call; later calls only move and resize it,
// never narrower than kMinWidth, and the resize lays the controls out again.
bool CPlayerPanel::Create(QWidget* parent, int x, int y, int width, int height) {
    if (window_ == nullptr) {
        window_ = new CPlayerPanelWindow(parent, [this](int w) { Reposition(w); });
        OnInitDialog();
        window_->show();
    }
    window_->setGeometry(x, y, std::max(width, kMinWidth), height);
    return true;
}

TReceiverId CPlayerPanel::ReceiverId() const {
    return receiver_ != nullptr ? receiver_->Id() : kNoReceiver;
}

void CPlayerPanel::SetPartners(TPlayerPanelPartners partners) {
    partners_ = std::move(partners);
    ShowPlayerState();
}

// The notice shows only when a player is set but found no usable format; with no player at all it
// is empty. The slider works only with a format and a current sound.
void CPlayerPanel::ShowPlayerState() {
    const bool card = partners_.player != nullptr && partners_.player->FormatFound() != 0;
    notice_ = partners_.player != nullptr && !card ? KeyedText("PEM_NoValidSoundcardTitle") : std::string();
    if (slider_ != nullptr) slider_->setEnabled(card && soundId_ != CSongPlayer::kNoSoundId);
    RedrawDisplay();
}

void CPlayerPanel::SetPageLists(TPageNextSong findTab, TPageNextSong libraryTab) {
    findTab_ = std::move(findTab);
    libraryTab_ = std::move(libraryTab);
}

// The display control takes the picture by reference, and the click handlers find buttons by name,
// so all buttons exist before the connect loop.
void CPlayerPanel::OnInitDialog() {
    // The pictures are made once; the screen's depth changes nothing here.
    stopPicture_ = LoadPaletteBitmap(kPictureStop);
    playPicture_ = LoadPaletteBitmap(kPicturePlay);
    morePictureShown_ = LoadPaletteBitmap(kPictureMore);

    MakeFrame(window_, kDisplayFrame);
    MakeFrame(window_, kButtonFrame);
    displayControl_ = new CPlayerDisplay(window_, display_);
    MakeButton(window_, kPrevious, LoadPaletteBitmap(kPicturePrevious), kSkipSize);
    playStop_ = MakeButton(window_, kPlayStop, playPicture_, kPlayStopSize);
    playStopPicture_ = kPicturePlay;
    MakeButton(window_, kNext, LoadPaletteBitmap(kPictureNext), kSkipSize);
    more_ = MakeButton(window_, kMore, LoadPaletteBitmap(kPictureMoreIdle), kMoreSize);
    more_->setToolTip(QStringLiteral("more"));
    morePicture_ = kPictureMoreIdle;
    for (const int id : {kPrevious, kPlayStop, kNext, kMore}) {
        auto* button = window_->findChild<QAbstractButton*>(QString::number(id));
        QObject::connect(button, &QAbstractButton::clicked, [this, id] { OnCommand(id); });
    }

    slider_ = new QSlider(Qt::Horizontal, window_);
    slider_->setObjectName(QString::number(kSlider));
    slider_->setRange(0, 100);
    slider_->setPageStep(kSliderPageStep);
    slider_->setFocusPolicy(Qt::NoFocus);
    // A drag with the thumb held reports thumb tracking; any other action (page, arrow, wheel)
    // reports a move. sliderPosition already holds the new place when this signal fires, value
    // does not yet.
    QObject::connect(slider_, &QSlider::actionTriggered, [this](int action) {
        if (action == QAbstractSlider::SliderNoAction) return;
        const bool tracking = action == QAbstractSlider::SliderMove && slider_->isSliderDown();
        OnHScroll(tracking ? kScrollThumbTrack : kScrollMove, slider_->sliderPosition());
    });
    // A release reports a move to the final value and then the end of tracking.
    QObject::connect(slider_, &QSlider::sliderReleased, [this] {
        OnHScroll(kScrollMove, slider_->value());
        OnHScroll(kScrollEndTrack, slider_->value());
    });

    font_ = QFont(QStringLiteral("Arial"));
    font_.setWeight(QFont::Bold);
    // Points to pixels, rounded: at 96 dpi (12 × 96 + 36) / 72 = 16 px, at 120 dpi 20 px; never
    // below 1.
    font_.setPixelSize(std::max(1, (kTitlePoints * window_->logicalDpiY() + 36) / 72));
    fontHeight_ = QFontMetrics(font_).height();

    // App messages for the player panel reach WindowProc through this receiver; it is registered
    // after the controls exist.
    receiver_ = std::make_unique<CAppMessageReceiver>(
        [this](TAppMessage& message) { return WindowProc(message); });
    SetAppWindowReceiver(EAppWindow::kPlayerPanel, receiver_->Id());
    Reposition(window_->width());
}

// Does nothing before OnInitDialog has made the display. Previous and play/stop keep to the left,
// next and more to the right edge, and the slider fills the gap, never with a negative width.
void CPlayerPanel::Reposition(int width) {
    if (window_ == nullptr || displayControl_ == nullptr) return;
    const QPoint row =
        MapDialogRect(kButtonRowLeftDu, kButtonRowTopDu, kButtonRowLeftDu, kButtonRowTopDu)
            .topLeft();
    auto place = [this](int id, QRect rect) {
        if (QWidget* control = window_->findChild<QWidget*>(QString::number(id)))
            control->setGeometry(rect);
    };
    place(kPrevious, QRect(row, kSkipSize));
    place(kPlayStop, QRect(QPoint(row.x() + kPlayStopStep, row.y()), kPlayStopSize));
    // For a width of 400: more at 400 − 8 − 36 = 356, next at 356 − 3 − 34 = 319, and the slider
    // ends 3 px before next.
    const int moreLeft = width - kEdge - kMoreSize.width();
    const int nextLeft = moreLeft - kGap - kSkipSize.width();
    const int sliderLeft = row.x() + kPlayStopStep + kSliderStep;
    place(kNext, QRect(QPoint(nextLeft, row.y()), kSkipSize));
    place(kMore, QRect(QPoint(moreLeft, row.y()), kMoreSize));
    place(kSlider, QRect(sliderLeft, row.y() - kSliderRaise,
                         std::max(nextLeft - kGap - sliderLeft, 0), kSliderHeight));
    const QRect display(kEdge, kDisplayTop, width - 2 * kEdge,
                        row.y() - kDisplayBottomGap - kDisplayTop);
    place(kDisplay, display);
    // The frames sit 2 px outside what they surround; the button frame's right edge lands 2 px
    // past width − kEdge.
    place(kDisplayFrame, display.adjusted(-2, -2, 2, 2));
    place(kButtonFrame, QRect(row.x() - 2, row.y() - kSliderRaise - 1, width - kEdge - row.x() + 4,
                              kSliderHeight + 2));
    RedrawDisplay();
}

// Unknown ids give null, which StartTimer, StopTimer and TimerRunning all tolerate.
QTimer* CPlayerPanel::Timer(int id) const {
    switch (id) {
        case kScrollTimer:
            return scrollTimer_.get();
        case kTimeTimer:
            return timeTimer_.get();
        case kRepaintTimer:
            return repaintTimer_.get();
        default:
            return nullptr;
    }
}

// A running timer is left alone, so a repeated start does not push its next timeout back.
void CPlayerPanel::StartTimer(int id) {
    if (QTimer* timer = Timer(id); timer != nullptr && !timer->isActive()) timer->start();
}

void CPlayerPanel::StopTimer(int id) {
    if (QTimer* timer = Timer(id)) timer->stop();
}

bool CPlayerPanel::TimerRunning(int id) const {
    const QTimer* timer = Timer(id);
    return timer != nullptr && timer->isActive();
}

// Reads the wait clock rather than the system clock, so whoever sets that clock sets the panel's
// time.
std::int64_t CPlayerPanel::Now() const {
    return WaitClockMilliseconds();
}

void CPlayerPanel::OnTimer(int id) {
    switch (id) {
        case kTimeTimer:
            UpdateTime();
            break;
        case kRepaintTimer:
            RepaintDisplay();
            break;
        case kScrollTimer:
            // Steps the scrolled title by the title's character count and draws it again.
            scrollOffset_ = NextScrollOffset(scrollOffset_, CharacterCount(title_));
            RedrawDisplay();
            break;
        default:
            break;
    }
}

void CPlayerPanel::SetTimeText(std::int64_t fromStartMs) {
    // The span is widened to 64 bits before the subtraction so large millisecond values cannot
    // overflow.
    timeText_ = PlayTimeText(fromStartMs, static_cast<std::int64_t>(endMs_) - startMs_);
}

void CPlayerPanel::UpdateTime() {
    // Time since playing started plus the position it started from, less the song's start: started
    // at 5000 with a start of 2000, 1500 ms later shows 4500.
    const std::int64_t elapsed = Now() - startTick_ + positionMs_ - startMs_;
    SetTimeText(elapsed);
    // While the user drags, the slider is not moved under their hand.
    if (!dragging_ && slider_ != nullptr)
        slider_->setValue(SliderPosition(elapsed, startMs_, endMs_));
}

void CPlayerPanel::RedrawDisplay() {
    if (displayControl_ == nullptr) return;
    const QSize size = displayControl_->size();
    // A display under 2 px either way, or a picture without bits, is not drawn; a new size
    // recreates the picture.
    if (size.width() < 2 || size.height() < 2) return;
    if (display_.GetWidth() != size.width() || display_.GetHeight() != size.height())
        display_.Create(size.width(), size.height(), false, displayControl_);
    std::uint8_t* bits = display_.GetBits();
    if (bits == nullptr) return;
    const QImage& shown = display_.GetBitmap();
    // Wraps the picture's own bits, so painting here draws straight into what the display control
    // shows.
    QImage target(bits, shown.width(), shown.height(), shown.bytesPerLine(), shown.format());
    QPainter painter(&target);
    const QRect area(0, 0, size.width() - 1, size.height() - 1);
    painter.fillRect(area, Qt::black);
    if (!title_.empty()) {
        painter.setFont(font_);
        painter.setPen(kDisplayText);
        const QFontMetrics metrics(font_);
        const QRect upper(kTextInset, kTextInset, area.width() - 2 * kTextInset,
                          fontHeight_ + kTitleLineExtra);
        const QString title = QString::fromStdString(title_);
        // The title scrolls only when it is wider than its line; the time text is cut at the right
        // instead.
        const bool scrolls = metrics.horizontalAdvance(title) > upper.width();
        painter.drawText(
            upper, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
            scrolls ? QString::fromStdString(ScrolledTitle(title_, scrollOffset_)) : title);
        const QRect lower(kTextInset, 0, area.width() - 2 * kTextInset,
                          area.height() - kTimeLineBottomGap);
        painter.drawText(
            lower, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
            metrics.elidedText(QString::fromStdString(timeText_), Qt::ElideRight, lower.width()));
    } else if (!notice_.empty()) {
        painter.setFont(font_);
        painter.setPen(kDisplayText);
        const QFontMetrics metrics(font_);
        const QRect inside = area.adjusted(kTextInset, kTextInset, -kTextInset, -kTextInset);
        painter.drawText(inside, Qt::AlignCenter | Qt::TextSingleLine,
                         metrics.elidedText(QString::fromStdString(notice_), Qt::ElideRight, inside.width()));
    }
    // The painter ends before the control is asked to show the picture.
    painter.end();
    displayControl_->update();
}

void CPlayerPanel::RepaintDisplay() {
    // Paints at once, unlike the update that RedrawDisplay asks for.
    if (displayControl_ != nullptr) displayControl_->repaint();
}

void CPlayerPanel::ShowPlayStop(int picture) {
    playStopPicture_ = picture;
    // Only kPictureStop shows the stop picture; any other id shows play.
    if (playStop_ != nullptr)
        playStop_->setIcon(QIcon(picture == kPictureStop ? stopPicture_ : playPicture_));
}
