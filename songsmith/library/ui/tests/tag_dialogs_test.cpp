// The tag editors of the library, offscreen by control id, boxes answered by
// the scripted UI services: the required-field check, the year list (years
// outside it kept, 0 kept), the genre list, cuts into 64-byte fields.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstring>
#include <optional>
#include <string>

#include "platform/message_box.h"
#include "platform/user_folders.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/tag_fields.h"
#include "songsmith/library/ui/edit_song_tag_dlg.h"
#include "songsmith/library/ui/library_tag_dlgs.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/drawing/ui/tests/clipped_text.h"
#include "songvault/records.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "testsupport/gui_input.h"
#include "testsupport/temp_dir.h"
#include "testsupport/widget_png.h"
#include "tonecore/engine/engine_startup.h"
#include "utilities/keyed_text.h"

namespace {

using testsupport::ClickControl;
using testsupport::FindControl;

// Round-trips the bytes through QString: invalid UTF-8 is replaced while decoding, so the
// re-encoded bytes differ from the input, and the comparison fails for any broken or half-cut
// sequence.
bool IsValidUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
               .toUtf8()
               .toStdString() == text;
}

class TagDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loads the program's strings before any dialog is built, so ProgString and KeyedText have
        // texts for the titles, captions and messages the tests compare against.
        SetStringFile(FindResourceFile("progstrings.txt").c_str());
        // The owner is given a fixed place and shown, so each dialog has a visible parent and the
        // DoModal test has a known centre to measure against.
        owner_.setGeometry(100, 100, 600, 500);
        owner_.show();
    }

    // Value-initialised with {} so every byte past the copied texts is zero; the title test can
    // then compare whole records with memcmp. A length of 187400 ms is 187.4 seconds, which the
    // song editor shows as "3:07".
    static TSVT_Song Song(const char* title, int year, int genre) {
        TSVT_Song song{};
        CopyToField(title, song.title);
        CopyToField("Some Artist", song.artist);
        CopyToField("Some Album", song.album);
        CopyToField("a comment", song.comment);
        song.year = static_cast<std::int16_t>(year);
        song.genre = static_cast<std::int16_t>(genre);
        song.lengthMs = 187'400;
        CopyToField("/nowhere/song.mp3", song.path);
        return song;
    }
    static QLineEdit* Edit(QDialog* dialog, int id) { return FindControl<QLineEdit>(dialog, id); }
    static QComboBox* List(QDialog* dialog, int id) { return FindControl<QComboBox>(dialog, id); }
    static void SetText(QDialog* dialog, int id, const QString& text) {
        Edit(dialog, id)->setText(text);
    }
    // Selects the year list's line of year.
    static void ChooseYear(QComboBox* list, int year) {
        // findText matches the whole text, so a year that has no line gives -1. The ASSERT returns
        // only from this helper, not from the calling test.
        const int line = list->findText(QString::number(year));
        ASSERT_GE(line, 0) << year;
        list->setCurrentIndex(line);
    }

    QWidget owner_;
};

