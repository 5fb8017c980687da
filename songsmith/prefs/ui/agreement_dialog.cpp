/*
 * Builds and runs the licence agreement dialog: a read-only HTML view of the agreement file, a
 * checkbox, and Continue and Cancel buttons, each named by its numeric identifier so OnCommand can
 * find it again with findChild. DoModal makes the frame, has OnInitDialog create the controls, set
 * the title, load the text and centre it, then runs it modally and deletes it. The checkbox and
 * button signals and the frame's reject all arrive at OnCommand. It enables Continue along with
 * the checkbox, sets bAgreedToLicense on Continue, and ends the dialog with 1 or 2.
 */
#include "songsmith/prefs/ui/agreement_dialog.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>

#include "platform/user_folders.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/base/ui/prog_string.h"
#include "utilities/ui/center_window.h"

namespace {

constexpr int kDialogWidth = 520;
constexpr int kDialogHeight = 420;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 24;
constexpr int kButtonTop = kDialogHeight - kMargin - kButtonHeight;
// The buttons sit on the bottom margin at 420 - 10 - 24 = 386, and the checkbox 30 above them at
// 356. The text fills what is left above the checkbox: 356 - 20 = 336 high.
constexpr int kCheckboxTop = kButtonTop - 30;

class CAgreementFrame : public QDialog {
public:
    CAgreementFrame(QWidget* parent, CAgreementDlg& owner) : QDialog(parent), owner_(owner) {}
    // The close box and Escape are Cancel.
    void reject() override { owner_.OnCommand(2); }

private:
    CAgreementDlg& owner_;
};

}  // namespace

std::string AgreementFilePath() { return FindResourceFile("agreement.htm"); }

CAgreementDlg::CAgreementDlg(CPreferences& prefs, std::string agreementPath)
    : prefs_(prefs), agreementPath_(std::move(agreementPath)) {}

// dialog_ is a QPointer, so once DoModal has deleted the frame data() is null and this delete does
// nothing.
CAgreementDlg::~CAgreementDlg() { delete dialog_.data(); }

bool CAgreementDlg::DoModal(QWidget* parent) {
    auto* frame = new CAgreementFrame(parent, *this);
    // Set before OnInitDialog, because LoadAgreement and OnCommand reach the controls only through
    // dialog_.
    dialog_ = frame;
    OnInitDialog(*frame);
    frame->exec();
    delete frame;
    return true;
}

void CAgreementDlg::OnInitDialog(QDialog& dialog) {
    CreateControls(dialog);
    dialog.setWindowTitle(ProgString("LD_Title"));
    LoadAgreement();
    CenterWindow(&dialog, dialog.parentWidget());
}

void CAgreementDlg::CreateControls(QDialog& dialog) {
    dialog.setObjectName(QString::number(kDialogId));
    dialog.setFixedSize(kDialogWidth, kDialogHeight);

    auto* text = new QTextBrowser(&dialog);
    text->setObjectName(QString::number(kText));
    text->setReadOnly(true);
    // The agreement's links, if any, are not followed inside the box.
    text->setOpenLinks(false);
    text->setGeometry(kMargin, kMargin, kDialogWidth - 2 * kMargin, kCheckboxTop - 2 * kMargin);

    auto* box = new QCheckBox(ProgString("LD_Checkbox"), &dialog);
    box->setObjectName(QString::number(kCheckbox));
    box->setGeometry(kMargin, kCheckboxTop, kDialogWidth - 2 * kMargin, 22);

    auto* go = new QPushButton(ProgString("LD_Continue"), &dialog);
    go->setObjectName(QString::number(kContinue));
    go->setGeometry(kDialogWidth - 2 * (kMargin + kButtonWidth), kButtonTop, kButtonWidth, kButtonHeight);
    // Stays disabled until the checkbox is ticked; OnCommand(kCheckbox) keeps it in step with the
    // box.
    go->setEnabled(false);
    auto* cancel = new QPushButton(ProgString("Cancel"), &dialog);
    // Cancel takes identifier 2, the number OnCommand and the frame's reject also use for it.
    cancel->setObjectName(QString::number(2));
    cancel->setGeometry(kDialogWidth - kMargin - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
    // Enter presses Cancel rather than accepting.
    cancel->setDefault(true);

    QObject::connect(box, &QCheckBox::toggled, &dialog, [this] { OnCommand(kCheckbox); });
    QObject::connect(go, &QPushButton::clicked, &dialog, [this] { OnCommand(kContinue); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [this] { OnCommand(2); });
}

void CAgreementDlg::LoadAgreement() {
    auto* text = dialog_->findChild<QTextBrowser*>(QString::number(kText));
    if (text == nullptr || agreementPath_.empty()) return;
    // A missing or unreadable agreement leaves the box empty; ticking and
    // Continue still work.
    QFile file(QString::fromStdString(agreementPath_));
    if (!file.open(QIODevice::ReadOnly)) return;
    text->setHtml(QString::fromUtf8(file.readAll()));
}

void CAgreementDlg::OnCommand(int id) {
    // Signals that arrive when no dialog is running are ignored.
    if (dialog_ == nullptr) return;
    switch (id) {
        case kCheckbox:
            if (auto* box = dialog_->findChild<QCheckBox*>(QString::number(kCheckbox))) {
                if (auto* go = dialog_->findChild<QPushButton*>(QString::number(kContinue))) {
                    go->setEnabled(box->isChecked());
                }
            }
            break;
        case kContinue:
            // The preference is set before done, so it is in place when exec returns in DoModal.
            prefs_.bAgreedToLicense = 1;
            dialog_->done(1);
            break;
        case 2:
            dialog_->done(2);
            break;
        default:
            break;
    }
}
