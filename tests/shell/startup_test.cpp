#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include "core/config.h"
#include "core/session.h"
#include "data/connection.h"
#include "data/password.h"
#include "data/schema.h"
#include "platform/db.h"
#include "platform/settings.h"
#include "shell/frmlogin.h"
#include "shell/frmSQL.h"
#include "shell/frmsplash.h"
#include "shell/startup.h"
#include "program_fixture.h"
#include "scripted_dialogs.h"
#include "testenv.h"
#include "userinput.h"

using namespace pv;

namespace {

class StartupRoad : public testing::Test {
protected:
    void SetUp() override
    {
        prog = QDir(pvtest::tempDir()).filePath("prog");
        ASSERT_TRUE(QDir(prog).mkpath("LNG"));
        ASSERT_TRUE(QDir(pvtest::tempDir()).mkpath("home"));
        setProgramFolder(prog);
        for (const QString f : {"English_lng.ini", "Arabic_lng.ini"})
            ASSERT_TRUE(QFile::copy(pvtest::dataDir() + "/LNG/" + f, prog + "/LNG/" + f));
        QFile path(prog + "/path.txt");
        ASSERT_TRUE(path.open(QIODevice::WriteOnly));
        path.write(tdb.pathLine().toUtf8() + "\r\n");
        path.close();
        startup::setEndProgramHandler([this] { ++ends; });
    }
    void TearDown() override
    {
        startup::setEndProgramHandler({});
        setProgramFolder({});
    }

    coretest::TemporaryHome home;
    pvtest::TempDatabase tdb;
    QString prog;
    int ends = 0;
};

} // namespace

TEST_F(StartupRoad, FromMainToTheHandOverOnAnEmptyDatabase)
{
    startup::Main();
    ASSERT_TRUE(Forms::isLoaded<frmLogin>());
    frmLogin& login = form<frmLogin>();
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(session().curTheme, "Olive") << "the login window reads the theme again";
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    EXPECT_EQ(login.cmbLst->currentText(), "Default Company");
    EXPECT_EQ(login.Text1->text(), "admin");

    // The first Admin has no password yet: he chooses one, and that is all.
    pvtest::dialogs().inputs = {"first pass", "first pass"};
    QTest::mouseClick(login.Command1, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().secretPrompts.size(), 2);
    ASSERT_TRUE(Forms::isLoaded<frmSplash>());
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(session().curUserName, "Admin");
    EXPECT_EQ(session().curUserType, "Admin");

    // The hand-over waits for the splash's own two-second timer: asked of
    // the timer, not measured from here, since the click may return late.
    QTimer* handOverTimer = form<frmSplash>().Timer1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return handOverTimer->isActive() || ends > 0; }, pvtest::patienceMs));
    EXPECT_EQ(handOverTimer->interval(), 2000);
    EXPECT_EQ(ends, 0) << "not handed over before the timer fires";
    QSignalSpy fired(handOverTimer, &QTimer::timeout);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, pvtest::patienceMs));
    EXPECT_EQ(fired.count(), 1);
    EXPECT_FALSE(Forms::isLoaded<frmSplash>());
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    EXPECT_EQ(session().stdDateFormat, "dd-MM-yyyy");
    EXPECT_EQ(session().chqDateFormat, "dd-MM-yyyy");
}

TEST_F(StartupRoad, AnIncompletePathFileEndsTheProgramAtItsMessage)
{
    for (const char* content : {"sqlite;Ledger.mdb", "sqlite;Ledger.mdb;user"}) {
        SCOPED_TRACE(content);
        coretest::writeFile(prog + "/path.txt", QByteArray(content) + "\r\n");
        pvtest::dialogs().clear();
        ends = 0;
        startup::Main();
        EXPECT_EQ(ends, 1);
        ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
        EXPECT_EQ(pvtest::dialogs().messages[0].title, "Check the path.txt file");
        EXPECT_FALSE(Forms::isLoaded<frmLogin>());
        EXPECT_FALSE(db::mainCon().isOpen());
        EXPECT_FALSE(QFile::exists(prog + "/Ledger.mdb")) << "no database is made up";
    }
}

