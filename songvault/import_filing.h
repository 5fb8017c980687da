#pragma once
// The artist, album and genre records an imported song is filed under,
// found or made in the transaction that stores the song, by the rules the
// Library page files a song by: so the page, given the records' ids with
// the song, only places it and writes nothing to the store while an import
// runs (each write of its own would wait behind the import's next batch).
//
// - artist: the first record (lowest id) of exactly the song's artist name,
//   trimmed of blanks; a blank name files under no artist;
// - album: the first record of exactly the song's trimmed album name made
//   for that artist name, or of any artist when the song has none; a new
//   one takes the song's year and genre, a found one keeps only those its
//   songs agree on (year 0 and no genre where the song differs);
// - genre: the first record of the name genreName gives the song's genre
//   number; a number without a name files under no genre.

#include <cstdint>
#include <string_view>

#include "songvault/import_types.h"
#include "songvault/records.h"
#include "songvault/sqlite_db.h"

namespace songvault {

// The records one song was filed under; 0: none.
struct TSongFolders {
    std::int32_t artist = 0;
    std::int32_t album = 0;
    std::int32_t genre = 0;
};

// How the import files songs; off unless the program turns it on.
struct TImportFiling {
    bool on = false;
    SVT_GenreName genreName = nullptr;
};

// Files songs on one connection inside the caller's transaction; the
// statements are prepared once for a batch.
class CImportFiler {
public:
    CImportFiler(SqliteDb& db, SVT_GenreName genreName);
    bool Prepared() const;
    // Finds or makes the song's records. False when the store fails: the
    // caller's transaction is then to be rolled back.
    bool File(const TSVT_Song& song, TSongFolders& folders);

private:
    bool FileArtist(std::string_view name, std::int32_t& id);
    bool FileAlbum(std::string_view name, std::string_view artist, const TSVT_Song& song,
                   std::int32_t& id);
    bool FileGenre(int number, std::int32_t& id);
    // The first id the query answers (0: none); false when it fails.
    static bool FirstId(Statement& query, std::int32_t& id);
    // The id find answers, else the one add gives the row it inserts;
    // both are bound.
    bool FindOrAdd(Statement& find, Statement& add, std::int32_t& id);
    // Runs an insert and takes the new row's id.
    bool Insert(Statement& insert, std::int32_t& id);

    SqliteDb& db_;
    SVT_GenreName genreName_;
    Statement artistFind_;
    Statement artistAdd_;
    Statement albumFindOfArtist_;
    Statement albumFindAny_;
    Statement albumAdd_;
    Statement albumAgree_;
    Statement genreFind_;
    Statement genreAdd_;
};

}  // namespace songvault
