/*
 * Tests wordsInSpanish, which names only the whole units of a Currency, up to 999,999,999,
 * followed by the currency name. The texts of spanishMillions, spanishThousands, spanishHundreds
 * and spanishTwoDigits are joined with blanks, so an empty piece still leaves its blanks, and the
 * tests pin every one. spanishWords returns a 101-entry table indexed by the numbers 0 to 100, and
 * fillSpanishTable must build an equal table.
 */
#include "words/spanish.h"
#include "words_testing.h"

using namespace pv::words;
using wordstest::dots;
using wordstest::money;
using wordstest::quoted;
using wordstest::shown;

// The fraction is ignored ("5.75" reads as Cinco). Each empty piece keeps its separator, so "1000"
// is "Mil" followed by five blanks. 21 uses the single table word "Veintiun". A currency name
// takes the place of blanks, as the "Pesos" row shows.
TEST(SpanishWords, WholeAmountsWithTheirBlanks)
{
    // Blanks are written as '·'; the currency name is empty.
    struct Case { const char* amount; const char* words; };
    const Case cases[] = {
        {"0", "Cero···"},
        {"0.75", "Cero···"},
        {"1", "Un···"},
        {"2", "Dos···"},
        {"5", "Cinco···"},
        {"5.75", "Cinco···"},
        {"11", "Once···"},
        {"12", "Doce···"},
        {"13", "Trece···"},
        {"14", "Catorce···"},
        {"16", "Dieciseis···"},
        {"21", "Veintiun···"},
        {"31", "Treinta·y·Un···"},
        {"99", "Noventa·y·Nueve···"},
        {"100", "Cien···"},
        {"101", "Ciento·Un···"},
        {"115", "Ciento·Quince···"},
        {"200", "Doscientos····"},
        {"600", "Seiscientos····"},
        {"999", "Novecientos·Noventa·y·Nueve···"},
        {"1000", "Mil·····"},
        {"1001", "Mil··Un···"},
        {"1100", "Mil·Cien····"},
        {"2000", "Dos·Mil·····"},
        {"2500", "Dos·Mil·Quinientos····"},
        {"10000", "Diez·Mil·····"},
        {"21000", "Veintiun·Mil·····"},
        {"100000", "Cien·Mil·····"},
        {"101000", "Ciento·Un·Mil·····"},
        {"200000", "Doscientos··Mil·····"},
        {"250000", "Doscientos·Cincuenta·Mil·····"},
        {"666666", "Seiscientos·Sesenta·y·Seis·Mil·Seiscientos·Sesenta·y·Seis···"},
        {"999999", "Novecientos·Noventa·y·Nueve·Mil·Novecientos·Noventa·y·Nueve···"},
        {"1000000", "Un·Millón·······"},
        {"1000001", "Un·Millón····Un···"},
        {"1001000", "Un·Millón··Un·Mil·····"},
        {"1100000", "Un·Millón·Cien··Mil·····"},
        {"1500000", "Un·Millón·Quinientos··Mil·····"},
        {"2000000", "Dos·Millones·······"},
        {"10000000", "Diez·Millones·······"},
        {"100000000", "Cien·Millones·······"},
        {"101000000", "Ciento·Un·Millones·······"},
        {"200000000", "Doscientos··Millones·······"},
        {"1234567", "Un·Millón·Doscientos·Treinta·y·Cuatro·Mil·Quinientos·Sesenta·y·Siete···"},
        {"999999999", "Novecientos·Noventa·y·Nueve·Millones·Novecientos·Noventa·y·Nueve·Mil·Novecientos·"
                      "Noventa·y·Nueve···"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(wordsInSpanish(money(c.amount), "")), quoted(dots(c.words))) << c.amount;
    EXPECT_EQ(shown(wordsInSpanish(money("1234"), "Pesos")), quoted(dots("Mil·Doscientos·Treinta·y·Cuatro·Pesos··")));
}

// Any negative amount is refused, even -0.5.
TEST(SpanishWords, RefusesNegativeAndTooLargeAmounts)
{
    for (const char* amount : {"-5", "-0.5", "-1000"}) {
        const WordsResult r = wordsInSpanish(money(amount), "");
        EXPECT_EQ(r.refusal(), Refusal::Negative) << amount << " gave " << shown(r);
    }
    // Above the limit the sentence is the reason, never the words.
    const WordsResult large = wordsInSpanish(money("1000000000"), "");
    EXPECT_EQ(large.refusal(), Refusal::TooLarge);
    EXPECT_TRUE(large.words().isEmpty());
    EXPECT_EQ(large.reason(), "La cantidad es muy grande (>999999999.xx)");
    // The fraction is dropped before the limit is tested.
    EXPECT_TRUE(wordsInSpanish(money("999999999.99"), ""));
}

// Entry 0 is empty and entry 100 is "Cien". Each piece reads its own digits of n: spanishTwoDigits
// reads n mod 100 (1234 gives 34), spanishHundreds reads the hundreds digit of n mod 1000 (1100
// gives Cien), spanishThousands reads the thousands group (2,000,000 gives a single blank), and
// spanishMillions ignores the lower groups (2,500,000). A negative n gives an empty text.
TEST(SpanishWords, TablePieces)
{
    const QStringList& table = spanishWords();
    ASSERT_EQ(table.size(), 101);
    struct Entry { int n; const char* word; };
    const Entry entries[] = {
        {0, ""}, {1, "Un"}, {15, "Quince"}, {16, "Dieciseis"}, {19, "Diecinueve"}, {20, "Veinte"},
        {21, "Veintiun"}, {23, "Veintitres"}, {29, "Veintinueve"}, {30, "Treinta"},
        {31, "Treinta y Un"}, {45, "Cuarenta y Cinco"}, {90, "Noventa"}, {99, "Noventa y Nueve"},
        {100, "Cien"},
    };
    for (const Entry& e : entries)
        EXPECT_EQ(table[e.n], e.word) << e.n;
    EXPECT_EQ(fillSpanishTable(), table);

    // The function pointer lets one loop check all four pieces against their expected texts.
    struct Piece { QString (*piece)(int64_t); int64_t n; const char* text; };
    const Piece pieces[] = {
        {spanishTwoDigits, 1234, "Treinta y Cuatro"},
        {spanishTwoDigits, 1200, ""},
        {spanishTwoDigits, 5, "Cinco"},
        {spanishHundreds, 1100, "Cien"},
        {spanishHundreds, 1000, ""},
        {spanishHundreds, 250, "Doscientos"},
        {spanishHundreds, 650, "Seiscientos"},
        {spanishMillions, 1'000'000, "Un Millón"},
        {spanishMillions, 100'000'000, "Cien Millones"},
        {spanishMillions, 200'000'000, "Doscientos  Millones"},
        {spanishMillions, 2'500'000, "Dos Millones"},
        {spanishThousands, 1000, "Mil"},
        {spanishThousands, 100'000, "Cien Mil"},
        {spanishThousands, 21'000, "Veintiun Mil"},
        {spanishThousands, 1'001'000, " Un Mil"},
        {spanishThousands, 2'000'000, " "},
        {spanishTwoDigits, -5, ""},
    };
    for (const Piece& p : pieces)
        EXPECT_EQ(quoted(p.piece(p.n).toStdString()), quoted(p.text)) << p.n;
}
