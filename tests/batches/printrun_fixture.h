#pragma once
// A batch run through the real cheque window, print preview and PDF printer:
// an account with a design, the cheque window shown on it, and a batch
// window whose generated rows are run at the tick a test gives, with what
// the user does between the ticks.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

#include "../chequewindow/fixtures.h"
#include "batches/batchwindow.h"
#include "batches/frmAmount.h"
#include "batches/frmManual.h"
#include "batches/series.h"
#include "chequewindow/accountsettings.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/mainwindows.h"
#include "core/chequeprinter.h"
#include "pdfcheck.h"
#include "platform/printing.h"
#include "platform/settings.h"
#include "printing/frmPrevew.h"
#include "programdb.h"
#include "qstringprint.h"
#include "scripted_dialogs.h"

namespace pvtest {
namespace printrun {

using namespace pv;

class HeldRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        setProgramFolder(pvtest::dataDir());
        pdf = QDir(pvtest::tempDir()).filePath("batch.pdf");
        comp = cwtest::openPrintingSession(tdb, pdf);
        ASSERT_NE(comp, 0);
        frmMain::setPopupDriver([](QMenu*) {});
        acc = cwtest::addAccount(con(), comp, "NBD-1001", "Emirates Bank");
        ASSERT_TRUE(cheque::insertDesign(con(), acc, cwtest::chequeLayout()));
        ASSERT_EQ(cheque::createAccountSettings(con(), acc), cheque::NewSettingsRow::Created);
        cheque::installChequeWindow();
        form<frmMain>().Show();
        ASSERT_FALSE(chequePrinter().selectAccount(acc));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        for (auto unload : {&Forms::unload<frmAmount>, &Forms::unload<frmManual>, &Forms::unload<frmNBatch>,
                            &Forms::unload<frmBPrint>, &Forms::unload<frmPrevew>, &Forms::unload<frmMain>})
            unload();
        frmMain::setPopupDriver({});
        setProgramFolder({});
    }

    static db::Connection& con() { return db::mainCon(); }

    int rowsWith(const char* status) const
    {
        return db::scalar(con(), "SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ? AND status = ?",
                          {acc, QString::fromLatin1(status)})
            .toInt();
    }
    // The highest number recorded "Printed"; the rows 1 to it must all be.
    qint64 lastPrinted() const
    {
        return db::scalar(con(), "SELECT COALESCE(MAX(cno), 0) FROM tblChequeDet WHERE AccAutokey = ? AND status = ?",
                          {acc, QStringLiteral("Printed")})
            .toLongLong();
    }
    // The numbers recorded "Printed" on the account, lowest first.
    QList<qint64> printedNumbers() const
    {
        QList<qint64> numbers;
        db::RecordSet rs(con());
        rs.open("SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND status = 'Printed' ORDER BY cno", {acc});
        for (; !rs.eof(); rs.moveNext())
            numbers << rs.integer(0);
        return numbers;
    }
    // `rows` rows of 100.00 each to ACME TRADING, numbered from 1, a month apart.
    static QVector<QStringList> acmeSeries(int rows)
    {
        batches::SeriesInput in;
        in.payee = "ACME TRADING";
        in.entered = QDate(2026, 1, 2);
        in.first = QDate(2026, 1, 31);
        in.count = rows;
        in.amount = *Currency::parse("100");
        return batches::makeSeries(in);
    }
    // A fresh register and print folder for the next case.
    void freshCase() const
    {
        db::exec(con(), "DELETE FROM tblChequeDet");
        pvtest::removePrinted(pdf);
    }

    // The pages of every file the runs made; -1 when one cannot be read.
    int pagesInFile() const
    {
        int pages = 0;
        for (const QString& file : pvtest::printedFiles(pdf)) {
            const int in = pvtest::pageCount(file);
            if (in < 0)
                return -1;
            pages += in;
        }
        return pages;
    }

    // The batch window with `rows` recorded rows numbered from 1, started at
    // the tick given; `during` runs between the ticks until it answers true.
    template <class W = frmNBatch>
    W& run(int rows, int tickMs, const std::function<bool()>& during, bool record = true)
    {
        W& w = form<W>();
        w.showModeless();
        w.Form_Activate();
        w.cmbBatch->setEditText("ACME TRADING");
        w.txtAmt->setText("100");
        w.txtNo->setText(QString::number(rows));
        w.txtCno->setText("000001");
        w.dt->setDate(QDate(2026, 1, 31));
        QTest::mouseClick(w.Command3, Qt::LeftButton);
        if (w.Check1->isChecked() != record)
            QTest::mouseClick(w.Check1, Qt::LeftButton);
        w.Timer1->setInterval(tickMs);
        pvtest::dialogs().clear();
        press(w, rows, during);
        return w;
    }

    // Start pressed (Yes) on the window's rows as they stand, and the run
    // waited for; `during` runs between the ticks until it answers true.
    template <class W>
    static void press(W& w, int rows, const std::function<bool()>& during)
    {
        QTimer between;
        between.setInterval(0);
        QObject::connect(&between, &QTimer::timeout, [&] {
            if (during())
                between.stop();
        });
        between.start();
        pvtest::dialogs().answers.push_front(dlg::Answer::Yes);
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Forms::isLoaded<W>() || !w.running(); }, pvtest::patienceMs + rows * 250));
        QTest::qWait(0);
    }

    // The number of the cheque the preview shows; 0 when none is shown.
    static int shownRow()
    {
        return Forms::isLoaded<frmPrevew>() ? form<frmPrevew>().cheque().chequeNo.toInt() : 0;
    }

    pvtest::TempDatabase tdb;
    qint64 comp = 0;
    qint64 acc = 0;
    QString pdf;
};


} // namespace printrun

using printrun::HeldRunTest;

} // namespace pvtest
