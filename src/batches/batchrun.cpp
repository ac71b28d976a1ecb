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

BatchRun::Question::Question(BatchRun& run) : run_(&run)
{
    run.timed_->hold();
}

BatchRun::Question::~Question()
{
    if (run_)
        run_->timed_->release();
}

BatchRun::BatchRun(QTimer* timer, std::function<int()> rows, std::function<QStringList(int)> cells, QObject* parent)
    : QObject(parent), rows_(std::move(rows)), cells_(std::move(cells))
{
    timed_ = std::make_unique<pv::TimedPrintRun>(
        timer, [this] { return printNext(); },
        [this](const QString& outputError) {
            // Pages kept for the run's end (rows printed without a register
            // row, on the PDF printer) that could not be put out: those rows
            // were not printed.
            const int row = firstKeptRow();
            if (settleKept(outputError))
                emit completed(closingWords());
            else
                emit stopped(row ? row : 1, withClosingWords(outputError));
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
    sync();
    if (!record) {
        // The cheques of a batch recorded so far are all in the register:
        // the rest are printed as recorded ones too, or not at all.
        QStringList own;
        for (int r = 0; r < grid_.size(); ++r)
            if (const Printed* p = printedFor(grid_[r].id); p && p->recorded)
                own << QString::number(r + 1);
        if (!own.isEmpty()) {
            pv::dlg::msgBox(recordedBatchText(own, running()), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None,
                            owner);
            return false;
        }
    }
    account_ = account;
    // A Start prints again what the run printed without recording it.
    printed_.removeIf([](const auto& p) { return !p.value().recorded; });
    open_ = 0;
    dropHeld();
    ++starts_;
    record_ = record;
    sync();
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
        heldIds_.clear();
        open_ = 0;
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
    heldIds_.clear();
    const pv::HeldOutcome r = pv::chequePrinter().finishHeld(*hold_);
    const int out = int(std::clamp<qsizetype>(r.printed, 0, rows.size()));
    // A held cheque whose row left the grid still went out; only those
    // whose rows stay are kept.
    keepUp();
    for (int i = 0; i < out; ++i)
        if (rowOf(rows[i].id) != 0)
            printed_.insert(rows[i].id, rows[i]);
    if (out >= rows.size())
        return true;
    open_ = 0;
    // The rows before it went out and are recorded; this one and those after it did not.
    const QString reason = r.stop.reason.isEmpty() ? QStringLiteral("The cheque was not printed.")
                                                   : r.stop.reason;
    const int row = rowOf(rows[out].id);
    stopAt(row ? row : nextOpen(), reason);
    return false;
}

bool BatchRun::settleKept(const QString& outputError)
{
    open_ = 0;
    for (auto it = printed_.begin(); it != printed_.end();) {
        if (!it->kept) {
            ++it;
        } else if (outputError.isEmpty()) {
            it->kept = false;
            ++it;
        } else {
            it = printed_.erase(it);
        }
    }
    return outputError.isEmpty();
}

int BatchRun::firstKeptRow()
{
    keepUp();
    for (int r = 0; r < grid_.size(); ++r)
        if (const Printed* p = printedFor(grid_[r].id); p && p->kept)
            return r + 1;
    return 0;
}

void BatchRun::stopAt(int row, const QString& reason)
{
    // The pages kept for the run's end go out first: when they cannot, the
    // rows they hold were not printed either.
    int stopRow = row;
    QString why = reason;
    QString outputError;
    const int kept = firstKeptRow();
    if (!timed_->finishOutput(&outputError)) {
        if (kept && (kept < row || row == 0)) {
            stopRow = kept;
            why = outputError + QStringLiteral("\n\nRow %1: %2").arg(row).arg(reason);
        } else {
            why = reason + QStringLiteral("\n\n") + outputError;
        }
    }
    settleKept(outputError);
    const QString said = withClosingWords(why);
    stop();
    emit stopped(stopRow, said);
}

bool BatchRun::noCheque(const QStringList& cells)
{
    for (const int c : {int(colPayee), int(colChequeDate), int(colNumber), int(colRef), int(colAmount)})
        if (!cells.value(c).trimmed().isEmpty())
            return false;
    return true;
}

BatchRun::Cheque BatchRun::chequeOf(const QStringList& cells) const
{
    const std::optional<qint64> number = readNumber(cells.value(colNumber));
    return {QString::number(account_), cells.value(colPayee), cells.value(colChequeDate), cells.value(colAmount),
            cells.value(colRef), number ? QString::number(*number) : cells.value(colNumber)};
}

const BatchRun::Printed* BatchRun::printedFor(RowId id) const
{
    if (const auto it = printed_.constFind(id); it != printed_.cend())
        return &*it;
    if (heldIds_.contains(id))
        for (const Printed& p : held_)
            if (p.id == id)
                return &p;
    return nullptr;
}

void BatchRun::sync(bool replaced)
{
    const int n = std::max(rows_(), 0);
    QVector<Row> now(n);
    for (int r = 0; r < n; ++r)
        now[r].seen = chequeOf(cells_(r + 1));
    if (replaced) {
        for (Row& row : now)
            row.id = ++lastId_;
    } else if (n == grid_.size()) {
        // Edited in place: each row keeps its identity.
        for (int r = 0; r < n; ++r)
            now[r].id = grid_[r].id;
    } else {
        // Rows added or taken away without a word: a row keeps the identity
        // of the next row read before that held the same cheque, in order;
        // any other is a new row.
        int from = 0;
        for (Row& row : now) {
            int k = from;
            while (k < grid_.size() && grid_[k].seen != row.seen)
                ++k;
            if (k < grid_.size()) {
                row.id = grid_[k].id;
                from = k + 1;
            } else {
                row.id = ++lastId_;
            }
        }
    }
    grid_ = std::move(now);
    rowAt_.clear();
    for (int r = 0; r < grid_.size(); ++r)
        rowAt_.insert(grid_[r].id, r + 1);
    open_ = 0;
    // What the run printed for a row that left the grid is forgotten (a
    // held one still goes out).
    printed_.removeIf([this](const auto& p) { return !rowAt_.contains(p.key()); });
}

void BatchRun::keepUp()
{
    if (grid_.size() != std::max(rows_(), 0))
        sync();
}

void BatchRun::rowsReplaced()
{
    sync(true);
}

void BatchRun::rowRemoved(int row)
{
    if (row >= 1 && row <= grid_.size())
        grid_.removeAt(row - 1);
    sync();
}

void BatchRun::gridChanged()
{
    sync();
}

BatchRun::RowId BatchRun::rowId(int row)
{
    keepUp();
    return row >= 1 && row <= grid_.size() ? grid_[row - 1].id : 0;
}

int BatchRun::rowOf(RowId id)
{
    keepUp();
    return rowAt_.value(id, 0);
}

int BatchRun::nextOpen()
{
    keepUp();
    // An empty row (a grid's set-up leaves one to be typed into) holds no
    // cheque: the run passes over it, and prints it once it is filled in
    // (the window tells of the edit, and the run looks from the top again).
    while (open_ < grid_.size() && (printedFor(grid_[open_].id) || noCheque(cells_(open_ + 1))))
        ++open_;
    return open_ < grid_.size() ? open_ + 1 : 0;
}

std::optional<QStringList> BatchRun::printedCells(int row)
{
    const Printed* p = printedFor(rowId(row));
    if (!p)
        return std::nullopt;
    return p->cells;
}

QVector<bool> BatchRun::printedRows()
{
    keepUp();
    QVector<bool> rows(grid_.size());
    for (int r = 0; r < grid_.size(); ++r)
        rows[r] = printedFor(grid_[r].id) != nullptr;
    return rows;
}

QSet<qint64> BatchRun::keptNumbers()
{
    keepUp();
    QSet<qint64> numbers;
    const auto add = [&numbers](const Printed& p) {
        if (const std::optional<qint64> n = readNumber(p.cells.value(colNumber)))
            numbers.insert(*n);
    };
    for (const Printed& p : std::as_const(printed_))
        add(p);
    for (const Printed& p : std::as_const(held_))
        add(p);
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
    for (int r = 0; r < grid_.size(); ++r) {
        const auto it = printed_.constFind(grid_[r].id);
        if (it == printed_.cend() || !it->recorded || it->start == starts_)
            continue;
        lines << QStringLiteral("Row %1, cheque %2, %3: printed by this run.")
                     .arg(r + 1)
                     .arg(it->cells.value(colNumber), it->cells.value(colPayee));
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
    const int row = nextOpen();
    if (row == 0)
        return false;
    const QStringList cells = cells_(row);
    // The row is printed as it stands now; it keeps its identity however
    // it was edited.
    grid_[row - 1].seen = chequeOf(cells);
    const RowId id = grid_[row - 1].id;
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
    const pv::PrintResult r = pv::printCheque(pv::chequePrinter(), account_, entry, request);
    if (!running())
        return false;   // stopped while the row printed (the window closed)
    // The grid may have changed while the row printed (a message showed):
    // the row printed is known by its identity, wherever it is now.
    Printed done{id, cells, record_, starts_, !record_};
    if (r.held()) {
        if (held_.isEmpty())
            heldSince_.start();
        held_.push_back(done);
        heldIds_.insert(id);
    } else if (r.printed()) {
        if (rowOf(id) != 0)
            printed_.insert(id, done);
    } else {
        // The rows before it were printed; this one and those after it were
        // not. Held rows before it are finished first: one of them may stop
        // the run before this one.
        if (!finishHeld())
            return false;
        const int at = rowOf(id);
        stopAt(at ? at : nextOpen(), r.reason);
        return false;
    }
    return !r.held() || held_.size() < maxHeldRows || finishHeld();
}

} // namespace pv::batches
