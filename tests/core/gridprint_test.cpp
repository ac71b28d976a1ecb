/*
 * Tests how a grid is split into page bands and printed. planGridPages is checked on its own, with
 * row heights in twips. printGrid prints to the PDF printer chosen in SetUp, and its pages are
 * counted and rendered at 72 dots per inch to find the inked area. A last test checks the colours
 * and row height a theme gives a grid named FG.
 */
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "core/gridprint.h"
#include "core/theme.h"
#include "filesizelimit.h"
#include "pdfcheck.h"
#include "platform/grid.h"
#include "platform/printing.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "testenv.h"

using pv::GridBand;

namespace {

// n rows of one height in twips, 240 unless given.
std::vector<int> rowsOf(int n, int height = 240)
{
    return std::vector<int>(size_t(n), height);
}

std::vector<int> counts(const std::vector<GridBand>& pages)
{
    std::vector<int> out;
    for (const GridBand& b : pages)
        out.push_back(b.rows);
    return out;
}

// Any pixel darker than near white counts as printed.
bool inked(QRgb c)
{
    return qGray(c) < 250;
}

class GridPrintTest : public testing::Test {
protected:
    // The PDF printer writes into the test folder, and every printGrid call below prints there.
    void SetUp() override
    {
        file = QDir(pvtest::tempDir()).filePath("grid.pdf");
        pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", file);
        // Landscape letter paper is 12240 twips high.
        pv::settings::saveSetting("Quelvar", "PdfPrinter", "Paper", "Letter");
        ASSERT_TRUE(pv::print::setCurrentPrinter(pv::print::pdfPrinterName()));
    }
    // Text in column 1 of every row, so each row leaves ink.
    void fill(pv::Grid& g, int rows)
    {
        g.setCols(4);
        g.setRows(rows);
        for (int r = 0; r < rows; ++r)
            g.setTextMatrix(r, 1, QString("Row %1").arg(r));
    }
    QString file;
};

} // namespace

