// Converts the same 100,000 amounts with each words converter and with ICU's
// spell-out number format for the nearest locale, and prints nanoseconds per
// amount for both and how many times faster the converter is.
//
// Every converter is given what its callers give it (digit texts, Currency
// amounts, the formatted figures for the Arabic words). ICU is given the
// whole units as an integer, and the cents as a second integer where the
// converter writes them in words too (Indian English, Arabic), and its words
// are handed over as a QString, as a converter built on it would have to.
// Each side is timed three times and its best run counts.
#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "core/session.h"
#include "platform/currency.h"
#include "words/arabic.h"
#include "words/english.h"
#include "words/frenchgerman.h"
#include "words/indian.h"
#include "words/portuguese.h"
#include "words/russian.h"
#include "words/spanish.h"

using namespace pv::words;
using pv::Currency;

namespace {

constexpr int amountCount = 100'000;

struct Amounts {
    std::vector<Currency> amount;       // with cents
    std::vector<Currency> whole;        // the whole units
    std::vector<int64_t> wholeValue;
    std::vector<int> cents;
    std::vector<QString> wholeDigits;   // "1234"
    std::vector<QString> figures;       // "#1,234.50"
};

// Whole units spread evenly over the number of digits, up to 999,999,999
// (the smallest limit among the converters), with any cents.
Amounts makeAmounts()
{
    std::mt19937_64 random(20240601);
    std::uniform_int_distribution<int> digits(1, 9);
    std::uniform_int_distribution<int> cents(0, 99);
    Amounts a;
    for (int i = 0; i < amountCount; ++i) {
        int64_t top = 1;
        for (int d = digits(random); d > 0; --d)
            top *= 10;
        const int64_t whole = std::uniform_int_distribution<int64_t>(0, top - 1)(random);
        const int c = cents(random);
        const Currency amount = Currency::fromUnits(whole * Currency::Scale + c * 100);
        a.amount.push_back(amount);
        a.whole.push_back(Currency::fromWhole(whole));
        a.wholeValue.push_back(whole);
        a.cents.push_back(c);
        a.wholeDigits.push_back(QString::number(whole));
        a.figures.push_back(QLatin1Char('#') + amount.toGroupedString(2));
    }
    return a;
}

template <typename F>
double nanosecondsPerAmount(F&& convertOne)
{
    for (int i = 0; i < amountCount / 10; ++i)   // warm up
        convertOne(i);
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < amountCount; ++i)
            convertOne(i);
        const auto took = std::chrono::steady_clock::now() - start;
        const double ns = std::chrono::duration<double, std::nano>(took).count() / amountCount;
        best = run == 0 ? ns : std::min(best, ns);
    }
    return best;
}

// Times one converter and ICU's spell-out for `locale` on the same amounts
// and prints a line of the table.
template <typename Ours>
void compare(const Amounts& a, const char* name, const char* locale, bool centsInWords, Ours&& ours,
             int64_t& sink)
{
    const double oursNs = nanosecondsPerAmount([&](int i) { sink += ours(i).words().size(); });

    UErrorCode status = U_ZERO_ERROR;
    icu::RuleBasedNumberFormat icu(icu::URBNF_SPELLOUT, icu::Locale(locale), status);
    if (U_FAILURE(status)) {
        std::printf("%-16s %-6s ICU spell-out not available: %s\n", name, locale, u_errorName(status));
        return;
    }
    const double icuNs = nanosecondsPerAmount([&](int i) {
        icu::UnicodeString text;
        icu.format(static_cast<int64_t>(a.wholeValue[i]), text);
        if (centsInWords && a.cents[i] != 0) {
            icu::UnicodeString cents;
            icu.format(static_cast<int64_t>(a.cents[i]), cents);
            text += cents;
        }
        const QString words(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
        sink += words.size();
    });
    std::printf("%-16s %-6s %12.0f %12.0f %7.1fx\n", name, locale, oursNs, icuNs, icuNs / oursNs);
}

} // namespace

int main()
{
    const Amounts a = makeAmounts();
    pv::session().amtSymbol = QStringLiteral("#");
    const QString rouble = QStringLiteral("руб");
    const QString none;
    const QString hundredths = QStringLiteral("100");

    std::printf("%d amounts, whole units of 1 to 9 digits with cents\n\n", amountCount);
    std::printf("%-16s %-6s %12s %12s %8s\n", "converter", "ICU", "ours ns", "ICU ns", "ratio");
    int64_t sink = 0;
    compare(a, "English", "en", false, [&](int i) { return wordsInEnglish(a.wholeDigits[i]); }, sink);
    compare(a, "Indian English", "en_IN", true, [&](int i) { return wordsInRupees(a.amount[i]); }, sink);
    compare(a, "Arabic", "ar", true, [&](int i) { return wordsInArabic(a.figures[i], hundredths); }, sink);
    compare(a, "Portuguese", "pt_PT", false, [&](int i) { return wordsInPortuguese(a.whole[i], none, none); },
            sink);
    compare(a, "French", "fr", false, [&](int i) { return wordsInFrench(a.wholeDigits[i]); }, sink);
    compare(a, "German", "de", false, [&](int i) { return wordsInGerman(a.wholeDigits[i]); }, sink);
    compare(a, "Russian", "ru", false, [&](int i) { return wordsInRussian(a.amount[i], rouble); }, sink);
    compare(a, "Spanish", "es", false, [&](int i) { return wordsInSpanish(a.whole[i], none); }, sink);
    std::printf("\n(checksum %lld)\n", static_cast<long long>(sink));
    return 0;
}
