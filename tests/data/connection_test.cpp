#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <sql.h>
#include <sqlext.h>
#include <cstdio>

#include "core/config.h"
#include "core/session.h"
#include "data/connection.h"
#include "data/readonlyconnection.h"
#include "data/spareconnection.h"
#include "data/schema.h"
#include "shell/frmSQL.h"
#include "coretest.h"
#include "platform/settings.h"
#include "scripted_dialogs.h"
#include "testenv.h"

using namespace pv;

using coretest::writeFile;

namespace {

class ConnectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        prog = QDir(pvtest::tempDir()).filePath("prog");
        ASSERT_TRUE(QDir().mkpath(prog));
        setProgramFolder(prog);
    }
    void TearDown() override { setProgramFolder({}); }

    void usePathLine(const QString& line)
    {
        writeFile(prog + "/path.txt", line.toUtf8() + "\r\n");
        readPathFile();
    }

    QString prog;
};

TEST_F(ConnectionTest, OpensTheDatabaseOfPathTxtAndCreatesItsSchema)
{
    pvtest::TempDatabase tdb;
    usePathLine(tdb.pathLine());
    ASSERT_TRUE(openMainConnection()) << db::mainCon().lastError().toStdString();
    EXPECT_EQ(db::scalar(db::mainCon(), "SELECT displayname FROM tblCompMain").toString(), "Default Company");
    // Every call replaces the connection; the schema is made only once.
    ASSERT_TRUE(openMainConnection());
    EXPECT_EQ(db::scalar(db::mainCon(), "SELECT count(*) FROM tblLogin").toInt(), 1);
    EXPECT_FALSE(Forms::isLoaded<frmSQL>());
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
}

TEST_F(ConnectionTest, EmbeddedDatabaseLiesInTheDataFolder)
{
    const QString data = QDir(pvtest::tempDir()).filePath("data");
    ASSERT_TRUE(QDir().mkpath(data));
    writeFile(prog + "/database.dat", (data + "/Quelvar.mdb").toUtf8());
    usePathLine("sqlite;Quelvar.mdb;;");
    ASSERT_TRUE(openMainConnection()) << db::mainCon().lastError().toStdString();
    EXPECT_EQ(db::mainCon().connInfo().database, data + "/Quelvar.mdb");
    EXPECT_TRUE(QFile::exists(data + "/Quelvar.mdb"));

    QFile::remove(prog + "/database.dat");
    ASSERT_TRUE(openMainConnection());
    EXPECT_EQ(db::mainCon().connInfo().database, prog + "/Quelvar.mdb");
}

TEST_F(ConnectionTest, AuthenticationSettingDecidesWhatIsSent)
{
    struct Case {
        std::optional<QString> aut;
        bool sent;
    };
    const Case cases[] = {
        {std::nullopt, true},
        {QString("SQL Authentication"), true},
        {QString("sql authentication"), false},
        {QString("Windows Authentication"), false},
    };
    session().sqlHost = "db.example:5544";
    session().sqlDatabase = "cheques";
    session().sqlUser = "clerk";
    session().sqlPassword = "pw";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aut.value_or("(unset)").toStdString());
        if (c.aut)
            settings::saveSetting("Queue", "Sql", "aut", *c.aut);
        std::optional<db::ConnectionInfo> connInfo = mainConnectionInfo();
        ASSERT_TRUE(connInfo);
        EXPECT_EQ(connInfo->engine, db::Engine::Postgres);
        EXPECT_EQ(connInfo->host, "db.example");
        EXPECT_EQ(connInfo->port, 5544);
        EXPECT_EQ(connInfo->database, "cheques");
        EXPECT_EQ(connInfo->connectTimeoutSeconds, 10);
        EXPECT_EQ(connInfo->sendPassword, c.sent);
        EXPECT_EQ(connInfo->user, c.sent ? "clerk" : "");
        EXPECT_EQ(connInfo->password, c.sent ? "pw" : "");
    }
    session().sqlHost = "db.example:port";
    QString error;
    EXPECT_FALSE(mainConnectionInfo(&error));
    EXPECT_TRUE(error.contains("port"));
}

