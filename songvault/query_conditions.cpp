/*
 * Turns the caller's query list into compiled conditions and judges songs against them in memory.
 * CompileConditions checks each query's column name against the fixed column table, then its
 * operator range and value kind, and folds text values once. SongMeets sends each condition to a
 * number compare, to one text field, or to all six searched text columns. TextFieldsMeet and
 * NumberMeets are also what the SQL functions in query_sql.cpp call, so a song judged in memory
 * and a row judged in the store follow the same rules.
 */
#include "songvault/query_conditions.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "platform/last_error.h"
#include "songvault/errors.h"
#include "songvault/record_text.h"
#include "songvault/text_fold.h"

namespace songvault {

namespace {

// One column of the list. Texts are read as the store keeps them (cut on a
// character boundary), so a record in memory is judged as its stored copy.
#define SONGVAULT_TEXT_COLUMN(name, sql, field)                                               \
    QueryColumn {                                                                             \
        name, sql, ColumnKind::kText, [](const TSVT_Song& s) { return FittedText(s.field); }, \
            nullptr, false                                                                    \
    }
// Every number column reads out as std::int64_t, so all columns compare in one type; isUnsigned
// tells Compile how to read the query's number for that column.
#define SONGVAULT_NUMBER_COLUMN(name, sql, field, isUnsigned)                    \
    QueryColumn {                                                                \
        name, sql, ColumnKind::kNumber, nullptr,                                 \
            [](const TSVT_Song& s) { return std::int64_t{s.field}; }, isUnsigned \
    }

// FindColumn matches the left-hand names exactly against the query's column text; the middle names
// are the song table's columns that query_sql.cpp writes into its SQL.
const QueryColumn kColumns[] = {
    SONGVAULT_TEXT_COLUMN("Title", "title", title),
    SONGVAULT_TEXT_COLUMN("TrackName", "track_name", trackName),
    SONGVAULT_TEXT_COLUMN("Artist", "artist", artist),
    SONGVAULT_TEXT_COLUMN("Album", "album", album),
    SONGVAULT_TEXT_COLUMN("Comment", "comment", comment),
    SONGVAULT_TEXT_COLUMN("FilePath", "path", path),
    SONGVAULT_NUMBER_COLUMN("Genre", "genre", genre, false),
    SONGVAULT_NUMBER_COLUMN("Length", "length_ms", lengthMs, false),
    SONGVAULT_NUMBER_COLUMN("CreateDate", "create_date", createDate, true),
    SONGVAULT_NUMBER_COLUMN("Format", "format", format, false),
    SONGVAULT_NUMBER_COLUMN("SampleRate", "sample_rate", sampleRateHz, false),
    SONGVAULT_NUMBER_COLUMN("BitRate", "bit_rate", bitRateKbps, false),
    SONGVAULT_NUMBER_COLUMN("BPM", "bpm", bpm, false),
    SONGVAULT_NUMBER_COLUMN("Year", "year", year, false),
};
#undef SONGVAULT_TEXT_COLUMN
#undef SONGVAULT_NUMBER_COLUMN

// The six text columns in table order: the columns a condition with no column searches, and the
// order their values are handed to sv_text_meets.
constexpr const QueryColumn* kSearchedTextColumns[] = {&kColumns[0], &kColumns[1], &kColumns[2],
                                                       &kColumns[3], &kColumns[4], &kColumns[5]};

// The listed column of that name; null for an unknown one.
const QueryColumn* FindColumn(std::string_view name) {
    // Case-sensitive, byte-for-byte match: "title" does not find "Title".
    for (const QueryColumn& column : kColumns) {
        if (name == column.name) return &column;
    }
    return nullptr;
}

bool Fail(std::uint32_t code) {
    SetLastError(code);
    return false;
}

// An empty column name means no column, which searches every text column; an unknown non-empty
// name fails even with the any-column operator, because that check runs first.
bool Compile(const MDB_Query& query, Condition& out) {
    const std::string_view name = FieldText(query.column);
    const QueryColumn* column = name.empty() ? nullptr : FindColumn(name);
    if (!name.empty() && column == nullptr) return Fail(SONGVAULT_ERR_QUERY_COLUMN);
    // The operators form one contiguous range, and anything outside it fails before out is
    // written.
    if (query.op < MDB_OP_ANY_CONTAINS || query.op > MDB_OP_AT_LEAST)
        return Fail(SONGVAULT_ERR_QUERY_OPERATOR);
    // "Any column contains" looks at every text column whatever it names.
    if (query.op == MDB_OP_ANY_CONTAINS) column = nullptr;

    out.column = column;
    out.op = query.op;
    out.number = 0;
    out.foldedText.clear();
    if (column != nullptr && column->kind == ColumnKind::kNumber) {
        if (query.valueIsText != 0) return Fail(SONGVAULT_ERR_QUERY_VALUE);
        // For an unsigned column the query's number is read as 32 unsigned bits, so a query of -1
        // becomes 4294967295 rather than staying negative.
        out.number = column->unsignedValue ? std::int64_t{static_cast<std::uint32_t>(query.number)}
                                           : std::int64_t{query.number};
        return true;
    }
    // A number given for a text column is matched as its decimal text, so 42 becomes "42" and a
    // contains test finds it inside a field such as "track 42".
    out.foldedText = FoldCase(query.valueIsText != 0 ? std::string_view(query.text)
                                                      : std::to_string(query.number));
    return true;
}

// Serves both text and numbers. The contains operators are not handled here and fall through to
// false, so the callers map them before calling.
template <class T>
bool Compare(std::int32_t op, const T& field, const T& value) {
    switch (op) {
        case MDB_OP_IS:
            return field == value;
        case MDB_OP_IS_NOT:
            return field != value;
        case MDB_OP_LESS:
            return field < value;
        case MDB_OP_GREATER:
            return field > value;
        case MDB_OP_AT_MOST:
            return field <= value;
        case MDB_OP_AT_LEAST:
            return field >= value;
        default:
            return false;
    }
}

}  // namespace

std::span<const QueryColumn* const> SearchedTextColumns() {
    return kSearchedTextColumns;
}

// A null list compiles to no conditions, which every song meets, and a negative count counts as
// zero. The output keeps the list's order, and that order later fixes the SQL parameter numbers.
bool CompileConditions(const MvList<MDB_Query*>* list, std::vector<Condition>& out) {
    out.clear();
    if (list == nullptr) return true;
    out.resize(static_cast<std::size_t>(std::max(list->count, 0)));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const MDB_Query* query = list->items[i];
        // Compilation stops at the first null entry or failing query, and the result is false.
        if (query == nullptr) return Fail(ERROR_INVALID_PARAMETER);
        if (!Compile(*query, out[i])) return false;
    }
    return true;
}

