#pragma once
// What the cheque shows about its amount, composed without a window: the
// amount read back from the figures box, the checks an amount passes before
// it is written in words, printed or saved, the figures as printed and the
// words text, and the measured fittings (word lines, right-aligned figures,
// the payee's font size, leading fill) given a width function.
//
// Widths are twips. A width function measures a text with the font of the
// field concerned; the window passes one built on its measuring font, tests
// pass a fixed one.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/currency.h"

namespace pv::cheque {

// How an account writes its amounts: the session's words settings and the
// cheque window's currency name and block flag.
struct WordsStyle {
    QString language = QStringLiteral("English");   // the words language (amtLanguage)
    QString subUnits = QStringLiteral("100");        // "1000": three decimals, else two (chqDec)
    QString symbol;                                  // amtSymbol, before the figures
    QString fractionWord;                            // the sub-unit word of English words
    QString currencyName;                            // written before the words (dollar)
    QString block;                                   // "1": the symbol on both sides of the figures
    QString numberStyle;                             // "A": figures without thousands separators (chqLng)
    bool capitals = false;                           // wordsCaps
    QString russianKeyword;                          // the currency keyword of Russian words
};

// 3 for the sub-units "1000", 2 otherwise.
int decimalsOf(const QString& subUnits);

// The amount a figures text names: every occurrence of the symbol (none when
// it is empty) removed, then read by the one reader of typed amounts
// (pv::typedAmount, platform/typednumber.h: "," only between groups,
// blanks only around the number and its point), so that figures left by
// the words action (block style, right-aligned, with " .      " around the
// point) read as their amount. Nothing when what remains is no amount.
std::optional<Currency> figuresAmount(const QString& figures, const QString& symbol);
// Whether figures that figuresAmount refuses are a number all the same, one
// with more whole digits than an amount holds (too large rather than not
// numeric).
bool figuresTooLarge(const QString& figures, const QString& symbol);
// The largest amount: fourteen whole digits.
Currency largestAmount();

// The amount of the figures box for the running total: as figuresAmount, but
// the number at the start of what remains, 0 when it does not start with one.
Currency leadingAmount(const QString& figures, const QString& symbol);

// The words of one amount.
struct ChequeWords {
    Currency amount;        // rounded to the sub-units
    QString figures;        // the figures box: symbol, separators, block style
    QString text;           // the words before they are split over the two lines
    QString fractionWord;   // the sub-unit word used ("Automatic" and "00/100" read as "Fils")
    bool arabic = false;    // Arabic words: filled with "*" at print time
};

// Composed words, or why the amount was refused (nothing to be composed).
struct WordsOutcome {
    std::optional<ChequeWords> words;
    QString refusal;
};

// The figures box text read, checked and written in words: refused (with a
// message for the user) when it is not a number, when it is zero or
// negative once rounded to the sub-units (half away from zero), or when the
// words language cannot name it. Arabic words read the account's Arabic
// currency names from the session.
WordsOutcome composeWords(const QString& figuresText, const WordsStyle& style);

// The messages of a refused amount.
QString amountNotNumeric();
QString amountNotPositive();
QString amountTooLarge();
QString amountBeyondKopecks();
// The message of a print whose words were written for other figures.
QString wordsNotForAmount();

// The two words lines from the wrapped lines of a words text: line 1 is the
// first line and a blank; every further line is appended to line 2 with a
// blank before and after it.
struct WordsLines {
    QString line1, line2;
};
WordsLines fillWordsLines(const QStringList& wrapped);

using WidthFn = std::function<double(const QString&)>;

// Right-aligned figures: each "." becomes " .      ", and blanks are put in
// front while the text with 200 twips to spare is narrower than the box. The
// separator line stands after the first "." (its offset from the box's left
// edge); figures without a point have no separator and lose every blank.
struct AlignedFigures {
    QString text;
    std::optional<double> separatorOffset;
};
AlignedFigures rightAlignFigures(const QString& figures, double boxWidth, const WidthFn& width);

// `fill` put in front of the text while the text is narrower than
// `fieldWidth` less `spare`; stops as soon as another fill would not widen
// the text.
QString fillInFront(const QString& text, QChar fill, double spare, double fieldWidth, const WidthFn& width);

// The payee's font size: reduced one point at a time from `points` while the
// text at that size (widthAt) is wider than the field, and no further once
// it is 6 points or less.
double fittedPoints(double points, double fieldWidth, const std::function<double(double points)>& widthAt);

} // namespace pv::cheque
