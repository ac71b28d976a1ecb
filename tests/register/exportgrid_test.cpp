#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include "core/session.h"
#include "platform/grid.h"
#include "platform/spreadsheet.h"
#include "register/exportgrid.h"
#include "scripted_dialogs.h"
#include "testenv.h"

using pv::Grid;
using pv::sheet::Table;
using pv::sheet::Workbook;

namespace {

// Records the files handed to the desktop instead of opening them.
struct DesktopOpens {
    QStringList paths;
    bool succeed = true;
    pv::sheet::OpenHandler old;
    DesktopOpens()
    {
        old = pv::sheet::setOpenHandler([this](const QString& p) {
            paths << p;
            return succeed;
        });
    }
    ~DesktopOpens() { pv::sheet::setOpenHandler(old); }
};

QString outPath(const QString& name) { return QDir(pvtest::tempDir()).filePath(name); }

Table readBack(const QString& path, const QString& sheet, QStringList* names = nullptr)
{
    QString error;
    const auto wb = Workbook::open(path, &error);
    EXPECT_TRUE(wb) << error.toStdString();
    if (!wb)
        return {};
    if (names)
        *names = wb->sheetNames();
    return wb->usedRange(sheet).value_or(Table{});
}

// One part of the written package, for what the reader does not report.
QString part(const QString& path, const char* name)
{
    const QByteArray file = QFile::encodeName(path);
    orcus::zip_archive_stream_fd stream(file.constData());
    orcus::zip_archive zip(&stream);
    zip.load();
    std::vector<unsigned char> buf;
    if (!zip.read_file_entry(name, buf))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(buf.data()), qsizetype(buf.size()));
}

// A small register: two heading rows (the first with "Amount" over the debit
// and credit columns), a hidden key column, a hidden row, coloured rows.
struct RegisterGrid {
    Grid g;
    RegisterGrid()
    {
        pv::session().stdDateFormat = "dd-MM-yyyy";
        g.setCols(6);
        g.setRows(7);
        g.setFixedRows(2);
        g.setFixedCols(0);
        const QStringList rows[] = {
            {"Key", "Date", "Cheque No", "Payee", "Amount", "Amount"},
            {"Key", "Date", "Cheque No", "Payee", "Debit", "Credit"},
            {"17", "01-02-2024", "000101", "Cash", "1,250.00", ""},
            {"18", "31-12-2024", "000123", "=1+2", "", "300.00"},
            {"19", "15-01-2025", "000102", "Hidden row", "5.00", ""},
            {"20", "32-01-2025", "007", "Blue Sky", "75.25", ""},
            {"21", "", "", "Total", "1,330.25", "300.00"},
        };
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 6; ++c)
                g.setTextMatrix(r, c, rows[r][c]);
        g.setColWidth(0, 0);
        g.setRowHeight(4, 0);
        g.setMergeCells(pv::GridMerge::Free);
        g.setMergeRow(0, true);
        g.setBackColor(Qt::white);
        g.setBackColorFixed(QColor(0xC0, 0xC0, 0xC0));
        for (int c = 0; c < 6; ++c) {
            g.setCellBackColor(3, c, QColor(0xFF, 0xFF, 0x00));   // a coloured row
            g.setCellForeColor(5, c, QColor(0xFF, 0x00, 0x00));
            g.setCellBackColor(5, c, Qt::white);                  // the grid's own colour: no fill
            g.setCellFontBold(6, c, true);
        }
        g.setCellFontName(6, 3, "Courier New");
        g.setCellFontSize(6, 3, 14);
    }
};

