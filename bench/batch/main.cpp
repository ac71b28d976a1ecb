// A batch of 1,000 cheques on an embedded database: the series generated in
// the batch window, stored in the register ("Just Add To PDC") and printed
// to one PDF through the window's print run with the tick at 0 ms, against
// the same cheques printed straight through the cheque print path (one run,
// no batch window). Reports the
// milliseconds per row of each step and the ratio of the two print roads,
// and checks what it measured: the rows stored for each account and the
// pages of each PDF.
//
//   bench_batch [rows] [record]
//   bench_batch sizes
//
// With "record" both roads record every cheque (one round only: the rows
// stay in the register). The batch run holds its rows and finishes them in
// groups (rows taken in one transaction, pages pushed into the run's open
// PDF file, rows set "Printed" in one transaction); the bare road records
// each cheque on its own (its row taken before its leaf prints, set
// "Printed" once its page is out). Compare the ms per row of the run in a
// short and a long recorded batch, and in an unrecorded one.
//
// "sizes": recorded runs of 100 and 2,000 rows at a tick of 0 and above it,
// each with its own account, and for each the PDF file's bytes per page and
// the milliseconds per page. Above 0 every row is finished on its own, so
// the file grows by one piece a row; any tick above 0 makes the same file,
// and 1 ms stands for the shipped 1 s and 2 s (the time per page then is
// the work of a row, the tick's wait left out).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "../support/measure.h"
#include "../support/pdfjobs.h"
#include "batches/batchwindow.h"
#include "batches/series.h"
#include "chequewindow/accountsettings.h"
#include "chequewindow/designrecord.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/mainwindows.h"
#include "core/chequeprinter.h"
#include "../support/programfolder.h"
#include "core/config.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "data/connection.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/printing.h"
#include "platform/settings.h"

