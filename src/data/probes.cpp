/*
 * Brings a database made by an earlier version up to the columns and tables this version reads.
 * Each check runs probe, a zero-row SELECT of the newer column or table, and calls its fix only
 * when that query fails. Column fixes go through addColumns, which adds only the listed declared
 * columns still absent, runs an optional back-fill and commits, all in one writer transaction. The
 * table fix makes tblPVDet and tblRVDet the same way, and mendedAtStartup tells the shape checks
 * which columns and tables these fixes add.
 */
#include "data/probes.h"

#include <QStringList>

#include "data/schema.h"
#include "platform/dialogs.h"

namespace pv::probes {

namespace {

const QString updated = QStringLiteral("Database Updated");

bool probe(db::Connection& con, const QString& sql)
{
    // Only whether the columns exist matters: read no rows, so start-up does
    // not grow with the register.
    db::RecordSet rs(con);
    // The clause is appended, so `sql` must be a plain SELECT with no WHERE of its own; any
    // failure, not only a missing column, counts as absent.
    return rs.open(sql + QStringLiteral(" WHERE 1 = 0"));
}

bool ensureTextType(db::Connection& con)
{
    // On every engine but PostgreSQL this is true without running anything; on PostgreSQL the
    // citext extension must exist before a column or table is made.
    return con.engine() != db::Engine::Postgres || db::exec(con, "CREATE EXTENSION IF NOT EXISTS citext");
}

// Adds the declared columns a table lacks, then runs the back-fill, all in
// one transaction. The columns are read under the lock that changes of the
// tables' shape take, so that two copies of the program starting together
// add each column once (the second finds it there).
bool addColumns(db::Connection& con, const QString& table, const QStringList& columns,
                bool (*backfill)(db::Connection&) = nullptr)
{
    const schema::Table* declared = schema::findTable(table);
    db::Transaction tx(con, db::Transaction::Mode::Writer);
    if (!declared || !tx.ok() || !schema::holdShapeLock(con) || !ensureTextType(con))
        return false;
    const std::optional<QStringList> present = schema::storedColumns(con, table);
    // An unreadable or empty column list ends the fix unchanged: with no columns read, every
    // listed column would look absent.
    if (!present || present->isEmpty())
        return false;
    bool added = false;
    for (const schema::Column& c : declared->columns) {
        // Names match in any letter case, so "Ar2" matches a stored "ar2"; a listed name that the
        // schema does not declare is never added.
        if (!columns.contains(c.name, Qt::CaseInsensitive) || present->contains(c.name, Qt::CaseInsensitive))
            continue;
        if (!db::exec(con, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(declared->name, schema::columnDefinition(c, con.engine()))))
            return false;
        added = true;
    }
    // Nothing added (another copy got there first) returns false with no message; a failing
    // back-fill leaves the transaction, columns included, uncommitted.
    if (!added || (backfill && !backfill(con)) || !tx.commit())
        return false;
    dlg::msgBox(updated);
    return true;
}

} // namespace

bool fillStatus(db::Connection& con)
{
    return db::exec(con, "UPDATE tblChequeDet SET status = CASE WHEN COALESCE(amtRec, 0) = 0 "
                         "THEN 'Printed' ELSE 'Issued' END");
}

bool fillSec(db::Connection& con)
{
    return db::exec(con, "UPDATE tblChequeDet SET sec = '0'");
}

// These names must stay in step with the lists the add functions pass; all are compared in any
// letter case.
bool mendedAtStartup(const QString& table, const QString& column)
{
    const auto is = [](const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; };
    if (column.isEmpty())
        return is(table, "tblPVDet") || is(table, "tblRVDet");
    if (is(table, "tblChequeDet"))
        return is(column, "status") || is(column, "sec") || is(column, "towords");
    if (is(table, "tblBankSettings"))
        return is(column, "symbol") || is(column, "curname") || is(column, "block") || is(column, "ar1")
            || is(column, "Ar2");
    return false;
}

bool addStatusColumn(db::Connection& con)
{
    return addColumns(con, "tblChequeDet", {"status"}, fillStatus);
}

bool addSecColumn(db::Connection& con)
{
    return addColumns(con, "tblChequeDet", {"sec"}, fillSec);
}

bool addSymbolColumns(db::Connection& con)
{
    return addColumns(con, "tblBankSettings", {"symbol", "curname", "block"});
}

bool addArabicNameColumns(db::Connection& con)
{
    return addColumns(con, "tblBankSettings", {"ar1", "Ar2"});
}

bool addWordsColumn(db::Connection& con)
{
    return addColumns(con, "tblChequeDet", {"towords"});
}

bool createVoucherDetailTables(db::Connection& con)
{
    QString error;
    bool created = false;
    {
        db::Transaction tx(con, db::Transaction::Mode::Writer);
        bool ok = tx.ok() && schema::holdShapeLock(con) && ensureTextType(con);
        for (const char* name : {"tblPVDet", "tblRVDet"}) {
            if (!ok || schema::tableExists(con, name))
                continue;
            ok = db::exec(con, schema::createTableStatement(*schema::findTable(name), con.engine()));
            // Set per table made: if tblPVDet is made and tblRVDet then fails, created ends false
            // and the error is shown.
            created = ok;
        }
        // Both tables already there leaves ok true and nothing to commit, so the fix returns false
        // silently.
        ok = ok && (!created || tx.commit());
        if (!ok)
            error = con.isOpen() ? con.lastErrorInWords() : QStringLiteral("The database connection is not open.");
    }
    if (!error.isEmpty()) {
        dlg::msgBox(error);
        return false;
    }
    if (created)
        dlg::msgBox(updated);
    return created;
}

void checkStatus(db::Connection& con)
{
    if (!probe(con, "select status from tblChequeDet"))
        addStatusColumn(con);
}

void checkSec(db::Connection& con)
{
    if (!probe(con, "select sec from tblchequedet"))
        addSecColumn(con);
}

void checkSymbols(db::Connection& con)
{
    if (!probe(con, "select symbol,curname,block from tblbanksettings"))
        addSymbolColumns(con);
}

void checkVoucherDetails(db::Connection& con)
{
    if (!probe(con, "select * from tblPVDet"))
        createVoucherDetailTables(con);
}

void checkArabicNames(db::Connection& con)
{
    if (!probe(con, "select ar1,ar2 from tblBankSettings"))
        addArabicNameColumns(con);
}

void checkWords(db::Connection& con)
{
    if (!probe(con, "select towords from tblchequedet"))
        addWordsColumn(con);
}

const std::array<Probe, 5>& splashProbes()
{
    // checkStatus is left out; the login window runs it itself.
    static const std::array<Probe, 5> p{checkSec, checkSymbols, checkVoucherDetails, checkArabicNames, checkWords};
    return p;
}

} // namespace pv::probes
