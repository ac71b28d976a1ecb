#pragma once
// A connection to the main database opened ahead, on a thread of its own,
// for a window whose first opening after a login would otherwise wait for
// a new connection: a new PostgreSQL server process reads its first
// listing at several times the cost of a warm one, and a new SQLite
// connection starts with an empty page cache. The window's statements are
// run on it once (read only, their rows discarded: the window still reads
// the rows as they are when it opens) and the connection then waits, with
// no statement, lock or transaction open, until the window's load takes
// it in place of opening one (openMainConnection).
#include <atomic>
#include <functional>
#include <memory>

#include "platform/db.h"

namespace pv::spare {

// Statements a window runs when it opens, run on the spare's own thread;
// they stop soon once `stop` is set.
using Warm = std::function<void(db::Connection& con, const std::atomic<bool>& stop)>;

// Drops any spare and opens a new one with these details on a thread of
// its own, warmed by `warm`. A failure leaves no spare and says nothing:
// the window then opens its connection as it always does. Called on the
// thread that is to take the spare.
void prepare(const db::ConnectionInfo& connInfo, Warm warm);

// Waits up to `ms` for a preparation to end: true when a spare is ready.
bool waitReady(int ms);

// The spare, when it is ready and was opened with `connInfo` (for SQLite
// on the file still at that path: not one replaced since); nothing
// otherwise. Either way no spare is left, and a preparation still running
// is stopped.
std::unique_ptr<db::Connection> take(const db::ConnectionInfo& connInfo);

// Drops the spare. A preparation still running is stopped (its statement
// interrupted) and waited for up to `waitMs`; false when it had not ended
// by then (it ends by itself, closing what it opened).
bool drop(int waitMs = 2000);

// At the program's end, before the SQL layer goes: drops the spare; a
// preparation that has not ended within `waitMs` ends the process with
// `code` rather than let it outlive what it uses.
void endPreparation(int code, int waitMs = 2000);

// No transaction and no statement open on `con` (no SQLite read lock, no
// PostgreSQL transaction): what a connection handed to another thread, or
// kept for the next window, must be.
bool idle(db::Connection& con);

} // namespace pv::spare
