#include "words/groupwords.h"

#include <cstdint>

#include "words/numbertext.h"

namespace pv::words::detail {

namespace {

// A blank and the control characters null, tab, line feed, vertical tab,
// form feed and carriage return separate words; a hyphen does not.
bool separatesWords(QChar c)
{
    return c == QLatin1Char(' ') || c.unicode() == 0 || (c.unicode() >= 9 && c.unicode() <= 13);
}

void toProperCase(QString& text)
{
    bool wordStart = true;
    for (QChar& c : text) {
        if (separatesWords(c)) {
            wordStart = true;
            continue;
        }
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
}

QStringView smallWordOf(const GroupVocabulary& v, int n)
{
    if (n >= 1 && n <= 19)
        return v.small[n];
    if (n >= 20 && n <= 90 && n % 10 == 0)
        return v.tens[n / 10];
    return {};
}

// Two digits: 20..99 as the tens word and the units word, 1..19 from the
// small words, 0 as nothing.
void appendTwoDigits(QString& out, const GroupVocabulary& v, int t)
{
    if (t >= 20) {
        out += v.tens[t / 10];
        out += smallWordOf(v, t % 10);
    } else {
        out += smallWordOf(v, t);
    }
}

} // namespace

WordsResult groupWords(const GroupVocabulary& v, QStringView digits)
{
    const auto number = readNumberText(digits);
    if (!number)
        return WordsResult::refused(Refusal::NotANumber);
    if (number->negative)
        return WordsResult::refused(Refusal::Negative);
    if (number->whole.size() > 12)
        return WordsResult::refused(Refusal::TooLarge);
    uint64_t whole = number->wholeValue();
    int cents = number->roundedFraction(2);
    if (cents == 100) {
        ++whole;
        cents = 0;
        if (whole > 999'999'999'999ULL)
            return WordsResult::refused(Refusal::TooLarge);
    }

    QString out;
    out.reserve(200);
    uint64_t divisor = 1'000'000'000;
    for (int g = 0; g < 4; ++g, divisor /= 1000) {
        const int value = int(whole / divisor % 1000);
        if (value == 0)
            continue;
        if (value >= 100) {
            out += smallWordOf(v, value / 100);
            out += v.hundred;
        }
        appendTwoDigits(out, v, value % 100);
        out += v.groupWords[g];
    }
    if (cents > 0) {
        if (whole > 0)
            out += v.beforeFraction;
        appendTwoDigits(out, v, cents);
        out += v.afterFraction;
    }
    toProperCase(out);
    return WordsResult::success(std::move(out));
}

QString smallWord(const GroupVocabulary& v, const QString& number)
{
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    return ok ? smallWordOf(v, n).toString() : QString();
}

} // namespace pv::words::detail
