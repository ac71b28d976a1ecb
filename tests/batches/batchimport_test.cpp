// Batch rows from a spreadsheet: cells copied to the clipboard and pasted
// into a batch window, and a workbook's sheet read by the import.
#include <QClipboard>
#include <QGuiApplication>

#include "batch_fixture.h"
#include "batches/batchstore.h"
#include "batches/series.h"
#include "core/controlhelpers.h"
#include "platform/spreadsheet.h"
#include "scripted_dialogs.h"

using namespace pv;
using namespace pv::batches;

namespace {

// Adds a date helper and a workbook written on the fly to the batch fixture, so the xlsx and xls
// imports are checked against the same rows.
class BatchImportTest : public pvtest::BatchTest {
protected:
    // The second grid column of every pasted or imported row holds this date text, so the expected
    // rows are built with it.
    static QString today() { return dateText(QDate::currentDate()); }

    // The sheet of the xls fixture, written as .xlsx.
    static QString xlsxFixture()
    {
        // Row 0 is a heading of text cells, which the import reads as an ordinary row. Cheque
        // number 000123 is a text cell so its zeros stay; 124 is a number cell.
        const QString path = QDir(pvtest::tempDir()).filePath("batch.xlsx");
        sheet::WorkbookWriter w(path);
        // EXPECT rather than ASSERT: a fatal gtest assertion returns from the function, so it can
        // only be used in a function returning void.
        EXPECT_TRUE(w.setSheetName("Cheques"));
        const QStringList heading{"Payee", "Cheque Date", "Bank", "Cheque No", "Ref", "Amount"};
        for (int c = 0; c < heading.size(); ++c)
            w.writeText(0, c, heading[c]);
        w.writeText(1, 0, "Acme Trading");
        w.writeDate(1, 1, QDate(2026, 3, 31));
        // The sheet's bank text does not reach the grid: the expected rows show the window's
        // account, NB-001.
        w.writeText(1, 2, "Other Bank");
        w.writeText(1, 3, "000123");
        w.writeText(1, 4, "INV 1");
        w.writeNumber(1, 5, 1250.5);
        w.writeText(2, 0, "Beta Supplies");
        w.writeDate(2, 1, QDate(2026, 4, 30));
        w.writeText(2, 2, "Other Bank");
        w.writeNumber(2, 3, 124);
        w.writeText(2, 4, "INV 2");
        w.writeNumber(2, 5, 75);
        EXPECT_TRUE(w.save());
        return path;
    }
};

} // namespace

TEST_F(BatchImportTest, PastedLinesBecomeRowsWhateverTheLineEnds)
{
    auto& w = open<frmNBatch>();
    const QString line1 = "Acme Trading\t31-03-2026\t000123\tINV 1\t1250.5";
    const QString line2 = "Beta Supplies\t2026-04-30\t124\tINV 2\t75";
    // Columns: serial, today, payee, cheque date, bank, number, ref, amount and an empty last one.
    // "1250.5" shows with the two decimals chqDec "100" keeps, and both date styles show as
    // day-month-year.
    const QStringList row1{"1", today(), "Acme Trading", "31-03-2026", "NB-001", "000123", "INV 1", "1250.50", ""};
    const QStringList row2{"2", today(), "Beta Supplies", "30-04-2026", "NB-001", "124", "INV 2", "75.00", ""};
    struct Case {
        const char* name;
        QString text;
        QVector<QStringList> rows;
    };
    // Each case pastes afresh and the grid then holds only that paste's rows. A final line end, CR
    // LF or LF alone, adds no empty row, and an empty paste leaves no rows yet a valid grid.
    const Case cases[] = {
        {"CR LF after each line", line1 + "\r\n" + line2 + "\r\n", {row1, row2}},
        {"CR LF, none after the last", line1 + "\r\n" + line2, {row1, row2}},
        {"LF only", line1 + "\n" + line2 + "\n", {row1, row2}},
        {"LF only, none after the last", line1 + "\n" + line2, {row1, row2}},
        {"one line without a line end", line1, {row1}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->setText(c.text);
        click(w.Command9);
        EXPECT_EQ(w.gridRows(), c.rows);
        EXPECT_EQ(w.batchAccount(), first);
        EXPECT_TRUE(w.checkValid());
    }
    // Pasted rows print and store like generated ones.
    QGuiApplication::clipboard()->setText(line1 + "\r\n" + line2 + "\r\n");
    click(w.Command9);
    // Yes is queued for the dialog Command6 raises; the last message shown must equal the text of
    // w.lbl[5].
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command6);
    EXPECT_EQ(pvtest::dialogs().lastText(), w.lbl[5]->text());
    // The text 000123 is stored as the number 123, and both rows go to the shown account.
    EXPECT_EQ(count("AccAutokey = ? AND cno IN (123, 124)", {first}), 2);
}

