// The payment and receipt voucher windows as a user drives them from the
// register: opening on a cheque, the grid, Save (store, reload, print,
// close), Delete, the printed page and the layout route.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>
#include <functional>
#include <optional>

#include "chequewindow/voucherwindows.h"
#include "core/config.h"
#include "reports/frmReport.h"
#include "reports/reporthost.h"
#include "reports/reportpages.h"
#include "pdfcheck.h"
#include "qstringprint.h"
#include "platform/printing.h"
#include "data/chequestore.h"
#include "platform/settings.h"
#include "register/frmRep.h"
#include "scripted_dialogs.h"
#include "userinput.h"
#include "vouchers/frmPV.h"
#include "vouchers/frmPVCh.h"
#include "vouchers/frmRP.h"
#include "vouchers/voucherwindows.h"
#include "vouchers_fixture.h"

using namespace pv;
using pv::vouchers::Kind;

namespace {

// Fixture for every test below. SetUp adds two accounts and two cheques of today: `issued` is an
// issued cheque on the 1000-sub-unit account, and `received` is a received cheque on the other
// account, which the tests expect to count 100. TearDown unloads every form, then sets both sets
// of cheque voucher openers to empty values, then runs the base teardown.
class VoucherWindowTest : public pvtest::VoucherTest {
protected:
    void SetUp() override
    {
        // Runs first because every row inserted below goes through con().
        VoucherTest::SetUp();
        // The tests below expect this account to count 100 sub-units.
        hundred = account("HUN-1");
        // The second argument makes this account count 1000 sub-units, which is why payment
        // amounts show three decimals such as "1,234.500".
        thousand = account("THO-2", "1000");
        // Cheque 41 pays 1234.5 and receives nothing. Its number is shown zero-padded as "000041"
        // and its words are carried into the voucher unchanged.
        issued = chequeRow(thousand, "THO-2", 41, "1234.5", "0", "Office rent", "One Thousand Two Hundred Only");
        // Cheque 7 receives 75.25, pays nothing and has no words, so a receipt prints words of its
        // own making.
        received = chequeRow(hundred, "HUN-1", 7, "0", "75.25", "Deposit", {});
        // Installed for each test. TearDown undoes it by handing the cheque module empty openers.
        vouchers::installVoucherWindows();
    }
    void TearDown() override
    {
        // Forms are unloaded before the openers are cleared and before the base teardown, so no
        // window is left holding this test's data.
        Forms::unloadAll();
        cheque::setVoucherOpeners({}, {});
        cheque::setRegisterVoucherOpeners({}, {});
        VoucherTest::TearDown();
    }

    // A cheque of today, issued (amt) or received (amtRec).
    static qint64 chequeRow(qint64 acc, const QString& label, qint64 number, const QString& amt, const QString& amtRec,
                            const QString& ref, const QString& words)
    {
        // Both dates are today, company and user are 1, and status is "Printed". The amounts are
        // parsed and dereferenced, so each string passed in must parse. The bank column gets the
        // bare label, while the windows show "Bank of" plus it. Returns the new CAutokey.
        return db::insert(con(), "tblChequeDet",
                          {{"AccAutokey", acc},
                           {"compAutokey", 1},
                           {"party", "Payee " + label},
                           {"odate", QDate::currentDate()},
                           {"cdate", QDate::currentDate()},
                           {"amt", db::moneyValue(con(), *Currency::parse(amt))},
                           {"bank", label},
                           {"ref", ref},
                           {"amtRec", db::moneyValue(con(), *Currency::parse(amtRec))},
                           {"cno", number},
                           {"userAutokey", 1},
                           {"status", "Printed"},
                           {"towords", words}},
                          "CAutokey")
            .toLongLong();
    }

    // Opens a voucher window the way the register does, then makes it the active window. It calls
    // Form_Activate directly, so the window's activation step has run before any field is read.
    template <class W>
    static W& open(qint64 chequeKey)
    {
        // Any W other than frmPV opens through the receipt opener; the tests pass only frmPV and
        // frmRV.
        if constexpr (std::is_same_v<W, frmPV>)
            cheque::openPaymentVoucher(nullptr, chequeKey);
        else
            cheque::openReceiptVoucher(nullptr, chequeKey);
        W& w = form<W>();
        QApplication::setActiveWindow(&w);
        w.Form_Activate();
        return w;
    }

    // QTest clicks the widget's centre when no position is given.
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    // Keys filled by SetUp; they stay 0 only before it runs.
    qint64 hundred = 0;
    qint64 thousand = 0;
    qint64 issued = 0;
    qint64 received = 0;
};

// Command12 (payment) and Command2 (receipt) on the register are hidden, yet they check the
// selected row before opening anything. Row 1 is the brought-forward row and the last row is the
// total.
TEST_F(VoucherWindowTest, TheRegistersHiddenButtonsOpenTheVoucherOfTheSelectedRow)
{
    session().curUserType = "Admin";
    frmRep& reg = form<frmRep>();
    reg.show();
    // Looks for the row whose column 0 holds the cheque's key; returns -1 when that cheque is not
    // listed.
    auto rowOf = [&](qint64 key) {
        for (int r = 0; r < reg.FG->rows(); ++r)
            if (reg.FG->textMatrix(r, 0) == QString::number(key))
                return r;
        return -1;
    };
    // Greater than 1 because row 0 is the heading and row 1 the brought-forward row.
    ASSERT_GT(rowOf(issued), 1);
    ASSERT_GT(rowOf(received), 1);
    // An empty message means the click must raise no dialog at all, since lastText() is compared
    // to an empty string.
    struct Case {
        const char* name;
        QPushButton* button;
        int row;
        QString message;   // empty: none
        bool payment = false;
        bool receipt = false;
    };
    // A payment needs a paid amount and a receipt a received amount. So a PV on the received
    // cheque, or an RV on the issued one, is refused with "Amount is Zero".
    const Case cases[] = {
        {"Create PV on the brought-forward row", reg.Command12, 1, "First select a valid row"},
        {"Create PV on a received cheque", reg.Command12, rowOf(received), "Amount is Zero,Select a valid entry"},
        {"Create RV on an issued cheque", reg.Command2, rowOf(issued), "Amount is Zero,Select a valid entry"},
        {"Create RV on the total row", reg.Command2, reg.FG->rows() - 1, "First select a valid row"},
        {"Create PV on an issued cheque", reg.Command12, rowOf(issued), {}, true, false},
        {"Create RV on a received cheque", reg.Command2, rowOf(received), {}, false, true},
    };
    // Each case selects a row and clicks a button. click() fires the button even though it is
    // hidden.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.button->isVisible());
        // Cleared so lastText() holds only what this case raised.
        pvtest::dialogs().clear();
        clickCell(reg.FG, c.row, 1);
        c.button->click();
        EXPECT_EQ(pvtest::dialogs().lastText(), c.message);
        EXPECT_EQ(Forms::isLoaded<frmPV>(), c.payment);
        EXPECT_EQ(Forms::isLoaded<frmRV>(), c.receipt);
        if (c.payment) {
            EXPECT_EQ(form<frmPV>().lblRef->text(), QString::number(issued));
            // Opened from the register, the voucher is parented to it, not to a null parent as in
            // open().
            EXPECT_EQ(form<frmPV>().parentWidget(), &reg);
        }
        if (c.receipt) {
            EXPECT_EQ(form<frmRV>().lblRef->text(), QString::number(received));
            EXPECT_EQ(form<frmRV>().parentWidget(), &reg);
        }
        // Both are unloaded so the next case's isLoaded checks start from false.
        Forms::unload<frmPV>();
        Forms::unload<frmRV>();
    }

