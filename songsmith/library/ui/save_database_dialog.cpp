/*
 * Builds a fixed-size modal question with three wrapped text lines and Retry, New Drive and Cancel
 * buttons, and returns the number of the button pressed. DoModal makes the frame, keeps it in
 * dialog_, fills it through OnInitDialog, runs it and deletes it. Button clicks, the close box and
 * Escape all go through OnCommand, which ends the run with the button's number.
 */
#include "songsmith/library/ui/save_database_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "songsmith/base/ui/prog_string.h"
#include "utilities/ui/center_window.h"

namespace {

constexpr int kDialogWidth = 400;
constexpr int kDialogHeight = 190;
constexpr int kMargin = 12;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;

class CSaveDatabaseFrame : public QDialog {
public:
    CSaveDatabaseFrame(QWidget* parent, CSaveDatabaseDlg& owner) : QDialog(parent), owner_(owner) {}
    // The close box and Escape are Cancel.
    void reject() override { owner_.OnCommand(CSaveDatabaseDlg::kCancel); }

private:
    CSaveDatabaseDlg& owner_;
};

}  // namespace

// Deletes any frame dialog_ still refers to.
CSaveDatabaseDlg::~CSaveDatabaseDlg() { delete dialog_.data(); }

int CSaveDatabaseDlg::DoModal(QWidget* parent) {
    auto* frame = new CSaveDatabaseFrame(parent, *this);
    dialog_ = frame;
    OnInitDialog(*frame);
    // exec returns the number OnCommand passed to done, so the result is Retry, New Drive or
    // Cancel.
    const int result = frame->exec();
    delete frame;
    return result;
}

void CSaveDatabaseDlg::OnInitDialog(QDialog& dialog) {
    dialog.setObjectName(QString::number(kDialogId));
    dialog.setFixedSize(kDialogWidth, kDialogHeight);
    dialog.setWindowTitle(ProgString("Program Name"));

    const struct {
        int id;
        const char* key;
        int top;
        int height;
    } lines[] = {{1471, "LibTab_SaveDBLabel1", kMargin, 34},
                 {1472, "LibTab_SaveDBLabel2", 50, 34},
                 {1473, "LibTab_SaveDBLabel3", 88, 50}};
    for (const auto& line : lines) {
        auto* label = new QLabel(ProgString(line.key), &dialog);
        label->setObjectName(QString::number(line.id));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(kMargin, line.top, kDialogWidth - 2 * kMargin, line.height);
    }

    const struct {
        int id;
        const char* key;
    } buttons[] = {{kRetry, "Retry"}, {kNewDrive, "New Drive"}, {kCancel, "Cancel"}};
    // The buttons are right-aligned: 400 - 12 - 270 - 16 = 102, so they start at 102, 200 and 298,
    // and the last ends at 388, one margin from the edge.
    int left = kDialogWidth - kMargin - 3 * kButtonWidth - 2 * kButtonGap;
    for (const auto& entry : buttons) {
        auto* button = new QPushButton(ProgString(entry.key), &dialog);
        button->setObjectName(QString::number(entry.id));
        // All buttons share one row: 190 - 12 - 24 = 154.
        button->setGeometry(left, kDialogHeight - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
        // Retry is the default, so Enter chooses it.
        button->setDefault(entry.id == kRetry);
        QObject::connect(button, &QPushButton::clicked, &dialog, [this, id = entry.id] { OnCommand(id); });
        left += kButtonWidth + kButtonGap;
    }
    CenterWindowOnScreen(&dialog);
}

void CSaveDatabaseDlg::OnCommand(int id) {
    // Commands arriving while no dialog is held are ignored.
    if (dialog_ == nullptr) return;
    // Each button ends the question with its own number; nothing else does.
    if (id == kRetry || id == kNewDrive || id == kCancel) dialog_->done(id);
}