TEST(GridPages, BandsFollowTheRowLimitTheMarginsAndTheRowHeights)
{
    struct Case {
        const char* name;
        std::vector<int> heights;
        int limit, top, heading;
        std::vector<int> rowsPerPage;
    };
    std::vector<int> tall = {240, 20000, 240};
    // Arguments are the heights, page height 12240, row limit, top margin and heading height. A
    // limit of 40 lets 41 rows on a page, so 100 rows give 41, 41 and 18. Without a limit the room
    // is 12240 - 2 * 1000 = 10240, which holds 42 rows of 240 (10080). With a 240 heading, the
    // later pages hold 10000, so 41.
    const Case cases[] = {
        {"100 rows: the limit of 40 lets 41 rows on a page", rowsOf(100), 40, 1000, 0, {41, 41, 18}},
        {"83 rows: the last row gets a page of its own", rowsOf(83), 40, 1000, 0, {41, 41, 1}},
        {"the heading row alone", rowsOf(1), 40, 1000, 0, {1}},
        {"no rows: one empty page", {}, 40, 1000, 0, {0}},
        {"no limit: as many rows as fit between the margins", rowsOf(100), -1, 1000, 0, {42, 42, 16}},
        {"a repeated heading takes room on the later pages", rowsOf(100), -1, 1000, 240, {42, 41, 17}},
        {"a row taller than the page goes alone", tall, 40, 1000, 0, {1, 1, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto pages = pv::planGridPages(k.heights, 12240, k.limit, k.top, k.heading);
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(counts(*pages), k.rowsPerPage);
        // The bands follow each other through the picture without a gap.
        int offset = 0, row = 0;
        for (const GridBand& b : *pages) {
            EXPECT_EQ(b.offset, offset);
            EXPECT_EQ(b.firstRow, row);
            // The room between the margins is the page height less twice the top margin.
            EXPECT_LE(b.height, 12240 - 2 * k.top);
            row += b.rows;
            for (int r = b.firstRow; r < row; ++r)
                offset += k.heights[size_t(r)];
        }
    }
    // The heading height is left out here.
    const auto cut = pv::planGridPages(tall, 12240, 40, 1000);
    EXPECT_EQ((*cut)[1].height, 10240) << "the tall row is cut at the bottom margin";
    EXPECT_EQ((*cut)[2].offset, 20240) << "and the next page starts below all of it";
    // Two margins of 6120 fill the whole 12240.
    EXPECT_FALSE(pv::planGridPages(rowsOf(5), 12240, 40, 6120).has_value()) << "margins that leave no room";
}

TEST_F(GridPrintTest, PagesOfTheRegisterLayoutOnThePdfPrinter)
{
    struct Case {
        int rows;
        int pages;
        int lastPageRows;
    };
    // Arguments are orientation 2, row limit 40, top margin 1000, left margin 200 and no heading
    // rows. Points are twips / 20, so the ink starts at 10 and 50 points. The first page's 41 rows
    // end at (1000 + 41 * 240) / 20 = 542.
    for (const Case k : {Case{100, 3, 18}, Case{83, 3, 1}}) {
        SCOPED_TRACE(k.rows);
        pv::Grid g;
        fill(g, k.rows);
        ASSERT_TRUE(pv::printGrid(g, 2, 40, 1000, 200, 0));
        const QVector<pvtest::PdfPage> pages = pvtest::pdfPages(pvtest::lastPrinted(file));
        ASSERT_EQ(pages.size(), k.pages);
        EXPECT_GT(pages[0].width, pages[0].height) << "landscape";
        // At 72 dpi one pixel is one point, 20 twips.
        const QRect first = pvtest::pixelBox(pvtest::pdfPageImage(pvtest::lastPrinted(file), 1, 72), inked);
        EXPECT_NEAR(first.left(), 200 / 20, 1);
        EXPECT_NEAR(first.top(), 1000 / 20, 1);
        EXPECT_NEAR(first.bottom() + 1, (1000 + 41 * 240) / 20, 1);
        EXPECT_NEAR(first.width(), g.widthTwips() / 20, 1);
        const QRect last = pvtest::pixelBox(pvtest::pdfPageImage(pvtest::lastPrinted(file), k.pages, 72), inked);
        EXPECT_NEAR(last.top(), 1000 / 20, 1);
        EXPECT_NEAR(last.bottom() + 1, (1000 + k.lastPageRows * 240) / 20, 1);
    }
}

TEST_F(GridPrintTest, EmptyGridsTallRowsAndBadArguments)
{
    pv::Grid empty;
    empty.setRows(0);
    ASSERT_TRUE(pv::printGrid(empty, 2, 40, 1000, 200, 0));
    EXPECT_EQ(pvtest::pdfPages(pvtest::lastPrinted(file)).size(), 1) << "one empty page";

    pv::Grid tall;
    fill(tall, 3);
    tall.setRowHeight(1, 30000);
    // A row of 30000 twips is taller than the page, so each of the three rows gets a page of its
    // own.
    ASSERT_TRUE(pv::printGrid(tall, 2, 40, 1000, 200, 0));
    EXPECT_EQ(pvtest::pdfPages(pvtest::lastPrinted(file)).size(), 3);

    // Removing the file first lets the check below see that the failing calls print nothing.
    pvtest::removePrinted(file);
    pv::Grid g;
    fill(g, 10);
    EXPECT_FALSE(pv::printGrid(g, 3, 40, 1000, 200, 0)) << "no such orientation";
    EXPECT_FALSE(pv::printGrid(g, 2, 40, 7000, 200, 0)) << "margins larger than the page";
    EXPECT_TRUE(pvtest::printedFiles(file).isEmpty()) << "nothing printed";

    // A disk with no room for the pages: not printed.
    {
        // While full is in scope, writing is limited as on a disk with no room; printGrid must
        // fail, and the file ends at size 0.
        pvtest::FileSizeLimit full(1);
        EXPECT_FALSE(pv::printGrid(g, 2, 40, 1000, 200, 0));
    }
    EXPECT_EQ(QFileInfo(file).size(), 0);
}

TEST_F(GridPrintTest, HeadingRowsRepeatOnLaterPages)
{
    pv::Grid g;
    fill(g, 60);
    g.setFixedCols(0);
    g.setBackColorFixed(QColor(255, 0, 0));
    // The last argument 1 repeats the first row, whose fixed background is red. With 60 rows and a
    // limit of 40 there are two pages, and the second starts with that row, 240 twips or 12 points
    // tall.
    ASSERT_TRUE(pv::printGrid(g, 2, 40, 1000, 200, 1));
    ASSERT_EQ(pvtest::pdfPages(pvtest::lastPrinted(file)).size(), 2);
    const QImage second = pvtest::pdfPageImage(pvtest::lastPrinted(file), 2, 72);
    // The red heading row stands at the top margin of the second page.
    const QRect red = pvtest::pixelBox(second, [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; });
    EXPECT_NEAR(red.top(), 1000 / 20, 1);
    EXPECT_NEAR(red.bottom() + 1, (1000 + 240) / 20, 2);
}

TEST(GridTheme, ThemedGridsTakeTheThemeColoursAndRowHeight)
{
    pv::Window w("frmThemed");
    auto* fg = new pv::Grid(&w);
    fg->setObjectName("FG");
    auto* other = new pv::Grid(&w);
    other->setObjectName("FG2");
    const QColor otherFixed = other->backColorFixed();
    // Only the grid named FG takes the theme, and FG2 keeps its fixed colour. The 320-twip row
    // height applies both to the minimum and to the rows themselves.
    pv::applyTheme(w, nullptr, "Blue");
    const pv::Theme t = pv::themeByName("Blue");
    EXPECT_EQ(fg->backColorFixed(), t.accent.resolve());
    EXPECT_EQ(fg->foreColorFixed(), t.background.resolve());
    EXPECT_EQ(fg->backColorSel(), t.accent.resolve());
    EXPECT_EQ(fg->foreColorSel(), QColor(Qt::white));
    EXPECT_EQ(fg->rowHeightMin(), 320);
    EXPECT_EQ(fg->rowHeight(1), 320);
    EXPECT_TRUE(fg->font().bold());
    EXPECT_EQ(other->backColorFixed(), otherFixed) << "only grids named FG, fg and FG1";
}
