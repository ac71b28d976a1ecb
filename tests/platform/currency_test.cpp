/*
 * Tests pv::Currency, whose units are ten-thousandths (1250.5 becomes 12505000): text is parsed,
 * then formatted plain and with thousands grouping at a chosen number of decimals; raw units are
 * rounded at the int64 ends; and doubles are converted. Each test runs a table of cases and tags
 * every failure with its input.
 */
#include <gtest/gtest.h>
#include <limits>

#include "platform/currency.h"

using pv::Currency;

TEST(Currency, ParseRoundAndFormat)
{
    struct Case { const char* in; int dec; const char* plain; const char* grouped; };
    // Halves round away from zero ("0.005" gives "0.01"), a negative that rounds to zero prints
    // unsigned ("-0.001" gives "0.00"), outer spaces are trimmed, and stray commas are dropped
    // wherever they stand.
    const Case cases[] = {
        {"1234.5", 2, "1234.50", "1,234.50"},
        {"1,234,567.125", 2, "1234567.13", "1,234,567.13"},
        {"0.005", 2, "0.01", "0.01"},
        {"-0.005", 2, "-0.01", "-0.01"},
        {"999.999", 2, "1000.00", "1,000.00"},
        {"12", 3, "12.000", "12.000"},
        {" 7.00041 ", 3, "7.000", "7.000"},
        {".5", 0, "1", "1"},
        {"-0.001", 2, "0.00", "0.00"},
        {"-1234567.25", 1, "-1234567.3", "-1,234,567.3"},
        {"99999999999999.9999", 4, "99999999999999.9999", "99,999,999,999,999.9999"},
        {",-1,2,3.4,5,", 2, "-123.45", "-123.45"},
        {"100", 0, "100", "100"},
    };
    for (const Case& c : cases) {
        auto v = Currency::parse(c.in);
        ASSERT_TRUE(v) << c.in;
        EXPECT_EQ(v->toString(c.dec), c.plain) << c.in;
        EXPECT_EQ(v->toGroupedString(c.dec), c.grouped) << c.in;
    }
    // Spaces inside the text are refused. A 15-digit integer part fails even though 14 digits with
    // four decimals pass.
    for (const char* bad : {"", "abc", "1.2.3", "12x", "-", "123456789012345", ",", "-,", ", 5", "5 ,", "1 000"})
        EXPECT_FALSE(Currency::parse(bad)) << bad;
}

// The extremes of the range round and convert without leaving it: the
// lowest amount has no positive counterpart, and rounding away from zero at
// the ends would pass them.
TEST(Currency, ExtremesRoundWithinTheRange)
{
    struct Case { int64_t units; int dec; int64_t rounded; };
    // -15000 is -1.5, which rounds half away from zero to -2, or -20000 units.
    const Case cases[] = {
        {INT64_MIN, 4, INT64_MIN},
        {INT64_MIN, 2, INT64_MIN + 8},                 // ...5808 -> ...5800, towards zero
        {INT64_MIN, 0, -9223372036854770000},          // away from zero would pass the lowest
        {INT64_MAX, 0, 9223372036854770000},
        {INT64_MAX, 3, 9223372036854775800},
        {-15000, 0, -20000},
        {15000, 0, 20000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Currency::fromUnits(c.units).rounded(c.dec).units(), c.rounded) << c.units << " to " << c.dec;
    EXPECT_EQ(Currency::fromUnits(INT64_MIN).toString(4), "-922337203685477.5808");
}

TEST(Currency, FromDoubleRefusesWhatItCannotHold)
{
    struct Case { double in; std::optional<int64_t> units; };
    // The sum 0.1 + 0.2 is 0.30000000000000004, which still gives 3000 units. 9.3e14 needs 9.3e18
    // units, which is past INT64_MAX (about 9.22e18), so it is refused.
    const Case cases[] = {
        {1250.5, 12505000},
        {-0.00005, -1},                     // half away from zero
        {0.1 + 0.2, 3000},
        {9.2e14, 9200000000000000000},
        {9.3e14, std::nullopt},
        {-9.3e14, std::nullopt},
        {1e300, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Currency> v = Currency::fromDouble(c.in);
        // The presence of a result must match the case, and its units are compared only when both
        // sides have a value.
        EXPECT_EQ(v.has_value(), c.units.has_value()) << c.in;
        if (v && c.units) {
            EXPECT_EQ(v->units(), *c.units) << c.in;
        }
    }
}
