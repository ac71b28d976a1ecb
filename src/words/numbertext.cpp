/*
 * Splits a decimal text into its sign, its significant whole digits and their value, and the
 * fraction digits; the fraction is a view into the input, so the input must outlive the result.
 */
#include "words/numbertext.h"

namespace pv::words::detail {

namespace {

bool isDigit(char16_t c)
{
    // Unsigned wrap-around makes characters below '0' huge, so one comparison tests the range.
    return unsigned(c - u'0') <= 9u;
}

bool isBlank(char16_t c)
{
    return c == u' ' || (c < 0x80 ? unsigned(c - u'\t') <= 4u : QChar(c).isSpace());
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

int NumberText::roundedFraction(int decimals) const
{
    int v = 0;
    for (int i = 0; i < decimals; ++i)
        v = v * 10 + (i < fraction.size() ? fraction[i].unicode() - u'0' : 0);
    // Rounds half up on the next digit: "12.345" to two decimals gives 35, and "1.995" gives 100.
    if (fraction.size() > decimals && fraction[decimals] >= QLatin1Char('5'))
        ++v;
    return v;
}

std::optional<NumberText> readNumberText(QStringView text)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end && isBlank(*p))
        ++p;
    NumberText t;
    if (p < end && *p == u'-') {
        t.negative = true;
        ++p;
    }
    const char16_t* const wholeStart = p;
    while (p < end && *p == u'0')
        ++p;
    for (; p < end && isDigit(*p); ++p) {
        // Digits past the nineteenth are counted but not added, so wholeValue cannot overflow
        // while wholeDigits still reports the length.
        if (++t.wholeDigits <= 19)
            t.wholeValue = t.wholeValue * 10 + unsigned(*p - u'0');
    }
    bool anyDigit = p > wholeStart;
    if (p < end && *p == u'.') {
        const char16_t* const fractionStart = ++p;
        while (p < end && isDigit(*p))
            ++p;
        t.fraction = QStringView(fractionStart, p);
        anyDigit = anyDigit || p > fractionStart;
    }
    while (p < end && isBlank(*p))
        ++p;
    if (p != end || !anyDigit)
        return std::nullopt;
    // Only a zero value loses its sign; "-0.5" stays negative.
    if (t.wholeDigits == 0 && t.fractionIsZero())
        t.negative = false;   // "-0" is zero
    return t;
}

} // namespace pv::words::detail
