/*
 * Converts a design between its column values and the ";"-separated line of a .chq file, and
 * appends such lines to a file or reads the last one back. The carried columns come from the
 * schema of tblBankDetails and are cached on the first call. formatLine writes "0;0" followed by
 * one part per column through partText. parseDesign checks the separator count, then converts each
 * part through partValue. Both share wholeRange for whole numbers, and only parsing also enforces
 * the bounds on font sizes and twips.
 */
#include "masterdata/designfile.h"

#include "core/config.h"
#include "data/chequestore.h"
#include "platform/inifile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <charconv>
#include <cmath>
#include <limits>

namespace pv::designfile {

namespace {

using schema::ColumnType;

// The single-byte code page of design files written elsewhere.
const QByteArray codePage = QByteArrayLiteral("windows-1252");

// Asserts that the table has all 42 columns; mid drops the row key and the account, leaving the 40
// columns a file carries.
QVector<schema::Column> carriedColumns()
{
    const schema::Table* t = schema::findTable(QStringLiteral("tblBankDetails"));
    Q_ASSERT(t && t->columns.size() == partCount);
    return t->columns.mid(firstCarried);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A number in the shortest fixed-point text that reads back to the same
// value: plain digits for a whole value, "." before a fraction.
std::optional<QString> numberText(double v)
{
    // NaN and infinity have no text, so the caller reports that the value cannot be written.
    if (!std::isfinite(v))
        return std::nullopt;
    // The test is also true for -0.0; assigning +0.0 makes to_chars write "0".
    if (v == 0.0)
        v = 0.0;   // no "-0"
    // Without a precision, to_chars gives the shortest text that reads back. In fixed notation the
    // largest double takes 309 integer digits, so 400 bytes hold any finite value. For example,
    // 1440.5 gives "1440.5" and 2.0 gives "2".
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc())
        return std::nullopt;
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

const QRegularExpression& wholePattern()
{
    // An optional sign and digits only: no spaces, no point, no exponent.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    return re;
}

// The whole numbers a column holds: the design's starting cheque number
// (cno) any number of the register's range of cheque numbers, every other
// whole-number column (font sizes, flags) a 32-bit one.
struct WholeRange {
    qint64 least;
    qint64 most;
};

WholeRange wholeRange(const schema::Column& c)
{
    // The column name is matched regardless of case; only cno gets the register's range.
    if (c.name.compare(QLatin1String("cno"), Qt::CaseInsensitive) == 0)
        return {0, store::lastChequeNumber};
    return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
}

// A stored whole number as it is: a 64-bit one is never taken through a
// double, which holds only 53 bits of it exactly.
std::optional<qint64> storedWhole(const QVariant& v)
{
    bool ok = false;
    // Integer variants are read directly, with no trip through a double.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qint64 n = v.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    default:
        break;
    }
    // Text made only of digits is parsed as an integer, so "12345678901234567" stays exact. Text
    // beyond 64 bits fails and gives nothing.
    const QString t = v.toString().trimmed();
    if (wholePattern().match(t).hasMatch()) {
        const qint64 n = t.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    // Other text goes through a double: "1e3" gives 1000, while "2.5" gives nothing because it is
    // not whole.
    const double d = v.toDouble(&ok);
    // 2^63 is exact as a double; every whole double below it converts.
    constexpr double limit = 9223372036854775808.0;
    // -2^63 itself fits in qint64, so only values below it are refused; 2^63 and above are
    // refused.
    if (!ok || !std::isfinite(d) || d != std::trunc(d) || d >= limit || d < -limit)
        return std::nullopt;
    return qint64(d);
}

std::optional<QString> partText(const QVariant& v, const schema::Column& c)
{
    // A null or invalid value becomes an empty part, which parseDesign reads back as null.
    if (v.isNull() || !v.isValid())
        return QString();
    switch (c.type) {
    case ColumnType::Text:
        return v.toString();
    case ColumnType::Integer: {
        const std::optional<qint64> n = storedWhole(v);
        const WholeRange range = wholeRange(c);
        // A value outside the column's range gives nothing, and formatLine then reports that it
        // cannot be written.
        if (!n || *n < range.least || *n > range.most)
            return std::nullopt;
        return QString::number(*n);
    }
    case ColumnType::Real: {
        // Written through numberText, so the fraction gets "." whatever the locale.
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return numberText(d);
    }
    default:
        return std::nullopt;
    }
}

const QRegularExpression& numberPattern()
{
    // Accepts "12", "12.", ".5" and "-1.5e3"; refuses "1,5", "inf", "nan" and hex, so from_chars
    // only ever sees plain decimal text.
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return re;
}

std::optional<double> parseNumber(QString t)
{
    // std::from_chars does not accept a leading "+".
    if (t.startsWith(u'+'))
        t.remove(0, 1);
    // The pattern admits only ASCII, so the conversion to Latin-1 loses nothing.
    const QByteArray b = t.toLatin1();
    double d = 0;
    auto r = std::from_chars(b.constData(), b.constData() + b.size(), d);
    // The whole text must be consumed. A value too large for a double, such as "1e400", sets an
    // error code and gives nothing.
    if (r.ec != std::errc() || r.ptr != b.constData() + b.size())
        return std::nullopt;
    return d;
}

// What a design may hold: positions and sizes within a sheet of 22 inches,
// font sizes a printer can draw. Beyond them the cheque window would be
// sized from overflowing numbers.
constexpr double maxTwips = 31680;
// 31680 twips is 22 inches at 1440 twips to the inch.
constexpr int minFontPoints = 1;
constexpr int maxFontPoints = 400;

// An Integer column whose name starts with "font", in any case.
bool isFontSize(const schema::Column& c)
{
    return c.type == ColumnType::Integer && c.name.startsWith(QLatin1String("font"), Qt::CaseInsensitive);
}

// One part converted to its column's type.
std::optional<QVariant> partValue(const QString& raw, const schema::Column& c, QString* error)
{
    // Text parts are kept as they are, spaces included.
    if (c.type == ColumnType::Text)
        return QVariant(raw);
    const QString t = raw.trimmed();
    // A blank part of a number column becomes a null value.
    if (t.isEmpty())
        return QVariant();
    // Builds messages such as cno: "abc" is not a whole number, and yields nothing for the caller
    // to return.
    const auto bad = [&](const QString& why) {
        setError(error, QStringLiteral("%1: \"%2\" %3").arg(c.name, raw, why));
        return std::nullopt;
    };
    if (c.type == ColumnType::Integer) {
        if (!wholePattern().match(t).hasMatch())
            return bad(QStringLiteral("is not a whole number"));
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        const WholeRange range = wholeRange(c);
        if (!ok || n < range.least || n > range.most)
            return bad(QStringLiteral("is out of range (a whole number from %1 to %2)").arg(range.least).arg(range.most));
        // A font size must pass both checks: "0" fits 32 bits but is refused here.
        if (isFontSize(c) && (n < minFontPoints || n > maxFontPoints))
            return bad(QStringLiteral("is out of range (a font size from %1 to %2 points)").arg(minFontPoints).arg(maxFontPoints));
        return QVariant(n);
    }
    if (!numberPattern().match(t).hasMatch())
        return bad(QStringLiteral("is not a number"));
    const auto d = parseNumber(t);
    // "40000" is refused, while "-31680" is accepted.
    if (!d || !std::isfinite(*d) || std::abs(*d) > maxTwips)
        return bad(QStringLiteral("is out of range (positions and sizes from %1 to %2 twips)").arg(-maxTwips).arg(maxTwips));
    return QVariant(*d);
}

} // namespace

const QVector<schema::Column>& columns()
{
    static const QVector<schema::Column> c = carriedColumns();
    return c;
}

std::optional<QString> formatLine(const Values& values, QString* error)
{
    const auto& cols = columns();
    // A design holds exactly 40 values; any other count is refused before anything is written.
    if (values.size() != cols.size()) {
        setError(error, QStringLiteral("a design holds %1 values, not %2").arg(cols.size()).arg(values.size()));
        return std::nullopt;
    }
    // The two leading zeros stand in the place of the row key and the account, which are never
    // carried.
    QString line = QStringLiteral("0;0");
    for (int i = 0; i < cols.size(); ++i) {
        const auto part = partText(values[i], cols[i]);
        if (!part) {
            setError(error, QStringLiteral("%1: \"%2\" cannot be written").arg(cols[i].name, values[i].toString()));
            return std::nullopt;
        }
        line += u';';
        line += *part;
    }
    return line;
}

std::optional<Values> parseDesign(const QString& text, QString* error)
{
    // Exactly 41 separators give 42 parts, so every index from firstCarried + i up to 41 exists
    // after the split.
    const qsizetype separators = text.count(u';');
    if (separators != separatorCount) {
        setError(error, QStringLiteral("the text holds %1 \";\" where a design line holds %2").arg(separators).arg(separatorCount));
        return std::nullopt;
    }
    const QStringList parts = text.split(u';');
    const auto& cols = columns();
    Values values;
    values.reserve(cols.size());
    for (int i = 0; i < cols.size(); ++i) {
        // The first bad part stops the parse, and partValue has already set the reason.
        auto v = partValue(parts[firstCarried + i], cols[i], error);
        if (!v)
            return std::nullopt;
        values << *v;
    }
    return values;
}

namespace {

QByteArray encodeLine(const QString& line)
{
    const QString withEnd = line + QStringLiteral("\r\n");
    // The round trip catches characters the code page cannot hold, which the encoder would
    // otherwise replace. In that case, or when no encoder exists, the whole line goes out as
    // UTF-8.
    QStringEncoder encoder(codePage.constData());
    if (encoder.isValid()) {
        const QByteArray bytes = encoder.encode(withEnd);
        if (QStringDecoder(codePage.constData()).decode(bytes) == withEnd)
            return bytes;
    }
    return withEnd.toUtf8();
}

} // namespace

bool appendLine(const QString& path, const QString& line, QString* error)
{
    QFile f(path);
    // ReadWrite creates a missing file, so the first export starts a new one.
    if (!f.open(QIODevice::ReadWrite)) {
        setError(error, f.errorString());
        return false;
    }
    QByteArray out;
    // Only the last byte is inspected: a "\n" or a "\r" counts as a line already ended.
    if (f.size() > 0) {
        if (!f.seek(f.size() - 1)) {
            setError(error, f.errorString());
            return false;
        }
        const QByteArray last = f.read(1);
        if (last != "\n" && last != "\r")
            out = "\r\n";
    }
    out += encodeLine(line);
    // The read moved the position, so the write seeks back to the end first.
    if (!f.seek(f.size()) || f.write(out) != out.size() || !f.flush()) {
        setError(error, f.errorString());
        return false;
    }
    return true;
}

std::optional<QString> readDesignText(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, f.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    // readAll alone does not report failure; the device's error state does.
    if (f.error() != QFileDevice::NoError) {
        setError(error, f.errorString());
        return std::nullopt;
    }
    // A file without items gives an empty text, which parseDesign refuses because it holds no ";".
    const QStringList items = readItems(ini::decodeText(bytes, codePage));
    return items.isEmpty() ? QString() : items.back();
}

} // namespace pv::designfile
