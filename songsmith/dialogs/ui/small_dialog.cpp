/*
 * Implements CSmallDialog: each open builds a fresh CSmallDialogFrame, the subclass adds its
 * controls through the Add helpers while dialog_ already points at it, and clicks, Escape and the
 * close box come back through OnCommand, OnEscape and OnClose. End stores result_ and finishes the
 * Qt window, and DoModal deletes that window after its wait while the result stays on the object.
 * The free functions fill and read the year and genre lists, keeping a value that has no line of
 * its own as the list's placeholder or edit text.
 */
#include "songsmith/dialogs/ui/small_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "platform/message_box.h"
#include "songsmith/base/genre_table.h"
#include "songsmith/base/keyed_message.h"
#include "songsmith/base/tag_fields.h"
#include "songsmith/base/ui/prog_string.h"
#include "utilities/ui/center_window.h"

namespace {

// The Qt window: forwards the close box and Escape to the dialog object.
class CSmallDialogFrame : public QDialog {
public:
    CSmallDialogFrame(QWidget* parent, CSmallDialog& owner) : QDialog(parent), owner_(owner) {}

protected:
    // Overriding reject stops QDialog from hiding the window on Escape; the dialog object decides,
    // by default as Cancel.
    void reject() override { owner_.OnEscape(); }
    void closeEvent(QCloseEvent* event) override {
        // Only a visible window reports a close, so closing a frame that End already hid does not
        // call OnClose and overwrite the result with 0; the close itself is always accepted.
        if (isVisible()) owner_.OnClose();
        event->accept();
    }

private:
    CSmallDialog& owner_;
};

// addItem stores its data in Qt::UserRole, so both lists find their lines by that role: the year
// list by year, the genre list by table index.
constexpr int kYearRole = Qt::UserRole;
constexpr int kGenreRole = Qt::UserRole;

}  // namespace

// dialog_ is a QPointer, so a window already destroyed reads as null here and the delete does
// nothing.
CSmallDialog::~CSmallDialog() {
    delete dialog_.data();
}

QDialog* CSmallDialog::Build(QWidget* owner) {
    // A second build throws away the earlier window and resets the result, so Result() reads
    // kStillOpen until the new window ends; when BeforeOpen refuses, no window is left.
    delete dialog_.data();
    result_ = kStillOpen;
    if (!BeforeOpen()) return nullptr;
    auto* frame = new CSmallDialogFrame(owner, *this);
    // dialog_ must be set before OnInitDialog, since the Add helpers give their controls dialog_
    // as parent and Control searches it.
    dialog_ = frame;
    OnInitDialog(*frame);
    Place(*frame, owner);
    return frame;
}

QDialog* CSmallDialog::Open(QWidget* owner) {
    QDialog* dialog = Build(owner);
    if (dialog != nullptr) dialog->show();
    return dialog;
}

int CSmallDialog::DoModal(QWidget* owner) {
    QDialog* dialog = Build(owner);
    // A dialog that refuses to open answers 2, as Cancel would.
    if (dialog == nullptr) return 2;
    dialog->exec();
    // The result survives the window's deletion because End stored it in result_.
    delete dialog_.data();
    // A window that went without a command (its owner closing) was closed.
    return result_ == kStillOpen ? 0 : result_;
}

void CSmallDialog::Place(QDialog& dialog, QWidget* owner) {
    CenterWindow(&dialog, owner);
}

void CSmallDialog::OnCommand(int id) {
    // Two plain ifs: any other id does nothing here unless a subclass overrides OnCommand.
    if (id == IDOK) OnOk();
    if (id == IDCANCEL) OnCancel();
}

void CSmallDialog::End(int result) {
    result_ = result;
    // done hides the window and ends a running exec; after Open the window only hides and lives on
    // until the next build or the destructor.
    if (dialog_ != nullptr) dialog_->done(result);
}

