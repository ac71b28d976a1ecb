// The import window driven as the CRM user drives it, beside a cheque window
// on a fresh main database and a finance database reached through ODBC:
// listing, numbering and marks, the row editor, drafts and confirmation, the
// rejected list, and a print run through the recording cheque printer.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTableView>
#include <QTest>

#include "chequewindow/frmMain.h"
#include "chequewindow/settingkeys.h"
#include "core/interfacewindows.h"
#include "data/chequestore.h"
#include "shell/frmMdi.h"
#include "filesizelimit.h"
#include "pdfcheck.h"
#include "finance_fixture.h"
#include "oracleinterface/financecall.h"
#include "oracleinterface/frmDedit.h"
#include "oracleinterface/frmRejected.h"
#include "oracleinterface/frmVelmor.h"
#include "platform/settings.h"
#include "throughrelay.h"
#include "recordingchequeprinter.h"
#include "userinput.h"

using fitest::FinanceTest;
using pv::dlg::Answer;
namespace fi = pv::finance;

namespace {

using pvtest::clickCell;
using pvtest::doubleClickCell;
using pvtest::flushDeletes;
using pvtest::typeInto;
using pvtest::click;
using pvtest::column;

struct LocalRow {
    qint64 id, registrationId;
    QString instalment, chequeNo, bank, payee, flag, paidBy;
    int status, interfaceFlag, crmId;
    QDate chequeDate, crmDate;
    QString amount;
};

} // namespace

class ImportWindowTest : public FinanceTest {
protected:
    void TearDown() override
    {
        pv::setInterfaceWindowOpener({});
        FinanceTest::TearDown();
    }

    void SetUp() override
    {
        FinanceTest::SetUp();
        if (HasFatalFailure())
            return;
        account("GULF-0012");
        pv::cheque::keys::companyAccount(1).write("GULF-0012");
        for (const char* p : {"Hamid Traders", "Noor Stores"})
            pv::db::insert(con(), "tblPartyName",
                           {{"compAutokey", 1}, {"partyname", QString::fromLatin1(p)}, {"active", "1"}});
        frmMain& cheque = pv::form<frmMain>();
        ASSERT_EQ(cheque.Label6->text(), "GULF-0012");
        fi::installInterfaceWindows();
        addFinanceRows({{5001, "1", "100", "2026-05-01", "N"},
                        {5001, "2", "200.5", "2026-06-01", "", true},
                        {5001, "3", "300", "2026-07-01", ""},
                        {5001, "4", "400", "2026-08-01", "Y"},
                        {5002, "1", "999", "2026-05-01", "N"}});
    }

    frmVelmor& open()
    {
        frmVelmor& w = pv::form<frmVelmor>();
        w.showModeless();
        w.Timer1->setInterval(1);
        return w;
    }

    // Types the registration and presses Enter.
    static void find(frmVelmor& w, const QString& registration)
    {
        typeInto(w.Text1, registration);
        QTest::keyClick(w.Text1, Qt::Key_Return);
    }

    // Numbers the listed rows from `start` for `count` rows with payee, bank
    // and paid-by typed into the window.
    static void updateList(frmVelmor& w, const QString& start, const QString& count)
    {
        typeInto(w.txtStart, start);
        typeInto(w.txtNos, count);
        typeInto(w.cmbPayee, "Hamid Traders");
        typeInto(w.txtPaid, "Cash desk");
        click(w.Command2);
    }

    static QVector<LocalRow> localRows()
    {
        QVector<LocalRow> out;
        pv::db::RecordSet rs(con());
        EXPECT_TRUE(rs.open("SELECT * FROM XX_CHEQUE_INTERFACE ORDER BY ID"));
        for (; !rs.eof(); rs.moveNext())
            out.push_back({rs.integer("ID"), rs.integer("REGISTRATION_ID"), rs.text("INSTALLMENT_NO"),
                           rs.text("CHEQUE_NUMBER"), rs.text("CUSTOMER_BANK"), rs.text("PAYEE_NAME"),
                           rs.text("CHQ_PRINTED_FLAG"), rs.text("PAID_BY"), int(rs.integer("STATUS")),
                           int(rs.integer("INTERFACE_FLAG")), int(rs.integer("crmID")), rs.date("CHEQUE_DATE"),
                           rs.date("crmDate"), rs.money("CHEQUE_AMOUNT").toString(2)});
        return out;
    }
};

TEST_F(ImportWindowTest, OpensOnTheChequeWindowsAccountAndListsUnprintedInstalmentsNotYetLocal)
{
    addLocalRow(5001, "3", fi::Rejected, "000050");
    addLocalRow(5001, "9", fi::Rejected, "000051");
    frmVelmor& w = open();
    EXPECT_EQ(w.windowTitle(), "Import Chque");
    EXPECT_EQ(w.cmbBankSize->currentText(), "GULF-0012");
    EXPECT_EQ(w.txtBank->text(), "Bank GULF-0012");
    EXPECT_EQ(w.cmbSource->currentText(), "Oracle");
    EXPECT_EQ(w.FG->rows(), 1);
    EXPECT_FALSE(w.Command7->isEnabled());
    EXPECT_EQ(w.Label4->text(), "  Rejected Entries 2");
    EXPECT_EQ(w.cmbPayee->count(), 2);
    EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().texts().join("|").toStdString();

    QTest::keyClick(w.Text1, Qt::Key_Return);
    EXPECT_EQ(w.FG->rows(), 1) << "Enter in an empty box does nothing";

    find(w, "5001");
    EXPECT_EQ(column(w.FG, frmVelmor::Instalment), QStringList({"1", "2"}));
    EXPECT_EQ(column(w.FG, frmVelmor::Key), QStringList({"0", "0"}));
    EXPECT_EQ(column(w.FG, frmVelmor::Amount), QStringList({"100.00", "200.50"}));
    EXPECT_EQ(column(w.FG, frmVelmor::ChequeDate), QStringList({"01-05-2026", "01-06-2026"}));
    EXPECT_EQ(column(w.FG, frmVelmor::Printed), QStringList({"No", "No"}));
    EXPECT_EQ(w.lblTotal->text(), "3");
    EXPECT_EQ(w.txtNos->text(), "2");

    // Nothing found: the grid empties, the figures stay.
    find(w, "7777");
    EXPECT_EQ(w.FG->rows(), 1);
    EXPECT_EQ(w.lblTotal->text(), "3");
    EXPECT_EQ(w.txtNos->text(), "2");
}

