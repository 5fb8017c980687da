/*
 * Shows the clipboard preferences: a title and one checkbox for each entry of kBoxes, each ticked
 * from its mask bit in copyFlags. Apply writes every box back into its bit and always succeeds.
 * Show sets the dialog's title when the page appears.
 */
#include "songsmith/prefs/ui/clipboard_prefs_page.h"

#include <QCheckBox>
#include <QLabel>
#include <algorithm>

#include "songsmith/prefs/preferences.h"
#include "songsmith/prefs/ui/prefs_page_owner.h"
#include "songsmith/base/ui/prog_string.h"

namespace {

// Layout of the page's controls.
constexpr int kLeft = 8;
constexpr int kWidth = 350;
constexpr int kTextHeight = 40;
constexpr int kFirstBoxTop = 56;
constexpr int kRowHeight = 24;

}  // namespace

void CClipboardPrefsPage::OnInitDialog(QWidget* window) {
    CPrefsPage::OnInitDialog(window);
    auto* text = new QLabel(ProgString("PREFC_Title"), window);
    text->setObjectName(QString::number(kTitleText));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setGeometry(kLeft, 8, kWidth, kTextHeight);
    // Read once, when the page is created; from then on the boxes hold the user's changes until
    // Apply.
    const int flags = Owner().Context().prefs.copyFlags;
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
        auto* box = new QCheckBox(ProgString(kBoxes[i].key), window);
        box->setObjectName(QString::number(kBoxes[i].control));
        // As wide as its text: a box reacts to clicks on its box and text only.
        box->setGeometry(kLeft, kFirstBoxTop + static_cast<int>(i) * kRowHeight,
                         std::min(box->sizeHint().width(), kWidth), kRowHeight);
        box->setChecked((flags & kBoxes[i].mask) != 0);
        boxes_[i] = box;
    }
}

bool CClipboardPrefsPage::Apply() {
    int& flags = Owner().Context().prefs.copyFlags;
    // Bits the page does not show are kept as stored.
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
        // For example, flags 0b101 with an unticked box of mask 0b100 become 0b001, and a ticked
        // box of mask 0b010 turns them into 0b111.
        flags = boxes_[i]->isChecked() ? flags | kBoxes[i].mask : flags & ~kBoxes[i].mask;
    }
    return true;
}

void CClipboardPrefsPage::Show(bool show) {
    if (show) Owner().SetTitle(QStringLiteral("Clipboard Preferences"));
    CPrefsPage::Show(show);
}
