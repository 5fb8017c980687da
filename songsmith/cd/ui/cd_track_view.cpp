/*
 * Turns the disc's rows into what the CD page's track list shows. CdCellText builds each cell's
 * text from a row's music info. The model answers with either the track rows or kCdMessageRows
 * message rows, as ShowsMessageRows decides. The delegate paints the same cells itself, reading
 * the disc directly rather than the model's data. Both keep only a reference to the same CCdDisc,
 * so Reload must follow any change to the disc's rows before the view reads them again. The
 * delegate's ripping callback decides whether check boxes are enabled and play images drawn.
 */
#include "songsmith/cd/ui/cd_track_view.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <cstdio>

#include "songsmith/base/ui/prog_string.h"
#include "songsmith/base/ui/row_marks.h"
#include "songsmith/cd/cd_disc.h"
#include "songsmith/cd/cd_rows.h"

namespace {

// The width of the check box drawn in column 0.
constexpr int kCheckBoxWidth = kCdCheckBoxRight - kCdCheckBoxLeft;
// Row height beyond the text's.
constexpr int kRowPadding = 6;

const QColor kRippedBrush(214, 240, 214);
const QColor kProgressBrush(40, 90, 200);
const QColor kProgressBackground(200, 200, 200);
const QColor kInSessionText(0, 0, 255);

// Formats one long into a 32-byte buffer, where snprintf truncates anything longer, and reads the
// result as Latin-1, which holds for the digit-and-percent formats used here.
QString Printf(const char* format, long value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}

// Maps a finished row state to its translated word; kCdRowRipping and any unknown state give an
// empty string, because a ripping row shows its percentage instead.
QString StatusText(std::int32_t status) {
    switch (status) {
        case kCdRowReady:
            return ProgString("CDTab_Ready");
        case kCdRowRipped:
            return ProgString("CDTab_Ripped");
        case kCdRowFailed:
            return ProgString("CDTab_Failed");
        case kCdRowCancelled:
            return ProgString("CDTab_Cancelled");
        default:
            return QString();
    }
}

}  // namespace

// Dereferences row.info without a check, so every row passed in must carry its music info.
QString CdCellText(const TCDTrackRow& row, int column) {
    const TONECORE_CMusicInfo& info = *row.info;
    switch (column) {
        case kCdColumnControl:
            return QString::number(info.trackNumber);
        case kCdColumnTitle:
            // An empty title falls back to DefaultTrackTitle for the track number rather than
            // leaving the cell blank.
            return info.title[0] != '\0' ? QString::fromUtf8(info.title)
                                         : QString::fromStdString(DefaultTrackTitle(info.trackNumber));
        case kCdColumnStatus:
            // A ripping row shows its percent, e.g. 42 gives "42%"; the "%%" prints a literal
            // percent sign.
            return row.Status() == kCdRowRipping ? Printf("%ld%%", row.percent) : StatusText(row.Status());
        case kCdColumnLength: {
            char text[24];
            // For example, lengthMs 185000 gives 185000/60000 = 3 and 185000/1000 % 60 = 5, shown
            // as "3:05"; leftover milliseconds are dropped.
            std::snprintf(text, sizeof text, "%d:%02d", info.lengthMs / 60000, info.lengthMs / 1000 % 60);
            return QString::fromLatin1(text);
        }
        case kCdColumnAlbum:
            return QString::fromUtf8(info.album);
        case kCdColumnArtist:
            return QString::fromUtf8(info.artist);
        case kCdColumnYear:
            // A disc without data has no year: the cell stays empty.
            return info.year > 0 ? Printf("%ld", info.year) : QString();
        case kCdColumnGenre:
            return QString::fromUtf8(info.genre);
        default:
            return QString();
    }
}

// The key itself is a printf format that takes the position, and the resulting name is looked up
// as a program string; names longer than 47 characters are cut.
QString CdMessageText(const char* key, int position) {
    char name[48];
    std::snprintf(name, sizeof name, key, position);
    return ProgString(name);
}

CCdRowsModel::CCdRowsModel(const CCdDisc& disc, QObject* parent) : QAbstractTableModel(parent), disc_(disc) {}

int CCdRowsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // The table is flat, so a valid parent has no children; in message mode the row count is fixed
    // whatever the disc's track count.
    return disc_.ShowsMessageRows() ? kCdMessageRows : disc_.RowCount();
}

int CCdRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kCdColumnCount; }

QVariant CCdRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    if (disc_.ShowsMessageRows())
        return index.column() == kCdColumnControl ? CdMessageText(disc_.MessageKey(), index.row() + 1) : QString();
    // A row index the disc no longer has yields an empty QVariant instead of reading past its
    // rows.
    const TCDTrackRow* row = disc_.Row(index.row());
    return row == nullptr ? QVariant() : QVariant(CdCellText(*row, index.column()));
}

QVariant CCdRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kCdColumnCount)
        return {};
    // Negative or out-of-range sections are rejected above, before they become a size_t index into
    // CdColumns.
    return ProgString(CdColumns()[static_cast<std::size_t>(section)].titleKey);
}

// An empty reset makes attached views drop everything and ask rowCount and data again; the model
// holds no copy of the rows, so this is how a change in the disc reaches the view.
void CCdRowsModel::Reload() {
    beginResetModel();
    endResetModel();
}

CCdRowDelegate::CCdRowDelegate(const CCdDisc& disc, std::function<bool()> ripping, QObject* parent)
    : QStyledItemDelegate(parent), disc_(disc), ripping_(std::move(ripping)) {}