TEST_F(StartupRoad, SplashFormatsAndProgressStrip)
{
    settings::saveSetting("Quelvar", "Settings", "dFormat", "MM/dd/yyyy");
    session().stdDateFormat = "x";
    readPathFile();
    ASSERT_TRUE(openMainConnection());
    frmSplash& splash = form<frmSplash>();
    EXPECT_EQ(splash.progressTwips(), 615);
    splash.Timer2->stop();
    for (int n = 1; n <= 3; ++n) {
        splash.Timer2_Timer();
        EXPECT_EQ(splash.progressTwips(), 615 + 40 * n);
        EXPECT_EQ(splash.Label6->width(), twipsToPx(615 + 40 * n));
    }
    splash.Form_Activate();
    EXPECT_EQ(session().stdDateFormat, "dd-MM-yyyy");
    EXPECT_EQ(session().chqDateFormat, "MM/dd/yyyy");
    EXPECT_TRUE(splash.Timer1->isActive());
    EXPECT_EQ(splash.Timer1->interval(), 2000);
    EXPECT_EQ(ends, 0);
}

TEST_F(StartupRoad, ATickBeforeTheProbesHaveRunWaitsForThem)
{
    readPathFile();
    ASSERT_TRUE(openMainConnection());
    frmSplash& splash = form<frmSplash>();
    splash.Timer1_Timer();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Forms::isLoaded<frmSplash>());
    EXPECT_EQ(ends, 0);
    splash.Form_Activate();
    EXPECT_FALSE(splash.Timer1->isActive());
    EXPECT_EQ(ends, 0) << "the hand-over comes after the activation handler";
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(Forms::isLoaded<frmSplash>());
}

TEST_F(StartupRoad, MissingColumnsAreFixedInProbeOrderBeforeTheHandOver)
{
    readPathFile();
    ASSERT_TRUE(openMainConnection());
    for (const char* column : {"sec", "towords"})
        ASSERT_TRUE(db::exec(db::mainCon(), QString("ALTER TABLE tblChequeDet DROP COLUMN %1").arg(column)))
            << db::mainCon().lastError().toStdString();
    int messagesAtHandOver = -1;
    startup::setEndProgramHandler([&] {
        ++ends;
        messagesAtHandOver = int(pvtest::dialogs().messages.size());
    });

    startup::Main();
    pvtest::dialogs().inputs = {"first pass", "first pass"};
    form<frmLogin>().Command1_Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, pvtest::patienceMs));
    EXPECT_EQ(pvtest::dialogs().texts(), (QStringList{"Database Updated", "Database Updated"}));
    EXPECT_EQ(messagesAtHandOver, 2);
    EXPECT_TRUE(db::RecordSet(db::mainCon()).open("select sec, towords from tblChequeDet"));
}

