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
// Start pressed again while a run goes on starts it again at row 1. A
// recorded run then passes over the rows it printed and recorded itself
// (the same account, payee, date, amount, reference and number: one grid
// row for each such cheque), so that no cheque is printed twice nor refused
// as a number in the register, and goes on with the rows not printed yet;
// its closing words name the rows passed over as printed by this run. A run
// that records nothing has nothing to tell its own leaves by and prints
// every row again.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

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
    // is in design mode, after saying so.
    bool start(qint64 account, bool record, QWidget* owner);
    // Ends the run at once, printing nothing more.
    void stop();
    bool running() const;
    // The row the next tick prints.
    int next() const { return next_; }

signals:
    // The run printed every row; `closing` names the rows it passed over
    // after a restart (empty when none, and nothing is to be said).
    void completed(const QString& closing);
    // The row that was not printed, with why (and, after a restart, the
    // rows passed over); the rows before it were.
    void stopped(int row, const QString& reason);

private:
    // One row of the run; false once every row is printed or one was not.
    bool printNext();
    // The run's flush point: the held rows printed and recorded, or the run
    // stopped at the first that was not (false).
    bool finishHeld();
    void dropHeld();
    // The end of a tick: the held rows finished when enough of them wait.
    void tickEnd();
    // Passes over the rows from next_ on that this run printed and
    // recorded before it was started again.
    void passOverOwnRows();
    // The rows passed over, as the closing words say them; empty when none.
    QString closingWords() const;
    QString withClosingWords(const QString& reason) const;
    // Ends the run at a row that was not printed, saying why.
    void stopAt(int row, const QString& reason);

    // A recorded cheque as the run printed it: its account and the cells
    // that make its leaf and register row (the number as a number).
    using Cheque = QStringList;
    Cheque chequeOf(const QStringList& cells) const;

    std::function<int()> rows_;
    std::function<QStringList(int)> cells_;
    std::unique_ptr<pv::TimedPrintRun> timed_;
    qint64 account_ = 0;
    bool record_ = false;
    int next_ = 0;
    // The first row whose page the run may still keep for its end.
    int keptFrom_ = 1;
    QTimer* timer_ = nullptr;
    // The run's own hold: its held cheques, whatever print preview drew them.
    std::unique_ptr<pv::ChequeHold> hold_;
    struct HeldRow {
        int row;
        Cheque cheque;
    };
    QVector<HeldRow> held_;   // the rows of the held cheques, in the same order
    QElapsedTimer heldSince_;
    // The cheques this run printed and recorded, kept while it goes on
    // (through restarts); those not yet passed over since the last start;
    // and the lines that name the rows passed over.
    QVector<Cheque> printedOwn_;
    QVector<Cheque> notPassed_;
    QStringList passedOver_;
};

} // namespace pv::batches
