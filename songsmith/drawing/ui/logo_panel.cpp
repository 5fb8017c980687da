/*
 * Draws the program logo and a picture below it in a child window, paints a meter into the logo's
 * pixels, and opens the home page when either one is clicked. A small window class passes paint
 * and mouse events to CLogoPanel. CLogoPanel keeps an untouched logo and a working copy, and
 * DrawMeter paints one frame of a strip into that copy. SetMode and SetLevel store their value
 * atomically and then apply it on guiTarget_'s thread, queuing the work when called from any other
 * thread. Mode 4 runs a timer that cycles the busy frames. Create must come first, since it loads
 * the pictures and places the rectangles.
 */
#include "songsmith/drawing/ui/logo_panel.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "songsmith/base/ui/app_resources.h"
#include "songsmith/base/home_page.h"
#include "songsmith/drawing/ui/program_pictures.h"
#include "utilities/launch_browser.h"
#include "utilities/ui/dialog_units.h"

namespace {

// Strip frames 0 to 15 show levels, and frames 16 to 18 are the busy animation.
constexpr int kLastLevelFrame = 15;
constexpr int kFirstBusyFrame = 16;
constexpr int kLastBusyFrame = 18;
// The cursor state over either picture, and elsewhere.
constexpr int kOverPicture = 0;
constexpr int kElsewhere = 2;

// The meter frame of a level: value × 16, at most the last level; a
// negative value (or one that is not a number) the empty meter.
int LevelFrame(double value) {
    // Written as a negated comparison so that NaN also gives frame 0.
    if (!(value > 0.0)) return 0;
    if (value >= 1.0) return kLastLevelFrame;
    // Trace: 0.5 gives frame 8, and 0.99 gives 15.84, which is truncated to 15.
    return std::min(kLastLevelFrame, static_cast<int>(value * 16.0));
}

bool LoadPicture(CDibSection& dib, int resource) {
    if (!dib.LoadBitmapImage(resource)) return false;
    // The mask is built after each load so the picture can be drawn transparent.
    dib.CreateTransparencyMask();
    return true;
}

// The panel's window: hands its events to the panel.
class CLogoPanelWindow : public QWidget {
public:
    CLogoPanelWindow(QWidget* parent, CLogoPanel& owner) : QWidget(parent), owner_(owner) {
        setObjectName(QString::number(CLogoPanel::kDialogId));
        setAutoFillBackground(true);
        // Tracking delivers move events with no button pressed, so the cursor changes as the mouse
        // passes over.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        owner_.OnPaint(painter, event->region());
    }
    void mouseMoveEvent(QMouseEvent* event) override { owner_.OnMouseMove(event->position().toPoint()); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        // A press comes where the mouse last moved; one without a move
        // before it (a touch) still finds the picture under it.
        owner_.OnMouseMove(event->position().toPoint());
        owner_.OnLButtonDown(event->position().toPoint());
    }

private:
    CLogoPanel& owner_;
};

}  // namespace

CLogoPanel::CLogoPanel()
    : animation_(std::make_unique<QTimer>()), guiTarget_(std::make_unique<QObject>()) {
    animation_->setInterval(kAnimationIntervalMs);
    QObject::connect(animation_.get(), &QTimer::timeout, guiTarget_.get(),
                     [this] { OnTimer(kAnimationTimer); });
}

CLogoPanel::~CLogoPanel() {
    animation_->stop();
    delete window_.data();
}

bool CLogoPanel::Create(QWidget* parent, int x, int y, int width, int height) {
    // Only the first call creates the window and loads the pictures. Later calls just show it
    // again.
    if (window_ == nullptr) {
        window_ = new CLogoPanelWindow(parent, *this);
        window_->setGeometry(x, y, width, height);
        OnInitDialog();
    }
    window_->show();
    return window_ != nullptr;
}

void CLogoPanel::Move(int x, int y, int width, int height) {
    if (window_ != nullptr) window_->setGeometry(x, y, width, height);
}

void CLogoPanel::OnInitDialog() {
    LoadPicture(cleanLogo_, kPictureLogo);
    // Two copies of one logo: cleanLogo_ stays untouched, and shownLogo_ gets the meter drawn into
    // it.
    LoadPicture(shownLogo_, kPictureLogo);
    LoadPicture(meterStrip_, kPictureBurnAnimation);
    LoadPicture(picture_, kPictureLogoText);
    // Dialog units are turned into pixels, so the layout follows the dialog font.
    logoRect_ = MapDialogRect(18, 8, 105, 35);
    pictureRect_ = MapDialogRect(7, 31, 119, 54);
    // meterRect_ is in window coordinates. DrawMeter uses the same offsets inside the logo image.
    meterRect_ = QRect(logoRect_.left() + kLogoMeterLeft, logoRect_.top() + kLogoMeterTop,
                       kBurnAnimationFrameWidth, kBurnAnimationFrameWidth);
    mode_.store(0);
    ApplyMode(0);
}

bool CLogoPanel::OnGuiThread() const { return QThread::currentThread() == guiTarget_->thread(); }