// Runs once with an empty title and once with spaces and a tab, so a title made only of blanks
// counts as empty.
TEST_F(TagDialogsTest, AnEmptyOrBlankTitleIsRefusedWithTheFocusOnIt) {
    for (const char* title : {"", "  \t  "}) {
        testsupport::CFakeUiServices ui;
        // Scripts the answer to the one warning box the check raises; the test then reads back the
        // box's text, caption and flags from the recorded calls.
        ui.ExpectMessage("VerifyField", IDOK);
        TSVT_Song song = Song("Old Title", 2001, 17);
        const TSVT_Song before = song;
        CEditSongTagDlg dlg(song);
        QDialog* dialog = dlg.Open(&owner_);
        ASSERT_NE(dialog, nullptr);
        SetText(dialog, CEditSongTagDlg::kTitle, QString::fromUtf8(title));
        // Focus is moved away first, so the check below shows that the refusal itself puts the
        // focus back on the title and selects its text.
        Edit(dialog, CEditSongTagDlg::kArtist)->setFocus();
        // Control id 1 is OK; the Cancel test uses id 2.
        ClickControl(dialog, 1);
        // A refused OK leaves the dialog open with kStillOpen as its result rather than an OK or
        // Cancel result.
        EXPECT_EQ(dlg.Result(), CSmallDialog::kStillOpen) << "'" << title << "'";
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->focusWidget(), Edit(dialog, CEditSongTagDlg::kTitle));
        EXPECT_EQ(Edit(dialog, CEditSongTagDlg::kTitle)->selectedText(), QString::fromUtf8(title));
        // Compares every byte of the record with the copy taken before the dialog opened, so even
        // a partial write of another field would fail here.
        EXPECT_EQ(std::memcmp(&song, &before, sizeof song), 0) << "nothing stored";
        const auto calls = ui.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, "Please type the Title: it cannot be left empty.");
        EXPECT_EQ(calls[0].caption, KeyedText("VerifyField_Title"));
        EXPECT_EQ(calls[0].flags, MB_OK | MB_ICONWARNING);
    }
}

TEST_F(TagDialogsTest, TheYearListKeepsYearsOutsideItAndZero) {
    const int next = YearListFirst();
    const struct {
        int year;       // in the record
        int choose;     // a line the user picks; 0: none
        int shownLine;  // -1: none selected
        QString shown;  // the list's text
        int stored;
    } cases[] = {
        {2015, 0, next - 2015, "2015", 2015},
        {1850, 0, -1, "1850", 1850},  // before the list
        {next + 5, 0, -1, QString::number(next + 5), next + 5},
        {0, 0, -1, "", 0},
        {1850, 1999, next - 1999, "1999", 1999},
        {0, next, 0, QString::number(next), next},
        {2015, 1900, next - 1900, "1900", 1900},
    };
    for (const auto& c : cases) {
        TSVT_Song song = Song("T", c.year, 255);
        CEditSongTagDlg dlg(song);
        QDialog* dialog = dlg.Open(&owner_);
        QComboBox* years = List(dialog, CEditSongTagDlg::kYear);
        // next - 1900 + 1 lines: both ends are in the list.
        EXPECT_EQ(years->count(), next - 1900 + 1);
        EXPECT_EQ(years->itemText(0), QString::number(next));
        // With a year chosen, the chosen line is what gets stored. Otherwise the year the record
        // had must show with no line selected when it lies outside the list or is 0.
        if (c.choose != 0)
            ChooseYear(years, c.choose);
        else {
            EXPECT_EQ(years->currentIndex(), c.shownLine) << c.year;
        }
        // With no line selected the year is shown as placeholder text: 1850 and next + 5 still
        // show as numbers, and 0 shows nothing.
        const QString shown =
            years->currentIndex() >= 0 ? years->currentText() : years->placeholderText();
        EXPECT_EQ(shown, c.shown) << c.year;
        ClickControl(dialog, 1);
        EXPECT_EQ(dlg.Result(), 1);
        // A year outside the list, or 0, survives OK unchanged unless another line was picked:
        // 1850 then 1999 stores 1999.
        EXPECT_EQ(song.year, c.stored) << c.year << " chosen " << c.choose;
    }
}

