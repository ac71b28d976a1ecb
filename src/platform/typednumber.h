#pragma once
// The one reader of numbers and amounts typed into boxes and grid cells.
// Keyboards of other scripts type their own digits and separators: an Arabic
// one "١٬٢٣٤٫٥" for 1,234.5, a full-width one "１２３．４５", a mathematical
// one digits beyond the first Unicode plane. Every box and cell reads what was
// typed through plainNumber and then applies its own rule to the plain text,
// so such an entry is the number it names there, exactly as its Latin
// counterpart; it never becomes 0 or another number.
#include <QString>
#include <QStringView>
#include <optional>

#include "platform/currency.h"

namespace pv {

// The typed text written the way the readers of numbers take it: every
// decimal digit of any script (those outside the first plane, which a
// QString holds as two halves, too) as the digit 0-9 it is; the decimal
// separators of other scripts (Arabic U+066B, full-width U+FF0E) as '.';
// their thousands separators (Arabic U+066C, the Arabic comma U+060C,
// full-width U+FF0C) as ','; the full-width and Unicode minus and plus signs
// as '-' and '+'. Everything else stays as typed ('.' and ',' too: each box
// keeps its own rule for those), so letters still read as no number.
// Nothing when a separator of another script stands where it can mean
// nothing: a thousands separator not between a digit and a group of three
// digits (or of two before another separator, as Indian amounts are
// grouped), or after the decimal point, or a decimal separator in a text
// that has another one. Such a text is refused, never read with the
// separator dropped.
std::optional<QString> plainNumber(QStringView typed);

// The refusal of such a text, naming the box or cell it was typed into
// ("the amount", "the amount of line 2" …).
QString unreadableNumberText(const QString& box, const QString& typed);

// An amount as typed: plainNumber, then Currency::parse. Nothing for a text
// that is no number, and for one plainNumber refuses (typedNumberRefused
// tells these apart).
std::optional<Currency> typedAmount(QStringView typed);
// A whole number as typed: digits only (blanks around allowed), up to 18 of
// them. Nothing for anything else.
std::optional<qint64> typedWholeNumber(QStringView typed);
// Whether plainNumber refuses the text.
bool typedNumberRefused(QStringView typed);

} // namespace pv
