/*
 * Each look-up runs one parameterised query on the main connection, through firstValue or its own
 * record set when two columns are needed, and writes whether the query opened to *ok before any
 * row is read. Look-ups by label add the session's current company key, while those by key do not.
 * PayeeListWatch::changed reads the payee stamp, compares it and the company with those of its
 * previous call, and stores both, so a window refills its list only when one of them moved.
 */
#include "data/lookups.h"

#include "data/chequestore.h"

#include "core/session.h"
#include "platform/db.h"

namespace pv {

namespace {

// The first row's first column as text, empty when there is no row, the
// value is empty or the query failed.
QString firstValue(const QString& sql, const QVariantList& params, bool* ok)
{
    db::RecordSet rs(db::mainCon());
    const bool opened = rs.open(sql, params);
    if (ok)
        *ok = opened;
    if (!opened || rs.recordCount() == 0)
        return {};
    return rs.text(0);
}

QVariant company()
{
    return session().curCompAutokey;
}

} // namespace

qint64 getAccAutokey(const QString& accBank, bool* ok)
{
    return firstValue("SELECT AccAutokey FROM tblAccount WHERE AccBank = ? AND compAutokey = ?", {accBank, company()}, ok)
        .toLongLong();
}

QString getAccBank(qint64 accAutokey, bool* ok)
{
    return firstValue("SELECT AccBank FROM tblAccount WHERE AccAutokey = ?", {accAutokey}, ok);
}

QString getAccCaption(const QString& accBank, bool* ok)
{
    db::RecordSet rs(db::mainCon());
    const bool opened = rs.open("SELECT Bank, AccNo FROM tblAccount WHERE AccBank = ? AND compAutokey = ?",
                                {accBank, company()});
    if (ok)
        *ok = opened;
    if (!opened || rs.recordCount() == 0)
        return QStringLiteral("Not Found");
    return rs.text(0) + QStringLiteral(" (") + rs.text(1) + QLatin1Char(')');
}

QString getBankByAutokey(qint64 accAutokey, bool* ok)
{
    const QString bank = firstValue("SELECT Bank FROM tblAccount WHERE AccAutokey = ?", {accAutokey}, ok);
    // An empty bank name is replaced as well: key 42 with Bank '' gives "42", as do a missing row
    // and a failed query.
    return bank.isEmpty() ? QString::number(accAutokey) : bank;
}

QString getBankByAccBank(const QString& accBank, bool* ok)
{
    return firstValue("SELECT Bank FROM tblAccount WHERE AccBank = ? AND compAutokey = ?", {accBank, company()}, ok);
}

QString getAccSub(const QString& accBank, bool* ok)
{
    return firstValue("SELECT s.ar FROM tblBankSettings s INNER JOIN tblAccount a ON s.AccAutokey = a.AccAutokey "
                      "WHERE a.AccBank = ? AND a.compAutokey = ?",
                      {accBank, company()}, ok);
}

qint64 lastChequeNo(qint64 accAutokey)
{
    return store::newestIssuedNumber(db::mainCon(), accAutokey).value_or(0);
}

std::optional<qint64> payeeListStamp()
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT stamp FROM tblPartyLog WHERE logKey = (SELECT MAX(logKey) FROM tblPartyLog)"))
        || rs.eof())
        return std::nullopt;
    return rs.integer(0);
}

bool PayeeListWatch::changed(qint64 company)
{
    const std::optional<qint64> now = payeeListStamp();
    // A stamp that could not be read never counts as the same, and it is stored as such, so the
    // next call also reports changed.
    const bool same = now && stamp_ == now && company_ == company;
    stamp_ = now;
    company_ = company;
    return !same;
}

} // namespace pv
