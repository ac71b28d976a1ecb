/*
 * Tests the grid in two layers. GridData, the plain cell store with its rows, fixed rows, texts,
 * formats, heights and merge rules, is tested on its own. Grid, the widget over a QTableView, is
 * tested through its properties, events, mouse, keys, twip geometry, painting and a million-row
 * fill. Widget tests build a ShownGrid so the view is laid out before any geometry is read, and
 * attach an EventLog that records signals in the order they fire. Cells are given as row then
 * column, but QRect results put columns on x and rows on y.
 */
#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/grid.h"
#include "platform/window.h"
#include "testenv.h"

using pv::Grid;
using pv::GridAlign;
using pv::GridData;
using pv::GridFormat;
using pv::GridMerge;

namespace {

// A shown grid of the given size with every scrolling cell named "r,c".
struct ShownGrid {
    Grid g;
    // The loop fills every cell, fixed ones included, so the heading row and fixed column read
    // "0,c" and "r,0". Columns are set before rows, and processEvents after show lets the view lay
    // out before tests ask for cell rectangles.
    ShownGrid(int rows, int cols, int fixedRows = 1, int fixedCols = 1)
    {
        g.resize(600, 400);
        g.setCols(cols);
        g.setRows(rows);
        g.setFixedRows(fixedRows);
        g.setFixedCols(fixedCols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                g.setTextMatrix(r, c, QString("%1,%2").arg(r).arg(c));
        g.show();
        QCoreApplication::processEvents();
    }
    // The model index uses the grid's own row and column, so clicking centreOf(3,2) makes row 3,
    // column 2 current.
    QPoint centreOf(int r, int c) const
    {
        QTableView* v = g.view();
        return v->visualRect(v->model()->index(r, c)).center();
    }
    QWidget* cells() const { return g.view()->viewport(); }
};

// Records the grid's events in order.
struct EventLog {
    QStringList events;
    // Each handler reads row(), col() and the selection when the signal fires. A "leave" entry
    // therefore names the cell being left, and an "enter" entry names the new one.
    explicit EventLog(Grid& g)
    {
        QObject::connect(&g, &Grid::leaveCell, [this, &g] { events << QString("leave %1,%2").arg(g.row()).arg(g.col()); });
        QObject::connect(&g, &Grid::enterCell, [this, &g] { events << QString("enter %1,%2").arg(g.row()).arg(g.col()); });
        QObject::connect(&g, &Grid::rowColChange, [this] { events << "rowcol"; });
        QObject::connect(&g, &Grid::selChange, [this, &g] { events << QString("sel %1,%2").arg(g.rowSel()).arg(g.colSel()); });
        QObject::connect(&g, &Grid::gridClicked, [this, &g] { events << QString("click %1,%2").arg(g.mouseRow()).arg(g.mouseCol()); });
        QObject::connect(&g, &Grid::gridDoubleClicked, [this] { events << "dblclick"; });
    }
};

} // namespace

TEST(GridData, FormatStringSplitsHeadingsAndAlignments)
{
    struct Case {
        QString format;
        QStringList columns;
        QList<int> aligns;   // -1: no mark
        QStringList rows;
    };
    // An expected alignment of -1 stands for a column with no mark, matched against hasAlign being
    // false.
    const int L = int(GridAlign::LeftCenter), C = int(GridAlign::CenterCenter), R = int(GridAlign::RightCenter);
    // '<', '>' and '^' mark left, right and centre alignment. '|' separates headings and ';'
    // starts the row headings. A leading '|' gives an empty first heading, trailing spaces are
    // kept, and an empty string gives no columns and no rows.
    const Case cases[] = {
        {"<Name|>Amount|^Date", {"Name", "Amount", "Date"}, {L, R, C}, {}},
        {"|<Payee  |>Cheque#", {"", "Payee  ", "Cheque#"}, {-1, L, R}, {}},
        {"Plain|Text", {"Plain", "Text"}, {-1, -1}, {}},
        {"|A|B;|Row1|Row2", {"", "A", "B"}, {-1, -1, -1}, {"", "Row1", "Row2"}},
        {";|x", {}, {}, {"", "x"}},
        {"^", {""}, {C}, {}},
        {"", {}, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.format.toStdString());
        const GridFormat f = GridFormat::parse(k.format);
        ASSERT_EQ(f.columns.size(), k.columns.size());
        for (int i = 0; i < k.columns.size(); ++i) {
            EXPECT_EQ(f.columns[i].text, k.columns[i]);
            EXPECT_EQ(f.columns[i].hasAlign ? int(f.columns[i].align) : -1, k.aligns[i]);
        }
        ASSERT_EQ(f.rows.size(), k.rows.size());
        for (int i = 0; i < k.rows.size(); ++i)
            EXPECT_EQ(f.rows[i].text, k.rows[i]);
    }
}

TEST(GridData, ResizingKeepsWhatFitsAndRefusesCellsOutside)
{
    // A new store is 2 by 2 with one fixed row and one fixed column. setText refuses any cell
    // outside the current size, and text() returns an empty string there.
    GridData d;
    EXPECT_EQ(d.rows(), 2);
    EXPECT_EQ(d.cols(), 2);
    EXPECT_EQ(d.fixedRows(), 1);
    EXPECT_EQ(d.fixedCols(), 1);
    d.setRows(4);
    d.setCols(3);
    EXPECT_TRUE(d.setText(3, 2, "last"));
    EXPECT_TRUE(d.setText(1, 1, "kept"));
    EXPECT_FALSE(d.setText(4, 0, "x"));
    EXPECT_FALSE(d.setText(0, 3, "x"));
    EXPECT_FALSE(d.setText(-1, 0, "x"));
    EXPECT_EQ(d.text(9, 9), "");
    // Narrowing to 2 columns drops column 2, so widening again brings it back empty while column 1
    // keeps its text.
    d.setCols(2);
    d.setCols(3);
    EXPECT_EQ(d.text(3, 2), "") << "a dropped column comes back empty";
    EXPECT_EQ(d.text(1, 1), "kept");
    // At 0 rows the fixed row count falls to 0 and cannot be raised. With 1 row the whole grid may
    // be fixed.
    d.setRows(0);
    EXPECT_EQ(d.fixedRows(), 0) << "fixed rows shrink with the grid";
    EXPECT_FALSE(d.setFixedRows(1));
    d.setRows(1);
    EXPECT_TRUE(d.setFixedRows(1)) << "a grid of its heading row alone";
}

TEST(GridData, AddAndRemoveRows)
{
    struct Case {
        const char* name;
        int rows, fixedRows;
        int remove;
        bool removed;
    };
    // removeItem refuses fixed rows, rows past the end, and the last scrolling row below a fixed
    // heading. With no fixed rows, a grid can shrink to one row.
    const Case cases[] = {
        {"a line among several", 4, 1, 2, true},
        {"the last line below a fixed heading", 2, 1, 1, false},
        {"the fixed heading itself", 3, 1, 0, false},
        {"the only line below a heading that is not fixed", 2, 0, 1, true},
        {"a row past the end", 3, 1, 3, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GridData d;
        d.setRows(k.rows);
        d.setFixedRows(k.fixedRows);
        for (int r = 0; r < k.rows; ++r)
            d.setText(r, 0, QString::number(r));
        EXPECT_EQ(d.removeItem(k.remove), k.removed);
        EXPECT_EQ(d.rows(), k.removed ? k.rows - 1 : k.rows);
        if (k.removed && k.remove < d.rows()) {
            EXPECT_EQ(d.text(k.remove, 0), QString::number(k.remove + 1)) << "the rows below move up";
        }
    }
    // A new store has 2 rows, so the tab-separated item is appended as row 2. With 3 columns its
    // fourth part is dropped.
    GridData d;
    d.setCols(3);
    EXPECT_TRUE(d.addItem("a\tb\tc\td"));
    EXPECT_EQ(d.rows(), 3);
    EXPECT_EQ(d.text(2, 2), "c") << "parts beyond the last column are dropped";
    // Inserting at 1 pushes the earlier item from row 2 to row 3. Index 0 is a fixed row and 9 is
    // past the end, so both are refused.
    EXPECT_TRUE(d.addItem("first", 1));
    EXPECT_EQ(d.text(1, 0), "first");
    EXPECT_EQ(d.text(3, 0), "a");
    EXPECT_FALSE(d.addItem("heading", 0)) << "no row goes above the fixed rows";
    EXPECT_FALSE(d.addItem("x", 9));
}

// Texts and formats kept column by column stay with their cells through
// many overwrites (longer, shorter, emptied), inserted and removed rows and a
// narrowing and widening of the grid: checked against a plain table.
TEST(GridData, CellsKeepTheirTextsAndFormatsThroughEveryChange)
{
    GridData d;
    d.setCols(4);
    d.setRows(3);
    // want and bold mirror every change. A bold of -1 means the cell has no bold setting of its
    // own.
    std::vector<std::vector<QString>> want(3, std::vector<QString>(4));
    std::vector<std::vector<int>> bold(3, std::vector<int>(4, -1));
    quint32 seed = 7;
    // A fixed-seed linear congruential generator keeps the 20000 steps the same on every run. The
    // low 8 bits are shifted away before taking the remainder.
    auto next = [&seed](quint32 n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % n);
    };
    auto compare = [&](int step) {
        ASSERT_EQ(d.rows(), int(want.size())) << "step " << step;
        for (int r = 0; r < d.rows(); ++r)
            for (int c = 0; c < d.cols(); ++c) {
                ASSERT_EQ(d.text(r, c), want[size_t(r)][size_t(c)]) << "step " << step << " cell " << r << "," << c;
                ASSERT_EQ(d.format(r, c).bold, bold[size_t(r)][size_t(c)]) << "step " << step << " cell " << r << "," << c;
            }
    };
    for (int step = 0; step < 20000; ++step) {
        // Of each 100 draws, 80 write a text, 8 insert a row, 8 remove a row, 2 copy a text within
        // row 0 and 2 resize the row count.
        const int what = next(100);
        if (what < 80) {
            const int r = next(quint32(d.rows())), c = next(4);
            // From empty up to long texts, so some land in place and some move.
            const QString t = next(5) == 0 ? QString() : QString(next(40) + 1, QChar(u'a' + next(26))) + QChar(0x0628);
            d.setText(r, c, t);
            want[size_t(r)][size_t(c)] = t;
            if (next(10) == 0) {
                const int b = next(2);
                d.editFormat(r, c)->bold = b;
                bold[size_t(r)][size_t(c)] = b;
            }
        } else if (what < 88) {
            // The insert position runs from the first scrolling row up to rows() inclusive, so
            // appending at the end is covered.
            const int at = d.fixedRows() + next(quint32(d.rows() - d.fixedRows() + 1));
            ASSERT_TRUE(d.addItem(QStringLiteral("x\ty"), at));
            want.insert(want.begin() + at, std::vector<QString>{"x", "y", "", ""});
            bold.insert(bold.begin() + at, std::vector<int>(4, -1));
        } else if (what < 96) {
            const int at = next(quint32(d.rows()));
            // The mirror is only changed when the store accepts the removal, because it refuses
            // fixed rows and the last scrolling row.
            if (d.removeItem(at)) {
                want.erase(want.begin() + at);
                bold.erase(bold.begin() + at);
            }
        } else if (what < 98) {
            d.setText(0, 3, d.text(0, 2));   // a text read from the grid and written back
            want[0][3] = want[0][2];
        } else {
            // The new count is 2 to 31, so the grid keeps the heading row plus at least one
            // scrolling row.
            const int n = 2 + next(30);
            d.setRows(n);
            want.resize(size_t(n), std::vector<QString>(4));
            bold.resize(size_t(n), std::vector<int>(4, -1));
        }
        // A full comparison every 500 steps shows roughly where a divergence began. ASSERT inside
        // the lambda only ends the lambda, not the test.
        if (step % 500 == 0)
            compare(step);
    }
    compare(-1);
    d.setCols(2);
    d.setCols(4);
    // Widening back to 4 columns clears the texts and formats of columns 2 and 3, while column 1
    // keeps its values.
    for (int r = 0; r < d.rows(); ++r) {
        EXPECT_EQ(d.text(r, 3), "") << "a dropped column comes back empty";
        EXPECT_EQ(d.format(r, 2).bold, -1) << "and without formats";
        EXPECT_EQ(d.text(r, 1), want[size_t(r)][1]);
    }
    d.clear();
    EXPECT_EQ(d.rows(), int(want.size())) << "clearing keeps the counts";
    EXPECT_EQ(d.text(0, 0), "");
    EXPECT_EQ(d.format(0, 0).bold, -1);
}

TEST(GridData, RowHeightsHonourTheMinimumButZeroHides)
{
    GridData d;
    d.setRows(3);
    // Row 1 has no height of its own, so the minimum set afterwards raises it to 320. Row 0, at
    // 350, is above the minimum and stays. Row 2, at 0, stays hidden. rowsWithOwnHeight lists only
    // the rows given a height, in row order.
    EXPECT_EQ(d.rowHeight(1), GridData::defaultRowHeight);
    d.setRowHeight(0, 350);
    d.setRowHeight(2, 0);
    d.setRowHeightMin(320);
    EXPECT_EQ(d.rowHeight(0), 350);
    EXPECT_EQ(d.rowHeight(1), 320);
    EXPECT_EQ(d.rowHeight(2), 0);
    EXPECT_EQ(d.rowsWithOwnHeight(), (std::vector<int>{0, 2}));
}

TEST(GridData, MergingFollowsTheFlagsAndTheMode)
{
    // Heading row 0 fixed; columns 0 (fixed), 1..4.
    //   row 0:  "" | Amount | Amount | AMOUNT | ""
    //   row 1:  A  | x      | x      | p      | q
    //   row 2:  A  | x      | y      | p      | q
    //   row 3:  B  | x      | y      | p      | ""
    const QStringList grid[] = {
        {"", "Amount", "Amount", "AMOUNT", ""},
        {"A", "x", "x", "p", "q"},
        {"A", "x", "y", "p", "q"},
        {"B", "x", "y", "p", ""},
    };
    auto make = [&](GridMerge m) {
        GridData d;
        d.setRows(4);
        d.setCols(5);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                d.setText(r, c, grid[r][c]);
        d.setMergeCells(m);
        return d;
    };
    struct Case {
        const char* name;
        GridMerge mode;
        QList<int> mergeRows, mergeCols;
        int r, c;
        QRect block;   // x = columns, y = rows
    };
    auto cell = [](int c, int r) { return QRect(c, r, 1, 1); };
    auto span = [](int c0, int r0, int c1, int r1) { return QRect(QPoint(c0, r0), QPoint(c1, r1)); };
    // Traced on the table above. Row 0 merges "Amount","Amount" over columns 1–2 but not "AMOUNT".
    // Column 1 is x,x,x down rows 1–3. In Free mode a flagged row 1 merges x,x across first, so
    // (2,1) merges only down rows 2–3. Under RestrictRows, column 2 (x,y,y) merges rows 2–3 only.
    // Column 3 therefore merges p,p for rows 2–3 while row 1 stays alone. Column 1 is the first
    // scrolling column and is not held back by the fixed column.
    const Case cases[] = {
        {"never merges whatever the flags", GridMerge::Never, {0}, {1}, 0, 1, cell(1, 0)},
        {"equal headings merge, other letter case does not", GridMerge::Free, {0}, {}, 0, 2, span(1, 0, 2, 0)},
        {"a row without its flag does not merge", GridMerge::Free, {}, {}, 0, 1, cell(1, 0)},
        {"equal cells down a flagged column", GridMerge::Free, {}, {1}, 2, 1, span(1, 1, 1, 3)},
        {"the fixed row does not merge into the scrolling rows", GridMerge::Free, {}, {3}, 1, 3, span(3, 1, 3, 3)},
        {"empty cells never merge", GridMerge::Free, {}, {4}, 3, 4, cell(4, 3)},
        {"a cell merged across is not merged down", GridMerge::Free, {1}, {1}, 2, 1, span(1, 2, 1, 3)},
        {"fixed column down", GridMerge::Free, {}, {0}, 1, 0, span(0, 1, 0, 2)},
        {"restricted rows need the column to the left merged", GridMerge::RestrictRows, {}, {1, 2, 3}, 1, 3, cell(3, 1)},
        {"restricted rows merge where the left column merges", GridMerge::RestrictRows, {}, {1, 2, 3}, 3, 3, span(3, 2, 3, 3)},
        {"restricted rows: first column of its area is free", GridMerge::RestrictRows, {}, {1}, 3, 1, span(1, 1, 1, 3)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GridData d = make(k.mode);
        for (int r : k.mergeRows)
            d.setMergeRow(r, true);
        for (int c : k.mergeCols)
            d.setMergeCol(c, true);
        EXPECT_EQ(d.mergeRange(k.r, k.c), k.block);
        // Every cell of a block reports the same block.
        for (int r = k.block.top(); r <= k.block.bottom(); ++r)
            for (int c = k.block.left(); c <= k.block.right(); ++c)
                EXPECT_EQ(d.mergeRange(r, c), k.block);
    }
}

TEST(GridData, MergedBlocksListsEachBlockOnce)
{
    // Column 0 is left empty, so it forms no block. The heading "h","h" merges across row 0, and
    // column 1 gives the blocks a,a and b,b. Blocks come out in row order, and the merged heading
    // is listed once though it covers two cells.
    GridData d;
    d.setRows(5);
    d.setCols(3);
    const char* col1[] = {"h", "a", "a", "b", "b"};
    for (int r = 0; r < 5; ++r)
        d.setText(r, 1, col1[r]);
    d.setText(0, 2, "h");
    d.setMergeCells(GridMerge::Free);
    d.setMergeCol(1, true);
    d.setMergeRow(0, true);
    const std::vector<QRect> blocks = d.mergedBlocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0], QRect(QPoint(1, 0), QPoint(2, 0)));
    EXPECT_EQ(blocks[1], QRect(QPoint(1, 1), QPoint(1, 2)));
    EXPECT_EQ(blocks[2], QRect(QPoint(1, 3), QPoint(1, 4)));
}

