/*
 * Tests report layouts end to end. A layout text, with sections for its paper, parameters, query,
 * page header, detail rows and footer, is written to a temporary file and opened with
 * report::openReport together with an optional selection and parameter values. It is then run on
 * the main connection and either printed to the PDF printer and read back as words with positions
 * in points, or shown in the report window. Positions are checked against the layout's twips
 * divided by 20, since a point is 1/72 inch and a twip 1/1440. Failures are checked through the
 * single message the scripted dialogs record, and the bounds set by report::setQueryLimits through
 * both those messages and the process's peak resident memory.
 */
#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <gtest/gtest.h>

#include "core/session.h"
#include "data/readonlyconnection.h"
#include "data/schema.h"
#include "reports/frmReport.h"
#include "reports/reporthost.h"
#include "reports/reportquery.h"
#include "languagecheck.h"
#include "pdfcheck.h"
#include "platform/printing.h"
#include "platform/settings.h"
#include "program_fixture.h"
#include "scripted_dialogs.h"

using namespace pv;
using pvtest::PdfPage;

namespace {

// Letter paper, half-inch margins: 36 detail rows of 360 twips fit below
// the page header of the first page.
const char* listLayout = R"([Report]
PageWidth = 12240
PageHeight = 15840
LeftMargin = 720
TopMargin = 720
RightMargin = 720
BottomMargin = 720
%1

[Parameters]
company = Number
heading = Text

[Query]
SELECT pvno, party, amount, vdate FROM tblPV
WHERE compAutokey = :company
ORDER BY pvno

[PageHeader]
Height = 1440

[PageHeader.Title]
Type = Field
Parameter = heading
Left = 1440
Top = 0
Width = 4000
Height = 400
Font = Arial, 14, Bold

[Detail]
Height = 360

[Detail.pvno]
Type = Field
Field = pvno
NumberFormat = 00000
Left = 0
Top = 0
Width = 1000
Height = 300

[Detail.party]
Type = Field
Field = party
Left = 1440
Top = 0
Width = 3000
Height = 300

[Detail.amount]
Type = Field
Field = amount
NumberFormat = #,##0.00
Left = 6000
Top = 0
Width = 2000
Height = 300
Align = Right

[Detail.vdate]
Type = Field
Field = vdate
DateFormat = dd-MM-yyyy
Left = 8400
Top = 0
Width = 2000
Height = 300

[ReportFooter]
Height = 600

[ReportFooter.words]
Type = Label
Text =
Left = 0
Top = 120
Width = 9000
Height = 300
)";

// Gives each test its own temporary database, opened as the main connection with the program's
// schema, and a PDF file in the temporary folder where the PDF printer's output is read back from.
class ReportTest : public coretest::ProgramFolder {
protected:
    // gtest skips the test body when SetUp has a fatal failure, so a database that does not open
    // or a schema that is not made ends the test before any voucher is inserted.
    void SetUp() override
    {
        // The program folder is set up first, before the database is opened on top of it.
        ProgramFolder::SetUp();
        ASSERT_TRUE(db::mainCon().open(tdb.connInfo()));
        ASSERT_TRUE(schema::ensure(db::mainCon()).ok);
        pdf = QDir(pvtest::tempDir()).filePath("report.pdf");
        // Saves the PDF path as the File setting of the PdfPrinter section; printed() and the
        // window test read the printed pages back from that path through pvtest::lastPrinted.
        settings::saveSetting("Quelvar", "PdfPrinter", "File", pdf);
    }
    void TearDown() override
    {
        // Closes the main connection before the program folder is torn down, the reverse of the
        // order SetUp used.
        db::mainCon().close();
        ProgramFolder::TearDown();
    }

    QString writeLayout(const QString& name, const QString& text)
    {
        // The full path goes to openReport, while the messages the tests check name only the file
        // part, e.g. list.pvl.
        const QString path = QDir(pvtest::tempDir()).filePath(name);
        coretest::writeFile(path, text.toUtf8());
        return path;
    }
    QString listLayoutFile(const QString& reportKeys = {})
    {
        // Fills the %1 line of the [Report] section. An empty string leaves a blank line there,
        // and e.g. "Selection = amount > 100" gives the layout a selection of its own.
        return writeLayout("list.pvl", QString::fromUtf8(listLayout).arg(reportKeys));
    }

    void voucher(qint64 company, int no, const QString& party, const char* amount, qint64 cheque = 0)
    {
        // All dates are fixed: vdate 2024-06-01 prints as 01-06-2024 under the layout's
        // DateFormat. A failed ASSERT in this void helper ends only the helper, not the calling
        // test.
        ASSERT_TRUE(db::insert(db::mainCon(), "tblPV",
                               {{"pvno", no}, {"bank", "Emirates"}, {"descr", "Rent"}, {"cno", 123},
                                {"amount", amount}, {"party", party}, {"ref", "Rent for May"},
                                {"cdate", QDate(2024, 5, 31)}, {"vdate", QDate(2024, 6, 1)},
                                {"chkAutokey", cheque}, {"compAutokey", company}})
                        .isValid())
            << db::mainCon().lastError().toStdString();
    }

    // Prints the pages on the PDF printer and reads them back.
    QVector<PdfPage> printed(const report::Document& doc)
    {
        print::Printer printer(print::pdfPrinterName());
        QString error;
        // EXPECT rather than ASSERT, so the pages are still read and the caller's page-count check
        // also reports a failed print.
        EXPECT_TRUE(report::printDocument(doc, printer, &error)) << error.toStdString();
        return pvtest::pdfPages(pvtest::lastPrinted(pdf));
    }

    static QStringList wordsOf(const PdfPage& page)
    {
        QStringList out;
        // Keeps the words in page order, duplicates included; the tests only ask whether a word is
        // among them.
        for (const pvtest::PdfWord& w : page.words)
            out << w.text;
        return out;
    }

    // gtest builds the fixture once per test, so each test gets a fresh database and sees only its
    // own vouchers.
    pvtest::TempDatabase tdb;
    QString pdf;
};

} // namespace

