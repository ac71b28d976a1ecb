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

// Text copied from a right-to-left page carries marks of direction around
// and between its digits, and many keyboards and pages group digits with a
// no-break or thin space: the marks are read as nothing, such a space
// between groups of three as a thousands separator, in every script; a
// space anywhere else is refused, never dropped and never read as 0.
TEST(TypedNumber, DirectionMarksAreNothingAndGroupingSpacesSeparateGroupsOfThree)
{
    struct Case { const char* name; const char16_t* typed; const char* amount; };
    const Case read[] = {
        {"right-to-left marks around Arabic-Indic digits", u"\u200F١٢٫٥\u200F", "12.5000"},
        {"Arabic letter mark before the digits", u"\u061C١٢٣", "123.0000"},
        {"left-to-right mark between digits", u"12\u200E34", "1234.0000"},
        {"a mark beside a separator", u"١\u200F٬٢٣٤", "1234.0000"},
        {"an isolate around the number", u"\u2067١٫٥\u2069", "1.5000"},
        {"no-break space between groups", u"1\u00A0234.50", "1234.5000"},
        {"narrow no-break spaces between groups", u"1\u202F234\u202F567", "1234567.0000"},
        {"thin space between Arabic-Indic groups", u"١٢\u2009٣٤٥٫٦", "12345.6000"},
        {"full-width digits grouped by a no-break space", u"１\u00A0２００", "1200.0000"},
        {"a no-break space around the number", u"\u00A0١٢٣\u00A0", "123.0000"},
        {"a grouping space and a mark together", u"1\u200F\u00A0000", "1000.0000"},
        {"minus with a grouping space", u"-1\u00A0000", "-1000.0000"},
    };
    for (const Case& c : read) {
        const QString typed = QString::fromUtf16(c.typed);
        const std::optional<pv::Currency> a = pv::typedAmount(typed);
        ASSERT_TRUE(a) << c.name;
        EXPECT_EQ(a->toString(4), c.amount) << c.name;
    }
    struct Refused { const char* name; const char16_t* typed; };
    const Refused refused[] = {
        {"a grouping space between two digits", u"1\u00A02"},
        {"a grouping space before two digits", u"12\u00A034"},
        {"a grouping space before four digits", u"1\u00A02345"},
        {"four digits before a grouping space", u"1234\u00A0567"},
        {"a grouping space after the decimal point", u"0.123\u2009456"},
        {"a decimal comma beside a grouping space", u"1\u00A0234,56"},
        {"an Arabic comma as a decimal comma beside a grouping space", u"١\u00A0٢٣٤،٥"},
        {"Indian grouping by spaces", u"1\u00A023\u00A0456"},
        {"a grouping space between a word and the number", u"Rs\u00A0100"},
    };
    for (const Refused& c : refused) {
        const QString typed = QString::fromUtf16(c.typed);
        EXPECT_FALSE(pv::plainNumber(typed)) << c.name;
        EXPECT_FALSE(pv::typedAmount(typed)) << c.name;
    }
}