namespace {

namespace db = pv::db;
using bench::check;

// Every question answered Yes; the last message kept for the checks.
class YesProvider : public pv::dlg::DesktopProvider {
public:
    pv::dlg::Answer message(QWidget*, const pv::dlg::Message& m) override
    {
        last = m.text;
        return m.buttons == pv::dlg::Buttons::Ok ? pv::dlg::Answer::Ok : pv::dlg::Answer::Yes;
    }
    QString last;
};

qint64 addAccount(db::Connection& con, qint64 comp, const QString& label)
{
    const qint64 key = db::insert(con, QStringLiteral("tblAccount"),
                                  {{QStringLiteral("compAutokey"), comp},
                                   {QStringLiteral("bankCode"), label.section(QLatin1Char('-'), 0, 0)},
                                   {QStringLiteral("Bank"), QStringLiteral("Bench Bank")},
                                   {QStringLiteral("AccNo"), label.section(QLatin1Char('-'), 1)},
                                   {QStringLiteral("AccBank"), label},
                                   {QStringLiteral("active"), QStringLiteral("1")}},
                                  QStringLiteral("AccAutokey"))
                           .toLongLong();
    pv::cheque::DesignLayout l;
    l.chqWidth = 11520;
    l.chqHeight = 5010;
    l.ref = {1200, 2640, 3000, 495};
    l.date = {8400, 300, 2100, 330};
    l.pay = {1500, 1020, 7200, 345};
    l.words = {1800, 1500, 9300, 330};
    l.amt = {8700, 2010, 2400, 405};
    l.words2 = {360, 1950, 7800, 330};
    l.cno = QStringLiteral("1");
    if (!pv::cheque::insertDesign(con, key, l)
        || pv::cheque::createAccountSettings(con, key) != pv::cheque::NewSettingsRow::Created) {
        std::fprintf(stderr, "account set-up failed: %s\n", qPrintable(con.lastError()));
        std::exit(1);
    }
    return key;
}

int rowsOf(qint64 account)
{
    return db::scalar(db::mainCon(), QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ?"),
                      {account})
        .toInt();
}

// The batch window's series on the account the cheque window shows.
void generate(BatchWindow& w, int rows, int firstNumber)
{
    w.cmbBatch->setEditText(QStringLiteral("Bench Payee Trading LLC"));
    w.txtAmt->setText(QStringLiteral("1234.50"));
    w.txtRef->setText(QStringLiteral("INV"));
    w.txtNo->setText(QString::number(rows));
    w.txtCno->setText(pv::batches::numberText(firstNumber));
    w.dt->setDate(QDate(2027, 1, 31));
    w.Command3->click();
}

double elapsed(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The "sizes" runs, each checked.
void sizes(frmNBatch& w, pv::ChequePrinter& printer, const QString& folder)
{
    pv::SessionState& s = pv::session();
    std::printf("rows  tick   bytes per page  ms per page\n");
    int account = 10;
    for (const int rows : {100, 2000})
        for (const int tickMs : {0, 1}) {
            const qint64 key = addAccount(db::mainCon(), s.curCompAutokey, QStringLiteral("SIZ-%1").arg(++account));
            const QString pdf = QDir(folder).filePath(QStringLiteral("run%1.pdf").arg(account));
            pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", pdf);
            if (printer.selectAccount(key))
                std::exit(1);
            w.Command2->click();
            generate(w, rows, 1);
            if (!w.Check1->isChecked())
                w.Check1->click();
            w.Timer1->setInterval(tickMs);
            QElapsedTimer run;
            run.start();
            w.Command1->click();
            while (w.running())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const double ms = double(run.nsecsElapsed()) / 1e6 - (tickMs > 0 ? rows * tickMs : 0);
            const QString file = bench::lastPdfJob(pdf);
            check(bench::pdfPages(file) == rows, "the run's PDF has a page per row");
            check(rowsOf(key) == rows, "the run records every row");
            std::printf("%4d  %s  %14.0f  %11.3f\n", rows, tickMs ? "above 0" : "0      ",
                        double(QFileInfo(file).size()) / rows, ms / rows);
        }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The offscreen platform cannot raise the preview; that is no news here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (!m.contains(QLatin1String("does not support raise()")))
            std::fprintf(stderr, "%s\n", qPrintable(m));
    });
    pv::fonts::installSubstitutions();
    const bool sizesOnly = argc > 1 && QByteArray(argv[1]) == "sizes";
    const int n = argc > 1 && !sizesOnly ? std::max(1, atoi(argv[1])) : 1000;
    const bool record = argc > 2 && QByteArray(argv[2]) == "record";

    QTemporaryDir dir;
    if (!bench::embeddedProgramFolder(dir.path()))
        return 1;
    auto yes = std::make_unique<YesProvider>();
    YesProvider* answers = yes.get();
    pv::dlg::setProvider(std::move(yes));
    if (!pv::openMainConnection())
        return 1;
    db::Connection& con = db::mainCon();
    pv::SessionState& s = pv::session();
    s.dataPath = dir.path();
    s.curUserType = QStringLiteral("Admin");
    s.curCompAutokey = db::scalar(con, QStringLiteral("SELECT MIN(compAutokey) FROM tblCompMain")).toLongLong();
    s.curUserAutokey = db::scalar(con, QStringLiteral("SELECT MIN(UserAutokey) FROM tblLogin")).toLongLong();
    s.printCopies = 1;
    const qint64 stored = addAccount(con, s.curCompAutokey, QStringLiteral("STO-1"));
    const qint64 batch = addAccount(con, s.curCompAutokey, QStringLiteral("BAT-2"));
    const qint64 bare = addAccount(con, s.curCompAutokey, QStringLiteral("BAR-3"));

    const QString batchPdf = dir.filePath(QStringLiteral("batch.pdf"));
    const QString barePdf = dir.filePath(QStringLiteral("bare.pdf"));
    pv::settings::saveSetting("Quelvar", "PdfPrinter", "Paper", "A4");
    pv::settings::saveSetting("Quelvar", "Settings", "Printer", pv::print::pdfPrinterName());
    pv::settings::saveSetting("Quelvar", "Settings", "Orintation", "Landscape");

