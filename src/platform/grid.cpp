/*
 * Shows and edits a table of text cells on top of a QTableView. GridData holds texts, sizes in
 * twips, cell formats and merge settings; GridModel passes them to the view; two GridHeader parts
 * and a GridCorner draw the fixed rows and columns, which are hidden inside the view. Each setter
 * writes GridData first and then, only while redraw_ is on, tells the model, resizes header
 * sections or repaints. setRedraw(true) rebuilds everything else by resetting the model and
 * reapplying sizes, hidden fixed rows and columns, and spans. The current cell (row_, col_) and
 * the far corner of the selection (rowSel_, colSel_) live here and are clamped after every
 * structural change. paintRows draws rows onto any painter in twip units.
 */
#include "platform/grid.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/fonts.h"
#include "platform/grid_view.h"
#include "platform/window.h"

namespace pv {

namespace {

// Applied on both sides of a cell's text. setFormatString counts it twice in a column's width, and
// drawCell divides it by twipsPerPixel when drawing on screen.
constexpr int cellPadTwips = 60;   // blank space left and right of a cell's text

// Tries the system locale first, then the C locale, so both "1234.5" and a locale form such as
// "1.234,5" in German count as numbers. An empty or blank text fails both and is not numeric.
bool looksNumeric(const QString& t)
{
    bool ok = false;
    QLocale::system().toDouble(t.trimmed(), &ok);
    if (!ok)
        QLocale::c().toDouble(t.trimmed(), &ok);
    return ok;
}

// With General alignment, numeric text goes to the trailing side and other text to the leading
// side, vertically centred. Leading and trailing follow the layout direction, so right-to-left
// layouts mirror the result.
Qt::Alignment qtAlignment(GridAlign a, const QString& text)
{
    switch (a) {
    case GridAlign::LeftTop: return Qt::AlignLeading | Qt::AlignTop;
    case GridAlign::LeftCenter: return Qt::AlignLeading | Qt::AlignVCenter;
    case GridAlign::LeftBottom: return Qt::AlignLeading | Qt::AlignBottom;
    case GridAlign::CenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case GridAlign::CenterCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    case GridAlign::CenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case GridAlign::RightTop: return Qt::AlignTrailing | Qt::AlignTop;
    case GridAlign::RightCenter: return Qt::AlignTrailing | Qt::AlignVCenter;
    case GridAlign::RightBottom: return Qt::AlignTrailing | Qt::AlignBottom;
    case GridAlign::General: break;
    }
    return (looksNumeric(text) ? Qt::AlignTrailing : Qt::AlignLeading) | Qt::AlignVCenter;
}

} // namespace

Grid::Grid(QWidget* parent) : QWidget(parent)
{
    const QPalette pal = QApplication::palette();
    backColor_ = pal.color(QPalette::Base);
    foreColor_ = pal.color(QPalette::Text);
    backColorFixed_ = pal.color(QPalette::Button);
    foreColorFixed_ = pal.color(QPalette::ButtonText);
    backColorSel_ = pal.color(QPalette::Highlight);
    foreColorSel_ = pal.color(QPalette::HighlightedText);
    backColorBkg_ = QColor(0x80, 0x80, 0x80);
    gridColor_ = QColor(0xC0, 0xC0, 0xC0);

    model_ = new GridModel(this);
    view_ = new GridView(this);
    top_ = new GridHeader(Qt::Horizontal, this, view_);
    left_ = new GridHeader(Qt::Vertical, this, view_);
    view_->setHorizontalHeader(top_);
    view_->setVerticalHeader(left_);
    view_->setModel(model_);
    // A double click on a section border would size the column to all its
    // cells, which a grid of a million rows cannot afford.
    disconnect(top_, &QHeaderView::sectionHandleDoubleClicked, view_, nullptr);
    disconnect(left_, &QHeaderView::sectionHandleDoubleClicked, view_, nullptr);
    corner_ = new GridCorner(this, view_);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view_);
    setFocusProxy(view_);
    // This does more than set the field: it also puts the colour into the palettes of the view and
    // both headers, so it must run after they are created.
    setBackColorBkg(backColorBkg_);
    // Sizes every section and hides the fixed area to match GridData's current state.
    applyLayout();
}

// The view parts call back into the grid while they go, so they go first,
// while the grid's contents still exist.
Grid::~Grid()
{
    // Signals are blocked so callbacks made while the parts are torn down reach no outside
    // receiver.
    blockSignals(true);
    corner_ = nullptr;
    delete view_;
}