TEST_F(ConnectionTest, FailureOpensTheSettingsWindowAndTheCallerGoesOn)
{
    const QString lines[] = {"127.0.0.1:1;nodb;clerk;secret", "sqlite;;;"};
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        usePathLine(line);
        EXPECT_FALSE(openMainConnection());
        EXPECT_FALSE(db::mainCon().isOpen());
        ASSERT_TRUE(Forms::isLoaded<frmSQL>());
        frmSQL& w = form<frmSQL>();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.windowTitle(), "SQL Connection Settings");
        EXPECT_EQ(w.txthost->text(), session().sqlHost);
        EXPECT_EQ(w.txtPass->echoMode(), QLineEdit::Password);
        EXPECT_EQ(w.Combo1->currentText(), "SQL Authentication");
        Forms::unload<frmSQL>();
    }
}

TEST_F(ConnectionTest, TestConnectionUsesPathTxtNotTheBoxes)
{
    usePathLine("127.0.0.1:1;nodb;clerk;secret");
    frmSQL& w = form<frmSQL>();
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Connection Failed");

    pvtest::TempDatabase tdb;
    writeFile(prog + "/path.txt", tdb.pathLine().toUtf8());
    readPathFile();
    w.txthost->setText("nonsense");
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Connection Success");
    EXPECT_TRUE(db::mainCon().isOpen());
}

// A database file that was there and is gone (deleted, moved away while
// the program runs) is made again by no road that opens it: a window's
// opening says so naming the path, a connection opened ahead for a window
// and a report's read-only one fail; only the connection settings window
// makes it, when the user says so.
TEST_F(ConnectionTest, AFileThatIsGoneIsMadeAgainOnlyOnTheUsersSay)
{
    if (pvtest::onPostgres())
        GTEST_SKIP() << "a server database is no file to lose";
    pvtest::TempDatabase tdb;
    usePathLine(tdb.pathLine());
    const QString file = tdb.connInfo().database;
    ASSERT_TRUE(openMainConnection()) << db::mainCon().lastError().toStdString();
    ASSERT_TRUE(QFile::exists(file)) << "the first opening makes the database";
    ASSERT_TRUE(db::exec(db::mainCon(), "UPDATE tblCompMain SET displayname = 'Ours'"));
    ASSERT_TRUE(QFile::remove(file));

    EXPECT_FALSE(openMainConnection());
    ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
    EXPECT_TRUE(pvtest::dialogs().lastText().contains(file)) << pvtest::dialogs().lastText().toStdString();
    EXPECT_TRUE(pvtest::dialogs().lastText().contains("moved, renamed or deleted"));
    EXPECT_TRUE(Forms::isLoaded<frmSQL>()) << "where the user may begin a new database";
    EXPECT_FALSE(QFile::exists(file));

    spare::prepare(tdb.connInfo(), [](db::Connection&, const std::atomic<bool>&) {});
    EXPECT_FALSE(spare::waitReady(pvtest::patienceMs));
    EXPECT_FALSE(QFile::exists(file)) << "a connection opened ahead";
    {
        ReadOnlyConnection report(db::mainCon(), 1000, 1000);
        EXPECT_FALSE(report.ok());
        EXPECT_FALSE(QFile::exists(file)) << "a report's connection";
    }

    // Test Connection asks; No leaves the file gone, Yes begins a new one.
    frmSQL& w = form<frmSQL>();
    for (const dlg::Answer answer : {dlg::Answer::No, dlg::Answer::Yes}) {
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {answer};
        QTest::mouseClick(w.Command2, Qt::LeftButton);
        ASSERT_EQ(pvtest::dialogs().messages.size(), 2) << pvtest::dialogs().texts().join('|').toStdString();
        EXPECT_TRUE(pvtest::dialogs().messages[0].text.contains(file));
        EXPECT_EQ(pvtest::dialogs().messages[0].buttons, dlg::Buttons::YesNo);
        const bool made = answer == dlg::Answer::Yes;
        EXPECT_EQ(pvtest::dialogs().lastText(), made ? "Connection Success" : "Connection Failed");
        EXPECT_EQ(QFile::exists(file), made);
    }
    EXPECT_EQ(db::scalar(db::mainCon(), "SELECT displayname FROM tblCompMain").toString(), "Default Company");
}

