// The cheque window's entry, words, saving, numbering and print hand-off,
// driven offscreen on a fresh database with one account.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "chequewindow/accountsettings.h"
#include "chequewindow/designrecord.h"
#include "chequewindow/frmFoil.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/mainwindows.h"
#include "chequewindow/twipsgeometry.h"
#include "core/chequeprinter.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "data/chequestore.h"
#include "data/schema.h"
#include "fixtures.h"
#include "pdfcheck.h"
#include "platform/printing.h"
#include "platform/settings.h"
#include "printing/frmPrevew.h"
#include "printing/print_record.h"
#include "qstringprint.h"
#include "scripted_dialogs.h"
#include "testenv.h"
#include "userinput.h"

using namespace pv;
using namespace pv::cheque;
using pv::dlg::Answer;

namespace {

// Expected dialog texts, compared word for word with what the scripted dialogs record: lbl1Text
// when the payee is empty, lbl2Text when no account is selected, lbl3Text when the preview opens
// from the window's own print.
const QString lbl1Text = "Enter the payee's name first.";
const QString lbl2Text = "Select the bank account of this cheque first.";
const QString lbl3Text = "Check the cheque in the preview, then press Enter to print it or Esc to cancel.";

// The account's words settings as tblBankSettings holds them.
struct Words {
    // Printed before the figures, as in "#1,234.50"; with block "1" it is also printed after them,
    // as in "#1,234#".
    QString symbol = "#";
    QString curname = "Dirhams";
    QString decName = "Fils";
    // Sub-units per whole unit: "100" gives two decimals and "1000" gives three, so 12.5 shows as
    // "BD12.500" and 0.5 × 1000 = 500 is read as "FIVE HUNDRED".
    QString ar = "100";
    // With "A" instead of "E", the Rupees case shows its figures without thousands separators
    // ("Rs.123456.75").
    QString lng = "E";
    // "1" repeats the symbol after the figures and, for an amount without sub-units, leaves the
    // sub-unit part out of the words.
    QString block = "0";
    // "Right" pads the figures with blanks and splits whole units from sub-units; see
    // RightAlignedFiguresAndWordsOverTwoLines.
    QString align = "Left";
};

// Each test gets its own temporary database (tdb), a session on its company, and one account acc
// with a cheque design and a settings row holding the default Words.
class EntryTest : public testing::Test {
protected:
    // The program folder is set before the session opens, so the session and the language file are
    // read from the test data folder.
    void SetUp() override
    {
        setProgramFolder(pvtest::dataDir());
        comp = cwtest::openSession(tdb);
        // openSession gives 0 when no company could be opened; nothing else is set up then.
        if (comp == 0)
            return;
        SessionState& s = session();
        // A single UI language file, chosen by index 0, so the messages are the English ones the
        // tests compare against.
        s.languageFiles = {{"", "English_lng.ini"}};
        s.uiLanguageIndex = 0;
        // The current user is the lowest login key; SaveStoresAPreparedCheque expects the saved
        // row's userAutokey to equal it.
        s.curUserAutokey = db::scalar(con(), "SELECT MIN(UserAutokey) FROM tblLogin").toLongLong();
        // The window's popup menus go to this driver, which does nothing with them; TearDown puts
        // back an empty driver.
        frmMain::setPopupDriver([](QMenu*) {});

        acc = cwtest::addAccount(con(), comp, "NBD-1001", "Emirates Bank");
        DesignLayout l = cwtest::chequeLayout();
        l.words.width = 30000;   // the words stay on one line
        // The design goes in first, then the settings row; setWords only updates tblBankSettings,
        // so the row must already exist for it to change anything.
        ASSERT_TRUE(insertDesign(con(), acc, l));
        ASSERT_EQ(createAccountSettings(con(), acc), NewSettingsRow::Created);
        setWords(Words{});
    }
    void TearDown() override
    {
        frmMain::setPopupDriver({});
        // Both global settings are reset so the next test starts from a clean state.
        setProgramFolder({});
    }

    static db::Connection& con() { return db::mainCon(); }

    // An account of 0 stands for the fixture's account acc; ASSERT_TRUE ends the calling test when
    // the update fails.
    void setWords(const Words& w, qint64 account = 0)
    {
        ASSERT_TRUE(db::update(con(), "tblBankSettings",
                               {{"symbol", w.symbol}, {"curname", w.curname}, {"decName", w.decName}, {"ar", w.ar},
                                {"lng", w.lng}, {"block", w.block}, {"align", w.align}},
                               "AccAutokey = ?", {account ? account : acc}));
    }

    frmMain& load()
    {
        // form<frmMain>() hands out the window object; Show and then processEvents let the pending
        // show and layout events run before a test reads widget state or geometry.
        frmMain& w = form<frmMain>();
        w.Show();
        QCoreApplication::processEvents();
        return w;
    }

    // A register row of the account.
    void row(const QDate& cdate, const char* amt, const char* amtRec, qint64 cno, qint64 account = -1)
    {
        ASSERT_TRUE(db::insert(con(), "tblChequeDet",
                               {{"AccAutokey", account < 0 ? acc : account}, {"compAutokey", comp}, {"party", "P"},
                                {"odate", cdate}, {"cdate", cdate}, {"amt", db::moneyValue(con(), *Currency::parse(amt))},
                                {"bank", "NBD-1001"}, {"ref", ""}, {"amtRec", db::moneyValue(con(), *Currency::parse(amtRec))},
                                {"cno", cno}, {"userAutokey", 1}, {"status", "Printed"}, {"sec", "0"}})
                        .isValid())
            << con().lastError().toStdString();
    }

    // Counts the rows of every account, not only acc's.
    static int rows() { return db::scalar(con(), "SELECT COUNT(*) FROM tblChequeDet").toInt(); }

    // Payee and amount typed, then "&Words".
    static void fill(frmMain& w, const QString& payee, const QString& amount)
    {
        w.Combo1->setEditText(payee);
        w.Text1->setText(amount);
        w.Command1_Click();
    }

    // The texts of every message box the scripted dialogs recorded since the last clear, in the
    // order shown.
    static QStringList texts() { return pvtest::dialogs().texts(); }

    // Cheques go to a PDF file (returned), landscape.
    static QString usePdfPrinter()
    {
        const QString pdf = QDir(pvtest::tempDir()).filePath("cheques.pdf");
        settings::saveSetting("Quelvar", "PdfPrinter", "File", pdf);
        settings::saveSetting("Quelvar", "Settings", "Printer", print::pdfPrinterName());
        settings::saveSetting("Quelvar", "Settings", "Orintation", "Landscape");
        return pdf;
    }

    // Account B's design puts payee and words elsewhere than account A's.
    static DesignLayout designB()
    {
        // Two rectangles are used in the PDF check: pay and words. The words' third value, 30000,
        // is the same width SetUp gives account A, so B's words also stay on one line.
        DesignLayout l = cwtest::chequeLayout();
        l.pay = {2500, 2700, 6000, 345};
        l.words = {900, 600, 30000, 330};
        l.date = {600, 3600, 2100, 330};
        l.amt = {6000, 3900, 2400, 405};
        l.words2 = {900, 1200, 7800, 330};
        return l;
    }

    // A second account of the company, listed after the first.
    qint64 secondAccount()
    {
        const qint64 b = cwtest::addAccount(con(), comp, "RAK-2002", "Ras Bank");
        EXPECT_TRUE(insertDesign(con(), b, designB()));
        EXPECT_EQ(createAccountSettings(con(), b), NewSettingsRow::Created);
        setWords(Words{}, b);
        return b;
    }

    // The positional fields are payee, date, amount, reference and number; the recorded rows are
    // checked for party "Acme Trading" and ref "INV 9".
    static ChequeEntry requestCheque(qint64 number, const QString& amount = "1234.5")
    {
        return {"Acme Trading", QDate(2027, 1, 15), amount, "INV 9", number};
    }

    // Members are constructed in declaration order, so the temporary database exists before SetUp
    // uses it and is only destroyed after the fixture.
    pvtest::TempDatabase tdb;
    qint64 comp = 0;
    qint64 acc = 0;
};

} // namespace

