// .xlsx workbooks: the package's relationships lead to the workbook, its
// sheets, shared strings and styles, whatever their part names (absolute or
// relative to the part naming them). Texts come from shared strings, inline
// strings and the runs of rich text; numbers are taken from the cell's text
// and kept as a spreadsheet shows them (SheetCells::put); numbers whose cell
// format shows a date become dates.
#include "reader/workbook.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <map>
#include <optional>

#include "platform/readerprocess.h"

namespace pv::reader {

namespace {

// The folder of a part name: "xl/worksheets/sheet1.xml" gives "xl/worksheets"; a name with no
// slash gives an empty string, the package root.
QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

// A relationship's target as a part name from the package's root.
QString resolve(const QString& sourcePart, const QString& target)
{
    // Targets are percent-decoded first; one starting with a slash counts from the root, any other
    // from the source part's folder. ".." removes a folder but never climbs above the root and "."
    // is dropped, so from "xl/workbook.xml" the target "../docProps/app.xml" becomes
    // "docProps/app.xml". The result carries no leading slash.
    const QString t = QUrl::fromPercentEncoding(target.toUtf8());
    QStringList parts;
    if (!t.startsWith(QLatin1Char('/')))
        parts = folderOf(sourcePart).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& seg : t.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (seg == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (seg != QLatin1String(".")) {
            parts << seg;
        }
    }
    return parts.join(QLatin1Char('/'));
}

// One relationship: its type as written and its target already resolved to a part name from the
// root.
struct Relationship {
    QString type;
    QString part;
};

// The relationships of a part (of the package itself for an empty name),
// by id.
QHash<QString, Relationship> relationships(const Package& pkg, const QString& part)
{
    // The relationships of a part sit in a _rels folder beside it: "xl/workbook.xml" gives
    // "xl/_rels/workbook.xml.rels", and the empty name gives "_rels/.rels".
    const QString folder = folderOf(part);
    const QString rels = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/")
        + part.mid(folder.isEmpty() ? 0 : folder.size() + 1) + QStringLiteral(".rels");
    QHash<QString, Relationship> out;
    const std::optional<QByteArray> data = pkg.read(rels);
    // A part without a relationships part gives an empty hash, which the callers treat as finding
    // nothing.
    if (!data)
        return out;
    QXmlStreamReader x(*data);
    while (!x.atEnd()) {
        // External targets are left out, as they name no part of the package; a repeated Id
        // replaces the earlier one in the hash.
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship"
            && x.attributes().value(QLatin1String("TargetMode")) != u"External")
            out.insert(x.attributes().value(QLatin1String("Id")).toString(),
                       {x.attributes().value(QLatin1String("Type")).toString(), resolve(part, x.attributes().value(QLatin1String("Target")).toString())});
    }
    refuseIfDamaged(x, rels);
    return out;
}

// Reads the XML through to its end only so that refuseIfDamaged can judge it; nothing is kept.
void wellFormed(const QByteArray& data, const QString& part)
{
    QXmlStreamReader x(data);
    while (!x.atEnd())
        x.readNext();
    refuseIfDamaged(x, part);
}

std::optional<Relationship> firstOfType(const QHash<QString, Relationship>& rels, QStringView type)
{
    // Types are matched by their ending, so the namespace before it does not matter. QHash keeps
    // no fixed order: among several relationships of one type, which one comes back is not
    // determined.
    for (auto it = rels.cbegin(); it != rels.cend(); ++it)
        if (it->type.endsWith(type))
            return *it;
    return std::nullopt;
}

// Characters a file cannot hold as they are are written as _xHHHH_.
QString unescaped(QString s)
{
    // Texts without "_x" go back untouched. Only exactly four hex digits between "_x" and "_"
    // count, each giving one UTF-16 code unit: "a_x000D_b" reads as a, a carriage return, b; text
    // between matches is copied as it is.
    if (!s.contains(QLatin1String("_x")))
        return s;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(s).mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    out += QStringView(s).mid(from);
    return out;
}

// The text of a string item (<si> or <is>): its <t>, or the <t> of each run;
// phonetic runs are guides to reading, not text.
QString itemText(QXmlStreamReader& x)
{
    QString text;
    // Called with the reader on the item's start element; it reads to the end element of the same
    // name, so the caller's loop goes on after the item.
    const QString end = x.name().toString();
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (x.name() == u"rPh")
                x.skipCurrentElement();
            else if (x.name() == u"t")
                text += x.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (token == QXmlStreamReader::EndElement && x.name() == end) {
            break;
        }
    }
    return unescaped(text);
}

