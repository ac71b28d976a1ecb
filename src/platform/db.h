#pragma once
// Database access: the process-wide connections and a record set in the style
// the windows use (open a query, count, walk, read fields by position or by
// name without regard to case). Every value from a user travels as a bound
// parameter; a failure carries the statement that failed.
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QHash>
#include <functional>
#include <optional>
#include <utility>

#include "platform/currency.h"

class QSqlQuery;
class QSqlRecord;

namespace pv::db {

// Odbc: a data source of the ODBC driver manager (a finance system's
// database); `database` holds the data source name or a driver connection
// string, user and password travel to the driver apart from it.
enum class Engine { Sqlite, Postgres, Odbc };

struct ConnectionInfo {
    Engine engine = Engine::Sqlite;
    QString host;          // PostgreSQL: host name or address
    int port = 0;          // PostgreSQL: 0 = the default port
    QString database;      // SQLite: the file; PostgreSQL: the database name
    QString user;
    QString password;
    bool sendPassword = true;   // false: peer/ident/GSS, no password travels
    // Also how long a statement waits for a lock held elsewhere (SQLite's
    // busy time-out, PostgreSQL's lock_timeout).
    int connectTimeoutSeconds = 10;
    bool operator==(const ConnectionInfo&) const = default;
};

// What opening a SQLite file does when no database is at its path: make an
// empty database there, or refuse (a file that was there and is gone, or
// was emptied to 0 bytes by another program: the engine takes an empty file
// for a new database, and one made or begun in its place would take what is
// written as if it were the database).
enum class NewFile { Make, Refuse };

class Connection {
public:
    explicit Connection(QString qtName);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Closes what was open and opens anew with these connection details.
    // NewFile::Refuse: a SQLite file missing at its path is not made, and
    // the open fails (fileMissing() then tells it); so does a file of 0
    // bytes (fileEmptied()).
    bool open(const ConnectionInfo& connInfo, NewFile newFile = NewFile::Make);
    // Called at each open with the driver's connection as soon as it is
    // open, before any statement runs on it: a connection opened on a
    // thread that may have to stop installs there what ends its waits.
    void setOpenedHook(std::function<void(QSqlDatabase&)> hook) { opened_ = std::move(hook); }
    // Closes what was open and goes on with `other`'s open connection
    // (opened ahead, its driver already handed to this thread), which is
    // left closed. Statements then reach the database through it.
    void takeOver(Connection& other);
    void close();
    bool isOpen() const;
    Engine engine() const { return connInfo_.engine; }
    const ConnectionInfo& connInfo() const { return connInfo_; }
    QSqlDatabase database() const;
    QString lastError() const { return lastError_; }
    // A SQLite file that was replaced since it was opened (a restore on
    // another desktop) takes no more writes: the engine refuses them, and
    // the error says why. So does a SQLite file that another connection
    // kept locked through the whole busy time-out (`cause`, the driver's
    // error, tells that).
    void setLastError(const QString& e, const QSqlError& cause = QSqlError());
    // True when the SQLite file this connection opened is no longer the
    // file at its path.
    bool fileReplaced() const;
    // True when the last failure came from a SQLite file that is not at its
    // path: an open that refused to make it, or a statement on a file
    // moved away or deleted since it was opened.
    bool fileMissing() const { return lastMissing_; }
    // True when the last failure was an open that refused a SQLite file of
    // 0 bytes (NewFile::Refuse): the database that was there was emptied.
    bool fileEmptied() const { return lastEmptied_; }
    // True when the last failure was a SQLite file that another connection
    // kept locked through the whole busy time-out, or, on PostgreSQL, a lock
    // another session kept through the whole lock wait (lock_timeout, as
    // long as the busy time-out and set on every connection from its first
    // statement; the failed statement's transaction is rolled back). Both
    // are said alike: "… is busy … Try again in a moment.".
    bool fileBusy() const;
    // What the last failure came to, in words a user can act on, without the
    // driver's text or the statement (lastError keeps those).
    QString lastErrorInWords() const;
    // What lastErrorInWords says of a PostgreSQL server that went away.
    QString lostServerText() const;
    // Its first sentence, the loss alone: for a step that was carried out
    // before the loss and is followed by others that were not.
    QString lostServerCauseText() const;
    // True when the last failure was a commit whose answer never came: the
    // server went away, or was given up as silent, while it committed (a
    // server only paused carries the commit out when it goes on). A commit
    // is a transaction's COMMIT or, on PostgreSQL, a write sent outside any
    // transaction, which the server commits as it carries it out; a write
    // inside a transaction whose COMMIT was not sent is known not carried
    // out. Whether the step was carried out is not known, and
    // lastErrorInWords says so (commitUnknownText), never that it was not
    // carried out.
    bool commitUnknown() const { return lastCommitUnknown_; }
    QString commitUnknownText() const;

private:
    friend class Transaction;
    friend struct Unanswered;
    QString base_;   // the name of this connection's own driver connection
    QString name_;   // the driver connection in use: base_, or one taken over; empty after a take-over
    ConnectionInfo connInfo_;
    std::function<void(QSqlDatabase&)> opened_;
    QString lastError_;
    QString lastCode_;   // the driver's code of the last failure; empty when none came with it
    bool lastReplaced_ = false;
    bool lastMissing_ = false;   // the last failure: no file at the path
    bool lastEmptied_ = false;   // the last failure: a file of 0 bytes refused
    bool lastFull_ = false;   // the last failure was a storage that takes nothing more
    bool lastLost_ = false;   // the last failure: a server that no longer serves this connection
    bool lastCommitUnknown_ = false;   // the last failure: a commit without its answer
    // The opened SQLite file's identity (device, inode), held open by the
    // process while a connection uses it; see FileClaim.
    std::optional<std::pair<quint64, quint64>> file_;
};

// While a connection of this program has a SQLite file open, it holds a
// shared lock of its own on that file (a byte beyond the engine's lock
// bytes, released when the process ends however it ends). A program that
// wants to replace the file takes the same byte exclusively: held, the
// holder may replace the file; refused, another connection has it open.
class FileClaim {
public:
    FileClaim() = default;
    ~FileClaim();
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;
    // False when a connection of this or another process has the file open.
    bool take(const QString& path);
    void release();
private:
    int fd_ = -1;
};

// The shared connections of the process.
Connection& mainCon();
Connection& imgCon();
Connection& oraCon();

// What in the database refused a step, in words, by the engine's code of
// the refusal (PostgreSQL's SQLSTATE; SQLite's result code, extended or
// not): a value too long or out of its column's range, one missing or
// repeated, a check of the database's own, a table or column it lacks, a
// column of another type, an object that depends on what the step changes,
// no right to change it. Empty for a code without words of its own.
QString refusalInWords(Engine engine, const QString& code);

// A window's own words that its step was not done ("Nothing was stored.\n")
// followed by the reason why: left out when the reason holds the words of
// a commit whose answer never came (`con`'s commitUnknownText), for the
// step may have been carried out.
QString notDoneBecause(const QString& notDone, const QString& reason, const Connection& con = mainCon());

using Values = QVector<std::pair<QString, QVariant>>;

class RecordSet {
public:
    explicit RecordSet(Connection& con) : con_(&con) {}

