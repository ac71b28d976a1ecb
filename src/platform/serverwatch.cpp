/*
 * Watches running PostgreSQL statements for a server that has gone silent. Each StatementWatch
 * adds its connection's socket and server details to one shared list under one mutex. A single
 * detached thread sleeps until some entry has waited probeAfterMs, then asks that server over a
 * fresh connection. An answer restarts the waiting entries' clocks; silence shuts their sockets
 * down and marks them cut, which StatementWatch::cut reports. CancelRequest sends a cancel on a
 * thread of its own and waits no longer than the connection's connect time-out.
 */
#include "platform/serverwatch.h"

#include <QByteArray>
#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <libpq-fe.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace pv::db {

namespace {

using Clock = std::chrono::steady_clock;

// Where a watched connection's server is, as a connection made anew reaches it.
struct Server {
    QByteArray host, port, database, user, password;
    int answerWithinMs = 10000;
    bool operator==(const Server&) const = default;
};

struct Watched {
    quint64 id = 0;
    int socket = -1;   // the waiting connection's socket, while its watch lives
    Server server;
    Clock::time_point since;   // the statement began, or its server last answered
    // Set once the socket has been shut down; the thread skips a cut entry and never probes for it
    // again.
    bool cut = false;
};

struct Watcher {
    std::mutex m;
    std::condition_variable changed;
    std::vector<Watched> watched;
    quint64 lastId = 0;
    bool running = false;
};

Watcher& watcher()
{
    // Never destroyed: its thread may outlive the statics.
    static Watcher* w = new Watcher;
    return *w;
}

// Waits until `fd` is ready for `events` or `deadline` passes; false then.
bool ready(int fd, short events, Clock::time_point deadline)
{
    // After EINTR the time left is worked out again, so a signal does not stretch the wait. Any
    // other poll error answers true, so the next libpq call reports it.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(left));
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno != EINTR)
            return true;   // let libpq find what is wrong
    }
}

// True when the server answered, within its bound, a connection made anew
// for the question and a statement on it. A refusal is an answer too: the
// server's processes work. Only silence is false.
bool answers(const Server& s)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(s.answerWithinMs);
    const char* keys[] = {"host", "port", "dbname", "user", "password", "application_name", nullptr};
    // An empty host, port, user or password goes to libpq as null, so libpq's own defaults apply.
    const char* values[] = {s.host.isEmpty() ? nullptr : s.host.constData(),
                            s.port.isEmpty() ? nullptr : s.port.constData(),
                            s.database.constData(),
                            s.user.isEmpty() ? nullptr : s.user.constData(),
                            s.password.isEmpty() ? nullptr : s.password.constData(),
                            "plumavex server check",
                            nullptr};
    // A null result counts as an answer, so a failure on this side cuts no statement.
    PGconn* c = PQconnectStartParams(keys, values, 0);
    if (!c)
        return true;
    bool answered = false;
    // libpq's connect loop begins as if polling had asked to write, so the first wait is for a
    // writable socket.
    PostgresPollingStatusType polled = PGRES_POLLING_WRITING;
    for (;;) {
        if (PQstatus(c) == CONNECTION_BAD || polled == PGRES_POLLING_FAILED) {
            answered = true;
            break;
        }
        if (polled == PGRES_POLLING_OK)
            break;
        // When the deadline passes, answered stays false: silence.
        if (!ready(PQsocket(c), polled == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline))
            break;
        polled = PQconnectPoll(c);
    }
    // The connection must also run a statement within the same deadline. Once PQisBusy turns false
    // the server has replied, even with an error result.
    if (polled == PGRES_POLLING_OK && PQsendQuery(c, "SELECT 1")) {
        for (;;) {
            if (PQflush(c) < 0 || !ready(PQsocket(c), POLLIN, deadline))
                break;
            // A connection that breaks after it was made counts as an answer.
            if (!PQconsumeInput(c)) {
                answered = true;
                break;
            }
            if (!PQisBusy(c)) {
                answered = true;
                while (PGresult* r = PQgetResult(c))
                    PQclear(r);
                break;
            }
        }
    }
    PQfinish(c);
    return answered;
}

void watch()
{
    Watcher& w = watcher();
    std::unique_lock lock(w.m);
    for (;;) {
        // Read on every round, so a changed value takes effect at the next wake.
        const auto after = std::chrono::milliseconds(silenceTimes().probeAfterMs.load());
        const Watched* due = nullptr;
        Clock::time_point next = Clock::time_point::max();
        for (const Watched& e : w.watched) {
            if (e.cut)
                continue;
            if (e.since + after <= Clock::now()) {
                due = &e;
                break;
            }
            next = std::min(next, e.since + after);
        }
        if (!due) {
            // With no live entry it sleeps until the constructor adds one. Otherwise it sleeps
            // until the earliest entry falls due or the list changes.
            if (next == Clock::time_point::max())
                w.changed.wait(lock);
            else
                w.changed.wait_until(lock, next);
            continue;
        }
        // The server is copied before unlocking because the probe may take up to answerWithinMs,
        // and entries can be erased meanwhile.
        const Server server = due->server;
        const Clock::time_point asked = Clock::now();
        lock.unlock();
        const bool working = answers(server);
        lock.lock();
        // Only statements that were waiting when the server was asked: each
        // is still running, its watch still living (under this lock).
        for (Watched& e : w.watched) {
            // One probe settles every entry of the same Server, so several statements waiting on
            // one server cost one connection.
            if (e.cut || !(e.server == server) || e.since > asked)
                continue;
            if (working) {
                e.since = Clock::now();
            } else {
                ::shutdown(e.socket, SHUT_RDWR);
                e.cut = true;
            }
        }
    }
}

