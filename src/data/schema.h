#pragma once
// The tables of the program, declared once in their stored column order (the
// windows address columns by position as well as by name), the statements
// that create them on each engine, and the schema version with its numbered
// migrations.
//
// ensure() is run on every newly opened main connection: an empty database
// receives every table, the settings template and default rows and a first
// company with its first user; an older database is brought to the current
// version; a database made by a newer program is refused.
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "platform/db.h"

namespace pv::schema {

enum class ColumnType {
    Counter,     // the row key, numbered by the database
    Integer,     // whole number
    Real,        // positions and sizes in twips
    Money,       // exact to four decimals
    Text,        // compared without regard to case
    Date,
    Timestamp,
    Blob,
};

struct Column {
    QString name;
    ColumnType type;
    // The schema version whose migration adds the column to its table (1:
    // the table is made with it). A database of an earlier version lacks it.
    int since = 1;
};

struct Table {
    QString name;
    QVector<Column> columns;
    QStringList columnNames() const;
    // The table as the given schema version has it: without the columns a
    // later migration adds.
    Table atVersion(int version) const;
};

// Every table of the main database, in the order they are created.
const QVector<Table>& mainTables();
// The picture table of imData.mdb.
const Table& imageTable();
// A declared table by name (any letter case); nullptr when unknown.
const Table* findTable(const QString& name);

// Engine dialect.
QString columnDefinition(const Column& c, db::Engine engine);
QString createTableStatement(const Table& t, db::Engine engine);

// The schema version this program writes and understands.
int currentVersion();
// The version stored in the database; 0 when it has no version table yet;
// nothing when the table cannot be read, is empty or holds anything but whole
// numbers from 1 (migrating such a database from the start would run the
// first steps over tables that are already there).
std::optional<int> storedVersion(db::Connection& con);

// Inside a writer's transaction (db::Transaction::Mode::Writer, which on
// SQLite holds the write lock itself): on PostgreSQL, takes the lock that
// every change of the tables' shape at the opening holds (the migrations,
// the start's probe fixes), so that two copies of the program opening one
// database at once make each change once. False when it was not had (the
// reason in con's last error).
bool holdShapeLock(db::Connection& con);

struct Result {
    bool ok = false;
    QString message;   // why the database was refused or could not be updated
    // Refused by Empty::Refuse: the database holds no version.
    bool emptyRefused = false;
};

// What ensure does with a database that holds no version (version 0): make
// every table, or refuse it, where one of this program's versions stood (a
// file this user's program had: another program emptied or replaced it,
// and tables made there would be taken for the database). Model: a model
// of another database's tables, made without rows to compare that one with
// (the backup's reference), brought up as it is; nobody logs in to it, so
// it is not refused for having no company the login reaches, as an earlier
// installation is.
enum class Empty { Make, Refuse, Model };

// Creates an empty database's tables and first rows, or runs the migrations
// an older database needs, each in a transaction of its own. A database whose
// version is newer than this program's is refused; so is one that holds no
// version and a table this program never makes, or one of this program's
// tables not in a shape this program gives it (data/registershape.h: the
// judgement the backup and the restore make too, in the same words), with
// any Empty, and nothing is written to it; and an earlier installation
// whose companies table holds no company the login reaches (none, or none
// with a name), which nobody could ever log in to, but for a Model.
Result ensure(db::Connection& con, Empty empty = Empty::Make);
// The same, stopping at the given version (a database built as this
// program built it at that version, to compare another with).
Result ensure(db::Connection& con, int upTo, Empty empty = Empty::Make);

// Replaces the passwords kept as typed (an earlier installation's) by
// their hash.
bool hashStoredPasswords(db::Connection& con, QString& error);
// The condition that a row of tblChequeDet (named `row`; empty: unnamed) holds a stored
// value its readers cannot take as stored (see store::storedAmount): an
// amount that is no whole number of units (SQLite) or no amount (NaN, or
// beyond a Currency: PostgreSQL), a cheque number outside the range or no
// whole number, a date that is no date by its value or lies outside the
// years 1 to 9999. Written alike in the index of such rows, which a query of
// the same condition reads; it holds exactly the rows the readers refuse.
QString unreadableCheque(db::Engine engine, const QString& row);
// Makes the kept register totals (tblChequeTotals) anew from the cheques;
// nothing to do in a database that has none yet. The totals' triggers count
// an unreadable amount as 0 and every amount of an amount's range as it is,
// so a kept total never holds NaN and mends when the amount is put back; on
// SQLite a sum beyond 64 bits is read as too large and made exact again at
// its group's next change.
bool refillChequeTotals(db::Connection& con, QString& error);

// The kept register totals (tblChequeTotals) of cheques inserted in bulk.
// Inside a writer's transaction, pauseKeptTotals(true) stops the per-row
// upkeep of that transaction's inserts (no other connection is affected);
// the transaction then adds its new rows with addToKeptTotals, one
// statement per kind of date for a few hundred rows, and resumes
// (pauseKeptTotals(false)) before it commits. Changes and deletes are kept
// by the triggers all the time. A failure is said in words in `error`
// (the windows of the stores show it).
bool pauseKeptTotals(db::Connection& con, bool paused, QString& error);
bool addToKeptTotals(db::Connection& con, const QVector<qint64>& chequeKeys, QString& error);

// Creates tblimg when the picture database lacks it and holds no table at
// all; one holding other tables is refused in words and not written to.
// A file another desktop is beginning at the same moment is waited for (its
// write lock) and then taken as it began it.
Result ensureImageSchema(db::Connection& con);

// Catalogue queries, also used by the start-up probes and the tests.
bool tableExists(db::Connection& con, const QString& table);
// The column names as the database stores them, in stored order; nothing
// when they could not be read (the reason in con's last error), which is
// never a table without columns.
std::optional<QStringList> storedColumns(db::Connection& con, const QString& table);

// The first user of a new company: "Admin" of type "Admin" holding the
// installation's initial password (initialPassword()). False when the
// row could not be written; `why`, when given, receives the reason in
// words (an initial password that does not open names its setting).
bool createFirstUser(db::Connection& con, qint64 compAutokey, QString* why = nullptr);

// The initial password of a new company's first user: the setting
// Quelvar\Settings\initialPassword (sealed or plain), empty by default.
// Nothing when the value is sealed with another user's key.
std::optional<QString> initialPassword();

// The name of the first company of a new database.
inline constexpr const char* defaultCompanyName = "Default Company";

} // namespace pv::schema