TEST(TypedNumber, GroupedWholeNumbersOfCountAndNumberBoxes)
{
    using F = pv::WholeNumberFault;
    struct Case { const char16_t* typed; std::optional<qint64> n; F fault; };
    const Case cases[] = {
        {u"١٬٢٠٠", 1200, F::NoNumber},
        {u"１，２００", 1200, F::NoNumber},
        {u"1,200", 1200, F::NoNumber},
        {u"١٬٢٣٬٤٥٦", 123456, F::NoNumber},
        {u"\u200F١٢\u200F", 12, F::NoNumber},
        {u"1\u00A0001", 1001, F::NoNumber},
        {u" 12 ", 12, F::NoNumber},
        {u"4.0", 4, F::NoNumber},
        {u"-3", -3, F::NoNumber},
        {u"٩٩٩٩٩٩٩٩٩٩٩٩٩٩٩٩٩٩", 999'999'999'999'999'999, F::NoNumber},
        {u"٢٫٥", std::nullopt, F::NotWhole},
        {u"2.5", std::nullopt, F::NotWhole},
        {u"١٬٠٠", std::nullopt, F::Unreadable},
        {u"1,00", std::nullopt, F::Unreadable},
        {u"1,5", std::nullopt, F::Unreadable},
        {u"1\u00A02", std::nullopt, F::Unreadable},
        {u"1٬٢٠٠٫٥", std::nullopt, F::NotWhole},
        {u"1999999999999999999", std::nullopt, F::TooLong},
        {u"ten", std::nullopt, F::NoNumber},
        {u"12abc", std::nullopt, F::NoNumber},
        {u"", std::nullopt, F::NoNumber},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const pv::TypedWhole w = pv::typedGroupedWholeNumber(typed);
        EXPECT_EQ(w.value, c.n) << typed.toStdString();
        if (!c.n) {
            EXPECT_EQ(int(w.fault), int(c.fault)) << typed.toStdString();
        }
    }
    EXPECT_EQ(pv::wholeNumberRefusal("No. of Chqs", QString::fromUtf16(u"٢٫٥"), F::NotWhole),
              QString::fromUtf16(u"No. of Chqs \"٢٫٥\" is not a whole number."));
}

TEST(TypedNumber, TheKeysOfANumber)
{
    for (const char16_t* typed : {u"", u"1,", u"٢٫", u"-１２", u"\u200F١\u00A0٢٣٤", u"𝟙𝟚.5", u" 1 "})
        EXPECT_TRUE(pv::numberCharactersOnly(QString::fromUtf16(typed))) << QString::fromUtf16(typed).toStdString();
    for (const char16_t* typed : {u"a", u"12a", u"𝐀", u"1e3", u"$5"})
        EXPECT_FALSE(pv::numberCharactersOnly(QString::fromUtf16(typed))) << QString::fromUtf16(typed).toStdString();
}

// Every amount box and cell reads a typed amount one way, the cheque
// window's figures rule: "," only between groups of three (or of two before
// the last three). A decimal comma, and a comma beside a grouping space,
// is refused as unreadable, never read with the comma dropped; letters
// stay no amount for each box's own rule.
TEST(TypedNumber, AnAmountReadsAsTheChequeWindowReadsItsFigures)
{
    struct Case {
        const char* name;
        const char16_t* typed;
        const char* amount;   // nullptr: no amount
        bool unreadable;
    };
    const Case cases[] = {
        {"a decimal comma", u"12,5", nullptr, true},
        {"a comma before four digits", u"1,2345", nullptr, true},
        {"a comma before two digits", u"12,50", nullptr, true},
        {"a point grouping and a decimal comma", u"1.234,56", nullptr, true},
        {"a no-break space grouping and a comma", u"1\u00A0234,567", nullptr, true},
        {"a narrow no-break space grouping and a comma", u"1\u202F234,567", nullptr, true},
        {"an Arabic separator beside a grouping space", u"١\u00A0٢٣٤٬٥٦٧", nullptr, true},
        {"a comma between groups of three", u"1,234.56", "1234.5600", false},
        {"Indian grouping", u"1,23,456.75", "123456.7500", false},
        {"a no-break space between groups", u"1\u00A0234.56", "1234.5600", false},
        {"blanks around the point of right-aligned figures", u"1,234 .      50", "1234.5000", false},
        {"letters", u"ten", nullptr, false},
        {"blanks between digits", u"1 2 3", nullptr, true},
        {"nothing", u"", nullptr, false},
        {"groups of three split by the space bar", u"1 234.56", nullptr, true},
        {"the space bar beside a comma", u"1 234,567", nullptr, true},
        {"a sign after the digits", u"5-", nullptr, true},
        {"brackets", u"(5)", nullptr, true},
        {"two points", u"1.2.3", nullptr, true},
        {"a lone Arabic decimal separator", u"\u066B", nullptr, true},
        {"a lone sign", u"-", nullptr, true},
        {"digits after a word", u"Rs 100", nullptr, true},
        {"Arabic digits after a word", u"ten ١٠", nullptr, true},
        {"a word without digits", u"n/a", nullptr, false},
        {"blanks and direction marks only", u" \u200F ", nullptr, false},
        {"fifteen whole digits", u"123456789012345", nullptr, false},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const std::optional<pv::Currency> a = pv::typedAmount(typed);
        if (c.amount) {
            ASSERT_TRUE(a) << c.name;
            EXPECT_EQ(a->toString(4), c.amount) << c.name;
        } else {
            EXPECT_FALSE(a) << c.name;
        }
        EXPECT_EQ(pv::typedAmountUnreadable(typed), c.unreadable) << c.name;
    }
    EXPECT_TRUE(pv::typedAmountTooLarge(QStringLiteral("123,456,789,012,345")));
    EXPECT_FALSE(pv::typedAmountUnreadable(QStringLiteral("123,456,789,012,345")));
    // Only a text without a digit, and with more than signs and separators,
    // is letters: each box's own rule (0.00) is for such a text alone.
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const bool letters = !c.amount && !c.unreadable && !pv::typedAmountTooLarge(typed);
        EXPECT_EQ(pv::typedAmountLetters(typed), letters) << c.name;
    }
    // A count box refuses a comma beside a grouping space too.
    EXPECT_EQ(int(pv::typedGroupedWholeNumber(QString::fromUtf16(u"1\u00A0234,567")).fault),
              int(pv::WholeNumberFault::Unreadable));
    EXPECT_FALSE(pv::typedGroupedWholeNumber(QString::fromUtf16(u"1\u00A0234,567")).value);
}

// What a box says of a text that is neither an amount nor letters: a
// number with more whole digits than an amount holds is too large, whatever
// its length; a separator where it means nothing is said as such; any other
// mistyped number as what an amount is made of. Letters and amounts are
// not refused here: each box has its own rule for letters.
TEST(TypedNumber, AnAmountThatIsNeitherReadNorLettersIsRefusedSayingWhy)
{
    const QString tooLarge = "\" is too large: an amount has at most 14 digits before the decimal point.";
    const QString separator = "\" cannot be read as a number: a separator stands where a number has none.";
    const QString notAnAmount = "\" cannot be read as an amount: only digits, a sign before them, a decimal point and "
                                "thousands separators make one.";
    const struct {
        const char16_t* typed;
        const QString* why;   // nullptr: not refused
    } cases[] = {
        {u"123456789012345", &tooLarge},
        {u"1234567890123456789012345678901234567890", &tooLarge},
        {u"123,456,789,012,345.5", &tooLarge},
        {u"1 234.56", &separator},
        {u"1 234,567", &separator},
        {u"1.2.3", &separator},
        {u"\u066B", &separator},
        {u"12,5", &separator},
        {u"5-", &notAnAmount},
        {u"(5)", &notAnAmount},
        {u"12abc", &notAnAmount},
        {u"ten", nullptr},
        {u"", nullptr},
        {u"1,234.56", nullptr},
        {u"\u0661\u066C\u0662\u0663\u0664\u066B\u0665", nullptr},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        const std::optional<QString> why = pv::typedAmountRefusal("The amount", " " + typed + " ");
        if (c.why)
            EXPECT_EQ(why.value_or("(none)"), "The amount \"" + typed + *c.why);
        else
            EXPECT_FALSE(why) << why->toStdString();
    }
}
