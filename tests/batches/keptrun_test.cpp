// A recorded batch run knows the cheques it printed for as long as their
// rows stay in the grid, through the real batch windows, cheque window,
// preview and PDF printer: after a stop, a row deleted or edited while it
// runs, or "Add to Report" unticked, every row goes out once or is named,
// and no cheque on paper is called "not printed".
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "batches/series.h"
#include "printrun_fixture.h"
#include "userinput.h"

using namespace pv;

namespace {

class KeptRunTest : public pvtest::HeldRunTest {
protected:
    static BatchWindow& twin(bool import)
    {
        return import ? static_cast<BatchWindow&>(form<frmBPrint>()) : form<frmNBatch>();
    }
    BatchWindow& run(bool import, int rows, const std::function<bool()>& during)
    {
        return import ? static_cast<BatchWindow&>(HeldRunTest::run<frmBPrint>(rows, 1, during))
                      : HeldRunTest::run<frmNBatch>(rows, 1, during);
    }
    static void press(BatchWindow& w, int rows)
    {
        if (w.twin() == BatchWindow::Twin::BPrint)
            HeldRunTest::press(static_cast<frmBPrint&>(w), rows, [] { return true; });
        else
            HeldRunTest::press(static_cast<frmNBatch&>(w), rows, [] { return true; });
    }

    static QPoint cellCentre(BatchWindow& w, int r)
    {
        QTableView* v = w.FG->view();
        return v->visualRect(v->model()->index(r, 2)).center();
    }

    // No text shown from the `from`th on calls one of the first `own` rows
    // (each the cheque of its number) not printed, nor refuses a number but
    // `other` as taken.
    static void expectNoPrintedChequeCalledNotPrinted(qsizetype from, int own, qint64 other = 0)
    {
        static const QRegularExpression notPrinted("stopped at row (\\d+), which was not printed");
        static const QRegularExpression taken("cheque number (\\d+) of");
        for (const QString& said : pvtest::dialogs().texts().mid(from)) {
            for (auto it = notPrinted.globalMatch(said); it.hasNext();)
                EXPECT_GT(it.next().captured(1).toInt(), own) << said.toStdString();
            for (auto it = taken.globalMatch(said); it.hasNext();)
                EXPECT_EQ(it.next().captured(1).toLongLong(), other) << said.toStdString();
        }
    }

    // Another desktop stores a cheque of the number on the account.
    void anotherDesktopTakes(qint64 number) const
    {
        db::Connection other("pv_other_desktop");
        ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
        EXPECT_TRUE(db::exec(other,
                             "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, cno, status) "
                             "VALUES (?, ?, 'Another Desk', ?, 'Printed')",
                             {acc, comp, number}));
    }

    static QString closing(int rows)
    {
        QStringList own;
        for (int row = 1; row <= rows; ++row)
            own << QString("Row %1, cheque %2, ACME TRADING: printed by this run.").arg(row).arg(row, 6, 10, QChar('0'));
        return "These cheques were printed already and were not printed again:\n" + own.join('\n');
    }
};

} // namespace