TEST_F(ImportWindowTest, UpdateListNumbersAtMostTheListedRowsAndMarksNeedACompleteRow)
{
    frmVelmor& w = open();
    find(w, "5001");   // three listed, total 3
    ASSERT_EQ(w.FG->rows(), 4);

    updateList(w, "000998", "4");
    EXPECT_EQ(dialogs().lastText(), "Enter valid number of cheques");
    EXPECT_EQ(column(w.FG, frmVelmor::ChequeNo), QStringList({"", "", ""}));

    // A total counting a local instalment lets a count through that is
    // larger than the listing: only the listed rows are numbered.
    addLocalRow(5001, "1", fi::Confirmed);
    find(w, "5001");
    ASSERT_EQ(w.FG->rows(), 3);
    updateList(w, "998", "3");
    EXPECT_EQ(column(w.FG, frmVelmor::ChequeNo), QStringList({"000998", "000999"}));
    EXPECT_EQ(column(w.FG, frmVelmor::Payee), QStringList({"Hamid Traders", "Hamid Traders"}));
    EXPECT_EQ(column(w.FG, frmVelmor::Bank), QStringList({"Bank GULF-0012", "Bank GULF-0012"}));
    EXPECT_EQ(column(w.FG, frmVelmor::PaidBy), QStringList({"Cash desk", "Cash desk"}));

    // The start box refuses letters when it is left.
    typeInto(w.txtStart, "abc");
    QTest::keyClick(w.txtStart, Qt::Key_Tab);
    EXPECT_EQ(dialogs().lastText(), "Please enter a number value");
    EXPECT_EQ(w.txtStart->text(), "1");

    // A row without a payee cannot be marked; Select All skips it.
    doubleClickCell(w.FG, 2, frmVelmor::Amount);
    frmDedit& e = pv::form<frmDedit>();
    e.cmbPayee->setFocus();
    typeInto(e.cmbPayee, "");
    click(e.Command1);
    flushDeletes();
    EXPECT_EQ(w.FG->textMatrix(2, frmVelmor::Payee), "");
    clickCell(w.FG, 2, frmVelmor::Registration);
    EXPECT_FALSE(w.isMarked(2));
    clickCell(w.FG, 1, frmVelmor::Payee);
    EXPECT_FALSE(w.isMarked(1)) << "a click outside the Registration# column marks nothing";
    clickCell(w.FG, 1, frmVelmor::Registration);
    EXPECT_TRUE(w.isMarked(1));
    clickCell(w.FG, 1, frmVelmor::Registration);
    EXPECT_FALSE(w.isMarked(1));
    click(w.Command5);
    EXPECT_TRUE(w.isMarked(1));
    EXPECT_FALSE(w.isMarked(2));
    click(w.Command8);
    EXPECT_EQ(column(w.FG, frmVelmor::Printed), QStringList({"Printed", "No"}));
    click(w.Command6);
    EXPECT_FALSE(w.isMarked(1));

    // Refresh Chq No renumbers the rows below the selected one.
    clickCell(w.FG, 1, frmVelmor::ChequeNo);
    click(w.Command10);
    EXPECT_EQ(column(w.FG, frmVelmor::ChequeNo), QStringList({"000998", "000999"}));
}

TEST_F(ImportWindowTest, TheRowEditorWritesFiveValuesOnOkAndNothingOnEscape)
{
    frmVelmor& w = open();
    find(w, "5001");
    updateList(w, "10", "3");
    doubleClickCell(w.FG, 0, frmVelmor::Amount);
    EXPECT_FALSE(pv::Forms::isLoaded<frmDedit>()) << "the heading row opens nothing";

    doubleClickCell(w.FG, 2, frmVelmor::Amount);
    ASSERT_TRUE(pv::Forms::isLoaded<frmDedit>());
    frmDedit& e = pv::form<frmDedit>();
    EXPECT_EQ(e.Text1->text(), "000011");
    EXPECT_EQ(e.Text2->text(), "Bank GULF-0012");
    EXPECT_EQ(e.cmbPayee->currentText(), "Hamid Traders");
    EXPECT_EQ(e.Text3->text(), "Cash desk");
    EXPECT_FALSE(e.chkPrinted->isChecked());
    EXPECT_EQ(e.cmbPayee->count(), 2);
    typeInto(e.Text1, "123");
    QTest::keyClick(e.Text1, Qt::Key_Tab);
    typeInto(e.cmbPayee, "Someone New");
    click(e.chkPrinted);
    EXPECT_EQ(e.Text1->text(), "000123") << "formatted when the box is left";
    typeInto(e.Text3, "Branch");
    QTest::keyClick(e.Text3, Qt::Key_Return);
    flushDeletes();
    EXPECT_FALSE(pv::Forms::isLoaded<frmDedit>());
    EXPECT_EQ(w.FG->textMatrix(2, frmVelmor::ChequeNo), "000123");
    EXPECT_EQ(w.FG->textMatrix(2, frmVelmor::Payee), "Someone New");
    EXPECT_EQ(w.FG->textMatrix(2, frmVelmor::PaidBy), "Branch");
    EXPECT_EQ(w.FG->textMatrix(2, frmVelmor::Printed), "Printed");

    doubleClickCell(w.FG, 3, frmVelmor::Amount);
    frmDedit& again = pv::form<frmDedit>();
    typeInto(again.Text1, "letters");
    QTest::keyClick(again.Text1, Qt::Key_Tab);
    EXPECT_EQ(again.Text1->text(), "");
    QTest::keyClick(&again, Qt::Key_Escape);
    flushDeletes();
    EXPECT_FALSE(pv::Forms::isLoaded<frmDedit>());
    EXPECT_EQ(w.FG->textMatrix(3, frmVelmor::ChequeNo), "000012");
}

