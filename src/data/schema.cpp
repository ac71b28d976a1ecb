#include "data/schema.h"

#include <QDate>
#include <QDir>
#include <QSqlError>
#include <algorithm>
#include <functional>
#include <limits>

#include "data/catalogueseed.h"
#include "data/login.h"
#include "data/password.h"
#include "data/probes.h"
#include "data/registershape.h"
#include "platform/serverwatch.h"
#include "platform/settings.h"

namespace pv::schema {

using db::Connection;
using db::Engine;

namespace {

using T = ColumnType;

// The 40 design values of a cheque design, shared by an account's design and
// a catalogue template (which holds them one position later).
QVector<Column> designValues()
{
    return {
        {"chqWidth", T::Real},    {"chqHeight", T::Real},
        {"refWidth", T::Real},    {"refHeight", T::Real},    {"refLeft", T::Real},    {"refTop", T::Real},
        {"dateWidth", T::Real},   {"dateHeight", T::Real},   {"dateLeft", T::Real},   {"dateTop", T::Real},
        {"payWidth", T::Real},    {"payHeight", T::Real},    {"payLeft", T::Real},    {"payTop", T::Real},
        {"wordsWidth", T::Real},  {"wordsHeight", T::Real},  {"wordsLeft", T::Real},  {"wordsTop", T::Real},
        {"amtWidth", T::Real},    {"amtHeight", T::Real},    {"amtLeft", T::Real},    {"amtTop", T::Real},
        {"picture", T::Text},
        {"words2Width", T::Real}, {"words2Height", T::Real}, {"words2Left", T::Real}, {"words2Top", T::Real},
        {"fontDate", T::Integer}, {"fontPay", T::Integer},   {"fontFigurs", T::Integer},
        {"fontAmount", T::Integer}, {"fontRef", T::Integer},
        {"cno", T::Integer},
        {"apl", T::Real},         {"apt", T::Real},
        {"lgl", T::Real},         {"lgt", T::Real},          {"lgw", T::Real},        {"lgh", T::Real},
        {"bname", T::Text},
    };
}

// The eleven print settings of an account row from fontName to arr, shared
// with the catalogue's settings rows.
QVector<Column> settingsValues()
{
    return {
        {"fontName", T::Text}, {"fontStyle", T::Text}, {"printer", T::Text}, {"orient", T::Text},
        {"reserved", T::Text}, {"decName", T::Text},   {"logo", T::Text},    {"align", T::Text},
        {"lng", T::Text},      {"ar", T::Text},        {"arr", T::Text},
    };
}

QVector<Table> buildMainTables()
{
    QVector<Table> t;
    t.push_back({"tblCompMain",
                 {{"compAutokey", T::Counter}, {"constval", T::Integer}, {"displayname", T::Text},
                  {"address", T::Text}, {"phone", T::Text}, {"email", T::Text}, {"cname", T::Text},
                  {"cphone", T::Text}, {"active", T::Text}}});
    t.push_back({"tblLogin",
                 {{"UserAutokey", T::Counter}, {"compAutokey", T::Integer}, {"username1", T::Text},
                  {"password1", T::Text}, {"usertype", T::Text}, {"active", T::Text}, {"edate", T::Date}}});
    t.push_back({"tblAccount",
                 {{"AccAutokey", T::Counter}, {"compAutokey", T::Integer}, {"bankCode", T::Text}, {"Bank", T::Text},
                  {"AccNo", T::Text}, {"AccBank", T::Text}, {"active", T::Text}, {"userAutokey", T::Integer},
                  {"edate", T::Timestamp}}});
    t.push_back({"tblChequeDet",
                 {{"CAutokey", T::Counter}, {"AccAutokey", T::Integer}, {"compAutokey", T::Integer},
                  {"party", T::Text}, {"odate", T::Date}, {"cdate", T::Date}, {"amt", T::Money},
                  {"bank", T::Text}, {"ref", T::Text}, {"amtRec", T::Money}, {"cno", T::Integer},
                  {"userAutokey", T::Integer}, {"reserved", T::Integer}, {"status", T::Text}, {"sec", T::Text},
                  {"towords", T::Text}}});
    {
        Table d{"tblBankDetails", {{"BDAutokey", T::Counter}, {"AccAutokey", T::Integer}}};
        d.columns += designValues();
        t.push_back(d);
    }
    {
        Table s{"tblBankSettings", {{"BSAutokey", T::Counter}, {"AccAutokey", T::Integer}}};
        s.columns += settingsValues();
        s.columns += QVector<Column>{{"symbol", T::Text}, {"curname", T::Text}, {"block", T::Text},
                                     {"ar1", T::Text},    {"Ar2", T::Text}};
        t.push_back(s);
    }
    t.push_back({"tblPartyName",
                 {{"partyAutokey", T::Counter}, {"compAutokey", T::Integer}, {"partyname", T::Text},
                  {"active", T::Text}}});
    for (const char* kind : {"PV", "RV"}) {
        const QString k = QLatin1String(kind);
        const QString lower = k.toLower();
        t.push_back({"tbl" + k,
                     {{k + "Autokey", T::Counter}, {lower + "no", T::Integer}, {"bank", T::Text},
                      {"descr", T::Text}, {"cno", T::Integer}, {"amount", T::Money}, {"party", T::Text},
                      {"ref", T::Text}, {"cdate", T::Date}, {"vdate", T::Date}, {"chkAutokey", T::Integer},
                      {"compAutokey", T::Integer}}});
        t.push_back({"tbl" + k + "Det",
                     {{lower + "auto", T::Integer}, {"billno", T::Text}, {"billdate", T::Text},
                      {"descr", T::Text}, {"amount", T::Money}, {lower + "key", T::Counter}}});
    }
    t.push_back({"tblbatchmain",
                 {{"batchAutokey", T::Counter}, {"compautokey", T::Integer}, {"batchname", T::Text},
                  {"partyname", T::Text}}});
    t.push_back({"tblPrinter", {{"PSAuotkey", T::Counter}, {"series", T::Text}, {"descr", T::Text}}});
    {
        Table d{"tblPBankDet", {{"PDAutokey", T::Counter}, {"PSAutokey", T::Integer}, {"bankname", T::Text}}};
        d.columns += designValues();
        t.push_back(d);
    }
    {
        Table s{"tblPBankSettings", {{"PBSAutokey", T::Counter}, {"PDAutokey", T::Integer}}};
        s.columns += settingsValues();
        t.push_back(s);
    }
    t.push_back({"XX_CHEQUE_INTERFACE",
                 {{"ID", T::Counter}, {"REGISTRATION_ID", T::Integer}, {"REGISTRATION_NO", T::Integer},
                  {"INSTALLMENT_NO", T::Text}, {"CHEQUE_AMOUNT", T::Money}, {"CHEQUE_DATE", T::Date},
                  {"CHEQUE_NUMBER", T::Text}, {"CUSTOMER_BANK", T::Text}, {"CHQ_PRINTED_FLAG", T::Text},
                  {"INTERFACE_FLAG", T::Integer}, {"crmID", T::Integer}, {"crmDate", T::Date},
                  {"finID", T::Integer}, {"finDate", T::Date}, {"PAID_BY", T::Text}, {"STATUS", T::Integer},
                  {"PAYEE_NAME", T::Text}, {"postClaim", T::Integer, 15}}});
    return t;
}

const QString versionTable = QStringLiteral("tblSchemaVersion");

// Tables whose absence in an older database the start-up probes report and
// mend themselves, so the baseline migration leaves them to the probes.
bool leftToStartupProbes(const QString& table)
{
    return table.compare(QLatin1String("tblPVDet"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("tblRVDet"), Qt::CaseInsensitive) == 0;
}

bool run(Connection& con, const QString& sql, const QVariantList& params, QString& error)
{
    if (db::exec(con, sql, params))
        return true;
    error = con.lastErrorInWords();
    return false;
}

bool run(Connection& con, const QString& sql, QString& error)
{
    return run(con, sql, {}, error);
}

bool createTable(Connection& con, const Table& t, QString& error)
{
    return run(con, createTableStatement(t, con.engine()), error);
}

// The print settings that a new database starts with: the template copied
// for every new account (key 1) and the row used while no account is shown.
bool seedBankSettings(Connection& con, QString& error)
{
    auto row = [&](qint64 accAutokey) {
        return db::Values{{"AccAutokey", accAutokey}, {"fontName", "Arial"}, {"fontStyle", "Bold"},
                          {"printer", ""},            {"orient", "dd-MM-yyyy"}, {"reserved", ""},
                          {"decName", "Fils"},        {"logo", "No"},       {"align", "Left"},
                          {"lng", "E"},               {"ar", "100"},        {"arr", ""},
                          {"symbol", "#"},            {"curname", ""},      {"block", "0"},
                          {"ar1", ""},                {"Ar2", ""}};
    };
    // The template belongs to no account; -1 keeps it apart from the default row.
    for (qint64 acc : {qint64(-1), qint64(0)}) {
        if (!db::insert(con, "tblBankSettings", row(acc)).isValid()) {
            error = con.lastErrorInWords();
            return false;
        }
    }
    return true;
}

bool seedCompany(Connection& con, QString& error)
{
    QVariant key = db::insert(con, "tblCompMain",
                              {{"constval", 12222}, {"displayname", QString::fromLatin1(defaultCompanyName)},
                               {"address", ""}, {"phone", ""}, {"email", ""}, {"cname", ""}, {"cphone", ""},
                               {"active", "1"}},
                              "compAutokey");
    if (!key.isValid()) {
        error = con.lastErrorInWords();
        return false;
    }
    return createFirstUser(con, key.toLongLong(), &error);
}

// Passwords that an earlier installation kept as typed are replaced by their hash.
bool hashPlainPasswords(Connection& con, QString& error)
{
    const std::optional<QStringList> cols = storedColumns(con, "tblLogin");
    if (!cols) {
        error = con.lastErrorInWords();
        return false;
    }
    if (!cols->contains("UserAutokey", Qt::CaseInsensitive) || !cols->contains("password1", Qt::CaseInsensitive))
        return true;
    db::RecordSet rs(con);
    if (!rs.open("SELECT UserAutokey, password1 FROM tblLogin")) {
        error = con.lastErrorInWords();
        return false;
    }
    for (; !rs.eof(); rs.moveNext()) {
        const QString stored = rs.text(1);
        if (isPasswordHash(stored))
            continue;
        const QString hash = hashPassword(stored);
        if (hash.isEmpty()) {
            error = QStringLiteral("A password could not be hashed.");
            return false;
        }
        if (!run(con, "UPDATE tblLogin SET password1 = ? WHERE UserAutokey = ?", {hash, rs.field(0)}, error))
            return false;
    }
    return true;
}

// An earlier installation nobody could log in to (its tblLogin missing or
// empty, or none of its users of a company the login reaches:
// login::whoLogsIn) is given its first user as a new register is: "Admin"
// with the site's initial password, of its first company the login
// reaches, an active one (which the login lists) before any other. One
// without such a company was refused before (notAnEarlierInstallation), but
// a model of another database's tables, which holds no rows, is given none.
bool firstUserWhereNobodyLogsIn(Connection& con, QString& error)
{
    const std::optional<login::WhoLogsIn> who = login::whoLogsIn(con);
    if (!who) {
        error = con.lastErrorInWords();
        return false;
    }
    return who->users > 0 || !who->firstCompany || createFirstUser(con, *who->firstCompany, &error);
}

// Migration 1: the tables of this program. An empty database gets all of them
// with their first rows; a database of an earlier installation gets the
// tables it lacks (with the same first rows) and its passwords hashed.
bool baseline(Connection& con, QString& error)
{
    if (con.engine() == Engine::Postgres && !run(con, "CREATE EXTENSION IF NOT EXISTS citext", error))
        return false;
    bool empty = true;
    for (const Table& t : mainTables())
        empty = empty && !tableExists(con, t.name);
    bool createdCompanies = false;
    for (const Table& t : mainTables()) {
        if (tableExists(con, t.name) || (!empty && leftToStartupProbes(t.name)))
            continue;
        if (!createTable(con, t.atVersion(1), error))
            return false;
        if (t.name == QLatin1String("tblBankSettings") && !seedBankSettings(con, error))
            return false;
        createdCompanies = createdCompanies || t.name == QLatin1String("tblCompMain");
    }
    if (createdCompanies && !seedCompany(con, error))
        return false;
    return empty || (hashPlainPasswords(con, error) && firstUserWhereNobodyLogsIn(con, error));
}

// Migration 2: amounts in SQLite files become whole numbers of 1/10,000
// units (see db::moneyValue); until now SQLite kept them as binary floating
// point. PostgreSQL's NUMERIC was exact already.
bool exactMoney(Connection& con, QString& error)
{
    if (con.engine() != Engine::Sqlite)
        return true;
    for (const Table& t : mainTables()) {
        if (!tableExists(con, t.name))
            continue;
        const std::optional<QStringList> stored = storedColumns(con, t.name);
        if (!stored) {
            error = con.lastErrorInWords();
            return false;
        }
        for (const Column& c : t.columns) {
            if (c.type != T::Money || !stored->contains(c.name, Qt::CaseInsensitive))
                continue;
            if (!run(con,
                     QStringLiteral("UPDATE %1 SET %2 = CAST(ROUND(%2 * 10000) AS INTEGER) "
                                    "WHERE typeof(%2) IN ('real', 'integer')")
                         .arg(t.name, c.name),
                     error))
                return false;
        }
    }
    return true;
}

// An index, created when the table and its columns are there (an older
// database may lack a table the start-up probes add later).
bool createIndex(Connection& con, const QString& name, const QString& table, const QStringList& columns, bool unique,
                 QString& error)
{
    if (!tableExists(con, table))
        return true;
    const std::optional<QStringList> stored = storedColumns(con, table);
    if (!stored) {
        error = con.lastErrorInWords();
        return false;
    }
    for (const QString& c : columns)
        if (!stored->contains(c, Qt::CaseInsensitive))
            return true;
    return run(con,
               QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                   .arg(unique ? QStringLiteral("UNIQUE ") : QString(), name, table, columns.join(QStringLiteral(", "))),
               error);
}

// Migration 3: an index for every query that runs on a keystroke, a save, a
// print or a window's activation.
bool registerIndexes(Connection& con, QString& error)
{
    struct Ix {
        const char* name;
        const char* table;
        QStringList columns;
    };
    const Ix indexes[] = {
        // the number test and the free-number walk
        {"ixChequeDetNumber", "tblChequeDet", {"AccAutokey", "cno"}},
        // the running total and the balance; the amounts ride along so
        // that the sums read the index alone
        {"ixChequeDetDate", "tblChequeDet", {"AccAutokey", "cdate", "amt", "amtRec"}},
        // the account's newest issued cheque and its number
        {"ixChequeDetIssued", "tblChequeDet", {"AccAutokey", "amtRec", "CAutokey", "cno"}},
        // an account by its label (and company)
        {"ixAccountLabel", "tblAccount", {"AccBank", "compAutokey"}},
        // the payee list of a company
        {"ixPartyNameCompany", "tblPartyName", {"compAutokey"}},
    };
    for (const Ix& ix : indexes)
        if (!createIndex(con, QLatin1String(ix.name), QLatin1String(ix.table), ix.columns, false, error))
            return false;
    return true;
}

// Migration 4: one design row and one settings row per account. Where two
// desktops once stored the first design of one account together, the first
// row of each (the one every reader used) stays.
bool oneDesignPerAccount(Connection& con, QString& error)
{
    for (const auto& [table, key] : {std::pair{QStringLiteral("tblBankDetails"), QStringLiteral("BDAutokey")},
                                     std::pair{QStringLiteral("tblBankSettings"), QStringLiteral("BSAutokey")}}) {
        if (!tableExists(con, table))
            continue;
        if (!run(con,
                 QStringLiteral("DELETE FROM %1 WHERE AccAutokey IS NOT NULL AND %2 > "
                                "(SELECT MIN(k.%2) FROM %1 k WHERE k.AccAutokey = %1.AccAutokey)")
                     .arg(table, key),
                 error)
            || !createIndex(con, QStringLiteral("ux") + table.mid(3) + QStringLiteral("Account"), table,
                            {QStringLiteral("AccAutokey")}, true, error))
            return false;
    }
    return true;
}

// Migration 8: one local row per registration and instalment of the finance
// interface, so that two users drafting the same instalment cannot both add
// it. A database that already holds such a pair keeps its rows; the drafting
// code checks the pair inside its own transaction as well.
bool interfaceInstalmentKey(Connection& con, QString& error)
{
    const int duplicates = db::scalar(con, "SELECT count(*) FROM (SELECT REGISTRATION_NO, INSTALLMENT_NO "
                                           "FROM XX_CHEQUE_INTERFACE GROUP BY REGISTRATION_NO, INSTALLMENT_NO "
                                           "HAVING count(*) > 1) d")
                               .toInt();
    if (duplicates > 0)
        return true;
    return createIndex(con, QStringLiteral("XX_CHEQUE_INTERFACE_instalment"), QStringLiteral("XX_CHEQUE_INTERFACE"),
                       {QStringLiteral("REGISTRATION_NO"), QStringLiteral("INSTALLMENT_NO")}, true, error);
}

// Migration 7: voucher numbers are unique per company and kind, and a
// voucher's header and lines are found by their cheque through an index (an
// older database's missing line tables are left to the start-up probes). Where
// two desktops once stored one number twice, the older voucher keeps it and
// each later one gets the company's next free number.
bool voucherKeys(Connection& con, QString& error)
{
    for (const char* kind : {"PV", "RV"}) {
        const QString k = QLatin1String(kind);
        const QString table = QStringLiteral("tbl") + k;
        const QString number = k.toLower() + QStringLiteral("no");
        const QString key = k + QStringLiteral("Autokey");
        if (!tableExists(con, table))
            continue;
        db::RecordSet dup(con);
        if (!dup.open(QStringLiteral("SELECT %1 FROM %2 v WHERE EXISTS (SELECT 1 FROM %2 o WHERE o.compAutokey = "
                                     "v.compAutokey AND o.%3 = v.%3 AND o.%1 < v.%1) ORDER BY %1")
                          .arg(key, table, number))) {
            error = con.lastErrorInWords();
            return false;
        }
        for (dup.moveFirst(); !dup.eof(); dup.moveNext()) {
            if (!run(con,
                     QStringLiteral("UPDATE %1 SET %2 = (SELECT COALESCE(max(o.%2), 0) + 1 FROM %1 o WHERE "
                                    "o.compAutokey = %1.compAutokey) WHERE %3 = ?")
                         .arg(table, number, key),
                     {dup.field(0)}, error))
                return false;
        }
        const QString lines = table + QStringLiteral("Det");
        if (!createIndex(con, QStringLiteral("ux%1Number").arg(k), table, {QStringLiteral("compAutokey"), number}, true,
                         error)
            || !createIndex(con, QStringLiteral("ix%1Cheque").arg(k), table, {QStringLiteral("chkAutokey")}, false, error)
            || !createIndex(con, QStringLiteral("ix%1DetCheque").arg(k), lines, {k.toLower() + QStringLiteral("auto")},
                            false, error))
            return false;
    }
    return true;
}

// Migration 6: the register's tabs. Each list reads one company's cheques of
// a day or an interval of cheque or entry dates, or of one number; the
// brought-forward sums read the amounts from the index alone.
bool registerTabIndexes(Connection& con, QString& error)
{
    const std::pair<const char*, QStringList> indexes[] = {
        {"ixChequeDetCompanyCdate", {"compAutokey", "cdate", "amt", "amtRec"}},
        {"ixChequeDetCompanyOdate", {"compAutokey", "odate", "amt", "amtRec"}},
        {"ixChequeDetCompanyNumber", {"compAutokey", "cno"}},
    };
    for (const auto& [name, columns] : indexes)
        if (!createIndex(con, QLatin1String(name), QStringLiteral("tblChequeDet"), columns, false, error))
            return false;
    return true;
}

// Migration 9: the register's brought-forward sums without reading every
// earlier cheque. tblChequeTotals keeps, per company, account, user and
// month of the cheque date (byEntry 0) and of the entry date (byEntry 1),
// the sums of the cheques a brought-forward row counts (dated, with an
// amount) and how many they are; triggers on tblChequeDet keep it exact
// through every insert, change and delete, whoever writes. A cheque without
// an account or a user is kept under -1, which no filter asks for. The lists
// read their day or interval in key order from one index each, and a payee's
// cheques from an index of their own.
QString totalsCounts(const QString& row)
{
    return QStringLiteral("%1.compAutokey IS NOT NULL AND %1.cdate IS NOT NULL AND NOT (%1.cdate >= '2000-01-01' AND "
                          "%1.cdate < '2000-01-02') AND (%1.amt IS NOT NULL OR %1.amtRec IS NOT NULL)")
        .arg(row);
}

QString totalsMonth(Engine engine, const QString& column)
{
    return engine == Engine::Postgres ? QStringLiteral("CAST(date_trunc('month', %1) AS DATE)").arg(column)
                                      : QStringLiteral("substr(%1, 1, 7) || '-01'").arg(column);
}

// A stored amount as the kept totals count it: one that cannot be read (a
// real or a text on SQLite, NaN or beyond what an amount holds on
// PostgreSQL: another program's) counts as 0, so a total never holds what
// no amount can be, and the amount put back later takes away the 0 it
// added. The readers refuse such a row by name (unreadableCheque). The
// triggers of the versions before 16 counted every amount as it stood
// (AsStored), those of version 16 took every PostgreSQL amount beyond
// 922,337,203,685,477 for 0, the last fraction of an amount's range among
// them (ReadableOnly): an older database is built, and its backup checked,
// with those.
enum class Kept { AsStored, ReadableOnly, WithinAnAmount };

QString keptAmount(Engine engine, const QString& amount, Kept kept = Kept::WithinAnAmount)
{
    if (kept == Kept::AsStored)
        return QStringLiteral("COALESCE(%1, 0)").arg(amount);
    if (engine == Engine::Sqlite)
        return QStringLiteral("(CASE WHEN typeof(%1) = 'integer' THEN %1 ELSE 0 END)").arg(amount);
    // (NaN sorts above every number, so it counts as 0 too.)
    return kept == Kept::ReadableOnly
               ? QStringLiteral("(CASE WHEN %1 > 922337203685477 OR %1 < -922337203685477 THEN 0 ELSE COALESCE(%1, 0) "
                                "END)")
                     .arg(amount)
               : QStringLiteral("(CASE WHEN %1 > 922337203685477.5807 OR %1 < -922337203685477.5807 THEN 0 ELSE "
                                "COALESCE(%1, 0) END)")
                     .arg(amount);
}

// The sum of the amounts `amount` of a group of cheques as the kept totals
// hold it. PostgreSQL's totals have no fixed precision. SQLite's SUM of
// whole numbers fails beyond 64 bits, and its + and - carry on as a binary
// fraction there: the sum is taken in two parts that cannot pass the range
// (the multiples of 2^32 and the rest), so that a group beyond the range
// gets a fraction rather than stopping the statement, and a group within it
// its exact sum.
QString keptSum(Engine engine, const QString& amount)
{
    if (engine == Engine::Postgres)
        return QStringLiteral("SUM(%1)").arg(amount);
    return QStringLiteral("(SUM((%1) / 4294967296) * 4294967296 + SUM((%1) % 4294967296))").arg(amount);
}

// A kept total changed by one row's amount: `total` op `amount`. From
// version 17 a SQLite total that has passed the 64-bit range (a binary
// fraction, see keptSum) is left as it is, for totalsMend to make anew
// from its cheques: counted on from, it would come back into the range as
// another whole number (a column of numbers keeps a whole fraction as a
// whole number), and nothing would show that it was wrong.
QString keptChange(Engine engine, Kept kept, const QString& total, char op, const QString& amount)
{
    const QString plain = QStringLiteral("%1 %2 %3").arg(total, QChar::fromLatin1(op), amount);
    if (engine == Engine::Postgres || kept != Kept::WithinAnAmount)
        return plain;
    return QStringLiteral("CASE WHEN typeof(%1) = 'integer' THEN %2 ELSE %1 END").arg(total, plain);
}

// Adds (totalsAdd) or takes away (totalsTake) one row's amounts.
QString totalsAdd(Engine engine, const QString& row, Kept kept)
{
    return QStringLiteral("INSERT INTO tblChequeTotals (compAutokey, AccAutokey, userAutokey, byEntry, mon, amt, amtRec, n) "
                          "SELECT %1.compAutokey, COALESCE(%1.AccAutokey, -1), COALESCE(%1.userAutokey, -1), k.byEntry, "
                          "k.mon, %5, %6, 1 FROM (SELECT 0 AS byEntry, %2 AS mon "
                          "UNION ALL SELECT 1, %3) k WHERE k.mon IS NOT NULL AND %4 "
                          "ON CONFLICT (compAutokey, byEntry, mon, AccAutokey, userAutokey) DO UPDATE SET "
                          "amt = %7, amtRec = %8, "
                          "n = tblChequeTotals.n + 1")
        .arg(row, totalsMonth(engine, row + QStringLiteral(".cdate")), totalsMonth(engine, row + QStringLiteral(".odate")),
             totalsCounts(row), keptAmount(engine, row + QStringLiteral(".amt"), kept),
             keptAmount(engine, row + QStringLiteral(".amtRec"), kept),
             keptChange(engine, kept, QStringLiteral("tblChequeTotals.amt"), '+', QStringLiteral("excluded.amt")),
             keptChange(engine, kept, QStringLiteral("tblChequeTotals.amtRec"), '+', QStringLiteral("excluded.amtRec")));
}

QString totalsTake(Engine engine, const QString& row, Kept kept)
{
    return QStringLiteral("UPDATE tblChequeTotals SET amt = %5, amtRec = "
                          "%6, n = n - 1 WHERE %2 AND compAutokey = %1.compAutokey AND AccAutokey = "
                          "COALESCE(%1.AccAutokey, -1) AND userAutokey = COALESCE(%1.userAutokey, -1) AND ((byEntry = 0 "
                          "AND mon = %3) OR (byEntry = 1 AND mon = %4))")
        .arg(row, totalsCounts(row), totalsMonth(engine, row + QStringLiteral(".cdate")),
             totalsMonth(engine, row + QStringLiteral(".odate")),
             keptChange(engine, kept, QStringLiteral("amt"), '-', keptAmount(engine, row + QStringLiteral(".amt"), kept)),
             keptChange(engine, kept, QStringLiteral("amtRec"), '-',
                        keptAmount(engine, row + QStringLiteral(".amtRec"), kept)));
}

// The statements that fill an empty tblChequeTotals from the cheques.
QStringList totalsFill(Engine engine)
{
    QStringList steps;
    for (const auto& [byEntry, column] : {std::pair{0, QStringLiteral("c.cdate")}, std::pair{1, QStringLiteral("c.odate")}})
        steps << QStringLiteral("INSERT INTO tblChequeTotals (compAutokey, AccAutokey, userAutokey, byEntry, mon, amt, "
                                "amtRec, n) SELECT compAutokey, a, u, %1, m, COALESCE(%7, 0), COALESCE(%8, 0), "
                                "COUNT(*) FROM (SELECT c.compAutokey, COALESCE(c.AccAutokey, -1) AS a, "
                                "COALESCE(c.userAutokey, -1) AS u, %2 AS m, %5 AS amt, %6 AS amtRec FROM tblChequeDet c "
                                "WHERE %3 IS NOT NULL AND %4) d GROUP BY compAutokey, a, u, m")
                     .arg(byEntry)
                     .arg(totalsMonth(engine, column), column, totalsCounts(QStringLiteral("c")),
                          keptAmount(engine, QStringLiteral("c.amt")), keptAmount(engine, QStringLiteral("c.amtRec")),
                          keptSum(engine, QStringLiteral("amt")), keptSum(engine, QStringLiteral("amtRec")));
    return steps;
}

bool registerTotals(Connection& con, QString& error)
{
    const Engine engine = con.engine();
    const bool pg = engine == Engine::Postgres;
    if (!tableExists(con, QStringLiteral("tblChequeDet")))
        return true;
    const char* const watched = "amt, amtRec, cdate, odate, AccAutokey, userAutokey, compAutokey";
    // Run again over a database that has them (its version written back),
    // the totals are made anew from the cheques.
    QStringList steps = pg ? QStringList{QStringLiteral("DROP TRIGGER IF EXISTS trChequeTotals ON tblChequeDet")}
                           : QStringList{QStringLiteral("DROP TRIGGER IF EXISTS trChequeTotalsInsert"),
                                         QStringLiteral("DROP TRIGGER IF EXISTS trChequeTotalsDelete"),
                                         QStringLiteral("DROP TRIGGER IF EXISTS trChequeTotalsUpdate")};
    steps << QStringLiteral("DROP TABLE IF EXISTS tblChequeTotals");
    steps << QStringList{
        QStringLiteral("CREATE TABLE tblChequeTotals (compAutokey INTEGER NOT NULL, AccAutokey INTEGER NOT NULL, "
                       "userAutokey INTEGER NOT NULL, byEntry INTEGER NOT NULL, mon DATE NOT NULL, amt NUMERIC NOT NULL, "
                       "amtRec NUMERIC NOT NULL, n INTEGER NOT NULL, "
                       "PRIMARY KEY (compAutokey, byEntry, mon, AccAutokey, userAutokey))%1")
            // The sums have no fixed precision: a month of amounts may exceed
            // what one amount holds (a brought-forward row beyond it is
            // refused when read). Rows kept in key order: a company's months
            // are read in one run.
            .arg(pg ? QString() : QStringLiteral(" WITHOUT ROWID")),
    };
    steps << totalsFill(engine);
    if (pg) {
        steps << QStringLiteral("CREATE OR REPLACE FUNCTION pv_cheque_totals() RETURNS trigger AS $$ BEGIN "
                                "IF TG_OP <> 'INSERT' THEN %1; END IF; "
                                "IF TG_OP <> 'DELETE' THEN %2; END IF; "
                                "RETURN NULL; END $$ LANGUAGE plpgsql")
                     .arg(totalsTake(engine, QStringLiteral("OLD"), Kept::AsStored),
                          totalsAdd(engine, QStringLiteral("NEW"), Kept::AsStored))
              << QStringLiteral("CREATE TRIGGER trChequeTotals AFTER INSERT OR DELETE OR UPDATE OF %1 ON tblChequeDet "
                                "FOR EACH ROW EXECUTE FUNCTION pv_cheque_totals()")
                     .arg(QLatin1String(watched));
    } else {
        steps << QStringLiteral("CREATE TRIGGER trChequeTotalsInsert AFTER INSERT ON tblChequeDet BEGIN %1; END")
                     .arg(totalsAdd(engine, QStringLiteral("NEW"), Kept::AsStored))
              << QStringLiteral("CREATE TRIGGER trChequeTotalsDelete AFTER DELETE ON tblChequeDet BEGIN %1; END")
                     .arg(totalsTake(engine, QStringLiteral("OLD"), Kept::AsStored))
              << QStringLiteral("CREATE TRIGGER trChequeTotalsUpdate AFTER UPDATE OF %1 ON tblChequeDet BEGIN %2; %3; END")
                     .arg(QLatin1String(watched), totalsTake(engine, QStringLiteral("OLD"), Kept::AsStored),
                          totalsAdd(engine, QStringLiteral("NEW"), Kept::AsStored));
    }
    for (const QString& sql : steps)
        if (!run(con, sql, error))
            return false;
    for (const char* old : {"ixChequeDetCompanyCdate", "ixChequeDetCompanyOdate"})
        if (!run(con, QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(old)), error))
            return false;
    const std::pair<const char*, QStringList> indexes[] = {
        {"ixChequeDetCompanyCdateKey", {"compAutokey", "cdate", "CAutokey", "amt", "amtRec"}},
        {"ixChequeDetCompanyOdateKey", {"compAutokey", "odate", "CAutokey", "amt", "amtRec"}},
        {"ixChequeDetPartyCdate", {"compAutokey", "party", "cdate"}},
        {"ixChequeDetPartyOdate", {"compAutokey", "party", "odate"}},
    };
    for (const auto& [name, columns] : indexes)
        if (!createIndex(con, QLatin1String(name), QStringLiteral("tblChequeDet"), columns, false, error))
            return false;
    return true;
}

// Migration 10: the finance review's queries run on a save (a row found by
// its registration ID and instalment) and when the tracking window opens
// (registrations with unposted rows, confirmed or of any status).
bool interfaceReviewIndexes(Connection& con, QString& error)
{
    const std::pair<const char*, QStringList> indexes[] = {
        {"ixInterfaceReview", {"REGISTRATION_ID", "INSTALLMENT_NO"}},
        {"ixInterfaceUnposted", {"INTERFACE_FLAG", "REGISTRATION_NO"}},
        {"ixInterfaceStatus", {"STATUS", "INTERFACE_FLAG", "REGISTRATION_NO"}},
    };
    for (const auto& [name, columns] : indexes)
        if (!createIndex(con, QLatin1String(name), QStringLiteral("XX_CHEQUE_INTERFACE"), columns, false, error))
            return false;
    return true;
}

// Migration 11: one range of cheque numbers on both engines, and bulk
// inserts that keep the totals without a trigger's work per row.
// SQLite stores any 64-bit whole number in an INTEGER column; PostgreSQL's
// INTEGER stops at 2,147,483,647, so its cheque-number columns become
// BIGINT. The insert trigger of the kept totals now stands aside while the
// inserting transaction has paused it (pauseKeptTotals): such a transaction
// adds its rows' sums itself, one statement per kind of date
// (addToKeptTotals), before it commits. Changes and deletes keep their
// trigger.
const QString totalsPauseTable = QStringLiteral("tblChequeTotalsPause");
const QString totalsPauseSetting = QStringLiteral("pv.kept_totals");

bool registerRange(Connection& con, QString& error)
{
    const Engine engine = con.engine();
    const bool pg = engine == Engine::Postgres;
    if (pg) {
        for (const char* table : {"tblChequeDet", "tblPV", "tblRV", "tblBankDetails", "tblPBankDet"})
            if (tableExists(con, QLatin1String(table))
                && !run(con, QStringLiteral("ALTER TABLE %1 ALTER COLUMN cno TYPE BIGINT").arg(QLatin1String(table)),
                        error))
                return false;
    }
    if (!tableExists(con, QStringLiteral("tblChequeTotals")))
        return true;
    QStringList steps;
    if (pg) {
        const char* const watched = "amt, amtRec, cdate, odate, AccAutokey, userAutokey, compAutokey";
        steps << QStringLiteral("DROP TRIGGER IF EXISTS trChequeTotals ON tblChequeDet")
              << QStringLiteral("DROP TRIGGER IF EXISTS trChequeTotalsInsert ON tblChequeDet")
              << QStringLiteral("CREATE TRIGGER trChequeTotalsInsert AFTER INSERT ON tblChequeDet FOR EACH ROW "
                                "WHEN (current_setting('%1', true) IS DISTINCT FROM 'paused') "
                                "EXECUTE FUNCTION pv_cheque_totals()")
                     .arg(totalsPauseSetting)
              << QStringLiteral("CREATE TRIGGER trChequeTotals AFTER DELETE OR UPDATE OF %1 ON tblChequeDet "
                                "FOR EACH ROW EXECUTE FUNCTION pv_cheque_totals()")
                     .arg(QLatin1String(watched));
    } else {
        steps << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (paused INTEGER)").arg(totalsPauseTable)
              << QStringLiteral("DROP TRIGGER IF EXISTS trChequeTotalsInsert")
              << QStringLiteral("CREATE TRIGGER trChequeTotalsInsert AFTER INSERT ON tblChequeDet "
                                "WHEN NOT EXISTS (SELECT 1 FROM %1) BEGIN %2; END")
                     .arg(totalsPauseTable, totalsAdd(engine, QStringLiteral("NEW"), Kept::AsStored));
    }
    for (const QString& sql : steps)
        if (!run(con, sql, error))
            return false;
    return true;
}

// Migration 12: a stamp that every change of the payee list replaces, so
// that the windows listing a company's payees refill only when it moved. A
// random stamp rather than a count: a restored backup or another database
// does not meet the value a window kept from the one before.
bool payeeListStamp(Connection& con, QString& error)
{
    if (!tableExists(con, QStringLiteral("tblPartyName")))
        return true;
    const bool pg = con.engine() == Engine::Postgres;
    const QString fresh = pg ? QStringLiteral("(random() * 9e18)::bigint") : QStringLiteral("random()");
    QStringList steps = pg ? QStringList{QStringLiteral("DROP TRIGGER IF EXISTS trPartyStamp ON tblPartyName")}
                           : QStringList{QStringLiteral("DROP TRIGGER IF EXISTS trPartyStampInsert"),
                                         QStringLiteral("DROP TRIGGER IF EXISTS trPartyStampDelete"),
                                         QStringLiteral("DROP TRIGGER IF EXISTS trPartyStampUpdate")};
    steps << QStringLiteral("DROP TABLE IF EXISTS tblPartyStamp")
          << QStringLiteral("CREATE TABLE tblPartyStamp (stamp BIGINT NOT NULL)")
          << QStringLiteral("INSERT INTO tblPartyStamp (stamp) VALUES (%1)").arg(fresh);
    const QString renew = QStringLiteral("UPDATE tblPartyStamp SET stamp = %1").arg(fresh);
    if (pg) {
        // Once a statement: an import of many payees renews it once.
        steps << QStringLiteral("CREATE OR REPLACE FUNCTION pv_party_stamp() RETURNS trigger AS $$ BEGIN %1; "
                                "RETURN NULL; END $$ LANGUAGE plpgsql")
                     .arg(renew)
              << QStringLiteral("CREATE TRIGGER trPartyStamp AFTER INSERT OR DELETE OR UPDATE ON tblPartyName "
                                "FOR EACH STATEMENT EXECUTE FUNCTION pv_party_stamp()");
    } else {
        for (const char* event : {"Insert", "Delete", "Update"})
            steps << QStringLiteral("CREATE TRIGGER trPartyStamp%1 AFTER %2 ON tblPartyName BEGIN %3; END")
                         .arg(QLatin1String(event), QString::fromLatin1(event).toUpper(), renew);
    }
    for (const QString& sql : steps)
        if (!run(con, sql, error))
            return false;
    return true;
}

// Migration 13: a log of the payee list's changes, so that a window's
// list of a company's payees takes in what changed since it was filled
// rather than reading every name again. tblPartyLog holds one row for each
// row of tblPartyName inserted, changed or deleted, by any desktop: its
// company and visible name before and after (the name only while the row
// is active, NULL otherwise), under a random stamp of its own; a row with
// nrows other than 1 stands for more changes than the log spells out (the
// log's first row, a statement of thousands of rows on PostgreSQL), after
// which a list is read whole. The newest row's stamp is the payee list's
// stamp (it replaces tblPartyStamp, whose one row, rewritten by every
// statement, made a transaction of many statements slower with each).
// The log keeps the last few thousand rows, pruned once every 1024.
//
// On PostgreSQL one statement writes its rows with one INSERT … SELECT from
// the statement's transition tables, holding a transaction-long lock taken
// before the rows are numbered: the log is numbered in the order the
// changes commit, so a reader that has read up to a row has seen every
// change before it.
constexpr int partyLogKept = 4096;
constexpr qint64 partyLogLock = 0x5061796c;

// PostgreSQL's statement trigger function writing tblPartyLog; `keyed`:
// each row names the payee row it records (partyKey, migration 14).
QString partyLogFunction(bool keyed)
{
    auto visible = [](const QString& row) {
        return QStringLiteral("CASE WHEN %1.active = '1' THEN COALESCE(%1.partyname, '') END").arg(row);
    };
    const QString key = keyed ? QStringLiteral("partyKey, ") : QString();
    auto keyOf = [keyed](const char* rows) {
        return keyed ? QString::fromLatin1(rows) + QStringLiteral(", ") : QString();
    };
    return QStringLiteral(
               "CREATE OR REPLACE FUNCTION pv_party_log() RETURNS trigger AS $$ "
               "DECLARE changed bigint; newest bigint; BEGIN "
               "IF TG_OP = 'DELETE' THEN SELECT count(*) INTO changed FROM (SELECT 1 FROM old_rows LIMIT %1) r; "
               "ELSE SELECT count(*) INTO changed FROM (SELECT 1 FROM new_rows LIMIT %1) r; END IF; "
               "IF changed = 0 THEN RETURN NULL; END IF; "
               "PERFORM pg_advisory_xact_lock(%6); "
               "IF changed = %1 THEN "
               "IF TG_OP = 'DELETE' THEN SELECT count(*) INTO changed FROM old_rows; "
               "ELSE SELECT count(*) INTO changed FROM new_rows; END IF; "
               "INSERT INTO tblPartyLog (stamp, nrows) VALUES (%2, changed); "
               "ELSIF TG_OP = 'INSERT' THEN "
               "INSERT INTO tblPartyLog (stamp, %7newComp, newName) SELECT %2, %8n.compAutokey, %3 FROM new_rows n; "
               "ELSIF TG_OP = 'DELETE' THEN "
               "INSERT INTO tblPartyLog (stamp, %7oldComp, oldName) SELECT %2, %9o.compAutokey, %4 FROM old_rows o; "
               "ELSE "
               "INSERT INTO tblPartyLog (stamp, %7oldComp, oldName, newComp, newName) "
               "SELECT %2, %10o.compAutokey, %4, n.compAutokey, %3 FROM old_rows o "
               "FULL JOIN new_rows n ON n.partyAutokey = o.partyAutokey; "
               "END IF; "
               "SELECT max(logKey) INTO newest FROM tblPartyLog; "
               "IF changed >= 1024 OR newest % 1024 < changed THEN "
               "DELETE FROM tblPartyLog WHERE logKey <= newest - %5; END IF; "
               "RETURN NULL; END $$ LANGUAGE plpgsql")
        .arg(partyLogKept + 1)
        .arg(QStringLiteral("(random() * 9e18)::bigint"), visible(QStringLiteral("n")), visible(QStringLiteral("o")))
        .arg(partyLogKept)
        .arg(partyLogLock)
        .arg(key, keyOf("n.partyAutokey"), keyOf("o.partyAutokey"), keyOf("COALESCE(n.partyAutokey, o.partyAutokey)"));
}

bool payeeChangeLog(Connection& con, QString& error)
{
    if (!tableExists(con, QStringLiteral("tblPartyName")))
        return true;
    const bool pg = con.engine() == Engine::Postgres;
    auto visible = [](const QString& row) {
        return QStringLiteral("CASE WHEN %1.active = '1' THEN COALESCE(%1.partyname, '') END").arg(row);
    };
    QStringList steps;
    const QString fresh = pg ? QStringLiteral("(random() * 9e18)::bigint") : QStringLiteral("random()");
    if (pg) {
        steps << QStringLiteral("DROP TRIGGER IF EXISTS trPartyStamp ON tblPartyName")
              << QStringLiteral("DROP FUNCTION IF EXISTS pv_party_stamp()");
        for (const char* event : {"Insert", "Delete", "Update"})
            steps << QStringLiteral("DROP TRIGGER IF EXISTS trPartyLog%1 ON tblPartyName").arg(QLatin1String(event));
        steps << QStringLiteral("DROP TABLE IF EXISTS tblPartyLog")
              << QStringLiteral("CREATE TABLE tblPartyLog (logKey BIGSERIAL PRIMARY KEY, stamp BIGINT NOT NULL, "
                                "oldComp INTEGER, oldName TEXT, newComp INTEGER, newName TEXT, "
                                "nrows BIGINT NOT NULL DEFAULT 1)")
              << partyLogFunction(false);
        for (const auto& [event, tables] : {std::pair{"Insert", "NEW TABLE AS new_rows"},
                                            std::pair{"Update", "OLD TABLE AS old_rows NEW TABLE AS new_rows"},
                                            std::pair{"Delete", "OLD TABLE AS old_rows"}})
            steps << QStringLiteral("CREATE TRIGGER trPartyLog%1 AFTER %2 ON tblPartyName REFERENCING %3 "
                                    "FOR EACH STATEMENT EXECUTE FUNCTION pv_party_log()")
                         .arg(QLatin1String(event), QString::fromLatin1(event).toUpper(), QLatin1String(tables));
    } else {
        for (const char* event : {"Insert", "Delete", "Update"})
            steps << QStringLiteral("DROP TRIGGER IF EXISTS trPartyStamp%1").arg(QLatin1String(event))
                  << QStringLiteral("DROP TRIGGER IF EXISTS trPartyLog%1").arg(QLatin1String(event));
        steps << QStringLiteral("DROP TABLE IF EXISTS tblPartyLog")
              << QStringLiteral("CREATE TABLE tblPartyLog (logKey INTEGER PRIMARY KEY, stamp INTEGER NOT NULL, "
                                "oldComp INTEGER, oldName TEXT, newComp INTEGER, newName TEXT, "
                                "nrows INTEGER NOT NULL DEFAULT 1)")
              << QStringLiteral("CREATE TRIGGER trPartyLogInsert AFTER INSERT ON tblPartyName BEGIN "
                                "INSERT INTO tblPartyLog (stamp, newComp, newName) VALUES (random(), NEW.compAutokey, %1); END")
                     .arg(visible(QStringLiteral("NEW")))
              << QStringLiteral("CREATE TRIGGER trPartyLogDelete AFTER DELETE ON tblPartyName BEGIN "
                                "INSERT INTO tblPartyLog (stamp, oldComp, oldName) VALUES (random(), OLD.compAutokey, %1); END")
                     .arg(visible(QStringLiteral("OLD")))
              << QStringLiteral("CREATE TRIGGER trPartyLogUpdate AFTER UPDATE ON tblPartyName BEGIN "
                                "INSERT INTO tblPartyLog (stamp, oldComp, oldName, newComp, newName) "
                                "VALUES (random(), OLD.compAutokey, %1, NEW.compAutokey, %2); END")
                     .arg(visible(QStringLiteral("OLD")), visible(QStringLiteral("NEW")))
              << QStringLiteral("CREATE TRIGGER trPartyLogPrune AFTER INSERT ON tblPartyLog WHEN NEW.logKey % 1024 = 0 "
                                "BEGIN DELETE FROM tblPartyLog WHERE logKey <= NEW.logKey - %1; END")
                     .arg(partyLogKept);
    }
    // The log starts from the stamp the list had. Run again over a database
    // that has it (its version written back), the log starts anew.
    if (tableExists(con, QStringLiteral("tblPartyStamp")))
        steps << QStringLiteral("INSERT INTO tblPartyLog (stamp, nrows) SELECT stamp, 0 FROM tblPartyStamp")
              << QStringLiteral("DROP TABLE tblPartyStamp");
    else
        steps << QStringLiteral("INSERT INTO tblPartyLog (stamp, nrows) VALUES (%1, 0)").arg(fresh);
    for (const QString& sql : steps)
        if (!run(con, sql, error))
            return false;
    return true;
}

// Migration 14: each row of tblPartyLog names the payee row it records
// (partyKey), so that a list of a company's payee rows with their keys and
// inactive rows (the payee list window's) takes in a change by reading that
// row again rather than every row. Rows logged before carry no key; a list
// that meets one is read whole. Runs again over a database that has it.
bool payeeLogKeys(Connection& con, QString& error)
{
    if (!tableExists(con, QStringLiteral("tblPartyLog")))
        return true;
    const bool pg = con.engine() == Engine::Postgres;
    auto visible = [](const QString& row) {
        return QStringLiteral("CASE WHEN %1.active = '1' THEN COALESCE(%1.partyname, '') END").arg(row);
    };
    const std::optional<QStringList> stored = storedColumns(con, QStringLiteral("tblPartyLog"));
    if (!stored) {
        error = con.lastErrorInWords();
        return false;
    }
    QStringList steps;
    if (!stored->contains(QStringLiteral("partyKey"), Qt::CaseInsensitive))
        steps << QStringLiteral("ALTER TABLE tblPartyLog ADD COLUMN partyKey %1")
                     .arg(pg ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER"));
    if (pg) {
        steps << partyLogFunction(true);
    } else {
        for (const char* trigger : {"Insert", "Delete", "Update", "Rekey", "Prune"})
            steps << QStringLiteral("DROP TRIGGER IF EXISTS trPartyLog%1").arg(QLatin1String(trigger));
        steps << QStringLiteral("CREATE TRIGGER trPartyLogInsert AFTER INSERT ON tblPartyName BEGIN "
                                "INSERT INTO tblPartyLog (stamp, partyKey, newComp, newName) "
                                "VALUES (random(), NEW.partyAutokey, NEW.compAutokey, %1); END")
                     .arg(visible(QStringLiteral("NEW")))
              << QStringLiteral("CREATE TRIGGER trPartyLogDelete AFTER DELETE ON tblPartyName BEGIN "
                                "INSERT INTO tblPartyLog (stamp, partyKey, oldComp, oldName) "
                                "VALUES (random(), OLD.partyAutokey, OLD.compAutokey, %1); END")
                     .arg(visible(QStringLiteral("OLD")))
              << QStringLiteral("CREATE TRIGGER trPartyLogUpdate AFTER UPDATE ON tblPartyName BEGIN "
                                "INSERT INTO tblPartyLog (stamp, partyKey, oldComp, oldName, newComp, newName) "
                                "VALUES (random(), NEW.partyAutokey, OLD.compAutokey, %1, NEW.compAutokey, %2); END")
                     .arg(visible(QStringLiteral("OLD")), visible(QStringLiteral("NEW")))
              // A row given another key: what the old key listed is told
              // by a marker, after which a list is read whole.
              << QStringLiteral("CREATE TRIGGER trPartyLogRekey AFTER UPDATE OF partyAutokey ON tblPartyName "
                                "WHEN OLD.partyAutokey IS NOT NEW.partyAutokey BEGIN "
                                "INSERT INTO tblPartyLog (stamp, nrows) VALUES (random(), 0); END")
              // Pruned 64 rows at a time: a statement that changes pages
              // of a transaction keeps their former content in a statement
              // journal, which SQLite writes to a file of its own once it
              // outgrows 64 KiB and then for every later statement of the
              // transaction; 1024 rows at once did that, so an import of
              // payees a row at a time wrote four pages to that file a row.
              << QStringLiteral("CREATE TRIGGER trPartyLogPrune AFTER INSERT ON tblPartyLog WHEN NEW.logKey % 64 = 0 "
                                "BEGIN DELETE FROM tblPartyLog WHERE logKey <= NEW.logKey - %1; END")
                     .arg(partyLogKept);
    }
    for (const QString& sql : steps)
        if (!run(con, sql, error))
            return false;
    return true;
}

// A migration that adds columns: the declared columns of its version that a
// table lacks, in their declared order. Runs again over a database that has
// them.
bool addDeclaredColumns(Connection& con, int version, QString& error)
{
    for (const Table& t : mainTables()) {
        if (!tableExists(con, t.name))
            continue;
        const std::optional<QStringList> stored = storedColumns(con, t.name);
        if (!stored) {
            error = con.lastErrorInWords();
            return false;
        }
        for (const Column& c : t.columns)
            if (c.since == version && !stored->contains(c.name, Qt::CaseInsensitive)
                && !run(con, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(t.name, columnDefinition(c, con.engine())),
                        error))
                return false;
    }
    return true;
}

// Migration 15: a finance posting takes its local rows by a claim written
// into them (XX_CHEQUE_INTERFACE.postClaim: when it took them, in seconds
// since 2020 of the claim clock; 0 or null for none) in a short transaction
// of its own, so that no local transaction stays open while the finance
// system answers.
bool interfacePostClaim(Connection& con, QString& error)
{
    return addDeclaredColumns(con, 15, error);
}

// The condition of the index of unreadable rows as version 16 wrote it:
// dates only by their shape on SQLite and not at all on PostgreSQL,
// PostgreSQL amounts beyond 922,337,203,685,477 (migration 17 replaces it).
QString unreadableChequeAsOf16(Engine engine)
{
    if (engine == Engine::Postgres)
        return QStringLiteral("(amt > 922337203685477 OR amt < -922337203685477 OR amtRec > 922337203685477 OR "
                              "amtRec < -922337203685477 OR cno < 0 OR cno > 999999999999999999)");
    const QString date = QStringLiteral("(typeof(%1) NOT IN ('text', 'null') OR (%1 <> '' AND %1 NOT GLOB "
                                        "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'))");
    return QStringLiteral("(typeof(amt) NOT IN ('integer', 'null') OR typeof(amtRec) NOT IN ('integer', 'null') OR "
                          "typeof(cno) NOT IN ('integer', 'null') OR cno < 0 OR cno > 999999999999999999 OR %1 OR "
                          "%2)")
        .arg(date.arg(QStringLiteral("cdate")), date.arg(QStringLiteral("odate")));
}

// Migration 16: the kept totals count an amount another program left that
// cannot be read as 0 (keptAmount), so they never hold NaN or a real's
// units, and an amount put back mends them; the totals are made anew from
// the cheques. An index of the rows whose stored values cannot be read
// (unreadableCheque) lets every list and brought-forward sum find such a row
// of its company at once, to refuse it by name.
bool keptTotalsReadable(Connection& con, QString& error)
{
    const Engine engine = con.engine();
    if (!tableExists(con, QStringLiteral("tblChequeDet")))
        return true;
    QStringList steps{QStringLiteral("CREATE INDEX IF NOT EXISTS ixChequeDetUnreadable ON tblChequeDet "
                                     "(compAutokey, CAutokey) WHERE ")
                      + unreadableChequeAsOf16(engine)};
    if (tableExists(con, QStringLiteral("tblChequeTotals"))) {
        if (engine == Engine::Postgres) {
            steps << QStringLiteral("CREATE OR REPLACE FUNCTION pv_cheque_totals() RETURNS trigger AS $$ BEGIN "
                                    "IF TG_OP <> 'INSERT' THEN %1; END IF; "
                                    "IF TG_OP <> 'DELETE' THEN %2; END IF; "
                                    "RETURN NULL; END $$ LANGUAGE plpgsql")
                         .arg(totalsTake(engine, QStringLiteral("OLD"), Kept::ReadableOnly),
                              totalsAdd(engine, QStringLiteral("NEW"), Kept::ReadableOnly));
        } else {
            const char* const watched = "amt, amtRec, cdate, odate, AccAutokey, userAutokey, compAutokey";
            steps << QStringLiteral("DROP TRIGGER IF EXISTS trChequeTotalsInsert")
                  << QStringLiteral("DROP TRIGGER IF EXISTS trChequeTotalsDelete")
                  << QStringLiteral("DROP TRIGGER IF EXISTS trChequeTotalsUpdate")
                  << QStringLiteral("CREATE TRIGGER trChequeTotalsInsert AFTER INSERT ON tblChequeDet "
                                    "WHEN NOT EXISTS (SELECT 1 FROM %1) BEGIN %2; END")
                         .arg(totalsPauseTable, totalsAdd(engine, QStringLiteral("NEW"), Kept::ReadableOnly))
                  << QStringLiteral("CREATE TRIGGER trChequeTotalsDelete AFTER DELETE ON tblChequeDet BEGIN %1; END")
                         .arg(totalsTake(engine, QStringLiteral("OLD"), Kept::ReadableOnly))
                  << QStringLiteral("CREATE TRIGGER trChequeTotalsUpdate AFTER UPDATE OF %1 ON tblChequeDet "
                                    "BEGIN %2; %3; END")
                         .arg(QLatin1String(watched), totalsTake(engine, QStringLiteral("OLD"), Kept::ReadableOnly),
                              totalsAdd(engine, QStringLiteral("NEW"), Kept::ReadableOnly));
        }
    }
    for (const QString& sql : steps)
        if (!run(con, sql, error))
            return false;
    return refillChequeTotals(con, error);
}

// SQLite: a kept total that has passed the 64-bit range (its +/- went on
// as a binary fraction, which keptChange then leaves alone) is made anew
// from its group's cheques whenever a cheque of the group changes, so that
// it is exact again as soon as the amounts that took it there are put back;
// until then it is a fraction, which the readers take as a total beyond
// what an amount holds.
QString totalsMend(const QString& row)
{
    const Engine engine = Engine::Sqlite;
    const QString group = QStringLiteral(
        "c.compAutokey = tblChequeTotals.compAutokey AND COALESCE(c.AccAutokey, -1) = tblChequeTotals.AccAutokey AND "
        "COALESCE(c.userAutokey, -1) = tblChequeTotals.userAutokey AND (CASE tblChequeTotals.byEntry WHEN 0 THEN %1 "
        "ELSE %2 END) = tblChequeTotals.mon AND %3")
                              .arg(totalsMonth(engine, QStringLiteral("c.cdate")),
                                   totalsMonth(engine, QStringLiteral("c.odate")), totalsCounts(QStringLiteral("c")));
    return QStringLiteral("UPDATE tblChequeTotals SET amt = COALESCE((SELECT %5 FROM tblChequeDet c WHERE %4), 0), "
                          "amtRec = COALESCE((SELECT %6 FROM tblChequeDet c WHERE %4), 0) WHERE (typeof(amt) <> "
                          "'integer' OR typeof(amtRec) <> 'integer') AND compAutokey = %1.compAutokey AND AccAutokey = "
                          "COALESCE(%1.AccAutokey, -1) AND userAutokey = COALESCE(%1.userAutokey, -1) AND ((byEntry = 0 "
                          "AND mon = %2) OR (byEntry = 1 AND mon = %3))")
        .arg(row, totalsMonth(engine, row + QStringLiteral(".cdate")), totalsMonth(engine, row + QStringLiteral(".odate")),
             group, keptSum(engine, keptAmount(engine, QStringLiteral("c.amt"))),
             keptSum(engine, keptAmount(engine, QStringLiteral("c.amtRec"))));
}

// Migration 17: every reader refuses, naming the cheque, a date that is no
// date by its value (the 30th of February, the 13th month, the year 0, not
// only a text of another shape) and one the register cannot show (before
// the year 1 or after 9999: PostgreSQL's infinity among them), so the index
// of such rows (unreadableCheque) is made anew. PostgreSQL's kept totals
// count every amount up to the edge of an amount's range
// (922,337,203,685,477.5807), which the readers read, where version 16
// counted its last fraction as 0. SQLite's kept totals never keep a binary
// fraction for good: a group whose sum passed the 64-bit range is made anew
// from its cheques at its next change (totalsMend). The totals are made
// anew.
bool keptTotalsExact(Connection& con, QString& error)
{
    const Engine engine = con.engine();
    if (!tableExists(con, QStringLiteral("tblChequeDet")))
        return true;
    QStringList steps{QStringLiteral("DROP INDEX IF EXISTS ixChequeDetUnreadable"),
                      QStringLiteral("CREATE INDEX ixChequeDetUnreadable ON tblChequeDet (compAutokey, CAutokey) WHERE ")
                          + unreadableCheque(engine, QString())};
    if (tableExists(con, QStringLiteral("tblChequeTotals"))) {
        const Kept kept = Kept::WithinAnAmount;
        if (engine == Engine::Postgres) {
            steps << QStringLiteral("CREATE OR REPLACE FUNCTION pv_cheque_totals() RETURNS trigger AS $$ BEGIN "
                                    "IF TG_OP <> 'INSERT' THEN %1; END IF; "
                                    "IF TG_OP <> 'DELETE' THEN %2; END IF; "
                                    "RETURN NULL; END $$ LANGUAGE plpgsql")
                         .arg(totalsTake(engine, QStringLiteral("OLD"), kept), totalsAdd(engine, QStringLiteral("NEW"), kept));
        } else {
            const char* const watched = "amt, amtRec, cdate, odate, AccAutokey, userAutokey, compAutokey";
            const QString oldRow = QStringLiteral("OLD"), newRow = QStringLiteral("NEW");
            steps << QStringLiteral("DROP TRIGGER IF EXISTS trChequeTotalsInsert")
                  << QStringLiteral("DROP TRIGGER IF EXISTS trChequeTotalsDelete")
                  << QStringLiteral("DROP TRIGGER IF EXISTS trChequeTotalsUpdate")
                  << QStringLiteral("CREATE TRIGGER trChequeTotalsInsert AFTER INSERT ON tblChequeDet "
                                    "WHEN NOT EXISTS (SELECT 1 FROM %1) BEGIN %2; %3; END")
                         .arg(totalsPauseTable, totalsAdd(engine, newRow, kept), totalsMend(newRow))
                  << QStringLiteral("CREATE TRIGGER trChequeTotalsDelete AFTER DELETE ON tblChequeDet BEGIN %1; %2; END")
                         .arg(totalsTake(engine, oldRow, kept), totalsMend(oldRow))
                  << QStringLiteral("CREATE TRIGGER trChequeTotalsUpdate AFTER UPDATE OF %1 ON tblChequeDet "
                                    "BEGIN %2; %3; %4; %5; END")
                         .arg(QLatin1String(watched), totalsTake(engine, oldRow, kept), totalsAdd(engine, newRow, kept),
                              totalsMend(oldRow), totalsMend(newRow));
        }
    }
    for (const QString& sql : steps)
        if (!run(con, sql, error))
            return false;
    return refillChequeTotals(con, error);
}

struct Migration {
    int version;
    std::function<bool(Connection&, QString&)> apply;
};

const QVector<Migration>& migrations()
{
    static const QVector<Migration> m{{1, baseline},
                                      {2, exactMoney},
                                      {3, registerIndexes},
                                      {4, oneDesignPerAccount},
                                      {5, catalogueseed::seed},
                                      {6, registerTabIndexes},
                                      {7, voucherKeys},
                                      {8, interfaceInstalmentKey},
                                      {9, registerTotals},
                                      {10, interfaceReviewIndexes},
                                      {11, registerRange},
                                      {12, payeeListStamp},
                                      {13, payeeChangeLog},
                                      {14, payeeLogKeys},
                                      {15, interfacePostClaim},
                                      {16, keptTotalsReadable},
                                      {17, keptTotalsExact}};
    return m;
}

bool writeVersion(Connection& con, int version, QString& error)
{
    if (!tableExists(con, versionTable)
        && !run(con, QStringLiteral("CREATE TABLE %1 (version INTEGER NOT NULL)").arg(versionTable), error))
        return false;
    return run(con, QStringLiteral("DELETE FROM %1").arg(versionTable), error)
        && run(con, QStringLiteral("INSERT INTO %1 (version) VALUES (?)").arg(versionTable), {version}, error);
}

QString unreadableVersionMessage()
{
    return QStringLiteral("This database's version table (%1) holds no version this program can read, so it "
                          "cannot tell which updates the database has had. The database has not been changed; "
                          "restore it from a backup.")
        .arg(versionTable);
}

QString newerMessage(int stored)
{
    return QStringLiteral("This database was last updated by a newer version of Plumavex (database version %1; "
                          "this program knows versions up to %2). Install the newer version of the program "
                          "to work with it; the database has not been changed.")
        .arg(stored)
        .arg(currentVersion());
}

} // namespace

QStringList Table::columnNames() const
{
    QStringList out;
    for (const Column& c : columns)
        out << c.name;
    return out;
}

Table Table::atVersion(int version) const
{
    Table t{name, {}};
    for (const Column& c : columns)
        if (c.since <= version)
            t.columns.push_back(c);
    return t;
}

const QVector<Table>& mainTables()
{
    static const QVector<Table> t = buildMainTables();
    return t;
}

const Table& imageTable()
{
    static const Table t{"tblimg", {{"imgAutokey", T::Counter}, {"bankautokey", T::Integer}, {"imgdata", T::Blob}}};
    return t;
}

const Table* findTable(const QString& name)
{
    for (const Table& t : mainTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    if (imageTable().name.compare(name, Qt::CaseInsensitive) == 0)
        return &imageTable();
    return nullptr;
}

QString columnDefinition(const Column& c, Engine engine)
{
    const bool pg = engine == Engine::Postgres;
    QString type;
    switch (c.type) {
    case T::Counter: type = pg ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT"; break;
    case T::Integer: type = "INTEGER"; break;
    case T::Real: type = pg ? "DOUBLE PRECISION" : "REAL"; break;
    case T::Money: type = "NUMERIC(19,4)"; break;
    case T::Text: type = pg ? "CITEXT" : "TEXT COLLATE NOCASE"; break;
    case T::Date: type = "DATE"; break;
    case T::Timestamp: type = "TIMESTAMP"; break;
    case T::Blob: type = pg ? "BYTEA" : "BLOB"; break;
    }
    return c.name + QLatin1Char(' ') + type;
}

QString createTableStatement(const Table& t, Engine engine)
{
    QStringList defs;
    for (const Column& c : t.columns)
        defs << columnDefinition(c, engine);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, defs.join(QStringLiteral(", ")));
}

int currentVersion()
{
    return migrations().back().version;
}

namespace {

// The stored version as storedVersion answers it; `failed` when the
// engine did not answer at all (a file another program keeps locked, a
// server gone), which tells nothing of the version: such a database is
// neither taken for an empty one nor for one whose version is unreadable.
struct VersionRead {
    std::optional<int> version;
    bool failed = false;
};

VersionRead readVersion(Connection& con)
{
    const QVariant tables =
        con.engine() == Engine::Postgres
            ? db::scalar(con,
                         "SELECT count(*) FROM information_schema.tables "
                         "WHERE table_schema = current_schema() AND table_name = lower(?)",
                         {versionTable})
            : db::scalar(con, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                         {versionTable});
    if (!tables.isValid())
        return {std::nullopt, true};
    if (tables.toInt() == 0)
        return {0, false};
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT version FROM %1").arg(versionTable)))
        return {std::nullopt, con.fileBusy() || !con.isOpen()};
    // The program writes one whole number from 1. SQLite keeps whatever text
    // was put in the column as text, so only a value the driver hands back
    // as an integer counts.
    std::optional<int> highest;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QVariant v = rs.field(0);
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            break;
        default:
            return {std::nullopt, false};
        }
        const qlonglong n = v.toLongLong();
        if (n < 1 || n > std::numeric_limits<int>::max())
            return {std::nullopt, false};
        highest = std::max(highest.value_or(0), int(n));
    }
    return {highest, false};
}

// What a reading of the version that got no answer says: the engine's
// failure in words (a file kept locked says its path and the wait).
QString unansweredMessage(Connection& con)
{
    return QStringLiteral("The database could not be opened. %1").arg(con.lastErrorInWords());
}

// Why migration `version` was not brought about, in words (the engine's
// text and the statement are for no clerk's eyes): which version, and what
// in the database stopped it. Each update is a transaction of its own: one
// the database refused leaves it whole at the version before (`stays`). A
// file kept locked, a server gone or silent, or a commit whose answer never
// came are not the update's own and are said as such (the last without
// "could not": it may have been carried out).
QString migrationFailed(Connection& con, int version, const QString& error, int stays)
{
    const bool lost = con.engine() == Engine::Postgres
                      && (!con.isOpen() || db::connectionLost(con.database().driver()));
    const bool notItsOwn = con.fileBusy() || con.commitUnknown() || lost;
    const QString head = QStringLiteral("The database could not be brought to version %1:\n").arg(version);
    if (notItsOwn)
        return db::notDoneBecause(head, con.lastErrorInWords(), con);
    return head + (error.isEmpty() ? con.lastErrorInWords() : error)
        + (stays > 0 ? QStringLiteral("\nIt stays at version %1, whole: nothing of this update was kept.").arg(stays)
                     : QStringLiteral("\nNothing of this update was kept."));
}

std::optional<QString> anotherProgramsTable(Connection& con, bool& ours);

// A database that holds no version where this program's stood: emptied or
// replaced by another program, or an earlier installation of this program
// put there, which is named as such (nothing is brought up to this version
// at a path this program had without the user's say).
Result noVersionRefused(Connection& con)
{
    bool ours = false;
    const std::optional<QString> foreign = anotherProgramsTable(con, ours);
    const QString shown = QDir::toNativeSeparators(con.connInfo().database);
    Result r{false,
             foreign && foreign->isEmpty() && ours
                 ? QStringLiteral("The database %1 holds this program's tables without a version: it is an earlier "
                                  "installation of this program, put where this program's database was. Nothing was "
                                  "written to it. Put back the file that was there (or restore it from a backup).")
                       .arg(shown)
                 : QStringLiteral("The database %1 holds none of this program's tables, where this program's database "
                                  "was: another program emptied or replaced it. Nothing was written to it. Put the "
                                  "file back where it was (or restore it from a backup).")
                       .arg(con.connInfo().database)};
    r.emptyRefused = true;
    return r;
}

// A table of a database that holds no version of this program's and that
// this program never makes: another program's database (an earlier
// installation's holds only this program's tables). Empty when there is
// none; nothing when the tables cannot be listed. `ours`: it holds one of
// this program's tables too.
std::optional<QString> anotherProgramsTable(Connection& con, bool& ours)
{
    ours = false;
    QString foreign;
    db::RecordSet rs(con);
    const bool listed = con.engine() == Engine::Postgres
        ? rs.open(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                 "current_schema() ORDER BY table_name"))
        : rs.open(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                                 "ESCAPE '\\' ORDER BY name"));
    if (!listed)
        return std::nullopt;
    for (; !rs.eof(); rs.moveNext()) {
        const QString name = rs.text(0);
        const bool declared = std::any_of(mainTables().begin(), mainTables().end(),
                                          [&](const Table& t) { return t.name.compare(name, Qt::CaseInsensitive) == 0; });
        ours = ours || declared;
        if (!declared && foreign.isEmpty())
            foreign = name;
    }
    return foreign;
}