TEST(Grid, FormatStringWritesHeadingsWidthsAndAlignment)
{
    Grid g;
    g.setCols(2);
    // The string names 4 headings, so the 2-column grid grows to 4. Leaving the mark off the first
    // heading gives column 0 no alignment. Reading formatString back gives the same string,
    // trailing spaces included.
    g.setFormatString("|<Payee|>Amount|^Cheque Date      ");
    EXPECT_EQ(g.cols(), 4) << "the grid grows to hold every heading";
    EXPECT_EQ(g.textMatrix(0, 1), "Payee");
    EXPECT_EQ(g.textMatrix(0, 3), "Cheque Date      ");
    EXPECT_EQ(g.colAlignment(2), GridAlign::RightCenter);
    EXPECT_EQ(g.fixedAlignment(1), GridAlign::LeftCenter);
    EXPECT_EQ(g.colAlignment(3), GridAlign::CenterCenter);
    EXPECT_GT(g.colWidth(3), g.colWidth(1)) << "a longer heading makes a wider column";
    EXPECT_LT(g.colWidth(0), g.colWidth(1)) << "an empty heading makes a narrow column";
    EXPECT_EQ(g.formatString(), "|<Payee|>Amount|^Cheque Date      ");

    // Text after ';' sets the row headings in column 0: the empty first part for row 0, then
    // "One", "Two" and "Three" for rows 1 to 3. The grid grows to 4 rows to hold them.
    g.setFormatString("|A;|One|Two|Three");
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.textMatrix(3, 0), "Three");
}