// The main database and the pictures file both lost to another process (a
// newcomer rebuilding the program's folder, a failed copy): the connection
// settings' Test Connection names both, and its Yes begins both anew, the
// pictures file with the database.
TEST_F(ConnectionTest, BothFilesLostAreBegunAnewOnTheOneYesOfTheConnectionSettings)
{
    if (pvtest::onPostgres())
        GTEST_SKIP() << "a server database is no file to lose";
    struct Case {
        const char* what;
        QStringList lose;   // the other process's command, the files appended
        const char* mainWords;
        const char* pictureWords;
    };
    const Case cases[] = {
        {"deleted", {"rm", "-f"}, "is not there", "is not there either"},
        {"emptied", {"truncate", "-s", "0"}, "is empty (0 bytes)", "is empty (0 bytes) too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pvtest::TempDatabase tdb;
        usePathLine(tdb.pathLine());
        const QString file = tdb.connInfo().database, pictures = prog + "/imData.mdb";
        ASSERT_TRUE(openMainConnection()) << db::mainCon().lastError().toStdString();
        openImageDb();
        ASSERT_TRUE(db::imgCon().isOpen());
        db::mainCon().close();
        db::imgCon().close();
        ASSERT_EQ(QProcess::execute(c.lose.front(), c.lose.mid(1) << file << pictures), 0);

        Forms::unload<frmSQL>();
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        QTest::mouseClick(form<frmSQL>().Command2, Qt::LeftButton);
        ASSERT_EQ(pvtest::dialogs().messages.size(), 2) << pvtest::dialogs().texts().join('|').toStdString();
        const QString question = pvtest::dialogs().messages[0].text;
        EXPECT_TRUE(question.contains(file) && question.contains(c.mainWords)) << question.toStdString();
        EXPECT_TRUE(question.contains(pictures) && question.contains(c.pictureWords)) << question.toStdString();
        EXPECT_EQ(pvtest::dialogs().lastText(), "Connection Success");
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT displayname FROM tblCompMain").toString(), "Default Company");
        ASSERT_TRUE(db::imgCon().isOpen()) << "the pictures file begun with it";
        EXPECT_TRUE(schema::tableExists(db::imgCon(), "tblimg"));
        EXPECT_GT(QFileInfo(pictures).size(), 0);
        db::imgCon().close();
        db::mainCon().close();
    }
}

const char* const otherRunFolder = "PV_TEST_OTHER_RUN_FOLDER";
const char* const otherRunSettings = "PV_TEST_OTHER_RUN_SETTINGS";

// Another run of the program (a process of its own) on the same program
// folder and the same user's settings: its windows open the main database
// and the login window the pictures, and it says whether they could
// ("opened", "pictures opened") or not ("refused", "pictures refused").
TEST(AnotherRun, DISABLED_OpensTheMainDatabase)
{
    const QString folder = qEnvironmentVariable(otherRunFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by the restart test only";
    settings::setRoot(qEnvironmentVariable(otherRunSettings));
    setProgramFolder(folder);
    readPathFile();
    const bool opened = openMainConnection();
    std::printf("%s\n", opened ? "opened" : "refused");
    openImageDb();
    std::printf("pictures %s\n", db::imgCon().isOpen() ? "opened" : "refused");
    for (const dlg::Message& m : pvtest::dialogs().messages)
        std::printf("said: %s\n", qPrintable(m.text));
    std::fflush(stdout);
    setProgramFolder({});
}

// A start of the program in a process of its own, on this test's program
// folder and user's settings: what it printed.
QString runAnotherStart(const QString& prog)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(otherRunFolder, prog);
    env.insert(otherRunSettings, settings::root());
    program.setProcessEnvironment(env);
    program.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_also_run_disabled_tests", "--gtest_filter=AnotherRun.DISABLED_OpensTheMainDatabase"});
    EXPECT_TRUE(program.waitForFinished(pvtest::patienceMs));
    return QString::fromUtf8(program.readAllStandardOutput());
}

// The first start on a fresh folder makes the database; once the file is
// moved away, a later start (a run of its own, the same user's settings)
// says so naming the path and makes none in its place.
TEST_F(ConnectionTest, AFileThatIsGoneIsNotMadeAgainByALaterStart)
{
    if (pvtest::onPostgres())
        GTEST_SKIP() << "a server database is no file to lose";
    pvtest::TempDatabase tdb;
    usePathLine(tdb.pathLine());
    const QString file = tdb.connInfo().database;
    const auto run = [&] { return runAnotherStart(prog); };
    const QString first = run();
    EXPECT_TRUE(first.contains("opened\n")) << first.toStdString();
    ASSERT_TRUE(QFile::exists(file)) << "the first start makes the database";
    ASSERT_TRUE(QFile::rename(file, file + ".moved"));

    const QString later = run();
    EXPECT_TRUE(later.contains("refused\n")) << later.toStdString();
    EXPECT_TRUE(later.contains("said: ") && later.contains(file) && later.contains("moved, renamed or deleted"))
        << later.toStdString();
    EXPECT_FALSE(QFile::exists(file)) << "no new database in its place";
    ASSERT_TRUE(QFile::rename(file + ".moved", file));
    const QString back = run();
    EXPECT_TRUE(back.contains("opened\n")) << back.toStdString();
}

// The main database and the pictures file, each as a start finds it (a
// run of its own, the same user's settings): the first start makes both,
// from files of 0 bytes too (a fresh installation's); one this user's
// program had, emptied to 0 bytes by another program or gone, is said by a
// later start naming its path, in words, and neither used nor made: it is
// left as it was found. Put back, it opens again.
TEST_F(ConnectionTest, AFileEmptiedOrGoneIsSaidByALaterStartAndNeitherUsedNorMade)
{
    pvtest::TempDatabase tdb;
    usePathLine(tdb.pathLine());
    const QString mainFile = tdb.connInfo().database;
    const QString pictures = prog + "/imData.mdb";
    if (!pvtest::onPostgres())
        writeFile(mainFile, "");
    writeFile(pictures, "");
    const QStringList first = runAnotherStart(prog).split('\n');
    EXPECT_TRUE(first.contains("opened") && first.contains("pictures opened") && first.filter("said: ").isEmpty())
        << first.join('\n').toStdString();
    EXPECT_GT(QFileInfo(pictures).size(), 0) << "the first start makes the pictures file a database";
    if (!pvtest::onPostgres()) {
        EXPECT_GT(QFileInfo(mainFile).size(), 0) << "and the main file";
    }

    struct Case {
        const char* what;
        bool mainDatabase;   // else the pictures file
        bool emptied;        // else removed
        const char* words;
    };
    const Case cases[] = {
        {"the main file emptied", true, true, "is empty (0 bytes): another program emptied it"},
        {"the main file deleted", true, false, "is not there: it was moved, renamed or deleted"},
        {"the pictures emptied", false, true, "is empty (0 bytes): another program emptied it"},
        {"the pictures deleted", false, false, "is not there: it was moved, renamed or deleted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mainDatabase && pvtest::onPostgres())
            continue;   // a server database is no file to lose
        const QString file = c.mainDatabase ? mainFile : pictures;
        ASSERT_TRUE(QFile::copy(file, file + ".kept"));
        if (c.emptied)
            writeFile(file, "");
        else
            ASSERT_TRUE(QFile::remove(file));

        const QStringList later = runAnotherStart(prog).split('\n');
        const QString shown = later.join('\n');
        EXPECT_TRUE(later.contains(c.mainDatabase ? "refused" : "opened")) << shown.toStdString();
        EXPECT_TRUE(later.contains(c.mainDatabase ? "pictures opened" : "pictures refused")) << shown.toStdString();
        const QStringList said = later.filter(QRegularExpression("^said: "));
        ASSERT_EQ(said.size(), 1) << shown.toStdString();
        EXPECT_TRUE(said[0].contains(file) && said[0].contains(c.words)) << said[0].toStdString();
        EXPECT_FALSE(said[0].contains('[')) << "no statement: " << said[0].toStdString();
        EXPECT_EQ(QFileInfo::exists(file), c.emptied) << "nothing made in its place";
        EXPECT_EQ(QFileInfo(file).size(), 0) << "nothing written to it";

        QFile::remove(file);
        ASSERT_TRUE(QFile::rename(file + ".kept", file));
        const QStringList back = runAnotherStart(prog).split('\n');
        EXPECT_TRUE(back.contains("opened") && back.contains("pictures opened") && back.filter("said: ").isEmpty())
            << back.join('\n').toStdString();
    }
}

// Another process changes the database file while this program runs with
// its connection kept from the last window, or one opened ahead for the
// register: emptied to 0 bytes, or replaced by a database of another
// program. The next opening on either road says so naming the file, opens
// the connection settings (whose Test Connection asks before beginning
// anything) and writes nothing to the file; put back, it opens as it was.
TEST_F(ConnectionTest, AFileEmptiedOrReplacedWhileTheProgramRunsIsSaidAtTheNextOpeningAndNothingIsWritten)
{
    if (pvtest::onPostgres())
        GTEST_SKIP() << "a server database is no file to empty";
    pvtest::TempDatabase tdb;
    usePathLine(tdb.pathLine());
    const QString file = tdb.connInfo().database;
    ASSERT_TRUE(openMainConnection()) << db::mainCon().lastError().toStdString();
    ASSERT_TRUE(db::exec(db::mainCon(), "UPDATE tblCompMain SET displayname = 'Ours'"));
    const QString kept = file + ".kept";
    ASSERT_TRUE(QFile::copy(file, kept));
    const QString foreign = QDir(pvtest::tempDir()).filePath("notes.db");

    struct Case {
        const char* what;
        bool replaced;   // else emptied
        Spare road;
        const char* words;
    };
    const Case cases[] = {
        {"emptied, the connection kept", false, Spare::Leave, "is empty (0 bytes): another program emptied it"},
        {"emptied, a connection opened ahead", false, Spare::Take, "is empty (0 bytes): another program emptied it"},
        {"replaced, the connection kept", true, Spare::Leave, "holds none of this program's tables"},
        {"replaced, a connection opened ahead", true, Spare::Take, "holds none of this program's tables"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(openMainConnection()) << "the last window's connection, kept";
        if (c.road == Spare::Take) {
            spare::prepare(tdb.connInfo(), [](db::Connection&, const std::atomic<bool>&) {});
            ASSERT_TRUE(spare::waitReady(pvtest::patienceMs));
        }
        if (c.replaced) {
            db::Connection other(QStringLiteral("otherProgram"));
            db::ConnectionInfo at;
            at.database = foreign;
            ASSERT_TRUE(other.open(at));
            ASSERT_TRUE(db::exec(other, "CREATE TABLE notes (x TEXT)"));
            other.close();
            ASSERT_EQ(QProcess::execute("mv", {foreign, file}), 0);
        } else {
            ASSERT_EQ(QProcess::execute("truncate", {"-s", "0", file}), 0);
        }
        const qint64 size = QFileInfo(file).size();
        const QByteArray bytes = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        Forms::unload<frmSQL>();
        pvtest::dialogs().clear();

        EXPECT_FALSE(openMainConnection(c.road));
        ASSERT_EQ(pvtest::dialogs().messages.size(), 1) << pvtest::dialogs().texts().join('|').toStdString();
        const QString said = pvtest::dialogs().lastText();
        EXPECT_TRUE(said.contains(file) && said.contains(c.words)) << said.toStdString();
        EXPECT_FALSE(said.contains('[')) << "no statement: " << said.toStdString();
        EXPECT_EQ(Forms::isLoaded<frmSQL>(), !c.replaced) << "where the user may begin a new database";
        EXPECT_EQ(QFileInfo(file).size(), size) << "nothing written to it";
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), bytes) << "nothing written to it";
        }
        if (!c.replaced) {
            // Test Connection asks first; No begins nothing.
            pvtest::dialogs().clear();
            pvtest::dialogs().answers = {dlg::Answer::No};
            QTest::mouseClick(form<frmSQL>().Command2, Qt::LeftButton);
            EXPECT_EQ(pvtest::dialogs().messages.value(0).buttons, dlg::Buttons::YesNo);
            EXPECT_EQ(pvtest::dialogs().lastText(), "Connection Failed");
            EXPECT_EQ(QFileInfo(file).size(), 0);
        }
        spare::take(tdb.connInfo());

        // Put back, it is the database as it was.
        pvtest::dialogs().clear();
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QFile::copy(kept, file));
        ASSERT_TRUE(openMainConnection()) << db::mainCon().lastError().toStdString();
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT displayname FROM tblCompMain").toString(), "Ours");
        EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    }
}

