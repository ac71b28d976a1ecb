#include "batches/batchrun.h"

#include <QTimer>

#include "batches/series.h"
#include "core/chequeprinter.h"
#include "core/timedprintrun.h"
#include "platform/dialogs.h"

namespace pv::batches {

BatchRun::BatchRun(QTimer* timer, std::function<int()> rows, std::function<QStringList(int)> cells, QObject* parent)
    : QObject(parent), rows_(std::move(rows)), cells_(std::move(cells))
{
    timed_ = std::make_unique<pv::TimedPrintRun>(timer, [this] { return printNext(); }, [this] { emit completed(); });
}

BatchRun::~BatchRun() = default;

bool BatchRun::start(qint64 account, bool record, QWidget* owner)
{
    pv::ChequePrinter& printer = pv::chequePrinter();
    if (printer.inDesignMode()) {
        pv::dlg::msgBox(pv::designModeText(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, owner);
        return false;
    }
    account_ = account;
    record_ = record;
    next_ = 1;
    timed_->start(printer);
    return true;
}

void BatchRun::stop()
{
    timed_->stop();   // closes the preview
}

bool BatchRun::running() const
{
    return timed_->running();
}

bool BatchRun::printNext()
{
    if (next_ >= rows_() + 1)
        return false;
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
    if (!running())
        return false;   // stopped while the row printed (the window closed)
    if (!r.printed()) {
        // The rows before it were printed; this one and those after it were not.
        const int row = next_;
        stop();
        emit stopped(row, r.reason);
        return false;
    }
    ++next_;
    return true;
}

} // namespace pv::batches