TEST_F(BatchImportTest, APastedRowThatCannotBeReadIsShownAsPastedAndRefused)
{
    auto& w = open<frmNBatch>();
    struct Case {
        const char* name;
        const char* line2;
        int column;
        const char* shown;
        const char* reason;
    };
    // Each fault sits in row 2 between two readable rows, so the message must name the right row.
    // The faulty column keeps the text exactly as pasted.
    const Case cases[] = {
        {"a date that is no date", "Beta\tsoon\t124\tINV 2\t75", colChequeDate, "soon",
         "Row 2: the cheque date \"soon\" cannot be read."},
        {"an amount that is no number", "Beta\t30-04-2026\t124\tINV 2\tseventy", colAmount, "seventy",
         "Row 2: the amount \"seventy\" is not a number."},
        {"an empty line", "", colChequeDate, "", "Row 2: the amount \"\" is not a number."},
        {"a number that is no number", "Beta\t30-04-2026\tA-124\tINV 2\t75", colNumber, "A-124",
         "Row 2: the cheque number \"A-124\" is not a number."},
        // an amount read as the cheque window reads its figures: a decimal
        // comma, or a comma beside a grouping space, is never read with the
        // comma dropped
        {"a decimal comma", "Beta\t30-04-2026\t124\tINV 2\t12,5", colAmount, "12,5",
         "Row 2: the amount \"12,5\" cannot be read as a number: a separator stands where a number has none."},
        {"points grouping and a decimal comma", "Beta\t30-04-2026\t124\tINV 2\t1.234,56", colAmount, "1.234,56",
         "Row 2: the amount \"1.234,56\" cannot be read as a number: a separator stands where a number has none."},
        {"a no-break space grouping and a comma", "Beta\t30-04-2026\t124\tINV 2\t1\u00A0234,567", colAmount,
         "1\u00A0234,567",
         "Row 2: the amount \"1\u00A0234,567\" cannot be read as a number: a separator stands where a number has "
         "none."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->setText(QString("Acme\t31-03-2026\t000123\tINV 1\t10\r\n") + c.line2 +
                                              "\r\nZeta\t01-05-2026\t125\t\t5\r\n");
        click(w.Command9);
        // Row 0 of FG is its heading, so three pasted lines make four rows.
        ASSERT_EQ(w.FG->rows(), 4);
        EXPECT_EQ(w.FG->textMatrix(2, c.column), c.shown);
        EXPECT_EQ(w.FG->textMatrix(2, colSerial), "2");
        EXPECT_EQ(w.FG->textMatrix(2, colBank), "NB-001");
        // Cleared for each case so that lastText and the queued answers belong to this case only.
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        click(w.Command6);
        // The print (Command6) and Command1 are refused with the same message: the text of
        // w.lbl[0], a line end, then the row's reason.
        EXPECT_EQ(pvtest::dialogs().lastText(), w.lbl[0]->text() + "\n" + c.reason);
        click(w.Command1);
        EXPECT_EQ(pvtest::dialogs().lastText(), w.lbl[0]->text() + "\n" + c.reason);
        EXPECT_FALSE(w.running());
        // A refused run stores nothing in tblChequeDet.
        EXPECT_EQ(count(), 0);
    }
    // Across all cases, nothing reached the recording printer.
    EXPECT_TRUE(printer.calls.empty());
    // A comma between groups of three is read.
    QGuiApplication::clipboard()->setText("Acme\t31-03-2026\t000123\tINV 1\t1,234.56\r\n");
    click(w.Command9);
    // Here the comma is dropped: "1,234.56" becomes 1234.56.
    EXPECT_EQ(column(w, colAmount), QStringList{"1234.56"});
}

// A text cell of a workbook is read as a typed amount is, "," only between
// groups; a numeric cell is the number the workbook holds, exactly.
TEST_F(BatchImportTest, ImportReadsAnAmountCellOfTextAsATypedAmount)
{
    // Rows 0 to 3 hold the amounts as text cells and row 4 holds the same value as a number cell.
    // With no heading, sheet row r is grid row r + 1, so "12,5" is Row 1.
    const QString path = QDir(pvtest::tempDir()).filePath("amounts.xlsx");
    const QStringList texts{"12,5", "1.234,56", QString::fromUtf16(u"1\u00A0234,567"), "1,234.56"};
    {
        // The writer lives in its own block, so it is destroyed before the window opens the file.
        sheet::WorkbookWriter book(path);
        ASSERT_TRUE(book.setSheetName("Cheques"));
        for (int r = 0; r < texts.size() + 1; ++r) {
            book.writeText(r, 0, "Acme Trading");
            book.writeDate(r, 1, QDate(2026, 3, 31));
            // Cheque numbers 100 to 104 make every row readable apart from its amount.
            book.writeNumber(r, 3, 100 + r);
            if (r < texts.size())
                book.writeText(r, 5, texts[r]);
            else
                book.writeNumber(r, 5, 1234.56);
        }
        ASSERT_TRUE(book.save());
    }
    auto& w = open<frmNBatch>();
    pvtest::dialogs().files = {path};
    w.Command8->click();   // the import's buttons are not shown: pressed as the program would
    w.Combo1->setCurrentIndex(0);
    w.Command7->click();
    // Unreadable text cells stay in the grid as written; the comma-grouped text and the number
    // cell both read as 1234.56.
    EXPECT_EQ(column(w, colAmount), (QStringList{texts[0], texts[1], texts[2], "1234.56", "1234.56"}));
    // Only the first faulty row is named, though rows 2 and 3 cannot be read either.
    EXPECT_EQ(w.rowFault(), "Row 1: the amount \"12,5\" cannot be read as a number: a separator stands where a "
                            "number has none.");
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command6);
    // With a faulty row in the grid, the print stores nothing.
    EXPECT_EQ(count(), 0);
}