TEST_F(ReportTest, DetailRowsRunOntoASecondPageUnderARepeatedHeader)
{
    // Voucher 1 carries 1234.5, so its formatting to 1,234.50 under #,##0.00 can be checked; the
    // others carry 10.
    for (int i = 1; i <= 50; ++i)
        voucher(1, i, QString("Payee%1").arg(i), i == 1 ? "1234.5" : "10");
    // Company 2's voucher is left out by the query's WHERE compAutokey = :company.
    voucher(2, 99, "Elsewhere", "5");

    // The values follow the parameters' order: company 1, heading Vouchers.
    auto report = report::openReport(listLayoutFile(), {}, {1, "Vouchers"});
    ASSERT_TRUE(report.has_value()) << pvtest::dialogs().lastText().toStdString();
    // The footer label's Text is blank in the layout. It is set here so that the footer can be
    // found on the page.
    ASSERT_TRUE(report->setControlProperty("ReportFooter.words", "Text", "End of list"));
    const auto doc = report->run(db::mainCon());
    ASSERT_TRUE(doc.has_value()) << report->error().toStdString();
    // 15840 twips high, less two margins of 720 and the 1440 header, leaves 12960 twips: room for
    // 36 rows of 360. The 50 rows therefore need two pages.
    ASSERT_EQ(doc->pages.size(), 2u);

    const QVector<PdfPage> pages = printed(*doc);
    ASSERT_EQ(pages.size(), 2);
    // 12240 twips are 612 points, 8.5 inches.
    EXPECT_EQ(pages[0].width * 20, 12240) << "the layout's paper";
    EXPECT_EQ(pages[0].height * 20, 15840);
    for (const PdfPage& page : pages) {
        // The header at its twips, on every page: left margin + Left, top margin + Top.
        const pvtest::PdfWord* title = page.find("Vouchers");
        ASSERT_NE(title, nullptr);
        // Left margin 720 + Left 1440 = 2160 twips, 108 points; top margin 720 twips, 36 points.
        EXPECT_NEAR(title->xMin, (720 + 1440) / 20.0, 0.5);
        EXPECT_NEAR(title->yMin, 720 / 20.0, 0.5);
    }
    // Page 1 holds rows 1 to 36, each 360 twips below the one before.
    const QStringList first = wordsOf(pages[0]);
    EXPECT_TRUE(first.contains("Payee36") && !first.contains("Payee37"));
    const pvtest::PdfWord* row1 = pages[0].find("00001");
    ASSERT_NE(row1, nullptr);
    EXPECT_NEAR(row1->xMin, 720 / 20.0, 0.5);
    // The first row starts right below the 1440 header: 720 + 1440 = 2160 twips, 108 points.
    EXPECT_NEAR(row1->yMin, (720 + 1440) / 20.0, 0.5);
    const pvtest::PdfWord* row36 = pages[0].find("00036");
    ASSERT_NE(row36, nullptr);
    // Row 36 is 35 rows further down: 2160 + 12600 = 14760 twips, 738 points.
    EXPECT_NEAR(row36->yMin, (720 + 1440 + 35 * 360) / 20.0, 0.5);
    // A right-aligned amount ends at its box's right edge; a date in its format.
    const pvtest::PdfWord* amount = pages[0].find("1,234.50");
    ASSERT_NE(amount, nullptr);
    // Box right edge 720 + 6000 + 2000 = 8720 twips, 436 points, with a one-point tolerance.
    EXPECT_NEAR(amount->xMax, (720 + 6000 + 2000) / 20.0, 1);
    EXPECT_NEAR(amount->yMin, row1->yMin, 0.5);
    EXPECT_NE(pages[0].find("01-06-2024"), nullptr);
    // Page 2 goes on from row 37 right under its header, then the footer.
    const pvtest::PdfWord* row37 = pages[1].find("00037");
    ASSERT_NE(row37, nullptr);
    // Page 2 restarts the rows right under its own header, at the same 108 points as row 1.
    EXPECT_NEAR(row37->yMin, (720 + 1440) / 20.0, 0.5);
    const QStringList second = wordsOf(pages[1]);
    EXPECT_TRUE(second.contains("Payee50") && !second.contains("Payee36"));
    EXPECT_FALSE(second.contains("Elsewhere")) << "another company's voucher";
    const pvtest::PdfWord* end = pages[1].find("End");
    ASSERT_NE(end, nullptr);
    // The fourteen rows 37 to 50 end at 2160 + 5040 = 7200 twips. The label's Top of 120 puts the
    // footer text at 7320 twips, 366 points.
    EXPECT_NEAR(end->yMin, (720 + 1440 + 14 * 360 + 120) / 20.0, 0.5);
    EXPECT_FALSE(first.contains("End")) << "the footer follows the last row only";
}

TEST_F(ReportTest, ParametersAreTakenInTheirOrderAndAShortListIsRefused)
{
    voucher(1, 7, "Alpha", "10");
    voucher(2, 8, "Beta", "20");
    const QString file = listLayoutFile();

    // The first value is the company, the second the heading.
    auto report = report::openReport(file, {}, {"2", "Second company", "an extra value is not used"});
    // The text "2" is accepted as the Number parameter company.
    ASSERT_TRUE(report.has_value());
    auto doc = report::runReport(*report);
    ASSERT_TRUE(doc.has_value());
    QStringList words = wordsOf(printed(*doc).value(0));
    EXPECT_TRUE(words.contains("Beta") && words.contains("Second") && !words.contains("Alpha")) << words.join(' ').toStdString();

    // One by name after opening without values.
    report = report::openReport(file);
    // Opened with no values, so each parameter has to be set before the report can run.
    ASSERT_TRUE(report.has_value());
    // Parameter names are matched without regard to case.
    EXPECT_TRUE(report->setParameter("COMPANY", 1));
    // The failed run reports through a dialog that names the unset parameter and the layout's file
    // name, not its path.
    EXPECT_FALSE(report::runReport(*report).has_value()) << "the heading has no value yet";
    EXPECT_EQ(pvtest::dialogs().lastText(), "The parameter heading of the report layout list.pvl has no value.");
    EXPECT_TRUE(report->setParameter("heading", "First"));
    // A value that is not a whole number is refused with its reason in error(). Company keeps the
    // 1 set before, as the Alpha row below shows.
    EXPECT_FALSE(report->setParameter("company", "the first"));
    EXPECT_EQ(report->error(), "The value \"the first\" of the parameter company is not a whole number.");
    // The layout has no parameter of that name.
    EXPECT_FALSE(report->setParameter("account", 1));
    doc = report::runReport(*report);
    ASSERT_TRUE(doc.has_value());
    words = wordsOf(printed(*doc).value(0));
    EXPECT_TRUE(words.contains("Alpha") && !words.contains("Beta"));

    pvtest::dialogs().clear();
    // Too few values are refused when the layout is opened, before any query runs.
    EXPECT_FALSE(report::openReport(file, {}, {1}).has_value());
    EXPECT_EQ(pvtest::dialogs().texts(),
              QStringList{"The report layout list.pvl has 2 parameters (company, heading) and was given 1 values."});
    // The message offers only an Ok button.
    EXPECT_EQ(pvtest::dialogs().messages[0].buttons, dlg::Buttons::Ok);
    EXPECT_FALSE(Forms::isLoaded<frmReport>());
}

