/*
 * Tests wordsInRupees, which names a Currency in Indian numbering: thousand, lakh and crore, with
 * the crore count itself named the same way once it exceeds 99. A plural amount starts with
 * "Rupees", exactly one whole unit is "One Rupee", and paisas follow "and" when non-zero.
 * tensWords and unitWord name two-digit and one-digit strings for those parts. A negative amount
 * is refused with empty words.
 */
#include <limits>

#include "words/indian.h"
#include "words_testing.h"

using namespace pv::words;
using pv::Currency;
using wordstest::money;
using wordstest::quoted;
using wordstest::shown;

// Paisas are cut, not rounded: "12.567" gives Fifty Six and "1.001" drops its fraction. A zero
// whole part is still written as "Rupees Zero". "And" sits between some groups (105, 15005,
// 105000) but not in 110. 10^14 becomes "One Crore Crore".
TEST(IndianWords, RupeesAndPaisasInIndianNumbering)
{
    struct Case { Currency amount; const char* words; };
    const Case cases[] = {
        {money("0"), "Rupees Zero  Only"},
        {money("0.50"), "Rupees Zero  and Fifty  Paisas Only"},
        {money("0.01"), "Rupees Zero  and One Paisa Only"},
        {money("0.20"), "Rupees Zero  and Twenty  Paisas Only"},
        {money("1"), "One Rupee Only"},
        {money("1.01"), "One Rupee and One Paisa Only"},
        {money("1.001"), "One Rupee Only"},
        {money("2.75"), "Rupees Two  and Seventy Five Paisas Only"},
        {money("11"), "Rupees Eleven  Only"},
        {money("99.99"), "Rupees Ninety Nine  and Ninety Nine Paisas Only"},
        {money("105"), "Rupees One Hundred And Five  Only"},
        {money("110"), "Rupees One Hundred Ten  Only"},
        {money("1005"), "Rupees One Thousand And Five  Only"},
        {money("15005"), "Rupees Fifteen Thousand And Five  Only"},
        {money("100000"), "Rupees One Lakh  Only"},
        {money("105000"), "Rupees One Lakh And Five Thousand  Only"},
        {money("10500000"), "Rupees One Crore And Five Lakh  Only"},
        {money("1000000000"), "Rupees One Hundred Crore  Only"},
        {money("1050000000"), "Rupees One Hundred And Five Crore  Only"},
        // 10^12 and 10^13: ten lakh crore has fourteen digits
        {money("1000000000000"), "Rupees One Lakh Crore  Only"},
        {money("10000000000000"), "Rupees Ten Lakh Crore  Only"},
        {Currency::fromWhole(100'000'000'000'000), "Rupees One Crore Crore  Only"},
        {money("12.567"), "Rupees Twelve  and Fifty Six Paisas Only"},
        {Currency::fromUnits(std::numeric_limits<int64_t>::max()),
         "Rupees Nine Crore Twenty Two Lakh Thirty Three Thousand Seven Hundred Twenty Crore Thirty Six "
         "Lakh Eighty Five Thousand Four Hundred Seventy Seven  and Fifty Eight Paisas Only"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(wordsInRupees(c.amount)), quoted(c.words)) << c.amount.toString(4).toStdString();
}

TEST(IndianWords, NegativeAmountIsRefused)
{
    for (const char* amount : {"-1", "-0.01", "-100000"}) {
        const WordsResult r = wordsInRupees(money(amount));
        EXPECT_EQ(r.refusal(), Refusal::Negative) << amount;
        EXPECT_TRUE(r.words().isEmpty()) << amount;
    }
}

// tensWords needs exactly two digit characters, and a round ten keeps a trailing blank ("Twenty
// "). unitWord needs exactly one non-zero digit. Anything else, including "00" and "0", gives an
// empty text.
TEST(IndianWords, PaisaWordsOfTwoDigitsAndOfOneDigit)
{
    struct Case { const char* in; const char* words; };
    const Case tens[] = {
        {"05", "Five"}, {"10", "Ten"}, {"11", "Eleven"}, {"19", "Nineteen"}, {"20", "Twenty "},
        {"25", "Twenty Five"}, {"90", "Ninety "}, {"99", "Ninety Nine"}, {"00", ""},
        {"5", ""}, {"123", ""}, {"a5", ""},
    };
    for (const Case& c : tens)
        EXPECT_EQ(quoted(tensWords(c.in).toStdString()), quoted(c.words)) << c.in;
    const Case units[] = {
        {"1", "One"}, {"9", "Nine"}, {"0", ""}, {"10", ""}, {"x", ""}, {"", ""},
    };
    for (const Case& c : units)
        EXPECT_EQ(quoted(unitWord(c.in).toStdString()), quoted(c.words)) << c.in;
}
