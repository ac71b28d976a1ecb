#include "oracleinterface/interfacerows.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <sql.h>

#include "chequewindow/chequewords.h"
#include "oracleinterface/financecall.h"
#include "oracleinterface/financelink.h"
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

// The significant digits a column the finance system's driver hands over
// as a binary floating number holds: about 7 for a 4-byte number, 15 for an
// 8-byte one; 0 for a column of exact numbers.
int binaryDigits(const db::Connection& finance, const QSqlField& column)
{
    if (finance.database().driverName() != QLatin1String("QODBC"))
        return 0;
    switch (column.typeID()) {
    case SQL_REAL:
        return 7;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return 15;
    default:
        return 0;
    }
}

// A decimal text in fixed notation (digits, at most one point, a sign)
// rounded to the cent, half away from zero. Cutting it after the fourth
// decimal keeps which side of a half cent it lies on.
std::optional<Currency> toTheCent(const QString& fixed)
{
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    const QString cut = point < 0 ? fixed : fixed.left(point + 5);
    const std::optional<Currency> c = db::decimalTextToMoney(cut);
    if (!c)
        return std::nullopt;
    return c->rounded(2);
}

// "d.ddde±x" in fixed notation.
QString fixedNotation(const QString& scientific)
{
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(e);
    const bool negative = digits.startsWith(QLatin1Char('-'));
    digits.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    const int exponent = scientific.mid(e + 1).toInt();
    QString out;
    if (exponent < 0)
        out = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    else if (exponent + 1 >= digits.size())
        out = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    else
        out = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
    return negative ? QLatin1Char('-') + out : out;
}

} // namespace

BinaryAmount binaryAmount(const QString& text, int significantDigits)
{
    BinaryAmount r;
    bool ok = false;
    double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return r;
    // The number the column holds: a 4-byte one has only a float's bits.
    if (significantDigits <= 7)
        value = double(float(value));
    // As the finance system shows it: to the digits its type holds.
    const QString scientific = QString::asprintf("%.*e", significantDigits - 1, value);
    r.shown = fixedNotation(scientific);
    r.amount = toTheCent(r.shown);
    // The digits the type holds reach the cent at this size: the amount is
    // as shown. Where they stop short of it, the rounding to them may have
    // changed the cents, and nothing shows whether it did (a driver may give
    // no more digits than the type holds).
    const int lastPlace = scientific.mid(scientific.indexOf(QLatin1Char('e')) + 1).toInt() - (significantDigits - 1);
    r.centsHeld = lastPlace <= -2;
    return r;
}

