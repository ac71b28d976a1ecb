/*
 * Tests the batch helpers that build, number, price and import cheque rows, using only plain
 * values, with no window or database. makeSeries turns a SeriesInput into rows of text cells, and
 * those cells are checked against exact strings. rowAmounts, renumber and the read functions are
 * checked on their own. importRefusal and importedBatchRows are checked on hand-made sheet tables,
 * including a repeated block of rows. Each test builds its own input, so the tests can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "batches/series.h"

using namespace pv::batches;

namespace {

// Reads only dd-MM-yyyy; a case written in another form gives an invalid QDate, so the comparison
// fails instead of being skipped.
QDate d(const char* text) { return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd-MM-yyyy")); }

// Takes cell c of each row in order, so a whole column can be compared with one expected list.
QStringList column(const QVector<QStringList>& rows, int c)
{
    QStringList out;
    for (const auto& r : rows)
        out << r[c];
    return out;
}

} // namespace

TEST(BatchSeries, DatesStepFromTheFirstDate)
{
    struct Case {
        const char* first;
        int interval;
        Period period;
        int count;
        QStringList expected;
    };
    // Each date is stepped from the first date, not from the one before it: 31-01 plus one month
    // gives 28-02, but plus two months gives 31-03, so the 31st comes back.
    const Case cases[] = {
        // month ends from the 31st fall back and come back
        {"31-01-2026", 1, Period::Months, 4, {"31-01-2026", "28-02-2026", "31-03-2026", "30-04-2026"}},
        // a leap February
        {"31-12-2027", 2, Period::Months, 3, {"31-12-2027", "29-02-2028", "30-04-2028"}},
        {"29-02-2028", 12, Period::Months, 2, {"29-02-2028", "28-02-2029"}},
        // a day interval across a year end
        {"25-12-2026", 15, Period::Days, 3, {"25-12-2026", "09-01-2027", "24-01-2027"}},
    };
    for (const auto& c : cases) {
        SeriesInput in;
        in.first = d(c.first);
        // The entered date is the same in every case; only the cheque-date column is compared.
        in.entered = d("01-01-2026");
        in.interval = c.interval;
        in.period = c.period;
        in.count = c.count;
        EXPECT_EQ(column(makeSeries(in), colChequeDate), c.expected) << c.first;
    }
}

TEST(BatchSeries, NumbersAmountsAndCells)
{
    SeriesInput in;
    in.payee = QStringLiteral("ACME TRADING");
    in.bank = QStringLiteral("NB-001");
    in.ref = QStringLiteral("rent");
    in.entered = d("14-12-2026");
    in.first = d("15-12-2026");
    in.firstNumber = 999999;
    in.count = 2;
    in.amount = *pv::Currency::parse(QStringLiteral("300"));
    const auto rows = makeSeries(in);
    ASSERT_EQ(rows.size(), 2);
    // The row reads serial, entered date, payee, cheque date, bank, number, ref, amount and an
    // empty last cell; the number keeps six digits and 300 shows two decimals.
    EXPECT_EQ(rows[0], (QStringList{"1", "14-12-2026", "ACME TRADING", "15-12-2026", "NB-001", "999999", "rent",
                                    "300.00", ""}));
    // Past 999999 the number grows to seven digits instead of wrapping.
    EXPECT_EQ(column(rows, colNumber), (QStringList{"999999", "1000000"}));

    in.firstNumber = 123;
    in.count = 3;
    EXPECT_EQ(column(makeSeries(in), colNumber), (QStringList{"000123", "000124", "000125"}));

    in.count = 0;
    EXPECT_TRUE(makeSeries(in).isEmpty());
    // A count above maxRows is cut down to maxRows, not refused.
    in.count = maxRows + 5;
    EXPECT_EQ(makeSeries(in).size(), maxRows);
}

TEST(BatchSeries, DividedAmountsAddUpToTheTotal)
{
    struct Case {
        const char* total;
        int count;
        bool divide;
        int decimals;
        QStringList expected;
    };
    // The last row takes what rounding leaves: 200/3 gives 66.67 twice (133.34), so the last row
    // is 200 - 133.34 = 66.66. For 0.01 over two rows, that leaves 0.00. Without dividing, each
    // row gets the whole total.
    const Case cases[] = {
        {"100", 3, true, 2, {"33.33", "33.33", "33.34"}},
        {"200", 3, true, 2, {"66.67", "66.67", "66.66"}},
        {"1000", 4, true, 2, {"250.00", "250.00", "250.00", "250.00"}},
        {"300", 3, true, 3, {"100.000", "100.000", "100.000"}},
        {"10", 3, true, 3, {"3.333", "3.333", "3.334"}},
        {"300", 3, false, 2, {"300.00", "300.00", "300.00"}},
        {"0.01", 2, true, 2, {"0.01", "0.00"}},
    };
    for (const auto& c : cases) {
        QStringList got;
        for (const auto& a : rowAmounts(*pv::Currency::parse(QString::fromLatin1(c.total)), c.count, c.divide,
                                        c.decimals))
            got << a.toString(c.decimals);
        EXPECT_EQ(got, c.expected) << c.total << " / " << c.count;
    }
}

TEST(BatchSeries, RenumberRunsFromTheStartNumber)
{
    QVector<QStringList> rows;
    for (int k = 1; k <= 10; ++k)
        rows.append(QStringList{QString::number(k), "", "", "", "", numberText(100 + k), "", "1.00", ""});
    // Removing the fourth row leaves a gap at 104; renumber makes the serials 1 to 9 and the
    // numbers run on from 101 with no gap.
    rows.removeAt(3);
    renumber(rows, 101);
    EXPECT_EQ(rows.size(), 9);
    EXPECT_EQ(rows.front()[colSerial], "1");
    EXPECT_EQ(rows.front()[colNumber], "000101");
    EXPECT_EQ(rows.back()[colSerial], "9");
    EXPECT_EQ(rows.back()[colNumber], "000109");
    renumber(rows, 45000);
    // The second row gets start + 1, padded to six digits: 045001.
    EXPECT_EQ(rows[1][colNumber], "045001");
}

TEST(BatchSeries, CellsReadInOneFormat)
{
    EXPECT_EQ(readDate(QStringLiteral("29-02-2028")), d("29-02-2028"));
    // An impossible day, another field order or another separator is refused; only dd-MM-yyyy is
    // read.
    for (const char* bad : {"30-02-2026", "2026-01-31", "31/01/2026", "", "soon"})
        EXPECT_FALSE(readDate(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(readNumber(QStringLiteral(" 000045 ")), 45);
    EXPECT_EQ(readNumber(QStringLiteral("1000000")), 1000000);
    for (const char* bad : {"", "12a", "-5", "4.5", "1e3"})
        EXPECT_FALSE(readNumber(QString::fromLatin1(bad))) << bad;
    // A count or interval is never rounded to another number.
    EXPECT_FALSE(readWhole(QStringLiteral("2.5")));
    EXPECT_FALSE(readWhole(QStringLiteral("3.5")));
    EXPECT_EQ(readWhole(QStringLiteral("4.0")), 4);
    EXPECT_FALSE(readWhole(QStringLiteral("ten")));
    // Digits of an Arabic keyboard or full-width ones are the digits they are.
    EXPECT_EQ(readWhole(QString::fromUtf8("\u0661\u0662")), 12);
    EXPECT_EQ(readWhole(QString::fromUtf8("\uff13")), 3);
    EXPECT_EQ(readNumber(QString::fromUtf8("\u06f4\u06f5")), 45);
    // The amount is padded to the decimals asked for; text that is not a number is refused.
    EXPECT_EQ(amountText(QStringLiteral("250"), 3), QStringLiteral("250.000"));
    EXPECT_FALSE(amountText(QStringLiteral("abc"), 2));
}

// A used range of more rows than a batch holds is refused before a row is
// made; one of exactly that many is taken.
TEST(BatchSeries, ASheetOfMoreRowsThanABatchHoldsIsRefused)
{
    pv::sheet::Table t;
    t.firstRow = 1;
    t.cols = 6;
    t.rows = maxRows;
    // A table of exactly maxRows rows is taken.
    EXPECT_FALSE(importRefusal(t, 2));
    t.rows = 1048575;
    // With firstRow 1 the range starts at row 2. 1,048,575 rows end at row 1,048,576, and six
    // columns end at F.
    EXPECT_EQ(importRefusal(t, 2).value_or(QString()),
              "its used range A2:F1048576 has 1,048,575 rows, and a batch holds at most 32,767");
}

// Rows a workbook repeats (a block filled down) are lines of the batch like
// any other: each repeat a row of its own, and an amount no workbook's number
// holds exactly refused at the first cell that holds it.
TEST(BatchSeries, RepeatedRowsAreLinesOfTheirOwn)
{
    pv::sheet::Table t;
    t.firstRow = 1;
    t.rows = 4;
    t.cols = 6;
    // One plain cell sits in column 5, the amount. The run repeats payee, date and 25.5 on table
    // rows 1 to 3, so each of those rows comes out on its own.
    t.cells = {{5, QVariant(10.0)}};
    pv::sheet::Table::RowRun run;
    run.row = 1;
    run.count = 3;
    run.cells = {{0, QVariant(QStringLiteral("Acme Traders"))}, {1, QVariant(QStringLiteral("31-03-2026"))},
                 {5, QVariant(25.5)}};
    t.runs = {run};
    EXPECT_FALSE(importRefusal(t, 2));
    const auto rows = importedBatchRows(t, QStringLiteral("Bank"), 2, d("01-01-2026"));
    ASSERT_EQ(rows.size(), 4);
    for (int r = 1; r < 4; ++r) {
        EXPECT_EQ(rows[r][colPayee], "Acme Traders");
        EXPECT_EQ(rows[r][colAmount], "25.50");
    }
    // The cell holds a rounded value, but fileNumbers gives the workbook's 16-digit number. The
    // refusal names F3, the run's first row in column 5, as the message shows.
    t.runs[0].cells[2].second = 12345678901234.6;
    t.runs[0].fileNumbers = {{5, 12345678901234.56}};
    EXPECT_EQ(importRefusal(t, 2).value_or(QString()),
              "the cell F3 holds the number 12345678901234.56, which has more significant digits than a workbook's "
              "number keeps exactly (15)");
}
