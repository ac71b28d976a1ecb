// Exports 100,000 register rows of 13 columns (a heading row, coloured
// brought-forward and total rows, some coloured marks) through the grid
// export, and writes the same cells with the same looks straight through
// libxlsxwriter. Each side runs five times, alternating; the best time of
// each is reported with their ratio, both as the processor time the run took
// (steady on a busy machine) and as time on the clock. Both workbooks are read back and must
// hold the same values, or the run fails.
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <xlsxwriter.h>

#include "core/session.h"
#include "platform/grid.h"
#include "platform/readerprocess.h"
#include "platform/spreadsheet.h"
#include "register/exportgrid.h"

namespace {

// The 13 headings of the format string in fill; Direct and the read-back check both rely on this
// count.
constexpr int cols = 13;
// Brought-forward and total rows take this colour; Direct maps it to look 2, whose fill 0xFFE0C0
// has the same red, green and blue.
const QColor bandColour(0xFF, 0xE0, 0xC0);
const QColor markColour(0x80, 0xFF, 0x80);

// Processor time of this thread and time on the clock, in seconds.
struct Times {
    // Starts far above any real run so that the first keepBest replaces both values.
    double cpu = 1e9, wall = 1e9;
};

// Both clocks start when it is constructed; read gives the seconds since then and leaves them
// running. The processor clock counts only the calling thread.
struct Stopwatch {
    timespec cpu0{};
    QElapsedTimer wall;
    Stopwatch()
    {
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
        wall.start();
    }
    Times read() const
    {
        timespec cpu1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
        // The nanosecond difference may be negative; added to the second difference it still gives
        // the right total, e.g. 1.9 s to 2.1 s is 1 + (-0.8) = 0.2 s.
        return {double(cpu1.tv_sec - cpu0.tv_sec) + double(cpu1.tv_nsec - cpu0.tv_nsec) / 1e9, wall.nsecsElapsed() / 1e9};
    }
};

// Each minimum is kept on its own, so the best processor time and the best clock time may come
// from different rounds.
void keepBest(Times& best, const Times& t)
{
    best.cpu = std::min(best.cpu, t.cpu);
    best.wall = std::min(best.wall, t.wall);
}

// Lays out cheques + 3 rows: heading row 0, brought-forward row 1, cheques in rows 2 to cheques +
// 1, total in row cheques + 2; with 100,000 cheques that is 100,003 rows.
void fill(pv::Grid& g, int cheques)
{
    g.setRedraw(false);
    g.setCols(cols);
    g.setRows(cheques + 3);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setBackColor(Qt::white);
    g.setBackColorFixed(QColor(0xC0, 0xC0, 0xC0));
    g.setFormatString("Key|No|Entry Date|Payee|Cheque Date|Account|Cheque No|Received|Issued|Balance|Reference|User|Status");
    const QStringList payees = {"Ahmed Traders", "Blue Sky LLC", "Cash", "Gulf Supplies", "Noor Stationery"};
    const QStringList statuses = {"Printed", "Prepared", "Cleared", "Cancelled"};
    const QDate start(2024, 1, 1);
    double balance = 0;
    for (int k = 1; k <= cheques; ++k) {
        // Cheque k sits one row below its number because row 1 holds the brought-forward line.
        const int r = k + 1;
        const QDate d = start.addDays(k % 700);
        // Gives 100.00 to 1099.99; e.g. k = 3 gives 111 % 100000 / 100 = 1.11, so 101.11.
        const double amount = 100 + (k * 37 % 100000) / 100.0;
        balance -= amount;
        // Both dates are written dd-MM-yyyy, which Direct later parses as dates. Received stays
        // empty and becomes a blank cell. The balance has group separators and three decimals, so
        // it stays text.
        const QString texts[cols] = {QString::number(1000 + k), QString::number(k), d.toString("dd-MM-yyyy"),
                                     payees[k % payees.size()], d.addDays(30).toString("dd-MM-yyyy"),
                                     "National Bank - 0012345", QString("%1").arg(k % 1000000, 6, 10, QChar('0')),
                                     QString(), QString::number(amount, 'f', 2),
                                     QLocale(QLocale::English).toString(balance, 'f', 3), QString("REF%1").arg(k),
                                     "ADMIN", statuses[k % statuses.size()]};
        for (int c = 0; c < cols; ++c)
            g.setTextMatrix(r, c, texts[c]);
        // Every tenth cheque gets the mark colour in its No column only.
        if (k % 10 == 0)
            g.setCellBackColor(r, 1, markColour);
    }
    // These two rows carry text only in column 3, but the loop below colours every column of both.
    g.setTextMatrix(1, 3, "Brought Forward");
    g.setTextMatrix(cheques + 2, 3, "Total");
    for (int c = 0; c < cols; ++c) {
        g.setCellBackColor(1, c, bandColour);
        g.setCellBackColor(cheques + 2, c, bandColour);
    }
}

// The clock covers opening the writer, the export and the save; a failure of either ends the
// process.
Times exportSide(const pv::Grid& g, const QString& path)
{
    const Stopwatch t;
    pv::sheet::WorkbookWriter w(path);
    if (!pv::Sheet2Excel(w, g, "Cheque List", true, true) || !w.save()) {
        std::fprintf(stderr, "export failed\n");
        std::exit(1);
    }
    return t.read();
}

// The same cells, prepared before the clock starts as the library wants them.
struct Direct {
    // look selects the format: 0 plain, 1 heading row or key column, 2 band, 3 mark.
    struct Cell { std::string text; lxw_datetime date{}; bool isDate = false; int look = 0; };
    std::vector<std::vector<Cell>> rows;
    std::vector<double> widths;

