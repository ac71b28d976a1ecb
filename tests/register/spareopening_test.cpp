// The register's first opening after a login on the connection opened
// ahead for it: the same rows and totals as an opening on a new connection,
// also of a cheque another desktop wrote after the warm-up; no spare taken
// for other connection settings or for a database file replaced since; and
// a program ended while the warm-up waits neither hangs nor crashes.
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTest>
#include <cstdio>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "core/config.h"
#include "core/session.h"
#include "data/chequestore.h"
#include "data/connection.h"
#include "data/schema.h"
#include "data/spareconnection.h"
#include "platform/db.h"
#include "programdb.h"
#include "register/frmRep.h"
#include "openedgrid.h"
#include "openingfixture.h"
#include "register/registerquery.h"
#include "shell/startup.h"
#include "chequewindow/registeropener.h"
#include "scripted_dialogs.h"
#include "testenv.h"
#include "throughrelay.h"

using namespace pv;

namespace {

const char* const exitChildDatabase = "PLUMAVEX_SPARE_EXIT_DATABASE";

class SpareOpeningTest : public pvtest::RegisterOpeningTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            seed([this](qint64 user, QDate day, qint64 cno) { chequeOn(db::mainCon(), user, day, cno); }));
    }
    void TearDown() override
    {
        Forms::unloadAll();
        EXPECT_TRUE(spare::drop(pvtest::patienceMs));
        setProgramFolder({});
    }
    static bool onSpare()
    {
        return db::mainCon().database().connectionName().startsWith(QLatin1String("spareCon"));
    }
};

TEST_F(SpareOpeningTest, ListsWhatANewConnectionListsWithAChequeWrittenAfterTheWarmUp)
{
    for (const bool asClerk : {false, true}) {
        SCOPED_TRACE(asClerk ? "a user who sees their own cheques" : "an administrator");
        if (asClerk)
            logIn(clerk, "CLERK", "User");
        reg::prepareOpening();
        ASSERT_TRUE(spare::waitReady(pvtest::patienceMs));
        // Another desktop writes while the spare waits: it holds no lock
        // (a short wait of its own would fail against one).
        db::ConnectionInfo quick = tdb.connInfo();
        quick.connectTimeoutSeconds = 1;
        db::Connection other(QStringLiteral("otherDesktop"));
        ASSERT_TRUE(other.open(quick)) << other.lastError().toStdString();
        const qint64 late = chequeOn(other, asClerk ? clerk : admin, today.addDays(2), asClerk ? 201 : 200);
        ASSERT_NE(late, 0);

        const QStringList spared = pvtest::openedRegisterGrid();
        EXPECT_FALSE(spare::waitReady(0)) << "the spare is taken once";
        // The next window would keep the spare as the main connection.
        db::mainCon().close();
        const QStringList anew = pvtest::openedRegisterGrid();
        EXPECT_FALSE(onSpare());
        EXPECT_EQ(spared, anew);
        EXPECT_TRUE(spared.filter(QStringLiteral("Payee %1").arg(asClerk ? 201 : 200)).size() == 1)
            << spared.join('\n').toStdString();
        // Seven of the month for the administrator (six and the late one),
        // four of their own for the clerk; headings, brought-forward, total
        // and the empty last row.
        EXPECT_EQ(spared.size(), (asClerk ? 4 : 7) + 4) << spared.join('\n').toStdString();
    }
}

TEST_F(SpareOpeningTest, IsTakenByTheRegistersOpeningOnly)
{
    reg::prepareOpening();
    ASSERT_TRUE(spare::waitReady(pvtest::patienceMs));
    ASSERT_TRUE(openMainConnection());   // another window's load
    EXPECT_FALSE(onSpare());
    ASSERT_TRUE(spare::waitReady(0));
    form<frmRep>().showModeless();
    EXPECT_TRUE(onSpare());
}

// The login's hand-over to the main windows starts the register's
// preparation, once however often the register is installed.
TEST_F(SpareOpeningTest, TheLoginsHandOverPreparesTheRegistersOpening)
{
    reg::installRegisterWindow();
    reg::installRegisterWindow();
    int opened = 0;
    startup::setChequeWindowOpener([&opened](QWidget*) { ++opened; });
    startup::handOver();
    startup::setChequeWindowOpener({});
    cheque::setRegisterOpener({});
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(spare::waitReady(pvtest::patienceMs));
    form<frmRep>().showModeless();
    EXPECT_TRUE(onSpare());
}