std::vector<QString> sharedStrings(const Package& pkg, const QString& part)
{
    std::vector<QString> out;
    const std::optional<QByteArray> data = pkg.read(part);
    // Index i of the list is the i-th si of the part, as "s" cells count them; with no part the
    // list is empty and every shared-string cell gives a reason.
    if (!data)
        return out;
    QXmlStreamReader x(*data);
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si")
            out.push_back(itemText(x));
    refuseIfDamaged(x, part);
    return out;
}

// Only the number formats of the cell formats matter: they tell date cells.
struct Styles {
    std::map<size_t, std::string> codes;   // number format id -> code
    std::vector<size_t> xfFormat;          // cell format -> number format id

    // A cell format index past the list is no date. A number format the file defines by code is
    // judged by that code; an id it does not define is judged as a built-in format.
    bool isDate(size_t xf) const
    {
        if (xf >= xfFormat.size())
            return false;
        const size_t id = xfFormat[xf];
        const auto it = codes.find(id);
        return it != codes.end() ? codeShowsDate(it->second) : builtinDateFormat(id);
    }
};

Styles styles(const Package& pkg, const QString& part)
{
    Styles out;
    const std::optional<QByteArray> data = pkg.read(part);
    if (!data)
        return out;
    QXmlStreamReader x(*data);
    // Tracked because xf elements also appear outside cellXfs; only those inside it are the
    // formats cells name by their s attribute, in this order.
    bool cellXfs = false;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (x.name() == u"numFmt")
                out.codes[x.attributes().value(QLatin1String("numFmtId")).toUInt()] = x.attributes().value(QLatin1String("formatCode")).toString().toStdString();
            else if (x.name() == u"cellXfs")
                cellXfs = true;
            else if (cellXfs && x.name() == u"xf")
                out.xfFormat.push_back(x.attributes().value(QLatin1String("numFmtId")).toUInt());
        } else if (token == QXmlStreamReader::EndElement && x.name() == u"cellXfs") {
            cellXfs = false;
        }
    }
    refuseIfDamaged(x, part);
    return out;
}

