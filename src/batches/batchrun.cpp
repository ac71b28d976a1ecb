#include "batches/batchrun.h"

#include <QTimer>

#include "batches/series.h"
#include "core/chequeprinter.h"
#include "platform/dialogs.h"

namespace pv::batches {

BatchRun::BatchRun(QTimer* timer, std::function<int()> rows, std::function<QStringList(int)> cells, QObject* parent)
    : QObject(parent), timer_(timer), rows_(std::move(rows)), cells_(std::move(cells))
{
    connect(timer_, &QTimer::timeout, this, &BatchRun::tick);
}

BatchRun::~BatchRun() = default;

bool BatchRun::start(qint64 account, bool record, QWidget* owner)
{
    pv::ChequePrinter& printer = pv::chequePrinter();
    if (printer.inDesignMode()) {
        pv::dlg::msgBox(QStringLiteral("The Form is in Design Mode.Cannot Continue"), pv::dlg::Buttons::Ok, {},
                        pv::dlg::Icon::None, owner);
        return false;
    }
    account_ = account;
    record_ = record;
    next_ = 1;
    running_ = true;
    run_ = std::make_unique<pv::ChequePrintRun>(printer);
    timer_->start();
    return true;
}

void BatchRun::stop()
{
    timer_->stop();
    running_ = false;
    run_.reset();   // closes the preview
}

void BatchRun::tick()
{
    // A tick never starts while the previous row is still printing (a
    // message box of the print runs its own event loop): the timer waits.
    if (inTick_)
        return;
    timer_->stop();
    if (!running_)
        return;
    if (next_ >= rows_() + 1) {
        stop();
        emit completed();
        return;
    }
    inTick_ = true;
    const QStringList cells = cells_(next_);
    pv::ChequeEntry entry;
    entry.payee = cells.value(colPayee);
    entry.date = readDate(cells.value(colChequeDate)).value_or(QDate());
    entry.amount = cells.value(colAmount);
    entry.reference = cells.value(colRef);
    // Recorded cheques carry the row's own number; otherwise the words
    // action proposes the account's next one, as for a cheque typed by hand.
    if (record_)
        entry.number = readNumber(cells.value(colNumber));
    pv::PrintRequest request;
    request.account = account_;
    request.record = record_;
    const pv::PrintResult r = pv::printCheque(pv::chequePrinter(), account_, entry, request);
    inTick_ = false;
    if (!running_)
        return;
    if (!r.printed()) {
        const int row = next_;
        stop();
        emit stopped(row, r.reason);
        return;
    }
    ++next_;
    timer_->start();
}

} // namespace pv::batches