TEST_F(TagDialogsTest, SongTagShowsTheRecordAndStoresTrimmedCutFields) {
    testsupport::TempDir dir;
    // A tiny PCM WAV file the song loader can read.
    const std::string wav = dir.File("tone.wav");
    {
        // A tenth of a second of 44100 Hz frames at 4 bytes each: 4410 × 4 = 17640 zero bytes of
        // silence.
        std::string pcm(44100 / 10 * 4, '\0');
        // Writes v as n little-endian bytes, the byte order of every RIFF size and format field.
        auto le = [](std::uint32_t v, int n) {
            std::string s;
            for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
            return s;
        };
        // The 16-byte PCM format block: format 1, 2 channels, 44100 Hz, 176400 bytes a second,
        // 4-byte frames, 16 bits per sample.
        const std::string fmt =
            le(1, 2) + le(2, 2) + le(44100, 4) + le(44100 * 4, 4) + le(4, 2) + le(16, 2);
        const std::string body =
            "WAVE" + std::string("fmt ") + le(16, 4) + fmt + "data" + le(pcm.size(), 4) + pcm;
        // The RIFF size counts everything after itself: "WAVE", the format chunk and the data
        // chunk.
        testsupport::WriteWholeFile(wav, "RIFF" + le(body.size(), 4) + body);
    }
    // The engine is started so the dialog can read the file's format; the destructor below shuts
    // it down on every way out of the test, including a failed ASSERT.
    ASSERT_EQ(SoundEngineStartup(nullptr), 1);
    struct TEngine {
        ~TEngine() { SoundEngineShutdown(); }
    } engine;

    // The same checks run against a file the loader can read and a path that does not exist, which
    // must show "<Unknown>" as its format.
    for (const bool readable : {true, false}) {
        TSVT_Song song = Song("  Title  ", 2001, 255);
        CopyToField(readable ? wav : dir.File("missing.wav"), song.path);
        CEditSongTagDlg dlg(song);
        QDialog* dialog = dlg.Open(&owner_);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("217"));
        EXPECT_EQ(dialog->windowTitle(), ProgString("EditSongTag_Title"));
        // On opening, the focus is on the title with all of its text selected, spaces included.
        EXPECT_EQ(dialog->focusWidget(), Edit(dialog, CEditSongTagDlg::kTitle));
        EXPECT_EQ(Edit(dialog, CEditSongTagDlg::kTitle)->selectedText(),
                  QStringLiteral("  Title  "));
        EXPECT_EQ(Edit(dialog, CEditSongTagDlg::kArtist)->text(), QStringLiteral("Some Artist"));
        EXPECT_EQ(Edit(dialog, CEditSongTagDlg::kComment)->text(), QStringLiteral("a comment"));
        EXPECT_EQ(FindControl<QLabel>(dialog, CEditSongTagDlg::kLength)->text(),
                  QStringLiteral("3:07"));
        EXPECT_EQ(Edit(dialog, CEditSongTagDlg::kFile)->text().toStdString(), song.path);
        const QString format = FindControl<QLabel>(dialog, CEditSongTagDlg::kFormat)->text();
        if (readable) {
            EXPECT_NE(format, QStringLiteral("<Unknown>"));
            EXPECT_FALSE(format.isEmpty());
            testsupport::ExpectNoClippedText(dialog);
            testsupport::SaveWidgetPng(dialog, QStringLiteral("edit_song_tag"));
        } else {
            EXPECT_EQ(format, QStringLiteral("<Unknown>"));
        }
        // A genre number of 255 shows none, and saving with none stores 255.
        EXPECT_EQ(List(dialog, CEditSongTagDlg::kGenre)->currentIndex(), -1);
        EXPECT_TRUE(List(dialog, CEditSongTagDlg::kGenre)->currentText().isEmpty());

        // 300 bytes of artist, and an album whose two-byte character
        // crosses the field's last byte.
        SetText(dialog, CEditSongTagDlg::kArtist, QString(300, QChar('a')));
        // 62 'b' bytes, then a two-byte é at bytes 63 and 64, then "cd": 66 bytes. A 63-byte field
        // cannot hold the whole é, so the record keeps only the 62 'b' bytes, which must still be
        // valid UTF-8.
        SetText(dialog, CEditSongTagDlg::kAlbum,
                QString(62, QChar('b')) + QString::fromUtf8("\xC3\xA9") + "cd");
        SetText(dialog, CEditSongTagDlg::kComment, QStringLiteral("  spaced  "));
        ClickControl(dialog, 1);
        EXPECT_EQ(dlg.Result(), 1);
        // A field left as shown is no edit: neither trimmed nor written.
        EXPECT_STREQ(song.title, "  Title  ");
        // The 300-byte artist is cut to the 63 bytes the field holds.
        EXPECT_EQ(FieldText(song.artist), std::string(63, 'a'));
        EXPECT_EQ(FieldText(song.album), std::string(62, 'b'));
        EXPECT_TRUE(IsValidUtf8(FieldText(song.album)));
        EXPECT_STREQ(song.comment, "  spaced  ") << "the comment is stored as typed";
        EXPECT_EQ(song.genre, 255);
        EXPECT_EQ(song.year, 2001);
        // The changes, whole as typed: the song file's texts.
        const TSongTagChange& changes = dlg.Changes();
        EXPECT_FALSE(changes.title);
        EXPECT_EQ(changes.artist, std::string(300, 'a'));
        EXPECT_EQ(changes.album, std::string(62, 'b') + "\xC3\xA9" + "cd");
        EXPECT_EQ(changes.comment, "  spaced  ");
        EXPECT_EQ(changes.year, -1);
        EXPECT_EQ(changes.genre, -1);
        // The file's edit carries only the fields that changed: the artist matches the record's
        // change, and title, year and genre stay unset.
        ASSERT_TRUE(changes.file);
        EXPECT_EQ(changes.file->artist, changes.artist);
        EXPECT_FALSE(changes.file->title || changes.file->year || changes.file->genre);
    }
}