// "C12" as row 11, column 2.
bool cellAddress(QStringView a, int* row, int* col)
{
    // At most three ASCII letters and seven ASCII digits are taken, and nothing may follow, which
    // keeps both sums far from overflow: "XFD1048576" gives column 16384 and row 1048576, the last
    // cell, while "$A$1" or "A1:B2" are refused.
    qsizetype i = 0;
    int c = 0, r = 0;
    for (; i < a.size() && i < 3 && a[i].isLetter() && a[i].unicode() < 128; ++i)
        c = c * 26 + (a[i].toUpper().unicode() - 'A' + 1);
    const qsizetype letters = i;
    for (; i < a.size() && i < letters + 7 && a[i].isDigit() && a[i].unicode() < 128; ++i)
        r = r * 10 + (a[i].unicode() - '0');
    if (letters == 0 || i == letters || i != a.size() || c > sheetCols || r < 1 || r > sheetRows)
        return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

// What every cell of the workbook is read against: the shared strings, the styles, and day 0 of
// the date system, which the workbook's date1904 flag moves.
struct Workbook {
    std::vector<QString> strings;
    Styles styles;
    QDate origin{1899, 12, 30};
};

// The cell's value from its type, its <v> or inline string; a reason when
// the cell cannot be read.
QVariant cellValue(const Workbook& wb, QStringView type, const QString& v, const std::optional<QString>& inlineText,
                   size_t xf, QString* reason)
{
    // An inline string is taken before the blank test, since such a cell has no v; any other cell
    // with a blank v is empty whatever its type.
    if (type == u"inlineStr")
        return inlineText.value_or(QString());
    if (v.trimmed().isEmpty())
        return {};   // a cell with a format and no value
    if (type == u"s") {
        bool ok = false;
        const uint i = v.trimmed().toUInt(&ok);
        // A shared-string index that is no number or lies past the list is a reason, and the sheet
        // is not read on.
        if (!ok || i >= wb.strings.size()) {
            *reason = QStringLiteral("names a shared string the file does not hold");
            return {};
        }
        return wb.strings[i];
    }
    if (type == u"str" || type == u"e")
        return unescaped(v);
    if (type == u"b")
        return v.trimmed() == u"1" || v.trimmed() == u"true";
    // A "d" cell holds ISO text: with a time it goes through dateValue, without one it is a plain
    // date; text that is neither gives a reason.
    if (type == u"d") {
        const QDateTime dt = QDateTime::fromString(v.trimmed(), Qt::ISODateWithMs);
        if (dt.isValid())
            return dateValue(dt.date(), dt.time().hour(), dt.time().minute(),
                             dt.time().second() + dt.time().msec() / 1000.0);
        const QDate d = QDate::fromString(v.trimmed(), Qt::ISODate);
        if (!d.isValid())
            *reason = QStringLiteral("holds \"%1\", which is no date").arg(v.left(40));
        return d;
    }
    // Every other type, "n" and none among them, is a number; under a date format it becomes a
    // date, unless serialDate finds it outside the years a workbook shows, when the number stays.
    const std::optional<double> n = cellNumber(v, reason);
    if (!n)
        return {};
    if (wb.styles.isDate(xf))
        if (const QVariant date = serialDate(*n, wb.origin); date.isValid())
            return date;
    return *n;
}

// Reads one sheet's cells; a reason when they cannot be read.
QString readSheet(const Workbook& wb, const QByteArray& data, SheetCells& sheet)
{
    QXmlStreamReader x(data);
    // The place of the last row and cell, zero-based and -1 before the first, so that rows and
    // cells without an r attribute follow the ones before.
    int row = -1, col = -1;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"row") {
            const QStringView r = x.attributes().value(QLatin1String("r"));
            bool ok = true;
            // A row without r is the one after the last: the first such gives -1 + 2 = 1, row 0.
            const int n = r.isEmpty() ? row + 2 : r.toInt(&ok);
            if (!ok || n < 1 || n > sheetRows)
                return QStringLiteral("a row number is out of range");
            row = n - 1;
            col = -1;
        } else if (x.name() == u"c") {
            const QXmlStreamAttributes a = x.attributes();
            const QString ref = a.value(QLatin1String("r")).toString();
            const QString type = a.value(QLatin1String("t")).toString();
            const size_t xf = a.value(QLatin1String("s")).toUInt();
            // A cell without r takes the next column of its row, column 0 after a new row; one
            // before any row lands on row 0. Counting past column 16383 this way is a reason.
            int r = qMax(row, 0), c = col + 1;
            if (!ref.isEmpty() && !cellAddress(ref, &r, &c))
                return QStringLiteral("\"%1\" is no cell address").arg(ref.left(20));
            if (c >= sheetCols)
                return QStringLiteral("a cell lies beyond the last column");
            row = r;
            col = c;
            QString v;
            std::optional<QString> inlineText;
            // Only v and is are taken from the cell's children; a formula and any other child are
            // skipped, so a formula cell gives its stored result.
            while (!x.atEnd()) {
                const auto token = x.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    if (x.name() == u"v")
                        v = x.readElementText(QXmlStreamReader::IncludeChildElements);
                    else if (x.name() == u"is")
                        inlineText = itemText(x);
                    else
                        x.skipCurrentElement();
                } else if (token == QXmlStreamReader::EndElement && x.name() == u"c") {
                    break;
                }
            }
            QString reason;
            const QVariant value = cellValue(wb, type, v, inlineText, xf, &reason);
            // A cell that cannot be read stops the sheet with a reason naming it, by its own r
            // text or by its place when it has none.
            if (!reason.isEmpty())
                return QStringLiteral("the cell %1 %2").arg(ref.isEmpty() ? cellName(r, c) : ref, reason);
            sheet.put(r, c, value);
        }
    }
    // Damaged XML in a sheet becomes that sheet's reason, where damage in the other parts refuses
    // the file.
    if (x.hasError())
        return QStringLiteral("it is damaged (%1)").arg(x.errorString());
    return {};
}

} // namespace

