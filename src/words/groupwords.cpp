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

// The first letter of every word upper case, every other letter lower case.
void toProperCase(QString& text, qsizetype from)
{
    bool wordStart = true;
    for (qsizetype i = from; i < text.size(); ++i) {
        QChar& c = text[i];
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

// A group: the small word of the hundreds digit and the hundred word when
// that digit is not 0; then two digits 20..99 as the tens word and the units
// word, 1..19 as one small word, 0 as nothing.
void appendGroup(QString& out, const GroupVocabulary& v, int value)
{
    if (value >= 100) {
        out += smallWordOf(v, value / 100);
        out += v.hundred;
    }
    const int t = value % 100;
    if (t >= 20) {
        out += v.tens[t / 10];
        out += smallWordOf(v, t % 10);
    } else {
        out += smallWordOf(v, t);
    }
}

enum Fixed { BeforeFraction = 4, AfterFraction = 5 };

} // namespace

GroupLanguage::GroupLanguage(const GroupVocabulary& vocabulary)
    : vocabulary_(vocabulary),
      groups_(1000,
              [&vocabulary](QString& out, int value) {
                  const qsizetype from = out.size();
                  appendGroup(out, vocabulary, value);
                  toProperCase(out, from);
              }),
      fixed_(6, [&vocabulary](QString& out, int i) {
          const qsizetype from = out.size();
          out += i < 4 ? vocabulary.groupWords[i]
                       : i == BeforeFraction ? vocabulary.beforeFraction : vocabulary.afterFraction;
          toProperCase(out, from);
      })
{
}

WordsResult GroupLanguage::words(QStringView digits) const
{
    const auto number = readNumberText(digits);
    if (!number)
        return WordsResult::refused(Refusal::NotANumber);
    if (number->negative)
        return WordsResult::refused(Refusal::Negative);
    if (number->wholeDigits > 12)
        return WordsResult::refused(Refusal::TooLarge);
    uint64_t whole = number->wholeValue;
    int cents = number->roundedFraction(2);
    if (cents == 100) {
        ++whole;
        cents = 0;
        if (whole > 999'999'999'999ULL)
            return WordsResult::refused(Refusal::TooLarge);
    }

    int groups[4];   // billions first
    uint64_t rest = whole;
    for (int g = 3; g >= 0; --g) {
        groups[g] = int(rest % 1000);
        rest /= 1000;
    }
    Pieces text;
    for (int g = 0; g < 4; ++g) {
        if (groups[g] != 0) {
            text.add(groups_[groups[g]]);
            text.add(fixed_[g]);
        }
    }
    if (cents > 0) {
        if (whole > 0)
            text.add(fixed_[BeforeFraction]);
        text.add(groups_[cents]);
        text.add(fixed_[AfterFraction]);
    }
    return WordsResult::success(text.text());
}

QString GroupLanguage::smallWord(const QString& number) const
{
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    return ok ? smallWordOf(vocabulary_, n).toString() : QString();
}

} // namespace pv::words::detail
