#pragma once
// Spanish words of the whole part of an amount, followed by a currency name.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/currency.h"
#include "words/result.h"

namespace pv::words {

// The whole part of `amount` (any fraction is dropped) in words, then one
// blank, the currency name and two blanks: 1,234 with "Pesos" gives
// "Mil Doscientos Treinta y Cuatro Pesos  ". Each part written before the
// last two digits is followed by one blank even when it is empty, so runs of
// blanks occur inside ("Mil  Un   "). Zero gives "Cero".
// Refused: a negative (Negative) and an amount above 999,999,999 (TooLarge,
// with the reason "La cantidad es muy grande (>999999999.xx)").
WordsResult wordsInSpanish(pv::Currency amount, const QString& currencyName);

// The table pieces the words are built from; each takes a whole number
// n >= 0 (a negative gives the empty text).
// The table word of n's last two digits: 1234 gives "Treinta y Cuatro",
// 1200 the empty text.
QString spanishTwoDigits(int64_t n);
// The hundreds word of n's last three digits: "Cien" when they are exactly
// 100, else the word of the hundreds digit ("Doscientos"; empty for 0).
QString spanishHundreds(int64_t n);
// The millions part of an amount: "Un Millón", "Cien Millones",
// "Doscientos  Millones", "Dos Millones".
QString spanishMillions(int64_t amount);
// The thousands part of an amount: "Mil", "Cien Mil", "Veintiun Mil"; for an
// amount of a million and more only the last three digits of its thousands
// count are written, and a count ending in 000 gives a single blank.
QString spanishThousands(int64_t amount);

// The 101 words of 0 to 100 ("", "Un" ... "Noventa y Nueve", "Cien"), built
// from their parts: "Dieci"/"Veinti" and the lower-case unit word, the tens
// with " y " and the unit word.
QStringList fillSpanishTable();
// The same table, built once.
const QStringList& spanishWords();

} // namespace pv::words
