#include "words/numbertext.h"

namespace pv::words::detail {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool NumberText::fractionIsZero() const
{
    for (QChar c : fraction) {
        if (c != QLatin1Char('0'))
            return false;
    }
    return true;
}

uint64_t NumberText::wholeValue() const
{
    uint64_t v = 0;
    for (QChar c : whole)
        v = v * 10 + uint64_t(c.unicode() - '0');
    return v;
}

int NumberText::roundedFraction(int decimals) const
{
    int v = 0;
    for (int i = 0; i < decimals; ++i)
        v = v * 10 + (i < fraction.size() ? fraction[i].unicode() - '0' : 0);
    if (fraction.size() > decimals && fraction[decimals] >= QLatin1Char('5'))
        ++v;
    return v;
}

std::optional<NumberText> readNumberText(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    NumberText t;
    if (i < n && text[i] == QLatin1Char('-')) {
        t.negative = true;
        ++i;
    }
    const qsizetype wholeStart = i;
    while (i < n && isAsciiDigit(text[i]))
        ++i;
    qsizetype significant = wholeStart;
    while (significant < i && text[significant] == QLatin1Char('0'))
        ++significant;
    t.whole = text.sliced(significant, i - significant);
    bool anyDigit = i > wholeStart;
    if (i < n && text[i] == QLatin1Char('.')) {
        const qsizetype fracStart = ++i;
        while (i < n && isAsciiDigit(text[i]))
            ++i;
        t.fraction = text.sliced(fracStart, i - fracStart);
        anyDigit = anyDigit || !t.fraction.isEmpty();
    }
    while (i < n && text[i].isSpace())
        ++i;
    if (i != n || !anyDigit)
        return std::nullopt;
    if (t.whole.isEmpty() && t.fractionIsZero())
        t.negative = false;   // "-0" is zero
    return t;
}

} // namespace pv::words::detail
