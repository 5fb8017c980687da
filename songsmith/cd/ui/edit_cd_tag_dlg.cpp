/*
 * Edits the tags of a copy of the page's track rows one row at a time. BeforeOpen takes the copy
 * and the disc id, and refuses to open when there are no rows. ShowRow fills the fields from the
 * current row and StoreRow reads them back; Previous and Next store the row, apply ticked boxes
 * and wrap around. Four use-for-all boxes push artist, album, year or genre to every row when
 * ticked or when their field changes, except while ShowRow fills the fields. OK writes back at
 * most as many rows as the page has, asking first when the drive's disc id has changed.
 */
#include "songsmith/cd/ui/edit_cd_tag_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <span>
#include <string>

#include "platform/message_box.h"
#include "songsmith/base/genre_table.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/keyed_message.h"
#include "songsmith/base/tag_fields.h"
#include "songsmith/base/ui/prog_string.h"

namespace {

constexpr int kWidth = 620;
constexpr int kMargin = CFieldRows::kMargin;
constexpr int kIntroHeight = 34;
constexpr int kFieldWidth = 270;
constexpr int kRowHeight = CFieldRows::kRowHeight;
constexpr int kButtonWidth = 110;
// The field rows begin 8 pixels below the intro text.
const CFieldRows kRows(kMargin + kIntroHeight + 8, 80, kWidth);

QRect FieldCell(int row, int width = kFieldWidth) {
    return kRows.Field(row, width);
}
// A use-for-all box to the right of its field.
QRect BoxCell(int row) {
    // The box starts 12 pixels right of a full-width field and takes the rest of the row up to the
    // right margin.
    const int left = kRows.FieldLeft() + kFieldWidth + 12;
    return {left, kRows.Top(row), kWidth - left - kMargin, kRowHeight};
}

// Pairs each shareable field with its box's id; kShared drives the initial ticks, the click wiring
// and ApplyTicked alike.
struct TSharedControl {
    ECdTagShared field;
    int box;
};
constexpr TSharedControl kShared[] = {
    {ECdTagShared::kArtist, CEditCDTagDlg::kUseArtist},
    {ECdTagShared::kAlbum, CEditCDTagDlg::kUseAlbum},
    {ECdTagShared::kYear, CEditCDTagDlg::kUseYear},
    {ECdTagShared::kGenre, CEditCDTagDlg::kUseGenre},
};

}  // namespace

bool CEditCDTagDlg::BeforeOpen() {
    // Rows are copied, so edits stay in the dialog until OK, and the disc id is kept to notice a
    // disc change by then.
    rows_ = page_.CopyTagRows();
    discId_ = page_.DriveDiscId();
    if (rows_.empty()) return false;
    // A stale start row is pulled into range, e.g. row_ 9 with 4 rows becomes 3.
    row_ = std::clamp(row_, 0, static_cast<int>(rows_.size()) - 1);
    return true;
}

void CEditCDTagDlg::OnInitDialog(QDialog& dialog) {
    CreateControls(dialog);
    for (const TSharedControl& shared : kShared)
        Control<QCheckBox>(shared.box)->setChecked(CdRowsAgree(rows_, shared.field));
    ShowRow();
}