TEST_F(BatchImportTest, APasteIntoAThreeDecimalAccountKeepsThreeDecimals)
{
    // chqDec "1000" gives the account three decimals, so 12.5 pads to "12.500" and 0.125 keeps all
    // three.
    session().chqDec = "1000";
    auto& w = open<frmBPrint>();
    QGuiApplication::clipboard()->setText("Acme\t31-03-2026\t7\t\t12.5\r\nBeta\t31-03-2026\t8\t\t0.125\r\n");
    click(w.Command9);
    EXPECT_EQ(column(w, colAmount), (QStringList{"12.500", "0.125"}));
    EXPECT_EQ(column(w, colBank), (QStringList{"NB-001", "NB-001"}));
}

TEST_F(BatchImportTest, ImportReadsEveryRowOfTheSheetHeadingIncluded)
{
    const QString xls = QStringLiteral(PV_BATCH_FIXTURES "/batch.xls");
    // The same rows are read from the .xlsx written above and from the shipped .xls fixture; the
    // loop ends on the .xls path.
    for (const QString& path : {xlsxFixture(), xls}) {
        SCOPED_TRACE(path.toStdString());
        auto& w = open<frmNBatch>();
        pvtest::dialogs().files = {path};
        w.Command8->click();   // the import's buttons are not shown: pressed as the program would
        EXPECT_EQ(w.Text1->text(), path);
        ASSERT_GE(w.Combo1->count(), 1);
        EXPECT_EQ(w.Combo1->itemText(0), "Cheques");
        w.Combo1->setCurrentIndex(0);
        w.Command7->click();
        ASSERT_EQ(w.FG->rows(), 4);
        // The heading becomes grid row 1 like any other row, with its texts in the payee, date,
        // number, ref and amount columns.
        EXPECT_EQ(w.gridRows()[0],
                  (QStringList{"1", today(), "Payee", "Cheque Date", "NB-001", "Cheque No", "Ref", "Amount", ""}));
        EXPECT_EQ(w.gridRows()[1],
                  (QStringList{"2", today(), "Acme Trading", "31-03-2026", "NB-001", "000123", "INV 1", "1250.50", ""}));
        EXPECT_EQ(w.gridRows()[2],
                  (QStringList{"3", today(), "Beta Supplies", "30-04-2026", "NB-001", "124", "INV 2", "75.00", ""}));
        // The heading row is refused by the check until the user removes it.
        EXPECT_EQ(w.rowFault(), "Row 1: the amount \"Amount\" is not a number.");
        // Two answers are queued, Yes then No, for the dialogs the delete may raise.
        pvtest::dialogs().answers = {dlg::Answer::Yes, dlg::Answer::No};
        // Grid row 1 is the heading row, so the Delete key removes it and the check then passes.
        selectRow(w, 1);
        QTest::keyClick(w.FG->view(), Qt::Key_Delete);
        EXPECT_TRUE(w.checkValid());
        // The import records the workbook path and sheet name as settings, which are read back
        // here.
        EXPECT_EQ(getRegValue("Quelvar", "Excel", "name", ""), path);
        EXPECT_EQ(getRegValue("Quelvar", "Excel", "sheet", ""), "Cheques");
        // Unloaded so that the next pass, and the frmBPrint window after the loop, start from a
        // fresh form.
        Forms::unload<frmNBatch>();
    }
    // The next opening offers the workbook and sheet again.
    auto& w = open<frmBPrint>();
    // The last pass imported the .xls, so its path and sheet are what a different batch window
    // offers.
    EXPECT_EQ(w.Text1->text(), xls);
    EXPECT_EQ(w.Combo1->currentText(), "Cheques");
}