    // A reminder list opens no voucher.
    reg.setWindowTitle("Reminder List");
    // With the title changed to "Reminder List", even a valid issued row is refused.
    clickCell(reg.FG, rowOf(issued), 1);
    reg.Command12->click();
    EXPECT_EQ(pvtest::dialogs().lastText(), "Cannot Continue Please try it in Report");
    EXPECT_FALSE(Forms::isLoaded<frmPV>());
}

// A cheque with no voucher yet fills a new voucher numbered 00001. The payment takes its date as
// dd-MM-yyyy, while the receipt shows it in the system locale's short format.
TEST_F(VoucherWindowTest, ANewVoucherIsPrefilledFromItsCheque)
{
    const QString today = QDate::currentDate().toString("dd-MM-yyyy");
    frmPV& pv = open<frmPV>(issued);
    EXPECT_EQ(pv.windowTitle(), "Payment Voucher");
    // An empty lblNew marks a voucher not yet stored. After a save it holds the cheque's key.
    EXPECT_TRUE(pv.lblNew->text().isEmpty());
    EXPECT_EQ(pv.txtNo->text(), "00001");
    EXPECT_EQ(pv.dt->date(), QDate::currentDate());
    EXPECT_EQ(pv.txtPay->text(), "Payee THO-2");
    EXPECT_EQ(pv.txtBeing->text(), "Office rent");
    // The cheque number is padded to six digits: 41 becomes "000041".
    EXPECT_EQ(pv.lblCno->text(), "000041");
    EXPECT_EQ(pv.lblDate->text(), today);
    EXPECT_EQ(pv.lblBank->text(), "Bank of THO-2");
    EXPECT_EQ(pv.lblWords->text(), "One Thousand Two Hundred Only");
    // The account counts 1000 sub-units, before the voucher is stored too.
    EXPECT_EQ(session().regDec, 1000);
    EXPECT_EQ(pv.lblDec->text(), "1000");
    // 1234.5 shown grouped with three decimals for 1000 sub-units. The payment's amount comes from
    // the cheque and cannot be edited; the receipt's box below can.
    EXPECT_EQ(pv.txtAmount->text(), "1,234.500");
    EXPECT_TRUE(pv.txtAmount->isReadOnly());
    EXPECT_EQ(pv.lblTotal->text(), "0.000");
    // Command5 (Delete) is disabled on a new payment, but the receipt below enables it.
    EXPECT_FALSE(pv.Command5->isEnabled());
    EXPECT_TRUE(pv.Label2->isHidden());
    // A heading row plus one blank line.
    EXPECT_EQ(pv.FG->rows(), 2);
    EXPECT_EQ(pv.FG->textMatrix(0, 1), "Bill No");

    frmRV& rv = open<frmRV>(received);
    EXPECT_EQ(rv.windowTitle(), "Receipt Voucher");
    EXPECT_EQ(rv.Label1[2]->text(), "Received From");
    EXPECT_EQ(rv.txtNo->text(), "00001");
    EXPECT_EQ(rv.txtPay->text(), "Payee HUN-1");
    EXPECT_EQ(rv.txtAmount->text(), "75.25");
    EXPECT_FALSE(rv.txtAmount->isReadOnly());
    EXPECT_EQ(rv.lblDate->text(), QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    EXPECT_EQ(session().regDec, 100);
    EXPECT_TRUE(rv.Command5->isEnabled());
    EXPECT_FALSE(rv.Label2->isHidden());
}

// Drives the grid by keyboard, then Save. Save stores the header and the lines, reloads the
// voucher, opens the print form and closes the window. Opening the cheque again shows the stored
// voucher, and Delete removes header and lines after asking.
TEST_F(VoucherWindowTest, SaveStoresPrintsAndClosesAndTheNextOpeningShowsTheStoredVoucher)
{
    frmPV& w = open<frmPV>(issued);
    // Enter starts a new line inside a description; Tab leaves the cell.
    typeInto(w.grid(), 1, 3, "Desk");
    key(Qt::Key_Return);
    type("and chair");
    key(Qt::Key_Tab);
    EXPECT_EQ(w.FG->textMatrix(1, 3), "Desk\nand chair");
    typeInto(w.grid(), 1, 4, "100");
    key(Qt::Key_Tab);
    click(w.Command6);
    // Column 2 takes a date; this text is no date.
    typeInto(w.grid(), 2, 2, "not a date");
    // Escape leaves the editor open; Down writes the cell with its checks.
    key(Qt::Key_Escape);
    EXPECT_TRUE(w.grid()->editing());
    key(Qt::Key_Down);
    // The unreadable date was replaced by today's date in dd-MM-yyyy when Down wrote the cell.
    EXPECT_EQ(w.FG->textMatrix(2, 2), QDate::currentDate().toString("dd-MM-yyyy"));
    // Left in the open editor on purpose: Save must commit it, giving a total of 100 + 25.5.
    typeInto(w.grid(), 2, 4, "25.5");
    // The editor still open when Save is clicked is written with its checks.
    click(w.cmd);
    EXPECT_FALSE(Forms::isLoaded<frmPV>());
    // Voucher number "00001" is stored as pvno 1, with the bank as shown and the cheque's number.
    EXPECT_EQ(count("tblPV", "chkAutokey = ? AND pvno = 1 AND bank = 'Bank of THO-2' AND cno = 41", {issued}), 1);
    // Two lines: the description line and the dated line.
    EXPECT_EQ(count("tblPVDet", "pvauto = ?", {issued}), 2);

    // The voucher was printed on its print form.
    ASSERT_TRUE(Forms::isLoaded<frmRP>());
    frmRP& f = form<frmRP>();
    EXPECT_EQ(f.lblVno->text(), "Voucher No. 00001");
    EXPECT_EQ(f.lblAmt->text(), "1,234.500");
    // 1234.5 on a 1000-sub-unit account leaves 500 sub-units, printed as "500/1000".
    EXPECT_TRUE(f.txtWords->text().endsWith("- 500/1000 ***")) << f.txtWords->text().toStdString();
    // 100 + 25.5 = 125.5, shown with the account's three decimals.
    EXPECT_EQ(f.lblTotal->text(), "125.500");
    EXPECT_EQ(f.To->text(), "Payee THO-2");
    EXPECT_EQ(f.cno->text(), "000041");
    // The print form is unloaded so the next opening starts without it.
    Forms::unload<frmRP>();

    // Opened again: the stored voucher; a second save rewrites it.
    frmPV& again = open<frmPV>(issued);
    EXPECT_EQ(again.lblNew->text(), QString::number(issued));
    EXPECT_TRUE(again.Command5->isEnabled());
    EXPECT_EQ(again.txtNo->text(), "00001");
    // A heading row plus the two stored lines, with column 0 numbering them from 1.
    EXPECT_EQ(again.FG->rows(), 3);
    EXPECT_EQ(again.FG->textMatrix(1, 0), "1");
    EXPECT_EQ(again.FG->textMatrix(1, 3), "Desk\nand chair");
    EXPECT_EQ(again.FG->textMatrix(2, 4), "25.500");
    EXPECT_EQ(again.lblTotal->text(), "125.500");
    again.txtPay->setFocus();
    again.txtPay->selectAll();
    type("Someone else");
    // Command7 leaves a single line, as the stored line count of 1 below shows.
    click(again.Command7);
    click(again.cmd);
    // Still one header row: the second Save rewrote the voucher instead of adding another.
    EXPECT_EQ(count("tblPV"), 1);
    EXPECT_EQ(count("tblPV", "party = 'Someone else'"), 1);
    EXPECT_EQ(count("tblPVDet", "pvauto = ?", {issued}), 1);
    Forms::unload<frmRP>();

    // Delete asks, and takes the lines with the header.
    frmPV& doomed = open<frmPV>(issued);
    // Answers are consumed in order. The first Delete gets No and the window stays; the second
    // gets Yes.
    pvtest::dialogs().answers.push_back(dlg::Answer::No);
    click(doomed.Command5);
    // The confirmation asks in lbl1's words.
    EXPECT_EQ(pvtest::dialogs().lastText(), doomed.lbl1->text());
    EXPECT_TRUE(Forms::isLoaded<frmPV>());
    pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
    click(doomed.Command5);
    EXPECT_FALSE(Forms::isLoaded<frmPV>());
    EXPECT_EQ(count("tblPV"), 0);
    EXPECT_EQ(count("tblPVDet"), 0);
}

// A line of 1234.5 on a 100-sub-unit account. The window's total and the printed page use two
// decimals, while the amount box still shows three.
TEST_F(VoucherWindowTest, APaymentOfATwoDecimalAccountPrintsTwoDecimals)
{
    // The box shows three decimals grouped; the page takes the account's two.
    const qint64 fees = chequeRow(hundred, "HUN-1", 42, "1234.5", "0", "Fees", {});
    frmPV& w = open<frmPV>(fees);
    EXPECT_EQ(w.txtAmount->text(), "1,234.500");
    typeInto(w.grid(), 1, 4, "1234.5");
    key(Qt::Key_Tab);
    // The total is ungrouped with the account's two decimals.
    EXPECT_EQ(w.lblTotal->text(), "1234.50");
    click(w.cmd);
    ASSERT_TRUE(Forms::isLoaded<frmRP>());
    const frmRP& f = form<frmRP>();
    EXPECT_EQ(f.lblAmt->text(), "1,234.50");
    // 1234.5 at 100 sub-units leaves 50, printed as "50/100".
    EXPECT_EQ(f.txtWords->text(), " One Thousand Two Hundred Thirty Four - 50/100 ***");
    EXPECT_EQ(f.lblTotal->text(), "1234.50");
    // Printed after the reload: the lines as stored.
    EXPECT_EQ(f.FG->textMatrix(1, 4), "1234.50");
}

// Lines of a receipt without an amount are dropped when stored. The total follows each committed
// cell, and a zero amount is refused before any write.
TEST_F(VoucherWindowTest, AReceiptStoresOnlyTheLinesWithAnAmountAndKeepsItsTotalCurrent)
{
    frmRV& w = open<frmRV>(received);
    // Column 1 is the bill number.
    typeInto(w.grid(), 1, 1, "R1");
    key(Qt::Key_Tab);
    typeInto(w.grid(), 1, 4, "40");
    // Enter adds no line break in a receipt's cell.
    key(Qt::Key_Return);
    EXPECT_EQ(w.grid()->editor()->toPlainText(), "40");
    key(Qt::Key_Tab);
    // On a receipt, lblTotal is the widget named Label3.
    EXPECT_EQ(w.lblTotal->objectName(), "Label3");
    EXPECT_EQ(w.lblTotal->text(), "40.00");
    click(w.Command6);
    typeInto(w.grid(), 2, 1, "no amount");
    key(Qt::Key_Tab);
    click(w.Command6);
    // Left in the editor; clicking another cell commits it, making the total 40 + 35.25 = 75.25.
    typeInto(w.grid(), 3, 4, "35.25");
    clickCell(w.FG, 1, 1);
    EXPECT_EQ(w.lblTotal->text(), "75.25");

    // A zero amount is refused before anything is stored.
    w.txtAmount->setFocus();
    w.txtAmount->selectAll();
    type("0");
    click(w.cmd);
    // The zero amount is refused and no header is written.
    EXPECT_EQ(pvtest::dialogs().lastText(), "Cannot Save. Amount is Zero.");
    EXPECT_EQ(count("tblRV"), 0);
    w.txtAmount->setFocus();
    w.txtAmount->selectAll();
    type("75.25");
    click(w.cmd);
    EXPECT_FALSE(Forms::isLoaded<frmRV>());
    EXPECT_EQ(count("tblRV", "chkAutokey = ? AND rvno = 1", {received}), 1);
    // Three lines in the grid, two stored: the line without an amount is left out.
    EXPECT_EQ(count("tblRVDet", "rvauto = ?", {received}), 2);
    EXPECT_EQ(count("tblPV"), 0);
    // frmRP2 is the receipt's print form, while payments print on frmRP.
    ASSERT_TRUE(Forms::isLoaded<frmRP2>());
    EXPECT_EQ(form<frmRP2>().lblAmt->text(), "75.25");
}

// The receipt's amount is typed: each amount it cannot store has its own
// message; digit grouping reads only between groups of three.
TEST_F(VoucherWindowTest, AReceiptSaysWhyItRefusesATypedAmountOrNumber)
{
    // One Save per case, each on a freshly opened receipt. With a message, that must be the only
    // dialog and nothing may be stored. Without one, the stored amount must equal `stored` parsed.
    struct Case {
        const char* amount;
        const char* number;
        QString message;   // empty: saved
        const char* stored = "";
    };
    // Grouping is accepted only as whole groups of three before the point, so "1,234.5" saves but
    // "12,5" is refused. Extra decimals are refused unless they are trailing zeros: "12.500"
    // stores 12.5.
    const Case cases[] = {
        {"", "00001", "Cannot Save. Amount is Zero."},
        {"0", "00001", "Cannot Save. Amount is Zero."},
        {"-5", "00001", "Cannot Save. Amount should be greater than zero."},
        {"123456789012345", "00001", "Cannot Save. The amount is larger than an amount can hold."},
        {"ten", "00001", "Cannot Save. Amount Should be numeric"},
        {"12,5", "00001",
         "Cannot Save. The amount \"12,5\" cannot be read as a number: a separator stands where a number has none."},
        {"1.234,56", "00001",
         "Cannot Save. The amount \"1.234,56\" cannot be read as a number: a separator stands where a number has "
         "none."},
        {"1\u00A0234,567", "00001",
         "Cannot Save. The amount \"1\u00A0234,567\" cannot be read as a number: a separator stands where a number "
         "has none."},
        // a number mistyped is said as such, never "not numeric" as letters
        {"1 234.56", "00001",
         "Cannot Save. The amount \"1 234.56\" cannot be read as a number: a separator stands where a number has "
         "none."},
        {"\u066B", "00001",
         "Cannot Save. The amount \"\u066B\" cannot be read as a number: a separator stands where a number has "
         "none."},
        {"5-", "00001",
         "Cannot Save. The amount \"5-\" cannot be read as an amount: only digits, a sign before them, a decimal "
         "point and thousands separators make one."},
        {"(5)", "00001",
         "Cannot Save. The amount \"(5)\" cannot be read as an amount: only digits, a sign before them, a decimal "
         "point and thousands separators make one."},
        // the account keeps two decimals: nothing is rounded away unseen
        {"12.3456", "00001", "Cannot Save. The amount has more decimals than the bank's sub-units."},
        {"12.00001", "00001", "Cannot Save. The amount has more decimals than the bank's sub-units."},
        {"75.25", "abc", "Cannot Save. Voucher Number Should be a number from 1 to 2147483647"},
        {"1,234.5", "00001", {}, "1234.5"},
        {"12.500", "00001", {}, "12.5"},
        {"1,234.56", "00001", {}, "1234.56"},
    };
    // Each case opens the window anew. Refused cases unload it; saved ones find it already closed
    // by Save.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " " + c.number);
        frmRV& w = open<frmRV>(received);
        w.txtAmount->setFocus();
        w.txtAmount->selectAll();
        type(QString::fromUtf8(c.amount));
        // Typing an empty string types nothing, so the selected text would survive; clear()
        // empties the box instead.
        if (c.amount[0] == '\0')
            w.txtAmount->clear();
        w.txtNo->setFocus();
        w.txtNo->selectAll();
        type(QString::fromLatin1(c.number));
        // Cleared just before Save so texts() holds only what Save said.
        pvtest::dialogs().clear();
        click(w.cmd);
        if (c.message.isEmpty()) {
            EXPECT_FALSE(Forms::isLoaded<frmRV>());
            db::RecordSet rs(con());
            ASSERT_TRUE(rs.open("SELECT amount FROM tblRV WHERE chkAutokey = ?", {received}));
            // A stored amount equals the parsed expectation, for example "1,234.5" stored as
            // 1234.5.
            EXPECT_EQ(rs.money(0), *Currency::parse(QString::fromLatin1(c.stored)));
        } else {
            EXPECT_EQ(pvtest::dialogs().texts(), QStringList{c.message});
            EXPECT_EQ(count("tblRV"), 0);
            Forms::unload<frmRV>();
        }
    }
}

