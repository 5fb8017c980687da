/*
 * Builds the message box's Qt window with every control the box may need: the icon and text
 * labels, the "do not ask again" check box and the four buttons OK, Cancel, Yes and No, each
 * carrying its id as objectName so CMessageBox can find it. The controls start at fixed layout
 * places, all buttons at x 0, and CMessageBox later shows, hides and moves them for the flags.
 * Clicks and the close request go back to CMessageBox, which picks the answer and ends the window.
 */
#include "songsmith/dialogs/ui/message_box_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "platform/message_box.h"
#include "songsmith/dialogs/ui/message_box.h"
#include "songsmith/base/ui/prog_string.h"

namespace layout = message_box_layout;

CMessageBoxDialog::CMessageBoxDialog(QWidget* owner, CMessageBox& box) : QDialog(owner), box_(box) {
    setObjectName(QString::number(kMessageBoxDialogId));
    resize(layout::kWidth, layout::kHeight);

    auto* icon = new QLabel(this);
    icon->setObjectName(QString::number(kMessageBoxIcon));
    icon->setGeometry(layout::kMargin, layout::kMargin, layout::kIconSize, layout::kIconSize);

    auto* text = new QLabel(this);
    text->setObjectName(QString::number(kMessageBoxText));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setTextFormat(Qt::PlainText);
    text->setGeometry(layout::kTextLeft, layout::kMargin, layout::kTextWidth, layout::kTextHeight);

    auto* check = new QCheckBox(ProgString("MB_DontAskAgain"), this);
    check->setObjectName(QString::number(kMessageBoxCheck));
    check->setGeometry(layout::kTextLeft, layout::kCheckTop, layout::kTextWidth, layout::kCheckHeight);

    AddButton(IDOK, "OK");
    AddButton(IDCANCEL, "Cancel");
    AddButton(IDYES, "Yes");
    AddButton(IDNO, "No");
}

// QDialog sends both Escape and a close by the close button through reject, so overriding it hands
// both to the box instead of letting QDialog hide the window itself.
void CMessageBoxDialog::reject() { box_.OnClose(); }

void CMessageBoxDialog::AddButton(int id, const char* key) {
    auto* button = new QPushButton(ProgString(key), this);
    button->setObjectName(QString::number(id));
    // With autoDefault off, a button does not become the default just because it has the focus.
    button->setAutoDefault(false);
    // Every button starts at x 0; its real place is set only when the box shows the buttons its
    // flags ask for.
    button->setGeometry(0, layout::kButtonTop, layout::kButtonWidth, layout::kButtonHeight);
    connect(button, &QPushButton::clicked, this, [this, id] { box_.OnButton(id); });
}
