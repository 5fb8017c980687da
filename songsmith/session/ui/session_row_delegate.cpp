/*
 * Paints each cell of the session list from the facts the rows model holds for its row: a fill and
 * ink chosen by the row's state, an underlined link column, and a play mark before the track
 * number. It also frames the playing row and draws a line where a dragged row would land. The drag
 * target comes from a callback, read again at every paint, so each repaint shows the drag's
 * current target.
 */
#include "songsmith/session/ui/session_row_delegate.h"

#include <QPainter>

#include "songsmith/base/ui/app_resources.h"
#include "songsmith/base/ui/row_marks.h"
#include "songsmith/session/session_columns.h"
#include "songsmith/session/ui/session_rows_model.h"

// Both mark images are built once here, so paint only picks one per cell.
CSessionRowDelegate::CSessionRowDelegate(const CSessionRowsModel& model, std::function<int()> dragTarget,
                                         QObject* parent)
    : QStyledItemDelegate(parent),
      model_(model),
      dragTarget_(std::move(dragTarget)),
      playMark_(CdRowImage(false)),
      playingMark_(CdRowImage(true)) {}

// The state indexes kSessionRowColors; any state outside it, such as -1 or the table's size, gets
// 0xffffff.
std::uint32_t SessionRowBackground(int state) {
    return state >= 0 && state < static_cast<int>(kSessionRowColors.size())
               ? kSessionRowColors[static_cast<std::size_t>(state)]
               : 0xffffff;
}

// States 1 and 9 through 11 get their own ink; every other state gets 0.
std::uint32_t SessionRowTextColor(int state) {
    if (state == 1) return 0xff0000;
    if (state >= 9 && state <= 11) return 0xffffff;
    return 0;
}

// Selection or states 8 through 11 switch the link to 0xffffff; the values are taken through
// ColorFromColorRef.
std::uint32_t SessionLinkColor(int state, bool selected) {
    return selected || (state >= 8 && state <= 11) ? 0xffffff : 0xff0000;
}

void CSessionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // A row the model cannot read is left unpainted, without even its background.
    const TSessionRowFacts* row = model_.FactsAt(index.row());
    if (row == nullptr) return;
    const TSessionRowFacts& facts = *row;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QRect cell = option.rect;
    // Paired with restore at the end, so the font, pen and clip set here do not reach the next
    // cell.
    painter->save();
    painter->fillRect(cell, selected ? option.palette.highlight().color()
                                     : ColorFromColorRef(SessionRowBackground(facts.state)));

    QFont font = option.font;
    const int column = index.column();
    QColor ink = selected ? option.palette.highlightedText().color()
                          : ColorFromColorRef(SessionRowTextColor(facts.state));
    if (column == kColumnLink) {
        ink = ColorFromColorRef(SessionLinkColor(facts.state, selected));
        font.setUnderline(true);
    }
    const QFontMetrics metrics(font);
    // The inset is one average character of the cell's font, underline included for the link
    // column, kept on both sides; sizeHint adds the same two insets.
    const int inset = metrics.averageCharWidth();
    int left = cell.left() + inset;
    int right = cell.right() - inset;
    if (column == kColumnNumber) {
        // The number follows the mark; the narrow column keeps no margins.
        const QPixmap& mark = facts.playing ? playingMark_ : playMark_;
        painter->drawPixmap(cell.left() + 1, cell.top() + (cell.height() - mark.height()) / 2, mark);
        // The number starts kNumberOffset in, past the mark, and runs to the cell's right edge.
        left = cell.left() + kNumberOffset;
        right = cell.right();
    }
    // std::max keeps the width at zero or more when the cell is narrower than its two insets.
    const QRect textBox(left, cell.top(), std::max(right - left + 1, 0), cell.height());
    const QString text = QString::fromStdString(SessionColumnText(facts, column, index.row()));
    painter->setFont(font);
    painter->setPen(ink);
    // A number is never cut to an ellipsis: its digits matter more.
    painter->setClipRect(cell);
    // The number gets a box as wide as the whole cell from its left, so only the clip to the cell
    // cuts it.
    painter->drawText(column == kColumnNumber ? QRect(left, cell.top(), cell.width(), cell.height()) : textBox,
                      Qt::AlignVCenter | Qt::AlignLeft,
                      column == kColumnNumber ? text : metrics.elidedText(text, Qt::ElideRight, textBox.width()));
    painter->setClipping(false);

    // The playing row is framed: its top and bottom across every cell, its
    // ends in the first and last columns.
    if (facts.playing) {
        painter->setPen(QPen(QColor(0, 0, 0), 1));
        painter->drawLine(cell.topLeft(), cell.topRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        if (column == 0) painter->drawLine(cell.topLeft(), cell.bottomLeft());
        if (column == kSessionColumnCount - 1) painter->drawLine(cell.topRight(), cell.bottomRight());
    }
    // Where a dragged row lands: across the top of the target row, or below
    // the last row when it lands past the end.
    const int target = dragTarget_ ? dragTarget_() : -1;
    // With 5 rows, target 2 draws across the top of row 2 and target 5 draws under row 4; each
    // line sits 1 pixel inside the cell.
    if (target >= 0) {
        painter->setPen(QPen(QColor(0, 0, 0), 2));
        if (target == index.row())
            painter->drawLine(cell.left(), cell.top() + 1, cell.right(), cell.top() + 1);
        else if (target == model_.rowCount() && index.row() == target - 1)
            painter->drawLine(cell.left(), cell.bottom() - 1, cell.right(), cell.bottom() - 1);
    }
    painter->restore();
}

QSize CSessionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int inset = option.fontMetrics.averageCharWidth();
    // With the number column's offset this matches the margins paint uses, so text measured here
    // is not elided there.
    size.setWidth(size.width() + 2 * inset + (index.column() == kColumnNumber ? kNumberOffset : 0));
    return size;
}