// A song's genre the list has no line for shows as the song has it: the
// engine's name of 126-147, "(n)" past them, and with no number the text
// the song file itself holds. Saved untouched it is no change; the song
// file takes only what the user changed.
TEST_F(TagDialogsTest, SongTagShowsAndKeepsGenresTheListHasNoLineFor) {
    testsupport::TempDir dir;
    // A WAV file whose INFO list names a genre of its own.
    const std::string wav = dir.File("own.wav");
    {
        auto le = [](std::uint32_t v, int n) {
            std::string s;
            for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
            return s;
        };
        const std::string pcm(4410 * 4, '\0');
        const std::string fmt = le(1, 2) + le(2, 2) + le(44100, 4) + le(44100 * 4, 4) + le(4, 2) + le(16, 2);
        // One IGNR item of 9 bytes, "Chiptune" with its terminator; the trailing '\0' is the pad
        // byte RIFF puts after odd-sized data.
        const std::string info = "INFO" + std::string("IGNR") + le(9, 4) + std::string("Chiptune\0", 9) + '\0';
        // The LIST chunk follows the data chunk; its size counts "INFO" and the one item with its
        // pad.
        const std::string body = "WAVE" + std::string("fmt ") + le(16, 4) + fmt + "data" + le(pcm.size(), 4) + pcm +
                                 "LIST" + le(info.size(), 4) + info;
        testsupport::WriteWholeFile(wav, "RIFF" + le(body.size(), 4) + body);
    }
    ASSERT_EQ(SoundEngineStartup(nullptr), 1);
    struct TEngine {
        ~TEngine() { SoundEngineShutdown(); }
    } engine;
    const struct {
        int genre;
        const char* shown;
    } cases[] = {{130, "Terror"}, {147, "Synthpop"}, {200, "(200)"}, {255, "Chiptune"}};
    for (const auto& c : cases) {
        TSVT_Song song = Song("Title", 2001, c.genre);
        CopyToField(wav, song.path);
        CEditSongTagDlg dlg(song);
        QDialog* dialog = dlg.Open(&owner_);
        QComboBox* genres = List(dialog, CEditSongTagDlg::kGenre);
        EXPECT_EQ(genres->currentIndex(), -1) << c.genre;
        EXPECT_EQ(genres->currentText().toStdString(), c.shown);
        if (c.genre == 130) testsupport::SaveWidgetPng(dialog, QStringLiteral("edit_song_tag_genre_130"));
        ClickControl(dialog, 1);
        // OK with the box untouched keeps the number, records no genre change, and leaves the
        // file's edit empty.
        EXPECT_EQ(song.genre, c.genre) << "kept";
        EXPECT_EQ(dlg.Changes().genre, -1);
        ASSERT_TRUE(dlg.Changes().file);
        EXPECT_TRUE(dlg.Changes().file->Empty()) << "nothing changed, nothing for the file";
    }
    // A changed box: the number of the text typed, and the file takes the
    // genre's name, or the text itself when it names no genre.
    const struct {
        const char* typed;
        int number;
        const char* written;
    } typedCases[] = {{"Goa", 126, "Goa"},         {"(77)", 77, "Musical"}, {"jazz", 8, "Jazz"},
                      {"Vaporwave", 255, "Vaporwave"}, {"", 255, ""}};
    for (const auto& c : typedCases) {
        TSVT_Song song = Song("Title", 2001, 17);
        CEditSongTagDlg dlg(song);
        QDialog* dialog = dlg.Open(&owner_);
        List(dialog, CEditSongTagDlg::kGenre)->setEditText(QString::fromUtf8(c.typed));
        ClickControl(dialog, 1);
        EXPECT_EQ(dlg.Changes().genre, c.number) << c.typed;
        ASSERT_TRUE(dlg.Changes().file);
        EXPECT_EQ(dlg.Changes().file->genre, std::string(c.written)) << c.typed;
    }
}