QTableView* Grid::view() const
{
    return view_;
}

// --- size and fixed area ------------------------------------------------

void Grid::setRows(int n)
{
    // A negative count is treated as zero.
    n = qMax(0, n);
    const int old = rows();
    if (n == old)
        return;
    // With redraw off, the model is not told about the change; setRedraw(true) resets it later in
    // any case.
    if (!redraw_) {
        data_.setRows(n);
    } else if (n > old) {
        // The notifications bracket the data change. Growing from 5 rows to 8 reports rows 5 to 7
        // as inserted.
        model_->insertingRows(old, n - 1);
        data_.setRows(n);
        model_->rowsInserted();
    } else {
        // Shrinking from 8 rows to 5 reports rows 5 to 7 as removed before GridData drops them.
        model_->removingRows(n, old - 1);
        data_.setRows(n);
        model_->rowsRemoved();
    }
    afterStructureChange();
}

void Grid::setCols(int n)
{
    n = qMax(0, n);
    const int old = cols();
    if (n == old)
        return;
    if (!redraw_) {
        data_.setCols(n);
    } else if (n > old) {
        model_->insertingCols(old, n - 1);
        data_.setCols(n);
        model_->colsInserted();
    } else {
        model_->removingCols(n, old - 1);
        data_.setCols(n);
        model_->colsRemoved();
    }
    afterStructureChange();
}

bool Grid::setFixedRows(int n)
{
    // False when GridData rejects the count. Nothing is redrawn in that case.
    if (!data_.setFixedRows(n))
        return false;
    afterStructureChange();
    return true;
}

bool Grid::setFixedCols(int n)
{
    if (!data_.setFixedCols(n))
        return false;
    afterStructureChange();
    return true;
}

void Grid::afterStructureChange()
{
    // The cursor is clamped even with redraw off, so row_ and col_ are never left outside the
    // table.
    clampCursor();
    if (!redraw_)
        return;
    // Only visible sections whose pixel width differs from the stored width are resized; hidden
    // fixed columns are left as they are.
    applyFixedArea();
    for (int c = 0; c < cols(); ++c)
        if (top_->sectionSize(c) != twipsToPx(colWidth(c)) && !top_->isSectionHidden(c))
            top_->resizeSection(c, twipsToPx(colWidth(c)));
    if (data_.mergeCells() != GridMerge::Never)
        scheduleSpans();
    syncCurrentIndex();
    view_->relayout();
    repaintCells();
}

void Grid::clampCursor()
{
    // The qMax keeps the upper bound at 0 or more, so in an empty table every coordinate becomes
    // 0. With 5 rows, a row_ of 9 becomes 4.
    auto clampTo = [](int v, int n) { return qBound(0, v, qMax(0, n - 1)); };
    row_ = clampTo(row_, rows());
    rowSel_ = clampTo(rowSel_, rows());
    col_ = clampTo(col_, cols());
    colSel_ = clampTo(colSel_, cols());
}

// --- texts -----------------------------------------------------------------

bool Grid::setTextMatrixView(int r, int c, QStringView t)
{
    // GridData returns false for a cell outside the table, and nothing is repainted then.
    if (!data_.setText(r, c, t))
        return false;
    cellTextChanged(r, c);
    return true;
}

void Grid::cellTextChanged(int r, int c)
{
    if (!redraw_)
        return;
    // Fixed cells are drawn by the header parts and the corner, not by the view, so those are
    // repainted. Any other cell goes through the model.
    if (data_.isFixed(r, c)) {
        top_->viewport()->update();
        left_->viewport()->update();
        corner_->update();
    } else {
        model_->cellChanged(r, c);
    }
    // Merged blocks come from GridData, which has just changed, so they are recomputed.
    if (data_.mergeCells() != GridMerge::Never)
        scheduleSpans();
}