void CEditCDTagDlg::CreateControls(QDialog& dialog) {
    dialog.setObjectName(QString::number(kDialogId));
    QLabel* intro = AddLabel(kIntro, ProgString("EditCDTag_Label0"),
                             {kMargin, kMargin, kWidth - 2 * kMargin, kIntroHeight});
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    AddLabel(kLabels[0], ProgString("EditCDTag_Label1"), kRows.Label(0));
    AddLabel(kLabels[1], ProgString("EditCDTag_Label2"), kRows.Label(1));
    AddLabel(kLabels[2], ProgString("EditCDTag_Label3"), kRows.Label(2));
    AddLabel(kLabels[3], ProgString("EditCDTag_Label4"), kRows.Label(3));
    AddLabel(kLabels[4], ProgString("EditCDTag_Label5"), kRows.Label(4));
    AddLabel(kLabels[5], ProgString("EditCDTag_Label6"), kRows.Label(5));
    AddEdit(kTitle, "", FieldCell(0));
    QLineEdit* artist = AddEdit(kArtist, "", FieldCell(1));
    QLineEdit* album = AddEdit(kAlbum, "", FieldCell(2));
    QComboBox* year = AddYearList(kYear, FieldCell(3, 90));
    QComboBox* genre = AddGenreList(kGenre, FieldCell(4, 200));
    AddEdit(kComment, "", FieldCell(5));
    AddCheckBox(kUseArtist, ProgString("EditCDTag_UseArtist"), BoxCell(1), false);
    AddCheckBox(kUseAlbum, ProgString("EditCDTag_UseAlbum"), BoxCell(2), false);
    AddCheckBox(kUseYear, ProgString("EditCDTag_UseYear"), BoxCell(3), false);
    AddCheckBox(kUseGenre, ProgString("EditCDTag_UseGenre"), BoxCell(4), false);

    // A ticked box takes its field to every row at once: when it is clicked
    // and whenever its field changes.
    for (const TSharedControl& shared : kShared) {
        QObject::connect(Control<QCheckBox>(shared.box), &QCheckBox::clicked, &dialog,
                         [this, field = shared.field] { ApplyIfTicked(field); });
    }
    QObject::connect(artist, &QLineEdit::textChanged, &dialog,
                     [this] { ApplyIfTicked(ECdTagShared::kArtist); });
    QObject::connect(album, &QLineEdit::textChanged, &dialog,
                     [this] { ApplyIfTicked(ECdTagShared::kAlbum); });
    QObject::connect(year, &QComboBox::currentIndexChanged, &dialog,
                     [this] { ApplyIfTicked(ECdTagShared::kYear); });
    // Genre follows its edit text, so a typed name counts as well as a pick from the list.
    QObject::connect(genre, &QComboBox::editTextChanged, &dialog,
                     [this] { ApplyIfTicked(ECdTagShared::kGenre); });

    const int positionTop = kRows.Top(6) + 6;
    AddLabel(kPosition, QString(), {kRows.FieldLeft(), positionTop + 3, 120, kRowHeight - 6});
    AddButton(kPrevious, ProgString("EditCDTag_PrevTrack"),
              {kWidth - kMargin - 2 * kButtonWidth - 8, positionTop, kButtonWidth, kRowHeight});
    AddButton(kNext, ProgString("EditCDTag_NextTrack"),
              {kWidth - kMargin - kButtonWidth, positionTop, kButtonWidth, kRowHeight});
    AddOkCancel("EditCDTag_Save", positionTop + CFieldRows::kRowStep + 12, kWidth);
}

// showing_ is raised while the fields are filled, because setText fires the change signals, and
// ApplyIfTicked would otherwise push this row's values to every row.
void CEditCDTagDlg::ShowRow() {
    const TCDTagRow& row = rows_[static_cast<std::size_t>(row_)];
    const int count = static_cast<int>(rows_.size());
    showing_ = true;
    Control<QLineEdit>(kTitle)->setText(QString::fromStdString(row.title));
    Control<QLineEdit>(kArtist)->setText(QString::fromStdString(row.artist));
    Control<QLineEdit>(kAlbum)->setText(QString::fromStdString(row.album));
    Control<QLineEdit>(kComment)->setText(QString::fromStdString(row.comment));
    ShowYear(Control<QComboBox>(kYear), row.year);
    ShowGenreNumber(Control<QComboBox>(kGenre), row.genreIndex, row.genre);
    showing_ = false;
    // Position is shown 1-based, e.g. row_ 0 of 12 reads as 1 and 12.
    Control<QLabel>(kPosition)->setText(
        QString::fromStdString(FormatKeyedText("EditCDTag_Position", {row_ + 1, count})));
    Window()->setWindowTitle(
        QString::fromStdString(FormatKeyedText("EditCDTag_Title", {row_ + 1, count})));
    FocusAndSelect(kTitle);
}

