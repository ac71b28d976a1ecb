#include <gtest/gtest.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>
#include <functional>
#include <optional>
#include <utility>

#include <QFileInfo>
#include <QSqlError>

#include "filesizelimit.h"
#include "platform/db.h"
#include "platform/serverwatch.h"
#include "freezing_relay.h"
#include "testenv.h"

using namespace pv::db;

namespace {

class DbTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mainCon().open(tdb.connInfo())) << mainCon().lastError().toStdString();
        const bool pg = mainCon().engine() == Engine::Postgres;
        const QString key = pg ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
        const QString text = pg ? "CITEXT" : "TEXT COLLATE NOCASE";
        if (pg) {
            ASSERT_TRUE(exec(mainCon(), "CREATE EXTENSION IF NOT EXISTS citext")) << mainCon().lastError().toStdString();
        }
        ASSERT_TRUE(exec(mainCon(), QString("CREATE TABLE tblT (TAutokey %1, userName %2, amt NUMERIC(19,4), cdate DATE)")
                                        .arg(key, text)))
            << mainCon().lastError().toStdString();
    }
    // `con` opened on the test's database through `relay`, waiting 1 second
    // for a server's answer.
    void openThrough(const fitest::FreezingRelay& relay, Connection& con)
    {
        ASSERT_NE(relay.port(), 0);
        ConnectionInfo at = tdb.connInfo();
        at.connectTimeoutSeconds = 1;
        at.port = relay.port();
        ASSERT_TRUE(con.open(at)) << con.lastError().toStdString();
    }
    pvtest::TempDatabase tdb;
};

TEST_F(DbTest, FieldsByPositionAndNameIgnoringCase)
{
    QVariant k = insert(mainCon(), "tblT", {{"userName", "ADMIN"}, {"amt", moneyValue(mainCon(), pv::Currency::fromUnits(12345678))}, {"cdate", QDate(2026, 12, 14)}}, "TAutokey");
    ASSERT_TRUE(k.isValid()) << mainCon().lastError().toStdString();
    EXPECT_EQ(k.toInt(), 1);
    EXPECT_EQ(insert(mainCon(), "tblT", {{"userName", "other"}}, "TAutokey").toInt(), 2);

    RecordSet rs(mainCon());
    ASSERT_TRUE(rs.open("SELECT * FROM tblT WHERE username = ? ORDER BY TAutokey", {"admin"}));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text(1), "ADMIN");
    EXPECT_EQ(rs.text("USERNAME"), "ADMIN");
    EXPECT_EQ(rs.money("Amt"), pv::Currency::fromUnits(12345678));
    EXPECT_EQ(rs.date("cdate"), QDate(2026, 12, 14));
    EXPECT_FALSE(rs.eof());
    rs.moveNext();
    EXPECT_TRUE(rs.eof());

    // LIKE ignores case too, and dates compare as dates.
    EXPECT_EQ(scalar(mainCon(), "SELECT count(*) FROM tblT WHERE userName LIKE ?", {"adm%"}).toInt(), 1);
    EXPECT_EQ(scalar(mainCon(), "SELECT count(*) FROM tblT WHERE cdate >= ? AND cdate <= ?", {QDate(2026, 12, 1), QDate(2026, 12, 31)}).toInt(), 1);
}

TEST_F(DbTest, UpdateCurrentRowAndStatementFailure)
{
    insert(mainCon(), "tblT", {{"userName", "a"}});
    RecordSet rs(mainCon());
    ASSERT_TRUE(rs.open("SELECT * FROM tblT"));
    ASSERT_TRUE(rs.updateCurrent("tblT", "TAutokey", {{"userName", "b"}}));
    EXPECT_EQ(rs.text("userName"), "b");
    EXPECT_EQ(scalar(mainCon(), "SELECT userName FROM tblT").toString(), "b");

    EXPECT_FALSE(rs.open("SELECT nosuchcolumn FROM tblT"));
    EXPECT_TRUE(rs.lastError().contains("nosuchcolumn")) << rs.lastError().toStdString();
}