QLabel* CSmallDialog::AddLabel(int id, const QString& text, QRect where) {
    auto* label = new QLabel(text, dialog_);
    label->setObjectName(QString::number(id));
    // Keyed texts and record texts alike are shown as they stand.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(where);
    return label;
}

QLineEdit* CSmallDialog::AddEdit(int id, std::string_view text, QRect where) {
    // The view is read by its length, so it need not end with a terminating zero.
    auto* edit =
        new QLineEdit(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), dialog_);
    edit->setObjectName(QString::number(id));
    edit->setGeometry(where);
    return edit;
}

QPushButton* CSmallDialog::AddButton(int id, const QString& text, QRect where, bool isDefault) {
    auto* button = new QPushButton(text, dialog_);
    button->setObjectName(QString::number(id));
    button->setGeometry(where);
    // Enter presses only the button marked isDefault, never the one that happens to have the
    // focus.
    button->setAutoDefault(false);
    button->setDefault(isDefault);
    // The connection lives with the window; capturing this relies on the dialog object outliving
    // its window, which the destructor's delete keeps.
    QObject::connect(button, &QPushButton::clicked, dialog_, [this, id] { OnCommand(id); });
    return button;
}

void CSmallDialog::AddOkCancel(const char* okKey, int top, int width) {
    // For width 400: OK goes at 400 - 12 - 180 - 8 = 200 and ends at 290, Cancel at 400 - 12 - 90
    // = 298; with top 100 the window is fixed at 400 by 136.
    constexpr int kButtonWidth = 90;
    constexpr int kButtonHeight = 24;
    constexpr int kGap = 8;
    constexpr int kMargin = 12;
    // Ids 1 and 2 reach OnOk and OnCancel through OnCommand.
    AddButton(1, ProgString(okKey),
              {width - kMargin - 2 * kButtonWidth - kGap, top, kButtonWidth, kButtonHeight}, true);
    AddButton(2, ProgString("Cancel"),
              {width - kMargin - kButtonWidth, top, kButtonWidth, kButtonHeight});
    dialog_->setFixedSize(width, top + kButtonHeight + kMargin);
}

QCheckBox* CSmallDialog::AddCheckBox(int id, const QString& text, QRect where, bool checked) {
    auto* box = new QCheckBox(text, dialog_);
    box->setObjectName(QString::number(id));
    PlaceButton(box, where);
    box->setChecked(checked);
    return box;
}

QRadioButton* CSmallDialog::AddRadio(int id, const QString& text, QRect where, bool checked) {
    auto* radio = new QRadioButton(text, dialog_);
    radio->setObjectName(QString::number(id));
    PlaceButton(radio, where);
    radio->setChecked(checked);
    return radio;
}

QComboBox* CSmallDialog::AddYearList(int id, QRect where) {
    auto* list = new QComboBox(dialog_);
    list->setObjectName(QString::number(id));
    list->setGeometry(where);
    list->setMaxVisibleItems(12);
    // Newest year first, down to kYearListLast inclusive, each line carrying its year as data.
    for (int year = YearListFirst(); year >= kYearListLast; --year)
        list->addItem(QString::fromStdString(YearText(year)), year);
    // A year kept from the record is the list's placeholder: drawn as
    // plainly as a chosen one, not greyed like a hint.
    QPalette palette = list->palette();
    palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::ButtonText));
    list->setPalette(palette);
    // No line starts selected, so the placeholder can show a year the record kept.
    list->setCurrentIndex(-1);
    return list;
}

QComboBox* CSmallDialog::AddGenreList(int id, QRect where) {
    auto* list = new QComboBox(dialog_);
    list->setObjectName(QString::number(id));
    list->setGeometry(where);
    list->setEditable(true);
    // A name typed is read as typed: no completion that would change it, and
    // it never joins the table's lines.
    list->setCompleter(nullptr);
    // NoInsert keeps Enter from adding the typed name as a new line.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setMaxVisibleItems(12);
    for (int index = 0; index < kGenreTableCount; ++index)
        list->addItem(QString::fromUtf8(GenreTableName(index)), index);
    // Nothing is selected until ShowGenreNumber or ShowGenreName sets the list.
    list->setCurrentIndex(-1);
    return list;
}

