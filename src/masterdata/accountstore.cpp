/*
 * Reads and writes bank accounts in tblAccount and their cheque designs in tblBankDetails, all
 * through the main connection. One helper builds the account row, so insert and update store the
 * same columns: the bank code is upper-cased and AccBank is derived from it. The active flag is
 * stored as the text "1" or "0" and read back strictly. Storing a design validates its values
 * first, then inserts or updates under the account's lock, and a new design also gets its print
 * settings row.
 */
#include "masterdata/accountstore.h"

#include "data/chequestore.h"

#include <QDate>
#include <QDateTime>

#include "chequewindow/accountsettings.h"
#include "core/session.h"
#include "platform/db.h"

namespace pv::accounts {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Stamps the row with the session's current user; each caller adds the edit date, because insert
// and update stamp it differently.
db::Values accountValues(const Account& a)
{
    return {
        {QStringLiteral("compAutokey"), a.compAutokey},
        {QStringLiteral("bankCode"), a.bankCode.toUpper()},
        {QStringLiteral("Bank"), a.bank},
        {QStringLiteral("AccNo"), a.accNo},
        {QStringLiteral("AccBank"), displayName(a.bankCode, a.accNo)},
        {QStringLiteral("active"), a.active ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("userAutokey"), session().curUserAutokey},
    };
}

// Only a whole number equal to one counts: " 1 " is active, while "1.0", "" and "2" are not.
bool isActive(const QString& stored)
{
    bool ok = false;
    return stored.trimmed().toLongLong(&ok) == 1 && ok;
}

} // namespace

// Bank code "abc" with account "123" gives "ABC-123".
QString displayName(const QString& bankCode, const QString& accNo)
{
    return bankCode.toUpper() + QLatin1Char('-') + accNo;
}

QStringList companyNames()
{
    QStringList out;
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT displayname FROM tblCompMain")))
        return out;
    for (; !rs.eof(); rs.moveNext())
        out << rs.text(0);
    return out;
}

qint64 companyKey(const QString& displayName, QString* error)
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT compAutokey FROM tblCompMain WHERE displayname = ?"), {displayName})) {
        setError(error, db::mainCon().lastErrorInWords());
        return 0;
    }
    // An unknown display name answers key 1; a failed query answers 0 and sets the error.
    if (rs.recordCount() == 0)
        return 1;
    return rs.integer(0);
}

// Joins the company to return its display name, so an account whose company row is missing finds
// no row. No row gives nullopt without setting the error.
std::optional<Loaded> load(qint64 accAutokey, QString* error)
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT c.displayname, a.bankCode, a.Bank, a.AccNo, a.active FROM tblAccount a "
                                "INNER JOIN tblCompMain c ON c.compAutokey = a.compAutokey WHERE a.AccAutokey = ?"),
                 {accAutokey})) {
        setError(error, db::mainCon().lastErrorInWords());
        return std::nullopt;
    }
    if (rs.recordCount() == 0)
        return std::nullopt;
    Loaded l;
    l.companyName = rs.text(0);
    l.bankCode = rs.text(1);
    l.bank = rs.text(2);
    l.accNo = rs.text(3);
    l.active = isActive(rs.text(4));
    return l;
}

std::optional<qint64> insert(const Account& a, QString* error)
{
    db::Values v = accountValues(a);
    // A new account is stamped with the current date and time.
    v.append({QStringLiteral("edate"), QDateTime::currentDateTime()});
    const QVariant key = db::insert(db::mainCon(), QStringLiteral("tblAccount"), v, QStringLiteral("AccAutokey"));
    if (!key.isValid()) {
        setError(error, db::mainCon().lastErrorInWords());
        return std::nullopt;
    }
    return key.toLongLong();
}

// found is written before anything else, so the pointer must not be null. A missing account is not
// an error: the call returns true, leaves *found false and changes nothing.
bool update(qint64 accAutokey, const Account& a, bool* found, QString* error)
{
    *found = false;
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT AccAutokey FROM tblAccount WHERE AccAutokey = ?"), {accAutokey})) {
        setError(error, db::mainCon().lastErrorInWords());
        return false;
    }
    if (rs.recordCount() == 0)
        return true;
    *found = true;
    db::Values v = accountValues(a);
    // An update stamps today's date at midnight, without the time of day.
    v.append({QStringLiteral("edate"), QDateTime(QDate::currentDate(), QTime(0, 0))});
    if (!db::update(db::mainCon(), QStringLiteral("tblAccount"), v, QStringLiteral("AccAutokey = ?"), {accAutokey})) {
        setError(error, db::mainCon().lastErrorInWords());
        return false;
    }
    return true;
}

