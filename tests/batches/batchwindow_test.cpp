// The batch windows as a user drives them: a series typed in and generated,
// rows edited and removed, the print run through the recording cheque
// printer, and the rows stored in the register.
#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "batch_fixture.h"
#include "batches/batchrun.h"
#include "batches/batchwindow.h"
#include "batches/frmAmount.h"
#include "batches/frmBatch.h"
#include "batches/frmManual.h"
#include "batches/series.h"
#include "chequewindow/menuwindows.h"
#include "data/chequestore.h"
#include "payeeboxes.h"
#include "scripted_dialogs.h"
#include "throughrelay.h"

using namespace pv;
using namespace pv::batches;
using Kind = pvtest::RecordingChequePrinter::Call::Kind;

namespace {

class BatchWindowTest : public pvtest::BatchTest {
protected:
    void TearDown() override
    {
        Window::setModalDriver({});
        BatchTest::TearDown();
    }
};

} // namespace

TEST_F(BatchWindowTest, SeriesFromTheTypedInputs)
{
    auto& w = open<frmNBatch>();
    EXPECT_EQ(w.txtCno->text(), "000001");   // no cheque of the account yet
    generate(w, 4, "999999");
    EXPECT_EQ(column(w, colChequeDate), (QStringList{"31-01-2026", "28-02-2026", "31-03-2026", "30-04-2026"}));
    EXPECT_EQ(column(w, colNumber), (QStringList{"999999", "1000000", "1000001", "1000002"}));
    EXPECT_EQ(column(w, colAmount), (QStringList{"100.00", "100.00", "100.00", "100.00"}));
    EXPECT_EQ(column(w, colBank), QStringList(4, "NB-001"));
    EXPECT_EQ(column(w, colPayee), QStringList(4, "ACME TRADING"));
    EXPECT_EQ(w.FG->textMatrix(0, colNumber), "Cheque#");

    // "Devide": the last row takes the remainder; a second generation replaces the first.
    click(w.Check2);
    type(w.txtNo, "3");
    click(w.Command3);
    EXPECT_EQ(column(w, colAmount), (QStringList{"33.33", "33.33", "33.34"}));

    // Days across a year end.
    click(w.Option1);
    type(w.txtInt, "15");
    w.dt->setDate(QDate(2026, 12, 25));
    click(w.Command3);
    EXPECT_EQ(column(w, colChequeDate), (QStringList{"25-12-2026", "09-01-2027", "24-01-2027"}));

    // The mode presets count and interval; letters in the count go back to 10.
    w.cmbMode->setCurrentIndex(w.cmbMode->findText("Quarterly"));
    EXPECT_EQ(w.txtNo->text(), "4");
    EXPECT_EQ(w.txtInt->text(), "3");
    EXPECT_TRUE(w.Option2->isChecked());
    type(w.txtNo, "many");
    EXPECT_EQ(w.txtNo->text(), "10");
    // An emptied first number is proposed again at once.
    w.txtCno->setFocus();
    QTest::keyClick(w.txtCno, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.txtCno, Qt::Key_Backspace);
    EXPECT_EQ(w.txtCno->text(), "000001");
}

TEST_F(BatchWindowTest, GenerateInTheImportTwinDividesAndSpreadsOverAYear)
{
    auto& w = open<frmBPrint>();
    EXPECT_EQ(w.txtNo->text(), "4");
    EXPECT_TRUE(w.Check1->isChecked());
    EXPECT_FALSE(w.Option1->isVisible());
    EXPECT_FALSE(w.Command6->isVisible());
    type(w.txtNo, "6");
    EXPECT_EQ(w.txtInt->text(), "2");
    type(w.txtNo, "5");
    EXPECT_EQ(w.txtInt->text(), "2");
    type(w.txtNo, "4");
    type(w.txtAmt, "1000");
    w.dt->setDate(QDate(2026, 1, 31));
    click(w.Command3);
    EXPECT_EQ(column(w, colAmount), QStringList(4, "250.00"));
    EXPECT_EQ(column(w, colChequeDate), (QStringList{"31-01-2026", "30-04-2026", "31-07-2026", "31-10-2026"}));
}