const QString notOursEnd = QStringLiteral(" Nothing was written to it. Name this program's database in the connection "
                                         "settings, or put its file there.");

Result anotherProgramsRefused(Connection& con, const QString& table, bool ours)
{
    return {false, QStringLiteral("The database %1 holds %2 another program's tables (%3 among them): it is not this "
                                  "program's database.")
                           .arg(QDir::toNativeSeparators(con.connInfo().database),
                                ours ? QStringLiteral("no version of this program and")
                                     : QStringLiteral("none of this program's tables, but"),
                                table)
                       + notOursEnd};
}

// An earlier installation whose companies table holds no company the login
// reaches (login::anyCompanyReached: none, or none with a name) is one
// nobody could ever log in to: its first user would belong to no company a
// clerk can choose. One without that table is given its first company and
// user as a new register is (baseline).
std::optional<Result> noCompanyReached(Connection& con, const QVector<StoredTable>& tables, const QString& shown)
{
    if (!findStored(tables, QStringLiteral("tblCompMain")))
        return std::nullopt;
    const std::optional<bool> reached = login::anyCompanyReached(con);
    const QVariant companies = db::scalar(con, QStringLiteral("SELECT count(*) FROM tblCompMain"));
    if (!reached || !companies.isValid())
        return Result{false, unansweredMessage(con)};
    if (*reached)
        return std::nullopt;
    return Result{false, QStringLiteral("The database %1 is an earlier installation of this program that has no company "
                                        "anybody could log in to: %2, and a clerk logs in to a company by its name. "
                                        "Nothing was written to it. Give one of its companies a name with the program "
                                        "that made it (or put back a backup of it that has one), or name another "
                                        "database in the connection settings.")
                             .arg(shown, companies.toLongLong() == 0
                                             ? QStringLiteral("its table of companies (tblCompMain) holds none")
                                             : QStringLiteral("none of its companies has a name"))};
}

