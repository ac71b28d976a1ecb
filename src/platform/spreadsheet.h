#pragma once
// Workbooks on disk: reading the sheets of an .xlsx, .ods or .xls file, and
// writing a new .xlsx file with values, fonts, fills, merges and column
// widths. The program never drives a spreadsheet program; a written workbook
// is handed to the desktop's handler for .xlsx files (openInDesktop).
#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pv::sheet {

// One sheet's used range: the rectangle from the first to the last cell that
// holds a value. Each value is invalid (an empty cell), a QString, a double,
// a bool, a QDate or a QDateTime (a date with a time of day).
// Only the cells that hold a value are kept: a range is as large as its
// farthest cells, which a small file can set millions of cells apart.
struct Table {
    int firstRow = 0;   // where the range starts on the sheet, from 0
    int firstCol = 0;
    int rows = 0;
    int cols = 0;
    const QVariant& at(int r, int c) const;   // within the range, from 0; invalid for an empty cell
    bool isEmpty() const { return rows == 0 || cols == 0; }
    // Every cell holding a value, the rows of runs counted in full.
    qint64 heldCells() const;

    // The cells holding a value, by their place r * cols + c, in order;
    // shared between copies. Rows that a run covers are not among them.
    QList<std::pair<qint64, QVariant>> cells;

    // A row repeated down the sheet, held once (a column filled to the
    // sheet's end is one such row in an .ods file): its values stand in
    // each of `count` rows from `row`. In order of rows, none overlapping.
    struct RowRun {
        int row = 0;
        int count = 0;
        QList<std::pair<int, QVariant>> cells;      // by column, in order
        QList<std::pair<int, double>> fileNumbers;  // by column, in order
    };
    QList<RowRun> runs;

    // Calls f(r, c, value) for every cell holding a value, in order of
    // place (row by row), the rows of runs one by one.
    template <class F>
    void forEachCell(F&& f) const
    {
        auto single = cells.cbegin();
        const auto singlesBefore = [&](qint64 place) {
            for (; single != cells.cend() && single->first < place; ++single)
                f(int(single->first / cols), int(single->first % cols), single->second);
        };
        for (const RowRun& run : runs) {
            singlesBefore(qint64(run.row) * cols);
            for (int r = run.row; r < run.row + run.count; ++r)
                for (const auto& [c, v] : run.cells)
                    f(r, c, v);
        }
        singlesBefore(qint64(rows) * cols);
    }

    // A number as the file holds it (at keeps it as the sheet shows it, to
    // 15 significant digits); 0 for a cell that holds no number.
    double fileNumber(int r, int c) const;
    // The numbers the sheet shows otherwise than the file holds them, by
    // place, in order.
    QList<std::pair<qint64, double>> fileNumbers;
};

// A cell's name as a person reads it ("C12" for row 11, column 2, from 0).
QString cellName(int row, int col);

// A value as a person reads it: numbers as the shortest decimal that reads
// back as the same double (a workbook's numbers arrive as the spreadsheet
// shows them, to 15 significant digits, so 8.2 reads "8.2"), dates in the
// given format (Qt date format), booleans as TRUE / FALSE.
QString valueText(const QVariant& v, const QString& dateFormat = QStringLiteral("dd-MM-yyyy"));

// Cells copied from a spreadsheet as clipboard text: rows end with CR LF or
// LF (the last one may have no line end), cells are separated by tabs.
QVector<QStringList> pastedRows(const QString& text);

class Workbook {
public:
    // Reads the whole workbook, in the reader program's process (limited in
    // memory and time). Nothing when the file is no workbook of the three
    // kinds, is damaged, protected by a password or too large to read; the
    // reason, naming the file, then goes to *error.
    static std::unique_ptr<Workbook> open(const QString& path, QString* error);

    // In workbook order.
    QStringList sheetNames() const;
    // The used range of the sheet of that name (names compared exactly);
    // nothing when the workbook has no such sheet or the sheet cannot be read
    // (a cell that cannot be read exactly, a damaged part, a range too large
    // to hold); for a sheet that cannot be read the reason, naming the file
    // and the sheet, goes to *error (left as it was for a missing sheet).
    std::optional<Table> usedRange(const QString& sheetName, QString* error = nullptr) const;

    struct Sheet {
        QString name;
        Table table;
        QString error;
    };

private:
    std::vector<Sheet> sheets_;
    friend struct WorkbookReader;
};

// A new .xlsx workbook with one sheet, to be written to path. Cells go into
// a file beside it; save() puts that file in place of path only when the
// whole workbook was written, and a writer dropped unsaved leaves nothing.
class WorkbookWriter {
public:
    explicit WorkbookWriter(const QString& path);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // A sheet name is refused (false, the sheet keeps "Sheet1") when it is
    // empty, longer than 31 characters or holds one of \ / ? * [ ] :.
    bool setSheetName(const QString& name);

    // How a cell looks; invalid colours and an empty font name leave the
    // spreadsheet's default.
    struct Style {
        QColor fill;
        QColor font;
        bool bold = false;
        QString fontName;
        double fontSize = 0;
        bool vcenter = false;
        QString dateFormat;   // Qt date format for date cells
        bool operator==(const Style&) const = default;
    };
    // A handle for a style, made once per distinct style (0: no style).
    int style(const Style& s);

    // The most characters a cell holds.
    static constexpr int maxCellChars = 32767;

    // Rows and columns from 0. A text is written whole, every character as
    // it is (a NUL, a control character, a text that reads as an escape of
    // the file's own among them), or not at all: false, with why (a phrase
    // after the cell's name) when the cell cannot hold it.
    bool writeText(int row, int col, const QString& text, int style = 0, QString* why = nullptr);
    void writeNumber(int row, int col, double value, int style = 0);
    // A date cell (style should carry a dateFormat, or the default one is used).
    void writeDate(int row, int col, const QDate& date, int style = 0);
    // Merges the block; the first cell keeps its text, the others are
    // emptied. A text the cell cannot hold is refused as writeText refuses it.
    bool merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, int style = 0,
               QString* why = nullptr);
    // Width in characters of the default font.
    void setColumnWidth(int col, double chars);

    // Writes the file. False with the library's error number and its text
    // when it could not be written; path is then left as it was.
    bool save(int* errorNumber = nullptr, QString* description = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// A spreadsheet date format from a Qt date format ("dd-MM-yyyy" -> "dd-mm-yyyy").
QString spreadsheetDateFormat(const QString& qtFormat);

// Opens a file with the desktop's handler for its kind. Tests replace the
// handler; the replacement's answer is the result. Returns the previous one.
using OpenHandler = std::function<bool(const QString& path)>;
OpenHandler setOpenHandler(OpenHandler h);
bool openInDesktop(const QString& path);

} // namespace pv::sheet