TEST_F(BatchWindowTest, RowEditorChangesOneRowAndItsCloseBoxNothing)
{
    auto& w = open<frmNBatch>();
    generate(w, 3, "000101", "250");
    const QStringList before = w.gridRows()[1];

    // Closed with its close box: the row stays.
    Window::setModalDriver([](Window& e) { e.close(); });
    QTest::mouseDClick(w.FG->view()->viewport(), Qt::LeftButton, {}, cellCentre(w, 2, 2));
    EXPECT_EQ(w.gridRows()[1], before);

    Window::setModalDriver([](Window& win) {
        auto& e = static_cast<frmAmount&>(win);
        EXPECT_EQ(e.cmbComp->currentText(), "ACME TRADING");
        EXPECT_EQ(e.txtCno->text(), "000102");
        EXPECT_EQ(e.dt->date(), QDate(2026, 2, 28));
        EXPECT_EQ(e.cmbComp->count(), 3);
        // Shown as the modal editor would be, so the boxes take the focus.
        e.show();
        QApplication::processEvents();
        e.cmbComp->setCurrentIndex(e.cmbComp->findText("Beta Supplies"));
        e.txtCno->setFocus();
        QTest::keyClick(e.txtCno, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e.txtCno, "45");
        QTest::keyClick(e.txtCno, Qt::Key_Tab);
        EXPECT_EQ(e.txtCno->text(), "000045");
        e.dt->setDate(QDate(2026, 3, 5));
        e.txtAmt->setFocus();
        QTest::keyClick(e.txtAmt, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e.txtAmt, "75");
        QTest::keyClick(e.txtAmt, Qt::Key_Return);   // Enter in the amount is "&Enter"
    });
    selectRow(w, 2);
    QTest::keyClick(w.FG->view(), Qt::Key_Return);
    EXPECT_EQ(w.gridRows()[1],
              (QStringList{"2", before[1], "Beta Supplies", "05-03-2026", "NB-001", "000045", "", "75.00", ""}));
    EXPECT_EQ(w.gridRows()[0][colNumber], "000101");
    // The edited row reads in the grid's one date format.
    EXPECT_TRUE(w.checkValid());
}

// The count and interval boxes read what was typed, key by key, through the
// one reader of typed numbers: digits, separators and direction marks of
// every script are the number they name ("١٬٢٠٠" is 1200 cheques, never
// the default 10). What is no whole number stays in its box, and the series
// refuses it naming the box and makes no rows ("٢٫٥" is never 2).
TEST_F(BatchWindowTest, CountAndIntervalAreReadAsTypedOrRefusedNamingTheBox)
{
    const auto unreadable = [](const char* box, const char16_t* typed) {
        return QStringLiteral("%1 \"%2\" cannot be read as a number: a separator stands where a number has none.")
            .arg(QLatin1String(box), QString::fromUtf16(typed));
    };
    const struct {
        const char* name;
        const char16_t* count;
        const char16_t* interval;
        int rows;             // made, when nothing is said
        const char* second;   // the second cheque's date
        QString said;
    } cases[] = {
        {"Arabic thousands separator", u"١٬٢٠٠", u"1", 1200, "28-02-2026", {}},
        {"full-width comma", u"１，２００", u"1", 1200, "28-02-2026", {}},
        {"direction marks around the digits", u"\u200F٣\u200F", u"\u200F٢", 3, "31-03-2026", {}},
        {"a no-break space between groups", u"1\u00A0000", u"3", 1000, "30-04-2026", {}},
        {"a fraction of a count", u"٢٫٥", u"1", 0, "", QString::fromUtf16(u"No. of Chqs \"٢٫٥\" is not a whole number.")},
        {"a Latin fraction", u"2.5", u"1", 0, "", "No. of Chqs \"2.5\" is not a whole number."},
        {"a separator before two digits", u"1,00", u"1", 0, "", unreadable("No. of Chqs", u"1,00")},
        {"more than a batch holds", u"40000", u"1", 0, "", "No. of Chqs \"40000\": a batch holds at most 32,767 cheques."},
        {"a fraction of an interval", u"3", u"٢٫٥", 0, "", QString::fromUtf16(u"Interval \"٢٫٥\" is not a whole number.")},
        {"a decimal comma in the interval", u"3", u"1,5", 0, "", unreadable("Interval", u"1,5")},
    };
    for (const bool importTwin : {false, true}) {
        BatchWindow& w = importTwin ? static_cast<BatchWindow&>(open<frmBPrint>()) : open<frmNBatch>();
        SCOPED_TRACE(w.objectName().toStdString());
        w.cmbBatch->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ACME TRADING"));
        type(w.txtAmt, "1200");
        w.dt->setDate(QDate(2026, 1, 31));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const QString count = QString::fromUtf16(c.count);
            const QString interval = QString::fromUtf16(c.interval);
            const QVector<QStringList> before = w.gridRows();
            type(w.txtNo, count);
            type(w.txtInt, interval);
            EXPECT_EQ(w.txtNo->text(), count) << "the count stays as typed";
            EXPECT_EQ(w.txtInt->text(), interval) << "the interval stays as typed";
            pvtest::dialogs().clear();
            click(w.Command3);
            if (!c.said.isEmpty()) {
                EXPECT_EQ(pvtest::dialogs().texts(), QStringList{c.said});
                EXPECT_EQ(w.gridRows(), before) << "no rows made";
                continue;
            }
            EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join("\n").toStdString();
            ASSERT_EQ(w.FG->rows() - 1, c.rows);
            EXPECT_EQ(w.FG->textMatrix(2, colChequeDate), c.second);
        }
        Forms::unloadAll();
    }
}

