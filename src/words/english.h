#pragma once
// International English words of a whole number: "Hundred", "Thousand",
// "Million", "Billion", "Trillion", without "And" between the parts.
#include <QString>

#include "words/result.h"

namespace pv::words {

// `digits` holds a whole number of up to 15 digits; leading blanks and zeros
// and a trailing decimal point (with nothing but zeros after it) are allowed,
// so "0105", "1234." and "1234.00" all read as whole numbers.
// The words come with one blank before and one after (" One Hundred Five "),
// single blanks between them, and "Zero" only for the number 0.
// Refused: no number (NotANumber), a negative (Negative), a fraction that is
// not zero (NotWhole), more than 15 digits (TooLarge).
// The cheque window's GetFigures is this same function: the cheque words
// call it for the whole units and again for the sub-units ("05" gives Five).
WordsResult wordsInEnglish(const QString& digits);

} // namespace pv::words
