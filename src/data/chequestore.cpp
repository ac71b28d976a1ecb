#include "data/chequestore.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>

#include "data/schema.h"
#include "platform/typednumber.h"

namespace pv::store {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Keys of the advisory locks of accounts: (this program's class, account).
constexpr int accountLockClass = 0x5076;

// How many numbers one query of the free-number walk reads.
constexpr int numberBatch = 256;

QVariant dateValue(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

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

// The issued and received totals a store adds to each account and month of
// cheque dates before the kept totals know them (inserts in bulk).
struct MonthKey {
    qint64 company;
    qint64 account;
    QDate month;
    bool operator==(const MonthKey&) const = default;
};
size_t qHash(const MonthKey& k, size_t seed = 0)
{
    return ::qHash(k.account, seed) ^ ::qHash(k.month.toJulianDay(), seed) ^ ::qHash(k.company, seed);
}
using PendingTotals = QHash<MonthKey, std::pair<Currency, Currency>>;

const QDate undatedSecurity(2000, 1, 1);

// The day's totals of the row's account and date summed from its cheques.
// (Rows this transaction inserted are among them.)
bool dayFits(db::Connection& con, const ChequeRow& r, QString* error)
{
    const QVariantList range{r.accAutokey, r.cdate, r.cdate.addDays(1)};
    const QString where = QStringLiteral(" FROM tblChequeDet WHERE AccAutokey = ? AND cdate >= ? AND cdate < ?");
    for (const auto& [column, amount] : {std::pair{QStringLiteral("amt"), r.amt}, std::pair{QStringLiteral("amtRec"), r.amtRec}}) {
        if (amount.isZero())
            continue;
        const auto sum = sumMoney(con, QStringLiteral("SELECT SUM(%1)").arg(column) + where, range, error);
        if (!sum)
            return false;
        if (!add(*sum, amount)) {
            setError(error, tooLargeText());
            return false;
        }
    }
    return true;
}

// Whether the row keeps its account's totals of its cheque date within what
// a Currency holds. The kept month totals (tblChequeTotals) bound the day's
// totals from above (the register holds no negative amounts), so one look-up
// by key answers a store on a busy day; only a month whose total is near the
// limit, a negative amount or the undated security date sums the day's
// cheques. `pending` holds what this store added that the kept totals do not
// know yet (inserts in bulk).
bool dayTotalsFit(db::Connection& con, const ChequeRow& r, PendingTotals* pending, QString* error)
{
    if (!r.cdate.isValid())
        return true;
    const MonthKey key{r.compAutokey, r.accAutokey, QDate(r.cdate.year(), r.cdate.month(), 1)};
    const std::pair<Currency, Currency> before = pending ? pending->value(key) : std::pair<Currency, Currency>{};
    bool bounded = r.cdate != undatedSecurity && !r.amt.isNegative() && !r.amtRec.isNegative();
    if (bounded) {
        db::RecordSet rs(con);
        if (!rs.open(QStringLiteral("SELECT SUM(amt), SUM(amtRec) FROM tblChequeTotals WHERE compAutokey = ? AND "
                                    "byEntry = 0 AND mon = ? AND AccAutokey = ?"),
                     {r.compAutokey, key.month, r.accAutokey})) {
            // SQLite's SUM of whole numbers fails beyond 64 bits instead of wrapping.
            if (!rs.lastError().contains(QLatin1String("integer overflow"), Qt::CaseInsensitive)) {
                setError(error, con.lastErrorInWords());
                return false;
            }
            bounded = false;
        } else {
            for (const auto& [column, amount, added] :
                 {std::tuple{0, r.amt, before.first}, std::tuple{1, r.amtRec, before.second}}) {
                if (amount.isZero())
                    continue;
                const auto kept = rs.recordCount() == 0 || rs.field(column).isNull() ? std::optional<Currency>(Currency{})
                                                                                     : rs.exactMoney(column);
                const auto month = kept ? add(*kept, added) : std::nullopt;
                if (!month || !add(*month, amount))
                    bounded = false;
            }
        }
    }
    if (!bounded && !dayFits(con, r, error))
        return false;
    if (pending) {
        auto& [amt, amtRec] = (*pending)[key];
        amt = add(amt, r.amt).value_or(amt);
        amtRec = add(amtRec, r.amtRec).value_or(amtRec);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- money

QString tooLargeText()
{
    return QStringLiteral("The amount or total is larger than this program can hold (%1).")
        .arg(Currency::fromUnits(std::numeric_limits<int64_t>::max()).toGroupedString(4));
}

std::optional<Currency> add(Currency a, Currency b)
{
    int64_t r = 0;
    if (__builtin_add_overflow(a.units(), b.units(), &r))
        return std::nullopt;
    return Currency::fromUnits(r);
}

std::optional<Currency> subtract(Currency a, Currency b)
{
    int64_t r = 0;
    if (__builtin_sub_overflow(a.units(), b.units(), &r))
        return std::nullopt;
    return Currency::fromUnits(r);
}

std::optional<Currency> sumMoney(db::Connection& con, const QString& sql, const QVariantList& params, QString* error)
{
    db::RecordSet rs(con);
    if (!rs.open(sql, params)) {
        // SQLite's SUM of whole numbers fails instead of wrapping round.
        setError(error, rs.lastError().contains(QLatin1String("integer overflow"), Qt::CaseInsensitive)
                            ? tooLargeText()
                            : con.lastErrorInWords());
        return std::nullopt;
    }
    if (rs.recordCount() == 0)
        return Currency{};
    const auto sum = rs.exactMoney(0);
    if (!sum)
        setError(error, tooLargeText());
    return sum;
}

// ---------------------------------------------------------------- the lock

AccountLock::AccountLock(db::Connection& con, qint64 accAutokey) : AccountLock(con, QVector<qint64>{accAutokey}) {}

AccountLock::AccountLock(db::Connection& con, QVector<qint64> accAutokeys)
    : con_(con), tx_(con, db::Transaction::Mode::Writer)
{
    if (!tx_.ok()) {
        error_ = con.lastErrorInWords();
        return;
    }
    if (con.engine() == db::Engine::Postgres) {
        std::sort(accAutokeys.begin(), accAutokeys.end());
        accAutokeys.erase(std::unique(accAutokeys.begin(), accAutokeys.end()), accAutokeys.end());
        for (qint64 acc : accAutokeys) {
            if (!db::exec(con, QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS INTEGER), CAST(? AS INTEGER))"),
                          {accountLockClass, acc})) {
                error_ = con.lastErrorInWords();
                return;
            }
        }
    }
    ok_ = true;
}

bool AccountLock::commit()
{
    if (!ok_)
        return false;
    ok_ = false;
    if (!tx_.commit()) {
        error_ = con_.lastErrorInWords();
        return false;
    }
    return true;
}

ChequeLock::ChequeLock(db::Connection& con, qint64 chequeKey, QVector<qint64> also, Claims claims)
    : ChequeLock(con, QVector<qint64>{chequeKey}, std::move(also), claims)
{
}

ChequeLock::ChequeLock(db::Connection& con, const QVector<qint64>& chequeKeys, QVector<qint64> also, Claims claims)
{
    QStringList marks;
    QVariantList keys;
    for (qint64 k : chequeKeys) {
        marks << QStringLiteral("?");
        keys << k;
    }
    // The accounts of the cheques still in the register, ascending.
    const auto accountsOf = [&]() -> std::optional<QVector<qint64>> {
        db::RecordSet rs(con);
        if (!rs.open(QStringLiteral("SELECT DISTINCT COALESCE(AccAutokey, 0) FROM tblChequeDet WHERE CAutokey IN (%1) "
                                    "ORDER BY 1")
                         .arg(marks.join(QLatin1Char(','))),
                     keys)) {
            error_ = con.lastErrorInWords();
            return std::nullopt;
        }
        QVector<qint64> out;
        for (; !rs.eof(); rs.moveNext())
            out << rs.integer(0);
        return out;
    };
    auto before = chequeKeys.isEmpty() ? std::optional<QVector<qint64>>(QVector<qint64>{}) : accountsOf();
    // An account that moves under every look is a fault, not a race to win.
    for (int attempt = 0; before && attempt < 8; ++attempt) {
        lock_.reset();
        lock_.emplace(con, also + *before);
        if (!lock_->ok()) {
            error_ = con.lastErrorInWords();
            lock_.reset();
            return;
        }
        const auto now = chequeKeys.isEmpty() ? before : accountsOf();
        if (!now)
            break;
        // Held: every account a cheque is in now (a cheque deleted meanwhile
        // leaves its account's lock held, which does no harm).
        if (std::all_of(now->begin(), now->end(), [&](qint64 a) { return before->contains(a); })) {
            if (claims == Claims::Refuse && !chequeKeys.isEmpty()
                && refuseClaimed(con, marks.join(QLatin1Char(',')), keys)) {
                lock_.reset();
                return;
            }
            accounts_ = *now;
            return;
        }
        before = now;
    }
    lock_.reset();
    if (error_.isEmpty())
        error_ = QStringLiteral("The cheque kept moving between accounts while it was being changed.");
}

bool ChequeLock::refuseClaimed(db::Connection& con, const QString& marks, const QVariantList& keys)
{
    // Read under the lock every print takes to claim, so no claim can come
    // between this test and the caller's write.
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT cno, reserved, CAutokey FROM tblChequeDet WHERE CAutokey IN (%1) "
                                "AND reserved <> 0 ORDER BY cno LIMIT 1")
                     .arg(marks),
                 keys)) {
        error_ = con.lastErrorInWords();
        return true;
    }
    if (rs.recordCount() == 0)
        return false;
    const std::optional<qint64> now = claimClock(con);
    if (!now) {
        error_ = con.lastErrorInWords();
        return true;
    }
    claimed_ = true;
    error_ = claimedChequeText(rs.integer(0), claimIsStale(rs.integer(1), *now),
                               claimLeftTakenHere(con, rs.integer(2), rs.integer(1)));
    return true;
}