// A server that falls silent exactly when the register's list is sent
// (seen through a relay that passes nothing from that statement on): on the
// window's opening; while the login's preparation reads it, followed by the
// window's opening (which gives the preparation up: its cancel request to
// the silent server is given up too); and while the preparation reads it
// at the program's end. Each ends within its bound, never at the test's
// patience, and the window says the lost server once, in words.
TEST_F(SpareOpeningTest, AServerSilentWhenTheListIsSentEndsTheOpeningAndTheProgramsEndInWords)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can fall silent";
    const pvtest::AskedSoon soon;
    {
        // An honest wait the server works through (another desktop's lock
        // on the cheques, held far longer than the watch waits before it
        // asks) is not cut: the list comes whole.
        std::atomic<bool> locked{false};
        std::thread other([&locked, info = db::mainCon().connInfo()] {
            db::Connection holder(QStringLiteral("lockHolder"));
            EXPECT_TRUE(holder.open(info)) << holder.lastError().toStdString();
            EXPECT_TRUE(db::exec(holder, "BEGIN"));
            EXPECT_TRUE(db::exec(holder, "LOCK TABLE tblChequeDet IN ACCESS EXCLUSIVE MODE"));
            locked = true;
            QThread::msleep(2000);
            EXPECT_TRUE(db::exec(holder, "ROLLBACK"));
        });
        while (!locked)
            QThread::msleep(10);
        const QStringList grid = pvtest::openedRegisterGrid();
        other.join();
        EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
        EXPECT_EQ(grid.size(), 6 + 4) << grid.join('\n').toStdString();
    }
    // The list statement's own text: no other statement carries it.
    const QByteArray listText = "l.username1, c.ref, c.amtRec, c.status FROM tblChequeDet c";
    enum class Road { Opening, PreparedThenOpening, PreparedThenEnd };
    const struct {
        const char* name;
        Road road;
    } cases[] = {
        {"the window's opening", Road::Opening},
        {"the login's preparation, then the window's opening", Road::PreparedThenOpening},
        {"the login's preparation, then the program's end", Road::PreparedThenEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::dialogs().clear();
        {
            pvtest::ThroughRelay relay;
            relay.relay().freezeOn(listText);
            if (c.road != Road::Opening) {
                reg::prepareOpening();
                QElapsedTimer waited;
                waited.start();
                while (!relay.relay().frozen() && waited.elapsed() < pvtest::patienceMs)
                    QThread::msleep(10);
                ASSERT_TRUE(relay.relay().frozen()) << "the preparation sends the list";
            }
            if (c.road == Road::PreparedThenEnd) {
                // The program's end waits this long for the preparation to
                // end, and then ends without it.
                QElapsedTimer took;
                took.start();
                spare::drop(2000);
                EXPECT_LT(took.elapsed(), pvtest::patienceMs / 2);
            } else {
                form<frmRep>().showModeless();
                Forms::unloadAll();
                const QStringList lost = pvtest::dialogs().texts().filter(db::mainCon().lostServerText());
                EXPECT_EQ(lost.size(), 1) << pvtest::dialogs().texts().join("\n---\n").toStdString();
            }
            EXPECT_TRUE(relay.relay().frozen());
            EXPECT_FALSE(relay.relay().gaveUp()) << "given up by the program, not by the test's patience";
            EXPECT_TRUE(spare::drop(pvtest::patienceMs));
        }
        ASSERT_TRUE(openMainConnection());
    }
}

class SpareRefusedTest : public SpareOpeningTest {
public:
    static qint64 chequeIn(const db::ConnectionInfo& where, qint64 comp, qint64 nbk, qint64 cno)
    {
        db::Connection con(QStringLiteral("elsewhere"));
        EXPECT_TRUE(con.open(where)) << con.lastError().toStdString();
        EXPECT_TRUE(schema::ensure(con).ok);
        return db::exec(con, "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, cno, "
                             "userAutokey, status, sec) VALUES (?, ?, 'Elsewhere', ?, ?, ?, 'NBK-1', ?, 1, 'Printed', '0')",
                        {nbk, comp, QDate::currentDate(), QDate::currentDate(), db::moneyValue(con, Currency::fromUnits(10000)), cno})
            ? cno
            : 0;
    }
};

