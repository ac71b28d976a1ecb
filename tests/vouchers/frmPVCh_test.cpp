// The cheque-and-voucher window driven as a user drives it: the bank and its
// numbers, the detail grid's editor, pasting lines, and Save.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include "core/config.h"
#include "core/selectedaccount.h"
#include "platform/grid.h"
#include "reports/reportpages.h"
#include "scripted_dialogs.h"
#include "userinput.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/mainwindows.h"
#include "chequewindow/voucherwindows.h"
#include "core/chequeprinter.h"
#include "platform/serverwatch.h"
#include "platform/settings.h"
#include "vouchers/frmPVCh.h"
#include "vouchers/frmRP.h"
#include "vouchers/frmRPV.h"
#include "vouchers/voucherwindows.h"
#include "payeeboxes.h"
#include "pdfcheck.h"
#include "qstringprint.h"
#include "recordingchequeprinter.h"
#include "platform/printing.h"
#include "vouchers/voucherstore.h"
#include "data/chequestore.h"
#include "printing/print_record.h"
#include "vouchers_fixture.h"

using namespace pv;

namespace {

class PVChTest : public pvtest::VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        hundred = account("HUN-1");
        thousand = account("THO-2", "1000");
        cheque(hundred, "HUN-1", 41);
        setSelectedAccountReader({});
    }

    static frmPVCh& open()
    {
        frmPVCh& w = form<frmPVCh>();
        w.show();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        w.Form_Activate();
        return w;
    }

    static void chooseBank(frmPVCh& w, const QString& label)
    {
        w.lblBank->setFocus();
        w.lblBank->setCurrentIndex(w.lblBank->findText(label));
        emit w.lblBank->activated(w.lblBank->currentIndex());
    }

    // A new cheque and voucher typed in: the bank, the payee and one line's amount.
    static frmPVCh& typedCheque(const QString& bank, const QString& payee, const QString& amount)
    {
        frmPVCh& w = open();
        chooseBank(w, bank);
        w.txtPay->setFocus();
        type(payee);
        typeInto(w, 1, 4, amount);
        key(Qt::Key_Return);
        return w;
    }

    static void clickCell(frmPVCh& w, int row, int col) { VoucherTest::clickCell(w.FG, row, col); }
    static void typeInto(frmPVCh& w, int row, int col, const QString& text)
    {
        VoucherTest::typeInto(w.grid(), row, col, text);
    }

    qint64 hundred = 0;
    qint64 thousand = 0;
};

TEST_F(PVChTest, TheBankProposesTheChequeNumberAndTheAmountFormat)
{
    frmPVCh& w = open();
    EXPECT_EQ(w.windowTitle(), "Create Cheque+PV");
    EXPECT_EQ(w.txtNo->text(), "00001");
    EXPECT_TRUE(w.lblBank->currentText().isEmpty());
    EXPECT_EQ(w.lblCNo->text(), "000000");
    EXPECT_EQ(w.lblBank->count(), 2);

    chooseBank(w, "THO-2");
    EXPECT_EQ(w.lblCNo->text(), "000001");
    EXPECT_EQ(w.lbldec->text(), "1000");
    typeInto(w, 1, 4, "12.5");
    key(Qt::Key_Return);
    EXPECT_EQ(w.lblTotal->text(), "12.500");
    EXPECT_EQ(w.txtAmount->text(), "12.500");

    chooseBank(w, "HUN-1");
    EXPECT_EQ(w.lblCNo->text(), "000042");
    EXPECT_EQ(w.lbldec->text(), "100");
    EXPECT_EQ(w.txtAmount->text(), "12.50");
}

TEST_F(PVChTest, TheShownAccountIsTheStartingBank)
{
    setSelectedAccountReader([this] { return hundred; });
    frmPVCh& w = open();
    EXPECT_EQ(w.lblBank->currentText(), "HUN-1");
    EXPECT_EQ(w.lblCNo->text(), "000042");
}

TEST_F(PVChTest, EveryWayOutOfTheEditorChecksTheCell)
{
    const QString today = QDate::currentDate().toString("dd-MM-yyyy");
    struct Exit {
        const char* name;
        std::function<void(frmPVCh&)> leave;
    };
    const Exit exits[] = {
        {"Enter", [](frmPVCh&) { key(Qt::Key_Return); }},
        {"Tab", [](frmPVCh&) { key(Qt::Key_Tab); }},
        {"Down", [](frmPVCh&) { key(Qt::Key_Down); }},
        {"Up", [](frmPVCh&) { key(Qt::Key_Up); }},
        {"click on another cell", [](frmPVCh& w) { clickCell(w, 1, 1); }},
        {"click on Add Row", [](frmPVCh& w) { QTest::mouseClick(w.Command6, Qt::LeftButton); }},
    };
    for (const Exit& e : exits) {
        SCOPED_TRACE(e.name);
        frmPVCh& w = open();
        typeInto(w, 1, 2, "not a date");
        e.leave(w);
        EXPECT_FALSE(w.grid()->editing());
        EXPECT_EQ(w.FG->textMatrix(1, 2), today);
        typeInto(w, 1, 4, "abc");
        e.leave(w);
        EXPECT_EQ(w.FG->textMatrix(1, 4), "0.00");
        typeInto(w, 1, 4, "7.5");
        e.leave(w);
        EXPECT_EQ(w.FG->textMatrix(1, 4), "7.5");
        EXPECT_EQ(w.txtAmount->text(), "7.50");
        Forms::unload<frmPVCh>();
    }

    frmPVCh& w = open();
    // Escape drops the text.
    typeInto(w, 1, 3, "dropped");
    key(Qt::Key_Escape);
    EXPECT_FALSE(w.grid()->editing());
    EXPECT_TRUE(w.FG->textMatrix(1, 3).isEmpty());
    // A date typed in a cell is kept as typed; Enter moves on to the next column.
    typeInto(w, 1, 2, "31-12-2024");
    key(Qt::Key_Return);
    EXPECT_EQ(w.FG->textMatrix(1, 2), "31-12-2024");
    EXPECT_EQ(w.FG->col(), 3);
    // Enter past the amount appends a line and goes to its bill number.
    typeInto(w, 1, 4, "3");
    key(Qt::Key_Return);
    EXPECT_EQ(w.FG->rows(), 3);
    EXPECT_EQ(w.FG->row(), 2);
    EXPECT_EQ(w.FG->col(), 1);
    // The heading row is never edited: Up stops at the first line.
    typeInto(w, 1, 1, "B1");
    key(Qt::Key_Up);
    EXPECT_EQ(w.FG->row(), 1);
    EXPECT_EQ(w.FG->textMatrix(0, 1), "Bill No");
    // A double click opens the editor on the cell's own text.
    const QTableView* view = w.FG->view();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       view->visualRect(view->model()->index(1, 1)).center());
    ASSERT_TRUE(w.grid()->editing());
    EXPECT_EQ(w.grid()->editor()->toPlainText(), "B1");
}

TEST_F(PVChTest, PastedLinesEndWithCrLfOrLfAndTheLastNeedsNoLineEnd)
{
    const QString today = QDate::currentDate().toString("dd-MM-yyyy");
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"CR LF", "B1\t2024-01-31\tFirst\t10.5\r\nB2\tnot a date\tSecond\t2\r\nB3\t\t\tx\r\n"},
        {"LF", "B1\t2024-01-31\tFirst\t10.5\nB2\tnot a date\tSecond\t2\nB3\t\t\tx\n"},
        {"no final line end", "B1\t2024-01-31\tFirst\t10.5\r\nB2\tnot a date\tSecond\t2\nB3\t\t\tx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmPVCh& w = open();
        chooseBank(w, "HUN-1");
        typeInto(w, 1, 1, "old");
        key(Qt::Key_Return);
        QApplication::clipboard()->setText(c.text);
        QTest::mouseClick(w.Command10, Qt::LeftButton);
        ASSERT_EQ(w.FG->rows(), 4);
        EXPECT_EQ(w.FG->textMatrix(0, 1), "Bill No");
        const QStringList expected[] = {{"1", "B1", "31-01-2024", "First", "10.500"},
                                        {"2", "B2", today, "Second", "2.000"},
                                        {"3", "B3", today, "", "x"}};
        for (int r = 1; r <= 3; ++r)
            for (int col = 0; col <= 4; ++col)
                EXPECT_EQ(w.FG->textMatrix(r, col), expected[r - 1][col]) << r << "," << col;
        EXPECT_EQ(w.txtAmount->text(), "12.50");
        Forms::unload<frmPVCh>();
    }
}