TEST(Grid, MovingTheCurrentCellRaisesItsEventsInOrder)
{
    ShownGrid s(5, 4);
    Grid& g = s.g;
    // A new shown grid starts on the first scrolling cell, (1,1), not on the heading.
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(g.col(), 1);
    EventLog log(g);
    QString seenOnLeave;
    QObject::connect(&g, &Grid::leaveCell, [&] { seenOnLeave = g.text(); });

    // A move raises leave, enter, rowColChange and then selChange. The leaveCell handler still
    // reads the old cell's text.
    EXPECT_TRUE(g.setRow(3));
    EXPECT_EQ(seenOnLeave, "1,1") << "the cell being left is still current";
    EXPECT_EQ(log.events, (QStringList{"leave 1,1", "enter 3,1", "rowcol", "sel 3,1"}));
    log.events.clear();
    EXPECT_TRUE(g.setRow(3));
    EXPECT_TRUE(log.events.isEmpty()) << "no events when nothing moves";
    // Changing only the selection end raises selChange alone and leaves the current cell where it
    // is.
    EXPECT_TRUE(g.setRowSel(4));
    EXPECT_TRUE(g.setColSel(3));
    EXPECT_EQ(log.events, (QStringList{"sel 4,1", "sel 4,3"}));
    log.events.clear();
    EXPECT_TRUE(g.setCol(2));
    EXPECT_EQ(g.rowSel(), 3) << "moving the current cell collapses the selection";
    EXPECT_EQ(g.colSel(), 2);
    // Row 5 lies past the last row of a 5-row grid, and column -1 lies before the first, so both
    // are refused. Row 0 is accepted, and text()/setText then work on the heading cell.
    EXPECT_FALSE(g.setRow(5));
    EXPECT_FALSE(g.setCol(-1));
    EXPECT_TRUE(g.setRow(0)) << "code may put the current cell on the heading row";
    EXPECT_EQ(g.text(), "0,2");
    EXPECT_TRUE(g.setText("Heading"));
    EXPECT_EQ(g.textMatrix(0, 2), "Heading");
}