// The lines of both windows pass the amount check the receipt's box does:
// nothing a user typed is stored as another amount.
TEST_F(VoucherWindowTest, EveryLineAmountPassesTheOneCheck)
{
    const QString tooLarge = "Cannot Save. The amount of line 1 is larger than an amount can hold.";
    const QString decimals = "Cannot Save. The amount of line 1 has more decimals than the bank's sub-units.";
    struct Case {
        Kind kind;
        const char* line;
        QString message;
    };
    // The payment's cheque is of a 1000-sub-unit account, the receipt's of a 100.
    const Case cases[] = {
        {Kind::Payment, "123456789012345", tooLarge},
        {Kind::Payment, "1234567890123456789", tooLarge},
        {Kind::Payment, "-5", "Cannot Save. The amount of line 1 is negative."},
        {Kind::Payment, "12.3456", decimals},
        {Kind::Payment, "12.00001", decimals},
        {Kind::Receipt, "12.345", decimals},
        {Kind::Receipt, "-1", "Cannot Save. The amount of line 1 is negative."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind == Kind::Payment ? "frmPV " : "frmRV ") + c.line);
        // Cast to the common base so one path serves both windows.
        VoucherWindow& w = c.kind == Kind::Payment ? static_cast<VoucherWindow&>(open<frmPV>(issued))
                                                   : static_cast<VoucherWindow&>(open<frmRV>(received));
        if (c.kind == Kind::Receipt)
            pvtest::typeInto(w.txtAmount, "75.25");
        typeInto(w.grid(), 1, 4, QString::fromLatin1(c.line));
        key(Qt::Key_Tab);
        // The cell keeps the text exactly as typed, so the refusal happens at Save.
        EXPECT_EQ(w.FG->textMatrix(1, 4), c.line);
        pvtest::dialogs().clear();
        click(w.cmd);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{c.message});
        // Neither headers nor lines of either kind are stored.
        EXPECT_EQ(count("tblPV") + count("tblRV"), 0);
        EXPECT_EQ(count("tblPVDet") + count("tblRVDet"), 0);
        Forms::unloadAll();
    }
}

