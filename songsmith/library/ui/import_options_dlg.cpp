/*
 * Sets which sound file kinds the first import takes, the shortest length for each, and which
 * folders it skips, all starting from the preferences. The kKinds table ties each kind's check box
 * and length list to its preference members, and on_ tracks each box's state by index in that
 * order. Clicks come in through OnCommand, which sends a kind's box to OnKindClicked and Add or
 * Remove to their handlers. OnOk gathers the kinds, lengths and excluded folders into
 * TImportChoices. The dialog closes only if StoreImportChoices accepts them.
 */
#include "songsmith/library/ui/import_options_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/message_box.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/library/import_choices.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/prefs/preference_folders.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/base/ui/list_box_rows.h"
#include "songsmith/drawing/ui/program_pictures.h"
#include "songsmith/base/ui/prog_string.h"
#include "tonecore/convert/converter_factory.h"

namespace {

constexpr int kWidth = 440;
constexpr int kMargin = 12;
constexpr int kRowHeight = 22;
constexpr int kPictureSize = 48;
constexpr int kLengthLeft = 150;
constexpr int kLengthWidth = 190;
constexpr int kListWidth = 300;
constexpr int kButtonWidth = 96;

// A length list's row index is the value kept in ImportMin* and in choices.shortest, so this order
// is what those numbers mean.
constexpr const char* kLengthKeys[] = {"PREFI_LengthAny", "PREFI_Length15", "PREFI_Length30", "PREFI_Length60"};

// The label's object name is its control id, which is how the dialog's controls are told apart.
QLabel* AddWrappedLabel(QDialog& dialog, int id, const char* key, QRect where) {
    auto* label = new QLabel(ProgString(key), &dialog);
    label->setObjectName(QString::number(id));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(where);
    return label;
}

}  // namespace

// The order here fixes the index a kind has in on_ and in TImportChoices' on and shortest arrays.
const std::array<CImportOptionsDlg::TKind, 3> CImportOptionsDlg::kKinds = {{
    {kMp3, kMp3Length, "InitImport_Mp3", &CPreferences::ImportMp3, &CPreferences::ImportMinMp3},
    {kWav, kWavLength, "InitImport_Wav", &CPreferences::ImportWav, &CPreferences::ImportMinWav},
    {kWma, kWmaLength, "InitImport_Wma", &CPreferences::ImportWma, &CPreferences::ImportMinWma},
}};

CImportOptionsDlg::CImportOptionsDlg(CPreferences& prefs) : prefs_(prefs) {}

void CImportOptionsDlg::OnInitDialog(QDialog& dialog) {
    dialog.setObjectName(QString::number(kDialogId));
    dialog.setWindowTitle(QString::fromStdString(
        FormatKeyedText("InitImport_Title", {KeyedText("Program Name").c_str()})));
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* picture = new QLabel(&dialog);
    picture->setObjectName(QString::number(kPicture));
    picture->setPixmap(ProgramIcon().pixmap(kPictureSize, kPictureSize));
    picture->setGeometry(kMargin, kMargin, kPictureSize, kPictureSize);
    const int textLeft = kMargin + kPictureSize + kMargin;
    AddWrappedLabel(dialog, kLabel1, "InitImport_Label1", QRect(textLeft, kMargin, kWidth - textLeft - kMargin, 34));
    AddWrappedLabel(dialog, kLabel2, "InitImport_Label2", QRect(textLeft, 50, kWidth - textLeft - kMargin, 48));
    AddWrappedLabel(dialog, kLabel3, "InitImport_Label3", QRect(kMargin, 106, kWidth - 2 * kMargin, 18));

    // A disabled WMA kind starts unticked whatever the preference says, so it cannot be chosen.
    const bool wmaAllowed = ConversionToWMAAllowed() != 0;
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        const TKind& kind = kKinds[i];
        // Kind rows sit 28 pixels apart, at y 128, 156 and 184.
        const int top = 128 + static_cast<int>(i) * 28;
        const bool usable = kind.box != kWma || wmaAllowed;
        // on_ must match the box's first state, since OnKindClicked flips it on each click rather
        // than reading the box.
        on_[i] = usable && prefs_.*kind.on != 0;
        QCheckBox* box = AddCheckBox(kind.box, ProgString(kind.textKey),
                                     QRect(kMargin + 12, top, kLengthLeft - kMargin - 16, kRowHeight), on_[i]);
        box->setEnabled(usable);
        auto* lengths = new QComboBox(&dialog);
        lengths->setObjectName(QString::number(kind.lengths));
        for (const char* key : kLengthKeys) lengths->addItem(ProgString(key));
        const int shortest = prefs_.*kind.shortest;
        // A stored length outside the four rows, negative or too large, shows as the first row.
        lengths->setCurrentIndex(shortest >= 0 && shortest < lengths->count() ? shortest : 0);
        lengths->setGeometry(kLengthLeft, top, kLengthWidth, kRowHeight);
        // A kind's length list is usable only while its box is ticked; OnKindClicked keeps the two
        // in step.
        lengths->setEnabled(on_[i]);
        QObject::connect(box, &QCheckBox::clicked, &dialog, [this, id = kind.box] { OnCommand(id); });
    }

    AddWrappedLabel(dialog, kLabel7, "InitImport_Label7", QRect(kMargin, 216, kWidth - 2 * kMargin, 18));
    AddWrappedLabel(dialog, kLabel9, "InitImport_Label9", QRect(kMargin, 240, kWidth - 2 * kMargin, 18));
    auto* folders = new QListWidget(&dialog);
    folders->setObjectName(QString::number(kFolders));
    folders->setSelectionMode(QAbstractItemView::SingleSelection);
    folders->setGeometry(kMargin, 260, kListWidth, 84);
    // The excluded folders are listed in the order the preferences hold them.
    for (const TExcludeDir& excluded : prefs_.ImportExcludeDirs) AppendPathRow(folders, excluded.path);
    QObject::connect(folders, &QListWidget::itemSelectionChanged, &dialog, [this] { EnableRemove(); });
    const int buttonLeft = kMargin + kListWidth + 10;
    AddButton(kAdd, ProgString("InitImport_Add"), QRect(buttonLeft, 260, kButtonWidth, kRowHeight + 2));
    AddButton(kRemove, ProgString("InitImport_Remove"), QRect(buttonLeft, 290, kButtonWidth, kRowHeight + 2));
    EnableRemove();

    AddWrappedLabel(dialog, kLabel8, "InitImport_Label8", QRect(kMargin, 356, kWidth - 2 * kMargin, 18));
    AddOkCancel("InitImport_Start", 382, kWidth);
}

