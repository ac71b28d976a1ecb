#pragma once
// A PostgreSQL server that went silent (its processes frozen, a paused
// virtual machine) while a statement of this program waits for it: the
// kernel still acknowledges the connection's packets, so neither the
// driver nor the socket's keepalives see anything wrong, and the statement
// would wait without end. A long statement the server is working on (a long
// listing, a backup) must not be cut for that.
//
// So while a statement has waited longer than `probeAfterMs`, a watcher
// thread asks the same server through a connection of its own, made anew
// for the question and bounded as a whole: a server that answers is
// working, and the statement waits on (asked again after as long); a server
// that does not answer within its connection's connect time-out is silent,
// and the waiting connection's socket is shut down, so that the driver
// returns a lost connection, said as one (Connection::lostServerText).
//
// The watcher touches a waiting connection only while its StatementWatch
// lives (under the watch's lock), so never a connection freed meanwhile.
#include <QtGlobal>
#include <atomic>
#include <memory>

class QSqlDriver;

namespace pv::db {

struct SilenceTimes {
    // How long a statement waits before the server is asked whether it works.
    std::atomic<int> probeAfterMs = 5000;
};
// Process-wide; tests shorten it.
SilenceTimes& silenceTimes();

// Watches the statement that runs on the connection of `driver` (a
// PostgreSQL connection; any other is not watched) while it lives. Made on
// the statement's own thread before the query that runs it, and ended only
// after that query went: the driver ends a prepared statement with a round
// trip of its own (its DEALLOCATE) when the query is destroyed.
class StatementWatch {
public:
    explicit StatementWatch(const QSqlDriver* driver);
    ~StatementWatch();
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;
    // The watcher gave the connection up: its server did not answer.
    bool cut() const;

private:
    quint64 id_ = 0;
};

// A request to cancel the statement running on the PostgreSQL connection of
// `driver` (none for any other connection), taken on the connection's
// thread while it is open, sent from any thread. The request goes to the
// same server over a connection of its own: a silent server would keep the
// sender waiting without end, so the sender waits at most the connection's
// connect time-out and then goes on (the request ends by itself, on a
// thread of its own).
class CancelRequest {
public:
    explicit CancelRequest(const QSqlDriver* driver);
    // False when the server did not take the request within the bound.
    bool send() const;

private:
    std::shared_ptr<struct CancelHandle> handle_;
    int withinMs_ = 0;
};

// True when the connection of `driver` is a PostgreSQL connection that its
// server no longer serves (the watcher gave it up, or the server went away).
bool connectionLost(const QSqlDriver* driver);

// True when the PostgreSQL connection of `driver` is inside a transaction
// (begun and not yet ended); false for any other connection. Outside one,
// a write is committed by the server as it carries it out.
bool inTransaction(const QSqlDriver* driver);

} // namespace pv::db