TEST_F(PVChTest, SaveStoresTheChequeAndVoucherOnceAndThenRewritesThem)
{
    frmPVCh& w = open();
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Cannot Save. Amount is Zero.");
    EXPECT_EQ(count("tblChequeDet"), 1);

    typeInto(w, 1, 4, "25");
    key(Qt::Key_Return);
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Please select bank name and Party Name");

    chooseBank(w, "HUN-1");
    w.txtPay->setFocus();
    type("Payee A");
    w.txtBeing->setFocus();
    type("Rent");
    // The editor open on a cell when Save is clicked is closed with its checks.
    typeInto(w, 2, 4, "abc");
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    EXPECT_EQ(w.FG->textMatrix(2, 4), "0.00");
    ASSERT_FALSE(w.lblRef->text().isEmpty()) << pvtest::dialogs().lastText().toStdString();
    const qint64 key = w.lblRef->text().toLongLong();
    EXPECT_EQ(w.lblNew->text(), w.lblRef->text());
    EXPECT_TRUE(w.Command12->isVisible());
    EXPECT_EQ(count("tblChequeDet", "CAutokey = ? AND status = 'Prepared' AND cno = 42", {key}), 1);
    EXPECT_EQ(count("tblPVDet", "pvauto = ?", {key}), 2);

    // A second Save rewrites: still one cheque row and one voucher.
    QTest::mouseClick(w.Command7, Qt::LeftButton);   // removes the current (second) line
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    EXPECT_EQ(count("tblChequeDet", "CAutokey = ?", {key}), 1);
    EXPECT_EQ(count("tblPV"), 1);
    EXPECT_EQ(count("tblPVDet", "pvauto = ?", {key}), 1);

    // Found again through the cheque window's menu, the voucher shows what was stored.
    Forms::unload<frmPVCh>();
    vouchers::installVoucherWindows();
    cheque::openVoucherOfCheque(nullptr, key);
    cheque::setVoucherOpeners({}, {});
    ASSERT_TRUE(Forms::isLoaded<frmPVCh>());
    frmPVCh& found = form<frmPVCh>();
    EXPECT_TRUE(found.Command12->isVisible());
    EXPECT_FALSE(found.Command11->isVisible());
    EXPECT_EQ(found.txtNo->text(), "00001");
    EXPECT_EQ(found.txtPay->currentText(), "Payee A");
    EXPECT_EQ(found.lblCNo->text(), "000042");
    // The account's two decimals, as the lines were typed.
    EXPECT_EQ(found.FG->textMatrix(1, 4), "25.00");
    EXPECT_EQ(found.txtAmount->text(), "25.00");
}

// The amount the user saved is what the window shows and stores: removing a
// line shows the new total at once, and an empty line left at the end by
// Enter is not stored.
TEST_F(PVChTest, RemRowShowsTheNewTotalAndSaveStoresWhatTheLinesAddUpTo)
{
    frmPVCh& w = open();
    chooseBank(w, "HUN-1");
    w.txtPay->setFocus();
    type("Payee R");
    typeInto(w, 1, 4, "100");
    key(Qt::Key_Return);
    typeInto(w, 2, 4, "50");
    key(Qt::Key_Return);
    ASSERT_EQ(w.FG->rows(), 4);
    EXPECT_EQ(w.txtAmount->text(), "150.00");
    clickCell(w, 2, 1);
    QTest::mouseClick(w.Command7, Qt::LeftButton);
    EXPECT_EQ(w.lblTotal->text(), "100.00");
    EXPECT_EQ(w.txtAmount->text(), "100.00");
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    ASSERT_FALSE(w.lblRef->text().isEmpty()) << pvtest::dialogs().lastText().toStdString();
    const qint64 key = w.lblRef->text().toLongLong();
    db::RecordSet rs(con());
    ASSERT_TRUE(rs.open("SELECT amt FROM tblChequeDet WHERE CAutokey = ?", {key}));
    EXPECT_EQ(rs.money(0), Currency::fromWhole(100));
    const std::optional<vouchers::Voucher> v = vouchers::loadVoucher(con(), vouchers::Kind::Payment, key);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->header.amount, Currency::fromWhole(100));
    ASSERT_EQ(v->lines.size(), 1);
    EXPECT_EQ(v->lines[0].amount, Currency::fromWhole(100));
}

TEST_F(PVChTest, ATotalBeyondWhatAnAmountHoldsIsRefusedAndNeverStored)
{
    frmPVCh& w = open();
    chooseBank(w, "HUN-1");
    w.txtPay->setFocus();
    type("Payee T");
    QString block;
    for (int i = 1; i <= 19; ++i)
        block += QStringLiteral("B%1\t01-02-2026\tItem\t99999999999999\r\n").arg(i);
    QApplication::clipboard()->setText(block);
    QTest::mouseClick(w.Command10, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{vouchers::totalTooLargeText()});
    EXPECT_EQ(w.txtAmount->text(), "");
    EXPECT_EQ(w.lblTotal->text(), "");
    pvtest::dialogs().clear();
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{vouchers::totalTooLargeText()});
    EXPECT_TRUE(w.lblRef->text().isEmpty());
    EXPECT_EQ(count("tblChequeDet"), 1);
    EXPECT_EQ(count("tblPV"), 0);
    // Back within range, the total shows again.
    clickCell(w, 19, 1);
    for (int i = 0; i < 18; ++i)
        QTest::mouseClick(w.Command7, Qt::LeftButton);
    EXPECT_EQ(w.txtAmount->text(), "99999999999999.00");
}

// What Save refuses, each with its own message, storing nothing.
TEST_F(PVChTest, SaveSaysWhyItRefusesAnAmountOrANumber)
{
    const auto paste = [](frmPVCh& w, const char* amount) {
        QApplication::clipboard()->setText(QStringLiteral("B1\t01-02-2026\tItem\t%1\r\n").arg(amount));
        QTest::mouseClick(w.Command10, Qt::LeftButton);
    };
    const auto typed = [](frmPVCh& w, const char* amount) {
        typeInto(w, 1, 4, amount);
        key(Qt::Key_Return);
    };
    // An amount of 25 and a number typed into a box.
    const auto number = [&](QLineEdit* frmPVCh::*box, const char* text) {
        return [&typed, box, text](frmPVCh& w) {
            typed(w, "25");
            (w.*box)->setFocus();
            (w.*box)->selectAll();
            type(text);
        };
    };
    const QString voucherNumber = "Cannot Save. Voucher Number Should be a number from 1 to 2147483647";
    struct Case {
        const char* name;
        std::function<void(frmPVCh&)> arrange;
        QString message;
    };
    const Case cases[] = {
        {"no amount", [](frmPVCh&) {}, "Cannot Save. Amount is Zero."},
        {"a negative line", [&](frmPVCh& w) { typed(w, "-5"); }, "Cannot Save. The amount of line 1 is negative."},
        {"a negative line among others", [&](frmPVCh& w) {
             typed(w, "10");
             typeInto(w, 2, 4, "-5");
             key(Qt::Key_Return);
         },
         "Cannot Save. The amount of line 2 is negative."},
        {"a pasted amount of 15 digits", [&](frmPVCh& w) { paste(w, "123456789012345"); },
         "Cannot Save. The amount of line 1 is larger than an amount can hold."},
        {"a typed amount of 15 digits", [&](frmPVCh& w) { typed(w, "123456789012345"); },
         "Cannot Save. The amount of line 1 is larger than an amount can hold."},
        {"a pasted amount that is no number", [&](frmPVCh& w) { paste(w, "ten"); },
         "Cannot Save. Amount Should be numeric"},
        {"a pasted 12,5", [&](frmPVCh& w) { paste(w, "12,5"); },
         "Cannot Save. The amount of line 1 \"12,5\" cannot be read as a number: a separator stands where a number has "
         "none."},
        {"more decimals than the bank's sub-units", [&](frmPVCh& w) { typed(w, "10.555"); },
         "Cannot Save. The amount of line 1 has more decimals than the bank's sub-units."},
        // the amount type keeps four decimals: the fifth is not rounded away
        {"a fifth decimal", [&](frmPVCh& w) { typed(w, "12.00001"); },
         "Cannot Save. The amount of line 1 has more decimals than the bank's sub-units."},
        {"a voucher number of letters", number(&frmPVCh::txtNo, "abc"), voucherNumber},
        {"voucher number 0", number(&frmPVCh::txtNo, "0"), voucherNumber},
        {"a voucher number beyond the column", number(&frmPVCh::txtNo, "99999999999"), voucherNumber},
        {"a cheque number with letters", number(&frmPVCh::lblCNo, "12a"),
         "Cannot Save. Cheque# Should be a number from 0 to 999999999999999999"},
        {"a cheque number of 19 digits", number(&frmPVCh::lblCNo, "9223372036854775807"),
         "Cannot Save. Cheque# Should be a number from 0 to 999999999999999999"},
        {"a negative cheque number", number(&frmPVCh::lblCNo, "-5"),
         "Cannot Save. Cheque# Should be a number from 0 to 999999999999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmPVCh& w = open();
        chooseBank(w, "HUN-1");
        w.txtPay->setFocus();
        type("Payee M");
        c.arrange(w);
        pvtest::dialogs().clear();
        QTest::mouseClick(w.cmd, Qt::LeftButton);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{c.message});
        EXPECT_TRUE(w.lblRef->text().isEmpty());
        EXPECT_EQ(count("tblChequeDet"), 1);
        EXPECT_EQ(count("tblPV"), 0);
        Forms::unload<frmPVCh>();
    }

    // "12,5" is no amount: the editor neither reads it as 125 nor puts
    // 0.00 in its place.
    frmPVCh& w = open();
    typed(w, "12,5");
    EXPECT_EQ(w.FG->textMatrix(1, 4), "12,5");
    EXPECT_EQ(w.txtAmount->text(), "0.00");
    typed(w, "1,234.5");
    EXPECT_EQ(w.txtAmount->text(), "1234.50");
}

