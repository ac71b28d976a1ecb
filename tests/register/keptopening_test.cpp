// The register opened again and again on the main connection kept from the
// window before: the same grid as an opening on a new connection, with a
// cheque another desktop wrote after the last opening; a new connection
// whenever the kept one cannot serve (other connection settings, a file
// replaced by a restore, a session the server ended, a transaction left
// open).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/config.h"
#include "core/session.h"
#include "data/chequestore.h"
#include "data/connection.h"
#include "data/schema.h"
#include "platform/db.h"
#include "programdb.h"
#include "chequewindow/frmMain.h"
#include "masterdata/frmAccount.h"
#include "masterdata/frmPartyLst.h"
#include "register/frmRep.h"
#include "openedgrid.h"
#include "openingfixture.h"
#include "scripted_dialogs.h"
#include "testenv.h"

using namespace pv;

namespace {

class KeptOpeningTest : public pvtest::RegisterOpeningTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            seed([this](qint64 user, QDate day, qint64 cno) { cheque(tdb.connInfo(), user, day, cno); }));
    }

public:
    // A cheque written by another desktop, on a connection of its own that
    // waits at most a second for a lock: one the main connection kept would
    // fail it. Its number, or 0 when it was not written.
    qint64 cheque(db::ConnectionInfo where, qint64 userKey, QDate day, qint64 cno) const
    {
        where.connectTimeoutSeconds = 1;
        db::Connection other(QStringLiteral("otherDesktop"));
        EXPECT_TRUE(other.open(where)) << other.lastError().toStdString();
        EXPECT_TRUE(schema::ensure(other).ok);
        return chequeOn(other, userKey, day, cno);
    }

    // The grid of an opening on a connection opened anew.
    static QStringList gridOnANewConnection()
    {
        db::mainCon().close();
        return pvtest::openedRegisterGrid();
    }
    // A table only the main connection's own session sees: it is there as
    // long as that session is.
    static void markSession()
    {
        ASSERT_TRUE(db::exec(db::mainCon(), "CREATE TEMPORARY TABLE sessionMark (x INTEGER)"))
            << db::mainCon().lastError().toStdString();
    }
    static bool sameSession()
    {
        return db::mainCon().isOpen() && db::scalar(db::mainCon(), "SELECT count(*) FROM sessionMark").isValid();
    }
};

TEST_F(KeptOpeningTest, EachOpeningListsWhatANewConnectionListsWithAChequeWrittenSince)
{
    for (const bool asClerk : {false, true}) {
        SCOPED_TRACE(asClerk ? "a user who sees their own cheques" : "an administrator");
        if (asClerk)
            logIn(clerk, "CLERK", "User");
        const QStringList first = pvtest::openedRegisterGrid();
        ASSERT_NO_FATAL_FAILURE(markSession());
        const qint64 cno = asClerk ? 201 : 200;
        ASSERT_NE(cheque(tdb.connInfo(), asClerk ? clerk : admin, today.addDays(2), cno), 0);

        const QStringList again = pvtest::openedRegisterGrid();
        EXPECT_TRUE(sameSession()) << "the second opening reads on the connection the first one left open";
        EXPECT_EQ(first.filter(QStringLiteral("Payee %1").arg(cno)).size(), 0);
        EXPECT_EQ(again.filter(QStringLiteral("Payee %1").arg(cno)).size(), 1) << again.join('\n').toStdString();
        // Seven of the month for the administrator (six and the late one),
        // four of their own for the clerk; headings, brought-forward, total
        // and the empty last row.
        EXPECT_EQ(again.size(), (asClerk ? 4 : 7) + 4) << again.join('\n').toStdString();
        EXPECT_EQ(again, gridOnANewConnection());
        // Nothing of the kept connection's holds another desktop up.
        EXPECT_NE(cheque(tdb.connInfo(), asClerk ? clerk : admin, today.addDays(3), cno + 10), 0);
    }
}

class KeptRefusedTest : public KeptOpeningTest {};

