#include "data/spareconnection.h"
#include "platform/serverwatch.h"

#include <QSqlDriver>
#include <QThread>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <mutex>
#include <sqlite3.h>

namespace pv::spare {

namespace {

// One preparation: what stops it from the program's own thread. A SQLite
// statement looks at `stop` itself, from its own thread (while it runs and
// while it waits for another connection's lock); a PostgreSQL one is
// cancelled at the server, within a bound: a silent server never answers
// the request, and the thread that stops the spare (a window opening, the
// program's end) goes on without it.
struct Job {
    std::atomic<bool> stop{false};
    int busyMs = 0;   // how long a SQLite statement waits for another connection's lock
    std::mutex m;     // guards `cancel`
    std::shared_ptr<const db::CancelRequest> cancel;

    void interrupt()
    {
        stop = true;
        std::shared_ptr<const db::CancelRequest> request;
        {
            const std::lock_guard<std::mutex> hold(m);
            request = cancel;
        }
        if (request)
            request->send();
    }
};

struct State {
    std::mutex m;
    std::condition_variable changed;
    std::shared_ptr<Job> job;                 // the preparation running, if any
    int live = 0;                             // preparation threads not yet ended
    std::unique_ptr<db::Connection> ready;    // owned by `owner`'s thread
};

State& state()
{
    // Never destroyed: a preparation may end while statics are torn down.
    static State* s = new State;
    return *s;
}

template <class T>
T* driverHandle(const QSqlDatabase& d, const char* typedefName, const char* structName)
{
    const QVariant handle = d.driver()->handle();
    const bool is = handle.isValid() && (qstrcmp(handle.typeName(), typedefName) == 0
                                         || qstrcmp(handle.typeName(), structName) == 0);
    return is ? *static_cast<T* const*>(handle.constData()) : nullptr;
}

// SQLite's wait for another connection's lock, given up once the
// preparation is stopped.
int busyWait(void* job, int count)
{
    const Job& j = *static_cast<const Job*>(job);
    if (j.stop || count * 20 >= j.busyMs)
        return 0;
    QThread::msleep(20);
    return 1;
}

// Asked by a running SQLite statement every few thousand steps: non-zero
// ends it.
int stopAsked(void* job)
{
    return static_cast<const Job*>(job)->stop ? 1 : 0;
}

void run(const std::shared_ptr<Job>& job, const db::ConnectionInfo& connInfo, const Warm& warm, QThread* owner)
{
    static std::atomic<int> made{0};
    auto con = std::make_unique<db::Connection>(QStringLiteral("spareCon-%1").arg(++made));
    // What stops the preparation is in place before the first statement
    // (SQLite reads its schema at the first, waiting for a writer's lock).
    job->busyMs = connInfo.connectTimeoutSeconds * 1000;
    con->setOpenedHook([&job](QSqlDatabase& d) {
        if (sqlite3* lite = driverHandle<sqlite3>(d, "sqlite3*", "sqlite3*")) {
            sqlite3_busy_handler(lite, busyWait, job.get());
            sqlite3_progress_handler(lite, 4096, stopAsked, job.get());
        } else if (driverHandle<PGconn>(d, "PGconn*", "pg_conn*")) {
            const std::lock_guard<std::mutex> hold(job->m);
            if (!job->cancel)
                job->cancel = std::make_shared<const db::CancelRequest>(d.driver());
        }
    });
    // Opened for a window of a database already open: a file gone since is
    // not made again here.
    bool ok = !job->stop && con->open(connInfo, db::NewFile::Refuse);
    con->setOpenedHook({});
    if (ok) {
        if (!job->stop)
            warm(*con, job->stop);
    }
    {
        const std::lock_guard<std::mutex> hold(job->m);
        job->cancel.reset();
    }
    if (ok && con->engine() == db::Engine::Sqlite) {
        // The connection's own wait again, as every connection has it.
        if (sqlite3* lite = driverHandle<sqlite3>(con->database(), "sqlite3*", "sqlite3*")) {
            sqlite3_progress_handler(lite, 0, nullptr, nullptr);
            sqlite3_busy_timeout(lite, job->busyMs);
        }
    }
    ok = ok && !job->stop && idle(*con);
    State& s = state();
    {
        const std::lock_guard<std::mutex> hold(s.m);
        if (ok && s.job == job && !job->stop) {
            // The driver belongs to the thread that made it; the thread that
            // takes the spare is given it (the engines allow a connection
            // used from another thread, never from two at once).
            con->database().driver()->moveToThread(owner);
            s.ready = std::move(con);
        }
    }
    con.reset();   // closed here, by the thread that made it
    const std::lock_guard<std::mutex> hold(s.m);
    if (s.job == job)
        s.job.reset();
    --s.live;
    s.changed.notify_all();
}

} // namespace

bool idle(db::Connection& con)
{
    if (con.engine() == db::Engine::Sqlite) {
        sqlite3* lite = driverHandle<sqlite3>(con.database(), "sqlite3*", "sqlite3*");
        if (!lite || !sqlite3_get_autocommit(lite))
            return false;
        for (sqlite3_stmt* st = sqlite3_next_stmt(lite, nullptr); st; st = sqlite3_next_stmt(lite, st))
            if (sqlite3_stmt_busy(st))
                return false;
        return true;
    }
    PGconn* pg = driverHandle<PGconn>(con.database(), "PGconn*", "pg_conn*");
    return pg && PQstatus(pg) == CONNECTION_OK && PQtransactionStatus(pg) == PQTRANS_IDLE;
}

void prepare(const db::ConnectionInfo& connInfo, Warm warm)
{
    drop();
    auto job = std::make_shared<Job>();
    State& s = state();
    {
        const std::lock_guard<std::mutex> hold(s.m);
        s.job = job;
        ++s.live;
    }
    QThread* owner = QThread::currentThread();
    QThread* thread = QThread::create([job, connInfo, warm = std::move(warm), owner] { run(job, connInfo, warm, owner); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::LowPriority);
}

bool waitReady(int ms)
{
    State& s = state();
    std::unique_lock<std::mutex> hold(s.m);
    s.changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return !s.job; });
    return s.ready != nullptr;
}

std::unique_ptr<db::Connection> take(const db::ConnectionInfo& connInfo)
{
    std::unique_ptr<db::Connection> con;
    std::shared_ptr<Job> late;
    {
        State& s = state();
        const std::lock_guard<std::mutex> hold(s.m);
        con = std::move(s.ready);
        late = std::move(s.job);
    }
    // Opened before its preparation ended: that spare would come too late
    // and is stopped (its thread ends by itself).
    if (late)
        late->interrupt();
    if (!con || !(con->connInfo() == connInfo) || !con->isOpen() || con->fileReplaced())
        return {};
    return con;
}

bool drop(int waitMs)
{
    State& s = state();
    std::unique_ptr<db::Connection> ready;
    std::shared_ptr<Job> job;
    {
        const std::lock_guard<std::mutex> hold(s.m);
        ready = std::move(s.ready);
        job = std::move(s.job);
    }
    ready.reset();
    if (job)
        job->interrupt();
    std::unique_lock<std::mutex> hold(s.m);
    return s.changed.wait_for(hold, std::chrono::milliseconds(waitMs), [&] { return s.live == 0; });
}

void endPreparation(int code, int waitMs)
{
    if (drop(waitMs))
        return;
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace pv::spare
