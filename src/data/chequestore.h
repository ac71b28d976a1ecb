#pragma once
// The cheque store: the register tblChequeDet as every window that writes or
// lists cheques reaches it. Cheque numbers are proposed, tested and stored
// here, amounts are bound and summed exactly, and every write of an
// account's register rows (or of its design and settings rows) happens under
// that account's lock, so two desktops on one shared server never give one
// number to two cheques without being asked.
//
// Amounts: see db::moneyValue. On SQLite a stored amount is a whole number of
// 1/10,000 units, on PostgreSQL NUMERIC(19,4) read back as exact text. Read
// them with RecordSet::money / exactMoney, never as text or as a double, and
// sum them with sumMoney (or the totals below), which refuse a total beyond
// what a Currency holds instead of wrapping round.
#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <optional>

#include "platform/currency.h"
#include "platform/db.h"

namespace pv::store {

// ---------------------------------------------------------------- money

// The refusal shown for an amount or a total beyond what the program holds.
QString tooLargeText();
// a + b and a - b; nothing when the result is beyond a Currency's range.
std::optional<Currency> add(Currency a, Currency b);
std::optional<Currency> subtract(Currency a, Currency b);

// The first column of the first row of a query that sums amounts (for
// example "SELECT SUM(amt) FROM tblChequeDet WHERE …"), exactly; 0 for no
// rows or a null sum. Nothing when the query failed or the sum is beyond a
// Currency (the reason in *error, tooLargeText() for the latter).
std::optional<Currency> sumMoney(db::Connection& con, const QString& sql, const QVariantList& params,
                                 QString* error = nullptr);

// ---------------------------------------------------------------- the lock

// One transaction holding the write lock of one or more accounts: writers of
// those accounts on other connections wait until it commits or is dropped
// (rolled back). SQLite: the database's write lock (BEGIN IMMEDIATE);
// PostgreSQL: a transaction-scoped advisory lock per account, taken in
// ascending order of keys so that two multi-account writers cannot deadlock.
class AccountLock {
public:
    AccountLock(db::Connection& con, qint64 accAutokey);
    AccountLock(db::Connection& con, QVector<qint64> accAutokeys);
    AccountLock(const AccountLock&) = delete;
    AccountLock& operator=(const AccountLock&) = delete;

    bool ok() const { return ok_; }
    const QString& error() const { return error_; }
    // False (the reason in error()) when the commit failed; nothing is kept then.
    bool commit();

private:
    db::Connection& con_;
    db::Transaction tx_;
    bool ok_ = false;
    QString error_;
};

// The lock of the account a stored cheque belongs to, and of `also` (the
// account a change moves it to). The cheque's account is read, its lock
// taken and the account read again inside it until the two agree: an edit
// on another desktop may move the cheque meanwhile. Every writer holds the
// locks of all the accounts it touches from its first write to its commit,
// taken in ascending order of keys (see AccountLock), and takes no other
// lock of the register before them: two writers never wait for each other
// the wrong way round.
//
// A cheque claimed for printing (see claimClock) is held by its print: a
// writer's lock is refused when one of its cheques carries a claim, read
// under the lock, so that nothing changes or deletes a cheque or its
// vouchers while its leaf comes out (error() says so). Only the print's own
// steps (Claims::Ignore) pass, which deal with the claim themselves.
class ChequeLock {
public:
    enum class Claims { Refuse, Ignore };
    ChequeLock(db::Connection& con, qint64 chequeKey, QVector<qint64> also = {}, Claims claims = Claims::Refuse);
    // The locks of the accounts of several cheques (and of `also`).
    ChequeLock(db::Connection& con, const QVector<qint64>& chequeKeys, QVector<qint64> also = {},
               Claims claims = Claims::Refuse);
    ChequeLock(const ChequeLock&) = delete;
    ChequeLock& operator=(const ChequeLock&) = delete;

