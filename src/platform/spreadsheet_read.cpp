// Reading workbooks: the reader program reads the file in a process of its
// own (platform/readerprocess.h); here its answer becomes the sheets.
#include "platform/spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cmath>

#include "platform/readerprocess.h"

namespace pv::sheet {

namespace {

// The run covering row r; nothing when none does.
const Table::RowRun* runOf(const QList<Table::RowRun>& runs, int r)
{
    auto it = std::upper_bound(runs.cbegin(), runs.cend(), r, [](int row, const Table::RowRun& run) { return row < run.row; });
    if (it == runs.cbegin())
        return nullptr;
    --it;
    return r < it->row + it->count ? &*it : nullptr;
}

// The entry for key in a list of (key, value) in order of keys.
template <class List, class Key>
auto findKey(const List& list, Key key)
{
    const auto it = std::lower_bound(list.cbegin(), list.cend(), key, [](const auto& e, Key k) { return e.first < k; });
    return it != list.cend() && it->first == key ? it : list.cend();
}

} // namespace

const QVariant& Table::at(int r, int c) const
{
    static const QVariant none;
    if (r < 0 || c < 0 || r >= rows || c >= cols)
        return none;
    if (const RowRun* run = runOf(runs, r)) {
        const auto it = findKey(run->cells, c);
        return it != run->cells.cend() ? it->second : none;
    }
    const auto it = findKey(cells, qint64(r) * cols + c);
    return it != cells.cend() ? it->second : none;
}

qint64 Table::heldCells() const
{
    qint64 n = cells.size();
    for (const RowRun& run : runs)
        n += qint64(run.count) * run.cells.size();
    return n;
}

double Table::fileNumber(int r, int c) const
{
    if (const RowRun* run = runOf(runs, r)) {
        if (const auto it = findKey(run->fileNumbers, c); it != run->fileNumbers.cend())
            return it->second;
    } else if (const auto it = findKey(fileNumbers, qint64(r) * cols + c); it != fileNumbers.cend()) {
        return it->second;
    }
    const QVariant& v = at(r, c);
    return v.typeId() == QMetaType::Double ? v.toDouble() : 0;
}

QString cellName(int row, int col)
{
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (c - 1) % 26)));
    return letters + QString::number(row + 1);
}

