#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "platform/currency.h"
#include "platform/spreadsheet.h"
#include "testenv.h"

using pv::sheet::Table;
using pv::sheet::Workbook;
using pv::sheet::WorkbookWriter;

namespace {

QString fixture(const QString& name) { return QStringLiteral(PV_FIXTURES_DIR "/") + name; }

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(pvtest::tempDir()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

class WorkbookFixture : public testing::TestWithParam<const char*> {};

// The same sheet made by different writers reads the same: a used
// range that starts in column C at the heading row, empty rows kept as empty
// cells, dates as dates, amounts as numbers, cheque numbers as text.
TEST_P(WorkbookFixture, ReadsTheUsedRangeWithItsKindsOfValue)
{
    QString error;
    const auto wb = Workbook::open(fixture(GetParam()), &error);
    ASSERT_TRUE(wb) << error.toStdString();
    EXPECT_EQ(wb->sheetNames(), QStringList({"Payees", "Notes"}));
    EXPECT_FALSE(wb->usedRange("payees")) << "sheet names are compared exactly";
    ASSERT_TRUE(wb->usedRange("Notes"));
    EXPECT_TRUE(wb->usedRange("Notes")->isEmpty());

    const Table t = *wb->usedRange("Payees");
    EXPECT_EQ(t.firstRow, 1);
    EXPECT_EQ(t.firstCol, 2);
    ASSERT_EQ(t.rows, 6);
    ASSERT_EQ(t.cols, 4);
    EXPECT_EQ(t.at(0, 0), QVariant("Payee"));
    EXPECT_EQ(t.at(0, 3), QVariant("Cheque No"));
    for (int c = 0; c < 4; ++c) {
        EXPECT_FALSE(t.at(2, c).isValid()) << "row 4 of the sheet is empty";
        EXPECT_FALSE(t.at(4, c).isValid()) << "row 6 of the sheet is empty";
    }
    struct Row { int at; const char* payee; QDate date; double amount; const char* number; };
    const Row rows[] = {{1, "Ahmed Traders", QDate(2024, 2, 1), 1250.5, "000101"},
                        {3, "Blue Sky LLC", QDate(2024, 12, 31), 300, "000102"},
                        {5, "Cash", QDate(2025, 1, 15), 75.25, "000103"}};
    for (const Row& r : rows) {
        EXPECT_EQ(t.at(r.at, 0), QVariant(r.payee));
        EXPECT_EQ(t.at(r.at, 1).typeId(), QMetaType::QDate) << r.payee;
        EXPECT_EQ(t.at(r.at, 1).toDate(), r.date) << r.payee;
        EXPECT_EQ(t.at(r.at, 2).typeId(), QMetaType::Double) << r.payee;
        EXPECT_DOUBLE_EQ(t.at(r.at, 2).toDouble(), r.amount);
        EXPECT_EQ(t.at(r.at, 3), QVariant(r.number));
    }
    EXPECT_EQ(pv::sheet::valueText(t.at(1, 1)), "01-02-2024");
    EXPECT_EQ(pv::sheet::valueText(t.at(1, 2)), "1250.5");
    EXPECT_FALSE(t.at(6, 0).isValid()) << "outside the range";
}

INSTANTIATE_TEST_SUITE_P(Kinds, WorkbookFixture,
                         testing::Values("payees.xlsx", "payees-openpyxl.xlsx", "payees-xlsxwriter.xlsx", "payees.ods",
                                         "payees.xls", "payees-gnumeric.xlsx", "payees-gnumeric.ods",
                                         "payees-gnumeric.xls"));

// A file that is no workbook, a damaged one and a missing one are refused
// with a message naming the file.
TEST(Workbook, RefusesWhatItCannotRead)
{
    const QByteArray xlsx = readAll(fixture("payees.xlsx"));
    const QByteArray xls = readAll(fixture("payees.xls"));
    ASSERT_FALSE(xlsx.isEmpty());
    struct Case { const char* name; QByteArray bytes; const char* reason; };
    const Case cases[] = {
        {"notes.txt", "Payee,Amount\r\nCash,10\r\n", "not an .xlsx, .ods or .xls workbook"},
        {"cut.xlsx", xlsx.left(xlsx.size() / 2), "damaged"},
        {"cut.xls", xls.left(1536), "damaged"},
        {"empty.xlsx", QByteArray(), "not an .xlsx, .ods or .xls workbook"},
        // A password-protected .xlsx: a compound file holding the encrypted package.
        {"locked.xlsx", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0') + QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32),
         "protected by a password"},
    };
    for (const Case& c : cases) {
        const QString path = writeFile(c.name, c.bytes);
        QString error;
        EXPECT_FALSE(Workbook::open(path, &error)) << c.name;
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(Workbook::open(QDir(pvtest::tempDir()).filePath("none.xlsx"), &error));
    EXPECT_TRUE(error.contains("none.xlsx")) << error.toStdString();
}

// The writer puts its file in place only when the workbook is complete:
// an existing file survives a writer dropped unsaved, and a place that
// cannot be written reports the failure.
TEST(WorkbookWriter, ReplacesAFileOnlyWhenComplete)
{
    const QString path = writeFile("book.xlsx", "earlier");
    {
        WorkbookWriter w(path);
        w.writeText(0, 0, "dropped");
    }
    EXPECT_EQ(readAll(path), QByteArray("earlier"));
    EXPECT_EQ(QDir(pvtest::tempDir()).entryList(QDir::Files | QDir::Hidden), QStringList({"book.xlsx"}));

    WorkbookWriter w(path);
    EXPECT_FALSE(w.setSheetName("a/b"));
    EXPECT_FALSE(w.setSheetName(QString(32, 'x')));
    EXPECT_TRUE(w.setSheetName("Cheque List"));
    w.writeText(0, 0, "kept");
    w.writeNumber(0, 1, 12.5);
    w.writeDate(1, 0, QDate(2024, 2, 1));
    ASSERT_TRUE(w.save());
    QString error;
    const auto wb = Workbook::open(path, &error);
    ASSERT_TRUE(wb) << error.toStdString();
    EXPECT_EQ(wb->sheetNames(), QStringList({"Cheque List"}));
    const Table t = *wb->usedRange("Cheque List");
    EXPECT_EQ(t.at(0, 0), QVariant("kept"));
    EXPECT_EQ(t.at(0, 1), QVariant(12.5));
    EXPECT_EQ(t.at(1, 0), QVariant(QDate(2024, 2, 1)));
    EXPECT_EQ(QDir(pvtest::tempDir()).entryList(QDir::Files | QDir::Hidden), QStringList({"book.xlsx"}));
    QFile plain(QDir(pvtest::tempDir()).filePath("plain"));
    plain.open(QIODevice::WriteOnly);
    plain.close();
    EXPECT_EQ(QFileInfo(path).permissions(), QFileInfo(plain).permissions()) << "as any new file, not a temporary one";

    WorkbookWriter nowhere(QDir(pvtest::tempDir()).filePath("missing/book.xlsx"));
    nowhere.writeText(0, 0, "lost");
    int number = 0;
    QString description;
    EXPECT_FALSE(nowhere.save(&number, &description));
    EXPECT_NE(number, 0);
    EXPECT_FALSE(description.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(pvtest::tempDir()).filePath("missing")));
}

TEST(Spreadsheet, DateFormatsAndHandler)
{
    EXPECT_EQ(pv::sheet::spreadsheetDateFormat("dd-MM-yyyy"), "dd-mm-yyyy");
    EXPECT_EQ(pv::sheet::spreadsheetDateFormat("d/M/yy"), "d/m/yy");
    QStringList opened;
    const auto old = pv::sheet::setOpenHandler([&](const QString& p) { opened << p; return false; });
    EXPECT_FALSE(pv::sheet::openInDesktop("/x/y.xlsx"));
    EXPECT_EQ(opened, QStringList({"/x/y.xlsx"}));
    pv::sheet::setOpenHandler(old);
}

} // namespace

// Numbers are read from the cell's text (.xlsx) or value text (.ods) as a
// spreadsheet shows them, to 15 significant digits, and amounts taken from
// them are exact: a formula's stored 0.30000000000000004 reads 0.3, a number
// written with more digits than a double carries reads as its first 15.
// Texts written through escapes, runs and elements read as they show.
struct NumbersFile { const char* file; const char* b1; const char* b2; };
class NumbersFixture : public testing::TestWithParam<NumbersFile> {};

TEST_P(NumbersFixture, NumbersReadAsTheSpreadsheetShowsThem)
{
    const QString path = fixture(GetParam().file);
    QString error;
    const auto wb = Workbook::open(path, &error);
    ASSERT_TRUE(wb) << error.toStdString();
    const auto t = wb->usedRange("Exact", &error);
    ASSERT_TRUE(t) << error.toStdString();
    struct Case { int row; const char* text; qint64 units; };
    const Case cases[] = {
        {0, "0.1", 1000},
        {1, "1234567890123.45", 12345678901234500},
        {2, "-0.0001", -1},
        {3, "1000", 10000000},
        {4, "0.3", 3000},   // a formula's stored result 0.30000000000000004, as shown
    };
    for (const Case& c : cases) {
        const QString text = pv::sheet::valueText(t->at(c.row, 0));
        EXPECT_EQ(text, c.text);
        const auto amount = pv::Currency::parse(text);
        ASSERT_TRUE(amount) << c.text;
        EXPECT_EQ(amount->units(), c.units) << c.text;
    }
    EXPECT_EQ(t->at(0, 1), QVariant(GetParam().b1));
    EXPECT_EQ(t->at(1, 1), QVariant(GetParam().b2));

    const auto precise = wb->usedRange("Too precise", &error);
    ASSERT_TRUE(precise) << error.toStdString();
    // B3, wherever the used range starts.
    EXPECT_EQ(pv::sheet::valueText(precise->at(2 - precise->firstRow, 1 - precise->firstCol)), "12345678901234.6")
        << "12345678901234.5678 to 15 digits";
}

INSTANTIATE_TEST_SUITE_P(Kinds, NumbersFixture,
                         testing::Values(NumbersFile{"numbers.xlsx", "Line one\r", "Amount due"},
                                         NumbersFile{"numbers.ods", "Line one\ntwo", "Amount   due"}));

namespace {

// What the amounts workbooks hold (see fixtures/README.md): every cent
// amount from 0.01 to 100.00 in column A, computed as i / 100 and so written
// by most writers with 17 digits or more; ordinary values in column B.
void expectAmountsAsShown(const Table& t)
{
    ASSERT_GE(t.rows, 10000);
    int wrong = 0;
    for (int i = 1; i <= 10000; ++i) {
        const QString text = pv::sheet::valueText(t.at(i - 1, 0));
        const auto amount = pv::Currency::parse(text);
        const qsizetype point = text.indexOf('.');
        if (!amount || amount->units() != qint64(i) * 100 || (point >= 0 && text.size() - point - 1 > 2)) {
            if (++wrong <= 5)
                ADD_FAILURE() << "cent amount " << i << " reads " << text.toStdString();
        }
    }
    EXPECT_EQ(wrong, 0);
    const char* ordinary[] = {"8.2", "0.07", "1234567.89", "100", "-25.5", "0.3", "0.333333333333333", "12.345",
                              "99999999999.99", "435"};
    for (int r = 0; r < int(std::size(ordinary)); ++r)
        EXPECT_EQ(pv::sheet::valueText(t.at(r, 1)), ordinary[r]) << "B" << r + 1;
}

class AmountsFixture : public testing::TestWithParam<const char*> {};

} // namespace

// The same amounts from every writer: each reads back as it was typed, and
// a date with a time of day keeps it in every kind of workbook.
TEST_P(AmountsFixture, EveryCentAmountReadsBackExact)
{
    QString error;
    const auto wb = Workbook::open(fixture(QStringLiteral("amounts/") + GetParam()), &error);
    ASSERT_TRUE(wb) << error.toStdString();
    const auto t = wb->usedRange("Amounts", &error);
    ASSERT_TRUE(t) << error.toStdString();
    expectAmountsAsShown(*t);
    const auto dates = wb->usedRange("Dates", &error);
    ASSERT_TRUE(dates) << error.toStdString();
    EXPECT_EQ(dates->at(0, 0), QVariant(QDateTime(QDate(2026, 5, 1), QTime(13, 45, 30))));
    EXPECT_EQ(dates->at(1, 0), QVariant(QDate(2026, 5, 1)));
}

INSTANTIATE_TEST_SUITE_P(Writers, AmountsFixture,
                         testing::Values("amounts-xlsxwriter.xlsx", "amounts-openpyxl.xlsx", "amounts-odf.ods",
                                         "amounts-xlwt.xls", "amounts-gnumeric.xlsx", "amounts-gnumeric.ods",
                                         "amounts-gnumeric.xls"));

// The program's own export (WorkbookWriter) read back by its own import.
TEST(Workbook, ItsOwnExportReadsBackAsWritten)
{
    const QString path = QDir(pvtest::tempDir()).filePath("export.xlsx");
    {
        WorkbookWriter w(path);
        for (int i = 1; i <= 10000; ++i)
            w.writeNumber(i - 1, 0, i / 100.0);
        const double ordinary[] = {8.2, 0.07, 1234567.89, 100, -25.5, 0.1 + 0.2, 1.0 / 3, 12.345, 99999999999.99, 4.35 * 100};
        for (int r = 0; r < int(std::size(ordinary)); ++r)
            w.writeNumber(r, 1, ordinary[r]);
        ASSERT_TRUE(w.save());
    }
    QString error;
    const auto wb = Workbook::open(path, &error);
    ASSERT_TRUE(wb) << error.toStdString();
    const auto t = wb->usedRange("Sheet1", &error);
    ASSERT_TRUE(t) << error.toStdString();
    expectAmountsAsShown(*t);
}

// A small file whose sheets each hold only A1 and the far corner of a 2000
// by 2000 range: the ranges are as the file says, and only the two cells of
// each sheet are kept.
TEST(Workbook, FarApartCellsKeepOnlyWhatTheyHold)
{
    QString error;
    const auto wb = Workbook::open(fixture("far-corners.xlsx"), &error);
    ASSERT_TRUE(wb) << error.toStdString();
    ASSERT_EQ(wb->sheetNames().size(), 40);
    qsizetype held = 0;
    for (int n = 1; n <= 40; ++n) {
        const auto t = wb->usedRange(QStringLiteral("Sheet%1").arg(n), &error);
        ASSERT_TRUE(t) << error.toStdString();
        EXPECT_EQ(t->rows, 2000);
        EXPECT_EQ(t->cols, 2000);
        EXPECT_EQ(t->at(0, 0), QVariant(QStringLiteral("Sheet %1").arg(n)));
        EXPECT_EQ(t->at(1999, 1999), QVariant(double(n)));
        EXPECT_FALSE(t->at(1000, 1000).isValid());
        held += t->heldCells();
    }
    EXPECT_EQ(held, 80);
}

// Rows written once with a repeat count (a block filled down) stand in each
// row they cover, between single rows, their numbers as the sheet shows them
// and as the file holds them; every cell is visited once, row by row.
TEST(Workbook, RepeatedRowsStandInEachRowTheyCover)
{
    QString error;
    const auto wb = Workbook::open(fixture("runs.ods"), &error);
    ASSERT_TRUE(wb) << error.toStdString();
    const auto t = wb->usedRange("Lines", &error);
    ASSERT_TRUE(t) << error.toStdString();
    EXPECT_EQ(t->rows, 9);
    EXPECT_EQ(t->cols, 6);
    EXPECT_EQ(t->heldCells(), 14);
    for (int r = 2; r <= 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(t->at(r, 0), QVariant(QStringLiteral("Acme Traders")));
        EXPECT_EQ(t->at(r, 5), QVariant(0.07));
        EXPECT_EQ(t->fileNumber(r, 5), 0.07000000000000001);
        EXPECT_FALSE(t->at(r, 1).isValid());
    }
    EXPECT_EQ(t->at(1, 0), QVariant(QStringLiteral("First")));
    EXPECT_EQ(t->fileNumber(1, 5), 10.25);
    EXPECT_FALSE(t->at(6, 0).isValid());
    EXPECT_FALSE(t->at(7, 5).isValid());
    EXPECT_EQ(t->at(8, 0), QVariant(QStringLiteral("Last")));
    QStringList visited;
    t->forEachCell([&](int r, int c, const QVariant& v) {
        visited << QStringLiteral("%1,%2=%3").arg(r).arg(c).arg(v.toString());
    });
    EXPECT_EQ(visited, QStringList({"0,0=Payee", "0,5=Amount", "1,0=First", "1,5=10.25", "2,0=Acme Traders", "2,5=0.07",
                                    "3,0=Acme Traders", "3,5=0.07", "4,0=Acme Traders", "4,5=0.07", "5,0=Acme Traders",
                                    "5,5=0.07", "8,0=Last", "8,5=20"}));
}