void Grid::setFormatString(const QString& f)
{
    formatString_ = f;
    // The table grows to fit the format but never shrinks. Column headings go into row 0, and row
    // labels go into column 0.
    const GridFormat fmt = GridFormat::parse(f);
    const QFontMetrics fm(font());
    // Pixel advance in the grid's current font, converted to twips, plus the padding on both
    // sides.
    auto widthOf = [&](const QString& t) { return pxToTwips(fm.horizontalAdvance(t)) + 2 * cellPadTwips; };
    if (fmt.columns.size() > cols())
        setCols(int(fmt.columns.size()));
    if (fmt.rows.size() > rows())
        setRows(int(fmt.rows.size()));
    for (int c = 0; c < fmt.columns.size(); ++c) {
        const GridHeading& h = fmt.columns[c];
        setTextMatrix(0, c, h.text);
        setColWidth(c, widthOf(h.text));
        if (h.hasAlign) {
            data_.setColAlignment(c, h.align);
            // A heading's alignment is applied to both the column's data cells and its fixed
            // cells.
            data_.setFixedAlignment(c, h.align);
        }
    }
    if (!fmt.rows.isEmpty()) {
        int widest = 0;
        for (int r = 0; r < fmt.rows.size(); ++r) {
            const QString& t = fmt.rows[r].text;
            // When there are column headings, cell (0,0) already holds the first heading, so row
            // 0's label is not written. It still counts toward the width of column 0.
            if (r > 0 || fmt.columns.isEmpty())
                setTextMatrix(r, 0, t);
            widest = qMax(widest, widthOf(t));
        }
        // This replaces the width the heading loop gave column 0. For example, labels "", "A" and
        // "Long" make column 0 as wide as "Long" plus padding.
        setColWidth(0, widest);
    }
    repaintCells();
}

void Grid::clear()
{
    data_.clear();
    if (data_.mergeCells() != GridMerge::Never)
        scheduleSpans();
    repaintCells();
}

bool Grid::addItem(const QString& items, int index)
{
    // A negative index appends. at equal to rows() is allowed, but any position inside the fixed
    // rows is refused.
    const int at = index < 0 ? rows() : index;
    if (at > rows() || at < fixedRows())
        return false;
    if (redraw_)
        model_->insertingRows(at, at);
    data_.addItem(items, at);
    if (redraw_)
        model_->rowsInserted();
    afterStructureChange();
    return true;
}

bool Grid::removeItem(int index)
{
    // Refuses to remove a fixed row, an index out of range, or the last data row. With 1 fixed row
    // and 2 rows in total, every removal is refused.
    if (index < fixedRows() || index >= rows() || rows() - fixedRows() <= 1)
        return false;
    if (redraw_)
        model_->removingRows(index, index);
    data_.removeItem(index);
    if (redraw_)
        model_->rowsRemoved();
    afterStructureChange();
    return true;
}

// --- current cell and selection ------------------------------------------

bool Grid::setRow(int r)
{
    // False only for an index out of range; moveCurrent itself always succeeds.
    return r >= 0 && r < rows() && moveCurrent(r, col_);
}

bool Grid::setCol(int c)
{
    return c >= 0 && c < cols() && moveCurrent(row_, c);
}

bool Grid::moveCurrent(int r, int c)
{
    // When the same cell is set again, the selection collapses onto it. selChange fires only if
    // the selection had spread beyond that cell.
    const bool selWasCollapsed = rowSel_ == row_ && colSel_ == col_;
    if (r == row_ && c == col_) {
        rowSel_ = r;
        colSel_ = c;
        if (!selWasCollapsed) {
            repaintCells();
            emit selChange();
        }
        return true;
    }
    // leaveCell fires before row_ and col_ change, so handlers still see the old cell. The other
    // signals fire after the move.
    emit leaveCell();
    row_ = qBound(0, r, qMax(0, rows() - 1));
    col_ = qBound(0, c, qMax(0, cols() - 1));
    rowSel_ = row_;
    colSel_ = col_;
    syncCurrentIndex();
    repaintCells();
    emit enterCell();
    emit rowColChange();
    emit selChange();
    return true;
}

bool Grid::setRowSel(int r)
{
    if (r < 0 || r >= rows())
        return false;
    // Keeps the other coordinate of the selection end and moves only the row.
    setSelectionEnd(r, colSel_);
    return true;
}

bool Grid::setColSel(int c)
{
    if (c < 0 || c >= cols())
        return false;
    setSelectionEnd(rowSel_, c);
    return true;
}

void Grid::setSelectionEnd(int r, int c)
{
    // Nothing is repainted and no signal fires when the end is unchanged.
    if (r == rowSel_ && c == colSel_)
        return;
    rowSel_ = r;
    colSel_ = c;
    repaintCells();
    emit selChange();
}

bool Grid::isHighlighted(int r, int c) const
{
    // Fixed cells and the current cell are never highlighted. The rectangle between the two
    // corners is inclusive in either direction, so with row_ 5 and rowSel_ 2, rows 2 to 5 are in
    // it.
    if (data_.isFixed(r, c) || (r == row_ && c == col_))
        return false;
    return r >= qMin(row_, rowSel_) && r <= qMax(row_, rowSel_) && c >= qMin(col_, colSel_) && c <= qMax(col_, colSel_);
}

