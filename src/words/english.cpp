#include "words/english.h"

#include <QStringView>
#include <cstdint>

#include "words/numbertext.h"
#include "words/pieces.h"

namespace pv::words {

namespace {

constexpr QStringView ones[] = {u"Zero", u"One", u"Two", u"Three", u"Four",
                                u"Five", u"Six", u"Seven", u"Eight", u"Nine"};
constexpr QStringView teens[] = {u"Ten", u"Eleven", u"Twelve", u"Thirteen", u"Fourteen",
                                 u"Fifteen", u"Sixteen", u"Seventeen", u"Eighteen", u"Nineteen"};
constexpr QStringView tens[] = {{}, {}, u"Twenty", u"Thirty", u"Forty",
                                u"Fifty", u"Sixty", u"Seventy", u"Eighty", u"Ninety"};

void word(QString& out, QStringView w)
{
    out += w;
    out += QLatin1Char(' ');
}

// The words of v below a thousand, each followed by one blank; a lower part
// that is zero is left out, so "Zero" only comes from v itself being 0.
void appendBelowThousand(QString& out, int v)
{
    if (v < 10) {
        word(out, ones[v]);
    } else if (v < 20) {
        word(out, teens[v - 10]);
    } else if (v < 100) {
        word(out, tens[v / 10]);
        if (v % 10 != 0)
            word(out, ones[v % 10]);
    } else {
        word(out, ones[v / 100]);
        word(out, u"Hundred");
        if (v % 100 != 0)
            appendBelowThousand(out, v % 100);
    }
}

const detail::TextTable& belowThousand()
{
    static const detail::TextTable table(1000, appendBelowThousand);
    return table;
}

// The number is written in groups of three digits, each group that is not
// zero followed by its scale word.
constexpr QStringView scaleWords[] = {{}, u"Thousand ", u"Million ", u"Billion ", u"Trillion "};
constexpr QStringView blank = u" ";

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
    if (number->wholeDigits > 15)
        return WordsResult::refused(Refusal::TooLarge);
    const detail::TextTable& below = belowThousand();
    int groups[5];
    uint64_t rest = number->wholeValue;
    for (int& g : groups) {
        g = int(rest % 1000);
        rest /= 1000;
    }
    detail::Pieces text;
    text.add(blank);
    for (int scale = 4; scale >= 0; --scale) {
        if (groups[scale] != 0) {
            text.add(below[groups[scale]]);
            text.add(scaleWords[scale]);
        }
    }
    if (text.count() == 1)
        text.add(below[0]);   // "Zero "
    return WordsResult::success(text.text());
}

} // namespace pv::words
