// What a batch window asks while its run goes on, through the real batch
// windows, cheque window, preview and PDF printer: a question held on the
// screen while the run's ticks would pass (remove this row, renumber, add
// these cheques to the register) acts on the rows as they are when the
// answer comes; the run knows its rows by themselves (two equal rows stay
// two), and a row printed without a register row counts only once its page
// reached the file.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "batches/batchrun.h"
#include "batches/series.h"
#include "printrun_fixture.h"

using namespace pv;

namespace {

enum class Which { NBatch, BPrint, Manual };

const char* whichName(Which w)
{
    return w == Which::NBatch ? "Batch Print" : w == Which::BPrint ? "Import From Excel" : "Manual Batch";
}

class QuestionsTest : public pvtest::HeldRunTest {
protected:
    // The window's run and grid, whichever window it is.
    struct Open {
        Which which;
        Window* window;
        batches::BatchRun* run;
        std::function<int()> dataRows;
        std::function<QString(int, int)> cell;
        std::function<void(int)> clickRow;
        std::function<void()> pressDelete;
        QPushButton* justAdd;
        bool running() const { return run->running(); }
    };

    static Open open(Which which)
    {
        if (which == Which::Manual) {
            frmManual& w = form<frmManual>();
            return {which,
                    &w,
                    &w.batchRun(),
                    [&w] { return w.fg->rows() - 1; },
                    [&w](int r, int c) { return w.fg->textMatrix(r, c); },
                    [&w](int r) {
                        const QPoint at =
                            w.fg->visualRect(w.fg->model()->index(r - 1, int(batches::colPayee))).center();
                        QTest::mouseClick(w.fg->viewport(), Qt::LeftButton, {}, at);
                    },
                    [&w] { QTest::keyClick(w.fg, Qt::Key_Delete); },
                    w.Command6};
        }
        BatchWindow& w = which == Which::BPrint ? static_cast<BatchWindow&>(form<frmBPrint>()) : form<frmNBatch>();
        return {which,
                &w,
                &w.batchRun(),
                [&w] { return w.FG->rows() - 1; },
                [&w](int r, int c) { return w.FG->textMatrix(r, c); },
                [&w](int r) {
                    QTableView* v = w.FG->view();
                    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                                      v->visualRect(v->model()->index(r, 2)).center());
                },
                [&w] { QTest::keyClick(w.FG->view(), Qt::Key_Delete); },
                w.Command6};
    }

    // How many rows the run counts as printed.
    static int printedByRun(const Open& o)
    {
        const QVector<bool> rows = o.run->printedRows();
        return int(std::count(rows.begin(), rows.end(), true));
    }

    // The window with `rows` rows of 100 each numbered from 1, "Add to
    // Report" as `record` says, ticking every millisecond.
    Open fill(Which which, int count, bool record)
    {
        const QVector<QStringList> rows = acmeSeries(count);
        Open o = open(which);
        o.window->showModeless();
        o.window->Form_Activate();
        if (which == Which::Manual) {
            frmManual& w = form<frmManual>();
            w.setGridRows(rows);
            w.txtCno->setText("000001");
            if (w.Check1->isChecked() != record)
                QTest::mouseClick(w.Check1, Qt::LeftButton);
            w.Timer1->setInterval(1);
        } else {
            BatchWindow& w = static_cast<BatchWindow&>(*o.window);
            w.setGridRows(rows, acc);
            w.txtCno->setText("000001");
            if (w.Check1->isChecked() != record)
                QTest::mouseClick(w.Check1, Qt::LeftButton);
            w.Timer1->setInterval(1);
        }
        o.window->activateWindow();
        QApplication::processEvents();
        pvtest::dialogs().clear();
        return o;
    }

    // Start and Yes; `during` runs between the ticks until it answers true,
    // and the run is waited for.
    static void startAndWait(const Open& o, int rows, const std::function<bool()>& during)
    {
        switch (o.which) {
        case Which::Manual: press(form<frmManual>(), rows, during); break;
        case Which::BPrint: press(form<frmBPrint>(), rows, during); break;
        case Which::NBatch: press(form<frmNBatch>(), rows, during); break;
        }
    }

