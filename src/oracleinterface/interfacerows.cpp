#include "oracleinterface/interfacerows.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdlib>
#include <limits>
#include <sql.h>

#include "chequewindow/chequewords.h"
#include "oracleinterface/financecall.h"
#include "platform/typednumber.h"

namespace pv::finance {

namespace {

const QString table = QStringLiteral("XX_CHEQUE_INTERFACE");

// Keys of the advisory locks of drafts: (this class, registration).
constexpr int draftLockClass = 0x50564452;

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

// A column the finance system's driver hands over as a binary floating
// number: its text then carries 15 significant digits at most, whatever the
// stored value had.
bool binaryNumber(const db::Connection& finance, const QSqlField& column)
{
    if (finance.database().driverName() != QLatin1String("QODBC"))
        return false;
    const int type = column.typeID();
    return type == SQL_DOUBLE || type == SQL_FLOAT || type == SQL_REAL;
}

// The significant digits an amount needs to the cent.
int digitsToTheCent(const Currency& amount)
{
    QString digits = amount.rounded(2).toString(2);
    digits.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return int(digits.size());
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

// The columns whose stored values make a row's stamp.
const QStringList stampColumns{
    QStringLiteral("STATUS"),        QStringLiteral("INTERFACE_FLAG"), QStringLiteral("CHEQUE_NUMBER"),
    QStringLiteral("CUSTOMER_BANK"), QStringLiteral("CHQ_PRINTED_FLAG"), QStringLiteral("PAID_BY"),
    QStringLiteral("PAYEE_NAME"),    QStringLiteral("CHEQUE_AMOUNT"),  QStringLiteral("CHEQUE_DATE"),
    QStringLiteral("crmID"),         QStringLiteral("crmDate"),        QStringLiteral("finID"),
    QStringLiteral("finDate"),
};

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

QString rowStamp(const db::RecordSet& rs)
{
    QStringList values;
    for (const QString& column : stampColumns) {
        const QVariant v = rs.field(column);
        // A null and an empty text differ: another save may have made either.
        values << (v.isNull() ? QStringLiteral("\u2400") : db::RecordSet::toText(v));
    }
    return values.join(QChar(0x1f));
}

bool claimHolds(qint64 claim, qint64 now)
{
    return claim != 0 && std::abs(now - claim) < stalePostClaimSeconds;
}

std::optional<Held> heldAsListed(db::Connection& local, const QString& where, const QVariantList& params,
                                 const QString& stamp)
{
    const std::optional<qint64> now = claimClock(local);
    if (!now)
        return std::nullopt;
    QString sql = QStringLiteral("SELECT ") + stampColumns.join(QStringLiteral(", "))
        + QStringLiteral(", postClaim FROM XX_CHEQUE_INTERFACE WHERE ") + where;
    // SQLite's writer transaction holds the whole file already.
    if (local.engine() == db::Engine::Postgres)
        sql += QStringLiteral(" FOR UPDATE");
    db::RecordSet rs(local);
    if (!rs.open(sql, params))
        return std::nullopt;
    if (rs.eof())
        return Held::Gone;
    for (; !rs.eof(); rs.moveNext()) {
        if (claimHolds(rs.integer(QStringLiteral("postClaim")), *now))
            return Held::BeingPosted;
        if (rowStamp(rs) != stamp)
            return Held::Changed;
    }
    return Held::AsListed;
}

QString instalmentList(const QStringList& instalments)
{
    // A message box grows with its text: a long posting must not push its
    // OK button off the screen.
    constexpr int shown = 20;
    const QString head = instalments.size() == 1 ? QStringLiteral("instalment ") : QStringLiteral("instalments ");
    // A row without an instalment number is still named.
    QStringList names = instalments;
    for (QString& name : names)
        if (name.isEmpty())
            name = QStringLiteral("(without a number)");
    if (names.size() <= shown)
        return head + names.join(QStringLiteral(", "));
    return head + names.mid(0, shown).join(QStringLiteral(", "))
        + QStringLiteral(" and %1 more (%2 in all)").arg(instalments.size() - shown).arg(instalments.size());
}

QString beingPostedNote(const QStringList& instalments)
{
    if (instalments.isEmpty())
        return {};
    return QStringLiteral("Being posted to the finance system at another desktop, left as it is: ")
        + instalmentList(instalments);
}

QString leftAsTheyAreNote(const SaveResult& result)
{
    QStringList notes;
    for (const QString& note : {changedElsewhereNote(result.changed), beingPostedNote(result.beingPosted)})
        if (!note.isEmpty())
            notes << note;
    return notes.join(QLatin1Char('\n'));
}

QString changedElsewhereNote(const QStringList& instalments)
{
    if (instalments.isEmpty())
        return {};
    return QStringLiteral("Changed by someone else since it was listed, left as it is: ") + instalmentList(instalments)
        + QStringLiteral(". Find again to see it as it stands.");
}

Currency largestListedAmount()
{
    // The cheque window's largest amount, to the cent a listing shows.
    const qint64 cent = Currency::Scale / 100;
    return Currency::fromUnits(cheque::largestAmount().units() / cent * cent);
}

std::optional<Currency> listableAmount(const QString& text)
{
    const std::optional<Currency> exact = db::decimalTextToMoney(text);
    if (!exact)
        return std::nullopt;
    // The listing shows two decimals, and that text is what is drafted and
    // printed: it must still be an amount within the range.
    const Currency shown = exact->rounded(2);
    if (shown > largestListedAmount() || shown < Currency{} - largestListedAmount())
        return std::nullopt;
    return exact;
}

QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

std::optional<qint64> registrationNumber(const QString& typed)
{
    bool ok = false;
    const qint64 n = plainNumber(typed).value_or(QString()).trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return n;
}

Listing financeRows(db::Connection& finance, const QString& registration, FinanceTask* task)
{
    const std::optional<qint64> reg = registrationNumber(registration);
    if (!reg)
        return {};   // no row of the finance system can match it
    db::RecordSet rs(finance);
    bool binaryAmount = false;
    const auto run = [&](QSqlQuery& q) {
        if (!(task ? task->exec(q) : q.exec()))
            return false;
        binaryAmount = binaryNumber(finance, q.record().field(QStringLiteral("CHEQUE_AMOUNT")));
        return true;
    };
    // The finance database may hold an empty flag as a null: both mean "not
    // printed yet", like "N".
    if (!rs.open(QStringLiteral("SELECT * FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ? AND "
                                "(CHQ_PRINTED_FLAG IS NULL OR CHQ_PRINTED_FLAG = '' OR CHQ_PRINTED_FLAG = 'N') "
                                "ORDER BY INSTALLMENT_NO"),
                 {*reg}, run))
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
        // An instalment without its number, amount or date cannot be drafted,
        // posted back or printed: the listing stops at it.
        const auto stop = [&](const QString& why) {
            l.ok = false;
            l.error = QStringLiteral("Registration %1, instalment %2: %3").arg(row.registration).arg(row.instalment, why);
            return l;
        };
        if (rs.field(QStringLiteral("INSTALLMENT_NO")).isNull()) {
            // Nothing names it but its place in the listing.
            l.ok = false;
            l.error = QStringLiteral("Registration %1: an instalment has no instalment number in the finance system "
                                     "(%2).")
                          .arg(row.registration)
                          .arg(l.rows.isEmpty() ? QStringLiteral("the first one listed")
                                                : QStringLiteral("listed after instalment ") + l.rows.back().instalment);
            return l;
        }
        const QVariant amount = rs.field(QStringLiteral("CHEQUE_AMOUNT"));
        if (amount.isNull())
            return stop(QStringLiteral("the amount is empty in the finance system."));
        const std::optional<pv::Currency> exact = listableAmount(db::RecordSet::toText(amount));
        if (!exact)
            return stop(QStringLiteral("the finance system gives the amount as %1, which is not an amount a cheque "
                                       "can carry (at most %2, with two decimals).")
                            .arg(db::RecordSet::toText(amount).trimmed(), largestListedAmount().toGroupedString(2)));
        // Beyond 15 significant digits a binary number has lost the cents:
        // the text the driver gives is a rounding, never the amount.
        if (binaryAmount && digitsToTheCent(*exact) > 15)
            return stop(QStringLiteral("the finance system keeps the amount as a binary number and gives it as %1; an "
                                       "amount this large needs more than the 15 significant digits such a number "
                                       "carries, so its cents cannot be known.")
                            .arg(db::RecordSet::toText(amount).trimmed()));
        row.amount = *exact;
        if (rs.field(QStringLiteral("CHEQUE_DATE")).isNull())
            return stop(QStringLiteral("the cheque date is empty in the finance system."));
        row.date = rs.date(QStringLiteral("CHEQUE_DATE"));
        if (!row.date.isValid())
            return stop(QStringLiteral("the cheque date %1 is not a date.").arg(rs.text(QStringLiteral("CHEQUE_DATE"))));
        l.rows.push_back(row);
    }
    return l;
}

Listing withoutLocalRows(db::Connection& local, Listing listing)
{
    QVector<Instalment> offered;
    for (const Instalment& row : listing.rows) {
        // A failed look-up must not offer an instalment that may be stored.
        const QVariant held = localCount(local, row.registration, row.instalment);
        if (!held.isValid()) {
            listing.ok = false;
            listing.error = local.lastError();
            break;
        }
        if (held.toInt() == 0)
            offered.push_back(row);
    }
    listing.rows = offered;
    return listing;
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
        row.stamp = rowStamp(rs);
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
    db::Transaction tx(local, db::Transaction::Mode::Writer);
    if (!tx.ok())
        return notStarted(local);
    // Drafts of one registration from finance listings, one desktop at a
    // time on a shared server, so that the look-up below holds until the
    // insert (SQLite's writer transaction holds the whole file already).
    if (local.engine() == db::Engine::Postgres && !rows.isEmpty()
        && !db::exec(local, QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS INTEGER), CAST(? AS INTEGER))"),
                     {draftLockClass, rows.front().registration}))
        return saveFailed(local.lastError());
    SaveResult result;
    for (const Instalment& r : rows) {
        if (!r.printed)
            continue;
        // The listing offered only instalments the local copy did not hold:
        // a local row now is another desktop's draft, print or later work
        // since, and keeps what that wrote.
        const QVariant held = localCount(local, r.registration, r.instalment);
        if (!held.isValid())
            return saveFailed(local.lastError());
        if (held.toInt() > 0) {
            result.changed << r.instalment;
            continue;
        }
        if (!db::insert(local, table, rowValues(local, r, 0, Draft, user, today)).isValid())
            return saveFailed(local.lastError());
        ++result.saved;
    }
    if (!tx.commit())
        return saveFailed(local.lastError());
    result.ok = true;
    return result;
}

SaveResult rewriteLocalRows(db::Connection& local, const QVector<Instalment>& rows, Status status, qint64 user,
                            const QDate& today)
{
    db::Transaction tx(local, db::Transaction::Mode::Writer);
    if (!tx.ok())
        return notStarted(local);
    SaveResult result;
    QStringList missing;
    for (const Instalment& r : rows) {
        if (status == Confirmed && !confirmable(r)) {
            result.skipped << r.instalment;
            continue;
        }
        // A row confirmed, rejected, posted or edited elsewhere since the
        // listing read it keeps what that save wrote.
        const std::optional<Held> held = heldAsListed(local, QStringLiteral("ID = ?"), {r.key}, r.stamp);
        if (!held)
            return saveFailed(local.lastError());
        if (*held == Held::Gone) {
            missing << r.instalment;
            continue;
        }
        if (*held == Held::Changed) {
            result.changed << r.instalment;
            continue;
        }
        if (*held == Held::BeingPosted) {
            result.beingPosted << r.instalment;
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
