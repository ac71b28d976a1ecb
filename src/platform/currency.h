#pragma once
// A four-decimal fixed-point amount: money is never carried through binary
// doubles. parse reads the program's own texts of an amount; what a user
// types is read by pv::typedAmount (platform/typednumber.h), since parse
// drops a "," wherever it stands ("12,5" would be 125).
#include <QString>
#include <cstdint>
#include <optional>

namespace pv {

class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromUnits(int64_t tenThousandths) { Currency c; c.v_ = tenThousandths; return c; }
    static constexpr Currency fromWhole(int64_t whole) { return fromUnits(whole * Scale); }
    // Parses "1,234.5", " 12 ", "-3.25". Every "," is dropped;
    // digits beyond the fourth decimal are rounded half away from zero.
    // Returns nothing for text that is not a number or is out of range.
    static std::optional<Currency> parse(const QString& text) { return parse(QStringView(text)); }
    static std::optional<Currency> parse(QStringView text);
    // A double rounded to four decimals half away from zero; nothing for a
    // value that is not finite or lies beyond what a Currency holds.
    static std::optional<Currency> fromDouble(double d);

    constexpr int64_t units() const { return v_; }
    constexpr int64_t wholePart() const { return v_ / Scale; }           // truncated towards zero
    constexpr int64_t fractionUnits() const { return v_ % Scale; }       // same sign as the amount
    constexpr bool isNegative() const { return v_ < 0; }
    constexpr bool isZero() const { return v_ == 0; }
    double toDouble() const { return double(v_) / Scale; }

    // Rounded to `decimals` (0..4) half away from zero; towards zero where
    // away from it lies beyond what a Currency holds.
    Currency rounded(int decimals) const;
    // Plain text with exactly `decimals` decimals, '.' as point, no separators.
    QString toString(int decimals) const;
    // "0,000.00" style: thousands separators and `decimals` decimals.
    QString toGroupedString(int decimals) const;
    // The text of toString (grouped: of toGroupedString) written into `out`,
    // which holds at least maxText characters; answers its length. For lists
    // of many amounts, which need no string of their own per amount.
    static constexpr int maxText = 32;
    qsizetype write(char16_t* out, int decimals, bool grouped) const;

    friend constexpr bool operator==(Currency a, Currency b) { return a.v_ == b.v_; }
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.v_ <=> b.v_; }
    friend constexpr Currency operator+(Currency a, Currency b) { return fromUnits(a.v_ + b.v_); }
    friend constexpr Currency operator-(Currency a, Currency b) { return fromUnits(a.v_ - b.v_); }
    Currency& operator+=(Currency o) { v_ += o.v_; return *this; }

private:
    int64_t v_ = 0;
};

} // namespace pv
