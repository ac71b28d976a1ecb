// The print run of the import window: the marked rows, one per tick, through
// the cheque window's print request. A row reads "Printed" only once its
// cheque has printed; the rows print as they stood when the run began, and
// Find, Draft and Save wait until it ends.
#include "core/chequeprinter.h"
#include "core/session.h"
#include "data/chequestore.h"
#include "oracleinterface/frmVelmor.h"
#include "oracleinterface/numbertext.h"
#include "platform/dialogs.h"
#include "platform/printing.h"

namespace fi = pv::finance;

struct frmVelmor::Queued {
    int row = 0;
    QString instalment;
    QString payee;
    pv::ChequeEntry entry;
    QString refused;   // why the row is not printed, found before the run
};

struct frmVelmor::PrintRunState {
    explicit PrintRunState(pv::ChequePrinter& printer) : run(printer) {}
    pv::ChequePrintRun run;
    QVector<Queued> queue;
    int cntr = 0;
    QStringList notPrinted;
    bool saveEnabled = false;   // as the listing left it
};

frmVelmor::~frmVelmor() = default;

void frmVelmor::dropRun()
{
    Timer1->stop();
    run_.reset();
}

void frmVelmor::Command3_Click()
{
    if (!crmOnly() || printing())
        return;
    List1->clear();
    QVector<Queued> queue;
    for (int r = 1; r < FG->rows(); ++r) {
        if (!isMarked(r))
            continue;
        List1->addItem(QString::number(r));
        const fi::Instalment row = gridRow(r);
        Queued q;
        q.row = r;
        q.instalment = row.instalment;
        q.payee = row.payee;
        q.entry.payee = row.payee;
        q.entry.date = row.date;
        q.entry.amount = FG->textMatrix(r, Amount);
        // A number no cheque can carry (a sign, a fraction, beyond 18
        // digits) is not printed as some other number.
        if (const std::optional<qint64> n = pv::store::readChequeNumber(row.chequeNo))
            q.entry.number = *n;
        else if (fi::isNumber(row.chequeNo))
            q.refused = pv::store::chequeNumberRefusal(row.chequeNo.trimmed());
        queue.push_back(q);
    }
    if (queue.isEmpty()) {
        pv::dlg::msgBox(QStringLiteral("Nothing to print"));
        return;
    }
    if (!pv::dlg::ask(QStringLiteral("Do you want to Print these cheques"), {}, pv::dlg::Icon::None))
        return;
    pv::ChequePrinter& printer = pv::chequePrinter();
    if (printer.inDesignMode()) {
        pv::dlg::msgBox(QStringLiteral("The cheque window is in design mode: finish the design and try again."));
        return;
    }
    run_ = std::make_shared<PrintRunState>(printer);
    run_->queue = queue;
    run_->saveEnabled = Command7->isEnabled();
    enableDuringRun(false);
    Timer1->start();
}

void frmVelmor::Timer1_Timer()
{
    if (!run_) {
        Timer1->stop();
        return;
    }
    if (run_->cntr >= run_->queue.size()) {
        endRun();
        return;
    }
    const Queued& q = run_->queue[run_->cntr];
    if (!q.payee.isEmpty() && !q.refused.isEmpty()) {
        run_->notPrinted << q.instalment + QStringLiteral(" (") + q.refused + QLatin1Char(')');
    } else if (!q.payee.isEmpty()) {
        // Interface cheques are kept in the interface's own rows, not in the
        // register.
        pv::PrintResult result =
            pv::printCheque(pv::chequePrinter(), account_, q.entry, {.account = account_, .record = false});
        // The page is put out before the row reads "Printed" (the PDF
        // printer keeps a run's pages for its end otherwise).
        QString error;
        if (result.printed() && !pv::print::finishDocuments(&error))
            result = pv::PrintResult::failed(error);
        if (result.printed() && q.row < FG->rows() && FG->textMatrix(q.row, Instalment) == q.instalment)
            FG->setTextMatrix(q.row, Printed, QStringLiteral("Printed"));
        else if (!result.printed())
            run_->notPrinted << q.instalment + (result.reason.isEmpty() ? QString() : QStringLiteral(" (") + result.reason + QLatin1Char(')'));
    }
    ++run_->cntr;
}

void frmVelmor::endRun()
{
    Timer1->stop();
    const QStringList notPrinted = run_ ? run_->notPrinted : QStringList();
    const bool saveEnabled = run_ && run_->saveEnabled;
    run_.reset();
    enableDuringRun(true);
    Command7->setEnabled(saveEnabled);
    if (!notPrinted.isEmpty())
        pv::dlg::msgBox(QStringLiteral("Not printed: instalment ") + notPrinted.join(QStringLiteral(", ")));
}

void frmVelmor::enableDuringRun(bool idle)
{
    for (QWidget* w : {static_cast<QWidget*>(Command3), static_cast<QWidget*>(Command1),
                       static_cast<QWidget*>(cmbSource), static_cast<QWidget*>(Command4),
                       static_cast<QWidget*>(Command7)})
        w->setEnabled(idle);
}