struct Change {
    const char* what;
    enum { Both, SqliteOnly, PostgresOnly } engines;
    // Changes the database or the connection after an opening; answers the
    // cheque number that only the database now named holds, or that was
    // written since.
    std::function<qint64(KeptRefusedTest&, pvtest::TempDatabase& another)> apply;
};

TEST_F(KeptRefusedTest, ANewConnectionWhenTheKeptOneCannotServe)
{
    const Change changes[] = {
        {"the connection settings name another database", Change::Both,
         [](KeptRefusedTest& t, pvtest::TempDatabase& another) {
             const qint64 cno = t.cheque(another.connInfo(), 1, QDate::currentDate(), 700);
             nameDatabase(another.pathLine());
             return cno;
         }},
        {"the file was replaced by a restore on another desktop", Change::SqliteOnly,
         [](KeptRefusedTest& t, pvtest::TempDatabase&) {
             const QString file = t.tdb.connInfo().database;
             const QString copy = file + QStringLiteral(".restored");
             QFile::remove(copy);
             EXPECT_TRUE(QFile::copy(file, copy));
             db::ConnectionInfo restored = t.tdb.connInfo();
             restored.database = copy;
             const qint64 cno = t.cheque(restored, t.admin, QDate::currentDate(), 800);
             EXPECT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
             return cno;
         }},
        {"the server ended the session", Change::PostgresOnly,
         [](KeptRefusedTest& t, pvtest::TempDatabase&) {
             const QVariant pid = db::scalar(db::mainCon(), "SELECT pg_backend_pid()");
             db::Connection admin(QStringLiteral("serverAdmin"));
             EXPECT_TRUE(admin.open(t.tdb.connInfo()));
             EXPECT_TRUE(db::scalar(admin, "SELECT pg_terminate_backend(?)", {pid}).toBool());
             return t.cheque(t.tdb.connInfo(), t.admin, QDate::currentDate(), 900);
         }},
        {"a transaction was left open on it", Change::Both,
         [](KeptRefusedTest& t, pvtest::TempDatabase&) {
             EXPECT_TRUE(db::exec(db::mainCon(), "BEGIN"));
             return t.cheque(t.tdb.connInfo(), t.admin, QDate::currentDate(), 950);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        if ((c.engines == Change::SqliteOnly && pvtest::onPostgres())
            || (c.engines == Change::PostgresOnly && !pvtest::onPostgres()))
            continue;
        pvtest::TempDatabase another;
        pvtest::openedRegisterGrid();
        ASSERT_NO_FATAL_FAILURE(markSession());
        const qint64 only = c.apply(*this, another);
        ASSERT_NE(only, 0);
        const QStringList grid = pvtest::openedRegisterGrid();
        EXPECT_FALSE(sameSession());
        EXPECT_EQ(grid.filter(QStringLiteral("|%1|").arg(only, 6, 10, QLatin1Char('0'))).size(), 1)
            << grid.join('\n').toStdString();
        EXPECT_EQ(grid, gridOnANewConnection());
        // Back on the test's own database for the next change.
        Forms::unloadAll();
        ASSERT_NO_FATAL_FAILURE(nameDatabase(tdb.pathLine()));
        ASSERT_TRUE(openMainConnection());
    }
}

// The file moved away between two openings (another program, a user
// tidying the folder): the second opening says so naming the path, makes
// no file in its place and writes nowhere; put back, the file is opened
// again as it was.
TEST_F(KeptOpeningTest, AFileMovedAwayBetweenTwoOpeningsIsSaidAndNotMadeAgain)
{
    if (pvtest::onPostgres())
        GTEST_SKIP() << "a server database is no file to move";
    const QString file = tdb.connInfo().database;
    const QString moved = QDir(pvtest::tempDir()).filePath(QStringLiteral("tidied away.mdb"));
    const QStringList first = pvtest::openedRegisterGrid();
    ASSERT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    const int stored = pvtest::countRows(QStringLiteral("tblChequeDet"));
    ASSERT_EQ(::rename(QFile::encodeName(file).constData(), QFile::encodeName(moved).constData()), 0);

    const QStringList again = pvtest::openedRegisterGrid();
    EXPECT_FALSE(QFile::exists(file)) << "no database is made in the moved file's place";
    ASSERT_FALSE(pvtest::dialogs().messages.isEmpty());
    const QString said = pvtest::dialogs().messages.front().text;
    EXPECT_TRUE(said.contains(file)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("moved, renamed or deleted"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("unable to open"))) << said.toStdString();
    EXPECT_EQ(again.filter(QStringLiteral("Payee 1")).size(), 0) << again.join('\n').toStdString();

    // The next save finds no database to write to, here or elsewhere.
    store::ChequeRow r;
    r.accAutokey = nbk;
    r.compAutokey = comp;
    r.party = QStringLiteral("After the move");
    r.odate = r.cdate = today;
    r.amt = Currency::fromUnits(10000);
    r.cno = 300;
    r.userAutokey = admin;
    QString error;
    EXPECT_FALSE(store::insertRow(db::mainCon(), r, &error));
    EXPECT_FALSE(QFile::exists(file));
    {
        db::ConnectionInfo at = tdb.connInfo();
        at.database = moved;
        db::Connection check(QStringLiteral("movedFile"));
        ASSERT_TRUE(check.open(at, db::NewFile::Refuse)) << check.lastError().toStdString();
        EXPECT_EQ(db::scalar(check, "SELECT count(*) FROM tblChequeDet").toInt(), stored);
    }

    // Put back, it is the register again.
    ASSERT_EQ(::rename(QFile::encodeName(moved).constData(), QFile::encodeName(file).constData()), 0);
    pvtest::dialogs().clear();
    EXPECT_EQ(pvtest::openedRegisterGrid(), first);
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
}

// Another process empties the register's file to 0 bytes while the program
// runs (its connection kept from the last window): each window opened
// next, the register, the cheque window, the payee list and the account
// window, says so naming the file and makes no database there, writing
// nothing; put back, the register opens as it was.
TEST_F(KeptOpeningTest, AFileEmptiedWhileTheProgramRunsIsSaidByEachWindowsOpeningAndNothingIsMade)
{
    if (pvtest::onPostgres())
        GTEST_SKIP() << "a server database is no file to empty";
    const QString file = tdb.connInfo().database;
    const QStringList first = pvtest::openedRegisterGrid();
    ASSERT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    const QString kept = file + QStringLiteral(".kept");
    ASSERT_TRUE(QFile::copy(file, kept));
    struct Opening {
        const char* window;
        std::function<void()> open;
    };
    const Opening openings[] = {
        {"the register", [] { pvtest::openedRegisterGrid(); }},
        {"the cheque window",
         [] {
             form<frmMain>().showModeless();
             Forms::unload<frmMain>();
         }},
        {"the payee list",
         [] {
             form<frmPartyLst>().showModeless();
             Forms::unload<frmPartyLst>();
         }},
        {"the account window",
         [] {
             form<frmAccount>().showModeless();
             Forms::unload<frmAccount>();
         }},
    };
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.window);
        ASSERT_TRUE(openMainConnection()) << "the last window's connection, kept";
        ASSERT_EQ(QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("0"), file}), 0);
        pvtest::dialogs().clear();
        o.open();
        EXPECT_EQ(QFileInfo(file).size(), 0) << "no database made there, nothing written";
        ASSERT_FALSE(pvtest::dialogs().messages.isEmpty());
        const QString said = pvtest::dialogs().messages.front().text;
        EXPECT_TRUE(said.contains(file) && said.contains(QStringLiteral("is empty (0 bytes)"))) << said.toStdString();
        Forms::unloadAll();
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QFile::copy(kept, file));
    }
    pvtest::dialogs().clear();
    EXPECT_EQ(pvtest::openedRegisterGrid(), first);
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
}

} // namespace
