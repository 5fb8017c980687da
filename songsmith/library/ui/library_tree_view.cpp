// The Library page's tree: rows drawn from their nodes, the mouse zones of
// a row, and the page's own mouse handling (clicks by zone, double clicks,
// dragging a node onto another with the tree scrolling at its edges).
#include "songsmith/library/ui/library_tree_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>
#include <string>

#include "filekit/log.h"
#include "songsmith/base/ui/app_resources.h"
#include "songsmith/base/ui/row_marks.h"
#include "songsmith/base/library_links.h"
#include "songsmith/library/ui/library_tab.h"

namespace {

// Item data roles the rows are read by: the node's pointer is kept as an integer under kNodeRole,
// and the next role says whether the row is a genre row.
constexpr int kNodeRole = Qt::UserRole;
constexpr int kGenreRowRole = Qt::UserRole + 1;
// Vertical nudges in pixels: the play image sits two pixels below the other images' top, and the
// text rectangle starts one pixel below the row's top.
constexpr int kPlayImageDown = 2;
constexpr int kTextDown = 1;
// Rows are never shorter than 18 pixels, however small the font; see sizeHint.
constexpr int kMinRowHeight = 18;

// Writes a marked line naming the step to the log; used where a row's node or tree item cannot be
// found.
void SpecialLog(const char* step) { LogFmt("\nSpecial log from %s [%ld]\n", step, 0L); }

// Turns the integer stored under kNodeRole back into a pointer; an index without that data gives 0
// and so a null node, which sizeHint and paint both check for.
CLibNode* NodeOfIndex(const QModelIndex& index) {
    return reinterpret_cast<CLibNode*>(index.data(kNodeRole).value<quintptr>());
}

// Only these three kinds get the open and closed folder icons, and with songs they are the rows
// that get a check box (HasBox).
bool IsFolder(const CLibNode* node) {
    return node->kind == kLibNodeArtist || node->kind == kLibNodeAlbum || node->kind == kLibNodeGenre;
}

bool HasBox(const CLibNode* node) { return IsFolder(node) || node->IsSong(); }

// The icon of a row; 0 for none.
int IconOf(const CLibraryTab& page, const CLibNode* node) {
    switch (node->kind) {
        case kLibNodeRoot:
            // One root kind serves both trees: the genre root is told apart by comparing its
            // pointer with the page's genre root.
            return node == const_cast<CLibraryTab&>(page).Nodes().GenreRoot() ? 232 : 228;
        case kLibNodeTrash:
            // The trash shows its full image (243) as soon as it holds any child.
            return node->children.empty() ? 244 : 243;
        case kLibNodeUntagged:
        case kLibNodeNoGenre:
            return 227;
        case kLibNodeArtist:
        case kLibNodeAlbum:
        case kLibNodeGenre:
            // A folder shows the open image only when it is expanded and also has children; an
            // expanded empty folder keeps the closed image.
            return node->expanded && !node->children.empty() ? 231 : 230;
        default:
            // Kinds not listed get no icon, and LibRowEdges then reserves no icon space for them.
            return 0;
    }
}

}  // namespace

QPixmap SongPlayImage(bool playing) {
    // The CD page's play and stop marks, centred on a 16 by 16 picture.
    QPixmap image(CLibTreeView::kImageSize, CLibTreeView::kImageSize);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QPixmap mark = CdRowImage(playing);
    // Centred by integer halves: a 10 pixel mark starts at (16 - 10) / 2 = 3.
    p.drawPixmap((image.width() - mark.width()) / 2, (image.height() - mark.height()) / 2, mark);
    return image;
}