TEST_F(EntryTest, WordsLinesOfEveryLanguage)
{
    // One language and settings combination per case: the words settings, the capitals flag, the
    // typed amount, and the figures and first words line it must produce.
    struct Case {
        const char* language;
        Words words;
        bool capitals;
        const char* amount;
        const char* figures;
        const char* line1;
    };
    // The expected lines keep every blank and star exactly, including the double blank before the
    // sub-unit words ("and  Fifty") and the trailing blank.
    const Case cases[] = {
        {"English", {}, false, "1234.5", "#1,234.50",
         "Dirhams One Thousand Two Hundred Thirty Four and  Fifty Fils Only ******* "},
        {"English", {"BD", "Dinars", "Automatic", "1000", "E", "0", "Left"}, true, "12.5", "BD12.500",
         "DINARS TWELVE AND  FIVE HUNDRED FILS ONLY******* "},
        {"English", {"Rs.", "Rupees", "Paisa", "100", "A", "0", "Left"}, false, "1,23,456.75", "Rs.123456.75",
         "Rupees One Hundred Twenty Three Thousand Four Hundred Fifty Six and  Seventy Five Paisa Only ******* "},
        {"English", {"#", "Dirhams", "Fils", "100", "E", "1", "Left"}, false, "1234", "#1,234#",
         "Dirhams One Thousand Two Hundred Thirty Four Only ******* "},
        {"English", {"#", "Dirhams", "Fils", "100", "E", "1", "Left"}, false, "1234.5", "#1,234.50#",
         "Dirhams One Thousand Two Hundred Thirty Four and  Fifty Fils Only ******* "},
        {"Arabic", {"#", "", "", "100", "E", "0", "Left"}, true, "1234.5", "#1,234.50",
         "الف ومئتان واربعة وثلاثون درهم وخمسون فلس فقط لا غير  "},
        {"French", {"€", "", "", "100", "E", "0", "Left"}, false, "1234.50", "€1,234.50",
         "Un Mille Deux Cent Trente Quatre  -50/100 ******* "},
        {"German", {"€", "", "", "1000", "E", "0", "Left"}, false, "12.5", "€12.500", "Zwölf  -500/1000 ******* "},
        {"Portuguese", {"$", "", "", "100", "E", "0", "Left"}, false, "2.75", "$2.75", "Dois -75/100 ******* "},
        {"Spanish", {"$", "", "", "100", "E", "0", "Left"}, false, "1234", "$1,234.00",
         "Mil Doscientos Treinta y Cuatro   ******* "},
        {"Russian", {"₽", "", "", "100", "E", "0", "Left"}, false, "1234.56", "₽1,234.56",
         "Одна тысяча двести тридцать четыре рубля 56 копеек**** "},
    };
    frmMain& w = load();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.amount);
        setWords(c.words);
        // Without this call the window would keep the previous case's settings, because setWords
        // only changes the database row.
        w.getFontData();   // the account's settings as its selection loads them
        session().amtLanguage = c.language;
        session().wordsCaps = c.capitals;
        // Cleared so the check below sees only what this case's words action said.
        pvtest::dialogs().clear();
        fill(w, "Acme Trading", c.amount);
        EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
        EXPECT_EQ(w.Text1->text(), c.figures);
        EXPECT_EQ(w.Text2->text(), c.line1);
        EXPECT_EQ(w.Text6->toPlainText(), "");
        EXPECT_EQ(session().chqToWords, c.line1);
        // With left alignment there is no separator line between whole units and sub-units.
        EXPECT_FALSE(w.lineSep->isVisibleTo(&w));
        // Only the case whose sub-unit name is "Automatic" checks the name the words action
        // picked, which is "Fils" for 1000 sub-units.
        if (c.words.decName == "Automatic") {
            EXPECT_EQ(session().fractionWord, "Fils");
        }
    }
}

TEST_F(EntryTest, RightAlignedFiguresAndWordsOverTwoLines)
{
    // Right-aligned figures, and a words box of 2500 so the same amount needs two lines.
    Words right;
    right.align = "Right";
    setWords(right);
    DesignLayout l = cwtest::chequeLayout();
    l.words.width = 2500;
    ASSERT_TRUE(updateDesign(con(), acc, l));
    frmMain& w = load();

    fill(w, "Acme Trading", "1234.5");
    const QString figures = w.Text1->text();
    // Right alignment pads with leading blanks and spreads the sub-units away from the point:
    // "#1,234 .      50" once trimmed.
    EXPECT_TRUE(figures.startsWith(' ')) << figures.toStdString();
    EXPECT_EQ(figures.trimmed(), "#1,234 .      50");
    // The separator line is placed between the left and right edges of the figures box.
    ASSERT_TRUE(w.lineSep->isVisibleTo(&w));
    EXPECT_GT(leftTwips(w.lineSep), leftTwips(w.Text1));
    EXPECT_LT(leftTwips(w.lineSep), leftTwips(w.Text1) + widthTwips(w.Text1));
    // the figures still read as the amount: the running total and the print use it
    EXPECT_EQ(figuresAmount(figures, "#"), Currency::parse("1234.5"));

    // The words did not fit on one line: the rest is on line 2, each line
    // with a blank before and after it.
    const QString line1 = w.Text2->text();
    const QString line2 = w.Text6->toPlainText();
    // Only the trimmed, whitespace-simplified join of the two lines is compared, because the
    // single blank "and Fifty" here differs from the double blank of one-line words.
    EXPECT_TRUE(line1.endsWith(' '));
    EXPECT_TRUE(line2.startsWith(' ') && line2.endsWith(' ')) << line2.toStdString();
    EXPECT_EQ((line1 + line2).simplified(),
              QString("Dirhams One Thousand Two Hundred Thirty Four and Fifty Fils Only *******"));
    // The session keeps both lines joined exactly as shown, blanks included.
    EXPECT_EQ(session().chqToWords, line1 + line2);

    // Block style without sub-units: no point, so no separator and no blanks.
    right.block = "1";
    // Block style with a whole amount: "#1,234#" has no point, so the separator stays hidden.
    setWords(right);
    fill(w, "Acme Trading", "1234");
    EXPECT_EQ(w.Text1->text(), "#1,234#");
    EXPECT_FALSE(w.lineSep->isVisibleTo(&w));
}

TEST_F(EntryTest, ALongSecondWordsLineShowsItsStart)
{
    // Both words boxes are narrowed so that the second line of a nine-digit amount is wider than
    // its box.
    DesignLayout l = cwtest::chequeLayout();
    l.words.width = 2500;
    l.words2.width = 2500;
    ASSERT_TRUE(updateDesign(con(), acc, l));
    frmMain& w = load();
    fill(w, "Acme Trading", "987654321.75");
    const QString line2 = w.Text6->toPlainText();
    // The line is measured with the box's own font, so the check holds only if the second line
    // really overflows.
    ASSERT_GT(w.Text6->fontMetrics().horizontalAdvance(line2), w.Text6->width()) << "longer than its box";
    // Lets any scrolling the box queued after its text was set take place before its position is
    // checked.
    QCoreApplication::processEvents();
    // The first words of the line are the ones in view.
    EXPECT_EQ(w.Text6->verticalScrollBar()->value(), 0);
    // The character at the box's top left corner is the first of the line, so the box was not left
    // scrolled to its end.
    EXPECT_EQ(w.Text6->cursorForPosition(QPoint(1, 1)).position(), 0);
}

TEST_F(EntryTest, RefusedAmountsLeaveNoWords)
{
    frmMain& w = load();
    struct Case { const char* language; const char* amount; QString message; };
    // English messages end in a blank; the Spanish limit text names 999999999.xx; amounts above
    // the words' range get "too large" in English and French.
    const Case cases[] = {
        {"English", "abc", "Amount should be numeric "},
        {"English", "12,5x", "Amount should be numeric "},
        {"English", "0", "Amount should be greater than zero "},
        {"English", "0.004", "Amount should be greater than zero "},
        {"English", "-250", "Amount should be greater than zero "},
        {"English", "123456789012345", "The amount is too large to be written in words."},
        {"Spanish", "1000000000", "La cantidad es muy grande (>999999999.xx)"},
        {"French", "1000000000000", "The amount is too large to be written in words."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.amount);
        // Each case first makes valid words for 100 in English, so a refusal is seen to clear
        // words that were there.
        session().amtLanguage = "English";
        fill(w, "Acme", "100");
        ASSERT_FALSE(w.Text2->text().isEmpty());
        session().amtLanguage = c.language;
        pvtest::dialogs().clear();
        fill(w, "Acme", c.amount);
        EXPECT_EQ(texts(), QStringList{c.message});
        // The refused text is left in the figures box unchanged, not reformatted or cleared.
        EXPECT_EQ(w.Text1->text(), c.amount) << "the amount stays for the user to correct";
        EXPECT_EQ(w.Text2->text(), "");
        EXPECT_EQ(w.Text6->toPlainText(), "");
        // The session's words are cleared as well, so a print after a refusal finds no words.
        EXPECT_EQ(session().chqToWords, "");
    }
    // An empty box and "0.00" end the action quietly.
    for (const char* amount : {"", "0.00"}) {
        pvtest::dialogs().clear();
        fill(w, "Acme", amount);
        EXPECT_TRUE(texts().isEmpty());
        EXPECT_EQ(w.Text1->text(), "");
    }
}

TEST_F(EntryTest, NumbersProposedKeptAndQuestioned)
{
    const QDate d = QDate::currentDate();
    // Three register rows: 500 and 120 issued, 900 received only (amt 0, amtRec 50).
    row(d, "10", "0", 500);
    row(d, "10", "0", 120);   // newest issued row
    row(d, "0", "50", 900);   // received: counts as taken only
    frmMain& w = load();

    fill(w, "Acme", "10");
    // The proposal is the newest issued number plus one, 120 + 1 = 121, not the highest number; it
    // is shown padded to six digits.
    EXPECT_EQ(w.GCno, 121);
    EXPECT_EQ(w.txtCno->text(), "000121");

    // The box holds numbers only; leaving it writes six digits.
    w.txtCno->setText("12a");
    EXPECT_EQ(w.txtCno->text(), "121");
    w.txtCno->setText("12");
    // cngChno pads what is in the box to six digits: "12" becomes "000012". The number is free, so
    // nothing is asked.
    w.cngChno();
    EXPECT_EQ(w.txtCno->text(), "000012");
    EXPECT_TRUE(texts().isEmpty());

    // A number of the register: No proposes the next one.
    w.txtCno->setText("900");
    // The scripted dialog answers the next question with No.
    pvtest::dialogs().answers = {Answer::No};
    w.cngChno();
    EXPECT_EQ(texts(), QStringList{"The given Cheque Number already Exists.....\nContinue?"});
    // No replaces the taken number 900 with the proposal 000121.
    EXPECT_EQ(w.txtCno->text(), "000121");

    // Yes keeps it and starts no print; the same number is not asked again.
    pvtest::dialogs().clear();
    w.txtCno->setText("500");
    pvtest::dialogs().answers = {Answer::Yes};
    // Yes keeps 500 and only answers the question; no preview is loaded and no row is written.
    w.cngChno();
    EXPECT_EQ(w.txtCno->text(), "000500");
    EXPECT_FALSE(Forms::isLoaded<frmPrevew>());
    EXPECT_EQ(rows(), 3);
    w.Command5_Click();
    // The save shows only "Record Saved ": the number agreed to a moment ago is not questioned a
    // second time.
    EXPECT_EQ(texts(), (QStringList{"The given Cheque Number already Exists.....\nContinue?", "Record Saved "}));
    // Two rows now carry 500: the register row and the one just saved.
    EXPECT_EQ(db::scalar(con(), "SELECT COUNT(*) FROM tblChequeDet WHERE cno = 500").toInt(), 2);

    // A number a print request put is kept through the words action.
    ASSERT_FALSE(w.putCheque({"Acme", QDate::currentDate(), "10", "", qint64(345)}));
    ASSERT_FALSE(w.runWords());
    EXPECT_EQ(w.txtCno->text(), "000345");
}