TEST(Grid, MouseSelectsScrollingCellsOnly)
{
    ShownGrid s(6, 4);
    Grid& g = s.g;
    EventLog log(g);

    QTest::mouseClick(s.cells(), Qt::LeftButton, {}, s.centreOf(3, 2));
    EXPECT_EQ(g.row(), 3);
    EXPECT_EQ(g.col(), 2);
    EXPECT_EQ(log.events.last(), "click 3,2");

    // A shift-click moves only the selection end to (5,3), while the current cell stays at (3,2).
    QTest::mouseClick(s.cells(), Qt::LeftButton, Qt::ShiftModifier, s.centreOf(5, 3));
    EXPECT_EQ(g.row(), 3) << "shift extends the selection from the current cell";
    EXPECT_EQ(g.rowSel(), 5);
    EXPECT_EQ(g.colSel(), 3);

    QTest::mousePress(s.cells(), Qt::LeftButton, {}, s.centreOf(2, 1));
    // The move is built by hand so that it carries the held left button, which is what turns the
    // press into a drag.
    QMouseEvent move(QEvent::MouseMove, s.centreOf(4, 1), s.cells()->mapToGlobal(s.centreOf(4, 1)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(s.cells(), &move);
    QTest::mouseRelease(s.cells(), Qt::LeftButton, {}, s.centreOf(4, 1));
    EXPECT_EQ(g.row(), 2) << "a drag starts at the pressed cell";
    EXPECT_EQ(g.rowSel(), 4) << "and the selection ends where it was let go";

    log.events.clear();
    // The click, double click and release together must log one click and one double click. The
    // double click must not add a second "click 4,3".
    QTest::mouseClick(s.cells(), Qt::LeftButton, {}, s.centreOf(4, 3));
    QTest::mouseDClick(s.cells(), Qt::LeftButton, {}, s.centreOf(4, 3));
    QTest::mouseRelease(s.cells(), Qt::LeftButton, {}, s.centreOf(4, 3));
    EXPECT_TRUE(log.events.contains("dblclick")) << log.events.join(";").toStdString();
    EXPECT_EQ(log.events.count("click 4,3"), 1) << "one click, then the double click";

    // Below the last row there is no row to click: nothing happens, the
    // current cell stays.
    log.events.clear();
    // The point is 20 pixels below the bottom of the last row. The ASSERT keeps it inside the
    // viewport, so the click reaches the cells widget and not some other widget.
    const QPoint belowRows(s.centreOf(5, 2).x(), g.view()->visualRect(g.view()->model()->index(5, 2)).bottom() + 20);
    ASSERT_LT(belowRows.y(), s.cells()->height());
    QTest::mouseClick(s.cells(), Qt::LeftButton, {}, belowRows);
    QTest::mouseDClick(s.cells(), Qt::LeftButton, {}, belowRows);
    QTest::mouseRelease(s.cells(), Qt::LeftButton, {}, belowRows);
    EXPECT_EQ(log.events, QStringList());
    // Row 4 is the current row from the click at (4,3) above.
    EXPECT_EQ(g.row(), 4);

    // The heading row lies in the header: a click there tells the cell and
    // leaves the current cell alone.
    log.events.clear();
    QHeaderView* heading = g.view()->horizontalHeader();
    // Five pixels into column 2's section of the header land on heading cell (0,2). The click is
    // logged with that cell, but the current row stays 4.
    const QPoint onHeading(heading->sectionViewportPosition(2) + 5, 5);
    QTest::mouseClick(heading->viewport(), Qt::LeftButton, {}, onHeading);
    EXPECT_EQ(log.events, (QStringList{"click 0,2"}));
    EXPECT_EQ(g.row(), 4);
}

TEST(Grid, KeysMoveWithinTheScrollingCellsAndReachTheHandlers)
{
    ShownGrid s(4, 3);
    Grid& g = s.g;
    g.setFocus();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int row, col, rowSel, colSel;
    };
    // Keys never move the current cell onto the fixed row or column. End goes to the last column,
    // Shift+Down moves only the selection end, a plain Down then collapses the selection, and
    // Ctrl+Home goes back to (1,1).
    const Step steps[] = {
        {Qt::Key_Up, {}, 1, 1, 1, 1},          // already on the first line
        {Qt::Key_Left, {}, 1, 1, 1, 1},        // the fixed column is out of reach
        {Qt::Key_Down, {}, 2, 1, 2, 1},
        {Qt::Key_End, {}, 2, 2, 2, 2},
        {Qt::Key_Down, Qt::ShiftModifier, 2, 2, 3, 2},
        {Qt::Key_Down, {}, 3, 2, 3, 2},
        {Qt::Key_Down, {}, 3, 2, 3, 2},        // the last line stops it
        {Qt::Key_Home, Qt::ControlModifier, 1, 1, 1, 1},
    };
    for (const Step& st : steps) {
        QTest::keyClick(g.view(), st.key, st.mods);
        EXPECT_EQ(QList<int>({g.row(), g.col(), g.rowSel(), g.colSel()}),
                  QList<int>({st.row, st.col, st.rowSel, st.colSel}))
            << "after key " << st.key;
    }

    QList<int> typed;
    QObject::connect(&g, &Grid::keyPress, [&](int& a) { typed << a; });
    QTest::keyClick(g.view(), Qt::Key_A);
    QTest::keyClick(g.view(), Qt::Key_Return);
    QTest::keyClick(g.view(), Qt::Key_Escape);
    QTest::keyClick(g.view(), Qt::Key_Space);
    // keyPress gives character codes: lower-case 'a' for the A key with no Shift, 13 for Return,
    // 27 for Escape and 32 for Space.
    EXPECT_EQ(typed, (QList<int>{'a', 13, 27, 32}));

    // keyDown passes the key by reference. Setting it to 0 stops the grid from acting on it, so
    // the current cell stays on row 1 after Ctrl+Home.
    QObject::connect(&g, &Grid::keyDown, [](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Down)
            key = 0;
    });
    QTest::keyClick(g.view(), Qt::Key_Down);
    EXPECT_EQ(g.row(), 1) << "a key swallowed by its handler does nothing";
}

