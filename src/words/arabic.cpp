#include "words/arabic.h"

#include <QStringView>

#include "core/session.h"
#include "words/numbertext.h"

namespace pv::words {

namespace {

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
    QStringView one, two, few, many;
};
constexpr GroupWords thousands{u"الف", u"الفان", u" آلاف", u" الف"};
constexpr GroupWords millions{u"مليون", u"مليونان", u" ملايين", u" مليون"};
constexpr GroupWords billions{u"مليار", u"ملياران", u" مليار", u" مليار"};

constexpr int64_t maxWhole = 999'999'999'999;

void appendBelowThousand(QString& out, int v);

// Appends a part joined with the conjunction ("A وB") to what has been
// written since `start`; a part that writes nothing leaves no conjunction.
template <typename Append>
void joined(QString& out, qsizetype start, Append&& append)
{
    const qsizetype before = out.size();
    if (before > start)
        out += conjunction;
    const qsizetype mark = out.size();
    append(out);
    if (out.size() == mark)
        out.truncate(before);   // nothing came: no conjunction either
}

void appendGroup(QString& out, int v, const GroupWords& g)
{
    if (v == 1) {
        out += g.one;
    } else if (v == 2) {
        out += g.two;
    } else if (v >= 3) {
        appendBelowThousand(out, v);
        out += v <= 10 ? g.few : g.many;
    }
}

void appendBelowHundred(QString& out, int v)
{
    const int t = v / 10;
    const int u = v % 10;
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

void appendBelowThousand(QString& out, int v)
{
    const qsizetype start = out.size();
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
    joined(out, start, [v](QString& s) { appendBelowHundred(s, v % 100); });
}

// The words of 0..999,999,999,999 appended to out (nothing for 0).
void appendInteger(QString& out, int64_t n)
{
    const int b = int(n / 1'000'000'000);
    const int m = int(n / 1'000'000 % 1000);
    const int k = int(n / 1000 % 1000);
    const int rest = int(n % 1000);
    const qsizetype start = out.size();
    appendGroup(out, b, billions);
    joined(out, start, [m](QString& s) { appendGroup(s, m, millions); });
    joined(out, start, [k](QString& s) { appendGroup(s, k, thousands); });
    joined(out, start, [rest](QString& s) { appendBelowThousand(s, rest); });
}

} // namespace

WordsResult arabicIntegerWords(int64_t number)
{
    if (number < 0)
        return WordsResult::refused(Refusal::Negative);
    if (number > maxWhole)
        return WordsResult::refused(Refusal::TooLarge);
    QString out;
    appendInteger(out, number);
    return WordsResult::success(std::move(out));
}

WordsResult wordsInArabic(const QString& amount, const QString& subUnits)
{
    const SessionState& s = session();
    QString cleaned = amount;
    cleaned.remove(QLatin1Char(','));
    if (!s.amtSymbol.isEmpty())
        cleaned.remove(s.amtSymbol);

    const auto number = detail::readNumberText(cleaned);
    if (!number)
        return WordsResult::refused(Refusal::NotANumber);
    if (number->negative)
        return WordsResult::refused(Refusal::Negative);
    if (number->whole.size() > 12)
        return WordsResult::refused(Refusal::TooLarge);

    const bool thousandths = subUnits == u"1000";
    const int decimals = thousandths ? 3 : 2;
    const int fraction = number->roundedFraction(decimals);
    if (fraction == (thousandths ? 1000 : 100))
        return WordsResult::refused(Refusal::FractionCarries);

    QString out;
    out.reserve(200);
    appendInteger(out, int64_t(number->wholeValue()));
    const bool hasWhole = !out.isEmpty();
    const QStringView currency = s.acctAr1.isEmpty() ? defaultCurrency : QStringView(s.acctAr1);
    const QStringView subUnit = s.acctAr2.isEmpty() ? defaultSubUnit : QStringView(s.acctAr2);

    if (hasWhole) {
        out += currency;
        if (fraction != 0) {
            out += conjunction;
            appendInteger(out, fraction);
            out += subUnit;
            out += closingAfterBoth;
        } else {
            out += closing;
        }
    } else if (fraction != 0) {
        appendInteger(out, fraction);
        out += subUnit;
        out += closing;
    } else {
        out += zeroWord;
    }
    return WordsResult::success(std::move(out));
}

} // namespace pv::words
