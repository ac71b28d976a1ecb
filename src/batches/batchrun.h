#pragma once
// The print run of a batch window: one grid row per tick of the window's
// timer, each printed through the cheque window on the batch's account
// (named in every request, whatever the cheque window shows when the tick
// comes), all inside one cheque print run. A row the cheque window refuses
// or fails to print stops the run there, so a run never ends as if it had
// printed what it did not.
//
// Recorded rows are held (pv::PrintRequest::hold): drawn into the run's
// document but not yet out, their register rows not yet taken. Once 48
// rows wait, at the end of a tick (the timed run's flush point) once the
// first has waited 250 ms, at every tick of a slow timer, at the run's last
// row and before a refused row is reported, the held rows are finished
// together; a held row that cannot be
// (its number taken meanwhile, its row or page failed) stops the run at that
// row, after the rows before it went out recorded. A stop drops the held
// rows: nothing of them is printed or recorded. The held rows are the run's
// own (a hold of its own): closing the print preview meanwhile changes
// nothing of them, and the run goes on with a new preview, as it does
// between the ticks of a slow timer.
//
// The run goes by the rows it has not printed, not by their places: each
// tick prints the first row of the grid that it has not printed and that
// holds a cheque (an empty row, as a grid's set-up leaves, is none), so a row
// deleted, moved or added meanwhile never makes it pass over another. It
// knows a grid row by an identity of the row's own (RowId), not by the
// cheque it holds: the identity stays with the row through edits,
// renumbering and the deletion of other rows, so two equal rows stay two
// rows and a renumbered printed row stays printed. The windows tell it how
// their grid changed: filled anew (rowsReplaced), a row removed
// (rowRemoved), cells edited or rows added at the end (gridChanged). What it
// printed is kept for as long as the row stays in the grid, whether the run
// goes on, ended or stopped.
//
// A row counts as printed once its page is out or on its way: a recorded
// row once it is held for the next finish (dropped again if that fails), a
// row printed without a register row once its page is in the run's output,
// which the PDF printer writes at the run's end or stop; when that output
// fails, the run knows none of those rows as printed.
//
// A window's question about the rows (remove this row, renumber, store,
// start) is asked inside a Question: the run holds while it is on the
// screen, and the window reads the rows, their places and the run's flags
// again once the answer came (a row by its RowId), never before.
//
// A cheque the run printed and recorded is never printed again by it: a
// later Start (pressed while it runs, or after a stop) passes over its row
// and the closing words name it as printed by this run. Its rows are printed
// only as recorded cheques: a Start without "Add to Report" on a grid
// holding them is refused in words. A run that records nothing prints every
// row again at each Start, as a new run does.
//
// A row the run printed keeps what went out: the row editors keep no edit
// of it (printedCells names what went out), and a renumbering keeps its
// number and gives no other row a number the run printed (keptNumbers).
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace pv {
class ChequeHold;
class TimedPrintRun;
} // namespace pv

namespace pv::batches {

class BatchRun : public QObject {
    Q_OBJECT
public:
    // A grid row's identity, never given to another row; 0 is none.
    using RowId = quint64;

    // While one lives the run holds: no row is printed or finished. A
    // window asks every question about its rows inside one.
    class Question {
    public:
        explicit Question(BatchRun& run);
        ~Question();
        Question(const Question&) = delete;
        Question& operator=(const Question&) = delete;

    private:
        QPointer<BatchRun> run_;
    };

    // `rows` answers the number of data rows, `cells` the cells of one (1 = first).
    BatchRun(QTimer* timer, std::function<int()> rows, std::function<QStringList(int)> cells, QObject* parent);
    ~BatchRun() override;

    // Starts the run on the account; refused (false) while the cheque window
    // is in design mode, and without recording on a grid holding rows the
    // run printed and recorded, after saying so.
    bool start(qint64 account, bool record, QWidget* owner);
    // Ends the run at once, printing nothing more.
    void stop();
    bool running() const;