// The register's export read back: texts as shown, a date cell, numbers as
// text with their zeros, the hidden column and row left out; the merge, the
// fills, the font and the fitted widths in the file itself.
TEST(ExportGrid, RoundTripKeepsWhatTheGridShows)
{
    RegisterGrid grid;
    DesktopOpens desktop;
    const QString path = outPath("Cheque List.xlsx");
    pvtest::dialogs().files.push_back(path);

    pv::exportToExcel(grid.g, "Cheque List", true, true);

    // The message says where the file is.
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"The list was saved in " + QDir::toNativeSeparators(path)});
    ASSERT_EQ(pvtest::dialogs().saveStarts.size(), 1);
    const QString proposed = pvtest::dialogs().saveStarts.front();
    EXPECT_EQ(QFileInfo(proposed).fileName(), "Cheque List.xlsx");
    EXPECT_EQ(QFileInfo(proposed).absolutePath(),
              QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absoluteFilePath());
    EXPECT_EQ(desktop.paths, QStringList({path}));

    QStringList names;
    const Table t = readBack(path, "Cheque List", &names);
    EXPECT_EQ(names, QStringList({"Cheque List"}));
    EXPECT_EQ(t.firstRow, 0);
    EXPECT_EQ(t.firstCol, 0);
    ASSERT_EQ(t.cols, 5) << "the hidden key column is left out";
    ASSERT_EQ(t.rows, 6) << "the hidden row is left out";
    const QVariant none;
    const QVariant expected[6][5] = {
        {"Date", "Cheque No", "Payee", "Amount", none},   // merged: the block keeps its first text
        {"Date", "Cheque No", "Payee", "Debit", "Credit"},
        {QDate(2024, 2, 1), "000101", "Cash", "1,250.00", none},
        {QDate(2024, 12, 31), "000123", "=1+2", none, "300.00"},
        {"32-01-2025", "007", "Blue Sky", "75.25", none},
        {none, none, "Total", "1,330.25", "300.00"},
    };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(t.at(r, c), expected[r][c]) << "row " << r << " column " << c;

    const QString sheetXml = part(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheetXml.contains("<mergeCell ref=\"D1:E1\"/>")) << sheetXml.toStdString();
    EXPECT_EQ(sheetXml.count("<mergeCell "), 1);
    EXPECT_EQ(sheetXml.count("customWidth=\"1\""), 5) << "every written column is fitted";
    const QString styles = part(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("<fgColor rgb=\"FFFFFF00\"/>")) << "the coloured row";
    EXPECT_TRUE(styles.contains("<fgColor rgb=\"FFC0C0C0\"/>")) << "the heading cells";
    EXPECT_FALSE(styles.contains("<fgColor rgb=\"FFFFFFFF\"/>")) << "the grid's own colour is no fill";
    EXPECT_TRUE(styles.contains("<color rgb=\"FFFF0000\"/>")) << "the red text";
    EXPECT_TRUE(styles.contains("<name val=\"Courier New\"/>"));
    EXPECT_TRUE(styles.contains("<sz val=\"14\"/>"));
    EXPECT_TRUE(styles.contains("<b/>"));
    EXPECT_TRUE(styles.contains("formatCode=\"dd-mm-yyyy\"")) << "dates show as the grid wrote them";
}

// A text as this desktop writes a date (its short form, with a two-digit or
// a four-digit year) is a date cell of the date the desktop means, unless it
// is also a number; the suite
// runs again on desktops of several locales (CMakeLists.txt).
TEST(ExportGrid, DatesAsTheDesktopWritesThemAreDateCellsOfTheDateMeant)
{
    const QLocale desktop = QLocale::system();
    QString twoDigits = desktop.dateFormat(QLocale::ShortFormat), fourDigits = twoDigits;
    twoDigits.replace("yyyy", "yy");
    if (!fourDigits.contains("yyyy"))
        fourDigits.replace("yy", "yyyy");
    const struct {
        QString text;
        QDate date;
    } cells[] = {
        {desktop.toString(QDate(2026, 3, 4), QLocale::ShortFormat), QDate(2026, 3, 4)},
        {desktop.toString(QDate(2026, 12, 31), twoDigits), QDate(2026, 12, 31)},
        {desktop.toString(QDate(2026, 3, 4), fourDigits), QDate(2026, 3, 4)},
        {desktop.toString(QDate(2029, 1, 2), fourDigits), QDate(2029, 1, 2)},
        {"04-03-2026", QDate(2026, 3, 4)},
    };
    Grid g;
    g.setCols(1);
    g.setRows(int(std::size(cells)) + 1);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setTextMatrix(0, 0, "Date");
    for (int r = 0; r < int(std::size(cells)); ++r)
        g.setTextMatrix(r + 1, 0, cells[r].text);
    DesktopOpens opens;
    const QString path = outPath("Dates.xlsx");
    pvtest::dialogs().files.push_back(path);
    pv::exportToExcel(g, "Dates", false, false);
    const Table t = readBack(path, "Dates");
    ASSERT_EQ(t.rows, int(std::size(cells)) + 1);
    // A text that is also a number stays text ("04.03.26" where "." groups digits).
    for (int r = 0; r < int(std::size(cells)); ++r)
        EXPECT_EQ(t.at(r + 1, 0), pv::isNumberText(cells[r].text) ? QVariant(cells[r].text) : QVariant(cells[r].date))
            << desktop.name().toStdString() << " \"" << cells[r].text.toStdString() << "\"";
}