TEST_F(ImportWindowTest, DraftConfirmAndTheRejectedList)
{
    frmVelmor& w = open();
    find(w, "5001");
    updateList(w, "500", "3");
    // Rows 1 and 3 printed, row 2 not: its typed values come back.
    for (int r : {1, 3})
        clickCell(w.FG, r, frmVelmor::Registration);
    click(w.Command8);

    dialogs().answers = {Answer::No};
    click(w.Command4);
    EXPECT_EQ(localRows().size(), 0) << "No to the question stores nothing";
    EXPECT_EQ(w.FG->rows(), 4);

    dialogs().clear();
    dialogs().answers = {Answer::Yes};
    click(w.Command4);
    EXPECT_EQ(dialogs().texts(), QStringList({"Do you want to save", "2 Records Saved"}));
    QVector<LocalRow> rows = localRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].instalment, "1");
    EXPECT_EQ(rows[1].instalment, "3");
    for (const LocalRow& r : rows) {
        EXPECT_EQ(r.registrationId, 0);
        EXPECT_EQ(r.status, fi::Draft);
        EXPECT_EQ(r.flag, "Y");
        EXPECT_EQ(r.interfaceFlag, 0);
        EXPECT_EQ(r.crmId, 7);
        EXPECT_EQ(r.crmDate, QDate::currentDate());
        EXPECT_EQ(r.payee, "Hamid Traders");
        EXPECT_EQ(r.paidBy, "Cash desk");
    }
    EXPECT_EQ(rows[0].chequeNo, "000500");
    EXPECT_EQ(rows[1].amount, "300.00");
    EXPECT_EQ(rows[1].chequeDate, QDate(2026, 7, 1));
    // The unprinted instalment is listed again with what was typed on it.
    ASSERT_EQ(w.FG->rows(), 2);
    EXPECT_EQ(w.FG->textMatrix(1, frmVelmor::Instalment), "2");
    EXPECT_EQ(w.FG->textMatrix(1, frmVelmor::ChequeNo), "000501");
    EXPECT_EQ(w.FG->textMatrix(1, frmVelmor::Payee), "Hamid Traders");

    // The drafts: a draft of the listing rewrites them with their own key.
    w.cmbSource->setFocus();
    QTest::keyClick(w.cmbSource, Qt::Key_Down);
    ASSERT_EQ(w.cmbSource->currentText(), "Draft");
    EXPECT_TRUE(w.Command7->isEnabled());
    ASSERT_EQ(w.FG->rows(), 3);
    EXPECT_EQ(column(w.FG, frmVelmor::Status), QStringList({"DRAFT", "DRAFT"}));
    EXPECT_EQ(column(w.FG, frmVelmor::Printed), QStringList({"Printed", "Printed"}));
    doubleClickCell(w.FG, 2, frmVelmor::Amount);
    click(pv::form<frmDedit>().chkPrinted);   // now not printed
    click(pv::form<frmDedit>().Command1);
    flushDeletes();
    dialogs().clear();
    dialogs().answers = {Answer::Yes};
    click(w.Command4);
    EXPECT_EQ(dialogs().texts(), QStringList({"Do you want to save", " Updated Successfully"}));
    rows = localRows();
    EXPECT_EQ(rows[0].registrationId, rows[0].id);
    EXPECT_EQ(rows[1].flag, "N");
    EXPECT_EQ(rows[1].status, fi::Draft);

    // Save wants the box; with it, only the printed complete row is confirmed.
    dialogs().clear();
    click(w.Command7);
    EXPECT_EQ(dialogs().texts(), QStringList({"Please confirm and try again"}));
    click(w.chkConfirm);
    dialogs().clear();
    click(w.Command7);
    ASSERT_EQ(dialogs().messages.size(), 1);
    EXPECT_TRUE(dialogs().lastText().startsWith("Updated Successfully\n")) << dialogs().lastText().toStdString();
    EXPECT_TRUE(dialogs().lastText().endsWith("instalment 3"));
    rows = localRows();
    EXPECT_EQ(rows[0].status, fi::Confirmed);
    EXPECT_EQ(rows[1].status, fi::Draft);
    EXPECT_EQ(column(w.FG, frmVelmor::Instalment), QStringList({"3"}));

    // The finance user rejects the confirmed row; the rejected list hands it
    // back to the import window.
    ASSERT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET STATUS = 2 WHERE ID = ?", {rows[0].id}));
    pv::Forms::unload<frmVelmor>();
    frmVelmor& again = open();
    EXPECT_EQ(again.Label4->text(), "  Rejected Entries 1");
    QTest::mouseClick(again.Label4, Qt::LeftButton);
    ASSERT_TRUE(pv::Forms::isLoaded<frmRejected>());
    frmRejected& list = pv::form<frmRejected>();
    ASSERT_EQ(list.FG->rows(), 2);
    EXPECT_EQ(list.FG->textMatrix(1, 0), "1");
    EXPECT_EQ(list.FG->textMatrix(1, 1), "5001");
    EXPECT_EQ(list.FG->textMatrix(1, 2), "000500");
    doubleClickCell(list.FG, 1, 2);
    flushDeletes();
    EXPECT_FALSE(pv::Forms::isLoaded<frmRejected>());
    EXPECT_EQ(again.cmbSource->currentText(), "Rejected");
    EXPECT_EQ(again.Text1->text(), "5001");
    EXPECT_EQ(column(again.FG, frmVelmor::Status), QStringList({"REJECTED"}));
    EXPECT_TRUE(again.Command7->isEnabled());
}