TEST_F(TagDialogsTest, GenresAreReadFromTheTableByName) {
    // The song and album editors: a name of the table in any case, the
    // exact name of the engine's list past it or "(n)", else 255 (a genre of
    // the user's own). A genre the list has no line for shows its name or
    // "(n)", and is kept unless changed.
    const struct {
        int shown;
        QString shownText;
        QString typed;  // empty: left as shown
        int stored;
    } songCases[] = {
        {17, "Rock", "", 17},
        {125, "Dance Hall", "", 125},
        {255, "", "", 255},
        {126, "Goa", "", 126},
        {147, "Synthpop", "", 147},
        {200, "(200)", "", 200},
        {255, "", "Jazz", 8},
        {255, "", "Terror", 130},
        {17, "Rock", "(200)", 200},
        {17, "Rock", "rock", 17},
        {17, "Rock", "jAZZ", 8},
        {17, "Rock", "No Such Genre", 255},
    };
    for (const auto& c : songCases) {
        TSVT_Album album{};
        CopyToField("Artist", album.artist);
        CopyToField("Album", album.name);
        album.genre = static_cast<std::int16_t>(c.shown);
        CEditAlbumDlg dlg(album);
        QDialog* dialog = dlg.Open(&owner_);
        QComboBox* genres = List(dialog, CEditAlbumDlg::kGenre);
        // The album editor's list has 126 lines, numbers 0 to 125, so a genre number of 125 or
        // below is its own line index.
        EXPECT_EQ(genres->count(), 126);
        if (c.shown <= 125)
            EXPECT_EQ(genres->currentIndex(), c.shown);
        else
            EXPECT_EQ(genres->currentIndex(), -1);
        EXPECT_EQ(genres->currentText(), c.shownText);
        if (!c.typed.isEmpty()) genres->setEditText(c.typed);
        ClickControl(dialog, 1);
        // The stored number follows the cases above: "(200)" stores 200 although no line has it,
        // "No Such Genre" stores 255, and "rock" over Rock stays 17.
        EXPECT_EQ(album.genre, c.stored) << c.shown << " " << c.typed.toStdString();
        // Typing the same genre in another case ("rock" over Rock) still counts as an edit,
        // reported with its number; only an untouched box reports -1.
        EXPECT_EQ(dlg.Changes().genre, c.typed.isEmpty() ? -1 : c.stored) << "only a changed box is an edit";
    }

    // The genre editor: without regard to case, renamed to the table's
    // spelling; any other text sets 255, keeps the name and is the genre of
    // the user's own that the songs' files take (trimmed).
    const struct {
        const char* typed;
        int number;
        const char* name;
        const char* own;
    } genreCases[] = {
        {"rock", 17, "Rock", ""},
        {"ROCK & roll", 78, "Rock & Roll", ""},
        {" Krautrock ", 255, "My Genre", "Krautrock"},
        {"", 255, "My Genre", ""},
    };
    for (const auto& c : genreCases) {
        TSVT_Genre genre{};
        // Genre 3 shows as "Dance", so each case starts from a line that differs from what is
        // typed.
        genre.genre = 3;
        CopyToField("My Genre", genre.name);
        CEditGenreDlg dlg(genre);
        QDialog* dialog = dlg.Open(&owner_);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("268"));
        QComboBox* genres = List(dialog, CEditGenreDlg::kGenre);
        EXPECT_EQ(genres->currentText(), QStringLiteral("Dance"));
        genres->setEditText(QString::fromUtf8(c.typed));
        // The screenshot and clipping check run once, on the first case.
        if (c.number == 17) {
            testsupport::ExpectNoClippedText(dialog);
            testsupport::SaveWidgetPng(dialog, QStringLiteral("edit_genre"));
        }
        ClickControl(dialog, 1);
        EXPECT_EQ(dlg.Result(), 1);
        EXPECT_EQ(genre.genre, c.number) << c.typed;
        EXPECT_STREQ(genre.name, c.name) << c.typed;
        // OwnText is empty for a table name and holds the trimmed typed text otherwise; for an
        // empty box both the own text and the name stay as they were, and the number becomes 255.
        EXPECT_EQ(dlg.OwnText(), c.own) << c.typed;
    }
}