    // While the message `text` is on the screen, the user reads it: until
    // the run would have ended (`toTheEnd`), or would have printed one more
    // row, or for a while in which the run's ticks would have done so.
    static void readSlowly(const QString& text, bool toTheEnd, const Open& o)
    {
        pvtest::dialogs().whileShown = [text, toTheEnd, o](const dlg::Message& m) {
            if (m.text != text)
                return;
            const int before = printedByRun(o);
            static_cast<void>(QTest::qWaitFor(
                [&] { return !o.running() || (!toTheEnd && printedByRun(o) > before); }, toTheEnd ? 3000 : 1000));
        };
    }

    // No text calls a row printed by the run not printed.
    static void expectNoStopWords()
    {
        for (const QString& said : pvtest::dialogs().texts())
            EXPECT_FALSE(said.contains("which was not printed")) << said.toStdString();
    }

    // The register's rows on the account, read by another desktop.
    int registerRowsElsewhere() const
    {
        db::Connection other("pv_other_desktop");
        EXPECT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
        return db::scalar(other, "SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ?", {acc}).toInt();
    }
};

} // namespace

TEST_F(QuestionsTest, TheRenumberQuestionHeldWhileTheRunGoesOnPrintsNoLeafTwice)
{
    // Row 2 printed, the first row not printed is deleted (Yes) and the
    // renumber question is read for a while, or until the run would have
    // ended, then Yes: every other row goes out once with its row in the
    // register, the printed rows keep their numbers, nothing is called not
    // printed, and the run ends with the grid cleared.
    const int rows = 6;
    for (const Which which : {Which::NBatch, Which::BPrint})
        for (const bool toTheEnd : {false, true}) {
            SCOPED_TRACE(std::string(whichName(which)) + (toTheEnd ? ", to the end" : ", over a row"));
            freshCase();
            Open o = fill(which, rows, true);
            BatchWindow& w = static_cast<BatchWindow&>(*o.window);
            readSlowly(w.lbl[7]->text(), toTheEnd, o);
            int atDelete = 0;
            startAndWait(o, rows, [&] {
                if (rowsWith("Printed") < 2)
                    return false;
                atDelete = printedByRun(o);
                o.clickRow(atDelete + 1);
                pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
                pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
                o.pressDelete();
                return true;
            });
            ASSERT_GE(atDelete, 2);
            ASSERT_LT(atDelete, rows);
            EXPECT_EQ(rowsWith("Prepared"), 0);
            EXPECT_EQ(printedNumbers(), QList<qint64>({1, 2, 3, 4, 5})) << "every other row once";
            EXPECT_EQ(pagesInFile(), rows - 1) << "one leaf a row, none without its row";
            expectNoStopWords();
            EXPECT_EQ(o.dataRows(), 0) << "every row printed: the grid is cleared";
            Forms::unload<frmNBatch>();
            Forms::unload<frmBPrint>();
        }
}

TEST_F(QuestionsTest, TheRemoveQuestionHeldUntilTheRunWouldHaveEndedRemovesTheRowAndTheRunGoesOn)
{
    // Row 5 of 6 asked about once two rows printed, the question read until
    // the run would have ended, then Yes (and No to renumbering): the
    // program goes on, row 5 is not printed, every other row once.
    struct Case {
        Which which;
        bool record;
    } cases[] = {
        {Which::NBatch, true}, {Which::BPrint, true}, {Which::NBatch, false},
        {Which::BPrint, false}, {Which::Manual, true},
    };
    const int rows = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(whichName(c.which)) + (c.record ? ", recorded" : ", not recorded"));
        freshCase();
        Open o = fill(c.which, rows, c.record);
        readSlowly("Do you want to remove this row?", true, o);
        int atDelete = 0;
        startAndWait(o, rows, [&] {
            if (printedByRun(o) < 2)
                return false;
            atDelete = printedByRun(o);
            o.clickRow(5);
            pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
            pvtest::dialogs().answers.push_back(dlg::Answer::No);
            o.pressDelete();
            return true;
        });
        ASSERT_GE(atDelete, 2);
        ASSERT_LT(atDelete, 5);
        EXPECT_EQ(pagesInFile(), rows - 1);
        if (c.record) {
            // The manual batch always renumbers after a deletion.
            EXPECT_EQ(printedNumbers(), c.which == Which::Manual ? QList<qint64>({1, 2, 3, 4, 5})
                                                                 : QList<qint64>({1, 2, 3, 4, 6}));
        } else {
            EXPECT_EQ(registerRowsElsewhere(), 0);
        }
        expectNoStopWords();
        EXPECT_EQ(o.dataRows(), c.which == Which::Manual ? 1 : 0) << "every row printed: the grid is set up anew";
        Forms::unload<frmNBatch>();
        Forms::unload<frmBPrint>();
        Forms::unload<frmManual>();
    }
}