QSize CCdRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The height is the largest of the style's hint, the text height plus 6, and the row mark
    // height plus 4, so the play image still fits with a small font.
    size.setHeight(std::max({size.height(), option.fontMetrics.height() + kRowPadding, kRowMarkHeight + 4}));
    return size;
}

void CCdRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    // Every path, including the early returns, restores the painter, so pen, brush and font
    // changes do not leak into the next cell.
    p.save();
    if (disc_.ShowsMessageRows()) {
        // Message rows draw only in the control column; the other cells are left unpainted.
        if (index.column() == kCdColumnControl) PaintMessage(p, option, index.row() + 1);
        p.restore();
        return;
    }
    const TCDTrackRow* row = disc_.Row(index.row());
    if (row == nullptr) {
        p.restore();
        return;
    }
    const QRect cell = option.rect;
    if (index.column() == kCdColumnControl) {
        PaintControl(p, option, *row, index.row());
    } else if (index.column() == kCdColumnStatus && row->Status() == kCdRowRipping) {
        p.fillRect(cell, option.palette.base());
        PaintStatusBar(p, cell, *row);
    } else {
        p.fillRect(cell, option.palette.base());
        const int padding = option.fontMetrics.averageCharWidth();
        const QRect textRect = cell.adjusted(padding, 0, -2, 0);
        // The text starts one average character width in and is cut with an ellipsis to fit the
        // cell.
        const QString text = option.fontMetrics.elidedText(CdCellText(*row, index.column()), Qt::ElideRight,
                                                           textRect.width());
        p.setPen(row->inSession != 0 ? kInSessionText : QColor(Qt::black));
        p.setFont(option.font);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    p.restore();
}

// The background goes by priority: the current row's highlight wins over the ripped colour, which
// wins over the plain base.
void CCdRowDelegate::PaintControl(QPainter& p, const QStyleOptionViewItem& option, const TCDTrackRow& row,
                                  int index) const {
    const QRect cell = option.rect;
    // A missing callback counts as not ripping.
    const bool ripping = ripping_ && ripping_();
    if (index == disc_.CurrentRow())
        p.fillRect(cell, option.palette.highlight());
    else if (row.percent == kCdRipDone)
        p.fillRect(cell, kRippedBrush);
    else
        p.fillRect(cell, option.palette.base());
    QStyleOptionButton box;
    // The box side is kCheckBoxWidth - 4, and (height - side) / 2 centres it; e.g. a 24-pixel cell
    // and a 16-pixel width give a side of 12 and a top offset of 6.
    box.rect = QRect(cell.x() + kCdCheckBoxLeft, cell.y() + (cell.height() - kCheckBoxWidth + 4) / 2,
                     kCheckBoxWidth - 4, kCheckBoxWidth - 4);
    box.state = (row.marked != 0 ? QStyle::State_On : QStyle::State_Off) |
                (ripping ? QStyle::State_None : QStyle::State_Enabled);
    QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, option.widget);
    // While ripping, the check box loses State_Enabled and no play image is drawn, so the row
    // offers no play target.
    if (!ripping) {
        const bool playing = index == disc_.PlayingIndex();
        p.drawPixmap(cell.x() + kCdPlayImageX, cell.y() + kCdPlayImageY + (cell.height() - kRowMarkHeight) / 2 - 2,
                     CdRowImage(playing));
    }
    p.setPen(Qt::black);
    p.setFont(option.font);
    const QRect number(cell.x() + kCdNumberLeft, cell.y(), kCdNumberRight - kCdNumberLeft, cell.height());
    p.drawText(number, Qt::AlignCenter | Qt::TextSingleLine, QString::number(row.info->trackNumber));
}

// The bar is framed 2 pixels inside the cell, and its fill width is inside.width() * percent /
// kCdRipDone; clamping percent keeps the fill inside the frame, e.g. half of kCdRipDone in a
// 200-pixel inside fills 100 pixels.
void CCdRowDelegate::PaintStatusBar(QPainter& p, const QRect& cell, const TCDTrackRow& row) const {
    const QRect frame = cell.adjusted(2, 2, -3, -3);
    p.setPen(Qt::black);
    p.setBrush(kProgressBackground);
    p.drawRect(frame);
    const QRect inside = frame.adjusted(1, 1, 0, 0);
    const int percent = std::clamp<int>(row.percent, 0, kCdRipDone);
    p.fillRect(QRect(inside.x(), inside.y(), inside.width() * percent / kCdRipDone, inside.height()), kProgressBrush);
    p.setPen(Qt::white);
    // The percentage text is drawn white and centred over both the filled and the empty part.
    p.drawText(inside, Qt::AlignCenter | Qt::TextSingleLine, CdCellText(row, kCdColumnStatus));
}

// The message line is centred between kCdMessageLeft and kCdMessageRight, measured from the cell,
// and elided to fit that span.
void CCdRowDelegate::PaintMessage(QPainter& p, const QStyleOptionViewItem& option, int position) const {
    const QRect cell = option.rect;
    p.fillRect(cell, option.palette.base());
    const QRect span(cell.x() + kCdMessageLeft, cell.y(), kCdMessageRight - kCdMessageLeft, cell.height());
    const QString text =
        option.fontMetrics.elidedText(CdMessageText(disc_.MessageKey(), position), Qt::ElideRight, span.width());
    p.setPen(Qt::black);
    p.setFont(option.font);
    p.drawText(span, Qt::AlignCenter | Qt::TextSingleLine, text);
}