// Lays the row out left to right from kRowLeft, advancing x past each part the row has. paint and
// FindMouseLocation both use these edges, so what is drawn and what is hit agree. Example: a
// collapsed artist folder, not a song, at indent 0 with children has its glyph at 5..21, icon at
// 21..37, box at 37..57 and text from 62.
TLibRowEdges LibRowEdges(const CLibraryTab& page, TLibRow row) {
    const CLibNode* node = row.node;
    TLibRowEdges edges;
    // A genre row ignores the node's indent and always starts at 5 + 40 = 45.
    int x = CLibTreeView::kRowLeft + (row.genreRow ? CLibTreeView::kGenreRowLeft : node->indent * CLibTreeView::kIndentStep);
    // glyphLeft is set even when there is no glyph, because FindMouseLocation treats everything
    // from it rightwards as the label.
    edges.glyphLeft = x;
    edges.hasGlyph = !row.genreRow && !node->children.empty();
    if (edges.hasGlyph) x += CLibTreeView::kImageSize;
    edges.iconLeft = x;
    if (IconOf(page, node) != 0) x += CLibTreeView::kImageSize;
    if (node->IsSong()) {
        edges.buttonLeft = x;
        x += CLibTreeView::kImageSize;
        edges.buttonRight = x;
    }
    if (HasBox(node)) {
        edges.boxLeft = x;
        x += CLibTreeView::kBoxWidth;
    }
    edges.textLeft = x + CLibTreeView::kTextGap;
    return edges;
}

// Each call paints a fresh transparent 16 by 16 pixmap; an id not listed gives an empty, fully
// transparent image.
QPixmap LibRowImage(int id) {
    QPixmap image(CLibTreeView::kImageSize, CLibTreeView::kImageSize);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QColor ink(40, 48, 64);
    p.setPen(ink);
    switch (id) {
        case 248:  // expanded: a box with a minus
        case 247:  // collapsed: a box with a plus
            p.setBrush(Qt::white);
            p.drawRect(3, 3, 9, 9);
            p.drawLine(5, 7, 10, 7);
            if (id == 247) p.drawLine(7, 5, 7, 10);
            break;
        case 228:  // artist root: a person
            p.setBrush(QColor(60, 110, 190));
            p.drawEllipse(5, 1, 6, 6);
            p.drawRoundedRect(2, 8, 12, 7, 3, 3);
            break;
        case 232:  // genre root: a note
            p.setBrush(QColor(60, 150, 80));
            p.drawEllipse(2, 10, 5, 4);
            p.drawEllipse(9, 9, 5, 4);
            p.drawLine(6, 12, 6, 2);
            p.drawLine(13, 11, 13, 1);
            p.drawLine(6, 2, 13, 1);
            break;
        case 243:  // full trash
        case 244:  // empty trash
            p.setBrush(QColor(170, 170, 170));
            p.drawRect(3, 4, 10, 11);
            p.drawLine(2, 3, 13, 3);
            if (id == 243) {
                p.setBrush(QColor(230, 150, 20));
                p.drawEllipse(5, 0, 6, 5);
            }
            break;
        case 227:  // untagged and no-genre folders: a grey folder
            p.setBrush(QColor(190, 190, 190));
            p.drawRect(1, 4, 14, 10);
            p.drawRect(1, 2, 6, 2);
            break;
        case 231:  // open folder
            p.setBrush(QColor(240, 200, 90));
            p.drawRect(1, 3, 13, 11);
            p.setBrush(QColor(250, 225, 140));
            p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 14), QPoint(1, 14)}));
            break;
        case 230:  // closed folder
            p.setBrush(QColor(240, 200, 90));
            p.drawRect(1, 4, 14, 10);
            p.drawRect(1, 2, 6, 2);
            break;
        default:
            break;
    }
    return image;
}

// ---- drawing ----

CLibRowDelegate::CLibRowDelegate(CLibraryTab& page, CLibTreeView& view, QObject* parent)
    : QStyledItemDelegate(parent), page_(page), view_(view) {}

// The width is that of the fullest row: the indent, room for a glyph and an icon always, the box,
// a gap, a play button for songs, the text and a trailing gap. Height is max(18, font height + 2),
// so a 13 pixel font gives 18 and a 20 pixel font gives 22.
QSize CLibRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CLibNode* node = NodeOfIndex(index);
    const int height = std::max(kMinRowHeight, option.fontMetrics.height() + 2);
    if (node == nullptr) return QStyledItemDelegate::sizeHint(option, index);
    const bool genreRow = index.data(kGenreRowRole).toBool();
    int width = CLibTreeView::kRowLeft + (genreRow ? CLibTreeView::kGenreRowLeft : node->indent * CLibTreeView::kIndentStep);
    width += 2 * CLibTreeView::kImageSize + CLibTreeView::kBoxWidth + CLibTreeView::kTextGap;
    if (node->IsSong()) width += CLibTreeView::kImageSize;
    width += TextWidth(option, index.data(Qt::DisplayRole).toString()) + CLibTreeView::kTextGap;
    return {width, height};
}

