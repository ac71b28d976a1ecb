// The manual batch window as a user types a batch into its grid: the row a
// new cheque starts, the editors of the columns, removal and renumbering,
// rows seeded from a named batch, the print run and the store.
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>

#include "batch_fixture.h"
#include "batches/batchstore.h"
#include "batches/frmManual.h"
#include "batches/series.h"
#include "chequewindow/menuwindows.h"
#include "data/chequestore.h"
#include "scripted_dialogs.h"

using namespace pv;
using namespace pv::batches;
using Kind = pvtest::RecordingChequePrinter::Call::Kind;

namespace {

class ManualTest : public pvtest::BatchTest {
protected:
    static frmManual& openManual()
    {
        installBatchWindows();
        pv::cheque::openBatchWindow(pv::cheque::BatchWindowKind::ManualBatch, nullptr);
        pv::cheque::setBatchWindowOpener({});
        frmManual& w = form<frmManual>();
        w.activateWindow();
        w.Form_Activate();
        QApplication::processEvents();
        return w;
    }

    static QPoint cell(frmManual& w, int r, int c)
    {
        return w.fg->visualRect(w.fg->model()->index(r - 1, c)).center();
    }

    // Clicks the cell and opens its editor with the edit key; the editor
    // then has the focus.
    static QWidget* openEditor(frmManual& w, int r, int c)
    {
        QTest::mouseClick(w.fg->viewport(), Qt::LeftButton, {}, cell(w, r, c));
        QTest::keyClick(w.fg, Qt::Key_F2);
        return QApplication::focusWidget();
    }

    // Types into the cell's editor over what it holds, then Enter.
    static void typeCell(frmManual& w, int r, int c, const QString& text)
    {
        QWidget* editor = openEditor(w, r, c);
        ASSERT_NE(editor, w.fg) << "no editor opened";
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        pvtest::typeKeys(editor, text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();   // the editor commits and closes through the event loop
    }

    static QStringList column(const frmManual& w, int c)
    {
        QStringList out;
        for (int r = 1; r < w.fg->rows(); ++r)
            out << w.fg->textMatrix(r, c);
        return out;
    }

    // A batch of three payees seeded through "Set Data" from 31-01-2026,
    // monthly, numbers from 000101.
    static frmManual& seeded()
    {
        for (const char* payee : {"ACME TRADING", "Beta Supplies", "ZETA STORES"})
            EXPECT_TRUE(addBatchMember(con(), 1, "RENT", payee));
        frmManual& w = openManual();
        w.cmbBatch->setCurrentIndex(w.cmbBatch->findText("RENT"));
        w.dt->setDate(QDate(2026, 1, 31));
        w.Option2->setChecked(true);
        w.txtInt->setText("1");
        w.txtAmt->setText("100");
        w.txtCno->setText("000101");
        click(w.Command3);
        return w;
    }
};

} // namespace

TEST_F(ManualTest, ANewRowStartsWithItsNumberDateAndBank)
{
    frmManual& w = openManual();
    EXPECT_FALSE(form<frmManual>().cmbBatch->isVisible());
    EXPECT_EQ(w.fg->rows(), 2) << "one empty cheque row";
    EXPECT_EQ(w.fg->textMatrix(0, colNumber), "Cheque#");
    const QString today = dateText(QDate::currentDate());

    typeCell(w, 1, colPayee, "ACME TRADING");
    EXPECT_EQ(w.gridRows()[0], (QStringList{"1", today, "ACME TRADING", "", "NB-001", "", "", "", ""}));
    typeCell(w, 1, colNumber, "45");
    typeCell(w, 1, colAmount, "12.5");
    EXPECT_EQ(w.fg->textMatrix(1, colNumber), "000045");
    EXPECT_EQ(w.fg->textMatrix(1, colAmount), "12.50");
    // The limits of the number columns: a seventh digit and an eighth stay
    // as typed, and the cell left says why it cannot hold them.
    typeCell(w, 1, colNumber, "1234567");
    EXPECT_EQ(w.fg->textMatrix(1, colNumber), "1234567");
    EXPECT_EQ(pvtest::dialogs().lastText(),
              "The cheque number of row 1 \"1234567\" is larger than the column takes (999,999).");
    typeCell(w, 1, colAmount, "123456789.555");
    EXPECT_EQ(w.fg->textMatrix(1, colAmount), "123456789.555");
    EXPECT_EQ(pvtest::dialogs().lastText(),
              "The amount of row 1 \"123456789.555\" is larger than the column takes (9,999,999).");
    typeCell(w, 1, colNumber, "45");
    typeCell(w, 1, colAmount, "12.5");
    EXPECT_EQ(w.fg->textMatrix(1, colAmount), "12.50");

    // The date editor offers today and writes the grid's date format.
    auto* date = qobject_cast<QDateEdit*>(openEditor(w, 1, colChequeDate));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->date(), QDate::currentDate());
    date->setDate(QDate(2026, 2, 28));
    QTest::keyClick(date, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w.fg->textMatrix(1, colChequeDate), "28-02-2026");