// A database that holds no version is begun only when it holds no table, and
// brought up to date only when it is an earlier installation of this
// program: only tables this program makes, each of the shape this program
// gave it (registershape.h: the judgement the backup and the restore make;
// a table that merely shares a name is another program's), and, but for a
// `model` (Empty::Model), with a company the login reaches; judged so
// whatever Empty, so that every start says the same of it. Nothing when it
// may be; else the refusal.
std::optional<Result> notAnEarlierInstallation(Connection& con, bool model)
{
    bool ours = false;
    const std::optional<QString> foreign = anotherProgramsTable(con, ours);
    if (!foreign)
        return Result{false, unansweredMessage(con)};
    if (!foreign->isEmpty())
        return anotherProgramsRefused(con, *foreign, ours);
    if (!ours)
        return std::nullopt;
    const std::optional<QVector<StoredTable>> tables = storedTables(con);
    if (!tables)
        return Result{false, unansweredMessage(con)};
    const QString shown = QDir::toNativeSeparators(con.connInfo().database);
    if (const std::optional<QString> notOurs = notOurRegister(mainTables(), *tables, 0, con.engine(), shown, false))
        return Result{false, *notOurs + notOursEnd};
    bool read = true;
    if (const std::optional<QString> notOurs = earlierInstallationObjects(con, shown, &read))
        return Result{false, *notOurs + notOursEnd};
    if (!read)
        return Result{false, unansweredMessage(con)};
    return model ? std::nullopt : noCompanyReached(con, *tables, shown);
}

} // namespace