// ---------------------------------------------------------------- print claims

std::optional<qint64> claimClock(db::Connection& con)
{
    constexpr qint64 from = 1577836800;   // 2020-01-01T00:00:00Z in seconds since 1970
    if (con.engine() != db::Engine::Postgres)
        return QDateTime::currentSecsSinceEpoch() - from;
    const QVariant now = db::scalar(con, QStringLiteral("SELECT CAST(EXTRACT(EPOCH FROM clock_timestamp()) AS BIGINT)"));
    if (!now.isValid() || now.isNull())
        return std::nullopt;
    return now.toLongLong() - from;
}

bool claimIsStale(qint64 claim, qint64 now)
{
    return std::abs(now - claim) >= staleClaimSeconds;
}

namespace {

struct ClaimsLeftTaken {
    QMutex mutex;
    // (the connection, the cheque's key) -> the claim's token
    QHash<std::pair<quintptr, qint64>, qint64> tokens;
};

ClaimsLeftTaken& claimsLeftTaken()
{
    static ClaimsLeftTaken claims;
    return claims;
}

std::pair<quintptr, qint64> claimOf(const db::Connection& con, qint64 key)
{
    return {reinterpret_cast<quintptr>(&con), key};
}

} // namespace

void rememberClaimLeftTaken(const db::Connection& con, qint64 key, qint64 token)
{
    ClaimsLeftTaken& claims = claimsLeftTaken();
    const QMutexLocker locker(&claims.mutex);
    claims.tokens.insert(claimOf(con, key), token);
}