    // The bank column cannot be edited.
    EXPECT_EQ(openEditor(w, 1, colBank), w.fg);
    EXPECT_EQ(w.fg->textMatrix(1, colBank), "NB-001");

    // Typing in the trailing empty row starts the next cheque.
    typeCell(w, 2, colPayee, "Someone New");
    EXPECT_EQ(w.fg->rows(), 3);
    EXPECT_EQ(w.gridRows()[1], (QStringList{"2", today, "Someone New", "", "NB-001", "", "", "", ""}));
    // Escape in the trailing row leaves no row behind.
    QWidget* editor = openEditor(w, 3, colRef);
    ASSERT_NE(editor, w.fg);
    EXPECT_EQ(w.fg->rows(), 4);
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(w.fg->rows(), 3);
    // "&Add Row" adds an empty one.
    click(w.Command9);
    EXPECT_EQ(w.fg->rows(), 4);
    EXPECT_EQ(w.rowFault(), "Row 2: the amount \"\" is not a number.");
}

TEST_F(ManualTest, SetDataStepsEveryDateFromTheFirstAndDeleteAsksThenRenumbers)
{
    frmManual& w = seeded();
    EXPECT_EQ(column(w, colPayee), (QStringList{"ACME TRADING", "Beta Supplies", "ZETA STORES"}));
    EXPECT_EQ(column(w, colChequeDate), (QStringList{"31-01-2026", "28-02-2026", "31-03-2026"}));
    EXPECT_EQ(column(w, colNumber), (QStringList{"000101", "000102", "000103"}));
    EXPECT_EQ(column(w, colAmount), QStringList(3, "100.00"));
    EXPECT_EQ(column(w, colBank), QStringList(3, "NB-001"));
    EXPECT_TRUE(w.checkValid());

    // Days, 30 each, still from the first date.
    w.Option1->setChecked(true);
    w.txtInt->setText("30");
    click(w.Command3);
    EXPECT_EQ(column(w, colChequeDate), (QStringList{"31-01-2026", "02-03-2026", "01-04-2026"}));

    // Delete asks; No keeps the row.
    QTest::mouseClick(w.fg->viewport(), Qt::LeftButton, {}, cell(w, 2, colRef));
    pvtest::dialogs().answers = {dlg::Answer::No};
    QTest::keyClick(w.fg, Qt::Key_Delete);
    EXPECT_EQ(pvtest::dialogs().lastText(), w.lblRemove->text());
    EXPECT_EQ(w.fg->rows(), 4);
    // Yes removes it and renumbers from the first number.
    typeCell(w, 3, colNumber, "999");
    QTest::mouseClick(w.fg->viewport(), Qt::LeftButton, {}, cell(w, 1, colRef));
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    QTest::keyClick(w.fg, Qt::Key_Delete);
    EXPECT_EQ(column(w, colPayee), (QStringList{"Beta Supplies", "ZETA STORES"}));
    EXPECT_EQ(column(w, colSerial), (QStringList{"1", "2"}));
    EXPECT_EQ(column(w, colNumber), (QStringList{"000101", "000102"}));
}

