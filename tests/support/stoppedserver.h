#pragma once
// A PostgreSQL server that goes away as the program sees it: stopped (its
// sessions ended, no new one taken) or, through the relay, silent.
#include <functional>
#include <gtest/gtest.h>
#include <optional>

#include "data/connection.h"
#include "platform/db.h"
#include "throughrelay.h"

namespace pvtest {

// The PostgreSQL server of the test's database stopped, as the program sees
// it: every session on the database is ended and no new one is taken, until
// this object goes. (Only the test's own database is stopped, so that the
// suites beside it on the server run on.)
class StoppedServer {
public:
    StoppedServer()
    {
        pv::db::ConnectionInfo info = pv::db::mainCon().connInfo();
        database_ = info.database;
        info.database = QStringLiteral("postgres");
        EXPECT_TRUE(admin_.open(info)) << admin_.lastError().toStdString();
        // The database's name is the test's own, made by TempDatabase.
        EXPECT_TRUE(pv::db::exec(admin_, QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(database_)))
            << admin_.lastError().toStdString();
        EXPECT_TRUE(pv::db::scalar(admin_,
                                   QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                                  "WHERE datname = ?"),
                                   {database_})
                        .isValid())
            << admin_.lastError().toStdString();
    }
    ~StoppedServer()
    {
        EXPECT_TRUE(pv::db::exec(admin_, QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(database_)))
            << admin_.lastError().toStdString();
    }
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;

private:
    pv::db::Connection admin_{QStringLiteral("server-stopper")};
    QString database_;
};

// The server goes away while one lives: stopped (its sessions ended, no new
// one taken), or, given the relay the program reaches it through, silent (as
// a server whose processes are frozen: the connections stay, nothing
// answers).
class ServerAway {
public:
    explicit ServerAway(ThroughRelay* silent)
    {
        if (silent)
            silent->relay().freeze();
        else
            stopped_.emplace();
    }

private:
    std::optional<StoppedServer> stopped_;
};

// Runs `road` twice: for a server to be stopped (given no relay) and for one
// to fall silent (given the relay the program then reaches it through; a
// ServerAway made of it takes the server away). Each time the relay then
// goes, the main connection is opened anew, and `back` looks at what was
// stored.
inline void stoppedThenSilent(const std::function<void(ThroughRelay*)>& road, const std::function<void()>& back)
{
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "stopped");
        std::optional<ThroughRelay> relay;
        if (silent)
            relay.emplace();
        road(relay ? &*relay : nullptr);
        EXPECT_FALSE(relay && relay->relay().gaveUp()) << "given up by the program, not by the test's patience";
        relay.reset();
        if (!pv::openMainConnection()) {
            ADD_FAILURE() << pv::db::mainCon().lastError().toStdString();
            return;
        }
        back();
    }
}

} // namespace pvtest
