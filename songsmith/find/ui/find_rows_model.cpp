/*
 * Backs the Find page's table with a vector of found rows or, while placeholder_ is set, a fixed
 * set of kFindPlaceholderRows placeholder rows whose texts come from program strings. Rows arrive
 * in batches through Append and change through SetRowFacts, SetInSession, RemoveRow and Sort, each
 * paired with the matching model notification so that attached views draw again. Clear drops the
 * rows, their text blocks, the placeholder and the playing serial together.
 */
#include "songsmith/find/ui/find_rows_model.h"

#include <strings.h>

#include <QBrush>
#include <string>

#include "songsmith/find/find_sort.h"
#include "songsmith/base/ui/prog_string.h"

int CFoundRowsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // While the placeholder is on, the count ignores rows_, so any code that indexes rows_ must
    // check placeholder_ first, as RowAt and RemoveRow do.
    return placeholder_ ? kFindPlaceholderRows : static_cast<int>(rows_.size());
}

int CFoundRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFindColumnCount;
}

QVariant CFoundRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (placeholder_) {
        if (role == Qt::DisplayRole && index.column() == 0) {
            // Row 0 asks for key FindTab_Empty1, and the last placeholder row asks for
            // FindTab_Empty4.
            const std::string key = "FindTab_Empty" + std::to_string(index.row() + 1);
            return ProgString(key.c_str());
        }
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        if (role == Qt::ForegroundRole) return QBrush(QColor(0, 0, 0));
        return {};
    }
    const std::size_t row = static_cast<std::size_t>(index.row());
    // A row past the vector gives an empty value instead of an out-of-range read.
    if (row >= rows_.size()) return {};
    const TFoundRow& found = rows_[row];
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(FindColumnText(found, index.column()));
        case Qt::ForegroundRole:
            // Rows in the session are blue.
            return QBrush(found.inSession ? QColor(0, 0, 255) : QColor(0, 0, 0));
        default:
            return {};
    }
}

QVariant CFoundRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return ProgString(FindColumn(section).key);
}

void CFoundRowsModel::Append(std::vector<TFoundBatch> batches) {
    std::size_t count = 0;
    // Counted first so that batches with no rows make no insert and leave the placeholder shown;
    // an insert of zero rows would also give a last index below the first.
    for (const TFoundBatch& batch : batches) count += batch.rows.size();
    if (count == 0) return;
    if (placeholder_) SetPlaceholder(false);
    const int first = static_cast<int>(rows_.size());
    // With 10 rows kept and batches of 3 and 2 rows, the insert announces rows 10 to 14.
    beginInsertRows({}, first, first + static_cast<int>(count) - 1);
    for (TFoundBatch& batch : batches) {
        // Each batch's text blocks pass to texts_ before its rows are copied, so the blocks the
        // rows' texts lie in stay with the model.
        texts_.Take(batch);
        rows_.insert(rows_.end(), batch.rows.begin(), batch.rows.end());
    }
    endInsertRows();
}

void CFoundRowsModel::SetRowFacts(int row, const TFoundFacts& facts) {
    if (placeholder_ || row < 0 || row >= static_cast<int>(rows_.size())) return;
    // A one-fact batch, made the way results are, whose texts now lie in a block the model keeps;
    // only the texts and the fields beside them are copied, so the kept row's serial and session
    // mark stay.
    TFoundBatch made = MakeFoundBatch({&facts, 1});
    texts_.Take(made);
    TFoundRow& kept = rows_[static_cast<std::size_t>(row)];
    const TFoundRow& fresh = made.rows.front();
    kept.texts = fresh.texts;
    kept.titleAt = fresh.titleAt;
    kept.albumAt = fresh.albumAt;
    kept.artistAt = fresh.artistAt;
    kept.formatAt = fresh.formatAt;
    kept.genre = fresh.genre;
    // The row's old texts stay in their block until the list is cleared.
    RowChanged(row);
}

void CFoundRowsModel::Clear() {
    beginResetModel();
    // Swapped out rather than cleared, so that the memory of a large result
    // goes back with it.
    std::vector<TFoundRow>().swap(rows_);
    texts_.Clear();
    placeholder_ = false;
    playingSerial_ = -1;
    endResetModel();
}

void CFoundRowsModel::SetPlaceholder(bool on) {
    if (on == placeholder_) return;
    beginResetModel();
    placeholder_ = on;
    endResetModel();
}

void CFoundRowsModel::SetInSession(const char* path, bool inSession) {
    if (path == nullptr) return;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Every row with the path is marked, not only the first, and each sends its own change.
        if (strcasecmp(rows_[i].Path(), path) != 0) continue;
        rows_[i].inSession = inSession;
        const int row = static_cast<int>(i);
        emit dataChanged(index(row, 0), index(row, kFindColumnCount - 1));
    }
}

TFoundRow* CFoundRowsModel::RowAt(int row) {
    if (placeholder_ || row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
}

int CFoundRowsModel::RowOfSerial(long serial) const {
    // A negative serial means none, so PlayingRow gives -1 without a scan.
    if (serial < 0) return -1;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (static_cast<long>(rows_[i].serial) == serial) return static_cast<int>(i);
    return -1;
}

int CFoundRowsModel::RowOfPath(const char* path) const {
    if (path == nullptr) return -1;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (strcasecmp(rows_[i].Path(), path) == 0) return static_cast<int>(i);
    return -1;
}

void CFoundRowsModel::RowChanged(int row) {
    // rowCount() includes placeholder rows, so a placeholder row can be redrawn too.
    if (row < 0 || row >= rowCount()) return;
    emit dataChanged(index(row, 0), index(row, kFindColumnCount - 1));
}

void CFoundRowsModel::RemoveRow(int row) {
    if (placeholder_ || row < 0 || row >= static_cast<int>(rows_.size())) return;
    beginRemoveRows({}, row, row);
    // The rows below move up one; the playing row still follows, since it is found by serial.
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void CFoundRowsModel::Sort(const TFindSortOrder& order) {
    if (placeholder_) return;
    emit layoutAboutToBeChanged();
    SortFoundRows(rows_, order);
    emit layoutChanged();
}