// The number and amount cells take the digits and separators of other
// scripts as the numbers they name, and the rows are stored so.
TEST_F(ManualTest, CellsTypedInOtherScriptsHoldTheNumbersTheyName)
{
    frmManual& w = seeded();
    typeCell(w, 1, colAmount, QString::fromUtf16(u"١٢٫٥"));
    typeCell(w, 2, colAmount, QString::fromUtf16(u"１２３．４５"));
    typeCell(w, 3, colAmount, QString::fromUtf16(u"𝟙𝟚"));
    typeCell(w, 3, colNumber, QString::fromUtf16(u"٤٥٦"));
    EXPECT_EQ(column(w, colAmount), (QStringList{"12.50", "123.45", "12.00"}));
    EXPECT_EQ(column(w, colNumber), (QStringList{"000101", "000102", "000456"}));
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command6);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Successfully copied ");
    const std::unique_ptr<db::Connection> other = otherDesktop();
    db::RecordSet rs(*other);
    ASSERT_TRUE(rs.open("SELECT cno, amt FROM tblChequeDet WHERE AccAutokey = ? ORDER BY cno", {first}));
    QStringList rows;
    for (; !rs.eof(); rs.moveNext())
        rows << QString::number(rs.integer(0)) + " " + rs.money(1).toString(2);
    EXPECT_EQ(rows, (QStringList{"101 12.50", "102 123.45", "456 12.00"}));
}