namespace {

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
    return saveFailed(local.lastErrorInWords());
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

PostClaimTimes& postClaimTimes()
{
    static PostClaimTimes t;
    return t;
}

namespace {

// The claims this program's postings left on the rows, by database and
// registration; few, and gone with the program (then they lapse).
struct LeftClaims {
    std::mutex m;
    QHash<QString, QSet<qint64>> claims;
};

LeftClaims& leftClaims()
{
    static LeftClaims l;
    return l;
}

QString databaseKey(const db::Connection& local, qint64 registration)
{
    const db::ConnectionInfo& c = local.connInfo();
    return QStringLiteral("%1|%2|%3|%4").arg(c.host).arg(c.port).arg(c.database).arg(registration);
}

} // namespace

void leaveClaim(const db::Connection& local, qint64 registration, qint64 claim)
{
    if (claim == 0)
        return;
    LeftClaims& l = leftClaims();
    std::lock_guard lock(l.m);
    l.claims[databaseKey(local, registration)].insert(claim);
}

void forgetLeftClaims(const db::Connection& local, qint64 registration)
{
    LeftClaims& l = leftClaims();
    std::lock_guard lock(l.m);
    l.claims.remove(databaseKey(local, registration));
}

bool claimHolds(const db::Connection& local, qint64 registration, qint64 claim, qint64 now)
{
    if (claim == 0)
        return false;
    {
        LeftClaims& l = leftClaims();
        std::lock_guard lock(l.m);
        if (l.claims.value(databaseKey(local, registration)).contains(claim))
            return false;
    }
    if (std::abs(now - claim) < stalePostClaimSeconds)
        return true;
    if (local.engine() == db::Engine::Postgres)
        return false;
    // Another desktop's stamp, on its own clock: it lapses only once this
    // desktop, on its clock alone, has seen it stay as it is for longer than
    // a live posting leaves it.
    static std::mutex m;
    static QHash<QString, qint64> firstSeen;   // database, registration, stamp -> this desktop's seconds
    static QElapsedTimer clock;
    std::lock_guard lock(m);
    if (!clock.isValid())
        clock.start();
    const qint64 seen = clock.elapsed() / 1000;
    if (firstSeen.size() > 1000)
        firstSeen.clear();
    const QString key = QStringLiteral("%1|%2|%3").arg(local.connInfo().database).arg(registration).arg(claim);
    const auto at = firstSeen.constFind(key);
    if (at == firstSeen.cend()) {
        firstSeen.insert(key, seen);
        return true;
    }
    return seen - *at < postClaimTimes().silentSeconds;
}

std::optional<Held> heldAsListed(db::Connection& local, const QString& where, const QVariantList& params,
                                 const QString& stamp)
{
    const std::optional<qint64> now = claimClock(local);
    if (!now)
        return std::nullopt;
    QString sql = QStringLiteral("SELECT ") + stampColumns.join(QStringLiteral(", "))
        + QStringLiteral(", REGISTRATION_NO, postClaim FROM XX_CHEQUE_INTERFACE WHERE ") + where;
    // SQLite's writer transaction holds the whole file already.
    if (local.engine() == db::Engine::Postgres)
        sql += QStringLiteral(" FOR UPDATE");
    db::RecordSet rs(local);
    if (!rs.open(sql, params))
        return std::nullopt;
    if (rs.eof())
        return Held::Gone;
    for (; !rs.eof(); rs.moveNext()) {
        if (claimHolds(local, rs.integer(QStringLiteral("REGISTRATION_NO")), rs.integer(QStringLiteral("postClaim")), *now))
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
    int binaryPrecision = 0;
    const auto run = [&](QSqlQuery& q) {
        if (!(task ? task->exec(q) : q.exec()))
            return false;
        binaryPrecision = binaryDigits(finance, q.record().field(QStringLiteral("CHEQUE_AMOUNT")));
        return true;
    };
    // The finance database may hold an empty flag as a null: both mean "not
    // printed yet", like "N".
    if (!rs.open(QStringLiteral("SELECT * FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ? AND "
                                "(CHQ_PRINTED_FLAG IS NULL OR CHQ_PRINTED_FLAG = '' OR CHQ_PRINTED_FLAG = 'N') "
                                "ORDER BY INSTALLMENT_NO"),
                 {*reg}, run))
        return failed(QStringLiteral("Registration %1 could not be read from the finance system: it answered with an "
                                     "error or did not answer within %2 seconds.")
                          .arg(*reg)
                          .arg(financeTimeouts().statementSeconds));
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
        const QString given = db::RecordSet::toText(amount).trimmed();
        std::optional<Currency> exact;
        if (binaryPrecision > 0) {
            const BinaryAmount b = binaryAmount(given, binaryPrecision);
            exact = b.amount ? listableAmount(b.amount->toString(2)) : std::nullopt;
            if (exact && !b.centsHeld)
                return stop(QStringLiteral("the finance system keeps the amount as a binary number of about %1 "
                                           "significant digits and shows it as %2; an amount this large needs more "
                                           "digits to the cent, so the amount of the cheque is not known.")
                                .arg(binaryPrecision)
                                .arg(b.shown));
        } else {
            exact = listableAmount(given);
        }
        if (!exact)
            return stop(QStringLiteral("the finance system gives the amount as %1, which is not an amount a cheque "
                                       "can carry (at most %2, with two decimals).")
                            .arg(given, largestListedAmount().toGroupedString(2)));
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
            listing.error = QStringLiteral("The local copy could not be read to see whether it holds instalment %1 "
                                           "already, so the listing stops before it: ")
                                .arg(row.instalment)
                + local.lastErrorInWords();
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
        return failed(local.lastErrorInWords());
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
        return saveFailed(local.lastErrorInWords());
    SaveResult result;
    for (const Instalment& r : rows) {
        if (!r.printed)
            continue;
        // The listing offered only instalments the local copy did not hold:
        // a local row now is another desktop's draft, print or later work
        // since, and keeps what that wrote.
        const QVariant held = localCount(local, r.registration, r.instalment);
        if (!held.isValid())
            return saveFailed(local.lastErrorInWords());
        if (held.toInt() > 0) {
            result.changed << r.instalment;
            continue;
        }
        if (!db::insert(local, table, rowValues(local, r, 0, Draft, user, today)).isValid())
            return saveFailed(local.lastErrorInWords());
        ++result.saved;
    }
    if (!tx.commit())
        return saveFailed(local.lastErrorInWords());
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
            return saveFailed(local.lastErrorInWords());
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
        // A claim left by a posting that stopped is ended on the rows
        // written: that posting, should it go on, finds them taken.
        db::Values values = rowValues(local, r, r.key, status, user, today);
        values.push_back({QStringLiteral("postClaim"), 0});
        if (!db::update(local, table, values, QStringLiteral("ID = ?"), {r.key}))
            return saveFailed(local.lastErrorInWords());
        ++result.saved;
    }
    if (!missing.isEmpty())
        return saveFailed(QStringLiteral("Nothing was saved: instalment %1 is no longer in the local copy.")
                              .arg(missing.join(QStringLiteral(", "))));
    if (!tx.commit())
        return saveFailed(local.lastErrorInWords());
    result.ok = true;
    return result;
}

} // namespace pv::finance