// Amounts typed with the digits and separators of other scripts are the
// amounts they name, in the lines and in the cheque; one whose separator
// means nothing is refused, naming its line, never stored as 0 or as
// another amount.
TEST_F(PVChTest, AmountsTypedInOtherScriptsAreStoredAsTheyRead)
{
    const std::unique_ptr<db::Connection> other = otherDesktop();
    const struct {
        const char* name;
        const char16_t* typed;
        Currency amount;
    } cases[] = {
        {"Arabic decimal separator", u"١٫٥", *Currency::parse("1.5")},
        {"Arabic thousands separator", u"١٬٠٠٠", Currency::fromWhole(1000)},
        {"full-width digits and stop", u"１２３．４５", *Currency::parse("123.45")},
        {"digits beyond the first plane", u"𝟙𝟚", Currency::fromWhole(12)},
        {"direction marks and a no-break space", u"\u200F١\u00A0٠٠٠٫٥\u200F", *Currency::parse("1000.5")},
        {"a thin space between groups", u"12\u2009345", Currency::fromWhole(12345)},
        {"a comma between groups of three", u"1,234.56", *Currency::parse("1234.56")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmPVCh& w = typedCheque("HUN-1", "Payee S", "100");
        typeInto(w, 2, 4, QString::fromUtf16(c.typed));
        key(Qt::Key_Return);
        pvtest::dialogs().clear();
        QTest::mouseClick(w.cmd, Qt::LeftButton);
        ASSERT_FALSE(w.lblRef->text().isEmpty()) << pvtest::dialogs().lastText().toStdString();
        const qint64 chequeKey = w.lblRef->text().toLongLong();
        db::RecordSet rs(*other);
        ASSERT_TRUE(rs.open("SELECT amt FROM tblChequeDet WHERE CAutokey = ?", {chequeKey}));
        EXPECT_EQ(rs.money(0), Currency::fromWhole(100) + c.amount);
        ASSERT_TRUE(rs.open("SELECT amount FROM tblPVDet WHERE pvauto = ? ORDER BY pvkey", {chequeKey}));
        ASSERT_EQ(rs.recordCount(), 2);
        rs.moveNext();
        EXPECT_EQ(rs.money(0), c.amount);
        Forms::unload<frmPVCh>();
    }

    // A separator where it means nothing, a decimal comma too, or a comma
    // beside a grouping space, is no amount a line holds: kept in sight and
    // refused naming the line, never a line of 0.00 or of the digits run
    // together.
    for (const char16_t* typed : {u"١٬٥", u"12,5", u"1.234,56", u"1\u00A0234,567"}) {
        const QString text = QString::fromUtf16(typed);
        SCOPED_TRACE(text.toStdString());
        Forms::unload<frmPVCh>();
        frmPVCh& v = typedCheque("HUN-1", "Payee S", "100");
        typeInto(v, 2, 4, text);
        key(Qt::Key_Return);
        EXPECT_EQ(v.FG->textMatrix(2, 4), text) << "kept for the user to mend";
        pvtest::dialogs().clear();
        QTest::mouseClick(v.cmd, Qt::LeftButton);
        EXPECT_EQ(pvtest::dialogs().texts(),
                  QStringList{"Cannot Save. The amount of line 2 \"" + text
                              + "\" cannot be read as a number: a separator stands where a number has none."});
        EXPECT_TRUE(v.lblRef->text().isEmpty());
        EXPECT_EQ(db::scalar(*other, "SELECT count(*) FROM tblChequeDet").toLongLong(), 1 + qint64(std::size(cases)));
    }
}

// A line whose amount is a number mistyped (groups split by the space bar,
// a sign after the digits, brackets, two points, a lone Arabic decimal
// separator) is refused naming the line, typed or pasted alike, and kept in
// sight: never a line of 0.00 under a cheque of the other lines. Mended, the
// cheque and its voucher are stored with it.
TEST_F(PVChTest, AMistypedLineAmountIsRefusedTypedOrPastedAndStoredOnceMended)
{
    const std::unique_ptr<db::Connection> other = otherDesktop();
    const auto cheques = [&] { return db::scalar(*other, "SELECT count(*) FROM tblChequeDet").toLongLong(); };
    const QString separator = "\" cannot be read as a number: a separator stands where a number has none.";
    const QString notAnAmount = "\" cannot be read as an amount: only digits, a sign before them, a decimal point and "
                                "thousands separators make one.";
    const struct {
        const char16_t* typed;
        const QString& why;
    } cases[] = {
        {u"1 234.56", separator}, {u"1 234,567", separator}, {u"5-", notAnAmount},
        {u"(5)", notAnAmount},    {u"1.2.3", separator},      {u"\u066B", separator},
    };
    for (const bool pasted : {false, true}) {
        for (const auto& c : cases) {
            const QString text = QString::fromUtf16(c.typed);
            SCOPED_TRACE((pasted ? "pasted " : "typed ") + text.toStdString());
            const qint64 before = cheques();
            frmPVCh* w = nullptr;
            if (pasted) {
                w = &open();
                chooseBank(*w, "HUN-1");
                w->txtPay->setFocus();
                type("Payee T");
                QApplication::clipboard()->setText("B1\t01-02-2026\tItem\t100\r\nB2\t01-02-2026\tItem\t" + text
                                                   + "\r\n");
                QTest::mouseClick(w->Command10, Qt::LeftButton);
            } else {
                w = &typedCheque("HUN-1", "Payee T", "100");
                typeInto(*w, 2, 4, text);
                key(Qt::Key_Return);
            }
            EXPECT_EQ(w->FG->textMatrix(2, 4), text) << "kept for the user to mend";
            pvtest::dialogs().clear();
            QTest::mouseClick(w->cmd, Qt::LeftButton);
            EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Cannot Save. The amount of line 2 \"" + text + c.why});
            EXPECT_TRUE(w->lblRef->text().isEmpty());
            EXPECT_EQ(cheques(), before) << "nothing stored";

            typeInto(*w, 2, 4, "1,234.56");
            key(Qt::Key_Return);
            pvtest::dialogs().clear();
            QTest::mouseClick(w->cmd, Qt::LeftButton);
            ASSERT_FALSE(w->lblRef->text().isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
            db::RecordSet rs(*other);
            ASSERT_TRUE(rs.open("SELECT amt FROM tblChequeDet WHERE CAutokey = ?", {w->lblRef->text().toLongLong()}));
            EXPECT_EQ(rs.money(0), *Currency::parse("1334.56"));
            ASSERT_TRUE(rs.open("SELECT amount FROM tblPVDet WHERE pvauto = ? ORDER BY pvkey",
                                {w->lblRef->text().toLongLong()}));
            ASSERT_EQ(rs.recordCount(), 2);
            rs.moveNext();
            EXPECT_EQ(rs.money(0), *Currency::parse("1234.56"));
            Forms::unload<frmPVCh>();
        }
    }
}

