/*
 * Stores cheque rows in tblChequeDet and reads numbers, day totals and balances back from it.
 * Money is added and subtracted in Currency units with overflow checks, and SQL sums that overflow
 * are turned into one "too large" message. storeCheques takes an AccountLock over every account in
 * the batch. For each row it then chooses or checks a number, checks that the day's totals still
 * fit, and inserts; it commits only after every row has succeeded. Failures travel back as text
 * through QString out-parameters, any of which may be null.
 */
#include "core/chequestore.h"

#include <algorithm>
#include <limits>

namespace pv::store {

namespace {

// A null pointer means the caller does not want the text; the failure is still reported by the
// return value.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Keys of the advisory locks of accounts: (this program's class, account).
constexpr int accountLockClass = 0x5076;

// How many numbers one query of the free-number walk reads.
constexpr int numberBatch = 256;

// An invalid date becomes a null QVariant typed as QDate, so the column is written as NULL instead
// of an invalid value.
QVariant dateValue(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

// reserved and towords are appended only when set, so unset ones are left out of the insert
// entirely.
db::Values rowValues(const db::Connection& con, const ChequeRow& r)
{
    db::Values v{{QStringLiteral("AccAutokey"), r.accAutokey},
                 {QStringLiteral("compAutokey"), r.compAutokey},
                 {QStringLiteral("party"), r.party},
                 {QStringLiteral("odate"), dateValue(r.odate)},
                 {QStringLiteral("cdate"), dateValue(r.cdate)},
                 {QStringLiteral("amt"), db::moneyValue(con, r.amt)},
                 {QStringLiteral("bank"), r.bank},
                 {QStringLiteral("ref"), r.ref},
                 {QStringLiteral("amtRec"), db::moneyValue(con, r.amtRec)},
                 {QStringLiteral("cno"), r.cno},
                 {QStringLiteral("userAutokey"), r.userAutokey},
                 {QStringLiteral("status"), r.status},
                 {QStringLiteral("sec"), r.sec}};
    if (r.reserved)
        v.append({QStringLiteral("reserved"), *r.reserved});
    if (r.towords)
        v.append({QStringLiteral("towords"), *r.towords});
    return v;
}

// Whether the row keeps its account's totals of its cheque date within what
// a Currency holds.
bool dayTotalsFit(db::Connection& con, const ChequeRow& r, QString* error)
{
    // A row without a cheque date falls in no day's total, so there is nothing to check.
    if (!r.cdate.isValid())
        return true;
    // Half-open range from the cheque date up to the next day: every row dated that day, whatever
    // its time part.
    const QVariantList range{r.accAutokey, r.cdate, r.cdate.addDays(1)};
    const QString where = QStringLiteral(" FROM tblChequeDet WHERE AccAutokey = ? AND cdate >= ? AND cdate < ?");
    for (const auto& [column, amount] : {std::pair{QStringLiteral("amt"), r.amt}, std::pair{QStringLiteral("amtRec"), r.amtRec}}) {
        // A zero amount cannot push the total over, so that column's query is skipped.
        if (amount.isZero())
            continue;
        const auto sum = sumMoney(con, QStringLiteral("SELECT SUM(%1)").arg(column) + where, range, error);
        if (!sum)
            return false;
        // The existing day sum plus this row's amount must fit in the int64 unit count, or the row
        // is refused.
        if (!add(*sum, amount)) {
            setError(error, tooLargeText());
            return false;
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- money

QString tooLargeText()
{
    // The limit quoted is the Currency made from the largest int64 unit count.
    return QStringLiteral("The amount or total is larger than this program can hold (%1).")
        .arg(Currency::fromUnits(std::numeric_limits<int64_t>::max()).toGroupedString(4));
}

std::optional<Currency> add(Currency a, Currency b)
{
    int64_t r = 0;
    // The builtin reports overflow instead of wrapping. For example, the maximum unit count plus
    // one unit yields nullopt.
    if (__builtin_add_overflow(a.units(), b.units(), &r))
        return std::nullopt;
    return Currency::fromUnits(r);
}

std::optional<Currency> subtract(Currency a, Currency b)
{
    int64_t r = 0;
    // Same check for subtraction; for example, the minimum unit count minus one unit yields
    // nullopt.
    if (__builtin_sub_overflow(a.units(), b.units(), &r))
        return std::nullopt;
    return Currency::fromUnits(r);
}

std::optional<Currency> sumMoney(db::Connection& con, const QString& sql, const QVariantList& params, QString* error)
{
    db::RecordSet rs(con);
    // Other database errors are passed through verbatim.
    if (!rs.open(sql, params)) {
        // SQLite's SUM of whole numbers fails instead of wrapping round.
        setError(error, rs.lastError().contains(QLatin1String("integer overflow"), Qt::CaseInsensitive)
                            ? tooLargeText()
                            : rs.lastError());
        return std::nullopt;
    }
    // No record at all counts as a zero total.
    if (rs.recordCount() == 0)
        return Currency{};
    const auto sum = rs.exactMoney(0);
    // A sum that exactMoney cannot represent is reported as too large.
    if (!sum)
        setError(error, tooLargeText());
    return sum;
}

// ---------------------------------------------------------------- the lock

AccountLock::AccountLock(db::Connection& con, qint64 accAutokey) : AccountLock(con, QVector<qint64>{accAutokey}) {}

// Opens a writer transaction. On Postgres it also takes one transaction-scoped advisory lock per
// account, released when the transaction ends. The keys are sorted and deduplicated so every
// caller locks shared accounts in the same order and never waits on itself. ok_ is set only after
// every step succeeded.
AccountLock::AccountLock(db::Connection& con, QVector<qint64> accAutokeys)
    : con_(con), tx_(con, db::Transaction::Mode::Writer)
{
    if (!tx_.ok()) {
        error_ = con.lastError();
        return;
    }
    if (con.engine() == db::Engine::Postgres) {
        std::sort(accAutokeys.begin(), accAutokeys.end());
        accAutokeys.erase(std::unique(accAutokeys.begin(), accAutokeys.end()), accAutokeys.end());
        for (qint64 acc : accAutokeys) {
            if (!db::exec(con, QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS INTEGER), CAST(? AS INTEGER))"),
                          {accountLockClass, acc})) {
                error_ = con.lastError();
                return;
            }
        }
    }
    ok_ = true;
}

// ok_ is cleared before committing, so the lock commits at most once; a second call, or one after
// a failed start, returns false.
bool AccountLock::commit()
{
    if (!ok_)
        return false;
    ok_ = false;
    if (!tx_.commit()) {
        error_ = con_.lastError();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- numbering

std::optional<qint64> newestIssuedNumber(db::Connection& con, qint64 accAutokey, QString* error)
{
    // Looks only at issued cheques (amtRec = 0) and takes the most recently inserted one by
    // CAutokey, not the highest number. No such row gives 0.
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND amtRec = 0 "
                                "ORDER BY CAutokey DESC LIMIT 1"),
                 {accAutokey})) {
        setError(error, rs.lastError());
        return std::nullopt;
    }
    return rs.recordCount() == 0 ? 0 : rs.integer(0);
}

std::optional<bool> numberTaken(db::Connection& con, qint64 accAutokey, qint64 number, QString* error)
{
    db::RecordSet rs(con);
    // Any row of the account counts, whether issued or received.
    if (!rs.open(QStringLiteral("SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND cno = ? LIMIT 1"),
                 {accAutokey, number})) {
        setError(error, rs.lastError());
        return std::nullopt;
    }
    return rs.recordCount() > 0;
}

std::optional<qint64> nextNumber(db::Connection& con, qint64 accAutokey, QString* error)
{
    const auto newest = newestIssuedNumber(con, accAutokey, error);
    if (!newest)
        return std::nullopt;
    // By default, one past the newest issued number.
    qint64 n = *newest + 1;
    // With no issued cheque yet, the account's first design row supplies the starting number when
    // it is positive.
    if (*newest == 0) {
        db::RecordSet design(con);
        if (!design.open(QStringLiteral("SELECT cno FROM tblBankDetails WHERE AccAutokey = ? ORDER BY BDAutokey LIMIT 1"),
                         {accAutokey})) {
            setError(error, design.lastError());
            return std::nullopt;
        }
        if (design.recordCount() > 0 && design.integer(0) > 0)
            n = design.integer(0);
    }
    // Walk past the numbers in use from n on, a batch at a time.
    for (;;) {
        db::RecordSet rs(con);
        if (!rs.open(QStringLiteral("SELECT DISTINCT cno FROM tblChequeDet WHERE AccAutokey = ? AND cno >= ? "
                                    "ORDER BY cno LIMIT %1")
                         .arg(numberBatch),
                     {accAutokey, n})) {
            setError(error, rs.lastError());
            return std::nullopt;
        }
        // The numbers come back sorted, so the first gap is free. For example, from n=100 with
        // rows 100, 101 and 103, n steps to 102 and 102 is returned.
        for (; !rs.eof(); rs.moveNext()) {
            if (rs.integer(0) != n)
                return n;
            ++n;
        }
        // A short batch means every used number from n on has been passed, so n is free. A full
        // batch of 256 consecutive numbers reads again from the new n.
        if (rs.recordCount() < numberBatch)
            return n;
    }
}

QString numberTakenQuestion()
{
    return QStringLiteral("The given Cheque Number already Exists.....\nContinue?");
}

// ---------------------------------------------------------------- storing

StoreResult storeCheques(db::Connection& con, QVector<ChequeRow>& rows, Numbering numbering)
{
    StoreResult result;
    QVector<qint64> accounts;
    for (const ChequeRow& r : rows)
        accounts << r.accAutokey;
    // Every account of the batch is locked before any of its numbers are read.
    AccountLock lock(con, accounts);
    if (!lock.ok()) {
        result.error = lock.error();
        return result;
    }
    for (int i = 0; i < rows.size(); ++i) {
        ChequeRow& r = rows[i];
        // row names the row that failed; it is reset to -1 once everything is stored.
        result.row = i;
        // TakeNext overwrites cno in the caller's row. Unused refuses the whole batch as
        // NumberTaken at the first number already present. Any other numbering stores cno as
        // given.
        if (numbering == Numbering::TakeNext) {
            const auto n = nextNumber(con, r.accAutokey, &result.error);
            if (!n)
                return result;
            r.cno = *n;
        } else if (numbering == Numbering::Unused) {
            const auto taken = numberTaken(con, r.accAutokey, r.cno, &result.error);
            if (!taken)
                return result;
            if (*taken) {
                result.outcome = StoreResult::NumberTaken;
                return result;
            }
        }
        if (!dayTotalsFit(con, r, &result.error))
            return result;
        const auto key = insertRow(con, r, &result.error);
        if (!key)
            return result;
        result.keys << *key;
    }
    // A failed commit stores nothing, so the keys gathered so far are dropped.
    if (!lock.commit()) {
        result.error = lock.error();
        result.keys.clear();
        return result;
    }
    result.outcome = StoreResult::Stored;
    result.row = -1;
    return result;
}

std::optional<qint64> insertRow(db::Connection& con, const ChequeRow& row, QString* error)
{
    // Inserts and returns the new CAutokey; an invalid QVariant marks failure.
    const QVariant key = db::insert(con, QStringLiteral("tblChequeDet"), rowValues(con, row), QStringLiteral("CAutokey"));
    if (!key.isValid()) {
        setError(error, con.lastError());
        return std::nullopt;
    }
    return key.toLongLong();
}

StoreResult storeCheque(db::Connection& con, ChequeRow& row, Numbering numbering)
{
    QVector<ChequeRow> rows{row};
    StoreResult r = storeCheques(con, rows, numbering);
    // Copies the row back so the caller sees a number chosen by TakeNext.
    row = rows.front();
    return r;
}

// ---------------------------------------------------------------- totals

std::optional<Currency> dayTotal(db::Connection& con, qint64 accAutokey, const QDate& day, QString* error)
{
    // A bound range rather than a formatted date: the index on (account,
    // date) finds the day's rows.
    return sumMoney(con,
                    QStringLiteral("SELECT SUM(amt) FROM tblChequeDet WHERE AccAutokey = ? AND cdate >= ? AND cdate < ?"),
                    {accAutokey, day, day.addDays(1)}, error);
}

std::optional<Currency> balance(db::Connection& con, qint64 accAutokey, const QDate& day, QString* error)
{
    // The bound is the day after, so rows dated on the day itself are included.
    const QVariantList upTo{accAutokey, day.addDays(1)};
    const auto received = sumMoney(
        con, QStringLiteral("SELECT SUM(amtRec) FROM tblChequeDet WHERE AccAutokey = ? AND cdate < ?"), upTo, error);
    if (!received)
        return std::nullopt;
    const auto issued =
        sumMoney(con, QStringLiteral("SELECT SUM(amt) FROM tblChequeDet WHERE AccAutokey = ? AND cdate < ?"), upTo, error);
    if (!issued)
        return std::nullopt;
    // Balance is received minus issued, for example 500 received and 200 issued gives 300. An
    // overflow is reported as too large.
    const auto b = subtract(*received, *issued);
    if (!b)
        setError(error, tooLargeText());
    return b;
}

} // namespace pv::store