// Another program's database at the register's path, at its first opening
// (a new installation, path.txt changed) and at every later one, the
// connection settings' own "begin" included: refused in words naming it,
// nothing written; also where it holds a table of this program's among its
// own. Only a database without any table is begun.
TEST_F(ConnectionTest, AnotherProgramsDatabaseIsRefusedAtEveryOpeningAndNeverWritten)
{
    struct Case {
        const char* what;
        QStringList statements;
        const char* words;
        const char* rowsOf = "notes";   // the table whose rows are counted
    };
    // A table that only shares a name with one of this program's is told
    // by its columns: not an earlier installation of this program.
    QStringList accounts{"CREATE TABLE tblAccount (id INTEGER, name TEXT, balance NUMERIC)"};
    for (int i = 1; i <= 50; ++i)
        accounts << QString("INSERT INTO tblAccount (id, name, balance) VALUES (%1, 'Account %1', %2)").arg(i).arg(i * 100);
    const Case cases[] = {
        {"its own tables", {"CREATE TABLE notes (x TEXT)", "INSERT INTO notes (x) VALUES ('call the bank')"},
         "holds none of this program's tables, but another program's tables (notes among them)"},
        {"one of this program's tables among its own",
         {"CREATE TABLE notes (x TEXT)", "CREATE TABLE tblCompMain (compAutokey INTEGER, displayname TEXT)"},
         "holds no version of this program and another program's tables (notes among them)"},
        {"only a table of one of this program's names", accounts,
         "is not a database of this program: the table tblAccount has the columns id, name, balance. Nothing was "
         "written to it.",
         "tblAccount"},
    };
    const auto contents = [](db::Connection& c, const char* rowsOf) {
        QStringList out;
        db::RecordSet rs(c);
        EXPECT_TRUE(rs.open(pvtest::onPostgres()
                                ? "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                                  "ORDER BY 1"
                                : "SELECT name FROM sqlite_master ORDER BY 1"));
        for (; !rs.eof(); rs.moveNext())
            out << rs.text(0);
        out << db::scalar(c, QString("SELECT count(*) FROM %1").arg(rowsOf)).toString();
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pvtest::TempDatabase tdb;
        QStringList before;
        {
            db::Connection other("otherProgram");
            ASSERT_TRUE(other.open(tdb.connInfo()));
            for (const QString& sql : c.statements)
                ASSERT_TRUE(db::exec(other, sql)) << sql.toStdString();
            before = contents(other, c.rowsOf);
        }
        const QByteArray bytes = pvtest::onPostgres() ? QByteArray() : coretest::readFile(tdb.connInfo().database);
        usePathLine(tdb.pathLine());
        for (const NewDatabase road : {NewDatabase::AtFirstOpening, NewDatabase::AtFirstOpening, NewDatabase::Make}) {
            pvtest::dialogs().clear();
            EXPECT_FALSE(openMainConnection(Spare::Leave, road));
            EXPECT_FALSE(db::mainCon().isOpen());
            ASSERT_EQ(pvtest::dialogs().messages.size(), 1) << pvtest::dialogs().texts().join('|').toStdString();
            const QString said = pvtest::dialogs().lastText();
            EXPECT_TRUE(said.contains(QDir::toNativeSeparators(tdb.connInfo().database))) << said.toStdString();
            EXPECT_TRUE(said.contains(c.words)) << said.toStdString();
            EXPECT_TRUE(said.contains("Nothing was written to it.")) << said.toStdString();
            EXPECT_FALSE(said.contains("CREATE") || said.contains('[')) << said.toStdString();
            db::Connection check("otherProgram");
            ASSERT_TRUE(check.open(tdb.connInfo()));
            EXPECT_EQ(contents(check, c.rowsOf), before) << "nothing written";
            if (!pvtest::onPostgres()) {
                EXPECT_EQ(coretest::readFile(tdb.connInfo().database), bytes) << "nothing written";
            }
        }
        Forms::unload<frmSQL>();
    }
}