// A number cell keeps every key typed into it: a separator where it means
// nothing, in any script, a sign or a fraction of a cheque number stays as
// typed, the cell left says why, naming it, and the batch is neither stored
// nor printed. Marks of text direction and grouping spaces are read as what
// they mean. (A key refused mid-number would run the digits around it
// together: "١٢،٥" stored as 125.00.)
TEST_F(ManualTest, ANumberCellKeepsWhatWasTypedAndRefusesItNamingTheCell)
{
    frmManual& w = seeded();
    const auto unreadable = [](const char* cell, const QString& typed) {
        return QStringLiteral("%1 \"%2\" cannot be read as a number: a separator stands where a number has none.")
            .arg(QLatin1String(cell), typed);
    };
    const struct {
        const char* name;
        int row;
        int col;
        const char16_t* typed;
        QString said;   // %1: the typed text
    } refused[] = {
        {"Arabic comma as a decimal comma", 1, colAmount, u"١٢،٥", unreadable("The amount of row 1", "%1")},
        {"full-width comma as a decimal comma", 2, colAmount, u"１２，５", unreadable("The amount of row 2", "%1")},
        {"Arabic thousands separator before two digits", 3, colAmount, u"١٢٬٣٤", unreadable("The amount of row 3", "%1")},
        {"Latin decimal comma", 1, colAmount, u"12,5", unreadable("The amount of row 1", "%1")},
        {"a no-break space between single digits", 2, colAmount, u"1\u00A02", unreadable("The amount of row 2", "%1")},
        {"points grouping and a decimal comma", 3, colAmount, u"1.234,56", unreadable("The amount of row 3", "%1")},
        {"a comma beside a grouping space", 1, colAmount, u"1\u00A0234,567", unreadable("The amount of row 1", "%1")},
        {"a sign", 3, colAmount, u"-5", "The amount of row 3 \"%1\" is below 0."},
        {"a third decimal", 1, colAmount, u"١٢٫٣٤٥", "The amount of row 1 \"%1\" has more decimals than the account keeps (2)."},
        {"a fraction of a cheque number", 2, colNumber, u"٤٥٫٥", "The cheque number of row 2 \"%1\" is not a whole number."},
        {"Arabic thousands separator in a cheque number", 3, colNumber, u"٤٬٥", unreadable("The cheque number of row 3", "%1")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const QString typed = QString::fromUtf16(c.typed);
        const QString kept = w.fg->textMatrix(c.row, c.col == colAmount ? colNumber : colAmount);
        pvtest::dialogs().clear();
        typeCell(w, c.row, c.col, typed);
        EXPECT_EQ(w.fg->textMatrix(c.row, c.col), typed);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{c.said.arg(typed)});
        EXPECT_EQ(w.fg->textMatrix(c.row, c.col == colAmount ? colNumber : colAmount), kept);
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(w.Command6), static_cast<QAbstractButton*>(w.Command1)}) {
            pvtest::dialogs().clear();
            pvtest::dialogs().answers = {dlg::Answer::Yes};
            click(b);
            EXPECT_EQ(pvtest::dialogs().texts(),
                      QStringList{"Cannot Continue\nCheck Date and the Amount Column\n" + c.said.arg(typed)});
        }
        EXPECT_FALSE(w.running());
        EXPECT_EQ(count(), 0);
        // Mended, the cell reads again.
        QTest::mouseClick(w.fg->viewport(), Qt::LeftButton, {}, cell(w, c.row, colRef));
        typeCell(w, c.row, c.col, c.col == colAmount ? "100" : QString::number(100 + c.row));
    }

    // Direction marks that text copied from a right-to-left page carries,
    // and spaces between groups of three, read as what they mean.
    const struct {
        int row;
        const char16_t* typed;
        const char* shown;
    } read[] = {
        {1, u"\u200F١٢٫٥\u200F", "12.50"},
        {2, u"1\u00A0234.5", "1234.50"},
        {3, u"\u061C١\u202F٢٣٤\u200E", "1234.00"},
    };
    pvtest::dialogs().clear();
    // A comma between groups of three is read.
    typeCell(w, 1, colAmount, "1,234.56");
    EXPECT_EQ(w.fg->textMatrix(1, colAmount), "1234.56");
    QTest::mouseClick(w.fg->viewport(), Qt::LeftButton, {}, cell(w, 1, colRef));
    for (const auto& c : read) {
        typeCell(w, c.row, colAmount, QString::fromUtf16(c.typed));
        EXPECT_EQ(w.fg->textMatrix(c.row, colAmount), c.shown);
    }
    EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join("\n").toStdString();
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command6);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Successfully copied ");
    const std::unique_ptr<db::Connection> other = otherDesktop();
    db::RecordSet rs(*other);
    ASSERT_TRUE(rs.open("SELECT amt FROM tblChequeDet WHERE AccAutokey = ? ORDER BY cno", {first}));
    QStringList amounts;
    for (; !rs.eof(); rs.moveNext())
        amounts << rs.money(0).toString(2);
    EXPECT_EQ(amounts, (QStringList{"12.50", "1234.50", "1234.00"}));
}

// The manual batch's amount box reads a typed amount as the cheque window
// reads its figures: a decimal comma, or a comma beside a grouping space, is
// refused by "Set Data" naming the box, the text kept, and makes no rows.
TEST_F(ManualTest, TheAmountBoxReadsATypedAmountAsTheChequeWindowDoes)
{
    frmManual& w = seeded();
    const auto& cases = typedAmounts;
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        w.txtAmt->setFocus();
        w.txtAmt->selectAll();
        pvtest::typeKeys(w.txtAmt, typed);
        QTest::keyClick(w.txtAmt, Qt::Key_Tab);
        pvtest::dialogs().clear();
        click(w.Command3);
        if (c.shown) {
            EXPECT_EQ(w.txtAmt->text(), c.shown);
            EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
            EXPECT_EQ(column(w, colAmount), QStringList(3, c.shown));
        } else {
            EXPECT_EQ(w.txtAmt->text(), typed) << "kept for the user to mend";
            EXPECT_EQ(pvtest::dialogs().texts(), QStringList{refusalOf("The amount", c)});
            EXPECT_EQ(column(w, colAmount), QStringList(3, "100.00")) << "the rows as they were";
        }
    }
}