void readXlsx(const QByteArray& data, std::vector<SheetCells>& sheets, qint64& counter)
{
    const Package pkg(data);
    // Every package names the kinds of its parts; one whose list is cut short
    // or missing is damaged, whatever else still reads.
    const std::optional<QByteArray> types = pkg.read(QStringLiteral("[Content_Types].xml"));
    if (!types)
        throw Refused(QStringLiteral("it is damaged (its part [Content_Types].xml is missing)"));
    wellFormed(*types, QStringLiteral("[Content_Types].xml"));
    // The package's own relationships lead to the workbook part, whatever it is called; a package
    // without one is no workbook.
    const std::optional<Relationship> office = firstOfType(relationships(pkg, QString()), u"/officeDocument");
    const QString notWorkbook = QStringLiteral("it is not an .xlsx, .ods or .xls workbook");
    if (!office)
        throw Refused(notWorkbook);
    const std::optional<QByteArray> book = pkg.read(office->part);
    if (!book)
        throw Refused(QStringLiteral("it is damaged (its workbook part %1 is missing)").arg(office->part));
    const QHash<QString, Relationship> rels = relationships(pkg, office->part);

    // Shared strings and styles are read before any sheet, as cellValue draws on both; a workbook
    // without them reads with no strings and no date formats.
    Workbook wb;
    if (const auto s = firstOfType(rels, u"/sharedStrings"))
        wb.strings = sharedStrings(pkg, s->part);
    if (const auto s = firstOfType(rels, u"/styles"))
        wb.styles = styles(pkg, s->part);

    struct Entry { QString name; QString id; };
    std::vector<Entry> entries;
    QXmlStreamReader x(*book);
    bool root = true;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The first element must be workbook, else the part is no workbook whatever its
        // relationship said.
        if (root && x.name() != u"workbook")
            throw Refused(notWorkbook);
        root = false;
        if (x.name() == u"workbookPr") {
            const QStringView d1904 = x.attributes().value(QLatin1String("date1904"));
            if (d1904 == u"1" || d1904 == u"true")
                wb.origin = QDate(1904, 1, 1);
        } else if (x.name() == u"sheet") {
            Entry e{x.attributes().value(QLatin1String("name")).toString(), {}};
            // The relationship id is the one attribute named id in a namespace.
            for (const QXmlStreamAttribute& a : x.attributes())
                if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                    e.id = a.value().toString();
            entries.push_back(std::move(e));
        }
    }
    // Damage is judged after the loop, so a cut-short workbook part refuses the file even when
    // some sheets were already listed.
    refuseIfDamaged(x, office->part);

    for (const Entry& e : entries) {
        SheetCells sheet;
        sheet.name = e.name;
        sheet.counter = &counter;
        // A sheet whose id names no relationship gets a reason; one whose relationship is no
        // worksheet is listed with no cells and no reason.
        const auto rel = rels.constFind(e.id);
        if (rel == rels.cend()) {
            sheet.error = QStringLiteral("the workbook does not say where it is");
        } else if (rel->type.endsWith(u"/worksheet")) {
            const std::optional<QByteArray> part = pkg.read(rel->part);
            if (!part)
                sheet.error = QStringLiteral("its part %1 is missing").arg(rel->part);
            else if (const QString reason = readSheet(wb, *part, sheet); !reason.isEmpty())
                sheet.error = reason;
        }
        // A sheet with a reason keeps none of the cells it put before it, and they are taken back
        // from the workbook's count, as SheetCells asks.
        if (!sheet.error.isEmpty()) {
            counter -= qint64(sheet.cells.size());
            sheet.cells.clear();
        }
        sheets.push_back(std::move(sheet));
    }
}

} // namespace pv::reader
