/*
 * Builds and runs the About box. CAboutDlg holds the dialog state and two timers, while the
 * private CAboutFrame dialog forwards painting, left mouse releases and closing back to it, and
 * CCreditsLine reads its blink flag whenever it paints. DoModal creates the frame, and
 * OnInitDialog lays out the hidden picture frame, the text rows, the credits line and the OK
 * button before starting the start timer. When that timer fires it hands over to the blink timer,
 * which flips the flag and repaints the credits. Every way of closing ends with done(0), after
 * which OnDestroy stops the timers, restores the link and releases the picture.
 */
#include "songsmith/dialogs/ui/about_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "songsmith/base/command_ids.h"
#include "songsmith/base/home_page.h"
#include "songsmith/base/ui/main_frame.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/drawing/ui/program_pictures.h"
#include "utilities/ui/center_window.h"
#include "utilities/ui/link_control.h"

namespace {

constexpr int kDialogWidth = 351;
constexpr int kMargin = 10;
constexpr int kTextWidth = kDialogWidth - 2 * kMargin;
constexpr int kPictureWidth = 331;
constexpr int kPictureHeight = 141;
constexpr int kRowGap = 4;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kCreditsHeight = 20;

// The texts by control, top to bottom. A text with a partner is a caption
// on the left of the row, its partner's text beside it.
struct TAboutRow {
    int id;
    const char* key;
    int partnerId;
    const char* partnerKey;
};
// Rows without a partner span the full text width; a row with one puts its caption in a column as
// wide as the widest caption and the partner beside it. The website row's partner has no key, so
// an empty label named after kLink is made for the link control to take over.
const TAboutRow kRows[] = {
    {1133, "AD_Copyrights", 0, nullptr},
    {1134, "AD_CopyrightCompanies", 0, nullptr},
    {1131, "AD_Author", 0, nullptr},
    {1106, "AD_Thanks", 1107, "AD_ThanksWho"},
    {1104, "AD_Address", 0, nullptr},
    // The link takes the partner's place.
    {1102, "AD_Website", CAboutDlg::kLink, nullptr},
};

QLabel* AddText(QDialog& dialog, int id, const char* key) {
    // A null key gives an empty label; the object name is the control's number, so findChild can
    // find it later by that number.
    auto* label = new QLabel(key != nullptr ? ProgString(key) : QString(), &dialog);
    label->setObjectName(QString::number(id));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Places label at top across width, as tall as its text; returns the height.
int PlaceText(QLabel* label, int left, int top, int width) {
    // The larger of the wrapped text's height at this width and one font line, so a row is never
    // less than one line tall.
    const int height = std::max(label->heightForWidth(width), label->fontMetrics().height());
    label->setGeometry(left, top, width, height);
    return height;
}

// The credits line paints itself: its text at the top left on the button
// face, red while the dialog's blink flag is set, else black.
class CCreditsLine : public QWidget {
public:
    CCreditsLine(QWidget* parent, const CAboutDlg& owner, QString text)
        : QWidget(parent), owner_(owner), text_(std::move(text)) {
        // The credits use a fixed 14 pixel normal-weight font, whatever the dialog's font is.
        QFont credits = font();
        credits.setPixelSize(CAboutDlg::kCreditsFontPixels);
        credits.setWeight(QFont::Normal);
        setFont(credits);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        // The colour is read from the owner on each paint, so OnTimer only flips the flag and asks
        // for a repaint.
        painter.setPen(owner_.Blinking() ? QColor(255, 0, 0) : QColor(0, 0, 0));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text_);
    }

private:
    const CAboutDlg& owner_;
    QString text_;
};

// The dialog forwards its events to the owning CAboutDlg; reject goes through OnCommand(2), so
// Escape and the close box end the box the same way the OK button does.
class CAboutFrame : public QDialog {
public:
    CAboutFrame(QWidget* parent, CAboutDlg& owner) : QDialog(parent), owner_(owner) {}
    // The close box and Escape.
    void reject() override { owner_.OnCommand(2); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        owner_.OnPaint(painter, event->rect());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Only left-button releases reach OnLButtonUp, at the point in the frame's own
        // coordinates.
        if (event->button() == Qt::LeftButton) owner_.OnLButtonUp(event->position().toPoint());
    }

private:
    CAboutDlg& owner_;
};

}  // namespace

