#pragma once
// How the interface windows read a typed number: its value is the number the
// text begins with (blanks skipped, 0 when none), and a text "is a number"
// when the whole of it, blanks around it aside, is one (an optional sign,
// digits with at most one decimal point). Digits and separators of other
// scripts are read as what they are (pv::plainNumber).
#include <QString>

namespace pv::finance {

double leadingNumber(const QString& text);
bool isNumber(const QString& text);
// A cheque number: six digits with leading zeros, a larger number in full.
QString chequeNumberText(qint64 n);

} // namespace pv::finance