TEST(Grid, CellFormatsOfTheCurrentCellAndByPosition)
{
    ShownGrid s(5, 3);
    Grid& g = s.g;
    const QColor blue(0, 0, 255), white(255, 255, 255);
    EXPECT_FALSE(g.cellBackColor(2, 1).isValid()) << "a cell without a colour of its own";
    g.setRow(2);
    g.setCol(1);
    // The setters without a position act on the current cell, here (2,1). Moving to row 3 then
    // shows that cell's own, unset, colour.
    g.setCellBackColor(blue);
    EXPECT_EQ(g.cellBackColor(2, 1), blue);
    g.setRow(3);
    EXPECT_FALSE(g.cellBackColor().isValid());
    EXPECT_TRUE(g.setCellBackColor(3, 1, white));
    EXPECT_EQ(g.cellBackColor(), white);
    // Row 5 lies past the last row of a 5-row grid, so the positional setter returns false.
    EXPECT_FALSE(g.setCellBackColor(5, 1, white));

    // Bold, size and foreground colour are stored for the current cell (3,1) only. Row 4 shows no
    // bold.
    g.setCellFontBold(true);
    g.setCellFontSize(12);
    g.setCellForeColor(blue);
    EXPECT_TRUE(g.cellFontBold());
    EXPECT_DOUBLE_EQ(g.cellFontSize(), 12);
    EXPECT_EQ(g.cellForeColor(), blue);
    g.setCellFontName("Tahoma");
    EXPECT_EQ(g.cellFontName(), "Tahoma");
    g.setRow(4);
    EXPECT_FALSE(g.cellFontBold());

    g.clear();
    EXPECT_FALSE(g.cellBackColor(2, 1).isValid()) << "clear drops formats";
    EXPECT_EQ(g.textMatrix(2, 1), "");
    EXPECT_EQ(g.rows(), 5) << "and keeps the size";
}

