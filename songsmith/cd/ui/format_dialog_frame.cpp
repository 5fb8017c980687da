/*
 * Provides the frame for the format settings dialogs: a fixed-size QDialog with OK and Cancel at
 * its bottom right, run modally by Run. Helpers load tonecore strings and lay out a preset slider
 * with its four end texts. OK calls the owner's onOk callback instead of accepting, so the
 * callback decides whether and how the dialog ends; Cancel, Escape and the close box end it with
 * other results. A link set on the frame opens on a left-button release over its text.
 */
#include "songsmith/cd/ui/format_dialog_frame.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "platform/message_box.h"
#include "songsmith/base/ui/prog_string.h"
#include "tonecore/engine/tonecore_strings.h"
#include "utilities/ui/center_window.h"
#include "utilities/ui/link_control.h"

namespace {

constexpr int kMargin = 10;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;
constexpr int kTextBytes = 512;
constexpr int kSliderHeight = 26;
constexpr int kEndTextHeight = 18;

}  // namespace

CFormatDialogFrame::CFormatDialogFrame(QWidget* parent, int id, const QString& title, QSize size,
                                       std::function<void()> onOk)
    : QDialog(parent), onOk_(std::move(onOk)) {
    setObjectName(QString::number(id));
    setWindowTitle(title);
    setFixedSize(size);
    // Example: in a 460-pixel-wide dialog, OK starts at 460 - 10 - 160 - 8 = 282 and Cancel at 282
    // + 88 = 370, ending 10 pixels from the right edge.
    const int top = size.height() - kMargin - kButtonHeight;
    int left = size.width() - kMargin - 2 * kButtonWidth - kButtonGap;
    for (const int button : {IDOK, IDCANCEL}) {
        auto* push = new QPushButton(ProgString(button == IDOK ? "OK" : "Cancel"), this);
        push->setObjectName(QString::number(button));
        push->setGeometry(left, top, kButtonWidth, kButtonHeight);
        // With autoDefault off, focusing a button does not make it the default, so OK stays the
        // button Enter presses.
        push->setAutoDefault(false);
        push->setDefault(button == IDOK);
        if (button == IDOK) {
            // OK itself never ends the dialog; it stays open unless onOk_ ends it.
            connect(push, &QPushButton::clicked, this, [this] { onOk_(); });
        } else {
            connect(push, &QPushButton::clicked, this, [this] { reject(); });
        }
        left += kButtonWidth + kButtonGap;
    }
}

int CFormatDialogFrame::Run(QPointer<CFormatDialogFrame>& holder, QWidget* parent, int id, const QString& title,
                            QSize size, std::function<void()> onOk,
                            const std::function<void(CFormatDialogFrame&)>& init) {
    auto* dialog = new CFormatDialogFrame(parent, id, title, size, std::move(onOk));
    // holder is set before init runs, so the callbacks can reach the dialog during setup and while
    // exec runs; the QPointer turns null when the dialog is deleted below.
    holder = dialog;
    init(*dialog);
    CenterWindow(dialog, parent);
    const int result = dialog->exec();
    // The dialog is deleted here whatever exec returned, so no raw pointer to it may be kept past
    // Run.
    delete dialog;
    return result;
}

// Cancel and Escape both end with IDCANCEL rather than QDialog's own rejected code.
void CFormatDialogFrame::reject() { done(IDCANCEL); }

void CFormatDialogFrame::closeEvent(QCloseEvent* event) {
    // The close box ends with 0, unlike Cancel; the visibility check keeps done from running for a
    // dialog that is already hidden.
    if (isVisible()) done(0);
    event->accept();
}

void CFormatDialogFrame::mouseReleaseEvent(QMouseEvent* event) {
    // The link's label leaves mouse buttons to the dialog, as a static text
    // does; the dialog decides whether the release was on the link's text.
    if (link_ != nullptr && event->button() == Qt::LeftButton &&
        link_->MouseOver(this, event->position().toPoint()) != 0) {
        link_->OpenLink();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

QString ToneCoreText(const char* key) {
    char text[kTextBytes];
    // The key is looked up in tonecore's string table into a 512-byte buffer, and the result is
    // read as UTF-8.
    ToneCoreLoadString(key, text, sizeof text);
    return QString::fromUtf8(text);
}

QSlider* AddPresetSlider(QWidget* dialog, const TPresetSliderIds& ids, int left, int top, int width) {
    auto* slider = new QSlider(Qt::Horizontal, dialog);
    slider->setObjectName(QString::number(ids.slider));
    slider->setGeometry(left, top, width, kSliderHeight);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setPageStep(1);
    // Every step, tick and page is one position; the slider holds the range 1..1 until its caller
    // sets another.
    slider->setRange(1, 1);
    struct TEndText {
        int id;
        const char* key;
        int row;
        bool right;
    };
    const TEndText ends[] = {{ids.worstQuality, "IDS_PRESET_WORST_QUALITY", 0, false},
                             {ids.smallestSize, "IDS_PRESET_SMALLEST_SIZE", 1, false},
                             {ids.bestQuality, "IDS_PRESET_BEST_QUALITY", 0, true},
                             {ids.largestSize, "IDS_PRESET_LARGEST_SIZE", 1, true}};
    // The end texts sit in two rows under the slider: row 0 (quality) at top + 28 and row 1 (size)
    // at top + 46.
    const int textTop = top + kSliderHeight + 2;
    for (const TEndText& end : ends) {
        auto* text = AddDialogControl<QLabel>(dialog, end.id, ToneCoreText(end.key), left,
                                              textTop + end.row * kEndTextHeight, width / 2, kEndTextHeight);
        if (end.right) {
            // Each text is half the slider's width, so moving it to left + width minus its width
            // puts it on the right half, and right alignment makes it end under the slider's right
            // end.
            text->move(left + width - text->width(), text->y());
            text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    return slider;
}