TEST_F(TagDialogsTest, TypingAGenreKeepsWhatWasTyped) {
    // No completion changes a typed name: "rock" stays "rock", and the
    // table's name is matched without regard to case.
    TSVT_Genre genre{};
    genre.genre = 255;
    CEditGenreDlg dlg(genre);
    QDialog* dialog = dlg.Open(&owner_);
    EXPECT_EQ(List(dialog, CEditGenreDlg::kGenre)->currentIndex(), -1);
    // Typed key by key into the focused box, so that any completion offered while typing would
    // show up in currentText.
    testsupport::TypeText(dialog, QStringLiteral("rock"));
    EXPECT_EQ(List(dialog, CEditGenreDlg::kGenre)->currentText(), QStringLiteral("rock"));
    // Return in the box's editor must act as OK and store the table's number and spelling.
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dlg.Result(), 1) << "Return is OK";
    EXPECT_EQ(genre.genre, 17);
    EXPECT_STREQ(genre.name, "Rock");
}

TEST_F(TagDialogsTest, ArtistAndAlbumNeedTheirNamesAndStoreThemAsTyped) {
    {
        testsupport::CFakeUiServices ui;
        ui.ExpectMessage("VerifyField", IDOK);
        TSVT_Artist artist{};
        CopyToField("Old Name", artist.name);
        CEditArtistDlg dlg(artist);
        QDialog* dialog = dlg.Open(&owner_);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("225"));
        EXPECT_EQ(dialog->focusWidget(), Edit(dialog, CEditArtistDlg::kName));
        EXPECT_EQ(Edit(dialog, CEditArtistDlg::kName)->selectedText(), QStringLiteral("Old Name"));
        testsupport::ExpectNoClippedText(dialog);
        testsupport::SaveWidgetPng(dialog, QStringLiteral("edit_artist"));
        // A name made only of spaces is refused like an empty one, and the record keeps its old
        // name.
        SetText(dialog, CEditArtistDlg::kName, QStringLiteral("   "));
        ClickControl(dialog, 1);
        EXPECT_EQ(dlg.Result(), CSmallDialog::kStillOpen);
        EXPECT_STREQ(artist.name, "Old Name");
        EXPECT_EQ(ui.Calls().at(0).text, "Please type the Artist: it cannot be left empty.");
        // 70 é characters take 140 bytes; the 63-byte field holds 31 whole characters, 62 bytes,
        // and never half of the 32nd.
        SetText(dialog, CEditArtistDlg::kName, QString(70, QChar(0x00E9)));  // 140 bytes
        ClickControl(dialog, 1);
        EXPECT_EQ(dlg.Result(), 1);
        EXPECT_EQ(std::strlen(artist.name), 62u) << "31 whole two-byte characters";
        EXPECT_TRUE(IsValidUtf8(artist.name));
    }
    // Each pass clears one of the two required names, so each gets its own refusal message and
    // focus.
    for (const int empty : {CEditAlbumDlg::kArtist, CEditAlbumDlg::kAlbum}) {
        testsupport::CFakeUiServices ui;
        ui.ExpectMessage("VerifyField", IDOK);
        TSVT_Album album{};
        CopyToField("Artist", album.artist);
        CopyToField("Album", album.name);
        // A year before the list, so choosing 1977 below must still store the new year.
        album.year = 1850;
        album.genre = 255;
        CEditAlbumDlg dlg(album);
        QDialog* dialog = dlg.Open(&owner_);
        // The album editor opens with the focus on the album name, not on the artist.
        EXPECT_EQ(dialog->focusWidget(), Edit(dialog, CEditAlbumDlg::kAlbum));
        if (empty == CEditAlbumDlg::kArtist) {
            testsupport::ExpectNoClippedText(dialog);
            testsupport::SaveWidgetPng(dialog, QStringLiteral("edit_album"));
        }
        SetText(dialog, empty, QString());
        ClickControl(dialog, 1);
        EXPECT_EQ(dlg.Result(), CSmallDialog::kStillOpen);
        EXPECT_EQ(dialog->focusWidget(), Edit(dialog, empty));
        EXPECT_EQ(ui.Calls().at(0).text, empty == CEditAlbumDlg::kArtist
                                             ? "Please type the Artist: it cannot be left empty."
                                             : "Please type the Album: it cannot be left empty.");
        SetText(dialog, empty, QStringLiteral(" Typed "));
        ChooseYear(List(dialog, CEditAlbumDlg::kYear), 1977);
        ClickControl(dialog, 1);
        EXPECT_EQ(dlg.Result(), 1);
        // Once accepted, the name keeps its surrounding spaces: only the emptiness check ignores
        // blanks.
        EXPECT_STREQ(empty == CEditAlbumDlg::kArtist ? album.artist : album.name, " Typed ");
        EXPECT_EQ(album.year, 1977);
    }
}