CAboutDlg::CAboutDlg()
    : startTimer_(std::make_unique<QTimer>()), blinkTimer_(std::make_unique<QTimer>()) {
    startTimer_->setInterval(kStartDelayMs);
    blinkTimer_->setInterval(kBlinkIntervalMs);
    // The two timeouts both go to OnTimer, each with its own identifier, so OnTimer tells them
    // apart the way it would numbered timer events.
    QObject::connect(startTimer_.get(), &QTimer::timeout, [this] { OnTimer(kStartTimer); });
    QObject::connect(blinkTimer_.get(), &QTimer::timeout, [this] { OnTimer(kBlinkTimer); });
}

// dialog_ is a guard pointer that becomes null once DoModal has deleted the frame, so the delete
// only acts on a dialog that is still alive.
CAboutDlg::~CAboutDlg() {
    startTimer_->stop();
    blinkTimer_->stop();
    delete dialog_.data();
}

// OnInitDialog runs before exec, so the controls and the start timer exist while the box is shown.
// OnDestroy runs after exec returns and before the frame is deleted, while link_, a child of the
// frame, still exists.
bool CAboutDlg::DoModal(QWidget* parent) {
    auto* frame = new CAboutFrame(parent, *this);
    dialog_ = frame;
    OnInitDialog(*frame);
    result_ = frame->exec();
    OnDestroy();
    delete frame;
    return true;
}

void CAboutDlg::OnInitDialog(QDialog& dialog) {
    CreateControls(dialog);
    dialog.setWindowTitle(ProgString("AD_Name"));
    link_ = new CLinkControl(&dialog);
    // The link control takes over the empty label named after kLink that CreateControls made; its
    // target is the home page address built from index.htm and src=about.
    link_->SubClass(dialog.findChild<QWidget*>(QString::number(kLink)), kWebSiteName,
                    HomePageAddress("index.htm", "src=about").c_str());
    // The transparency mask is made only when the bitmap loads.
    if (picture_.LoadBitmapImage(kPictureAbout)) picture_.CreateTransparencyMask();
    // If the frame is not found, pictureRect_ stays empty and OnPaint draws nothing.
    if (QWidget* frame = dialog.findChild<QWidget*>(QString::number(kPictureFrame))) {
        pictureRect_ = frame->geometry();
    }
    // The credits start black; blinking begins once the start timer's 15000 ms have passed.
    blink_ = false;
    startTimer_->start();
    CenterWindow(&dialog, dialog.parentWidget());
}

void CAboutDlg::CreateControls(QDialog& dialog) {
    dialog.setObjectName(QString::number(kDialogId));

    // The picture's place; the dialog paints the picture there itself.
    auto* frame = new QFrame(&dialog);
    frame->setObjectName(QString::number(kPictureFrame));
    frame->setGeometry(kMargin, kMargin, kPictureWidth, kPictureHeight);
    // Hidden: the frame only lends its geometry to pictureRect_.
    frame->hide();

    // The captions' column is as wide as the widest caption.
    int captionWidth = 0;
    // The first pass creates only the captions of paired rows, to measure them; the second pass
    // finds those by number instead of creating them again.
    for (const TAboutRow& row : kRows) {
        if (row.partnerId != 0) captionWidth = std::max(captionWidth, AddText(dialog, row.id, row.key)->sizeHint().width());
    }
    captionWidth += 6;
    // Texts start below the picture: 10 + 141 + 2 * 4 = 159.
    int top = kMargin + kPictureHeight + 2 * kRowGap;
    for (const TAboutRow& row : kRows) {
        auto* label = row.partnerId != 0 ? dialog.findChild<QLabel*>(QString::number(row.id))
                                         : AddText(dialog, row.id, row.key);
        if (row.partnerId == 0) {
            // Example: a text 16 pixels tall moves top down by 16 + 4 = 20.
            top += PlaceText(label, kMargin, top, kTextWidth) + kRowGap;
            continue;
        }
        const int height = PlaceText(label, kMargin, top, captionWidth);
        const int partnerHeight =
            PlaceText(AddText(dialog, row.partnerId, row.partnerKey), kMargin + captionWidth, top,
                      kTextWidth - captionWidth);
        // A paired row is as tall as its taller half; a 15 pixel caption beside a 30 pixel partner
        // moves top by 34.
        top += std::max(height, partnerHeight) + kRowGap;
    }
    // The link needs a pixel below its text for the underline.
    if (QWidget* address = dialog.findChild<QWidget*>(QString::number(kLink))) {
        address->resize(address->width(), address->height() + 2);
    }

    top += kRowGap;
    auto* credits = new CCreditsLine(&dialog, *this, ProgString("AD_Credits"));
    credits->setObjectName(QString::number(kCredits));
    credits->setGeometry(kMargin, top, kTextWidth, kCreditsHeight);
    top += kCreditsHeight + 2 * kRowGap;

    auto* ok = new QPushButton(ProgString("OK"), &dialog);
    ok->setObjectName(QString::number(1));
    ok->setGeometry(kDialogWidth - kMargin - kButtonWidth, top, kButtonWidth, kButtonHeight);
    ok->setDefault(true);
    // OK ends through OnCommand(1), the same path as reject's OnCommand(2).
    QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { OnCommand(1); });

    // The width is fixed at 351, and the height is where the laid-out rows end: the bottom of the
    // OK button plus the margin.
    dialog.setFixedSize(kDialogWidth, top + kButtonHeight + kMargin);
}

