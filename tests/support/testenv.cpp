#include "testenv.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

#include "core/session.h"
#include "platform/printing.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "scripted_dialogs.h"

namespace pvtest {

namespace {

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

pv::db::ConnectionSpec pgSpec(const QString& database)
{
    PgServer s = pgServer();
    pv::db::ConnectionSpec spec;
    spec.engine = pv::db::Engine::Postgres;
    spec.host = s.host;
    spec.port = s.port;
    spec.user = s.user;
    spec.database = database;
    return spec;
}

bool adminExec(const QString& sql)
{
    pv::db::Connection admin(QStringLiteral("pvtest_admin"));
    if (!admin.open(pgSpec(QStringLiteral("postgres")))) {
        ADD_FAILURE() << "Cannot reach the PostgreSQL test server: " << admin.lastError().toStdString();
        return false;
    }
    bool ok = pv::db::exec(admin, sql);
    if (!ok)
        ADD_FAILURE() << admin.lastError().toStdString();
    return ok;
}

} // namespace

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
        pgName_ = QStringLiteral("pvt_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        adminExec(QStringLiteral("CREATE DATABASE ") + pgName_ + QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8'"));
        spec_ = pgSpec(pgName_);
    } else {
        static QAtomicInt n;
        spec_.engine = pv::db::Engine::Sqlite;
        spec_.database = QDir(tempDir()).filePath(QStringLiteral("main%1.db").arg(n.fetchAndAddRelaxed(1)));
    }
}

TempDatabase::~TempDatabase()
{
    if (!pgName_.isEmpty()) {
        // Connections of the program may still be open on it: end them first.
        for (pv::db::Connection* c : {&pv::db::mainCon(), &pv::db::imgCon(), &pv::db::oraCon()})
            if (c->isOpen() && c->spec().database == pgName_)
                c->close();
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + pgName_ + QStringLiteral(" WITH (FORCE)"));
    }
}

QString TempDatabase::pathLine() const
{
    if (spec_.engine == pv::db::Engine::Sqlite)
        return QStringLiteral("sqlite;") + spec_.database + QStringLiteral(";;");
    return QStringLiteral("%1:%2;%3;%4;").arg(spec_.host).arg(spec_.port).arg(spec_.database, spec_.user);
}

void beginTest()
{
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
    pv::Forms::unloadAll();
    pv::print::reset();
    pv::db::mainCon().close();
    pv::db::imgCon().close();
    pv::db::oraCon().close();
    QCoreApplication::processEvents();
    dialogs().clear();
    currentDir().reset();
}

} // namespace pvtest
