#include "platform/typednumber.h"

#include <QRegularExpression>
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

// The same, held to groups of three only: one to three digits before the
// first separator, three between two, and three after the last. A grouping
// space is read so, and so is every ',' of a text that has one, so that
// "1 2" or a decimal comma beside such a space ("1 234,56") is refused.
bool separatesGroupsOfThree(const QString& s, qsizetype at)
{
    qsizetype before = 0;
    while (before < at && isLatinDigit(s[at - 1 - before]))
        ++before;
    const bool afterAnother = before < at && s[at - 1 - before] == u',';
    if (before == 0 || before > 3 || (afterAnother && before != 3))
        return false;
    return digitRun(s, at + 1) == 3;
}

// The spaces that separate groups of three digits where a space does: the
// no-break space, the narrow no-break space and the thin space.
bool isGroupingSpace(char32_t cp)
{
    return cp == 0x00A0 || cp == 0x202F || cp == 0x2009;
}

} // namespace

bool isDirectionMark(char32_t cp)
{
    return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E)
        || (cp >= 0x2066 && cp <= 0x2069);
}

std::optional<QString> plainNumber(QStringView typed)
{
    QString out;
    out.reserve(typed.size());
    QVarLengthArray<qsizetype, 8> groupSeparators;
    QVarLengthArray<qsizetype, 8> groupingSpaces;
    bool foreignPoint = false;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        char32_t cp = c.unicode();
        qsizetype width = 1;
        if (c.isHighSurrogate() && i + 1 < typed.size() && typed[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, typed[i + 1]);
            width = 2;
        }
        if (isDirectionMark(cp)) {
            // read as nothing
        } else if (isGroupingSpace(cp)) {
            groupingSpaces.append(out.size());
            out += u' ';
        } else if (cp > 0x7f && QChar::isDigit(cp)) {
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
    // A grouping space before or after the number is a blank around it;
    // one inside it separates groups of three, or means nothing.
    const QStringView trimmed = QStringView(out).trimmed();
    const qsizetype first = trimmed.isEmpty() ? out.size() : trimmed.data() - out.constData();
    const qsizetype last = first + trimmed.size();
    bool spaceGroups = false;
    for (const qsizetype at : groupingSpaces)
        if (at >= first && at < last) {
            out[at] = u',';
            spaceGroups = true;
        }
    const qsizetype point = out.indexOf(u'.');
    for (const qsizetype at : groupSeparators)
        if ((point >= 0 && at > point) || !separatesGroups(out, at))
            return std::nullopt;
    // No keyboard groups digits with a space and a comma both: beside a
    // grouping space a comma would be a decimal comma, which no box reads.
    if (spaceGroups && (!groupSeparators.isEmpty() || typed.contains(u',')))
        return std::nullopt;
    if (spaceGroups)
        for (qsizetype at = 0; at < out.size(); ++at)
            if (out[at] == u',' && ((point >= 0 && at > point) || !separatesGroupsOfThree(out, at)))
                return std::nullopt;
    return out;
}

QString unreadableNumberText(const QString& box, const QString& typed)
{
    return QStringLiteral("%1 \"%2\" cannot be read as a number: a separator stands where a number has none.")
        .arg(box, typed);
}

namespace {

// A plain number: a sign, digits and at most one point, nothing else.
bool looksLikeNumber(const QString& s)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(s).hasMatch();
}

} // namespace

std::optional<QString> plainAmount(QStringView typed)
{
    const std::optional<QString> plainText = plainNumber(typed);
    if (!plainText)
        return std::nullopt;
    static const QRegularExpression form(
        QStringLiteral("^[ \\t]*([+-]?)(\\d{1,3}(?:,\\d{3})+|\\d{1,2}(?:,\\d{2})*,\\d{3}|\\d*) *(?:(\\.) *(\\d*))?[ \\t]*$"));
    const QRegularExpressionMatch m = form.match(*plainText);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(4).isEmpty()))
        return std::nullopt;
    QString plain = m.captured(1) + m.captured(2).remove(u',');
    if (!m.captured(3).isEmpty())
        plain += u'.' + m.captured(4);
    return plain;
}

std::optional<Currency> typedAmount(QStringView typed)
{
    const std::optional<QString> plain = plainAmount(typed);
    return plain ? Currency::parse(*plain) : std::nullopt;
}

bool typedAmountTooLarge(QStringView typed)
{
    const std::optional<QString> plain = plainAmount(typed);
    return plain && !Currency::parse(*plain) && looksLikeNumber(*plain);
}

