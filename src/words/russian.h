#pragma once
// Russian words of an amount: the whole part in words, the currency noun in
// the form the number requires, then the hundredths in figures and the
// fraction noun in its agreeing form: "Одна тысяча двести тридцать четыре
// рубля 56 копеек".
#include <QString>

#include "platform/currency.h"
#include "words/result.h"

namespace pv::words {

// `keyword` chooses the currency when it contains, in any letter case, "руб"
// (roubles), "дол" (dollars), "евр" (euros) or "грив" (hryvnias); the empty
// keyword writes no nouns at all, and any other keyword is written unchanged
// as the currency, with "сотая"/"сотых" for the fraction. The hundredths
// are rounded half to even and always written with two figures.
// Refused: a negative (Negative), a whole part of 1,000,000,000,000 or more
// (TooLarge), and hundredths that round up to a whole unit, such as 1.995
// (FractionCarries).
WordsResult wordsInRussian(pv::Currency amount, const QString& keyword);

// The words of the whole units alone, with no nouns and no hundredths
// ("Сто двадцать три "; nothing for 0): for a text that writes its
// fraction itself. Refused as above.
WordsResult wholeWordsInRussian(pv::Currency amount);

} // namespace pv::words