bool holdShapeLock(Connection& con)
{
    return con.engine() != Engine::Postgres
        || db::exec(con, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(0x506c756d));
}

std::optional<int> storedVersion(Connection& con)
{
    return readVersion(con).version;
}

Result ensure(Connection& con, Empty empty)
{
    return ensure(con, currentVersion(), empty);
}

Result ensure(Connection& con, int upTo, Empty empty)
{
    if (!con.isOpen())
        return {false, QStringLiteral("The database connection is not open.")};
    // Only reads until a migration is due: a database of this version is
    // checked without a write lock, so the check neither waits for nor
    // holds up another desktop's writing; a file kept locked by another
    // program fails the first reading at the end of the busy time-out and
    // is said in words, never taken for an empty database.
    VersionRead read = readVersion(con);
    if (read.failed)
        return {false, unansweredMessage(con)};
    if (!read.version)
        return {false, unreadableVersionMessage()};
    int stored = *read.version;
    if (stored > currentVersion())
        return {false, newerMessage(stored)};
    // Only a database with no table is begun, at every opening: one that
    // holds another program's tables is never given this program's.
    if (stored == 0) {
        if (const std::optional<Result> refused = notAnEarlierInstallation(con, empty == Empty::Model)) {
            // Another copy of the program may have begun it between the two
            // readings: its first tables came with their version.
            const VersionRead again = readVersion(con);
            if (again.failed)
                return {false, unansweredMessage(con)};
            if (again.version == 0)
                return *refused;
        }
    }
    if (stored == 0 && empty == Empty::Refuse)
        return noVersionRefused(con);
    for (const Migration& m : migrations()) {
        if (m.version <= stored || m.version > upTo)
            continue;
        // Two copies of the program opening one new shared database at
        // once, or one opening it while another brings it to this version:
        // the second waits here for the write lock, reads the version under
        // it and finds the work done. (A transaction that read first would
        // be refused the write lock at once on SQLite, without waiting.)
        db::Transaction tx(con, db::Transaction::Mode::Writer);
        if (!tx.ok() || !holdShapeLock(con))
            return {false, migrationFailed(con, m.version, con.lastErrorInWords(), stored)};
        QString error;
        read = readVersion(con);
        if (read.failed)
            return {false, unansweredMessage(con)};
        if (!read.version)
            return {false, unreadableVersionMessage()};
        stored = *read.version;
        if (stored > currentVersion())
            return {false, newerMessage(stored)};
        if (stored == 0 && empty == Empty::Refuse)
            return noVersionRefused(con);
        if (m.version <= stored)
            continue;
        if (!m.apply(con, error) || !writeVersion(con, m.version, error))
            return {false, migrationFailed(con, m.version, error, stored)};
        if (!tx.commit())
            return {false, migrationFailed(con, m.version, con.lastErrorInWords(), stored)};
        stored = m.version;
    }
    return {true, {}};
}

