/*
 * Holds the cells a workbook reader collects and turns them into the reader program's answer.
 * SheetCells keeps single cells in a map by key and repeated rows as RowRuns. It stores numbers as
 * a spreadsheet shows them, with the file's own value beside them when the two differ. Each stored
 * cell adds to a counter shared by all sheets, which gives the whole workbook a single cell limit.
 * workbookAnswer picks the reader from the file's first bytes and checks a zip's declared sizes
 * before anything is inflated; encode then writes each sheet's used range with positions relative
 * to its top left corner.
 */
#include "reader/workbook.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTime>
#include <climits>
#include <cmath>


#include "platform/readerprocess.h"

namespace pv::reader {

void SheetCells::put(int r, int c, QVariant v)
{
    // Negative positions are passed over without a word; a position past the sheet's limits
    // refuses the whole file.
    if (r < 0 || c < 0)
        return;
    if (r >= sheetRows || c >= sheetCols)
        throw Refused(QStringLiteral("it is damaged (a cell of the sheet \"%1\" lies outside any sheet)").arg(name));
    const qint64 k = key(r, c);
    // Any earlier file value of this cell goes first, so an overwrite never keeps a stale one.
    fileNumbers.erase(k);
    // An invalid value or empty text removes the cell and gives its count back; only a new key is
    // counted.
    if (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
        if (cells.erase(k) && counter)
            --*counter;
        return;
    }
    const auto [it, added] = cells.try_emplace(k);
    if (added && counter && ++*counter > maxWorkbookCells)
        throw Refused(QStringLiteral("it holds more cells than can be read (%1)").arg(maxWorkbookCells));
    if (v.typeId() == QMetaType::Double) {
        const double held = v.toDouble();
        // The shown value is stored, and the file's value is kept beside it only when rounding
        // changed it.
        v = shownNumber(held);
        if (v.toDouble() != held)
            fileNumbers[k] = held;
    }
    it->second = std::move(v);
}

void SheetCells::putRun(int row, int count, std::vector<std::pair<int, QVariant>> values)
{
    // A single row goes through put into the cell map; only a real repeat becomes a RowRun.
    if (count == 1) {
        for (auto& [c, v] : values)
            put(row, c, std::move(v));
        return;
    }
    RowRun run{row, count, {}, {}};
    for (auto& [c, v] : values) {
        if (c < 0 || c >= sheetCols || row < 0 || qint64(row) + count > sheetRows)
            throw Refused(QStringLiteral("it is damaged (a cell of the sheet \"%1\" lies outside any sheet)").arg(name));
        if (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            continue;
        if (v.typeId() == QMetaType::Double) {
            const double held = v.toDouble();
            v = shownNumber(held);
            if (v.toDouble() != held)
                run.fileNumbers.emplace_back(c, held);
        }
        run.cells.emplace_back(c, std::move(v));
    }
    if (run.cells.empty())
        return;
    // Counted as the cells the run stands for, before any of them is kept.
    if (counter && (*counter += qint64(count) * qint64(run.cells.size())) > maxWorkbookCells)
        throw Refused(QStringLiteral("it holds more cells than can be read (%1)").arg(maxWorkbookCells));
    // encode takes a run's first and last entries as its leftmost and rightmost columns, so values
    // must arrive in ascending column order.
    runs.push_back(std::move(run));
}

qint64 SheetCells::heldCells() const
{
    // Counts cells the way put and putRun added them to the counter, so a reader can give a failed
    // sheet's share back.
    qint64 n = qint64(cells.size());
    for (const RowRun& run : runs)
        n += qint64(run.count) * qint64(run.cells.size());
    return n;
}

QVariant dateValue(const QDate& d, int h, int m, double s)
{
    // Under half a millisecond past midnight is a plain date, since the milliseconds would round
    // to zero.
    if (h == 0 && m == 0 && s < 0.0005)
        return d;
    return QDateTime(d, QTime(h, m).addMSecs(qRound(s * 1000)));
}

QVariant serialDate(double serial, const QDate& origin)
{
    // Day 2958465 is the last day a workbook shows (31 December 9999).
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return {};
    // For 45000.99999 the fraction is 86399.136 seconds, rounded to 86399, so 23:59:59; for
    // 45000.999999 it rounds to 86400 and gives the next day as a plain date.
    const double days = std::floor(serial);
    const QDate d = origin.addDays(qint64(days));
    const int s = int(std::round((serial - days) * 86400.0));
    if (s >= 86400)
        return d.addDays(1);
    return dateValue(d, s / 3600, (s / 60) % 60, s % 60);
}

bool builtinDateFormat(size_t id)
{
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

bool codeShowsDate(std::string_view code)
{
    // A day, month or year part outside quoted text, escapes and bracketed
    // colours or conditions; the first section decides.
    bool date = false, time = false;
    // "d-mmm" shows a date, "hh:mm" does not because its m follows an h, and "0.00 \"days\"" does
    // not because its d is quoted.
    for (size_t i = 0; i < code.size(); ++i) {
        const char ch = code[i];
        if (ch == '"') {
            i = code.find('"', i + 1);
            if (i == std::string_view::npos)
                break;
        } else if (ch == '\\' || ch == '_' || ch == '*') {
            ++i;
        } else if (ch == '[') {
            i = code.find(']', i + 1);
            if (i == std::string_view::npos)
                break;
        } else if (ch == ';') {
            break;
        } else {
            const char lc = char(std::tolower(static_cast<unsigned char>(ch)));
            if (lc == 'd' || lc == 'y')
                date = true;
            else if (lc == 'h' || lc == 's')
                time = true;
            else if (lc == 'm' && !time)
                date = true;   // months; minutes only follow hours
        }
    }
    return date;
}

namespace {

// Builds the value from the last byte down, so the bytes 34 12 read as 0x1234 on any host; the
// caller keeps at inside the data.
template <class T>
T readLE(const QByteArray& d, qsizetype at)
{
    T v = 0;
    for (qsizetype i = qsizetype(sizeof(T)) - 1; i >= 0; --i)
        v = T((v << 8) | static_cast<unsigned char>(d[at + i]));
    return v;
}

// The zip libraries make room for each member by the size its directory
// declares: a size no deflated member can reach from what it holds, or more
// than a workbook's part needs, is refused before anything is inflated.
void checkDeclaredSizes(const QByteArray& d)
{
    constexpr quint64 largestPart = quint64(256) << 20;
    constexpr quint64 deflateRatio = 1100;   // deflate cannot do better than about 1032 to 1
    // The end-of-central-directory record is searched for from the back. Of its 22 fixed bytes,
    // offset 10 holds the entry count and offset 16 holds the directory's start.
    const qsizetype end = d.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > d.size())
        throw Refused(QStringLiteral("it is damaged (its zip directory is missing)"));
    const quint16 count = readLE<quint16>(d, end + 10);
    qsizetype at = readLE<quint32>(d, end + 16);
    for (quint16 i = 0; i < count; ++i) {
        // Each directory entry has 46 fixed bytes, with the packed size at 20, the unpacked size
        // at 24, and the name, extra and comment lengths at 28, 30 and 32. The next entry follows
        // all three.
        if (at < 0 || at + 46 > d.size() || readLE<quint32>(d, at) != 0x02014b50)
            throw Refused(QStringLiteral("it is damaged (its zip directory is cut short)"));
        const quint64 packed = readLE<quint32>(d, at + 20);
        const quint64 size = readLE<quint32>(d, at + 24);
        const qsizetype nameLength = readLE<quint16>(d, at + 28);
        const QString name = QString::fromUtf8(d.mid(at + 46, nameLength));
        // A part packed into 1000 bytes may declare at most 1,101,100; a part over 256 MiB is
        // refused however it is packed.
        if (size > largestPart || size > (packed + 1) * deflateRatio)
            throw Refused(QStringLiteral("it is damaged (its part %1 declares %2 bytes)").arg(name).arg(size));
        at += 46 + nameLength + readLE<quint16>(d, at + 30) + readLE<quint16>(d, at + 32);
    }
}


// The used range of each sheet, its cells relative to it; a range larger
// than the caller takes is the sheet's error.
QByteArray encode(const std::vector<SheetCells>& sheets)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << quint32(sheets.size());
    for (const SheetCells& s : sheets) {
        // The range starts empty (r1 = -1) and grows over single cells and over each run's rows
        // and outer columns.
        int r0 = INT_MAX, c0 = INT_MAX, r1 = -1, c1 = -1;
        for (const auto& [k, v] : s.cells) {
            r0 = qMin(r0, SheetCells::rowOf(k)); c0 = qMin(c0, SheetCells::colOf(k));
            r1 = qMax(r1, SheetCells::rowOf(k)); c1 = qMax(c1, SheetCells::colOf(k));
        }
        for (const SheetCells::RowRun& run : s.runs) {
            r0 = qMin(r0, run.row);
            r1 = qMax(r1, run.row + run.count - 1);
            c0 = qMin(c0, run.cells.front().first);
            c1 = qMax(c1, run.cells.back().first);
        }
        QString error = s.error;
        if (error.isEmpty() && r1 >= 0 && qint64(r1 - r0 + 1) * qint64(c1 - c0 + 1) > maxRangeCells)
            error = QStringLiteral("its used range %1:%2 is too large to read").arg(cellName(r0, c0), cellName(r1, c1));
        out << s.name << error;
        if (!error.isEmpty() || r1 < 0) {
            // An empty or failed sheet still writes the four range fields and three zero counts,
            // so every sheet keeps the same layout.
            out << qint32(0) << qint32(0) << qint32(0) << qint32(0) << quint32(0) << quint32(0) << quint32(0);
            continue;
        }
        out << qint32(r0) << qint32(c0) << qint32(r1 - r0 + 1) << qint32(c1 - c0 + 1) << quint32(s.cells.size());
        for (const auto& [k, v] : s.cells) {
            out << qint32(SheetCells::rowOf(k) - r0) << qint32(SheetCells::colOf(k) - c0);
            writeValue(out, v);
        }
        out << quint32(s.fileNumbers.size());
        for (const auto& [k, d] : s.fileNumbers)
            out << qint32(SheetCells::rowOf(k) - r0) << qint32(SheetCells::colOf(k) - c0) << d;
        out << quint32(s.runs.size());
        for (const SheetCells::RowRun& run : s.runs) {
            out << qint32(run.row - r0) << qint32(run.count) << quint32(run.cells.size());
            for (const auto& [c, v] : run.cells) {
                out << qint32(c - c0);
                writeValue(out, v);
            }
            out << quint32(run.fileNumbers.size());
            for (const auto& [c, d] : run.fileNumbers)
                out << qint32(c - c0) << d;
        }
    }
    return body;
}

} // namespace

QByteArray workbookAnswer(const QString& path, QString* reason)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("it cannot be opened (%1)").arg(f.errorString());
        return {};
    }
    // peek leaves the file position at the start, so readAll below still gets the whole file.
    const QByteArray head = f.peek(8);
    std::vector<SheetCells> sheets;
    qint64 counter = 0;
    try {
        if (head.startsWith("PK\x03\x04")) {
            const QByteArray data = f.readAll();
            checkDeclaredSizes(data);
            // A zip naming [Content_Types].xml anywhere in its bytes is taken as .xlsx, any other
            // zip as .ods.
            if (data.contains("[Content_Types].xml"))
                readXlsx(data, sheets, counter);
            else
                readOds(data, sheets, counter);
        } else if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) {
            // A password-protected .xlsx is a compound file too, holding the
            // encrypted package instead of a workbook stream.
            const QByteArray data = f.readAll();
            if (data.contains(QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e", 31)))
                throw Refused(QStringLiteral("it is protected by a password"));
            f.close();
            readXls(path, sheets, counter);
        } else {
            throw Refused(QStringLiteral("it is not an .xlsx, .ods or .xls workbook"));
        }
    } catch (const Refused& r) {
        *reason = r.reason;
        // Only refusals are caught here; a std::bad_alloc goes on to main, which answers that the
        // file is too large.
        return {};
    }
    QByteArray body = encode(sheets);
    // The program takes no more than this of a workbook's answer (the body
    // and eight bytes before it): said here with the reason rather than cut
    // off there.
    if (body.size() + 8 > maxWorkbookAnswerBytes) {
        *reason = QStringLiteral("its cells come to more than %1 MB").arg(maxWorkbookAnswerBytes >> 20);
        return {};
    }
    return body;
}

} // namespace pv::reader