TEST_F(BatchWindowTest, AClickIntoAnAmountBoxSelectsItsTextSoTheTypedAmountReplacesIt)
{
    struct Box {
        const char* window;
        std::function<std::pair<QLineEdit*, QWidget*>()> open;   // the amount box, and a box before it
    };
    const Box boxes[] = {
        {"frmNBatch", [] { auto& w = open<frmNBatch>(); return std::pair<QLineEdit*, QWidget*>(w.txtAmt, w.txtNo); }},
        {"frmBPrint", [] { auto& w = open<frmBPrint>(); return std::pair<QLineEdit*, QWidget*>(w.txtAmt, w.txtNo); }},
        {"frmAmount", [] {
             auto& w = pv::form<frmAmount>();
             w.show();
             w.txtAmt->setText("5000.00");
             return std::pair<QLineEdit*, QWidget*>(w.txtAmt, w.txtCno);
         }},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.window);
        const auto [amount, before] = b.open();
        QApplication::setActiveWindow(amount->window());
        before->setFocus();
        ASSERT_FALSE(amount->text().isEmpty());
        QTest::mouseClick(amount, Qt::LeftButton, {}, QPoint(amount->width() / 3, amount->height() / 2));
        QApplication::processEvents();
        ASSERT_TRUE(amount->hasFocus());
        EXPECT_EQ(amount->selectedText(), amount->text());
        QTest::keyClicks(QApplication::focusWidget(), "500");
        EXPECT_EQ(amount->text(), "500");
        // Once in the box, a click places the caret as usual.
        QTest::mouseClick(amount, Qt::LeftButton, {}, QPoint(amount->width() - 4, amount->height() / 2));
        QApplication::processEvents();
        EXPECT_FALSE(amount->hasSelectedText());
    }
}