// A voucher found through the cheque window shows and keeps the amount it
// was saved with; the cheque of a printed voucher keeps what was printed.
TEST_F(PVChTest, FindVoucherShowsTheVouchersAmountAndAPrintedChequeKeepsWhatWasPrinted)
{
    vouchers::installVoucherWindows();
    // A printed cheque of 1000.00 whose voucher was written in the payment
    // voucher window: it names the bank, not the account.
    const auto printedVoucher = [this](qint64 number, const QVector<vouchers::Line>& lines) {
        const qint64 key = cheque(hundred, "HUN-1", number, "1000");
        vouchers::Header h;
        h.number = number;
        h.bank = "Bank of HUN-1";
        h.cno = number;
        h.amount = Currency::fromWhole(1000);
        h.party = "Payee";
        h.ref = "Rent";
        h.cdate = QDate(2026, 3, 1);
        h.vdate = QDate(2026, 3, 2);
        h.chequeKey = key;
        h.compAutokey = 1;
        EXPECT_TRUE(vouchers::saveVoucher(con(), vouchers::Kind::Payment, h, lines).ok);
        return key;
    };
    const auto find = [](qint64 key) -> frmPVCh& {
        Forms::unload<frmPVCh>();
        cheque::openVoucherOfCheque(nullptr, key);
        frmPVCh& w = form<frmPVCh>();
        QApplication::setActiveWindow(&w);
        w.Form_Activate();
        return w;
    };
    const auto correctPayee = [](frmPVCh& w) {
        pvtest::typeInto(w.txtPay, "Payee Ltd");
    };
    const auto chequeRow = [](qint64 key) {
        db::RecordSet rs(con());
        EXPECT_TRUE(rs.open("SELECT amt, AccAutokey, party, status FROM tblChequeDet WHERE CAutokey = ?", {key}));
        return QStringList{rs.money(0).toString(2), QString::number(rs.integer(1)), rs.text(2), rs.text(3)};
    };
    const QStringList printed{"1000.00", QString::number(hundred), "Payee", "Printed"};

    // Lines of 300 and 100.
    const qint64 first = printedVoucher(60, {{"B1", "01-02-2026", "x", Currency::fromWhole(300)},
                                             {"B2", "01-02-2026", "y", Currency::fromWhole(100)}});
    frmPVCh& w = find(first);
    EXPECT_EQ(w.txtAmount->text(), "1000.00");
    EXPECT_EQ(w.lblTotal->text(), "400.00");
    EXPECT_EQ(w.lblBank->currentText(), "HUN-1");
    correctPayee(w);
    // Save after each change of the second line: the stored voucher's payee.
    struct Step {
        const char* line2;   // nothing: as loaded
        const char* amount;
        QString message;
        const char* party;
    };
    const Step steps[] = {
        {nullptr, "1000.00", "Cannot Save. The lines add up to 400.00, not to the voucher's amount 1,000.00.", "Payee"},
        // another amount than the printed cheque's
        {"600", "900.00", "Cannot Save. The cheque is Printed: its amount stays 1,000.00, and so must the voucher's.",
         "Payee"},
        // the lines mended: the voucher is stored with the printed cheque's facts
        {"700", "1000.00",
         "The voucher is saved. The cheque is Printed: the register keeps its payee, date, bank and number as they "
         "were, and the voucher takes them.",
         "Payee"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.amount);
        if (step.line2) {
            typeInto(w, 2, 4, step.line2);
            key(Qt::Key_Return);
        }
        EXPECT_EQ(w.txtAmount->text(), step.amount);
        pvtest::dialogs().clear();
        QTest::mouseClick(w.cmd, Qt::LeftButton);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{step.message});
        EXPECT_EQ(chequeRow(first), printed);
        EXPECT_EQ(vouchers::loadVoucher(con(), vouchers::Kind::Payment, first)->header.party, step.party);
    }
    std::optional<vouchers::Voucher> v = vouchers::loadVoucher(con(), vouchers::Kind::Payment, first);
    EXPECT_EQ(v->header.amount, Currency::fromWhole(1000));
    // The window shows what the voucher was saved with.
    EXPECT_EQ(w.txtPay->currentText(), "Payee");

    // Another bank, date and number typed on the printed cheque's voucher:
    // the voucher keeps the cheque's, as the window then shows.
    chooseBank(w, "THO-2");
    w.lblDate->setDate(QDate(2026, 6, 6));
    w.lblCNo->setText("000999");
    pvtest::dialogs().clear();
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    v = vouchers::loadVoucher(con(), vouchers::Kind::Payment, first);
    EXPECT_EQ(v->header.bank, "HUN-1");
    EXPECT_EQ(v->header.cno, 60);
    EXPECT_EQ(v->header.cdate, QDate(2026, 3, 1));
    EXPECT_EQ(w.lblBank->currentText(), "HUN-1");
    EXPECT_EQ(w.lblCNo->text(), "000060");
    EXPECT_EQ(w.lblDate->date(), QDate(2026, 3, 1));
    EXPECT_EQ(chequeRow(first), printed);

    // Lines without amounts: the voucher's amount stands, on the screen, on
    // the printed voucher and in the store.
    const qint64 second = printedVoucher(61, {{"B1", "01-02-2026", "Stationery", Currency{}}});
    frmPVCh& again = find(second);
    EXPECT_EQ(again.txtAmount->text(), "1000.00");
    QTest::mouseClick(again.Command12, Qt::LeftButton);
    ASSERT_TRUE(Forms::isLoaded<frmRP>());
    EXPECT_EQ(form<frmRP>().txtWords->text(), " One Thousand  00/100 Only");
    EXPECT_EQ(form<frmRP>().lblAmt->text(), "1,000.00");
    Forms::unload<frmRP>();
    correctPayee(again);
    pvtest::dialogs().clear();
    QTest::mouseClick(again.cmd, Qt::LeftButton);
    EXPECT_EQ(chequeRow(second), (QStringList{"1000.00", QString::number(hundred), "Payee", "Printed"}));
    v = vouchers::loadVoucher(con(), vouchers::Kind::Payment, second);
    EXPECT_EQ(v->header.party, "Payee");
    EXPECT_EQ(v->header.amount, Currency::fromWhole(1000));
    cheque::setVoucherOpeners({}, {});
}

