#pragma once
// The contents of a flex grid, apart from any view: the cell texts, the cell
// formats, row heights and column widths in twips, the fixed (heading) rows
// and columns, and the rules by which neighbouring cells with the same text
// merge. Texts are kept column by column: each column holds its characters
// in one buffer and a place (start, length) per row, so a cell costs eight
// bytes and its characters, never a string object of its own. Formats are
// sparse: only a cell given one carries it. The per-row buffers are large
// buffers (largebuffer.h): a grid of 200,000 rows fills some 50 MB of them.
#include "platform/largebuffer.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace pv {

// Cell alignment; the order is that of the grid's numeric alignment codes.
enum class GridAlign {
    LeftTop, LeftCenter, LeftBottom,
    CenterTop, CenterCenter, CenterBottom,
    RightTop, RightCenter, RightBottom,
    General   // text to the left, numbers to the right, vertically centred
};

// Which neighbouring cells with equal texts merge. Merging only ever happens
// in rows whose merge flag (mergeRow) or columns whose merge flag (mergeCol)
// is set. The restricted modes merge a pair only when the pair before it
// merges too: in a column, the same rows of the column to the left; in a row,
// the same columns of the row above.
enum class GridMerge { Never, Free, RestrictRows, RestrictColumns, RestrictAll };

// What one cell carries beside its text. Every member left at its neutral
// value means "as the grid".
struct CellFormat {
    QColor back;            // invalid: the grid's colour
    QColor fore;
    int bold = -1;          // -1: the grid's font, 0 or 1 otherwise
    QString fontName;       // empty: the grid's font
    double fontSize = 0;    // points; 0: the grid's font
    int align = -1;         // a GridAlign, -1: the column's alignment
    bool isNeutral() const
    {
        return !back.isValid() && !fore.isValid() && bold < 0 && fontName.isEmpty() && fontSize <= 0 && align < 0;
    }
};

// One heading of a format string: its text and the alignment its mark asks
// for ('<' left, '^' centre, '>' right).
struct GridHeading {
    QString text;
    bool hasAlign = false;
    GridAlign align = GridAlign::General;
};

// A format string split into column headings (before ';') and row headings
// (after it), segments separated by '|'.
struct GridFormat {
    QList<GridHeading> columns;
    QList<GridHeading> rows;
    static GridFormat parse(const QString& formatString);
};

class GridData {
public:
    static constexpr int defaultColWidth = 960;    // twips
    static constexpr int defaultRowHeight = 240;   // twips

    GridData();