TEST_F(ConnectionTest, DatabaseWithAVersionItCannotUseIsRefusedWithItsReason)
{
    struct Case {
        const char* name;
        const char* column;   // text can only be stored in a text column on PostgreSQL
        const char* version;
        const char* reason;
    };
    const Case cases[] = {
        {"made by a newer program", "INTEGER", "99", "newer version"},
        {"a version that is not a number", "TEXT", "'99x'", "no version this program can read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::dialogs().messages.clear();
        pvtest::TempDatabase tdb;
        {
            db::Connection con("newer");
            ASSERT_TRUE(con.open(tdb.connInfo()));
            const QString column = pvtest::onPostgres() ? QString(c.column) : QStringLiteral("INTEGER");
            ASSERT_TRUE(db::exec(con, QStringLiteral("CREATE TABLE tblSchemaVersion (version %1 NOT NULL)").arg(column)));
            ASSERT_TRUE(db::exec(con, QStringLiteral("INSERT INTO tblSchemaVersion (version) VALUES (%1)").arg(c.version)));
        }
        usePathLine(tdb.pathLine());
        EXPECT_FALSE(openMainConnection());
        EXPECT_FALSE(db::mainCon().isOpen());
        ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
        EXPECT_TRUE(pvtest::dialogs().lastText().contains(c.reason)) << pvtest::dialogs().lastText().toStdString();
        EXPECT_FALSE(Forms::isLoaded<frmSQL>());
        db::Connection check("newer");
        ASSERT_TRUE(check.open(tdb.connInfo()));
        EXPECT_FALSE(schema::tableExists(check, "tblCompMain"));
    }
}

TEST_F(ConnectionTest, PictureDatabaseBesideTheLocalFile)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> databaseDat;
        bool opens;
        const char* reason;
    };
    const QString data = QDir(pvtest::tempDir()).filePath("pictures");
    ASSERT_TRUE(QDir().mkpath(data));
    const Case cases[] = {
        {"beside the program", std::nullopt, true, ""},
        {"in the data folder", (data + "/Quelvar.mdb").toUtf8(), true, ""},
        {"folder missing", (data + "/gone/Quelvar.mdb").toUtf8(), false, "does not exist"},
        {"empty database.dat", QByteArray(), false, "names no folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(prog + "/database.dat");
        if (c.databaseDat)
            writeFile(prog + "/database.dat", *c.databaseDat);
        pvtest::dialogs().clear();
        db::imgCon().close();
        openImageDb();
        EXPECT_EQ(db::imgCon().isOpen(), c.opens);
        if (c.opens) {
            EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
            EXPECT_TRUE(schema::tableExists(db::imgCon(), "tblimg"));
            EXPECT_EQ(db::imgCon().connInfo().database, imageDbPath(getDbPath()));
            openImageDb();   // open already: nothing happens
            EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
        } else {
            ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
            const QString text = pvtest::dialogs().lastText();
            EXPECT_TRUE(text.startsWith("Image File Not Found               ")) << text.toStdString();
            EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
        }
    }
}