    // The window's grid was filled anew: every row is a new one.
    void rowsReplaced();
    // The data row `row` left the grid (the rows after it moved up by one).
    void rowRemoved(int row);
    // Cells of the grid edited, or rows added at its end: the rows keep
    // their identities by place. A change in the row count the run was not
    // told of is matched by the rows' cells, in order.
    void gridChanged();
    // The identity of data row `row` (0 when there is none), and the row
    // that holds an identity now (0 when it left the grid).
    RowId rowId(int row);
    int rowOf(RowId id);
    // The cells of the data row `row` as the run printed them (or drew them
    // for a page that goes out with the next finish); nothing for a row it
    // has not printed.
    std::optional<QStringList> printedCells(int row);
    // For each data row (index 0 = row 1), whether the run printed it; and
    // the numbers of the rows it printed.
    QVector<bool> printedRows();
    QSet<qint64> keptNumbers();
    // Whether two rows' cells make the same cheque.
    bool sameCheque(const QStringList& a, const QStringList& b) const { return chequeOf(a) == chequeOf(b); }
    // What the row editors say of an edit to a row the run printed.
    static QString editNotKeptText(int row, const QStringList& printed);

signals:
    // The run printed every row; `closing` names the rows an earlier Start
    // printed and recorded (empty when none, and nothing is to be said).
    void completed(const QString& closing);
    // The row that was not printed, with why (and the rows an earlier Start
    // printed and recorded); the rows before it were.
    void stopped(int row, const QString& reason);

private:
    // One row of the run; false once every row is printed or one was not.
    bool printNext();
    // The first row that the run has not printed; 0 when none is left.
    // What the run printed only grows between the resets of open_.
    int nextOpen();
    // The run's flush point: the held rows printed and recorded, or the run
    // stopped at the first that was not (false).
    bool finishHeld();
    void dropHeld();
    // The end of a tick: the held rows finished when enough of them wait.
    void tickEnd();
    // The rows printed without a register row whose pages wait in the
    // run's output: out (true), or forgotten with why (false).
    bool settleKept(const QString& outputError);
    int firstKeptRow();
    // The grid read again (`replaced`: every row a new one), and what the
    // run printed for rows that left it forgotten.
    void sync(bool replaced = false);
    // The grid read again when its row count is not the one last read.
    void keepUp();
    // The rows the run printed and recorded before this start, as the
    // closing words say them; empty when none.
    QString closingWords();
    QString withClosingWords(const QString& reason);
    // Ends the run at a row that was not printed, saying why.
    void stopAt(int row, const QString& reason);

    // A cheque as the run printed it: its account and the cells that make
    // its leaf and register row (the number as a number).
    using Cheque = QStringList;
    Cheque chequeOf(const QStringList& cells) const;
    // A row none of whose cheque cells holds anything.
    static bool noCheque(const QStringList& cells);

    struct Printed {
        RowId id = 0;
        QStringList cells;
        bool recorded = false;
        int start = 0;   // the Start that printed it
        bool kept = false;   // printed without a register row, its page not yet out
    };
    const Printed* printedFor(RowId id) const;

    std::function<int()> rows_;
    std::function<QStringList(int)> cells_;
    std::unique_ptr<pv::TimedPrintRun> timed_;
    qint64 account_ = 0;
    bool record_ = false;
    QTimer* timer_ = nullptr;
    // The run's own hold: its held cheques, whatever print preview drew them.
    std::unique_ptr<pv::ChequeHold> hold_;
    QVector<Printed> held_;   // the held cheques, in the order they were held
    QSet<RowId> heldIds_;
    QElapsedTimer heldSince_;
    // The rows printed, by identity: recorded ones for as long as their rows
    // stay, the others until the next Start.
    QHash<RowId, Printed> printed_;
    int starts_ = 0;
    // Each data row (index 0 = row 1) as the run last read it.
    struct Row {
        RowId id = 0;
        Cheque seen;
    };
    QVector<Row> grid_;
    QHash<RowId, int> rowAt_;   // each identity's data row
    // No row before this one (index 0 = row 1) is open to print.
    int open_ = 0;
    RowId lastId_ = 0;
};

} // namespace pv::batches