    // Runs a query and keeps its rows (a client-side cursor). False on failure.
    bool open(const QString& sql, const QVariantList& params = {});
    // The same, the prepared and bound query being run by `run` (a caller
    // that must reach the running statement, or look at its columns).
    bool open(const QString& sql, const QVariantList& params, const std::function<bool(QSqlQuery&)>& run);
    void close();
    bool isOpen() const { return open_; }

    int recordCount() const { return int(rows_.size()); }
    bool eof() const { return pos_ >= rows_.size() || rows_.isEmpty(); }
    bool bof() const { return pos_ < 0 || rows_.isEmpty(); }
    void moveFirst() { pos_ = 0; }
    void moveLast() { pos_ = int(rows_.size()) - 1; }
    void moveNext() { ++pos_; }
    void movePrevious() { --pos_; }
    int position() const { return pos_; }

    int fieldCount() const { return int(names_.size()); }
    QString fieldName(int i) const { return names_.value(i); }
    int fieldIndex(const QString& name) const;   // -1 when missing

    QVariant field(int i) const;
    QVariant field(const QString& name) const;
    // Typed reads; a null reads as the neutral value.
    QString text(int i) const { return toText(field(i)); }
    QString text(const QString& n) const { return toText(field(n)); }
    qint64 integer(int i) const { return field(i).toLongLong(); }
    qint64 integer(const QString& n) const { return field(n).toLongLong(); }
    // Amounts as stored (see moneyValue); a value out of range reads as 0,
    // so sums go through exactMoney.
    Currency money(int i) const { return exactMoney(i).value_or(Currency{}); }
    Currency money(const QString& n) const { return money(fieldIndex(n)); }
    // An amount or a sum of amounts; nothing when it is beyond what a
    // Currency holds or is not a number (a null reads as 0).
    std::optional<Currency> exactMoney(int i) const { return toMoney(field(i), con_->engine()); }
    QDate date(int i) const { return toDate(field(i)); }
    QDate date(const QString& n) const { return toDate(field(n)); }
    QByteArray bytes(const QString& n) const { return field(n).toByteArray(); }