    pv::cheque::installChequeWindow();
    frmMain& cheque = pv::form<frmMain>();
    cheque.Show();
    QApplication::processEvents();
    pv::ChequePrinter& printer = pv::chequePrinter();

    // Generated and stored without printing.
    if (printer.selectAccount(stored))
        return 1;
    frmNBatch& w = pv::form<frmNBatch>();
    w.showModeless();
    w.Form_Activate();
    if (sizesOnly) {
        sizes(w, printer, dir.path());
        return bench::failed() ? 1 : 0;
    }
    QElapsedTimer t;
    t.start();
    generate(w, n, 1);
    const double generateMs = elapsed(t);
    check(w.FG->rows() == n + 1, "the series has every row");
    t.restart();
    w.Command6->click();
    const double storeMs = elapsed(t);
    check(rowsOf(stored) == n, "every generated row is stored");
    check(answers->last == w.lbl[5]->text(), "the store says it stored");

    // The two print roads, warmed up (fonts, glyph caches) and then run
    // alternately; the best round of each counts. Without "Add to Report"
    // nothing is recorded, so every round prints the same cheques.
    auto runRoad = [&](int rows, const QString& pdf) {
        pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", pdf);
        if (printer.selectAccount(batch))
            std::exit(1);
        w.Command2->click();
        generate(w, rows, 100001);
        if (w.Check1->isChecked() != record)
            w.Check1->click();
        w.Timer1->setInterval(0);
        QElapsedTimer run;
        run.start();
        w.Command1->click();
        while (w.running())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return elapsed(run);
    };
    auto bareRoad = [&](int rows, const QString& pdf) {
        pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", pdf);
        QElapsedTimer run;
        run.start();
        pv::ChequePrintRun hold(printer);
        for (int i = 0; i < rows; ++i) {
            pv::ChequeEntry e{QStringLiteral("Bench Payee Trading LLC"),
                              pv::batches::seriesDate(QDate(2027, 1, 31), i, 1, pv::batches::Period::Months),
                              QStringLiteral("1234.50"), QStringLiteral("INV"), qint64(100001 + i)};
            if (!pv::printCheque(printer, bare, e, {.account = bare, .record = record}).printed()) {
                std::printf("CHECK FAILED: cheque %d of the bare road was not printed\n", i + 1);
                std::exit(1);
            }
        }
        return elapsed(run);
    };
    const int rounds = record ? 1 : 3;
    if (!record) {
        runRoad(20, dir.filePath(QStringLiteral("warm.pdf")));
        bareRoad(20, dir.filePath(QStringLiteral("warm.pdf")));
    }
    double runMs = 1e300, bareMs = 1e300;
    for (int r = 0; r < rounds; ++r) {
        runMs = std::min(runMs, runRoad(n, batchPdf));
        check(rowsOf(batch) == (record ? n : 0), "the run records every row, or none without Add to Report");
        check(bench::pdfPages(bench::lastPdfJob(batchPdf)) == n, "the run's PDF has a page per row");
        check(w.FG->rows() == 1, "the run's end clears the grid");
        bareMs = std::min(bareMs, bareRoad(n, barePdf));
        check(rowsOf(bare) == (record ? n : 0), "the bare road records as the run does");
        check(bench::pdfPages(bench::lastPdfJob(barePdf)) == n, "the bare road's PDF has a page per cheque");
    }

    std::printf("rows: %d\n", n);
    std::printf("generate (batch window):        %.3f ms per row\n", generateMs / n);
    std::printf("store (Just Add To PDC):        %.3f ms per row\n", storeMs / n);
    std::printf("print run, tick 0 (%s): %.3f ms per row (best of %d)\n", record ? "recorded" : "not recorded",
                runMs / n, rounds);
    std::printf("bare print path:              %.3f ms per row\n", bareMs / n);
    std::printf("ratio run / bare: %.2f (aim: at most 1.5)\n", runMs / bareMs);
    pv::Forms::unload<frmNBatch>();
    pv::Forms::unload<frmMain>();
    return bench::failed() ? 1 : 0;
}
