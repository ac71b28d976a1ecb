#pragma once
// French and German words of the whole part of an amount, written word by
// word from small tables: no word is joined, compounded or put into the
// plural ("Vingt Un", "Zwanzig Eins", "Deux Cent"), and every word begins
// with a capital letter.
#include <QString>

#include "words/result.h"

namespace pv::words {

// `digits` is the whole part as decimal digits, "0" to "999999999999".
// The words end with two blanks when the units group is not zero, with one
// when only higher groups are ("Un Mille "), and are empty for 0.
// A text with a fraction is written as well, rounded to two decimals:
// "12.50" gives "Douze  And Cinquante Cents ".
// Refused: no number (NotANumber), a negative (Negative), a whole part of
// more than twelve digits (TooLarge).
WordsResult wordsInFrench(const QString& digits);
WordsResult wordsInGerman(const QString& digits);

// The small word of the number a text holds, with its trailing blank, from
// the tables of 1 to 20 and the tens: "21" and "0" give the empty text.
QString frenchSmallWord(const QString& number);
QString germanSmallWord(const QString& number);

} // namespace pv::words
