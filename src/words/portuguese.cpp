#include "words/portuguese.h"

#include <QStringView>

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

void appendGroup(QString& out, int v, int group)
{
    if (v == 1) {
        if (group != 1)
            out += units[1];
        out += scaleSingular[group];
        return;
    }
    if (v == 100) {
        out += u"Cem";
        out += scaleSingular[group];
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
    out += scalePlural[group];
}

// The words of a whole number below 10^15, followed by a blank and the name.
void appendWhole(QString& out, int64_t whole, QStringView plural, QStringView singular)
{
    const qsizetype start = out.size();
    int64_t divisor = 1'000'000'000'000;
    for (int group = 4; group >= 0; --group, divisor /= 1000) {
        const int v = int(whole / divisor % 1000);
        if (v == 0)
            continue;
        if (out.size() > start)
            out += group == 0 && (v % 100 == 0 || v < 100) ? andWord : comma;
        appendGroup(out, v, group);
    }
    if (out.size() > start) {
        out += QLatin1Char(' ');
        out += whole == 1 ? singular : plural;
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

    QString out;
    out.reserve(200);
    appendWhole(out, whole, pluralName, singularName);
    if (cents != 0) {
        if (!out.isEmpty())
            out += andWord;
        appendWhole(out, cents, centsPlural, centsSingular);
    }
    // The sign stands before the whole part, and before the cents of an
    // amount below one unit, which would otherwise read as a positive one.
    if (number.isNegative() && !out.isEmpty())
        out.prepend(minus);
    return WordsResult::success(std::move(out));
}

} // namespace pv::words
