/*
 * Tests the Arabic number words: arabicIntegerWords for whole numbers and wordsInArabic for amount
 * strings. wordsInArabic reads the currency symbol and the unit and sub-unit names from the shared
 * session. Each amount test therefore calls accountNames first, because session values stay in
 * place from one test to the next. A refusal comes back as a WordsResult with empty words and a
 * Refusal code.
 */
#include "core/session.h"
#include "words/arabic.h"
#include "words_testing.h"

using namespace pv::words;
using wordstest::quoted;
using wordstest::shown;

namespace {

// Overwrites the three session fields that wordsInArabic reads. Empty names make it fall back to
// its default unit and sub-unit names.
void accountNames(const char* symbol, const char* currency, const char* subUnit)
{
    pv::session().amtSymbol = QString::fromUtf8(symbol);
    pv::session().acctAr1 = QString::fromUtf8(currency);
    pv::session().acctAr2 = QString::fromUtf8(subUnit);
}

} // namespace

// Zero gives an empty text rather than a word. The accepted range ends at 999,999,999,999: -1 is
// refused as Negative and 10^12 as TooLarge.
TEST(ArabicWords, WholeNumbers)
{
    struct Case { int64_t number; const char* words; };
    const Case cases[] = {
        {0, ""},
        {10, "عشرة"},
        {11, "احدى عشر"},
        {12, "اثنى عشر"},
        {19, "تسعة عشر"},
        {21, "واحد وعشرون"},
        {25, "خمسة وعشرون"},
        {101, "مائة وواحد"},
        {110, "مائة وعشرة"},
        {200, "مئتان"},
        {800, "ثمانمائة"},
        {1001, "الف وواحد"},
        {2000, "الفان"},
        {3000, "ثلاثة آلاف"},
        {10000, "عشرة آلاف"},
        {11000, "احدى عشر الف"},
        {100000, "مائة الف"},
        {1003000, "مليون وثلاثة آلاف"},
        {5000000, "خمسة ملايين"},
        {3000000000, "ثلاثة مليار"},
        {999999999999, "تسعمائة وتسعة وتسعون مليار وتسعمائة وتسعة وتسعون مليون وتسعمائة وتسعة وتسعون "
                       "الف وتسعمائة وتسعة وتسعون"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(arabicIntegerWords(c.number)), quoted(c.words)) << c.number;
    EXPECT_EQ(arabicIntegerWords(-1).refusal(), Refusal::Negative);
    EXPECT_EQ(arabicIntegerWords(1'000'000'000'000).refusal(), Refusal::TooLarge);
}

// The "#" symbol and the commas are stripped before parsing. "1000" sub-units means three
// decimals, and anything else means two with rounding, so "#12.345" names 35 sub-units, or 345
// with "1000". Zero gives a short text without the closing phrase. A trailing blank appears only
// when both a whole part and a sub-unit part are present.
TEST(ArabicWords, AmountsWithTheDefaultNames)
{
    accountNames("#", "", "");
    struct Case { const char* amount; const char* subUnits; const char* words; };
    const Case cases[] = {
        {"#0.00", "100", " صفر"},
        {"#0.50", "100", "خمسون فلس فقط لا غير"},
        {"#1.00", "100", "واحد درهم فقط لا غير"},
        {"#1,234.00", "100", "الف ومئتان واربعة وثلاثون درهم فقط لا غير"},
        {"#1,234.50", "100", "الف ومئتان واربعة وثلاثون درهم وخمسون فلس فقط لا غير "},
        {"#1,234.500", "1000", "الف ومئتان واربعة وثلاثون درهم وخمسمائة فلس فقط لا غير "},
        {"#2,000,000.25", "100", "مليونان درهم وخمسة وعشرون فلس فقط لا غير "},
        // anything but "1000" means two decimals; the fraction is rounded to them
        {"#12.345", "", "اثنى عشر درهم وخمسة وثلاثون فلس فقط لا غير "},
        {"#12.345", "1000", "اثنى عشر درهم وثلاثمائة وخمسة واربعون فلس فقط لا غير "},
        {" 7 ", "100", "سبعة درهم فقط لا غير"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(wordsInArabic(c.amount, c.subUnits)), quoted(c.words)) << c.amount;
}

// Session names replace the defaults. With an empty symbol, "#3,000" no longer has its "#" removed
// and so is NotANumber, while "3,000" still loses its comma.
TEST(ArabicWords, AccountNamesAndSymbolFromTheSession)
{
    accountNames("SR", " ريال", " هللة");
    EXPECT_EQ(shown(wordsInArabic("SR1,001.05", "100")), quoted("الف وواحد ريال وخمسة هللة فقط لا غير "));
    EXPECT_EQ(shown(wordsInArabic("SR0.05", "100")), quoted("خمسة هللة فقط لا غير"));

    // Without a symbol nothing is removed but the separators.
    accountNames("", "", "");
    EXPECT_EQ(shown(wordsInArabic("3,000", "100")), quoted("ثلاثة آلاف درهم فقط لا غير"));
    EXPECT_EQ(wordsInArabic("#3,000", "100").refusal(), Refusal::NotANumber);
}

// Rounding can carry into a whole unit. "#1.995" at two decimals becomes 2.00, and "#1.9996" at
// three becomes 2.000, so both are refused.
TEST(ArabicWords, RefusesWhatItCannotName)
{
    accountNames("#", "", "");
    struct Case { const char* amount; const char* subUnits; Refusal why; };
    const Case cases[] = {
        {"", "100", Refusal::NotANumber},
        {"#", "100", Refusal::NotANumber},
        {"#12a", "100", Refusal::NotANumber},
        {"#-5.00", "100", Refusal::Negative},
        {"#1,000,000,000,000.00", "100", Refusal::TooLarge},
        // the fraction would round to a whole unit that the words leave out
        {"#1.995", "100", Refusal::FractionCarries},
        {"#1.9996", "1000", Refusal::FractionCarries},
    };
    for (const Case& c : cases) {
        const WordsResult r = wordsInArabic(c.amount, c.subUnits);
        EXPECT_EQ(r.refusal(), c.why) << c.amount << " gave " << shown(r);
        // Every refusal also leaves the words empty, so no partial text reaches a print.
        EXPECT_TRUE(r.words().isEmpty()) << c.amount;
    }
}
