#include "words/portuguese.h"

#include <QStringView>

#include "words/pieces.h"

namespace pv::words {

namespace {

constexpr QStringView units[] = {
    {}, u"Um", u"Dois", u"Três", u"Quatro", u"Cinco", u"Seis", u"Sete", u"Oito", u"Nove",
    u"Dez", u"Onze", u"Doze", u"Treze", u"Catorze", u"Quinze", u"Dezasseis", u"Dezassete",
    u"Dezoito", u"Dezanove"};
constexpr QStringView tens[] = {{}, {}, u"Vinte", u"Trinta", u"Quarenta",
                                u"Cinquenta", u"Sessenta", u"Setenta", u"Oitenta", u"Noventa"};
constexpr QStringView hundreds[] = {{}, u"Cento", u"Duzentos", u"Trezentos", u"Quatrocentos",
                                    u"Quinhentos", u"Seiscentos", u"Setecentos", u"Oitocentos",
                                    u"Novecentos"};
// Group 0 is the units group, group 1 the thousands ... group 4 the
// triliões, which holds the highest digits a Currency amount can have.
constexpr QStringView scaleSingular[] = {{}, u" Mil", u" Milhão", u" Bilião", u" Trilião"};
constexpr QStringView scalePlural[] = {{}, u" Mil", u" Milhões", u" Biliões", u" Triliões"};
constexpr QStringView andWord = u" e ";
constexpr QStringView comma = u", ";
constexpr QStringView minus = u"Menos ";
constexpr QStringView centsPlural = u"Cêntimos";
constexpr QStringView centsSingular = u"Cêntimo";

constexpr QStringView blank = u" ";

// The words of a group value 1..999 without its scale word.
void appendGroupWords(QString& out, int v)
{
    if (v == 1) {
        out += units[1];
        return;
    }
    if (v == 100) {
        out += u"Cem";
        return;
    }
    const qsizetype start = out.size();
    out += hundreds[v / 100];
    int r = v % 100;
    if (out.size() > start && r != 0)
        out += andWord;
    if (r >= 20) {
        out += tens[r / 10];
        r %= 10;
        if (r != 0)
            out += andWord;
    }
    out += units[r];
}

const detail::TextTable& groupWords()
{
    static const detail::TextTable table(1000, appendGroupWords);
    return table;
}

// The words of a whole number below 10^15 in groups of three digits, then a
// blank and the name; nothing at all for 0.
void addWhole(detail::Pieces& text, int64_t whole, QStringView plural, QStringView singular)
{
    int groups[5];
    int64_t rest = whole;
    for (int& g : groups) {
        g = int(rest % 1000);
        rest /= 1000;
    }
    bool any = false;
    for (int group = 4; group >= 0; --group) {
        const int v = groups[group];
        if (v == 0)
            continue;
        if (any)
            text.add(group == 0 && (v % 100 == 0 || v < 100) ? andWord : comma);
        any = true;
        // one thousand is the scale word alone: " Mil"
        if (!(v == 1 && group == 1))
            text.add(groupWords()[v]);
        text.add(v == 1 || v == 100 ? scaleSingular[group] : scalePlural[group]);
    }
    if (any) {
        text.add(blank);
        text.add(whole == 1 ? singular : plural);
    }
}

} // namespace

WordsResult wordsInPortuguese(pv::Currency number, const QString& pluralName,
                              const QString& singularName)
{
    const uint64_t magnitude = number.isNegative() ? 0 - uint64_t(number.units()) : uint64_t(number.units());
    const int64_t whole = int64_t(magnitude / pv::Currency::Scale);
    // The cents are the fraction times 100 plus a tenth of a cent, cut.
    const int cents = int((magnitude % pv::Currency::Scale + 10) / 100);
    if (cents == 100)
        return WordsResult::refused(Refusal::FractionCarries);

    detail::Pieces text;
    // The sign stands before the whole part, and before the cents of an
    // amount below one unit, which would otherwise read as a positive one.
    if (number.isNegative() && (whole != 0 || cents != 0))
        text.add(minus);
    addWhole(text, whole, pluralName, singularName);
    if (cents != 0) {
        if (whole != 0)
            text.add(andWord);
        addWhole(text, cents, centsPlural, centsSingular);
    }
    return WordsResult::success(text.text());
}

} // namespace pv::words