// Widths are cached per text and are valid for a single font key.
int CLibRowDelegate::TextWidth(const QStyleOptionViewItem& option, const QString& text) const {
    // The playing row's bold font is one row's: measured each time.
    if (option.font.bold()) return option.fontMetrics.horizontalAdvance(text);
    const QString fontKey = option.font.key();
    // Bounded: texts past this many are measured again after a clear.
    constexpr qsizetype kMostKept = 1 << 16;
    // A different font key makes every kept width wrong, so the whole table is dropped. Reaching
    // the bound also clears everything rather than removing one entry.
    if (fontKey != fontKey_ || widths_.size() >= kMostKept) {
        widths_.clear();
        fontKey_ = fontKey;
    }
    const auto kept = widths_.constFind(text);
    if (kept != widths_.constEnd()) return kept.value();
    const int width = option.fontMetrics.horizontalAdvance(text);
    widths_.insert(text, width);
    return width;
}

void CLibRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    CLibNode* node = NodeOfIndex(index);
    if (node == nullptr) {
        LogFmt("CLibraryTab::_CustomDraw - Node not found, cannot get item from tree");
        SpecialLog("_CustomDraw");
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Every edge is in content coordinates; subtracting the horizontal scroll value gives the
    // viewport x. With no tree the scroll counts as 0.
    QTreeWidget* tree = page_.Tree();
    const int scroll = tree != nullptr ? tree->horizontalScrollBar()->value() : 0;
    const bool genreRow = index.data(kGenreRowRole).toBool();
    const TLibRow row{node, genreRow};
    QPainter& p = *painter;
    p.save();
    // The whole line of the viewport, whatever the column's width.
    const int viewWidth = tree != nullptr ? tree->viewport()->width() : option.rect.width();
    // At least the viewport's width, so the fill covers the visible line even while the column is
    // narrower than the viewport (the column starts at width 0).
    const QRect line(0, option.rect.y(), std::max(viewWidth, option.rect.right() + 1), option.rect.height());
    const TLibRow clicked = page_.ClickedRow();
    // The highlight follows the page's clicked row, not the tree's selection, and compares the
    // node only; genreRow is not compared.
    if (clicked.node == node) {
        p.fillRect(line, option.palette.brush(QPalette::Active, QPalette::Highlight));
    } else {
        p.fillRect(line, option.palette.brush(QPalette::Base));
    }
    // The playing node gets a one-pixel frame inside its line, in a darker shade of the highlight
    // colour.
    if (node == page_.PlayingNode()) {
        p.setPen(option.palette.color(QPalette::Active, QPalette::Highlight).darker(140));
        p.setBrush(Qt::NoBrush);
        p.drawRect(line.adjusted(0, 0, -1, -1));
    }
    // Centres a 16 pixel image vertically: an 18 pixel row gives top = y + 1.
    const int top = option.rect.y() + (option.rect.height() - CLibTreeView::kImageSize) / 2;
    // Content coordinates run from the row's start; the view shifts them
    // by its scroll position.
    const TLibRowEdges edges = LibRowEdges(page_, row);
    if (edges.hasGlyph) {
        const auto* item = static_cast<QTreeWidgetItem*>(node->treeItem);
        // The glyph follows the tree item's expanded state, not node->expanded; a node without an
        // item draws the collapsed glyph.
        const bool expanded = item != nullptr && item->isExpanded();
        p.drawPixmap(edges.glyphLeft - scroll, top, LibRowImage(expanded ? 248 : 247));
    }
    if (const int icon = IconOf(page_, node); icon != 0) p.drawPixmap(edges.iconLeft - scroll, top, LibRowImage(icon));
    // Only song rows set buttonRight, so this is the song test.
    if (edges.buttonRight >= 0)
        p.drawPixmap(edges.buttonLeft - scroll, top + kPlayImageDown, SongPlayImage(node == page_.PlayingNode()));
    if (edges.boxLeft >= 0) {
        QStyleOptionButton box;
        // The 14 pixel indicator sits 2 pixels into the 20 pixel box zone and is centred
        // vertically.
        box.rect = QRect(edges.boxLeft - scroll + 2, option.rect.y() + (option.rect.height() - 14) / 2, 14, 14);
        box.state = QStyle::State_Enabled | (node->checked ? QStyle::State_On : QStyle::State_Off);
        QStyle* style = tree != nullptr ? tree->style() : nullptr;
        // Without a tree there is no style, so no box is drawn.
        if (style != nullptr) style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, tree);
    }
    int x = edges.textLeft - scroll;
    const TLibRow dropRow = view_.DropRow();
    // The drop target's red wins over a checked node's blue; any other row is black.
    const QColor colour = dropRow.node == node ? QColor(255, 0, 0) : node->checked ? QColor(0, 0, 255) : QColor(0, 0, 0);
    p.setPen(colour);
    p.setFont(option.font);
    // The text runs to the line's right end; the width is clamped at 0 when scrolling pushes x
    // past that end.
    const QRect text(x, option.rect.y() + kTextDown, std::max(0, line.right() - x), option.rect.height() - kTextDown);
    const QString shown = index.data(Qt::DisplayRole).toString();
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    p.restore();
    // The row's right end in content coordinates, as the size hint gives it.
    view_.RowDrawn(edges.textLeft + TextWidth(option, shown) + CLibTreeView::kTextGap);
    // Stored as content positions, so that a later scroll does not move them.
    node->glyphLeft = edges.glyphLeft;
    node->buttonRight = edges.buttonRight;
    node->boxLeft = edges.boxLeft;
}