TEST_F(EntryTest, SaveStoresAPreparedCheque)
{
    frmMain& w = load();
    w.Text3->setPlainText("INV-9");
    // Blanks around the payee are trimmed before saving.
    fill(w, "  Acme Trading  ", "1234.5");
    // With an empty register the proposal is the design's starting number, 42.
    EXPECT_EQ(w.txtCno->text(), "000042") << "the design's starting number";
    const QDate chequeDate = QDate::currentDate().addDays(10);
    w.dt->setDate(chequeDate);
    w.Command5_Click();
    EXPECT_EQ(texts(), QStringList{"Record Saved "});

    db::RecordSet rs(con());
    ASSERT_TRUE(rs.open("SELECT * FROM tblChequeDet"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.integer("AccAutokey"), acc);
    EXPECT_EQ(rs.integer("compAutokey"), comp);
    EXPECT_EQ(rs.text("party"), "Acme Trading");
    // odate is the day of saving and cdate the date from the date box, ten days on.
    EXPECT_EQ(rs.date("odate"), QDate::currentDate());
    EXPECT_EQ(rs.date("cdate"), chequeDate);
    EXPECT_EQ(rs.money("amt"), *Currency::parse("1234.50"));
    EXPECT_EQ(rs.text("bank"), "NBD-1001");
    EXPECT_EQ(rs.text("ref"), "INV-9");
    // A cheque issued here has no received amount, so amtRec is zero.
    EXPECT_EQ(rs.money("amtRec"), Currency{});
    EXPECT_EQ(rs.integer("cno"), 42);
    EXPECT_EQ(rs.integer("userAutokey"), session().curUserAutokey);
    // reserved and towords stay NULL for a "Prepared" row; they are only filled when the row is
    // printed through a request.
    EXPECT_TRUE(rs.field("reserved").isNull());
    EXPECT_EQ(rs.text("status"), "Prepared");
    EXPECT_EQ(rs.text("sec"), "0");
    EXPECT_TRUE(rs.field("towords").isNull());

    // Cleared for the next cheque; the reference and the number stay.
    EXPECT_EQ(w.Combo1->currentText(), "");
    EXPECT_EQ(w.Text1->text(), "");
    EXPECT_EQ(w.Text2->text(), "");
    EXPECT_EQ(w.Text3->toPlainText(), "INV-9");
    EXPECT_EQ(w.txtCno->text(), "000042");
    EXPECT_EQ(w.dt->date(), QDate::currentDate());

    // The saved cheque moves the numbering on; a security cheque has no date.
    w.chSec->setChecked(true);
    // The figures may be typed with the symbol and grouping as shown, "#2,000.00", which is saved
    // as 2000.
    fill(w, "Second", "#2,000.00");
    // The number moves on to 42 + 1 = 43 because of the row just saved.
    EXPECT_EQ(w.txtCno->text(), "000043");
    w.Command5_Click();
    ASSERT_TRUE(rs.open("SELECT cdate, sec, amt FROM tblChequeDet WHERE cno = 43"));
    // A security cheque is saved with the date 2000-01-01 and sec "1", and the box is unchecked
    // after the save.
    EXPECT_EQ(rs.date(0), QDate(2000, 1, 1));
    EXPECT_EQ(rs.text(1), "1");
    EXPECT_EQ(rs.money(2), Currency::fromWhole(2000));
    EXPECT_FALSE(w.chSec->isChecked());
}

// Figures typed with the digits and separators of other scripts are the
// amount they name, in the words and in the saved row; figures whose
// separator means nothing are refused as no number.
TEST_F(EntryTest, AmountsTypedInOtherScriptsAreSavedAsTheyRead)
{
    frmMain& w = load();
    // A second connection reads the saved rows, so each amount is checked as committed to the
    // database.
    db::Connection other("other-desktop");
    ASSERT_TRUE(other.open(con().connInfo())) << other.lastError().toStdString();
    const struct {
        const char* name;
        const char16_t* typed;
        const char* amount;
    } cases[] = {
        {"Arabic separators", u"١٬٢٣٤٫٥", "1234.5"},
        {"full-width digits and stop", u"１２３．４５", "123.45"},
        {"digits beyond the first plane", u"𝟙𝟚", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::dialogs().clear();
        w.Combo1->setEditText("Acme Trading");
        // typeInto types the characters into the box one by one instead of setting the text.
        pvtest::typeInto(w.Text1, QString::fromUtf16(c.typed));
        w.Command1_Click();
        EXPECT_FALSE(w.Text2->text().isEmpty()) << "the words of the amount";
        w.Command5_Click();
        EXPECT_EQ(texts(), QStringList{"Record Saved "});
        db::RecordSet rs(other);
        // Newest row first, so the row read is the one this case just saved.
        ASSERT_TRUE(rs.open("SELECT amt FROM tblChequeDet ORDER BY CAutokey DESC"));
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.money(0), *Currency::parse(c.amount));
    }
    pvtest::dialogs().clear();
    w.Combo1->setEditText("Acme Trading");
    // The comma-like separator here is followed by a single digit, and the figures are refused as
    // not numeric.
    pvtest::typeInto(w.Text1, QString::fromUtf16(u"١٬٥"));
    w.Command1_Click();
    EXPECT_EQ(texts(), QStringList{"Amount should be numeric "});
    EXPECT_EQ(w.Text2->text(), "");
    // Only the three accepted cases left rows; the refused one added none.
    EXPECT_EQ(db::scalar(other, "SELECT count(*) FROM tblChequeDet").toLongLong(), qint64(std::size(cases)));
}

TEST_F(EntryTest, SaveRefusals)
{
    frmMain& w = load();
    struct Case { const char* payee; const char* amount; QString message; };
    const Case cases[] = {
        {"", "100", "Please enter a party name "},
        {"   ", "100", "Please enter a party name "},
        {"Acme", "abc", "Amount should be numeric "},
        {"Acme", "", "Amount should be greater than zero "},
        {"Acme", "-5", "Amount should be greater than zero "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.payee) + "/" + c.amount);
        pvtest::dialogs().clear();
        w.Combo1->setEditText(c.payee);
        w.Text1->setText(c.amount);
        w.Command5_Click();
        EXPECT_EQ(texts(), QStringList{c.message});
        // A refused save keeps the payee (and the other fields) for correction.
        EXPECT_EQ(w.Combo1->currentText(), c.payee) << "the fields stay";
    }
    // Without an account nothing is stored.
    pvtest::dialogs().clear();
    // Clearing the account label leaves the window without an account, and the save is refused
    // with lbl2Text.
    w.Label6->clear();
    w.Combo1->setEditText("Acme");
    w.Text1->setText("100");
    w.Command5_Click();
    EXPECT_EQ(texts(), QStringList{lbl2Text});
    EXPECT_EQ(rows(), 0);

    // A number used already: No proposes the next and stores nothing.
    w.bankname_Click(2);
    row(QDate::currentDate(), "5", "0", 7);
    fill(w, "Acme", "100");
    w.txtCno->setText("7");
    pvtest::dialogs().clear();
    pvtest::dialogs().answers = {Answer::No};
    w.Command5_Click();
    EXPECT_EQ(texts(), QStringList{"The given Cheque Number already Exists.....\nContinue?"});
    // No proposes the next free number, 7 + 1 = 8, and the only row is the register row put there
    // before.
    EXPECT_EQ(w.txtCno->text(), "000008");
    EXPECT_EQ(rows(), 1);
}