// "Print Cheque" prints the cheque only as its register row holds it: saved
// as the window shows it and still "Prepared". The print is recorded on that
// row (no second row with its number); a cheque past "Prepared" is left to
// the register's reprint.
TEST_F(PVChTest, PrintChequePrintsTheSavedPreparedChequeOnItsOwnRow)
{
    using Kind = pvtest::RecordingChequePrinter::Call::Kind;
    pvtest::RecordingChequePrinter printer;
    const std::unique_ptr<db::Connection> other = otherDesktop();
    frmPVCh& w = open();
    EXPECT_FALSE(w.Command11->isVisible());
    chooseBank(w, "THO-2");
    w.txtPay->setFocus();
    type("Payee P");
    w.txtBeing->setFocus();
    type("Deposit");
    w.lblDate->setDate(QDate(2026, 4, 30));
    typeInto(w, 1, 4, "1234.5");
    key(Qt::Key_Return);
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    ASSERT_TRUE(w.Command11->isVisible()) << pvtest::dialogs().lastText().toStdString();
    EXPECT_FALSE(w.Command10->isVisible());
    const qint64 chequeKey = w.lblRef->text().toLongLong();
    const auto prepared = [&] { return count("tblChequeDet", "CAutokey = ? AND status = 'Prepared'", {chequeKey}); };

    // What the window shows but the register does not hold is not printed.
    const QString saveFirst = "The cheque is not saved as the window shows it: Save it first. Nothing was printed.";
    const std::function<void()> edits[] = {
        [&] { w.txtPay->setFocus(); type(" Ltd"); },
        [&] { typeInto(w, 1, 4, "2000"); key(Qt::Key_Return); },
        [&] { w.lblDate->setDate(QDate(2026, 5, 1)); },
        [&] { w.lblCNo->setText("000777"); },
    };
    for (const auto& edit : edits) {
        edit();
        pvtest::dialogs().clear();
        QTest::mouseClick(w.Command11, Qt::LeftButton);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{saveFirst});
        EXPECT_TRUE(printer.calls.empty());
        EXPECT_EQ(prepared(), 1);
    }
    // Saved as shown, and back where it was.
    typeInto(w, 1, 4, "1234.5");
    key(Qt::Key_Return);
    w.lblDate->setDate(QDate(2026, 4, 30));
    w.lblCNo->setText("000001");
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    ASSERT_EQ(count("tblChequeDet", "CAutokey = ? AND party = 'Payee P Ltd'", {chequeKey}), 1)
        << pvtest::dialogs().lastText().toStdString();

    // Printed, issued or deleted on another desktop: nothing is asked of
    // the cheque window.
    struct Elsewhere {
        const char* change;
        QString message;
    };
    const Elsewhere elsewhere[] = {
        {"UPDATE tblChequeDet SET status = 'Printed' WHERE CAutokey = ?",
         "The cheque is Printed already: it is not printed again from this window. Reprint it from the register."},
        {"UPDATE tblChequeDet SET status = 'Issued' WHERE CAutokey = ?",
         "The cheque is Issued already: it is not printed again from this window. Reprint it from the register."},
    };
    for (const Elsewhere& e : elsewhere) {
        SCOPED_TRACE(e.change);
        ASSERT_TRUE(db::exec(*other, e.change, {chequeKey}));
        pvtest::dialogs().clear();
        QTest::mouseClick(w.Command11, Qt::LeftButton);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{e.message});
        EXPECT_TRUE(printer.calls.empty());
    }
    ASSERT_TRUE(db::exec(*other, "UPDATE tblChequeDet SET status = 'Prepared' WHERE CAutokey = ?", {chequeKey}));

    struct Refused {
        const char* name;
        std::function<void()> script;
    };
    const Refused refusals[] = {
        {"a print the cheque window refuses",
         [&] { printer.printResults.push_back(pv::PrintResult::refused("No printer.")); }},
        {"a print that fails", [&] { printer.printResults.push_back(pv::PrintResult::failed("Paper jam.")); }},
        {"words the cheque window refuses", [&] { printer.wordsRefusal = "Too large."; }},
        {"an account the cheque window refuses", [&] { printer.refusedAccounts[thousand] = "No design."; }},
    };
    for (const Refused& r : refusals) {
        SCOPED_TRACE(r.name);
        printer.wordsRefusal.reset();
        printer.refusedAccounts.clear();
        r.script();
        pvtest::dialogs().clear();
        QTest::mouseClick(w.Command11, Qt::LeftButton);
        EXPECT_TRUE(printer.printed.empty());
        EXPECT_TRUE(pvtest::dialogs().lastText().startsWith("The cheque was not printed."));
        EXPECT_EQ(prepared(), 1);
        EXPECT_EQ(count("tblChequeDet"), 2);
        EXPECT_TRUE(w.Command11->isVisible());
    }
    printer.refusedAccounts.clear();
    printer.wordsRefusal.reset();

    // In design mode nothing is asked of the cheque window.
    printer.designMode = true;
    const size_t calls = printer.calls.size();
    QTest::mouseClick(w.Command11, Qt::LeftButton);
    EXPECT_EQ(printer.calls.size(), calls);
    EXPECT_EQ(pvtest::dialogs().lastText(), "The Form is in Design Mode.Cannot Continue");
    printer.designMode = false;

    QTest::mouseClick(w.Command11, Qt::LeftButton);
    ASSERT_EQ(printer.printed.size(), 1u) << pvtest::dialogs().lastText().toStdString();
    const auto& printed = printer.printed[0];
    EXPECT_EQ(printed.account, thousand);
    EXPECT_EQ(printed.entry.payee, "Payee P Ltd");
    EXPECT_EQ(printed.entry.date, QDate(2026, 4, 30));
    EXPECT_EQ(printed.entry.amount, "1234.500");
    EXPECT_EQ(printed.entry.reference, "Deposit");
    EXPECT_EQ(printed.entry.number, 1);
    EXPECT_EQ(printed.request.account, thousand);
    EXPECT_TRUE(printed.request.record);
    EXPECT_EQ(printed.request.preparedRow, chequeKey);
    EXPECT_FALSE(printed.request.reprint);
    // The first print after the first save closes the preview.
    EXPECT_TRUE(printed.request.unloadPreview);
    EXPECT_FALSE(printer.callsOf(Kind::Print).empty());
    // Printed: the register's reprint is its road from now on.
    EXPECT_FALSE(w.Command11->isVisible());
    EXPECT_TRUE(w.Command10->isVisible());
}

// "Print Cheque" reads the number box as Save does: every number of the
// cheque numbers' range, in any script of digits, goes on paper.
TEST_F(PVChTest, PrintChequeTakesEveryNumberOfTheRange)
{
    pvtest::RecordingChequePrinter printer;
    const std::unique_ptr<db::Connection> other = otherDesktop();
    const struct {
        const char* name;
        QString typed;
        qint64 number;
    } cases[] = {
        {"the largest 32-bit number", "2147483647", 2147483647},
        {"one beyond it", "2147483648", 2147483648LL},
        {"the last of the range", "999999999999999999", store::lastChequeNumber},
        {"Arabic-Indic digits", QString::fromUtf8("\u0664\u0662"), 42},
    };
    size_t printed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmPVCh& w = open();
        chooseBank(w, "THO-2");
        w.txtPay->setFocus();
        type("Payee N");
        typeInto(w, 1, 4, "100");
        key(Qt::Key_Return);
        pvtest::typeInto(w.lblCNo, c.typed);
        pvtest::dialogs().clear();
        QTest::mouseClick(w.cmd, Qt::LeftButton);
        ASSERT_TRUE(w.Command11->isVisible()) << pvtest::dialogs().lastText().toStdString();
        const qint64 chequeKey = w.lblRef->text().toLongLong();
        EXPECT_EQ(db::scalar(*other, "SELECT cno FROM tblChequeDet WHERE CAutokey = ?", {chequeKey}).toLongLong(),
                  c.number);
        pvtest::dialogs().clear();
        QTest::mouseClick(w.Command11, Qt::LeftButton);
        ASSERT_EQ(printer.printed.size(), ++printed) << pvtest::dialogs().lastText().toStdString();
        EXPECT_EQ(printer.printed.back().entry.number, c.number);
        EXPECT_EQ(printer.printed.back().request.preparedRow, chequeKey);
        Forms::unload<frmPVCh>();
    }
}

// "Find Voucher" in a window that showed "Print Cheque" for the cheque it
// held before hides it: a found cheque is printed from the register.
TEST_F(PVChTest, FindVoucherHidesPrintChequeOfTheChequeTheWindowHeld)
{
    vouchers::installVoucherWindows();
    frmPVCh& w = typedCheque("HUN-1", "Payee F", "10");
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    ASSERT_TRUE(w.Command11->isVisible()) << pvtest::dialogs().lastText().toStdString();
    const qint64 printedCheque = db::scalar(con(), "SELECT CAutokey FROM tblChequeDet WHERE cno = 41").toLongLong();
    vouchers::Header h;
    h.number = 7;
    h.bank = "HUN-1";
    h.cno = 41;
    h.amount = Currency::fromWhole(10);
    h.party = "Payee";
    h.chequeKey = printedCheque;
    h.compAutokey = 1;
    ASSERT_TRUE(vouchers::saveVoucher(con(), vouchers::Kind::Payment, h, {}).ok);
    cheque::openVoucherOfCheque(nullptr, printedCheque);
    cheque::setVoucherOpeners({}, {});
    ASSERT_EQ(&form<frmPVCh>(), &w);
    EXPECT_EQ(w.lblCNo->text(), "000041");
    EXPECT_FALSE(w.Command11->isVisible());
    EXPECT_TRUE(w.Command10->isVisible());
    EXPECT_TRUE(w.Command12->isVisible());
}