TEST_F(ReportTest, ASelectionGivenReplacesTheLayoutsOwn)
{
    voucher(1, 1, "Small", "10");
    voucher(1, 2, "Large", "5000");
    voucher(1, 3, "Other", "700");
    // The layout's own selection keeps only amounts above 100: Large (5000) and Other (700).
    const QString file = listLayoutFile("Selection = amount > 100");
    struct Case {
        const char* selection;
        QStringList shown;
    };
    // An empty or blank selection keeps the layout's own, and any other replaces it, so Small (10)
    // can show. A selection ending in a line comment still gives a working query. A selection may
    // also use the layout's parameters: :heading is Heading, which no party matches, leaving
    // Large.
    const Case cases[] = {
        {"", {"Large", "Other"}},
        {"   ", {"Large", "Other"}},
        {"party = 'small' -- the main database compares texts without regard to case", {"Small"}},
        {"pvno = 2 OR party = :heading", {"Large", "Heading"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        auto report = report::openReport(file, c.selection, {1, "Heading"});
        ASSERT_TRUE(report.has_value());
        auto doc = report::runReport(*report);
        ASSERT_TRUE(doc.has_value()) << pvtest::dialogs().lastText().toStdString();
        QStringList shown;
        // Only the four words of interest are kept, so the rest of the page's words do not matter.
        for (const QString& w : wordsOf(printed(*doc).value(0)))
            if (QStringList{"Small", "Large", "Other", "Heading"}.contains(w))
                shown << w;
        shown.sort();
        // The page header prints Heading in every case, so it is added once to each expected list.
        QStringList expected = c.shown + QStringList{"Heading"};
        expected.removeDuplicates();
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(ReportTest, BadLayoutsAndFailingQueriesShowTheirReasonAndNothingElse)
{
    struct Case {
        const char* name;
        QString file;
        const char* message;
    };
    // The list layout with a blank line for its extra keys; each case changes one part of it.
    const QString good = QString::fromUtf8(listLayout).arg("");
    const Case cases[] = {
        {"no such file", QDir(pvtest::tempDir()).filePath("rptPV9.pvl"), "The report layout \""},
        {"a query on a table that is not there",
         writeLayout("badtable.pvl", QString(good).replace("FROM tblPV", "FROM tblNoSuchTable")),
         "The query of the report layout badtable.pvl failed: "},
        {"a query that does not read", writeLayout("write.pvl", QString(good).replace(QRegularExpression("SELECT[^\\[]*"), "UPDATE tblPV SET pvno = 0\n\n")),
         "write.pvl, line 14: the query of a report reads rows"},
        {"a field that is no column", writeLayout("field.pvl", QString(good).replace("Field = party", "Field = payee")),
         "The report layout field.pvl shows the field \"payee\" in Detail.party, and the query has no such column."},
    };
    // One voucher with pvno 1, so a write that set pvno to 0 would show in the last check.
    voucher(1, 1, "Alpha", "10");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::dialogs().clear();
        auto report = report::openReport(c.file, {}, {1, "Heading"});
        // showReport runs only if the layout opened; a failure at either step leaves shown false.
        const bool shown = report && report::showReport(*report);
        EXPECT_FALSE(shown);
        // Exactly one message: the reason, with no second message after it.
        ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
        EXPECT_TRUE(pvtest::dialogs().lastText().startsWith(QString::fromUtf8(c.message))) << pvtest::dialogs().lastText().toStdString();
        EXPECT_FALSE(Forms::isLoaded<frmReport>()) << "no window, and no earlier report in it";
    }
    EXPECT_EQ(db::scalar(db::mainCon(), "SELECT pvno FROM tblPV").toInt(), 1) << "nothing was written";
}

// A layout's query may only read, and the database itself holds it to that:
// whatever the text, a query that would write shows its reason with the
// layout's name and changes nothing.
TEST_F(ReportTest, ALayoutsQueryChangesNothingWhateverItsText)
{
    const struct {
        const char* name;
        const char* query;
        const char* message;   // after the layout's file name
    } cases[] = {
        {"a DELETE after WITH", "WITH x AS (SELECT 1) DELETE FROM tblPV", "The query of the report layout writes.pvl failed: "},
        {"an UPDATE after WITH", "WITH x AS (SELECT 1) UPDATE tblCompMain SET displayname = 'Renamed'",
         "The query of the report layout writes.pvl failed: "},
        {"a DELETE inside WITH", "WITH x AS (DELETE FROM tblPV RETURNING pvno, party, amount, vdate) SELECT * FROM x",
         "The query of the report layout writes.pvl failed: "},
        {"SELECT … INTO", "SELECT pvno, party, amount, vdate INTO tblTaken FROM tblPV",
         "The query of the report layout writes.pvl failed: "},
        {"setval", "SELECT setval(pg_get_serial_sequence('tblpv', 'pvautokey'), 1000) AS pvno",
         "The query of the report layout writes.pvl failed: "},
        {"a plain UPDATE", "UPDATE tblPV SET pvno = 0", "writes.pvl, line 14: the query of a report reads rows"},
        {"two statements", "SELECT pvno, party, amount, vdate FROM tblPV; DELETE FROM tblPV",
         "writes.pvl, line 14: the query holds more than one statement"},
        // Statements the text check cannot see, behind quoting it does not
        // know, that would end the read-only transaction and write after it.
        {"statements hidden by dollar quotes", "SELECT $$'$$ AS pvno; COMMIT; DELETE FROM tblPV; SELECT $$'$$ AS pvno",
         "The query of the report layout writes.pvl failed: "},
        {"statements hidden by an escaped quote",
         "SELECT E'\\'' AS pvno WHERE :company = 1; COMMIT; DELETE FROM tblPV; SELECT E'\\'' AS pvno",
         "The query of the report layout writes.pvl failed: "},
        {"statements hidden by a quoted name", "SELECT 1 AS [';]; DELETE FROM tblPV; SELECT 1 AS [']",
         "The query of the report layout writes.pvl failed: "},
    };
    // Two vouchers and the company's name are kept so that each case can show that no row was
    // deleted, changed or copied out.
    voucher(1, 1, "Alpha", "10");
    voucher(1, 2, "Beta", "20");
    const QString company = db::scalar(db::mainCon(), "SELECT displayname FROM tblCompMain WHERE compAutokey = 1").toString();
    const QString good = QString::fromUtf8(listLayout).arg("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::dialogs().clear();
        // The regular expression takes the query from SELECT up to the next section's '['. The
        // case's text, followed by a blank line, therefore replaces the whole [Query] body.
        const QString file = writeLayout("writes.pvl", QString(good).replace(QRegularExpression("SELECT[^\\[]*"),
                                                                             QString::fromUtf8(c.query) + "\n\n"));
        auto report = report::openReport(file, {}, {1, "Heading"});
        EXPECT_FALSE(report && report::showReport(*report));
        ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
        EXPECT_TRUE(pvtest::dialogs().lastText().startsWith(QString::fromUtf8(c.message))) << pvtest::dialogs().lastText().toStdString();
        EXPECT_FALSE(Forms::isLoaded<frmReport>());
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT count(*) FROM tblPV WHERE pvno IN (1, 2)").toInt(), 2);
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT displayname FROM tblCompMain WHERE compAutokey = 1").toString(), company);
        // scalar gives an invalid value when its query fails, here because no tblTaken was made.
        EXPECT_FALSE(db::scalar(db::mainCon(), "SELECT count(*) FROM tblTaken").isValid()) << "no table was made";
    }
    // The program goes on reading and writing as before: the counter was not
    // moved, and a reading layout shows its rows.
    voucher(1, 3, "Gamma", "30");
    // The setval case would have moved the voucher counter to 1000; Gamma's key below 1000 shows
    // that it was not moved.
    EXPECT_LT(db::scalar(db::mainCon(), "SELECT max(PVAutokey) FROM tblPV").toLongLong(), 1000);
    pvtest::dialogs().clear();
    auto report = report::openReport(listLayoutFile(), {}, {1, "Heading"});
    ASSERT_TRUE(report);
    auto doc = report::runReport(*report);
    ASSERT_TRUE(doc) << pvtest::dialogs().lastText().toStdString();
    // The cases before leave nothing behind that makes a later reading layout fail or speak.
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
}

TEST_F(ReportTest, TheReportWindowShowsThePagesZoomsAndPrints)
{
    // Forty vouchers: 36 rows on the first page and 4 on the second.
    for (int i = 1; i <= 40; ++i)
        voucher(1, i, QString("Payee%1").arg(i), "10");
    auto report = report::openReport(listLayoutFile(), {}, {1, "Vouchers"});
    ASSERT_TRUE(report.has_value());
    ASSERT_TRUE(report::showReport(*report));
    frmReport& w = form<frmReport>();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Cheque Report");
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(w.ARV->geometry(), w.rect()) << "the viewer covers the window";
    EXPECT_EQ(w.ARV->document().pages.size(), 2u);
    EXPECT_EQ(w.ARV->cmdPrint->text(), english("frmReport", "cmdPrint"));

    // The page at its printed size at 100 %; one step of the zoom list down is larger.
    const QRect page = w.ARV->pageRect(0);
    // At 100 % the page is drawn at 15 twips a pixel, 96 pixels an inch: 12240 / 15 = 816 pixels.
    EXPECT_NEAR(page.width(), 12240 / 15.0, 1);
    // The window must be active and the zoom list focused for the key click to reach it.
    QApplication::setActiveWindow(&w);
    w.ARV->cmbZoom->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w.ARV->cmbZoom);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // One step down the zoom list from 100 gives 125.
    EXPECT_EQ(w.ARV->zoom(), 125);
    // 816 × 1.25 = 1020 pixels.
    EXPECT_NEAR(w.ARV->pageRect(0).width(), 12240 / 15.0 * 1.25, 1);
    EXPECT_NEAR(w.ARV->pageRect(1).top(), w.ARV->pageRect(0).bottom() + 17, 1) << "the pages one below the other";
    EXPECT_FALSE(w.ARV->pagesWidget()->grab().isNull());

    // Print: the printer is asked for, and every page goes to it.
    pvtest::dialogs().printers.push_back(print::pdfPrinterName());
    // The pushed printer name answers the printer choice the click asks for.
    QTest::mouseClick(w.ARV->cmdPrint, Qt::LeftButton);
    const QVector<PdfPage> pages = pvtest::pdfPages(pvtest::lastPrinted(pdf));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_NE(pages[1].find("Payee40"), nullptr);
    EXPECT_EQ(pages[0].width * 20, 12240);
    // Printing the report leaves the program's shared printer in portrait, with the paper its own
    // device gives.
    EXPECT_EQ(print::printer().orientation(), print::Orientation::Portrait);
    EXPECT_EQ(print::printer().pageWidth(), print::Printer(print::printer().deviceName()).pageWidth())
        << "the process's printer keeps its own paper";

    // Cancelling the printer choice prints nothing.
    pvtest::removePrinted(pdf);
    // An empty name answers the printer choice as cancelled.
    pvtest::dialogs().printers.push_back(QString());
    QTest::mouseClick(w.ARV->cmdPrint, Qt::LeftButton);
    EXPECT_TRUE(pvtest::printedFiles(pdf).isEmpty());

    // The next report shows in the same window.
    auto other = report::openReport(listLayoutFile(), "pvno = 3", {1, "Third"});
    // A selection of pvno = 3 gives one row, so one page.
    ASSERT_TRUE(other.has_value());
    ASSERT_TRUE(report::showReport(*other));
    // The same window object is reused rather than a second one.
    EXPECT_EQ(&form<frmReport>(), &w);
    EXPECT_EQ(w.ARV->document().pages.size(), 1u);
}

TEST_F(ReportTest, TheReportWindowHasItsLanguageSections)
{
    frmReport& w = form<frmReport>();
    // The form's texts have their sections in both language files.
    pvtest::expectLanguageSection(w, "English_lng.ini");
    pvtest::expectLanguageSection(w, "Arabic_lng.ini");
    // Unloaded so that the next form<frmReport>() builds the window again in the language chosen
    // below.
    Forms::unload<frmReport>();
    // Index 1 selects the Arabic texts checked next.
    session().uiLanguageIndex = 1;
    EXPECT_EQ(form<frmReport>().windowTitle(), "تقرير الشيكات");
    EXPECT_EQ(form<frmReport>().ARV->cmdPrint->text(), "&طباعة");
}

TEST_F(ReportTest, TheShippedVoucherLayoutsShowAVoucherWithItsLines)
{
    // The shipped layouts are copied from the test data into the program folder, where the layout
    // paths below point.
    for (const char* file : {"Rpt/rptPV1.pvl", "Rpt/rptRV1.pvl", "Reports/rptChPv1.pvl"}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(prog + "/" + file).absolutePath()));
        ASSERT_TRUE(QFile::copy(pvtest::dataDir() + "/" + file, prog + "/" + file)) << file;
    }
    // Each path puts its number into the file name; rptRV12 is only named here, not copied.
    EXPECT_EQ(report::paymentVoucherLayout(1), prog + "/Rpt/rptPV1.pvl");
    EXPECT_EQ(report::receiptVoucherLayout(12), prog + "/Rpt/rptRV12.pvl");
    EXPECT_EQ(report::chequeVoucherLayout(7), prog + "/Reports/rptChPv7.pvl");

    // The company's address P.O. Box 1 shows on the payment voucher as the word Box.
    ASSERT_TRUE(db::update(db::mainCon(), "tblCompMain", {{"address", "P.O. Box 1"}}, "compAutokey = ?", {1}));
    // A cheque whose stored words differ from the program's own, so each case can tell which of
    // the two a layout prints.
    const qint64 cheque = db::insert(db::mainCon(), "tblChequeDet",
                                     {{"AccAutokey", 1}, {"compAutokey", 1}, {"party", "Acme"}, {"amt", "1234.5"},
                                      {"cno", 123}, {"towords", "Stored words"}},
                                     "CAutokey")
                              .toLongLong();
    ASSERT_GT(cheque, 0);
    // Amounts as the program stores them (whole 1/10,000 units on SQLite).
    const auto stored = [](const char* amount) { return db::moneyValue(db::mainCon(), *Currency::parse(amount)); };
    // The stored lambda parses each amount into a Currency and converts it to the engine's stored
    // form. A payment and a receipt voucher are numbered 7, each with two lines, B-1 of 1000 and
    // B-2 of 234.5, which add up to 1234.5.
    for (const char* kind : {"PV", "RV"}) {
        const QString k = QString::fromLatin1(kind);
        ASSERT_TRUE(db::insert(db::mainCon(), "tbl" + k,
                               {{k.toLower() + "no", 7}, {"bank", "Emirates"}, {"descr", "Rent"}, {"cno", 123},
                                {"amount", stored("1234.5")}, {"party", "Acme"}, {"ref", "Office rent"},
                                {"cdate", QDate(2024, 12, 31)}, {"vdate", QDate(2025, 1, 2)},
                                {"chkAutokey", cheque}, {"compAutokey", 1}})
                        .isValid());
        for (const auto& [bill, amount] : {std::pair{"B-1", "1000"}, std::pair{"B-2", "234.5"}})
            ASSERT_TRUE(db::insert(db::mainCon(), "tbl" + k + "Det",
                                   {{k.toLower() + "auto", cheque}, {"billno", bill}, {"billdate", "15-12-2024"},
                                    {"descr", "Line"}, {"amount", stored(amount)}})
                            .isValid());
    }
    // A plain red logo, so its printed box can be found by colour.
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString logoFile = QDir(pvtest::tempDir()).filePath("logo.jpg");
    ASSERT_TRUE(logo.save(logoFile));

    struct Case {
        const char* name;
        QString file;
        QVariantList values;
        QStringList shown, absent;
    };
    // The payment and receipt layouts are opened without values and get their parameters by name
    // below. The cheque voucher layouts take four values in order: the third is an amount,
    // 1234.567 printing rounded as 1,234.57, and the last, 0 or 1, gives the cheque's details or
    // Cash.
    const Case cases[] = {
        {"payment", report::paymentVoucherLayout(1), {},
         {"Payment", "Paid", "00007", "1,234.50", "Acme", "Office", "02-01-2025", "000123", "31-12-2024", "Emirates",
          "Default", "Box", "B-1", "B-2", "1,000.00", "234.50", "Set", "Received"},
         {"Stored"}},
        {"receipt", report::receiptVoucherLayout(1), {},
         {"Receipt", "From", "00007", "1,234.50", "B-2", "Stored", "000123"}, {"Set"}},
        // The words are the program's (the voucher print writes them), not the cheque's.
        {"cheque and voucher", report::chequeVoucherLayout(1), {cheque, "E", "1234.567", 0},
         {"1,234.57", "00007", "Cheque", "000123", "Emirates", "B-1", "Set"}, {"Cash", "Stored"}},
        {"cheque and voucher, cash", report::chequeVoucherLayout(1), {cheque, "E", "1234.5", 1},
         {"Type", "Cash", "1,234.50", "B-1"}, {"000123", "Emirates", "31-12-2024"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto report = report::openReport(c.file, {}, c.values);
        ASSERT_TRUE(report.has_value()) << pvtest::dialogs().lastText().toStdString();
        if (c.values.isEmpty()) {
            // As the voucher windows hand them over: the key as the label shows it.
            EXPECT_TRUE(report->setParameter("chkAuto", "000" + QString::number(cheque)));
            EXPECT_TRUE(report->setControlProperty("PageHeader.Image1", "Picture", logoFile));
        }
        // The receipt's words are a field of the stored cheque: it takes no text.
        report->setControlProperty("ReportFooter.words", "Text", "Set words");
        auto doc = report::runReport(*report);
        ASSERT_TRUE(doc.has_value()) << pvtest::dialogs().lastText().toStdString();
        const QVector<PdfPage> pages = printed(*doc);
        // Each voucher fits on one page.
        ASSERT_EQ(pages.size(), 1);
        const QStringList words = wordsOf(pages[0]);
        for (const QString& w : c.shown)
            EXPECT_TRUE(words.contains(w)) << w.toStdString();
        for (const QString& w : c.absent)
            EXPECT_FALSE(words.contains(w)) << w.toStdString();
        // The voucher number ends at the right edge of its box.
        const pvtest::PdfWord* number = pages[0].find("00007");
        ASSERT_NE(number, nullptr);
        // Box right edge 720 + 8820 + 1640 = 11180 twips, 559 points; top at 720 + 1440 = 2160
        // twips, 108 points.
        EXPECT_NEAR(number->xMax, (720 + 8820 + 1640) / 20.0, 1);
        EXPECT_NEAR(number->yMin, (720 + 1440) / 20.0, 1);
    }
    // The logo fills its box at the top right of the payment voucher.
    auto report = report::openReport(report::paymentVoucherLayout(1), {}, {cheque});
    // One positional value: the cheque's key.
    ASSERT_TRUE(report.has_value());
    ASSERT_TRUE(report->setControlProperty("PageHeader.Image1", "Picture", logoFile));
    printed(*report::runReport(*report));
    // Page 1 is rendered at 72 dots an inch, so a pixel is a point. The colour thresholds allow
    // for the colours JPEG shifts.
    const QRect red = pvtest::pixelBox(pvtest::pdfPageImage(pvtest::lastPrinted(pdf), 1, 72), [](QRgb c) {
        return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
    });
    // Left at 720 + 8160 = 8880 twips, 444 points. The 2295 × 1215 twip box is 114.75 × 60.75
    // points, so the 60 × 30 image is stretched to fill it.
    EXPECT_NEAR(red.left(), (720 + 8160) / 20.0, 1.5);
    EXPECT_NEAR(red.top(), 720 / 20.0, 1.5);
    EXPECT_NEAR(red.width(), 2295 / 20.0, 2);
    EXPECT_NEAR(red.height(), 1215 / 20.0, 2);
}

// A layout's query that runs without end, gives rows without end or builds
// a huge value is stopped with a message naming the layout; the program's
// own connection goes on as before, without the report's bounds.
TEST_F(ReportTest, ARunawayQueryIsStoppedWithAMessageNamingTheLayout)
{
    const bool pg = db::mainCon().engine() == db::Engine::Postgres;
    // 300 ms, 5000 rows and 1 MB (1,048,576 bytes), as the messages word them. The earlier limits
    // are returned here and set back after the cases.
    const report::QueryLimits kept = report::setQueryLimits({300, 5000, qint64(1) << 20});
    // On SQLite the messages give a column's share of the bound as the bound divided by twice the
    // number of columns: 1,048,576 / 2 = 524,288 for one column, and / 4 = 262,144 for two. On
    // PostgreSQL the row is measured as a whole against 1 MB.
    const struct {
        const char* name;
        QString query;
        const char* message;   // after "The query of the report layout runaway.pvl "
    } cases[] = {
        {"rows without end", "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT x AS pvno FROM c",
         "was stopped: it gives more than 5,000 rows."},
        {"no row, without end",
         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT max(x) AS pvno FROM c",
         "was stopped: it ran longer than 0.3 seconds."},
        // Two million characters, four million bytes.
        {"a huge value",
         pg ? "SELECT repeat('x', 2000000) AS pvno" : "SELECT replace(hex(zeroblob(1000000)), '00', 'xy') AS pvno",
         pg ? "was stopped: its values come to more than 1 MB."
            : "was stopped: a value of it is longer than 524,288 bytes, the most one of its columns may hold for its "
              "rows to stay within 1 MB."},
        // SQLite's printf() stops at the length limit without a word.
        {"a value printf makes far beyond its share",
         pg ? "SELECT lpad('', 2000000, 'x') AS pvno" : "SELECT printf('%.*c', 30000000, 'x') AS pvno",
         pg ? "was stopped: its values come to more than 1 MB."
            : "was stopped: a value of it is longer than 524,288 bytes, the most one of its columns may hold for its "
              "rows to stay within 1 MB."},
        {"a value format makes beyond its share, beside a short one",
         pg ? "SELECT 1 AS pvno, lpad('1', 2000000) AS party" : "SELECT 1 AS pvno, format('%2000000d', 1) AS party",
         pg ? "was stopped: its values come to more than 1 MB."
            : "was stopped: a value of it is longer than 262,144 bytes, the most one of its columns may hold for its "
              "rows to stay within 1 MB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::dialogs().clear();
        // Each case's query replaces the list query, from SELECT up to the next section.
        const QString file = writeLayout(
            "runaway.pvl", QString::fromUtf8(listLayout).arg("").replace(QRegularExpression("SELECT[^\\[]*"), c.query + "\n\n"));
        auto report = report::openReport(file, {}, {1, "Heading"});
        ASSERT_TRUE(report);
        // The stopped run opens no window and leaves exactly one message.
        EXPECT_FALSE(report::showReport(*report));
        ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
        EXPECT_TRUE(pvtest::dialogs().lastText().startsWith("The query of the report layout runaway.pvl " + QString::fromUtf8(c.message)))
            << pvtest::dialogs().lastText().toStdString();
        EXPECT_FALSE(Forms::isLoaded<frmReport>());
    }
    report::setQueryLimits(kept);

    // The main connection has no time-out and no length limit of the report's.
    if (pg) {
        // A statement_timeout of 0 is no time-out.
        EXPECT_EQ(db::scalar(db::mainCon(), "SHOW statement_timeout").toString(), "0");
    }
    // Both build a text of 2,000,000 characters. On SQLite, hex of a million zero bytes gives
    // 2,000,000 zeros, and replacing each 00 with xy keeps that length.
    const QString big = pg ? "SELECT length(repeat('x', 2000000))" : "SELECT length(replace(hex(zeroblob(1000000)), '00', 'xy'))";
    EXPECT_EQ(db::scalar(db::mainCon(), big).toInt(), 2000000) << db::mainCon().lastError().toStdString();
    voucher(1, 1, "Alpha", "10");
    auto report = report::openReport(listLayoutFile(), {}, {1, "Heading"});
    ASSERT_TRUE(report);
    // A reading layout still runs on the main connection after the stopped ones.
    EXPECT_TRUE(report::runReport(*report)) << pvtest::dialogs().lastText().toStdString();
}

// On SQLite the report's connection holds printf() and format() to a value's
// share of the bound: within it they give what the engine's own give, NULL
// for a format that makes no text included, and a text of the share itself
// whole; only a text beyond the share is refused.
TEST_F(ReportTest, PrintfOnTheReportsConnectionGivesWhatTheEngineGives)
{
    if (db::mainCon().engine() != db::Engine::Sqlite)
        GTEST_SKIP() << "the server's own printf-like functions are not bounded by the program";
    // One row holding an empty text, an empty blob, a NULL, an integer, a real, a text with a
    // quote, a one-byte blob and a Cyrillic text, for the expressions below to read.
    ASSERT_TRUE(db::exec(db::mainCon(), "CREATE TABLE pv_printf (e TEXT, b BLOB, n TEXT, i INTEGER, r REAL, q TEXT, "
                                        "h BLOB, u TEXT)"));
    ASSERT_TRUE(
        db::exec(db::mainCon(), "INSERT INTO pv_printf VALUES ('', x'', NULL, 42, 2.5, 'it''s', x'41', 'жук')"));
    const char* expressions[] = {
        // Empty formats and values.
        "printf('')", "format('')", "printf(x'')", "format(x'')", "printf(e)", "format(e)", "printf(b)",
        "printf(char(0))", "printf('%s', '')", "printf('%s', e)", "printf('%s%s', e, e)", "printf('%s', b)",
        "printf('%s', zeroblob(0))", "printf('%.0s', 'abc')", "printf('%5s|', e)", "printf('%c', e)",
        "printf('%q', e)", "printf('%Q', e)",
        // NULL and missing arguments.
        "printf()", "printf(NULL)", "printf(n)", "format(n, 1)", "printf('%s', n)", "printf('%d', n)",
        "printf('%Q', n)", "printf('%s %s', 'a')", "printf('%d')", "printf('%s', 'a', 'b')",
        // A format of another type.
        "printf('abc')", "printf(i)", "printf(r)", "printf(h)", "printf(u)",
        // Numbers and widths.
        "printf('%d', i)", "printf('%5d|', i)", "printf('%-5d|', i)", "printf('%05d', -i)", "printf('%+d', i)",
        "printf('%,d', 1234567)", "printf('%x %X %o', 255, 255, 8)", "printf('%d', '12abc')", "printf('%d', r)",
        "printf('%i', 7)", "printf('%u', -1)", "printf('%f', r)", "printf('%.2f', 0.1 + 0.2)",
        "printf('%e', 12345.678)", "printf('%g', 0.0001)", "printf('%10.3f|', -r)", "printf('%!.20g', 0.1)",
        "printf('%*d', 5, i)", "printf('%.*f', 2, 3.14159)", "format('%d items', 3)", "format('%.2f', r)",
        // Texts, quoting and the rest.
        "printf('%s|%10s|%-10s|', q, q, q)", "printf('%.2s', u)", "printf('%!.2s', u)", "printf('%.3c', 'x')",
        "printf('%c', u)", "printf('%q', q)", "printf('%Q', q)", "printf('%w', 'a\"b')", "printf('%z', q)",
        "printf('%%')", "printf('%n', 1)", "printf('%p', 255)", "printf('%', 1)", "format('%s-%s', q, i)",
    };
    // A read-only connection beside the main one, with a 1 MB value bound. Its printf and format
    // are compared with the engine's own on the main connection.
    pv::ReadOnlyConnection reader(db::mainCon(), 30'000, qint64(1) << 20);
    ASSERT_TRUE(reader.ok()) << reader.error().toStdString();
    for (const char* expression : expressions) {
        SCOPED_TRACE(expression);
        // typeof and quote give both the type and the exact value, so NULL, an empty text and an
        // empty blob stay apart.
        const QString sql = QString("SELECT typeof(%1) || ' ' || quote(%1) FROM pv_printf").arg(expression);
        const QVariant engine = db::scalar(db::mainCon(), sql);
        ASSERT_TRUE(engine.isValid()) << db::mainCon().lastError().toStdString();
        const QVariant bounded = db::scalar(reader.connection(), sql);
        // Compared as std::string, so a mismatch prints both sides.
        EXPECT_EQ(bounded.toString().toStdString(), engine.toString().toStdString())
            << reader.connection().lastError().toStdString();
    }
    // A text of the share itself is whole; a byte more is refused.
    reader.limitValueBytes(1000);
    // With the value bound lowered to 1000 bytes, both expressions give exactly 1000 characters:
    // 1000 x's, and 999 y's plus z.
    for (const char* expression : {"printf('%.*c', 1000, 'x')", "format('%s', printf('%.*c', 999, 'y') || 'z')"}) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(db::scalar(reader.connection(), QString("SELECT length(%1)").arg(expression)).toInt(), 1000)
            << reader.connection().lastError().toStdString();
    }
    // One character beyond the 1000: 1001 x's, and 1000 y's plus z.
    for (const char* expression : {"printf('%.*c', 1001, 'x')", "format('%s', printf('%.*c', 1000, 'y') || 'z')"}) {
        SCOPED_TRACE(expression);
        EXPECT_FALSE(db::scalar(reader.connection(), QString("SELECT length(%1)").arg(expression)).isValid());
        // The refusal is reported as a value too long, not as some other error.
        EXPECT_TRUE(reader.valueTooLong());
    }

    // A layout whose values printf or format leave empty is shown.
    const QString file = writeLayout(
        "empty.pvl", QString::fromUtf8(listLayout).arg("").replace(
                         QRegularExpression("SELECT[^\\[]*"),
                         "SELECT 7 AS pvno, printf(e) AS party, format('') AS amount, printf('%s', e) AS vdate\n"
                         "FROM pv_printf\n\n"));
    auto report = report::openReport(file, {}, {1, "Heading"});
    ASSERT_TRUE(report);
    // run() rather than runReport: no dialog, and the reason in error().
    const auto doc = report->run(db::mainCon());
    ASSERT_TRUE(doc) << report->error().toStdString();
    QStringList shown;
    // Collects the texts of every page; the 7 printed under NumberFormat 00000 is 00007.
    for (const report::Page& page : doc->pages)
        for (const report::PageItem& item : page)
            if (item.kind == report::PageItem::Kind::Text)
                shown << item.text;
    EXPECT_TRUE(shown.contains("00007")) << shown.join('|').toStdString();
}

// The server measures each row before handing it over: each value of the
// layout's query is still computed once a row, however many columns the
// row has. A function that counts its calls stands in for a costly value.
TEST_F(ReportTest, TheServerComputesEachValueOnceARowWhileMeasuringIt)
{
    if (db::mainCon().engine() != db::Engine::Postgres)
        GTEST_SKIP() << "SQLite hands each value to the program as it computes it";
    // pv_tick adds one to the session setting pv.ticks on each call and returns the new count.
    // current_setting with true gives NULL when the setting is unset, and coalesce with nullif
    // turns that, or an empty text, into 0.
    ASSERT_TRUE(db::exec(db::mainCon(), R"(CREATE FUNCTION pv_tick() RETURNS bigint STABLE LANGUAGE plpgsql AS $$
        BEGIN
            PERFORM set_config('pv.ticks', (coalesce(nullif(current_setting('pv.ticks', true), ''), '0')::bigint + 1)::text, false);
            RETURN current_setting('pv.ticks')::bigint;
        END $$)"))
        << db::mainCon().lastError().toStdString();
    // Three rows of eight columns. The pvno column is the tick, so each row's printed number is
    // the count of calls made so far.
    const QString file = writeLayout(
        "ticks.pvl", QString::fromUtf8(listLayout).arg("").replace(
                         QRegularExpression("SELECT[^\\[]*"),
                         "SELECT pv_tick() AS pvno, 'Payee' || x AS party, x AS amount, DATE '2024-06-01' AS vdate,\n"
                         "       x AS c5, x AS c6, x AS c7, x AS c8\n"
                         "FROM generate_series(1, 3) AS x\n\n"));
    auto report = report::openReport(file, {}, {1, "Heading"});
    ASSERT_TRUE(report);
    const auto doc = report->run(db::mainCon());
    ASSERT_TRUE(doc) << report->error().toStdString();
    // Only the pvno texts start with 000, under NumberFormat 00000.
    QStringList numbers;
    for (const report::Page& page : doc->pages)
        for (const report::PageItem& item : page)
            if (item.kind == report::PageItem::Kind::Text && item.text.startsWith("000"))
                numbers << item.text;
    // A second call per row while measuring would skip numbers, giving e.g. 00002 00004 00006.
    EXPECT_EQ(numbers.join(' ').toStdString(), "00001 00002 00003") << "the count of calls when each row's value was made";
}

namespace {

// A figure of this process's resident memory (VmRSS now, VmHWM its peak), in MB.
double residentMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    // Lines read like "VmRSS:   123456 kB". The first field after the name is in kB, and dividing
    // it by 1024 gives MB.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    // A field not found, or a file that did not open, gives 0.
    return 0;
}

// Sets the peak of resident memory back to what the process holds now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs is the kernel's way to reset VmHWM. EXPECT rather than ASSERT, so a
    // failed reset is reported and the test goes on.
    EXPECT_TRUE(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1) << "the peak cannot be reset";
}

} // namespace

// Wide rows whose values together pass the bound, each value within it:
// the engine measures each row before handing it over, so the program
// never holds much more than its bound, whichever row passes it.
TEST_F(ReportTest, ARowsValuesAreCountedBeforeTheRowIsHandedOver)
{
    const bool pg = db::mainCon().engine() == db::Engine::Postgres;
    // 30,000 ms and 5000 rows, far beyond what these queries need, and an 8 MB bound of 8,388,608
    // bytes.
    const report::QueryLimits kept = report::setQueryLimits({30'000, 5000, qint64(8) << 20});
    // 1.5 million characters a value: three million of the program's bytes each.
    const QString value = pg ? "repeat('x', 1500000)" : "replace(hex(zeroblob(750000)), '00', 'xy')";
    // n copies of the value, each under its own column name c0, c1 and so on.
    const auto columns = [&](int n) {
        QStringList list;
        for (int i = 0; i < n; ++i)
            list << value + QStringLiteral(" AS c%1").arg(i);
        return list.join(", ");
    };
    const QString stopped = "The query of the report layout wide.pvl was stopped: ";
    // In the first case 20 values make a row of 60 MB held, each value of 3 MB within the bound.
    // In the second, three rows of 3 MB each stay within 8 MB for two rows (6 MB) and pass it at
    // the third (9 MB).
    const struct {
        const char* name;
        QString query;
        QString message;
    } cases[] = {
        // SQLite computes the row inside the program: a value is held to its
        // column's share of the bound (8 MB, two bytes a character, 21 columns).
        {"one row of twenty such values", "SELECT 1 AS pvno, " + columns(20),
         stopped + (pg ? "its values come to more than 8 MB."
                       : "a value of it is longer than 199,728 bytes, the most one of its columns may hold for its "
                         "rows to stay within 8 MB.")},
        {"rows of one such value each",
         "SELECT x AS pvno, " + columns(1) + " FROM (SELECT 1 AS x UNION ALL SELECT 2 UNION ALL SELECT 3) AS t",
         stopped + "its values come to more than 8 MB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::dialogs().clear();
        const QString file = writeLayout(
            "wide.pvl", QString::fromUtf8(listLayout).arg("").replace(QRegularExpression("SELECT[^\\[]*"), c.query + "\n\n"));
        auto report = report::openReport(file, {}, {1, "Heading"});
        ASSERT_TRUE(report);
        // The peak is reset just before the run, so VmHWM less the current figure measures only
        // what the run held.
        resetPeak();
        const double before = residentMb("VmRSS:");
        EXPECT_FALSE(report::showReport(*report));
        // 40 MB is below one row of the first case, 60 MB, so holding that row whole would fail
        // this check.
        EXPECT_LT(residentMb("VmHWM:") - before, 8 + 8 + 24) << "the bound, one row within it, and a margin";
        // The one message, and nothing beside it.
        EXPECT_EQ(pvtest::dialogs().texts().join('|').toStdString(), c.message.toStdString());
    }
    report::setQueryLimits(kept);
}

// The server tells a row within the bound from one beyond it by the bytes of
// its texts, and counts the characters only where those leave it open: a
// row of letters of two or three UTF-8 bytes each, within the bound as the
// program holds it (two bytes a character), is shown whole.
TEST_F(ReportTest, TextsOfManyBytesACharacterAreCountedAsTheProgramHoldsThem)
{
    if (db::mainCon().engine() != db::Engine::Postgres)
        GTEST_SKIP() << "SQLite holds each value to its share of the bound as it computes it";
    // The same 8 MB bound, 8,388,608 bytes.
    const report::QueryLimits kept = report::setQueryLimits({30'000, 5000, qint64(8) << 20});
    // Each letter is one character as the program holds it, two bytes. 2 × 1,500,000 characters
    // make 6 MB held, within the bound; 2 × 2,200,000 make 8,800,000 bytes, beyond it. ж takes two
    // UTF-8 bytes and क three, so a bound on UTF-8 bytes alone would stop the 9 MB Devanagari row.
    const struct {
        const char* name;
        const char* letter;
        int count;      // of the letter, in each of two columns
        bool shown;
    } cases[] = {
        {"Cyrillic, 6 MB held, 12 MB if each byte were a character", "ж", 1'500'000, true},
        {"Devanagari, 6 MB held, 9 MB of UTF-8", "क", 1'500'000, true},
        {"Devanagari, 8.8 MB held", "क", 2'200'000, false},
        {"Latin, 8.8 MB held", "x", 2'200'000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::dialogs().clear();
        // e.g. repeat('ж', 1500000); the same value fills party and a column the layout does not
        // show.
        const QString value = QStringLiteral("repeat('%1', %2)").arg(QString::fromUtf8(c.letter)).arg(c.count);
        const QString file = writeLayout(
            "letters.pvl", QString::fromUtf8(listLayout).arg("").replace(
                               QRegularExpression("SELECT[^\\[]*"),
                               QStringLiteral("SELECT 1 AS pvno, %1 AS party, 0 AS amount, DATE '2024-06-01' AS vdate, %1 AS other\n\n")
                                   .arg(value)));
        auto report = report::openReport(file, {}, {1, "Heading"});
        ASSERT_TRUE(report);
        // run() reports the reason in error() without a dialog.
        const auto doc = report->run(db::mainCon());
        EXPECT_EQ(doc.has_value(), c.shown) << report->error().toStdString();
        if (doc) {
            qsizetype longest = 0;
            for (const report::Page& page : doc->pages)
                for (const report::PageItem& item : page)
                    longest = std::max(longest, item.text.size());
            // The payee is the longest text on the pages: its length is the letter count.
            EXPECT_EQ(longest, c.count) << "the payee's text whole";
        } else {
            EXPECT_EQ(report->error().toStdString(),
                      "The query of the report layout letters.pvl was stopped: its values come to more than 8 MB.");
        }
    }
    report::setQueryLimits(kept);
}

// The server measures each value as it sends it, which a cast to text does
// not always give: a char(n) is sent with its blanks (over a domain too, in
// an array or a row), and a type is sent as the text it shows itself by. A
// row is beyond the bound by exactly what the program would hold of it.
TEST_F(ReportTest, TheServerMeasuresEachValueAsItSendsIt)
{
    if (db::mainCon().engine() != db::Engine::Postgres)
        GTEST_SKIP() << "SQLite holds each value to its share of the bound as it computes it";
    // A domain over char(3000), so that the padding is also counted through a domain.
    ASSERT_TRUE(db::exec(db::mainCon(), "CREATE DOMAIN pv_padded AS char(3000)"));
    const struct {
        const char* name;
        const char* values;
    } cases[] = {
        {"char(n) with its blanks", "'x'::char(3000) AS a, 'y'::char(10) AS b"},
        {"char(n) of two bytes a letter, counted by its characters",
         "repeat('ж', 1000)::char(3000) AS a, 'ж'::char(2000) AS b"},
        {"char(n) blank or NULL, beside a text", "''::char(3000) AS a, NULL::char(5) AS b, 'x'::text AS c"},
        {"a domain over char(n)", "'x'::pv_padded AS a"},
        {"char(n) in an array and in a row", "ARRAY['x'::char(1000), NULL] AS a, ROW('x'::char(1000), 2) AS b"},
        {"an address and a document shown otherwise than cast",
         "'10.0.0.1'::inet AS a, '<?xml version=\"1.0\"?><a>ж</a>'::xml AS b"},
        {"texts", "repeat('ж', 700)::varchar AS a, 'abc'::text AS b"},
    };
    // A 1 GB bound, so the plain reads of these small rows are not stopped.
    pv::ReadOnlyConnection reader(db::mainCon(), 30'000, qint64(1) << 30);
    ASSERT_TRUE(reader.ok()) << reader.error().toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sql = QStringLiteral("SELECT %1").arg(QString::fromUtf8(c.values));
        // What the program holds of the row: two bytes a character.
        qint64 held = 0;
        int width = 0;
        // Reads the row as the program gets it: every value arrives as a text, blanks included,
        // and held adds two bytes a character.
        ASSERT_TRUE(db::forEachRow(reader.connection(), sql, {}, [&](const QSqlQuery& q) {
            width = q.record().count();
            for (int i = 0; i < width; ++i) {
                EXPECT_EQ(q.value(i).typeId(), QMetaType::QString) << i;
                held += 2 * q.value(i).toString().size();
            }
        })) << reader.connection().lastError().toStdString();
        QString why;
        // The query's column descriptions, which sizedQuery needs to build its measured form of
        // the query.
        const auto columns = reader.columns(sql, false, &why);
        ASSERT_TRUE(columns) << why.toStdString();
        // A bound one byte below what is held must mark the row as beyond it, and a bound equal to
        // it must not, so the measure matches the held bytes exactly.
        for (const qint64 bound : {held - 1, held}) {
            bool beyond = false;
            // sizedQuery adds a column after the query's own, read at index width, which is true
            // when the row passes the bound.
            ASSERT_TRUE(db::forEachRow(reader.connection(), report::sizedQuery(sql, *columns, bound), {},
                                       [&](const QSqlQuery& q) { beyond = q.value(width).toBool(); }))
                << reader.connection().lastError().toStdString();
            EXPECT_EQ(beyond, bound < held) << "a bound of " << bound << " bytes, " << held << " held";
        }
    }
}

// Twenty char(n) values of two million characters each, which a cast to
// text makes one character each: the server refuses the row before any of
// it reaches the program.
TEST_F(ReportTest, PaddedTextsBeyondTheBoundAreRefusedBeforeTheyAreHeld)
{
    if (db::mainCon().engine() != db::Engine::Postgres)
        GTEST_SKIP() << "SQLite holds each value to its share of the bound as it computes it";
    // A domain over char(2000000), for the second value of the loop.
    ASSERT_TRUE(db::exec(db::mainCon(), "CREATE DOMAIN pv_wide AS char(2000000)"));
    // The same 8 MB bound, set back at the end.
    const report::QueryLimits kept = report::setQueryLimits({30'000, 5000, qint64(8) << 20});
    for (const char* value : {"'x'::char(2000000)", "'x'::pv_wide"}) {
        SCOPED_TRACE(value);
        QStringList columns;
        // Twenty columns of 2,000,000 characters each: 4,000,000 bytes held a value, 80 MB a row.
        for (int i = 0; i < 20; ++i)
            columns << QStringLiteral("%1 AS c%2").arg(QString::fromUtf8(value)).arg(i);
        pvtest::dialogs().clear();
        const QString file = writeLayout(
            "padded.pvl", QString::fromUtf8(listLayout).arg("").replace(
                              QRegularExpression("SELECT[^\\[]*"), "SELECT 1 AS pvno, " + columns.join(", ") + "\n\n"));
        auto report = report::openReport(file, {}, {1, "Heading"});
        ASSERT_TRUE(report);
        // The peak must stay below 40 MB, half of one such row, which shows that the row was
        // refused before it was held.
        resetPeak();
        const double before = residentMb("VmRSS:");
        EXPECT_FALSE(report::showReport(*report));
        EXPECT_LT(residentMb("VmHWM:") - before, 8 + 8 + 24) << "the bound, one row within it, and a margin";
        EXPECT_EQ(pvtest::dialogs().texts().join('|').toStdString(),
                  "The query of the report layout padded.pvl was stopped: its values come to more than 8 MB.");
    }
    // Sets back the limits kept before the loop.
    report::setQueryLimits(kept);
}