namespace {

// A decimal digit of any script, those beyond the first plane too.
bool holdsDigit(QStringView typed)
{
    for (qsizetype i = 0; i < typed.size(); ++i) {
        char32_t cp = typed[i].unicode();
        if (typed[i].isHighSurrogate() && i + 1 < typed.size() && typed[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(typed[i], typed[i + 1]);
            ++i;
        }
        if (QChar::isDigit(cp))
            return true;
    }
    return false;
}

// Only the characters a number is written with, and one of them more than a
// blank or a direction mark: a sign or a separator.
bool signsAndSeparatorsOnly(QStringView typed)
{
    if (!numberCharactersOnly(typed))
        return false;
    for (const QChar c : typed)
        if (!c.isSpace() && !isDirectionMark(c.unicode()))
            return true;
    return false;
}

} // namespace

bool typedAmountLetters(QStringView typed)
{
    return !typedAmount(typed) && !holdsDigit(typed) && !signsAndSeparatorsOnly(typed);
}

bool typedAmountUnreadable(QStringView typed)
{
    return !typedAmount(typed) && !typedAmountTooLarge(typed) && !typedAmountLetters(typed);
}

QString unreadableAmountText(const QString& box, const QString& typed)
{
    // A separator where it means nothing: the text is a number once its
    // separators are left out ("12,5", "1.2.3", "1 234.56", a lone "٫").
    const std::optional<QString> plain = plainNumber(typed);
    static const QRegularExpression separator(QStringLiteral("[,.\\s]"));
    static const QRegularExpression signedDigits(QStringLiteral("^[+-]?\\d*$"));
    if (!plain || (plain->trimmed().contains(separator)
                   && signedDigits.match(QString(plain->trimmed()).remove(separator)).hasMatch()))
        return unreadableNumberText(box, typed);
    return QStringLiteral("%1 \"%2\" cannot be read as an amount: only digits, a sign before them, a decimal point "
                          "and thousands separators make one.")
        .arg(box, typed);
}

QString tooLargeAmountText(const QString& box, const QString& typed)
{
    return QStringLiteral("%1 \"%2\" is too large: an amount has at most 14 digits before the decimal point.")
        .arg(box, typed);
}

std::optional<QString> typedAmountRefusal(const QString& box, const QString& typed)
{
    if (typedAmountTooLarge(typed))
        return tooLargeAmountText(box, typed.trimmed());
    if (typedAmountUnreadable(typed))
        return unreadableAmountText(box, typed.trimmed());
    return std::nullopt;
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

bool numberCharactersOnly(QStringView typed)
{
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        char32_t cp = c.unicode();
        if (c.isHighSurrogate() && i + 1 < typed.size() && typed[i + 1].isLowSurrogate())
            cp = QChar::surrogateToUcs4(c, typed[++i]);
        static constexpr QStringView signsAndSeparators = u".,+-\u066B\u066C\u060C\uFF0C\uFF0E\uFF0D\uFF0B\u2212";
        const bool numberPart = QChar::isDigit(cp) || QChar::isSpace(cp) || isDirectionMark(cp)
            || (cp <= 0xFFFF && signsAndSeparators.contains(QChar(char16_t(cp))));
        if (!numberPart)
            return false;
    }
    return true;
}

TypedWhole typedGroupedWholeNumber(QStringView typed)
{
    const std::optional<QString> plain = plainNumber(typed);
    if (!plain)
        return {std::nullopt, WholeNumberFault::Unreadable};
    const QString t = plain->trimmed();
    // A sign, digits with ',' between groups of three (or of two before the
    // last three), and perhaps a point followed by zeros only.
    static const QRegularExpression form(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:,\\d{3})+|\\d{1,2}(?:,\\d{2})*,\\d{3}|\\d+)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch()) {
        // A ',' where it separates no groups is a separator that means
        // nothing, as one of another script is.
        static const QRegularExpression commas(QStringLiteral("^[+-]?[\\d,]*\\d[\\d,]*(\\.\\d*)?$"));
        return {std::nullopt, commas.match(t).hasMatch() ? WholeNumberFault::Unreadable : WholeNumberFault::NoNumber};
    }
    if (m.captured(3).contains(QRegularExpression(QStringLiteral("[1-9]"))))
        return {std::nullopt, WholeNumberFault::NotWhole};
    const QString digits = m.captured(2).remove(u',');
    qsizetype lead = 0;
    while (lead + 1 < digits.size() && digits[lead] == u'0')
        ++lead;
    if (digits.size() - lead > 18)
        return {std::nullopt, WholeNumberFault::TooLong};
    const qint64 n = QStringView(digits).mid(lead).toLongLong();
    return {m.captured(1) == QLatin1String("-") ? -n : n, WholeNumberFault::NoNumber};
}

QString wholeNumberRefusal(const QString& box, const QString& typed, WholeNumberFault fault)
{
    switch (fault) {
    case WholeNumberFault::Unreadable: return unreadableNumberText(box, typed);
    case WholeNumberFault::NotWhole: return QStringLiteral("%1 \"%2\" is not a whole number.").arg(box, typed);
    case WholeNumberFault::TooLong:
        return QStringLiteral("%1 \"%2\" has more digits than a number here holds (18).").arg(box, typed);
    case WholeNumberFault::NoNumber: break;
    }
    return QStringLiteral("%1 \"%2\" is not a number.").arg(box, typed);
}

} // namespace pv