PGconn* postgresHandle(const QSqlDriver* driver)
{
    // Only a driver whose handle is a PGconn* (by either type name) counts. Any other driver gets
    // nullptr, and the functions below then do nothing for it.
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

// The connection's connect time-out, the bound of the server's answer.
int answerWithinMs(PGconn* conn)
{
    // The default is 10 seconds. A value of 0 or below, or text that is not a number, becomes 1
    // second: "0" gives toInt 0, max(1, 0) = 1, so 1000 ms.
    int seconds = 10;
    if (PQconninfoOption* options = PQconninfo(conn)) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (qstrcmp(o->keyword, "connect_timeout") == 0 && o->val)
                seconds = QByteArray(o->val).toInt();
        PQconninfoFree(options);
    }
    return std::max(1, seconds) * 1000;
}

} // namespace

SilenceTimes& silenceTimes()
{
    static SilenceTimes times;
    return times;
}

StatementWatch::StatementWatch(const QSqlDriver* driver)
{
    PGconn* conn = postgresHandle(driver);
    // Without an open connection and socket, id_ is not assigned here and no entry is added.
    const int socket = conn && PQstatus(conn) == CONNECTION_OK ? PQsocket(conn) : -1;
    if (socket < 0)
        return;
    const auto text = [](const char* value) { return value ? QByteArray(value) : QByteArray(); };
    Watched e;
    e.socket = socket;
    // PQhost names the socket's folder for a local socket: reached the same way.
    e.server = {text(PQhost(conn)), text(PQport(conn)), text(PQdb(conn)),
                text(PQuser(conn)), text(PQpass(conn)), answerWithinMs(conn)};
    e.since = Clock::now();
    Watcher& w = watcher();
    std::lock_guard lock(w.m);
    // The first watch starts the thread, once per process; running is never cleared.
    if (!w.running) {
        std::thread(watch).detach();
        w.running = true;
    }
    // Ids start at 1, so 0 marks a watch without an entry.
    id_ = e.id = ++w.lastId;
    w.watched.push_back(std::move(e));
    w.changed.notify_one();
}

StatementWatch::~StatementWatch()
{
    if (id_ == 0)
        return;
    Watcher& w = watcher();
    std::lock_guard lock(w.m);
    std::erase_if(w.watched, [this](const Watched& e) { return e.id == id_; });
}

bool connectionLost(const QSqlDriver* driver)
{
    PGconn* conn = postgresHandle(driver);
    return conn && PQstatus(conn) == CONNECTION_BAD;
}

bool inTransaction(const QSqlDriver* driver)
{
    PGconn* conn = postgresHandle(driver);
    if (!conn)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    // Active, in a transaction or in a failed transaction all count as inside one.
    return status != PQTRANS_IDLE && status != PQTRANS_UNKNOWN;
}

struct CancelHandle {
    PGcancel* cancel = nullptr;
    ~CancelHandle() { PQfreeCancel(cancel); }
};

CancelRequest::CancelRequest(const QSqlDriver* driver)
{
    PGconn* conn = postgresHandle(driver);
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return;
    // Shared so the detached sending thread keeps the PGcancel alive after this request is gone.
    auto handle = std::make_shared<CancelHandle>();
    handle->cancel = PQgetCancel(conn);
    if (!handle->cancel)
        return;
    handle_ = std::move(handle);
    withinMs_ = answerWithinMs(conn);
}

bool CancelRequest::send() const
{
    // With nothing to cancel with, send reports success.
    if (!handle_)
        return true;
    // The request keeps what it sends with, however long it waits.
    struct Sent {
        std::mutex m;
        std::condition_variable done;
        bool ended = false;
    };
    auto sent = std::make_shared<Sent>();
    std::thread([handle = handle_, sent] {
        char why[256];
        PQcancel(handle->cancel, why, sizeof why);
        const std::lock_guard lock(sent->m);
        sent->ended = true;
        sent->done.notify_all();
    }).detach();
    std::unique_lock lock(sent->m);
    // False when the cancel has not finished within withinMs_. The detached thread keeps running,
    // holding its own references to the handle and to Sent.
    return sent->done.wait_for(lock, std::chrono::milliseconds(withinMs_), [&] { return sent->ended; });
}

bool StatementWatch::cut() const
{
    if (id_ == 0)
        return false;
    Watcher& w = watcher();
    std::lock_guard lock(w.m);
    // An entry that is no longer listed gives false.
    for (const Watched& e : w.watched)
        if (e.id == id_)
            return e.cut;
    return false;
}

} // namespace pv::db