namespace {

const char* const heldFileVariable = "PV_TEST_HELD_FILE";
const char* const heldLockVariable = "PV_TEST_HELD_LOCK";

// Another program holding the database's lock, in a process of its own (a
// file's lock; on a server, a writer's transaction): the lock is taken,
// "held" said, and kept until the test closes the program's input (or,
// should the test hang, for the test's patience). Told "writer", it lets go
// of an exclusive hold and keeps a writer's lock instead ("writer held").
TEST(AnotherProgram, DISABLED_HoldsTheDatabaseFile)
{
    const QString database = qEnvironmentVariable(heldFileVariable);
    if (database.isEmpty())
        GTEST_SKIP() << "run by the start-up test only";
    // The database as path.txt names it: a file, or a server's database.
    const QStringList server = qEnvironmentVariable("PLUMAVEX_TEST_PG").split(':');
    db::ConnectionInfo at;
    at.database = database;
    at.connectTimeoutSeconds = 1;
    if (pvtest::onPostgres()) {
        at.engine = db::Engine::Postgres;
        at.host = server.value(0);
        at.port = server.value(1).toInt();
        at.user = server.value(2);
    }
    db::Connection con(QStringLiteral("anotherProgram"));
    ASSERT_TRUE(con.open(at, db::NewFile::Refuse)) << con.lastError().toStdString();
    const bool exclusive = qEnvironmentVariable(heldLockVariable) == QLatin1String("exclusive");
    // A writer's transaction holds the write lock, readers go on; an
    // exclusive hold of a file keeps readers out too, as the company table
    // taken whole does on a server.
    const auto holdWritersLock = [&] {
        return db::exec(con, pvtest::onPostgres() ? "BEGIN" : "BEGIN IMMEDIATE")
            && db::exec(con, "UPDATE tblCompMain SET phone = phone");
    };
    ASSERT_TRUE(exclusive ? (pvtest::onPostgres()
                                 ? db::exec(con, "BEGIN") && db::exec(con, "LOCK TABLE tblCompMain IN ACCESS EXCLUSIVE MODE")
                                 : db::exec(con, "BEGIN EXCLUSIVE"))
                          : holdWritersLock())
        << con.lastError().toStdString();
    std::printf("held\n");
    std::fflush(stdout);
    pollfd input{0, POLLIN, 0};
    char told[16] = {};
    if (::poll(&input, 1, pvtest::patienceMs) == 1 && ::read(0, told, sizeof told - 1) > 0
        && QByteArray(told).startsWith("writer")) {
        ASSERT_TRUE(db::exec(con, "ROLLBACK") && holdWritersLock()) << con.lastError().toStdString();
        std::printf("writer held\n");
        std::fflush(stdout);
        ::poll(&input, 1, pvtest::patienceMs);
    }
}

// Another program started beside this one, holding the database's lock
// (the child above) until it is let go.
class AnotherProgram {
public:
    AnotherProgram(const QString& database, const char* lock)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(heldFileVariable, database);
        env.insert(heldLockVariable, lock);
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(),
                      {"--gtest_also_run_disabled_tests", "--gtest_filter=AnotherProgram.DISABLED_HoldsTheDatabaseFile"});
        // Bounded only so that a child that hangs ends the test; holds()
        // then tells.
        if (process.waitForStarted())
            (void)QTest::qWaitFor(
                [&] {
                    said += process.readAllStandardOutput();
                    return process.state() != QProcess::Running || said.contains("held\n");
                },
                pvtest::patienceMs);
    }
    ~AnotherProgram() { letGo(); }
    bool holds() const { return process.state() == QProcess::Running && said.contains("held\n"); }
    // It lets go of its exclusive hold and keeps a writer's lock instead.
    void keepOnlyAWritersLock()
    {
        process.write("writer\n");
        process.waitForBytesWritten(pvtest::patienceMs);
        (void)QTest::qWaitFor(
            [&] {
                said += process.readAllStandardOutput();
                return process.state() != QProcess::Running || said.contains("writer held\n");
            },
            pvtest::patienceMs);
    }
    // The program ends, its lock with it.
    void letGo()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(pvtest::patienceMs));
    }

    QProcess process;
    QByteArray said;
};

// The program started while another program holds its database: a
// writer's lock costs the start nothing (the check of a database of this
// version only reads), on a file or a server; a file held exclusively (on
// a server, the company table taken whole) is said once, in words naming
// the database, at the end of the lock wait, also where the database needs
// an update, and the start goes on to the login window. The openings after
// that message look without waiting: a writer's lock the other program
// keeps then, which an update cannot pass, is not said again (nor said as a
// wait of 10 seconds that was not made).
namespace {

// What a database holds, its rows aside: its tables, indexes, sequences
// and views, and the passwords of its users as stored.
QStringList catalogueAndPasswords(db::Connection& con)
{
    QStringList out;
    db::RecordSet rs(con);
    EXPECT_TRUE(rs.open(pvtest::onPostgres()
                            ? "SELECT c.relkind::text || ' ' || c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                              "c.relnamespace WHERE n.nspname = current_schema() ORDER BY 1"
                            : "SELECT type || ' ' || name FROM sqlite_master ORDER BY 1"));
    for (; !rs.eof(); rs.moveNext())
        out << rs.text(0);
    EXPECT_TRUE(rs.open("SELECT password1 FROM tblLogin ORDER BY UserAutokey"));
    for (; !rs.eof(); rs.moveNext())
        out << rs.text(0);
    return out;
}

// The program started again on the database path.txt names, its last run
// ended (its connection closed, its login window gone): what it said.
QStringList startAgain()
{
    db::mainCon().close();
    Forms::unload<frmLogin>();
    pvtest::dialogs().clear();
    startup::Main();
    return pvtest::dialogs().texts();
}

} // namespace