void forgetClaimLeftTaken(const db::Connection& con, qint64 key)
{
    ClaimsLeftTaken& claims = claimsLeftTaken();
    const QMutexLocker locker(&claims.mutex);
    claims.tokens.remove(claimOf(con, key));
}

QString claimedHereText(qint64 cno)
{
    return QStringLiteral("The cheque %1 is still taken for printing by this desktop, by an earlier print here that "
                          "could not let it go: no desktop can print it until %2 minutes after that print.")
        .arg(cno, 6, 10, QLatin1Char('0'))
        .arg(staleClaimSeconds / 60);
}

bool claimLeftTakenHere(const db::Connection& con, qint64 key, qint64 token)
{
    ClaimsLeftTaken& claims = claimsLeftTaken();
    const QMutexLocker locker(&claims.mutex);
    const auto it = claims.tokens.constFind(claimOf(con, key));
    return it != claims.tokens.cend() && *it == token;
}

QString claimedChequeText(qint64 cno, bool stale, bool here)
{
    const QString number = QStringLiteral("%1").arg(cno, 6, 10, QLatin1Char('0'));
    const QString held = QStringLiteral("Until that print has ended, the cheque and its voucher are neither changed "
                                        "nor deleted: nothing was changed.");
    if (!stale && here)
        return claimedHereText(cno) + QLatin1Char(' ') + held;
    if (!stale)
        return QStringLiteral("The cheque %1 is being printed on another desktop. ").arg(number) + held;
    return QStringLiteral("The cheque %1 was taken for printing more than %2 minutes ago by a desktop that has not "
                          "finished printing it (printing it again asks whether to take that print over). ")
               .arg(number)
               .arg(staleClaimSeconds / 60)
           + held;
}

