#include "words/russian.h"

#include <QStringView>
#include <cstdint>
#include <optional>

#include "words/pieces.h"

namespace pv::words {

namespace {

// Index 10 is empty: ten is written by the tens table.
constexpr QStringView units[] = {
    {}, u"один ", u"два ", u"три ", u"четыре ", u"пять ", u"шесть ", u"семь ", u"восемь ",
    u"девять ", {}, u"одиннадцать ", u"двенадцать ", u"тринадцать ", u"четырнадцать ",
    u"пятнадцать ", u"шестнадцать ", u"семнадцать ", u"восемнадцать ", u"девятнадцать "};
constexpr QStringView tens[] = {{}, u"десять ", u"двадцать ", u"тридцать ", u"сорок ",
                                u"пятьдесят ", u"шестьдесят ", u"семьдесят ", u"восемьдесят ",
                                u"девяносто "};
constexpr QStringView hundreds[] = {{}, u"сто ", u"двести ", u"триста ", u"четыреста ",
                                    u"пятьсот ", u"шестьсот ", u"семьсот ", u"восемьсот ",
                                    u"девятьсот "};

// The forms for one, for two to four, and for the rest.
struct Forms {
    QStringView one, few, many;
    QStringView of(int lastDigit) const
    {
        if (lastDigit == 1)
            return one;
        if (lastDigit >= 2 && lastDigit <= 4)
            return few;
        return many;
    }
};
// Used only before the thousands noun.
constexpr QStringView feminineOne = u"одна ";
constexpr QStringView feminineTwo = u"две ";

constexpr Forms billions{u"миллиард ", u"миллиарда ", u"миллиардов "};
constexpr Forms millions{u"миллион ", u"миллиона ", u"миллионов "};
constexpr Forms thousands{u"тысяча ", u"тысячи ", u"тысяч "};

// The nouns written for a currency keyword.
struct Nouns {
    Forms unit;
    Forms fraction;
};
struct KnownCurrency {
    QStringView contains;   // found in the keyword in any letter case
    Nouns nouns;
};
constexpr KnownCurrency knownCurrencies[] = {
    {u"руб", {{u"рубль", u"рубля", u"рублей"}, {u"копейка", u"копейки", u"копеек"}}},
    {u"дол", {{u"доллар", u"доллара", u"долларов"}, {u"цент", u"цента", u"центов"}}},
    {u"евр", {{u"евро", u"евро", u"евро"}, {u"цент", u"цента", u"центов"}}},
    {u"грив", {{u"гривна", u"гривны", u"гривен"}, {u"копейка", u"копейки", u"копеек"}}},
};
constexpr Forms hundredths{u"сотая", u"сотых", u"сотых"};

// The empty keyword writes no nouns; a keyword that names none of the known
// currencies is itself the currency noun. The views point into `keyword`.
Nouns nounsFor(const QString& keyword)
{
    if (keyword.isEmpty())
        return {};
    for (const KnownCurrency& c : knownCurrencies) {
        // the keywords of the currency list are in lower case: try that first
        if (keyword.contains(c.contains) || keyword.contains(c.contains, Qt::CaseInsensitive))
            return c.nouns;
    }
    return {{keyword, keyword, keyword}, hundredths};
}

constexpr int64_t wholeLimit = 1'000'000'000'000;

// The whole part in words, written by places from the left: hundreds, tens
// and units of each group, the group noun after the units of the group, a
// teen written at the units place, an empty thousands or millions group
// written not at all.
void addWhole(detail::Pieces& out, int64_t w)
{
    // s[0] is the leftmost digit; zero is the single digit 0, which gives no word.
    int len = 1;
    for (int64_t rest = w / 10; rest > 0; rest /= 10)
        ++len;
    int s[12];
    for (int i = len - 1; i >= 0; --i, w /= 10)
        s[i] = int(w % 10);
    for (int p = 1; p <= len; ++p) {
        const int d = s[p - 1];
        const int r = len - p + 1;
        const int previous = p > 1 ? s[p - 2] : -1;
        const bool teen = previous == 1;
        const bool emptyGroup = p > 2 && s[p - 3] == 0 && s[p - 2] == 0 && d == 0;
        switch (r) {
        case 3: case 6: case 9: case 12:
            out.add(hundreds[d]);
            break;
        case 2: case 5: case 8: case 11:
            if (!(d == 1 && s[p] != 0))
                out.add(tens[d]);
            break;
        case 10:
            out.add(units[teen ? 10 + d : d]);
            out.add(teen ? billions.many : billions.of(d));
            break;
        case 7:
            if (emptyGroup)
                break;
            out.add(units[teen ? 10 + d : d]);
            out.add(teen ? millions.many : millions.of(d));
            break;
        case 4:
            if (emptyGroup)
                break;
            if (teen) {
                out.add(units[10 + d]);
                out.add(thousands.many);
            } else {
                out.add(d == 1 ? feminineOne : d == 2 ? feminineTwo : units[d]);
                out.add(thousands.of(d));
            }
            break;
        case 1:
            if (!emptyGroup)
                out.add(units[teen ? 10 + d : d]);
            break;
        }
    }
}

// Why the whole part cannot be written; nothing when it can.
std::optional<Refusal> wholeRefusal(pv::Currency amount)
{
    if (amount.isNegative())
        return Refusal::Negative;
    if (amount.wholePart() >= wholeLimit)
        return Refusal::TooLarge;
    return std::nullopt;
}

void capitalise(QString& text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
}

} // namespace

WordsResult wholeWordsInRussian(pv::Currency amount)
{
    if (const std::optional<Refusal> why = wholeRefusal(amount))
        return WordsResult::refused(*why);
    detail::Pieces text;
    addWhole(text, amount.wholePart());
    QString out = text.text();
    capitalise(out);
    return WordsResult::success(std::move(out));
}

WordsResult wordsInRussian(pv::Currency amount, const QString& keyword)
{
    if (const std::optional<Refusal> why = wholeRefusal(amount))
        return WordsResult::refused(*why);
    const int64_t w = amount.wholePart();
    // Hundredths of the fraction, rounded half to even.
    const int64_t f = amount.fractionUnits();
    int k = int(f / 100);
    const int64_t rest = f % 100;
    if (rest > 50 || (rest == 50 && k % 2 == 1))
        ++k;
    if (k == 100)
        return WordsResult::refused(Refusal::FractionCarries);

    detail::Pieces text;
    addWhole(text, w);
    const Nouns nouns = nounsFor(keyword);
    const int u = int(w % 10);
    const int t = int(w % 100);
    text.add((t >= 11 && t <= 19) ? nouns.unit.many : nouns.unit.of(u));
    const char16_t figures[] = {u' ', char16_t(u'0' + k / 10), char16_t(u'0' + k % 10), u' '};
    text.add(QStringView(figures, 4));
    // 10 to 19 hundredths take the form for the rest.
    text.add((k >= 10 && k <= 19) ? nouns.fraction.many : nouns.fraction.of(k % 10));

    QString out = text.text();
    capitalise(out);
    return WordsResult::success(std::move(out));
}

} // namespace pv::words