// An earlier installation (this program's tables, no version) whose
// amounts, cheque numbers or dates are kept as text: no update carries
// such a register, so the start refuses it in words before it writes
// anything, on either engine, naming the column; the database is left as
// it was (no update half done, no version, passwords as they were), and so
// at the next start.
TEST_F(StartupRoad, AnEarlierInstallationWithTextAmountsNumbersOrDatesIsRefusedBeforeAnyWrite)
{
    for (const char* column : {"amt", "cno", "cdate"}) {
        SCOPED_TRACE(column);
        pvtest::TempDatabase earlier;
        db::Connection maker(QStringLiteral("maker"));
        ASSERT_TRUE(maker.open(earlier.connInfo())) << maker.lastError().toStdString();
        if (pvtest::onPostgres()) {
            ASSERT_TRUE(db::exec(maker, "CREATE EXTENSION IF NOT EXISTS citext"));
        }
        for (const schema::Table& declared : schema::mainTables()) {
            schema::Table t = declared.atVersion(1);
            for (schema::Column& c : t.columns)
                if (t.name == "tblChequeDet" && c.name == column)
                    c.type = schema::ColumnType::Text;
            ASSERT_TRUE(db::exec(maker, schema::createTableStatement(t, maker.engine()))) << maker.lastError().toStdString();
        }
        coretest::writeEarlierRows(maker);
        ASSERT_FALSE(HasFatalFailure());
        const QStringList before = catalogueAndPasswords(maker);
        coretest::writeFile(prog + "/path.txt", earlier.pathLine().toUtf8() + "\r\n");
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start == 0 ? "the first start" : "the next start");
            const QStringList said = startAgain();
            ASSERT_FALSE(said.isEmpty());
            EXPECT_TRUE(said.first().contains(QString("is not a database of this program: its table tblChequeDet is "
                                                      "not the one this program makes: its column %1 is ")
                                                  .arg(column)))
                << said.join('|').toStdString();
            for (const char* driverText : {"ERROR", "QPSQL", "INSERT", "operator", "version 9"})
                EXPECT_FALSE(said.join('|').contains(driverText)) << driverText;
            EXPECT_FALSE(db::mainCon().isOpen());
            EXPECT_EQ(schema::storedVersion(maker), 0);
            EXPECT_EQ(catalogueAndPasswords(maker), before) << "nothing written to it";
        }
        maker.close();
        Forms::unload<frmLogin>();
    }
}

