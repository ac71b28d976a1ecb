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

Parts split(Currency amount, bool thousandSubUnits)
{
    const QString a = amountText(amount, thousandSubUnits);
    const int digits = thousandSubUnits ? 3 : 2;
    return {a.left(a.size() - digits - 1), a.right(digits)};
}

QString wholeWords(const QString& whole, const QString& language)
{
    using namespace pv::words;
    const Currency units = Currency::parse(whole).value_or(Currency{});
    WordsResult r = WordsResult::refused(Refusal::NotANumber);
    if (language == QLatin1String("English"))
        r = wordsInEnglish(whole);
    else if (language == QLatin1String("French"))
        r = wordsInFrench(whole);
    else if (language == QLatin1String("German"))
        r = wordsInGerman(whole);
    else if (language == QLatin1String("Russian"))
        r = wholeWordsInRussian(units);   // the sub-units follow as figures
    else if (language == QLatin1String("Portuguese"))
        r = wordsInPortuguese(units, {}, {});
    else if (language == QLatin1String("Spanish"))
        r = wordsInSpanish(units, {});
    return r.wordsOr({});
}

} // namespace

QString amountText(Currency amount, bool thousandSubUnits)
{
    return amount.toString(thousandSubUnits ? 3 : 2);
}

QString voucherFigures(Currency amount, bool thousandSubUnits)
{
    const int decimals = thousandSubUnits ? 3 : 2;
    if (amount > *Currency::parse(QStringLiteral("999.99")))
        return amount.toGroupedString(decimals);
    return amount.toString(decimals);
}

QString voucherWords(Currency amount, bool thousandSubUnits, const QString& amtLanguage)
{
    if (amtLanguage == QLatin1String("Arabic"))
        return words::wordsInArabic(amountText(amount, thousandSubUnits),
                                    thousandSubUnits ? QStringLiteral("1000") : QStringLiteral("100"))
            .wordsOr({});
    const Parts p = split(amount, thousandSubUnits);
    const bool none = p.fraction.count(QLatin1Char('0')) == p.fraction.size();
    const QString suffix = none ? QStringLiteral("***")
                                : QStringLiteral("- ") + p.fraction
                                      + (thousandSubUnits ? QStringLiteral("/1000 ***") : QStringLiteral("/100 ***"));
    return wholeWords(p.whole, amtLanguage) + suffix;
}

QString chequeVoucherWords(Currency amount, bool thousandSubUnits, const QString& wordsStyle)
{
    if (wordsStyle == QLatin1String("A"))
        return words::wordsInRupees(amount).wordsOr({});
    const Parts p = split(amount, thousandSubUnits);
    return words::wordsInEnglish(p.whole).wordsOr({}) + QLatin1Char(' ') + p.fraction
           + (thousandSubUnits ? QStringLiteral("/1000 Only") : QStringLiteral("/100 Only"));
}

} // namespace pv::vouchers
