#pragma once
// Reading the digit texts that the converters of whole numbers are given:
// "1234", " 0012 ", "1234." (the whole part cut from "1234.56" by its
// caller), "12.50". Internal to the words library.
#include <QStringView>
#include <cstdint>
#include <optional>

namespace pv::words::detail {

struct NumberText {
    bool negative = false;
    int wholeDigits = 0;       // significant digits: leading zeros not counted, 0 for zero
    uint64_t wholeValue = 0;   // the whole part; meaningful for up to 18 digits
    QStringView fraction;      // the digits after the point as written, possibly empty

    bool fractionIsZero() const;
    // The fraction rounded half away from zero to `decimals` digits, as a
    // number below 10^decimals, or exactly 10^decimals when it carries.
    int roundedFraction(int decimals) const;
};

// Blanks around the number are allowed, a leading '-' marks a negative, and
// at least one digit must stand before or after the point. Anything else
// (letters, separators, a second point) is not a number.
std::optional<NumberText> readNumberText(QStringView text);

} // namespace pv::words::detail