TEST_F(ImportWindowTest, APrintRunPrintsTheMarkedRowsAsTheyStoodAndMarksOnlyThosePrinted)
{
    pvtest::RecordingChequePrinter printer;
    frmVelmor& w = open();
    find(w, "5001");
    updateList(w, "70", "3");
    click(w.Command5);
    // The third row loses its payee after marking: it is not printed.
    doubleClickCell(w.FG, 3, frmVelmor::Amount);
    typeInto(pv::form<frmDedit>().cmbPayee, "");
    click(pv::form<frmDedit>().Command1);
    flushDeletes();
    ASSERT_TRUE(w.isMarked(3));

    dialogs().answers = {Answer::Yes};
    click(w.Command3);
    EXPECT_EQ(dialogs().texts(), QStringList({"Do you want to Print these cheques"}));
    ASSERT_TRUE(w.printing());
    EXPECT_FALSE(w.Command3->isEnabled());
    EXPECT_FALSE(w.Command1->isEnabled()) << "Find waits for the run";
    EXPECT_FALSE(w.Command4->isEnabled()) << "and so does Draft";
    EXPECT_EQ(column(w.FG, frmVelmor::Printed), QStringList({"No", "No", "No"})) << "nothing printed yet";
    QTRY_VERIFY_WITH_TIMEOUT(!w.printing(), pvtest::patienceMs);
    EXPECT_TRUE(w.Command3->isEnabled());
    EXPECT_TRUE(w.Command1->isEnabled());

    ASSERT_EQ(printer.printed.size(), 2u);
    const qint64 account = pv::form<frmMain>().MBankauto;
    EXPECT_EQ(printer.printed[0].account, account);
    EXPECT_EQ(printer.printed[0].entry.payee, "Hamid Traders");
    EXPECT_EQ(printer.printed[0].entry.amount, "100.00");
    EXPECT_EQ(printer.printed[0].entry.date, QDate(2026, 5, 1));
    EXPECT_EQ(printer.printed[0].entry.number, 70);
    EXPECT_EQ(printer.printed[1].entry.number, 71);
    for (const auto& p : printer.printed) {
        EXPECT_FALSE(p.request.record) << "interface cheques stay out of the register";
        EXPECT_TRUE(p.inRun);
    }
    EXPECT_EQ(printer.runsBegun, 1);
    EXPECT_EQ(printer.openRuns(), 0);
    EXPECT_EQ(column(w.FG, frmVelmor::Printed), QStringList({"Printed", "Printed", "No"}));

    // A print that fails leaves its row unprinted and is named afterwards.
    click(w.Command6);
    clickCell(w.FG, 1, frmVelmor::Registration);
    click(w.Command9);
    printer.printResults.push_back(pv::PrintResult::failed("Printer offline"));
    dialogs().clear();
    dialogs().answers = {Answer::Yes};
    click(w.Command3);
    QTRY_VERIFY_WITH_TIMEOUT(!w.printing(), pvtest::patienceMs);
    EXPECT_EQ(w.FG->textMatrix(1, frmVelmor::Printed), "No");
    EXPECT_EQ(dialogs().lastText(), "Not printed: instalment 1 (Printer offline)");

    // So does a page the PDF file has no room for: the run keeps its pages
    // for one file, and a row reads "Printed" once its page is in it.
    const QString pdf = QDir(pvtest::tempDir()).filePath("interface.pdf");
    pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", pdf);
    printer.pdfPages = true;
    click(w.Command6);
    clickCell(w.FG, 1, frmVelmor::Registration);
    click(w.Command9);
    dialogs().clear();
    dialogs().answers = {Answer::Yes};
    {
        pvtest::FileSizeLimit full(1);
        click(w.Command3);
        QTRY_VERIFY_WITH_TIMEOUT(!w.printing(), pvtest::patienceMs);
    }
    EXPECT_EQ(w.FG->textMatrix(1, frmVelmor::Printed), "No");
    EXPECT_TRUE(dialogs().lastText().startsWith(
        QString("Not printed: instalment 1 (The PDF file \"%1").arg(pvtest::jobStem(pdf))))
        << dialogs().lastText().toStdString();
    EXPECT_TRUE(dialogs().lastText().contains("\" could not be written (")) << dialogs().lastText().toStdString();
    EXPECT_TRUE(pvtest::printedFiles(pdf).isEmpty()) << "no file of a job that put out no page";

    // Nothing marked: nothing to print.
    click(w.Command6);
    dialogs().clear();
    click(w.Command3);
    EXPECT_EQ(dialogs().texts(), QStringList({"Nothing to print"}));
    EXPECT_FALSE(w.printing());
}