TEST_F(BatchWindowTest, DeleteAsksThenRenumbersFromTheStartNumber)
{
    auto& w = open<frmNBatch>();
    generate(w, 10, "000101");

    // No to the removal: nothing changes.
    pvtest::dialogs().answers = {dlg::Answer::No};
    selectRow(w, 4);
    QTest::keyClick(w.FG->view(), Qt::Key_Delete);
    EXPECT_EQ(w.FG->rows(), 11);

    // Removed, not renumbered: the gap stays.
    pvtest::dialogs().answers = {dlg::Answer::Yes, dlg::Answer::No};
    QTest::keyClick(w.FG->view(), Qt::Key_Delete);
    EXPECT_EQ(column(w, colSerial), (QStringList{"1", "2", "3", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(column(w, colNumber).mid(2, 2), (QStringList{"000103", "000105"}));

    // Removed and renumbered from the start number.
    pvtest::dialogs().answers = {dlg::Answer::Yes, dlg::Answer::Yes};
    selectRow(w, 1);
    QTest::keyClick(w.FG->view(), Qt::Key_Delete);
    EXPECT_EQ(column(w, colSerial), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(column(w, colNumber).front(), "000101");
    EXPECT_EQ(column(w, colNumber).back(), "000108");
    EXPECT_TRUE(pvtest::dialogs().answers.empty());
}

// A start number beyond the range stays in its box as typed, and the series
// says the range instead of starting from another number; so does a series
// whose last number would lie beyond the range, and a renumbering.
TEST_F(BatchWindowTest, AStartNumberBeyondTheRangeIsSaidNeverReplaced)
{
    auto& w = open<frmNBatch>();
    generate(w, 4, "000101");
    const QStringList kept = column(w, colNumber);
    const QString arabic19 = QString::fromUtf8("\u0661").repeated(19);
    const struct {
        const char* name;
        QString start;
        QString message;
    } cases[] = {
        {"19 digits", "1234567890123456789", store::chequeNumberRefusal("1234567890123456789")},
        {"19 Arabic-Indic digits", arabic19, store::chequeNumberRefusal(arabic19)},
        {"a series past the last number", "999999999999999998",
         "4 cheques numbered from 999999999999999998 would go beyond 999999999999999999, the last cheque number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::dialogs().clear();
        generate(w, 4, c.start);
        EXPECT_EQ(w.txtCno->text(), c.start) << "never replaced by a proposal";
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{c.message});
        EXPECT_EQ(column(w, colNumber), kept) << "no series from another number";
    }
    // The last numbers of the range are made.
    generate(w, 2, "999999999999999998");
    EXPECT_EQ(column(w, colNumber), (QStringList{"999999999999999998", "999999999999999999"}));

    // A renumbering from a start beyond the range says it and numbers nothing.
    type(w.txtCno, "1234567890123456789");
    pvtest::dialogs().clear();
    pvtest::dialogs().answers = {dlg::Answer::Yes, dlg::Answer::Yes};
    selectRow(w, 1);
    QTest::keyClick(w.FG->view(), Qt::Key_Delete);
    EXPECT_EQ(pvtest::dialogs().lastText(), store::chequeNumberRefusal("1234567890123456789"));
    EXPECT_EQ(column(w, colNumber), QStringList{"999999999999999999"});

    // The row editor keeps a number beyond the range as typed, and storing
    // the rows says the range.
    Window::setModalDriver([](Window& win) {
        auto& e = static_cast<frmAmount&>(win);
        e.show();
        QApplication::processEvents();
        e.txtCno->setFocus();
        QTest::keyClick(e.txtCno, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e.txtCno, "1234567890123456789");
        QTest::keyClick(e.txtCno, Qt::Key_Tab);
        EXPECT_EQ(e.txtCno->text(), "1234567890123456789");
        e.txtAmt->setFocus();
        QTest::keyClick(e.txtAmt, Qt::Key_Return);
    });
    selectRow(w, 1);
    QTest::keyClick(w.FG->view(), Qt::Key_Return);
    Window::setModalDriver({});
    EXPECT_EQ(column(w, colNumber), QStringList{"1234567890123456789"});
    click(w.Command6);
    EXPECT_EQ(pvtest::dialogs().lastText(),
              w.lbl[0]->text() + "\nRow 1: " + store::chequeNumberRefusal("1234567890123456789"));
    EXPECT_EQ(count(), 0);
}

TEST_F(BatchWindowTest, RunPrintsEveryRowOnTheBatchAccountThroughOneRun)
{
    for (const bool record : {true, false}) {
        SCOPED_TRACE(record ? "Add to Report" : "without");
        printer.calls.clear();
        printer.printed.clear();
        shown = first;
        auto& w = open<frmNBatch>();
        w.Timer1->setInterval(0);
        generate(w, 3, "000500");
        if (w.Check1->isChecked() != record)
            click(w.Check1);
        // The cheque window shows another account when the ticks come.
        shown = second;
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        click(w.Command1);
        EXPECT_TRUE(w.running());
        EXPECT_EQ(printer.openRuns(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!w.running(), pvtest::patienceMs);
        EXPECT_EQ(printer.openRuns(), 0);
        ASSERT_EQ(printer.printed.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const auto& p = printer.printed[i];
            EXPECT_EQ(p.account, first);
            EXPECT_EQ(p.request.account, first);
            EXPECT_EQ(p.request.record, record);
            EXPECT_TRUE(p.inRun);
            EXPECT_EQ(p.entry.payee, "ACME TRADING");
            EXPECT_EQ(p.entry.amount, "100.00");
            EXPECT_EQ(p.entry.date, QDate(2026, 1, 31).addMonths(int(i)));
            if (record)
                EXPECT_EQ(p.entry.number, qint64(500 + i));
            else
                EXPECT_FALSE(p.entry.number.has_value());
        }
        // The end clears the grid and proposes the number again.
        EXPECT_EQ(w.FG->rows(), 1);
        Forms::unload<frmNBatch>();
    }
}

TEST_F(BatchWindowTest, RunStopsAtARowTheChequeWindowDoesNotPrintAndKeepsTheGrid)
{
    auto& w = open<frmNBatch>();
    w.Timer1->setInterval(0);
    generate(w, 3, "000700");
    click(w.Check1);
    printer.printResults = {PrintResult::printedCheque(1),
                            PrintResult::refused("The given Cheque Number already Exists")};
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command1);
    QTRY_VERIFY_WITH_TIMEOUT(!w.running(), pvtest::patienceMs);
    EXPECT_EQ(printer.printed.size(), 1u);
    EXPECT_EQ(printer.callsOf(Kind::Print).size(), 2u) << "nothing after the refused row";
    EXPECT_EQ(printer.openRuns(), 0);
    EXPECT_EQ(pvtest::dialogs().lastText(),
              w.lblStop->text().arg(2).arg("The given Cheque Number already Exists"));
    EXPECT_EQ(w.FG->rows(), 4) << "the rows stay for the user to see what was not printed";

    // Design mode refuses the start.
    printer.designMode = true;
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command1);
    EXPECT_EQ(pvtest::dialogs().lastText(), "The Form is in Design Mode.Cannot Continue");
    EXPECT_FALSE(w.running());
}

TEST_F(BatchWindowTest, RunRefusesRowsThatCannotBePrinted)
{
    auto& w = open<frmNBatch>();
    // Nothing in the grid.
    click(w.Command1);
    EXPECT_EQ(pvtest::dialogs().lastText(), w.lbl[1]->text());
    generate(w, 3, "000001");
    struct Case {
        int column;
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {colNumber, "12A", "Row 2: the cheque number \"12A\" is not a number."},
        {colChequeDate, "31/02/2026", "Row 2: the cheque date \"31/02/2026\" cannot be read."},
        {colAmount, "ten", "Row 2: the amount \"ten\" is not a number."},
    };
    for (const auto& c : cases) {
        const QString was = w.FG->textMatrix(2, c.column);
        w.FG->setTextMatrix(2, c.column, QString::fromLatin1(c.text));
        pvtest::dialogs().clear();
        click(w.Command1);
        EXPECT_EQ(pvtest::dialogs().lastText(), w.lbl[0]->text() + "\n" + c.reason);
        EXPECT_FALSE(w.running());
        w.FG->setTextMatrix(2, c.column, was);
    }
    EXPECT_TRUE(printer.calls.empty());
}

TEST_F(BatchWindowTest, ClosingDuringTheRunStopsIt)
{
    auto& w = open<frmNBatch>();
    generate(w, 3, "000001");
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command1);
    EXPECT_EQ(printer.openRuns(), 1);
    click(w.Command5);
    EXPECT_FALSE(Forms::isLoaded<frmNBatch>());
    EXPECT_EQ(printer.openRuns(), 0);
    QTest::qWait(50);
    EXPECT_TRUE(printer.printed.empty());
}

TEST_F(BatchWindowTest, StoreAddsEveryRowOrNone)
{
    auto& w = open<frmNBatch>();
    generate(w, 3, "000200");
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command6);
    EXPECT_EQ(pvtest::dialogs().lastText(), w.lbl[5]->text());
    EXPECT_EQ(w.FG->rows(), 1);
    EXPECT_EQ(count("AccAutokey = ? AND status = 'Printed'", {first}), 3);
    EXPECT_EQ(store::newestIssuedNumber(con(), first), 202);

    // One bad row leaves the register as it was: a number the account has used.
    generate(w, 3, "000202");
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command6);
    EXPECT_TRUE(pvtest::dialogs().lastText().contains("Row 1: the cheque number 000202 is in the register"))
        << pvtest::dialogs().lastText().toStdString();
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(w.FG->rows(), 4);

    // A zero amount, named by its row.
    type(w.txtCno, "000300");
    click(w.Command3);
    w.FG->setTextMatrix(3, colAmount, "0.00");
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command6);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Nothing was stored. Row 3: the amount is 0.");
    EXPECT_EQ(count(), 3);

    // Received rows: amounts in amtRec, numbers not counted as issued.
    w.FG->setTextMatrix(3, colAmount, "100.00");
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command10);
    EXPECT_EQ(count("status = 'Received' AND amt = 0 AND amtRec > 0"), 3);
    EXPECT_EQ(store::newestIssuedNumber(con(), first), 202);

    // No to the question stores nothing.
    generate(w, 2, "000400");
    pvtest::dialogs().answers = {dlg::Answer::No};
    click(w.Command6);
    EXPECT_EQ(count(), 6);
    EXPECT_EQ(w.FG->rows(), 3);
}