    bool ok() const { return lock_ && lock_->ok(); }
    const QString& error() const { return lock_ && !lock_->error().isEmpty() ? lock_->error() : error_; }
    // Whether the cheque (one of the cheques) is in the register, read under
    // the lock, and its account.
    bool exists() const { return !accounts_.isEmpty(); }
    qint64 account() const { return accounts_.value(0); }
    bool commit() { return lock_ && lock_->commit(); }
    // Refused because a cheque is claimed for printing.
    bool claimed() const { return claimed_; }

private:
    bool refuseClaimed(db::Connection& con, const QString& marks, const QVariantList& keys);

    std::optional<AccountLock> lock_;
    QVector<qint64> accounts_;   // ascending
    QString error_;
    bool claimed_ = false;
};

// ---------------------------------------------------------------- print claims

// A cheque's print claims its register row before paper: the row's
// `reserved` column holds the time the claim was taken, in seconds since
// 2020 (never 0, the column's "no claim"). On a server the server's clock,
// so that a desktop whose own clock is wrong neither takes a live claim for
// a stale one nor the other way round. A claim ends when its print ends
// (the row "Printed"), fails (released) or is taken over after the user
// agreed that it is older than staleClaimSeconds (its program stopped).
constexpr qint64 staleClaimSeconds = 10 * 60;
std::optional<qint64> claimClock(db::Connection& con);
// Whether a claim taken at `claim` is stale at `now`; either way round, so
// that a clock set back does not make a live claim stale.
bool claimIsStale(qint64 claim, qint64 now);
// The refusal of a write of the cheque `cno` while it is claimed; `here`:
// by a claim this desktop left taken (claimLeftTakenHere).
QString claimedChequeText(qint64 cno, bool stale, bool here = false);
// A claim whose release failed stays in the row until it is stale, and
// the row tells no desktop apart: this process remembers the claims its
// connection `con` (the desktop's) left taken, so that meeting one again
// is said as this desktop's own, not another desktop's print. Forgotten
// when `con` lets the claim of `key` go or takes the row's claim anew.
void rememberClaimLeftTaken(const db::Connection& con, qint64 key, qint64 token);
void forgetClaimLeftTaken(const db::Connection& con, qint64 key);
bool claimLeftTakenHere(const db::Connection& con, qint64 key, qint64 token);
// The words for such a claim of the cheque `cno`, met again here.
QString claimedHereText(qint64 cno);

// ---------------------------------------------------------------- numbering

// Cheque numbers are whole numbers from 0 to 999,999,999,999,999,999 (up to
// 18 digits): every box and every store holds them, and both engines store
// and compare them alike.
constexpr qint64 lastChequeNumber = 999'999'999'999'999'999;
constexpr bool chequeNumberInRange(qint64 n)
{
    return n >= 0 && n <= lastChequeNumber;
}

// A cheque number as typed: 1 to 18 digits, blanks around them allowed;
// nothing for anything else (a sign, a point, a 19th digit, a letter).
// Digits of any script count as the digits they are (Arabic-Indic,
// extended Arabic-Indic, full-width …): an Arabic keyboard types those.
std::optional<qint64> readChequeNumber(const QString& text);
// The refusal of a typed cheque number that is not such a number.
QString chequeNumberRefusal(const QString& typed);
// The refusal of a number outside the range about to be written; every
// writer of a cheque number refuses such a number with it.
QString numberOutOfRangeText(qint64 n);

// The refusal of the value a design row is about to get as its starting
// number (its cno column) among `values`: nothing when there is none, it is
// empty, or a whole number of the range.
std::optional<QString> startingNumberRefusal(const db::Values& values);

// The number of the account's newest issued cheque (highest CAutokey with
// amtRec 0), rows with a number outside the range left out; 0 when it has none,
// nothing when the query failed.
std::optional<qint64> newestIssuedNumber(db::Connection& con, qint64 accAutokey, QString* error = nullptr);

// Whether the account has a row of that number, issued or received, in any
// status; nothing when the query failed.
std::optional<bool> numberTaken(db::Connection& con, qint64 accAutokey, qint64 number, QString* error = nullptr);

// The number proposed for the account's next cheque: the first number that
// no row of the account uses, counting from the one after its newest issued
// cheque, or, while it has issued none, from its design's starting number
// (1 without a design). Nothing when a query failed, or when the numbers
// from there on are used up to lastChequeNumber (noNextNumberText()).
std::optional<qint64> nextNumber(db::Connection& con, qint64 accAutokey, QString* error = nullptr);
QString noNextNumberText();

// The question shown when a number is used already.
QString numberTakenQuestion();

// ---------------------------------------------------------------- stored values

// A cheque's stored values as another program may have left them (a
// script, a direct fix, an older tool): each is taken as what it is stored
// as, or is nothing, and then the reader refuses the cheque with
// unreadableValueText rather than read it as 0, as another number or as
// no date. An amount is nothing when it is not a whole number of units on
// SQLite (a real, a text) or not a number on PostgreSQL (NaN) or beyond a
// Currency; a date when it is there but is no date or lies outside the
// years 1 to 9999, which the register shows; a number when it is no
// whole number or lies outside the cheque numbers' range. A null (or an
// empty date) reads as 0 or no date.
std::optional<Currency> storedAmount(const QVariant& stored, db::Engine engine);
std::optional<QDate> storedDate(const QVariant& stored);
std::optional<qint64> storedNumber(const QVariant& stored);
// "the cheque to <payee> (row <key> of the register) holds <what> that
// cannot be read ("<stored>")": what every refusal of a stored value says.
QString unreadableValueText(const QString& party, qint64 key, const QString& what, const QVariant& stored);
// A cheque row's refusal when its amounts, dates or number cannot be read
// (the columns named by `columns`, read from rs's current row, which also
// holds "party"); nothing when all can.
struct StoredColumn {
    const char* column;
    const char* what;   // "an issued amount", "a cheque date", …
    enum Kind { Amount, Date, Number } kind;
};
std::optional<QString> unreadableValue(const db::RecordSet& rs, qint64 key, std::initializer_list<StoredColumn> columns);

// ---------------------------------------------------------------- storing

// One register row, every column but the key.
struct ChequeRow {
    qint64 accAutokey = 0;
    qint64 compAutokey = 0;
    QString party;
    QDate odate;
    QDate cdate;
    Currency amt;        // issued amount; 0 for a received cheque
    QString bank;        // the account's AccBank
    QString ref;
    Currency amtRec;     // received amount; 0 for an issued cheque
    qint64 cno = 0;
    qint64 userAutokey = 0;
    std::optional<qint64> reserved;    // left empty when not given
    QString status;
    QString sec = QStringLiteral("0");
    std::optional<QString> towords;    // left empty when not given
};

// How a row's cheque number is used.
enum class Numbering {
    Unused,    // the number must be free: a taken one is refused (NumberTaken)
    Reuse,     // the user has agreed to use the number again
    TakeNext,  // the row gets nextNumber() of its account, written into the row
};

struct StoreResult {
    enum Outcome { Stored, NumberTaken, Failed } outcome = Failed;
    QVector<qint64> keys;   // the new rows' CAutokey, in the order given
    int row = -1;           // NumberTaken / Failed: the row concerned, when one is
    QString error;          // Failed: the reason
    bool stored() const { return outcome == Stored; }
};

// Stores the rows in one transaction under the lock of their accounts: all of
// them or none; a number outside the range is refused (Failed,
// numberOutOfRangeText()). Each number is tested (and, with TakeNext, taken) inside the
// lock, so a number another desktop stored since it was proposed comes back
// as NumberTaken instead of being given twice. A row that would make its
// account's issued or received total of its cheque date larger than a
// Currency holds is refused (Failed, tooLargeText()).
StoreResult storeCheques(db::Connection& con, QVector<ChequeRow>& rows, Numbering numbering);
// Each row with its own numbering.
StoreResult storeCheques(db::Connection& con, QVector<ChequeRow>& rows, const QVector<Numbering>& numberings);
StoreResult storeCheque(db::Connection& con, ChequeRow& row, Numbering numbering);

// Inserts one row as it is, in the caller's transaction, without a number
// test: for copies of cheques from elsewhere that keep their numbers. An
// invalid date is stored as empty. The new key, or nothing (*error; a
// number outside the range is refused with numberOutOfRangeText()).
std::optional<qint64> insertRow(db::Connection& con, const ChequeRow& row, QString* error = nullptr);

// ---------------------------------------------------------------- changing and deleting

// Sets a stored cheque's status under its account's lock (the company's
// cheque only). False with the reason when it failed; a cheque no longer in
// the register is left alone (true, *gone set).
bool setChequeStatus(db::Connection& con, qint64 chequeKey, qint64 compAutokey, const QString& status,
                     QString* error = nullptr, bool* gone = nullptr);
// The same for several cheques in one transaction under their accounts'
// locks; *gone set when none of them is in the register any more.
bool setChequesStatus(db::Connection& con, const QVector<qint64>& chequeKeys, qint64 compAutokey, const QString& status,
                      QString* error = nullptr, bool* gone = nullptr);

// A voucher kept with a cheque (tblPV / tblRV by the cheque's key).
struct ChequeVoucher {
    bool payment = true;
    qint64 number = 0;
    bool operator==(const ChequeVoucher&) const = default;
};
// The cheque's vouchers; nothing when the query failed.
std::optional<QVector<ChequeVoucher>> chequeVouchers(db::Connection& con, qint64 chequeKey, QString* error = nullptr);
// The question asked before a cheque with vouchers is deleted, naming them.
QString deleteWithVouchersQuestion(const QVector<ChequeVoucher>& vouchers);

// Two status texts name the same status (blanks around and case aside).
bool sameStatus(const QString& a, const QString& b);

// What the user was shown of a cheque when asked to delete it: its status,
// and the number, payee and amount the question named.
struct SeenCheque {
    QString status;
    qint64 cno = 0;
    QString party;
    Currency amount;   // issued, or received when `received`
    bool received = false;
    int decimals = 4;   // the places the amount was shown at
};

struct DeleteResult {
    // VouchersChanged: the cheque's vouchers are no longer those the user
    // agreed to delete with it (one was added or removed meanwhile);
    // StatusChanged: its status is no longer the one the user saw (printed
    // meanwhile, say); Changed: its number, payee or amount is no longer
    // the one the user was asked about. Nothing was deleted.
    enum Outcome { Deleted, Gone, VouchersChanged, StatusChanged, Changed, Failed } outcome = Failed;
    QVector<ChequeVoucher> vouchers;   // VouchersChanged: the cheque's vouchers now
    QString status;                    // StatusChanged: the cheque's status now
    QString error;
};
// Deletes the company's cheque together with its vouchers (headers and
// lines) in one transaction under the account's lock: the register never
// keeps a voucher without its cheque. `agreed` are the vouchers the user was
// told about, `seen` (when given) the cheque as the user saw it: both are
// tested under the lock, as the row stands when the answer came.
DeleteResult deleteCheque(db::Connection& con, qint64 chequeKey, qint64 compAutokey,
                          const QVector<ChequeVoucher>& agreed = {},
                          const std::optional<SeenCheque>& seen = std::nullopt);

// ---------------------------------------------------------------- totals

// Both totals first look, through the index of unreadable rows
// (ixChequeDetUnreadable, schema::unreadableCheque), for a cheque of the
// account whose stored values cannot be read: such a cheque refuses the
// total (nothing, and unreadableTotalText naming it in *error), so that a
// spoiled amount is never summed as another one and a spoiled date never
// drops its cheque unsaid. isUnreadableTotal tells that refusal from a
// failed query.
QString unreadableTotalText(const QString& why);
// That look: the first such cheque of the account (bound: its key).
QString unreadableOfAccountQuery(db::Engine engine);
bool isUnreadableTotal(const QString& error);
// The issued total of the account's cheques dated that day.
std::optional<Currency> dayTotal(db::Connection& con, qint64 accAutokey, const QDate& day, QString* error = nullptr);
// Received less issued of the account's cheques dated up to that day.
std::optional<Currency> balance(db::Connection& con, qint64 accAutokey, const QDate& day, QString* error = nullptr);

} // namespace pv::store