TEST(Grid, CellGeometryIsTheDrawnCellInTwips)
{
    ShownGrid s(6, 4);
    Grid& g = s.g;
    // Widths and heights are in twips. The fixed column and the heading row are drawn as the
    // vertical and horizontal header, so their sizes show up as header sizes.
    g.setColWidth(0, 300);
    g.setColWidth(1, 1500);
    g.setColWidth(2, 900);
    g.setRowHeight(0, 345);
    g.setRowHeight(3, 450);
    QCoreApplication::processEvents();
    g.setRow(3);
    g.setCol(2);
    // cellLeft and cellTop are the drawn cell's top-left corner, mapped from the viewport into the
    // Grid's own coordinates and then turned into twips.
    const QRect drawn = g.view()->visualRect(g.view()->model()->index(3, 2));
    const QPoint atGrid = g.view()->viewport()->mapTo(&g, drawn.topLeft());
    EXPECT_EQ(g.cellLeft(), pv::pxToTwips(atGrid.x()));
    EXPECT_EQ(g.cellTop(), pv::pxToTwips(atGrid.y()));
    EXPECT_EQ(g.cellWidth(), 900);
    EXPECT_EQ(g.cellHeight(), 450);
    EXPECT_EQ(drawn.width(), pv::twipsToPx(900));
    EXPECT_EQ(g.view()->horizontalHeader()->height(), pv::twipsToPx(345)) << "the heading row keeps its height";
    EXPECT_EQ(g.view()->verticalHeader()->width(), pv::twipsToPx(300));
    // On the heading row the current cell lies in the horizontal header, so cellTop is measured
    // from the header's top.
    g.setRow(0);
    EXPECT_EQ(g.cellTop(), pv::pxToTwips(g.view()->horizontalHeader()->mapTo(&g, QPoint(0, 0)).y()));
}