TEST_F(EntryTest, DateWarningsAndTheSecurityCheque)
{
    frmMain& w = load();
    struct Case { int days; QStringList texts; QString title; };
    // 251 days ahead warns and 250 does not; any past date asks for confirmation under the title
    // "Past Date".
    const Case cases[] = {
        {251, {"The entered date shows large difference with current date "}, ""},
        {250, {}, ""},
        {0, {}, ""},
        {-1, {"Please confirm the given date "}, "Past Date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        pvtest::dialogs().clear();
        w.dt->setDate(QDate::currentDate().addDays(c.days));
        w.dt_LostFocus();
        EXPECT_EQ(texts(), c.texts);
        if (!c.title.isEmpty()) {
            // Only the past-date question checks its title; the other cases have no expected
            // title.
            EXPECT_EQ(pvtest::dialogs().messages.back().title, c.title);
        }
        // The checks only warn or ask; the date box keeps whatever date was set.
        EXPECT_EQ(w.dt->date(), QDate::currentDate().addDays(c.days)) << "the date is never changed";
    }
    w.chSec->setChecked(true);
    // Checking the security box sets the date to 2000-01-01, which is in the past, so leaving the
    // date box asks for confirmation.
    EXPECT_EQ(w.dt->date(), QDate(2000, 1, 1));
    pvtest::dialogs().clear();
    w.dt_LostFocus();
    EXPECT_EQ(texts(), QStringList{"Please confirm the given date "});
    w.chSec->setChecked(false);
    // Unchecking it puts the date back to today.
    EXPECT_EQ(w.dt->date(), QDate::currentDate());
}

TEST_F(EntryTest, RunningTotalOnTheHeaderStrip)
{
    const QDate d = QDate::currentDate();
    // Issued today: 200 + 300 = 500. The 400 issued five days ago and the 1000 received nine days
    // ago only count for the balance.
    row(d, "200", "0", 1);
    row(d, "300", "0", 2);
    row(d.addDays(-5), "400", "0", 3);
    row(d.addDays(-9), "0", "1000", 0);
    frmMain& w = load();
    // The header text is built with the system locale's short date form, as the window shows it.
    const QString day = "Total Amount On " + QLocale::system().toString(d, QLocale::ShortFormat) + " ";

    session().showBalance = "0";
    // Typing into the figures box updates the total at once: 500 issued today + 100 typed =
    // 600.00.
    w.Text1->setText("100");
    EXPECT_EQ(w.Label8->text(), day + "600.00");
    // The foil window shows the same total text.
    EXPECT_EQ(form<frmFoil>().lblTot->text(), day + "600.00");
    fill(w, "Acme", "1234.5");
    EXPECT_EQ(w.Text1->text(), "#1,234.50");
    // After the words action the formatted figures still count: 500 + 1234.50 = 1734.50.
    EXPECT_EQ(w.Label8->text(), day + "1734.50");

    session().showBalance = "1";
    w.Text1->setText("100");
    // In balance mode: 1000 received − 900 issued (200 + 300 + 400) − 100 typed = 0.00; with 250
    // typed, 1000 − 900 − 250 = −150.00.
    EXPECT_EQ(w.Label8->text(), day + "0.00") << "1000 received, 900 issued, 100 typed";
    w.Text1->setText("250");
    EXPECT_EQ(w.Label8->text(), day + "-150.00");

    // A saved cheque counts at once.
    session().showBalance = "0";
    fill(w, "Acme", "50");
    w.Command5_Click();
    w.Text1->setText("1");
    // The saved 50 joins today's issued amount: 500 + 50 + 1 typed = 551.00.
    EXPECT_EQ(w.Label8->text(), day + "551.00");
}

TEST_F(EntryTest, TheTotalIsReadAgainWhenTheWindowIsActivated)
{
    const QDate d = QDate::currentDate();
    row(d, "200", "0", 1);
    session().showBalance = "0";
    frmMain& w = load();
    QWidget* top = w.window();
    top->activateWindow();
    // The window must really be active for the activation handling and the typed keys to reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    const QString day = "Total Amount On " + QLocale::system().toString(d, QLocale::ShortFormat) + " ";
    w.Text1->setFocus();
    QTest::keyClicks(w.Text1, "10");
    // 200 issued today + 10 typed = 210.00.
    EXPECT_EQ(w.Label8->text(), day + "210.00");

    // Another desktop saves a cheque of the account meanwhile.
    {
        db::Connection other("other-desktop");
        ASSERT_TRUE(other.open(tdb.connInfo()));
        store::ChequeRow r;
        r.accAutokey = acc;
        r.cdate = d;
        r.amt = Currency::fromWhole(500);
        r.status = "Prepared";
        // Stored on a separate connection, so the window only learns of it by reading the database
        // again.
        ASSERT_TRUE(store::storeCheque(other, r, store::Numbering::TakeNext).stored());
    }

    // The user works in another window and comes back.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    // Another window takes the activation so that the cheque window is activated afresh when it
    // comes back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    w.Text1->setFocus();
    QTest::keyClicks(w.Text1, "0");
    // The typed "0" makes the figures 100: 200 + 500 from the other desktop + 100 = 800.00, which
    // shows the total was read again on activation.
    EXPECT_EQ(w.Label8->text(), day + "800.00");
}

TEST_F(EntryTest, StampsFromTheMenuAndTheKeys)
{
    frmMain& w = load();
    auto stamp = [] { return settings::getSetting("Quelvar", "Settings", "apy", "<none>"); };

    // Each trigger toggles the apay action: checked shows a stamp picture and stores "B",
    // unchecked clears it and stores "A".
    w.apay->trigger();
    EXPECT_TRUE(w.apay->isChecked());
    EXPECT_FALSE(w.Image3->pixmap().isNull());
    EXPECT_EQ(stamp(), "B");
    w.apay->trigger();
    EXPECT_FALSE(w.apay->isChecked());
    EXPECT_TRUE(w.Image3->pixmap().isNull());
    EXPECT_EQ(stamp(), "A");

    // Ctrl+A checks apay again; Ctrl+N switches to noneg, which unchecks apay, shows Image2's
    // picture in Image3 and stores "C".
    w.Form_KeyDown(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(w.apay->isChecked());
    w.Form_KeyDown(Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(w.apay->isChecked());
    EXPECT_TRUE(w.noneg->isChecked());
    EXPECT_EQ(w.Image3->pixmap().toImage(), w.Image2->pixmap().toImage());
    EXPECT_EQ(stamp(), "C");
    w.noneg->trigger();
    EXPECT_FALSE(w.noneg->isChecked());
    EXPECT_TRUE(w.Image3->pixmap().isNull());
    EXPECT_EQ(stamp(), "A");
}

TEST_F(EntryTest, TheEnterKeyChain)
{
    // With the "Ref" setting on, the reference box is shown, and the Enter chain starts there.
    settings::saveSetting("Quelvar", "Settings", "Ref", "1");
    frmMain& w = load();
    // Keys only reach the widgets while the cheque frame is the active window.
    w.chequeFrame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.chequeFrame()));
    ASSERT_TRUE(w.Text3->isVisibleTo(&w));
    w.Text3->setFocus();
    QTest::keyClicks(w.Text3, "INV");
    QTest::keyClick(w.Text3, Qt::Key_Return);
    // An editable combo box may give its focus to its line edit, so either one counts.
    EXPECT_TRUE(w.Combo1->hasFocus() || w.Combo1->lineEdit()->hasFocus());
    EXPECT_EQ(w.Text3->toPlainText(), "INV") << "Enter moves on without a line break";

    // An empty payee keeps the focus with the lbl1 message.
    QTest::keyClick(pvtest::focusOn(w.Combo1), Qt::Key_Return);
    EXPECT_EQ(texts(), QStringList{lbl1Text});
    EXPECT_TRUE(w.Combo1->hasFocus() || w.Combo1->lineEdit()->hasFocus());

    w.Combo1->setEditText("Acme");
    QTest::keyClick(pvtest::focusOn(w.Combo1), Qt::Key_Return);
    EXPECT_TRUE(w.dt->hasFocus());
    pvtest::dialogs().clear();
    // Enter on the date box moves on to the figures without a date message (the date is today).
    QTest::keyClick(w.dt, Qt::Key_Return);
    EXPECT_TRUE(w.Text1->hasFocus());
    QTest::keyClicks(w.Text1, "250");
    // Enter in the figures box runs the words action, formats the figures and puts the focus on
    // the print button.
    QTest::keyClick(w.Text1, Qt::Key_Return);
    EXPECT_EQ(w.Text1->text(), "#250.00");
    EXPECT_EQ(w.Text2->text(), "Dirhams Two Hundred Fifty Only ******* ");
    EXPECT_TRUE(w.Command2->hasFocus());
}

namespace {

// The keys a user types go to the widget that has the keyboard: the open
// list of a combo box while it is open, else the focus widget.
QWidget* keyboardWidget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

void typeKeys(const QString& keys)
{
    // The target is looked up again for each character, so a list that opens or closes between
    // keys gets the keys that follow.
    for (const QChar c : keys)
        QTest::keyClicks(keyboardWidget(), QString(c));
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers held = Qt::NoModifier)
{
    QTest::keyClick(keyboardWidget(), key, held);
}

} // namespace

TEST_F(EntryTest, ThePayeeBoxCompletesAndBlocksWhatIsTypedIntoIt)
{
    // Two active payees that share the start "alp" and differ in letter case.
    for (const char* name : {"Alpha Traders", "alpine co"})
        ASSERT_TRUE(db::insert(con(), "tblPartyName", {{"compAutokey", comp}, {"partyname", name}, {"active", "1"}})
                        .isValid());
    settings::saveSetting("Quelvar", "Settings", "Ref", "1");
    frmMain& w = load();
    w.chequeFrame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.chequeFrame()));
    w.Text3->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w.Text3);
    // Enter in the reference box moves the focus into the payee box.
    pressKey(Qt::Key_Return);
    // True when the focus is on the combo box or on any child of it, such as its line edit.
    const auto inPayee = [&] {
        QWidget* f = QApplication::focusWidget();
        return f == w.Combo1 || w.Combo1->isAncestorOf(f);
    };
    ASSERT_TRUE(inPayee());

    // Enter on an empty payee: the message, and the payee keeps the keys.
    pressKey(Qt::Key_Return);
    EXPECT_EQ(texts(), QStringList{lbl1Text});
    EXPECT_TRUE(inPayee());

    struct Step {
        QString keys, text, completion;
    };
    // Matching ignores letter case: "a" and "alp" complete to "Alpha Traders", and "alpi"
    // completes to "alpine co"; the untyped rest of the name is selected.
    const Step steps[] = {
        {"a", "Alpha Traders", "lpha Traders"},
        {"lp", "Alpha Traders", "ha Traders"},
        {"i", "alpine co", "ne co"},
    };
    for (const Step& s : steps) {
        typeKeys(s.keys);
        EXPECT_EQ(w.Combo1->currentText(), s.text) << s.keys.toStdString();
        EXPECT_EQ(w.Combo1->lineEdit()->selectedText(), s.completion) << s.keys.toStdString();
    }

    // Pasting, and the other control keys, change nothing.
    QApplication::clipboard()->setText("Pasted Payee");
    // Paste, cut and undo through either set of keys leave the completed text as it was.
    for (auto [key, held] : {std::pair{Qt::Key_V, Qt::ControlModifier}, std::pair{Qt::Key_Insert, Qt::ShiftModifier},
                             std::pair{Qt::Key_X, Qt::ControlModifier}, std::pair{Qt::Key_Z, Qt::ControlModifier}}) {
        pressKey(key, held);
        EXPECT_EQ(w.Combo1->currentText(), "alpine co") << QKeySequence(key | held).toString().toStdString();
    }

    // Enter keeps the completed payee and moves on to the date.
    pvtest::dialogs().clear();
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(w.Combo1->currentText(), "alpine co");
    // Enter closes the completion list as well as accepting the completion.
    EXPECT_FALSE(w.Combo1->view()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w.dt);

    // A payee that is not in the list is typed as it is.
    w.Combo1->setFocus();
    // Typing from an empty box: "alpix" matches no payee, so it stays as typed and Enter still
    // moves on.
    w.Combo1->setEditText("");
    typeKeys("alpix");
    pressKey(Qt::Key_Return);
    EXPECT_EQ(w.Combo1->currentText(), "alpix");
    EXPECT_EQ(QApplication::focusWidget(), w.dt);
}

