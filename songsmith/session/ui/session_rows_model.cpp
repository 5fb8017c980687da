/*
 * Keeps the list's rows as a vector of serials, one per row, and reads a row's facts through
 * reader_ only when asked, caching just the last one. The cache is dropped on each edit and once
 * control returns to the event loop. Moves are batched: the first MoveRow opens a layout change
 * and records the persistent indexes with their serials, and EndMoves, which insert, delete and
 * clear also call, maps them to their new rows and closes the change. Redraws wait while moves
 * run.
 */
#include "songsmith/session/ui/session_rows_model.h"

#include <QTimer>
#include <algorithm>
#include <unordered_map>

#include "songsmith/base/ui/prog_string.h"

int CSessionRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(serials_.size());
}

int CSessionRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kSessionColumnCount;
}

int CSessionRowsModel::SerialAt(int row) const {
    // Rows outside the model give -1.
    return row >= 0 && row < rowCount() ? serials_[static_cast<std::size_t>(row)] : -1;
}

const TSessionRowFacts* CSessionRowsModel::FactsAt(int row) const {
    const int serial = SerialAt(row);
    // A failed read forgets the cache and returns null.
    if (serial < 0 || !reader_) return nullptr;
    if (serial != cachedSerial_) {
        if (!reader_(serial, cached_)) {
            Forget();
            return nullptr;
        }
        cachedSerial_ = serial;
        // dropQueued_ lets only one drop wait at a time, so all cells of one row painted in a pass
        // share one read.
        if (!dropQueued_) {
            dropQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                dropQueued_ = false;
                Forget();
            });
        }
    }
    return &cached_;
}

QVariant CSessionRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    const TSessionRowFacts* facts = FactsAt(index.row());
    if (facts == nullptr) return {};
    return QString::fromStdString(SessionColumnText(*facts, index.column(), index.row()));
}

QVariant CSessionRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const char* key = SessionColumnKey(section);
    // An empty key gives an empty header without a lookup.
    return *key == '\0' ? QString() : ProgString(key);
}

void CSessionRowsModel::EndMoves() {
    if (!moving_) return;
    moving_ = false;
    std::unordered_map<int, int> rowOf;
    // Serial to new row; for a duplicate serial the last row wins.
    for (int row = 0; row < rowCount(); ++row) rowOf[serials_[static_cast<std::size_t>(row)]] = row;
    QModelIndexList movedTo;
    for (int i = 0; i < movedFrom_.size(); ++i) {
        const auto found = rowOf.find(movedSerials_[static_cast<std::size_t>(i)]);
        // An index whose serial has left the list becomes invalid; others keep their column.
        movedTo.push_back(found == rowOf.end() ? QModelIndex() : index(found->second, movedFrom_[i].column()));
    }
    changePersistentIndexList(movedFrom_, movedTo);
    movedFrom_.clear();
    movedSerials_.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CSessionRowsModel::InsertRow(int row, int serial) {
    EndMoves();
    Forget();
    // Row -3 becomes 0 and any row past the end appends.
    row = std::clamp(row, 0, rowCount());
    beginInsertRows({}, row, row);
    serials_.insert(serials_.begin() + row, serial);
    endInsertRows();
}

void CSessionRowsModel::DeleteRow(int row) {
    EndMoves();
    Forget();
    // Out-of-range rows still end moves and drop the cache first.
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows({}, row, row);
    serials_.erase(serials_.begin() + row);
    endRemoveRows();
}

void CSessionRowsModel::DeleteAll() {
    EndMoves();
    Forget();
    beginResetModel();
    serials_.clear();
    endResetModel();
}

void CSessionRowsModel::MoveRow(int from, int to) {
    Forget();
    const int count = rowCount();
    // Views hear nothing per move; rows A, B, C with MoveRow(0, 2) become B, C, A, shown only at
    // EndMoves.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
    if (!moving_) {
        moving_ = true;
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // The snapshot precedes every move, so EndMoves can find each index again by serial.
        movedFrom_ = persistentIndexList();
        for (const QModelIndex& moved : movedFrom_) movedSerials_.push_back(SerialAt(moved.row()));
        if (movesStarted_) movesStarted_();
    }
    const int serial = serials_[static_cast<std::size_t>(from)];
    serials_.erase(serials_.begin() + from);
    serials_.insert(serials_.begin() + to, serial);
}

void CSessionRowsModel::Redraw(int first, int last) {
    Forget();
    // A run of moves ends in a layout change, which draws every row.
    if (moving_) return;
    first = std::max(first, 0);
    // Redraw(-2, 99) on 4 rows covers rows 0 to 3; on an empty model last is -1 and nothing is
    // sent.
    last = std::min(last, rowCount() - 1);
    if (first > last) return;
    emit dataChanged(index(first, 0), index(last, kSessionColumnCount - 1));
}