// Amounts typed with the digits and separators of other scripts, in a line
// or in the receipt's amount box, are stored as the amounts they name; one
// whose separator means nothing is refused, naming the box, and nothing is
// stored.
TEST_F(VoucherWindowTest, AmountsTypedInOtherScriptsAreStoredAsTheyRead)
{
    // A second connection sees only what was committed, so the amounts are read as another desktop
    // would read them.
    const std::unique_ptr<db::Connection> other = otherDesktop();
    // Expects exactly one row. On any other count it returns a default Currency, so the comparison
    // fails instead of reading a missing record.
    const auto stored = [&](const char* sql, qint64 key) {
        db::RecordSet rs(*other);
        EXPECT_TRUE(rs.open(sql, {key}));
        EXPECT_EQ(rs.recordCount(), 1);
        return rs.recordCount() == 1 ? rs.money(0) : Currency{};
    };

    frmPV& pay = open<frmPV>(issued);
    // A line typed in another script's digits and separators; the test expects it to store as
    // 1234.5.
    typeInto(pay.grid(), 1, 4, QString::fromUtf16(u"١٬٢٣٤٫٥"));
    key(Qt::Key_Tab);
    pvtest::dialogs().clear();
    click(pay.cmd);
    // If the window stayed open, the last dialog explains why.
    ASSERT_FALSE(Forms::isLoaded<frmPV>()) << pvtest::dialogs().lastText().toStdString();
    EXPECT_EQ(stored("SELECT amount FROM tblPVDet WHERE pvauto = ?", issued), *Currency::parse("1234.5"));
    Forms::unloadAll();

    frmRV& receipt = open<frmRV>(received);
    // The box and the line each use a different form of digits; both must store 75.25.
    pvtest::typeInto(receipt.txtAmount, QString::fromUtf16(u"７５．２５"));
    typeInto(receipt.grid(), 1, 4, QString::fromUtf16(u"𝟕𝟓.𝟐𝟓"));
    key(Qt::Key_Tab);
    pvtest::dialogs().clear();
    click(receipt.cmd);
    ASSERT_FALSE(Forms::isLoaded<frmRV>()) << pvtest::dialogs().lastText().toStdString();
    EXPECT_EQ(stored("SELECT amount FROM tblRV WHERE chkAutokey = ?", received), *Currency::parse("75.25"));
    EXPECT_EQ(stored("SELECT amount FROM tblRVDet WHERE rvauto = ?", received), *Currency::parse("75.25"));
    Forms::unloadAll();

    // Its separator stands where the parser accepts none, so both the box and a line are refused
    // with the same reason.
    const QString unreadable = QString::fromUtf16(u"٧٥٬٢٥");
    const QString why = "\"" + unreadable + "\" cannot be read as a number: a separator stands where a number has none.";
    frmRV& refused = open<frmRV>(received);
    pvtest::typeInto(refused.txtAmount, unreadable);
    pvtest::dialogs().clear();
    click(refused.cmd);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Cannot Save. The amount " + why});
    Forms::unloadAll();
    // A new cheque of the 1000-sub-unit account, so the window starts a new voucher instead of
    // showing the payment stored above.
    frmPV& line = open<frmPV>(chequeRow(thousand, "THO-2", 42, "10", "0", "Misc", {}));
    typeInto(line.grid(), 1, 4, unreadable);
    key(Qt::Key_Tab);
    // The refused text is kept in the cell.
    EXPECT_EQ(line.FG->textMatrix(1, 4), unreadable) << "kept for the user to mend";
    pvtest::dialogs().clear();
    click(line.cmd);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Cannot Save. The amount of line 1 " + why});
    // Still one voucher of each kind from the saves above: the refusals stored nothing.
    EXPECT_EQ(db::scalar(*other, "SELECT count(*) FROM tblRV").toLongLong(), 1);
    EXPECT_EQ(db::scalar(*other, "SELECT count(*) FROM tblPV").toLongLong(), 1);
    Forms::unloadAll();
}