// An earlier installation whose companies table holds no company the login
// reaches (none, or none with a name) is one nobody could ever log in to:
// the start refuses it in words before it writes anything, on either engine,
// and so at the next start, the database left as it was (no version, its
// rows as they were). One with a named company and no users is given its
// first user, "Admin" with the site's initial password, and he logs in.
TEST_F(StartupRoad, AnEarlierInstallationWithoutACompanyTheLoginReachesIsRefusedBeforeAnyWrite)
{
    struct Case {
        const char* what;
        QStringList statements;   // over the earlier installation's rows
        const char* refusal;      // nullptr: taken
    };
    const Case cases[] = {
        {"its companies table empty", {"DELETE FROM tblCompMain"}, "its table of companies (tblCompMain) holds none"},
        {"its only company without a name, and no users",
         {"UPDATE tblCompMain SET displayname = ''", "DELETE FROM tblLogin"},
         "none of its companies has a name"},
        {"its only company's name never given", {"UPDATE tblCompMain SET displayname = NULL"},
         "none of its companies has a name"},
        {"its one named company without users", {"DELETE FROM tblLogin"}, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pvtest::TempDatabase earlier;
        db::Connection maker(QStringLiteral("maker"));
        ASSERT_TRUE(maker.open(earlier.connInfo())) << maker.lastError().toStdString();
        if (pvtest::onPostgres()) {
            ASSERT_TRUE(db::exec(maker, "CREATE EXTENSION IF NOT EXISTS citext"));
        }
        for (const schema::Table& declared : schema::mainTables())
            ASSERT_TRUE(db::exec(maker, schema::createTableStatement(declared.atVersion(1), maker.engine())))
                << maker.lastError().toStdString();
        coretest::writeEarlierRows(maker);
        ASSERT_FALSE(HasFatalFailure());
        for (const QString& sql : k.statements)
            ASSERT_TRUE(db::exec(maker, sql)) << maker.lastError().toStdString();
        const QStringList before = catalogueAndPasswords(maker);
        const auto rows = [&] {
            return db::scalar(maker, "SELECT count(*) FROM tblCompMain").toInt() * 100
                + db::scalar(maker, "SELECT count(*) FROM tblLogin").toInt();
        };
        const int rowsBefore = rows();
        coretest::writeFile(prog + "/path.txt", earlier.pathLine().toUtf8() + "\r\n");
        for (int start = 0; start < (k.refusal ? 2 : 1); ++start) {
            SCOPED_TRACE(start == 0 ? "the first start" : "the next start");
            const QStringList said = startAgain();
            if (!k.refusal) {
                EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
                continue;
            }
            ASSERT_FALSE(said.isEmpty());
            EXPECT_TRUE(said.first().contains(
                QString("is an earlier installation of this program that has no company anybody could log in to: %1, "
                        "and a clerk logs in to a company by its name. Nothing was written to it.")
                    .arg(k.refusal)))
                << said.join('|').toStdString();
            EXPECT_FALSE(db::mainCon().isOpen());
            EXPECT_EQ(schema::storedVersion(maker), 0);
            EXPECT_EQ(catalogueAndPasswords(maker), before) << "nothing written to it";
            EXPECT_EQ(rows(), rowsBefore) << "nothing written to it";
        }
        if (!k.refusal) {
            ASSERT_TRUE(Forms::isLoaded<frmLogin>());
            frmLogin& login = form<frmLogin>();
            EXPECT_EQ(schema::storedVersion(maker), schema::currentVersion());
            EXPECT_GE(login.cmbLst->findText("Old Company"), 0) << "the company is listed";
            pvtest::dialogs().clear();
            pvtest::typeInto(login.cmbLst, "Old Company");
            pvtest::typeInto(login.Text1, "admin");
            pvtest::typeInto(login.Text2, "");
            pvtest::dialogs().inputs = {"first pass", "first pass"};
            pvtest::click(login.Command1);
            EXPECT_TRUE(Forms::isLoaded<frmSplash>()) << pvtest::dialogs().texts().join('|').toStdString();
            EXPECT_EQ(session().curUserName, "Admin");
            Forms::unloadAll();
        }
        maker.close();
        db::mainCon().close();
        Forms::unload<frmLogin>();
    }
}

TEST_F(StartupRoad, AFileHeldByAnotherProgramIsSaidOnceAndTheStartGoesOn)
{
    struct Case {
        const char* what;
        const char* lock;
        int version;             // the database's version as the other program holds it
        bool releasedWhenSaid;   // the user closes the other program on reading the message
        bool said;
        bool writerWhenSaid = false;   // the other program then keeps a writer's lock instead
    };
    const int current = schema::currentVersion();
    const Case cases[] = {
        {"a writer's lock on a database of this version", "reserved", current, false, false},
        {"an exclusive hold, let go when the message is read", "exclusive", current, true, true},
        {"an exclusive hold through the whole start, on a database that needs an update", "exclusive", current - 1,
         false, true},
        {"an exclusive hold, then a writer's lock, on a database that needs an update", "exclusive", current - 1,
         false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pvtest::TempDatabase held;
        {
            db::Connection maker(QStringLiteral("maker"));
            ASSERT_TRUE(maker.open(held.connInfo())) << maker.lastError().toStdString();
            ASSERT_TRUE(schema::ensure(maker, c.version).ok);
        }
        coretest::writeFile(prog + "/path.txt", held.pathLine().toUtf8() + "\r\n");
        db::mainCon().close();
        pvtest::dialogs().clear();

        AnotherProgram other(held.connInfo().database, c.lock);
        ASSERT_TRUE(other.holds()) << other.said.toStdString();
        if (c.releasedWhenSaid)
            pvtest::dialogs().whileShown = [&](const dlg::Message&) { other.letGo(); };
        if (c.writerWhenSaid)
            pvtest::dialogs().whileShown = [&](const dlg::Message&) { other.keepOnlyAWritersLock(); };

        startup::Main();
        const bool heldThroughout = other.holds();
        other.letGo();

        ASSERT_TRUE(Forms::isLoaded<frmLogin>()) << "the start goes on to the login window";
        const QStringList texts = pvtest::dialogs().texts();
        if (!c.said) {
            EXPECT_TRUE(texts.isEmpty()) << texts.join('|').toStdString();
        } else {
            ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
            EXPECT_TRUE(texts[0].contains(held.connInfo().database)) << texts[0].toStdString();
            EXPECT_TRUE(texts[0].contains(pvtest::onPostgres()
                                              ? "is busy: another desktop or program kept the database"
                                              : "is busy: another desktop or program kept it locked for the 10 seconds"))
                << texts[0].toStdString();
            EXPECT_TRUE(texts[0].contains("locked for the 10 seconds this program waits")) << texts[0].toStdString();
            EXPECT_FALSE(texts[0].contains("database is locked")) << texts[0].toStdString();
            EXPECT_FALSE(texts[0].contains('[')) << "no statement: " << texts[0].toStdString();
        }
        // Once the other program has let go the database is there as it was,
        // brought up to this version by the next opening where it needed it.
        // (A file is said before the login window lists the companies; a
        // server's table by that listing.)
        const bool readersKeptOut = (heldThroughout || pvtest::onPostgres()) && QByteArray(c.lock) == "exclusive";
        if (!c.writerWhenSaid) {
            EXPECT_EQ(form<frmLogin>().cmbLst->findText("Default Company") >= 0, !readersKeptOut);
        }
        ASSERT_TRUE(openMainConnection()) << db::mainCon().lastError().toStdString();
        EXPECT_EQ(schema::storedVersion(db::mainCon()), current);
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT count(*) FROM tblCompMain").toInt(), 1);
        Forms::unloadAll();
        db::mainCon().close();
    }
}

// The login window as the user meets it after a start on a database that
// could not be read: when nothing could be typed, Login reads the
// companies again (and says so) instead of checking a name and password;
// then the user types them and logs in, with no restart, and no message
// says a password is wrong.
void logInAsAUserDoes(frmLogin& login, const QString& password, std::optional<QString> firstPassword = std::nullopt)
{
    if (!login.Text1->isEnabled()) {
        pvtest::dialogs().clear();
        pvtest::click(login.Command1);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{login.lbl7->text()});
    }
    EXPECT_GE(login.cmbLst->findText("Default Company"), 0) << "the companies are listed";
    ASSERT_TRUE(login.Text1->isEnabled() && login.Text2->isEnabled()) << "the name and password can be typed";
    pvtest::dialogs().clear();
    pvtest::typeInto(login.Text1, "admin");
    pvtest::typeInto(login.Text2, password);
    if (firstPassword)
        pvtest::dialogs().inputs = {*firstPassword, *firstPassword};
    pvtest::click(login.Command1);
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    EXPECT_TRUE(Forms::isLoaded<frmSplash>()) << "logged in";
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(session().curUserName, "Admin");
}

// The start beside a file another program holds exclusively (on a server,
// the company table taken whole: the connection opens, the list alone
// fails), let go while the start's message shows or only once the login
// window is there: Login then lists the companies and the window takes the
// name and password.
TEST_F(StartupRoad, AfterAStartOnAHeldFileTheLoginTakesTheNameAndPasswordOnceTheFileIsFree)
{
    for (const bool letGoWhenSaid : {true, false}) {
        SCOPED_TRACE(letGoWhenSaid ? "let go while the message shows" : "held through the whole start");
        pvtest::TempDatabase held;
        {
            db::Connection maker(QStringLiteral("maker"));
            ASSERT_TRUE(maker.open(held.connInfo())) << maker.lastError().toStdString();
            ASSERT_TRUE(schema::ensure(maker).ok);
            ASSERT_TRUE(db::exec(maker, "UPDATE tblLogin SET password1 = ?", {hashPassword("secret")}));
        }
        coretest::writeFile(prog + "/path.txt", held.pathLine().toUtf8() + "\r\n");
        db::mainCon().close();
        pvtest::dialogs().clear();

        AnotherProgram other(held.connInfo().database, "exclusive");
        ASSERT_TRUE(other.holds()) << other.said.toStdString();
        if (letGoWhenSaid)
            pvtest::dialogs().whileShown = [&](const dlg::Message&) { other.letGo(); };
        startup::Main();
        pvtest::dialogs().whileShown = {};
        other.letGo();
        ASSERT_EQ(pvtest::dialogs().texts().size(), 1) << pvtest::dialogs().texts().join('|').toStdString();
        ASSERT_TRUE(Forms::isLoaded<frmLogin>());
        frmLogin& login = form<frmLogin>();
        ASSERT_TRUE(login.isVisible());

        logInAsAUserDoes(login, "secret");
        Forms::unloadAll();
        db::mainCon().close();
    }
}

// A start on a database file this user's program had and that is gone: the
// start says so and opens the connection settings, where Test Connection,
// on the user's Yes, begins a new database; the login window then lists
// its companies and takes the name and password, with no restart.
TEST_F(StartupRoad, AGoneFileBegunAnewInTheConnectionSettingsLetsTheLoginGoOn)
{
    if (pvtest::onPostgres())
        GTEST_SKIP() << "a server database is no file to lose";
    const QString file = tdb.connInfo().database;
    readPathFile();
    ASSERT_TRUE(openMainConnection()) << db::mainCon().lastError().toStdString();
    db::mainCon().close();
    ASSERT_TRUE(QFile::remove(file));

    startup::Main();
    ASSERT_EQ(pvtest::dialogs().texts().size(), 1) << pvtest::dialogs().texts().join('|').toStdString();
    EXPECT_TRUE(pvtest::dialogs().lastText().contains(file)) << pvtest::dialogs().lastText().toStdString();
    ASSERT_TRUE(Forms::isLoaded<frmSQL>() && form<frmSQL>().isVisible());
    ASSERT_TRUE(Forms::isLoaded<frmLogin>());
    frmLogin& login = form<frmLogin>();
    ASSERT_TRUE(login.isVisible());

    pvtest::dialogs().clear();
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    pvtest::click(form<frmSQL>().Command2);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Connection Success");
    EXPECT_TRUE(QFile::exists(file));
    form<frmSQL>().close();

    // The new database's Admin has no password yet: he chooses one.
    logInAsAUserDoes(login, "", QStringLiteral("first pass"));
}

// A window's opening on the connection the last window left, while another
// program holds the file: a writer's lock costs nothing; a file held
// exclusively is said once, in words, at the end of the busy time-out,
// without a second wait on a connection opened anew; let go, the next
// opening keeps going as before.
TEST_F(StartupRoad, AWindowsOpeningBesideAFileHeldByAnotherProgram)
{
    if (pvtest::onPostgres())
        GTEST_SKIP() << "a server database has no file for another program to hold";
    readPathFile();
    ASSERT_TRUE(openMainConnection()) << db::mainCon().lastError().toStdString();
    for (const char* lock : {"reserved", "exclusive"}) {
        SCOPED_TRACE(lock);
        pvtest::dialogs().clear();
        AnotherProgram other(tdb.connInfo().database, lock);
        ASSERT_TRUE(other.holds()) << other.said.toStdString();
        const bool exclusive = QByteArray(lock) == "exclusive";
        EXPECT_EQ(openMainConnection(), !exclusive);
        const QStringList texts = pvtest::dialogs().texts();
        ASSERT_EQ(texts.size(), exclusive ? 1 : 0) << texts.join('|').toStdString();
        if (exclusive) {
            EXPECT_TRUE(texts[0].contains(tdb.connInfo().database)) << texts[0].toStdString();
            EXPECT_TRUE(texts[0].contains("is busy")) << texts[0].toStdString();
            EXPECT_FALSE(texts[0].contains('[')) << "no statement: " << texts[0].toStdString();
            EXPECT_FALSE(Forms::isLoaded<frmSQL>()) << "no matter of connection settings";
        }
        other.letGo();
        ASSERT_TRUE(openMainConnection()) << db::mainCon().lastError().toStdString();
        EXPECT_EQ(schema::storedVersion(db::mainCon()), schema::currentVersion());
        EXPECT_EQ(pvtest::dialogs().texts().size(), texts.size());
    }
}

} // namespace
