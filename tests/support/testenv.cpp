/*
 * Builds the fresh surroundings of each test. A temporary folder is created on first use and
 * deleted by resetting its holder at the start and end of every test. TempDatabase makes either a
 * numbered SQLite file inside that folder or a uniquely named PostgreSQL database, created and
 * dropped through a short-lived admin connection to the server given in PLUMAVEX_TEST_PG.
 * beginTest resets the session, settings, dialogs and print state, then refuses unscripted modal
 * windows; endTest unloads windows and closes the three program connections before the folder is
 * removed.
 */
#include "testenv.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

#include "core/chequeprinter.h"
#include "core/session.h"
#include "platform/printing.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "scripted_dialogs.h"

namespace pvtest {

namespace {

// One holder shared by tempDir, beginTest and endTest; resetting it destroys the QTemporaryDir,
// which removes the folder.
std::unique_ptr<QTemporaryDir>& currentDir()
{
    static std::unique_ptr<QTemporaryDir> d;
    return d;
}

struct PgServer {
    QString host;
    int port = 5432;
    QString user;
};

// Missing fields come back empty and a bad port as 0; "pg:5433:tester" gives host pg, port 5433,
// user tester.
PgServer pgServer()
{
    // host:port:user
    QStringList parts = qEnvironmentVariable("PLUMAVEX_TEST_PG").split(QLatin1Char(':'));
    PgServer s;
    s.host = parts.value(0);
    s.port = parts.value(1).toInt();
    s.user = parts.value(2);
    return s;
}

pv::db::ConnectionInfo pgConnInfo(const QString& database)
{
    PgServer s = pgServer();
    pv::db::ConnectionInfo connInfo;
    connInfo.engine = pv::db::Engine::Postgres;
    connInfo.host = s.host;
    connInfo.port = s.port;
    connInfo.user = s.user;
    connInfo.database = database;
    return connInfo;
}

// Connects to the "postgres" database rather than a test database, since a database cannot be
// created or dropped from a session on itself; errors fail the test without stopping it.
bool adminExec(const QString& sql)
{
    pv::db::Connection admin(QStringLiteral("pvtest_admin"));
    if (!admin.open(pgConnInfo(QStringLiteral("postgres")))) {
        ADD_FAILURE() << "Cannot reach the PostgreSQL test server: " << admin.lastError().toStdString();
        return false;
    }
    bool ok = pv::db::exec(admin, sql);
    if (!ok)
        ADD_FAILURE() << admin.lastError().toStdString();
    return ok;
}

} // namespace

// The first call in a test creates a new folder; later calls in that test answer the same path.
QString tempDir()
{
    if (!currentDir())
        currentDir() = std::make_unique<QTemporaryDir>();
    return currentDir()->path();
}

QString dataDir()
{
    return qEnvironmentVariable("PLUMAVEX_DATA_DIR");
}

pv::db::Engine engine()
{
    return qEnvironmentVariable("PLUMAVEX_TEST_ENGINE") == QLatin1String("postgres") ? pv::db::Engine::Postgres
                                                                                      : pv::db::Engine::Sqlite;
}

bool onPostgres()
{
    return engine() == pv::db::Engine::Postgres;
}

TempDatabase::TempDatabase()
{
    if (onPostgres()) {
        // Id128 gives 32 lowercase hex digits with no braces or dashes, so the 20-character name
        // is a plain identifier that needs no quoting in the SQL.
        pgName_ = QStringLiteral("pvt_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        adminExec(QStringLiteral("CREATE DATABASE ") + pgName_ + QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8'"));
        connInfo_ = pgConnInfo(pgName_);
    } else {
        // The counter never resets, so every TempDatabase in the process gets its own file:
        // main0.db, main1.db and so on.
        static QAtomicInt n;
        connInfo_.engine = pv::db::Engine::Sqlite;
        connInfo_.database = QDir(tempDir()).filePath(QStringLiteral("main%1.db").arg(n.fetchAndAddRelaxed(1)));
    }
}

TempDatabase::~TempDatabase()
{
    // Only PostgreSQL needs dropping; a SQLite file goes with the temporary folder.
    if (!pgName_.isEmpty()) {
        // Connections of the program may still be open on it: end them first.
        for (pv::db::Connection* c : {&pv::db::mainCon(), &pv::db::imgCon(), &pv::db::oraCon()})
            if (c->isOpen() && c->connInfo().database == pgName_)
                c->close();
        // FORCE ends sessions outside the program's three connections; IF EXISTS covers a database
        // whose creation failed.
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + pgName_ + QStringLiteral(" WITH (FORCE)"));
    }
}

QString TempDatabase::pathLine() const
{
    if (connInfo_.engine == pv::db::Engine::Sqlite)
        return QStringLiteral("sqlite;") + connInfo_.database + QStringLiteral(";;");
    return QStringLiteral("%1:%2;%3;%4;").arg(connInfo_.host).arg(connInfo_.port).arg(connInfo_.database, connInfo_.user);
}

void beginTest()
{
    // The old folder goes first, so the settings root below lands in a new one.
    currentDir().reset();
    pv::resetSession();
    pv::settings::setRoot(QDir(tempDir()).filePath(QStringLiteral("settings")));
    dialogs().clear();
    pv::print::reset();
    // A test that opens a modal window scripts it with its own driver.
    pv::Window::setModalDriver([](pv::Window& w) {
        ADD_FAILURE() << "Unscripted modal window: " << w.objectName().toStdString();
        w.hide();
    });
}

void endTest()
{
    // Windows are unloaded before their connections close; posted events then run before the
    // dialogs are cleared, and the folder, which may hold SQLite files, is removed last.
    pv::Forms::unloadAll();
    // A test that installed the cheque window as the printer leaves none.
    pv::setChequePrinterSource({});
    pv::print::reset();
    pv::db::mainCon().close();
    pv::db::imgCon().close();
    pv::db::oraCon().close();
    QCoreApplication::processEvents();
    dialogs().clear();
    currentDir().reset();
}

} // namespace pvtest