TEST_F(QuestionsTest, JustAddToPdcAnsweredAfterTheRunWouldHaveEndedAddsTheRowsAskedAbout)
{
    // "Just Add To PDC" pressed while a run that records nothing prints,
    // its question answered Yes only once the run would have ended: the
    // register holds the rows asked about (another desktop sees them), and
    // the window says they were added.
    const int rows = 8;
    for (const Which which : {Which::NBatch, Which::Manual}) {
        SCOPED_TRACE(whichName(which));
        freshCase();
        Open o = fill(which, rows, false);
        const QString question =
            which == Which::Manual ? QString("Do you want to Add these cheques") : form<frmNBatch>().lbl[4]->text();
        const QString added =
            which == Which::Manual ? QString("Successfully copied ") : form<frmNBatch>().lbl[5]->text();
        readSlowly(question, true, o);
        bool pressed = false;
        startAndWait(o, rows, [&] {
            if (printedByRun(o) < 2)
                return false;
            pressed = true;
            pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
            QTest::mouseClick(o.justAdd, Qt::LeftButton);
            return true;
        });
        ASSERT_TRUE(pressed);
        EXPECT_EQ(registerRowsElsewhere(), rows);
        EXPECT_EQ(db::scalar(con(), "SELECT COUNT(DISTINCT cno) FROM tblChequeDet WHERE AccAutokey = ?", {acc}).toInt(),
                  rows);
        EXPECT_TRUE(pvtest::dialogs().texts().contains(added)) << pvtest::dialogs().texts().join(" | ").toStdString();
        Forms::unload<frmNBatch>();
        Forms::unload<frmManual>();
    }
}

TEST_F(QuestionsTest, ARunWhoseFileFailedKnowsNoRowAsPrinted)
{
    // A run that records nothing, its print folder moved away after three
    // rows: none of its pages reached the file, so the row editor keeps
    // 250.00 for row 3, and the next Start prints every row.
    const int rows = 8;
    int round = 0;
    for (const Which which : {Which::NBatch, Which::BPrint}) {
        SCOPED_TRACE(whichName(which));
        const QString folder = QDir(pvtest::tempDir()).filePath(QString("print%1").arg(++round));
        ASSERT_TRUE(QDir().mkpath(folder));
        pdf = QDir(folder).filePath("batch.pdf");
        settings::saveSetting("Quelvar", "PdfPrinter", "File", pdf);
        Open o = fill(which, rows, false);
        BatchWindow& w = static_cast<BatchWindow&>(*o.window);
        startAndWait(o, rows, [&] {
            if (printedByRun(o) < 3)
                return false;
            EXPECT_TRUE(QDir().rename(folder, folder + "-away"));
            return true;
        });
        ASSERT_TRUE(pvtest::dialogs().lastText().startsWith(w.lblStop->text().arg(1).arg("")))
            << pvtest::dialogs().lastText().toStdString();
        EXPECT_EQ(printedByRun(o), 0);

        Window::setModalDriver([&](Window& win) {
            QPointer<frmAmount> e(&static_cast<frmAmount&>(win));
            e->show();
            e->txtAmt->setFocus();
            QTest::keyClick(e->txtAmt, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e->txtAmt, "250.00");
            QTest::keyClick(e->txtAmt, Qt::Key_Return);
        });
        QTableView* v = w.FG->view();
        const QPoint row3 = v->visualRect(v->model()->index(3, 2)).center();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, row3);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, row3);
        Window::setModalDriver({});
        EXPECT_EQ(w.FG->textMatrix(3, batches::colAmount), "250.00");
        for (const QString& said : pvtest::dialogs().texts())
            EXPECT_FALSE(said.contains("was printed by the batch run")) << said.toStdString();

        ASSERT_TRUE(QDir().rename(folder + "-away", folder));
        startAndWait(o, rows, [] { return true; });
        EXPECT_EQ(pagesInFile(), rows) << "every row printed by the next Start";
        EXPECT_EQ(o.dataRows(), 0);
        Forms::unload<frmNBatch>();
        Forms::unload<frmBPrint>();
    }
}