// Both strings are already case-folded, and the ordering operators compare them byte for byte, so
// "abc" is less than "abd".
bool TextMeets(std::int32_t op, std::string_view foldedField, std::string_view foldedValue) {
    if (op == MDB_OP_ANY_CONTAINS || op == MDB_OP_CONTAINS)
        return Contains(foldedField, foldedValue);
    return Compare(op, foldedField, foldedValue);
}

bool NumberMeets(std::int32_t op, std::int64_t field, std::int64_t value) {
    // A number contains only itself.
    if (op == MDB_OP_ANY_CONTAINS || op == MDB_OP_CONTAINS) op = MDB_OP_IS;
    return Compare(op, field, value);
}

bool TextFieldsMeet(std::int32_t op, std::span<const std::string_view> fields,
                    std::string_view foldedValue) {
    // IS_NOT is read as "no field IS the value", not as "some field differs": with fields "a" and
    // "b", IS_NOT "a" is false because one field equals it. Every other operator passes when any
    // single field meets it.
    const bool negated = op == MDB_OP_IS_NOT;
    const std::int32_t test = negated ? MDB_OP_IS : op;
    // One buffer per thread, reused for each field's folded copy across calls.
    thread_local std::string folded;
    const bool any = std::any_of(fields.begin(), fields.end(), [&](std::string_view field) {
        FoldCaseInto(field, folded);
        return TextMeets(test, folded, foldedValue);
    });
    return negated ? !any : any;
}

// With a number column the test is NumberMeets, with a text column it is that one field, and with
// no column it covers all searched text columns read through their getters.
bool SongMeets(const Condition& condition, const TSVT_Song& song) {
    if (condition.column != nullptr && condition.column->kind == ColumnKind::kNumber) {
        return NumberMeets(condition.op, condition.column->number(song), condition.number);
    }
    if (condition.column != nullptr) {
        const std::string_view field = condition.column->text(song);
        return TextFieldsMeet(condition.op, {&field, 1}, condition.foldedText);
    }
    std::array<std::string_view, std::size(kSearchedTextColumns)> fields;
    std::transform(std::begin(kSearchedTextColumns), std::end(kSearchedTextColumns), fields.begin(),
                   [&](const QueryColumn* column) { return column->text(song); });
    return TextFieldsMeet(condition.op, fields, condition.foldedText);
}

}  // namespace songvault