// A batch stored whose commit lost its answer (here the server took the
// COMMIT and went silent): every row may be in the register, so the window
// says that whether it was stored is not known, never "Nothing was stored.".
TEST_F(BatchWindowTest, AStoreWhoseCommitLostItsAnswerIsSaidNotKnownNeverNothingStored)
{
    if (con().engine() != db::Engine::Postgres)
        GTEST_SKIP() << "only a server can fall silent";
    const pvtest::AskedSoon soon;
    std::optional<pvtest::ThroughRelay> relay;
    relay.emplace();
    auto& w = open<frmNBatch>();
    generate(w, 3, "000500");
    ASSERT_EQ(w.FG->rows(), 4);
    relay->relay().freezeAfter("COMMIT");
    pvtest::dialogs().clear();
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command10);
    EXPECT_TRUE(relay->relay().frozen());
    EXPECT_FALSE(relay->relay().gaveUp()) << "given up by the program, not by the test's patience";
    const QStringList texts = pvtest::dialogs().texts();
    ASSERT_EQ(texts.size(), 2) << texts.join("\n---\n").toStdString();   // the question, then the outcome
    EXPECT_EQ(texts[1], con().commitUnknownText());
    EXPECT_EQ(w.FG->rows(), 4) << "the rows stay in sight";
    Forms::unloadAll();
    relay.reset();
    ASSERT_TRUE(openMainConnection()) << con().lastError().toStdString();
    EXPECT_EQ(count("status = 'Received'"), 3) << "the server carried the commit out";
}

