/*
 * Tests wordsInFrench and wordsInGerman, which share one layout and differ only in their words.
 * They read up to twelve digits in groups of three, write each word capitalised and separated by
 * blanks, and add "And ... Cents" for a non-zero fraction rounded to two decimals. frenchSmallWord
 * and germanSmallWord look up single stored words. They return the lower-case word plus one blank
 * for numbers the table holds, and an empty text for others such as 0, 21, 100 or non-digits.
 */
#include "words/frenchgerman.h"
#include "words_testing.h"

using namespace pv::words;
using wordstest::quoted;
using wordstest::shown;

// Compound numbers are built word by word, so 21 is "Vingt Un" and every hundred carries its count
// ("Un Cent"). Zero gives empty text. "0.50" names only the cents, without "And". "12.999" rounds
// to 13.00, so the carry shows in the whole part as "Treize".
TEST(FrenchGermanWords, WordByWordInProperCase)
{
    // The words end with two blanks after a units group that is not zero,
    // with one after a higher group.
    struct Case { const char* digits; const char* french; const char* german; };
    const Case cases[] = {
        {"0", "", ""},
        {"1", "Un  ", "Eins  "},
        {"2", "Deux  ", "Zwei  "},
        {"5", "Cinq  ", "Fünf  "},
        {"11", "Onze  ", "Elf  "},
        {"12", "Douze  ", "Zwölf  "},
        {"13", "Treize  ", "Dreizehn  "},
        {"14", "Quatorze  ", "Vierzehn  "},
        {"17", "Dix-sept  ", "Siebzehn  "},
        {"21", "Vingt Un  ", "Zwanzig Eins  "},
        {"30", "Trente  ", "Dreißig  "},
        {"70", "Soixante-dix  ", "Siebzig  "},
        {"71", "Soixante-dix Un  ", "Siebzig Eins  "},
        {"80", "Quatre-vingts  ", "Achtzig  "},
        {"81", "Quatre-vingts Un  ", "Achtzig Eins  "},
        {"91", "Quatre-vingt-dix Un  ", "Neunzig Eins  "},
        {"100", "Un Cent  ", "Eins Hundert  "},
        {"101", "Un Cent Un  ", "Eins Hundert Eins  "},
        {"200", "Deux Cent  ", "Zwei Hundert  "},
        {"1000", "Un Mille ", "Eins Tausend "},
        {"1001", "Un Mille Un  ", "Eins Tausend Eins  "},
        {"1234", "Un Mille Deux Cent Trente Quatre  ", "Eins Tausend Zwei Hundert Dreißig Vier  "},
        {"21000", "Vingt Un Mille ", "Zwanzig Eins Tausend "},
        {"1000000", "Un Million ", "Eins Million "},
        {"2000000", "Deux Million ", "Zwei Million "},
        {"1000000000", "Un Milliard ", "Eins Milliarde "},
        {"999999999999",
         "Neuf Cent Quatre-vingt-dix Neuf Milliard Neuf Cent Quatre-vingt-dix Neuf Million Neuf Cent "
         "Quatre-vingt-dix Neuf Mille Neuf Cent Quatre-vingt-dix Neuf  ",
         "Neun Hundert Neunzig Neun Milliarde Neun Hundert Neunzig Neun Million Neun Hundert Neunzig Neun "
         "Tausend Neun Hundert Neunzig Neun  "},
        {"000000001234", "Un Mille Deux Cent Trente Quatre  ", "Eins Tausend Zwei Hundert Dreißig Vier  "},
        // a fraction, rounded to two decimals, follows the whole part
        {"12.50", "Douze  And Cinquante Cents ", "Zwölf  And Fünfzig Cents "},
        {"1000.05", "Un Mille And Cinq Cents ", "Eins Tausend And Fünf Cents "},
        {"0.50", "Cinquante Cents ", "Fünfzig Cents "},
        {"12.999", "Treize  ", "Dreizehn  "},
        {"1234.", "Un Mille Deux Cent Trente Quatre  ", "Eins Tausend Zwei Hundert Dreißig Vier  "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(wordsInFrench(c.digits)), quoted(c.french)) << c.digits;
        EXPECT_EQ(shown(wordsInGerman(c.digits)), quoted(c.german)) << c.digits;
    }
}

// "999999999999.995" rounds up to 10^12 before the length test, so it is refused as TooLarge like
// "1000000000000".
TEST(FrenchGermanWords, RefusesWhatItCannotName)
{
    struct Case { const char* digits; Refusal why; };
    const Case cases[] = {
        {"", Refusal::NotANumber},
        {"abc", Refusal::NotANumber},
        {"12abc", Refusal::NotANumber},
        {"1,234", Refusal::NotANumber},
        {"-5", Refusal::Negative},
        // more than twelve digits would be read from the wrong places
        {"1000000000000", Refusal::TooLarge},
        {"999999999999.995", Refusal::TooLarge},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wordsInFrench(c.digits).refusal(), c.why) << c.digits;
        EXPECT_EQ(wordsInGerman(c.digits).refusal(), c.why) << c.digits;
    }
}

// These lookups keep the table's lower case and one trailing blank; the capitals come from
// wordsInFrench and wordsInGerman.
TEST(FrenchGermanWords, SmallWordsKeepTheirStoredCase)
{
    struct Case { const char* number; const char* french; const char* german; };
    const Case cases[] = {
        {"1", "un ", "eins "}, {"17", "dix-sept ", "siebzehn "}, {"19", "dix-neuf ", "neunzehn "},
        {"20", "vingt ", "zwanzig "}, {"90", "quatre-vingt-dix ", "neunzig "},
        {"0", "", ""}, {"21", "", ""}, {"100", "", ""}, {"x", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoted(frenchSmallWord(c.number).toStdString()), quoted(c.french)) << c.number;
        EXPECT_EQ(quoted(germanSmallWord(c.number).toStdString()), quoted(c.german)) << c.number;
    }
}