// The folder editors show the names they are given whole (the songs' files'
// texts) beside records holding 63-byte copies of them. OK with a name left
// as shown is no edit of it, and the record keeps its copy; a name typed at
// the end is reported whole, the record taking its copy.
TEST_F(TagDialogsTest, ArtistAndAlbumReportANameShownWholeOnlyWhenChanged) {
    // 2 + 2 + 1 + 70 + 4 = 79 bytes, longer than the record's field, so the record can hold only a
    // cut copy.
    const std::string whole = "Zo\xC3\xAB " + std::string(70, 'n') + " end";  // 79 bytes
    // The record's expected copy: the same cut the field makes when whole is written into it.
    const std::string kept(CutToBuffer(whole, SVT_NAME_BYTES));
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed at the end" : "left as shown");
        TSVT_Artist artist{};
        CopyToField(whole, artist.name);
        CEditArtistDlg artistDlg(artist, whole);
        QDialog* dialog = artistDlg.Open(&owner_);
        EXPECT_EQ(Edit(dialog, CEditArtistDlg::kName)->text().toStdString(), whole);
        // Moving to the end without selecting drops the selection made on opening, so the typing
        // appends rather than replacing the name.
        if (typed) Edit(dialog, CEditArtistDlg::kName)->end(false);
        if (typed) testsupport::TypeText(dialog, QStringLiteral(" (Live)"));
        ClickControl(dialog, 1);
        EXPECT_EQ(artistDlg.Result(), 1);
        EXPECT_EQ(artistDlg.Name(), typed ? std::optional(whole + " (Live)") : std::nullopt);
        // In both passes the record holds the same copy: " (Live)" lands past the bytes the field
        // keeps, so the cut of the longer name equals the cut of whole.
        EXPECT_EQ(FieldText(artist.name), kept);

        TSVT_Album album{};
        CopyToField("Ann", album.artist);
        CopyToField(whole, album.name);
        // The dialog shows the whole names it is given, "Ann the whole", while the record holds
        // only "Ann"; the artist is never touched, so it is reported as no change and the record
        // keeps "Ann".
        CEditAlbumDlg albumDlg(album, "Ann the whole", whole);
        dialog = albumDlg.Open(&owner_);
        EXPECT_EQ(Edit(dialog, CEditAlbumDlg::kArtist)->text(), QStringLiteral("Ann the whole"));
        EXPECT_EQ(Edit(dialog, CEditAlbumDlg::kAlbum)->text().toStdString(), whole);
        if (typed) Edit(dialog, CEditAlbumDlg::kAlbum)->end(false);
        if (typed) testsupport::TypeText(dialog, QStringLiteral(" (Live)"));
        ClickControl(dialog, 1);
        EXPECT_EQ(albumDlg.Result(), 1);
        EXPECT_EQ(albumDlg.Changes().artist, std::nullopt);
        EXPECT_EQ(albumDlg.Changes().name, typed ? std::optional(whole + " (Live)") : std::nullopt);
        EXPECT_STREQ(album.artist, "Ann");
        EXPECT_EQ(FieldText(album.name), kept);
    }
}

