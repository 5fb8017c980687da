#include "songsmith/library/ui/edit_song_tag_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <string>

#include "songsmith/base/genre_table.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/library/song_file_texts.h"
#include "songsmith/base/tag_fields.h"
#include "songsmith/base/ui/prog_string.h"
#include "songvault/records.h"

namespace {

constexpr int kWidth = 440;
const CFieldRows kRows(CFieldRows::kMargin, 80, kWidth);

// What the song file says, its texts whole (the store keeps 63-byte copies
// of them, which an edit would write back cut); "<Unknown>" as its format
// when it cannot be read.
TSongFileTexts ReadFile(const char* path) {
    std::optional<TSongFileTexts> texts = ReadSongFileTexts(path);
    if (texts) return *texts;
    TSongFileTexts unknown;
    unknown.format = KeyedText("EditTag_Unknown");
    return unknown;
}

// A text field shows the file's text; where the file was not read, has no
// tag, or holds no such text, the store's.
template <std::size_t N>
std::string Shown(const TSongFileTexts& file, const std::string& fileText, const char (&stored)[N]) {
    return file.tagged && !fileText.empty() ? fileText : std::string(FieldText(stored));
}

// The genre a song shows: a number of the list selects its line; another
// number shows its name or "(n)"; no number, the file's own text.
std::string OtherGenreText(int number, const std::string& fileText) {
    return number == kNoGenre ? fileText : GenreTextOfNumber(number);
}

}  // namespace

void CEditSongTagDlg::OnInitDialog(QDialog& dialog) {
    dialog.setObjectName(QString::number(kDialogId));
    dialog.setWindowTitle(ProgString("EditSongTag_Title"));
    const TSongFileTexts file = ReadFile(song_.path);

    AddLabel(kNoId, ProgString("EditTag_LabelTitle"), kRows.Label(0));
    AddEdit(kTitle, Shown(file, file.title, song_.title), kRows.Field(0));
    AddLabel(kNoId, ProgString("EditTag_LabelArtist"), kRows.Label(1));
    AddEdit(kArtist, Shown(file, file.artist, song_.artist), kRows.Field(1));
    AddLabel(kNoId, ProgString("EditTag_LabelAlbum"), kRows.Label(2));
    AddEdit(kAlbum, Shown(file, file.album, song_.album), kRows.Field(2));
    AddLabel(kNoId, ProgString("EditTag_LabelYear"), kRows.Label(3));
    ShowYear(AddYearList(kYear, kRows.Field(3, 90)), song_.year);
    AddLabel(kNoId, ProgString("EditTag_LabelGenre"), kRows.Label(4));
    ShowGenreNumber(AddGenreList(kGenre, kRows.Field(4, 200)), song_.genre, OtherGenreText(song_.genre, file.genre));
    AddLabel(kNoId, ProgString("EditTag_LabelComment"), kRows.Label(5));
    AddEdit(kComment, Shown(file, file.comment, song_.comment), kRows.Field(5));

    AddLabel(kNoId, ProgString("EditTag_LabelFormat"), kRows.Label(6));
    AddLabel(kFormat, QString::fromStdString(file.format), kRows.Field(6));
    AddLabel(kNoId, ProgString("EditTag_LabelLength"), kRows.Label(7));
    AddLabel(kLength, QString::fromStdString(SongLengthText(song_.lengthMs)), kRows.Field(7));
    AddLabel(kNoId, ProgString("EditTag_LabelFile"), kRows.Label(8));
    QLineEdit* path = AddEdit(kFile, FieldText(song_.path), kRows.Field(8));
    path->setReadOnly(true);
    path->setCursorPosition(0);

    AddOkCancel("EditTag_Save", kRows.ButtonsTop(9), kWidth);
    FocusAndSelect(kTitle);

    shownTitle_ = Control<QLineEdit>(kTitle)->text();
    shownArtist_ = Control<QLineEdit>(kArtist)->text();
    shownAlbum_ = Control<QLineEdit>(kAlbum)->text();
    shownComment_ = Control<QLineEdit>(kComment)->text();
    shownYear_ = ReadYear(Control<QComboBox>(kYear));
    shownGenre_ = GenreListText(Control<QComboBox>(kGenre));
}

void CEditSongTagDlg::OnOk() {
    if (!VerifyField(kTitle, "Title")) return;
    changes_ = {};
    TSongTagEdit file;
    // A text field the user changed: trimmed (or as typed) and whole.
    const auto text = [&](int id, const QString& shown, bool trim, std::optional<std::string>& change,
                          std::optional<std::string>& written) {
        if (Control<QLineEdit>(id)->text() == shown) return;
        const std::string typed = ControlText(id);
        change = trim ? std::string(TrimBlanks(typed)) : typed;
        written = change;
    };
    text(kTitle, shownTitle_, true, changes_.title, file.title);
    text(kArtist, shownArtist_, true, changes_.artist, file.artist);
    text(kAlbum, shownAlbum_, true, changes_.album, file.album);
    text(kComment, shownComment_, false, changes_.comment, file.comment);
    if (const int year = ReadYear(Control<QComboBox>(kYear)); year != shownYear_) {
        changes_.year = year;
        file.year = year > 0 ? std::to_string(year) : std::string();
    }
    if (const std::string genre = GenreListText(Control<QComboBox>(kGenre)); genre != shownGenre_) {
        // A name the list does not have is the user's own: the file takes it
        // as typed, the store holds no number for it.
        const TGenreMatch match = ReadGenreBox(genre);
        changes_.genre = match.index;
        file.genre = match.name;
    }
    changes_.file = file;

    // The record takes the library's copies of what changed.
    if (changes_.title) CopyToField(*changes_.title, song_.title);
    if (changes_.artist) CopyToField(*changes_.artist, song_.artist);
    if (changes_.album) CopyToField(*changes_.album, song_.album);
    if (changes_.comment) CopyToField(*changes_.comment, song_.comment);
    if (changes_.year >= 0) song_.year = static_cast<std::int16_t>(changes_.year);
    if (changes_.genre >= 0) song_.genre = static_cast<std::int16_t>(changes_.genre);
    End(1);
}
