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
// tick prints the first row of the grid that it has not printed, so a row
// deleted, moved or added meanwhile never makes it pass over another. It
// knows a row by its cheque (the account, payee, date, amount, reference
// and number: one grid row for each cheque it printed), kept for as long as
// that row stays in the grid, whether the run goes on, ended or stopped.
// The windows tell it when their grid changed (gridChanged).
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
#include <QObject>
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

    // The window's grid changed (rows deleted, added, edited or filled
    // anew): the rows are read again, and a cheque whose row left the grid
    // is forgotten.
    void gridChanged();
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
    // The first row from next_ on that the run has not printed (next_ set
    // to it); 0 when none is left.
    int nextOpen();
    // The run's flush point: the held rows printed and recorded, or the run
    // stopped at the first that was not (false).
    bool finishHeld();
    void dropHeld();
    // The end of a tick: the held rows finished when enough of them wait.
    void tickEnd();
    // The grid's rows matched again with the cheques the run printed.
    void scan();
    // The rows the run printed and recorded before this start, as the
    // closing words say them; empty when none.
    QString closingWords();
    QString withClosingWords(const QString& reason);
    // The grid read again when its row count is not the one last read.
    void keepUp();
    // Ends the run at a row that was not printed, saying why.
    void stopAt(int row, const QString& reason);

    // A cheque as the run printed it: its account and the cells that make
    // its leaf and register row (the number as a number).
    using Cheque = QStringList;
    Cheque chequeOf(const QStringList& cells) const;

    std::function<int()> rows_;
    std::function<QStringList(int)> cells_;
    std::unique_ptr<pv::TimedPrintRun> timed_;
    qint64 account_ = 0;
    bool record_ = false;
    int next_ = 1;
    // The first row whose page the run may still keep for its end.
    int keptFrom_ = 1;
    QTimer* timer_ = nullptr;
    // The run's own hold: its held cheques, whatever print preview drew them.
    std::unique_ptr<pv::ChequeHold> hold_;
    struct Printed {
        Cheque cheque;
        QStringList cells;
        bool recorded = false;
        int start = 0;   // the Start that printed it
    };
    QVector<Printed> held_;   // the held cheques, in the order they were held
    QElapsedTimer heldSince_;
    // The cheques printed: recorded ones for as long as their rows stay,
    // the others until the next Start.
    QVector<Printed> printed_;
    int starts_ = 0;
    // Each data row (index 0 = row 1) as the run last read it: its cheque,
    // and the cheque it printed for it (an index into printed_, or into
    // held_ as -2 - index; -1 when it printed none).
    QVector<Cheque> seen_;
    QVector<int> printedFor_;
    int scans_ = 0;
};

} // namespace pv::batches