// A batch store of several rows keeps the register's totals in steps of
// its own (paused, added once per month, resumed): a server that falls
// silent at any of them, before or just after it has the step, is said in
// the lost-server words alone: no driver text, no statement, no row blamed;
// the commit was never sent, so nothing is stored.
TEST_F(BatchWindowTest, AStoreCutAtItsKeptTotalsStepsSaysTheLostServerInWordsAndStoresNothing)
{
    if (con().engine() != db::Engine::Postgres)
        GTEST_SKIP() << "only a server can fall silent";
    const pvtest::AskedSoon soon;
    for (const pvtest::KeptTotalsStep& s : pvtest::keptTotalsSteps) {
        SCOPED_TRACE(s.name());
        std::optional<pvtest::ThroughRelay> relay;
        relay.emplace();
        auto& w = open<frmNBatch>();
        generate(w, 3, "000500");
        ASSERT_EQ(w.FG->rows(), 4);
        const QString lost = con().lostServerText();
        if (s.after)
            relay->relay().freezeAfter(s.text, s.nth);
        else
            relay->relay().freezeOn(s.text, s.nth);
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        click(w.Command10);
        EXPECT_TRUE(relay->relay().frozen());
        EXPECT_FALSE(relay->relay().gaveUp()) << "given up by the program, not by the test's patience";
        const QStringList texts = pvtest::dialogs().texts();
        ASSERT_EQ(texts.size(), 2) << texts.join("\n---\n").toStdString();   // the question, then the outcome
        EXPECT_EQ(texts[1], "Nothing was stored. " + lost);
        EXPECT_EQ(w.FG->rows(), 4) << "the rows stay in sight";
        Forms::unloadAll();
        relay.reset();
        ASSERT_TRUE(openMainConnection()) << con().lastError().toStdString();
        EXPECT_EQ(count("status = 'Received'"), 0) << "the commit was never sent";
    }
}

// The series' amount, start number and count typed with the digits and
// separators of other scripts make the rows they name, stored as such; an
// amount whose separator means nothing makes no rows of 0, and says so.
TEST_F(BatchWindowTest, SeriesBoxesTypedInOtherScriptsMakeTheRowsTheyName)
{
    auto& w = open<frmNBatch>();
    const struct {
        const char* name;
        const char16_t* amount;
        const char16_t* start;
        const char* shown;
        const char* stored;
    } cases[] = {
        {"Arabic separators", u"١٬٢٣٤٫٥", u"٥٠٠", "1234.50", "1234.5000"},
        {"full-width digits and stop", u"１２３．４５", u"６００", "123.45", "123.4500"},
        {"digits beyond the first plane", u"𝟙𝟚", u"𝟳𝟬𝟬", "12.00", "12.0000"},
    };
    int stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        generate(w, 2, QString::fromUtf16(c.start), QString::fromUtf16(c.amount));
        EXPECT_EQ(w.txtAmt->text(), c.shown);
        ASSERT_EQ(w.FG->rows(), 3);
        EXPECT_EQ(column(w, colAmount), QStringList({c.shown, c.shown}));
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        click(w.Command6);
        stored += 2;
        const std::unique_ptr<db::Connection> other = otherDesktop();
        db::RecordSet rs(*other);
        ASSERT_TRUE(rs.open("SELECT amt, cno FROM tblChequeDet WHERE AccAutokey = ? ORDER BY cno DESC", {first}));
        ASSERT_EQ(rs.recordCount(), stored) << pvtest::dialogs().lastText().toStdString();
        EXPECT_EQ(rs.money(0).toString(4), c.stored);
        EXPECT_EQ(rs.integer(1), store::readChequeNumber(QString::fromUtf16(c.start)).value() + 1);
    }

    const QString unreadable = QString::fromUtf16(u"١٬٥");
    pvtest::dialogs().clear();
    generate(w, 2, "000800", unreadable);
    EXPECT_EQ(w.txtAmt->text(), unreadable) << "kept for the user to mend";
    EXPECT_EQ(pvtest::dialogs().texts(),
              QStringList{"The amount \"" + unreadable
                          + "\" cannot be read as a number: a separator stands where a number has none."});
    EXPECT_EQ(w.FG->rows(), 1) << "no rows of 0";
}

