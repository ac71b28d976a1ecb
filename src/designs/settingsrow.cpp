/*
 * Writes the print settings dialog's edited values into an account's tblBankSettings rows with a
 * single UPDATE keyed on AccAutokey. Null strings are stored as empty text, and the logo column is
 * included only when the caller set one.
 */
#include "designs/settingsrow.h"

namespace pv::designs {

namespace {

// An empty box is stored as an empty text, not as a null.
QString text(const QString& s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

} // namespace

bool writeEditedSettings(db::Connection& con, qint64 accAutokey, const EditedSettings& s, QString* error)
{
    db::Values values{{QStringLiteral("fontName"), text(s.fontName)},   {QStringLiteral("fontStyle"), text(s.fontStyle)},
                      {QStringLiteral("printer"), text(s.printer)},     {QStringLiteral("decName"), text(s.decName)},
                      {QStringLiteral("align"), text(s.align)},         {QStringLiteral("lng"), text(s.lng)},
                      {QStringLiteral("ar"), text(s.ar)},               {QStringLiteral("arr"), text(s.arr)},
                      {QStringLiteral("symbol"), text(s.symbol)},       {QStringLiteral("curname"), text(s.curname)},
                      {QStringLiteral("block"), text(s.block)},         {QStringLiteral("ar1"), text(s.ar1)},
                      {QStringLiteral("Ar2"), text(s.ar2)}};
    // Without a logo the column is left out of the statement, so the stored image keeps its value.
    if (s.logo)
        values.append({QStringLiteral("logo"), text(*s.logo)});
    if (db::update(con, QStringLiteral("tblBankSettings"), values, QStringLiteral("AccAutokey = ?"), {accAutokey}))
        return true;
    // The connection's error text is copied only when the caller passed somewhere to put it.
    if (error)
        *error = con.lastErrorInWords();
    return false;
}

} // namespace pv::designs