struct Change {
    const char* what;
    bool sqliteOnly;
    // Changes the database after the spare was made; answers the cheque
    // number only the database now named holds.
    std::function<qint64(SpareRefusedTest&, pvtest::TempDatabase& another)> apply;
};

TEST_F(SpareRefusedTest, WhenTheDatabaseIsNotTheOneItWasOpenedOn)
{
    const Change changes[] = {
        {"the connection settings name another database", false,
         [](SpareRefusedTest& t, pvtest::TempDatabase& another) {
             const qint64 cno = chequeIn(another.connInfo(), t.comp, t.nbk, 700);
             nameDatabase(another.pathLine());
             return cno;
         }},
        {"the file was replaced by a restore on another desktop", true,
         [](SpareRefusedTest& t, pvtest::TempDatabase&) {
             const QString file = t.tdb.connInfo().database;
             const QString copy = file + QStringLiteral(".restored");
             EXPECT_TRUE(QFile::copy(file, copy));
             db::ConnectionInfo restored = t.tdb.connInfo();
             restored.database = copy;
             const qint64 cno = chequeIn(restored, t.comp, t.nbk, 800);
             EXPECT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
             return cno;
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        if (c.sqliteOnly && pvtest::onPostgres())
            continue;
        pvtest::TempDatabase another;
        reg::prepareOpening();
        ASSERT_TRUE(spare::waitReady(pvtest::patienceMs));
        const qint64 only = c.apply(*this, another);
        ASSERT_NE(only, 0);
        const QStringList grid = pvtest::openedRegisterGrid();
        EXPECT_FALSE(onSpare());
        EXPECT_EQ(grid.filter(QStringLiteral("|Elsewhere|")).size(), 1) << grid.join('\n').toStdString();
        EXPECT_FALSE(spare::waitReady(0)) << "no spare is left";
        // Back on the test's own database for the next change.
        Forms::unloadAll();
        ASSERT_NO_FATAL_FAILURE(nameDatabase(tdb.pathLine()));
        ASSERT_TRUE(openMainConnection());
    }
}

// The program ended (its main's last steps) while the warm-up waits for a
// lock another connection holds: the child prints "ended" only when the
// preparation stopped in time, and exits normally.
TEST(SpareExitChild, DISABLED_EndsWhileTheWarmUpWaits)
{
    const QString prog = QDir(pvtest::tempDir()).filePath("prog");
    ASSERT_TRUE(QDir().mkpath(prog));
    QFile path(prog + "/path.txt");
    ASSERT_TRUE(path.open(QIODevice::WriteOnly));
    path.write(qgetenv(exitChildDatabase) + "\r\n");
    path.close();
    setProgramFolder(prog);
    ASSERT_TRUE(readPathFile());
    ASSERT_TRUE(openMainConnection());
    session().curCompAutokey = 1;
    session().curUserType = QStringLiteral("Admin");
    db::Connection locker(QStringLiteral("locker"));
    ASSERT_TRUE(locker.open(db::mainCon().connInfo()));
    ASSERT_TRUE(db::exec(locker, pvtest::onPostgres() ? "BEGIN" : "BEGIN EXCLUSIVE"));
    if (pvtest::onPostgres()) {
        ASSERT_TRUE(db::exec(locker, "LOCK TABLE tblChequeDet IN ACCESS EXCLUSIVE MODE"));
    }
    reg::prepareOpening();
    EXPECT_FALSE(spare::waitReady(500)) << "the warm-up waits for the lock";
    std::printf("waiting\n");
    Forms::unloadAll();
    spare::endPreparation(3, 5000);
    std::printf("ended\n");
    std::fflush(stdout);
    db::exec(locker, "ROLLBACK");
}

TEST(SpareExitTest, AProgramEndedWhileTheWarmUpWaitsNeitherHangsNorCrashes)
{
    pvtest::TempDatabase tdb;
    {
        db::Connection con(QStringLiteral("setup"));
        ASSERT_TRUE(con.open(tdb.connInfo()));
        ASSERT_TRUE(schema::ensure(con).ok);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(exitChildDatabase, tdb.pathLine());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=SpareExitChild.*"});
    ASSERT_TRUE(child.waitForStarted());
    // Bounded only so that a child that hangs ends the test.
    const bool finished = child.waitForFinished(pvtest::patienceMs);
    if (!finished)
        child.kill();
    const QByteArray output = child.readAll();
    EXPECT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("waiting\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("ended\n")) << output.toStdString();
}

} // namespace
