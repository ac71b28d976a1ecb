/*
 * Turns a voucher amount into figures and words. Each worded form splits amountText into the
 * whole-unit digits and the 2 or 3 sub-unit digits. It passes the digits, or their parsed value,
 * to the converter of the chosen language. A sub-unit suffix is appended only when the converter
 * succeeds; a refusal is passed on, and a too-large one is reduced to its bare reason.
 */
#include "vouchers/voucherwords.h"

#include "words/arabic.h"
#include "words/english.h"
#include "words/frenchgerman.h"
#include "words/indian.h"
#include "words/portuguese.h"
#include "words/russian.h"
#include "words/spanish.h"

namespace pv::vouchers {

namespace {

struct Parts {
    QString whole;      // the whole units as digits
    QString fraction;   // the sub-units, 2 or 3 digits
};

// Cuts at the decimal point that amountText puts before the last 2 or 3 digits: "1234.50" gives
// whole "1234" and fraction "50".
Parts split(Currency amount, bool thousandSubUnits)
{
    const QString a = amountText(amount, thousandSubUnits);
    const int digits = thousandSubUnits ? 3 : 2;
    return {a.left(a.size() - digits - 1), a.right(digits)};
}

// English, French and German take the digit text; Russian, Portuguese and Spanish take its value,
// 0 when it does not parse. Any other language succeeds with no words, so only the suffix is left.
words::WordsResult wholeWords(const QString& whole, const QString& language)
{
    using namespace pv::words;
    const Currency units = Currency::parse(whole).value_or(Currency{});
    if (language == QLatin1String("English"))
        return wordsInEnglish(whole);
    if (language == QLatin1String("French"))
        return wordsInFrench(whole);
    if (language == QLatin1String("German"))
        return wordsInGerman(whole);
    if (language == QLatin1String("Russian"))
        return wholeWordsInRussian(units);   // the sub-units follow as figures
    if (language == QLatin1String("Portuguese"))
        return wordsInPortuguese(units, {}, {});
    if (language == QLatin1String("Spanish"))
        return wordsInSpanish(units, {});
    return WordsResult::success({});
}

// A converter's refusal in the words the voucher windows use for it: an
// amount too large is said as the cheque window says it, whatever the
// converter's own text.
words::WordsResult voucherRefusal(const words::WordsResult& r)
{
    if (r.refusal() == words::Refusal::TooLarge)
        return words::WordsResult::refused(words::Refusal::TooLarge);
    return r;
}

words::WordsResult followedBy(const words::WordsResult& r, const QString& suffix)
{
    return r.ok() ? words::WordsResult::success(r.words() + suffix) : voucherRefusal(r);
}

} // namespace

QString amountText(Currency amount, bool thousandSubUnits)
{
    return amount.toString(thousandSubUnits ? 3 : 2);
}

QString voucherFigures(Currency amount, bool thousandSubUnits)
{
    const int decimals = thousandSubUnits ? 3 : 2;
    // 1000.00 is grouped as "1,000.00", while 999.99 itself stays plain.
    if (amount > *Currency::parse(QStringLiteral("999.99")))
        return amount.toGroupedString(decimals);
    return amount.toString(decimals);
}

words::WordsResult voucherWords(Currency amount, bool thousandSubUnits, const QString& amtLanguage)
{
    if (amtLanguage == QLatin1String("Arabic"))
        return voucherRefusal(words::wordsInArabic(amountText(amount, thousandSubUnits),
                                                   thousandSubUnits ? QStringLiteral("1000") : QStringLiteral("100")));
    const Parts p = split(amount, thousandSubUnits);
    // Sub-units that are all zeros, as "00", give only "***". 1234.05 gives the whole words
    // followed by "- 05/100 ***".
    const bool none = p.fraction.count(QLatin1Char('0')) == p.fraction.size();
    const QString suffix = none ? QStringLiteral("***")
                                : QStringLiteral("- ") + p.fraction
                                      + (thousandSubUnits ? QStringLiteral("/1000 ***") : QStringLiteral("/100 ***"));
    return followedBy(wholeWords(p.whole, amtLanguage), suffix);
}

words::WordsResult chequeVoucherWords(Currency amount, bool thousandSubUnits, const QString& wordsStyle)
{
    if (wordsStyle == QLatin1String("A"))
        return voucherRefusal(words::wordsInRupees(amount));
    // Unlike voucherWords, zero sub-units are still written: 12.00 ends in " 00/100 Only".
    const Parts p = split(amount, thousandSubUnits);
    return followedBy(words::wordsInEnglish(p.whole),
                      QLatin1Char(' ') + p.fraction
                          + (thousandSubUnits ? QStringLiteral("/1000 Only") : QStringLiteral("/100 Only")));
}

} // namespace pv::vouchers