TEST_F(BatchImportTest, ImportRefusalsSayWhyAndKeepTheGrid)
{
    auto& w = open<frmNBatch>();
    generate(w, 3, "000001");
    const auto rows = w.gridRows();

    // An empty file name from the open dialog is reported as "Cancelled".
    pvtest::dialogs().files = {""};
    w.Command8->click();
    EXPECT_EQ(pvtest::dialogs().lastText(), "Cancelled");

    // A file named .xlsx that holds plain text gives a message naming the file, and no sheet is
    // offered.
    const QString notes = QDir(pvtest::tempDir()).filePath("notes.xlsx");
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no workbook");
    f.close();
    pvtest::dialogs().files = {notes};
    w.Command8->click();
    EXPECT_TRUE(pvtest::dialogs().lastText().contains("notes.xlsx")) << pvtest::dialogs().lastText().toStdString();
    EXPECT_EQ(w.Combo1->count(), 0);

    // With no sheet name, the read stops with the text of w.lbl[6], shown with the critical icon.
    w.Combo1->setEditText("");
    w.Command7->click();
    EXPECT_EQ(pvtest::dialogs().lastText(), w.lbl[6]->text());
    EXPECT_EQ(pvtest::dialogs().messages.back().icon, dlg::Icon::Critical);

    // A real workbook with a sheet name it lacks gives a message naming "Gone".
    pvtest::dialogs().files = {xlsxFixture()};
    w.Command8->click();
    w.Combo1->setEditText("Gone");
    w.Command7->click();
    EXPECT_TRUE(pvtest::dialogs().lastText().contains("Gone"));
    // None of the four refusals touched the three generated rows.
    EXPECT_EQ(w.gridRows(), rows);
}

// A sheet the reader cannot read (one cell in the last column and row: a
// used range too large to hold) is a message naming the file and the sheet,
// never an empty import; the grid keeps its rows.
TEST_F(BatchImportTest, ASheetThatCannotBeReadIsNamed)
{
    auto& w = open<frmNBatch>();
    // Two generated rows give the grid something to keep when the read fails.
    generate(w, 2, "000001");
    const auto rows = w.gridRows();
    const QString far = QDir(QStringLiteral(PV_BATCH_FIXTURES "/../../platform/damaged")).filePath("xlsx-far-cell.xlsx");
    pvtest::dialogs().files = {far};
    w.Command8->click();
    ASSERT_GE(w.Combo1->findText("Payees"), 0);
    w.Combo1->setCurrentIndex(w.Combo1->findText("Payees"));
    w.Command7->click();
    const QString shown = pvtest::dialogs().lastText();
    // The file may be named with a native absolute path or as given, so either form is accepted.
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(QFileInfo(far).absoluteFilePath())) || shown.contains(far)) << shown.toStdString();
    EXPECT_TRUE(shown.contains("the sheet \"Payees\" cannot be read")) << shown.toStdString();
    EXPECT_EQ(pvtest::dialogs().messages.back().icon, dlg::Icon::Critical);
    EXPECT_EQ(w.gridRows(), rows);
}

