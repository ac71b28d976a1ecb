#include "words/english.h"

#include <QStringView>
#include <cstdint>

#include "words/numbertext.h"

namespace pv::words {

namespace {

constexpr QStringView ones[] = {u"Zero", u"One", u"Two", u"Three", u"Four",
                                u"Five", u"Six", u"Seven", u"Eight", u"Nine"};
constexpr QStringView teens[] = {u"Ten", u"Eleven", u"Twelve", u"Thirteen", u"Fourteen",
                                 u"Fifteen", u"Sixteen", u"Seventeen", u"Eighteen", u"Nineteen"};
constexpr QStringView tens[] = {{}, {}, u"Twenty", u"Thirty", u"Forty",
                                u"Fifty", u"Sixty", u"Seventy", u"Eighty", u"Ninety"};

struct Scale {
    uint64_t size;
    QStringView word;
};
constexpr Scale scales[] = {
    {1'000'000'000'000ULL, u"Trillion"},
    {1'000'000'000ULL, u"Billion"},
    {1'000'000ULL, u"Million"},
    {1'000ULL, u"Thousand"},
    {100ULL, u"Hundred"},
};

void word(QString& out, QStringView w)
{
    out += w;
    out += QLatin1Char(' ');
}

// Appends the words of v (below 10^15), each followed by one blank. A lower
// part that is zero is left out, so "Zero" only comes from v itself being 0.
void appendWords(QString& out, uint64_t v)
{
    if (v < 10) {
        word(out, ones[v]);
        return;
    }
    if (v < 20) {
        word(out, teens[v - 10]);
        return;
    }
    if (v < 100) {
        word(out, tens[v / 10]);
        if (v % 10 != 0)
            word(out, ones[v % 10]);
        return;
    }
    for (const Scale& s : scales) {
        if (v >= s.size) {
            appendWords(out, v / s.size);
            word(out, s.word);
            if (v % s.size != 0)
                appendWords(out, v % s.size);
            return;
        }
    }
}

} // namespace

WordsResult wordsInEnglish(const QString& digits)
{
    const auto number = detail::readNumberText(digits);
    if (!number)
        return WordsResult::refused(Refusal::NotANumber);
    if (number->negative)
        return WordsResult::refused(Refusal::Negative);
    if (!number->fractionIsZero())
        return WordsResult::refused(Refusal::NotWhole);
    if (number->whole.size() > 15)
        return WordsResult::refused(Refusal::TooLarge);
    QString out;
    out.reserve(160);
    out += QLatin1Char(' ');
    appendWords(out, number->wholeValue());
    return WordsResult::success(std::move(out));
}

} // namespace pv::words