QVector<ListRow> listAccounts(qint64 compAutokey, bool includeInactive, QString* error)
{
    QVector<ListRow> out;
    QString sql = QStringLiteral("SELECT AccAutokey, bankCode, Bank, AccNo, AccBank, active FROM tblAccount "
                                 "WHERE compAutokey = ?");
    // Without inactive accounts, only rows whose active text is exactly "1" are listed.
    if (!includeInactive)
        sql += QStringLiteral(" AND active = '1'");
    // Accounts of one bank code stay together, ordered by key.
    sql += QStringLiteral(" ORDER BY bankCode, AccAutokey");
    db::RecordSet rs(db::mainCon());
    if (!rs.open(sql, {compAutokey})) {
        setError(error, db::mainCon().lastErrorInWords());
        return out;
    }
    for (; !rs.eof(); rs.moveNext())
        out.append({rs.integer(0), rs.text(1), rs.text(2), rs.text(3), rs.text(4), isActive(rs.text(5))});
    return out;
}

std::optional<designfile::Values> loadDesign(qint64 accAutokey, QString* error)
{
    // Clearing the error first lets a caller tell a missing design (nullopt, empty error) from a
    // failed read or a missing design column (nullopt, error set).
    setError(error, {});
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT * FROM tblBankDetails WHERE AccAutokey = ?"), {accAutokey})) {
        setError(error, db::mainCon().lastErrorInWords());
        return std::nullopt;
    }
    if (rs.recordCount() == 0)
        return std::nullopt;
    designfile::Values v;
    // Values follow the order of designfile::columns(), which storeDesign relies on when it pairs
    // them back with column names.
    for (const auto& c : designfile::columns()) {
        if (rs.fieldIndex(c.name) < 0) {
            setError(error, QStringLiteral("tblBankDetails has no column ") + c.name);
            return std::nullopt;
        }
        v << rs.field(c.name);
    }
    return v;
}

DesignStore storeDesign(qint64 accAutokey, const designfile::Values& design, QString* error)
{
    db::Connection& con = db::mainCon();
    const auto& cols = designfile::columns();
    // A design of the wrong size is refused before the lock is taken; the message states the
    // expected count.
    if (design.size() != cols.size()) {
        setError(error, QStringLiteral("a design holds %1 values").arg(cols.size()));
        return DesignStore::Failed;
    }
    db::Values values;
    for (int i = 0; i < cols.size(); ++i)
        values.append({cols[i].name, design[i]});
    // The starting-number check runs on the named values before anything is written, and its
    // refusal text becomes the error.
    if (const std::optional<QString> why = store::startingNumberRefusal(values)) {
        setError(error, *why);
        return DesignStore::Failed;
    }

    // Under the account's lock, so that two desktops storing its first
    // design at once leave one design row and one settings row.
    store::AccountLock lock(con, accAutokey);
    if (!lock.ok()) {
        setError(error, lock.error());
        return DesignStore::Failed;
    }
    db::RecordSet rs(con);
    // Looking the row up while holding the lock keeps the check and the insert together.
    if (!rs.open(QStringLiteral("SELECT BDAutokey FROM tblBankDetails WHERE AccAutokey = ?"), {accAutokey})) {
        setError(error, con.lastErrorInWords());
        return DesignStore::Failed;
    }
    // Stays Updated unless the branch below inserts a new row.
    DesignStore result = DesignStore::Updated;
    if (rs.recordCount() > 0) {
        if (!db::update(con, QStringLiteral("tblBankDetails"), values, QStringLiteral("BDAutokey = ?"),
                        {rs.field(0)})) {
            setError(error, con.lastErrorInWords());
            return DesignStore::Failed;
        }
    } else {
        // The account key is added only for a new row; an update keeps the key the row already
        // has.
        values.prepend({QStringLiteral("AccAutokey"), accAutokey});
        if (!db::insert(con, QStringLiteral("tblBankDetails"), values).isValid()) {
            setError(error, con.lastErrorInWords());
            return DesignStore::Failed;
        }
        // A new design comes with the account's print settings row.
        if (cheque::createAccountSettings(con, accAutokey, error) == cheque::NewSettingsRow::Failed)
            return DesignStore::Failed;
        result = DesignStore::Added;
    }
    // A failed commit reports Failed with the lock's error even when every statement succeeded.
    if (!lock.commit()) {
        setError(error, lock.error());
        return DesignStore::Failed;
    }
    return result;
}

} // namespace pv::accounts
