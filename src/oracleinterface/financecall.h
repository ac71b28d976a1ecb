#pragma once
// Work on the finance database off the window's thread. A connection of Qt
// SQL belongs to the thread that opens it, so each call runs on a thread of
// its own that opens a finance connection, runs the work and closes it;
// meanwhile the window's event loop runs (the window repaints) and a
// progress box offers Cancel. A connect time-out and a statement time-out
// bound how long the thread can be held by a database that answers; Cancel
// stops the running statement through its driver and, should the database
// not answer even that, stops the window's wait a little later all the same.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/db.h"

class QObject;
class QSqlQuery;
class QWidget;

namespace pv::finance {

// What the work and the window share: the progress the work reports and the
// Cancel the user asks for. The work runs its statements through exec(), so
// that Cancel reaches the one running; it looks at cancelled() between its
// steps and leaves nothing half written when it stops.
class FinanceTask {
public:
    void setProgress(int done, int total)
    {
        total_ = total;
        done_ = done;
        alive();
    }
    bool cancelled() const { return cancel_; }
    int done() const { return done_; }
    int total() const { return total_; }

    // Asks the work to stop (it will not begin to commit from now on).
    void cancel();
    // Cancels the statement the work is running, through its driver; may
    // wait for the database, so the window calls it off its own thread.
    // Nothing the program's end or the window waits for is held meanwhile:
    // only the work, before it lets the statement go, waits for the driver's
    // cancel to return.
    void cancelStatement();
    // Runs a prepared query of the finance connection; false, without
    // running it, once Cancel has been asked.
    bool exec(QSqlQuery& query);
    // The work is about to commit: false when Cancel came first (the work
    // then rolls back); from true on, Cancel no longer stops it, and
    // whether the commit took place is known only to the work.
    bool beginCommit();
    bool committing() const { return committing_; }
    // Runs `step` on the thread that started the call (the window's, where
    // the program's other connections live) and waits for it to end; false
    // once Cancel has been asked or the window no longer waits for the call,
    // without waiting for `step` (which may then still run, or never: it
    // owns or shares whatever it uses and hands its answer back that way).
    bool onWindowThread(std::function<void()> step);
    // The call's window-side object, which runs the steps of
    // onWindowThread; nothing once the window no longer waits.
    void setWindowSide(QObject* side);
    // How long the work has given no sign of life: no statement begun or
    // returned, no progress, no step of the window's. A finance system that
    // works answers each statement within its time-out (or the driver
    // returns its refusal); one that is silent past it keeps the work in its
    // driver without end.
    qint64 quietForMs() const;

    // A sign of life of the work (its call begins, a statement begins or
    // returns, progress, a step of the window's, the commit begins).
    void alive();

private:
    std::mutex m_;
    std::condition_variable cancelReturned_;
    std::condition_variable windowAnswered_;
    QObject* windowSide_ = nullptr;
    void* statement_ = nullptr;   // the running statement's driver handle
    int cancelling_ = 0;          // driver cancels of it still under way
    std::atomic<bool> cancel_{false};
    std::atomic<bool> committing_{false};
    std::atomic<int> done_{0};
    std::atomic<int> total_{0};
    std::atomic<qint64> lastSign_{0};   // steady clock, milliseconds
};

// How a finance call ended.
enum class CallEnd {
    Ran,            // the work ran (it says itself whether it stopped on Cancel)
    NotConnected,   // the connection could not be opened; `error` says why
    Cancelled,      // cancelled before the work ended (see CallResult)
    Busy,           // another finance call of this program is still running
};

struct CallResult {
    CallEnd end = CallEnd::Ran;
    QString error;
    // Cancelled after the work had begun to commit: whether the commit took
    // place is not known.
    bool commitUnknown = false;
    // Nobody pressed Cancel: the finance system was silent past the bound
    // (silenceBoundMs) and the call was given up as on Cancel; `error` says
    // so in words. The work, should it end within the give-up, stopped as
    // on Cancel.
    bool silent = false;
};

// How long a finance call waits for a sign of life of its work
// (FinanceTask::quietForMs) before it gives the finance system up, as Cancel
// does: the statement time-out, which a working finance system keeps, and
// the connect time-out after it for its answer to come.
int silenceBoundMs();

// Opens a finance connection on the data source of orpath.txt as last read
// (oraPath) on a thread of its own and runs `work` there; returns when the
// thread has ended, or, after Cancel, once the work has stopped or
// `cancelWaitMs` have passed (the thread then ends on its own, later: what
// `work` writes for its caller must be shared with it, never captured by
// reference). `window` owns the progress box, captioned `what`, which shows
// once the call lasts `showAfterMs`. The same give-up as Cancel starts
// without it when the work is cancelled otherwise (a posting's lost claim),
// and when the finance system is silent past silenceBoundMs.
CallResult runOnFinance(QWidget* window, const QString& what,
                        const std::function<void(db::Connection&, FinanceTask&)>& work, int showAfterMs = 400);

// How long the window waits for the work to stop after Cancel.
inline constexpr int cancelWaitMs = 2000;

// Reads orpath.txt (its own messages) and opens a finance connection off the
// window's thread to see that it opens; a failure is shown in words, once
// (a file that could not be read has said so already). True when it opened.
bool checkFinanceConnection(QWidget* window);

// A finance call is running (a window refuses to close meanwhile). A call
// whose wait ended on Cancel no longer counts.
bool financeCallRunning();

// Threads of finance calls that have not ended yet, those whose wait ended
// on Cancel included.
int financeThreadsRunning();

// How long the program's end waits for the threads of finance calls.
inline constexpr int exitWaitMs = 3000;

// The program's end, once its windows are gone: every finance call still
// running is cancelled (its statement through its driver) and its thread is
// waited for at most `waitMs`; each closes its own connection. A thread still
// held by its database after that would be left inside the driver while the
// process takes the driver down around it, so the process leaves at once,
// with `code`, and the database rolls back what the call had not committed.
// Returns when no finance call is left running.
void endFinanceCalls(int code, int waitMs = exitWaitMs);

} // namespace pv::finance