namespace {

// A step of a store's kept totals: its failure reaches the store's window,
// so it is said in words, never as the driver's text and the statement.
bool runForStore(Connection& con, const QString& sql, const QVariantList& params, QString& error)
{
    if (db::exec(con, sql, params))
        return true;
    error = con.lastErrorInWords();
    return false;
}

} // namespace

bool pauseKeptTotals(Connection& con, bool paused, QString& error)
{
    if (con.engine() == Engine::Postgres)
        return runForStore(con, QStringLiteral("SELECT set_config('%1', ?, true)").arg(totalsPauseSetting),
                           {paused ? QStringLiteral("paused") : QString()}, error);
    return paused ? runForStore(con, QStringLiteral("INSERT INTO %1 (paused) VALUES (1)").arg(totalsPauseTable), {}, error)
                  : runForStore(con, QStringLiteral("DELETE FROM %1").arg(totalsPauseTable), {}, error);
}

bool addToKeptTotals(Connection& con, const QVector<qint64>& chequeKeys, QString& error)
{
    const Engine engine = con.engine();
    // A few hundred keys a statement stays within every engine's limit of
    // bound values.
    constexpr qsizetype chunk = 500;
    for (qsizetype from = 0; from < chequeKeys.size(); from += chunk) {
        const QVector<qint64> keys = chequeKeys.mid(from, chunk);
        QVariantList params;
        for (qint64 k : keys)
            params << k;
        const QString marks = QStringList(keys.size(), QStringLiteral("?")).join(QLatin1Char(','));
        for (const auto& [byEntry, column] :
             {std::pair{0, QStringLiteral("c.cdate")}, std::pair{1, QStringLiteral("c.odate")}}) {
            const QString sql =
                QStringLiteral("INSERT INTO tblChequeTotals (compAutokey, AccAutokey, userAutokey, byEntry, mon, amt, "
                               "amtRec, n) SELECT compAutokey, a, u, %1, m, COALESCE(%8, 0), "
                               "COALESCE(%9, 0), COUNT(*) FROM (SELECT c.compAutokey, "
                               "COALESCE(c.AccAutokey, -1) AS a, COALESCE(c.userAutokey, -1) AS u, %2 AS m, %6 AS amt, "
                               "%7 AS amtRec FROM tblChequeDet c WHERE c.CAutokey IN (%5) AND %3 IS NOT NULL AND %4) d "
                               "WHERE true GROUP BY compAutokey, a, u, m "
                               "ON CONFLICT (compAutokey, byEntry, mon, AccAutokey, userAutokey) DO UPDATE SET "
                               "amt = %10, amtRec = %11, n = tblChequeTotals.n + excluded.n")
                    .arg(byEntry)
                    .arg(totalsMonth(engine, column), column, totalsCounts(QStringLiteral("c")), marks,
                         keptAmount(engine, QStringLiteral("c.amt")), keptAmount(engine, QStringLiteral("c.amtRec")),
                         keptSum(engine, QStringLiteral("amt")), keptSum(engine, QStringLiteral("amtRec")))
                    .arg(keptChange(engine, Kept::WithinAnAmount, QStringLiteral("tblChequeTotals.amt"), '+',
                                    QStringLiteral("excluded.amt")),
                         keptChange(engine, Kept::WithinAnAmount, QStringLiteral("tblChequeTotals.amtRec"), '+',
                                    QStringLiteral("excluded.amtRec")));
            if (!runForStore(con, sql, params, error))
                return false;
        }
    }
    return true;
}

