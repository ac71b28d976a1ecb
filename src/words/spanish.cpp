#include "words/spanish.h"

#include <QStringView>

namespace pv::words {

namespace {

constexpr QStringView firstWords[] = {{}, u"Un", u"Dos", u"Tres", u"Cuatro", u"Cinco",
                                      u"Seis", u"Siete", u"Ocho", u"Nueve", u"Diez",
                                      u"Once", u"Doce", u"Trece", u"Catorce", u"Quince"};
constexpr QStringView tensWords[] = {{}, {}, {}, u"Treinta", u"Cuarenta", u"Cincuenta",
                                     u"Sesenta", u"Setenta", u"Ochenta", u"Noventa"};
constexpr QStringView hundredsWords[] = {{}, u"Ciento", u"Doscientos", u"Trescientos",
                                         u"Cuatrocientos", u"Quinientos", u"Seiscientos",
                                         u"Setecientos", u"Ochocientos", u"Novecientos"};
constexpr int64_t largest = 999'999'999;

QStringView hundredsWord(int64_t n)
{
    const int64_t last3 = n % 1000;
    return last3 == 100 ? QStringView(u"Cien") : hundredsWords[last3 / 100];
}

void appendMillions(QString& out, int64_t amount)
{
    const int64_t m = amount / 1'000'000;
    if (m == 1) {
        out += u"Un Millón";
        return;
    }
    if (m == 100) {
        out += u"Cien Millones";
        return;
    }
    if (m > 100) {
        out += hundredsWord(m);
        out += QLatin1Char(' ');
    }
    out += spanishWords()[int(m % 100)];
    out += u" Millones";
}

void appendThousands(QString& out, int64_t amount)
{
    const int64_t t = amount / 1000;
    if (t == 1) {
        out += u"Mil";
        return;
    }
    if (t == 100) {
        out += u"Cien Mil";
        return;
    }
    if (t > 100) {
        out += hundredsWord(t);
        out += QLatin1Char(' ');
        if (t % 1000 == 0)
            return;
    }
    out += spanishWords()[int(t % 100)];
    out += u" Mil";
}

} // namespace

QStringList fillSpanishTable()
{
    QStringList w;
    w.reserve(101);
    for (QStringView first : firstWords)
        w.append(first.toString());
    for (int i = 6; i <= 9; ++i)
        w.append(QStringLiteral("Dieci") + w[i].toLower());
    w.append(QStringLiteral("Veinte"));
    for (int i = 1; i <= 9; ++i)
        w.append(QStringLiteral("Veinti") + w[i].toLower());
    for (int ten = 3; ten <= 9; ++ten) {
        w.append(tensWords[ten].toString());
        for (int i = 1; i <= 9; ++i)
            w.append(tensWords[ten].toString() + QStringLiteral(" y ") + w[i]);
    }
    w.append(QStringLiteral("Cien"));
    return w;
}

const QStringList& spanishWords()
{
    static const QStringList table = fillSpanishTable();
    return table;
}

QString spanishTwoDigits(int64_t n)
{
    return n < 0 ? QString() : spanishWords()[int(n % 100)];
}

QString spanishHundreds(int64_t n)
{
    return n < 0 ? QString() : hundredsWord(n).toString();
}

QString spanishMillions(int64_t amount)
{
    QString out;
    if (amount >= 0)
        appendMillions(out, amount);
    return out;
}

QString spanishThousands(int64_t amount)
{
    QString out;
    if (amount >= 0)
        appendThousands(out, amount);
    return out;
}

WordsResult wordsInSpanish(pv::Currency amount, const QString& currencyName)
{
    if (amount.isNegative())
        return WordsResult::refused(Refusal::Negative);
    const int64_t a = amount.wholePart();
    if (a > largest)
        return WordsResult::refused(Refusal::TooLarge,
                                    QStringLiteral("La cantidad es muy grande (>999999999.xx)"));
    QString out;
    out.reserve(160);
    if (a >= 1'000'000) {
        appendMillions(out, a);
        out += QLatin1Char(' ');
    }
    if (a >= 1000) {
        appendThousands(out, a);
        out += QLatin1Char(' ');
    }
    if (a > 100) {
        out += hundredsWord(a);
        out += QLatin1Char(' ');
    }
    if (a == 0)
        out += u"Cero";
    else
        out += spanishWords()[int(a <= 100 ? a : a % 100)];
    out += QLatin1Char(' ');
    out += currencyName;
    out += u"  ";
    return WordsResult::success(std::move(out));
}

} // namespace pv::words
