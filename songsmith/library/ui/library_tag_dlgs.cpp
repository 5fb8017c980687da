/*
 * Builds and reads the three tag dialogs declared in the header. Each OnInitDialog lays out
 * labelled fields on the shared kRows grid, fills them from the caller's text or from the record,
 * and then reads back what the controls show. The artist and album OnOk compare the controls
 * against those read-back values: only changed fields are written into the record and into the
 * result the caller takes. They then end with 1, the value the page's dialog wrapper treats as OK.
 * The genre OnOk has no such comparison and always rewrites the record's number from the matched
 * table entry.
 */
#include "songsmith/library/ui/library_tag_dlgs.h"

#include <QComboBox>
#include <QLineEdit>

#include "songsmith/base/genre_table.h"
#include "songsmith/base/tag_fields.h"
#include "songsmith/base/ui/prog_string.h"
#include "songvault/records.h"

namespace {

constexpr int kWidth = 380;
const CFieldRows kRows(CFieldRows::kMargin, 70, kWidth);

// The text a name field shows: the one given, else the record's copy.
template <std::size_t N>
std::string ShownName(const std::string& given, const char (&stored)[N]) {
    // An empty given text falls back to the record's stored field. A given text wins even when the
    // record holds a shorter copy of it.
    return given.empty() ? std::string(FieldText(stored)) : given;
}

}  // namespace

void CEditArtistDlg::OnInitDialog(QDialog& dialog) {
    dialog.setObjectName(QString::number(kDialogId));
    dialog.setWindowTitle(ProgString("EditArtist_Title"));
    AddLabel(kNoId, ProgString("EditTag_LabelArtist"), kRows.Label(0));
    AddEdit(kName, ShownName(shown_, artist_.name), kRows.Field(0));
    AddOkCancel("OK", kRows.ButtonsTop(1), kWidth);
    FocusAndSelect(kName);
    // Read back from the control after it was filled, so OnOk compares like with like rather than
    // against the std::string passed in.
    shownText_ = Control<QLineEdit>(kName)->text();
}

void CEditArtistDlg::OnOk() {
    // A failed check returns before End, so the dialog stays open.
    if (!VerifyField(kName, "Artist")) return;
    // A name left as shown is no edit: the songs' files keep theirs.
    name_.reset();
    // name_ keeps the whole typed text for the song files, while CopyToField writes only the
    // record's fixed-size field.
    if (Control<QLineEdit>(kName)->text() != shownText_) {
        name_ = ControlText(kName);
        CopyToField(*name_, artist_.name);
    }
    End(1);
}

void CEditAlbumDlg::OnInitDialog(QDialog& dialog) {
    dialog.setObjectName(QString::number(kDialogId));
    dialog.setWindowTitle(ProgString("EditAlbum_Title"));
    AddLabel(kNoId, ProgString("EditTag_LabelArtist"), kRows.Label(0));
    AddEdit(kArtist, ShownName(givenArtist_, album_.artist), kRows.Field(0));
    AddLabel(kNoId, ProgString("EditTag_LabelAlbum"), kRows.Label(1));
    AddEdit(kAlbum, ShownName(givenName_, album_.name), kRows.Field(1));
    AddLabel(kNoId, ProgString("EditTag_LabelYear"), kRows.Label(2));
    ShowYear(AddYearList(kYear, kRows.Field(2, 90)), album_.year);
    AddLabel(kNoId, ProgString("EditTag_LabelGenre"), kRows.Label(3));
    ShowGenreNumber(AddGenreList(kGenre, kRows.Field(3, 200)), album_.genre, GenreTextOfNumber(album_.genre));
    AddOkCancel("OK", kRows.ButtonsTop(4), kWidth);
    FocusAndSelect(kAlbum);
    // These values are captured after all fields are filled, so OnOk sees an unchanged field as
    // equal to its captured value.
    shownArtist_ = Control<QLineEdit>(kArtist)->text();
    shownName_ = Control<QLineEdit>(kAlbum)->text();
    shownYear_ = ReadYear(Control<QComboBox>(kYear));
    shownGenre_ = GenreListText(Control<QComboBox>(kGenre));
}

void CEditAlbumDlg::OnOk() {
    if (!VerifyField(kArtist, "Artist") || !VerifyField(kAlbum, "Album")) return;
    changes_ = {};
    if (Control<QLineEdit>(kArtist)->text() != shownArtist_) {
        changes_.artist = ControlText(kArtist);
        CopyToField(*changes_.artist, album_.artist);
    }
    if (Control<QLineEdit>(kAlbum)->text() != shownName_) {
        changes_.name = ControlText(kAlbum);
        CopyToField(*changes_.name, album_.name);
    }
    // A year or genre left as shown is no edit: the songs keep their own.
    if (const int year = ReadYear(Control<QComboBox>(kYear)); year != shownYear_) {
        changes_.year = year;
        album_.year = static_cast<std::int16_t>(year);
    }
    if (const std::string genre = GenreListText(Control<QComboBox>(kGenre)); genre != shownGenre_) {
        // Read as every genre box reads it: a name the list does not have
        // (or has in another case) is not lost on its way to the files.
        const TGenreMatch match = ReadGenreBox(genre);
        // A text matching no table genre sets the index to kNoGenre and keeps the text as
        // ownGenre. The record then stores kNoGenre as its number.
        changes_.genre = match.index;
        if (match.index == kNoGenre) changes_.ownGenre = match.name;
        album_.genre = static_cast<std::int16_t>(changes_.genre);
    }
    End(1);
}

void CEditGenreDlg::OnInitDialog(QDialog& dialog) {
    dialog.setObjectName(QString::number(kDialogId));
    dialog.setWindowTitle(ProgString("EditGenre_Title"));
    AddLabel(kNoId, ProgString("EditTag_LabelGenre"), kRows.Label(0));
    ShowGenreNumber(AddGenreList(kGenre, kRows.Field(0, 200)), genre_.genre);
    AddOkCancel("OK", kRows.ButtonsTop(1), kWidth);
    FocusAndSelect(kGenre);
}

void CEditGenreDlg::OnOk() {
    // The typed text is matched without regard to case. On a match, the record takes the table's
    // number and name and ownText_ is empty. Otherwise the number becomes kNoGenre, the record's
    // name stays, and ownText_ holds the typed text trimmed of blanks.
    const std::string typed = GenreListText(Control<QComboBox>(kGenre));
    const TGenreMatch match = MatchGenreNoCase(typed);
    genre_.genre = static_cast<std::int16_t>(match.index);
    if (match.index != kNoGenre) CopyToField(match.name, genre_.name);
    ownText_ = match.index == kNoGenre ? std::string(TrimBlanks(typed)) : std::string();
    End(1);
}