int Grid::topRow() const
{
    // rowAt(0) gives -1 when no row lies at the top edge, for example when there are no data rows.
    const int r = view_->rowAt(0);
    return r < 0 ? fixedRows() : r;
}

bool Grid::setTopRow(int r)
{
    if (r < fixedRows() || r >= rows())
        return false;
    // With redraw off, a valid row is accepted but nothing scrolls.
    if (!redraw_)
        return true;
    int c = view_->columnAt(0);
    // Uses the column at the left edge, or the first non-fixed column if there is none there. c
    // stays negative only when there are no columns.
    if (c < 0)
        c = qMin(fixedCols(), cols() - 1);
    if (c < 0)
        return false;
    view_->scrollTo(model_->index(r, c), QAbstractItemView::PositionAtTop);
    return true;
}

void Grid::syncCurrentIndex()
{
    if (!redraw_ || !view_->selectionModel())
        return;
    // A fixed or invalid current cell gives an invalid index, because fixed cells are hidden in
    // the view. NoUpdate leaves the selection model's selection alone, since highlighting is drawn
    // from row_ and rowSel_.
    const QModelIndex idx = data_.isCell(row_, col_) && !data_.isFixed(row_, col_) ? model_->index(row_, col_)
                                                                                   : QModelIndex();
    view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
}

// The result is in grid coordinates. Fixed cells lie above or left of the viewport, so their
// position starts at the viewport edge minus the whole fixed width. With fixed columns 30 and 40
// px wide, column 1 starts at vp.x() - 40.
QRect Grid::cellRectPx(int r, int c) const
{
    if (!data_.isCell(r, c))
        return {};
    const QRect vp = view_->viewport()->geometry();
    int x = 0, w = twipsToPx(colWidth(c));
    int y = 0, h = twipsToPx(rowHeight(r));
    if (c >= fixedCols()) {
        x = vp.x() + view_->columnViewportPosition(c);
    } else {
        x = vp.x() - fixedColsWidthPx();
        for (int k = 0; k < c; ++k)
            x += twipsToPx(colWidth(k));
    }
    if (r >= fixedRows()) {
        y = vp.y() + view_->rowViewportPosition(r);
    } else {
        y = vp.y() - fixedRowsHeightPx();
        for (int k = 0; k < r; ++k)
            y += twipsToPx(rowHeight(k));
    }
    // The viewport geometry is relative to the view, so the view's own position in the grid is
    // added.
    const QPoint origin = view_->mapTo(this, QPoint(0, 0));
    return QRect(origin.x() + x, origin.y() + y, w, h);
}

QRect Grid::cellRectTwips() const
{
    const QRect px = cellRectPx(row_, col_);
    // Position comes from the pixel rectangle; width and height come from the stored twips, so
    // they carry no rounding.
    return QRect(pxToTwips(px.x()), pxToTwips(px.y()), colWidth(col_), rowHeight(row_));
}

// --- mouse and keys (from the view parts) ----------------------------------

void Grid::dataAreaPressed(int r, int c, bool extend)
{
    setMouseCell(r, c);
    // Set on every press, so a later drag extends from the current cell, whether the press moved
    // it or only extended the selection.
    dragging_ = true;
    if (extend)
        setSelectionEnd(r, c);
    else
        moveCurrent(r, c);
}

void Grid::dataAreaDragged(int r, int c)
{
    setMouseCell(r, c);
    if (dragging_)
        setSelectionEnd(r, c);
}

void Grid::dataAreaReleased(bool doubleClick)
{
    dragging_ = false;
    if (doubleClick)
        emit gridDoubleClicked();
    else
        emit gridClicked();
}

void Grid::fixedAreaClicked(int r, int c, bool doubleClick)
{
    setMouseCell(r, c);
    if (doubleClick)
        emit gridDoubleClicked();
    else
        emit gridClicked();
}

