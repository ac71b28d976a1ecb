#pragma once
// The reader program's side of workbooks: each kind of file is read into the
// sparse cells of its sheets, bounded before anything grows with the file.
#include <QDate>
#include <QString>
#include <QVariant>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/spreadsheet.h"

class QXmlStreamReader;

namespace pv::reader {

// A file that cannot be read on: the reason goes to the caller as it stands.
struct Refused : std::exception {
    explicit Refused(QString r) : reason(std::move(r)) {}
    const char* what() const noexcept override { return "refused"; }
    QString reason;
};

// The largest sheet the common writers make.
constexpr int sheetRows = 1048576;
constexpr int sheetCols = 16384;

// The cells of one sheet as they arrive, in any order; numbers are kept as
// shownNumber makes them. Cells outside the
// sheet are refused, and so is a workbook holding more cells than the
// reader takes (counted over all its sheets).
struct SheetCells {
    QString name;
    QString error;   // why this sheet cannot be read; its cells then do not count
    std::unordered_map<qint64, QVariant> cells;
    std::unordered_map<qint64, size_t> numberXf;   // number cells and their cell format
    // Numbers the sheet shows otherwise than the file holds them (taken to
    // 15 digits): the double of the file, for a caller that must know.
    std::unordered_map<qint64, double> fileNumbers;

    static qint64 key(int r, int c) { return (qint64(r) << 20) | qint64(c); }
    static int rowOf(qint64 k) { return int(k >> 20); }
    static int colOf(qint64 k) { return int(k & 0xFFFFF); }
    void put(int r, int c, QVariant v);

    // A row repeated down the sheet (an .ods writes a column filled to its
    // end as one row and a count): kept once, however many rows it covers,
    // and counted as the cells it stands for. Its rows hold no other cell.
    struct RowRun {
        int row = 0;
        int count = 0;
        std::vector<std::pair<int, QVariant>> cells;      // by column, as put keeps them
        std::vector<std::pair<int, double>> fileNumbers;  // as fileNumbers above
    };
    std::vector<RowRun> runs;
    // `cells` are the row's values by column, in order.
    void putRun(int row, int count, std::vector<std::pair<int, QVariant>> cells);
    // Every cell held, runs counted in full.
    qint64 heldCells() const;

    qint64* counter = nullptr;   // cells held across the workbook
};

// The members of a zip archive, found by name without regard to case as
// package part names are; a damaged archive or member is Refused.
class Package {
public:
    explicit Package(const QByteArray& data);
    ~Package();
    // Nothing when the archive has no such member.
    std::optional<QByteArray> read(const QString& part) const;

private:
    struct Zip;
    std::unique_ptr<Zip> d_;
};

// Refuses the file when the part read so far is no well-formed XML.
void refuseIfDamaged(const QXmlStreamReader& x, const QString& part);

// Numbers are kept as a spreadsheet shows and keeps them: to 15
// significant digits. Writers put the double they hold into the file with
// 17 digits (0.07 as 0.07000000000000001, 8.2 as 8.199999999999999), some
// with more; taken to 15 digits these read as the number the user typed.
constexpr int shownDigits = 15;
double shownNumber(double d);

// The number a cell's text holds (SheetCells::put takes it to shownNumber);
// the reason when the text is no number or lies beyond what a double holds.
std::optional<double> cellNumber(const QString& text, QString* reason);

// Fills sheets from the file; throws Refused with the reason. readOds
// takes any zip archive that is no .xlsx and says when it is no .ods either.
void readXlsx(const QByteArray& data, std::vector<SheetCells>& sheets, qint64& counter);
void readOds(const QByteArray& data, std::vector<SheetCells>& sheets, qint64& counter);
void readXls(const QString& path, std::vector<SheetCells>& sheets, qint64& counter);

// Reads a workbook of any of the three kinds and writes the reader's answer.
QByteArray workbookAnswer(const QString& path, QString* reason);

// A cell's name as a person reads it (sheet::cellName).
using sheet::cellName;

// Dates shown by number formats.
bool builtinDateFormat(size_t id);
bool codeShowsDate(std::string_view code);
// A date with a time of day when it has one.
QVariant dateValue(const QDate& d, int h, int m, double s);
// A serial day number of the workbook's date system as a date; invalid when
// it lies outside the years a workbook can show.
QVariant serialDate(double serial, const QDate& origin);

} // namespace pv::reader
