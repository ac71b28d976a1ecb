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

// Marks that set the direction of the text around them (the left-to-right
// and right-to-left marks, the Arabic letter mark, the embeddings and
// isolates), which text copied from a right-to-left page carries around its
// numbers and dates. Nothing a reader sees, nor a part of what they write.
bool isDirectionMark(char32_t cp);

// The typed text written the way the readers of numbers take it: every
// decimal digit of any script (those outside the first plane, which a
// QString holds as two halves, too) as the digit 0-9 it is; the decimal
// separators of other scripts (Arabic U+066B, full-width U+FF0E) as '.';
// their thousands separators (Arabic U+066C, the Arabic comma U+060C,
// full-width U+FF0C) as ','; the full-width and Unicode minus and plus signs
// as '-' and '+'. The marks that set the direction of text (U+200E, U+200F,
// U+061C and the embeddings and isolates), which text copied from a
// right-to-left page carries around and between digits, are read as
// nothing. A no-break, narrow no-break or thin space (U+00A0, U+202F,
// U+2009) is a blank before or after the number and a thousands separator
// (',') between a digit and a group of three digits; a text that groups
// with such a space and also holds a comma of any script ("1 234,567",
// "1 234,56") is refused: no keyboard groups with both, and beside the
// space the comma would be a decimal comma. Everything else stays as
// typed ('.' and ',' too: each box keeps its own rule for those), so
// letters still read as no number.
// Nothing when a separator of another script stands where it can mean
// nothing: a thousands separator not between a digit and a group of three
// digits (or of two before another separator, as Indian amounts are
// grouped; a grouping space takes groups of three only), or after the
// decimal point, or a decimal separator in a text that has another one.
// Such a text is refused, never read with the separator dropped.
std::optional<QString> plainNumber(QStringView typed);

// The refusal of such a text, naming the box or cell it was typed into
// ("the amount", "the amount of line 2" …).
QString unreadableNumberText(const QString& box, const QString& typed);

// The one reading of an amount typed into any amount box or cell (the
// cheque window's figures, the edit windows, the batch boxes and rows,
// voucher lines): plainNumber, then blanks only around the number and
// around its decimal point, a sign, and ',' only between groups of three
// digits, or of two before the last three (1,23,456.75 as Indian amounts
// are written). So "1,234.56" is 1234.56, and "12,5", "1,2345", "12,50" and
// "1.234,56" are no amount: a decimal comma is never read as a thousands
// separator dropped. plainAmount gives the number as plain text ("-1234.5").
std::optional<QString> plainAmount(QStringView typed);
std::optional<Currency> typedAmount(QStringView typed);
// Whether a text the amount reading refuses is a number with more whole
// digits than an amount holds (too large rather than no number).
bool typedAmountTooLarge(QStringView typed);
// Whether a text the amount reading refuses is letters: it holds no digit
// of any script, and either nothing but blanks or something no number is
// written with ("ten", "n/a"). Only such a text keeps each box's own rule
// (0.00, a message of its own); what it refused is not asked.
bool typedAmountLetters(QStringView typed);
// Whether a text the amount reading refuses is a number mistyped rather
// than letters or too large: it holds a digit ("12,5", "1 234.56" grouped
// with an ordinary space, "5-", "(5)", "1.2.3"), or is written only with
// the signs and separators of a number ("٫", "-"). Such a text is refused
// naming the box (typedAmountRefusal), with what was typed left in the
// box, and never stored as 0 or another amount.
bool typedAmountUnreadable(QStringView typed);
// The refusal of a text that is neither an amount nor letters, naming the
// box ("The amount", "Row 2: the amount"): too large, or unreadable, the
// text trimmed. Nothing for an amount or for letters.
std::optional<QString> typedAmountRefusal(const QString& box, const QString& typed);
// The words of those two refusals, for boxes that add their own lead.
QString unreadableAmountText(const QString& box, const QString& typed);
QString tooLargeAmountText(const QString& box, const QString& typed);
// A whole number as typed: digits only (blanks around allowed), up to 18 of
// them. Nothing for anything else.
std::optional<qint64> typedWholeNumber(QStringView typed);
// Whether plainNumber refuses the text.
bool typedNumberRefused(QStringView typed);

// Whether every character of the text can stand in a typed number: digits
// of every script, blanks, the separators and signs plainNumber reads, and
// the direction marks. A box that takes only numbers refuses other keys,
// and one that puts back its default for a text that is no number keeps
// such a text while it is typed ("1,", "٢٫" on the way to a number).
bool numberCharactersOnly(QStringView typed);

// A whole number typed into a count or number box, which may be written with
// thousands separators (1,200, ١٬٢٠٠, １，２００ alike): plainNumber, then a
// sign and digits with ',' only between groups of three, or of two before
// the last three (1,23,456 as Indian amounts are written), a point with
// only zeros after it, blanks around; up to 18 digits. Otherwise nothing,
// and why.
enum class WholeNumberFault {
    NoNumber,     // letters, or nothing typed
    Unreadable,   // a separator where it means nothing
    NotWhole,     // a number with a fraction ("2.5", "٢٫٥")
    TooLong,      // more than 18 digits
};
struct TypedWhole {
    std::optional<qint64> value;
    WholeNumberFault fault = WholeNumberFault::NoNumber;   // when there is no value
};
TypedWhole typedGroupedWholeNumber(QStringView typed);
// The refusal of a whole-number box's text, naming the box ("No. of Chqs").
QString wholeNumberRefusal(const QString& box, const QString& typed, WholeNumberFault fault);

} // namespace pv