std::string CSmallDialog::ControlText(int id) const {
    QString text;
    // An edit is tried first; a control that is neither kind gives an empty string. A non-editable
    // list with no selection gives its empty current text, not the placeholder.
    if (auto* edit = Control<QLineEdit>(id); edit != nullptr) {
        text = edit->text();
    } else if (auto* list = Control<QComboBox>(id); list != nullptr) {
        text = list->currentText();
    }
    return text.toStdString();
}

void CSmallDialog::FocusAndSelect(int id) {
    QWidget* control = Control(id);
    if (control == nullptr) return;
    control->setFocus(Qt::OtherFocusReason);
    // Only an editable combo box has a line edit whose text can be selected.
    if (auto* edit = qobject_cast<QLineEdit*>(control); edit != nullptr) edit->selectAll();
    if (auto* list = qobject_cast<QComboBox*>(control);
        list != nullptr && list->lineEdit() != nullptr)
        list->lineEdit()->selectAll();
}

bool CSmallDialog::VerifyField(int id, const char* fieldName) {
    // A text that TrimBlanks empties counts as missing, just as an empty one does.
    if (!TrimBlanks(ControlText(id)).empty()) return true;
    const std::string title = KeyedText("VerifyField_Title");
    // The warning is owned by the dialog so it comes up over it, with fieldName as the message's
    // argument.
    ShowKeyedMessage(static_cast<QWidget*>(dialog_), "VerifyField", {fieldName},
                     MB_OK | MB_ICONWARNING, title.c_str());
    // The focus moves after the warning is closed, so the user's next keys go into the missing
    // field.
    FocusAndSelect(id);
    return false;
}

void PlaceButton(QAbstractButton* button, QRect where) {
    if (button == nullptr) return;
    where.setWidth(std::min(where.width(), button->sizeHint().width()));
    button->setGeometry(where);
}

void ShowYear(QComboBox* list, int year) {
    if (list == nullptr) return;
    // findData gives -1 for a year with no line.
    const int line = list->findData(year, kYearRole);
    list->setCurrentIndex(line);
    // A year without a line, other than 0, leaves nothing selected and shows YearText(year) as
    // placeholder; year 0 clears the placeholder.
    list->setPlaceholderText(line < 0 && year != 0 ? QString::fromStdString(YearText(year))
                                                   : QString());
}

int ReadYear(const QComboBox* list) {
    if (list == nullptr) return 0;
    // A selected line wins; otherwise the placeholder that ShowYear set is what gets read back.
    const QString text = list->currentIndex() >= 0 ? list->currentText() : list->placeholderText();
    return YearFromListText(text.toStdString());
}

void ShowGenreNumber(QComboBox* list, int number, std::string_view otherText) {
    if (list == nullptr) return;
    // Numbers outside 0 to kGenreTableCount - 1 skip the search, so -1 or 200 both give no line.
    const int line =
        number >= 0 && number < kGenreTableCount ? list->findData(number, kGenreRole) : -1;
    list->setCurrentIndex(line);
    // The edit text is set only when no line is chosen; with a line selected, its own name is
    // shown.
    if (line < 0)
        list->setEditText(
            QString::fromUtf8(otherText.data(), static_cast<qsizetype>(otherText.size())));
}

void ShowGenreName(QComboBox* list, std::string_view name) {
    if (list == nullptr) return;
    const std::int32_t index = GenreTableIndex(name);
    // kNoGenre becomes -1 so nothing is selected and the name stays as given.
    ShowGenreNumber(list, index == kNoGenre ? -1 : index, name);
}

std::string GenreListText(const QComboBox* list) {
    // For the editable genre list the current text is the edit text: a chosen name or one typed.
    return list == nullptr ? std::string() : list->currentText().toStdString();
}