Result ensureImageSchema(Connection& con)
{
    if (!con.isOpen())
        return {false, QStringLiteral("The picture database is not open.")};
    if (tableExists(con, imageTable().name))
        return {true, {}};
    // The table is made only in a database that holds nothing yet, looked
    // at in the transaction that makes it: one holding other tables is
    // another program's, and nothing is written to it. Another desktop
    // beginning the same new file at the same moment holds the write lock
    // first: once it has let go, the file holds its table, and nothing else.
    db::Transaction t(con, db::Transaction::Mode::Writer);
    const QVariant tables = t.ok() ? db::scalar(con, "SELECT count(*) FROM sqlite_master") : QVariant();
    if (!tables.isValid())
        return {false, con.lastErrorInWords()};
    if (tables.toInt() > 0 && tableExists(con, imageTable().name)) {
        const QVariant others = db::scalar(con,
                                           "SELECT count(*) FROM sqlite_master WHERE name <> 'sqlite_sequence' "
                                           "AND NOT (type = 'table' AND name = ? COLLATE NOCASE)",
                                           {imageTable().name});
        if (!others.isValid())
            return {false, con.lastErrorInWords()};
        if (others.toInt() == 0)
            return {true, {}};
    }
    if (tables.toInt() > 0)
        return {false, QStringLiteral("%1 is not a pictures file of this program: it has no table %2 and holds "
                                      "another program's tables. Nothing was written to it.")
                           .arg(QDir::toNativeSeparators(con.connInfo().database), imageTable().name)};
    QString error;
    if (!createTable(con, imageTable(), error) || !t.commit())
        return {false, error.isEmpty() ? con.lastErrorInWords() : error};
    return {true, {}};
}

