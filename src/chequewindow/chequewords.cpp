/*
 * Turns the figures typed in a cheque's amount box into an amount, its words and the printed
 * figures, and measures how that text fits its fields. composeWords strips the symbol, reads and
 * rounds the amount, and refuses what it cannot name. It then hands the whole part, or the whole
 * amount, to one language's converter and wraps the result with the currency name, fraction and
 * fill. The fitting helpers take the caller's width function and keep no state.
 */
#include "chequewindow/chequewords.h"

#include <QRegularExpression>

#include "platform/typednumber.h"
#include "words/arabic.h"
#include "words/english.h"
#include "words/frenchgerman.h"
#include "words/portuguese.h"
#include "words/russian.h"
#include "words/spanish.h"

namespace pv::cheque {

namespace {

// Removes every occurrence of the symbol, not only a leading one, so block-style figures lose the
// symbol at both ends; an empty symbol is skipped.
QString withoutSymbol(const QString& figures, const QString& symbol)
{
    QString s = figures;
    if (!symbol.isEmpty())
        s.remove(symbol);
    return s;
}

QString withoutSymbolAndBlanks(const QString& figures, const QString& symbol)
{
    // If plainNumber refuses the text, the result is empty, so leadingAmount finds no match and
    // returns its zero default. Commas and all blanks are dropped so the expression sees one run
    // of digits.
    QString s = plainNumber(withoutSymbol(figures, symbol)).value_or(QString());
    s.remove(QLatin1Char(','));
    s.removeIf([](QChar c) { return c.isSpace(); });
    return s;
}

// The figures as a plain number: the symbol removed wherever it stands,
// then the one reading of a typed amount (pv::plainAmount), so that the
// right-aligned figures "1,234 .      50" read as their amount and "1,50"
// or "1 2 3" is refused rather than read as another amount.
std::optional<QString> plainFigures(const QString& figures, const QString& symbol)
{
    return plainAmount(withoutSymbol(figures, symbol));
}

QString englishWords(const QString& digits)
{
    return words::wordsInEnglish(digits).words();
}

} // namespace

// Only the exact text "1000" gives three decimals; "1,000" or " 1000" give two.
int decimalsOf(const QString& subUnits)
{
    return subUnits == QLatin1String("1000") ? 3 : 2;
}

std::optional<Currency> figuresAmount(const QString& figures, const QString& symbol)
{
    return typedAmount(withoutSymbol(figures, symbol));
}

bool figuresTooLarge(const QString& figures, const QString& symbol)
{
    return typedAmountTooLarge(withoutSymbol(figures, symbol));
}

Currency largestAmount()
{
    // Fourteen whole digits and four decimals.
    return Currency::fromUnits(999999999999999999);
}

Currency leadingAmount(const QString& figures, const QString& symbol)
{
    // An optional sign, then digits with an optional point and decimals, or a point and decimals:
    // "12.5 cr" yields 12.5 and "-.5x" yields -0.5. If Currency::parse refuses the match, the zero
    // default is returned as well.
    static const QRegularExpression leading(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = leading.match(withoutSymbolAndBlanks(figures, symbol));
    if (!m.hasMatch())
        return {};
    return Currency::parse(m.captured(0)).value_or(Currency{});
}

QString amountNotNumeric()
{
    return QStringLiteral("Amount should be numeric ");
}

QString amountNotPositive()
{
    return QStringLiteral("Amount should be greater than zero ");
}

QString amountTooLarge()
{
    return QStringLiteral("The amount is too large to be written in words.");
}

QString amountBeyondKopecks()
{
    return QStringLiteral("Russian words name whole kopecks: the amount should have no third decimal.");
}

QString wordsNotForAmount()
{
    return QStringLiteral("The words do not name this amount: press Words first. ");
}

WordsOutcome composeWords(const QString& figuresText, const WordsStyle& style)
{
    const std::optional<QString> cleaned = plainFigures(figuresText, style.symbol);
    if (!cleaned)
        return {std::nullopt, amountNotNumeric()};
    // plainFigures accepted the text, but it may still not fit a Currency; figuresTooLarge then
    // separates an over-long number from other refusals.
    const std::optional<Currency> typed = Currency::parse(*cleaned);
    if (!typed)
        return {std::nullopt, figuresTooLarge(figuresText, style.symbol) ? amountTooLarge() : amountNotNumeric()};
    const int decimals = decimalsOf(style.subUnits);
    const Currency amount = typed->rounded(decimals);
    // Checked after rounding: 0.004 with two decimals becomes 0.00 and is refused as not positive.
    if (amount <= Currency{})
        return {std::nullopt, amountNotPositive()};
    // Rounding may carry the amount past the largest one it can hold.
    if (amount > largestAmount())
        return {std::nullopt, amountTooLarge()};

    // The slices below take plain as digits, a point and exactly `decimals` decimals: "1234.57"
    // gives whole "1234" and subUnits "57".
    const QString plain = amount.toString(decimals);
    const QString whole = plain.left(plain.size() - decimals - 1);
    const QString subUnits = plain.right(decimals);
    const Currency wholeAmount = Currency::fromWhole(amount.wholePart());
    const bool subUnitsPresent = subUnits != QString(decimals, QLatin1Char('0'));
    const QString& lang = style.language;

    ChequeWords out;
    out.amount = amount;
    out.fractionWord = style.fractionWord;
    if (out.fractionWord == QLatin1String("Automatic") || out.fractionWord == QLatin1String("00/100"))
        out.fractionWord = QStringLiteral("Fils");

    std::optional<words::WordsResult> converted;
    // English, French and German get the whole digits as text; Portuguese and Spanish get the
    // whole amount; Russian gets the full amount and Arabic the full plain text. Any other
    // language leaves converted empty, so the text is only the currency name and fill.
    if (lang == QLatin1String("English"))
        converted = words::wordsInEnglish(whole);
    else if (lang == QLatin1String("French"))
        converted = words::wordsInFrench(whole);
    else if (lang == QLatin1String("German"))
        converted = words::wordsInGerman(whole);
    else if (lang == QLatin1String("Portuguese"))
        converted = words::wordsInPortuguese(wholeAmount, QString(), QString());
    else if (lang == QLatin1String("Spanish"))
        converted = words::wordsInSpanish(wholeAmount, QString());
    else if (lang == QLatin1String("Russian")) {
        // The Russian words end in whole kopecks; a third decimal would be
        // rounded away and the words would name another amount.
        if (amount.units() % 100 != 0)
            return {std::nullopt, amountBeyondKopecks()};
        converted = words::wordsInRussian(amount, style.russianKeyword);
    } else if (lang == QLatin1String("Arabic"))
        converted = words::wordsInArabic(plain, style.subUnits);
    if (converted && !converted->ok())
        return {std::nullopt, converted->reason()};
    const QString w = converted ? converted->words() : QString();

    if (lang == QLatin1String("Arabic")) {
        out.arabic = true;
        out.text = w;
    } else {
        QString t;
        // With two decimals this gives w, then "and ", then the words for "57", then the fraction
        // word and " Only ***". Three decimals drop the blank before the stars.
        if (lang == QLatin1String("English")) {
            if (subUnitsPresent)
                t = w + QStringLiteral("and ") + englishWords(subUnits) + out.fractionWord +
                    (decimals == 3 ? QStringLiteral(" Only***") : QStringLiteral(" Only ***"));
            else
                t = w + QStringLiteral("Only ***");
        } else if (lang == QLatin1String("Russian")) {
            // The Russian words already end with the kopecks, so only an amount with no kopecks
            // gets stars here.
            t = subUnitsPresent ? w : w + QStringLiteral("***");
        } else if (subUnitsPresent) {
            // Other languages write the decimals as a fraction: 1234.57 gives the words for 1234
            // followed by "-57/100 ***".
            t = w + QLatin1Char('-') + subUnits + (decimals == 3 ? QStringLiteral("/1000 ***") : QStringLiteral("/100 ***"));
        } else {
            t = w + QStringLiteral("***");
        }
        t = style.currencyName + t;
        if (style.capitals)
            t = t.toUpper();
        // Every non-Arabic text gets these four stars after its own, so "...Only ***" ends as
        // "...Only *******".
        out.text = t + QStringLiteral("****");
    }

    QString figures = style.symbol + amount.toGroupedString(decimals);
    // Block style turns "$1,234.00" into "$1,234$" and "$1,234.57" into "$1,234.57$". Style "A"
    // removes separators after this.
    if (style.block == QLatin1String("1")) {
        if (figures.endsWith(QLatin1String(".00")))
            figures.chop(3);
        else if (figures.endsWith(QLatin1String(".000")))
            figures.chop(4);
        figures += style.symbol;
    }
    if (style.numberStyle == QLatin1String("A"))
        figures.remove(QLatin1Char(','));
    out.figures = figures;
    return {out, QString()};
}

WordsLines fillWordsLines(const QStringList& wrapped)
{
    WordsLines lines;
    // ["ONE", "TWO", "THREE"] gives line1 "ONE " and line2 " TWO  THREE "; an empty list leaves
    // both lines empty.
    for (qsizetype i = 0; i < wrapped.size(); ++i) {
        if (i == 0)
            lines.line1 = wrapped[i] + QLatin1Char(' ');
        else
            lines.line2 += QLatin1Char(' ') + wrapped[i] + QLatin1Char(' ');
    }
    return lines;
}

QString fillInFront(const QString& text, QChar fill, double spare, double fieldWidth, const WidthFn& width)
{
    QString t = text;
    double w = width(t);
    while (w + spare < fieldWidth) {
        const QString longer = fill + t;
        const double wider = width(longer);
        // Without this stop, a width function that ignores the added fill would keep the loop
        // running forever.
        if (wider <= w)
            break;
        t = longer;
        w = wider;
    }
    return t;
}

AlignedFigures rightAlignFigures(const QString& figures, double boxWidth, const WidthFn& width)
{
    QString t = figures;
    t.replace(QLatin1Char('.'), QStringLiteral(" .      "));
    // Padding stops once the text is at least the box width less 200 twips.
    t = fillInFront(t, QLatin1Char(' '), 200, boxWidth, width);
    AlignedFigures out;
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        // The offset is the width of everything up to and including the first point, so the
        // separator follows the point however much padding was added.
        out.separatorOffset = width(t.left(point + 1));
    } else {
        // Without a point every blank goes, including the padding just added.
        t.remove(QLatin1Char(' '));
    }
    out.text = t;
    return out;
}

double fittedPoints(double points, double fieldWidth, const std::function<double(double)>& widthAt)
{
    // The limit is tested after the decrement, so a size already at 6 or less that is too wide
    // still drops once (6 to 5). Starting from 12, the loop stops at 6 at the latest.
    while (widthAt(points) > fieldWidth) {
        points -= 1;
        if (points <= 6)
            break;
    }
    return points;
}

} // namespace pv::cheque
