#pragma once
// Digits of other scripts in typed numbers.
#include <QString>

namespace pv {

// The text with every decimal digit of another script (Arabic-Indic,
// extended Arabic-Indic, full-width …) written as the digit 0-9 it is, for
// readers that take only those; everything else stays as it was. An
// Arabic keyboard types such digits into the number and amount boxes.
QString latinDigits(const QString& text);

} // namespace pv