void Grid::keyNavigate(int key, Qt::KeyboardModifiers mods)
{
    const int fr = fixedRows(), fc = fixedCols();
    // Does nothing when there is no data cell to move to.
    if (rows() <= fr || cols() <= fc)
        return;
    const bool extend = mods & Qt::ShiftModifier;
    // With Shift held, the selection end moves; otherwise the current cell moves. Neither starts
    // inside the fixed area.
    int r = qMax(extend ? rowSel_ : row_, fr);
    int c = qMax(extend ? colSel_ : col_, fc);
    // The number of default-height rows that fit in the viewport, at least 1. A 300 px viewport
    // with 20 px rows gives 15.
    const int page = qMax(1, view_->viewport()->height() / qMax(1, twipsToPx(data_.defaultRowHeightEffective())));
    // In right-to-left layout the column steps are swapped, so the Left key still moves to the
    // left on screen.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (key) {
    case Qt::Key_Up: --r; break;
    case Qt::Key_Down: ++r; break;
    case Qt::Key_Left: c += rtl ? 1 : -1; break;
    case Qt::Key_Right: c += rtl ? -1 : 1; break;
    case Qt::Key_PageUp: r -= page; break;
    case Qt::Key_PageDown: r += page; break;
    case Qt::Key_Home:
        c = fc;
        if (mods & Qt::ControlModifier)
            r = fr;
        break;
    case Qt::Key_End:
        c = cols() - 1;
        if (mods & Qt::ControlModifier)
            r = rows() - 1;
        break;
    default: return;
    }
    // Clamps to the data area, so PageDown near the end lands on the last row.
    r = qBound(fr, r, rows() - 1);
    c = qBound(fc, c, cols() - 1);
    if (extend)
        setSelectionEnd(r, c);
    else
        moveCurrent(r, c);
    if (redraw_)
        view_->scrollTo(model_->index(r, c));
}

void Grid::emitFocus(bool in)
{
    if (in)
        emit gotFocus();
    else
        emit lostFocus();
}

void Grid::userResizedColumn(int c, int px)
{
    // Only the stored size changes here, because the header already shows the size the user
    // dragged to.
    data_.setColWidth(c, pxToTwips(px));
}

void Grid::userResizedRow(int r, int px)
{
    data_.setRowHeight(r, pxToTwips(px));
}

// --- sizes and alignment -------------------------------------------------

bool Grid::setColWidth(int c, int twips)
{
    if (!data_.setColWidth(c, twips))
        return false;
    if (redraw_) {
        // Non-fixed columns are sections of the view's header. Fixed columns are hidden there and
        // laid out by the side parts, which need a relayout instead.
        if (c >= fixedCols())
            top_->resizeSection(c, twipsToPx(colWidth(c)));
        if (c < fixedCols())
            view_->relayout();
        repaintCells();
    }
    return true;
}

bool Grid::setRowHeight(int r, int twips)
{
    if (!data_.setRowHeight(r, twips))
        return false;
    if (redraw_) {
        if (r >= fixedRows())
            left_->resizeSection(r, twipsToPx(rowHeight(r)));
        if (r < fixedRows())
            view_->relayout();
        repaintCells();
    }
    return true;
}

void Grid::setRowHeightMin(int twips)
{
    data_.setRowHeightMin(twips);
    if (redraw_) {
        // The minimum changes the effective default height, so every row size is applied again.
        applyRowSizes();
        view_->relayout();
        repaintCells();
    }
}

bool Grid::setColAlignment(int c, GridAlign a)
{
    if (!data_.setColAlignment(c, a))
        return false;
    repaintCells();
    return true;
}

bool Grid::setFixedAlignment(int c, GridAlign a)
{
    if (!data_.setFixedAlignment(c, a))
        return false;
    repaintCells();
    return true;
}

void Grid::setAllowUserResizing(GridResize r)
{
    resize_ = r;
    const bool cols = r == GridResize::Columns || r == GridResize::Both;
    const bool rows = r == GridResize::Rows || r == GridResize::Both;
    // Fixed mode stops the user from dragging section borders.
    top_->setSectionResizeMode(cols ? QHeaderView::Interactive : QHeaderView::Fixed);
    left_->setSectionResizeMode(rows ? QHeaderView::Interactive : QHeaderView::Fixed);
}

// --- cell formats ----------------------------------------------------------

bool Grid::setCellBackColor(int r, int c, const QColor& color)
{
    CellFormat* f = data_.editFormat(r, c);
    // A null format means the cell was rejected, and false is returned.
    if (!f)
        return false;
    f->back = color;
    repaintCells();
    return true;
}

bool Grid::setCellForeColor(int r, int c, const QColor& color)
{
    CellFormat* f = data_.editFormat(r, c);
    if (!f)
        return false;
    f->fore = color;
    repaintCells();
    return true;
}

bool Grid::setCellFontBold(int r, int c, bool b)
{
    CellFormat* f = data_.editFormat(r, c);
    if (!f)
        return false;
    // Stored as 1 or 0; cellFont treats a negative value as unset and keeps the grid font's
    // weight.
    f->bold = b ? 1 : 0;
    repaintCells();
    return true;
}

