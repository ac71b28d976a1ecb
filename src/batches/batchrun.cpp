#include "batches/batchrun.h"

#include <QHash>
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

QString recordedBatchText(const QStringList& rows, bool running)
{
    const QString which = rows.size() == 1 ? QStringLiteral("Row %1 of this batch was").arg(rows.front())
                                           : QStringLiteral("Rows %1 of this batch were").arg(rows.join(QStringLiteral(", ")));
    return which
           + QStringLiteral(" printed and recorded by its run, so its other rows are printed only as recorded cheques: "
                            "tick \"Add to Report\" to print them. ")
           + (running ? QStringLiteral("The run goes on, recording.") : QStringLiteral("Nothing was printed."));
}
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
    const qint64 was = std::exchange(account_, account);
    scan();
    if (!record) {
        // The cheques of a batch recorded so far are all in the register:
        // the rest are printed as recorded ones too, or not at all.
        QStringList own;
        for (int r = 0; r < printedFor_.size(); ++r)
            if (printedFor_[r] >= 0 && printed_[printedFor_[r]].recorded)
                own << QString::number(r + 1);
        if (!own.isEmpty()) {
            account_ = was;
            scan();
            pv::dlg::msgBox(recordedBatchText(own, running()), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None,
                            owner);
            return false;
        }
    }
    // A Start prints again what the run printed without recording it.
    printed_.removeIf([](const Printed& p) { return !p.recorded; });
    dropHeld();
    ++starts_;
    record_ = record;
    keptFrom_ = 1;
    scan();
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
    for (int& p : printedFor_)
        if (p <= -2)
            p = -1;
    next_ = 1;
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
    if (heldSince_.elapsed() >= maxHeldMs || timer_->interval() > 0 || nextOpen() == 0)
        finishHeld();
}