// unixODBC reads its files from these variables; the test gives it a private
// home, user list and an empty system folder, so the driver must be
// registered for the user.
class OdbcEnvironment {
public:
    OdbcEnvironment()
    {
        const QString root = QDir(pvtest::tempDir()).filePath("odbc");
        QDir().mkpath(root + "/home");
        QDir().mkpath(root + "/sys");
        for (auto& [name, value] : vars) {
            saved.push_back(qgetenv(name));
            qputenv(name, (root + value).toUtf8());
        }
    }
    ~OdbcEnvironment()
    {
        for (size_t i = 0; i < vars.size(); ++i)
            qputenv(vars[i].first, saved[i]);
    }

private:
    const std::vector<std::pair<const char*, QString>> vars{
        {"HOME", "/home"}, {"ODBCINI", "/home/odbc.ini"}, {"ODBCSYSINI", "/sys"}};
    std::vector<QByteArray> saved;
};

QStringList dataSources()
{
    QStringList out;
    SQLHENV env = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[256], desc[512];
    SQLSMALLINT nameLen = 0, descLen = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSources(env, dir, name, sizeof name, &nameLen, desc, sizeof desc, &descLen))) {
        out << QString::fromUtf8(reinterpret_cast<char*>(name));
        dir = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return out;
}

TEST_F(ConnectionTest, DataSourceReachesTheLocalFile)
{
    OdbcEnvironment odbc;
    const QString data = QDir(pvtest::tempDir()).filePath("local data");
    ASSERT_TRUE(QDir().mkpath(data));
    writeFile(prog + "/database.dat", (data + "/Quelvar.mdb").toUtf8());
    usePathLine("sqlite;Quelvar.mdb;;");
    ASSERT_TRUE(openMainConnection());

    ASSERT_TRUE(registerLocalDsn());
    ASSERT_TRUE(registerLocalDsn());   // every start registers it again
    EXPECT_EQ(dataSources().count("checkODBC"), 1);
    {
        QSqlDatabase odbcDb = QSqlDatabase::addDatabase("QODBC", "odbc_test");
        odbcDb.setDatabaseName("checkODBC");
        ASSERT_TRUE(odbcDb.open()) << odbcDb.lastError().text().toStdString();
        QSqlQuery q(odbcDb);
        ASSERT_TRUE(q.exec("SELECT displayname FROM tblCompMain"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "Default Company");
        odbcDb.close();
    }
    QSqlDatabase::removeDatabase("odbc_test");
}

} // namespace