// A result whose fifth row cannot be computed fails while it is read (on
// SQLite after four rows have come): every reader reports the failure
// instead of the rows before it.
TEST_F(DbTest, AResultThatFailsHalfwayIsAFailureForEveryReader)
{
    const QString sql = mainCon().engine() == Engine::Postgres
        ? "SELECT i, 10 / (5 - i) FROM generate_series(1, 10) AS g(i) ORDER BY i"
        : "WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < 10) "
          "SELECT i, CASE WHEN i = 5 THEN abs(-9223372036854775803 - i) ELSE i END FROM g";
    RecordSet rs(mainCon());
    EXPECT_FALSE(rs.open(sql));
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_FALSE(rs.lastError().isEmpty());
    EXPECT_FALSE(scalar(mainCon(), sql).isValid());
    int rows = 0;
    EXPECT_FALSE(forEachRow(mainCon(), sql, {}, [&](const QSqlQuery&) { ++rows; }));
    EXPECT_LT(rows, 10);
}

TEST_F(DbTest, TransactionRollsBackUnlessCommitted)
{
    {
        Transaction t(mainCon());
        ASSERT_TRUE(t.ok());
        insert(mainCon(), "tblT", {{"userName", "x"}});
        insert(mainCon(), "tblT", {{"userName", "y"}});
    }
    EXPECT_EQ(scalar(mainCon(), "SELECT count(*) FROM tblT").toInt(), 0);
    {
        Transaction t(mainCon());
        insert(mainCon(), "tblT", {{"userName", "x"}});
        EXPECT_TRUE(t.commit());
    }
    EXPECT_EQ(scalar(mainCon(), "SELECT count(*) FROM tblT").toInt(), 1);
}

TEST_F(DbTest, BoundValuesAreNeverStatementText)
{
    const QString hostile = "x'); DROP TABLE tblT; --";
    ASSERT_TRUE(insert(mainCon(), "tblT", {{"userName", hostile}}).isValid());
    EXPECT_EQ(scalar(mainCon(), "SELECT userName FROM tblT WHERE userName = ?", {hostile}).toString(), hostile);
}

TEST_F(DbTest, ATextWithANulCharacterIsRefusedOnEveryEngine)
{
    const QString nul = QString("Alpha") + QChar(0) + "Traders";
    struct Case { const char* name; std::function<bool()> run; };
    const Case cases[] = {
        {"insert", [&] { return insert(mainCon(), "tblT", {{"userName", nul}}).isValid(); }},
        {"insert with key", [&] { return insert(mainCon(), "tblT", {{"userName", nul}}, "TAutokey").isValid(); }},
        {"update", [&] { return update(mainCon(), "tblT", {{"userName", nul}}, {}); }},
        {"query", [&] { RecordSet rs(mainCon()); return rs.open("SELECT * FROM tblT WHERE userName = ?", {nul}); }},
    };
    ASSERT_TRUE(insert(mainCon(), "tblT", {{"userName", "before"}}).isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.run());
        EXPECT_EQ(mainCon().lastError(), "The text \"Alpha\\0Traders\" holds a NUL character, which cannot be stored. "
                                         "Type it again without that character.");
    }
    EXPECT_EQ(scalar(mainCon(), "SELECT count(*) FROM tblT").toInt(), 1);
    EXPECT_EQ(scalar(mainCon(), "SELECT userName FROM tblT").toString(), "before");
}