TEST_F(ManualTest, StoringIsAllRowsOrNoneWithTheRowNamed)
{
    frmManual& w = seeded();
    // A payee is needed.
    w.fg->setTextMatrix(2, colPayee, "");
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command6);
    EXPECT_EQ(pvtest::dialogs().lastText(),
              "Cannot Continue\nCheck Date and the Amount Column\nRow 2: the payee is empty.");
    typeCell(w, 2, colPayee, "Beta Supplies");

    // A zero amount and a number the account has issued are refused; nothing is stored.
    store::ChequeRow earlier;
    earlier.accAutokey = first;
    earlier.compAutokey = 1;
    earlier.party = "Earlier";
    earlier.odate = earlier.cdate = QDate(2026, 1, 1);
    earlier.amt = *Currency::parse("5");
    earlier.bank = "NB-001";
    earlier.cno = 103;
    earlier.userAutokey = 1;
    earlier.status = "Printed";
    ASSERT_TRUE(store::storeCheque(con(), earlier, store::Numbering::Unused).stored());
    typeCell(w, 1, colAmount, "0");
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command6);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Nothing was stored. Row 1: the amount is 0.");
    typeCell(w, 1, colAmount, "100");
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command6);
    EXPECT_EQ(pvtest::dialogs().lastText(),
              "Nothing was stored. Row 3: the cheque number 000103 is in the register of this account already.");
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(w.fg->rows(), 4);

    typeCell(w, 3, colNumber, "104");
    pvtest::dialogs().answers = {dlg::Answer::No};
    click(w.Command6);
    EXPECT_EQ(count(), 1);
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command6);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Successfully copied ");
    EXPECT_EQ(count("AccAutokey = ? AND status = 'Printed' AND cno IN (101, 102, 104)", {first}), 3);
    EXPECT_EQ(w.fg->rows(), 2) << "one empty row again";
}

TEST_F(ManualTest, StartPrintingRunsTheRowsThroughTheChequeWindow)
{
    frmManual& w = openManual();
    // The fresh window's empty row cannot be printed.
    click(w.Command1);
    EXPECT_TRUE(pvtest::dialogs().lastText().startsWith("Cannot Continue\nCheck Date and the Amount Column\n"));
    (void)w;
    Forms::unload<frmManual>();

    frmManual& s = seeded();
    s.Timer1->setInterval(0);
    shown = second;   // the cheque window shows another account by the time the ticks come
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(s.Command1);
    EXPECT_TRUE(s.running());
    QTRY_VERIFY_WITH_TIMEOUT(!s.running(), pvtest::patienceMs);
    ASSERT_EQ(printer.printed.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(printer.printed[i].account, first);
        EXPECT_TRUE(printer.printed[i].request.record);
        EXPECT_EQ(printer.printed[i].entry.number, qint64(101 + i));
    }
    EXPECT_EQ(printer.printed[2].entry.payee, "ZETA STORES");
    EXPECT_EQ(printer.openRuns(), 0);
    EXPECT_EQ(s.fg->rows(), 2);
}

TEST_F(ManualTest, ImportReadsTheSheetIntoTheGrid)
{
    frmManual& w = openManual();
    pvtest::dialogs().files = {""};
    w.Command8->click();
    EXPECT_EQ(pvtest::dialogs().lastText(), "Cancel was pressed");
    pvtest::dialogs().files = {QStringLiteral(PV_BATCH_FIXTURES "/batch.xls")};
    w.Command8->click();
    w.Command7->click();
    EXPECT_EQ(pvtest::dialogs().lastText(), "Select the worksheet!");
    w.Combo1->setCurrentIndex(0);
    w.Command7->click();
    ASSERT_EQ(w.fg->rows(), 4);
    EXPECT_EQ(w.gridRows()[1], (QStringList{"2", dateText(QDate::currentDate()), "Acme Trading", "31-03-2026", "NB-001",
                                            "000123", "INV 1", "1250.50", ""}));
}