bool tableExists(Connection& con, const QString& table)
{
    if (con.engine() == Engine::Postgres)
        return db::scalar(con,
                          "SELECT count(*) FROM information_schema.tables "
                          "WHERE table_schema = current_schema() AND table_name = lower(?)",
                          {table})
                   .toInt()
            > 0;
    return db::scalar(con, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                      {table})
               .toInt()
        > 0;
}

std::optional<QStringList> storedColumns(Connection& con, const QString& table)
{
    QStringList out;
    db::RecordSet rs(con);
    bool ok = con.engine() == Engine::Postgres
        ? rs.open("SELECT column_name FROM information_schema.columns "
                  "WHERE table_schema = current_schema() AND table_name = lower(?) ORDER BY ordinal_position",
                  {table})
        : rs.open("SELECT name FROM pragma_table_info(?)", {table});
    if (!ok)
        return std::nullopt;
    for (; !rs.eof(); rs.moveNext())
        out << rs.text(0);
    return out;
}

bool createFirstUser(Connection& con, qint64 compAutokey, QString* why)
{
    const auto fail = [&](const QString& words) {
        con.setLastError(words);
        if (why)
            *why = words;
        return false;
    };
    const std::optional<QString> password = initialPassword();
    if (!password)
        return fail(settings::unsealableText("Quelvar", "Settings", "initialPassword")
                    + QStringLiteral(" No first user was made: write the initial password there again as plain "
                                     "text (it is sealed when next read)."));
    const QString hash = hashPassword(*password);
    if (hash.isEmpty())
        return fail(QStringLiteral("The initial password could not be hashed."));
    const bool inserted = db::insert(con, "tblLogin",
                                     {{"compAutokey", compAutokey},
                                      {"username1", "Admin"},
                                      {"password1", hash},
                                      {"usertype", "Admin"},
                                      {"active", "Yes"},
                                      {"edate", QDate::currentDate()}})
                              .isValid();
    if (!inserted && why)
        *why = con.lastErrorInWords();
    return inserted;
}

