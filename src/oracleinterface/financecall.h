#pragma once
// Work on the finance database off the window's thread. A connection of Qt
// SQL belongs to the thread that opens it, so each call runs on a thread of
// its own that opens a finance connection, runs the work and closes it;
// meanwhile the window's event loop runs (the window repaints) and a
// progress box offers Cancel. A connect time-out and a statement time-out
// bound how long the thread can be held by the database.
#include <QString>
#include <atomic>
#include <functional>

#include "platform/db.h"

class QWidget;

namespace pv::finance {

// What the work and the window share: the progress the work reports and the
// Cancel the user asks for. The work looks at cancelled() between its steps
// and leaves nothing half written when it stops.
class FinanceTask {
public:
    void setProgress(int done, int total)
    {
        total_ = total;
        done_ = done;
    }
    bool cancelled() const { return cancel_; }
    void cancel() { cancel_ = true; }
    int done() const { return done_; }
    int total() const { return total_; }

private:
    std::atomic<bool> cancel_{false};
    std::atomic<int> done_{0};
    std::atomic<int> total_{0};
};

// How a finance call ended.
enum class CallEnd {
    Ran,            // the work ran (it says itself whether it stopped on Cancel)
    NotConnected,   // the connection could not be opened; `error` says why
    Cancelled,      // cancelled while connecting: the work did not run
    Busy,           // another finance call of this program is still running
};

struct CallResult {
    CallEnd end = CallEnd::Ran;
    QString error;
};

// Opens a finance connection on the data source of orpath.txt as last read
// (oraPath) on a thread of its own and runs `work` there; returns when the
// thread has ended. `window` owns the progress box, captioned `what`, which
// shows once the call lasts `showAfterMs`.
CallResult runOnFinance(QWidget* window, const QString& what,
                        const std::function<void(db::Connection&, FinanceTask&)>& work, int showAfterMs = 400);

// Reads orpath.txt (its own messages) and opens a finance connection off the
// window's thread to see that it opens; a failure is shown with the driver's
// text. True when it opened.
bool checkFinanceConnection(QWidget* window);

// A finance call is running (a window refuses to close meanwhile).
bool financeCallRunning();

} // namespace pv::finance
