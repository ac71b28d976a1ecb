#include "masterdata/designfile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <limits>

namespace pv::designfile {

namespace {

QVector<Column> makeColumns()
{
    const Kind S = Kind::Single, W = Kind::Whole, T = Kind::Text;
    return {
        {"chqWidth", S},    {"chqHeight", S},   {"refWidth", S},    {"refHeight", S},    {"refLeft", S},
        {"refTop", S},      {"dateWidth", S},   {"dateHeight", S},  {"dateLeft", S},     {"dateTop", S},
        {"payWidth", S},    {"payHeight", S},   {"payLeft", S},     {"payTop", S},       {"wordsWidth", S},
        {"wordsHeight", S}, {"wordsLeft", S},   {"wordsTop", S},    {"amtWidth", S},     {"amtHeight", S},
        {"amtLeft", S},     {"amtTop", S},      {"picture", T},     {"words2Width", S},  {"words2Height", S},
        {"words2Left", S},  {"words2Top", S},   {"fontDate", W},    {"fontPay", W},      {"fontFigurs", W},
        {"fontAmount", W},  {"fontRef", W},     {"cno", W},         {"apl", S},          {"apt", S},
        {"lgl", S},         {"lgt", S},         {"lgw", S},         {"lgh", S},          {"bname", T},
    };
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A single-precision value in the shortest fixed-point text that reads back
// to the same value: plain digits for a whole value, "." before a fraction.
std::optional<QString> singleText(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX)
        return std::nullopt;
    float f = float(v);
    if (f == 0.0f)
        f = 0.0f;   // no "-0"
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    if (r.ec != std::errc())
        return std::nullopt;
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

std::optional<QString> partText(const QVariant& v, Kind kind)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (kind) {
    case Kind::Text:
        return v.toString();
    case Kind::Whole: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > double(std::numeric_limits<qint32>::max()))
            return std::nullopt;
        return QString::number(qint64(d));
    }
    case Kind::Single: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return singleText(d);
    }
    }
    return std::nullopt;
}

const QRegularExpression& wholePattern()
{
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    return re;
}

const QRegularExpression& numberPattern()
{
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return re;
}

std::optional<double> parseNumber(QString t)
{
    if (t.startsWith(u'+'))
        t.remove(0, 1);
    const QByteArray b = t.toLatin1();
    double d = 0;
    auto r = std::from_chars(b.constData(), b.constData() + b.size(), d);
    if (r.ec != std::errc() || r.ptr != b.constData() + b.size())
        return std::nullopt;
    return d;
}

// One part converted to its column's kind.
std::optional<QVariant> partValue(const QString& raw, const Column& c, QString* error)
{
    if (c.kind == Kind::Text)
        return QVariant(raw);
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return QVariant();
    const auto bad = [&](const QString& why) {
        setError(error, QStringLiteral("%1: \"%2\" %3").arg(c.name, raw, why));
        return std::nullopt;
    };
    if (c.kind == Kind::Whole) {
        if (!wholePattern().match(t).hasMatch())
            return bad(QStringLiteral("is not a whole number"));
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            return bad(QStringLiteral("is out of range"));
        return QVariant(n);
    }
    if (!numberPattern().match(t).hasMatch())
        return bad(QStringLiteral("is not a number"));
    const auto d = parseNumber(t);
    if (!d || !std::isfinite(*d) || std::fabs(*d) > FLT_MAX)
        return bad(QStringLiteral("is out of range"));
    return QVariant(*d);
}

} // namespace

const QVector<Column>& columns()
{
    static const QVector<Column> c = makeColumns();
    return c;
}

std::optional<QString> formatLine(const Values& values, QString* error)
{
    const auto& cols = columns();
    if (values.size() != cols.size()) {
        setError(error, QStringLiteral("a design holds %1 values, not %2").arg(cols.size()).arg(values.size()));
        return std::nullopt;
    }
    QString line = QStringLiteral("0;0");
    for (int i = 0; i < cols.size(); ++i) {
        const auto part = partText(values[i], cols[i].kind);
        if (!part) {
            setError(error, QStringLiteral("%1: \"%2\" cannot be written").arg(cols[i].name, values[i].toString()));
            return std::nullopt;
        }
        line += u';';
        line += *part;
    }
    return line;
}

QString lastItem(const QString& s)
{
    const qsizetype n = s.size();
    qsizetype pos = 0;
    QString item;
    while (pos < n) {
        while (pos < n && (s[pos] == u' ' || s[pos] == u'\t'))
            ++pos;
        item.clear();
        if (pos < n && s[pos] == u'"') {
            const qsizetype close = s.indexOf(u'"', pos + 1);
            const qsizetype end = close < 0 ? n : close;
            item = s.mid(pos + 1, end - pos - 1);
            pos = close < 0 ? n : close + 1;
            // Whatever stands between the closing quote and the delimiter
            // does not belong to the item.
            while (pos < n && s[pos] != u',' && s[pos] != u'\r' && s[pos] != u'\n')
                ++pos;
        } else {
            const qsizetype start = pos;
            while (pos < n && s[pos] != u',' && s[pos] != u'\r' && s[pos] != u'\n')
                ++pos;
            item = s.mid(start, pos - start);
        }
        if (pos < n) {
            if (s[pos] == u'\r' && pos + 1 < n && s[pos + 1] == u'\n')
                ++pos;
            ++pos;
        }
    }
    return item;
}

std::optional<Values> parseDesign(const QString& text, QString* error)
{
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
        auto v = partValue(parts[firstCarried + i], cols[i], error);
        if (!v)
            return std::nullopt;
        values << *v;
    }
    return values;
}

QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(bytes);
    if (!utf8.hasError())
        return s;
    return QString::fromLatin1(bytes);
}

QByteArray encodeLine(const QString& line)
{
    const QString withEnd = line + QStringLiteral("\r\n");
    for (QChar c : withEnd)
        if (c.unicode() > 0xff)
            return withEnd.toUtf8();
    return withEnd.toLatin1();
}

bool appendLine(const QString& path, const QString& line, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) {
        setError(error, f.errorString());
        return false;
    }
    QByteArray out;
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
    if (f.error() != QFileDevice::NoError) {
        setError(error, f.errorString());
        return std::nullopt;
    }
    return lastItem(decode(bytes));
}

} // namespace pv::designfile