// ---------------------------------------------------------------- numbering

std::optional<qint64> newestIssuedNumber(db::Connection& con, qint64 accAutokey, QString* error)
{
    db::RecordSet rs(con);
    // A number outside the range (stored by an earlier version or another
    // program: negative, or of 19 digits) is no number to count on from:
    // the newest cheque of the range counts.
    if (!rs.open(QStringLiteral("SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND amtRec = 0 AND cno >= 0 "
                                "AND cno <= ? ORDER BY CAutokey DESC LIMIT 1"),
                 {accAutokey, lastChequeNumber})) {
        setError(error, con.lastErrorInWords());
        return std::nullopt;
    }
    return rs.recordCount() == 0 ? 0 : rs.integer(0);
}

std::optional<Currency> storedAmount(const QVariant& stored, db::Engine engine)
{
    // SQLite keeps amounts as whole units: a real is no amount this program
    // wrote (the units of 11.25 are not 11.25).
    if (engine == db::Engine::Sqlite && (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::Float))
        return std::nullopt;
    return db::RecordSet::toMoney(stored, engine);
}

std::optional<QDate> storedDate(const QVariant& stored)
{
    if (stored.isNull() || (stored.typeId() == QMetaType::QString && stored.toString().isEmpty()))
        return QDate();
    // PostgreSQL's text of a date before the year 1 carries its era after
    // the digits.
    if (stored.typeId() == QMetaType::QString && stored.toString().mid(10).contains(QLatin1String("BC")))
        return std::nullopt;
    const QDate d = db::RecordSet::toDate(stored);
    // The register shows four-digit years: a date beyond them (PostgreSQL
    // keeps years to 5874897 and infinity) is none it can show.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return std::nullopt;
    return d;
}

std::optional<qint64> storedNumber(const QVariant& stored)
{
    if (stored.isNull())
        return 0;
    std::optional<qint64> n;
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        n = stored.toLongLong();
        break;
    case QMetaType::Double: {
        const double d = stored.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
            n = qint64(d);
        break;
    }
    default: {
        bool ok = false;
        const qint64 v = stored.toString().trimmed().toLongLong(&ok);
        if (ok)
            n = v;
    }
    }
    if (n && !chequeNumberInRange(*n))
        return std::nullopt;
    return n;
}

QString unreadableValueText(const QString& party, qint64 key, const QString& what, const QVariant& stored)
{
    // A date the driver could not read arrives without its text.
    const QString shown = stored.typeId() == QMetaType::QDate && !stored.toDate().isValid()
                              ? QStringLiteral("one outside the years 1 to 9999")
                              : QStringLiteral("\"%1\"").arg(stored.toString());
    return QStringLiteral("the cheque to %1 (row %2 of the register) holds %3 that cannot be read (%4)")
        .arg(party)
        .arg(key)
        .arg(what, shown);
}

