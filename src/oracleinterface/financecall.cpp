#include "oracleinterface/financecall.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlResult>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <sql.h>
#include <thread>

#include "oracleinterface/financelink.h"
#include "platform/dialogs.h"

namespace pv::finance {

namespace {

std::atomic<bool> running{false};

// The driver's statement handle of a prepared query (ODBC connections only).
void* statementHandle(const QSqlQuery& query)
{
    const QSqlResult* result = query.result();
    if (!result)
        return nullptr;
    const QVariant handle = result->handle();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return nullptr;
    return *static_cast<SQLHANDLE const*>(handle.data());
}

// What the window's wait and the call's thread share; the thread keeps it
// alive when the wait ends first.
struct Call {
    FinanceTask task;
    std::function<void(db::Connection&, FinanceTask&)> work;
    CallResult result;
};

// The calls whose threads have not ended, for the program's end.
struct LiveCalls {
    std::mutex m;
    std::condition_variable ended;
    std::set<std::shared_ptr<Call>> calls;
};

LiveCalls& live()
{
    // Never destroyed: a thread left running may still end while the
    // process's statics go.
    static LiveCalls* l = new LiveCalls;
    return *l;
}

// Stops the work and its running statement; the driver's cancel may itself
// wait for the server, so it runs on a thread of its own.
void stopCall(const std::shared_ptr<Call>& call)
{
    call->task.cancel();
    std::thread([call] { call->task.cancelStatement(); }).detach();
}

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void FinanceTask::alive()
{
    lastSign_ = steadyMs();
}

qint64 FinanceTask::quietForMs() const
{
    return steadyMs() - lastSign_;
}

int silenceBoundMs()
{
    return (financeTimeouts().statementSeconds + financeTimeouts().connectSeconds) * 1000;
}

void FinanceTask::cancel()
{
    std::lock_guard lock(m_);
    cancel_ = true;
    windowAnswered_.notify_all();
}

void FinanceTask::setWindowSide(QObject* side)
{
    std::lock_guard lock(m_);
    windowSide_ = side;
    windowAnswered_.notify_all();
}

bool FinanceTask::onWindowThread(std::function<void()> step)
{
    // Guarded by m_; shared, since the step may end after this wait has.
    const auto ended = std::make_shared<bool>(false);
    std::unique_lock lock(m_);
    if (cancel_ || !windowSide_)
        return false;
    // The window-side object lives, and the task with it, as long as the
    // window waits; a step still queued when it goes is dropped with it.
    QMetaObject::invokeMethod(
        windowSide_,
        [this, step = std::move(step), ended] {
            step();
            // Before the window's next look at the work's silence.
            alive();
            std::lock_guard done(m_);
            *ended = true;
            windowAnswered_.notify_all();
        },
        Qt::QueuedConnection);
    windowAnswered_.wait(lock, [&] { return *ended || cancel_ || !windowSide_; });
    return *ended && !cancel_;
}

void FinanceTask::cancelStatement()
{
    void* statement = nullptr;
    {
        std::lock_guard lock(m_);
        if (!statement_)
            return;
        statement = statement_;
        ++cancelling_;
    }
    // The driver's cancel may wait on a server that does not answer: the
    // task's lock is not held meanwhile, so Cancel and the program's end
    // never wait for it.
    SQLCancel(static_cast<SQLHANDLE>(statement));
    {
        std::lock_guard lock(m_);
        --cancelling_;
    }
    cancelReturned_.notify_all();
}

bool FinanceTask::exec(QSqlQuery& query)
{
    {
        std::lock_guard lock(m_);
        if (cancel_)
            return false;
        statement_ = statementHandle(query);
    }
    alive();
    const bool ok = query.exec();
    alive();
    std::unique_lock lock(m_);
    statement_ = nullptr;
    // The statement's handle goes with the query: a cancel still inside the
    // driver must be done with it first.
    cancelReturned_.wait(lock, [this] { return cancelling_ == 0; });
    return ok;
}

bool FinanceTask::beginCommit()
{
    std::lock_guard lock(m_);
    if (cancel_)
        return false;
    committing_ = true;
    alive();
    return true;
}

bool financeCallRunning()
{
    return running;
}

int financeThreadsRunning()
{
    std::lock_guard lock(live().m);
    return int(live().calls.size());
}

void endFinanceCalls(int code, int waitMs)
{
    LiveCalls& l = live();
    std::unique_lock lock(l.m);
    for (const std::shared_ptr<Call>& call : l.calls)
        stopCall(call);
    if (l.ended.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return l.calls.empty(); }))
        return;
    std::fflush(nullptr);
    std::_Exit(code);
}