// A cheque number no cheque carries (a sign, as the row editor keeps it) is
// not put on paper as another number: the row stays unprinted and the end of
// the run names it with the reason.
TEST_F(ImportWindowTest, APrintRunLeavesARowWhoseNumberNoChequeCarries)
{
    pvtest::RecordingChequePrinter printer;
    frmVelmor& w = open();
    find(w, "5001");
    updateList(w, "70", "3");
    doubleClickCell(w.FG, 1, frmVelmor::Amount);
    typeInto(pv::form<frmDedit>().Text1, "-5");
    click(pv::form<frmDedit>().Command1);
    flushDeletes();
    ASSERT_EQ(w.FG->textMatrix(1, frmVelmor::ChequeNo), "-5");
    click(w.Command5);
    dialogs().clear();
    dialogs().answers = {Answer::Yes};
    click(w.Command3);
    while (w.printing())
        QTest::qWait(1);
    ASSERT_EQ(printer.printed.size(), 2u);
    EXPECT_EQ(printer.printed[0].entry.number, 71);
    EXPECT_EQ(printer.printed[1].entry.number, 72);
    EXPECT_EQ(column(w.FG, frmVelmor::Printed), QStringList({"No", "Printed", "Printed"}));
    EXPECT_EQ(dialogs().lastText(), "Not printed: instalment 1 (" + pv::store::chequeNumberRefusal("-5") + ")");
}

TEST_F(ImportWindowTest, EveryActionIsForTheCrmUser)
{
    frmVelmor& w = open();
    find(w, "5001");
    ASSERT_EQ(w.FG->rows(), 4);
    pv::session().curUserType = "User";
    dialogs().clear();
    find(w, "5002");
    updateList(w, "1", "1");
    dialogs().answers = {Answer::Yes};
    click(w.Command4);
    EXPECT_EQ(w.FG->rows(), 4) << "the listing stays";
    EXPECT_EQ(localRows().size(), 0);
    EXPECT_TRUE(dialogs().texts().contains("Access denied  "));
    EXPECT_FALSE(dialogs().texts().contains("Do you want to save"));
}

TEST_F(ImportWindowTest, TheBatchTileOpensTheWindowForACrmUserOnTheChequeWindowsAccount)
{
    frmMdi& launcher = pv::form<frmMdi>();
    // Other types: nothing here (a finance user gets the tracking window); a
    // CRM user needs the cheque window's account.
    for (const char* type : {"Admin", "User", "Finance"}) {
        pv::session().curUserType = type;
        QTest::mouseClick(launcher.Image0, Qt::LeftButton);
        EXPECT_FALSE(pv::Forms::isLoaded<frmVelmor>()) << type;
    }
    pv::session().curUserType = "CRM";
    pv::form<frmMain>().Label6->setText(QString());
    QTest::mouseClick(launcher.Image0, Qt::LeftButton);
    EXPECT_EQ(dialogs().texts(), QStringList{"Select a bank"});
    EXPECT_FALSE(pv::Forms::isLoaded<frmVelmor>());
    pv::form<frmMain>().Label6->setText("GULF-0012");

    QTest::mouseClick(launcher.Image0, Qt::LeftButton);
    ASSERT_TRUE(pv::Forms::isLoaded<frmVelmor>());
    frmVelmor& w = pv::form<frmVelmor>();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.parentWidget(), &launcher);
    EXPECT_EQ(w.cmbBankSize->currentText(), "GULF-0012");
    // A second click only brings it forward, with its listing.
    find(w, "5001");
    QTest::mouseClick(launcher.Image0, Qt::LeftButton);
    EXPECT_EQ(&pv::form<frmVelmor>(), &w);
    EXPECT_EQ(w.FG->rows(), 4);
}