// Another desktop deletes the voucher the window shows: Delete and Save say
// so; a second Save stores it anew.
TEST_F(VoucherWindowTest, AVoucherDeletedElsewhereIsSaidOnDeleteAndOnSave)
{
    // The voucher is saved, then deleted over a second connection while a window still shows it.
    const std::unique_ptr<db::Connection> other = otherDesktop();
    frmPV& first = open<frmPV>(issued);
    typeInto(first.grid(), 1, 4, "1234.5");
    key(Qt::Key_Tab);
    click(first.cmd);
    ASSERT_EQ(count("tblPV", "chkAutokey = ?", {issued}), 1) << pvtest::dialogs().lastText().toStdString();
    Forms::unload<frmRP>();

    frmPV& w = open<frmPV>(issued);
    ASSERT_FALSE(w.lblNew->text().isEmpty());
    // Removed over the other connection, behind the open window's back.
    ASSERT_TRUE(vouchers::deleteVoucher(*other, Kind::Payment, issued));
    pvtest::dialogs().clear();
    pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
    click(w.Command5);
    // The confirmation comes first, then the notice that it was already deleted, and the window
    // stays open.
    EXPECT_EQ(pvtest::dialogs().texts(), (QStringList{w.lbl1->text(), vouchers::voucherDeletedAlreadyText()}));
    ASSERT_TRUE(Forms::isLoaded<frmPV>());

    pvtest::dialogs().clear();
    // The first Save reports that the voucher is gone and writes nothing.
    click(w.cmd);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{vouchers::voucherGoneText()});
    EXPECT_EQ(count("tblPV"), 0);
    EXPECT_EQ(count("tblPVDet"), 0);
    ASSERT_TRUE(Forms::isLoaded<frmPV>());
    // A second Save stores the voucher anew and closes the window.
    click(w.cmd);
    EXPECT_FALSE(Forms::isLoaded<frmPV>());
    EXPECT_EQ(count("tblPV", "chkAutokey = ?", {issued}), 1);
}

// Another desktop deletes the voucher the window shows, or its cheque: the
// window's Print says so and prints nothing of what it shows.
TEST_F(VoucherWindowTest, APrintOfAVoucherOrChequeDeletedElsewhereIsRefused)
{
    const std::unique_ptr<db::Connection> other = otherDesktop();
    const QString voucherGone =
        "The voucher was not printed. It is no longer in the register: it was deleted on another desktop.";
    const QString chequeGone =
        "The voucher was not printed. Its cheque is no longer in the register: it was deleted on another desktop.";
    // Either print form counts as something printed.
    const auto printed = [] { return Forms::isLoaded<frmRP>() || Forms::isLoaded<frmRP2>(); };
    // Templated lambda: for each kind it saves a voucher, then checks Print (Command1) after
    // another desktop deletes first the voucher, then the cheque.
    const auto check = [&]<class W>(qint64 cheque, Kind kind) {
        SCOPED_TRACE(kind == Kind::Payment ? "payment" : "receipt");
        W& first = open<W>(cheque);
        typeInto(first.grid(), 1, 4, "10");
        key(Qt::Key_Tab);
        click(first.cmd);
        // The voucher must be stored before the deletions mean anything; the last dialog is shown
        // if it was not.
        ASSERT_EQ(count(vouchers::names(kind).header, "chkAutokey = ?", {cheque}), 1)
            << pvtest::dialogs().lastText().toStdString();
        Forms::unloadAll();

        // The voucher the window holds.
        W& w = open<W>(cheque);
        ASSERT_FALSE(w.lblNew->text().isEmpty());
        // Deleted elsewhere while the window shows the stored voucher.
        ASSERT_TRUE(vouchers::deleteVoucher(*other, kind, cheque));
        pvtest::dialogs().clear();
        click(w.Command1);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{voucherGone});
        EXPECT_FALSE(printed());
        Forms::unloadAll();

        // A new voucher of a cheque, and then the cheque itself.
        W& fresh = open<W>(cheque);
        ASSERT_TRUE(fresh.lblNew->text().isEmpty());
        // The cheque itself is deleted on the other connection.
        ASSERT_EQ(store::deleteCheque(*other, cheque, 1).outcome, store::DeleteResult::Deleted);
        pvtest::dialogs().clear();
        click(fresh.Command1);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{chequeGone});
        EXPECT_FALSE(printed());
        Forms::unloadAll();
    };
    // W cannot be deduced from the arguments, so the template argument is given explicitly.
    check.operator()<frmPV>(issued, Kind::Payment);
    check.operator()<frmRV>(received, Kind::Receipt);
}

// The voucher's words language cannot name the amount: the voucher is
// saved, and its print is refused with the reason instead of carrying words
// of the sub-units alone.
TEST_F(VoucherWindowTest, AnAmountTheWordsCannotNameIsSavedButNotPrinted)
{
    // The language is restored right after Save, before any expectation runs.
    const QString language = session().amtLanguage;
    session().amtLanguage = "Spanish";
    // 1500000000 on the 100-sub-unit account is too large for the words in this language.
    const qint64 big = chequeRow(hundred, "HUN-1", 43, "1500000000", "0", "Plant", {});
    frmPV& w = open<frmPV>(big);
    pvtest::dialogs().clear();
    // Save with no lines entered: the voucher is still stored, but its print is refused with a
    // single message.
    click(w.cmd);
    session().amtLanguage = language;
    EXPECT_EQ(pvtest::dialogs().texts(),
              QStringList{"The voucher was not printed. The amount is too large to be written in words."});
    EXPECT_FALSE(Forms::isLoaded<frmRP>());
    EXPECT_EQ(count("tblPV", "chkAutokey = ?", {big}), 1);
}

// Widens column 3 by dragging, then clicks Command2. A newly opened window of the same kind must
// show the widened column, for payments and receipts each.
TEST_F(VoucherWindowTest, EachWindowKeepsItsGridWidths)
{
    for (const Kind kind : {Kind::Payment, Kind::Receipt}) {
        SCOPED_TRACE(kind == Kind::Payment ? "frmPV" : "frmRV");
        auto opened = [&]() -> VoucherWindow& {
            if (kind == Kind::Payment)
                return open<frmPV>(issued);
            return open<frmRV>(received);
        };
        VoucherWindow& w = opened();
        const int before = w.FG->colWidth(3);
        // Dragging the right edge of the column's heading.
        QHeaderView* header = w.FG->view()->horizontalHeader();
        // One pixel inside the right edge of column 3's heading, where the header takes a drag as
        // a resize.
        const int edge = header->sectionViewportPosition(3) + header->sectionSize(3) - 1;
        // Press, two moves and release: the drag ends 60 pixels to the right.
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, 5));
        QTest::mouseMove(header->viewport(), QPoint(edge + 30, 5));
        QTest::mouseMove(header->viewport(), QPoint(edge + 60, 5));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 60, 5));
        const int widened = w.FG->colWidth(3);
        ASSERT_GT(widened, before);
        click(w.Command2);
        EXPECT_EQ(opened().FG->colWidth(3), widened);
        Forms::unloadAll();
    }
}