CallResult runOnFinance(QWidget* window, const QString& what,
                        const std::function<void(db::Connection&, FinanceTask&)>& work, int showAfterMs)
{
    if (running.exchange(true))
        return {CallEnd::Busy, QStringLiteral("The finance system is still busy with the previous request."), false};
    static std::atomic<int> calls{0};
    const QString name = QStringLiteral("finance-call-%1").arg(++calls);
    const OraPath path = oraPath();
    auto call = std::make_shared<Call>();
    call->work = work;
    {
        std::lock_guard lock(live().m);
        live().calls.insert(call);
    }
    // Where the work's steps on this thread run (FinanceTask::onWindowThread).
    QObject windowSide;
    call->task.setWindowSide(&windowSide);
    call->task.alive();
    QThread* thread = QThread::create([call, name, path] {
        {
            // The thread's own connection, closed here by the thread that
            // uses it.
            db::Connection con(name);
            if (const std::optional<QString> error = openFinance(con, path))
                call->result = {CallEnd::NotConnected, *error, false};
            else if (call->task.cancelled())
                call->result.end = CallEnd::Cancelled;
            else
                call->work(con, call->task);
        }
        LiveCalls& l = live();
        std::lock_guard lock(l.m);
        l.calls.erase(call);
        l.ended.notify_all();
    });
    // The thread may end after this wait has: it deletes itself then.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);

    QProgressDialog progress(what, QStringLiteral("Cancel"), 0, 0, window);
    progress.setWindowModality(Qt::WindowModal);
    progress.setObjectName(QStringLiteral("financeProgress"));
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(showAfterMs);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(thread, &QThread::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // The box stays up until the work has stopped, or until the database
    // has had its time to stop it.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool givingUp = false;
    bool silent = false;
    const auto stopWaiting = [&](const QString& label) {
        if (givingUp)
            return;
        givingUp = true;
        stopCall(call);
        progress.setLabelText(label);
        if (QPushButton* button = progress.findChild<QPushButton*>())
            button->setEnabled(false);
        giveUp.start(cancelWaitMs);
    };
    const QString cancelling = QStringLiteral("Cancelling: the finance system is asked to stop...");
    QObject::disconnect(&progress, &QProgressDialog::canceled, &progress, &QProgressDialog::cancel);
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] { stopWaiting(cancelling); });
    const int bound = silenceBoundMs();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &progress, [&] {
        if (call->task.total() > 0) {
            progress.setMaximum(call->task.total());
            progress.setValue(call->task.done());
        }
        // Stopped otherwise than by Cancel (a posting whose claim could not
        // be renewed): given up the same way, as the driver may not return.
        if (call->task.cancelled())
            stopWaiting(cancelling);
        // Past its own time-out and an answer's time: the finance system
        // is silent, and nobody need press Cancel for the wait to end.
        if (!givingUp && call->task.quietForMs() > bound) {
            silent = true;
            stopWaiting(QStringLiteral("The finance system does not answer: the request is given up..."));
        }
    });
    thread->start();
    progress.setValue(0);
    tick.start(100);
    loop.exec();
    tick.stop();
    // A step the work asks of this thread from now on is refused.
    call->task.setWindowSide(nullptr);
    running = false;
    const QString silence = QStringLiteral("The finance system did not answer for %1 seconds, so the request was "
                                           "given up.")
                                .arg(bound / 1000);
    if (finished) {
        CallResult r = call->result;
        if (silent) {
            r.silent = true;
            r.error = silence;
        }
        return r;
    }
    // The database answers neither the work nor the cancel, or the program
    // is ending (its end stops every event loop): the thread is left to end
    // when it does, and rolls back what it has not committed.
    if (!call->task.cancelled())
        stopCall(call);
    CallResult r;
    r.end = CallEnd::Cancelled;
    r.commitUnknown = call->task.committing();
    if (silent) {
        r.silent = true;
        r.error = silence;
    }
    return r;
}

bool checkFinanceConnection(QWidget* window)
{
    // A file that cannot be read has said so; one message is enough.
    if (!readOraPathFile())
        return false;
    const CallResult call = runOnFinance(window, QStringLiteral("Connecting to the finance system..."),
                                         [](db::Connection&, FinanceTask&) {});
    if (call.end == CallEnd::NotConnected || call.end == CallEnd::Busy)
        dlg::msgBox(call.error);
    return call.end == CallEnd::Ran;
}

} // namespace pv::finance
