#include <gtest/gtest.h>

#include "platform/typednumber.h"

// What users of other scripts type into amount and number boxes, read as
// the number it names or refused; never read with a separator dropped.
TEST(TypedNumber, DigitsAndSeparatorsOfEveryScriptReadAsWhatTheyMean)
{
    struct Case { const char* name; const char16_t* typed; const char* amount; };
    const Case cases[] = {
        {"Latin", u"1,234.50", "1234.5000"},
        {"Arabic-Indic digits and decimal separator", u"١٫٥", "1.5000"},
        {"Arabic-Indic thousands separator", u"١٬٠٠٠", "1000.0000"},
        {"Arabic-Indic, both separators", u"١٢٬٣٤٥٫٦٧", "12345.6700"},
        {"Arabic comma between groups", u"١،٠٠٠،٠٠٠", "1000000.0000"},
        {"extended Arabic-Indic (Persian)", u"۱۲۳٫۴۵", "123.4500"},
        {"Indian grouping with Arabic separators", u"١٬٢٣٬٤٥٦٫٧٥", "123456.7500"},
        {"full-width digits and stop", u"１２３．４５", "123.4500"},
        {"full-width comma between groups", u"１，２３４．５", "1234.5000"},
        {"full-width minus", u"－１．５", "-1.5000"},
        {"Devanagari", u"१२३.४५", "123.4500"},
        {"Bengali", u"১২৩", "123.0000"},
        {"Thai", u"๑๒.๕", "12.5000"},
        {"mathematical double-struck digits (beyond the first plane)", u"𝟙𝟚", "12.0000"},
        {"mathematical bold digits with the Arabic decimal separator", u"𝟏𝟐٫𝟓", "12.5000"},
        {"mixed scripts", u"1٬٠٠0.５", "1000.5000"},
        {"blanks around", u"  ١٫٥  ", "1.5000"},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const std::optional<pv::Currency> a = pv::typedAmount(typed);
        ASSERT_TRUE(a) << c.name;
        EXPECT_EQ(a->toString(4), c.amount) << c.name;
        EXPECT_FALSE(pv::typedNumberRefused(typed)) << c.name;
    }
}

TEST(TypedNumber, SeparatorsThatMeanNothingAreRefusedNotDropped)
{
    struct Case { const char* name; const char16_t* typed; };
    const Case cases[] = {
        {"thousands separator before two digits", u"١٬٥"},
        {"thousands separator before four digits", u"١٬٠٠٠٠"},
        {"Arabic comma as a decimal comma", u"12،5"},
        {"full-width comma as a decimal comma", u"１，５"},
        {"thousands separator after the decimal point", u"1.234٬567"},
        {"thousands separator first", u"٬١٢٣"},
        {"two decimal separators", u"١٫٢٫٣"},
        {"Arabic decimal separator beside a point", u"1.2٫3"},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        EXPECT_FALSE(pv::plainNumber(typed)) << c.name;
        EXPECT_TRUE(pv::typedNumberRefused(typed)) << c.name;
        EXPECT_FALSE(pv::typedAmount(typed)) << c.name;
    }
    EXPECT_EQ(pv::unreadableNumberText("The amount", QString::fromUtf16(u"١٬٥")),
              QString::fromUtf16(u"The amount \"١٬٥\" cannot be read as a number: a separator stands where a number "
                                 u"has none."));
}

TEST(TypedNumber, EverythingElseStaysForEachBoxsOwnRule)
{
    // Letters, Latin separators and signs pass as typed: each box keeps its
    // own rule for them (letters in an amount cell are 0 there, a decimal
    // comma is the box's to refuse).
    struct Case { const char16_t* typed; const char16_t* plain; };
    const Case cases[] = {
        {u"abc", u"abc"},
        {u"12,5", u"12,5"},
        {u"1.2.3", u"1.2.3"},
        {u"١٢abc", u"12abc"},
        {u"Rs ١٫٥", u"Rs 1.5"},
        {u"𝐀", u"𝐀"},   // a letter beyond the first plane stays whole
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pv::plainNumber(QString::fromUtf16(c.typed)), QString::fromUtf16(c.plain));
}

TEST(TypedNumber, WholeNumbersOfEveryScript)
{
    struct Case { const char16_t* typed; std::optional<qint64> n; };
    const Case cases[] = {
        {u"٤٢", 42},
        {u"𝟓𝟎𝟎𝟎𝟎𝟎𝟎𝟎𝟎𝟎", 5'000'000'000},
        {u"９９９９９９９９９９９９９９９９９９", 999'999'999'999'999'999},
        {u"１９９９９９９９９９９９９９９９９９９", std::nullopt},   // a 19th digit
        {u" ٠٠٧ ", 7},
        {u"١٫٥", std::nullopt},
        {u"-٥", std::nullopt},
        {u"١٬٠٠٠", std::nullopt},
        {u"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pv::typedWholeNumber(QString::fromUtf16(c.typed)), c.n) << QString::fromUtf16(c.typed).toStdString();
}
