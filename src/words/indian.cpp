#include "words/indian.h"

#include <QStringView>
#include <array>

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

enum class Kind { Units, Tens };
enum class When { DigitNotZero, Always };
struct Position {
    Kind kind;
    QStringView scale;
    When when;   // for a tens position: when its scale word is written
};
// Indexed by the position counted from the right, 1 for the units digit.
constexpr Position positions[] = {
    {Kind::Units, {}, When::Always},
    {Kind::Units, {}, When::Always},
    {Kind::Tens, {}, When::Always},
    {Kind::Units, hundred, When::Always},
    {Kind::Units, thousand, When::Always},
    {Kind::Tens, thousand, When::DigitNotZero},
    {Kind::Units, lakh, When::Always},
    {Kind::Tens, lakh, When::DigitNotZero},
    {Kind::Units, crore, When::Always},
    {Kind::Tens, crore, When::Always},
    {Kind::Units, hundred, When::Always},
    {Kind::Units, thousand, When::Always},
    {Kind::Tens, thousand, When::DigitNotZero},
    {Kind::Units, lakh, When::Always},
    {Kind::Tens, lakh, When::DigitNotZero},
    {Kind::Units, crore, When::Always},
};

// The rupee words are written from the units digit leftwards, each piece in
// front of the text so far; the pieces are kept last-first and joined at the
// end.
class Pieces {
public:
    void putInFront(QStringView p) { items_[count_++] = p; }
    QStringView& front() { return items_[count_ - 1]; }
    bool empty() const { return count_ == 0; }
    void dropZero()
    {
        if (count_ > 0 && items_[0] == digitWords[0]) {
            for (int i = 1; i < count_; ++i)
                items_[i - 1] = items_[i];
            --count_;
        }
    }
    bool isExactly(QStringView p) const { return count_ == 1 && items_[0] == p; }
    void appendTo(QString& out) const
    {
        for (int i = count_ - 1; i >= 0; --i)
            out += items_[i];
    }

private:
    std::array<QStringView, 48> items_{};   // at most 3 pieces per digit
    int count_ = 0;
};

Pieces rupeeWords(int64_t rupees)
{
    char16_t digits[20];
    int n = 0;
    do {
        digits[n++] = char16_t(rupees % 10);   // digits[0] is the units digit
        rupees /= 10;
    } while (rupees > 0);

    Pieces text;
    for (int pos = 1; pos <= n; ++pos) {
        const int d = digits[pos - 1];
        const int right = pos > 1 ? digits[pos - 2] : 0;
        const Position& p = positions[pos];
        if (p.kind == Kind::Units) {
            if (d != 0) {
                if (!p.scale.isEmpty())
                    text.putInFront(p.scale);
                text.putInFront(digitWords[d]);
            } else if (pos == 1) {
                text.putInFront(digitWords[0]);
            }
            continue;
        }
        if (right == 0 && !p.scale.isEmpty() && (p.when == When::Always || d != 0))
            text.putInFront(p.scale);
        if (d == 0) {
            if (right != 0)
                text.putInFront(andWord);
        } else if (d == 1) {
            if (right == 0)
                text.putInFront(teenWords[0]);
            else
                text.front() = teenWords[right];
        } else {
            text.putInFront(tensWordsTable[d]);
        }
        text.dropZero();
    }
    return text;
}

constexpr QStringView paisaUnits[] = {{}, u"One", u"Two", u"Three", u"Four",
                                      u"Five", u"Six", u"Seven", u"Eight", u"Nine"};
constexpr QStringView paisaTeens[] = {u"Ten", u"Eleven", u"Twelve", u"Thirteen", u"Fourteen",
                                      u"Fifteen", u"Sixteen", u"Seventeen", u"Eighteen",
                                      u"Nineteen"};

QStringView unitWordOf(int value)
{
    return value >= 1 && value <= 9 ? paisaUnits[value] : QStringView();
}

QString tensWordsOf(int tens, int units)
{
    if (tens == 1)
        return paisaTeens[units].toString();
    QString out;
    out += tensWordsTable[tens];
    out += unitWordOf(units);
    return out;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString unitWord(const QString& digit)
{
    bool ok = false;
    const int value = digit.trimmed().toInt(&ok);
    return ok ? unitWordOf(value).toString() : QString();
}

QString tensWords(const QString& twoDigits)
{
    if (twoDigits.size() != 2 || !isAsciiDigit(twoDigits[0]) || !isAsciiDigit(twoDigits[1]))
        return QString();
    return tensWordsOf(twoDigits[0].unicode() - '0', twoDigits[1].unicode() - '0');
}

WordsResult wordsInRupees(pv::Currency amount)
{
    if (amount.isNegative())
        return WordsResult::refused(Refusal::Negative);

    QString out;
    out.reserve(200);
    const Pieces rupees = rupeeWords(amount.wholePart());
    if (rupees.isExactly(digitWords[1])) {
        out += u"One Rupee";
    } else {
        out += u"Rupees ";
        rupees.appendTo(out);
    }

    if (amount.fractionUnits() != 0) {
        const int paisas = int(amount.fractionUnits() / 100);   // the first two decimals as they stand
        const QString paisaWords = tensWordsOf(paisas / 10, paisas % 10);
        if (paisaWords == u"One") {
            out += u" and One Paisa";
        } else if (!paisaWords.isEmpty()) {
            out += u" and ";
            out += paisaWords;
            out += u" Paisas";
        }
    }
    out += u" Only";
    return WordsResult::success(std::move(out));
}

} // namespace pv::words
