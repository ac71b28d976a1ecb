#include "platform/currency.h"
#include <cmath>
#include <limits>

namespace pv {

std::optional<Currency> Currency::parse(const QString& text)
{
    QString s = text.trimmed();
    s.remove(QLatin1Char(','));
    if (s.isEmpty())
        return std::nullopt;
    bool neg = false;
    int i = 0;
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) {
        neg = s[0] == QLatin1Char('-');
        ++i;
    }
    int64_t whole = 0;
    int digits = 0;
    for (; i < s.size() && s[i].isDigit(); ++i) {
        if (++digits > 14)
            return std::nullopt;
        whole = whole * 10 + s[i].digitValue();
    }
    int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        for (; i < s.size() && s[i].isDigit(); ++i) {
            if (fracDigits < 4) {
                frac = frac * 10 + s[i].digitValue();
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = s[i].digitValue() >= 5;
                ++fracDigits;
            }
        }
    }
    if (i != s.size() || (digits == 0 && fracDigits == 0))
        return std::nullopt;
    while (fracDigits < 4) { frac *= 10; ++fracDigits; }
    int64_t v = whole * Scale + frac + (roundUp ? 1 : 0);
    return fromUnits(neg ? -v : v);
}

Currency Currency::fromVariantValue(double d)
{
    return fromUnits(static_cast<int64_t>(std::llround(d * Scale)));
}

Currency Currency::rounded(int decimals) const
{
    if (decimals >= 4)
        return *this;
    int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    int64_t a = v_ < 0 ? -v_ : v_;
    int64_t r = (a + step / 2) / step * step;
    return fromUnits(v_ < 0 ? -r : r);
}

QString Currency::toString(int decimals) const
{
    Currency r = rounded(decimals);
    int64_t a = r.v_ < 0 ? -r.v_ : r.v_;
    QString s = QString::number(a / Scale);
    if (decimals > 0) {
        QString f = QString::number(a % Scale).rightJustified(4, QLatin1Char('0')).left(decimals);
        s += QLatin1Char('.') + f;
    }
    return r.v_ < 0 ? QLatin1Char('-') + s : s;
}

QString Currency::toGroupedString(int decimals) const
{
    QString plain = toString(decimals);
    bool neg = plain.startsWith(QLatin1Char('-'));
    if (neg)
        plain.remove(0, 1);
    int point = plain.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? plain : plain.left(point);
    QString rest = point < 0 ? QString() : plain.mid(point);
    QString grouped;
    for (int i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += whole[i];
    }
    return (neg ? QStringLiteral("-") : QString()) + grouped + rest;
}

} // namespace pv
