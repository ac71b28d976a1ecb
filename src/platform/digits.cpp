/*
 * Replaces each non-ASCII decimal digit with the ASCII digit of the same value.
 */
#include "platform/digits.h"

namespace pv {

QString latinDigits(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() > 0x7f && c.isDigit())
            c = QChar(char16_t(u'0' + c.digitValue()));
    return out;
}

} // namespace pv