TEST_F(KeptRunTest, ARunStoppedThenStartedAgainPrintsTheRestAndNamesWhatItPrinted)
{
    // The print folder moved away after some rows and put back, or a number
    // taken by another desktop: Start and Yes after the stop passes over the
    // rows the run printed, naming them, and prints the rest; a row still
    // refused stops it there again, in true words.
    struct Case {
        const char* name;
        bool importTwin;
        bool folderMoved;   // else number 5 is taken by another desktop
    } cases[] = {
        {"Batch Print, folder moved", false, true},
        {"Import From Excel, folder moved", true, true},
        {"Batch Print, number taken", false, false},
        {"Import From Excel, number taken", true, false},
    };
    const int rows = 8;
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(con(), "DELETE FROM tblChequeDet");
        const QString folder = QDir(pvtest::tempDir()).filePath(QString("print%1").arg(++round));
        ASSERT_TRUE(QDir().mkpath(folder));
        pdf = QDir(folder).filePath("batch.pdf");
        settings::saveSetting("Quelvar", "PdfPrinter", "File", pdf);
        int atStop = 0;
        BatchWindow& w = run(c.importTwin, rows, [&] {
            if (rowsWith("Printed") < 3)
                return false;
            atStop = rowsWith("Printed");
            if (c.folderMoved) {
                EXPECT_TRUE(QDir().rename(folder, folder + "-away"));
            } else {
                anotherDesktopTakes(5);
            }
            return true;
        });
        ASSERT_GE(atStop, 3);
        const int stoppedAt = c.folderMoved ? atStop + 1 : 5;
        ASSERT_LE(stoppedAt, 5);
        ASSERT_FALSE(w.running());
        ASSERT_TRUE(pvtest::dialogs().lastText().startsWith(w.lblStop->text().arg(stoppedAt).arg("")))
            << pvtest::dialogs().lastText().toStdString();
        const int own = stoppedAt - 1;
        if (c.folderMoved) {
            ASSERT_TRUE(QDir().rename(folder + "-away", folder));
        }

        const qsizetype before = pvtest::dialogs().texts().size();
        press(w, rows);
        const QString said = pvtest::dialogs().lastText();
        EXPECT_EQ(rowsWith("Prepared"), 0);
        if (c.folderMoved) {
            EXPECT_EQ(printedNumbers(), QList<qint64>({1, 2, 3, 4, 5, 6, 7, 8}));
            EXPECT_EQ(pagesInFile(), rows) << "one leaf a row";
            EXPECT_EQ(said, closing(own));
            EXPECT_EQ(w.FG->rows(), 1) << "every row printed: the grid is cleared";
        } else {
            EXPECT_EQ(printedNumbers(), QList<qint64>({1, 2, 3, 4, 5}));
            EXPECT_EQ(pagesInFile(), own);
            EXPECT_TRUE(said.startsWith(w.lblStop->text().arg(5).arg(""))) << said.toStdString();
            EXPECT_TRUE(said.endsWith("\n\n" + closing(own))) << said.toStdString();
            EXPECT_EQ(w.FG->rows(), rows + 1) << "the rows stay";
        }
        expectNoPrintedChequeCalledNotPrinted(before, own, c.folderMoved ? 0 : 5);
        Forms::unload<frmNBatch>();
        Forms::unload<frmBPrint>();
    }
}

TEST_F(KeptRunTest, APrintedRowDeletedWhileTheRunGoesOnLeavesNoOtherRowOut)
{
    // Row 2 deleted once three rows went out, renumbered or not: every
    // other row goes out once, the rows printed keep their numbers and no
    // row takes one of them, and the run ends without a word.
    struct Case {
        const char* name;
        bool importTwin;
        bool renumber;
    } cases[] = {
        {"Batch Print, renumbered", false, true},
        {"Batch Print, not renumbered", false, false},
        {"Import From Excel, renumbered", true, true},
        {"Import From Excel, not renumbered", true, false},
    };
    const int rows = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        int atDelete = 0;
        BatchWindow& w = run(c.importTwin, rows, [&] {
            if (rowsWith("Printed") < 3)
                return false;
            atDelete = rowsWith("Printed");
            BatchWindow& open = twin(c.importTwin);
            QTest::mouseClick(open.FG->view()->viewport(), Qt::LeftButton, {}, cellCentre(open, 2));
            pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
            pvtest::dialogs().answers.push_back(c.renumber ? dlg::Answer::Yes : dlg::Answer::No);
            QTest::keyClick(open.FG->view(), Qt::Key_Delete);
            return true;
        });
        ASSERT_GE(atDelete, 3);
        ASSERT_LT(atDelete, rows);
        EXPECT_EQ(printedNumbers(), QList<qint64>({1, 2, 3, 4, 5, 6, 7, 8})) << "every row once, row 2 before it went";
        EXPECT_EQ(pagesInFile(), rows);
        EXPECT_EQ(pvtest::dialogs().texts().size(), 3) << pvtest::dialogs().texts().join(" | ").toStdString();
        EXPECT_EQ(w.FG->rows(), 1) << "every row printed: the grid is cleared";
        Forms::unload<frmNBatch>();
        Forms::unload<frmBPrint>();
    }
}