std::optional<QString> unreadableValue(const db::RecordSet& rs, qint64 key, std::initializer_list<StoredColumn> columns)
{
    for (const StoredColumn& c : columns) {
        const QVariant v = rs.field(QLatin1String(c.column));
        const bool readable = c.kind == StoredColumn::Amount ? bool(storedAmount(v, rs.engine()))
                              : c.kind == StoredColumn::Date ? bool(storedDate(v))
                                                             : bool(storedNumber(v));
        if (!readable)
            return unreadableValueText(rs.text(QStringLiteral("party")), key, QLatin1String(c.what), v);
    }
    return std::nullopt;
}

std::optional<bool> numberTaken(db::Connection& con, qint64 accAutokey, qint64 number, QString* error)
{
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND cno = ? LIMIT 1"),
                 {accAutokey, number})) {
        setError(error, con.lastErrorInWords());
        return std::nullopt;
    }
    return rs.recordCount() > 0;
}

std::optional<qint64> readChequeNumber(const QString& text)
{
    return typedWholeNumber(text);
}

QString chequeNumberRefusal(const QString& typed)
{
    return QStringLiteral("The cheque number \"%1\" is not a whole number from 0 to %2.").arg(typed).arg(lastChequeNumber);
}

QString numberOutOfRangeText(qint64 n)
{
    return QStringLiteral("The cheque number %1 is outside the range of cheque numbers, 0 to %2.")
        .arg(n)
        .arg(lastChequeNumber);
}

std::optional<QString> startingNumberRefusal(const db::Values& values)
{
    for (const auto& [column, v] : values) {
        if (column.compare(QLatin1String("cno"), Qt::CaseInsensitive) != 0 || v.isNull())
            continue;
        bool whole = false;
        qint64 n = 0;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
            n = v.toLongLong(&whole);
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            whole = std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= double(lastChequeNumber);
            n = whole ? qint64(d) : 0;
            break;
        }
        default:
            if (const std::optional<qint64> typed = readChequeNumber(v.toString())) {
                n = *typed;
                whole = true;
            } else if (v.toString().trimmed().isEmpty()) {
                continue;
            }
        }
        if (!whole)
            return QStringLiteral("The design's starting cheque number \"%1\" is not a whole number from 0 to %2.")
                .arg(v.toString())
                .arg(lastChequeNumber);
        if (!chequeNumberInRange(n))
            return numberOutOfRangeText(n);
    }
    return std::nullopt;
}

QString noNextNumberText()
{
    return QStringLiteral("The cheque numbers of this account are used up to %1: there is no next number. "
                          "Type the cheque's number yourself.")
        .arg(lastChequeNumber);
}