// Title, artist and album are trimmed of blanks; the comment is kept as typed.
void CEditCDTagDlg::StoreRow() {
    TCDTagRow& row = rows_[static_cast<std::size_t>(row_)];
    row.title = TrimBlanks(ControlText(kTitle));
    row.artist = TrimBlanks(ControlText(kArtist));
    row.album = TrimBlanks(ControlText(kAlbum));
    row.year = ReadYear(Control<QComboBox>(kYear));
    ReadGenre(row);
    row.comment = ControlText(kComment);
}

void CEditCDTagDlg::ReadGenre(TCDTagRow& row) const {
    // A name the list does not have is the track's own genre text, which
    // its file takes: no number of an earlier genre stands in for it.
    const TGenreMatch genre = ReadGenreBox(GenreListText(Control<QComboBox>(kGenre)));
    row.genre = genre.name;
    row.genreIndex = genre.index;
}

// Fills only the four shareable fields from the controls, leaving the rest of the row at its
// defaults.
TCDTagRow CEditCDTagDlg::SharedValue() const {
    TCDTagRow value;
    value.artist = TrimBlanks(ControlText(kArtist));
    value.album = TrimBlanks(ControlText(kAlbum));
    value.year = ReadYear(Control<QComboBox>(kYear));
    ReadGenre(value);
    return value;
}

void CEditCDTagDlg::ApplyIfTicked(ECdTagShared field) {
    // Nothing is applied while ShowRow fills the fields or when there is no window.
    if (showing_ || Window() == nullptr) return;
    for (const TSharedControl& shared : kShared) {
        if (shared.field == field && Control<QCheckBox>(shared.box)->isChecked())
            ApplyToAllRows(rows_, field, SharedValue());
    }
}

void CEditCDTagDlg::ApplyTicked() {
    for (const TSharedControl& shared : kShared) ApplyIfTicked(shared.field);
}

void CEditCDTagDlg::OnCommand(int id) {
    if (id == kNext) Move(1);
    if (id == kPrevious) Move(-1);
    // Next and Previous are handled here, and the base class still sees every id.
    CSmallDialog::OnCommand(id);
}

void CEditCDTagDlg::Move(int step) {
    // A title that fails VerifyField stops the move, so the current row stays shown and unstored.
    if (!VerifyField(kTitle, "Title")) return;
    StoreRow();
    ApplyTicked();
    const int count = static_cast<int>(rows_.size());
    // Adding count keeps the sum non-negative before the modulo: with 5 rows, 0 - 1 gives 4, and 4
    // + 1 gives 0.
    row_ = (row_ + step + count) % count;
    ShowRow();
}

void CEditCDTagDlg::OnOk() {
    // Ticked boxes are applied from the controls first, and then the current row is stored.
    ApplyTicked();
    if (!VerifyField(kTitle, "Title")) return;
    StoreRow();
    if (page_.DriveDiscId() != discId_ && !AskCopyToNewDisc()) return;
    // A negative page count is treated as 0, e.g. 12 edited rows going onto a 10-row page copy
    // only the first 10.
    const std::size_t copied =
        std::min(rows_.size(), static_cast<std::size_t>(std::max(page_.TagRowCount(), 0)));
    page_.TakeTagRows(std::span<const TCDTagRow>(rows_).first(copied));
    End(1);
}

// The second text depends on the counts: equal, the page has fewer (giving pageRows), or it has
// more (giving dialogRows). Yes returns true, No ends the dialog with 2 and no copy, and Cancel
// returns false with the dialog still open.
bool CEditCDTagDlg::AskCopyToNewDisc() {
    const int pageRows = page_.TagRowCount();
    const int dialogRows = static_cast<int>(rows_.size());
    const std::string second = pageRows == dialogRows ? KeyedText("EditCDTag_CopyEven")
                               : pageRows < dialogRows
                                   ? FormatKeyedText("EditCDTag_CopyMore", {pageRows})
                                   : FormatKeyedText("EditCDTag_CopyLess", {dialogRows});
    const std::string caption = KeyedText("EditCDTag_Change");
    const int answer = ShowKeyedMessage(static_cast<QWidget*>(Window()), "EditCDTag_Copy",
                                        {page_.DriveText(), second},
                                        MB_YESNOCANCEL | MB_ICONQUESTION, caption.c_str());
    if (answer == IDNO) End(2);
    return answer == IDYES;
}
