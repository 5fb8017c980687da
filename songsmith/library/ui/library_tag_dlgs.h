#pragma once
// The Library page's editors of one record each: an artist's name, an
// album (its artist, name, year and genre) and a genre. Names show as the
// caller gives them (the songs' files' whole texts; the record's 63-byte
// copies when none are given). OK writes the record handed in (the
// library's copies) and keeps what the user changed from what was shown,
// whole as typed, for the song files; Cancel and the close box leave the
// record as it was.

#include <QString>
#include <optional>
#include <string>
#include <utility>

#include "songsmith/dialogs/ui/small_dialog.h"
#include "songsmith/library/library_edit_command.h"

struct TSVT_Album;
struct TSVT_Artist;
struct TSVT_Genre;

class CEditArtistDlg : public CSmallDialog {
public:
    static constexpr int kDialogId = 225;
    static constexpr int kName = 1062;

    // shown: the name to show, whole; empty: the record's.
    explicit CEditArtistDlg(TSVT_Artist& artist, std::string shown = {})
        : artist_(artist), shown_(std::move(shown)) {}

    // After OK: the name as typed, whole, when the user changed it from
    // what was shown.
    const std::optional<std::string>& Name() const { return name_; }

protected:
    void OnInitDialog(QDialog& dialog) override;
    void OnOk() override;

private:
    TSVT_Artist& artist_;
    std::string shown_;
    QString shownText_;
    std::optional<std::string> name_;
};

class CEditAlbumDlg : public CSmallDialog {
public:
    static constexpr int kDialogId = 273;
    static constexpr int kArtist = 1065;
    static constexpr int kAlbum = 1064;
    static constexpr int kYear = 1002;
    static constexpr int kGenre = 1384;

    // shownArtist, shownName: the texts to show, whole; empty: the
    // record's.
    explicit CEditAlbumDlg(TSVT_Album& album, std::string shownArtist = {}, std::string shownName = {})
        : album_(album), givenArtist_(std::move(shownArtist)), givenName_(std::move(shownName)) {}

    // After OK.
    const TAlbumChange& Changes() const { return changes_; }

protected:
    void OnInitDialog(QDialog& dialog) override;
    void OnOk() override;

private:
    TSVT_Album& album_;
    TAlbumChange changes_;
    std::string givenArtist_;
    std::string givenName_;
    QString shownArtist_;
    QString shownName_;
    int shownYear_ = 0;
    std::string shownGenre_;
};

// A genre record is renamed only to a name of the genre table, matched
// without regard to case; any other text leaves the name and sets the
// number to 255 (none), and is kept as the genre of the user's own that
// the songs' files take (OwnText).
class CEditGenreDlg : public CSmallDialog {
public:
    static constexpr int kDialogId = 268;
    static constexpr int kGenre = 1357;

    explicit CEditGenreDlg(TSVT_Genre& genre) : genre_(genre) {}

    // After OK: the text typed when it names no genre of the list, trimmed;
    // empty when it does, or when the user chose no genre.
    const std::string& OwnText() const { return ownText_; }

protected:
    void OnInitDialog(QDialog& dialog) override;
    void OnOk() override;

private:
    TSVT_Genre& genre_;
    std::string ownText_;
};
