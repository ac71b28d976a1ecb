/*
 * Writes numbers and amounts in Arabic words. An amount text is stripped of separators and the
 * session's currency symbol and read as a number. Its whole units and rounded sub-units are each
 * spelled by addInteger, which splits a value into billions, millions, thousands and a rest below
 * 1000, joined by the conjunction. The words of 0 to 999 come from one table built on first use.
 * The session's account names give the currency and sub-unit words, with defaults when they are
 * empty.
 */
#include "words/arabic.h"

#include <QStringView>
#include <iterator>

#include "core/session.h"
#include "words/numbertext.h"
#include "words/pieces.h"

namespace pv::words {

namespace {

// Indexed by digit; entry 0 is empty, so a zero digit adds nothing.
constexpr QStringView ones[] = {{}, u"واحد", u"اثنان", u"ثلاثة", u"اربعة",
                                u"خمسة", u"ستة", u"سبعة", u"ثمانية", u"تسعة"};
constexpr QStringView tens[] = {{}, u"عشر", u"عشرون", u"ثلاثون", u"اربعون",
                                u"خمسون", u"ستون", u"سبعون", u"ثمانون", u"تسعون"};
constexpr QStringView eleven = u"احدى عشر";
constexpr QStringView twelve = u"اثنى عشر";
constexpr QStringView tenEnding = u"ة";
constexpr QStringView hundredWord = u"مائة";
constexpr QStringView twoHundred = u"مئتان";
constexpr QStringView conjunction = u" و";
constexpr QStringView defaultCurrency = u" درهم";
constexpr QStringView defaultSubUnit = u" فلس";
constexpr QStringView zeroWord = u" صفر";
constexpr QStringView closingAfterBoth = u" فقط لا غير ";
constexpr QStringView closing = u" فقط لا غير";

// The forms of a group word: for 1, for 2, after 3 to 10, after 11 to 999.
struct GroupWords {
    // The few and many forms begin with a blank because the number's words come before them; the
    // one and two forms stand alone.
    QStringView one, two, few, many;
};
constexpr GroupWords thousands{u"الف", u"الفان", u" آلاف", u" الف"};
constexpr GroupWords millions{u"مليون", u"مليونان", u" ملايين", u" مليون"};
constexpr GroupWords billions{u"مليار", u"ملياران", u" مليار", u" مليار"};

// Twelve digits, the same limit wordsInArabic puts on whole digits, so the billions stay below
// 1000 and fit the int of addGroup.
constexpr int64_t maxWhole = 999'999'999'999;

void appendBelowHundred(QString& out, int v)
{
    const int t = v / 10;
    const int u = v % 10;
    // The teens: 10 takes the ending letter, 11 and 12 have their own words, and 13 to 19 are the
    // unit word, a blank and the ten word.
    if (t == 1) {
        if (u == 0) {
            out += tens[1];
            out += tenEnding;
        } else if (u == 1) {
            out += eleven;
        } else if (u == 2) {
            out += twelve;
        } else {
            out += ones[u];
            out += QLatin1Char(' ');
            out += tens[1];
        }
    } else if (t >= 2 && u != 0) {
        out += ones[u];
        out += conjunction;
        out += tens[t];
    } else {
        out += t != 0 ? tens[t] : ones[u];
    }
}

// The words of 0..999 (nothing for 0): the hundreds and the rest joined by
// the conjunction.
void appendBelowThousand(QString& out, int v)
{
    const int h = v / 100;
    if (h == 1) {
        out += hundredWord;
    } else if (h == 2) {
        out += twoHundred;
    } else if (h >= 3) {
        // the ones word less its last letter (less two for eight) + "مائة"
        const QStringView o = ones[h];
        out += o.first(o.size() - (h == 8 ? 2 : 1));
        out += hundredWord;
    }
    // The conjunction appears only when both the hundreds and the rest are present: 300 has none,
    // 305 has one.
    if (h != 0 && v % 100 != 0)
        out += conjunction;
    appendBelowHundred(out, v % 100);
}

const detail::TextTable& belowThousand()
{
    // A function-local static, so the 1000 entries are built once, on the first call.
    static const detail::TextTable table(1000, appendBelowThousand);
    return table;
}

// Billions, millions, thousands and the rest, each part that is not empty
// joined to the one before by the conjunction.
class Parts {
public:
    explicit Parts(detail::Pieces& text) : text_(text) {}
    void addGroup(int v, const GroupWords& g)
    {
        if (v == 0)
            return;
        join();
        // A count of 1 or 2 is said by the group's own form alone, with no number before it; 3 to
        // 10 take the few form, 11 to 999 the many form.
        if (v == 1) {
            text_.add(g.one);
        } else if (v == 2) {
            text_.add(g.two);
        } else {
            text_.add(belowThousand()[v]);
            text_.add(v <= 10 ? g.few : g.many);
        }
    }
    void addBelowThousand(int v)
    {
        if (v == 0)
            return;
        join();
        text_.add(belowThousand()[v]);
    }

private:
    void join()
    {
        // Every part after the first is preceded by the conjunction. For 2,005,000 this gives the
        // millions' two-form, the conjunction, then five with the few form of thousands; the zero
        // rest is skipped.
        if (any_)
            text_.add(conjunction);
        any_ = true;
    }
    detail::Pieces& text_;
    bool any_ = false;
};

void addInteger(detail::Pieces& text, int64_t n)
{
    Parts parts(text);
    parts.addGroup(int(n / 1'000'000'000), billions);
    parts.addGroup(int(n / 1'000'000 % 1000), millions);
    parts.addGroup(int(n / 1000 % 1000), thousands);
    parts.addBelowThousand(int(n % 1000));
}

// The amount text without its separators "," and then without every
// occurrence of the currency symbol. The texts of real amounts are short and
// are cleaned in a buffer on the stack.
class CleanedAmount {
public:
    CleanedAmount(const QString& amount, const QString& symbol)
    {
        // The 64-unit buffer holds the texts of real amounts; a longer text is cleaned in a
        // QString. Either way view_ points into this object, so the view lasts only as long as the
        // object.
        if (amount.size() > qsizetype(std::size(buffer_))) {
            long_ = amount;
            long_.remove(QLatin1Char(','));
            if (!symbol.isEmpty())
                long_.remove(symbol);
            view_ = long_;
            return;
        }
        qsizetype n = 0;
        for (QChar c : amount) {
            if (c != QLatin1Char(','))
                buffer_[n++] = c.unicode();
        }
        if (!symbol.isEmpty())
            n = removeAll(n, symbol);
        view_ = QStringView(buffer_, n);
    }
    QStringView view() const { return view_; }

private:
    // Removes the occurrences from left to right, as QString::remove does.
    qsizetype removeAll(qsizetype n, QStringView symbol)
    {
        const qsizetype m = symbol.size();
        const char16_t first = symbol.front().unicode();
        qsizetype kept = 0;
        for (qsizetype i = 0; i < n;) {
            // The whole symbol must fit in what is left of the text. Matches do not overlap, and
            // the matched units are dropped.
            if (buffer_[i] == first && n - i >= m && QStringView(buffer_ + i, m) == symbol) {
                i += m;
            } else {
                buffer_[kept++] = buffer_[i++];
            }
        }
        return kept;
    }

    char16_t buffer_[64];
    QString long_;
    QStringView view_;
};

} // namespace

WordsResult arabicIntegerWords(int64_t number)
{
    // 0 gives empty text, since addInteger adds no part for it.
    if (number < 0)
        return WordsResult::refused(Refusal::Negative);
    if (number > maxWhole)
        return WordsResult::refused(Refusal::TooLarge);
    detail::Pieces text;
    addInteger(text, number);
    return WordsResult::success(text.text());
}

WordsResult wordsInArabic(const QString& amount, const QString& subUnits)
{
    const SessionState& s = session();
    const CleanedAmount cleaned(amount, s.amtSymbol);
    const auto number = detail::readNumberText(cleaned.view());
    if (!number)
        return WordsResult::refused(Refusal::NotANumber);
    if (number->negative)
        return WordsResult::refused(Refusal::Negative);
    if (number->wholeDigits > 12)
        return WordsResult::refused(Refusal::TooLarge);

    const bool thousandths = subUnits == u"1000";
    const int fraction = number->roundedFraction(thousandths ? 3 : 2);
    // A rounded fraction that reaches 100 (1000 for thousandths) would carry into the whole units,
    // so the amount is refused instead.
    if (fraction == (thousandths ? 1000 : 100))
        return WordsResult::refused(Refusal::FractionCarries);

    const QStringView currency = s.acctAr1.isEmpty() ? defaultCurrency : QStringView(s.acctAr1);
    const QStringView subUnit = s.acctAr2.isEmpty() ? defaultSubUnit : QStringView(s.acctAr2);
    detail::Pieces text;
    addInteger(text, int64_t(number->wholeValue));
    // The text is empty only when the whole units are 0. When both parts are present, the closing
    // keeps a trailing blank.
    if (!text.isEmpty()) {
        text.add(currency);
        if (fraction != 0) {
            text.add(conjunction);
            addInteger(text, fraction);
            text.add(subUnit);
            text.add(closingAfterBoth);
        } else {
            text.add(closing);
        }
    } else if (fraction != 0) {
        addInteger(text, fraction);
        text.add(subUnit);
        text.add(closing);
    } else {
        text.add(zeroWord);
    }
    return WordsResult::success(text.text());
}

} // namespace pv::words