// Another connection holding the file's write lock through the whole busy
// time-out: every road that writes says so in words, and keeps the
// engine's text only as the detail below them.
TEST_F(DbTest, ABusyDatabaseSaysItIsBusyInWords)
{
    if (mainCon().engine() != Engine::Sqlite)
        GTEST_SKIP() << "a server waits for its locks; only a database file has a busy time-out";
    ConnectionInfo quick = tdb.connInfo();
    quick.connectTimeoutSeconds = 1;
    Connection desktop("pvTestBusyDesktop");
    ASSERT_TRUE(desktop.open(quick)) << desktop.lastError().toStdString();
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "pvTestBusyOther");
        other.setDatabaseName(quick.database);
        ASSERT_TRUE(other.open());
        QSqlQuery hold(other);
        ASSERT_TRUE(hold.exec("BEGIN IMMEDIATE"));
        ASSERT_TRUE(hold.exec("INSERT INTO tblT (userName) VALUES ('held')"));
        struct Case { const char* name; std::function<bool()> run; };
        const Case cases[] = {
            {"a writer's transaction", [&] { return Transaction(desktop, Transaction::Mode::Writer).ok(); }},
            {"an insert", [&] { return insert(desktop, "tblT", {{"userName", "Alpha"}}).isValid(); }},
            {"an insert with key", [&] { return insert(desktop, "tblT", {{"userName", "Alpha"}}, "TAutokey").isValid(); }},
            {"an update", [&] { return update(desktop, "tblT", {{"userName", "Beta"}}, {}); }},
        };
        const QString words = QString("The database file %1 is busy: another desktop or program kept it locked for the "
                                      "1 second this program waits, so this step was not carried out. Try again in a "
                                      "moment.\n\n")
                                  .arg(quick.database);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_FALSE(c.run());
            EXPECT_TRUE(desktop.lastError().startsWith(words)) << desktop.lastError().toStdString();
        }
        ASSERT_TRUE(hold.exec("ROLLBACK"));
        hold.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase("pvTestBusyOther");
    // Free again: the same writes go through, and a failure of another kind
    // is not called busy.
    EXPECT_TRUE(insert(desktop, "tblT", {{"userName", "Alpha"}}).isValid()) << desktop.lastError().toStdString();
    EXPECT_FALSE(exec(desktop, "INSERT INTO tblNoSuchTable (x) VALUES (1)"));
    EXPECT_FALSE(desktop.lastError().contains("is busy")) << desktop.lastError().toStdString();
    EXPECT_EQ(scalar(desktop, "SELECT count(*) FROM tblT").toInt(), 1);
}

// Storage that takes nothing more (a full disk, a file-size limit on the
// database file, a server out of disk space): said in words, without the
// driver's text or the statement.
// A step the database refused is said by what in the database refused it,
// from the engine's code alone (never its text or the statement), with the
// code kept at the end for support; a code without words of its own keeps
// the code alone, and a lock, a lost server or a full storage their own
// words.
TEST_F(DbTest, ARefusalIsSaidByWhatInTheDatabaseRefusedIt)
{
    struct Case {
        Engine engine;
        const char* code;
        const char* words;   // empty: no words of its own
    };
    const char* const tooLong = "a value is too long for its column in the database";
    const char* const repeated = "a value that must be unique is in the database already";
    const char* const ownCheck = "a check of the database's own, which this program does not make, refused a value";
    const char* const otherType = "a column of the database is of another type than this program's";
    const char* const noRight = "the database's user this program logs in as has no right to change it";
    const Engine pgE = Engine::Postgres, lite = Engine::Sqlite;
    const Case cases[] = {
        {pgE, "22001", tooLong},
        {pgE, "22003", "a number is beyond the range its column in the database holds"},
        {pgE, "23502", "a value is missing where the database requires one"},
        {pgE, "23505", repeated},
        {pgE, "23514", ownCheck},
        {pgE, "23P01", ownCheck},
        {pgE, "42P01", "the database lacks a table this step uses"},
        {pgE, "42703", "the database lacks a column this step uses"},
        {pgE, "42804", otherType},
        {pgE, "42883", otherType},
        {pgE, "42846", otherType},
        {pgE, "42809", "an object of another kind than a table, another program's, stands under the name of a table this "
                       "step makes or changes"},
        {pgE, "2BP01", "another object of the database (a view or a rule, another program's) depends on what this step changes"},
        {pgE, "42501", noRight},
        {pgE, "42601", ""},
        {pgE, "275", ""},
        {lite, "275", ownCheck},
        {lite, "1299", "a value is missing where the database requires one"},
        {lite, "2067", repeated},
        {lite, "1555", repeated},
        {lite, "19", "a rule of the database's own refused a value"},
        {lite, "18", "a value is larger than the database holds"},
        {lite, "20", otherType},
        {lite, "3", "this program was refused the right to change the database file"},
        {lite, "23", "this program was refused the right to change the database file"},
        {lite, "1", ""},
        {lite, "22001", ""},
    };
    const Engine engine = mainCon().engine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(refusalInWords(c.engine, c.code), QString(c.words));
        if (c.engine != engine)
            continue;
        mainCon().setLastError("driver text", QSqlError("driver text", "database text", QSqlError::StatementError, c.code));
        EXPECT_EQ(mainCon().lastErrorInWords(),
                  *c.words ? QString("The database refused this step: %1 (its error code %2).").arg(c.words, c.code)
                           : QString("The database refused this step (its error code %1).").arg(c.code));
    }
    // Their own words stay: a lock kept through the wait, a server that
    // went away.
    for (const char* code : {"5", "55P03", "08006"}) {
        if ((engine == Engine::Sqlite) != (QString(code) == "5"))
            continue;
        mainCon().setLastError("driver text", QSqlError("driver text", "database text", QSqlError::StatementError, code));
        EXPECT_FALSE(mainCon().lastErrorInWords().contains("error code")) << code;
    }
}

