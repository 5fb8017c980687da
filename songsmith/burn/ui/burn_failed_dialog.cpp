/*
 * Builds and runs the modal dialog shown after a burn or a test fails. The constructor keeps the
 * two error texts, whether the disc is still usable and the last burn speed. DoModal creates the
 * window, sets dialog_, fills the window through OnInitDialog and returns what exec returns. Each
 * of the three choice buttons ends the dialog with its own control id, so a click yields
 * kRetrySame, kRetrySlower or kCancel.
 */
#include "songsmith/burn/ui/burn_failed_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <array>

#include "songsmith/burn/ui/burn_dialog_window.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/dialogs/ui/dialog_control.h"
#include "songsmith/base/ui/prog_string.h"
#include "utilities/ui/center_window.h"

namespace {

using Dlg = CBurnFailedDlg;

// Layout (pixels).
constexpr int kWidth = 460;
constexpr int kHeight = 292;
constexpr int kMargin = 12;
constexpr int kRow = 20;
constexpr int kButtonHeight = 26;
constexpr int kInnerWidth = kWidth - 2 * kMargin;

// The texts the dialog keeps, as the bounded buffers it was built with.
constexpr std::size_t kTextChars = 1023;

// Every text row spans the inner width and wraps; callers place rows by hand, e.g. the second text
// at 12 + 44 = 56, just under the 40-pixel error text.
QLabel* AddText(QWidget* dialog, int id, const QString& text, int top, int height) {
    auto* label = AddDialogControl<QLabel>(dialog, id, text, kMargin, top, kInnerWidth, height);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

// substr(0, kTextChars) keeps at most 1023 characters; a shorter text is kept whole.
CBurnFailedDlg::CBurnFailedDlg(std::string errorText, std::string secondText, bool test, bool usable, int lastSpeed)
    : errorText_(errorText.substr(0, kTextChars)),
      secondText_(secondText.substr(0, kTextChars)),
      test_(test),
      usable_(usable),
      lastSpeed_(lastSpeed) {}

// dialog_ is a QPointer, so it is null once DoModal has deleted the window, and then this delete
// does nothing.
CBurnFailedDlg::~CBurnFailedDlg() {
    delete dialog_.data();
}

int CBurnFailedDlg::DoModal(QWidget* parent) {
    auto* window = new CBurnDialogWindow(parent, kDialogId, QSize(kWidth, kHeight), {nullptr, nullptr}, this);
    dialog_ = window;
    // OnInitDialog reads dialog_, so dialog_ must be set before this call.
    OnInitDialog(parent);
    const int result = window->exec();
    delete window;
    return result;
}

void CBurnFailedDlg::OnInitDialog(QWidget* parent) {
    QDialog* dialog = dialog_;
    CenterWindow(dialog, parent);
    dialog->setWindowTitle(ProgString(test_ ? "BFD_TestFailedTitle" : "BFD_BurnFailedTitle"));

    AddText(dialog, kErrorText, QString::fromStdString(errorText_), kMargin, 40);
    QLabel* second = AddText(dialog, kSecondText, QString::fromStdString(secondText_), kMargin + 44, 36);
    // An empty second text hides its row and leaves the space blank.
    second->setVisible(!secondText_.empty());
    AddText(dialog, kUsable, ProgString(usable_ ? "BFD_CDUsable" : "BFD_CDNotUsable"), kMargin + 84, kRow);
    // The last speed fills the keyed text's first slot; this row sits kRow + 4 below the usable
    // row, at 12 + 84 + 24 = 120.
    AddText(dialog, kLastSpeed, QString::fromStdString(FormatKeyedText("BFD_LastBurnSpeed", {lastSpeed_})),
            kMargin + 84 + kRow + 4, kRow);
    AddText(dialog, kChoices, ProgString("BFD_Choices"), kMargin + 140, kRow);

    struct TChoice {
        int id;
        const char* key;
    };
    const std::array<TChoice, 3> choices = {{
        {kRetrySame, test_ ? "BFD_ChoiceRetryTestSame" : "BFD_ChoiceRetrySame"},
        {kRetrySlower, test_ ? "BFD_ChoiceRetryTestSlower" : "BFD_ChoiceRetrySlower"},
        {kCancel, "BFD_ChoiceCancel"},
    }};
    int top = kMargin + 140 + kRow + 6;
    for (const TChoice& choice : choices) {
        auto* button = AddDialogControl<QPushButton>(dialog, choice.id, ProgString(choice.key), kMargin + 16, top,
                                                     kInnerWidth - 32, kButtonHeight);
        // The button's own id becomes exec's result, which the caller compares with kRetrySame,
        // kRetrySlower and kCancel.
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, id = choice.id] { dialog->done(id); });
        // Buttons are 32 pixels apart from 12 + 140 + 26 = 178, so the third spans 242 to 268,
        // inside the 292-pixel height.
        top += kButtonHeight + 6;
    }
}