// Find Voucher while the window shows another cheque's voucher: the grid
// shows the found voucher's lines and nothing more of what it held (no line
// beyond them, no cell typed beside them), one empty line for a voucher
// without lines; a Save would otherwise store the other voucher's lines
// under this one.
TEST_F(PVChTest, FindVoucherOnAnOpenWindowShowsOnlyTheFoundVouchersLines)
{
    vouchers::installVoucherWindows();
    const auto voucherOf = [this](qint64 number, const QVector<vouchers::Line>& lines) {
        const qint64 key = cheque(hundred, "HUN-1", number, "7");
        vouchers::Header h;
        h.number = number;
        h.bank = "HUN-1";
        h.cno = number;
        h.amount = Currency::fromWhole(7);
        h.party = "Payee";
        h.chequeKey = key;
        h.compAutokey = 1;
        EXPECT_TRUE(vouchers::saveVoucher(con(), vouchers::Kind::Payment, h, lines).ok);
        return key;
    };
    const struct {
        const char* name;
        qint64 key;
        QStringList line1;   // columns 1 to 6 of the only line shown
    } cases[] = {
        {"a voucher of one line", voucherOf(70, {{"B7", "01-02-2026", "z", Currency::fromWhole(7)}}),
         {"B7", "01-02-2026", "z", "7.00", "", ""}},
        {"a voucher without lines", voucherOf(71, {}), {"", "", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmPVCh& w = typedCheque("HUN-1", "Payee F", "10");
        typeInto(w, 2, 4, "5");
        key(Qt::Key_Return);
        typeInto(w, 1, 5, "note");
        key(Qt::Key_Return);
        ASSERT_EQ(w.FG->textMatrix(1, 5), "note");
        cheque::openVoucherOfCheque(nullptr, c.key);
        ASSERT_EQ(&form<frmPVCh>(), &w);
        EXPECT_EQ(w.FG->rows(), 2) << "the heading row and one line";
        QStringList line1;
        for (int col = 1; col <= 6; ++col)
            line1 << w.FG->textMatrix(1, col);
        EXPECT_EQ(line1, c.line1);
        Forms::unload<frmPVCh>();
    }
    cheque::setVoucherOpeners({}, {});
}

// Another desktop deletes the cheque, or only its voucher, while the window
// holds it: Save says so and writes nothing.
TEST_F(PVChTest, SaveOfAChequeOrVoucherDeletedElsewhereSaysSoAndWritesNothing)
{
    const std::unique_ptr<db::Connection> other = otherDesktop();
    const auto saved = []() -> frmPVCh& {
        frmPVCh& w = typedCheque("HUN-1", "Payee D", "30");
        QTest::mouseClick(w.cmd, Qt::LeftButton);
        EXPECT_FALSE(w.lblRef->text().isEmpty()) << pvtest::dialogs().lastText().toStdString();
        return w;
    };

    // The cheque, the way the register deletes it: with its vouchers.
    frmPVCh& w = saved();
    qint64 chequeKey = w.lblRef->text().toLongLong();
    const std::optional<QVector<store::ChequeVoucher>> vouchersOf = store::chequeVouchers(*other, chequeKey);
    ASSERT_TRUE(vouchersOf);
    ASSERT_EQ(store::deleteCheque(*other, chequeKey, 1, *vouchersOf).outcome, store::DeleteResult::Deleted);
    pvtest::typeInto(w.txtPay, "Payee E");
    typeInto(w, 1, 4, "35");
    key(Qt::Key_Return);
    pvtest::dialogs().clear();
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{vouchers::chequeGoneText()});
    EXPECT_EQ(count("tblChequeDet"), 1);
    EXPECT_EQ(count("tblPV"), 0);
    EXPECT_EQ(count("tblPVDet"), 0);
    Forms::unload<frmPVCh>();

    // Only the voucher: not created again unseen; a second Save stores it anew.
    frmPVCh& again = saved();
    chequeKey = again.lblRef->text().toLongLong();
    ASSERT_TRUE(vouchers::deleteVoucher(*other, vouchers::Kind::Payment, chequeKey));
    pvtest::dialogs().clear();
    QTest::mouseClick(again.cmd, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{vouchers::voucherGoneText()});
    EXPECT_EQ(count("tblPV"), 0);
    EXPECT_EQ(count("tblPVDet"), 0);
    pvtest::dialogs().clear();
    QTest::mouseClick(again.cmd, Qt::LeftButton);
    EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    EXPECT_EQ(count("tblPV", "chkAutokey = ?", {chequeKey}), 1);
    EXPECT_EQ(count("tblPVDet", "pvauto = ?", {chequeKey}), 1);

    // The hidden Delete of a voucher deleted elsewhere already says so.
    ASSERT_TRUE(vouchers::deleteVoucher(*other, vouchers::Kind::Payment, chequeKey));
    pvtest::dialogs().clear();
    pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
    again.Command5_Click();
    EXPECT_EQ(pvtest::dialogs().texts().value(1), vouchers::voucherDeletedAlreadyText());
    EXPECT_TRUE(Forms::isLoaded<frmPVCh>());
}

// Another desktop prints the cheque the window holds: Save and Delete are
// refused with one message naming it, and the cheque stays as its leaf
// shows it until that print has ended.
TEST_F(PVChTest, AChequeBeingPrintedOnAnotherDesktopIsNeitherSavedNorDeletedHere)
{
    pvtest::RecordingChequePrinter printer;
    const std::unique_ptr<db::Connection> other = otherDesktop();
    frmPVCh& w = typedCheque("HUN-1", "Payee C", "100");
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    const qint64 chequeKey = w.lblRef->text().toLongLong();
    const std::optional<vouchers::ChequeRowData> row = vouchers::loadCheque(con(), chequeKey);
    ASSERT_TRUE(row) << pvtest::dialogs().lastText().toStdString();
    printing::PrintedChequeRow leaf;
    leaf.accAutokey = row->accAutokey;
    leaf.compAutokey = 1;
    leaf.party = row->party;
    leaf.cdate = row->cdate;
    leaf.amt = row->amt;
    leaf.cno = row->cno;
    const printing::PreparedClaim claim = printing::claimPreparedRow(*other, chequeKey, leaf);
    ASSERT_EQ(claim.outcome, printing::PreparedClaim::Outcome::Claimed) << claim.text.toStdString();
    const QString busy = store::claimedChequeText(row->cno, false);
    ASSERT_TRUE(busy.startsWith(QStringLiteral("The cheque %1 is being printed on another desktop.")
                                    .arg(row->cno, 6, 10, QLatin1Char('0'))));
    const auto amountNow = [&] { return vouchers::loadCheque(con(), chequeKey)->amt; };

    typeInto(w, 1, 4, "3000");
    key(Qt::Key_Return);
    pvtest::dialogs().clear();
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"The cheque and its voucher were not saved:\n" + busy});
    EXPECT_EQ(amountNow(), Currency::fromWhole(100));

    pvtest::dialogs().clear();
    pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
    w.Command5_Click();
    EXPECT_EQ(pvtest::dialogs().texts().value(1), busy);
    EXPECT_EQ(pvtest::dialogs().texts().size(), 2);
    EXPECT_EQ(count("tblPV", "chkAutokey = ?", {chequeKey}), 1);
    ASSERT_TRUE(Forms::isLoaded<frmPVCh>());

    // Print Cheque refused by the cheque window, which said why: said once.
    typeInto(w, 1, 4, "100");
    key(Qt::Key_Return);
    printer.printResults.push_back(
        pv::PrintResult::refused("The cheque is being printed on another desktop.").shownAlready());
    pvtest::dialogs().clear();
    QTest::mouseClick(w.Command11, Qt::LeftButton);
    EXPECT_EQ(printer.callsOf(pvtest::RecordingChequePrinter::Call::Kind::Print).size(), 1u);
    EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();

    // The print failed and gave its claim up: the Save goes through.
    EXPECT_EQ(printing::releasePreparedRow(*other, chequeKey, claim.token), "");
    typeInto(w, 1, 4, "3000");
    key(Qt::Key_Return);
    pvtest::dialogs().clear();
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    EXPECT_EQ(amountNow(), Currency::fromWhole(3000));
}

