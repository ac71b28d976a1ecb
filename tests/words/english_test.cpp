/*
 * Tests wordsInEnglish, which takes a string of digits and names whole numbers of up to fifteen
 * significant digits. The words use the short scale and have exactly one blank at each end.
 * Surrounding blanks, leading zeros and a trailing point or a zero fraction are accepted. Any
 * other input is a refusal: it tests false, has empty words and a non-empty reason, and makes
 * wordsOr return its fallback.
 */
#include "words/english.h"
#include "words_testing.h"

using namespace pv::words;
using wordstest::quoted;
using wordstest::shown;

// "0000000000000000019" has nineteen characters but names Nineteen, so the limit counts
// significant digits, not the string length. Zero and "000" both give " Zero ".
TEST(EnglishWords, WholeNumbersWithOneBlankAroundTheWords)
{
    struct Case { const char* digits; const char* words; };
    const Case cases[] = {
        {"0", " Zero "},
        {"000", " Zero "},
        {"1", " One "},
        {"5", " Five "},
        {"05", " Five "},
        {"10", " Ten "},
        {"20", " Twenty "},
        {"21", " Twenty One "},
        {"100", " One Hundred "},
        {"105", " One Hundred Five "},
        {"110", " One Hundred Ten "},
        {"1000", " One Thousand "},
        {"1001", " One Thousand One "},
        {"1100", " One Thousand One Hundred "},
        {"100000", " One Hundred Thousand "},
        {"1000000", " One Million "},
        {"1000005", " One Million Five "},
        {"1000000001", " One Billion One "},
        {"123456789012", " One Hundred Twenty Three Billion Four Hundred Fifty Six Million Seven Hundred "
                         "Eighty Nine Thousand Twelve "},
        {"1000000000000", " One Trillion "},
        {"999999999999999", " Nine Hundred Ninety Nine Trillion Nine Hundred Ninety Nine Billion Nine Hundred "
                            "Ninety Nine Million Nine Hundred Ninety Nine Thousand Nine Hundred Ninety Nine "},
        {"1234.", " One Thousand Two Hundred Thirty Four "},
        {"1234.00", " One Thousand Two Hundred Thirty Four "},
        {"  0012 ", " Twelve "},
        {"0000000000000000019", " Nineteen "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(wordsInEnglish(c.digits)), quoted(c.words)) << c.digits;
}

// Commas are not accepted, so "1,234" is NotANumber. A non-zero fraction is NotWhole even without
// a whole part (".05"), while a lone "." is NotANumber.
TEST(EnglishWords, RefusesWhatItCannotName)
{
    struct Case { const char* digits; Refusal why; };
    const Case cases[] = {
        {"", Refusal::NotANumber},
        {"   ", Refusal::NotANumber},
        {"abc", Refusal::NotANumber},
        {"1,234", Refusal::NotANumber},
        {"12x", Refusal::NotANumber},
        {".", Refusal::NotANumber},
        {"-5", Refusal::Negative},
        {"12.5", Refusal::NotWhole},
        {".05", Refusal::NotWhole},
        // sixteen digits: no words would be written at all
        {"1000000000000000", Refusal::TooLarge},
        {"9999999999999999", Refusal::TooLarge},
    };
    for (const Case& c : cases) {
        const WordsResult r = wordsInEnglish(c.digits);
        EXPECT_FALSE(r) << c.digits << " gave " << shown(r);
        EXPECT_EQ(r.refusal(), c.why) << c.digits;
        EXPECT_TRUE(r.words().isEmpty()) << c.digits;
        EXPECT_FALSE(r.reason().isEmpty()) << c.digits;
        // On a refusal, wordsOr hands back the caller's fallback text unchanged.
        EXPECT_EQ(r.wordsOr(" kept "), " kept ") << c.digits;
    }
}