TEST(Grid, TopRowScrollsAndFixedRowsStay)
{
    ShownGrid s(200, 3);
    Grid& g = s.g;
    // The top row starts at 1, the first scrolling row. Row 0 is fixed and row 200 is past the end
    // of a 200-row grid, so both are refused.
    EXPECT_EQ(g.topRow(), 1);
    EXPECT_TRUE(g.setTopRow(50));
    EXPECT_EQ(g.topRow(), 50);
    EXPECT_TRUE(g.view()->horizontalHeader()->isVisible()) << "the heading row does not scroll away";
    EXPECT_FALSE(g.setTopRow(0));
    EXPECT_FALSE(g.setTopRow(200));
    // With only the heading row left there is no scrolling row, so both the current row and the
    // selection end fall to 0.
    g.setRows(1);
    EXPECT_EQ(g.row(), 0) << "with the heading row alone the current row is the heading";
    EXPECT_EQ(g.rowSel(), 0);
}

TEST(Grid, MergedCellsSpanInTheView)
{
    ShownGrid s(6, 3);
    Grid& g = s.g;
    for (int r = 1; r < 4; ++r)
        g.setTextMatrix(r, 1, "same");
    g.setMergeCells(GridMerge::Free);
    g.setMergeCol(1, true);
    QCoreApplication::processEvents();
    // Rows 1 to 3 of column 1 hold equal texts, so the view spans the cell at (1,1) over 3 rows.
    EXPECT_EQ(g.view()->rowSpan(1, 1), 3);
    EXPECT_EQ(g.mergeRange(2, 1), QRect(QPoint(1, 1), QPoint(1, 3)));
    // Spans are rebuilt after the text changes. processEvents runs first, in case the view is
    // updated through the event loop.
    g.setTextMatrix(2, 1, "other");
    QCoreApplication::processEvents();
    EXPECT_EQ(g.view()->rowSpan(1, 1), 1) << "spans follow the texts";
}

