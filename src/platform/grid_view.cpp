/*
 * Puts a Qt table view in front of a Grid. GridModel reports row and column counts and display
 * texts from the grid's data, and turns the grid's row, column and cell changes into Qt model
 * signals; GridDelegate hands the painting and size of each scrolling cell to the grid. GridView
 * passes mouse, key and focus events to the grid, which does the selecting and navigating. Two
 * GridHeader widgets draw the fixed rows above the scrolling cells and the fixed columns beside
 * them. GridCorner draws the cells that lie in both a fixed row and a fixed column, and
 * GridView::updateGeometries places it each time the view lays itself out.
 */
#include "platform/grid_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "platform/grid.h"
#include "platform/window.h"

namespace pv {

// --- model ---------------------------------------------------------------

GridModel::GridModel(Grid* g) : QAbstractTableModel(g), g_(g) {}

int GridModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table, so any valid parent has no children; the count is the whole grid,
    // fixed rows included.
    return parent.isValid() ? 0 : g_->data_.rows();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : g_->data_.cols();
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    // Only the display role carries data; every other role gets an empty QVariant, so look and
    // alignment come from the delegate's drawing and not from model roles.
    if (role == Qt::DisplayRole && index.isValid())
        return g_->data_.text(index.row(), index.column());
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    // Cells are enabled but neither selectable nor editable; the grid keeps its own selection and
    // current cell.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void GridModel::cellChanged(int r, int c)
{
    // One changed cell is reported as a range of one cell with only DisplayRole changed, so the
    // view repaints just that cell.
    const QModelIndex i = index(r, c);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

// --- delegate --------------------------------------------------------------

GridDelegate::GridDelegate(Grid* g) : QAbstractItemDelegate(g), g_(g) {}

void GridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int r = index.row(), c = index.column();
    // Highlighting comes from the grid and not from the view's selection, which is switched off;
    // focus comes from the style option state.
    g_->drawCell(*p, option.rect, r, c, Grid::Units::Pixels, g_->isHighlighted(r, c),
                 option.state.testFlag(QStyle::State_HasFocus));
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Grid sizes are kept in twips and converted to pixels here, e.g. the default column width of
    // 960 twips becomes twipsToPx(960).
    return QSize(twipsToPx(g_->colWidth(index.column())), twipsToPx(g_->rowHeight(index.row())));
}

// --- view of the scrolling cells -------------------------------------------

GridView::GridView(Grid* g) : QTableView(g), g_(g)
{
    // The view is parented to the grid, so the delegate, also parented to the grid through its
    // constructor, lives as long as the view.
    setItemDelegate(new GridDelegate(g));
    // With no selection, no editing and no auto-scroll, the view only displays; presses, drags and
    // keys go to the grid through the handlers below.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAutoScroll(false);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    // The corner of fixed rows and fixed columns sits where the headers meet.
    if (auto* corner = g_->corner_) {
        const QRect vp = viewport()->geometry();
        const int w = g_->fixedCols() > 0 ? g_->fixedColsWidthPx() : 0;
        const int h = g_->fixedRows() > 0 ? g_->fixedRowsHeightPx() : 0;
        // The corner sits outside the viewport on the leading side: left of it by the fixed-column
        // width, or just past its right edge when right to left.
        const int x = isRightToLeft() ? vp.right() + 1 : vp.left() - w;
        corner->setGeometry(x, vp.top() - h, w, h);
        // The corner is shown only when there is at least one fixed row and one fixed column;
        // otherwise it has no area.
        corner->setVisible(w > 0 && h > 0);
        // Raised so the headers, which meet in the same place, do not cover it.
        corner->raise();
    }
}

QModelIndex GridView::cellNear(const QPoint& pos) const
{
    const QRect vp = viewport()->rect();
    // Clamping to the viewport means a drag outside it still names a cell on the nearest edge; a
    // point past the last row or column still gives an invalid index.
    const QPoint p(qBound(vp.left(), pos.x(), vp.right()), qBound(vp.top(), pos.y(), vp.bottom()));
    return indexAt(p);
}

void GridView::mousePressEvent(QMouseEvent* e)
{
    // Focus is taken for every button, while only the left button goes on to change the current
    // cell.
    setFocus(Qt::MouseFocusReason);
    if (e->button() != Qt::LeftButton)
        return;
    // A new press ends any double-click sequence, so its release is reported again.
    afterDouble_ = false;
    const QModelIndex idx = indexAt(e->position().toPoint());
    // A press below the last row or past the last column hits no row: it
    // neither moves the current cell nor makes a click when let go.
    pressed_ = idx.isValid();
    if (!idx.isValid()) {
        g_->setMouseCell(-1, -1);
        return;
    }
    // Shift is passed on as a flag, for the grid to extend from the current cell instead of moving
    // it.
    g_->dataAreaPressed(idx.row(), idx.column(), e->modifiers() & Qt::ShiftModifier);
}

void GridView::mouseMoveEvent(QMouseEvent* e)
{
    // Only a drag that began on a cell is followed; a press that hit no cell leaves pressed_
    // false.
    if (!pressed_ || !(e->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = e->position().toPoint();
    // Dragging past an edge scrolls one step that way.
    if (pos.y() > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
    else if (pos.y() < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    // The point is clamped, so a drag beyond the viewport keeps extending to the edge cell.
    const QModelIndex idx = cellNear(pos);
    if (idx.isValid())
        g_->dataAreaDragged(idx.row(), idx.column());
}

void GridView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    // Qt sends press, release, double-click, release; the double-click already reported the click,
    // so its trailing release is swallowed here.
    if (afterDouble_) {
        afterDouble_ = false;
        return;
    }
    g_->dataAreaReleased(false);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (!idx.isValid()) {
        g_->setMouseCell(-1, -1);
        return;
    }
    // Setting pressed_ lets the release that follows get as far as the afterDouble_ check instead
    // of being turned away as a release without a press.
    pressed_ = true;
    afterDouble_ = true;
    g_->setMouseCell(idx.row(), idx.column());
    // The true argument reports the release as a double click on the cell just set as the mouse
    // cell.
    g_->dataAreaReleased(true);
}

void GridView::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    // Key-down is reported for every key, navigation keys included, before anything else happens.
    g_->emitKeyDown(key, e->modifiers());
    // Every key is accepted, so none reaches the parent widgets.
    e->accept();
    if (key == 0)
        return;
    switch (key) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
        // Navigation keys produce no key press, only the key-down above.
        g_->keyNavigate(key, e->modifiers());
        return;
    default: break;
    }
    // The character typed, whole, as its code point: one beyond the first
    // plane (a mathematical digit) comes as the two halves of it.
    const QList<uint> typed = QStringView(e->text()).toUcs4();
    if (!typed.isEmpty()) {
        int ascii = int(typed.front());
        g_->emitKeyPress(ascii);
    }
}

void GridView::focusInEvent(QFocusEvent* e)
{
    // The scroll area's handler is called directly, bypassing the item view's own focus handling,
    // which would work with a current index.
    QAbstractScrollArea::focusInEvent(e);
    // Repainting the viewport redraws the cells whose drawing depends on State_HasFocus.
    viewport()->update();
    g_->emitFocus(true);
}

void GridView::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
    g_->emitFocus(false);
}

// --- headers holding the fixed rows and columns ------------------------------

GridHeader::GridHeader(Qt::Orientation o, Grid* g, QWidget* parent) : QHeaderView(o, parent), g_(g)
{
    // Sections are neither clickable nor resizable by default; clicks are turned into fixed-cell
    // clicks in the mouse handlers instead.
    setSectionsClickable(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
    // A minimum of 0 lets a hidden row or column (height or width 0) keep a zero-size section.
    setMinimumSectionSize(0);
    setMinimumSize(0, 0);
    // Only a drag on the header is the user's resizing; hiding a section
    // or laying the grid out resizes sections too.
    connect(this, &QHeaderView::sectionResized, this, [this](int logical, int, int px) {
        // pressed_ is set only between a press and a release on this header, so resizes from
        // layout code are ignored.
        if (!pressed_)
            return;
        // Marking the drag as a resize keeps the following release from also counting as a click
        // on a fixed cell.
        resized_ = true;
        if (orientation() == Qt::Horizontal)
            g_->userResizedColumn(logical, px);
        else
            g_->userResizedRow(logical, px);
    });
}

QSize GridHeader::sizeHint() const
{
    // The horizontal header is as tall as all fixed rows together and the vertical one as wide as
    // all fixed columns.
    return orientation() == Qt::Horizontal ? QSize(0, g_->fixedRowsHeightPx()) : QSize(g_->fixedColsWidthPx(), 0);
}

void GridHeader::paintSection(QPainter* p, const QRect& rect, int logical) const
{
    const GridData& d = g_->data_;
    const bool rtl = isRightToLeft();
    if (orientation() == Qt::Horizontal) {
        // Column `logical`: its fixed rows, one below the other.
        const int c = logical;
        int y = 0;
        for (int r = 0; r < d.fixedRows(); ++r) {
            const int h = twipsToPx(d.rowHeight(r));
            // A fixed cell may be part of a merged block wider or taller than this section, so the
            // whole block is laid out and then clipped to this section's slice.
            const QRect block = d.mergeRange(r, c);
            int before = 0, after = 0, above = 0, height = 0;
            for (int k = block.left(); k < c; ++k)
                before += twipsToPx(d.colWidth(k));
            for (int k = c + 1; k <= block.right(); ++k)
                after += twipsToPx(d.colWidth(k));
            for (int k = block.top(); k < r; ++k)
                above += twipsToPx(d.rowHeight(k));
            for (int k = block.top(); k <= block.bottom(); ++k)
                height += twipsToPx(d.rowHeight(k));
            // E.g. a block over columns 2 to 4, each 60 px, painted for section 3: before and
            // after are 60, so the block starts 60 px left of the section and is 180 px wide, and
            // the clip keeps only its middle third.
            const QRect cell(rtl ? rect.x() - after : rect.x() - before, y - above, before + rect.width() + after, height);
            p->save();
            p->setClipRect(QRect(rect.x(), y, rect.width(), h));
            // The block is drawn from its top-left cell, whose text and format stand for the whole
            // block.
            g_->drawCell(*p, cell, block.top(), block.left(), Grid::Units::Pixels, false, false);
            p->restore();
            y += h;
        }
        return;
    }
    // Row `logical`: its fixed columns, side by side.
    const int r = logical;
    int x = 0;
    for (int c = 0; c < d.fixedCols(); ++c) {
        const int w = twipsToPx(d.colWidth(c));
        const QRect block = d.mergeRange(r, c);
        int left = 0, width = 0, above = 0, below = 0;
        for (int k = block.left(); k < c; ++k)
            left += twipsToPx(d.colWidth(k));
        for (int k = block.left(); k <= block.right(); ++k)
            width += twipsToPx(d.colWidth(k));
        for (int k = block.top(); k < r; ++k)
            above += twipsToPx(d.rowHeight(k));
        for (int k = r + 1; k <= block.bottom(); ++k)
            below += twipsToPx(d.rowHeight(k));
        // Right to left, fixed columns run from the right edge of the viewport, so the leading
        // offset x and the block's offset are mirrored against the viewport width.
        const int cellX = rtl ? viewport()->width() - (x - left) - width : x - left;
        const QRect cell(cellX, rect.y() - above, width, above + rect.height() + below);
        const int clipX = rtl ? viewport()->width() - x - w : x;
        p->save();
        p->setClipRect(QRect(clipX, rect.y(), w, rect.height()));
        g_->drawCell(*p, cell, block.top(), block.left(), Grid::Units::Pixels, false, false);
        p->restore();
        x += w;
    }
}

QPoint GridHeader::cellAt(const QPoint& pos) const
{
    const GridData& d = g_->data_;
    if (orientation() == Qt::Horizontal) {
        // The column comes from the header's section under the point and the fixed row from
        // walking the fixed row heights down to the point.
        const int c = logicalIndexAt(pos);
        int y = 0;
        for (int r = 0; r < d.fixedRows(); ++r) {
            y += twipsToPx(d.rowHeight(r));
            if (pos.y() < y)
                return QPoint(c, r);
        }
        // Below the last fixed row the point hits no fixed cell.
        return QPoint(-1, -1);
    }
    const int r = logicalIndexAt(pos);
    // The distance from the leading edge makes the walk the same for both directions.
    const int fromLeading = isRightToLeft() ? viewport()->width() - pos.x() : pos.x();
    int x = 0;
    for (int c = 0; c < d.fixedCols(); ++c) {
        x += twipsToPx(d.colWidth(c));
        if (fromLeading < x)
            return QPoint(c, r);
    }
    return QPoint(-1, -1);
}

void GridHeader::mousePressEvent(QMouseEvent* e)
{
    // Cleared before each press so that only a resize during this press suppresses the click.
    resized_ = false;
    pressed_ = true;
    QHeaderView::mousePressEvent(e);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* e)
{
    // The base class ends any drag first; pressed_ is cleared only afterwards, so resize signals
    // sent while ending it still count as the user's.
    QHeaderView::mouseReleaseEvent(e);
    pressed_ = false;
    if (e->button() != Qt::LeftButton || resized_)
        return;
    const QPoint cell = cellAt(e->position().toPoint());
    // The point is given as (column, row), while fixedAreaClicked takes the row first; a miss
    // passes -1 for both.
    g_->fixedAreaClicked(cell.y(), cell.x(), false);
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint cell = cellAt(e->position().toPoint());
    // A double click reports the cell with true; no resize check is needed, since a double click
    // does not come from a drag.
    g_->fixedAreaClicked(cell.y(), cell.x(), true);
}

// --- corner ------------------------------------------------------------------

GridCorner::GridCorner(Grid* g, QWidget* parent) : QWidget(parent), g_(g) {}

QPoint GridCorner::cellAt(const QPoint& pos) const
{
    const GridData& d = g_->data_;
    // Rows and columns are looked up separately, so a point may find a row but not a column, and
    // then -1 stands in that place only.
    const int fromLeading = isRightToLeft() ? width() - pos.x() : pos.x();
    int row = -1, col = -1, y = 0, x = 0;
    for (int r = 0; r < d.fixedRows() && row < 0; ++r) {
        y += twipsToPx(d.rowHeight(r));
        if (pos.y() < y)
            row = r;
    }
    for (int c = 0; c < d.fixedCols() && col < 0; ++c) {
        x += twipsToPx(d.colWidth(c));
        if (fromLeading < x)
            col = c;
    }
    return QPoint(col, row);
}

void GridCorner::paintEvent(QPaintEvent*)
{
    const GridData& d = g_->data_;
    QPainter p(this);
    // The background is filled first, so a part not covered by any cell, such as past the last
    // fixed column, shows the grid's background colour.
    p.fillRect(rect(), g_->backColorBkg());
    // colX and rowY are running sums with one extra entry: e.g. fixed widths of 50 and 70 px give
    // colX = {0, 50, 120}, so a cell's edges are colX[c] and colX[c + 1].
    std::vector<int> colX(size_t(d.fixedCols()) + 1, 0), rowY(size_t(d.fixedRows()) + 1, 0);
    for (int c = 0; c < d.fixedCols(); ++c)
        colX[size_t(c) + 1] = colX[size_t(c)] + twipsToPx(d.colWidth(c));
    for (int r = 0; r < d.fixedRows(); ++r)
        rowY[size_t(r) + 1] = rowY[size_t(r)] + twipsToPx(d.rowHeight(r));
    for (int r = 0; r < d.fixedRows(); ++r) {
        for (int c = 0; c < d.fixedCols(); ++c) {
            const QRect b = d.mergeRange(r, c);
            // Each merged block is drawn once, from its top-left cell; the others in it are
            // skipped. Merges never cross from fixed into scrolling rows or columns, so a block's
            // bounds stay inside colX and rowY.
            if (b.left() != c || b.top() != r)
                continue;
            const int x0 = colX[size_t(b.left())], x1 = colX[size_t(b.right()) + 1];
            const int left = isRightToLeft() ? width() - x1 : x0;
            const QRect cell(left, rowY[size_t(b.top())], x1 - x0, rowY[size_t(b.bottom()) + 1] - rowY[size_t(b.top())]);
            g_->drawCell(p, cell, r, c, Grid::Units::Pixels, false, false);
        }
    }
}

void GridCorner::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint cell = cellAt(e->position().toPoint());
    // Like the header, the point is (column, row), passed to the grid row first.
    g_->fixedAreaClicked(cell.y(), cell.x(), false);
}

void GridCorner::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint cell = cellAt(e->position().toPoint());
    g_->fixedAreaClicked(cell.y(), cell.x(), true);
}

} // namespace pv