// Amounts a program wrote as its doubles (0.07 as 0.07000000000000001, 8.2
// as 8.199999999999999) import as the spreadsheet shows them; an amount with
// more decimals than the account keeps, beyond what an amount holds, or
// held with more significant digits than a workbook's number keeps exactly,
// is refused naming its cell, never rounded, and the grid keeps its rows.
TEST_F(BatchImportTest, AmountsImportAsShownOrAreRefusedNamingTheCell)
{
    struct Case {
        const char* chqDec;
        double amount;
        const char* shown;   // nothing: refused
        const char* says;
    };
    // As doubles, 0.1 + 0.2 is 0.30000000000000004 and 4.35 * 100 is 434.99999999999994; both show
    // as the two-decimal value. 12.345 passes with three decimals but is refused with two.
    const Case cases[] = {
        {"100", 0.07, "0.07", ""},
        {"100", 8.2, "8.20", ""},
        {"100", 1234567.89, "1234567.89", ""},
        {"100", 0.1 + 0.2, "0.30", ""},
        {"100", -25.5, "-25.50", ""},
        {"100", 4.35 * 100, "435.00", ""},
        {"1000", 12.345, "12.345", ""},
        {"100", 12.345, nullptr, "the cell F4 holds the amount 12.345, which has more decimals than the account keeps (2)"},
        {"100", 1.0 / 3, nullptr, "the cell F4 holds the amount 0.333333333333333, which has more decimals"},
        {"100", 1e18, nullptr, "the cell F4 holds the number 1000000000000000000, which is beyond what an amount holds"},
        // Fifteen significant digits are what a workbook's number keeps exactly.
        {"100", 1234567890123.45, "1234567890123.45", ""},
        {"100", 12345678901234.5, "12345678901234.50", ""},
        {"100", 12345678901234.56, nullptr,
         "the cell F4 holds the number 12345678901234.56, which has more significant digits than a workbook's number "
         "keeps exactly (15)"},
        {"100", 99999999999999.99, nullptr, "the cell F4 holds the number 99999999999999.98, which has more significant"},
        {"100", 1234567890123.455, nullptr, "the cell F4 holds the number 1234567890123.455, which has more significant"},
    };
    // The double nearest 99999999999999.99 is 99999999999999.984375, which is why its message
    // writes .98.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown ? c.shown : c.says);
        // Set before this case's window is opened.
        session().chqDec = c.chqDec;
        const QString path = QDir(pvtest::tempDir()).filePath("amounts.xlsx");
        {
            sheet::WorkbookWriter book(path);
            EXPECT_TRUE(book.setSheetName("Cheques"));
            // Rows 3 and 4 of the sheet, from column A: the used range starts at A3.
            for (int r : {2, 3}) {
                book.writeText(r, 0, "Acme Trading");
                book.writeText(r, 1, "31-03-2026");
                book.writeText(r, 3, "000123");
                // Column index 5 is F and zero-based row 3 is sheet row 4, hence "F4" in the
                // messages. Row 2 holds a readable 10.0.
                book.writeNumber(r, 5, r == 2 ? 10.0 : c.amount);
            }
            ASSERT_TRUE(book.save());
        }
        auto& w = open<frmNBatch>();
        // One generated row gives the grid something to compare against after a refusal.
        generate(w, 1, "000001");
        const auto before = w.gridRows();
        pvtest::dialogs().clear();
        pvtest::dialogs().files = {path};
        w.Command8->click();
        w.Combo1->setCurrentIndex(w.Combo1->findText("Cheques"));
        w.Command7->click();
        if (c.shown) {
            EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().lastText().toStdString();
            // Index 1 can only hold the tested amount if the import replaced the generated row
            // with the sheet's two rows, the row of 10.0 coming first.
            EXPECT_EQ(column(w, colAmount).value(1), c.shown);
        } else {
            const QString shown = pvtest::dialogs().lastText();
            EXPECT_TRUE(shown.contains("The sheet \"Cheques\" of the file")) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(path))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(c.says)) << shown.toStdString();
            // A refusal leaves the generated row untouched.
            EXPECT_EQ(w.gridRows(), before);
        }
        // Unloaded so that the next case opens a fresh window.
        Forms::unload<frmNBatch>();
    }
}

// An amount of 16 significant digits, as four writers put it in their
// files: refused naming its cell, never taken as the 15 digits shown.
TEST_F(BatchImportTest, AnAmountBeyondFifteenDigitsFromAnyWriterIsRefused)
{
    session().chqDec = "100";
    // The same 16-digit amount as written into xlsx, ods and xls files by four different writers.
    for (const char* file : {"long-amount-xlsxwriter.xlsx", "long-amount-openpyxl.xlsx", "long-amount-odf.ods",
                             "long-amount-xlwt.xls"}) {
        SCOPED_TRACE(file);
        auto& w = open<frmNBatch>();
        generate(w, 1, "000001");
        const auto before = w.gridRows();
        pvtest::dialogs().clear();
        pvtest::dialogs().files = {QStringLiteral(PV_BATCH_FIXTURES "/") + QString::fromLatin1(file)};
        w.Command8->click();
        w.Combo1->setCurrentIndex(w.Combo1->findText("Cheques"));
        w.Command7->click();
        const QString shown = pvtest::dialogs().lastText();
        // In each fixture the amount is in column F of sheet row 3. Every message ends with the
        // full 16-digit number, not the 15 digits a sheet displays.
        EXPECT_TRUE(shown.endsWith(": the cell F3 holds the number 12345678901234.56, which has more significant digits "
                                   "than a workbook's number keeps exactly (15)."))
            << shown.toStdString();
        EXPECT_EQ(w.gridRows(), before);
        Forms::unload<frmNBatch>();
    }
}