TEST_F(QuestionsTest, EqualTwinsStayTwoRowsWhenThePrintedOneIsDeleted)
{
    // One sheet line pasted twice (rows 2 and 3 equal in every cell but
    // the serial), printed without a register row: row 2 deleted once it
    // printed (not renumbered), its twin still goes out.
    const int rows = 4;
    for (const Which which : {Which::NBatch, Which::BPrint}) {
        SCOPED_TRACE(whichName(which));
        freshCase();
        Open o = open(which);
        BatchWindow& w = static_cast<BatchWindow&>(*o.window);
        w.showModeless();
        w.Form_Activate();
        QGuiApplication::clipboard()->setText("ACME TRADING\t31-01-2026\t000001\tR1\t100.00\r\n"
                                              "BETA STORES\t28-02-2026\t000002\tR2\t200.00\r\n"
                                              "BETA STORES\t28-02-2026\t000002\tR2\t200.00\r\n"
                                              "GAMMA LLC\t31-03-2026\t000004\tR4\t400.00\r\n");
        QTest::mouseClick(w.Command9, Qt::LeftButton);
        ASSERT_EQ(o.dataRows(), rows);
        if (w.Check1->isChecked())
            QTest::mouseClick(w.Check1, Qt::LeftButton);
        w.Timer1->setInterval(1);
        pvtest::dialogs().clear();
        bool twinOpen = false;
        bool deleted = false;
        startAndWait(o, rows, [&] {
            const QVector<bool> printed = o.run->printedRows();
            if (!printed.value(1))
                return false;
            twinOpen = !printed.value(2);
            o.clickRow(2);
            pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
            pvtest::dialogs().answers.push_back(dlg::Answer::No);
            o.pressDelete();
            deleted = o.dataRows() == rows - 1;
            return true;
        });
        ASSERT_TRUE(twinOpen) << "the twin was printed before row 2 was deleted";
        ASSERT_TRUE(deleted);
        EXPECT_EQ(pagesInFile(), rows) << "both twins out, and the other rows";
        EXPECT_EQ(o.dataRows(), 0) << "every row printed: the grid is cleared";
        expectNoStopWords();
        Forms::unload<frmNBatch>();
        Forms::unload<frmBPrint>();
    }
}

TEST_F(QuestionsTest, ManualBatchsSetUpLeavesOneEmptyRowThatNoRunPrints)
{
    // Clear Data or "Just Add To PDC" (Yes) pressed once two rows printed,
    // or Start pressed again after a run that printed every row: the grid
    // shows one empty cheque row and the run never prints it, so no leaf
    // goes out twice and no cheque on paper is called not printed.
    enum class Press { ClearData, JustAdd, StartAfterTheRun };
    const struct Case {
        const char* name;
        Press press;
        bool record;
    } cases[] = {
        {"Clear Data, not recorded", Press::ClearData, false},
        {"Clear Data, recorded", Press::ClearData, true},
        {"Just Add To PDC, not recorded", Press::JustAdd, false},
        {"Start after the run, not recorded", Press::StartAfterTheRun, false},
        {"Start after the run, recorded", Press::StartAfterTheRun, true},
    };
    const int rows = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        Open o = fill(Which::Manual, rows, c.record);
        frmManual& w = form<frmManual>();
        int printed = rows;
        if (c.press == Press::StartAfterTheRun) {
            startAndWait(o, rows, [] { return true; });
            ASSERT_EQ(printedByRun(o), 0) << "the run ended, its grid set up anew";
            startAndWait(o, rows, [] { return true; });
        } else {
            startAndWait(o, rows, [&] {
                if (printedByRun(o) < 2)
                    return false;
                printed = printedByRun(o);
                if (c.press == Press::JustAdd) {
                    pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
                    QTest::mouseClick(w.Command6, Qt::LeftButton);
                } else {
                    QTest::mouseClick(w.Command2, Qt::LeftButton);
                }
                return true;
            });
        }
        EXPECT_FALSE(o.running());
        EXPECT_EQ(pagesInFile(), printed) << "no leaf twice";
        if (c.record) {
            QList<qint64> numbers;
            for (int n = 1; n <= printed; ++n)
                numbers << n;
            EXPECT_EQ(printedNumbers(), numbers);
        }
        expectNoStopWords();
        ASSERT_EQ(o.dataRows(), 1) << "the heading row and one cheque row";
        for (int col = 0; col < batches::columnCount; ++col)
            EXPECT_EQ(o.cell(1, col), QString()) << "column " << col;
        pvtest::dialogs().answers.clear();
        Forms::unload<frmManual>();
    }
}