// Another desktop deletes the voucher the window holds, then its cheque:
// Print PV and Print Cheque say so and print nothing of what the window shows.
TEST_F(PVChTest, PrintsOfAVoucherOrChequeDeletedElsewhereAreRefused)
{
    pvtest::RecordingChequePrinter printer;
    const std::unique_ptr<db::Connection> other = otherDesktop();
    frmPVCh& w = typedCheque("HUN-1", "Payee G", "40");
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    const qint64 chequeKey = w.lblRef->text().toLongLong();
    ASSERT_TRUE(w.Command11->isVisible()) << pvtest::dialogs().lastText().toStdString();
    const auto printed = [&] {
        return Forms::isLoaded<frmRP>() || !printer.callsOf(pvtest::RecordingChequePrinter::Call::Kind::Print).empty();
    };

    ASSERT_TRUE(vouchers::deleteVoucher(*other, vouchers::Kind::Payment, chequeKey));
    struct Print {
        QPushButton* button;
        QString said;
    };
    const Print voucherGone[] = {
        {w.Command12, "The voucher was not printed. It is no longer in the register: it was deleted on another "
                      "desktop."},
        {w.Command11, "The voucher of this cheque is no longer in the register: it was deleted on another desktop. "
                      "Nothing was printed."},
    };
    for (const Print& p : voucherGone) {
        SCOPED_TRACE(p.said.toStdString());
        pvtest::dialogs().clear();
        QTest::mouseClick(p.button, Qt::LeftButton);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{p.said});
        EXPECT_FALSE(printed());
    }

    ASSERT_EQ(store::deleteCheque(*other, chequeKey, 1).outcome, store::DeleteResult::Deleted);
    const Print chequeGone[] = {
        {w.Command12, "The voucher was not printed. Its cheque is no longer in the register: it was deleted on "
                      "another desktop."},
        {w.Command11, "The cheque is no longer in the register. Nothing was printed."},
    };
    for (const Print& p : chequeGone) {
        SCOPED_TRACE(p.said.toStdString());
        pvtest::dialogs().clear();
        QTest::mouseClick(p.button, Qt::LeftButton);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{p.said});
        EXPECT_FALSE(printed());
    }
}

// A saved voucher keeps its number; a new one whose number is taken gets the
// next. Either is said.
TEST_F(PVChTest, AVoucherNumberNotStoredAsShownIsSaid)
{
    frmPVCh& w = typedCheque("HUN-1", "Payee N", "30");
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    ASSERT_EQ(w.txtNo->text(), "00001") << pvtest::dialogs().lastText().toStdString();
    pvtest::typeInto(w.txtNo, "00009");
    pvtest::dialogs().clear();
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(),
              QStringList{"The voucher is saved with its number 00001: a saved voucher keeps its number, 00009 was "
                          "not given to it."});
    EXPECT_EQ(w.txtNo->text(), "00001");
    Forms::unload<frmPVCh>();

    frmPVCh& second = typedCheque("HUN-1", "Payee O", "40");
    pvtest::typeInto(second.txtNo, "1");
    pvtest::dialogs().clear();
    QTest::mouseClick(second.cmd, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(),
              QStringList{"The voucher number 00001 is taken: the voucher is saved as number 00002."});
    EXPECT_EQ(second.txtNo->text(), "00002");
}

// Every text of the report's pages, in order.
QStringList reportTexts(const report::Document& doc)
{
    QStringList out;
    for (const report::Page& page : doc.pages)
        for (const report::PageItem& item : page)
            if (item.kind == report::PageItem::Kind::Text)
                out << item.text;
    return out;
}

TEST_F(PVChTest, PrintPVWithCustomVouchersShowsTheAccountsLayout)
{
    settings::saveSetting("Quelvar", "Settings", "Custom", "1");
    ASSERT_TRUE(QDir().mkpath(pv::programFolder() + "/Reports"));
    ASSERT_TRUE(QFile::copy(pvtest::dataDir() + "/Reports/rptChPv1.pvl",
                            pv::programFolder() + QStringLiteral("/Reports/rptChPv%1.pvl").arg(thousand)));
    frmPVCh& w = open();
    chooseBank(w, "THO-2");
    w.txtPay->setFocus();
    type("Payee B");
    typeInto(w, 1, 3, "Stationery");
    key(Qt::Key_Return);
    typeInto(w, 1, 4, "1234.125");
    key(Qt::Key_Return);
    w.CheckCash->setChecked(true);
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    ASSERT_TRUE(w.Command12->isVisible()) << pvtest::dialogs().lastText().toStdString();
    QTest::mouseClick(w.Command12, Qt::LeftButton);
    ASSERT_TRUE(Forms::isLoaded<frmRPV>()) << pvtest::dialogs().lastText().toStdString();
    const QStringList texts = reportTexts(form<frmRPV>().CViewer->document());
    // The words in the account's style, as the print form writes them.
    EXPECT_TRUE(texts.contains(" One Thousand Two Hundred Thirty Four  125/1000 Only")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Payee B")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Stationery")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Payment Type : Cash")) << texts.join('|').toStdString();
    Forms::unload<frmRPV>();

    // An account without a layout: a message, and nothing shown.
    chooseBank(w, "HUN-1");
    pvtest::dialogs().clear();
    QTest::mouseClick(w.Command12, Qt::LeftButton);
    EXPECT_FALSE(Forms::isLoaded<frmRPV>());
    EXPECT_FALSE(pvtest::dialogs().texts().isEmpty());
}

TEST_F(PVChTest, PrintPVFillsThePrintFormWhosePagesCarryEveryLine)
{
    const QString pdf = pvtest::tempDir() + "/voucher.pdf";
    settings::saveSetting("Quelvar", "PdfPrinter", "File", pdf);
    frmPVCh& w = open();
    chooseBank(w, "HUN-1");
    w.txtPay->setFocus();
    type("Payee C");
    w.txtBeing->setFocus();
    type("Supplies");
    QString block;
    for (int i = 1; i <= 40; ++i)
        block += QStringLiteral("B%1\t01-02-2026\tItem %1\t25\r\n").arg(i);
    QApplication::clipboard()->setText(block);
    QTest::mouseClick(w.Command10, Qt::LeftButton);
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    ASSERT_TRUE(w.Command12->isVisible()) << pvtest::dialogs().lastText().toStdString();
    QTest::mouseClick(w.Command12, Qt::LeftButton);
    ASSERT_TRUE(Forms::isLoaded<frmRP>());
    frmRP& f = form<frmRP>();
    f.show();
    f.Form_Activate();
    EXPECT_EQ(f.lblComp->text(), "Default Company");
    EXPECT_EQ(f.lblVno->text(), "Voucher No. 00001");
    EXPECT_EQ(f.lblAmt->text(), "1,000.00");
    EXPECT_EQ(f.txtWords->text(), " One Thousand  00/100 Only");
    EXPECT_EQ(f.lblTotal->text(), "1000.00");
    EXPECT_EQ(f.To->text(), "Payee C");

    // No voucher printer: nothing printed, the form stays.
    settings::saveSetting("Quelvar", "Settings", "Printer1", "No Such Printer");
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    EXPECT_TRUE(pvtest::dialogs().lastText().contains("No Such Printer"));
    EXPECT_TRUE(pvtest::printedFiles(pdf).isEmpty());
    ASSERT_TRUE(Forms::isLoaded<frmRP>());

    settings::saveSetting("Quelvar", "Settings", "Printer1", print::pdfPrinterName());
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    EXPECT_FALSE(Forms::isLoaded<frmRP>());
    const QVector<pvtest::PdfPage> pages = pvtest::pdfPages(pvtest::lastPrinted(pdf));
    ASSERT_EQ(pages.size(), 2);
    auto pt = [](double twips) { return twips / 20.0; };
    for (const pvtest::PdfPage& page : pages) {
        const pvtest::PdfWord* company = page.find("Default");
        ASSERT_TRUE(company);
        EXPECT_NEAR(company->xMin, pt(840), 2);
        EXPECT_NEAR(company->yMin, pt(360), 4);
        const pvtest::PdfWord* prepared = page.find("Prepared");
        ASSERT_TRUE(prepared);
        EXPECT_NEAR(prepared->xMin, pt(1080), 2);
        // The signatures stand at the foot of the paper, below the grown box.
        EXPECT_NEAR(prepared->yMin, pt(9240 + (16838 - 720 - 10080)), 4);
        ASSERT_TRUE(page.find("Bill"));   // the heading row on every page
        EXPECT_FALSE(page.find("Print"));
    }
    const pvtest::PdfWord* amount = pages[0].find("1,000.00");
    ASSERT_TRUE(amount);
    EXPECT_NEAR(amount->xMax, pt(8640 + 2175), 3);
    EXPECT_TRUE(pages[0].find("B1"));
    EXPECT_TRUE(pages[1].find("B40"));
    int lines = 0;
    for (const pvtest::PdfPage& page : pages)
        for (const pvtest::PdfWord& word : page.words)
            lines += word.text.startsWith('B') && word.text.mid(1).toInt() > 0;
    EXPECT_EQ(lines, 40);
}

