/*
 * Tests wordsInPortuguese, which names a Currency using the caller's plural and singular unit
 * names and cents called Cêntimos or Cêntimo. A negative amount gets "Menos" and zero gives an
 * empty text. The cents come from adding a tenth of a cent and then cutting to two decimals. If
 * those cents reach a whole unit, the amount is refused as FractionCarries.
 */
#include "words/portuguese.h"
#include "words_testing.h"

using namespace pv::words;
using wordstest::money;
using wordstest::quoted;
using wordstest::shown;

// The singular name is used only for exactly one unit. A lone thousand group is written " Mil"
// with a leading blank, and groups are joined by commas. Cents: 0.0091 + 0.001 = 0.0101 gives one
// cent, while 0.0089 + 0.001 = 0.0099 gives none, so the text is empty.
TEST(PortugueseWords, AmountsWithCurrencyNamesAndCents)
{
    struct Case { const char* amount; const char* words; };
    const Case cases[] = {
        {"0", ""},
        {"1", "Um Escudo"},
        {"2", "Dois Escudos"},
        {"21", "Vinte e Um Escudos"},
        {"100", "Cem Escudos"},
        {"101", "Cento e Um Escudos"},
        {"120", "Cento e Vinte Escudos"},
        {"999", "Novecentos e Noventa e Nove Escudos"},
        {"1000", " Mil Escudos"},
        {"1001", " Mil e Um Escudos"},
        {"1101", " Mil, Cento e Um Escudos"},
        {"2005", "Dois Mil e Cinco Escudos"},
        {"21000", "Vinte e Um Mil Escudos"},
        {"100000", "Cem Mil Escudos"},
        {"1000000", "Um Milhão Escudos"},
        {"1001000", "Um Milhão,  Mil Escudos"},
        {"2000000", "Dois Milhões Escudos"},
        {"100000000", "Cem Milhão Escudos"},
        {"101000000", "Cento e Um Milhões Escudos"},
        {"1234567", "Um Milhão, Duzentos e Trinta e Quatro Mil, Quinhentos e Sessenta e Sete Escudos"},
        {"1000000000", "Um Bilião Escudos"},
        {"1000000000000", "Um Trilião Escudos"},
        {"16000", "Dezasseis Mil Escudos"},
        {"0.50", "Cinquenta Cêntimos"},
        {"0.01", "Um Cêntimo"},
        {"0.29", "Vinte e Nove Cêntimos"},
        {"1.01", "Um Escudo e Um Cêntimo"},
        {"2.75", "Dois Escudos e Setenta e Cinco Cêntimos"},
        {"-5", "Menos Cinco Escudos"},
        {"-5.50", "Menos Cinco Escudos e Cinquenta Cêntimos"},
        // below one unit the sign still stands before the cents
        {"-0.50", "Menos Cinquenta Cêntimos"},
        // a tenth of a cent is added before the cents are cut
        {"0.0091", "Um Cêntimo"},
        {"0.0089", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(wordsInPortuguese(money(c.amount), "Escudos", "Escudo")), quoted(c.words)) << c.amount;
}

// An empty unit name still leaves the blank that would precede it. Zero stays empty whatever the
// names are.
TEST(PortugueseWords, EmptyNamesLeaveTheBlankBeforeThem)
{
    EXPECT_EQ(shown(wordsInPortuguese(money("2"), "", "")), quoted("Dois "));
    EXPECT_EQ(shown(wordsInPortuguese(money("1"), "", "")), quoted("Um "));
    EXPECT_EQ(shown(wordsInPortuguese(money("0"), "", "")), quoted(""));
}

// 0.999 + 0.001 = 1.000 means 100 cents, so it is refused. The sign does not matter, as "-1.999"
// shows.
TEST(PortugueseWords, CentsThatReachAWholeUnitAreRefused)
{
    for (const char* amount : {"0.999", "0.9995", "5.9999", "-1.999"}) {
        const WordsResult r = wordsInPortuguese(money(amount), "Escudos", "Escudo");
        EXPECT_EQ(r.refusal(), Refusal::FractionCarries) << amount << " gave " << shown(r);
    }
}
