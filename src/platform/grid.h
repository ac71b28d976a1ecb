#pragma once
// The flex grid: a table of text cells with fixed (heading) rows and columns
// that do not scroll, per-cell colours and fonts, merged cells, a current cell
// and a selection, column widths and row heights in twips. It is a model
// (GridData behind a QAbstractTableModel) shown by a QTableView, so a grid of
// a million rows builds no widget per row.
//
// Rows and columns are numbered from 0, fixed ones included. Row() and Col()
// are the current cell (where the selection began), RowSel() and ColSel()
// where the selection ends. Readers outside the grid answer an empty text;
// writers outside the grid change nothing and answer false.
#include <QColor>
#include <QWidget>

#include "platform/griddata.h"

class QPainter;
class QTableView;

namespace pv {

class GridModel;
class GridView;
class GridHeader;
class GridCorner;

enum class GridResize { None, Columns, Rows, Both };

class Grid : public QWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // --- size and fixed area -------------------------------------------
    int rows() const { return data_.rows(); }
    void setRows(int n);
    int cols() const { return data_.cols(); }
    void setCols(int n);
    int fixedRows() const { return data_.fixedRows(); }
    bool setFixedRows(int n);
    int fixedCols() const { return data_.fixedCols(); }
    bool setFixedCols(int n);

    // --- texts -----------------------------------------------------------
    QString textMatrix(int r, int c) const { return data_.text(r, c); }
    bool setTextMatrix(int r, int c, const QString& t) { return setTextMatrixView(r, c, t); }
    // For fills of many cells: a text that need not be a string of its own,
    // and a cell's text read without a copy (valid until the grid changes).
    bool setTextMatrixView(int r, int c, QStringView t);
    QStringView textView(int r, int c) const { return data_.textView(r, c); }
    // The current cell's text.
    QString text() const { return data_.text(row_, col_); }
    bool setText(const QString& t) { return setTextMatrix(row_, col_, t); }
    // Headings, alignments and widths in one text: "<Name|>Amount|^Date"
    // writes the headings into row 0 and sizes each column to its heading;
    // after ";" come the row headings, written into column 0.
    QString formatString() const { return formatString_; }
    void setFormatString(const QString& f);
    // Empties every cell's text and format; counts and sizes stay.
    void clear();
    // A new row at index (-1: at the end) from tab-separated cell texts.
    bool addItem(const QString& items, int index = -1);
    // Refused for a fixed row and for the last row that is not fixed.
    bool removeItem(int index);

    // --- current cell and selection ------------------------------------
    int row() const { return row_; }
    int col() const { return col_; }
    // Moving the current cell collapses the selection onto it and raises
    // leaveCell (before), rowColChange and enterCell (after). Code may put
    // it on a fixed cell; the user cannot.
    bool setRow(int r);
    bool setCol(int c);
    int rowSel() const { return rowSel_; }
    int colSel() const { return colSel_; }
    bool setRowSel(int r);
    bool setColSel(int c);
    // The first scrolling row shown under the fixed rows.
    int topRow() const;
    bool setTopRow(int r);
    // The cell under the mouse at the last mouse event (-1 outside cells).
    int mouseRow() const { return mouseRow_; }
    int mouseCol() const { return mouseCol_; }
    // The current cell's place and size within the grid, in twips.
    int cellLeft() const { return cellRectTwips().x(); }
    int cellTop() const { return cellRectTwips().y(); }
    int cellWidth() const { return cellRectTwips().width(); }
    int cellHeight() const { return cellRectTwips().height(); }

    // --- sizes (twips) and alignment -------------------------------------
    int colWidth(int c) const { return data_.colWidth(c); }
    bool setColWidth(int c, int twips);
    int rowHeight(int r) const { return data_.rowHeight(r); }
    bool setRowHeight(int r, int twips);
    int rowHeightMin() const { return data_.rowHeightMin(); }
    void setRowHeightMin(int twips);
    GridAlign colAlignment(int c) const { return data_.colAlignment(c); }
    bool setColAlignment(int c, GridAlign a);
    GridAlign fixedAlignment(int c) const { return data_.fixedAlignment(c); }
    bool setFixedAlignment(int c, GridAlign a);
    GridResize allowUserResizing() const { return resize_; }
    void setAllowUserResizing(GridResize r);

    // --- cell formats: of the current cell, or of any cell ---------------
    // Colours read back invalid when the cell has none of its own.
    QColor cellBackColor() const { return cellBackColor(row_, col_); }
    void setCellBackColor(const QColor& c) { setCellBackColor(row_, col_, c); }
    QColor cellBackColor(int r, int c) const { return data_.format(r, c).back; }
    bool setCellBackColor(int r, int c, const QColor& color);
    QColor cellForeColor() const { return cellForeColor(row_, col_); }
    void setCellForeColor(const QColor& c) { setCellForeColor(row_, col_, c); }
    QColor cellForeColor(int r, int c) const { return data_.format(r, c).fore; }
    bool setCellForeColor(int r, int c, const QColor& color);
    // The font a cell is drawn with (its own settings over the grid's font).
    bool cellFontBold() const { return cellFont(row_, col_).bold(); }
    void setCellFontBold(bool b) { setCellFontBold(row_, col_, b); }
    bool setCellFontBold(int r, int c, bool b);
    QString cellFontName() const { return cellFontName(row_, col_); }
    QString cellFontName(int r, int c) const;
    void setCellFontName(const QString& n) { setCellFontName(row_, col_, n); }
    bool setCellFontName(int r, int c, const QString& designName);
    double cellFontSize() const { return cellFont(row_, col_).pointSizeF(); }
    void setCellFontSize(double pt) { setCellFontSize(row_, col_, pt); }
    bool setCellFontSize(int r, int c, double points);
    GridAlign cellAlignment() const { return data_.cellAlignment(row_, col_); }
    void setCellAlignment(GridAlign a) { setCellAlignment(row_, col_, a); }
    bool setCellAlignment(int r, int c, GridAlign a);
    QFont cellFont(int r, int c) const;