// Prints a receipt to a PDF file and checks each text's place on the page. Positions are given in
// twips and compared in points.
TEST_F(VoucherWindowTest, AReceiptVoucherPrintsItsPageAtItsPlaces)
{
    const QString pdf = pvtest::tempDir() + "/receipt.pdf";
    // These settings send printing to the PDF printer, writing into this file.
    settings::saveSetting("Quelvar", "PdfPrinter", "File", pdf);
    settings::saveSetting("Quelvar", "Settings", "Printer1", print::pdfPrinterName());
    frmRV& w = open<frmRV>(received);
    typeInto(w.grid(), 1, 1, "R77");
    key(Qt::Key_Tab);
    typeInto(w.grid(), 1, 4, "75.25");
    click(w.cmd);
    ASSERT_TRUE(Forms::isLoaded<frmRP2>());
    frmRP2& f = form<frmRP2>();
    f.show();
    f.Form_Activate();
    // Command1 prints and closes the print form.
    click(f.Command1);
    EXPECT_FALSE(Forms::isLoaded<frmRP2>());
    const QVector<pvtest::PdfPage> pages = pvtest::pdfPages(pvtest::lastPrinted(pdf));
    ASSERT_EQ(pages.size(), 1);
    const pvtest::PdfPage& page = pages[0];
    // A point is 20 twips: 1440 twips and 72 points both make an inch.
    auto pt = [](double twips) { return twips / 20.0; };
    struct Place {
        const char* word;
        // A negative `left` gives the right end as a positive number, for right-aligned text.
        double left;   // twips; negative: the right end instead
        double top;
    };
    // The form grows its detail box down to the foot of the paper, taking
    // the signatures along.
    const double grown = 16838 - 720 - 9585;
    const Place places[] = {
        {"Default", 600, 480},            // company
        {"00001", -(6960 + 3375), 2040},  // voucher number, right-aligned
        {"75.25", -(8040 + 2175), 2640},  // amount box
        {"Received", 480, 2880},
        {"Seventy", 2160, 3720},          // words
        {"Prepared", 840, 8760 + grown},  // signatures
        {"Received", 9360, 8760 + grown},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.word);
        QVector<const pvtest::PdfWord*> found;
        for (const pvtest::PdfWord& word : page.words)
            if (word.text == QLatin1String(p.word))
                found << &word;
        ASSERT_FALSE(found.isEmpty());
        const auto near = [&](const pvtest::PdfWord* word) {
            // Horizontal tolerance 3 points, vertical 4.
            const bool x = p.left < 0 ? std::abs(word->xMax - pt(-p.left)) < 3 : std::abs(word->xMin - pt(p.left)) < 3;
            return x && std::abs(word->yMin - pt(p.top)) < 4;
        };
        // any_of, because a word such as "Received" appears more than once.
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), near))
            << found[0]->xMin << "," << found[0]->xMax << "," << found[0]->yMin;
    }
    // The title centred in its box; the line inside the detail box, below
    // its heading row.
    const pvtest::PdfWord* title = page.find("Receipt");
    ASSERT_TRUE(title);
    EXPECT_NEAR(title->yMin, pt(1920), 4);
    // Starting more than 20 points right of the box's left edge shows that the title is centred,
    // not left-aligned.
    EXPECT_GT(title->xMin, pt(3240) + 20);
    const pvtest::PdfWord* line = page.find("R77");
    ASSERT_TRUE(line);
    EXPECT_GT(line->xMin, pt(480));
    EXPECT_LT(line->xMin, pt(480 + 2000));
    // Between 300 and 1000 twips below the detail box's top, which places the line below the
    // heading row.
    EXPECT_GT(line->yMin, pt(5880 + 300));
    EXPECT_LT(line->yMin, pt(5880 + 1000));
    EXPECT_TRUE(page.find("25/100"));
}