TEST_F(EntryTest, PrintHandsTheChequeToThePreview)
{
    frmMain& w = load();
    // Turns the stamp on before printing, so the cheque handed to the preview carries a stamp
    // picture.
    w.apay_Click();
    fill(w, "Acme Trading", "1234.5");
    w.Command2_Click();
    // The window's own print shows the lbl3Text hint and opens the preview, which waits for Enter
    // or Esc.
    EXPECT_EQ(texts(), QStringList{lbl3Text});
    ASSERT_TRUE(Forms::isLoaded<frmPrevew>());
    frmPrevew& p = form<frmPrevew>();
    EXPECT_TRUE(p.isVisible());
    const printing::ChequeFields& c = p.cheque();
    EXPECT_EQ(c.payee.text, "Acme Trading");
    EXPECT_EQ(c.words1.text, "Dirhams One Thousand Two Hundred Thirty Four and  Fifty Fils Only ******* ");
    EXPECT_EQ(c.amount.text, "#1,234.50");
    EXPECT_EQ(c.amountValue, *Currency::parse("1234.5"));
    EXPECT_EQ(c.account, "NBD-1001");
    // The preview gets the figures and words as shown, the parsed amount, the account code and the
    // six-digit number, 42 from the design.
    EXPECT_EQ(c.chequeNo, "000042");
    EXPECT_EQ(c.width, w.mWidth);
    // The payee rectangle's left, top and width come from the design; its height is the payee
    // box's own height in twips.
    EXPECT_EQ(c.payee.rect, QRectF(1500, 1020, 7200, heightTwips(w.Combo1)));
    EXPECT_FALSE(c.stamp.isNull());
    EXPECT_EQ(p.label8->caption(), "Acme Trading");
    // The date is printed in the session's cheque date format.
    EXPECT_EQ(p.Label17->caption(), QDate::currentDate().toString(session().chqDateFormat));
    EXPECT_FALSE(session().printSecurity);
    Forms::unload<frmPrevew>();

    // CASH in any letter case prints without the stamp; a security cheque
    // without its date.
    w.chSec->setChecked(true);
    // The payee "cAsH" turns the stamp off in the window as well as in the preview.
    fill(w, "cAsH", "10");
    pvtest::dialogs().clear();
    w.Command2_Click();
    EXPECT_TRUE(form<frmPrevew>().cheque().stamp.isNull());
    EXPECT_TRUE(w.Image3->pixmap().isNull());
    // A security cheque is handed over with an empty date and printSecurity set.
    EXPECT_EQ(form<frmPrevew>().Label17->caption(), "");
    EXPECT_TRUE(session().printSecurity);
}

TEST_F(EntryTest, ThePreviewShowsTheFontsAndTheStampOfThePaperAndTheWindowKeepsItsSize)
{
    // The account's font settings are changed before the window loads, so the entry boxes take
    // them: Arial bold, and a 12 point size the test asserts.
    ASSERT_TRUE(db::update(con(), "tblBankSettings", {{"fontName", "Arial"}, {"fontStyle", "Bold"}},
                           "AccAutokey = ?", {acc}));
    frmMain& w = load();
    ASSERT_EQ(w.Combo1->font().pointSizeF(), 12);
    ASSERT_TRUE(w.Combo1->font().bold());
    // The cheque frame's size is recorded before the preview opens, so it can be compared while
    // the preview is open and after it closes.
    const QSize frame = w.chequeFrame()->size();
    w.apay_Click();
    fill(w, "Acme Trading", "1234.5");
    w.Text3->setPlainText("INV-7");
    w.Command2_Click();
    ASSERT_TRUE(Forms::isLoaded<frmPrevew>());
    frmPrevew& p = form<frmPrevew>();
    QCoreApplication::processEvents();
    ASSERT_TRUE(p.isVisible());

    // Each entry box and the preview label that shows its value; the label must match the box's
    // font family, size and weight.
    const std::pair<QWidget*, printing::FieldLabel*> shown[] = {
        {w.Combo1, p.label8}, {w.Text2, p.label9}, {w.Text1, p.label10}, {w.dt, p.Label17}, {w.Text3, p.Label1}};
    for (auto [field, label] : shown) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->font().family(), field->font().family());
        EXPECT_EQ(label->font().pointSizeF(), field->font().pointSizeF());
        EXPECT_EQ(label->font().bold(), field->font().bold());
    }

    // The stamp is shown at its own size where it prints.
    EXPECT_TRUE(p.Image1->isVisible());
    EXPECT_EQ(p.Image1->size(), w.Image3->pixmap().size());
    // The preview is grabbed as shown, and the stamp's centre must not be white, so a picture is
    // drawn there.
    const QImage onScreen = p.grab().toImage();
    EXPECT_NE(onScreen.pixelColor(p.Image1->geometry().center()), QColor(Qt::white));

    EXPECT_EQ(w.chequeFrame()->size(), frame);
    Forms::unload<frmPrevew>();
    // Lets the unload's events run before the frame size is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.chequeFrame()->size(), frame);
}

TEST_F(EntryTest, PrintRefusals)
{
    const QDate d = QDate::currentDate();
    row(d, "5", "0", 40);
    frmMain& w = load();
    // A refused print shows exactly the expected texts and loads no preview; the dialogs are
    // cleared for the next step.
    auto refused = [&](const QStringList& expected) {
        EXPECT_EQ(texts(), expected);
        EXPECT_FALSE(Forms::isLoaded<frmPrevew>());
        pvtest::dialogs().clear();
    };

    w.Combo1->setEditText("");
    fill(w, "", "100");
    w.Command2_Click();
    refused({lbl1Text});

    // figures typed after the words, or never put into words
    fill(w, "Acme", "100");
    // Figures changed after the words action no longer match the words, so the print asks for
    // Words to be pressed again.
    w.Text1->setText("900");
    w.Command2_Click();
    refused({"The words do not name this amount: press Words first. "});
    w.Text1->setText("abc");
    w.Command2_Click();
    refused({"Amount should be numeric "});

    // a number used already; No proposes the next number
    fill(w, "Acme", "100");
    w.txtCno->setText("40");
    pvtest::dialogs().answers = {Answer::No};
    w.Command2_Click();
    refused({"The given Cheque Number already Exists.....\nContinue?"});
    // No proposes the next number after the register's 40: 000041.
    EXPECT_EQ(w.txtCno->text(), "000041");

    // no account
    fill(w, "Acme", "100");
    // No account selected: the print is refused with lbl2Text even though payee and words are
    // ready.
    w.Label6->clear();
    w.Command2_Click();
    refused({lbl2Text});
}

