#include <gtest/gtest.h>

#include "platform/currency.h"

using pv::Currency;

TEST(Currency, ParseRoundAndFormat)
{
    struct Case { const char* in; int dec; const char* plain; const char* grouped; };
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
    for (const char* bad : {"", "abc", "1.2.3", "12x", "-", "123456789012345", ",", "-,", ", 5", "5 ,", "1 000"})
        EXPECT_FALSE(Currency::parse(bad)) << bad;
}