// ---- the mouse ----

CLibTreeView::CLibTreeView(CLibraryTab& page, QTreeWidget& tree) : QObject(&tree), page_(page), tree_(tree) {
    // The rows place everything themselves: no indentation or branch
    // lines of the control's own.
    tree_.setIndentation(0);
    tree_.setRootIsDecorated(false);
    tree_.setItemsExpandable(true);
    tree_.setExpandsOnDoubleClick(false);
    tree_.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree_.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The column is as wide as its widest row, so that long rows scroll
    // (RowDrawn).
    tree_.header()->setStretchLastSection(false);
    tree_.header()->setSectionResizeMode(0, QHeaderView::Fixed);
    tree_.header()->resizeSection(0, 0);
    // The delegate is parented to the tree and goes with it; it calls back into this view for
    // DropRow and RowDrawn.
    tree_.setItemDelegate(new CLibRowDelegate(page_, *this, &tree_));
    // Tracking sends moves without a button to OnMove too, so the zone and the play or stop cursor
    // follow the mouse.
    tree_.viewport()->setMouseTracking(true);
    viewport_ = tree_.viewport();
    // Kept for the pointer comparison in eventFilter.
    viewport_->installEventFilter(this);
    // The timer runs only during a drag (started in OnMove, stopped in CancelDrag and OnLeftUp).
    // Each tick reads the cursor's current position, since a mouse resting near an edge sends no
    // events.
    scrollTimer_.setInterval(kScrollTimerMs);
    connect(&scrollTimer_, &QTimer::timeout, this,
            [this] { AutoScrollStep(tree_.viewport()->mapFromGlobal(QCursor::pos())); });
}

// widest_ only grows; narrower rows never shrink the column until ForgetRowWidths. Several wider
// rows in one paint post a single resize, which uses the final widest_.
void CLibTreeView::RowDrawn(int right) {
    if (right <= widest_) return;
    widest_ = right;
    // Not while the view paints: the wider column lays the view out anew.
    if (widenPosted_) return;
    widenPosted_ = true;
    // Queued, so it runs after the paint has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            widenPosted_ = false;
            // The header may already be wider, for example after an earlier resize, so it is only
            // ever widened.
            if (tree_.header()->sectionSize(0) < widest_) tree_.header()->resizeSection(0, widest_);
        },
        Qt::QueuedConnection);
}

// Shrinks the column to 0; the next paint widens it again through RowDrawn.
void CLibTreeView::ForgetRowWidths() {
    widest_ = 0;
    tree_.header()->resizeSection(0, 0);
}

