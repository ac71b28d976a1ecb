#include "platform/typednumber.h"

#include <QVarLengthArray>

namespace pv {

namespace {

bool isLatinDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits from `from` on, up to the first other character.
qsizetype digitRun(const QString& s, qsizetype from)
{
    qsizetype n = 0;
    while (from + n < s.size() && isLatinDigit(s[from + n]))
        ++n;
    return n;
}

// A thousands separator at `at` of the plain text: a digit before it, then a
// group of three digits that ends the whole part, or of two or three digits
// followed by the next separator.
bool separatesGroups(const QString& s, qsizetype at)
{
    if (at == 0 || !isLatinDigit(s[at - 1]))
        return false;
    const qsizetype n = digitRun(s, at + 1);
    const qsizetype after = at + 1 + n;
    const bool another = after < s.size() && s[after] == u',';
    return n == 3 || (n == 2 && another);
}

} // namespace

std::optional<QString> plainNumber(QStringView typed)
{
    QString out;
    out.reserve(typed.size());
    QVarLengthArray<qsizetype, 8> groupSeparators;
    bool foreignPoint = false;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        char32_t cp = c.unicode();
        qsizetype width = 1;
        if (c.isHighSurrogate() && i + 1 < typed.size() && typed[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, typed[i + 1]);
            width = 2;
        }
        if (cp > 0x7f && QChar::isDigit(cp)) {
            out += QChar(char16_t(u'0' + QChar::digitValue(cp)));
        } else if (cp == 0x066B || cp == 0xFF0E) {
            out += u'.';
            foreignPoint = true;
        } else if (cp == 0x066C || cp == 0x060C || cp == 0xFF0C) {
            groupSeparators.append(out.size());
            out += u',';
        } else if (cp == 0xFF0D || cp == 0x2212) {
            out += u'-';
        } else if (cp == 0xFF0B) {
            out += u'+';
        } else {
            out += typed.mid(i, width);
        }
        i += width - 1;
    }
    if (foreignPoint && out.count(u'.') > 1)
        return std::nullopt;
    const qsizetype point = out.indexOf(u'.');
    for (const qsizetype at : groupSeparators)
        if ((point >= 0 && at > point) || !separatesGroups(out, at))
            return std::nullopt;
    return out;
}

QString unreadableNumberText(const QString& box, const QString& typed)
{
    return QStringLiteral("%1 \"%2\" cannot be read as a number: a separator stands where a number has none.")
        .arg(box, typed);
}

std::optional<Currency> typedAmount(QStringView typed)
{
    const std::optional<QString> plain = plainNumber(typed);
    return plain ? Currency::parse(*plain) : std::nullopt;
}

std::optional<qint64> typedWholeNumber(QStringView typed)
{
    const std::optional<QString> plain = plainNumber(typed);
    if (!plain)
        return std::nullopt;
    const QStringView t = QStringView(*plain).trimmed();
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    qint64 n = 0;
    for (const QChar c : t) {
        if (!isLatinDigit(c))
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

bool typedNumberRefused(QStringView typed)
{
    return !plainNumber(typed);
}

} // namespace pv
