/*
 * Reads the numbers users type and formats cheque numbers: each reader first normalises the text
 * with plainNumber, then matches it against a pattern anchored at the text's start.
 */
#include "oracleinterface/numbertext.h"

#include <QRegularExpression>

#include "platform/typednumber.h"

namespace pv::finance {

namespace {

const QRegularExpression& numberAtStart()
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
    return re;
}

} // namespace

double leadingNumber(const QString& text)
{
    // A text that plainNumber cannot read is matched as empty and so gives 0; " 12.5kg" gives
    // 12.5.
    const QRegularExpressionMatch m = numberAtStart().match(plainNumber(text).value_or(QString()));
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

bool isNumber(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    const std::optional<QString> plain = plainNumber(text);
    return plain && whole.match(*plain).hasMatch();
}

QString chequeNumberText(qint64 n)
{
    // Negative numbers are left unpadded; 42 becomes 000042.
    return n < 0 ? QString::number(n) : QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

} // namespace pv::finance