QString Grid::cellFontName(int r, int c) const
{
    const QString& own = data_.format(r, c).fontName;
    return own.isEmpty() ? font().family() : own;
}

bool Grid::setCellFontName(int r, int c, const QString& designName)
{
    CellFormat* f = data_.editFormat(r, c);
    if (!f)
        return false;
    f->fontName = designName;
    repaintCells();
    return true;
}

bool Grid::setCellFontSize(int r, int c, double points)
{
    CellFormat* f = data_.editFormat(r, c);
    // Sizes of zero or less are refused because cellFont reads them as unset.
    if (!f || points <= 0)
        return false;
    f->fontSize = points;
    repaintCells();
    return true;
}

bool Grid::setCellAlignment(int r, int c, GridAlign a)
{
    CellFormat* f = data_.editFormat(r, c);
    if (!f)
        return false;
    f->align = int(a);
    repaintCells();
    return true;
}

QFont Grid::cellFont(int r, int c) const
{
    // Starts from the grid's font, and each field the cell has set overrides it. A design font
    // name is mapped through fonts::mapFamily.
    QFont f = font();
    const CellFormat& fmt = data_.format(r, c);
    if (!fmt.fontName.isEmpty())
        f.setFamily(fonts::mapFamily(fmt.fontName));
    if (fmt.fontSize > 0)
        f.setPointSizeF(fmt.fontSize);
    if (fmt.bold >= 0)
        f.setBold(fmt.bold == 1);
    return f;
}

// --- grid colours ----------------------------------------------------------

void Grid::setBackColor(const QColor& c) { backColor_ = c; repaintCells(); }
void Grid::setForeColor(const QColor& c) { foreColor_ = c; repaintCells(); }
void Grid::setBackColorFixed(const QColor& c) { backColorFixed_ = c; repaintCells(); }
void Grid::setForeColorFixed(const QColor& c) { foreColorFixed_ = c; repaintCells(); }
void Grid::setBackColorSel(const QColor& c) { backColorSel_ = c; repaintCells(); }
void Grid::setForeColorSel(const QColor& c) { foreColorSel_ = c; repaintCells(); }
void Grid::setGridColor(const QColor& c) { gridColor_ = c; repaintCells(); }

void Grid::setBackColorBkg(const QColor& c)
{
    backColorBkg_ = c;
    // The view and both headers take the colour in three palette roles, so the area past the last
    // row or column shows it.
    for (QWidget* w : {static_cast<QWidget*>(view_), static_cast<QWidget*>(top_), static_cast<QWidget*>(left_)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, c);
        pal.setColor(QPalette::Window, c);
        pal.setColor(QPalette::Button, c);
        w->setPalette(pal);
    }
    repaintCells();
}

// --- merged cells ----------------------------------------------------------

void Grid::setMergeCells(GridMerge m)
{
    data_.setMergeCells(m);
    scheduleSpans();
    repaintCells();
}

bool Grid::setMergeRow(int r, bool on)
{
    if (!data_.setMergeRow(r, on))
        return false;
    scheduleSpans();
    repaintCells();
    return true;
}

bool Grid::setMergeCol(int c, bool on)
{
    if (!data_.setMergeCol(c, on))
        return false;
    scheduleSpans();
    repaintCells();
    return true;
}

// Spans are worked out once per turn of the event loop, however many cells
// changed in it.
void Grid::scheduleSpans()
{
    if (spansPending_ || !redraw_)
        return;
    spansPending_ = true;
    // The queued call runs after the current event is handled. spansPending_ stops more posts
    // until it has run.
    QMetaObject::invokeMethod(this, [this] { updateSpans(); }, Qt::QueuedConnection);
}

void Grid::updateSpans()
{
    // Cleared first so that a change made from here on can schedule another pass.
    spansPending_ = false;
    if (!redraw_)
        return;
    view_->clearSpans();
    if (!data_.anyMerging())
        return;
    // Blocks that touch fixed rows or columns are skipped because those rows and columns are
    // hidden in the view.
    for (const QRect& b : data_.mergedBlocks())
        if (b.top() >= fixedRows() && b.left() >= fixedCols())
            view_->setSpan(b.top(), b.left(), b.height(), b.width());
}

// --- drawing -----------------------------------------------------------------

void Grid::repaintCells()
{
    if (!redraw_)
        return;
    view_->viewport()->update();
    top_->viewport()->update();
    left_->viewport()->update();
    corner_->update();
}

