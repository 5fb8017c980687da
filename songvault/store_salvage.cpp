#include "songvault/store_salvage.h"

#include <climits>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "filekit/log.h"
#include "platform/last_error.h"

namespace songvault {

namespace {

// The tables whose rows are the library; the change log is not carried (a
// fresh store's readers start from its whole tables).
constexpr const char* kRecordTables[] = {"song", "artist", "album", "genre"};

// Ids of the record tables are row ids that the records hold in 32 bits: a
// row beyond is not one of ours (see the song walk), and probing past a
// damaged stretch never needs to look further.
constexpr std::int64_t kHighestId = INT32_MAX;

// Whether the first row at or after id reads whole (or there is none): the
// same read the copy makes, so a probe that passes is a step the copy can
// take.
bool ReadsFrom(SqliteDb& source, const std::string& table, std::int64_t id) {
    Statement probe(source.Handle(), ("SELECT * FROM " + table + " WHERE id >= ?1 AND id <= ?2 ORDER BY id LIMIT 1").c_str());
    probe.Bind(2, kHighestId);
    probe.Bind(1, id);
    const int rc = probe.Step();
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// The first id after `after` from which the table reads again: a damaged
// page fails every read that starts within the stretch of ids it held, and
// none that starts past it. 0 when no id does.
std::int64_t FirstReadableAfter(SqliteDb& source, const std::string& table, std::int64_t after) {
    std::int64_t step = 1;
    std::int64_t failing = after;
    std::int64_t reading = 0;
    // Widening steps find an id past the stretch; halving ones its start.
    while (reading == 0) {
        const std::int64_t probe = failing + step;
        if (probe > kHighestId || probe <= failing) return 0;
        if (ReadsFrom(source, table, probe))
            reading = probe;
        else
            failing = probe;
        step *= 2;
    }
    while (reading - failing > 1) {
        const std::int64_t middle = failing + (reading - failing) / 2;
        if (ReadsFrom(source, table, middle))
            reading = middle;
        else
            failing = middle;
    }
    return reading;
}

// Ids probed one by one in a stretch the table's walk cannot cross: a
// damaged page may still give some of its rows to a look-up of each, and
// rows between damaged pages are found this way too.
constexpr std::int64_t kMostIdsProbedAlone = 4096;

// The highest id the table handed out, as its counter says; 0 when that
// does not read.
std::int64_t HighestIdGiven(SqliteDb& source, const std::string& table) {
    Statement read(source.Handle(), "SELECT seq FROM sqlite_sequence WHERE name = ?1");
    if (!read.Prepared()) return 0;
    read.BindText(1, table);
    return read.Step() == SQLITE_ROW ? read.Int(0) : 0;
}

// Copies the rows read gives into write (a statement that inserts one row
// of the table); rows counts those added, after receives the last id read.
// The result is the code that ended the read (SQLITE_DONE at its end), or
// SQLITE_ABORT when a write failed.
int CopyRows(Statement& read, Statement& write, SqliteDb& fresh, std::int64_t& after, std::int64_t& rows) {
    const int columns = sqlite3_column_count(read.Raw());
    int rc = SQLITE_ROW;
    while ((rc = read.Step()) == SQLITE_ROW) {
        // Ids only grow along a walk: a row that breaks the order is damage
        // (the walk would go round and round).
        if (read.Int(0) <= after) return SQLITE_CORRUPT;
        for (int column = 0; column < columns; ++column)
            sqlite3_bind_value(write.Raw(), column + 1, sqlite3_column_value(read.Raw(), column));
        if (!write.Run()) return SQLITE_ABORT;
        write.Reset();
        after = read.Int(0);
        rows += sqlite3_changes(fresh.Handle());
    }
    return rc;
}

// The insert of one row of table with columns values.
std::string InsertSql(const std::string& table, int columns) {
    // A row that breaks a rule of the table (a path twice, a missing value)
    // is left out rather than failing the rest.
    std::string insert = "INSERT OR IGNORE INTO " + table + " VALUES (?";
    for (int column = 1; column < columns; ++column) insert += ", ?";
    return insert + ")";
}

// Copies the readable rows of one table; rows receives how many.
bool CopyTable(SqliteDb& source, SqliteDb& fresh, const std::string& table, std::int64_t& rows) {
    rows = 0;
    const std::string select = "SELECT * FROM " + table;
    Statement walk(source.Handle(), (select + " WHERE id > ?1 AND id <= ?2 ORDER BY id").c_str());
    Statement one(source.Handle(), (select + " WHERE id = ?1").c_str());
    // The table itself cannot be found: nothing to carry.
    if (!walk.Prepared() || !one.Prepared()) return true;
    Statement write(fresh.Handle(), InsertSql(table, sqlite3_column_count(walk.Raw())).c_str());
    if (!write.Prepared()) return false;
    std::int64_t after = 0;
    for (;;) {
        const std::int64_t from = after;
        walk.Reset();
        walk.Bind(1, after);
        walk.Bind(2, kHighestId);
        const int rc = CopyRows(walk, write, fresh, after, rows);
        if (rc == SQLITE_DONE) return true;
        if (rc == SQLITE_ABORT) return false;
        if (!IsDamage(rc)) {
            // Not damage: what was read is kept and the rest is left, as
            // retrying would meet the same failure.
            LogFmt("SVTENG_CSongvault - Reading the damaged library's %s rows stopped, error 0x%x", table.c_str(),
                   GetLastError());
            return true;
        }
        const std::int64_t next = FirstReadableAfter(source, table, after + 1);
        LogFmt("SVTENG_CSongvault - The damaged library's %s rows after id %lld do not read; going on from id %lld",
               table.c_str(), static_cast<long long>(after), static_cast<long long>(next));
        // The stretch the walk cannot cross, id by id: up to the next id
        // that reads, or past the last one to the highest id given.
        const std::int64_t last = std::min(next != 0 ? next - 1 : HighestIdGiven(source, table),
                                           after + kMostIdsProbedAlone);
        for (std::int64_t id = after + 1; id <= last; ++id) {
            one.Reset();
            one.Bind(1, id);
            std::int64_t ignored = 0;
            if (CopyRows(one, write, fresh, ignored, rows) == SQLITE_ABORT) return false;
        }
        if (next == 0) return true;
        // Every turn moves on: a row the walk met failing where a look-up
        // of it alone did not is passed over rather than met again.
        after = std::max(next - 1, from + 1);
    }
}

// Carries the damaged store's id counters, where they still read, so ids
// are never handed out twice.
bool CopyIdCounters(SqliteDb& source, SqliteDb& fresh) {
    Statement read(source.Handle(), "SELECT name, seq FROM sqlite_sequence");
    if (!read.Prepared()) return true;
    // A table into which no row was carried has no counter in the fresh
    // store yet: it is made first, or its next id would start again at 1.
    Statement make(fresh.Handle(),
                   "INSERT INTO sqlite_sequence(name, seq) SELECT ?1, ?2 WHERE ?1 IN "
                   "('song', 'artist', 'album', 'genre') AND NOT EXISTS "
                   "(SELECT 1 FROM sqlite_sequence WHERE name = ?1)");
    Statement raise(fresh.Handle(),
                    "UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1 AND ?1 IN "
                    "('song', 'artist', 'album', 'genre')");
    while (read.Step() == SQLITE_ROW) {
        for (Statement* write : {&make, &raise}) {
            write->BindText(1, read.Text(0));
            write->Bind(2, read.Int(1));
            if (!write->Run()) return false;
            write->Reset();
        }
    }
    return true;
}

}  // namespace

bool SalvageStore(const std::string& damagedPath, SqliteDb& fresh, std::int32_t& keptSongs) {
    keptSongs = 0;
    SqliteDb source;
    // A file the engine cannot open at all holds nothing to carry.
    if (source.Open(damagedPath, false) != SQLITE_OK) return true;
    // Lets the engine read a file shorter than its header says (it then
    // reads the pages that are there) rather than refuse the whole file.
    // Nothing is written through this connection.
    sqlite3_exec(source.Handle(), "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    Transaction transaction(fresh);
    if (!transaction.Begun()) return false;
    for (const char* table : kRecordTables) {
        std::int64_t rows = 0;
        if (!CopyTable(source, fresh, table, rows)) return false;
        LogFmt("SVTENG_CSongvault - Kept %lld %s rows of the damaged library", static_cast<long long>(rows), table);
        if (std::string(table) == "song") keptSongs = static_cast<std::int32_t>(rows);
    }
    if (!CopyIdCounters(source, fresh)) return false;
    // The damaged file is left as it was found, its log included.
    source.Close(true);
    return transaction.Commit();
}

}  // namespace songvault