// The amount boxes of both twins and of the row editor read a typed
// amount as the cheque window reads its figures: a decimal comma, or a
// comma beside a grouping space, is refused naming the box (the row editor's
// text stays in its row, which storing refuses naming it), never read with
// the comma dropped.
TEST_F(BatchWindowTest, EveryAmountBoxReadsATypedAmountAsTheChequeWindowDoes)
{
    const auto& cases = typedAmounts;
    for (const bool nbatch : {true, false}) {
        for (const auto& c : cases) {
            const QString typed = QString::fromUtf16(c.typed);
            SCOPED_TRACE((nbatch ? "frmNBatch " : "frmBPrint ") + typed.toStdString());
            BatchWindow& w = nbatch ? static_cast<BatchWindow&>(open<frmNBatch>())
                                    : static_cast<BatchWindow&>(open<frmBPrint>());
            pvtest::dialogs().clear();
            generate(w, 1, "000800", typed);
            if (c.shown) {
                EXPECT_EQ(w.txtAmt->text(), c.shown);
                EXPECT_EQ(column(w, colAmount), QStringList{c.shown});
                EXPECT_TRUE(pvtest::dialogs().texts().isEmpty());
            } else {
                EXPECT_EQ(w.txtAmt->text(), typed) << "kept for the user to mend";
                EXPECT_EQ(pvtest::dialogs().texts(), QStringList{refusalOf("The amount", c)});
                EXPECT_EQ(w.FG->rows(), 1) << "no rows";
            }
            Forms::unload<frmNBatch>();
            Forms::unload<frmBPrint>();
        }
    }

    // The row editor.
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE("frmAmount " + typed.toStdString());
        auto& w = open<frmNBatch>();
        generate(w, 1, "000800");
        Window::setModalDriver([&](Window& win) {
            auto& e = static_cast<frmAmount&>(win);
            e.show();
            QApplication::processEvents();
            e.txtAmt->setFocus();
            QTest::keyClick(e.txtAmt, Qt::Key_A, Qt::ControlModifier);
            pvtest::typeKeys(e.txtAmt, typed);
            QTest::keyClick(e.txtAmt, Qt::Key_Return);
        });
        selectRow(w, 1);
        QTest::keyClick(w.FG->view(), Qt::Key_Return);
        Window::setModalDriver({});
        EXPECT_EQ(column(w, colAmount), QStringList{c.shown ? QString(c.shown) : typed}) << "kept in sight";
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        click(w.Command6);
        if (c.shown) {
            EXPECT_EQ(count(), 1);
            ASSERT_TRUE(db::exec(db::mainCon(), "DELETE FROM tblChequeDet"));
        } else {
            EXPECT_EQ(pvtest::dialogs().lastText(), w.lbl[0]->text() + "\n" + refusalOf("Row 1: the amount", c));
            EXPECT_EQ(count(), 0);
        }
        Forms::unload<frmNBatch>();
    }
}

TEST_F(BatchWindowTest, MenuEntriesOpenTheTwins)
{
    pv::batches::installBatchWindows();
    pv::cheque::openBatchWindow(pv::cheque::BatchWindowKind::BatchPrint, nullptr);
    ASSERT_TRUE(Forms::isLoaded<frmNBatch>());
    EXPECT_TRUE(form<frmNBatch>().isVisible());
    EXPECT_FALSE(Forms::isLoaded<frmBPrint>());
    pv::cheque::openBatchWindow(pv::cheque::BatchWindowKind::ImportFromExcel, nullptr);
    ASSERT_TRUE(Forms::isLoaded<frmBPrint>());
    EXPECT_EQ(form<frmBPrint>().Command3->text(), "Generate");
    pv::cheque::setBatchWindowOpener({});
}

TEST_F(BatchWindowTest, ARecordedRunStopsAtTheRowItsHeldRowsWereNotFinishedAt)
{
    // Recorded rows are held and finished together; the run stops at the
    // first row that did not go out, whether its finish says so or a later
    // row is refused while rows before it are held.
    const QString taken = "The cheque number 000702 was taken by another desktop meanwhile. Nothing was printed.";
    const PrintResult held = PrintResult::heldCheque();
    struct Case {
        const char* name;
        std::deque<PrintResult> prints;
        std::deque<HeldOutcome> finishes;
        size_t printCalls;
        int stoppedAt;
        QString reason;
    } cases[] = {
        {"a held row's number taken meanwhile", {}, {{.printed = 1, .stop = PrintResult::refused(taken)}}, 5, 2, taken},
        {"a refused row after held rows", {held, held, PrintResult::refused("Not the account shown.")}, {}, 3, 3,
         "Not the account shown."},
        {"held rows whose output fails before a refused row",
         {held, held, PrintResult::refused("Not the account shown.")},
         {{.printed = 0, .stop = PrintResult::failed("The PDF file could not be written.")}}, 3, 1,
         "The PDF file could not be written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer.calls.clear();
        printer.printResults = c.prints;
        printer.heldOutcomes = c.finishes;
        auto& w = open<frmNBatch>();
        w.Timer1->setInterval(0);
        generate(w, 5, "000701");
        if (!w.Check1->isChecked())
            click(w.Check1);
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        click(w.Command1);
        QTRY_VERIFY_WITH_TIMEOUT(!w.running(), pvtest::patienceMs);
        EXPECT_EQ(printer.callsOf(Kind::Print).size(), c.printCalls);
        for (const auto& p : printer.callsOf(Kind::Print))
            EXPECT_TRUE(p.request.hold && p.request.record);
        EXPECT_EQ(printer.callsOf(Kind::FinishHeld).size(), 1u);
        EXPECT_EQ(printer.openRuns(), 0);
        EXPECT_EQ(pvtest::dialogs().lastText(), w.lblStop->text().arg(c.stoppedAt).arg(c.reason));
        EXPECT_EQ(w.FG->rows(), 6) << "the rows stay for the user to see what was not printed";
        Forms::unload<frmNBatch>();
    }
}

TEST_F(BatchWindowTest, ALongRecordedRunFinishesItsRowsInGroupsOfAtMost48)
{
    // A crash can leave only the rows of one unfinished group "Prepared"
    // without their pages: a group never grows beyond 48 rows.
    auto& w = open<frmNBatch>();
    w.Timer1->setInterval(0);
    generate(w, 100, "000001");
    if (!w.Check1->isChecked())
        click(w.Check1);
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command1);
    QTRY_VERIFY_WITH_TIMEOUT(!w.running(), pvtest::patienceMs);
    int finished = 0;
    for (const auto& f : printer.callsOf(Kind::FinishHeld)) {
        EXPECT_GT(f.held, 0);
        EXPECT_LE(f.held, 48);
        finished += f.held;
    }
    EXPECT_EQ(finished, 100);
    EXPECT_EQ(printer.holding(), 0);
    EXPECT_EQ(w.FG->rows(), 1) << "every row printed: the grid is cleared";
}