// A values-only export with fitting asked for fits the heading columns only,
// and merges and colours nothing.
TEST(ExportGrid, ValuesOnlyFitsTheHeadingColumns)
{
    RegisterGrid grid;
    grid.g.setFixedCols(2);   // the hidden key column and the date
    DesktopOpens desktop;
    const QString path = outPath("List.xlsx");
    pvtest::dialogs().files.push_back(path);

    pv::exportToExcel(grid.g, "List", false, true);

    const Table t = readBack(path, "List");
    EXPECT_EQ(t.at(0, 4), QVariant("Amount")) << "nothing merged";
    EXPECT_EQ(t.at(2, 0), QVariant(QDate(2024, 2, 1)));
    const QString sheetXml = part(path, "xl/worksheets/sheet1.xml");
    EXPECT_FALSE(sheetXml.contains("<mergeCell"));
    EXPECT_EQ(sheetXml.count("customWidth=\"1\""), 1) << sheetXml.toStdString();
    EXPECT_TRUE(sheetXml.contains("<col min=\"1\" max=\"1\"")) << sheetXml.toStdString();
    EXPECT_FALSE(part(path, "xl/styles.xml").contains("FFFFFF00"));
}

// Cancelling the save dialog, or stopping the export, writes nothing and
// opens nothing.
TEST(ExportGrid, CancelledWritesNothing)
{
    RegisterGrid grid;
    DesktopOpens desktop;
    pvtest::dialogs().files.push_back(QString());
    pv::exportToExcel(grid.g, "Cheque List", true, true);
    EXPECT_TRUE(desktop.paths.isEmpty());
    EXPECT_TRUE(QDir(pvtest::tempDir()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    {
        pv::sheet::WorkbookWriter w(outPath("stopped.xlsx"));
        int calls = 0;
        EXPECT_FALSE(pv::Sheet2Excel(w, grid.g, "Cheque List", true, true, [&](int done, int total) {
            ++calls;
            EXPECT_EQ(total, 6);
            EXPECT_EQ(done, 6);
            return false;
        }));
        EXPECT_EQ(calls, 1);
    }
    EXPECT_TRUE(QDir(pvtest::tempDir()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A file that cannot be written is reported and opens nothing; a desktop
// that cannot open the file written does not make it a failure.
TEST(ExportGrid, FailuresAreReported)
{
    RegisterGrid grid;
    DesktopOpens desktop;
    pvtest::dialogs().files.push_back(outPath("missing/Cheque List.xlsx"));
    pv::exportToExcel(grid.g, "Cheque List", true, true);
    ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
    const auto& written = pvtest::dialogs().messages.front();
    EXPECT_TRUE(QRegularExpression("^Error: \\d+ on line: 0\nDescription: .+\nin procedure Sheet2Excel of Form modFlexExcel$")
                    .match(written.text)
                    .hasMatch())
        << written.text.toStdString();
    EXPECT_EQ(written.icon, pv::dlg::Icon::Critical);
    EXPECT_TRUE(desktop.paths.isEmpty());

    pvtest::dialogs().clear();
    desktop.succeed = false;
    pvtest::dialogs().files.push_back(outPath("Cheque List.xlsx"));
    pv::exportToExcel(grid.g, "Cheque List", true, true);
    EXPECT_EQ(pvtest::dialogs().texts(),
              QStringList({"The list was saved in " + QDir::toNativeSeparators(outPath("Cheque List.xlsx"))}));
    EXPECT_EQ(pvtest::dialogs().messages.front().icon, pv::dlg::Icon::Information);
    EXPECT_TRUE(QFileInfo::exists(outPath("Cheque List.xlsx"))) << "the workbook is written all the same";
}

// Up to 255 visible columns are written; more are refused before anything is
// asked, with the count in the message. Hidden columns do not count.
TEST(ExportGrid, RefusesMoreThan255VisibleColumns)
{
    struct Case { int cols; int hidden; bool written; };
    const Case cases[] = {{255, 0, true}, {256, 1, true}, {256, 0, false}};
    for (const Case& c : cases) {
        pvtest::dialogs().clear();
        DesktopOpens desktop;
        Grid g;
        g.setRows(2);
        g.setCols(c.cols);
        g.setFixedCols(0);
        for (int k = 0; k < c.cols; ++k)
            g.setTextMatrix(0, k, QString::number(k));
        for (int k = 0; k < c.hidden; ++k)
            g.setColWidth(k, 0);
        const QString path = outPath(QStringLiteral("wide%1-%2.xlsx").arg(c.cols).arg(c.hidden));
        if (c.written)
            pvtest::dialogs().files.push_back(path);
        pv::exportToExcel(g, "Wide", true, true);
        if (c.written) {
            EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"The list was saved in " + QDir::toNativeSeparators(path)})
                << c.cols;
            EXPECT_EQ(readBack(path, "Wide").cols, 255);
        } else {
            EXPECT_EQ(pvtest::dialogs().texts(),
                      QStringList({"Sheet2Excel: 256 columns specified.\r\nThe maximum number of colums Excel can handle is 255"}));
            EXPECT_EQ(pvtest::dialogs().messages.front().icon, pv::dlg::Icon::Exclamation);
            EXPECT_TRUE(pvtest::dialogs().prompts.isEmpty()) << "no save dialog";
            EXPECT_FALSE(QFileInfo::exists(path));
        }
    }
}

TEST(ExportGrid, SheetNamesFromTitles)
{
    const struct { const char* title; const char* name; } cases[] = {
        {"Cheque List", "Cheque List"},
        {"Cheques 01/02: paid", "Cheques 0102 paid"},
        {"  [Review] \"List\"?* ", "Review List"},
        {"A title of forty characters, cut to fit", "A title of forty characters, cu"},
        {"/:?", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pv::sheetName(c.title), c.name) << c.title;

    // A title of removed characters only leaves the sheet its own name.
    Grid g;
    g.setRows(2);
    g.setCols(2);
    g.setTextMatrix(1, 1, "x");
    DesktopOpens desktop;
    pvtest::dialogs().files.push_back(outPath("slashes.xlsx"));
    pv::exportToExcel(g, "/:?", false, false);
    QStringList names;
    readBack(outPath("slashes.xlsx"), "Sheet1", &names);
    EXPECT_EQ(names, QStringList({"Sheet1"}));
    EXPECT_EQ(QFileInfo(pvtest::dialogs().saveStarts.value(0)).fileName(), "Export.xlsx");
}

TEST(ExportGrid, NumberTexts)
{
    for (const char* t : {"000123", "1250.00", "1,250.00", "-3.5", " 42 ", "1e5", ".5"})
        EXPECT_TRUE(pv::isNumberText(t)) << t;
    for (const char* t : {"Cash", "01-02-2024", "=1+2", "", "12a", "1.2.3", "-", ".", "1,,0"})
        EXPECT_FALSE(pv::isNumberText(t)) << t;
}

} // namespace

// Every text a name can hold comes back as it was written: characters XML
// cannot carry, texts that read as the file's own escapes, a NUL inside.
TEST(ExportGrid, EveryTextComesBackAsItWasWritten)
{
    const QString texts[] = {
        QStringLiteral("_x0041_"),
        QStringLiteral("Acme _x005F_ Ltd"),
        QStringLiteral("_x00e9_ and _X0041_ and _x41_ and _x0041"),
        QString::fromUtf16(u"before\0after", 12),
        QString::fromUtf16(u"\u0001\u001f\r\t\n\uFFFE\uFFFF end"),
        QStringLiteral("_\u0001_x0000_"),
        QString::fromUtf16(u"\u0634\u0631\u0643\u0629 \U0001F600"),
        QString(pv::sheet::WorkbookWriter::maxCellChars, QLatin1Char('w')),
    };
    const QString path = outPath("texts.xlsx");
    {
        pv::sheet::WorkbookWriter w(path);
        int row = 0;
        for (const QString& t : texts)
            EXPECT_TRUE(w.writeText(row++, 0, t)) << row;
        ASSERT_TRUE(w.save());
    }
    const Table t = readBack(path, "Sheet1");
    ASSERT_EQ(t.rows, int(std::size(texts)));
    for (int r = 0; r < t.rows; ++r)
        EXPECT_EQ(t.at(r, 0).toString(), texts[r]) << "row " << r;
    // As the format writes them, for every reader of it.
    const QString shared = part(path, "xl/sharedStrings.xml");
    for (const char* written : {"<t>_x005F_x0041_</t>", "before_x0000_after", "_x005F_x005F_ Ltd"})
        EXPECT_TRUE(shared.contains(QLatin1String(written))) << written;
}

// A text a cell cannot hold whole is refused, naming its cell, and nothing
// is written: longer than a cell holds, or longer once the file's escapes
// are written.
TEST(ExportGrid, ATextTooLongForACellIsRefusedByItsCell)
{
    const int most = pv::sheet::WorkbookWriter::maxCellChars;
    struct Case {
        QString text;
        const char* message;
    };
    const Case cases[] = {
        {QString(most + 1, QLatin1Char('x')),
         "The list was not saved: its cell C2 holds a text of 32,768 characters, and a cell of a workbook holds at "
         "most 32,767."},
        {QString(most - 10, QLatin1Char('x')) + QString(10, QChar(u'\u0001')),
         "The list was not saved: its cell C2 holds a text of 32,767 characters that a workbook writes as 32,827, "
         "and a cell of a workbook holds at most 32,767."},
    };
    for (const Case& c : cases) {
        pvtest::dialogs().clear();
        DesktopOpens desktop;
        Grid g;
        g.setRows(3);
        g.setCols(4);
        g.setFixedCols(0);
        g.setTextMatrix(0, 2, "Payee");
        g.setTextMatrix(1, 2, c.text);
        g.setTextMatrix(2, 2, "Cash");
        const QString path = outPath("long.xlsx");
        pvtest::dialogs().files.push_back(path);
        pv::exportToExcel(g, "List", false, false);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(desktop.paths.isEmpty());
        EXPECT_TRUE(QDir(pvtest::tempDir()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}