TEST(Grid, PictureDrawsColoursMergesAndSizesInTwips)
{
    Grid g;
    g.setCols(3);
    g.setRows(4);
    for (int c = 0; c < 3; ++c)
        g.setColWidth(c, 1500);
    g.setRowHeight(0, 300);
    g.setBackColorFixed(QColor(0, 128, 0));
    g.setBackColor(Qt::white);
    g.setCellBackColor(2, 1, QColor(255, 0, 0));
    // 3 columns of 1500 twips give 4500. The probes below count 240 twips for each row without a
    // height of its own.
    EXPECT_EQ(g.widthTwips(), 4500);
    EXPECT_EQ(g.heightTwips(0, 3), 300 + 3 * GridData::defaultRowHeight);

    // One pixel per 15 twips, as on screen.
    QImage img(320, 100, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        // Scaling by 1/twipsPerPixel lets paintRows draw in twips, and px() divides by 15 to find
        // the matching pixel.
        p.scale(1.0 / pv::twipsPerPixel, 1.0 / pv::twipsPerPixel);
        g.paintRows(p, 0, 3);
    }
    auto px = [&](int twipsX, int twipsY) { return QColor(img.pixel(twipsX / 15, twipsY / 15)); };
    EXPECT_EQ(px(2000, 100), QColor(0, 128, 0)) << "heading row in the fixed colour";
    EXPECT_EQ(px(200, 600), QColor(0, 128, 0)) << "fixed column";
    // y 660 is 300 for the heading plus 240 for row 1 plus 120, the middle of row 2.
    EXPECT_EQ(px(2000, 300 + 240 + 120), QColor(255, 0, 0)) << "row 2, column 1 in its own colour";
    EXPECT_EQ(px(3200, 300 + 120), QColor(Qt::white));
    EXPECT_EQ(px(4600, 100), QColor(Qt::black)) << "nothing beyond the last column";
    // y 1050 is 30 twips below the last row, which ends at 300 + 3 × 240 = 1020.
    EXPECT_EQ(px(100, 300 + 3 * 240 + 30), QColor(Qt::black)) << "nothing below the last row";

    // A band starting further down draws its first row at the top.
    img.fill(Qt::black);
    {
        QPainter p(&img);
        p.scale(1.0 / pv::twipsPerPixel, 1.0 / pv::twipsPerPixel);
        // Rows 2 to 2 alone: the heading row is not repeated, so row 2's red cell starts at y 0,
        // and y 300, past its 240 twips, stays black.
        g.paintRows(p, 2, 2);
    }
    EXPECT_EQ(px(2000, 120), QColor(255, 0, 0));
    EXPECT_EQ(px(2000, 300), QColor(Qt::black)) << "one row only";
}

// How fast it fills is measured in bench/grid; here that a million rows are
// held and the last of them can be reached and shown.
TEST(Grid, AMillionRowsAreHeldAndTheLastIsShown)
{
    constexpr int n = 1'000'000;
    Grid g;
    g.resize(800, 600);
    g.show();
    // Redraw is off while a million rows are filled and turned back on before the checks. Row
    // count n + 1 is the heading row plus n data rows.
    g.setRedraw(false);
    g.setCols(6);
    g.setRows(n + 1);
    for (int r = 1; r <= n; ++r) {
        g.setTextMatrix(r, 1, QString::number(r));
        g.setTextMatrix(r, 2, QStringLiteral("Payee"));
        g.setTextMatrix(r, 3, QStringLiteral("250.50"));
    }
    g.setRedraw(true);
    QCoreApplication::processEvents();

    EXPECT_EQ(g.view()->model()->rowCount(), n + 1);
    EXPECT_TRUE(g.setTopRow(n - 5));
    g.setRow(n);
    g.repaint();
    // After setRow(n) the top row may be pulled back so the window stays filled. The test only
    // asks for it within 40 rows of the end, and for the row at the viewport's bottom edge to be
    // one of the last two.
    EXPECT_GE(g.topRow(), n - 40);
    EXPECT_EQ(g.text(), QString::number(n));
    EXPECT_EQ(g.view()->rowAt(g.view()->viewport()->height() - 2) >= n - 1, true);
}