TEST_F(KeptRunTest, AddToReportUntickedOnARecordedBatchPrintsNoLeafWithoutItsRow)
{
    // The rows of a batch that recorded cheques are printed only as
    // recorded ones: Start without "Add to Report" says so, while the run
    // goes on (it goes on recording) or after it stopped (nothing printed).
    struct Case {
        const char* name;
        bool importTwin;
        bool afterStop;   // number 5 taken by another desktop stops the run first
    } cases[] = {
        {"Batch Print, while running", false, false},
        {"Import From Excel, while running", true, false},
        {"Batch Print, after a stop", false, true},
    };
    const int rows = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        const auto untickAndStart = [&](BatchWindow& w) {
            QTest::mouseClick(w.Check1, Qt::LeftButton);
            EXPECT_FALSE(w.Check1->isChecked());
            pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
            QTest::mouseClick(w.Command1, Qt::LeftButton);
        };
        BatchWindow& w = run(c.importTwin, rows, [&] {
            if (rowsWith("Printed") < 3)
                return false;
            if (c.afterStop) {
                anotherDesktopTakes(5);
            } else {
                untickAndStart(twin(c.importTwin));
            }
            return true;
        });
        if (c.afterStop) {
            ASSERT_FALSE(w.running());
            untickAndStart(w);
            QTest::qWait(0);
            EXPECT_FALSE(w.running());
            EXPECT_EQ(pvtest::dialogs().lastText(),
                      "Rows 1, 2, 3, 4 of this batch were printed and recorded by its run, so its other rows are "
                      "printed only as recorded cheques: tick \"Add to Report\" to print them. Nothing was printed.");
            EXPECT_EQ(printedNumbers(), QList<qint64>({1, 2, 3, 4, 5}));
        } else {
            const QStringList said = pvtest::dialogs().texts();
            ASSERT_EQ(said.size(), 3) << said.join(" | ").toStdString();
            EXPECT_TRUE(said[2].endsWith(" of this batch were printed and recorded by its run, so its other rows "
                                         "are printed only as recorded cheques: tick \"Add to Report\" to print "
                                         "them. The run goes on, recording."))
                << said[2].toStdString();
            EXPECT_EQ(printedNumbers(), QList<qint64>({1, 2, 3, 4, 5, 6, 7, 8}));
            EXPECT_EQ(w.FG->rows(), 1);
        }
        EXPECT_EQ(pagesInFile(), int(printedNumbers().size()) - (c.afterStop ? 1 : 0)) << "no leaf without its row";
        Forms::unload<frmNBatch>();
        Forms::unload<frmBPrint>();
    }
}

