/*
 * Converts amounts held as whole ten-thousandths between text, doubles and rounded forms. parse
 * walks the text once with one index, dropping commas as it goes, and builds the whole and the
 * fractional units separately. rounded works on the amount's magnitude in unsigned arithmetic.
 * write lays out a rounded amount's digits into a caller's buffer, and toString and
 * toGroupedString wrap that text in a QString.
 */
#include "platform/currency.h"
#include <cmath>
#include <limits>

namespace pv {

std::optional<Currency> Currency::parse(QStringView text)
{
    // Blanks around the number are dropped, and thousands separators
    // wherever they stand.
    const QStringView s = text.trimmed();
    qsizetype i = 0;
    auto skipSeparators = [&] {
        while (i < s.size() && s[i] == QLatin1Char(','))
            ++i;
    };
    skipSeparators();
    if (i == s.size())
        return std::nullopt;
    bool neg = false;
    if (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')) {
        neg = s[i] == QLatin1Char('-');
        ++i;
    }
    int64_t whole = 0;
    int digits = 0;
    // At most 14 whole digits: 99999999999999 times Scale is still far below the int64 limit, so
    // the sum below cannot overflow.
    for (skipSeparators(); i < s.size() && s[i].isDigit(); ++i, skipSeparators()) {
        if (++digits > 14)
            return std::nullopt;
        whole = whole * 10 + s[i].digitValue();
    }
    int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        for (skipSeparators(); i < s.size() && s[i].isDigit(); ++i, skipSeparators()) {
            // Only the fifth decimal decides the rounding and later ones are read but ignored:
            // "0.12345" keeps 1234 and rounds up to 1235 units.
            if (fracDigits < 4) {
                frac = frac * 10 + s[i].digitValue();
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = s[i].digitValue() >= 5;
                ++fracDigits;
            }
        }
    }
    // The whole text must be read, and a sign or "." with no digits is refused.
    if (i != s.size() || (digits == 0 && fracDigits == 0))
        return std::nullopt;
    // Pads the fraction to four places: "3.25" gives 25, then 2500, and 3*10000+2500 = 32500
    // units.
    while (fracDigits < 4) { frac *= 10; ++fracDigits; }
    int64_t v = whole * Scale + frac + (roundUp ? 1 : 0);
    return fromUnits(neg ? -v : v);
}

std::optional<Currency> Currency::fromDouble(double d)
{
    const double units = std::round(d * Scale);
    // 2^63 is exact as a double; every double below it converts.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(units) || units >= limit || units < -limit)
        return std::nullopt;
    return fromUnits(static_cast<int64_t>(units));
}

Currency Currency::rounded(int decimals) const
{
    if (decimals >= 4)
        return *this;
    int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    // In unsigned arithmetic: the lowest amount has no positive counterpart.
    const uint64_t a = v_ < 0 ? uint64_t(0) - uint64_t(v_) : uint64_t(v_);
    const uint64_t largest = v_ < 0 ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    uint64_t r = (a / step) * step;
    // For 1.235 to 2 decimals, step is 100 and a%step is 50, so 12300 becomes 12400. The second
    // test rounds towards zero when adding a step would pass the largest amount.
    if (a % step >= uint64_t(step / 2) && r <= largest - uint64_t(step))
        r += uint64_t(step);
    return fromUnits(v_ < 0 ? int64_t(uint64_t(0) - r) : int64_t(r));
}

qsizetype Currency::write(char16_t* out, int decimals, bool grouped) const
{
    const Currency r = rounded(decimals);
    const uint64_t a = r.v_ < 0 ? uint64_t(0) - uint64_t(r.v_) : uint64_t(r.v_);
    char16_t whole[24];
    int n = 0;
    // Digits come out lowest first; the n == 0 test writes "0" for an amount below one.
    for (uint64_t w = a / Scale; n == 0 || w > 0; w /= 10)
        whole[n++] = char16_t(u'0' + w % 10);
    qsizetype len = 0;
    if (r.v_ < 0)
        out[len++] = u'-';
    for (int i = n - 1; i >= 0; --i) {
        out[len++] = whole[i];
        // A comma goes wherever a multiple of three digits still follows, so 1234567 gives
        // "1,234,567".
        if (grouped && i > 0 && i % 3 == 0)
            out[len++] = u',';
    }
    if (decimals > 0) {
        out[len++] = u'.';
        uint64_t f = a % Scale;
        char16_t frac[4];
        // All four decimals are rebuilt with leading zeros, and the first `decimals` are kept.
        // That is exact because the amount was rounded above.
        for (int i = 3; i >= 0; --i, f /= 10)
            frac[i] = char16_t(u'0' + f % 10);
        for (int i = 0; i < decimals && i < 4; ++i)
            out[len++] = frac[i];
    }
    return len;
}

QString Currency::toString(int decimals) const
{
    char16_t buf[maxText];
    return QString(reinterpret_cast<const QChar*>(buf), write(buf, decimals, false));
}

QString Currency::toGroupedString(int decimals) const
{
    char16_t buf[maxText];
    return QString(reinterpret_cast<const QChar*>(buf), write(buf, decimals, true));
}

} // namespace pv