bool hashStoredPasswords(Connection& con, QString& error)
{
    return hashPlainPasswords(con, error);
}

QString unreadableCheque(Engine engine, const QString& row)
{
    const QString r = row.isEmpty() ? QString() : row + QLatin1Char('.');
    if (engine == Engine::Postgres) {
        // Every amount a Currency holds reads (NaN sorts above them all);
        // a date reads from the year 1 to 9999 (infinity and the years
        // before Christ lie outside).
        const QString date = QStringLiteral("%1%2 < DATE '0001-01-01' OR %1%2 > DATE '9999-12-31'");
        return QStringLiteral("(%1amt > 922337203685477.5807 OR %1amt < -922337203685477.5807 OR "
                              "%1amtRec > 922337203685477.5807 OR %1amtRec < -922337203685477.5807 OR %1cno < 0 OR "
                              "%1cno > 999999999999999999 OR %2 OR %3)")
            .arg(r, date.arg(r, QStringLiteral("cdate")), date.arg(r, QStringLiteral("odate")));
    }
    // A date is read from its first ten characters, "yyyy-MM-dd": a day
    // that does not exist in its month comes back as another day when SQLite
    // counts on from it by nothing, a month or day beyond comes back empty,
    // the year 0 is no year, and an era after it (another server's text of
    // a date before Christ) is none the register shows.
    const QString date = QStringLiteral(
        "(typeof(%1%2) NOT IN ('text', 'null') OR (%1%2 <> '' AND (%1%2 NOT GLOB "
        "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' OR date(substr(%1%2, 1, 10), '+0 days') IS NOT "
        "substr(%1%2, 1, 10) OR substr(%1%2, 1, 4) = '0000' OR instr(substr(%1%2, 11), 'BC') > 0)))");
    return QStringLiteral("(typeof(%1amt) NOT IN ('integer', 'null') OR typeof(%1amtRec) NOT IN ('integer', 'null') OR "
                          "typeof(%1cno) NOT IN ('integer', 'null') OR %1cno < 0 OR %1cno > 999999999999999999 OR %2 OR "
                          "%3)")
        .arg(r, date.arg(r, QStringLiteral("cdate")), date.arg(r, QStringLiteral("odate")));
}

bool refillChequeTotals(Connection& con, QString& error)
{
    if (!tableExists(con, QStringLiteral("tblChequeTotals")))
        return true;
    if (!run(con, QStringLiteral("DELETE FROM tblChequeTotals"), error))
        return false;
    // A pause is only ever held inside a writer's transaction; one found in a
    // stored file would keep every later insert out of the totals.
    if (tableExists(con, totalsPauseTable) && !run(con, QStringLiteral("DELETE FROM %1").arg(totalsPauseTable), error))
        return false;
    for (const QString& sql : totalsFill(con.engine()))
        if (!run(con, sql, error))
            return false;
    return true;
}

std::optional<QString> initialPassword()
{
    return settings::getSecretSetting("Quelvar", "Settings", "initialPassword");
}

} // namespace pv::schema
