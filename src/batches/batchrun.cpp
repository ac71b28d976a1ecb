#include "batches/batchrun.h"

#include <QTimer>
#include <algorithm>
#include <utility>

#include "batches/series.h"
#include "core/chequeprinter.h"
#include "core/timedprintrun.h"
#include "platform/dialogs.h"

namespace pv::batches {

namespace {
// A fast run finishes its held rows once this many wait, and at the end of
// a tick once the first has waited this long: a crash leaves at most this
// many rows "Prepared" without their pages out.
constexpr int maxHeldRows = 48;
constexpr qint64 maxHeldMs = 250;
} // namespace

BatchRun::BatchRun(QTimer* timer, std::function<int()> rows, std::function<QStringList(int)> cells, QObject* parent)
    : QObject(parent), rows_(std::move(rows)), cells_(std::move(cells))
{
    timed_ = std::make_unique<pv::TimedPrintRun>(
        timer, [this] { return printNext(); },
        [this](const QString& outputError) {
            // Pages kept for the run's end (rows printed without a register
            // row, on the PDF printer) that could not be put out: the rows
            // from the first of them on did not reach the output.
            if (outputError.isEmpty())
                emit completed(closingWords());
            else
                emit stopped(keptFrom_, withClosingWords(outputError));
        },
        [this] { tickEnd(); });
    timer_ = timer;
}

BatchRun::~BatchRun() = default;

bool BatchRun::start(qint64 account, bool record, QWidget* owner)
{
    pv::ChequePrinter& printer = pv::chequePrinter();
    if (printer.inDesignMode()) {
        pv::dlg::msgBox(pv::designModeText(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, owner);
        return false;
    }
    // A run started again keeps the cheques it printed; a new run has none.
    if (!running())
        printedOwn_.clear();
    account_ = account;
    record_ = record;
    next_ = 1;
    keptFrom_ = 1;
    notPassed_ = record ? printedOwn_ : QVector<Cheque>();
    passedOver_.clear();
    dropHeld();
    hold_ = printer.newHold();
    timed_->start(printer);
    return true;
}

void BatchRun::stop()
{
    dropHeld();
    timed_->stop();   // closes the preview
}

void BatchRun::dropHeld()
{
    // Held rows never go out: no page, no register row.
    if (!held_.isEmpty()) {
        held_.clear();
        pv::chequePrinter().dropHeld(*hold_);
    }
}

void BatchRun::tickEnd()
{
    // Each finish costs two commits, which a fast run shares among many
    // rows; a slow timer finishes every row as it prints. The last row of
    // the run is finished before the run ends.
    if (held_.isEmpty())
        return;
    if (heldSince_.elapsed() >= maxHeldMs || timer_->interval() > 0 || next_ > rows_())
        finishHeld();
}

bool BatchRun::finishHeld()
{
    if (held_.isEmpty())
        return true;
    const QVector<HeldRow> rows = std::exchange(held_, {});
    const pv::HeldOutcome r = pv::chequePrinter().finishHeld(*hold_);
    for (qsizetype i = 0; i < std::min<qsizetype>(r.printed, rows.size()); ++i)
        printedOwn_ << rows[i].cheque;
    if (r.printed >= rows.size()) {
        keptFrom_ = next_;
        return true;
    }
    // The rows before it went out and are recorded; this one and those after it did not.
    const int row = rows[std::max(r.printed, 0)].row;
    const QString reason = r.stop.reason.isEmpty() ? QStringLiteral("The cheque was not printed.")
                                                   : r.stop.reason;
    stopAt(row, reason);
    return false;
}

void BatchRun::stopAt(int row, const QString& reason)
{
    const QString said = withClosingWords(reason);
    stop();
    emit stopped(row, said);
}

BatchRun::Cheque BatchRun::chequeOf(const QStringList& cells) const
{
    const std::optional<qint64> number = readNumber(cells.value(colNumber));
    return {QString::number(account_), cells.value(colPayee), cells.value(colChequeDate), cells.value(colAmount),
            cells.value(colRef), number ? QString::number(*number) : cells.value(colNumber)};
}

void BatchRun::passOverOwnRows()
{
    while (!notPassed_.isEmpty() && next_ <= rows_()) {
        const QStringList cells = cells_(next_);
        const qsizetype own = notPassed_.indexOf(chequeOf(cells));
        if (own < 0)
            return;
        notPassed_.removeAt(own);
        passedOver_ << QStringLiteral("Row %1, cheque %2, %3: printed by this run.")
                           .arg(next_)
                           .arg(cells.value(colNumber), cells.value(colPayee));
        ++next_;
    }
}

QString BatchRun::closingWords() const
{
    if (passedOver_.isEmpty())
        return {};
    return QStringLiteral("These cheques were printed already and were not printed again:\n")
           + passedOver_.join(QLatin1Char('\n'));
}

QString BatchRun::withClosingWords(const QString& reason) const
{
    const QString closing = closingWords();
    return closing.isEmpty() ? reason : reason + QStringLiteral("\n\n") + closing;
}

bool BatchRun::running() const
{
    return timed_->running();
}

bool BatchRun::printNext()
{
    passOverOwnRows();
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
    // Recorded rows are held and finished together at the run's flush points.
    request.hold = record_ ? hold_.get() : nullptr;
    const pv::PrintResult r = pv::printCheque(pv::chequePrinter(), account_, entry, request);
    if (!running())
        return false;   // stopped while the row printed (the window closed)
    if (r.held()) {
        if (held_.isEmpty())
            heldSince_.start();
        held_.push_back({next_++, chequeOf(cells)});
        return held_.size() < maxHeldRows || finishHeld();
    }
    if (!r.printed()) {
        // The rows before it were printed; this one and those after it were
        // not. Held rows before it are finished first: one of them may stop
        // the run before this one.
        if (!finishHeld())
            return false;
        stopAt(next_, r.reason);
        return false;
    }
    if (record_)
        printedOwn_ << chequeOf(cells);
    ++next_;
    return true;
}

} // namespace pv::batches