    int rows() const { return int(rows_.size()); }
    int cols() const { return cols_; }
    // New rows and columns are empty; dropped ones lose their contents.
    // Fixed counts that no longer fit shrink with the grid.
    void setRows(int n);
    void setCols(int n);
    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }
    // False (and nothing changes) for a count below 0 or above the grid's.
    bool setFixedRows(int n);
    bool setFixedCols(int n);

    bool isCell(int r, int c) const { return r >= 0 && c >= 0 && r < rows() && c < cols_; }
    bool isFixed(int r, int c) const { return r < fixedRows_ || c < fixedCols_; }

    // Empty outside the grid; writing outside the grid changes nothing and
    // answers false.
    QString text(int r, int c) const;
    bool setText(int r, int c, const QString& t);
    bool setText(int r, int c, QStringView t);
    // A cell's text without a copy, valid until the grid next changes.
    QStringView textView(int r, int c) const { return isCell(r, c) ? columns_[size_t(c)].view(r) : QStringView(); }
    // Whether two cells hold the same text (no copy is made).
    bool sameText(int r1, int c1, int r2, int c2) const;
    bool isEmptyText(int r, int c) const;

    const CellFormat& format(int r, int c) const;
    // The format of a cell for changing; null outside the grid.
    CellFormat* editFormat(int r, int c);

    // Widths and heights in twips. The effective row height never falls
    // below the minimum, except for a row set to 0, which is hidden.
    int colWidth(int c) const;
    bool setColWidth(int c, int twips);
    int rowHeight(int r) const;
    bool setRowHeight(int r, int twips);
    bool hasOwnRowHeight(int r) const { return r >= 0 && r < rows() && rows_[size_t(r)].height >= 0; }
    int rowHeightMin() const { return rowHeightMin_; }
    void setRowHeightMin(int twips) { rowHeightMin_ = qMax(0, twips); }
    int defaultRowHeightEffective() const { return qMax(defaultRowHeight, rowHeightMin_); }
    // Rows with a height of their own, in order.
    std::vector<int> rowsWithOwnHeight() const;

    GridAlign colAlignment(int c) const;
    bool setColAlignment(int c, GridAlign a);
    GridAlign fixedAlignment(int c) const;
    bool setFixedAlignment(int c, GridAlign a);
    // The alignment a cell is drawn with.
    GridAlign cellAlignment(int r, int c) const;

    GridMerge mergeCells() const { return merge_; }
    void setMergeCells(GridMerge m) { merge_ = m; }
    bool mergeRow(int r) const { return r >= 0 && r < rows() && rows_[size_t(r)].merge; }
    bool setMergeRow(int r, bool on);
    bool mergeCol(int c) const { return c >= 0 && c < cols_ && columns_[size_t(c)].merge; }
    bool setMergeCol(int c, bool on);
    bool anyMerging() const;
    // Whether cell (r, c) merges with its right-hand / lower neighbour.
    bool joinedRight(int r, int c) const;
    bool joinedDown(int r, int c) const;
    // The merged block that holds a cell (the cell alone when it merges with
    // nothing); rows as y, columns as x.
    QRect mergeRange(int r, int c) const;
    // Every merged block of more than one cell, each once.
    std::vector<QRect> mergedBlocks() const;

    // Empties every cell's text and format; counts and sizes stay.
    void clear();
    // Inserts a row at index (at the end for -1) whose cells, from column 0,
    // take the tab-separated parts of items. False for an index beyond the
    // end or inside the fixed rows.
    bool addItem(const QString& items, int index = -1);
    // Removes a row below the fixed rows; refused (false) when it is the last
    // row that is not fixed.
    bool removeItem(int index);

private:
    struct Row {
        int height = -1;            // -1: the default height
        bool merge = false;
    };
    // Where a cell's characters lie in its column's buffer.
    struct Place {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
    };
    struct Column {
        int width = -1;             // -1: the default width
        GridAlign align = GridAlign::General;
        GridAlign fixedAlign = GridAlign::LeftCenter;
        bool merge = false;
        largebuffer::Buffer<char16_t> chars;   // the texts, one after another
        largebuffer::Buffer<Place> cells;      // one per row
        std::size_t unused = 0;        // characters no cell points at any more
        QStringView view(int r) const
        {
            const Place& p = cells[size_t(r)];
            return QStringView(chars.data() + p.start, qsizetype(p.length));
        }
        void set(int r, QStringView t);
        void drop(std::size_t from, std::size_t to);   // rows [from, to) lose their texts
        void compact();
    };
    static std::uint64_t formatKey(int r, int c) { return (std::uint64_t(std::uint32_t(r)) << 32) | std::uint32_t(c); }
    // Moves the formats of rows from `from` on by `by` rows; those that land
    // before `from` (removed rows) are dropped.
    void shiftFormats(int from, int by);
    void dropFormats(int firstRow, int firstCol);
    bool inHorizontalRun(int r, int c) const;
    bool sameColumnArea(int a, int b) const { return (a < fixedCols_) == (b < fixedCols_); }
    bool sameRowArea(int a, int b) const { return (a < fixedRows_) == (b < fixedRows_); }

    largebuffer::Buffer<Row> rows_;
    std::vector<Column> columns_;
    std::unordered_map<std::uint64_t, CellFormat> formats_;
    int cols_ = 0;
    int fixedRows_ = 0;
    int fixedCols_ = 0;
    int rowHeightMin_ = 0;
    GridMerge merge_ = GridMerge::Never;
};

} // namespace pv