TEST_F(TagDialogsTest, CancelAndTheCloseBoxLeaveTheRecord) {
    const struct {
        const char* way;
        int result;
        // A plain function pointer: the lambdas capture nothing, so they convert to one.
        void (*close)(QDialog*);
    } ways[] = {
        {"Cancel", 2, [](QDialog* d) { ClickControl(d, 2); }},
        {"Escape", 2, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close box", 0, [](QDialog* d) { d->close(); }},
    };
    for (const auto& way : ways) {
        TSVT_Artist artist{};
        CopyToField("Name", artist.name);
        CEditArtistDlg dlg(artist);
        QDialog* dialog = dlg.Open(&owner_);
        SetText(dialog, CEditArtistDlg::kName, QStringLiteral("Changed"));
        way.close(dialog);
        // Cancel and Escape end with result 2 and the close box with 0; each hides the dialog and
        // leaves the record's name unchanged.
        EXPECT_EQ(dlg.Result(), way.result) << way.way;
        EXPECT_FALSE(dialog->isVisible()) << way.way;
        EXPECT_STREQ(artist.name, "Name") << way.way;
    }
}

TEST_F(TagDialogsTest, DoModalRunsTheDialogCentredOnItsOwner) {
    TSVT_Artist artist{};
    CopyToField("Name", artist.name);
    CEditArtistDlg dlg(artist);
    // The callback runs once the modal dialog is showing, inside the DoModal call below. The name
    // is selected on opening, so typing "New" replaces it.
    testsupport::WhenModalShown([&](QWidget* modal) {
        const QPoint off = modal->geometry().center() - owner_.geometry().center();
        // Allows up to 4 pixels, summed over both axes, between the dialog's centre and the
        // owner's.
        EXPECT_LE(off.manhattanLength(), 4) << off.x() << "," << off.y();
        testsupport::TypeText(modal, QStringLiteral("New"));
        ClickControl(modal, 1);
    });
    EXPECT_EQ(dlg.DoModal(&owner_), 1);
    EXPECT_STREQ(artist.name, "New");

    // Closing by the close box makes DoModal return 0, and the name stored by the first run stays
    // "New".
    testsupport::WhenModalShown([](QWidget* modal) { modal->close(); });
    EXPECT_EQ(dlg.DoModal(&owner_), 0);
}

}  // namespace
