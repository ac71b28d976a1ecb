#pragma once
// The database engines a register benchmark runs on: an SQLite file in the
// run's folder, and a throw-away PostgreSQL database when a server is named
// ("host:port:user").
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db.h"

namespace bench {

struct Engine {
    const char* name;
    std::function<bool(pv::db::Connection&)> open;   // a new, empty database each call
    std::function<void()> drop;
};

// `prefix` names the SQLite files (prefix1.db, prefix2.db …) and the
// PostgreSQL database (plumavex_bench_<prefix>_<pid>).
inline std::vector<Engine> engines(const QDir& dir, const QString& pgServer, const QString& prefix)
{
    namespace db = pv::db;
    std::vector<Engine> out;
    auto made = std::make_shared<int>(0);
    out.push_back({"SQLite",
                   [dir, prefix, made](db::Connection& con) {
                       db::ConnectionInfo ci;
                       ci.engine = db::Engine::Sqlite;
                       ci.database = dir.filePath(QStringLiteral("%1%2.db").arg(prefix).arg(++*made));
                       return con.open(ci);
                   },
                   [] {}});
    if (pgServer.isEmpty())
        return out;
    const QStringList p = pgServer.split(QLatin1Char(':'));
    auto info = [p](const QString& database) {
        db::ConnectionInfo ci;
        ci.engine = db::Engine::Postgres;
        ci.host = p.value(0);
        ci.port = p.value(1).toInt();
        ci.user = p.value(2);
        ci.database = database;
        return ci;
    };
    const QString name = QStringLiteral("plumavex_bench_%1_%2").arg(prefix).arg(QCoreApplication::applicationPid());
    auto admin = [info](const QString& sql) {
        db::Connection a(QStringLiteral("bench_admin"));
        return a.open(info(QStringLiteral("postgres"))) && db::exec(a, sql);
    };
    out.push_back({"PostgreSQL",
                   [=](db::Connection& con) {
                       admin(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
                       return admin(QStringLiteral("CREATE DATABASE ") + name) && con.open(info(name));
                   },
                   [=] { admin(QStringLiteral("DROP DATABASE IF EXISTS ") + name); }});
    return out;
}

} // namespace bench
