#pragma once
// Arabic words of an amount: the whole units, the currency name, the
// conjunction, the sub-units, the sub-unit name and the closing phrase.
#include <QString>
#include <cstdint>

#include "words/result.h"

namespace pv::words {

// `amount` is the amount text as the figures show it: thousands separators
// "," and the session's currency symbol `amtSymbol` are removed before it is
// read ("#1,234.50"). `subUnits` "1000" means three decimals, anything else
// two; the fraction is rounded to them. The currency and sub-unit names are
// the session's `acctAr1` and `acctAr2`, put directly after the words, so a
// stored name starts with its own blank; empty names give " درهم" and " فلس".
// Zero gives " صفر".
// Refused: a text that is not a number once cleaned (NotANumber), a negative
// (Negative), a whole part of 1,000,000,000,000 or more (TooLarge), and a
// fraction that rounds up to a whole unit, such as 1.995 with two decimals
// (FractionCarries), whose words would name one unit too few.
WordsResult wordsInArabic(const QString& amount, const QString& subUnits);

// The Arabic words of a whole number from 0 to 999,999,999,999; the empty
// text for 0. Refused: a negative (Negative) or a larger number (TooLarge).
WordsResult arabicIntegerWords(int64_t number);

} // namespace pv::words