TEST_F(DbTest, AFullStorageIsSaidInWords)
{
    const bool pg = mainCon().engine() == Engine::Postgres;
    struct Case {
        const char* what;
        QString code;
        bool inWords;
    } cases[] = {
        {"SQLite: disk I/O error", "10", !pg},
        {"SQLite: disk I/O error on a write (extended code)", "778", !pg},
        {"SQLite: database or disk is full", "13", !pg},
        {"PostgreSQL: disk full", "53100", pg},
        {"PostgreSQL: out of memory", "53200", pg},
        {"SQLite: a failed commit without the engine's code", "", !pg},
        {"a statement's own fault", pg ? "42P01" : "1", false},
    };
    const QString words = pg ? "could not store this step: it has run out of disk space or memory. This step was not "
                               "carried out."
                             : QString("The database file %1 could not be written: the disk is full, or the file has "
                                       "reached the largest size this computer lets the program write. This step was "
                                       "not carried out.")
                                   .arg(tdb.connInfo().database);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool withText = QString(c.what).contains("without the engine's code");
        mainCon().setLastError("disk I/O error Unable to commit transaction\n[INSERT INTO tblT (userName) VALUES (?)]",
                               QSqlError("Unable to commit transaction", withText ? "disk I/O error" : "",
                                         QSqlError::TransactionError, c.code));
        EXPECT_EQ(mainCon().lastError().contains(words), c.inWords) << mainCon().lastError().toStdString();
        EXPECT_EQ(mainCon().lastError().contains("INSERT"), !c.inWords) << mainCon().lastError().toStdString();
        // Said in words the same when only the text told it.
        EXPECT_EQ(mainCon().lastErrorInWords().contains(pg ? "run out of room" : "could not be written"), c.inWords)
            << mainCon().lastErrorInWords().toStdString();
    }
    if (pg)
        return;
    // The engine meeting a file-size limit on the database file itself.
    QVariantList names;
    for (int i = 0; i < 400; ++i)
        names << QString("a row that makes the file grow %1").arg(i).repeated(8);
    {
        pvtest::FileSizeLimit limit(rlim_t(QFileInfo(tdb.connInfo().database).size()));
        Transaction t(mainCon(), Transaction::Mode::Writer);
        bool stored = t.ok();
        for (const QVariant& name : names)
            stored = stored && insert(mainCon(), "tblT", {{"userName", name}}).isValid();
        stored = stored && t.commit();
        EXPECT_FALSE(stored);
    }
    EXPECT_TRUE(mainCon().lastError().startsWith(words)) << mainCon().lastError().toStdString();
    EXPECT_EQ(mainCon().lastErrorInWords(),
              QString("The database file %1 could not be written: the disk is full, the file may not grow any larger, "
                      "or the disk failed.")
                  .arg(tdb.connInfo().database));
    EXPECT_EQ(scalar(mainCon(), "SELECT count(*) FROM tblT").toInt(), 0) << "nothing of the step was stored";
}