// A voucher window whose load cannot read all it reads (the account's bank
// or label, the cheque's voucher; here a table gone) says so once in the
// database's words: never a cheque without its bank or with its account's
// key for a bank, nor one without the voucher it has, whose Save would write
// a second. Save then says the reason, not an
// empty box's, and writes nothing. Payment Voucher (Create PV) and the
// cheque-and-voucher window's Find Voucher.
TEST_F(VoucherWindowTest, AVoucherWindowWhoseLoadCannotReadSaysSoAndSavesNothingOverIt)
{
    // Gives `issued` a stored voucher, so the "vouchers gone" cases hide a voucher that really
    // exists.
    ASSERT_TRUE(db::insert(con(), "tblPV",
                           {{"pvno", 1}, {"bank", "THO"}, {"descr", "Rent"}, {"cno", 41},
                            {"amount", db::moneyValue(con(), *Currency::parse("1234.5"))}, {"party", "Payee THO-2"},
                            {"ref", "Office rent"}, {"cdate", QDate::currentDate()}, {"vdate", QDate::currentDate()},
                            {"chkAutokey", issued}, {"compAutokey", 1}},
                           "PVAutokey")
                    .isValid())
        << con().lastError().toStdString();
    // A cheque without a voucher, used where only the accounts table goes missing.
    const qint64 bare = chequeRow(hundred, "HUN-1", 42, "300", "0", "No voucher yet", {});
    struct Case {
        const char* name;
        const char* table;
        qint64 cheque;
        // True opens the cheque-and-voucher window (frmPVCh) through openVoucherOfCheque; false
        // opens a payment as Create PV does.
        bool chequeAndVoucher;
    };
    const Case cases[] = {
        {"Create PV, the accounts gone", "tblAccount", bare, false},
        {"Create PV, the vouchers gone", "tblPV", issued, false},
        {"Find Voucher, the accounts gone", "tblAccount", issued, true},
        {"Find Voucher, the vouchers gone", "tblPV", issued, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Voucher count before the table is hidden, compared after it is restored.
        const int vouchers = count("tblPV");
        const QString table = QString::fromLatin1(c.table);
        // Renaming the table makes every read of it fail, as if it were gone.
        ASSERT_TRUE(db::exec(con(), "ALTER TABLE " + table + " RENAME TO tblGoneAway"));
        pvtest::dialogs().clear();
        QPushButton* save = nullptr;
        if (c.chequeAndVoucher) {
            cheque::openVoucherOfCheque(nullptr, c.cheque);
            save = form<frmPVCh>().cmd;
        } else {
            save = open<frmPV>(c.cheque).cmd;
        }
        // Opening must raise exactly one message, worded as coming from the database.
        const QStringList opened = pvtest::dialogs().texts();
        EXPECT_EQ(opened.size(), 1) << opened.join("\n---\n").toStdString();
        const QString words = opened.value(0);
        EXPECT_TRUE(words.startsWith("The database ")) << words.toStdString();
        if (c.chequeAndVoucher) {
            if (table == "tblAccount") {
                EXPECT_TRUE(form<frmPVCh>().lblBank->currentText().isEmpty()) << "no part of the cheque";
            }
        } else {
            // The bank label must not hold either account's key.
            EXPECT_NE(form<frmPV>().lblBank->text(), QString::number(thousand)) << "never the account's key for a bank";
            EXPECT_NE(form<frmPV>().lblBank->text(), QString::number(hundred)) << "never the account's key for a bank";
        }
        pvtest::dialogs().clear();
        click(save);
        const QStringList saved = pvtest::dialogs().texts();
        EXPECT_EQ(saved.size(), 1) << saved.join("\n---\n").toStdString();
        const QString refused = saved.value(0);
        // Save's single refusal ends with the opening's message, so the user sees the same reason
        // again.
        EXPECT_TRUE(!words.isEmpty() && refused.endsWith(words)) << refused.toStdString();
        // No table name, driver wording, statement or empty-box prompt may reach the user.
        for (const char* raw : {c.table, "no such table", "does not exist", "SELECT", "Please select"})
            EXPECT_FALSE(refused.contains(QLatin1String(raw))) << refused.toStdString();
        Forms::unloadAll();
        // Restored before counting, so the count reads the real table.
        ASSERT_TRUE(db::exec(con(), "ALTER TABLE tblGoneAway RENAME TO " + table));
        EXPECT_EQ(count("tblPV"), vouchers) << "nothing saved over the cheque";
    }
}

// Payments print with three layouts: a cheque payment with company shown, a cash payment, and one
// with the company hidden. Each case checks which words reach the PDF and where the logo sits on
// the print form.
TEST_F(VoucherWindowTest, TheCashAndCompanyHiddenLayoutsPrintWithoutWhatTheyHide)
{
    const QString pdf = pvtest::tempDir() + "/layouts.pdf";
    settings::saveSetting("Quelvar", "PdfPrinter", "File", pdf);
    settings::saveSetting("Quelvar", "Settings", "Printer1", print::pdfPrinterName());
    // A 240 x 120 JPEG written to disk and set as company 1's logo.
    const QString logo = pvtest::tempDir() + "/logo.jpg";
    QImage picture(240, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(logo, "JPG"));
    settings::saveSetting("Quelvar", "1", "Logo", logo);

    struct Case {
        const char* name;
        bool cash;
        bool hideCompany;
        QStringList shown;
        QStringList hidden;
    };
    const Case cases[] = {
        {"cheque, company shown", false, false, {"Default", "Cheque", "000041", "Bank"}, {"Payment Type"}},
        {"cash", true, false, {"Default", "Payment", "Type", "Cash"}, {"000041", "Cheque", "Date.", "Bank"}},
        {"company hidden", false, true, {"000041"}, {"Default", "Company"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmPV& w = open<frmPV>(issued);
        EXPECT_EQ(w.txtPath->text(), logo);
        typeInto(w.grid(), 1, 4, "1234.5");
        key(Qt::Key_Tab);
        if (c.cash) {
            // Clicked six pixels from the left edge, on the box's indicator.
            QTest::mouseClick(w.CheckCash, Qt::LeftButton, {}, QPoint(6, w.CheckCash->height() / 2));
            ASSERT_TRUE(w.CheckCash->isChecked());
        }
        if (c.hideCompany) {
            // The box is a sliver on this window: reached by the keyboard.
            w.Check1->setFocus();
            key(Qt::Key_Space);
            ASSERT_TRUE(w.Check1->isChecked());
        }
        click(w.cmd);
        ASSERT_TRUE(Forms::isLoaded<frmRP>());
        frmRP& f = form<frmRP>();
        f.show();
        f.Form_Activate();
        if (c.hideCompany) {
            // The logo at its own size, centred across the form.
            EXPECT_NEAR(f.Image1->geometry().center().x(), f.width() / 2, 2);
            EXPECT_EQ(f.Image1->width(), picture.width());
        } else {
            // With the company shown, the logo sits in the form's right half.
            EXPECT_GT(f.Image1->x(), f.width() / 2);
        }
        click(f.Command1);
        const QVector<pvtest::PdfPage> pages = pvtest::pdfPages(pvtest::lastPrinted(pdf));
        ASSERT_EQ(pages.size(), 1);
        for (const QString& word : c.shown)
            EXPECT_TRUE(pages[0].find(word)) << word.toStdString();
        for (const QString& word : c.hidden)
            EXPECT_FALSE(pages[0].find(word)) << word.toStdString();
        // Headers are removed so the next case opens a new voucher.
        ASSERT_TRUE(db::exec(con(), "DELETE FROM tblPV"));
        Forms::unloadAll();
    }
}

// Every text of the report's pages, in order.
QStringList reportTexts(const report::Document& doc)
{
    // Collects only text items, page by page in order.
    QStringList out;
    for (const report::Page& page : doc.pages)
        for (const report::PageItem& item : page)
            if (item.kind == report::PageItem::Kind::Text)
                out << item.text;
    return out;
}

TEST_F(VoucherWindowTest, WithCustomVouchersTheCompanysLayoutShowsTheStoredVoucher)
{
    // With custom vouchers on, Save shows the company's layout in frmReport instead of frmRP.
    settings::saveSetting("Quelvar", "Settings", "Custom", "1");
    ASSERT_TRUE(QDir().mkpath(programFolder() + "/Rpt"));
    // The layout file for company 1 is copied from the test data. No receipt layout is copied.
    const QString layout = report::paymentVoucherLayout(1);
    ASSERT_TRUE(QFile::copy(pvtest::dataDir() + "/Rpt/" + QFileInfo(layout).fileName(), layout));

    frmPV& w = open<frmPV>(issued);
    typeInto(w.grid(), 1, 3, "Stationery");
    key(Qt::Key_Tab);
    click(w.cmd);
    EXPECT_FALSE(Forms::isLoaded<frmRP>());
    ASSERT_TRUE(Forms::isLoaded<frmReport>()) << pvtest::dialogs().lastText().toStdString();
    // The layout's document must carry the stored voucher: party, line, reference and words.
    const QStringList texts = reportTexts(form<frmReport>().ARV->document());
    for (const char* text : {"Payee THO-2", "Stationery", "Office rent", "One Thousand Two Hundred Only"})
        EXPECT_TRUE(texts.contains(text)) << text << ": " << texts.join('|').toStdString();
    Forms::unload<frmReport>();

    // The receipt layout is missing: a message, and nothing shown.
    pvtest::dialogs().clear();
    frmRV& rv = open<frmRV>(received);
    click(rv.cmd);
    EXPECT_FALSE(Forms::isLoaded<frmReport>());
    EXPECT_FALSE(Forms::isLoaded<frmRP2>());
    EXPECT_FALSE(pvtest::dialogs().texts().isEmpty());
    EXPECT_EQ(count("tblRV"), 1);
}

// The company's layout printed after Save with the server gone or silent
// on the report's own connection: said in words as the server's failure,
// not as the layout's query's (its author would look for a fault in it),
// with no driver text and no statement; the voucher is saved all the same.
TEST_F(VoucherWindowTest, TheCompanysLayoutOnAServerGoneOrSilentSaysTheServerInWords)
{
    // Needs a PostgreSQL server that the test can stop from taking new sessions or cut off through
    // the relay.
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can go away";
    settings::saveSetting("Quelvar", "Settings", "Custom", "1");
    ASSERT_TRUE(QDir().mkpath(programFolder() + "/Rpt"));
    const QString layout = report::paymentVoucherLayout(1);
    ASSERT_TRUE(QFile::copy(pvtest::dataDir() + "/Rpt/" + QFileInfo(layout).fileName(), layout));
    const pvtest::AskedSoon soon;
    // As a server shutting down: the sessions open go on, a new one is refused.
    const db::ConnectionInfo direct = con().connInfo();   // not through the relay
    // Connects to the "postgres" database and sets ALLOW_CONNECTIONS on the test database.
    // Sessions already open keep working; new ones are refused.
    const auto newSessions = [&](bool allowed) {
        db::Connection admin(QStringLiteral("pvTestAdmin"));
        db::ConnectionInfo info = direct;
        const QString database = info.database;
        info.database = QStringLiteral("postgres");
        ASSERT_TRUE(admin.open(info)) << admin.lastError().toStdString();
        ASSERT_TRUE(db::exec(admin, QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                                        .arg(database, allowed ? QStringLiteral("true") : QStringLiteral("false"))))
            << admin.lastError().toStdString();
    };
    // New sessions are allowed again even if an assertion leaves the test early.
    const auto allowedAgain = qScopeGuard([&] { newSessions(true); });
    const struct {
        const char* name;
        // Called after the line is typed and just before Save, so only the statements of Save and
        // its print meet the failure.
        std::function<void(pvtest::ThroughRelay&)> away;   // just before Save
    } cases[] = {
        {"taking no new session", [&](pvtest::ThroughRelay&) { newSessions(false); }},
        {"silent to a new session", [](pvtest::ThroughRelay& r) { r.relay().holdNew(); }},
        {"silent at the read-only mode", [](pvtest::ThroughRelay& r) { r.relay().freezeOn("SET TRANSACTION READ ONLY"); }},
        {"silent at the query's parse", [](pvtest::ThroughRelay& r) { r.relay().freezeOn("AS linetotal", 1); }},
        {"silent at the query's columns", [](pvtest::ThroughRelay& r) { r.relay().freezeOn("AS linetotal", 2); }},
        {"silent at the query's run", [](pvtest::ThroughRelay& r) { r.relay().freezeOn("AS linetotal", 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held in an optional so reset() can tear the relay down before the main connection is
        // reopened.
        std::optional<pvtest::ThroughRelay> relay;
        relay.emplace();
        frmPV& w = open<frmPV>(issued);
        typeInto(w.grid(), 1, 3, "Stationery");
        key(Qt::Key_Tab);
        // Read while the server still answers; the message must end with this text.
        const QString lost = con().lostServerText();
        c.away(*relay);
        pvtest::dialogs().clear();
        click(w.cmd);
        // False means the program stopped waiting on its own, not the relay's limit.
        EXPECT_FALSE(relay->relay().gaveUp()) << "given up by the program, not by the test's patience";
        EXPECT_FALSE(Forms::isLoaded<frmReport>());
        const QStringList texts = pvtest::dialogs().texts();
        ASSERT_EQ(texts.size(), 1) << texts.join("\n---\n").toStdString();
        // The exact message: the layout's file name, then the lost-server text, and no query
        // detail.
        EXPECT_EQ(texts[0], "The query of the report layout rptPV1.pvl cannot run: " + lost);
        for (const char* raw : {"QPSQL", "timeout expired", "FATAL", "SET ", "SELECT", "["})
            EXPECT_FALSE(texts[0].contains(QLatin1String(raw))) << raw << " in: " << texts[0].toStdString();
        Forms::unloadAll();
        // Order matters: drop the relay, allow new sessions, then reconnect before counting.
        relay.reset();
        newSessions(true);
        ASSERT_TRUE(openMainConnection()) << con().lastError().toStdString();
        EXPECT_EQ(count("tblPV"), 1) << "the voucher is saved";
    }
}

// The server falls silent after the Save's commit was answered: where the
// window reads the voucher again, or where its print reads the register.
// The voucher is stored once, and one message says so, with what was not
// done after the Save (read again, printed), never as a step not carried
// out.
TEST_F(VoucherWindowTest, AVoucherSavedAndThenNotReadAgainIsSaidSaved)
{
    // The server falls silent after the Save's commit, while the voucher is read again or the
    // print reads the register. Exactly one message must say it was saved, name the cause, and say
    // what was left undone.
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can fall silent";
    const pvtest::AskedSoon soon;
    const struct {
        Kind kind;
        const char* silentAt;
        const char* notDone;
    } cases[] = {
        {Kind::Payment, "SELECT * FROM tblPV ", "It could not be read again after the Save, so it was not printed: "},
        {Kind::Receipt, "SELECT * FROM tblRV ", "It could not be read again after the Save, so it was not printed: "},
        {Kind::Payment, "SELECT count(*) FROM tblChequeDet WHERE CAutokey", "It was not printed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.silentAt);
        const bool pay = c.kind == Kind::Payment;
        const QString table = pay ? "tblPV" : "tblRV";
        // Lines are deleted before headers, so each case starts with no voucher of that kind.
        ASSERT_TRUE(db::exec(con(), "DELETE FROM " + table + "Det"));
        ASSERT_TRUE(db::exec(con(), "DELETE FROM " + table));
        std::optional<pvtest::ThroughRelay> relay(std::in_place);
        VoucherWindow& w = pay ? static_cast<VoucherWindow&>(open<frmPV>(issued))
                               : static_cast<VoucherWindow&>(open<frmRV>(received));
        typeInto(w.grid(), 1, 3, "Stationery");
        key(Qt::Key_Tab);
        typeInto(w.grid(), 1, 4, "10");
        key(Qt::Key_Tab);
        pvtest::dialogs().clear();
        // Armed after typing, so only Save's statements can meet it.
        relay->relay().freezeOn(c.silentAt);
        click(w.cmd);
        // The statement was reached, so the silence fell where the case meant it to.
        EXPECT_TRUE(relay->relay().frozen());
        EXPECT_FALSE(relay->relay().gaveUp()) << "given up by the program, not by the test's patience";
        const QString lost = con().lostServerText();
        const QString cause = con().lostServerCauseText();
        const QStringList texts = pvtest::dialogs().texts();
        EXPECT_FALSE(Forms::isLoaded<frmRP>()) << "nothing printed";
        Forms::unloadAll();
        relay.reset();
        ASSERT_TRUE(openMainConnection());
        // Stored once: the commit went through before the silence.
        EXPECT_EQ(count(table), 1) << "the voucher is stored once";
        ASSERT_EQ(texts.size(), 1) << texts.join("\n---\n").toStdString();
        // Starts by saying the voucher was saved, then what was not done after the Save.
        EXPECT_TRUE(texts[0].startsWith(QStringLiteral("The voucher was saved. ") + c.notDone)) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(cause)) << texts[0].toStdString();
        EXPECT_FALSE(texts[0].contains("not carried out")) << texts[0].toStdString();
        // The message carries the cause, not the generic lost-server text.
        EXPECT_FALSE(texts[0].contains(lost)) << texts[0].toStdString();
    }
}

} // namespace
