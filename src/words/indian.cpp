#include "words/indian.h"

#include <QStringView>

#include "words/pieces.h"

namespace pv::words {

namespace {

// Rupee words each carry their trailing blank; the paisa words do not.
constexpr QStringView digitWords[] = {u"Zero ", u"One ", u"Two ", u"Three ", u"Four ",
                                      u"Five ", u"Six ", u"Seven ", u"Eight ", u"Nine "};
constexpr QStringView teenWords[] = {u"Ten ", u"Eleven ", u"Twelve ", u"Thirteen ", u"Fourteen ",
                                     u"Fifteen ", u"Sixteen ", u"Seventeen ", u"Eighteen ",
                                     u"Nineteen "};
constexpr QStringView tensWordsTable[] = {{}, {}, u"Twenty ", u"Thirty ", u"Forty ",
                                          u"Fifty ", u"Sixty ", u"Seventy ", u"Eighty ",
                                          u"Ninety "};
constexpr QStringView hundred = u"Hundred ";
constexpr QStringView thousand = u"Thousand ";
constexpr QStringView lakh = u"Lakh ";
constexpr QStringView crore = u"Crore ";
constexpr QStringView andWord = u"And ";

// The rupees are read in groups from the right: the last three digits, then
// pairs of digits for thousands, lakhs and crores, a single digit for
// hundreds of crores, pairs for thousands and lakhs of crores and a single
// digit for crores of crores.
//
// A pair whose tens place lies within the number: a units digit d other
// than 0 is written as its digit word, turned into the teen word after a 1
// ("Fifteen "), put after the tens word after 2 to 9 ("Twenty Five "), and
// after "And " after a 0 ("And Five "); the scale word follows. A units digit
// 0 writes the tens word and the scale word ("Twenty Thousand "), or nothing
// for 00, except that the crores pair writes "Crore " even for 00, so that
// the groups above it read as hundreds, thousands and lakhs of crores.
void appendPair(QString& out, int pair, QStringView scale, bool scaleForZero)
{
    const int t = pair / 10;
    const int u = pair % 10;
    if (u != 0) {
        if (t == 0) {
            out += andWord;
            out += digitWords[u];
        } else if (t == 1) {
            out += teenWords[u];
        } else {
            out += tensWordsTable[t];
            out += digitWords[u];
        }
        out += scale;
    } else if (t != 0) {
        out += t == 1 ? teenWords[0] : tensWordsTable[t];
        out += scale;
    } else if (scaleForZero) {
        out += scale;
    }
}

// The words of the last three digits of a number of two digits or more.
void appendLastThree(QString& out, int v)
{
    if (v >= 100) {
        out += digitWords[v / 100];
        out += hundred;
    }
    appendPair(out, v % 100, {}, false);
}

struct Tables {
    detail::TextTable lastThree{1000, appendLastThree};
    detail::TextTable thousands{100, [](QString& out, int p) { appendPair(out, p, thousand, false); }};
    detail::TextTable lakhs{100, [](QString& out, int p) { appendPair(out, p, lakh, false); }};
    detail::TextTable crores{100, [](QString& out, int p) { appendPair(out, p, crore, true); }};
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

int digitCount(int64_t v)
{
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// A pair group whose lower digit is at position `low` (counted from the
// right, 1 for the units); a number that ends within the pair has a single
// leading digit there, written with the scale word unless it is 0.
void addPair(detail::Pieces& text, int64_t rupees, int n, int low, int64_t unit,
             const detail::TextTable& pairs, QStringView scale)
{
    if (n < low)
        return;
    const int pair = int(rupees / unit % 100);
    if (n > low) {
        text.add(pairs[pair]);
    } else if (pair != 0) {
        text.add(digitWords[pair]);
        text.add(scale);
    }
}

void addSingle(detail::Pieces& text, int64_t rupees, int n, int position, int64_t unit,
               QStringView scale)
{
    if (n < position)
        return;
    const int d = int(rupees / unit % 10);
    if (d != 0) {
        text.add(digitWords[d]);
        text.add(scale);
    }
}

void addRupeeWords(detail::Pieces& text, int64_t rupees)
{
    const Tables& t = tables();
    const int n = digitCount(rupees);
    if (n == 1) {
        text.add(digitWords[rupees]);   // "Zero " only for the single digit 0
        return;
    }
    addSingle(text, rupees, n, 15, 100'000'000'000'000, crore);
    addPair(text, rupees, n, 13, 1'000'000'000'000, t.lakhs, lakh);
    addPair(text, rupees, n, 11, 10'000'000'000, t.thousands, thousand);
    addSingle(text, rupees, n, 10, 1'000'000'000, hundred);
    addPair(text, rupees, n, 8, 10'000'000, t.crores, crore);
    addPair(text, rupees, n, 6, 100'000, t.lakhs, lakh);
    addPair(text, rupees, n, 4, 1'000, t.thousands, thousand);
    text.add(t.lastThree[int(rupees % 1000)]);
}

constexpr QStringView paisaTeens[] = {u"Ten", u"Eleven", u"Twelve", u"Thirteen", u"Fourteen",
                                      u"Fifteen", u"Sixteen", u"Seventeen", u"Eighteen",
                                      u"Nineteen"};
constexpr QStringView paisaUnits[] = {{}, u"One", u"Two", u"Three", u"Four",
                                      u"Five", u"Six", u"Seven", u"Eight", u"Nine"};

// The paisa words of two digits: the teen word, or the tens word with its
// blank followed by the unit word without one.
void addPaisaWords(detail::Pieces& text, int tens, int units)
{
    if (tens == 1) {
        text.add(paisaTeens[units]);
    } else {
        text.add(tensWordsTable[tens]);
        text.add(paisaUnits[units]);
    }
}

bool isAsciiDigit(QChar c)
{
    return unsigned(c.unicode() - u'0') <= 9u;
}

} // namespace

QString unitWord(const QString& digit)
{
    bool ok = false;
    const int value = digit.trimmed().toInt(&ok);
    return ok && value >= 1 && value <= 9 ? paisaUnits[value].toString() : QString();
}

QString tensWords(const QString& twoDigits)
{
    if (twoDigits.size() != 2 || !isAsciiDigit(twoDigits[0]) || !isAsciiDigit(twoDigits[1]))
        return QString();
    detail::Pieces text;
    addPaisaWords(text, twoDigits[0].unicode() - u'0', twoDigits[1].unicode() - u'0');
    return text.text();
}

WordsResult wordsInRupees(pv::Currency amount)
{
    if (amount.isNegative())
        return WordsResult::refused(Refusal::Negative);

    detail::Pieces text;
    const int64_t rupees = amount.wholePart();
    if (rupees == 1) {
        text.add(u"One Rupee");
    } else {
        text.add(u"Rupees ");
        addRupeeWords(text, rupees);
    }

    // The paisas are the first two decimals as they stand.
    const int paisas = int(amount.fractionUnits() / 100);
    if (paisas == 1) {
        text.add(u" and One Paisa");
    } else if (paisas != 0) {
        text.add(u" and ");
        addPaisaWords(text, paisas / 10, paisas % 10);
        text.add(u" Paisas");
    }
    text.add(u" Only");
    return WordsResult::success(text.text());
}

} // namespace pv::words