// A server that went away (here it ends this program's session, as a stop
// of the server does): every kind of statement says so in words, the first
// (which hears the server's last words) and every one after it alike.
TEST_F(DbTest, AServerThatWentAwayIsSaidInWords)
{
    if (mainCon().engine() != Engine::Postgres)
        GTEST_SKIP() << "only a server can go away";
    const QVariant pid = scalar(mainCon(), "SELECT pg_backend_pid()");
    ASSERT_TRUE(pid.isValid()) << mainCon().lastError().toStdString();
    {
        Connection admin("pvTestTerminator");
        ASSERT_TRUE(admin.open(tdb.connInfo())) << admin.lastError().toStdString();
        ASSERT_TRUE(scalar(admin, "SELECT pg_terminate_backend(?)", {pid}).toBool()) << admin.lastError().toStdString();
    }
    struct Case { const char* name; std::function<bool()> run; };
    const Case cases[] = {
        {"a statement", [] { return exec(mainCon(), "UPDATE tblT SET userName = 'x'"); }},
        {"a value", [] { return scalar(mainCon(), "SELECT count(*) FROM tblT").isValid(); }},
        {"a record set", [] { RecordSet rs(mainCon()); return rs.open("SELECT * FROM tblT"); }},
        {"an insert", [] { return insert(mainCon(), "tblT", {{"userName", "Alpha"}}, "TAutokey").isValid(); }},
        {"a writer's transaction", [] { return Transaction(mainCon(), Transaction::Mode::Writer).ok(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.run());
        EXPECT_EQ(mainCon().lastErrorInWords(), mainCon().lostServerText());
    }
    EXPECT_TRUE(mainCon().lostServerText().startsWith("The connection to the database server "));
}


// Another desktop's transaction holds what a step needs: the step waits
// as long as the connection's lock wait (on PostgreSQL too, from the first
// statement of the connection on), then is said in words, and what the step
// had written before it is not kept.
TEST_F(DbTest, ALockHeldElsewhereEndsTheStepAtTheLockWaitInWordsAndNothingOfItIsKept)
{
    const bool pg = mainCon().engine() == Engine::Postgres;
    ASSERT_TRUE(exec(mainCon(), "INSERT INTO tblT (userName) VALUES ('held')"));
    ConnectionInfo at = tdb.connInfo();
    at.connectTimeoutSeconds = 1;
    Connection holder("pvTestHolder"), step("pvTestStep");
    ASSERT_TRUE(holder.open(at)) << holder.lastError().toStdString();
    ASSERT_TRUE(step.open(at)) << step.lastError().toStdString();
    // Should the step wait without end, the test's patience ends it.
    if (pg) {
        ASSERT_TRUE(exec(step, QString("SET statement_timeout = %1").arg(pvtest::patienceMs)));
    }
    {
        Transaction held(holder, Transaction::Mode::Writer);
        ASSERT_TRUE(held.ok());
        ASSERT_TRUE(exec(holder, "UPDATE tblT SET userName = 'held here'")) << holder.lastError().toStdString();
        Transaction t(step, Transaction::Mode::Writer);
        // On SQLite the writer's lock is what the transaction waits for.
        if (pg) {
            ASSERT_TRUE(t.ok()) << step.lastError().toStdString();
            ASSERT_TRUE(insert(step, "tblT", {{"userName", "half"}}, "TAutokey").isValid()) << step.lastError().toStdString();
            EXPECT_FALSE(exec(step, "UPDATE tblT SET userName = 'step' WHERE userName = 'held'"));
        } else {
            EXPECT_FALSE(t.ok());
        }
        EXPECT_TRUE(step.fileBusy()) << step.lastError().toStdString();
        EXPECT_TRUE(step.isOpen());
        const QString said = step.lastErrorInWords();
        EXPECT_TRUE(said.contains(pg ? "is busy: another desktop or program kept the database " + at.database
                                           + " locked for the 1 second this program waits"
                                     : "is busy: another desktop or program kept it locked for the 1 second"))
            << said.toStdString();
        EXPECT_TRUE(said.endsWith("Try again in a moment.")) << said.toStdString();
        EXPECT_FALSE(t.commit());
    }
    EXPECT_EQ(scalar(mainCon(), "SELECT count(*) FROM tblT WHERE userName = 'half'").toInt(), 0);
    EXPECT_EQ(scalar(mainCon(), "SELECT count(*) FROM tblT WHERE userName = 'held'").toInt(), 1);
}

// A server that went silent while a statement waits for it (its processes
// frozen, seen here through a relay that passes nothing more) is given up:
// the statement ends, said as a server lost, and what its transaction had
// written is not kept. A statement the server works on longer than the
// watch waits before it asks is not cut.
TEST_F(DbTest, ASilentServerIsGivenUpAndALongStatementIsNot)
{
    if (mainCon().engine() != Engine::Postgres)
        GTEST_SKIP() << "only a server can fall silent";
    const int probeAfter = silenceTimes().probeAfterMs.exchange(100);
    const auto restore = qScopeGuard([&] { silenceTimes().probeAfterMs.store(probeAfter); });

    EXPECT_TRUE(exec(mainCon(), "SELECT pg_sleep(1.5)")) << mainCon().lastError().toStdString();
    RecordSet rs(mainCon());
    EXPECT_TRUE(rs.open("SELECT pg_sleep(1.5), 1")) << rs.lastError().toStdString();

    struct Case {
        const char* name;
        std::function<bool(Connection&)> run;
    };
    const Case cases[] = {
        {"a statement", [](Connection& c) { return exec(c, "UPDATE tblT SET userName = 'x'"); }},
        {"a record set", [](Connection& c) { RecordSet r(c); return r.open("SELECT * FROM tblT"); }},
        {"a commit",
         [](Connection& c) {
             Transaction t(c, Transaction::Mode::Writer);
             return t.ok() && insert(c, "tblT", {{"userName", "half"}}, "TAutokey").isValid() && t.commit();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fitest::FreezingRelay own(tdb.connInfo().port);
        Connection silent("pvTestSilent");
        ASSERT_NO_FATAL_FAILURE(openThrough(own, silent));
        // Frozen once the transaction holds its row (the commit), else at once.
        if (QByteArray(c.name) == "a commit") {
            Transaction t(silent, Transaction::Mode::Writer);
            ASSERT_TRUE(t.ok());
            ASSERT_TRUE(insert(silent, "tblT", {{"userName", "half"}}, "TAutokey").isValid());
            own.freeze();
            EXPECT_FALSE(t.commit());
        } else {
            own.freeze();
            EXPECT_FALSE(c.run(silent));
        }
        EXPECT_FALSE(own.gaveUp()) << "given up by the program, not by the test's patience";
        // A commit without its answer, a transaction's or that of a write
        // outside one, may have been carried out: never said as not carried
        // out.
        EXPECT_EQ(silent.lastErrorInWords(),
                  QByteArray(c.name) == "a record set" ? silent.lostServerText() : silent.commitUnknownText())
            << silent.lastError().toStdString();
        // Every statement after it alike, at once.
        EXPECT_FALSE(exec(silent, "SELECT 1"));
        EXPECT_EQ(silent.lastErrorInWords(), silent.lostServerText());
    }
    EXPECT_EQ(scalar(mainCon(), "SELECT count(*) FROM tblT WHERE userName = 'half'").toInt(), 0);
}

// The driver ends a statement with values with a round trip of its own
// when its query goes (its DEALLOCATE): a server that falls silent just then
// is given up as during the statement, and every statement after it says
// so. A commit whose answer never came may have been carried out (a server
// only paused goes on with it), and is said so: look before entering it
// again; never "not carried out".
TEST_F(DbTest, TheEndOfEveryStatementAndACommitWithoutItsAnswerAreGivenUpInWords)
{
    if (mainCon().engine() != Engine::Postgres)
        GTEST_SKIP() << "only a server can fall silent";
    const int probeAfter = silenceTimes().probeAfterMs.exchange(100);
    const auto restore = qScopeGuard([&] { silenceTimes().probeAfterMs.store(probeAfter); });
    ASSERT_TRUE(exec(mainCon(), "INSERT INTO tblT (userName) VALUES ('kept')"));
    struct Case {
        const char* name;
        QByteArray silentAt;
        std::function<bool(Connection&)> run;
        bool answered;   // the statement itself was answered before the silence
    };
    const Case cases[] = {
        {"a statement's end", "DEALLOCATE",
         [](Connection& c) { return exec(c, "UPDATE tblT SET userName = ? WHERE userName = ?", {"kept", "kept"}); }, true},
        {"an update's end", "DEALLOCATE",
         [](Connection& c) { return update(c, "tblT", {{"userName", "kept"}}, "userName = ?", {"kept"}); }, true},
        {"an insert's end", "DEALLOCATE",
         [](Connection& c) { return insert(c, "tblT", {{"userName", "late"}}, "TAutokey").isValid(); }, true},
        {"a record set's end", "DEALLOCATE",
         [](Connection& c) { RecordSet r(c); return r.open("SELECT * FROM tblT WHERE userName = ?", {"kept"}); }, true},
        {"a walk's end", "DEALLOCATE",
         [](Connection& c) {
             return forEachRowWhile(c, "SELECT * FROM tblT WHERE userName = ?", {"kept"},
                                    [](const QSqlQuery&) { return true; });
         },
         true},
        {"a commit", "COMMIT",
         [](Connection& c) {
             Transaction t(c, Transaction::Mode::Writer);
             return t.ok() && exec(c, "SELECT 1") && t.commit();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fitest::FreezingRelay own(tdb.connInfo().port);
        Connection silent("pvTestSilent");
        ASSERT_NO_FATAL_FAILURE(openThrough(own, silent));
        own.freezeOn(c.silentAt);
        EXPECT_EQ(c.run(silent), c.answered) << silent.lastError().toStdString();
        EXPECT_TRUE(own.frozen());
        EXPECT_FALSE(own.gaveUp()) << "given up by the program, not by the test's patience";
        if (!c.answered) {
            EXPECT_TRUE(silent.commitUnknown());
            const QString said = silent.lastErrorInWords();
            EXPECT_EQ(said, silent.commitUnknownText());
            EXPECT_TRUE(said.contains("it may have been carried out; look before you enter it again"))
                << said.toStdString();
            EXPECT_FALSE(said.contains("not carried out")) << said.toStdString();
        }
        EXPECT_FALSE(exec(silent, "SELECT 1"));
        EXPECT_EQ(silent.lastErrorInWords(), silent.lostServerText());
    }
    // A commit refused on a connection lost before it was sent is known not
    // to have been carried out.
    Connection gone("pvTestGone");
    ASSERT_TRUE(gone.open(tdb.connInfo())) << gone.lastError().toStdString();
    Transaction t(gone, Transaction::Mode::Writer);
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(scalar(mainCon(), "SELECT pg_terminate_backend(?)", {scalar(gone, "SELECT pg_backend_pid()")}).toBool());
    for (QDeadlineTimer patience(pvtest::patienceMs); exec(gone, "SELECT 1") && !patience.hasExpired();)
        QThread::msleep(10);
    EXPECT_FALSE(t.commit());
    EXPECT_FALSE(gone.commitUnknown());
    EXPECT_EQ(gone.lastErrorInWords(), gone.lostServerText());
}

// A write outside any transaction is committed by the server as it carries
// it out: cut after it went, its answer never coming, it may have been
// carried out (here it was), and is said so, as a commit without its answer.
// A write inside a transaction whose COMMIT was not sent, a write cut while
// the driver prepared it, and a read are known not carried out.
TEST_F(DbTest, AWriteOutsideATransactionCutAfterItWentIsNotKnownAndOneThatNeverCommittedIsNotCarriedOut)
{
    if (mainCon().engine() != Engine::Postgres)
        GTEST_SKIP() << "only a server can fall silent";
    const int probeAfter = silenceTimes().probeAfterMs.exchange(100);
    const auto restore = qScopeGuard([&] { silenceTimes().probeAfterMs.store(probeAfter); });
    struct Case {
        const char* name;
        QByteArray silentAfter;
        std::function<bool(Connection&)> run;
        bool unknown;
        int stored;   // rows named 'cut' on the server afterwards
    };
    const Case cases[] = {
        {"an insert with values", "EXECUTE",
         [](Connection& c) { return insert(c, "tblT", {{"userName", "cut"}}, "TAutokey").isValid(); }, true, 1},
        {"an insert without a key", "EXECUTE",
         [](Connection& c) { return insert(c, "tblT", {{"userName", "cut"}}).isValid(); }, true, 1},
        {"a statement without values", "INSERT",
         [](Connection& c) { return exec(c, "INSERT INTO tblT (userName) VALUES ('cut')"); }, true, 1},
        {"an update", "EXECUTE",
         [](Connection& c) { return update(c, "tblT", {{"userName", "cut"}}, "userName = ?", {"kept"}); }, true, 1},
        {"a write inside a transaction", "EXECUTE",
         [](Connection& c) {
             Transaction t(c);
             return t.ok() && insert(c, "tblT", {{"userName", "cut"}}, "TAutokey").isValid() && t.commit();
         },
         false, 0},
        {"a write cut as it was prepared", "PREPARE",
         [](Connection& c) { return insert(c, "tblT", {{"userName", "cut"}}, "TAutokey").isValid(); }, false, 0},
        {"a read", "SELECT",
         [](Connection& c) { RecordSet r(c); return r.open("SELECT * FROM tblT WHERE userName = ?", {"kept"}); },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exec(mainCon(), "DELETE FROM tblT"));
        ASSERT_TRUE(exec(mainCon(), "INSERT INTO tblT (userName) VALUES ('kept')"));
        fitest::FreezingRelay own(tdb.connInfo().port);
        Connection silent("pvTestSilent");
        ASSERT_NO_FATAL_FAILURE(openThrough(own, silent));
        own.freezeAfter(c.silentAfter);
        EXPECT_FALSE(c.run(silent));
        EXPECT_TRUE(own.frozen());
        EXPECT_FALSE(own.gaveUp()) << "given up by the program, not by the test's patience";
        EXPECT_EQ(silent.commitUnknown(), c.unknown);
        const QString said = silent.lastErrorInWords();
        EXPECT_EQ(said, c.unknown ? silent.commitUnknownText() : silent.lostServerText()) << said.toStdString();
        EXPECT_EQ(said.contains("not carried out"), !c.unknown) << said.toStdString();
        // The server went on: what it was sent is there, once.
        EXPECT_EQ(scalar(mainCon(), "SELECT count(*) FROM tblT WHERE userName = 'cut'").toInt(), c.stored);
        // Every statement after it says the lost server.
        EXPECT_FALSE(exec(silent, "UPDATE tblT SET userName = 'after'"));
        EXPECT_EQ(silent.lastErrorInWords(), silent.lostServerText());
    }
}

} // namespace
