#pragma once
// CEditSongTagDlg: the tag of one library song (title, artist, album, year,
// genre, comment), beside what the song file itself says (its format, the
// song's length, the file). Save writes the song record handed in and
// reports which fields the user changed from what the dialog showed, at
// their full length; what the caller then stores is its own business.

#include <QString>

#include "songsmith/dialogs/ui/small_dialog.h"
#include "songsmith/library/library_edits.h"

struct TSVT_Song;

class CEditSongTagDlg : public CSmallDialog {
public:
    static constexpr int kDialogId = 217;
    static constexpr int kTitle = 1003;
    static constexpr int kArtist = 1002;
    static constexpr int kAlbum = 1259;
    static constexpr int kYear = 1260;
    static constexpr int kGenre = 1261;
    static constexpr int kComment = 1265;
    static constexpr int kFormat = 1419;
    static constexpr int kLength = 1479;
    static constexpr int kFile = 1420;

    // The song stays the caller's; it changes only on Save.
    explicit CEditSongTagDlg(TSVT_Song& song) : song_(song) {}

    // After Save: the fields the user changed (title, artist and album
    // trimmed, the comment as typed, each whole), and what the song file
    // takes of them (the genre as its name or the text typed).
    const TSongTagChange& Changes() const { return changes_; }

protected:
    void OnInitDialog(QDialog& dialog) override;
    void OnOk() override;

private:
    TSVT_Song& song_;
    TSongTagChange changes_;
    // What each field showed when the dialog opened.
    QString shownTitle_;
    QString shownArtist_;
    QString shownAlbum_;
    QString shownComment_;
    int shownYear_ = 0;
    std::string shownGenre_;
};