void CLogoPanel::SetMode(int mode) {
    mode_.store(mode);
    // Zeroed at once, so a reader of level_ sees 0 before the queued ApplyMode runs.
    if (mode == 2) level_.store(0.0);
    if (OnGuiThread()) {
        ApplyMode(mode);
    } else {
        // Off the GUI thread the change is queued to guiTarget_, whose thread owns the window and
        // the timer.
        QMetaObject::invokeMethod(guiTarget_.get(), [this, mode] { ApplyMode(mode); },
                                  Qt::QueuedConnection);
    }
}

void CLogoPanel::SetLevel(double value) {
    level_.store(value);
    if (OnGuiThread()) {
        ApplyLevel(value);
    } else {
        QMetaObject::invokeMethod(guiTarget_.get(), [this, value] { ApplyLevel(value); },
                                  Qt::QueuedConnection);
    }
}

void CLogoPanel::ApplyMode(int mode) {
    switch (mode) {
        case 2:
            // Mode 2 shows level 0 and stops the busy animation. The DrawMeter below then paints
            // over the current picture without restoring the clean logo.
            ApplyLevel(0.0);
            animation_->stop();
            break;
        case 4:
            animation_->start();
            // The first tick shows the first busy frame.
            frame_ = kLastLevelFrame;
            break;
        // frame_ is left as it is, so the meter stays on its current frame.
        case 3:
            animation_->stop();
            break;
        case 0:
        case 1:
            frame_ = 0;
            animation_->stop();
            break;
        default:
            break;
    }
    drawnMode_ = mode;
    // Every mode but 2 first copies back the clean logo. Mode 0 then draws no meter, so the logo
    // is left bare.
    DrawMeter(mode != 2);
    RepaintMeter();
}

void CLogoPanel::ApplyLevel(double value) {
    const int frame = LevelFrame(value);
    // An unchanged frame skips the redraw, so repeated level reports within one sixteenth cost
    // nothing.
    if (frame == frame_) return;
    frame_ = frame;
    DrawMeter(false);
    RepaintMeter();
}

void CLogoPanel::OnTimer(int id) {
    if (id != kAnimationTimer) return;
    // Trace: 16, 17, 18, then back to 16.
    if (++frame_ > kLastBusyFrame) frame_ = kFirstBusyFrame;
    DrawMeter(false);
    RepaintMeter();
}

void CLogoPanel::DrawMeter(bool copyClean) {
    std::uint8_t* bits = shownLogo_.GetBits();
    if (bits == nullptr) return;
    const QImage& shown = shownLogo_.GetBitmap();
    // This QImage wraps shownLogo_'s own pixel memory, so painting into it changes the logo in
    // place.
    QImage target(bits, shown.width(), shown.height(), shown.bytesPerLine(), shown.format());
    {
        QPainter painter(&target);
        if (copyClean) {
            // Source mode replaces the pixels, transparency included, instead of blending over the
            // old meter.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            cleanLogo_.Draw(painter, cleanLogo_.GetClipBox(), QPoint(0, 0));
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        if (drawnMode_ != 0) {
            // The frame is taken from the strip at x = frame width × frame_. For example, frame 16
            // starts 16 frame widths in.
            meterStrip_.DrawTransparent(
                painter,
                QRect(kLogoMeterLeft, kLogoMeterTop, kBurnAnimationFrameWidth, kBurnAnimationFrameWidth),
                QPoint(kBurnAnimationFrameWidth * frame_, 0));
        }
    }
    // The logo's pixels changed: its transparent copy is made again.
    shownLogo_.CreateTransparencyMask();
}

void CLogoPanel::RepaintMeter() {
    if (window_ != nullptr) window_->update(meterRect_);
}

bool CLogoPanel::AnimationRunning() const { return animation_->isActive(); }

void CLogoPanel::OnPaint(QPainter& painter, const QRegion& region) {
    bool pictureDrawn = false;
    bool logoDrawn = false;
    for (const QRect& rect : region) {
        // A region may hold several rectangles, but each picture is drawn at most once per paint.
        if (!pictureDrawn && rect.intersects(pictureRect_)) {
            picture_.DrawTransparent(painter, QRect(pictureRect_.topLeft(), picture_.GetClipBox().size()),
                                     QPoint(0, 0));
            pictureDrawn = true;
        }
        if (!logoDrawn && rect.intersects(logoRect_)) {
            shownLogo_.DrawTransparent(painter, QRect(logoRect_.topLeft(), shownLogo_.GetClipBox().size()),
                                       QPoint(0, 0));
            logoDrawn = true;
        }
    }
}

void CLogoPanel::OnMouseMove(QPoint point) {
    // Kept for OnLButtonDown, which acts only when the last known position was over a picture.
    cursorState_ = logoRect_.contains(point) || pictureRect_.contains(point) ? kOverPicture : kElsewhere;
    if (window_ == nullptr) return;
    if (cursorState_ == kOverPicture) {
        const CAppResources* resources = AppResources();
        // Uses the program's hand cursor when resources are loaded, and Qt's pointing hand
        // otherwise.
        window_->setCursor(resources != nullptr ? resources->Cursor(kCursorHand)
                                                : QCursor(Qt::PointingHandCursor));
    } else {
        window_->unsetCursor();
    }
}

void CLogoPanel::OnLButtonDown(QPoint) {
    if (cursorState_ != kOverPicture) return;
    LaunchBrowser(HomePageAddress("index.htm", "src=logo").c_str(), window_.data(), 1);
}
