#pragma once
// Indian English words of a rupee amount: one finished sentence with the
// scale words "Hundred", "Thousand", "Lakh" and "Crore", "And " inside the
// rupees, the paisas in words and " Only" at the end.
#include <QString>

#include "platform/currency.h"
#include "words/result.h"

namespace pv::words {

// "Rupees One Hundred And Five  and Twenty Five Paisas Only" style; the
// rupee words keep their trailing blank, so two blanks stand before " and"
// and " Only" ("One Rupee" has none). The paisas are the first two decimals
// as they stand (12.567 gives 56). Every amount from 0 to the largest
// Currency is written; a negative amount is refused (Negative), and the
// caller shows reason() in a message box instead of the words.
WordsResult wordsInRupees(pv::Currency amount);

// The paisa words of a two-digit text: "10" to "19" give "Ten" to
// "Nineteen"; otherwise the tens word with its blank ("Twenty " to "Ninety ",
// nothing for 0) followed by unitWord of the second digit: "05" gives
// "Five", "20" gives "Twenty ", "25" gives "Twenty Five". A text that is not
// two digits gives the empty text.
QString tensWords(const QString& twoDigits);

// "One" to "Nine" for a text whose value is 1 to 9; empty for anything else.
QString unitWord(const QString& digit);

} // namespace pv::words