std::optional<qint64> nextNumber(db::Connection& con, qint64 accAutokey, QString* error)
{
    const auto newest = newestIssuedNumber(con, accAutokey, error);
    if (!newest)
        return std::nullopt;
    // A number stored beyond the range (by an earlier version) has no next
    // one either.
    if (*newest >= lastChequeNumber) {
        setError(error, noNextNumberText());
        return std::nullopt;
    }
    qint64 n = *newest + 1;
    if (*newest == 0) {
        db::RecordSet design(con);
        if (!design.open(QStringLiteral("SELECT cno FROM tblBankDetails WHERE AccAutokey = ? ORDER BY BDAutokey LIMIT 1"),
                         {accAutokey})) {
            setError(error, con.lastErrorInWords());
            return std::nullopt;
        }
        if (design.recordCount() > 0 && design.integer(0) > 0)
            n = design.integer(0);
        if (n > lastChequeNumber) {
            setError(error, noNextNumberText());
            return std::nullopt;
        }
    }
    // Walk past the numbers in use from n on, a batch at a time.
    for (;;) {
        db::RecordSet rs(con);
        if (!rs.open(QStringLiteral("SELECT DISTINCT cno FROM tblChequeDet WHERE AccAutokey = ? AND cno >= ? "
                                    "ORDER BY cno LIMIT %1")
                         .arg(numberBatch),
                     {accAutokey, n})) {
            setError(error, con.lastErrorInWords());
            return std::nullopt;
        }
        for (; !rs.eof(); rs.moveNext()) {
            if (rs.integer(0) != n)
                return n;
            if (n == lastChequeNumber) {
                setError(error, noNextNumberText());
                return std::nullopt;
            }
            ++n;
        }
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
    return storeCheques(con, rows, QVector<Numbering>(rows.size(), numbering));
}

StoreResult storeCheques(db::Connection& con, QVector<ChequeRow>& rows, const QVector<Numbering>& numberings)
{
    StoreResult result;
    QVector<qint64> accounts;
    for (const ChequeRow& r : rows)
        accounts << r.accAutokey;
    AccountLock lock(con, accounts);
    if (!lock.ok()) {
        result.error = lock.error();
        return result;
    }
    // Many rows: the kept totals get them once per month at the end
    // instead of a trigger's work per row.
    const bool bulk = rows.size() > 1;
    PendingTotals pending;
    if (bulk && !schema::pauseKeptTotals(con, true, result.error))
        return result;
    for (int i = 0; i < rows.size(); ++i) {
        ChequeRow& r = rows[i];
        result.row = i;
        const Numbering numbering = numberings.value(i, Numbering::Unused);
        if (numbering == Numbering::TakeNext) {
            const auto n = nextNumber(con, r.accAutokey, &result.error);
            if (!n)
                return result;
            r.cno = *n;
        } else if (!chequeNumberInRange(r.cno)) {
            result.error = numberOutOfRangeText(r.cno);
            return result;
        } else if (numbering == Numbering::Unused) {
            const auto taken = numberTaken(con, r.accAutokey, r.cno, &result.error);
            if (!taken)
                return result;
            if (*taken) {
                result.outcome = StoreResult::NumberTaken;
                return result;
            }
        }
        if (!dayTotalsFit(con, r, bulk ? &pending : nullptr, &result.error))
            return result;
        const auto key = insertRow(con, r, &result.error);
        if (!key)
            return result;
        result.keys << *key;
    }
    result.row = -1;
    if (bulk
        && (!schema::addToKeptTotals(con, result.keys, result.error)
            || !schema::pauseKeptTotals(con, false, result.error))) {
        result.keys.clear();
        return result;
    }
    if (!lock.commit()) {
        result.error = lock.error();
        result.keys.clear();
        return result;
    }
    result.outcome = StoreResult::Stored;
    return result;
}

std::optional<qint64> insertRow(db::Connection& con, const ChequeRow& row, QString* error)
{
    if (!chequeNumberInRange(row.cno)) {
        setError(error, numberOutOfRangeText(row.cno));
        return std::nullopt;
    }
    const QVariant key = db::insert(con, QStringLiteral("tblChequeDet"), rowValues(con, row), QStringLiteral("CAutokey"));
    if (!key.isValid()) {
        setError(error, con.lastErrorInWords());
        return std::nullopt;
    }
    return key.toLongLong();
}

StoreResult storeCheque(db::Connection& con, ChequeRow& row, Numbering numbering)
{
    QVector<ChequeRow> rows{row};
    StoreResult r = storeCheques(con, rows, numbering);
    row = rows.front();
    return r;
}

// ---------------------------------------------------------------- changing and deleting

bool setChequeStatus(db::Connection& con, qint64 chequeKey, qint64 compAutokey, const QString& status, QString* error,
                     bool* gone)
{
    return setChequesStatus(con, {chequeKey}, compAutokey, status, error, gone);
}

bool setChequesStatus(db::Connection& con, const QVector<qint64>& chequeKeys, qint64 compAutokey, const QString& status,
                      QString* error, bool* gone)
{
    ChequeLock lock(con, chequeKeys);
    if (gone)
        *gone = lock.ok() && !lock.exists();
    if (!lock.ok()) {
        setError(error, lock.error());
        return false;
    }
    if (!lock.exists())
        return true;
    QStringList marks;
    QVariantList params{status, compAutokey};
    for (qint64 k : chequeKeys) {
        marks << QStringLiteral("?");
        params << k;
    }
    if (!db::exec(con,
                  QStringLiteral("UPDATE tblChequeDet SET status = ? WHERE compAutokey = ? AND CAutokey IN (%1)")
                      .arg(marks.join(QLatin1Char(','))),
                  params)
        || !lock.commit()) {
        setError(error, con.lastErrorInWords());
        return false;
    }
    return true;
}

std::optional<QVector<ChequeVoucher>> chequeVouchers(db::Connection& con, qint64 chequeKey, QString* error)
{
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT 1, pvno FROM tblPV WHERE chkAutokey = ? UNION ALL "
                                "SELECT 0, rvno FROM tblRV WHERE chkAutokey = ? ORDER BY 1 DESC, 2"),
                 {chequeKey, chequeKey})) {
        setError(error, con.lastErrorInWords());
        return std::nullopt;
    }
    QVector<ChequeVoucher> out;
    for (; !rs.eof(); rs.moveNext())
        out.push_back({rs.integer(0) == 1, rs.integer(1)});
    return out;
}