    explicit Direct(const pv::Grid& g)
    {
        for (int r = 0; r < g.rows(); ++r) {
            std::vector<Cell> row;
            for (int c = 0; c < cols; ++c) {
                Cell cell;
                const QString t = g.textMatrix(r, c);
                // Any cell whose text parses as dd-MM-yyyy is written as a date; its text is still
                // kept, since the widths use it.
                const QDate d = QDate::fromString(t, "dd-MM-yyyy");
                if (d.isValid()) {
                    cell.isDate = true;
                    cell.date = {d.year(), d.month(), d.day(), 0, 0, 0};
                }
                cell.text = t.toStdString();
                const QColor back = g.cellBackColor(r, c);
                // Heading row and key column win over colour, so the band rows' key cells take
                // look 1, not 2.
                cell.look = (r == 0 || c == 0) ? 1 : back == bandColour ? 2 : back == markColour ? 3 : 0;
                row.push_back(cell);
            }
            rows.push_back(std::move(row));
        }
        // Each column's width is the longest text in bytes over all rows, heading included; run
        // adds 2.
        widths.assign(cols, 0);
        for (const auto& row : rows)
            for (int c = 0; c < cols; ++c)
                widths[size_t(c)] = std::max(widths[size_t(c)], double(row[size_t(c)].text.size()));
    }

    // The eight formats (four looks, plain or date) are made inside the timed part, on each run;
    // the grid's font is used so both workbooks match.
    Times run(const pv::Grid& g, const QString& path) const
    {
        const std::string file = path.toStdString();
        const std::string fontName = g.font().family().toStdString();
        const double size = g.font().pointSizeF();
        const Stopwatch t;
        lxw_workbook* wb = workbook_new(file.c_str());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Cheque List");
        lxw_format* looks[4][2];
        // Indexed by look; entry 0 is never used, as look 0 gets no solid pattern.
        const lxw_color_t fills[4] = {0, 0xC0C0C0, 0xFFE0C0, 0x80FF80};
        for (int l = 0; l < 4; ++l) {
            for (int date = 0; date < 2; ++date) {
                lxw_format* f = workbook_add_format(wb);
                if (l > 0) {
                    format_set_pattern(f, LXW_PATTERN_SOLID);
                    format_set_bg_color(f, fills[l]);
                }
                format_set_font_name(f, fontName.c_str());
                format_set_font_size(f, size);
                if (date)
                    format_set_num_format(f, "dd-mm-yyyy");
                looks[l][date] = f;
            }
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t c = 0; c < rows[r].size(); ++c) {
                const Cell& cell = rows[r][c];
                lxw_format* f = looks[cell.look][cell.isDate ? 1 : 0];
                if (cell.isDate) {
                    // The library's call takes a non-const pointer, and this method is const, so
                    // the date is copied.
                    lxw_datetime when = cell.date;
                    worksheet_write_datetime(ws, lxw_row_t(r), lxw_col_t(c), &when, f);
                } else if (cell.text.empty()) {
                    worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), f);
                } else {
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cell.text.c_str(), f);
                }
            }
        }
        for (int c = 0; c < cols; ++c)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[size_t(c)] + 2, nullptr);
        // Closing writes the file; any error ends the process.
        if (workbook_close(wb) != LXW_NO_ERROR) {
            std::fprintf(stderr, "direct write failed\n");
            std::exit(1);
        }
        return t.read();
    }
};

// Ends the process if the file cannot be opened or has no used range on the sheet "Cheque List".
pv::sheet::Table readSheet(const QString& path)
{
    QString error;
    const auto wb = pv::sheet::Workbook::open(path, &error);
    if (!wb || !wb->usedRange("Cheque List")) {
        std::fprintf(stderr, "cannot read back %s: %s\n", qPrintable(path), qPrintable(error));
        std::exit(1);
    }
    return *wb->usedRange("Cheque List");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pv::reader::setProgram(QStringLiteral(PV_READER_PROGRAM));
    const int cheques = argc > 1 ? std::atoi(argv[1]) : 100000;
    // The session's date format matches the texts fill writes.
    pv::session().stdDateFormat = "dd-MM-yyyy";
    pv::Grid grid;
    fill(grid, cheques);
    // Built before the rounds, so preparing the cells stays out of the timing.
    const Direct direct(grid);
    QTemporaryDir dir;
    const QString viaExport = dir.filePath("export.xlsx"), viaLibrary = dir.filePath("direct.xlsx");

    Times bestExport, bestDirect;
    // The direct write goes first in each round; both files are overwritten each time, so the
    // read-back sees the last round's.
    for (int round = 0; round < 5; ++round) {
        keepBest(bestDirect, direct.run(grid, viaLibrary));
        keepBest(bestExport, exportSide(grid, viaExport));
    }

    const pv::sheet::Table a = readSheet(viaExport), b = readSheet(viaLibrary);
    // The export must have the grid's full shape, and both workbooks the same shape and the same
    // cell values.
    if (a.rows != grid.rows() || a.cols != cols || a.rows != b.rows || a.cols != b.cols || a.cells != b.cells) {
        std::fprintf(stderr, "the two workbooks differ (%dx%d against %dx%d)\n", a.rows, a.cols, b.rows, b.cols);
        return 1;
    }
    std::printf("%d rows x %d columns, best of 5      processor   clock\n", grid.rows(), cols);
    std::printf("grid export:                          %7.3f s %7.3f s\n", bestExport.cpu, bestExport.wall);
    std::printf("libxlsxwriter writing the same cells: %7.3f s %7.3f s\n", bestDirect.cpu, bestDirect.wall);
    // A ratio above 1 means the grid export is slower than the direct write.
    std::printf("ratio:                                %7.2f   %7.2f\n", bestExport.cpu / bestDirect.cpu,
                bestExport.wall / bestDirect.wall);
    return 0;
}
