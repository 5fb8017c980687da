/*
 * Finds or creates the artist, album and genre rows for one imported song, using statements built
 * once in the constructor and rebound for each song. File runs the artist, album and genre steps
 * in that order and stops at the first store failure. Where a step files nothing, its id stays 0.
 * Artist and genre pair a look-up with an insert through FindOrAdd, while the album step compares
 * a found album's year and genre with the song's. AddNewSongs checks Prepared before the first
 * File call.
 */
#include "songvault/import_filing.h"

#include "songvault/engine_state.h"
#include "songvault/record_text.h"

namespace songvault {

namespace {

// The blanks the Library page trims from its folders' names.
std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    // An empty or all-blank name gives an empty view, which each step reads as nothing to file.
    if (first == std::string_view::npos) return {};
    // Example: "  Abba \n" has first 2 and last non-blank 5, so substr(2, 4) gives "Abba".
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

// Every statement is built from its SQL here, and Prepared reports whether all eight succeeded;
// the number columns are always inserted as 0.
CImportFiler::CImportFiler(SqliteDb& db, SVT_GenreName genreName)
    : db_(db),
      genreName_(genreName),
      artistFind_(db.Handle(), "SELECT id FROM artist WHERE name = ?1 ORDER BY id LIMIT 1"),
      artistAdd_(db.Handle(), "INSERT INTO artist(number, name) VALUES(0, ?1)"),
      albumFindOfArtist_(
          db.Handle(),
          "SELECT id, year, genre FROM album WHERE name = ?1 AND artist = ?2 ORDER BY id LIMIT 1"),
      albumFindAny_(db.Handle(),
                    "SELECT id, year, genre FROM album WHERE name = ?1 ORDER BY id LIMIT 1"),
      albumAdd_(db.Handle(),
                "INSERT INTO album(year, genre, number, name, artist) VALUES(?1, ?2, 0, ?3, ?4)"),
      albumAgree_(db.Handle(), "UPDATE album SET year = ?1, genre = ?2 WHERE id = ?3"),
      genreFind_(db.Handle(), "SELECT id FROM genre WHERE name = ?1 ORDER BY id LIMIT 1"),
      genreAdd_(db.Handle(), "INSERT INTO genre(number, genre, name) VALUES(0, ?1, ?2)") {}

bool CImportFiler::Prepared() const {
    return artistFind_.Prepared() && artistAdd_.Prepared() && albumFindOfArtist_.Prepared() &&
           albumFindAny_.Prepared() && albumAdd_.Prepared() && albumAgree_.Prepared() &&
           genreFind_.Prepared() && genreAdd_.Prepared();
}

bool CImportFiler::File(const TSVT_Song& song, TSongFolders& folders) {
    // Cleared first, so a step that files nothing, or is skipped after a failure, leaves 0.
    folders = {};
    const std::string_view artist = TrimBlanks(FieldText(song.artist));
    // The && chain skips album and genre after a failed step. The album is matched by the trimmed
    // artist name, not by the artist's id.
    const bool filed = FileArtist(artist, folders.artist) &&
                       FileAlbum(TrimBlanks(FieldText(song.album)), artist, song, folders.album) &&
                       FileGenre(song.genre, folders.genre);
    // No look-up stays open on its row: the transaction commits with none.
    for (Statement* find : {&artistFind_, &albumFindOfArtist_, &albumFindAny_, &genreFind_})
        find->Reset();
    // On false, folders may be partly set; the caller's transaction is rolled back.
    return filed;
}

bool CImportFiler::FirstId(Statement& query, std::int32_t& id) {
    const int rc = query.Step();
    // SQLITE_DONE means no row: id 0, and still a success.
    id = rc == SQLITE_ROW ? static_cast<std::int32_t>(query.Int(0)) : 0;
    // Any code other than a row or done counts as a store failure.
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool CImportFiler::Insert(Statement& insert, std::int32_t& id) {
    // InsertedId is read only after a successful run, so it names the row just added.
    return insert.Run() && InsertedId(db_, id);
}

bool CImportFiler::FindOrAdd(Statement& find, Statement& add, std::int32_t& id) {
    if (!FirstId(find, id)) return false;
    // A found id above 0 skips the insert; the add statement must already be bound.
    return id > 0 || Insert(add, id);
}

bool CImportFiler::FileArtist(std::string_view name, std::int32_t& id) {
    if (name.empty()) return true;
    // Each Reset comes before binding, so a statement still on a previous song's row can take new
    // values.
    artistFind_.Reset();
    artistFind_.BindText(1, name);
    artistAdd_.Reset();
    // The insert is bound even when the look-up finds a row, so FindOrAdd needs no name.
    artistAdd_.BindText(1, name);
    return FindOrAdd(artistFind_, artistAdd_, id);
}

bool CImportFiler::FileAlbum(std::string_view name, std::string_view artist, const TSVT_Song& song,
                             std::int32_t& id) {
    if (name.empty()) return true;
    // With no artist, an album of that name by any artist matches.
    Statement& find = artist.empty() ? albumFindAny_ : albumFindOfArtist_;
    find.Reset();
    find.BindText(1, name);
    // Only the per-artist query has a second parameter.
    if (!artist.empty()) find.BindText(2, artist);
    if (!FirstId(find, id)) return false;
    if (id == 0) {
        albumAdd_.Reset();
        albumAdd_.Bind(1, song.year);
        albumAdd_.Bind(2, song.genre);
        albumAdd_.BindText(3, name);
        // An empty view may have no bytes, which would bind as NULL.
        albumAdd_.BindText(4, artist.empty() ? std::string_view("") : artist);
        return Insert(albumAdd_, id);
    }
    // The album keeps the year and genre all its songs agree on.
    const std::int64_t year = find.Int(1);
    const std::int64_t genre = find.Int(2);
    const std::int64_t agreedYear = year == song.year ? year : 0;
    // Example: stored 1999 and genre 5, song 2001 and genre 5: year becomes 0 and the genre is
    // kept. A later song from 2001 still gives 0, so a disagreement stays.
    const std::int64_t agreedGenre = genre == song.genre ? genre : SVT_GENRE_NONE;
    // A song that agrees on both causes no write.
    if (agreedYear == year && agreedGenre == genre) return true;
    albumAgree_.Reset();
    albumAgree_.Bind(1, agreedYear);
    albumAgree_.Bind(2, agreedGenre);
    albumAgree_.Bind(3, id);
    return albumAgree_.Run();
}

bool CImportFiler::FileGenre(int number, std::int32_t& id) {
    // A missing genreName function and a number without a name both leave the song under no genre.
    const char* name = genreName_ != nullptr ? genreName_(number) : nullptr;
    if (name == nullptr) return true;
    genreFind_.Reset();
    genreFind_.BindText(1, name);
    genreAdd_.Reset();
    // The genre's number is stored beside its name.
    genreAdd_.Bind(1, number);
    genreAdd_.BindText(2, name);
    return FindOrAdd(genreFind_, genreAdd_, id);
}

}  // namespace songvault
