/*
 * Writes the whole part of an amount in Spanish from a table of the 101 words for 0 to 100, built
 * once, together with hundreds words and fixed millions and thousands phrases. wordsInSpanish
 * refuses negatives and amounts above 999,999,999. It then adds the millions, thousands and
 * hundreds parts, each followed by a blank, before the word of the last two digits, the currency
 * name and two blanks. The millions and thousands helpers take their counts from the whole amount
 * by division.
 */
#include "words/spanish.h"

#include <QStringView>

#include "words/pieces.h"

namespace pv::words {

namespace {

constexpr QStringView firstWords[] = {{}, u"Un", u"Dos", u"Tres", u"Cuatro", u"Cinco",
                                      u"Seis", u"Siete", u"Ocho", u"Nueve", u"Diez",
                                      u"Once", u"Doce", u"Trece", u"Catorce", u"Quince"};
constexpr QStringView tensWords[] = {{}, {}, {}, u"Treinta", u"Cuarenta", u"Cincuenta",
                                     u"Sesenta", u"Setenta", u"Ochenta", u"Noventa"};
constexpr QStringView hundredsWords[] = {{}, u"Ciento", u"Doscientos", u"Trescientos",
                                         u"Cuatrocientos", u"Quinientos", u"Seiscientos",
                                         u"Setecientos", u"Ochocientos", u"Novecientos"};
constexpr QStringView hundred = u"Cien";
constexpr QStringView oneMillion = u"Un Millón";
constexpr QStringView hundredMillions = u"Cien Millones";
constexpr QStringView millions = u" Millones";
constexpr QStringView thousand = u"Mil";
constexpr QStringView hundredThousand = u"Cien Mil";
constexpr QStringView thousands = u" Mil";
constexpr QStringView zero = u"Cero";
constexpr QStringView blank = u" ";
constexpr QStringView twoBlanks = u"  ";
constexpr int64_t largest = 999'999'999;

// Looks only at n's last three digits: 1234 gives hundredsWords[2], "Doscientos"; 1100 gives
// "Cien"; 1050 gives the empty word of index 0.
QStringView hundredsWord(int64_t n)
{
    const int64_t last3 = n % 1000;
    return last3 == 100 ? hundred : hundredsWords[last3 / 100];
}

// m is the millions count, at most 999 for amounts wordsInSpanish accepts: 245 gives "Doscientos
// Cuarenta y Cinco Millones", and 200 gives "Doscientos  Millones" because table index 0 is empty.
void addMillions(detail::Pieces& text, int64_t amount)
{
    const int64_t m = amount / 1'000'000;
    if (m == 1) {
        text.add(oneMillion);
        return;
    }
    if (m == 100) {
        text.add(hundredMillions);
        return;
    }
    if (m > 100) {
        text.add(hundredsWord(m));
        text.add(blank);
    }
    text.add(spanishWords()[int(m % 100)]);
    text.add(millions);
}

// t counts all the thousands, millions included: 2,345,678 gives t = 2345, and only "Trescientos
// Cuarenta y Cinco Mil" is written. For t = 2000 (2,000,000) the hundreds word is empty and the
// early return leaves a single blank.
void addThousands(detail::Pieces& text, int64_t amount)
{
    const int64_t t = amount / 1000;
    if (t == 1) {
        text.add(thousand);
        return;
    }
    if (t == 100) {
        text.add(hundredThousand);
        return;
    }
    if (t > 100) {
        text.add(hundredsWord(t));
        text.add(blank);
        if (t % 1000 == 0)
            return;
    }
    text.add(spanishWords()[int(t % 100)]);
    text.add(thousands);
}

} // namespace

// Order matters: the Dieci, Veinti and " y " words reuse entries 1 to 9 already appended, so each
// index equals the number it names: 16 at 16, 30 at 30, "Cien" last at 100.
QStringList fillSpanishTable()
{
    QStringList w;
    w.reserve(101);
    for (QStringView first : firstWords)
        w.append(first.toString());
    for (int i = 6; i <= 9; ++i)
        w.append(QStringLiteral("Dieci") + w[i].toLower());
    w.append(QStringLiteral("Veinte"));
    for (int i = 1; i <= 9; ++i)
        w.append(QStringLiteral("Veinti") + w[i].toLower());
    for (int ten = 3; ten <= 9; ++ten) {
        w.append(tensWords[ten].toString());
        for (int i = 1; i <= 9; ++i)
            w.append(tensWords[ten].toString() + QStringLiteral(" y ") + w[i]);
    }
    w.append(QStringLiteral("Cien"));
    return w;
}

const QStringList& spanishWords()
{
    static const QStringList table = fillSpanishTable();
    return table;
}

QString spanishTwoDigits(int64_t n)
{
    return n < 0 ? QString() : spanishWords()[int(n % 100)];
}

QString spanishHundreds(int64_t n)
{
    return n < 0 ? QString() : hundredsWord(n).toString();
}

QString spanishMillions(int64_t amount)
{
    detail::Pieces text;
    if (amount >= 0)
        addMillions(text, amount);
    return text.text();
}

QString spanishThousands(int64_t amount)
{
    detail::Pieces text;
    if (amount >= 0)
        addThousands(text, amount);
    return text.text();
}

WordsResult wordsInSpanish(pv::Currency amount, const QString& currencyName)
{
    if (amount.isNegative())
        return WordsResult::refused(Refusal::Negative);
    const int64_t a = amount.wholePart();
    if (a > largest)
        return WordsResult::refused(Refusal::TooLarge,
                                    QStringLiteral("La cantidad es muy grande (>999999999.xx)"));
    detail::Pieces text;
    // A part's blank is added even when the part writes nothing: 1,000,500 gives "Un Millón", then
    // a lone blank for the thousands count of 1000, then "Quinientos".
    if (a >= 1'000'000) {
        addMillions(text, a);
        text.add(blank);
    }
    if (a >= 1000) {
        addThousands(text, a);
        text.add(blank);
    }
    // Strictly above 100, so exactly 100 is left to the table's "Cien"; 1,100 writes "Cien" here
    // and then the empty word for 00.
    if (a > 100) {
        text.add(hundredsWord(a));
        text.add(blank);
    }
    if (a == 0)
        text.add(zero);
    else
        text.add(spanishWords()[int(a <= 100 ? a : a % 100)]);
    text.add(blank);
    text.add(currencyName);
    text.add(twoBlanks);
    return WordsResult::success(text.text());
}

} // namespace pv::words