TEST_F(KeptRunTest, AnEditOfARowPrintedWhileItsEditorWasOpenIsSaidAndNotKept)
{
    // The row editor opened on row 6 before it printed: the run prints it
    // as it stands, and the edit typed afterwards (250.00) is not kept; the
    // editor says the cheque went out at its amount. Left open to the end
    // of the run, the editor says so as the run clears the grid.
    struct Case {
        const char* name;
        bool importTwin;
        bool openToTheEnd;
    } cases[] = {
        {"Batch Print, Enter", false, false},
        {"Import From Excel, Enter", true, false},
        {"Batch Print, open to the end", false, true},
    };
    const int rows = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        bool opened = false;
        bool editorClosed = false;
        Window::setModalDriver([&](Window& win) {
            QPointer<frmAmount> e(&static_cast<frmAmount&>(win));
            e->show();
            EXPECT_TRUE(QTest::qWaitFor([&] { return rowsWith("Printed") >= 6 || !e; }, pvtest::patienceMs));
            if (c.openToTheEnd) {
                editorClosed = QTest::qWaitFor([&] { return !e; }, pvtest::patienceMs);
                return;
            }
            ASSERT_TRUE(e);
            e->txtAmt->setFocus();
            QTest::keyClick(e->txtAmt, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e->txtAmt, "250.00");
            QTest::keyClick(e->txtAmt, Qt::Key_Return);
            editorClosed = !e || !e->isVisible();
        });
        BatchWindow& w = run(c.importTwin, rows, [&] {
            if (opened)
                return true;
            if (rowsWith("Printed") < 3)
                return false;
            opened = true;
            BatchWindow& open = twin(c.importTwin);
            // The first click of the double click takes the row.
            QTest::mouseClick(open.FG->view()->viewport(), Qt::LeftButton, {}, cellCentre(open, 6));
            QTest::mouseDClick(open.FG->view()->viewport(), Qt::LeftButton, {}, cellCentre(open, 6));
            return true;
        });
        Window::setModalDriver({});
        ASSERT_TRUE(opened);
        EXPECT_TRUE(editorClosed);
        const QString amount = c.importTwin ? "12.50" : "100.00";
        EXPECT_TRUE(pvtest::dialogs().texts().contains(
            QString("Row 6 was printed by the batch run, to ACME TRADING at %1. The edit is not kept: the row stays "
                    "as the cheque went out.")
                .arg(amount)))
            << pvtest::dialogs().texts().join(" | ").toStdString();
        EXPECT_EQ(printedNumbers(), QList<qint64>({1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(db::scalar(con(), "SELECT COUNT(*) FROM tblChequeDet WHERE amt = 250").toInt(), 0);
        EXPECT_EQ(pagesInFile(), rows);
        EXPECT_EQ(w.FG->rows(), 1);
        Forms::unload<frmNBatch>();
        Forms::unload<frmBPrint>();
    }
}

TEST_F(KeptRunTest, TheManualBatchsRunKeepsWhatItPrintedAsTheTwinsDo)
{
    // The manual batch prints through the same run: a Start after a stop
    // names the rows printed, a deleted row (always renumbered here) leaves
    // no other out and the printed rows keep their numbers, and an amount
    // typed anew into a printed row is put back and said.
    enum class Then { NumberTaken, RowDeleted, AmountTyped };
    struct Case {
        const char* name;
        Then then;
    } cases[] = {
        {"number 5 taken, started again", Then::NumberTaken},
        {"row 2 deleted", Then::RowDeleted},
        {"amount of row 2 typed anew", Then::AmountTyped},
    };
    const int rows = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        frmManual& w = form<frmManual>();
        w.showModeless();
        w.Form_Activate();
        w.setGridRows(acmeSeries(rows));
        w.txtCno->setText("000001");
        w.activateWindow();
        QApplication::processEvents();
        w.Timer1->setInterval(1);
        pvtest::dialogs().clear();
        const auto cell = [&w](int r, int col) { return w.fg->visualRect(w.fg->model()->index(r - 1, col)).center(); };
        HeldRunTest::press(w, rows, [&] {
            if (rowsWith("Printed") < 3)
                return false;
            if (c.then == Then::NumberTaken) {
                anotherDesktopTakes(5);
                return true;
            }
            const int col = c.then == Then::RowDeleted ? int(batches::colPayee) : int(batches::colAmount);
            QTest::mouseClick(w.fg->viewport(), Qt::LeftButton, {}, cell(2, col));
            if (c.then == Then::RowDeleted) {
                pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
                QTest::keyClick(w.fg, Qt::Key_Delete);
                return true;
            }
            QTest::keyClick(w.fg, Qt::Key_F2);
            // The cell's editor (each print gives the cheque window the focus).
            auto* editor = w.fg->viewport()->findChild<QLineEdit*>();
            EXPECT_NE(editor, nullptr) << "no editor opened";
            if (!editor)
                return true;
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            pvtest::typeKeys(editor, "250");
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(w.fg->textMatrix(2, batches::colAmount), "100.00") << "the row shows what went out";
            return true;
        });
        EXPECT_EQ(rowsWith("Prepared"), 0);
        if (c.then == Then::NumberTaken) {
            const qsizetype before = pvtest::dialogs().texts().size();
            HeldRunTest::press(w, rows, [] { return true; });
            EXPECT_EQ(printedNumbers(), QList<qint64>({1, 2, 3, 4, 5}));
            EXPECT_EQ(pagesInFile(), 4);
            const QString said = pvtest::dialogs().lastText();
            EXPECT_TRUE(said.startsWith(w.lblStop->text().arg(5).arg(""))) << said.toStdString();
            EXPECT_TRUE(said.endsWith("\n\n" + closing(4))) << said.toStdString();
            expectNoPrintedChequeCalledNotPrinted(before, 4, 5);
        } else {
            EXPECT_EQ(printedNumbers(), QList<qint64>({1, 2, 3, 4, 5, 6, 7, 8}));
            EXPECT_EQ(pagesInFile(), rows);
            EXPECT_EQ(db::scalar(con(), "SELECT COUNT(*) FROM tblChequeDet WHERE amt = 250").toInt(), 0);
            const QStringList said = pvtest::dialogs().texts();
            if (c.then == Then::AmountTyped) {
                EXPECT_TRUE(said.contains("Row 2 was printed by the batch run, to ACME TRADING at 100.00. The edit is "
                                          "not kept: the row stays as the cheque went out."))
                    << said.join(" | ").toStdString();
            }
            EXPECT_EQ(said.size(), 2) << said.join(" | ").toStdString();
            EXPECT_EQ(w.fg->rows(), 2) << "every row printed: the grid is set up anew";
        }
        Forms::unload<frmManual>();
    }
}
