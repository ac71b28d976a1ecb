#pragma once
// Small pieces the voucher windows build their controls and read their boxes
// with.
#include <QFont>
#include <QString>
#include <limits>
#include <optional>

#include "chequewindow/chequeregister.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/typednumber.h"
#include "platform/window.h"

namespace pv::vouchers {

using pv::place;

inline QFont designFont(const char* face, double points, bool bold = false)
{
    return fonts::makeFont(QString::fromLatin1(face), points, bold);
}

// The value of a typed number: the number its text begins with (digits of
// any script, pv::plainNumber), 0 when none.
inline qint64 leadingNumber(const QString& text)
{
    const QString t = plainNumber(text).value_or(QString()).trimmed();
    int end = 0;
    while (end < t.size() && t[end] >= u'0' && t[end] <= u'9')
        ++end;
    return t.left(end).toLongLong();
}

// A voucher number typed into a box: the whole text digits (blanks around
// it aside), from `least` up to what the voucher number columns hold;
// nothing otherwise.
inline std::optional<qint64> typedNumber(const QString& text, qint64 least)
{
    const std::optional<qint64> n = cheque::chequeNumberOf(text);
    if (!n || *n < least || *n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return n;
}

// A cheque number typed into a box: the register's range of cheque numbers.
inline std::optional<qint64> typedChequeNumber(const QString& text)
{
    return store::readChequeNumber(text);
}

inline QString voucherNumberRefusal()
{
    return QStringLiteral("Cannot Save. Voucher Number Should be a number from 1 to %1")
        .arg(std::numeric_limits<qint32>::max());
}

inline QString chequeNumberRefusal()
{
    return QStringLiteral("Cannot Save. Cheque# Should be a number from 0 to %1").arg(store::lastChequeNumber);
}

// A cheque number as the voucher windows show it: six digits.
inline QString chequeNumberText(qint64 n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

inline void message(QWidget* owner, const QString& text)
{
    dlg::msgBox(text, dlg::Buttons::Ok, {}, dlg::Icon::None, owner);
}

} // namespace pv::vouchers