// Another window prints through the print request while the window shows
// account A: the cheque comes out on account B's design at B's places and
// is recorded for B with the number given.
TEST_F(EntryTest, RequestPrintsTheNamedAccountAtItsPlacesAndRecordsIt)
{
    const QString pdf = usePdfPrinter();
    const qint64 accB = secondAccount();
    frmMain& w = load();
    ASSERT_EQ(w.shownAccount(), acc);
    // Installs the window as the process's cheque printer; the check below shows chequePrinter()
    // is then the window itself.
    cheque::installChequeWindow();
    ChequePrinter& printer = chequePrinter();
    ASSERT_EQ(&printer, static_cast<ChequePrinter*>(&w));

    // The request names account B while the window shows A, and asks for the cheque to be
    // recorded.
    const PrintResult r = printCheque(printer, accB, requestCheque(4321), {.account = accB, .record = true});
    ASSERT_TRUE(r.printed()) << r.reason.toStdString();
    EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
    ASSERT_TRUE(r.recordedKey);
    db::RecordSet rs(con());
    ASSERT_TRUE(rs.open("SELECT AccAutokey, bank, cno, status, party, ref FROM tblChequeDet"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.integer(0), accB);
    EXPECT_EQ(rs.text(1), "RAK-2002");
    // A recorded request stores the number it gives, 4321, not the window's proposal.
    EXPECT_EQ(rs.integer(2), 4321) << "the number given, not a proposal";
    EXPECT_EQ(rs.text(3), "Printed");
    EXPECT_EQ(rs.text(4), "Acme Trading");
    EXPECT_EQ(rs.text(5), "INV 9");
    EXPECT_EQ(db::scalar(con(), "SELECT CAutokey FROM tblChequeDet").toLongLong(), *r.recordedKey);

    // Payee and words stand to each other as B's design places them (the
    // feed offset moves both alike).
    const QVector<pvtest::PdfPage> pages = pvtest::pdfPages(pvtest::lastPrinted(pdf));
    ASSERT_EQ(pages.size(), 1);
    const pvtest::PdfWord* payee = pages[0].find("Acme");
    const pvtest::PdfWord* words = pages[0].find("Dirhams");
    ASSERT_TRUE(payee && words);
    // PDF coordinates are in points and a point is 20 twips, so the distances are scaled by 20;
    // the tolerances of 40 and 60 twips are 2 and 3 points.
    EXPECT_NEAR((payee->xMin - words->xMin) * 20, designB().pay.left - designB().words.left, 40);
    EXPECT_NEAR((payee->yMin - words->yMin) * 20, designB().pay.top - designB().words.top, 60);
    // After the request the window shows account B and has cleared its entry.
    EXPECT_EQ(w.shownAccount(), accB);
    EXPECT_EQ(w.Combo1->currentText(), "") << "the entry is cleared for the next cheque";
}

// A cheque saved "Prepared" before (with its voucher) is printed on its own
// row: that row becomes "Printed" once the page is out and no second row
// with its number is added. A row that no longer carries the cheque (another
// desktop printed, changed or deleted it) prints nothing and stays as it is.
TEST_F(EntryTest, ARequestOnItsPreparedRowRecordsThatRowAndAddsNone)
{
    const QString pdf = usePdfPrinter();
    const qint64 accB = secondAccount();
    load();
    cheque::installChequeWindow();
    // Inserts a "Prepared" row of account B that matches requestCheque(4321) field by field and
    // returns its CAutokey.
    const auto prepared = [&] {
        return db::insert(con(), "tblChequeDet",
                          {{"AccAutokey", accB}, {"compAutokey", comp}, {"party", "Acme Trading"},
                           {"odate", QDate::currentDate()}, {"cdate", QDate(2027, 1, 15)},
                           {"amt", db::moneyValue(con(), *Currency::parse("1234.5"))}, {"bank", "RAK-2002"},
                           {"ref", "INV 9"}, {"amtRec", db::moneyValue(con(), Currency{})}, {"cno", 4321},
                           {"userAutokey", 1}, {"status", "Prepared"}, {"sec", "0"}},
                          "CAutokey")
            .toLongLong();
    };
    const auto statusOf = [](qint64 key) {
        return db::scalar(con(), "SELECT status FROM tblChequeDet WHERE CAutokey = ?", {key}).toString();
    };
    // Reads the claim column reserved, which the printing code fills before the paper goes out and
    // sets to 0 again with the status.
    const auto claimOf = [](qint64 key) {
        return db::scalar(con(), "SELECT reserved FROM tblChequeDet WHERE CAutokey = ?", {key}).toLongLong();
    };
    const PrintRequest request{.account = accB, .record = true};
    // A copy of the request pointing at one prepared row, so the request prints that row instead
    // of adding a new one.
    const auto onRow = [&](qint64 key) {
        PrintRequest r = request;
        r.preparedRow = key;
        return r;
    };

    const qint64 key = prepared();
    PrintResult r = printCheque(chequePrinter(), accB, requestCheque(4321), onRow(key));
    ASSERT_TRUE(r.printed()) << r.reason.toStdString() << texts().join('|').toStdString();
    // The recorded key is the prepared row's own key, and the row count stays 1.
    EXPECT_EQ(r.recordedKey, key);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(statusOf(key), "Printed");
    // Printing fills towords with the words; the check only looks for "Thousand" in them.
    EXPECT_TRUE(db::scalar(con(), "SELECT towords FROM tblChequeDet WHERE CAutokey = ?", {key})
                    .toString()
                    .contains("Thousand"));
    EXPECT_EQ(claimOf(key), 0) << "the claim taken before paper is cleared with the status";
    EXPECT_EQ(pvtest::pdfPages(pvtest::lastPrinted(pdf)).size(), 1);
    // Removes the PDF so the later cases can check that no new file was printed.
    pvtest::removePrinted(pdf);
    // Printed now: the same request prints nothing more.
    r = printCheque(chequePrinter(), accB, requestCheque(4321), onRow(key));
    // Once "Printed", the row refuses the same request, which would otherwise print the cheque a
    // second time.
    EXPECT_EQ(r.outcome, PrintResult::Outcome::Refused);
    EXPECT_EQ(r.reason, "The cheque 004321 is Printed in the register, no longer Prepared: it is reprinted from the "
                        "register. Nothing was printed.");
    ASSERT_TRUE(db::exec(con(), "DELETE FROM tblChequeDet"));

    // What another desktop did to the row before the print.
    db::Connection other("other-desktop");
    ASSERT_TRUE(other.open(con().connInfo())) << other.lastError().toStdString();
    struct Case {
        const char* name;
        QString change;   // on the other desktop, ? the row's key
        QString reason;
        int rowsAfter;
        QString statusAfter;   // as the other desktop left it
    };
    const Case cases[] = {
        {"printed it", "UPDATE tblChequeDet SET status = 'Printed' WHERE CAutokey = ?",
         "The cheque 004321 is Printed in the register, no longer Prepared: it is reprinted from the register. "
         "Nothing was printed.",
         1, "Printed"},
        {"saved another amount", "UPDATE tblChequeDet SET amt = 99 WHERE CAutokey = ?",
         "The register holds the cheque 004321 with other values than those printed: save it first. Nothing was "
         "printed.",
         1, "Prepared"},
        {"deleted it", "DELETE FROM tblChequeDet WHERE CAutokey = ?",
         "The cheque 004321 is no longer in the register. Nothing was printed.", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 row = prepared();
        // The other desktop's change runs on its own connection before the request.
        ASSERT_TRUE(db::exec(other, c.change, {row})) << other.lastError().toStdString();
        pvtest::dialogs().clear();
        r = printCheque(chequePrinter(), accB, requestCheque(4321), onRow(row));
        EXPECT_EQ(r.outcome, PrintResult::Outcome::Refused);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(texts(), QStringList{c.reason});
        // None of these cases creates a PDF, and the row is left as the other desktop made it.
        EXPECT_TRUE(pvtest::printedFiles(pdf).isEmpty());
        EXPECT_EQ(rows(), c.rowsAfter);
        EXPECT_EQ(statusOf(row), c.statusAfter);
        ASSERT_TRUE(db::exec(con(), "DELETE FROM tblChequeDet"));
    }

    // Another desktop pressed print on the same cheque a moment before: its
    // claim on the row committed before its paper, so this desktop prints
    // nothing and leaves the claim to it.
    printing::PrintedChequeRow theirs;
    theirs.accAutokey = accB;
    theirs.compAutokey = comp;
    theirs.party = "Acme Trading";
    theirs.cdate = QDate(2027, 1, 15);
    theirs.amt = *Currency::parse("1234.5");
    theirs.cno = 4321;
    const auto claimOnOther = [&](qint64 row) {
        // The other desktop claims the row through the same function the printing path uses, and
        // gets a token back.
        const printing::PreparedClaim c = printing::claimPreparedRow(other, row, theirs);
        EXPECT_EQ(c.outcome, printing::PreparedClaim::Outcome::Claimed) << c.text.toStdString();
        return c.token;
    };
    {
        const qint64 row = prepared();
        const qint64 token = claimOnOther(row);
        pvtest::dialogs().clear();
        r = printCheque(chequePrinter(), accB, requestCheque(4321), onRow(row));
        const QString busy = "The cheque 004321 is being printed on another desktop. Nothing was printed.";
        EXPECT_EQ(r.outcome, PrintResult::Outcome::Refused);
        EXPECT_EQ(r.reason, busy);
        EXPECT_EQ(texts(), QStringList{busy});
        // The refusal was shown to the user once already, and shown tells the caller not to show
        // it again.
        EXPECT_TRUE(r.shown) << "said once: the caller does not say it again";
        EXPECT_TRUE(pvtest::printedFiles(pdf).isEmpty());
        EXPECT_EQ(statusOf(row), "Prepared");
        // The other desktop's claim stays in place, with the token it got.
        EXPECT_EQ(claimOf(row), token);
        ASSERT_TRUE(db::exec(con(), "DELETE FROM tblChequeDet"));
    }

    // A claim left by a program that stopped between its claim and the
    // status: its leaf may or may not have come out, so the user is asked.
    const QString stale = "The cheque 004321 was taken for printing more than 10 minutes ago by a desktop that has "
                          "not finished printing it: that print may have stopped before or after its leaf came out. "
                          "Nothing has been printed here yet.\nPrint the cheque here all the same?";
    {
        const qint64 row = prepared();
        // The claim is moved back by staleClaimSeconds + 1 seconds, just past the limit after
        // which a claim counts as left behind.
        const qint64 token = claimOnOther(row) - printing::staleClaimSeconds - 1;
        ASSERT_TRUE(db::exec(other, "UPDATE tblChequeDet SET reserved = ? WHERE CAutokey = ?", {token, row}));
        pvtest::dialogs().clear();
        // No keeps the cheque unprinted and leaves the old claim as it was.
        pvtest::dialogs().answers = {Answer::No};
        r = printCheque(chequePrinter(), accB, requestCheque(4321), onRow(row));
        EXPECT_EQ(r.outcome, PrintResult::Outcome::Refused);
        EXPECT_EQ(r.reason, "The cheque 004321 stays \"Prepared\", taken for printing by another desktop. Nothing "
                            "was printed.");
        EXPECT_EQ(texts(), QStringList{stale});
        EXPECT_TRUE(pvtest::printedFiles(pdf).isEmpty());
        EXPECT_EQ(statusOf(row), "Prepared");
        EXPECT_EQ(claimOf(row), token);

        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {Answer::Yes};
        // Yes prints here, takes the row and sets it to "Printed" with the claim cleared; the
        // question was asked once more.
        r = printCheque(chequePrinter(), accB, requestCheque(4321), onRow(row));
        ASSERT_TRUE(r.printed()) << r.reason.toStdString() << texts().join('|').toStdString();
        EXPECT_EQ(texts(), QStringList{stale});
        EXPECT_EQ(pvtest::pdfPages(pvtest::lastPrinted(pdf)).size(), 1);
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(statusOf(row), "Printed");
        EXPECT_EQ(claimOf(row), 0);
        pvtest::removePrinted(pdf);
        ASSERT_TRUE(db::exec(con(), "DELETE FROM tblChequeDet"));
    }

    // A page that did not go out gives the claim up: the next press prints.
    {
        const qint64 row = prepared();
        // A file in a folder that does not exist, so the page cannot be written.
        const QString bad = QDir(pvtest::tempDir()).filePath("no/such/folder/cheques.pdf");
        settings::saveSetting("Quelvar", "PdfPrinter", "File", bad);
        pvtest::dialogs().clear();
        r = printCheque(chequePrinter(), accB, requestCheque(4321), onRow(row));
        EXPECT_EQ(r.outcome, PrintResult::Outcome::Failed);
        EXPECT_FALSE(QFile::exists(bad));
        EXPECT_EQ(statusOf(row), "Prepared");
        // A failed output sets the claim back to 0 and keeps "Prepared", so the next press is not
        // taken for another desktop's print.
        EXPECT_EQ(claimOf(row), 0);
        settings::saveSetting("Quelvar", "PdfPrinter", "File", pdf);
        pvtest::dialogs().clear();
        r = printCheque(chequePrinter(), accB, requestCheque(4321), onRow(row));
        ASSERT_TRUE(r.printed()) << r.reason.toStdString() << texts().join('|').toStdString();
        EXPECT_EQ(statusOf(row), "Printed");
        EXPECT_EQ(pvtest::pdfPages(pvtest::lastPrinted(pdf)).size(), 1);
        pvtest::removePrinted(pdf);
        ASSERT_TRUE(db::exec(con(), "DELETE FROM tblChequeDet"));
    }

    // The row is recorded at once or not at all.
    const qint64 row = prepared();
    // A prepared-row request given a hold is refused outright, and the row stays "Prepared".
    const std::unique_ptr<ChequeHold> hold = chequePrinter().newHold();
    PrintRequest held = onRow(row);
    held.hold = hold.get();
    EXPECT_EQ(printCheque(chequePrinter(), accB, requestCheque(4321), held).outcome, PrintResult::Outcome::Refused);
    EXPECT_EQ(statusOf(row), "Prepared");
}

TEST_F(EntryTest, RefusedRequestsPrintAndRecordNothingAndSayWhy)
{
    const QString pdf = usePdfPrinter();
    const qint64 accB = secondAccount();
    // Account B's register already holds 4321, which the third case runs into.
    row(QDate::currentDate(), "5", "0", 4321, accB);
    frmMain& w = load();
    const QString designText = "The Form is in Design Mode.Cannot Continue";
    struct Case {
        const char* name;
        // An optional step run after the words action, just before the print.
        std::function<void()> arrange;
        ChequeEntry entry;
        PrintRequest request;
        QString reason;
        // What the window showed; the reprint and design-mode refusals give a reason but show
        // nothing.
        QStringList shown;   // what the window said
    } cases[] = {
        {"another account than the one shown", [&] { ASSERT_FALSE(w.selectAccount(acc)); }, requestCheque(5000),
         {.account = accB}, lbl2Text, {lbl2Text}},
        {"no words for the amount", {}, requestCheque(5000, "-5"), {.account = accB, .record = true},
         "Amount should be greater than zero ", {"Amount should be greater than zero "}},
        {"a number in the register already", {}, requestCheque(4321), {.account = accB, .record = true},
         "The cheque number 004321 of RAK-2002 is in the register already. Nothing was printed.",
         {"The cheque number 004321 of RAK-2002 is in the register already. Nothing was printed."}},
        {"a reprint asking to be recorded", {}, requestCheque(5000), {.account = accB, .record = true, .reprint = true},
         "A reprinted cheque is not recorded again.", {}},
        {"an unknown printer", [] { settings::saveSetting("Quelvar", "Settings", "Printer", "Cheque Printer 9"); },
         requestCheque(5000), {.account = accB, .record = true},
         "The cheque printer \"Cheque Printer 9\" is not installed on this computer. Nothing was printed.\n"
         "Select settings and set printer and try again.",
         {"The cheque printer \"Cheque Printer 9\" is not installed on this computer. Nothing was printed.\n"
          "Select settings and set printer and try again."}},
        {"design mode", [] { session().designMode = true; }, requestCheque(5000), {.account = accB}, designText, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the PDF printer, B selected, its cheque put and its words made; an
        // arranged case then changes one thing.
        settings::saveSetting("Quelvar", "Settings", "Printer", print::pdfPrinterName());
        // selectAccount gives no value when the selection succeeds.
        ASSERT_TRUE(w.selectAccount(accB) == std::nullopt);
        ASSERT_FALSE(w.putCheque(c.entry));
        w.runWords();
        if (c.arrange)
            c.arrange();
        pvtest::dialogs().clear();
        const PrintResult r = w.print(c.request);
        // Design mode is switched off again straight after the print, so it cannot carry into the
        // next case.
        session().designMode = false;
        EXPECT_EQ(r.outcome, PrintResult::Outcome::Refused);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(texts(), c.shown);
        EXPECT_TRUE(pvtest::printedFiles(pdf).isEmpty());
        // Still only the register row from before: no refusal records anything or prints a page.
        EXPECT_EQ(rows(), 1);
    }
}

TEST_F(EntryTest, AfterRequestsTheWindowsOwnPrintAsksAndChecksAsBefore)
{
    const QString pdf = usePdfPrinter();
    const qint64 accB = secondAccount();
    frmMain& w = load();
    cheque::installChequeWindow();
    // A recorded print and then a reprint of the same number; the reprint is not recorded, so one
    // row remains.
    ASSERT_TRUE(printCheque(chequePrinter(), accB, requestCheque(4321), {.account = accB, .record = true}).printed());
    ASSERT_TRUE(printCheque(chequePrinter(), accB, requestCheque(4321), {.account = accB, .reprint = true}).printed());
    ASSERT_EQ(rows(), 1);
    pvtest::removePrinted(pdf);

    // The words action proposes the account's next number again.
    w.Combo1->setFocus();
    QTest::keyClicks(w.Combo1, "Acme");
    w.Text1->setFocus();
    QTest::keyClicks(w.Text1, "10");
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    // The words action proposes B's next number after the recorded 4321: 004322.
    EXPECT_EQ(w.txtCno->text(), "004322");

    // A number in the register is questioned, the preview waits for Enter,
    // and the record is asked for.
    w.txtCno->setText("004321");
    pvtest::dialogs().clear();
    pvtest::dialogs().answers = {Answer::Yes};
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    // The window's own print questions the register number, then opens the preview with lbl3Text.
    EXPECT_EQ(texts(), (QStringList{"The given Cheque Number already Exists.....\nContinue?", lbl3Text}));
    ASSERT_TRUE(Forms::isLoaded<frmPrevew>());
    EXPECT_TRUE(pvtest::printedFiles(pdf).isEmpty()) << "nothing printed before Enter";
    pvtest::dialogs().clear();
    pvtest::dialogs().answers = {Answer::No};
    // Enter in the preview prints and asks whether to record; No leaves the register at one row.
    QTest::keyClick(&form<frmPrevew>(), Qt::Key_Return);
    // Runs the preview's pending deletion so its unloading is finished before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(texts(), QStringList{"Do you want to Record this Details?      "});
    EXPECT_FALSE(pvtest::printedFiles(pdf).isEmpty());
    EXPECT_EQ(rows(), 1);

    // And a cheque without payee is refused again.
    w.Text1->setFocus();
    QTest::keyClicks(w.Text1, "20");
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    pvtest::dialogs().clear();
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    // The payee was cleared after the last print, so the next print is refused with lbl1Text
    // again.
    EXPECT_EQ(texts(), QStringList{lbl1Text});
    EXPECT_FALSE(Forms::isLoaded<frmPrevew>());
}

// The cheque-and-voucher window stores its cheque before it prints it
// through a request that records nothing: the number box then offers the
// account's next number for the next cheque, not the one just printed.
TEST_F(EntryTest, AfterARequestTheNumberBoxProposesTheAccountsNextNumber)
{
    usePdfPrinter();
    const qint64 accB = secondAccount();
    frmMain& w = load();
    cheque::installChequeWindow();
    // The cheque is stored before its request, as the cheque-and-voucher window does, and the
    // request records nothing.
    row(QDate::currentDate(), "1234.5", "0", 4321, accB);
    ASSERT_TRUE(printCheque(chequePrinter(), accB, requestCheque(4321), {.account = accB}).printed());
    // The number box then offers 4321 + 1 = 004322.
    EXPECT_EQ(w.txtCno->text(), "004322");
    EXPECT_EQ(rows(), 1);
    // A refused request leaves the window as the request put it.
    ASSERT_FALSE(printCheque(chequePrinter(), accB, requestCheque(5000, "-5"), {.account = accB}).printed());
    // The refused request's number, 5000, stays in the box as the request put it.
    EXPECT_EQ(w.txtCno->text(), "005000");
}

TEST_F(EntryTest, ARunAsksNoDateQuestionsAndLeavesTodaysTotalOnTheHeader)
{
    usePdfPrinter();
    const qint64 accB = secondAccount();
    session().showBalance = "0";
    frmMain& w = load();
    cheque::installChequeWindow();
    // The user was in the date box when the run began.
    pvtest::focusOn(w.dt);
    ASSERT_TRUE(w.dt->hasFocus());
    pvtest::dialogs().clear();
    {
        // Dates a year ahead, 40 days back and so on would each ask a question outside a run;
        // inside the run nothing is asked.
        ChequePrintRun run(chequePrinter());
        qint64 number = 8001;
        for (int days : {365, -40, 400, -3}) {
            ChequeEntry entry = requestCheque(number++);
            entry.date = QDate::currentDate().addDays(days);
            ASSERT_TRUE(printCheque(chequePrinter(), accB, entry, {.account = accB, .record = true}).printed());
        }
    }
    EXPECT_EQ(texts(), QStringList());
    // The date box is back at today after the run.
    EXPECT_EQ(w.dt->date(), QDate::currentDate());
    const QString today = "Total Amount On " + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) + " ";
    // The header shows today's total; none of the four cheques is dated today, so it is 0.00.
    EXPECT_EQ(w.Label8->text(), today + "0.00");
    // Out of a run the questions are there again.
    pvtest::focusOn(w.dt);
    w.dt->setDate(QDate::currentDate().addDays(-1));
    pvtest::focusOn(w.Text1);
    // Moving the focus out of the date box with yesterday's date asks again once the run has
    // ended.
    EXPECT_EQ(texts(), QStringList{"Please confirm the given date "});
}

TEST_F(EntryTest, ARunOfRequestsIsOnePdfAndClosesThePreviewWhenItEnds)
{
    const QString pdf = usePdfPrinter();
    const qint64 accB = secondAccount();
    frmMain& w = load();
    cheque::installChequeWindow();
    // The cheque window's activations while the run goes on: the preview is
    // raised once, then the cheque window keeps the activation from cheque to
    // cheque instead of taking it back (and reading its settings again) after
    // each.
    struct Activations : QObject {
        // Counts WindowActivate events on the cheque window, once installed after the first
        // cheque.
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            n += e->type() == QEvent::WindowActivate;
            return false;
        }
    } activations;
    {
        ChequePrintRun run(chequePrinter());
        for (qint64 number : {7001, 7002, 7003}) {
            ASSERT_TRUE(
                printCheque(chequePrinter(), accB, requestCheque(number), {.account = accB, .record = true}).printed());
            QCoreApplication::processEvents();
            if (number == 7001) {
                EXPECT_TRUE(QTest::qWaitForWindowActive(w.chequeFrame()));
                // Installed only after the first cheque, whose preview and activation are
                // expected.
                w.installEventFilter(&activations);
            }
        }
        // The preview stays open while the run goes on.
        EXPECT_TRUE(Forms::isLoaded<frmPrevew>());
        EXPECT_TRUE(form<frmPrevew>().isVisible());
    }
    EXPECT_EQ(activations.n, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The run's end schedules the preview for deletion; once that runs, the preview is unloaded.
    EXPECT_FALSE(Forms::isLoaded<frmPrevew>());
    // The three cheques form one PDF of three pages, all recorded: 7001 + 7002 + 7003 = 21006.
    EXPECT_EQ(pvtest::pdfPages(pvtest::lastPrinted(pdf)).size(), 3);
    EXPECT_EQ(db::scalar(con(), "SELECT SUM(cno) FROM tblChequeDet WHERE AccAutokey = ?", {accB}).toInt(), 21006);
}

namespace {

// A recorded request held by the run: finished later, with the run's other held cheques.
ChequeEntry heldCheque(qint64 number)
{
    // The payee "P" followed by the number makes each printed page findable by payeesOn.
    return {QStringLiteral("P%1").arg(number), QDate(2027, 1, 15), "1234.5", "INV 9", number};
}

// Counts an account's rows with a given number, and with a given status when one is passed.
int rowsOf(qint64 account, qint64 number, const QString& status = {})
{
    QString sql = "SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ? AND cno = ?";
    QVariantList params{account, number};
    if (!status.isEmpty()) {
        sql += " AND status = ?";
        params << status;
    }
    return db::scalar(db::mainCon(), sql, params).toInt();
}

// Collects, page by page, the PDF words that are "P" followed by a positive number, which are the
// payees heldCheque gives.
QStringList payeesOn(const QString& pdf)
{
    QStringList out;
    for (const pvtest::PdfPage& page : pvtest::pdfPages(pvtest::lastPrinted(pdf)))
        for (const pvtest::PdfWord& word : page.words)
            if (word.text.startsWith('P') && word.text.mid(1).toInt() > 0)
                out << word.text;
    return out;
}

} // namespace

TEST_F(EntryTest, HeldRequestsAreRecordedTogetherAndStopAtANumberTakenMeanwhile)
{
    const QString pdf = usePdfPrinter();
    const qint64 accB = secondAccount();
    load();
    cheque::installChequeWindow();
    db::Connection other(QStringLiteral("otherDesktop"));
    ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
    const std::unique_ptr<ChequeHold> hold = chequePrinter().newHold();
    // Every cheque of this request is held on the same hold and recorded only when the hold is
    // finished.
    const PrintRequest held{.account = accB, .record = true, .hold = hold.get()};
    {
        ChequePrintRun run(chequePrinter());
        for (qint64 number : {7001, 7002, 7003, 7004})
            ASSERT_TRUE(printCheque(chequePrinter(), accB, heldCheque(number), held).held()) << number;
        EXPECT_EQ(rows(), 0) << "no row is taken before the group is finished";
        EXPECT_TRUE(texts().isEmpty());

        // A number held already is refused as a number in the register.
        const PrintResult again = printCheque(chequePrinter(), accB, heldCheque(7002), held);
        EXPECT_EQ(again.outcome, PrintResult::Outcome::Refused);
        // A number already on the hold is refused with the same text as a number in the register.
        EXPECT_EQ(again.reason, "The cheque number 007002 of RAK-2002 is in the register already. Nothing was printed.");

        // Another desktop records 7003 meanwhile.
        store::ChequeRow theirs;
        theirs.accAutokey = accB;
        theirs.compAutokey = comp;
        theirs.cno = 7003;
        theirs.party = "Theirs";
        theirs.status = "Printed";
        // Stored by the other desktop with Numbering::Unused, so it keeps 7003 while the hold
        // still has it.
        ASSERT_TRUE(store::storeCheque(other, theirs, store::Numbering::Unused).stored());

        pvtest::dialogs().clear();
        // Finishing prints in order and stops at the first number taken meanwhile: 4 held, 2
        // printed (7001 and 7002); 7003 and 7004 are neither printed nor recorded.
        const HeldOutcome r = chequePrinter().finishHeld(*hold);
        EXPECT_EQ(r.held, 4);
        EXPECT_EQ(r.printed, 2);
        EXPECT_EQ(r.stop.outcome, PrintResult::Outcome::Refused);
        EXPECT_EQ(r.stop.reason, printing::numberTakenMeanwhileText("007003"));
        // The stop is shown once, as an exclamation, and nothing is asked.
        ASSERT_EQ(pvtest::dialogs().messages.size(), 1u) << "said once, asked nothing";
        EXPECT_EQ(pvtest::dialogs().messages[0].text, r.stop.reason);
        EXPECT_EQ(pvtest::dialogs().messages[0].icon, dlg::Icon::Exclamation);
        // A finish empties the hold, so a second finish has nothing.
        EXPECT_EQ(chequePrinter().finishHeld(*hold).held, 0) << "nothing is held after a finish";
    }
    for (qint64 n : {7001, 7002})
        EXPECT_EQ(rowsOf(accB, n, "Printed"), 1) << n;
    EXPECT_EQ(rowsOf(accB, 7003), 1) << "the other desktop's row only";
    EXPECT_EQ(rowsOf(accB, 7004), 0);
    EXPECT_EQ(rows(), 3);
    // The PDF has only the two cheques printed before the stop.
    EXPECT_EQ(payeesOn(pdf), (QStringList{"P7001", "P7002"}));
}

TEST_F(EntryTest, HeldRequestsWhoseOutputFailsOrThatAreDroppedLeaveNoRows)
{
    const QString pdf = usePdfPrinter();
    const qint64 accB = secondAccount();
    load();
    cheque::installChequeWindow();
    const std::unique_ptr<ChequeHold> hold = chequePrinter().newHold();
    const PrintRequest held{.account = accB, .record = true, .hold = hold.get()};

    // A run stopped with cheques held: neither their pages nor rows.
    {
        ChequePrintRun run(chequePrinter());
        ASSERT_TRUE(printCheque(chequePrinter(), accB, heldCheque(7001), held).held());
        // A finish inside the run prints and records 7001 at once.
        EXPECT_EQ(chequePrinter().finishHeld(*hold).printed, 1);
        ASSERT_TRUE(printCheque(chequePrinter(), accB, heldCheque(7002), held).held());
        ASSERT_TRUE(printCheque(chequePrinter(), accB, heldCheque(7003), held).held());
        // dropHeld discards 7002 and 7003; they are neither printed nor recorded.
        chequePrinter().dropHeld(*hold);
        EXPECT_EQ(chequePrinter().finishHeld(*hold).held, 0);
    }
    EXPECT_EQ(rowsOf(accB, 7001, "Printed"), 1);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(payeesOn(pdf), QStringList{"P7001"});
    // Held cheques a run ends with never go out either.
    {
        ChequePrintRun run(chequePrinter());
        ASSERT_TRUE(printCheque(chequePrinter(), accB, heldCheque(7004), held).held());
    }
    // Runs the deletions the run's end scheduled before the hold is checked again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rows(), 1);
    const HeldOutcome late = chequePrinter().finishHeld(*hold);
    // After the run has ended, finishing the hold prints nothing, and dropping it leaves the
    // register as it was.
    EXPECT_EQ(late.printed, 0) << "nothing goes out once the run has ended";
    chequePrinter().dropHeld(*hold);
    EXPECT_EQ(rows(), 1);

    // An output that fails (a folder that takes no file): no row left for
    // any page of the group.
    const QString full = QDir(pvtest::tempDir()).filePath("no such folder");
    // The PDF path points into a folder that does not exist, so the group's output fails.
    settings::saveSetting("Quelvar", "PdfPrinter", "File", full + "/held.pdf");
    {
        ChequePrintRun run(chequePrinter());
        for (qint64 number : {7005, 7006})
            ASSERT_TRUE(printCheque(chequePrinter(), accB, heldCheque(number), held).held());
        pvtest::dialogs().clear();
        const HeldOutcome r = chequePrinter().finishHeld(*hold);
        EXPECT_EQ(r.printed, 0);
        EXPECT_EQ(r.stop.outcome, PrintResult::Outcome::Failed);
        // The failure reason names the folder and is shown once.
        EXPECT_TRUE(r.stop.reason.contains(full)) << r.stop.reason.toStdString();
        EXPECT_EQ(texts(), QStringList{r.stop.reason});
    }
    EXPECT_EQ(rows(), 1);
    // Neither cheque of the failed group left a row.
    EXPECT_EQ(rowsOf(accB, 7005) + rowsOf(accB, 7006), 0);
}