TEST_F(ImportWindowTest, ADraftOrConfirmFromAStaleListingLeavesTheRowsChangedElsewhereAsTheyAre)
{
    const qint64 one = addLocalRow(5001, "1", fi::Draft, "000601");
    const qint64 two = addLocalRow(5001, "2", fi::Draft, "000602");
    const qint64 three = addLocalRow(5001, "3", fi::Draft, "000603");
    frmVelmor& w = open();
    typeInto(w.Text1, "5001");
    w.cmbSource->setFocus();
    QTest::keyClick(w.cmbSource, Qt::Key_Down);
    ASSERT_EQ(w.cmbSource->currentText(), "Draft");
    ASSERT_EQ(column(w.FG, frmVelmor::Instalment), QStringList({"1", "2", "3"}));

    // Meanwhile, at another desktop, instalment 1 is confirmed and posted
    // and instalment 2 renumbered.
    const std::unique_ptr<pv::db::Connection> other = otherDesktop();
    ASSERT_TRUE(pv::db::exec(*other, "UPDATE XX_CHEQUE_INTERFACE SET STATUS = 1, INTERFACE_FLAG = 1 WHERE ID = ?", {one}));
    ASSERT_TRUE(pv::db::exec(*other, "UPDATE XX_CHEQUE_INTERFACE SET CHEQUE_NUMBER = '000999' WHERE ID = ?", {two}));

    const QString note = "Changed by someone else since it was listed, left as it is: ";
    dialogs().clear();
    dialogs().answers = {Answer::Yes};
    click(w.Command4);
    EXPECT_EQ(dialogs().texts(),
              QStringList({"Do you want to save", " Updated Successfully\n" + note
                                                     + "instalments 1, 2. Find again to see it as it stands."}));
    QVector<LocalRow> rows = localRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].status, fi::Confirmed) << "a posted row is never made a draft again";
    EXPECT_EQ(rows[0].interfaceFlag, 1);
    EXPECT_EQ(rows[1].chequeNo, "000999");
    EXPECT_EQ(rows[2].registrationId, three) << "the unchanged row is drafted";
    EXPECT_EQ(column(w.FG, frmVelmor::Instalment), QStringList({"2", "3"}));

    // The listing read again; then instalment 3 is confirmed elsewhere.
    ASSERT_TRUE(pv::db::exec(*other, "UPDATE XX_CHEQUE_INTERFACE SET STATUS = 1, CUSTOMER_BANK = 'Bank Y' WHERE ID = ?",
                             {three}));
    click(w.chkConfirm);
    dialogs().clear();
    click(w.Command7);
    EXPECT_EQ(dialogs().texts(),
              QStringList({"Updated Successfully\n" + note + "instalment 3. Find again to see it as it stands."}));
    rows = localRows();
    EXPECT_EQ(rows[1].status, fi::Confirmed);
    EXPECT_EQ(rows[2].bank, "Bank Y") << "kept as the other desktop left it";

    // Nothing left to store: no success is reported.
    ASSERT_TRUE(pv::db::exec(*other, "UPDATE XX_CHEQUE_INTERFACE SET STATUS = 0, INTERFACE_FLAG = 0 WHERE ID = ?", {one}));
    w.cmbSource->setFocus();
    QTest::keyClick(w.cmbSource, Qt::Key_Up);
    QTest::keyClick(w.cmbSource, Qt::Key_Down);
    ASSERT_EQ(column(w.FG, frmVelmor::Instalment), QStringList({"1"}));
    ASSERT_TRUE(pv::db::exec(*other, "UPDATE XX_CHEQUE_INTERFACE SET CUSTOMER_BANK = 'Bank Z' WHERE ID = ?", {one}));
    dialogs().clear();
    click(w.Command7);
    EXPECT_EQ(dialogs().texts(), QStringList({note + "instalment 1. Find again to see it as it stands."}));
}

TEST_F(ImportWindowTest, ADraftFromAFinanceListingLeavesAnInstalmentDraftedElsewhereMeanwhileAndNamesIt)
{
    frmVelmor& w = open();
    find(w, "5001");
    ASSERT_EQ(column(w.FG, frmVelmor::Instalment), QStringList({"1", "2", "3"}));
    updateList(w, "901", "3");
    click(w.Command5);
    click(w.Command8);

    // Meanwhile another desktop, which listed the same instalments, prints
    // instalment 1 as cheque 000501 and drafts it.
    {
        const std::unique_ptr<pv::db::Connection> other = otherDesktop();
        fi::Instalment printed;
        printed.registration = 5001;
        printed.instalment = "1";
        printed.amount = pv::Currency::fromWhole(100);
        printed.date = QDate(2026, 5, 1);
        printed.chequeNo = "000501";
        printed.bank = "Bank B";
        printed.payee = "Noor Stores";
        printed.printed = true;
        const fi::SaveResult r = fi::draftFinanceRows(*other, {printed}, 8, QDate::currentDate());
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }

    dialogs().clear();
    dialogs().answers = {Answer::Yes};
    click(w.Command4);
    EXPECT_EQ(dialogs().texts(), QStringList({"Do you want to save",
                                              "2 Records Saved\nChanged by someone else since it was listed, left as "
                                              "it is: instalment 1. Find again to see it as it stands."}));
    const QVector<LocalRow> rows = localRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].instalment, "1");
    EXPECT_EQ(rows[0].chequeNo, "000501") << "the other desktop's cheque is kept";
    EXPECT_EQ(rows[0].crmId, 8);
    EXPECT_EQ(rows[1].chequeNo, "000902");
    EXPECT_EQ(rows[2].chequeNo, "000903");
}

