// .ods workbooks: the sheets of content.xml. Numbers are taken from the
// cell's value text (office:value) and kept as a spreadsheet shows them;
// dates arrive as dates, with their time of day. Repeated rows and cells are
// advanced over when empty; a repeated row that holds values is kept once
// with its count (SheetCells::putRun) and counted as the cells it stands
// for, so a file of repeats costs what it holds, not what it covers.
#include "reader/workbook.h"

#include <QXmlStreamReader>

namespace pv::reader {

namespace {

const QString contentPart = QStringLiteral("content.xml");
const QString officeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString tableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString textNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

QStringView office(const QXmlStreamAttributes& a, const char* name) { return a.value(officeNs, QLatin1String(name)); }

// A repeat count; 1 when there is none.
qint64 repeats(const QXmlStreamAttributes& a, const char* name)
{
    const QStringView v = a.value(tableNs, QLatin1String(name));
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok && n > 0 ? n : 1;
}

// The text of a cell's paragraphs: spaces (text:s), tabs and line breaks
// written as elements, spans and links as their text, paragraphs joined by
// line ends; notes are no part of it.
QString cellText(QXmlStreamReader& x, QString* reason)
{
    QString text;
    bool firstParagraph = true;
    int depth = 0;   // inside a paragraph
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = x.name();
            if (depth == 0 && name == u"annotation") {
                x.skipCurrentElement();
            } else if (depth == 0 && name == u"p") {
                if (!firstParagraph)
                    text += QLatin1Char('\n');
                firstParagraph = false;
                ++depth;
            } else if (depth > 0 && name == u"s") {
                const qint64 n = x.attributes().value(textNs, QLatin1String("c")).toLongLong();
                if (n > 10000) {
                    *reason = QStringLiteral("a cell's text repeats a space %1 times").arg(n);
                    return {};
                }
                text += QString(qMax<qint64>(n, 1), QLatin1Char(' '));
            } else if (depth > 0 && name == u"tab") {
                text += QLatin1Char('\t');
            } else if (depth > 0 && name == u"line-break") {
                text += QLatin1Char('\n');
            } else if (depth > 0) {
                ++depth;   // a span or link: its text counts
            } else {
                x.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break;   // the cell's end
            if (x.name() != u"s" && x.name() != u"tab" && x.name() != u"line-break")
                --depth;
        } else if (token == QXmlStreamReader::Characters && depth > 0) {
            text += x.text();
        }
    }
    return text;
}

// A cell's value by its value type; a reason when it cannot be read.
QVariant cellValue(QXmlStreamReader& x, QString* reason)
{
    const QXmlStreamAttributes a = x.attributes();
    const QString type = office(a, "value-type").toString();
    const QString text = cellText(x, reason);
    if (!reason->isEmpty() || type.isEmpty())
        return {};
    if (type == u"float" || type == u"percentage" || type == u"currency") {
        const std::optional<double> n = cellNumber(office(a, "value").toString(), reason);
        return n ? QVariant(*n) : QVariant();
    }
    if (type == u"date") {
        const QString v = office(a, "date-value").toString();
        // A plain date reader takes the date part of a date-time and drops
        // its time: only a value without one is read as a plain date.
        if (!v.contains(QLatin1Char('T')))
            if (const QDate d = QDate::fromString(v, Qt::ISODate); d.isValid())
                return d;
        const QDateTime dt = QDateTime::fromString(v, Qt::ISODateWithMs);
        if (!dt.isValid()) {
            *reason = QStringLiteral("holds \"%1\", which is no date").arg(v.left(40));
            return {};
        }
        return dateValue(dt.date(), dt.time().hour(), dt.time().minute(), dt.time().second() + dt.time().msec() / 1000.0);
    }
    if (type == u"boolean")
        return office(a, "boolean-value") == u"true";
    if (a.hasAttribute(officeNs, QStringLiteral("string-value")))
        return office(a, "string-value").toString();
    return text;   // strings and times as they are shown
}

// One table's rows; a reason when they cannot be read.
QString readTable(QXmlStreamReader& x, SheetCells& sheet)
{
    qint64 row = 0;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::EndElement && x.name() == u"table")
            break;
        if (token != QXmlStreamReader::StartElement || x.name() != u"table-row")
            continue;
        const qint64 rowRepeats = repeats(x.attributes(), "number-rows-repeated");
        std::vector<std::pair<int, QVariant>> cells;   // this row's values by column
        qint64 col = 0;
        while (!x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::EndElement && x.name() == u"table-row")
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (x.name() != u"table-cell" && x.name() != u"covered-table-cell") {
                x.skipCurrentElement();
                continue;
            }
            const qint64 colRepeats = repeats(x.attributes(), "number-columns-repeated");
            QString reason;
            const QVariant v = cellValue(x, &reason);
            if (!reason.isEmpty())
                return QStringLiteral("the cell %1 %2").arg(cellName(int(row), int(col)), reason);
            if (v.isValid()) {
                if (col + colRepeats > sheetCols)
                    return QStringLiteral("a cell lies beyond the last column");
                for (qint64 i = 0; i < colRepeats; ++i)
                    cells.emplace_back(int(col + i), v);
            }
            col = qMin<qint64>(col + colRepeats, sheetCols);
        }
        if (!cells.empty()) {
            if (row + rowRepeats > sheetRows)
                return QStringLiteral("a row lies beyond the last row");
            sheet.putRun(int(row), int(rowRepeats), std::move(cells));
        }
        row = qMin<qint64>(row + rowRepeats, sheetRows);
    }
    return {};
}

} // namespace

void readOds(const QByteArray& data, std::vector<SheetCells>& sheets, qint64& counter)
{
    const Package pkg(data);
    // An OpenDocument package names its kind in its member "mimetype".
    const std::optional<QByteArray> kind = pkg.read(QStringLiteral("mimetype"));
    if (kind && !kind->startsWith("application/vnd.oasis.opendocument.spreadsheet"))
        throw Refused(QStringLiteral("it is not an .xlsx, .ods or .xls workbook"));
    const std::optional<QByteArray> content = pkg.read(contentPart);
    if (!content)
        throw Refused(kind ? QStringLiteral("it is damaged (its part content.xml is missing)")
                           : QStringLiteral("it is not an .xlsx, .ods or .xls workbook"));
    QXmlStreamReader x(*content);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"table")
            continue;
        SheetCells sheet;
        sheet.name = x.attributes().value(tableNs, QLatin1String("name")).toString();
        sheet.counter = &counter;
        sheet.error = readTable(x, sheet);
        refuseIfDamaged(x, contentPart);
        if (!sheet.error.isEmpty()) {
            counter -= sheet.heldCells();
            sheet.cells.clear();
            sheet.runs.clear();
            // The rest of the table is passed over to the next one.
            while (!x.atEnd() && !(x.readNext() == QXmlStreamReader::EndElement && x.name() == u"table")) {
            }
        }
        sheets.push_back(std::move(sheet));
    }
    refuseIfDamaged(x, contentPart);
}

} // namespace pv::reader
