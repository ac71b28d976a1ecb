/*
 * Reads and writes tblPartyName through the db wrapper. Every query except nameTaken restricts
 * rows with the visible clause, whose single placeholder is bound to the company after the key or
 * name. updatePayee first reads the payee through loadPayee to decide *found, and only then
 * writes. importPayees puts every insert under one transaction and reports a count only after the
 * commit.
 */
#include "masterdata/payeestore.h"

#include <QSqlQuery>

#include "platform/db.h"

namespace pv::payees {

namespace {

// A null error pointer is allowed, and the text is then dropped.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The stored text is trimmed and then parsed as an integer: " 1 " and "01" both count as active,
// while "0", "Yes" or text that does not parse do not.
bool isActive(const QString& stored)
{
    bool ok = false;
    return stored.trimmed().toLongLong(&ok) == 1 && ok;
}

// The key is left out, so an insert receives a new key and an update never changes the key; active
// is written as "1" or "0".
db::Values payeeValues(const Payee& p)
{
    return {{QStringLiteral("compAutokey"), p.compAutokey},
            {QStringLiteral("partyname"), p.name},
            {QStringLiteral("active"), p.active ? QStringLiteral("1") : QStringLiteral("0")}};
}

// The payees a company may see and change: its own and the shared ones.
const char* const visible = "(compAutokey = ? OR compAutokey = 0)";

} // namespace

// Ordering by key means the lowest key wins when the company and a shared payee have the same
// name. A failed read and no match both return nothing, with no error given.
std::optional<qint64> findPayee(const QString& name, qint64 company)
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT partyAutokey FROM tblPartyName WHERE partyname = ? AND %1 "
                                "ORDER BY partyAutokey")
                     .arg(QLatin1String(visible)),
                 {name, company})
        || rs.recordCount() == 0)
        return std::nullopt;
    return rs.integer(0);
}

std::optional<Payee> loadPayee(qint64 key, qint64 company, QString* error)
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT partyAutokey, compAutokey, partyname, active FROM tblPartyName "
                                "WHERE partyAutokey = ? AND %1")
                     .arg(QLatin1String(visible)),
                 {key, company})) {
        setError(error, db::mainCon().lastErrorInWords());
        return std::nullopt;
    }
    if (rs.recordCount() == 0)
        return std::nullopt;
    const QString active = rs.text(3);
    // The fourth field uses the lenient isActive parse, while the fifth is true only for the exact
    // text "1". A stored " 1" therefore gives true, then false.
    return Payee{rs.integer(0), rs.integer(1), rs.text(2), isActive(active), active == QLatin1String("1")};
}

bool nameTaken(const QString& name, qint64 company, QString* error)
{
    // This matches compAutokey exactly, so shared payees are not counted. A failed read returns
    // false with *error set, so the caller has to check the error before reading false as free.
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT partyAutokey FROM tblPartyName WHERE partyname = ? AND compAutokey = ?"),
                 {name, company})) {
        setError(error, db::mainCon().lastErrorInWords());
        return false;
    }
    return rs.recordCount() > 0;
}

std::optional<qint64> insertPayee(const Payee& p, QString* error)
{
    const QVariant key = db::insert(db::mainCon(), QStringLiteral("tblPartyName"), payeeValues(p),
                                    QStringLiteral("partyAutokey"));
    if (!key.isValid()) {
        setError(error, db::mainCon().lastErrorInWords());
        return std::nullopt;
    }
    return key.toLongLong();
}

bool updatePayee(qint64 key, qint64 company, const Payee& p, bool* found, QString* error)
{
    *found = false;
    QString failed;
    // The read decides whether to write at all; if it fails, nothing is written and false is
    // returned.
    const bool there = loadPayee(key, company, &failed).has_value();
    if (!failed.isEmpty()) {
        setError(error, failed);
        return false;
    }
    // A missing payee is a success with *found left false.
    if (!there)
        return true;
    if (!db::update(db::mainCon(), QStringLiteral("tblPartyName"), payeeValues(p),
                    QStringLiteral("partyAutokey = ? AND %1").arg(QLatin1String(visible)), {key, company})) {
        setError(error, db::mainCon().lastErrorInWords());
        return false;
    }
    *found = true;
    return true;
}

bool deletePayee(qint64 key, qint64 company, QString* error)
{
    // A key that matches no visible row deletes nothing and still returns true.
    if (!db::exec(db::mainCon(),
                  QStringLiteral("DELETE FROM tblPartyName WHERE partyAutokey = ? AND %1").arg(QLatin1String(visible)),
                  {key, company})) {
        setError(error, db::mainCon().lastErrorInWords());
        return false;
    }
    return true;
}

ImportResult importPayees(const QVector<ImportLine>& lines, qint64 compAutokey)
{
    ImportResult result;
    db::Connection& con = db::mainCon();
    // Every insert of the import goes through this one transaction; each early return below
    // happens before commit.
    db::Transaction tx(con);
    if (!tx.ok()) {
        result.error = con.lastErrorInWords();
        return result;
    }
    int stored = 0;
    for (const ImportLine& line : lines) {
        // The 0 key in the Payee is never written, because payeeValues omits the key; each line is
        // stored as active.
        if (!db::insert(con, QStringLiteral("tblPartyName"), payeeValues({0, compAutokey, line.name, true, true})).isValid()) {
            result.failedRow = line.row;
            result.error = con.lastErrorInWords();
            return result;
        }
        ++stored;
    }
    if (!tx.commit()) {
        result.error = con.lastErrorInWords();
        return result;
    }
    // The count is set only after the commit succeeds, so any failure leaves it at 0.
    result.imported = stored;
    return result;
}

} // namespace pv::payees