void CAboutDlg::OnTimer(int id) {
    if (id == kStartTimer) {
        // The start timer stops itself on its first timeout and starts the 500 ms blink timer, so
        // after 15 seconds the credits change colour every half second.
        startTimer_->stop();
        blinkTimer_->start();
    } else if (id == kBlinkTimer) {
        blink_ = !blink_;
        // The flag flips even with no dialog open; only the repaint needs one.
        if (dialog_ != nullptr) {
            if (QWidget* credits = dialog_->findChild<QWidget*>(QString::number(kCredits))) credits->update();
        }
    }
}

void CAboutDlg::OnCommand(int id) {
    // OK, Cancel and the close box all end the box the same way.
    if ((id == 1 || id == 2) && dialog_ != nullptr) dialog_->done(0);
}

void CAboutDlg::OnPaint(QPainter& painter, const QRect& update) {
    // Nothing is drawn for an empty update or when the picture frame was not found. The picture is
    // drawn at the frame's top left at the size picture_.GetClipBox() gives, not scaled to the
    // frame.
    if (update.isEmpty() || pictureRect_.isEmpty()) return;
    picture_.DrawTransparent(painter, QRect(pictureRect_.topLeft(), picture_.GetClipBox().size()),
                             QPoint(0, 0));
}

void CAboutDlg::OnLButtonUp(QPoint point) {
    // The link opens only when the release lands over it, as the link control judges.
    if (link_ != nullptr && link_->MouseOver(dialog_, point) != 0) link_->OpenLink();
}

void CAboutDlg::OnDestroy() {
    startTimer_->stop();
    blinkTimer_->stop();
    // Gives back the label the link control took over; this needs the dialog and link_ to still
    // exist, which DoModal ensures by calling this before it deletes the frame.
    if (link_ != nullptr) link_->Restore();
    picture_.Release();
}

bool CAboutDlg::TimerRunning(int id) const {
    // An unknown identifier reports not running, and TimerInterval gives 0 for it.
    if (id == kStartTimer) return startTimer_->isActive();
    if (id == kBlinkTimer) return blinkTimer_->isActive();
    return false;
}

int CAboutDlg::TimerInterval(int id) const {
    if (id == kStartTimer) return startTimer_->interval();
    if (id == kBlinkTimer) return blinkTimer_->interval();
    return 0;
}

void ShowAboutDialog(QWidget* parent) {
    // The box lives on the stack for the one modal run, and its destructor stops the timers after
    // DoModal returns.
    CAboutDlg about;
    about.DoModal(parent);
}

void SetAboutCommand(IMainFrame& mainWindow) {
    // The handler keeps a reference to mainWindow, so the main window must outlive the registered
    // command.
    mainWindow.SetCommandHandler(cmd::kAbout, [&mainWindow] { ShowAboutDialog(mainWindow.Window()); });
}