    // Updates the current row in `table`, found by its key column, and keeps
    // the new values in the cached row.
    bool updateCurrent(const QString& table, const QString& keyColumn, const Values& values);

    QString lastError() const { return error_; }
    Engine engine() const { return con_->engine(); }

    static QString toText(const QVariant& v);
    static std::optional<Currency> toMoney(const QVariant& v, Engine engine);
    static QDate toDate(const QVariant& v);

private:
    Connection* con_;
    QVector<QString> names_;
    QHash<QString, int> index_;
    QVector<QVector<QVariant>> rows_;
    int pos_ = 0;
    bool open_ = false;
    QString error_;
};

// Runs one statement, to its end (rows it answers are read and dropped: on
// SQLite a statement outside a transaction commits only at its end). On
// failure, the commit's included, the connection's lastError holds the
// driver's text and the statement. `rowsAffected`, when given, receives the
// number of rows the statement wrote.
bool exec(Connection& con, const QString& sql, const QVariantList& params = {}, int* rowsAffected = nullptr);
// Runs a query and hands each row to `each` as it arrives, keeping none:
// for lists of hundreds of thousands of rows. On failure false, with the
// reason in the connection's lastError.
bool forEachRow(Connection& con, const QString& sql, const QVariantList& params,
                const std::function<void(const QSqlQuery&)>& each);
// The same, stopping at the first row for which `each` answers false (the
// caller knows why; the answer is then true): for queries that only read,
// since a statement stopped early has not ended. `columns`, when given,
// receives the result's columns, also when it has no row.
bool forEachRowWhile(Connection& con, const QString& sql, const QVariantList& params,
                     const std::function<bool(const QSqlQuery&)>& each, QSqlRecord* columns = nullptr);
// First column of the first row, or an invalid variant.
QVariant scalar(Connection& con, const QString& sql, const QVariantList& params = {});
// Inserts one row and returns the new key (keyColumn non-empty) or true-ish 1.
// Invalid variant on failure. A key is answered only once the statement ran
// to its end and, outside a transaction, its commit succeeded; a row that
// did not reach the database is a failure (the connection's error says why:
// lastErrorInWords, busy, full, gone), never a key.
QVariant insert(Connection& con, const QString& table, const Values& values, const QString& keyColumn = {});
// Updates rows matching `where` (with its own bound parameters after the values).
bool update(Connection& con, const QString& table, const Values& values, const QString& where,
            const QVariantList& whereParams = {}, int* rowsAffected = nullptr);

// Writes that belong together: rolls back unless commit() was called.
// A Writer transaction takes SQLite's write lock at its start (BEGIN
// IMMEDIATE), so that what it reads cannot change before it writes; on
// PostgreSQL the caller adds the row or advisory lock it needs.
class Transaction {
public:
    enum class Mode { Deferred, Writer };
    explicit Transaction(Connection& con, Mode mode = Mode::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool ok() const { return started_; }
    bool commit();

private:
    Connection& con_;
    bool started_ = false;
    bool done_ = false;
};

// Money as a bound value, never a binary double: on SQLite a whole number of
// 1/10,000 units (an integer column value, summed exactly by SUM, which fails
// rather than overflow), on PostgreSQL exact decimal text for NUMERIC(19,4),
// which the connection reads back as text.
QVariant moneyValue(const Connection& con, Currency c);
// Exact decimal text ("-12.5", "1234.5000") as 1/10,000 units; nothing when
// it is not such a number or is beyond a Currency's range.
std::optional<Currency> decimalTextToMoney(const QString& text);

} // namespace pv::db