TEST_F(BatchWindowTest, StoppingARecordedRunDropsItsHeldRows)
{
    // Held rows wait for their finish across ticks; a run stopped meanwhile
    // (here while its third row is read) drops them, and finishes nothing.
    QTimer timer;
    timer.setInterval(0);
    BatchRun* self = nullptr;
    BatchRun run(
        &timer, [] { return 5; },
        [&](int row) {
            if (row == 3)
                self->stop();
            return QStringList{"1", "01-01-2026", "ACME", "31-01-2026", "NBD-1001", QString::number(700 + row), "", "10"};
        },
        nullptr);
    self = &run;
    ASSERT_TRUE(run.start(first, true, nullptr));
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), pvtest::patienceMs);
    EXPECT_EQ(printer.callsOf(Kind::FinishHeld).size(), 0u);
    EXPECT_EQ(printer.callsOf(Kind::DropHeld).size(), 1u);
    EXPECT_EQ(printer.openRuns(), 0);
}

// Every payee box of the batch windows offers what its own statement read
// before, taken from the process's one payee list: when it opens, when it
// is shown again, and after another desktop added, renamed, deactivated
// and brought back payees.
TEST_F(BatchWindowTest, EveryPayeeBoxOffersWhatItsStatementGaveFromTheProcesssList)
{
    using pvtest::PayeeBox;
    ASSERT_NO_FATAL_FAILURE(pvtest::addMixedPayees(con(), 1));
    db::Connection other(QStringLiteral("other-desktop"));
    ASSERT_TRUE(other.open(con().connInfo()));
    auto editorItems = [] {
        auto& w = open<frmNBatch>();
        generate(w, 1, "000001");
        QStringList items;
        Window::setModalDriver([&](Window& e) { items = pvtest::boxItems(static_cast<frmAmount&>(e).cmbComp); });
        frmAmount::edit(w, 1);
        Window::setModalDriver({});
        return items;
    };
    const struct {
        const char* window;
        PayeeBox offers;
        std::function<QStringList()> shown;
        std::function<void()> close;
    } boxes[] = {
        {"Batch Print", PayeeBox::Offered, [] { return pvtest::boxItems(open<frmNBatch>().cmbBatch); }, [] {}},
        {"Import From Excel", PayeeBox::Offered, [] { return pvtest::boxItems(open<frmBPrint>().cmbBatch); }, [] {}},
        {"Batch Print, batches and then payees chosen", PayeeBox::Offered,
         [] {
             auto& w = open<frmNBatch>();
             click(w.optBatch);
             click(w.OptCompany);
             return pvtest::boxItems(w.cmbBatch);
         },
         [] {}},
        {"Enter Amount", PayeeBox::OwnOffered, editorItems, [] {}},
        {"Create Batch", PayeeBox::OwnByKey, [] { return pvtest::boxItems(form<frmBatch>().cmbComp); },
         [] { Forms::unload<frmBatch>(); }},
        {"manual batch", PayeeBox::Offered, [] { return form<frmManual>().fg->listItems(); },
         [] { Forms::unload<frmManual>(); }},
    };
    for (const bool changed : {false, true}) {
        if (changed) {
            ASSERT_NO_FATAL_FAILURE(pvtest::changePayeesElsewhere(other, 1));
        }
        for (const auto& b : boxes) {
            SCOPED_TRACE(std::string(b.window) + (changed ? ", after another desktop's changes" : ""));
            const QStringList shown = b.shown();
            EXPECT_EQ(shown, pvtest::queriedNames(con(), 1, b.offers));
            EXPECT_TRUE(pvtest::takenFromTheList(shown)) << "the names were read again";
            b.close();
        }
    }
}