TEST_F(ImportWindowTest, EveryAmountAListingTakesIsDraftedExactlyAndOneBeyondIsRefusedWithTheLimit)
{
    // The largest amount a cheque carries; one digit more. The SQLite
    // stand-in keeps fifteen significant digits of a number and gives the
    // largest amount as 100000000000000: refused there; its first amount is
    // one of fifteen digits, as many as it carries to the cent.
    const QString first = pvtest::onPostgres() ? "12345678901234.50" : "1234567890123.45";
    addFinanceRows({{7001, "1", first, "2026-05-01", "N"},
                    {7001, "2", "99999999999999.99", "2026-06-01", "N"},
                    {7001, "3", "123456789012345", "2026-07-01", "N"}});
    const QString limit = "which is not an amount a cheque can carry (at most 99,999,999,999,999.99, with two decimals).";
    frmVelmor& w = open();
    dialogs().clear();
    find(w, "7001");
    ASSERT_EQ(dialogs().messages.size(), 1);
    QStringList listed{"1"};
    if (pvtest::onPostgres()) {
        listed << "2";
        EXPECT_EQ(dialogs().lastText(),
                  "Registration 7001, instalment 3: the finance system gives the amount as 123456789012345.00, " + limit);
    } else {
        EXPECT_TRUE(dialogs().lastText().startsWith("Registration 7001, instalment 2: the finance system gives the amount "
                                                    "as 1"))
            << dialogs().lastText().toStdString();
        EXPECT_TRUE(dialogs().lastText().endsWith(limit)) << dialogs().lastText().toStdString();
    }
    ASSERT_EQ(column(w.FG, frmVelmor::Instalment), listed);
    // The listing stopped: its rows are numbered and marked printed one by
    // one in the row editor.
    for (int r = 1; r < w.FG->rows(); ++r) {
        doubleClickCell(w.FG, r, frmVelmor::Amount);
        frmDedit& e = pv::form<frmDedit>();
        typeInto(e.Text1, QString::number(r));
        typeInto(e.Text2, "Bank A");
        typeInto(e.cmbPayee, "Hamid Traders");
        if (!e.chkPrinted->isChecked())
            click(e.chkPrinted);
        click(e.Command1);
        flushDeletes();
    }
    dialogs().clear();
    dialogs().answers = {Answer::Yes};
    click(w.Command4);
    // Listed again, the listing stops at the same instalment.
    ASSERT_EQ(dialogs().texts().size(), 3);
    EXPECT_EQ(dialogs().texts().mid(0, 2),
              QStringList({"Do you want to save", QString::number(listed.size()) + " Records Saved"}));
    EXPECT_TRUE(dialogs().lastText().endsWith(limit));
    const QVector<LocalRow> rows = localRows();
    ASSERT_EQ(rows.size(), listed.size());
    EXPECT_EQ(rows[0].amount, first);
    if (pvtest::onPostgres()) {
        EXPECT_EQ(rows[1].amount, "99999999999999.99");
    }

    // Listed again from the drafts, the amounts read back as stored.
    w.cmbSource->setFocus();
    QTest::keyClick(w.cmbSource, Qt::Key_Down);
    ASSERT_EQ(w.cmbSource->currentText(), "Draft");
    QStringList amounts{first};
    if (pvtest::onPostgres())
        amounts << "99999999999999.99";
    EXPECT_EQ(column(w.FG, frmVelmor::Amount), amounts);

    // A draft held locally with an amount beyond the range (stored before
    // the range was kept): listed as stored, never saved as another amount.
    const qint64 wide = addLocalRow(7002, "1", fi::Draft, "000011");
    ASSERT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET CHEQUE_AMOUNT = ? WHERE ID = ?",
                             {pv::db::moneyValue(con(), pv::Currency::fromWhole(123456789012345)), wide}));
    find(w, "7002");
    ASSERT_EQ(column(w.FG, frmVelmor::Amount), QStringList{"123456789012345.00"});
    dialogs().clear();
    dialogs().answers = {Answer::Yes};
    click(w.Command4);
    EXPECT_EQ(dialogs().texts(), QStringList({"Do you want to save", "Nothing was saved: the amount of instalment 1 is "
                                                                     "not one a cheque can carry."}));
    pv::db::RecordSet rs(con());
    ASSERT_TRUE(rs.open("SELECT CHEQUE_AMOUNT, REGISTRATION_ID FROM XX_CHEQUE_INTERFACE WHERE ID = ?", {wide}));
    EXPECT_EQ(rs.money(0).toString(2), "123456789012345.00");
    EXPECT_EQ(rs.integer(1), 0) << "not rewritten";
}

TEST_F(ImportWindowTest, OpeningOnAFinanceServerThatNeverAnswersKeepsTheWindowRunning)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "the SQLite driver reaches no server";
    // A server that accepts and then says nothing.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QVector<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { held << silent.nextPendingConnection(); });
    writeOrPath(QStringLiteral("%1;fin;pw\r\n").arg(addPostgresSource(silent.serverPort())));
    fi::financeTimeouts().connectSeconds = 2;

    bool shown = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = top->findChild<QProgressDialog*>("financeProgress"); box && box->isVisible())
                shown = true;
    });
    probe.start(100);
    frmVelmor& w = open();
    probe.stop();
    EXPECT_TRUE(shown) << "the window's events ran while it connected";
    EXPECT_FALSE(held.isEmpty()) << "the driver did reach the server";
    ASSERT_EQ(dialogs().messages.size(), 1);
    EXPECT_EQ(dialogs().lastText(), "The finance system could not be reached through the data source named in "
                                    "orpath.txt: it did not answer within 2 seconds, refused the user or password, or "
                                    "the data source is not set up on this desktop.");
    EXPECT_EQ(w.cmbSource->currentText(), "Oracle");
}

// A Find the finance system cannot answer says so in words, once: neither
// the driver's text nor the statement.
TEST_F(ImportWindowTest, AFindTheFinanceSystemCannotAnswerSaysSoInWordsOnce)
{
    frmVelmor& w = open();
    pv::db::Connection setup(QStringLiteral("finance_setup"));
    ASSERT_TRUE(setup.open(finance.connInfo()));
    ASSERT_TRUE(pv::db::exec(setup, "DROP TABLE XX_CHEQUE_INTERFACE"));
    dialogs().clear();
    find(w, "5001");
    EXPECT_EQ(dialogs().texts(), QStringList{"Registration 5001 could not be read from the finance system: it answered "
                                             "with an error or did not answer within 30 seconds."});
    EXPECT_EQ(w.FG->rows(), 1) << "nothing listed";
}