void Grid::setRedraw(bool on)
{
    if (on == redraw_)
        return;
    redraw_ = on;
    if (!on) {
        // The view stops painting and the model announces a reset, so data_ can change without the
        // view reading it.
        view_->setUpdatesEnabled(false);
        model_->resetting();
        return;
    }
    model_->reset();
    // The reset dropped the view's sizes, hidden fixed rows and spans; the
    // header keeps a column hidden by its index, so every column is shown or
    // hidden again.
    shownFixedRows_ = 0;
    for (int c = 0; c < cols(); ++c)
        view_->setColumnHidden(c, c < fixedCols());
    // The reset left every row shown, so applyFixedArea will hide the fixed rows. The columns were
    // just hidden here, so their count is recorded.
    shownFixedCols_ = fixedCols();
    applyLayout();
    view_->setUpdatesEnabled(true);
    repaintCells();
}

void Grid::applyLayout()
{
    // A minimum of zero lets a column or row have zero width; paintRows skips those.
    top_->setMinimumSectionSize(0);
    left_->setMinimumSectionSize(0);
    top_->setDefaultSectionSize(twipsToPx(GridData::defaultColWidth));
    for (int c = 0; c < cols(); ++c)
        top_->resizeSection(c, twipsToPx(colWidth(c)));
    applyRowSizes();
    applyFixedArea();
    view_->clearSpans();
    // Called directly rather than scheduled, so the spans are in place by the end of this call.
    if (data_.mergeCells() != GridMerge::Never)
        updateSpans();
    syncCurrentIndex();
    view_->relayout();
}

void Grid::applyRowSizes()
{
    left_->setDefaultSectionSize(twipsToPx(data_.defaultRowHeightEffective()));
    // Only rows with their own height are resized; all other rows follow the default, which spares
    // per-row work in large grids.
    for (int r : data_.rowsWithOwnHeight())
        left_->resizeSection(r, twipsToPx(rowHeight(r)));
}

void Grid::applyFixedArea()
{
    const int fr = fixedRows(), fc = fixedCols();
    // Only rows between the old and the new fixed count change state. Going from 1 to 3 hides rows
    // 1 and 2; going from 3 to 1 shows them again.
    for (int r = qMin(fr, shownFixedRows_); r < qMax(fr, shownFixedRows_) && r < rows(); ++r)
        view_->setRowHidden(r, r < fr);
    for (int c = qMin(fc, shownFixedCols_); c < qMax(fc, shownFixedCols_) && c < cols(); ++c)
        view_->setColumnHidden(c, c < fc);
    shownFixedRows_ = fr;
    shownFixedCols_ = fc;
    // The header part is hidden when there are no fixed rows, or no fixed columns.
    top_->setHidden(fr == 0);
    left_->setHidden(fc == 0);
    top_->updateGeometry();
    left_->updateGeometry();
}

int Grid::fixedRowsHeightPx() const
{
    int h = 0;
    for (int r = 0; r < fixedRows(); ++r)
        h += twipsToPx(rowHeight(r));
    return h;
}

int Grid::fixedColsWidthPx() const
{
    int w = 0;
    for (int c = 0; c < fixedCols(); ++c)
        w += twipsToPx(colWidth(c));
    return w;
}

int Grid::widthTwips() const
{
    int w = 0;
    for (int c = 0; c < cols(); ++c)
        w += colWidth(c);
    return w;
}

int Grid::heightTwips(int first, int last) const
{
    int h = 0;
    // The range is inclusive and clamped to the table.
    for (int r = qMax(0, first); r <= last && r < rows(); ++r)
        h += rowHeight(r);
    return h;
}