bool BatchRun::finishHeld()
{
    if (held_.isEmpty())
        return true;
    const QVector<Printed> rows = std::exchange(held_, {});
    const pv::HeldOutcome r = pv::chequePrinter().finishHeld(*hold_);
    const int out = int(std::clamp<qsizetype>(r.printed, 0, rows.size()));
    const int first = int(printed_.size());
    printed_.append(rows.mid(0, out));
    // The row of the first held cheque that did not go out, if it is still in the grid.
    int row = 0;
    for (int i = 0; i < printedFor_.size(); ++i) {
        int& p = printedFor_[i];
        if (p > -2)
            continue;
        const int held = -2 - p;
        if (held == out)
            row = i + 1;
        p = held < out ? first + held : -1;
    }
    next_ = 1;
    if (out >= rows.size()) {
        nextOpen();
        keptFrom_ = next_;
        return true;
    }
    // The rows before it went out and are recorded; this one and those after it did not.
    const QString reason = r.stop.reason.isEmpty() ? QStringLiteral("The cheque was not printed.")
                                                   : r.stop.reason;
    stopAt(row ? row : nextOpen(), reason);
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

void BatchRun::scan()
{
    ++scans_;
    // The printed and held cheques by cheque, each matched with the first
    // row holding it that no other took.
    QHash<Cheque, QVector<int>> unmatched;
    for (int i = 0; i < printed_.size(); ++i)
        unmatched[printed_[i].cheque] << i;
    for (int j = 0; j < held_.size(); ++j)
        unmatched[held_[j].cheque] << -2 - j;
    const int n = std::max(rows_(), 0);
    seen_.resize(n);
    printedFor_.fill(-1, n);
    QVector<bool> stays(printed_.size(), false);
    for (int r = 0; r < n; ++r) {
        seen_[r] = chequeOf(cells_(r + 1));
        const auto it = unmatched.find(seen_[r]);
        if (it == unmatched.end() || it->isEmpty())
            continue;
        printedFor_[r] = it->takeFirst();
        if (printedFor_[r] >= 0)
            stays[printedFor_[r]] = true;
    }
    // A cheque whose row left the grid is forgotten (a held one still goes out).
    QVector<int> moved(printed_.size(), -1);
    QVector<Printed> kept;
    for (int i = 0; i < printed_.size(); ++i)
        if (stays[i]) {
            moved[i] = int(kept.size());
            kept << printed_[i];
        }
    printed_ = std::move(kept);
    for (int& p : printedFor_)
        if (p >= 0)
            p = moved[p];
    next_ = 1;
}

void BatchRun::keepUp()
{
    if (seen_.size() != std::max(rows_(), 0))
        scan();
}

void BatchRun::gridChanged()
{
    scan();
}

int BatchRun::nextOpen()
{
    keepUp();
    next_ = std::max(next_, 1);
    while (next_ <= seen_.size() && printedFor_[next_ - 1] != -1)
        ++next_;
    return next_ <= seen_.size() ? next_ : 0;
}

std::optional<QStringList> BatchRun::printedCells(int row)
{
    keepUp();
    if (row < 1 || row > printedFor_.size() || printedFor_[row - 1] == -1)
        return std::nullopt;
    const int p = printedFor_[row - 1];
    return p >= 0 ? printed_[p].cells : held_[-2 - p].cells;
}

QVector<bool> BatchRun::printedRows()
{
    keepUp();
    QVector<bool> rows(printedFor_.size());
    for (int r = 0; r < printedFor_.size(); ++r)
        rows[r] = printedFor_[r] != -1;
    return rows;
}

QSet<qint64> BatchRun::keptNumbers()
{
    QSet<qint64> numbers;
    for (const QVector<Printed>* list : {&printed_, &held_})
        for (const Printed& p : *list)
            if (const std::optional<qint64> n = readNumber(p.cells.value(colNumber)))
                numbers.insert(*n);
    return numbers;
}

QString BatchRun::editNotKeptText(int row, const QStringList& printed)
{
    return QStringLiteral("Row %1 was printed by the batch run, to %2 at %3. The edit is not kept: the row stays as "
                          "the cheque went out.")
        .arg(row)
        .arg(printed.value(colPayee), printed.value(colAmount));
}

QString BatchRun::closingWords()
{
    keepUp();
    QStringList lines;
    for (int r = 0; r < printedFor_.size(); ++r) {
        const int p = printedFor_[r];
        if (p < 0 || !printed_[p].recorded || printed_[p].start == starts_)
            continue;
        lines << QStringLiteral("Row %1, cheque %2, %3: printed by this run.")
                     .arg(r + 1)
                     .arg(printed_[p].cells.value(colNumber), printed_[p].cells.value(colPayee));
    }
    if (lines.isEmpty())
        return {};
    return QStringLiteral("These cheques were printed already and were not printed again:\n")
           + lines.join(QLatin1Char('\n'));
}

QString BatchRun::withClosingWords(const QString& reason)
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
    int row = nextOpen();
    if (row == 0)
        return false;
    QStringList cells = cells_(row);
    if (chequeOf(cells) != seen_[row - 1]) {
        // The grid changed without a word: read it again.
        scan();
        if ((row = nextOpen()) == 0)
            return false;
        cells = cells_(row);
    }
    pv::ChequeEntry entry;
    entry.payee = cells.value(colPayee);
    entry.date = readDate(cells.value(colChequeDate)).value_or(QDate());
    entry.amount = cells.value(colAmount);
    entry.reference = cells.value(colRef);
    // Recorded cheques carry the row's own number; otherwise the words
    // action proposes the account's next number, as for a cheque typed by hand.
    if (record_)
        entry.number = readNumber(cells.value(colNumber));
    pv::PrintRequest request;
    request.account = account_;
    request.record = record_;
    // Recorded rows are held and finished together at the run's flush points.
    request.hold = record_ ? hold_.get() : nullptr;
    const int scans = scans_;
    const pv::PrintResult r = pv::printCheque(pv::chequePrinter(), account_, entry, request);
    if (!running())
        return false;   // stopped while the row printed (the window closed)
    // The grid changed while the row printed (a message showed): the row
    // printed is found again by its cheque.
    const bool moved = scans != scans_;
    const Printed done{chequeOf(cells), cells, record_, starts_};
    if (r.held()) {
        if (held_.isEmpty())
            heldSince_.start();
        held_.push_back(done);
        if (!moved)
            printedFor_[row - 1] = -2 - int(held_.size() - 1);
    } else if (r.printed()) {
        printed_.push_back(done);
        if (!moved)
            printedFor_[row - 1] = int(printed_.size() - 1);
    } else {
        // The rows before it were printed; this one and those after it were
        // not. Held rows before it are finished first: one of them may stop
        // the run before this one.
        if (!finishHeld())
            return false;
        stopAt(row, r.reason);
        return false;
    }
    if (moved)
        scan();
    return !r.held() || held_.size() < maxHeldRows || finishHeld();
}

} // namespace pv::batches
