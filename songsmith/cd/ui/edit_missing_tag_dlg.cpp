/*
 * Runs a fill-in dialog for the artist, album, year and genre of a disc record. Create logs what
 * the record holds and runs the dialog modally. OnInitDialog lays out the four labelled fields
 * from the record and focuses the first empty one, and OnOk checks the fields and writes them
 * back. The record is read when the dialog opens and written only on Save; with no record, the
 * fields start empty and Save ends the dialog without writing anything.
 */
#include "songsmith/cd/ui/edit_missing_tag_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <string>

#include "filekit/log.h"
#include "songsmith/base/genre_table.h"
#include "songsmith/base/tag_fields.h"
#include "songsmith/base/ui/prog_string.h"
#include "titlefetch/disc_record.h"

namespace {

constexpr int kWidth = 400;
// One row layout, built once, gives the place of every label and field here.
const CFieldRows kRows(CFieldRows::kMargin, 80, kWidth);

}  // namespace

int CEditMissingTagDlg::Create(QWidget* owner) {
    if (record_ != nullptr) {
        const std::string artist(FieldText(record_->artist));
        const std::string album(FieldText(record_->title));
        LogFmt("CEditMissingTagDlg::Create - Record artist = %s, album = %s, year = %d, genre = %d",
               artist.c_str(), album.c_str(), static_cast<int>(record_->year),
               // The record keeps its genre as text; its number is the
               // table's.
               static_cast<int>(GenreTableIndex(FieldText(record_->genre))));
    }
    return DoModal(owner);
}

void CEditMissingTagDlg::OnInitDialog(QDialog& dialog) {
    dialog.setObjectName(QString::number(kDialogId));
    dialog.setWindowTitle(ProgString("EditCDMTag_Title"));
    AddLabel(kLabels[0], ProgString("EditCDMTag_Label0"), kRows.Label(0));
    AddLabel(kLabels[1], ProgString("EditCDMTag_Label1"), kRows.Label(1));
    AddLabel(kLabels[2], ProgString("EditCDMTag_Label2"), kRows.Label(2));
    AddLabel(kLabels[3], ProgString("EditCDMTag_Label3"), kRows.Label(3));
    AddEdit(kArtist, record_ != nullptr ? FieldText(record_->artist) : "", kRows.Field(0));
    AddEdit(kAlbum, record_ != nullptr ? FieldText(record_->title) : "", kRows.Field(1));
    QComboBox* year = AddYearList(kYear, kRows.Field(2, 90));
    QComboBox* genre = AddGenreList(kGenre, kRows.Field(3, 200));
    AddOkCancel("EditTag_Save", kRows.ButtonsTop(4), kWidth);
    // With no record nothing is preselected: the year and genre lists stay as they were added, and
    // the artist field takes the focus.
    if (record_ == nullptr) {
        FocusAndSelect(kArtist);
        return;
    }
    ShowYear(year, record_->year);
    ShowGenreName(genre, FieldText(record_->genre));
    // The first field that is missing gets the focus.
    const int first = record_->artist[0] == '\0'  ? kArtist
                      : record_->title[0] == '\0' ? kAlbum
                      : record_->year == 0        ? kYear
                                                  : kGenre;
    // Example: a record with artist and album filled but year 0 focuses the year list; once those
    // three are set, the genre list gets the focus whether or not the genre is empty.
    FocusAndSelect(first);
}

void CEditMissingTagDlg::OnOk() {
    // The artist is checked before the album; if either check fails, the dialog returns here
    // without writing anything and stays open.
    if (submit_ && (!VerifyField(kArtist, "Artist") || !VerifyField(kAlbum, "Album"))) return;
    if (record_ != nullptr) {
        // artist_ and album_ keep the whole typed texts before CopyToField stores them in the
        // record's fields.
        artist_ = ControlText(kArtist);
        album_ = ControlText(kAlbum);
        CopyToField(artist_, record_->artist);
        CopyToField(album_, record_->title);
        // The genre goes back into the record as the list's text, the form Create and OnInitDialog
        // read it in.
        record_->year = ReadYear(Control<QComboBox>(kYear));
        CopyToField(GenreListText(Control<QComboBox>(kGenre)), record_->genre);
    }
    // Each Save that passes the checks ends here with 1, with or without a record.
    End(1);
}
