#include "oracleinterface/interfacerows.h"

#include <QSqlError>
#include <limits>

namespace pv::finance {

namespace {

const QString table = QStringLiteral("XX_CHEQUE_INTERFACE");

QVariant dateValue(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// A whole number of 32 bits read from a database value, whatever type the
// database gives it.
std::optional<qint64> wholeNumber(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const QString text = db::RecordSet::toText(v).trimmed();
    const qint64 n = text.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return n;
}

// The values of a row a user saves, by column name.
db::Values rowValues(const db::Connection& con, const Instalment& r, qint64 registrationId, Status status, qint64 user,
                     const QDate& today)
{
    return {
        {QStringLiteral("REGISTRATION_ID"), registrationId},
        {QStringLiteral("REGISTRATION_NO"), r.registration},
        {QStringLiteral("INSTALLMENT_NO"), r.instalment},
        {QStringLiteral("CHEQUE_AMOUNT"), db::moneyValue(con, r.amount)},
        {QStringLiteral("CHEQUE_DATE"), dateValue(r.date)},
        {QStringLiteral("CHEQUE_NUMBER"), textOrNull(r.chequeNo)},
        {QStringLiteral("CUSTOMER_BANK"), textOrNull(r.bank)},
        {QStringLiteral("CHQ_PRINTED_FLAG"), r.printed ? QStringLiteral("Y") : QStringLiteral("N")},
        {QStringLiteral("INTERFACE_FLAG"), 0},
        {QStringLiteral("crmID"), user},
        {QStringLiteral("crmDate"), today},
        {QStringLiteral("PAID_BY"), textOrNull(r.paidBy)},
        {QStringLiteral("STATUS"), int(status)},
        {QStringLiteral("PAYEE_NAME"), textOrNull(r.payee)},
    };
}

// The local rows of a registration and instalment; invalid when the query
// failed.
QVariant localCount(db::Connection& local, qint64 registration, const QString& instalment)
{
    return db::scalar(local,
                      QStringLiteral("SELECT count(*) FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ? AND INSTALLMENT_NO = ?"),
                      {registration, instalment});
}

Listing failed(const QString& error)
{
    Listing l;
    l.ok = false;
    l.error = error;
    return l;
}

SaveResult saveFailed(const QString& error)
{
    SaveResult r;
    r.error = error;
    return r;
}

SaveResult notStarted(db::Connection& local)
{
    return saveFailed(local.isOpen() ? local.database().lastError().text() : QStringLiteral("The main database is not open."));
}

} // namespace

QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

std::optional<qint64> registrationNumber(const QString& typed)
{
    bool ok = false;
    const qint64 n = typed.trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return n;
}

Listing financeListing(db::Connection& finance, db::Connection& local, const QString& registration)
{
    const std::optional<qint64> reg = registrationNumber(registration);
    if (!reg)
        return {};   // no row of the finance system can match it
    db::RecordSet rs(finance);
    // The finance database may hold an empty flag as a null: both mean "not
    // printed yet", like "N".
    if (!rs.open(QStringLiteral("SELECT * FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ? AND "
                                "(CHQ_PRINTED_FLAG IS NULL OR CHQ_PRINTED_FLAG = '' OR CHQ_PRINTED_FLAG = 'N') "
                                "ORDER BY INSTALLMENT_NO"),
                 {*reg}))
        return failed(rs.lastError());
    Listing l;
    l.total = rs.recordCount();
    for (; !rs.eof(); rs.moveNext()) {
        Instalment row;
        const std::optional<qint64> number = wholeNumber(rs.field(QStringLiteral("REGISTRATION_NO")));
        if (!number) {
            l.ok = false;
            l.error = QStringLiteral("The registration number of instalment %1 is not a whole number.")
                          .arg(rs.text(QStringLiteral("INSTALLMENT_NO")));
            return l;
        }
        row.registration = *number;
        row.instalment = rs.text(QStringLiteral("INSTALLMENT_NO"));
        row.amount = rs.money(QStringLiteral("CHEQUE_AMOUNT"));
        row.date = rs.date(QStringLiteral("CHEQUE_DATE"));
        // A failed look-up must not offer an instalment that may be stored.
        const QVariant held = localCount(local, row.registration, row.instalment);
        if (!held.isValid()) {
            l.ok = false;
            l.error = local.lastError();
            return l;
        }
        if (held.toInt() == 0)
            l.rows.push_back(row);
    }
    return l;
}

Listing localListing(db::Connection& local, const QString& registration, Status status)
{
    const std::optional<qint64> reg = registrationNumber(registration);
    if (!reg)
        return {};
    db::RecordSet rs(local);
    if (!rs.open(QStringLiteral("SELECT * FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ? AND STATUS = ? ORDER BY ID"),
                 {*reg, int(status)}))
        return failed(rs.lastError());
    Listing l;
    l.total = rs.recordCount();
    for (; !rs.eof(); rs.moveNext()) {
        Instalment row;
        row.key = rs.integer(QStringLiteral("ID"));
        row.registration = rs.integer(QStringLiteral("REGISTRATION_NO"));
        row.instalment = rs.text(QStringLiteral("INSTALLMENT_NO"));
        row.amount = rs.money(QStringLiteral("CHEQUE_AMOUNT"));
        row.date = rs.date(QStringLiteral("CHEQUE_DATE"));
        row.chequeNo = rs.text(QStringLiteral("CHEQUE_NUMBER"));
        row.bank = rs.text(QStringLiteral("CUSTOMER_BANK"));
        row.payee = rs.text(QStringLiteral("PAYEE_NAME"));
        row.printed = rs.text(QStringLiteral("CHQ_PRINTED_FLAG")) != QLatin1String("N");
        row.paidBy = rs.text(QStringLiteral("PAID_BY"));
        l.rows.push_back(row);
    }
    return l;
}

bool storedLocally(db::Connection& local, qint64 registration, const QString& instalment)
{
    return localCount(local, registration, instalment).toInt() > 0;
}

QVector<std::pair<QString, QString>> rejectedEntries(db::Connection& local)
{
    QVector<std::pair<QString, QString>> out;
    db::RecordSet rs(local);
    if (!rs.open(QStringLiteral("SELECT REGISTRATION_NO, CHEQUE_NUMBER FROM XX_CHEQUE_INTERFACE WHERE STATUS = ? ORDER BY ID"),
                 {int(Rejected)}))
        return out;
    for (; !rs.eof(); rs.moveNext())
        out.push_back({rs.text(0), rs.text(1)});
    return out;
}

int rejectedCount(db::Connection& local)
{
    return db::scalar(local, QStringLiteral("SELECT count(*) FROM XX_CHEQUE_INTERFACE WHERE STATUS = ?"), {int(Rejected)})
        .toInt();
}

bool confirmable(const Instalment& row)
{
    return row.printed && !row.chequeNo.isEmpty() && !row.bank.isEmpty() && !row.payee.isEmpty();
}

SaveResult draftFinanceRows(db::Connection& local, const QVector<Instalment>& rows, qint64 user, const QDate& today)
{
    db::Transaction tx(local);
    if (!tx.ok())
        return notStarted(local);
    SaveResult result;
    QStringList held;
    for (const Instalment& r : rows) {
        if (!r.printed)
            continue;
        db::RecordSet rs(local);
        if (!rs.open(QStringLiteral("SELECT ID, REGISTRATION_ID, STATUS, INTERFACE_FLAG FROM XX_CHEQUE_INTERFACE "
                                    "WHERE REGISTRATION_NO = ? AND INSTALLMENT_NO = ?"),
                     {r.registration, r.instalment}))
            return saveFailed(rs.lastError());
        if (rs.eof()) {
            if (!db::insert(local, table, rowValues(local, r, 0, Draft, user, today)).isValid())
                return saveFailed(local.lastError());
        } else if (rs.integer(QStringLiteral("STATUS")) == Draft && rs.integer(QStringLiteral("INTERFACE_FLAG")) == 0) {
            // Drafted meanwhile (by another user or window): the draft is
            // rewritten, never doubled.
            if (!db::update(local, table, rowValues(local, r, rs.integer(QStringLiteral("REGISTRATION_ID")), Draft, user, today),
                            QStringLiteral("ID = ?"), {rs.integer(QStringLiteral("ID"))}))
                return saveFailed(local.lastError());
        } else {
            held << r.instalment;
            continue;
        }
        ++result.saved;
    }
    if (!held.isEmpty())
        return saveFailed(QStringLiteral("Nothing was saved: the local copy holds instalment %1 of registration %2 "
                                         "already as confirmed, rejected or posted.")
                              .arg(held.join(QStringLiteral(", ")))
                              .arg(rows.isEmpty() ? 0 : rows.front().registration));
    if (!tx.commit())
        return saveFailed(local.lastError());
    result.ok = true;
    return result;
}

SaveResult rewriteLocalRows(db::Connection& local, const QVector<Instalment>& rows, Status status, qint64 user,
                            const QDate& today)
{
    db::Transaction tx(local);
    if (!tx.ok())
        return notStarted(local);
    SaveResult result;
    QStringList missing;
    for (const Instalment& r : rows) {
        if (status == Confirmed && !confirmable(r)) {
            result.skipped << r.instalment;
            continue;
        }
        const QVariant found = db::scalar(local, QStringLiteral("SELECT count(*) FROM XX_CHEQUE_INTERFACE WHERE ID = ?"), {r.key});
        if (!found.isValid())
            return saveFailed(local.lastError());
        if (found.toInt() == 0) {
            missing << r.instalment;
            continue;
        }
        if (!db::update(local, table, rowValues(local, r, r.key, status, user, today), QStringLiteral("ID = ?"), {r.key}))
            return saveFailed(local.lastError());
        ++result.saved;
    }
    if (!missing.isEmpty())
        return saveFailed(QStringLiteral("Nothing was saved: instalment %1 is no longer in the local copy.")
                              .arg(missing.join(QStringLiteral(", "))));
    if (!tx.commit())
        return saveFailed(local.lastError());
    result.ok = true;
    return result;
}

} // namespace pv::finance