// Drops every held row so no later event reaches nodes about to go. CancelDrag also stops the
// timer and resets the cursor.
void CLibTreeView::ForgetRows() {
    CancelDrag();
    hot_ = {};
    source_ = {};
    zone_ = kLibZoneNone;
}

// A point over no item gives an empty row, which tests false.
TLibRow CLibTreeView::RowAt(QPoint at) const {
    QTreeWidgetItem* item = tree_.itemAt(at);
    if (item == nullptr) return {};
    return TLibRow{CLibraryTab::NodeOfItem(item), CLibraryTab::IsGenreRow(item)};
}

// Zones are tried in order: glyph, play button, box, then the label from glyphLeft rightwards; the
// icon has no zone of its own and counts as label. Example, with no scroll, on a collapsed artist
// at indent 0: x = 10 is the glyph, 40 the box, 100 the label, and 3 (in the left margin) none.
void CLibTreeView::FindMouseLocation(QPoint at) {
    cursor_ = at;
    hot_ = RowAt(at);
    zone_ = kLibZoneNone;
    if (!hot_) return;
    // Viewport x plus the scroll value gives content coordinates, the same ones the edges use.
    const int x = at.x() + tree_.horizontalScrollBar()->value();
    const TLibRowEdges edges = LibRowEdges(page_, hot_);
    if (edges.hasGlyph && x >= edges.glyphLeft && x < edges.glyphLeft + kImageSize)
        zone_ = kLibZoneGlyph;
    else if (edges.buttonRight >= 0 && x >= edges.buttonLeft && x < edges.buttonRight)
        zone_ = kLibZonePlay;
    else if (edges.boxLeft >= 0 && x >= edges.boxLeft && x < edges.boxLeft + kBoxWidth)
        zone_ = kLibZoneBox;
    else if (x >= edges.glyphLeft)
        zone_ = kLibZoneLabel;
}

// The tree's current item is moved to match with its signals blocked, so the tree emits nothing
// for this change.
void CLibTreeView::MakeClicked(TLibRow row) {
    page_.SetClickedRow(row);
    if (QTreeWidgetItem* item = CLibraryTab::ItemOfRow(row)) {
        const QSignalBlocker quiet(&tree_);
        tree_.setCurrentItem(item);
    }
    tree_.viewport()->update();
}

// The drag cursor wins over the play cursor. Without resources the cursor is always reset.
void CLibTreeView::UpdateCursor() {
    const CAppResources* resources = AppResources();
    QWidget* viewport = tree_.viewport();
    if (resources != nullptr && dragging_) {
        viewport->setCursor(resources->Cursor(kCursorDragSong));
    } else if (resources != nullptr && zone_ == kLibZonePlay) {
        // Over the playing song the cursor shows stop, since a click there stops it.
        viewport->setCursor(resources->Cursor(hot_.node == page_.PlayingNode() ? kCursorStopSong : kCursorPlaySong));
    } else {
        viewport->unsetCursor();
    }
}

// A left press on any row first makes that row the clicked row, whatever its zone. A press below
// the last row does nothing.
void CLibTreeView::OnLeftDown(QPoint at) {
    FindMouseLocation(at);
    if (!hot_) return;
    MakeClicked(hot_);
    CLibNode* node = hot_.node;
    switch (zone_) {
        case kLibZoneGlyph:
            if (auto* item = static_cast<QTreeWidgetItem*>(node->treeItem))
                item->setExpanded(!item->isExpanded());
            else
                SpecialLog("LibListWindowProc|WM_LBUTTONDOWN");
            break;
        case kLibZonePlay:
            page_.OnPlayStop(node);
            break;
        case kLibZoneBox:
            // A folder's check redraws every row below it: one repaint.
            page_.HoldRedraws([this, node] { page_.Checks().ClickBox(node); });
            break;
        case kLibZoneLabel:
            // Roots, the trash and the untagged folder cannot be dragged; a label press on them
            // only selects. Otherwise the press only arms the drag, which begins on the next move
            // with the button held.
            if (node->kind == kLibNodeRoot || node->kind == kLibNodeTrash || node->kind == kLibNodeUntagged) break;
            source_ = hot_;
            armed_ = true;
            LogFmt("CLibraryTab::WM_LBUTTONDOWN - Ready to drag %s", node->name.c_str());
            break;
        default:
            break;
    }
    tree_.viewport()->update();
}

