#pragma once
// Portuguese words of an amount, with the currency name after the whole
// part and the cents in words ("Cêntimos", "Cêntimo").
#include <QString>

#include "platform/currency.h"
#include "words/result.h"

namespace pv::words {

// The whole part in groups of three digits ("Mil", "Milhão", "Bilião",
// "Trilião"), then one blank and pluralName, or singularName
// when the whole part is exactly 1; then " e " and the cents in words when
// the cents are not 0. "Menos " stands before a negative amount. The empty
// text for 0. The words keep their own blanks: 1,000 gives " Mil" with a
// leading blank, 1,001,000 gives "Um Milhão,  Mil".
// Refused: a fraction whose cents reach 100 (FractionCarries), such as
// 0.9995, whose words would read "Cem Cêntimos".
WordsResult wordsInPortuguese(pv::Currency number, const QString& pluralName,
                              const QString& singularName);

} // namespace pv::words
