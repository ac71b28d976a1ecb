#include "oracleinterface/financecall.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <memory>
#include <optional>

#include "oracleinterface/financelink.h"
#include "platform/dialogs.h"

namespace pv::finance {

namespace {

std::atomic<bool> running{false};

} // namespace

bool financeCallRunning()
{
    return running;
}

CallResult runOnFinance(QWidget* window, const QString& what,
                        const std::function<void(db::Connection&, FinanceTask&)>& work, int showAfterMs)
{
    if (running.exchange(true))
        return {CallEnd::Busy, QStringLiteral("The finance system is still busy with the previous request.")};
    static std::atomic<int> calls{0};
    const QString name = QStringLiteral("finance-call-%1").arg(++calls);
    const OraPath path = oraPath();
    FinanceTask task;
    CallResult result;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        db::Connection con(name);
        if (const std::optional<QString> error = openFinance(con, path)) {
            result = {CallEnd::NotConnected, *error};
            return;
        }
        if (task.cancelled()) {
            result.end = CallEnd::Cancelled;
            return;
        }
        work(con, task);
    }));

    QProgressDialog progress(what, QStringLiteral("Cancel"), 0, 0, window);
    progress.setWindowModality(Qt::WindowModal);
    progress.setObjectName(QStringLiteral("financeProgress"));
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(showAfterMs);
    // The box stays up until the work has stopped; Cancel asks it to stop.
    QObject::disconnect(&progress, &QProgressDialog::canceled, &progress, &QProgressDialog::cancel);
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
        task.cancel();
        progress.setLabelText(QStringLiteral("Cancelling: the finance system is asked to stop..."));
        if (QPushButton* button = progress.findChild<QPushButton*>())
            button->setEnabled(false);
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &progress, [&] {
        if (task.total() > 0) {
            progress.setMaximum(task.total());
            progress.setValue(task.done());
        }
    });
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    progress.setValue(0);
    tick.start(100);
    loop.exec();
    thread->wait();
    tick.stop();
    running = false;
    return result;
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