// The shared server falls silent while Find reads the finance table, and
// nobody presses Cancel: Find ends in words within a bound of its own (the
// finance statement's time-out and an answer's time after it), never said
// as cancelled, nothing listed.
TEST_F(ImportWindowTest, AFindOnASilentSharedServerEndsInWordsWithoutCancel)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can fall silent";
    const pvtest::AskedSoon soon;
    fi::financeTimeouts().statementSeconds = 3;
    fi::financeTimeouts().connectSeconds = 2;
    {
        pvtest::ThroughRelay shared;
        writeOrPath(QStringLiteral("%1;%2;Zq9={x}pw\r\n").arg(addRelayedSource(shared.relay().port()), financeUser()));
        frmVelmor& w = open();
        shared.relay().freezeOn("FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO");
        dialogs().clear();
        find(w, "5001");
        EXPECT_TRUE(shared.relay().frozen());
        EXPECT_FALSE(shared.relay().gaveUp()) << "ended by the program, not by the test's patience";
        EXPECT_EQ(dialogs().texts(),
                  QStringList{"The finance system did not answer for 5 seconds, so the request was given up."});
        EXPECT_EQ(w.FG->rows(), 1) << "nothing listed";
        pv::Forms::unloadAll();
    }
    for (QDeadlineTimer patience(pvtest::patienceMs); !patience.hasExpired() && fi::financeThreadsRunning() > 0;)
        QTest::qWait(20);
}

// The program's server falls silent just when one of Find's local checks
// ends its statement (the driver's DEALLOCATE), at each such point in turn:
// Find ends in words, the lost server said once, never at the test's
// patience.
TEST_F(ImportWindowTest, AServerSilentAtTheEndOfAnyOfFindsLocalChecksEndsItInWords)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can fall silent";
    const pvtest::AskedSoon soon;
    const int points = pvtest::atEachPoint(20, [&](int point) {
        pvtest::ThroughRelay shared;
        frmVelmor& w = open();
        shared.relay().freezeOn("DEALLOCATE", point);
        dialogs().clear();
        find(w, "5001");
        const bool frozen = shared.relay().frozen();
        EXPECT_FALSE(shared.relay().gaveUp()) << "ended by the program, not by the test's patience";
        const auto lost = [] { return dialogs().texts().filter(pv::db::mainCon().lostServerText()).size(); };
        if (frozen && lost() == 0) {
            // Every check had its answer before the silence: the rows are
            // listed, and the next step says the server lost.
            EXPECT_GT(w.FG->rows(), 1);
            find(w, "5001");
        }
        if (frozen) {
            EXPECT_EQ(lost(), 1) << dialogs().texts().join('|').toStdString();
        } else {
            EXPECT_TRUE(dialogs().texts().isEmpty()) << dialogs().texts().join('|').toStdString();
        }
        pv::Forms::unloadAll();
        return frozen;
    });
    EXPECT_GT(points, 1) << "Find's local checks end with the driver's round trip";
}

// Cancel stops the Find's own statement on the finance server, not only the
// window's wait: the call's thread ends while the table is still held.
TEST_F(ImportWindowTest, CancelStopsTheFindsReadingOnTheFinanceServer)
{
    fi::financeTimeouts().statementSeconds = 600;
    frmVelmor& w = open();
    ASSERT_TRUE(dialogs().messages.isEmpty()) << dialogs().lastText().toStdString();
    std::unique_ptr<pv::db::Connection> holder = holdFinanceTable();

    bool cancelled = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* box = w.findChild<QProgressDialog*>("financeProgress");
        if (cancelled || !box || !box->isVisible())
            return;
        cancelled = true;
        QTest::qWait(300);   // the reading is on the server, waiting
        click(box->findChild<QPushButton*>());
    });
    probe.start(50);
    dialogs().clear();
    find(w, "5001");
    probe.stop();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(dialogs().texts(), QStringList{"Find cancelled."});
    EXPECT_EQ(w.FG->rows(), 1) << "nothing listed";

    // Waited for a while only so that a reading Cancel never reached still
    // ends the test. The SQLite driver waits for the file while it prepares
    // the statement of a fresh connection, where its cancel does not reach:
    // there the data source's own time-out ends the wait.
    if (pvtest::onPostgres()) {
        for (QDeadlineTimer patience(pvtest::patienceMs); !patience.hasExpired() && fi::financeThreadsRunning() > 0;)
            QTest::qWait(20);
        EXPECT_EQ(fi::financeThreadsRunning(), 0) << "the reading still waits on the finance server";
    }
    holder.reset();
    for (QDeadlineTimer patience(pvtest::patienceMs); !patience.hasExpired() && fi::financeThreadsRunning() > 0;)
        QTest::qWait(20);
}

TEST_F(ImportWindowTest, TheRejectedListShowsItsSerialNumbers)
{
    addLocalRow(5001, "3", fi::Rejected, "000050");
    addLocalRow(5002, "1", fi::Rejected, "000051");
    frmVelmor& w = open();
    QTest::mouseClick(w.Label4, Qt::LeftButton);
    ASSERT_TRUE(pv::Forms::isLoaded<frmRejected>());
    frmRejected& list = pv::form<frmRejected>();
    QTableView* view = list.FG->view();
    EXPECT_FALSE(view->isColumnHidden(0));
    EXPECT_EQ(view->columnWidth(0), pv::twipsToPx(600));
    EXPECT_EQ(view->columnViewportPosition(0), 0) << "the first column shown";
    EXPECT_EQ(column(list.FG, 0), QStringList({"1", "2"}));
}