QString deleteWithVouchersQuestion(const QVector<ChequeVoucher>& vouchers)
{
    QStringList names;
    for (const ChequeVoucher& v : vouchers)
        names << QStringLiteral("%1 voucher No. %2")
                     .arg(v.payment ? QStringLiteral("payment") : QStringLiteral("receipt"))
                     .arg(v.number, 5, 10, QLatin1Char('0'));
    return QStringLiteral("This cheque has the %1, which will be deleted with it.\nDelete the cheque and %2?")
        .arg(names.join(QStringLiteral(" and the ")),
             vouchers.size() == 1 ? QStringLiteral("its voucher") : QStringLiteral("its vouchers"));
}

bool sameStatus(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

DeleteResult deleteCheque(db::Connection& con, qint64 chequeKey, qint64 compAutokey,
                          const QVector<ChequeVoucher>& agreed, const std::optional<SeenCheque>& seen)
{
    DeleteResult result;
    ChequeLock lock(con, chequeKey);
    if (!lock.ok()) {
        result.error = lock.error();
        return result;
    }
    db::RecordSet ours(con);
    if (!ours.open(QStringLiteral("SELECT status, cno, party, amt, amtRec FROM tblChequeDet "
                                  "WHERE CAutokey = ? AND compAutokey = ?"),
                   {chequeKey, compAutokey})) {
        result.error = con.lastErrorInWords();
        return result;
    }
    if (!lock.exists() || ours.eof()) {
        result.outcome = DeleteResult::Gone;
        return result;
    }
    // A cheque printed (or otherwise given another status) since the user
    // saw it is not deleted unasked: a leaf of it may be out.
    if (seen && !sameStatus(ours.text(0), seen->status)) {
        result.outcome = DeleteResult::StatusChanged;
        result.status = ours.text(0);
        return result;
    }
    // Nor is one whose number, payee or amount is no longer the one the
    // question named: the user agreed to delete that cheque, not this one.
    if (seen) {
        const std::optional<Currency> amount = storedAmount(ours.field(seen->received ? 4 : 3), con.engine());
        if (storedNumber(ours.field(1)) != seen->cno || ours.text(2).trimmed() != seen->party.trimmed() || !amount
            || amount->rounded(seen->decimals) != seen->amount.rounded(seen->decimals)) {
            result.outcome = DeleteResult::Changed;
            return result;
        }
    }
    // Tested inside the lock: a voucher saved since the question was asked
    // is not deleted unasked.
    const auto now = chequeVouchers(con, chequeKey, &result.error);
    if (!now)
        return result;
    if (*now != agreed) {
        result.outcome = DeleteResult::VouchersChanged;
        result.vouchers = *now;
        return result;
    }
    const QStringList steps{QStringLiteral("DELETE FROM tblPVDet WHERE pvauto = ?"),
                            QStringLiteral("DELETE FROM tblPV WHERE chkAutokey = ?"),
                            QStringLiteral("DELETE FROM tblRVDet WHERE rvauto = ?"),
                            QStringLiteral("DELETE FROM tblRV WHERE chkAutokey = ?"),
                            QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = ?")};
    for (const QString& sql : steps)
        // An older register gets its voucher lines' tables from the start-up probes.
        if (schema::tableExists(con, sql.section(QLatin1Char(' '), 2, 2)) && !db::exec(con, sql, {chequeKey})) {
            result.error = con.lastErrorInWords();
            return result;
        }
    if (!lock.commit()) {
        result.error = con.lastErrorInWords();
        return result;
    }
    result.outcome = DeleteResult::Deleted;
    return result;
}

// ---------------------------------------------------------------- totals

namespace {

// The refusal of a total of the account's cheques when one of them holds a
// stored value that cannot be read, found through the index of such rows
// (ixChequeDetUnreadable), as the register's lists find theirs: such an
// amount is never summed as another one, and a date that cannot be read
// places its cheque on no day, so the whole account's total is refused.
// False when the refusal, or the query's failure, is in *error.
bool accountReadable(db::Connection& con, qint64 accAutokey, QString* error)
{
    db::RecordSet found(con);
    if (!found.open(unreadableOfAccountQuery(con.engine()), {accAutokey})) {
        setError(error, con.lastErrorInWords());
        return false;
    }
    if (found.eof() || found.field(0).isNull())
        return true;
    const qint64 key = found.integer(0);
    db::RecordSet rs(con);
    // The dates as their text, so that the refusal names what is stored.
    if (!rs.open(QStringLiteral("SELECT party, CAST(cdate AS TEXT) AS cdate, amt, amtRec, cno FROM tblChequeDet "
                                "WHERE CAutokey = ?"),
                 {key})) {
        setError(error, con.lastErrorInWords());
        return false;
    }
    if (rs.eof())
        return true;   // mended or deleted since
    const std::optional<QString> why = unreadableValue(rs, key,
                                                       {{"cdate", "a cheque date", StoredColumn::Date},
                                                        {"amt", "an issued amount", StoredColumn::Amount},
                                                        {"amtRec", "a received amount", StoredColumn::Amount},
                                                        {"cno", "a cheque number", StoredColumn::Number}});
    if (!why)
        return true;
    setError(error, unreadableTotalText(*why));
    return false;
}

} // namespace

QString unreadableOfAccountQuery(db::Engine engine)
{
    // The index of unreadable rows holds a few rows, the account's own may
    // hold millions: SQLite is told which to read (it would walk the keys
    // in order for the least), and "+" keeps the account's index out of
    // PostgreSQL's choice.
    return QStringLiteral("SELECT MIN(c.CAutokey) FROM tblChequeDet c %1 WHERE %2c.AccAutokey = ? AND ")
               .arg(engine == db::Engine::Sqlite ? QStringLiteral("INDEXED BY ixChequeDetUnreadable") : QString(),
                    engine == db::Engine::Sqlite ? QString() : QStringLiteral("+"))
           + schema::unreadableCheque(engine, QStringLiteral("c"));
}

QString unreadableTotalText(const QString& why)
{
    return QStringLiteral("No total is shown: ") + why + QLatin1Char('.');
}

bool isUnreadableTotal(const QString& error)
{
    return error.startsWith(QLatin1String("No total is shown: "));
}

std::optional<Currency> dayTotal(db::Connection& con, qint64 accAutokey, const QDate& day, QString* error)
{
    if (!accountReadable(con, accAutokey, error))
        return std::nullopt;
    // A bound range rather than a formatted date: the index on (account,
    // date) finds the day's rows.
    return sumMoney(con,
                    QStringLiteral("SELECT SUM(amt) FROM tblChequeDet WHERE AccAutokey = ? AND cdate >= ? AND cdate < ?"),
                    {accAutokey, day, day.addDays(1)}, error);
}

std::optional<Currency> balance(db::Connection& con, qint64 accAutokey, const QDate& day, QString* error)
{
    if (!accountReadable(con, accAutokey, error))
        return std::nullopt;
    const QVariantList upTo{accAutokey, day.addDays(1)};
    const auto received = sumMoney(
        con, QStringLiteral("SELECT SUM(amtRec) FROM tblChequeDet WHERE AccAutokey = ? AND cdate < ?"), upTo, error);
    if (!received)
        return std::nullopt;
    const auto issued =
        sumMoney(con, QStringLiteral("SELECT SUM(amt) FROM tblChequeDet WHERE AccAutokey = ? AND cdate < ?"), upTo, error);
    if (!issued)
        return std::nullopt;
    const auto b = subtract(*received, *issued);
    if (!b)
        setError(error, tooLargeText());
    return b;
}

} // namespace pv::store