QString valueText(const QVariant& v, const QString& dateFormat)
{
    switch (v.typeId()) {
    case QMetaType::Double: {
        // The shortest decimal that reads back as the same double: the number
        // as the spreadsheet shows it; plain unless very large or small.
        const double d = v.toDouble();
        const double a = std::fabs(d);
        const bool plain = a == 0 || (a >= 1e-7 && a < 1e21);
        return QString::number(d, plain ? 'f' : 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate: return v.toDate().toString(dateFormat);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.date().toString(dateFormat) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    default: return v.toString();
    }
}

QVector<QStringList> pastedRows(const QString& text)
{
    QStringList pieces = text.split(QLatin1Char('\n'));
    // A block ends with a line end after its last row: no row follows it.
    if (!pieces.isEmpty() && pieces.back().isEmpty())
        pieces.removeLast();
    QVector<QStringList> rows;
    for (QString piece : pieces) {
        if (piece.endsWith(QLatin1Char('\r')))
            piece.chop(1);
        rows.push_back(piece.split(QLatin1Char('\t')));
    }
    return rows;
}

namespace {

QString fileMessage(const QString& path, const QString& reason)
{
    return QStringLiteral("The file \"%1\" cannot be read as a workbook: %2.").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

// Fills a workbook from the reader's answer, checking every count before
// anything is made for it.
struct WorkbookReader {
    // The repeated rows of a sheet: each within the range, in order of rows,
    // none overlapping another or a row of single cells; their cells in
    // order of columns. False for anything else.
    static bool readRuns(QDataStream& in, Table& t, qint64 bodyBytes)
    {
        quint32 count = 0;
        in >> count;
        // Each run is at least its row, count and two counts on the stream.
        if (qint64(count) * 16 > bodyBytes - in.device()->pos())
            return false;
        t.runs.reserve(count);
        int end = 0;   // the first row after the last run
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            Table::RowRun run;
            quint32 cells = 0;
            in >> run.row >> run.count >> cells;
            if (run.row < end || run.count < 1 || run.row >= t.rows || run.count > t.rows - run.row || cells < 1
                || qint64(cells) > t.cols || qint64(cells) * 5 > bodyBytes - in.device()->pos())
                return false;
            const auto single = std::lower_bound(t.cells.cbegin(), t.cells.cend(), qint64(run.row) * t.cols,
                                                 [](const auto& cell, qint64 p) { return cell.first < p; });
            if (single != t.cells.cend() && single->first < qint64(run.row + run.count) * t.cols)
                return false;
            end = run.row + run.count;
            for (quint32 k = 0; k < cells && in.status() == QDataStream::Ok; ++k) {
                qint32 c = 0;
                in >> c;
                QVariant v = reader::readValue(in);
                if (c < 0 || c >= t.cols || !v.isValid() || (!run.cells.isEmpty() && run.cells.back().first >= c))
                    return false;
                run.cells.emplace_back(c, std::move(v));
            }
            quint32 numbers = 0;
            in >> numbers;
            if (numbers > cells)
                return false;
            for (quint32 k = 0; k < numbers && in.status() == QDataStream::Ok; ++k) {
                qint32 c = 0;
                double d = 0;
                in >> c >> d;
                if (c < 0 || c >= t.cols || (!run.fileNumbers.isEmpty() && run.fileNumbers.back().first >= c))
                    return false;
                run.fileNumbers.emplace_back(c, d);
            }
            t.runs.push_back(std::move(run));
        }
        return in.status() == QDataStream::Ok;
    }

    static bool decode(Workbook& wb, const QString& path, const QByteArray& body)
    {
        QDataStream in(body);
        in.setVersion(reader::streamVersion);
        quint32 count = 0;
        in >> count;
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            Workbook::Sheet s;
            QString error;
            qint32 r0 = 0, c0 = 0, rows = 0, cols = 0;
            quint32 cells = 0;
            in >> s.name >> error >> r0 >> c0 >> rows >> cols >> cells;
            if (r0 < 0 || c0 < 0 || rows < 0 || cols < 0 || qint64(rows) * cols > reader::maxRangeCells
                || qint64(cells) > qint64(rows) * cols)
                break;
            if (!error.isEmpty())
                s.error = fileMessage(path, QStringLiteral("the sheet \"%1\" cannot be read: %2").arg(s.name, error));
            s.table.firstRow = r0;
            s.table.firstCol = c0;
            s.table.rows = rows;
            s.table.cols = cols;
            // Each cell is at least its place and a tag on the stream: a
            // count the rest of the answer cannot hold is refused before
            // room is made for it.
            if (qint64(cells) * 9 > qint64(body.size()) - in.device()->pos())
                break;
            auto& held = s.table.cells;
            held.reserve(cells);
            for (quint32 k = 0; k < cells && in.status() == QDataStream::Ok; ++k) {
                qint32 r = 0, c = 0;
                in >> r >> c;
                QVariant v = reader::readValue(in);
                if (r < 0 || c < 0 || r >= rows || c >= cols)
                    in.setStatus(QDataStream::ReadCorruptData);
                else if (v.isValid())
                    held.emplace_back(qint64(r) * cols + c, std::move(v));
            }
            std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            // A place named twice is no answer of the reader.
            if (std::adjacent_find(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.first == b.first; })
                != held.end())
                in.setStatus(QDataStream::ReadCorruptData);
            // The numbers as the file holds them: one for a held cell at most.
            quint32 numbers = 0;
            in >> numbers;
            if (numbers > cells)
                break;
            auto& exact = s.table.fileNumbers;
            exact.reserve(numbers);
            for (quint32 k = 0; k < numbers && in.status() == QDataStream::Ok; ++k) {
                qint32 r = 0, c = 0;
                double d = 0;
                in >> r >> c >> d;
                if (r < 0 || c < 0 || r >= rows || c >= cols)
                    in.setStatus(QDataStream::ReadCorruptData);
                else
                    exact.emplace_back(qint64(r) * cols + c, d);
            }
            std::sort(exact.begin(), exact.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            if (!readRuns(in, s.table, body.size()))
                in.setStatus(QDataStream::ReadCorruptData);
            wb.sheets_.push_back(std::move(s));
        }
        return in.status() == QDataStream::Ok && wb.sheets_.size() == count;
    }
};

std::unique_ptr<Workbook> Workbook::open(const QString& path, QString* error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    if (!QFileInfo(path).isFile()) {
        // As the reader would say, without starting it.
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        *error = fileMessage(path, QStringLiteral("it cannot be opened (%1)").arg(f.errorString()));
        return nullptr;
    }
    const reader::Answer a = reader::run({QStringLiteral("workbook"), path}, reader::maxWorkbookAnswerBytes);
    if (!a.body) {
        *error = fileMessage(path, a.reason);
        return nullptr;
    }
    auto wb = std::unique_ptr<Workbook>(new Workbook);
    if (!WorkbookReader::decode(*wb, path, *a.body)) {
        *error = fileMessage(path, QStringLiteral("the reader's answer is damaged"));
        return nullptr;
    }
    return wb;
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const auto& s : sheets_)
        names << s.name;
    return names;
}

std::optional<Table> Workbook::usedRange(const QString& sheetName, QString* error) const
{
    for (const auto& s : sheets_) {
        if (s.name != sheetName)
            continue;
        if (!s.error.isEmpty()) {
            if (error)
                *error = s.error;
            return std::nullopt;
        }
        return s.table;
    }
    return std::nullopt;
}

} // namespace pv::sheet