    // --- grid colours ------------------------------------------------------
    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor& c);
    QColor foreColor() const { return foreColor_; }
    void setForeColor(const QColor& c);
    QColor backColorFixed() const { return backColorFixed_; }
    void setBackColorFixed(const QColor& c);
    QColor foreColorFixed() const { return foreColorFixed_; }
    void setForeColorFixed(const QColor& c);
    QColor backColorSel() const { return backColorSel_; }
    void setBackColorSel(const QColor& c);
    QColor foreColorSel() const { return foreColorSel_; }
    void setForeColorSel(const QColor& c);
    // The area beyond the last row and column.
    QColor backColorBkg() const { return backColorBkg_; }
    void setBackColorBkg(const QColor& c);
    QColor gridColor() const { return gridColor_; }
    void setGridColor(const QColor& c);

    // --- merged cells ------------------------------------------------------
    GridMerge mergeCells() const { return data_.mergeCells(); }
    void setMergeCells(GridMerge m);
    bool mergeRow(int r) const { return data_.mergeRow(r); }
    bool setMergeRow(int r, bool on);
    bool mergeCol(int c) const { return data_.mergeCol(c); }
    bool setMergeCol(int c, bool on);
    // The merged block holding a cell: columns as x, rows as y.
    QRect mergeRange(int r, int c) const { return data_.mergeRange(r, c); }

    // --- drawing -------------------------------------------------------------
    // While false the grid neither repaints nor tells its view of changes;
    // turning it on again shows everything at once (fast bulk filling).
    bool redraw() const { return redraw_; }
    void setRedraw(bool on);
    // The picture of the grid: rows first..last with every column, drawn at
    // the painter's origin in twips (one painter unit = one twip), with
    // colours, lines and merged cells as on screen and without the selection.
    void paintRows(QPainter& p, int first, int last) const;
    // Width of all columns and height of a range of rows, in twips.
    int widthTwips() const;
    int heightTwips(int first, int last) const;

    const GridData& data() const { return data_; }
    QTableView* view() const;

signals:
    void gridClicked();
    void gridDoubleClicked();
    // Every key as it goes down (set key to 0 to swallow it), then the
    // character it types (set ascii to 0 to drop it).
    void keyDown(int& key, Qt::KeyboardModifiers mods);
    void keyPress(int& ascii);
    void gotFocus();
    void lostFocus();
    void leaveCell();
    void enterCell();
    void rowColChange();
    void selChange();

protected:
    void changeEvent(QEvent* e) override;

private:
    friend class GridModel;
    friend class GridView;
    friend class GridHeader;
    friend class GridCorner;
    friend class GridDelegate;
    enum class Units { Pixels, Twips };
    bool isHighlighted(int r, int c) const;
    void drawCell(QPainter& p, const QRectF& rect, int r, int c, Units u, bool highlighted, bool focus) const;
    void fixedAreaClicked(int r, int c, bool doubleClick);
    void dataAreaPressed(int r, int c, bool extend);
    void dataAreaDragged(int r, int c);
    void dataAreaReleased(bool doubleClick);
    void keyNavigate(int key, Qt::KeyboardModifiers mods);
    void setMouseCell(int r, int c) { mouseRow_ = r; mouseCol_ = c; }
    void emitKeyDown(int& key, Qt::KeyboardModifiers mods) { emit keyDown(key, mods); }
    void emitKeyPress(int& ascii) { emit keyPress(ascii); }
    void emitFocus(bool in);
    void userResizedColumn(int c, int px);
    void userResizedRow(int r, int px);
    int fixedRowsHeightPx() const;
    int fixedColsWidthPx() const;

    bool moveCurrent(int r, int c);
    void setSelectionEnd(int r, int c);
    void cellTextChanged(int r, int c);
    void repaintCells();
    void afterStructureChange();
    void applyLayout();
    void applyRowSizes();
    void applyFixedArea();
    void scheduleSpans();
    void updateSpans();
    void syncCurrentIndex();
    void clampCursor();
    QRect cellRectPx(int r, int c) const;
    QRect cellRectTwips() const;

    GridData data_;
    GridModel* model_ = nullptr;
    GridView* view_ = nullptr;
    GridHeader* top_ = nullptr;
    GridHeader* left_ = nullptr;
    GridCorner* corner_ = nullptr;

    int row_ = 1, col_ = 1, rowSel_ = 1, colSel_ = 1;
    int mouseRow_ = -1, mouseCol_ = -1;
    bool redraw_ = true;
    bool spansPending_ = false;
    bool dragging_ = false;
    int shownFixedRows_ = 0, shownFixedCols_ = 0;   // hidden in the view so far
    GridResize resize_ = GridResize::None;
    QString formatString_;
    QColor backColor_, foreColor_, backColorFixed_, foreColorFixed_;
    QColor backColorSel_, foreColorSel_, backColorBkg_, gridColor_;
};

// The decimal digits of a whole number that is not negative, at least
// `width` of them (zeros before), written into `buf` (room for 20 digits or
// `width`, whichever is more): a cell's text for fills of many rows, with
// no string of its own per cell. Valid while `buf` is.
QStringView digitsText(quint64 n, char16_t* buf, int width = 0);

} // namespace pv
