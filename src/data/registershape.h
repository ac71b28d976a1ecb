#pragma once
// What makes a database's tables this program's register: the one judgement
// that the opening of a database holding no version (an earlier
// installation, schema::ensure), the backup and the restore
// (backup::checkFile, checkContent) make, in the same words, so that a
// register the program takes and works in is one its backup takes and its
// restore brings back, and one they refuse the opening refuses too.
//
// A declared table is ours when it holds the declared columns of its
// version. The columns a table is made with are read by position as well as
// by name (`SELECT *` readers), so they stand first, in their declared
// order; the columns added later, by a migration or by the start-up probes
// (which add them at the end, in the order the probes run, whatever the
// declared order), are read by name only and follow them in any order; of
// these, the ones the version does not have yet or the probes have not yet
// added may be missing. On SQLite each column is of the type the engine
// stores and reads it as (its affinity: a TEXT column with or without a
// collation holds and gives texts, a DOUBLE amount would hold floating point
// where this program stores whole units), the row key is the table's own
// (INTEGER PRIMARY KEY), and neither the table nor a column holds a
// constraint this program does not make (a column's collation aside). On
// PostgreSQL each column is of a type the server stores and gives as this
// program writes and reads it (a text amount, cheque number or date is
// refused: no update can carry it; a bounded text holds what the updates
// write there, a whole number INTEGER's range), the row key is the table's own,
// numbered by the server, and neither a table nor a column holds a
// constraint, nor the database an index, trigger or view, this program
// does not make; the opening judges this before it writes anything.
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "data/schema.h"
#include "platform/db.h"

namespace pv::schema {

struct StoredColumn {
    QString name;
    QString type;      // as declared (SQLite), as the server names it (PostgreSQL)
    bool key = false;  // part of the table's primary key
    // Numbered by the database when a row is added without it (a SQLite
    // row key; a default or identity on PostgreSQL).
    bool numbered = false;
    // PostgreSQL: what the column holds beyond its type (NOT NULL, a
    // DEFAULT), as the server writes it; empty when nothing.
    QString constraints;
};

// PostgreSQL: a constraint of a table but its primary key (a check, a
// unique key, a reference, an exclusion), as the server writes it, with
// the column it names when it names one alone.
struct StoredConstraint {
    QString column;
    QString definition;
};

struct StoredTable {
    QString name;
    QString sql;       // the statement SQLite keeps for it; empty on PostgreSQL
    QVector<StoredColumn> columns;
    QVector<StoredConstraint> constraints;   // PostgreSQL
    QStringList columnNames() const;
};

// Every table of the database (but the engine's own) with its columns, read
// at once; nothing when they could not be read (the reason in con's last
// error).
std::optional<QVector<StoredTable>> storedTables(db::Connection& con);

// The declared columns a stored table holds, in declared order, when it is
// the shape this program gave it at `version` (an earlier installation,
// which holds no version, is judged as of version 1); nothing when it is not.
std::optional<Table> shapeAtVersion(const Table& declared, const StoredTable& stored, int version, db::Engine engine);

// Why the tables are not this program's (the `declared` ones: mainTables(),
// or the pictures file's) at `version`, in words
// naming `shown` ("<shown> is not a database of this program: …"): the first
// declared table held in another shape, or, when `lackingRefused`, one it
// lacks that neither the first update nor the start-up probes make. Nothing
// when they are. Tables the program never declares are not judged here.
std::optional<QString> notOurRegister(const QVector<Table>& declared, const QVector<StoredTable>& tables,
                                      int version, db::Engine engine, const QString& shown, bool lackingRefused);

// Why a database holding no version (an earlier installation, judged as
// of the first version, which made tables alone) is not this program's
// beside its tables: an index, trigger or view of its own (on either
// engine; a PostgreSQL key's own index and a row key's numbering aside), in
// the words a backup says it in. Nothing when it holds none; `read` false when they
// could not be read.
std::optional<QString> earlierInstallationObjects(db::Connection& con, const QString& shown, bool* read);

// The stored table of that name (any letter case); nullptr when none.
const StoredTable* findStored(const QVector<StoredTable>& tables, const QString& name);

} // namespace pv::schema