void Grid::drawCell(QPainter& p, const QRectF& rect, int r, int c, Units u, bool highlighted, bool focus) const
{
    const bool fixed = data_.isFixed(r, c);
    const CellFormat& fmt = data_.format(r, c);
    // onePx is one device pixel in either unit, so lines and insets keep the same thickness on
    // screen and in twips.
    const double onePx = u == Units::Twips ? twipsPerPixel : 1.0;
    // The cell's own colour wins over the fixed or normal grid colour, and highlighting replaces
    // both.
    QColor back = fmt.back.isValid() ? fmt.back : fixed ? backColorFixed_ : backColor_;
    QColor fore = fmt.fore.isValid() ? fmt.fore : fixed ? foreColorFixed_ : foreColor_;
    if (highlighted) {
        back = backColorSel_;
        fore = foreColorSel_;
    }
    p.fillRect(rect, back);
    // Only the right and bottom lines are drawn; neighbouring cells supply the others. The
    // half-pen inset keeps each line inside the rectangle.
    const QColor line = fixed ? gridColor_.darker(160) : gridColor_;
    p.setPen(QPen(line, onePx));
    const double half = onePx / 2;
    p.drawLine(QPointF(rect.right() - half, rect.top()), QPointF(rect.right() - half, rect.bottom()));
    p.drawLine(QPointF(rect.left(), rect.bottom() - half), QPointF(rect.right(), rect.bottom() - half));

    const QString& t = data_.text(r, c);
    if (!t.isEmpty()) {
        QFont f = cellFont(r, c);
        if (u == Units::Twips) {
            // One painter unit is a twip: a point is 20 of them.
            if (f.pointSizeF() > 0)
                f.setPixelSize(qRound(f.pointSizeF() * 20));
            else
                f.setPixelSize(f.pixelSize() * twipsPerPixel);
        }
        const double pad = u == Units::Twips ? cellPadTwips : cellPadTwips / double(twipsPerPixel);
        const QRectF inner = rect.adjusted(pad, 0, -pad - onePx, -onePx);
        p.save();
        // The clip leaves out the grid lines, so long text cannot paint over them.
        p.setClipRect(rect.adjusted(0, 0, -onePx, -onePx));
        p.setFont(f);
        p.setPen(fore);
        p.drawText(inner, int(qtAlignment(data_.cellAlignment(r, c), t)) | Qt::TextSingleLine, t);
        p.restore();
    }
    if (focus) {
        QPen pen(fore, onePx, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The dotted focus frame sits inside the grid lines.
        p.drawRect(rect.adjusted(onePx, onePx, -2 * onePx, -2 * onePx));
    }
}

void Grid::paintRows(QPainter& p, int first, int last) const
{
    first = qMax(0, first);
    last = qMin(last, rows() - 1);
    if (first > last || cols() == 0)
        return;
    // Prefix sums of the column widths in twips: colX[c] is column c's left edge. Widths 100 and
    // 200 give {0, 100, 300}.
    std::vector<int> colX(size_t(cols()) + 1, 0);
    for (int c = 0; c < cols(); ++c)
        colX[size_t(c) + 1] = colX[size_t(c)] + colWidth(c);
    const QRectF band(0, 0, colX.back(), heightTwips(first, last));
    p.save();
    p.setClipRect(band);
    int y = 0;
    for (int r = first; r <= last; ++r) {
        const int h = rowHeight(r);
        for (int c = 0; c < cols(); ++c) {
            if (colWidth(c) == 0 || h == 0)
                continue;
            const QRect block = data_.mergeRange(r, c);
            // A merged block is drawn once: from its first column, on its
            // first row within the band.
            if (block.left() != c || qMax(block.top(), first) != r)
                continue;
            // A block that starts above the band has its top moved up by the heights of the rows
            // above, and the clip cuts off that part. For block rows 3 to 5 with first 4 and
            // 200-twip rows, top is y - 200.
            int top = y, height = 0;
            for (int k = block.top(); k < r; ++k)
                top -= rowHeight(k);
            for (int k = block.top(); k <= block.bottom(); ++k)
                height += rowHeight(k);
            const QRectF rect(colX[size_t(block.left())], top, colX[size_t(block.right()) + 1] - colX[size_t(block.left())],
                              height);
            // Always drawn without highlight or focus frame, whatever the selection.
            drawCell(p, rect, block.top(), block.left(), Units::Twips, false, false);
        }
        y += h;
    }
    p.restore();
}

void Grid::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange) {
        // The view takes the same font, so its rows are measured in it.
        view_->setFont(font());
        repaintCells();
    }
    QWidget::changeEvent(e);
}

// Writes n in decimal into buf, padded with leading zeros to width, and returns a view of buf. For
// example, 42 with width 5 gives "00042". A width smaller than the digit count adds no padding and
// cuts nothing. buf must hold at least the larger of width and 20 characters.
QStringView digitsText(quint64 n, char16_t* buf, int width)
{
    char16_t digits[20];
    int len = 0;
    // The do-while loop makes 0 produce "0". Digits come out least significant first and are
    // reversed while being copied.
    do {
        digits[len++] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    int at = 0;
    for (int pad = width - len; pad > 0; --pad)
        buf[at++] = u'0';
    while (len > 0)
        buf[at++] = digits[--len];
    return QStringView(buf, at);
}

} // namespace pv