// The database server gone while the window holds a cheque (here it ends
// the window's session, as a server that stops does): each road says so
// once, in words, never with the driver's text or a statement, nor with
// another reason (an empty bank or payee, an amount of zero).
TEST_F(PVChTest, EveryRoadSaysOnceInWordsThatTheServerWentAway)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can go away";
    vouchers::installVoucherWindows();
    const auto serverGone = [] {
        const QVariant pid = db::scalar(con(), "SELECT pg_backend_pid()");
        db::Connection admin("server-stopper");
        ASSERT_TRUE(admin.open(con().connInfo())) << admin.lastError().toStdString();
        ASSERT_TRUE(db::scalar(admin, "SELECT pg_terminate_backend(?)", {pid}).toBool())
            << admin.lastError().toStdString();
    };
    const struct {
        const char* name;
        std::function<void(frmPVCh&, qint64)> road;
    } cases[] = {
        {"Print Cheque", [&](frmPVCh& w, qint64) { serverGone(); QTest::mouseClick(w.Command11, Qt::LeftButton); }},
        {"Print Voucher", [&](frmPVCh& w, qint64) { serverGone(); QTest::mouseClick(w.Command12, Qt::LeftButton); }},
        {"Save", [&](frmPVCh& w, qint64) { serverGone(); QTest::mouseClick(w.cmd, Qt::LeftButton); }},
        {"Find Voucher's opening", [&](frmPVCh&, qint64 key) { serverGone(); cheque::openVoucherOfCheque(nullptr, key); }},
        {"Save after Find Voucher's opening",
         [&](frmPVCh& w, qint64 key) {
             serverGone();
             cheque::openVoucherOfCheque(nullptr, key);
             pvtest::dialogs().clear();
             QTest::mouseClick(w.cmd, Qt::LeftButton);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::RecordingChequePrinter printer;
        frmPVCh& w = typedCheque("HUN-1", "Payee S", "40");
        QTest::mouseClick(w.cmd, Qt::LeftButton);
        ASSERT_TRUE(w.Command11->isVisible()) << pvtest::dialogs().lastText().toStdString();
        const qint64 key = w.lblRef->text().toLongLong();
        pvtest::dialogs().clear();
        c.road(w, key);
        const QStringList texts = pvtest::dialogs().texts();
        EXPECT_EQ(texts.filter(con().lostServerText()).size(), 1) << texts.join("\n---\n").toStdString();
        for (const QString& t : texts)
            for (const char* raw : {"SELECT", "INSERT", "UPDATE", "QPSQL", "FATAL", "not open", "Please select",
                                    "Amount is Zero"})
                EXPECT_FALSE(t.contains(QLatin1String(raw))) << raw << " in: " << t.toStdString();
        EXPECT_TRUE(printer.printed.empty());
        cheque::setVoucherOpeners({}, {});
        vouchers::installVoucherWindows();
        Forms::unloadAll();
        ASSERT_TRUE(openMainConnection());
    }
    cheque::setVoucherOpeners({}, {});
}

} // namespace

// The payee box offers the cheque window's payees, taken from the process's
// payee list, also after another desktop changed payees.
// The database server stopped while the window is open (the session ends
// and no new one is taken), or went silent (its processes frozen: the
// connection stays and nothing answers). With the cheque window itself
// printing, each road says so once, in words: never the driver's text or a
// statement, nor another reason (an empty bank or payee), nor again as the
// cheque window opens; and nothing is half-written.
TEST_F(PVChTest, EveryRoadSaysOnceInWordsThatTheServerStoppedOrWentSilent)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can stop";
    vouchers::installVoucherWindows();
    cheque::installChequeWindow();
    // A statement is asked after soon: the test need not wait long for it.
    const int probeAfter = db::silenceTimes().probeAfterMs.exchange(200);
    const auto restore = qScopeGuard([&] { db::silenceTimes().probeAfterMs.store(probeAfter); });
    using Away = pvtest::ServerAway;
    const struct {
        const char* name;
        std::function<void(frmPVCh&, const QString&, pvtest::ThroughRelay*)> road;
    } cases[] = {
        {"Print Cheque, the cheque window not open",
         [](frmPVCh& w, const QString&, pvtest::ThroughRelay* silent) {
             Forms::unload<frmMain>();
             const Away away(silent);
             QTest::mouseClick(w.Command11, Qt::LeftButton);
         }},
        {"Print Cheque, the cheque window open",
         [](frmPVCh& w, const QString&, pvtest::ThroughRelay* silent) {
             form<frmMain>();
             const Away away(silent);
             QTest::mouseClick(w.Command11, Qt::LeftButton);
         }},
        {"Find Voucher",
         [](frmPVCh&, const QString& voucher, pvtest::ThroughRelay* silent) {
             form<frmMain>();
             const Away away(silent);
             pvtest::dialogs().inputs.push_back(voucher);
             form<frmMain>().findV_Click();
         }},
        {"New, then Save",
         [](frmPVCh& w, const QString&, pvtest::ThroughRelay* silent) {
             const Away away(silent);
             QTest::mouseClick(w.Command13, Qt::LeftButton);
             frmPVCh& fresh = open();
             fresh.txtPay->setFocus();
             type("Payee T");
             typeInto(fresh, 1, 4, "50");
             key(Qt::Key_Return);
             QTest::mouseClick(fresh.cmd, Qt::LeftButton);
         }},
        {"the cheque window opened",
         [](frmPVCh&, const QString&, pvtest::ThroughRelay* silent) {
             Forms::unload<frmMain>();
             const Away away(silent);
             form<frmMain>();
         }},
    };
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "stopped");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::optional<pvtest::ThroughRelay> relay;
            if (silent)
                relay.emplace();
            frmPVCh& w = typedCheque("HUN-1", "Payee S", "40");
            QTest::mouseClick(w.cmd, Qt::LeftButton);
            ASSERT_TRUE(w.Command11->isVisible()) << pvtest::dialogs().lastText().toStdString();
            const QString voucher = w.txtNo->text();
            const int cheques = count("tblChequeDet");
            const int printed = count("tblChequeDet", "status = 'Printed'");
            pvtest::dialogs().clear();
            c.road(w, voucher, relay ? &*relay : nullptr);
            EXPECT_FALSE(relay && relay->relay().gaveUp()) << "given up by the program, not by the test's patience";
            const QStringList texts = pvtest::dialogs().texts();
            ASSERT_EQ(texts.size(), 1) << texts.join("\n---\n").toStdString();
            EXPECT_TRUE(texts[0].contains(con().lostServerText())) << texts[0].toStdString();
            for (const char* raw : {"SELECT", "INSERT", "QPSQL", "FATAL", "not open", "Please select", "Amount is Zero"})
                EXPECT_FALSE(texts[0].contains(QLatin1String(raw))) << raw << " in: " << texts[0].toStdString();
            Forms::unloadAll();
            relay.reset();
            ASSERT_TRUE(openMainConnection());
            EXPECT_EQ(count("tblChequeDet"), cheques) << "nothing stored";
            EXPECT_EQ(count("tblChequeDet", "status = 'Printed'"), printed) << "nothing printed";
        }
    }
    setChequePrinterSource({});
    cheque::setVoucherOpeners({}, {});
}

TEST_F(PVChTest, ThePayeeBoxOffersTheChequeWindowsPayeesFromTheProcesssList)
{
    ASSERT_NO_FATAL_FAILURE(pvtest::addMixedPayees(con(), 1));
    db::Connection other(QStringLiteral("other-desktop"));
    ASSERT_TRUE(other.open(con().connInfo()));
    for (const bool changed : {false, true}) {
        if (changed) {
            ASSERT_NO_FATAL_FAILURE(pvtest::changePayeesElsewhere(other, 1));
        }
        SCOPED_TRACE(changed ? "after another desktop's changes" : "as stored");
        frmPVCh& w = open();
        const QStringList shown = pvtest::boxItems(w.txtPay);
        EXPECT_EQ(shown, pvtest::queriedNames(con(), 1, pvtest::PayeeBox::Offered));
        EXPECT_TRUE(pvtest::takenFromTheList(shown)) << "the names were read again";
        EXPECT_EQ(w.txtPay->currentIndex(), -1);
        Forms::unload<frmPVCh>();
        pvtest::flushDeletes();
    }
}