void CLibTreeView::OnMove(QPoint at, Qt::MouseButtons buttons) {
    // A drag whose left button is no longer down on a move ends without a drop.
    if (dragging_ && !(buttons & Qt::LeftButton)) {
        CancelDrag();
        return;
    }
    // An armed press becomes a drag on the first move with the button held; a move without it
    // disarms.
    if (armed_ && (buttons & Qt::LeftButton)) {
        armed_ = false;
        dragging_ = true;
        scrollTimer_.start();
    } else if (armed_) {
        armed_ = false;
    }
    FindMouseLocation(at);
    UpdateCursor();
    // During a drag every move repaints, so the red drop row follows the mouse.
    if (dragging_) tree_.viewport()->update();
}

// Ends an armed or running drag without any drop; source_ and hot_ are left as they are.
void CLibTreeView::CancelDrag() {
    scrollTimer_.stop();
    armed_ = false;
    dragging_ = false;
    UpdateCursor();
    tree_.viewport()->update();
}

// A cursor outside the viewport does nothing. Within 24 pixels of the top or bottom edge, each 50
// ms tick scrolls one step. In a 300 pixel viewport (bottom 299), y < 24 scrolls up and y > 275
// scrolls down.
void CLibTreeView::AutoScrollStep(QPoint cursor) {
    const QRect area = tree_.viewport()->rect();
    if (!area.contains(cursor)) return;
    QScrollBar* bar = tree_.verticalScrollBar();
    if (cursor.y() < area.top() + kScrollMargin)
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (cursor.y() > area.bottom() - kScrollMargin)
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

// The target is the row under the mouse at the last move. Releasing over empty space or on the
// source node drops nothing. A release while only armed just disarms.
void CLibTreeView::OnLeftUp() {
    armed_ = false;
    if (!dragging_) return;
    scrollTimer_.stop();
    dragging_ = false;
    const TLibRow target = hot_;
    UpdateCursor();
    if (target && target.node != source_.node) page_.Drop().Drop(source_.node, target);
    tree_.viewport()->update();
}

// Songs play or stop from anywhere in the row; other rows toggle only from the label. The
// double-click event replaces the second press, so a double click on a glyph toggles it once,
// through the first press.
void CLibTreeView::OnDoubleClick(QPoint at) {
    FindMouseLocation(at);
    if (!hot_) return;
    CLibNode* node = hot_.node;
    if (node->IsSong()) {
        page_.OnPlayStop(node);
    } else if (zone_ == kLibZoneLabel) {
        if (auto* item = static_cast<QTreeWidgetItem*>(node->treeItem)) item->setExpanded(!item->isExpanded());
    }
}

bool CLibTreeView::eventFilter(QObject* watched, QEvent* event) {
    // Compared by the pointer kept: the tree may be half destroyed here.
    if (watched != viewport_) return false;
    // Returning true keeps the tree's own handling (selection, expanding, its own drag) from
    // seeing these events.
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                OnLeftDown(mouse->position().toPoint());
                return true;
            }
            // A right press selects the row under it before the context menu arrives. During a
            // drag it only ends the drag and marks the coming menu to be swallowed.
            if (mouse->button() == Qt::RightButton) {
                if (dragging_) {
                    CancelDrag();
                    swallowMenu_ = true;
                    return true;
                }
                FindMouseLocation(mouse->position().toPoint());
                if (hot_) MakeClicked(hot_);
                return true;
            }
            // Other buttons go on to the tree.
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            OnMove(mouse->position().toPoint(), mouse->buttons());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) OnLeftUp();
            // Only the left release is consumed.
            return mouse->button() == Qt::LeftButton;
        }
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) OnDoubleClick(mouse->position().toPoint());
            // Double clicks of every button are consumed, though only the left one acts.
            return true;
        }
        case QEvent::ContextMenu:
            // A right click during a drag only ends the drag.
            if (swallowMenu_) {
                swallowMenu_ = false;
                return true;
            }
            return false;
        default:
            return false;
    }
}