void CImportOptionsDlg::Place(QDialog& dialog, QWidget*) {
    // Centred on the desktop, whatever the owner.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The owner is ignored and the dialog is centred on the primary screen's available area;
        // with no primary screen its position is left alone.
        dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
}

QListWidget* CImportOptionsDlg::Folders() const { return Control<QListWidget>(kFolders); }

void CImportOptionsDlg::OnCommand(int id) {
    // Kind boxes are checked first; any id that is neither a box nor Add or Remove goes to
    // CSmallDialog.
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i].box == id) return OnKindClicked(i);
    switch (id) {
        case kAdd: OnAdd(); return;
        case kRemove: OnRemove(); return;
        default: CSmallDialog::OnCommand(id);
    }
}

void CImportOptionsDlg::OnKindClicked(std::size_t kind) {
    on_[kind] = !on_[kind];
    if (auto* lengths = Control<QComboBox>(kKinds[kind].lengths)) lengths->setEnabled(on_[kind]);
}

void CImportOptionsDlg::EnableRemove() {
    if (auto* remove = Control<QPushButton>(kRemove)) remove->setEnabled(SelectedRow(Folders()) >= 0);
}

void CImportOptionsDlg::OnAdd() {
    // The chosen folder is remembered as the next starting point even when it is already listed; a
    // duplicate is then not added again.
    const std::string folder = ChooseListFolder(Window(), "PREFI_SelectFolder", lastFolder_.c_str());
    if (folder.empty()) return;
    lastFolder_ = folder;
    if (!HasRowPath(Folders(), folder)) AppendPathRow(Folders(), folder);
}

void CImportOptionsDlg::OnRemove() {
    QListWidget* folders = Folders();
    const int row = SelectedRow(folders);
    if (row < 0) return;
    // takeItem removes the row from the list and hands it over, so it is deleted here.
    delete folders->takeItem(row);
    // The first folder left is selected; with none left Remove goes grey.
    SelectRow(folders, folders->count() > 0 ? 0 : -1);
    EnableRemove();
}

void CImportOptionsDlg::OnOk() {
    TImportChoices choices;
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        choices.on[i] = on_[i];
        const auto* lengths = Control<QComboBox>(kKinds[i].lengths);
        // A list with no current row gives -1, which is stored as 0, the first length.
        choices.shortest[i] = lengths != nullptr ? std::max(0, lengths->currentIndex()) : 0;
    }
    QListWidget* folders = Folders();
    for (int row = 0; row < folders->count(); ++row) choices.excluded.push_back(RowPath(folders, row));
    // If storing fails, the dialog stays open with the user's choices intact.
    if (!StoreImportChoices(prefs_, choices, Window())) return;
    End(IDOK);
}
