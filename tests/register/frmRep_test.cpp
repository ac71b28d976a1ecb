// The register window: each tab's rows, brought-forward row, balances and
// totals to the digit over a small register, as a user filters it; its
// actions (marks, reprint, delete, edit, export) and the issued and received
// cheque windows they open.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

#include "chequewindow/frmMain.h"
#include "chequewindow/registeropener.h"
#include "core/config.h"
#include "core/lang.h"
#include "core/session.h"
#include "data/chequestore.h"
#include "data/connection.h"
#include "filesizelimit.h"
#include "languagecheck.h"
#include "payeeboxes.h"
#include "pdfcheck.h"
#include "platform/db.h"
#include "platform/serverwatch.h"
#include "platform/settings.h"
#include "platform/spreadsheet.h"
#include "printing/print_record.h"
#include "register/frmRep.h"
#include "scripted_dialogs.h"
#include "programdb.h"
#include "recordingchequeprinter.h"
#include "register/chequeentry.h"
#include "testenv.h"
#include "throughrelay.h"
#include "userinput.h"

using namespace pv;

// Texts in failures as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

const QDate D(2026, 3, 10);

class RegisterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(pvtest::openProgramDatabase(tdb));

        comp = insert("tblCompMain", {{"displayname", "Ours"}, {"active", "1"}}, "compAutokey");
        const qint64 other = insert("tblCompMain", {{"displayname", "Theirs"}, {"active", "1"}}, "compAutokey");
        admin = user(comp, "Admin", "Admin");
        clerk = user(comp, "CLERK", "User");
        const qint64 gone = user(comp, "GONE", "User");
        const qint64 stranger = user(other, "STRANGER", "User");
        nbk = account(comp, "NBK-1", "100");
        qnb = account(comp, "QNB-2", "1000");
        const qint64 theirs = account(other, "NBK-1", "100");
        for (const char* p : {"Alpha", "Beta", "Gamma"})
            insert("tblPartyName", {{"partyname", p}, {"compAutokey", comp}, {"active", "1"}}, "partyAutokey");

        c1 = cheque(nbk, "NBK-1", "Alpha", D.addDays(-5), D.addDays(-5), "100", "0", "Printed", admin, 11);
        // stored under the account's former label
        c2 = cheque(qnb, "OLD-2", "Beta", D.addDays(-3), D.addDays(-3), "0", "50.125", "Received", clerk, 12);
        c3 = cheque(nbk, "NBK-1", "Alpha", D, D, "250.5", "0", "Prepared", clerk, 12);
        c4 = cheque(qnb, "QNB-2", "Gamma", D, D, "10.005", "0", "Printed", gone, 13);
        c5 = cheque(nbk, "NBK-1", "Alpha", D, QDate(2000, 1, 1), "999", "0", "Printed", admin, 14, "1");
        cheque(theirs, "NBK-1", "Alpha", D, D, "5000", "0", "Prepared", stranger, 12, "0", other);
        ASSERT_TRUE(db::exec(db::mainCon(), "DELETE FROM tblLogin WHERE UserAutokey = ?", {gone}));

        SessionState& s = session();
        s.curCompAutokey = comp;
        logIn(admin, "Admin", "Admin");
    }
    void TearDown() override
    {
        Forms::unloadAll();
        setProgramFolder({});
    }

    static void logIn(qint64 key, const QString& name, const QString& type)
    {
        session().curUserAutokey = key;
        session().curUserName = name;
        session().curUserType = type;
    }

    static qint64 insert(const QString& table, const db::Values& values, const QString& key)
    {
        return db::insert(db::mainCon(), table, values, key).toLongLong();
    }
    static qint64 user(qint64 company, const QString& name, const QString& type)
    {
        return insert("tblLogin", {{"compAutokey", company}, {"username1", name}, {"usertype", type}, {"active", "Yes"}},
                      "UserAutokey");
    }
    static qint64 account(qint64 company, const QString& label, const QString& subUnits)
    {
        const qint64 key = insert("tblAccount", {{"compAutokey", company}, {"bankCode", label.left(3)}, {"Bank", label},
                                                 {"AccNo", label.mid(4)}, {"AccBank", label}, {"active", "1"}},
                                  "AccAutokey");
        insert("tblBankSettings", {{"AccAutokey", key}, {"ar", subUnits}}, "BSAutokey");
        return key;
    }
    qint64 cheque(qint64 acc, const QString& bank, const QString& party, QDate odate, QDate cdate, const char* amt,
                  const char* amtRec, const QString& status, qint64 userKey, qint64 cno, const char* sec = "0",
                  qint64 company = 0)
    {
        store::ChequeRow r;
        r.accAutokey = acc;
        r.compAutokey = company ? company : comp;
        r.party = party;
        r.odate = odate;
        r.cdate = cdate;
        r.amt = *Currency::parse(QString::fromLatin1(amt));
        r.amtRec = *Currency::parse(QString::fromLatin1(amtRec));
        r.bank = bank;
        r.cno = cno;
        r.userAutokey = userKey;
        r.status = status;
        r.sec = QString::fromLatin1(sec);
        QString error;
        const auto key = store::insertRow(db::mainCon(), r, &error);
        EXPECT_TRUE(key) << error.toStdString();
        return key.value_or(0);
    }

    // The grid below the headings: key, no, entry date, payee, cheque date,
    // bank, number, received, issued, balance, user, status.
    static QStringList rows(const frmRep& w)
    {
        QStringList out;
        for (int r = 1; r < w.FG->rows(); ++r) {
            QStringList cells;
            for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12})
                cells << w.FG->textMatrix(r, c);
            out << cells.join('|');
        }
        return out;
    }
    QString k(qint64 key) const { return QString::number(key); }

    static void choose(QComboBox* box, const QString& item)
    {
        const int i = box->findText(item, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        ASSERT_GE(i, 0) << item.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // A cheque typed into the issued cheque window: the bank chosen from
    // its list, the payee, the number and the amount, each box left by Tab.
    static void typeCheque(frmAdj& e, const QString& bank, const QString& payee, const QString& number,
                           const QString& amount)
    {
        pvtest::typeInto(e.Combo2, bank);
        choose(e.Combo2, bank);
        pvtest::typeInto(e.Combo1, payee);
        pvtest::typeInto(e.TxtCno, number);
        QTest::keyClick(e.TxtCno, Qt::Key_Tab);
        pvtest::typeInto(e.Text1, amount);
        QTest::keyClick(e.Text1, Qt::Key_Tab);
    }
    static void showTab(frmRep& w, int tab)
    {
        QTest::mouseClick(w.FrameTab1->tabBar(), Qt::LeftButton, {},
                          w.FrameTab1->tabBar()->tabRect(tab).center());
        ASSERT_EQ(w.FrameTab1->currentIndex(), tab);
    }

    // Another desktop takes c3 (Prepared, 000012) for printing its leaf.
    printing::PreparedClaim claimC3(db::Connection& other) const
    {
        printing::PrintedChequeRow leaf;
        leaf.accAutokey = nbk;
        leaf.compAutokey = comp;
        leaf.party = "Alpha";
        leaf.cdate = D;
        leaf.amt = *Currency::parse("250.5");
        leaf.cno = 12;
        return printing::claimPreparedRow(other, c3, leaf);
    }

    pvtest::TempDatabase tdb;
    qint64 comp = 0, admin = 0, clerk = 0, nbk = 0, qnb = 0;
    qint64 c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0;
};

TEST_F(RegisterTest, LoadsOnTheIntervalTabWithTheFiltersAtTheirDefaults)
{
    frmRep& w = form<frmRep>();
    EXPECT_EQ(w.FrameTab1->currentIndex(), 1);
    EXPECT_EQ(w.Combo4->currentText(), "All");
    EXPECT_EQ(w.dt2->date(), QDate::currentDate().addDays(30));
    // the current company's users only, each once
    QStringList users;
    for (int i = 0; i < w.cmbUser->count(); ++i)
        users << w.cmbUser->itemText(i);
    EXPECT_EQ(users, QStringList({"All", "Admin", "CLERK"}));
    EXPECT_TRUE(w.cmbUser->isEnabled());
    // nothing entered in the coming month: brought forward over every
    // earlier dated cheque, the undated security cheque left out
    EXPECT_EQ(rows(w), QStringList({"|||Brought Forward||||50.13|360.51|-310.380||",
                                    "|||Total||||50.130|360.510|-310.380||", "|||||||||||"}))
        << rows(w).join('\n').toStdString();
}

TEST_F(RegisterTest, DayWiseListsTheDayUnderItsBroughtForwardRow)
{
    frmRep& w = form<frmRep>();
    showTab(w, 0);
    choose(w.Combo2, "All");
    w.dt->setDate(D);
    EXPECT_EQ(rows(w), QStringList({
                           "|||Brought Forward||||50.13|100.00|-49.870||",
                           k(c3) + "|1|10-03-2026|Alpha|10-03-2026|NBK-1|000012|0.00|250.50|-300.370|CLERK|Prepared",
                           k(c4) + "|2|10-03-2026|Gamma|10-03-2026|QNB-2|000013|0.00|10.01|-310.380||Printed",
                           "|||Total||||50.130|360.510|-310.380||",
                           "|||||||||||",
                       }))
        << rows(w).join('\n').toStdString();
    EXPECT_EQ(w.FG->cellBackColor(1, 5), frmRep::sumRowColour());
    EXPECT_EQ(w.FG->cellBackColor(4, 12), frmRep::sumRowColour());
    EXPECT_NE(w.FG->cellBackColor(2, 5), frmRep::sumRowColour());

    // The renamed account by its key: its cheque under the former label is
    // listed and counted; three decimals for its sub-units.
    w.dt->setDate(D.addDays(1));
    choose(w.Combo2, "QNB-2");
    EXPECT_EQ(session().regDec, 1000);
    EXPECT_EQ(rows(w), QStringList({"|||Brought Forward||||50.125|10.005|40.120||", "|||Total||||50.125|10.005|40.120||",
                                    "|||||||||||"}))
        << rows(w).join('\n').toStdString();

    // An undated security cheque is listed only on its own day.
    choose(w.Combo2, "All");
    EXPECT_EQ(session().regDec, 100);
    w.dt->setDate(QDate(2000, 1, 1));
    ASSERT_EQ(w.FG->rows(), 5);
    EXPECT_EQ(w.FG->textMatrix(2, 0), k(c5));
    EXPECT_EQ(w.FG->textMatrix(1, 7), "");   // nothing before it
}

// An amount shown with two decimals may round past what an amount reads
// (99,999,999,999,999.999 shows as 100000000000000.00): the total then says
// so rather than leaving the row out.
TEST_F(RegisterTest, ATotalBeyondWhatTheCellsReadIsRefusedVisibly)
{
    cheque(nbk, "NBK-1", "Alpha", D, D, "99999999999999.999", "0", "Printed", admin, 20);
    frmRep& w = form<frmRep>();
    showTab(w, 0);
    choose(w.Combo2, "All");
    pvtest::dialogs().clear();
    w.dt->setDate(D);
    EXPECT_TRUE(pvtest::dialogs().texts().contains(store::tooLargeText())) << pvtest::dialogs().texts().join('|').toStdString();
    const int total = w.FG->rows() - 2;
    ASSERT_EQ(w.FG->textMatrix(total, 3), "Total");
    EXPECT_EQ(w.FG->textMatrix(total, 8), "");
}

TEST_F(RegisterTest, IntervalFiltersTheListButNotTheBroughtForwardRow)
{
    frmRep& w = form<frmRep>();
    w.dt1->setDate(D.addDays(-3));
    w.dt2->setDate(D);
    EXPECT_EQ(rows(w), QStringList({
                           "|||Brought Forward||||0.00|100.00|-100.000||",
                           k(c2) + "|1|07-03-2026|Beta|07-03-2026|OLD-2|000012|50.13|0.00|-49.870|CLERK|Received",
                           k(c3) + "|2|10-03-2026|Alpha|10-03-2026|NBK-1|000012|0.00|250.50|-300.370|CLERK|Prepared",
                           k(c4) + "|3|10-03-2026|Gamma|10-03-2026|QNB-2|000013|0.00|10.01|-310.380||Printed",
                           k(c5) + "|4|10-03-2026|Alpha|01-01-2000|NBK-1|000014|0.00|999.00|-1,309.380|Admin|Printed",
                           "|||Total||||50.130|1,359.510|-1,309.380||",
                           "|||||||||||",
                       }))
        << rows(w).join('\n').toStdString();

    choose(w.cmbStatus, "Printed");
    ASSERT_EQ(w.FG->rows(), 6);
    EXPECT_EQ(w.FG->textMatrix(1, 8), "100.00");
    EXPECT_EQ(w.FG->textMatrix(2, 0), k(c4));
    EXPECT_EQ(w.FG->textMatrix(3, 0), k(c5));
    choose(w.cmbStatus, "All");

    choose(w.cmbUser, "CLERK");
    ASSERT_EQ(w.FG->rows(), 6);
    EXPECT_EQ(w.FG->textMatrix(2, 0), k(c2));
    EXPECT_EQ(w.FG->textMatrix(3, 0), k(c3));
    EXPECT_EQ(w.FG->textMatrix(1, 8), "100.00");

    // From after To: no cheque, the brought-forward row and its total.
    w.dt1->setDate(D.addDays(1));
    EXPECT_EQ(w.FG->rows(), 4);
    EXPECT_EQ(w.FG->textMatrix(2, 3), "Total");
    EXPECT_EQ(w.FG->textMatrix(2, 8), "360.510");
}

TEST_F(RegisterTest, AUserSeesOnlyTheirOwnChequesOnEveryTab)
{
    logIn(clerk, "CLERK", "User");
    frmRep& w = form<frmRep>();
    EXPECT_EQ(w.cmbUser->currentText(), "CLERK");
    EXPECT_FALSE(w.cmbUser->isEnabled());
    w.dt1->setDate(D.addDays(-10));
    w.dt2->setDate(D);
    ASSERT_EQ(w.FG->rows(), 6);
    EXPECT_EQ(w.FG->textMatrix(1, 8), "");
    EXPECT_EQ(w.FG->textMatrix(2, 0), k(c2));
    EXPECT_EQ(w.FG->textMatrix(3, 0), k(c3));

    showTab(w, 0);
    choose(w.Combo2, "All");
    w.dt->setDate(D);
    EXPECT_EQ(rows(w), QStringList({
                           "|||Brought Forward||||50.13|0.00|50.130||",
                           k(c3) + "|1|10-03-2026|Alpha|10-03-2026|NBK-1|000012|0.00|250.50|-200.370|CLERK|Prepared",
                           "|||Total||||50.130|250.500|-200.370||",
                           "|||||||||||",
                       }))
        << rows(w).join('\n').toStdString();

    showTab(w, 3);
    w.txtCno->setFocus();
    QTest::keyClicks(w.txtCno, "13");
    QTest::keyClick(w.txtCno, Qt::Key_Return);
    EXPECT_EQ(w.FG->rows(), 4);   // the cheque numbered 13 is another user's
}

TEST_F(RegisterTest, FindTakesANumberAndRefusesLetters)
{
    frmRep& w = form<frmRep>();
    showTab(w, 3);
    w.txtCno->setFocus();
    QTest::keyClicks(w.txtCno, "12");
    QTest::keyClick(w.txtCno, Qt::Key_Return);
    EXPECT_EQ(w.txtCno->text(), "000012");
    // every account of this company, none of another company's
    EXPECT_EQ(rows(w), QStringList({
                           "|||||||||0.000||",
                           k(c2) + "|1|07-03-2026|Beta|07-03-2026|OLD-2|000012|50.13|0.00|50.130|CLERK|Received",
                           k(c3) + "|2|10-03-2026|Alpha|10-03-2026|NBK-1|000012|0.00|250.50|-200.370|CLERK|Prepared",
                           "|||Total||||50.130|250.500|-200.370||",
                           "|||||||||||",
                       }))
        << rows(w).join('\n').toStdString();

    w.txtCno->selectAll();
    QTest::keyClicks(w.txtCno, "abc");
    QTest::mouseClick(w.cmbFind, Qt::LeftButton);
    EXPECT_EQ(w.txtCno->text(), "");
    EXPECT_EQ(w.FG->rows(), 1);
}

TEST_F(RegisterTest, PreparedAndSecurityTabs)
{
    frmRep& w = form<frmRep>();
    showTab(w, 2);
    w.PDt->setDate(D);
    // the first account of the sorted list, status "Prepared"
    EXPECT_EQ(w.pcmbBank->currentText(), "NBK-1");
    ASSERT_EQ(w.FG->rows(), 5);
    EXPECT_EQ(w.FG->textMatrix(2, 0), k(c3));
    EXPECT_EQ(w.FG->textMatrix(1, 3), "");

    w.cmbStat->setEditText("All");
    QTest::mouseClick(w.cmd11, Qt::LeftButton);
    ASSERT_EQ(w.FG->rows(), 6);   // ordered by cheque date: the undated one first
    EXPECT_EQ(w.FG->textMatrix(2, 0), k(c5));
    EXPECT_EQ(w.FG->textMatrix(3, 0), k(c3));
    // The status column takes at least the rest of the grid's width (never
    // less than its longest status), as drawn.
    int used = 0;
    for (int c = 0; c < 12; ++c)
        used += w.FG->colWidth(c);
    EXPECT_GE(w.FG->colWidth(12), pv::pxToTwips(w.FG->width()) - used);
    EXPECT_EQ(w.FG->view()->columnWidth(12), pv::twipsToPx(w.FG->colWidth(12)));
    w.cmbStat->setEditText("Nothing");
    QTest::mouseClick(w.cmd11, Qt::LeftButton);
    EXPECT_EQ(w.FG->rows(), 4);

    showTab(w, 4);
    EXPECT_EQ(rows(w), QStringList({
                           "|||||||||0.000||",
                           k(c5) + "|1|10-03-2026|Alpha|01-01-2000|NBK-1|000014|0.00|999.00|-999.000|Admin|Printed",
                           "|||Total||||0.000|999.000|-999.000||",
                           "|||||||||||",
                       }))
        << rows(w).join('\n').toStdString();
    // a payee of that name in lower case is no "All"
    pvtest::typeInto(w.cmbSComp, "all");
    EXPECT_EQ(w.FG->rows(), 4);
}

// A list the database cannot give is said in words: the driver's text and
// the statement tell the user nothing.
TEST_F(RegisterTest, AFailingQueryShowsItsError)
{
    frmRep& w = form<frmRep>();
    ASSERT_TRUE(db::exec(db::mainCon(), "ALTER TABLE tblChequeDet RENAME TO tblChequeGone"));
    pvtest::dialogs().clear();
    pvtest::dialogs().answers.push_back(dlg::Answer::Ok);
    QTest::mouseClick(w.cmd2, Qt::LeftButton);
    ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
    const QString said = pvtest::dialogs().lastText();
    EXPECT_TRUE(said.startsWith("The list could not be read: ")) << said.toStdString();
    for (const char* raw : {"tblChequeDet", "no such table", "does not exist", "SELECT", "FROM"})
        EXPECT_FALSE(said.contains(QLatin1String(raw), Qt::CaseInsensitive)) << raw << " in: " << said.toStdString();
    ASSERT_TRUE(db::exec(db::mainCon(), "ALTER TABLE tblChequeGone RENAME TO tblChequeDet"));
}

// A click on a grid row, as the user gives it.
void clickRow(frmRep& w, int row)
{
    w.FG->setRow(row);
    w.FG->setRowSel(row);
    emit w.FG->gridClicked();
}

TEST_F(RegisterTest, OnlyIssuedChequeRowsTakeAPrintMark)
{
    frmRep& w = form<frmRep>();
    w.dt1->setDate(D.addDays(-3));
    w.dt2->setDate(D);
    // rows: 1 brought forward, 2 received c2, 3 c3, 4 c4, 5 c5, 6 total, 7 empty
    ASSERT_EQ(w.FG->rows(), 8);
    for (int row : {0, 1, 2, 6, 7})
        clickRow(w, row);
    clickRow(w, 3);
    EXPECT_EQ(w.lblRef->text(), "Ref: \r\nUser : CLERK");
    for (int row = 0; row < w.FG->rows(); ++row)
        EXPECT_EQ(w.isMarked(row), row == 3) << row;
    clickRow(w, 3);
    EXPECT_FALSE(w.isMarked(3));

    QTest::mouseClick(w.Command11, Qt::LeftButton);
    for (int row = 0; row < w.FG->rows(); ++row)
        EXPECT_EQ(w.isMarked(row), row >= 3 && row <= 5) << row;
    QTest::mouseClick(w.Command13, Qt::LeftButton);
    for (int row = 0; row < w.FG->rows(); ++row)
        EXPECT_FALSE(w.isMarked(row)) << row;

    // three decimals: an issued row reads 0.000 received and still marks
    showTab(w, 1);
    choose(w.Combo4, "QNB-2");
    ASSERT_EQ(w.FG->textMatrix(3, 7), "0.000");
    clickRow(w, 3);
    EXPECT_TRUE(w.isMarked(3));
}

TEST_F(RegisterTest, AClickBelowTheLastRowMarksNothingAndEditsNothing)
{
    frmRep& w = form<frmRep>();
    w.show();
    w.dt1->setDate(D.addDays(-3));
    w.dt2->setDate(D);
    ASSERT_EQ(w.FG->rows(), 8);
    pvtest::clickCell(w.FG, 3, 1);
    ASSERT_TRUE(w.isMarked(3));
    QTableView* v = w.FG->view();
    const QPoint below(pvtest::centreOf(w.FG, 3, 1).x(), v->visualRect(v->model()->index(7, 1)).bottom() + 15);
    ASSERT_LT(below.y(), v->viewport()->height());
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, below);
    EXPECT_TRUE(w.isMarked(3));
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, below);
    QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, below);
    EXPECT_TRUE(w.isMarked(3));
    EXPECT_FALSE(Forms::isLoaded<frmAdj>());
    EXPECT_FALSE(Forms::isLoaded<frmRecieve>());
}

TEST_F(RegisterTest, TheStatusColumnShowsItsLongestStatusAtEverySizeAndAfterARefresh)
{
    frmRep& w = form<frmRep>();
    w.show();
    QApplication::processEvents();
    const QFontMetrics metrics(w.FG->font());
    const auto readable = [&] {
        const int px = twipsToPx(w.FG->colWidth(12));
        for (const char* status : {"Printed", "Prepared", "Cancelled", "Deposited", "Received"})
            if (px < metrics.horizontalAdvance(QString::fromLatin1(status)))
                return false;
        return true;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"opened", [] {}},
        {"refreshed", [&] { w.dt1->setDate(D.addDays(-3)); }},
        {"status chosen", [&] { choose(w.cmbStatus, "Printed"); }},
        {"narrowed", [&] { w.resize(w.width() - 200, w.height()); }},
        {"widened", [&] { w.resize(w.width() + 600, w.height()); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        QApplication::processEvents();
        EXPECT_TRUE(readable()) << w.FG->colWidth(12);
    }
    // Wider, the column takes the room to the grid's right edge.
    int used = 0;
    for (int c = 0; c < 12; ++c)
        used += w.FG->colWidth(c);
    EXPECT_NEAR(used + w.FG->colWidth(12), pxToTwips(w.FG->view()->viewport()->width()), 30);
}

// Every type-ahead box of the register and of the entry windows: Enter
// closes the list over the fields below with the item typed; Escape in the
// open list closes the list only.
TEST_F(RegisterTest, EnterAndEscapeInEveryTypeAheadListCloseTheListOnly)
{
    struct Box {
        const char* name;
        std::function<QComboBox*()> open;
        QString typed, item;
    };
    const auto onTab = [this](int tab, QComboBox* frmRep::*box) {
        return [this, tab, box] {
            frmRep& w = form<frmRep>();
            w.show();
            showTab(w, tab);
            return w.*box;
        };
    };
    const auto entry = [](bool issued, QComboBox* ChequeEntryWindow::*box) {
        return [issued, box]() -> QComboBox* {
            ChequeEntryWindow& w = issued ? static_cast<ChequeEntryWindow&>(form<frmAdj>())
                                          : static_cast<ChequeEntryWindow&>(form<frmRecieve>());
            w.show();
            return w.*box;
        };
    };
    const Box boxes[] = {
        {"frmRep Combo1", onTab(0, &frmRep::Combo1), "Ga", "Gamma"},
        {"frmRep Combo2", onTab(0, &frmRep::Combo2), "QN", "QNB-2"},
        {"frmRep Combo3", onTab(1, &frmRep::Combo3), "Be", "Beta"},
        {"frmRep Combo4", onTab(1, &frmRep::Combo4), "QN", "QNB-2"},
        {"frmRep PcmbParty", onTab(2, &frmRep::PcmbParty), "Ga", "Gamma"},
        {"frmRep pcmbBank", onTab(2, &frmRep::pcmbBank), "QN", "QNB-2"},
        {"frmAdj Combo1", entry(true, &ChequeEntryWindow::Combo1), "Ga", "Gamma"},
        {"frmAdj Combo2", entry(true, &ChequeEntryWindow::Combo2), "QN", "QNB-2"},
        {"frmRecieve Combo1", entry(false, &ChequeEntryWindow::Combo1), "Ga", "Gamma"},
    };
    const auto focused = [] {
        QWidget* popup = QApplication::activePopupWidget();
        return popup ? popup->focusWidget() : QApplication::focusWidget();
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        QComboBox* box = b.open();
        ASSERT_GE(box->findText(b.item), 0);
        pvtest::focusOn(box);
        QTest::keyClick(focused(), Qt::Key_End);
        for (qsizetype n = box->currentText().size(); n > 0; --n)
            QTest::keyClick(focused(), Qt::Key_Backspace);
        for (QChar c : b.typed)
            QTest::keyClicks(focused(), QString(c));
        ASSERT_TRUE(box->view()->isVisible());
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_FALSE(box->view()->isVisible());
        EXPECT_EQ(box->currentText(), b.item);

        QTest::keyClicks(focused(), "x");
        ASSERT_TRUE(box->view()->isVisible());
        QTest::keyClick(focused(), Qt::Key_Escape);
        EXPECT_FALSE(box->view()->isVisible());
        EXPECT_TRUE(box->window()->isVisible()) << "the window stays open";
        Forms::unloadAll();
        pvtest::flushDeletes();
    }
}

TEST_F(RegisterTest, DeleteIsForAdministratorsAndRefreshesTheTab)
{
    logIn(clerk, "CLERK", "User");
    frmRep& w = form<frmRep>();
    w.dt1->setDate(D.addDays(-3));
    w.dt2->setDate(D);
    clickRow(w, 2);
    pvtest::dialogs().clear();
    pvtest::dialogs().answers.push_back(dlg::Answer::Ok);
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList({"Access denied                         "}));
    EXPECT_EQ(db::scalar(db::mainCon(), "SELECT count(*) FROM tblChequeDet WHERE CAutokey = ?", {c2}).toInt(), 1);
    Forms::unload<frmRep>();

    logIn(admin, "Admin", "Admin");
    frmRep& a = form<frmRep>();
    a.dt1->setDate(D.addDays(-3));
    a.dt2->setDate(D);
    clickRow(a, 2);
    pvtest::dialogs().clear();
    pvtest::dialogs().answers.push_back(dlg::Answer::No);
    QTest::mouseClick(a.Command3, Qt::LeftButton);
    EXPECT_EQ(a.FG->rows(), 8);
    pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
    clickRow(a, 2);
    // The question names the cheque it deletes: a received one, from its drawer.
    const QString asked = "Cheque No. 000012 from Beta, amount " + a.FG->textMatrix(2, 7)
                          + ", \"Received\".\nDelete the selected cheque?";
    QTest::mouseClick(a.Command3, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList({asked, asked}));
    EXPECT_EQ(db::scalar(db::mainCon(), "SELECT count(*) FROM tblChequeDet WHERE CAutokey = ?", {c2}).toInt(), 0);
    ASSERT_EQ(a.FG->rows(), 7);   // the tab shown, refreshed
    EXPECT_EQ(a.FG->textMatrix(2, 0), k(c3));
}

TEST_F(RegisterTest, DeletingAChequeWithAVoucherNamesItAndDeletesBoth)
{
    // c2 has a payment voucher with its lines.
    ASSERT_TRUE(db::insert(db::mainCon(), "tblPV", {{"pvno", 31}, {"compAutokey", comp}, {"chkAutokey", c2}}).isValid());
    for (const char* bill : {"B1", "B2"})
        ASSERT_TRUE(db::insert(db::mainCon(), "tblPVDet", {{"pvauto", c2}, {"billno", bill}}).isValid());
    logIn(admin, "Admin", "Admin");
    frmRep& a = form<frmRep>();
    a.dt1->setDate(D.addDays(-3));
    a.dt2->setDate(D);
    const QString question = "Cheque No. 000012 from Beta, amount " + a.FG->textMatrix(2, 7)
                             + ", \"Received\".\n"
                               "This cheque has the payment voucher No. 00031, which will be deleted with it.\n"
                               "Delete the cheque and its voucher?";
    for (const dlg::Answer answer : {dlg::Answer::No, dlg::Answer::Yes}) {
        clickRow(a, 2);
        ASSERT_EQ(a.FG->textMatrix(2, 0), k(c2));
        pvtest::dialogs().clear();
        pvtest::dialogs().answers.push_back(answer);
        QTest::mouseClick(a.Command3, Qt::LeftButton);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{question});
        const int left = answer == dlg::Answer::Yes ? 0 : 1;
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT count(*) FROM tblChequeDet WHERE CAutokey = ?", {c2}).toInt(), left);
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT count(*) FROM tblPV WHERE chkAutokey = ?", {c2}).toInt(), left);
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT count(*) FROM tblPVDet WHERE pvauto = ?", {c2}).toInt(), 2 * left);
    }
    EXPECT_EQ(a.FG->textMatrix(2, 0), k(c3));
}

TEST_F(RegisterTest, ToExcelWritesTheGridAsShown)
{
    frmRep& w = form<frmRep>();
    w.dt1->setDate(D.addDays(-3));
    w.dt2->setDate(D);
    const QString path = QDir(pvtest::tempDir()).filePath(QStringLiteral("Cheque List.xlsx"));
    QStringList opened;
    const auto old = sheet::setOpenHandler([&opened](const QString& p) {
        opened << p;
        return true;
    });
    pvtest::dialogs().files.push_back(path);
    QTest::mouseClick(w.Command9, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({path}));
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"The list was saved in " + QDir::toNativeSeparators(path)});

    // A desktop that cannot open it: the same message, no error.
    const QString second = QDir(pvtest::tempDir()).filePath(QStringLiteral("Again.xlsx"));
    sheet::setOpenHandler([](const QString&) { return false; });
    pvtest::dialogs().clear();
    pvtest::dialogs().files.push_back(second);
    QTest::mouseClick(w.Command9, Qt::LeftButton);
    sheet::setOpenHandler(old);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"The list was saved in " + QDir::toNativeSeparators(second)});
    EXPECT_TRUE(QFile::exists(second));
    QString error;
    const auto book = sheet::Workbook::open(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    const auto table = book->usedRange(book->sheetNames().value(0));
    ASSERT_TRUE(table);
    // every column the grid keeps (the narrow ones too), every row
    ASSERT_EQ(table->cols, 13);
    ASSERT_EQ(table->rows, 7);
    EXPECT_EQ(sheet::valueText(table->at(2, 0)), k(c2));
    EXPECT_EQ(sheet::valueText(table->at(2, 3)), "Beta");
    EXPECT_EQ(sheet::valueText(table->at(3, 6)), "000012");
    EXPECT_EQ(sheet::valueText(table->at(3, 8)), "250.50");
    EXPECT_EQ(sheet::valueText(table->at(6, 8)), "1,359.510");
}

TEST_F(RegisterTest, TheChequeWindowsReportsEntryShowsTheOneRegister)
{
    reg::installRegisterWindow();
    frmMain& cheque = form<frmMain>();
    cheque.rpt->trigger();
    ASSERT_TRUE(Forms::isLoaded<frmRep>());
    frmRep& w = form<frmRep>();
    EXPECT_TRUE(w.isVisible());
    // a second "Reports" keeps the filters and the grid as they were
    showTab(w, 3);
    cheque.rpt->trigger();
    EXPECT_EQ(&form<frmRep>(), &w);
    EXPECT_EQ(w.FrameTab1->currentIndex(), 3);
    cheque::setRegisterOpener({});
}

// Escape in an open date calendar or list of the register closes it, not
// the register with the filters the user set; the next Escape closes it.
TEST_F(RegisterTest, EscapeInAnOpenCalendarOrListClosesOnlyIt)
{
    const struct {
        const char* what;
        int tab;
        QWidget* (*box)(frmRep&);
    } cases[] = {
        {"From date's calendar", 1, [](frmRep& w) -> QWidget* { return w.dt1; }},
        {"status list", 1, [](frmRep& w) -> QWidget* { return w.cmbStatus; }},
        {"payment date's calendar", 2, [](frmRep& w) -> QWidget* { return w.PDt; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frmRep& w = form<frmRep>();
        w.show();
        QApplication::setActiveWindow(&w);
        showTab(w, c.tab);
        w.dt2->setDate(QDate(2026, 3, 31));   // a filter the user set
        pvtest::escapeClosesOnlyTheOpenList(&w, [&] { pvtest::clickArrow(c.box(w)); }, w.Command4,
                                            [&] { return w.dt2->date().toString(Qt::ISODate); });
        pvtest::flushDeletes();
        EXPECT_FALSE(Forms::isLoaded<frmRep>());
    }
}

// In Arabic the filter panel reads from the right like the grid: every
// page's controls mirrored, no caption over a box, and the grid's texts in
// Arabic.
TEST_F(RegisterTest, InArabicTheFiltersAreMirroredWithoutOverlap)
{
    session().languageFiles = {{"English", "English_lng.ini"}, {"Arabic", "Arabic_lng.ini"}};
    session().uiLanguageIndex = 1;
    session().uiLanguage = "Arabic";
    // With the toolkit's Arabic texts in use, as after an Arabic login.
    ASSERT_TRUE(useToolkitTexts("Arabic"));
    const auto english = qScopeGuard([] { useToolkitTexts("English"); });
    frmRep& w = form<frmRep>();
    w.show();
    w.Form_Activate();
    QApplication::processEvents();
    EXPECT_EQ(w.FrameTab1->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w.FG->layoutDirection(), Qt::RightToLeft);
    // Only they: the window around them keeps reading from the left.
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(w.layoutDirection(), Qt::LeftToRight);
    // From stands right of To, as the grid's first columns stand right.
    EXPECT_GT(w.dt1->x(), w.dt2->x());
    EXPECT_GT(w.Label1[3]->x(), w.dt1->x()) << "the From caption right of its box";
    for (int t = 0; t < w.FrameTab1->count(); ++t) {
        showTab(w, t);
        QWidget* page = w.FrameTab1->widget(t);
        for (QLabel* caption : page->findChildren<QLabel*>()) {
            if (!caption->isVisible() || caption->text().isEmpty())
                continue;
            SCOPED_TRACE(caption->text().toStdString());
            const int ink = QFontMetrics(caption->font()).horizontalAdvance(caption->text());
            QRect text = caption->geometry();
            if (caption->alignment() & Qt::AlignRight)
                text.setLeft(text.right() - ink);
            else
                text.setWidth(ink);
            EXPECT_GE(text.left(), 0);
            EXPECT_LE(text.right(), page->width());
            for (QWidget* other : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other != caption && other->isVisible() && !qobject_cast<QLabel*>(other)) {
                    EXPECT_FALSE(text.intersects(other->geometry())) << other->objectName().toStdString();
                }
            }
        }
    }
    showTab(w, 1);
    EXPECT_EQ(w.FG->textMatrix(1, 3), QString::fromUtf8("رصيد مرحل"));
    EXPECT_EQ(w.FG->textMatrix(w.FG->rows() - 2, 3), QString::fromUtf8("المجموع"));
}

TEST_F(RegisterTest, LanguageFilesCoverTheWindow)
{
    frmRep& w = form<frmRep>();
    for (const char* file : {"English_lng.ini", "Arabic_lng.ini"})
        pvtest::expectLanguageSection(w, QString::fromLatin1(file), {QStringLiteral("lblRef"), QStringLiteral("Command6")});
}

// ---------------------------------------------------------------- actions

// A register row as stored.
struct Stored {
    qint64 acc = 0;
    QString party, bank, ref, status, sec;
    QDate odate, cdate;
    QString amt, amtRec;
    qint64 cno = 0, user = 0, comp = 0;
};

Stored stored(qint64 key)
{
    db::RecordSet rs(db::mainCon());
    EXPECT_TRUE(rs.open("SELECT AccAutokey, party, bank, ref, status, sec, odate, cdate, amt, amtRec, cno, "
                        "userAutokey, compAutokey FROM tblChequeDet WHERE CAutokey = ?",
                        {key}));
    Stored s;
    if (rs.eof())
        return s;
    s.acc = rs.integer("AccAutokey");
    s.party = rs.text("party");
    s.bank = rs.text("bank");
    s.ref = rs.text("ref");
    s.status = rs.text("status");
    s.sec = rs.text("sec").trimmed();
    s.odate = rs.date("odate");
    s.cdate = rs.date("cdate");
    s.amt = rs.money("amt").toString(4);
    s.amtRec = rs.money("amtRec").toString(4);
    s.cno = rs.integer("cno");
    s.user = rs.integer("userAutokey");
    s.comp = rs.integer("compAutokey");
    return s;
}

QString statusOf(qint64 key)
{
    return stored(key).status;
}

int gridRowOf(const frmRep& w, qint64 key)
{
    for (int r = 2; r < w.FG->rows(); ++r)
        if (w.FG->textMatrix(r, 0) == QString::number(key))
            return r;
    return -1;
}

void showWindow(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

// The register shown on its Interval tab over the fixture's last four days:
// rows 1 brought forward, 2 received c2, 3 issued c3, 4 c4, 5 c5, then the
// total (for an administrator).
frmRep& lastDays()
{
    frmRep& w = form<frmRep>();
    showWindow(w);
    w.dt1->setDate(D.addDays(-3));
    w.dt2->setDate(D);
    return w;
}

int chequeCount()
{
    return db::scalar(db::mainCon(), "SELECT count(*) FROM tblChequeDet").toInt();
}

// The Prepared tab of one entry day, every account and status, as a user
// sets it.
void showPrepared(frmRep& w, const QDate& day)
{
    QTest::mouseClick(w.FrameTab1->tabBar(), Qt::LeftButton, {}, w.FrameTab1->tabBar()->tabRect(2).center());
    w.PDt->setDate(day);
    pvtest::typeInto(w.pcmbBank, "All");
    pvtest::typeInto(w.cmbStat, "All");
    QTest::mouseClick(w.cmd11, Qt::LeftButton);
}

TEST_F(RegisterTest, PrintSelectedReprintsTheMarkedRowsAndSetsOnlyThePrintedOnes)
{
    // stored under the account's former label: printed on the account all the same
    const qint64 c6 = cheque(qnb, "OLD-2", "Gamma", D, D, "75", "0", "Prepared", admin, 15);
    ASSERT_TRUE(db::exec(db::mainCon(), "UPDATE tblChequeDet SET ref = ? WHERE CAutokey = ?", {"Rent March", c3}));
    enum class Fault { None, AccountRefused, FirstPrintFails, DesignMode };
    const struct {
        const char* name;
        Fault fault;
    } cases[] = {{"both print", Fault::None},
                 {"the second account has no design", Fault::AccountRefused},
                 {"the first print fails", Fault::FirstPrintFails},
                 {"the designer is on", Fault::DesignMode}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db::exec(db::mainCon(), "UPDATE tblChequeDet SET status = 'Prepared' WHERE CAutokey IN (?, ?)",
                             {c3, c6}));
        pvtest::RecordingChequePrinter printer;
        frmRep& w = form<frmRep>();
        showWindow(w);
        showPrepared(w, D);
        const int r3 = gridRowOf(w, c3), r6 = gridRowOf(w, c6);
        ASSERT_GT(r3, 0);
        ASSERT_GT(r6, 0);
        // the rows as the grid lists them: the first one printed first
        const qint64 first = r3 < r6 ? c3 : c6;
        pvtest::clickCell(w.FG, r3, 3);
        pvtest::clickCell(w.FG, r6, 3);
        ASSERT_TRUE(w.isMarked(r3));
        ASSERT_TRUE(w.isMarked(r6));
        const auto line = [&](qint64 key, const QString& why) {
            const int r = gridRowOf(w, key);
            return QStringLiteral("%1. %2 %3 %4: %5")
                .arg(w.FG->textMatrix(r, 1), w.FG->textMatrix(r, 6), w.FG->textMatrix(r, 5), w.FG->textMatrix(r, 3), why);
        };
        const qint64 second = first == c3 ? c6 : c3;
        std::vector<qint64> failed;
        QString why;
        switch (c.fault) {
        case Fault::None:
            break;
        case Fault::AccountRefused:
            why = "QNB-2 has no cheque design.";
            printer.refusedAccounts[qnb] = why;
            failed = {c6};
            break;
        case Fault::FirstPrintFails:
            why = "The printer is out of paper.";
            printer.printResults.push_back(PrintResult::failed(why));
            failed = {first};
            break;
        case Fault::DesignMode:
            why = "The Form is in Design Mode.Cannot Continue";
            printer.designMode = true;
            failed = {first, second};
            break;
        }
        QStringList notPrinted;
        std::vector<qint64> printedKeys;
        for (qint64 key : {first, second}) {
            if (std::find(failed.begin(), failed.end(), key) != failed.end())
                notPrinted << line(key, why);
            else
                printedKeys.push_back(key);
        }
        w.Timer2->setInterval(0);
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        QTest::mouseClick(w.Command10, Qt::LeftButton);
        EXPECT_TRUE(w.printing());
        QTRY_VERIFY_WITH_TIMEOUT(!w.printing(), pvtest::patienceMs);
        EXPECT_EQ(printer.runsBegun, 1);
        EXPECT_EQ(printer.openRuns(), 0) << "the preview closes with the run";

        // Printed rows only, each on its own account, as a reprint that
        // records nothing and leaves the number to the cheque window.
        ASSERT_EQ(printer.printed.size(), printedKeys.size());
        for (size_t i = 0; i < printedKeys.size(); ++i) {
            const auto& p = printer.printed[i];
            const bool isC3 = printedKeys[i] == c3;
            EXPECT_EQ(p.account, isC3 ? nbk : qnb);
            EXPECT_EQ(p.request.account, isC3 ? nbk : qnb);
            EXPECT_TRUE(p.request.reprint);
            EXPECT_FALSE(p.request.record);
            EXPECT_TRUE(p.inRun);
            EXPECT_EQ(p.entry.payee, isC3 ? "Alpha" : "Gamma");
            EXPECT_EQ(p.entry.date, D);
            // at each cheque's own account's places, whatever the list shows
            EXPECT_EQ(p.entry.amount, isC3 ? "250.50" : "75.000");
            EXPECT_EQ(p.entry.reference, isC3 ? "Rent March" : "");
            EXPECT_FALSE(p.entry.number.has_value());
        }
        if (c.fault == Fault::DesignMode) {
            EXPECT_TRUE(printer.callsOf(pvtest::RecordingChequePrinter::Call::Kind::SelectAccount).empty());
        }

        for (qint64 key : {c3, c6}) {
            const bool wasPrinted = std::find(printedKeys.begin(), printedKeys.end(), key) != printedKeys.end();
            EXPECT_EQ(statusOf(key), wasPrinted ? "Printed" : "Prepared") << key;
            // the Prepared tab shown afresh, without marks
            const int r = gridRowOf(w, key);
            ASSERT_GT(r, 0);
            EXPECT_EQ(w.FG->textMatrix(r, 12), wasPrinted ? "Printed" : "Prepared");
            EXPECT_FALSE(w.isMarked(r));
        }
        EXPECT_EQ(statusOf(c4), "Printed");
        EXPECT_EQ(statusOf(c5), "Printed");
        QStringList expected{"Do you want to print the selected "};
        if (c.fault == Fault::DesignMode)
            expected << "The Form is in Design Mode.Cannot Continue" << "The Form is in Design Mode.Cannot Continue";
        if (!notPrinted.isEmpty())
            expected << "These cheques were not printed:\n" + notPrinted.join('\n');
        EXPECT_EQ(pvtest::dialogs().texts(), expected);
        Forms::unload<frmRep>();
    }
}

TEST_F(RegisterTest, AReprintIsSetPrintedOnlyOnceItsPageIsInThePdfFile)
{
    // On the PDF printer a run keeps its pages for one file: a reprinted row
    // becomes "Printed" once its page is in that file, and stays as it was
    // when the disk has no room for it.
    const QString pdf = QDir(pvtest::tempDir()).filePath("reprint.pdf");
    settings::saveSetting("Quelvar", "PdfPrinter", "File", pdf);
    for (const bool diskFull : {false, true}) {
        SCOPED_TRACE(diskFull ? "disk full" : "room on the disk");
        pvtest::removePrinted(pdf);
        ASSERT_TRUE(db::exec(db::mainCon(), "UPDATE tblChequeDet SET status = 'Prepared' WHERE CAutokey = ?", {c3}));
        pvtest::RecordingChequePrinter printer;
        printer.pdfPages = true;
        frmRep& w = form<frmRep>();
        showWindow(w);
        showPrepared(w, D);
        const int r3 = gridRowOf(w, c3);
        ASSERT_GT(r3, 0);
        pvtest::clickCell(w.FG, r3, 3);
        const QString line = QStringLiteral("%1. %2 %3 %4: ").arg(w.FG->textMatrix(r3, 1), w.FG->textMatrix(r3, 6),
                                                                   w.FG->textMatrix(r3, 5), w.FG->textMatrix(r3, 3));
        w.Timer2->setInterval(0);
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        // The disk fills up as the page goes out (the row is claimed for
        // its print by then).
        std::optional<pvtest::FileSizeLimit> full;
        printer.onPrint = [&] {
            if (diskFull)
                full.emplace(1);
        };
        QTest::mouseClick(w.Command10, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w.printing(), pvtest::patienceMs);
        full.reset();
        ASSERT_EQ(printer.printed.size(), 1u);
        EXPECT_EQ(statusOf(c3), diskFull ? "Prepared" : "Printed");
        if (diskFull) {
            ASSERT_EQ(pvtest::dialogs().texts().size(), 2);
            const QString said = pvtest::dialogs().lastText();
            EXPECT_TRUE(said.startsWith("These cheques were not printed:\n" + line
                                        + QString("The PDF file \"%1").arg(pvtest::jobStem(pdf))))
                << said.toStdString();
            EXPECT_TRUE(said.contains("\" could not be written (")) << said.toStdString();
            EXPECT_TRUE(pvtest::printedFiles(pdf).isEmpty()) << "no file of a job that put out no page";
        } else {
            EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Do you want to print the selected "});
            EXPECT_EQ(pvtest::printedPages(pdf).size(), 1);
        }
        Forms::unload<frmRep>();
    }
}

TEST_F(RegisterTest, PrintSelectedAnsweredNoStartsNothing)
{
    pvtest::RecordingChequePrinter printer;
    frmRep& w = form<frmRep>();
    showWindow(w);
    showPrepared(w, D);
    QTest::mouseClick(w.Command11, Qt::LeftButton);
    pvtest::dialogs().answers = {dlg::Answer::No};
    QTest::mouseClick(w.Command10, Qt::LeftButton);
    EXPECT_FALSE(w.printing());
    EXPECT_TRUE(printer.calls.empty());
}

// Another desktop prints c3 (its claim held throughout): the register's
// Delete, reprint and edit window leave it as its leaf shows it, each with
// one message naming the cheque. Once that print has ended the reprint
// prints it, claiming it for its own leaf.
TEST_F(RegisterTest, DeleteReprintAndEditLeaveAChequeBeingPrintedElsewhere)
{
    db::Connection other("printing-desktop");
    ASSERT_TRUE(other.open(db::mainCon().connInfo())) << other.lastError().toStdString();
    const printing::PreparedClaim claim = claimC3(other);
    ASSERT_EQ(claim.outcome, printing::PreparedClaim::Outcome::Claimed) << claim.text.toStdString();
    const QString busy = store::claimedChequeText(12, false);
    const auto untouched = [&] {
        const Stored s = stored(c3);
        EXPECT_EQ(s.status, "Prepared");
        EXPECT_EQ(s.party, "Alpha");
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT reserved FROM tblChequeDet WHERE CAutokey = ?", {c3}).toLongLong(),
                  claim.token);
    };

    frmRep& w = lastDays();
    clickRow(w, 3);
    ASSERT_EQ(w.FG->textMatrix(3, 0), k(c3));
    const QString amount = w.FG->textMatrix(3, 8);
    pvtest::dialogs().clear();
    pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(),
              QStringList({"Cheque No. 000012 to Alpha, amount " + amount
                               + ", \"Prepared\".\nDelete the selected cheque?",
                           busy}));
    untouched();

    pvtest::clickCell(w.FG, gridRowOf(w, c3), 3);
    QTest::mouseClick(w.Command8, Qt::LeftButton);
    frmAdj& e = form<frmAdj>();
    pvtest::typeInto(e.Combo1, "Beta");
    pvtest::dialogs().clear();
    e.cmbStatus->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{busy});
    EXPECT_TRUE(Forms::isLoaded<frmAdj>());
    untouched();
    Forms::unload<frmAdj>();
    Forms::unload<frmRep>();

    pvtest::RecordingChequePrinter printer;
    const auto reprint = [&] {
        frmRep& r = form<frmRep>();
        showWindow(r);
        showPrepared(r, D);
        const int row = gridRowOf(r, c3);
        pvtest::clickCell(r.FG, row, 3);
        const QString line = QStringLiteral("%1. %2 %3 %4: ").arg(r.FG->textMatrix(row, 1), r.FG->textMatrix(row, 6),
                                                                   r.FG->textMatrix(row, 5), r.FG->textMatrix(row, 3));
        r.Timer2->setInterval(0);
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        QTest::mouseClick(r.Command10, Qt::LeftButton);
        while (r.printing())
            QTest::qWait(1);
        Forms::unload<frmRep>();
        return line;
    };
    const QString line = reprint();
    EXPECT_EQ(pvtest::dialogs().texts(),
              QStringList({"Do you want to print the selected ",
                           "These cheques were not printed:\n" + line
                               + "The cheque 000012 is being printed on another desktop. Nothing was printed."}));
    EXPECT_TRUE(printer.printed.empty());
    untouched();

    // That print failed and gave its claim up. The reprint claims the row
    // for its own leaf: Print Cheque on the other desktop meanwhile is refused.
    EXPECT_EQ(printing::releasePreparedRow(other, c3, claim.token), "");
    std::optional<printing::PreparedClaim> meanwhile;
    printer.onPrint = [&] { meanwhile = claimC3(other); };
    reprint();
    ASSERT_TRUE(meanwhile);
    EXPECT_EQ(meanwhile->text, "The cheque 000012 is being printed on another desktop. Nothing was printed.");
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Do you want to print the selected "});
    EXPECT_EQ(printer.printed.size(), 1u);
    EXPECT_EQ(statusOf(c3), "Printed");
    EXPECT_EQ(db::scalar(db::mainCon(), "SELECT reserved FROM tblChequeDet WHERE CAutokey = ?", {c3}).toLongLong(), 0);
}

// The issued cheque window's Print Cheque of a stored row takes the row's
// claim as the register's reprint does: refused with one message while
// another desktop prints the cheque, and, once that print has ended, held
// while its own leaf comes out and given up after, the row's status as it was.
TEST_F(RegisterTest, EditWindowPrintsNoSecondLeafOfAChequeBeingPrintedElsewhere)
{
    db::Connection other("printing-desktop");
    ASSERT_TRUE(other.open(db::mainCon().connInfo())) << other.lastError().toStdString();
    const printing::PreparedClaim claim = claimC3(other);
    ASSERT_EQ(claim.outcome, printing::PreparedClaim::Outcome::Claimed) << claim.text.toStdString();
    const auto reserved = [&] {
        return db::scalar(db::mainCon(), "SELECT reserved FROM tblChequeDet WHERE CAutokey = ?", {c3}).toLongLong();
    };

    pvtest::RecordingChequePrinter printer;
    const auto printFromEdit = [&] {
        frmRep& w = lastDays();
        pvtest::clickCell(w.FG, gridRowOf(w, c3), 3);
        QTest::mouseClick(w.Command8, Qt::LeftButton);
        frmAdj& e = form<frmAdj>();
        EXPECT_EQ(e.Label4->text(), k(c3));
        pvtest::dialogs().clear();
        QTest::mouseClick(e.Command4, Qt::LeftButton);
        pvtest::flushDeletes();
        Forms::unload<frmAdj>();
        Forms::unload<frmRep>();
    };
    printFromEdit();
    EXPECT_EQ(pvtest::dialogs().texts(),
              QStringList{"The cheque 000012 is being printed on another desktop. Nothing was printed."});
    EXPECT_TRUE(printer.printed.empty());
    EXPECT_EQ(statusOf(c3), "Prepared");
    EXPECT_EQ(reserved(), claim.token);

    EXPECT_EQ(printing::releasePreparedRow(other, c3, claim.token), "");
    std::optional<printing::PreparedClaim> meanwhile;
    printer.onPrint = [&] { meanwhile = claimC3(other); };
    printFromEdit();
    EXPECT_TRUE(pvtest::dialogs().texts().isEmpty());
    ASSERT_EQ(printer.printed.size(), 1u);
    EXPECT_TRUE(printer.printed[0].request.reprint);
    EXPECT_EQ(printer.printed[0].entry.number, 12);
    ASSERT_TRUE(meanwhile);
    EXPECT_EQ(meanwhile->text, "The cheque 000012 is being printed on another desktop. Nothing was printed.");
    EXPECT_EQ(statusOf(c3), "Prepared") << "the window's print records nothing";
    EXPECT_EQ(reserved(), 0) << "no claim left behind";
}

// Another desktop (a connection of its own) writes a cheque the way the
// edit window's Save does, under the cheque's lock.
void changeElsewhere(db::Connection& other, qint64 key, const std::function<db::Values(db::Connection&)>& values)
{
    store::ChequeLock lock(other, key);
    ASSERT_TRUE(lock.ok()) << lock.error().toStdString();
    ASSERT_TRUE(db::update(other, "tblChequeDet", values(other), "CAutokey = ?", {key}))
        << other.lastError().toStdString();
    ASSERT_TRUE(lock.commit()) << other.lastError().toStdString();
}

// Desk A lists the Prepared tab and marks a cheque (Beta, 400.00); desk B
// changes it before desk A presses Print Selected. No leaf comes out that
// differs from its row: a change of what the list shows (payee, amount,
// date, number, status) refuses the row, naming it, and leaves the row as
// desk B stored it; a row that only became "Printed" (its leaf came out on
// desk B) is named as printed already, not as changed; a change the list
// does not show (the reference) prints the row as stored when it was
// claimed.
TEST_F(RegisterTest, PrintSelectedPrintsNoLeafOfARowChangedElsewhereSinceTheListWasRead)
{
    db::Connection other("other-desktop");
    ASSERT_TRUE(other.open(db::mainCon().connInfo())) << other.lastError().toStdString();
    const struct {
        const char* name;
        std::function<db::Values(db::Connection&)> change;
        bool prints;
        const char* said;   // the cause the run's end names
    } cases[] = {
        {"payee Beta to Alpha and 400 to 4,000",
         [](db::Connection& c) {
             return db::Values{{"party", "Alpha"}, {"amt", db::moneyValue(c, Currency::fromWhole(4000))}};
         },
         false, "its payee and amount were changed since the list was read:"},
        {"the amount by a hundredth", [](db::Connection& c) { return db::Values{{"amt", db::moneyValue(c, *Currency::parse("400.01"))}}; },
         false, "its amount was changed since the list was read:"},
        {"the cheque date", [](db::Connection&) { return db::Values{{"cdate", D.addDays(1)}}; }, false,
         "its date was changed since the list was read:"},
        {"the number", [](db::Connection&) { return db::Values{{"cno", 32}}; }, false,
         "its number was changed since the list was read:"},
        {"printed by its own reprint meanwhile", [](db::Connection&) { return db::Values{{"status", "Printed"}}; },
         false, ""},
        {"printed meanwhile and its amount changed",
         [](db::Connection& c) {
             return db::Values{{"status", "Printed"}, {"amt", db::moneyValue(c, *Currency::parse("400.01"))}};
         },
         false, " Its amount was changed since the list was read too."},
        {"the reference only", [](db::Connection&) { return db::Values{{"ref", "Rent April"}}; }, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 beta = cheque(nbk, "NBK-1", "Beta", D, D, "400", "0", "Prepared", admin, 31);
        ASSERT_TRUE(db::exec(db::mainCon(), "UPDATE tblChequeDet SET ref = 'Rent March' WHERE CAutokey = ?", {beta}));
        pvtest::RecordingChequePrinter printer;
        frmRep& w = form<frmRep>();
        showWindow(w);
        showPrepared(w, D);
        const int row = gridRowOf(w, beta);
        ASSERT_GT(row, 0);
        ASSERT_EQ(w.FG->textMatrix(row, 3), "Beta");
        ASSERT_EQ(w.FG->textMatrix(row, 8), "400.00");
        pvtest::clickCell(w.FG, row, 3);
        ASSERT_TRUE(w.isMarked(row));
        const QString line = QStringLiteral("%1. %2 %3 %4: ").arg(w.FG->textMatrix(row, 1), w.FG->textMatrix(row, 6),
                                                                   w.FG->textMatrix(row, 5), w.FG->textMatrix(row, 3));
        ASSERT_NO_FATAL_FAILURE(changeElsewhere(other, beta, c.change));
        const Stored changed = stored(beta);

        w.Timer2->setInterval(0);
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        QTest::mouseClick(w.Command10, Qt::LeftButton);
        QTRY_VERIFY(!w.printing());

        const Stored after = stored(beta);
        if (c.prints) {
            EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Do you want to print the selected "});
            ASSERT_EQ(printer.printed.size(), 1u);
            const auto& p = printer.printed[0];
            EXPECT_EQ(p.account, nbk);
            EXPECT_EQ(p.entry.payee, after.party);
            EXPECT_EQ(p.entry.date, after.cdate);
            EXPECT_EQ(Currency::parse(p.entry.amount), *Currency::parse(after.amt));
            EXPECT_EQ(p.entry.reference, "Rent April") << "the reference as stored";
            EXPECT_EQ(after.status, "Printed");
        } else if (after.status == "Printed") {
            // Named as printed, never to be printed again.
            EXPECT_EQ(pvtest::dialogs().texts(),
                      QStringList({"Do you want to print the selected ",
                                   "These cheques were printed already and were not printed again:\n" + line
                                       + "it became \"Printed\" in the register since the list was read, not by "
                                         "this run: printed, or set so by hand, elsewhere."
                                       + QString::fromLatin1(c.said)}));
            EXPECT_TRUE(printer.printed.empty());
        } else {
            EXPECT_EQ(pvtest::dialogs().texts(),
                      QStringList({"Do you want to print the selected ",
                                   "These cheques were not printed:\n" + line + QString::fromLatin1(c.said)
                                       + " check it in the list, and mark it again to print it. Nothing was "
                                         "printed."}));
            EXPECT_TRUE(printer.printed.empty());
            EXPECT_EQ(after.status, changed.status) << "not set \"Printed\" by this desktop";
        }
        EXPECT_EQ(after.party, changed.party);
        EXPECT_EQ(after.amt, changed.amt);
        EXPECT_EQ(after.cno, changed.cno);
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT COALESCE(reserved, 0) FROM tblChequeDet WHERE CAutokey = ?", {beta})
                      .toLongLong(),
                  0)
            << "no claim left behind";
        Forms::unload<frmRep>();
        ASSERT_TRUE(db::exec(db::mainCon(), "DELETE FROM tblChequeDet WHERE CAutokey = ?", {beta}));
    }
}

// The issued cheque window's Print Cheque of a stored row prints it only as
// stored when its claim is taken: a row another desktop changed since the
// window read it, or a window whose boxes were changed and not saved, prints
// nothing, each said with the cheque's number; the window stays open.
TEST_F(RegisterTest, EditWindowPrintsAStoredRowOnlyAsStored)
{
    db::Connection other("other-desktop");
    ASSERT_TRUE(other.open(db::mainCon().connInfo())) << other.lastError().toStdString();
    const QString elsewhere = "The cheque 000031 was changed since this window read it: close the "
                              "window, Refresh the register and open the cheque again. Nothing was printed.";
    const QString notSaved = "The cheque 000031 is not stored as this window shows it: save it, then open it again "
                             "from the register to print it. Nothing was printed.";
    const struct {
        const char* name;
        std::function<db::Values(db::Connection&)> change;   // by the other desktop
        std::function<void(frmAdj&)> type;                   // into the window, not saved
        QString said;                                        // empty: printed
    } cases[] = {
        {"changed elsewhere: payee Beta to Alpha and 400 to 4,000",
         [](db::Connection& c) {
             return db::Values{{"party", "Alpha"}, {"amt", db::moneyValue(c, Currency::fromWhole(4000))}};
         },
         {}, elsewhere},
        {"changed elsewhere: the number", [](db::Connection&) { return db::Values{{"cno", 32}}; }, {}, elsewhere},
        {"another payee typed", {}, [](frmAdj& e) { pvtest::typeInto(e.Combo1, "Gamma"); }, notSaved},
        {"another amount typed",
         {},
         [](frmAdj& e) {
             pvtest::typeInto(e.Text1, "4000");
             QTest::keyClick(e.Text1, Qt::Key_Tab);
         },
         notSaved},
        {"nothing changed", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 beta = cheque(nbk, "NBK-1", "Beta", D, D, "400", "0", "Prepared", admin, 31);
        pvtest::RecordingChequePrinter printer;
        frmRep& w = lastDays();
        pvtest::clickCell(w.FG, gridRowOf(w, beta), 3);
        QTest::mouseClick(w.Command8, Qt::LeftButton);
        frmAdj& e = form<frmAdj>();
        ASSERT_EQ(e.Label4->text(), k(beta));
        ASSERT_EQ(e.Combo1->currentText(), "Beta");
        if (c.change) {
            ASSERT_NO_FATAL_FAILURE(changeElsewhere(other, beta, c.change));
        }
        if (c.type)
            c.type(e);
        const Stored before = stored(beta);
        pvtest::dialogs().clear();
        QTest::mouseClick(e.Command4, Qt::LeftButton);
        pvtest::flushDeletes();
        if (c.said.isEmpty()) {
            EXPECT_TRUE(pvtest::dialogs().texts().isEmpty());
            ASSERT_EQ(printer.printed.size(), 1u);
            EXPECT_EQ(printer.printed[0].entry.payee, "Beta");
            EXPECT_EQ(printer.printed[0].entry.amount, "400.00");
            EXPECT_EQ(printer.printed[0].entry.number, 31);
        } else {
            EXPECT_EQ(pvtest::dialogs().texts(), QStringList{c.said});
            EXPECT_TRUE(printer.printed.empty());
            EXPECT_TRUE(Forms::isLoaded<frmAdj>()) << "the window stays open with what it shows";
        }
        const Stored after = stored(beta);
        EXPECT_EQ(after.party, before.party);
        EXPECT_EQ(after.amt, before.amt);
        EXPECT_EQ(after.status, "Prepared");
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT COALESCE(reserved, 0) FROM tblChequeDet WHERE CAutokey = ?", {beta})
                      .toLongLong(),
                  0)
            << "no claim left behind";
        Forms::unload<frmAdj>();
        Forms::unload<frmRep>();
        ASSERT_TRUE(db::exec(db::mainCon(), "DELETE FROM tblChequeDet WHERE CAutokey = ?", {beta}));
    }
}

TEST_F(RegisterTest, EditOpensTheRowInItsWindowForEveryUserButAUser)
{
    const struct {
        const char* type;
        bool opens;
    } users[] = {{"User", false}, {"CRM", true}, {"Finance", true}, {"Admin", true}};
    for (const auto& u : users) {
        SCOPED_TRACE(u.type);
        logIn(clerk, "CLERK", u.type);
        frmRep& w = lastDays();
        const int issued = gridRowOf(w, c3), received = gridRowOf(w, c2);
        ASSERT_GT(issued, 0);
        ASSERT_GT(received, 0);
        pvtest::dialogs().clear();
        pvtest::doubleClickCell(w.FG, issued, 3);
        EXPECT_EQ(Forms::isLoaded<frmAdj>(), u.opens);
        EXPECT_FALSE(Forms::isLoaded<frmRecieve>());
        if (!u.opens) {
            EXPECT_EQ(pvtest::dialogs().texts(), QStringList({"Access Denied                           "}));
            Forms::unload<frmRep>();
            continue;
        }
        EXPECT_EQ(form<frmAdj>().Combo1->currentText(), "Alpha");
        pvtest::clickCell(w.FG, received, 3);
        QTest::mouseClick(w.Command8, Qt::LeftButton);
        ASSERT_TRUE(Forms::isLoaded<frmRecieve>());
        EXPECT_EQ(form<frmRecieve>().Combo1->currentText(), "Beta");
        EXPECT_EQ(form<frmRecieve>().Combo2->currentText(), "QNB-2") << "the account's label of today";
        // The total and the brought-forward rows open nothing, and say so.
        Forms::unload<frmAdj>();
        Forms::unload<frmRecieve>();
        for (int row : {1, w.FG->rows() - 2}) {
            pvtest::clickCell(w.FG, row, 3);
            QTest::mouseClick(w.Command8, Qt::LeftButton);
        }
        EXPECT_FALSE(Forms::isLoaded<frmAdj>());
        EXPECT_FALSE(Forms::isLoaded<frmRecieve>());
        EXPECT_EQ(pvtest::dialogs().texts(),
                  QStringList(2, "No cheque is picked: click a cheque's row in the list first. Nothing was opened."));
        Forms::unload<frmRep>();
    }
}

TEST_F(RegisterTest, AnEditedIssuedChequeKeepsItsEntryDateUserAndCompany)
{
    // c3 was entered by the clerk; the administrator corrects it.
    frmRep& w = lastDays();
    pvtest::clickCell(w.FG, 3, 3);
    QTest::mouseClick(w.Command8, Qt::LeftButton);
    frmAdj& e = form<frmAdj>();
    EXPECT_EQ(e.Combo2->currentText(), "NBK-1");
    EXPECT_EQ(e.dts->date(), D);
    EXPECT_EQ(e.TxtCno->text(), "000012");
    EXPECT_EQ(e.Text1->text(), "250.50");
    EXPECT_EQ(e.cmbStatus->currentText(), "Prepared");
    EXPECT_FALSE(e.chkSec->isChecked());

    pvtest::typeInto(e.Combo1, "Beta");
    pvtest::typeInto(e.TxtCno, "77");
    QTest::keyClick(e.TxtCno, Qt::Key_Tab);
    EXPECT_EQ(e.TxtCno->text(), "000077");
    pvtest::typeInto(e.Text1, "300.456");
    QTest::keyClick(e.Text1, Qt::Key_Tab);
    EXPECT_EQ(e.Text1->text(), "300.46");
    // What was typed survives a visit to the register.
    showWindow(w);
    showWindow(e);
    EXPECT_EQ(e.Combo1->currentText(), "Beta");
    EXPECT_EQ(e.Text1->text(), "300.46");

    e.cmbStatus->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);   // "Issued", two above "Prepared"
    e.txtRef->setFocus();
    QTest::keyClicks(e.txtRef, "Fixed");
    QTest::mouseClick(e.chkSec, Qt::LeftButton);
    EXPECT_EQ(e.dts->date(), QDate(2000, 1, 1)) << "a security cheque without date";
    QTest::mouseClick(e.chkSec, Qt::LeftButton);
    EXPECT_EQ(e.dts->date(), QDate(2000, 1, 1)) << "unticking leaves the date";
    QTest::mouseClick(e.chkSec, Qt::LeftButton);
    // Enter in the status box saves, and the saved edit closes the window.
    e.cmbStatus->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    pvtest::flushDeletes();
    EXPECT_FALSE(Forms::isLoaded<frmAdj>());

    const Stored s = stored(c3);
    EXPECT_EQ(s.party, "Beta");
    EXPECT_EQ(s.cno, 77);
    EXPECT_EQ(s.amt, "300.4600");
    EXPECT_EQ(s.status, "Issued");
    EXPECT_EQ(s.ref, "Fixed");
    EXPECT_EQ(s.sec, "1");
    EXPECT_EQ(s.cdate, QDate(2000, 1, 1));
    EXPECT_EQ(s.acc, nbk);
    EXPECT_EQ(s.bank, "NBK-1");
    EXPECT_EQ(s.odate, D);
    EXPECT_EQ(s.user, clerk);
    EXPECT_EQ(s.comp, comp);
    EXPECT_EQ(s.amtRec, "0.0000");
    EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
}

// "Cheque Entry" opens the issued cheque window modal; `fill` is what the
// user does in it.
void chequeEntry(frmRep& w, const std::function<void(frmAdj&)>& fill)
{
    Window::setModalDriver([&](Window& m) {
        auto* e = qobject_cast<frmAdj*>(&m);
        ASSERT_NE(e, nullptr);
        showWindow(*e);
        fill(*e);
    });
    QTest::mouseClick(w.Command5, Qt::LeftButton);
    Window::setModalDriver({});
}

TEST_F(RegisterTest, ChequeEntryStoresHandWrittenChequesAndAsksAboutATakenNumber)
{
    frmRep& w = form<frmRep>();
    showWindow(w);
    showTab(w, 0);
    w.dt->setDate(QDate(2026, 3, 5));
    showTab(w, 1);   // the Day Wise date, whatever tab is shown
    const int before = chequeCount();

    // Number 12 is an issued cheque of NBK-1 (c3) and a received one of QNB-2 (c2).
    const struct {
        const char* bank;
        const char* number;
        std::optional<dlg::Answer> question;   // asked, and the answer
        const char* amount;                     // as the box shows it when left
        const char* storedAmount;
    } cases[] = {
        {"NBK-1", "12", dlg::Answer::No, "1500.00", nullptr},
        {"NBK-1", "12", dlg::Answer::Yes, "1500.00", "1500.0000"},
        {"QNB-2", "12", std::nullopt, "1500.000", "1500.0000"},
        {"NBK-1", "", std::nullopt, "1500.00", "1500.0000"},
    };
    int added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bank) + " number " + c.number);
        pvtest::dialogs().clear();
        if (c.question)
            pvtest::dialogs().answers = {*c.question};
        chequeEntry(w, [&](frmAdj& e) {
            EXPECT_EQ(e.dts->date(), QDate(2026, 3, 5));
            EXPECT_TRUE(e.Label4->text().isEmpty());
            pvtest::typeInto(e.Combo2, c.bank);
            choose(e.Combo2, c.bank);
            pvtest::typeInto(e.Combo1, "Delta Supplies");
            pvtest::typeInto(e.TxtCno, c.number);
            QTest::keyClick(e.TxtCno, Qt::Key_Tab);
            pvtest::typeInto(e.Text1, "1500");
            QTest::keyClick(e.Text1, Qt::Key_Tab);
            EXPECT_EQ(e.Text1->text(), c.amount);
            e.cmbStatus->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);   // "Printed"
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Enter saves
            EXPECT_EQ(e.Label3->text(), c.storedAmount ? "Last Added : 1500.00" : "");
            EXPECT_EQ(e.Text1->text(), c.storedAmount ? "" : c.amount);
            EXPECT_EQ(e.Combo2->currentText(), c.bank) << "the bank stays for the next cheque";
            QTest::mouseClick(e.Command2, Qt::LeftButton);
        });
        EXPECT_EQ(pvtest::dialogs().texts(), c.question ? QStringList{form<frmAdj>().lbl3->text()} : QStringList{});
        Forms::unload<frmAdj>();
        if (c.storedAmount)
            ++added;
        ASSERT_EQ(chequeCount(), before + added);
        if (!c.storedAmount)
            continue;
        const qint64 key = db::scalar(db::mainCon(), "SELECT max(CAutokey) FROM tblChequeDet").toLongLong();
        const Stored s = stored(key);
        EXPECT_EQ(s.acc, QString(c.bank) == "NBK-1" ? nbk : qnb);
        EXPECT_EQ(s.bank, c.bank);
        EXPECT_EQ(s.cno, QString(c.number).toLongLong()) << "a confirmed number is stored as typed";
        EXPECT_EQ(s.amt, c.storedAmount);
        EXPECT_EQ(s.amtRec, "0.0000");
        EXPECT_EQ(s.party, "Delta Supplies");
        EXPECT_EQ(s.status, "Printed");
        EXPECT_EQ(s.cdate, QDate(2026, 3, 5));
        EXPECT_EQ(s.odate, QDate::currentDate());
        EXPECT_EQ(s.user, admin);
        EXPECT_EQ(s.comp, comp);
        EXPECT_EQ(s.sec, "0");
    }
    EXPECT_EQ(session().regDec, 100) << "the last account chosen sets the register's decimals";
}

TEST_F(RegisterTest, ChequeEntryRefusesWhatCannotBeStored)
{
    frmRep& w = form<frmRep>();
    showWindow(w);
    const int before = chequeCount();
    chequeEntry(w, [&](frmAdj& e) {
        pvtest::dialogs().clear();
        // no status
        pvtest::typeInto(e.Combo2, "NBK-1");
        QTest::mouseClick(e.Command1, Qt::LeftButton);
        EXPECT_EQ(pvtest::dialogs().lastText(), e.lbl2->text());
        // a status, but no amount
        e.cmbStatus->setCurrentIndex(1);
        QTest::mouseClick(e.Command1, Qt::LeftButton);
        EXPECT_EQ(pvtest::dialogs().lastText(), "Enter valid Details                               ");
        // an amount, but no bank
        pvtest::typeInto(e.Combo2, "");
        pvtest::typeInto(e.Text1, "10");
        QTest::mouseClick(e.Command1, Qt::LeftButton);
        EXPECT_EQ(e.Text1->text(), "10.00");
        EXPECT_EQ(pvtest::dialogs().lastText(), "Enter valid Details                               ");
        // a bank that names no account
        pvtest::typeInto(e.Combo2, "Nowhere Bank");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(pvtest::dialogs().lastText(), e.lbl1->text());
        EXPECT_EQ(QApplication::focusWidget(), e.Combo2) << "back into the bank box";
        EXPECT_EQ(pvtest::dialogs().texts().size(), 4);
        // what the amount and number boxes make of letters
        pvtest::typeInto(e.Combo2, "NBK-1");
        pvtest::typeInto(e.Text1, "ten");
        QTest::keyClick(e.Text1, Qt::Key_Tab);
        EXPECT_EQ(e.Text1->text(), "0.00");
        pvtest::typeInto(e.TxtCno, "1a");
        QTest::keyClick(e.TxtCno, Qt::Key_Tab);
        EXPECT_EQ(e.TxtCno->text(), "0");
        QTest::mouseClick(e.Command2, Qt::LeftButton);
    });
    EXPECT_EQ(chequeCount(), before);
}

// A cheque's real number is never lost: a number the register cannot hold
// is pointed out when the box is left and refused on saving, on both the
// new-cheque and the edit road; the last number of the range is stored
// whole.
TEST_F(RegisterTest, ChequeNumbersBeyondTheRangeAreRefusedNeverStoredAsAnotherNumber)
{
    // The edit of a stored cheque keeps its number.
    frmRep& w = lastDays();
    pvtest::clickCell(w.FG, 3, 3);
    QTest::mouseClick(w.Command8, Qt::LeftButton);
    {
        frmAdj& e = form<frmAdj>();
        ASSERT_EQ(e.TxtCno->text(), "000012");
        pvtest::dialogs().clear();
        pvtest::typeInto(e.TxtCno, "9223372036854775808");
        QTest::keyClick(e.TxtCno, Qt::Key_Tab);
        e.cmbStatus->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const QString refusal = store::chequeNumberRefusal("9223372036854775808");
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList({refusal, refusal + "\nNothing was saved."}));
        EXPECT_TRUE(Forms::isLoaded<frmAdj>()) << "the edit stays open to be mended";
        Forms::unload<frmAdj>();
        EXPECT_EQ(stored(c3).cno, 12);
    }

    const int before = chequeCount();
    const struct {
        const char* typed;
        bool stored;
    } cases[] = {
        {"9223372036854775807", false},
        {"9223372036854775808", false},
        {"-5", false},
        {"12.5", false},
        {"999999999999999999", true},
    };
    int added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        pvtest::dialogs().clear();
        chequeEntry(w, [&](frmAdj& e) {
            pvtest::typeInto(e.Combo2, "NBK-1");
            choose(e.Combo2, "NBK-1");
            pvtest::typeInto(e.Combo1, "Delta Supplies");
            pvtest::typeInto(e.TxtCno, c.typed);
            QTest::keyClick(e.TxtCno, Qt::Key_Tab);
            EXPECT_EQ(e.TxtCno->text(), c.typed) << "never turned into another number";
            pvtest::typeInto(e.Text1, "10");
            e.cmbStatus->setCurrentIndex(1);
            e.cmbStatus->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::mouseClick(e.Command2, Qt::LeftButton);
        });
        const QString refusal = store::chequeNumberRefusal(c.typed);
        EXPECT_EQ(pvtest::dialogs().texts(),
                  c.stored ? QStringList{} : QStringList({refusal, refusal + "\nNothing was saved."}));
        Forms::unload<frmAdj>();
        added += c.stored ? 1 : 0;
        ASSERT_EQ(chequeCount(), before + added);
    }
    const qint64 key = db::scalar(db::mainCon(), "SELECT max(CAutokey) FROM tblChequeDet").toLongLong();
    EXPECT_EQ(stored(key).cno, store::lastChequeNumber);
}

// Digits of an Arabic keyboard (Arabic-Indic, extended Arabic-Indic),
// full-width ones and those beyond the first plane, and the separators those
// keyboards type, are what they are in the number and amount boxes of both
// entry windows and in Find: never a 0 or another amount stored without a
// word.
TEST_F(RegisterTest, DigitsOfOtherScriptsAreReadAsTheDigitsTheyAre)
{
    frmRep& w = lastDays();
    // An amount whose separator means nothing is said when the box is left
    // and refused by Save: the edited cheque keeps its amount.
    pvtest::clickCell(w.FG, 3, 3);
    QTest::mouseClick(w.Command8, Qt::LeftButton);
    {
        frmAdj& e = form<frmAdj>();
        ASSERT_EQ(e.Text1->text(), "250.50");
        const QString unreadable = QString::fromUtf16(u"١٬٥");
        const QString why = "The amount \"" + unreadable
                            + "\" cannot be read as a number: a separator stands where a number has none.";
        pvtest::dialogs().clear();
        pvtest::typeInto(e.Text1, unreadable);
        QTest::keyClick(e.Text1, Qt::Key_Tab);
        EXPECT_EQ(e.Text1->text(), unreadable) << "kept for the user to mend";
        e.cmbStatus->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList({why, why + "\nNothing was saved."}));
        EXPECT_TRUE(Forms::isLoaded<frmAdj>()) << "the edit stays open to be mended";
        // So is a number written with a no-break space between groups,
        // never turned into 0.
        const QString grouped = QString::fromUtf16(u"1\u00A0001");
        pvtest::dialogs().clear();
        pvtest::typeInto(e.TxtCno, grouped);
        QTest::keyClick(e.TxtCno, Qt::Key_Tab);
        EXPECT_EQ(e.TxtCno->text(), grouped);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{store::chequeNumberRefusal(grouped)});
        Forms::unload<frmAdj>();
        EXPECT_EQ(stored(c3).amt, "250.5000");
    }

    const struct {
        const char* name;
        QString number, amount;
        const char* numberShown;
        const char* amountShown;
        qint64 cno;
        const char* stored;
    } cases[] = {
        {"Arabic-Indic", QString::fromUtf8("\u0661\u0662\u0663\u0664"), QString::fromUtf8("\u0665\u0660\u0660"),
         "001234", "500.00", 1234, "500.0000"},
        {"extended Arabic-Indic", QString::fromUtf8("\u06f4\u06f5\u06f6"), QString::fromUtf8("\u06f7\u06f5.\u06f5"),
         "000456", "75.50", 456, "75.5000"},
        {"full-width", QString::fromUtf8("\uff17\uff18\uff19"), QString::fromUtf8("\uff11\uff12.\uff12\uff15"),
         "000789", "12.25", 789, "12.2500"},
        // the separators those keyboards type, read as what they mean
        {"Arabic decimal separator", QString::fromUtf16(u"٣٢١"), QString::fromUtf16(u"١٢٣٫٤٥"), "000321", "123.45",
         321, "123.4500"},
        {"Arabic thousands separator", QString::fromUtf16(u"٦٥٤"), QString::fromUtf16(u"١٬٢٣٤٫٥"), "000654",
         "1234.50", 654, "1234.5000"},
        {"full-width stop", QString::fromUtf16(u"９８７"), QString::fromUtf16(u"１２３．４５"), "000987", "123.45", 987,
         "123.4500"},
        {"digits beyond the first plane", QString::fromUtf16(u"𝟓𝟓𝟓"), QString::fromUtf16(u"𝟙𝟚.𝟝"), "000555",
         "12.50", 555, "12.5000"},
        // the direction marks text copied from a right-to-left page carries
        // are nothing, a no-break or thin space between groups a separator
        {"direction marks and a no-break space", QString::fromUtf16(u"\u200F٣٣٣\u200F"),
         QString::fromUtf16(u"\u200F١\u00A0٢٣٤٫٥\u200F"), "000333", "1234.50", 333, "1234.5000"},
        {"a mark between digits and a thin space", QString::fromUtf16(u"4\u200E44"),
         QString::fromUtf16(u"\u061C12\u2009345.5"), "000444", "12345.50", 444, "12345.5000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::dialogs().clear();
        chequeEntry(w, [&](frmAdj& e) {
            pvtest::typeInto(e.Combo2, "NBK-1");
            choose(e.Combo2, "NBK-1");
            pvtest::typeInto(e.Combo1, "Delta Supplies");
            pvtest::typeInto(e.TxtCno, c.number);
            QTest::keyClick(e.TxtCno, Qt::Key_Tab);
            EXPECT_EQ(e.TxtCno->text(), c.numberShown);
            pvtest::typeInto(e.Text1, c.amount);
            QTest::keyClick(e.Text1, Qt::Key_Tab);
            EXPECT_EQ(e.Text1->text(), c.amountShown);
            e.cmbStatus->setCurrentIndex(1);
            e.cmbStatus->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::mouseClick(e.Command2, Qt::LeftButton);
        });
        Forms::unload<frmAdj>();
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{});
        const qint64 key = db::scalar(db::mainCon(), "SELECT max(CAutokey) FROM tblChequeDet").toLongLong();
        EXPECT_EQ(stored(key).cno, c.cno);
        EXPECT_EQ(stored(key).amt, c.stored);

        frmRecieve& r = form<frmRecieve>();
        showWindow(r);
        pvtest::typeInto(r.Combo2, "QNB-2");
        pvtest::typeInto(r.Combo1, "Gamma");
        pvtest::typeInto(r.TxtCno, c.number);
        QTest::keyClick(r.TxtCno, Qt::Key_Tab);
        EXPECT_EQ(r.TxtCno->text(), c.numberShown);
        pvtest::typeInto(r.Text1, c.amount);
        QTest::keyClick(r.Text1, Qt::Key_Tab);
        r.cmbStatus->setCurrentIndex(1);
        QTest::mouseClick(r.Command1, Qt::LeftButton);
        Forms::unload<frmRecieve>();
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{});
        const qint64 received = db::scalar(db::mainCon(), "SELECT max(CAutokey) FROM tblChequeDet").toLongLong();
        ASSERT_NE(received, key);
        EXPECT_EQ(stored(received).cno, c.cno);
        EXPECT_EQ(stored(received).amtRec, c.stored);
    }

    // Find reads them too.
    showTab(w, 3);
    pvtest::typeInto(w.txtCno, QString::fromUtf8("\u0661\u0662"));
    QTest::keyClick(w.txtCno, Qt::Key_Return);
    EXPECT_EQ(w.txtCno->text(), "000012");
    EXPECT_EQ(w.FG->textMatrix(2, 0), k(c2));
}

// An amount another program stored that no amount reads (text on SQLite,
// NaN on PostgreSQL) is said, and the list and its totals are not shown:
// never a row of 0.00 left out of the totals.
TEST_F(RegisterTest, AnUnreadableStoredAmountIsSaidAndNoPartOfTheListShown)
{
    db::Connection other(QStringLiteral("otherProgram"));
    ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
    ASSERT_TRUE(db::exec(other,
                         pvtest::onPostgres() ? "UPDATE tblChequeDet SET amt = 'NaN' WHERE CAutokey = ?"
                                              : "UPDATE tblChequeDet SET amt = 'two hundred' WHERE CAutokey = ?",
                         {c3}))
        << other.lastError().toStdString();
    frmRep& w = form<frmRep>();
    showTab(w, 3);
    pvtest::dialogs().clear();
    pvtest::typeInto(w.txtCno, "12");
    QTest::keyClick(w.txtCno, Qt::Key_Return);
    ASSERT_EQ(pvtest::dialogs().texts().size(), 1);
    EXPECT_TRUE(pvtest::dialogs().lastText().startsWith(
        QString("The register cannot be listed: the cheque to Alpha (row %1 of the register) holds an issued amount "
                "that cannot be read (")
            .arg(c3)))
        << pvtest::dialogs().lastText().toStdString();
    for (int r = 1; r < w.FG->rows(); ++r) {
        EXPECT_NE(w.FG->textMatrix(r, 0), k(c2)) << "no part of the list";
        EXPECT_NE(w.FG->textMatrix(r, 0), k(c3));
        EXPECT_NE(w.FG->textMatrix(r, 7), "50.13") << "no total of a part";
    }
    // No figure at all: no brought-forward row and no Total row reading 0.
    for (int r = 1; r < w.FG->rows(); ++r)
        for (int c = 0; c < w.FG->cols(); ++c)
            EXPECT_FALSE(w.FG->textMatrix(r, c).contains(QRegularExpression("[0-9]")))
                << r << "," << c << ": " << w.FG->textMatrix(r, c).toStdString();
}

TEST_F(RegisterTest, PrintChequeReprintsTheEntryAndStoresNothing)
{
    frmRep& w = form<frmRep>();
    showWindow(w);
    const int before = chequeCount();
    for (const bool design : {true, false}) {
        SCOPED_TRACE(design ? "designer on" : "designer off");
        pvtest::RecordingChequePrinter printer;
        printer.designMode = design;
        pvtest::dialogs().clear();
        chequeEntry(w, [&](frmAdj& e) {
            // nothing entered: nothing happens
            QTest::mouseClick(e.Command4, Qt::LeftButton);
            EXPECT_TRUE(Forms::isLoaded<frmAdj>());
            typeCheque(e, "QNB-2", "Gamma", "321", "42.5");
            e.txtRef->setFocus();
            QTest::keyClicks(e.txtRef, "Deposit");
            QTest::mouseClick(e.Command4, Qt::LeftButton);
        });
        pvtest::flushDeletes();
        if (design) {
            EXPECT_EQ(pvtest::dialogs().texts(), QStringList({"The Form is in Design Mode.Cannot Continue"}));
            EXPECT_TRUE(printer.calls.empty());
            Forms::unload<frmAdj>();
            continue;
        }
        EXPECT_FALSE(Forms::isLoaded<frmAdj>()) << "the window closes before the print";
        ASSERT_EQ(printer.printed.size(), 1u);
        const auto& p = printer.printed[0];
        EXPECT_EQ(p.account, qnb);
        EXPECT_TRUE(p.request.reprint);
        EXPECT_FALSE(p.request.record);
        EXPECT_EQ(p.entry.payee, "Gamma");
        EXPECT_EQ(p.entry.amount, "42.500");
        EXPECT_EQ(p.entry.reference, "Deposit");
        EXPECT_EQ(p.entry.number, 321);
        EXPECT_EQ(p.entry.date, w.dt->date());
    }
    EXPECT_EQ(chequeCount(), before);
}

TEST_F(RegisterTest, ChequeEntryBringsUpTheWindowOpenOnARow)
{
    frmRep& w = lastDays();
    pvtest::doubleClickCell(w.FG, 3, 3);
    frmAdj& e = form<frmAdj>();
    ASSERT_EQ(e.Label4->text(), k(c3));
    Window::setModalDriver([](Window& m) { ADD_FAILURE() << "opened modal: " << m.objectName().toStdString(); });
    QTest::mouseClick(w.Command5, Qt::LeftButton);
    Window::setModalDriver({});
    EXPECT_EQ(&form<frmAdj>(), &e);
    EXPECT_EQ(e.Label4->text(), k(c3));
    EXPECT_EQ(e.dts->date(), D) << "still the row's date";
    // Edit on another row moves the window to that row.
    pvtest::doubleClickCell(w.FG, 4, 3);
    EXPECT_EQ(e.Label4->text(), k(c4));
    EXPECT_EQ(e.Combo1->currentText(), "Gamma");
    EXPECT_EQ(e.Text1->text(), "10.005") << "three decimals for QNB-2";
}

TEST_F(RegisterTest, AReceivedChequeIsSavedWithItsAmountAndKeepsItsEntryDate)
{
    frmRep& w = lastDays();
    pvtest::doubleClickCell(w.FG, 2, 3);
    frmRecieve& e = form<frmRecieve>();
    EXPECT_EQ(e.windowTitle(), "Cheque Receive ");
    EXPECT_EQ(e.Text1->text(), "50.125") << "the account's three decimals";
    EXPECT_EQ(e.cmbStatus->currentText(), "Received");
    EXPECT_EQ(e.chkSec, nullptr);
    EXPECT_FALSE(e.Command4->isVisible());

    // The amount box refuses a word, nothing and a zero.
    const struct {
        const char* typed;
        const char* onLeaving;    // message when the box is left, if any
        const char* onSaving;
    } refusals[] = {
        {"", nullptr, "Enter valid Details                               "},
        {"many", "Enter a valid amount", "Enter valid Details                               "},
        {"0", "Cannot be Zero value", "Cannot be Zero value"},
        {"0.0001", "Cannot be Zero value", "Cannot be Zero value"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.typed);
        pvtest::dialogs().clear();
        pvtest::typeInto(e.Text1, r.typed);
        QTest::keyClick(e.Text1, Qt::Key_Tab);
        EXPECT_EQ(e.Text1->text(), r.typed) << "kept for the user to mend";
        QTest::mouseClick(e.Command1, Qt::LeftButton);
        QStringList expected;
        if (r.onLeaving)
            expected << r.onLeaving;
        expected << r.onSaving;
        EXPECT_EQ(pvtest::dialogs().texts(), expected);
        ASSERT_TRUE(Forms::isLoaded<frmRecieve>());
        EXPECT_EQ(stored(c2).amtRec, "50.1250");
    }
    pvtest::dialogs().clear();
    pvtest::typeInto(e.Text1, "5");
    QTest::keyClick(e.Text1, Qt::Key_Tab);
    EXPECT_EQ(e.Text1->text(), "05.000");
    pvtest::typeInto(e.Text1, "2500.1234");
    QTest::keyClick(e.Text1, Qt::Key_Tab);
    EXPECT_EQ(e.Text1->text(), "2500.123");
    e.cmbStatus->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);   // "Cancelled"
    pvtest::typeInto(e.Combo1, "Beta Trading");
    QTest::mouseClick(e.Command1, Qt::LeftButton);
    pvtest::flushDeletes();
    EXPECT_FALSE(Forms::isLoaded<frmRecieve>());
    EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    const Stored s = stored(c2);
    EXPECT_EQ(s.amtRec, "2500.1230");
    EXPECT_EQ(s.amt, "0.0000");
    EXPECT_EQ(s.status, "Cancelled");
    EXPECT_EQ(s.party, "Beta Trading");
    EXPECT_EQ(s.odate, D.addDays(-3)) << "the entry date stays";
    EXPECT_EQ(s.user, clerk);
    EXPECT_EQ(s.sec, "0");
    EXPECT_EQ(s.bank, "QNB-2");
    EXPECT_EQ(s.acc, qnb);
}

TEST_F(RegisterTest, AReceivedChequeWithoutAStatusInItsListAsksForOne)
{
    // a received row marked "Printed" by mistake
    ASSERT_TRUE(db::exec(db::mainCon(), "UPDATE tblChequeDet SET status = 'Printed' WHERE CAutokey = ?", {c2}));
    frmRep& w = lastDays();
    pvtest::doubleClickCell(w.FG, 2, 3);
    frmRecieve& e = form<frmRecieve>();
    EXPECT_EQ(e.cmbStatus->currentText(), "");
    pvtest::dialogs().clear();
    QTest::mouseClick(e.Command1, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList({" Cannot save Please select a Status"}));
    EXPECT_EQ(statusOf(c2), "Printed");
}

TEST_F(RegisterTest, TheReceivedChequeWindowAddsNewReceivedCheques)
{
    frmRecieve& e = form<frmRecieve>();
    showWindow(e);
    EXPECT_EQ(e.dts->date(), QDate::currentDate());
    pvtest::typeInto(e.Combo2, "Nowhere");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Enter a valid bank name");
    pvtest::typeInto(e.Combo2, "QNB-2");
    pvtest::typeInto(e.Combo1, "Gamma");
    pvtest::typeInto(e.Text1, "12.3456");
    QTest::keyClick(e.Text1, Qt::Key_Tab);
    e.cmbStatus->setCurrentIndex(1);
    QTest::mouseClick(e.Command1, Qt::LeftButton);
    EXPECT_EQ(e.Label3->text(), "Last Added : 12.35");
    EXPECT_EQ(e.Text1->text(), "");
    EXPECT_EQ(e.TxtCno->text(), "0");
    const qint64 key = db::scalar(db::mainCon(), "SELECT max(CAutokey) FROM tblChequeDet").toLongLong();
    const Stored s = stored(key);
    EXPECT_EQ(s.acc, qnb);
    EXPECT_EQ(s.amtRec, "12.3460");
    EXPECT_EQ(s.amt, "0.0000");
    EXPECT_EQ(s.status, "Received");
    EXPECT_EQ(s.cno, 0);
    EXPECT_EQ(s.user, admin);
    EXPECT_EQ(s.odate, QDate::currentDate());
}

TEST_F(RegisterTest, LanguageFilesCoverTheEntryWindows)
{
    for (const char* file : {"English_lng.ini", "Arabic_lng.ini"}) {
        pvtest::expectLanguageSection(form<frmAdj>(), QString::fromLatin1(file));
        pvtest::expectLanguageSection(form<frmRecieve>(), QString::fromLatin1(file));
    }
}

// The database server gone while the register is open (here it ends the
// register's session, as a server that stops does; for Delete also a server
// gone silent, its processes frozen): every road says so once, in words,
// never with the driver's text or a statement, nor with another reason, and
// Delete deletes nothing.
TEST_F(RegisterTest, EveryRoadSaysOnceInWordsThatTheServerWentAway)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can go away";
    const auto serverGone = [] {
        const QVariant pid = db::scalar(db::mainCon(), "SELECT pg_backend_pid()");
        db::Connection admin("server-stopper");
        ASSERT_TRUE(admin.open(db::mainCon().connInfo())) << admin.lastError().toStdString();
        ASSERT_TRUE(db::scalar(admin, "SELECT pg_terminate_backend(?)", {pid}).toBool())
            << admin.lastError().toStdString();
    };
    const auto editC3 = [&](frmRep& w) -> frmAdj& {
        pvtest::clickCell(w.FG, gridRowOf(w, c3), 3);
        QTest::mouseClick(w.Command8, Qt::LeftButton);
        return form<frmAdj>();
    };
    // The server silent: the program reaches it through a relay that
    // passes nothing more (a statement is asked after soon, so that the test
    // need not wait long for it).
    std::optional<pvtest::ThroughRelay> relay;
    const int probeAfter = db::silenceTimes().probeAfterMs.exchange(200);
    const auto restore = qScopeGuard([&] { db::silenceTimes().probeAfterMs.store(probeAfter); });
    const struct {
        const char* name;
        std::function<void(frmRep&)> road;
        QVector<dlg::Answer> answers;
        bool silent = false;
    } cases[] = {
        {"Delete",
         [&](frmRep& w) {
             pvtest::clickCell(w.FG, gridRowOf(w, c3), 3);
             serverGone();
             QTest::mouseClick(w.Command3, Qt::LeftButton);
         },
         {dlg::Answer::Yes}},
        {"Delete, the server silent",
         [&](frmRep& w) {
             pvtest::clickCell(w.FG, gridRowOf(w, c3), 3);
             relay->relay().freeze();
             QTest::mouseClick(w.Command3, Qt::LeftButton);
         },
         {dlg::Answer::Yes},
         true},
        {"Print Selected",
         [&](frmRep& w) {
             pvtest::clickCell(w.FG, gridRowOf(w, c3), 3);
             ASSERT_TRUE(w.isMarked(gridRowOf(w, c3)));
             w.Timer2->setInterval(0);
             serverGone();
             QTest::mouseClick(w.Command10, Qt::LeftButton);
             QTRY_VERIFY(!w.printing());
         },
         {dlg::Answer::Yes}},
        {"the edit window's Print Cheque",
         [&](frmRep& w) {
             frmAdj& e = editC3(w);
             serverGone();
             QTest::mouseClick(e.Command4, Qt::LeftButton);
             pvtest::flushDeletes();
         },
         {}},
        {"the edit window's Save",
         [&](frmRep& w) {
             frmAdj& e = editC3(w);
             serverGone();
             QTest::mouseClick(e.Command1, Qt::LeftButton);
         },
         {dlg::Answer::Yes}},
        {"the edit window opened",
         [&](frmRep& w) {
             // open on another row first, as a window the user left open
             pvtest::clickCell(w.FG, gridRowOf(w, c4), 3);
             QTest::mouseClick(w.Command8, Qt::LeftButton);
             ASSERT_EQ(form<frmAdj>().Label4->text(), k(c4));
             pvtest::clickCell(w.FG, gridRowOf(w, c3), 3);
             serverGone();
             QTest::mouseClick(w.Command8, Qt::LeftButton);
             pvtest::flushDeletes();
             EXPECT_FALSE(Forms::isLoaded<frmAdj>()) << "a row that could not be read is not left to be saved";
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openMainConnection());
        if (c.silent)
            relay.emplace();
        const int cheques = pvtest::countRows("tblChequeDet");
        pvtest::RecordingChequePrinter printer;
        frmRep& w = lastDays();
        pvtest::dialogs().clear();
        pvtest::dialogs().answers.assign(c.answers.begin(), c.answers.end());
        c.road(w);
        EXPECT_FALSE(relay && relay->relay().gaveUp()) << "given up by the program, not by the test's patience";
        const QStringList texts = pvtest::dialogs().texts();
        const QStringList gone = texts.filter(db::mainCon().lostServerText());
        EXPECT_EQ(gone.size(), 1) << texts.join("\n---\n").toStdString();
        for (const QString& t : texts)
            for (const char* raw : {"SELECT", "UPDATE", "DELETE FROM", "QPSQL", "FATAL", "not open", "Select the cheque's",
                                    "Amount is Zero"})
                EXPECT_FALSE(t.contains(QLatin1String(raw))) << raw << " in: " << t.toStdString();
        EXPECT_TRUE(printer.printed.empty());
        Forms::unloadAll();
        relay.reset();
        ASSERT_TRUE(openMainConnection());
        EXPECT_EQ(pvtest::countRows("tblChequeDet"), cheques) << "nothing deleted";
    }
}

// The server falls silent just when a statement of the edit window's Save
// ends (the driver's DEALLOCATE once the statement has been answered), at
// each such point of the save in turn: the save ends in words, the lost
// server said once, never at the test's patience.
TEST_F(RegisterTest, ASaveWhoseStatementsEndOnASilentServerEndsInWords)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can fall silent";
    const pvtest::AskedSoon soon;
    const int points = pvtest::atEachPoint(20, [&](int point) {
        pvtest::ThroughRelay relay;
        frmRep& w = lastDays();
        pvtest::clickCell(w.FG, gridRowOf(w, c3), 3);
        QTest::mouseClick(w.Command8, Qt::LeftButton);
        frmAdj& e = form<frmAdj>();
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        relay.relay().freezeOn("DEALLOCATE", point);
        QTest::mouseClick(e.Command1, Qt::LeftButton);
        const bool frozen = relay.relay().frozen();
        EXPECT_FALSE(relay.relay().gaveUp()) << "ended by the program, not by the test's patience";
        const QStringList texts = pvtest::dialogs().texts();
        EXPECT_EQ(texts.filter(db::mainCon().lostServerText()).size(), frozen ? 1 : 0)
            << texts.join("\n---\n").toStdString();
        Forms::unloadAll();
        return frozen;
    });
    EXPECT_GT(points, 0) << "the save's statements end with the driver's round trip";
}

// An edit window whose load cannot read all it reads (the cheque's row, the
// account's label and decimals, the account list) says so once in the
// connection's words and shows no part of the cheque: never one without its
// account, whose Save would blame the user ("Enter valid Details"), nor a
// three-decimal amount rounded to two, which an unchanged Save would store.
// A table of the load gone (both engines); on a server also the server
// falling silent just after each statement of the load in turn, and at the
// account list's read of the window's first opening. Whatever opens is the
// cheque whole.
TEST_F(RegisterTest, AnEditWindowWhoseLoadCannotReadSaysSoAndShowsNoChequeWithoutItsAccount)
{
    const bool pg = pvtest::onPostgres();
    const pvtest::AskedSoon soon;
    const qint64 c6 = cheque(nbk, "NBK-1", "Beta", D, D, "0", "75", "Received", admin, 20);
    struct Opened {
        qint64 key;
        qint64 before;   // the row the window is open on first, for a load that is not its first
        bool received;
        const char* amount;
    };
    // c4: QNB-2, three decimals; c2: received on QNB-2, stored under a former label.
    const Opened opened[] = {{c4, c3, false, "10.005"}, {c2, c6, true, "50.125"}};
    const auto window = [](bool received) -> ChequeEntryWindow* {
        if (received)
            return Forms::isLoaded<frmRecieve>() ? &form<frmRecieve>() : nullptr;
        return Forms::isLoaded<frmAdj>() ? &form<frmAdj>() : nullptr;
    };
    const auto edit = [](frmRep& w, qint64 key) {
        pvtest::clickCell(w.FG, gridRowOf(w, key), 3);
        QTest::mouseClick(w.Command8, Qt::LeftButton);
        pvtest::flushDeletes();
    };
    // After the opening: the words once and no window, or the cheque whole,
    // whose unchanged Save never blames the user. Answers whether it opened.
    const auto expectWordsOrTheWholeCheque = [&](const Opened& o, const QString& words) -> bool {
        const QStringList texts = pvtest::dialogs().texts();
        ChequeEntryWindow* e = window(o.received);
        if (!texts.isEmpty()) {
            // A table gone is said in the engine's words, never its text.
            if (words.isEmpty()) {
                EXPECT_EQ(texts.size(), 1) << texts.join("\n---\n").toStdString();
                EXPECT_TRUE(texts[0].startsWith("The cheque could not be opened: The database ")) << texts[0].toStdString();
                for (const char* raw : {"tblAccount", "tblBankSettings", "no such table", "does not exist", "SELECT"})
                    EXPECT_FALSE(texts[0].contains(QLatin1String(raw))) << texts[0].toStdString();
            } else {
                EXPECT_EQ(texts, QStringList{"The cheque could not be opened: " + words});
            }
            EXPECT_TRUE(!e || !e->isVisible()) << "shown as " << e->Combo2->currentText().toStdString() << ", "
                                               << e->Text1->text().toStdString();
            return false;
        }
        if (!e || !e->isVisible()) {
            ADD_FAILURE() << "neither words nor the cheque";
            return false;
        }
        EXPECT_EQ(e->Label4->text(), k(o.key));
        EXPECT_EQ(e->Combo2->currentText(), "QNB-2") << "the cheque's account";
        EXPECT_EQ(e->Text1->text(), o.amount) << "the amount as stored";
        pvtest::dialogs().clear();
        QTest::mouseClick(e->Command1, Qt::LeftButton);
        for (const QString& t : pvtest::dialogs().texts())
            EXPECT_FALSE(t.contains("Enter valid Details") || t.contains("Select")) << t.toStdString();
        return true;
    };
    struct Gone {
        const char* name;
        const char* table;
        bool first;   // the window's first opening (its account list read too)
    };
    const Gone gones[] = {{"the accounts' table gone, first opening", "tblAccount", true},
                          {"the accounts' table gone, open on another row", "tblAccount", false},
                          {"the settings' table gone, open on another row", "tblBankSettings", false}};
    for (const Opened& o : opened)
        for (const Gone& g : gones) {
            SCOPED_TRACE(std::string(g.name) + (o.received ? ", received" : ", issued"));
            frmRep& w = lastDays();
            if (!g.first) {
                edit(w, o.before);
                ASSERT_TRUE(window(o.received));
            }
            const QString table = QString::fromLatin1(g.table);
            ASSERT_TRUE(db::exec(db::mainCon(), "ALTER TABLE " + table + " RENAME TO tblGoneAway"));
            pvtest::dialogs().clear();
            edit(w, o.key);
            const bool whole = expectWordsOrTheWholeCheque(o, {});
            EXPECT_FALSE(whole) << "a table of the load was gone";
            Forms::unloadAll();
            ASSERT_TRUE(db::exec(db::mainCon(), "ALTER TABLE tblGoneAway RENAME TO " + table));
        }
    // A new cheque's window whose account list cannot be read says so once,
    // however often it is made active again.
    {
        frmRep& w = lastDays();
        ASSERT_TRUE(db::exec(db::mainCon(), "ALTER TABLE tblAccount RENAME TO tblGoneAway"));
        pvtest::dialogs().clear();
        chequeEntry(w, [](frmAdj& e) {
            e.Form_Activate();
            e.Form_Activate();
            EXPECT_EQ(e.Combo2->count(), 0);
        });
        const QStringList texts = pvtest::dialogs().texts();
        EXPECT_EQ(texts.size(), 1) << texts.join("\n---\n").toStdString();
        EXPECT_TRUE(texts.value(0).startsWith("The bank accounts could not be read: The database "))
            << texts.value(0).toStdString();
        Forms::unloadAll();
        ASSERT_TRUE(db::exec(db::mainCon(), "ALTER TABLE tblGoneAway RENAME TO tblAccount"));
    }
    if (!pg)
        return;
    // The server silent just after each statement of the issued cheque
    // window's load in turn (the driver's DEALLOCATE once a statement has
    // been answered); the received one reads the same but for the
    // decimals, whose table gone it refuses above.
    {
        const Opened& o = opened[0];
        int refused = 0;
        const int points = pvtest::atEachPoint(20, [&](int point) {
            pvtest::ThroughRelay relay;
            frmRep& w = lastDays();
            edit(w, o.before);
            pvtest::dialogs().clear();
            relay.relay().freezeOn("DEALLOCATE", point);
            edit(w, o.key);
            const bool frozen = relay.relay().frozen();
            if (!expectWordsOrTheWholeCheque(o, db::mainCon().lostServerText()))
                ++refused;
            EXPECT_FALSE(relay.relay().gaveUp()) << "ended by the program, not by the test's patience";
            Forms::unloadAll();
            return frozen;
        });
        EXPECT_GE(points, 3) << "the row, the label and the decimals are read apart";
        EXPECT_GE(refused, points - 1) << "only the silence after the load's last statement leaves it whole";
    }
    // The server silent at the account list of the window's first opening.
    {
        pvtest::ThroughRelay relay;
        frmRep& w = lastDays();
        pvtest::dialogs().clear();
        relay.relay().freezeOn("SELECT AccBank FROM tblAccount WHERE compAutokey");
        edit(w, opened[0].key);
        EXPECT_TRUE(relay.relay().frozen());
        EXPECT_FALSE(expectWordsOrTheWholeCheque(opened[0], db::mainCon().lostServerText()));
        EXPECT_FALSE(relay.relay().gaveUp()) << "ended by the program, not by the test's patience";
        Forms::unloadAll();
    }
    ASSERT_TRUE(openMainConnection());
}

// A stored value another program left that the edit window cannot read
// (written on a second connection) is refused when the row is opened,
// naming the cheque: never shown as 0.00, 000000 or another date, which an
// unchanged Save would store.
TEST_F(RegisterTest, TheEditWindowRefusesAStoredValueItCannotReadAndStoresNothing)
{
    const bool pg = pvtest::onPostgres();
    struct Case {
        const char* spoil;
        const char* what;
        const char* shown;
    };
    const QVector<Case> cases =
        (pg ? QVector<Case>{{"amt = 'NaN'", "an issued amount", "NaN"},
                            {"amt = 922337203685477.5808", "an issued amount", "922337203685477.5808"},
                            {"cdate = 'infinity'", "a cheque date", "infinity"},
                            {"cdate = '10000-01-01'", "a cheque date", "10000-01-01"},
                            {"cdate = '0044-03-15 BC'", "a cheque date", "0044-03-15 BC"}}
            : QVector<Case>{{"amt = 'ten'", "an issued amount", "ten"},
                            {"amt = 11.25", "an issued amount", "11.25"},
                            {"cno = 'twelve'", "a cheque number", "twelve"},
                            {"cdate = 'yesterday'", "a cheque date", "yesterday"},
                            {"cdate = '2026-13-45'", "a cheque date", "2026-13-45"},
                            {"cdate = '2026-02-29'", "a cheque date", "2026-02-29"}})
        + QVector<Case>{{"cno = -5", "a cheque number", "-5"},
                        {"cno = 1000000000000000000", "a cheque number", "1000000000000000000"}};
    db::Connection otherProgram("otherProgram");
    ASSERT_TRUE(otherProgram.open(db::mainCon().connInfo())) << otherProgram.lastError().toStdString();
    const Stored before = stored(c3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoil);
        ASSERT_TRUE(db::exec(otherProgram, QString("UPDATE tblChequeDet SET %1 WHERE CAutokey = ?").arg(c.spoil), {c3}))
            << otherProgram.lastError().toStdString();
        const QString spoilt = db::scalar(db::mainCon(), "SELECT status FROM tblChequeDet WHERE CAutokey = ?", {c3})
                                   .toString();
        pvtest::dialogs().clear();
        form<frmAdj>().edit(k(c3), nullptr);
        pvtest::flushDeletes();
        EXPECT_EQ(pvtest::dialogs().texts(),
                  QStringList{QString("The cheque cannot be opened: the cheque to Alpha (row %1 of the register) holds %2 "
                                      "that cannot be read (\"%3\"). Nothing was changed.")
                                  .arg(c3)
                                  .arg(c.what, c.shown)});
        EXPECT_FALSE(Forms::isLoaded<frmAdj>());
        EXPECT_EQ(statusOf(c3), spoilt);
        ASSERT_TRUE(db::update(otherProgram, "tblChequeDet",
                               {{"amt", db::moneyValue(otherProgram, *Currency::parse("250.5"))},
                                {"cdate", D},
                                {"cno", 12}},
                               "CAutokey = ?", {c3}))
            << otherProgram.lastError().toStdString();
    }
    // Put back, it opens as stored.
    pvtest::dialogs().clear();
    form<frmAdj>().edit(k(c3), nullptr);
    EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join("\n").toStdString();
    EXPECT_EQ(form<frmAdj>().Text1->text(), "250.50");
    EXPECT_EQ(form<frmAdj>().TxtCno->text(), "000012");
    EXPECT_EQ(stored(c3).amt, before.amt);
    Forms::unloadAll();
    // An amount at the edge of an amount's range is an amount: it opens as
    // stored, to the decimals the window shows.
    ASSERT_TRUE(db::exec(otherProgram, QString("UPDATE tblChequeDet SET amt = %1 WHERE CAutokey = ?")
                                           .arg(pg ? "922337203685477.5807" : "9223372036854775807"),
                         {c3}));
    pvtest::dialogs().clear();
    form<frmAdj>().edit(k(c3), nullptr);
    EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join("\n").toStdString();
    EXPECT_EQ(form<frmAdj>().Text1->text(), "922337203685477.58");
    Forms::unloadAll();
}

// Refusals of a typed amount, after the quoted text.
const char* const separatorMeansNothing = "\" cannot be read as a number: a separator stands where a number has none.";
const char* const notWrittenAsAnAmount = "\" cannot be read as an amount: only digits, a sign before them, a decimal "
                                         "point and thousands separators make one.";
const char* const tooLargeAnAmount = "\" is too large: an amount has at most 14 digits before the decimal point.";

// Amounts typed into the entry windows' amount box: a number mistyped or
// too large (`why`, the refusal after the quoted text), or one that reads
// (`why` nullptr).
const struct TypedAmount {
    const char16_t* typed;
    const char* why;
} typedAmounts[] = {
    {u"12,5", separatorMeansNothing},
    {u"1.234,56", separatorMeansNothing},
    {u"1\u00A0234,567", separatorMeansNothing},
    {u"1 234.56", separatorMeansNothing},
    {u"1 234,567", separatorMeansNothing},
    {u"1.2.3", separatorMeansNothing},
    {u"\u066B", separatorMeansNothing},
    {u"5-", notWrittenAsAnAmount},
    {u"(5)", notWrittenAsAnAmount},
    {u"123456789012345", tooLargeAnAmount},
    {u"1234567890123456789012345678901234567890", tooLargeAnAmount},
    {u"1,234.56", nullptr},
};

// The edit windows read a typed amount as the cheque window reads its
// figures. A number it refuses (a decimal comma, a comma beside a grouping
// space, groups split by the space bar, a sign after the digits, brackets,
// two points, a lone Arabic decimal separator) or one too large is said
// when the box is left and refused by Save, the text kept in the box:
// never stored as 0.00 or another amount.
TEST_F(RegisterTest, TheEditWindowsReadATypedAmountAsTheChequeWindowDoes)
{
    for (const bool issued : {true, false}) {
        for (const auto& c : typedAmounts) {
            const QString typed = QString::fromUtf16(c.typed);
            SCOPED_TRACE((issued ? "frmAdj " : "frmRecieve ") + typed.toStdString());
            const qint64 key = issued ? c3 : c2;
            const Stored before = stored(key);
            ChequeEntryWindow& e = issued ? static_cast<ChequeEntryWindow&>(form<frmAdj>())
                                          : static_cast<ChequeEntryWindow&>(form<frmRecieve>());
            e.edit(k(key), nullptr);
            showWindow(e);
            pvtest::dialogs().clear();
            pvtest::typeInto(e.Text1, typed);
            QTest::keyClick(e.Text1, Qt::Key_Tab);
            QTest::mouseClick(e.Command1, Qt::LeftButton);
            pvtest::flushDeletes();
            if (c.why) {
                const QString why = "The amount \"" + typed + c.why;
                EXPECT_EQ(pvtest::dialogs().texts(), QStringList({why, why + "\nNothing was saved."}));
                ASSERT_TRUE(issued ? Forms::isLoaded<frmAdj>() : Forms::isLoaded<frmRecieve>());
                EXPECT_EQ(e.Text1->text(), typed) << "kept for the user to mend";
                EXPECT_EQ(stored(key).amt, before.amt);
                EXPECT_EQ(stored(key).amtRec, before.amtRec);
            } else {
                EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
                EXPECT_EQ(issued ? stored(key).amt : stored(key).amtRec, "1234.5600");
            }
            Forms::unloadAll();
            pvtest::flushDeletes();
        }
    }
}

// A new cheque of either entry window with such an amount is refused the
// same way and nothing is stored; the amount mended, the cheque is stored
// with it. Letters keep each window's own rule.
TEST_F(RegisterTest, ANewChequeWithAMistypedAmountIsRefusedAndStoredOnceMended)
{
    frmRep& w = form<frmRep>();
    showWindow(w);
    db::Connection other("other-desktop");
    ASSERT_TRUE(other.open(db::mainCon().connInfo())) << other.lastError().toStdString();
    const auto count = [&] { return db::scalar(other, "SELECT count(*) FROM tblChequeDet").toInt(); };
    int expected = count();
    int number = 600;
    for (const bool issued : {true, false}) {
        for (const auto& c : typedAmounts) {
            if (!c.why)
                continue;
            ++number;
            const QString typed = QString::fromUtf16(c.typed);
            SCOPED_TRACE((issued ? "frmAdj " : "frmRecieve ") + typed.toStdString());
            const QString why = "The amount \"" + typed + c.why;
            pvtest::dialogs().clear();
            const auto fill = [&](ChequeEntryWindow& e) {
                pvtest::typeInto(e.Combo2, issued ? "NBK-1" : "QNB-2");
                pvtest::typeInto(e.Combo1, "Delta Supplies");
                pvtest::typeInto(e.TxtCno, QString::number(number));
                pvtest::typeInto(e.Text1, typed);
                QTest::keyClick(e.Text1, Qt::Key_Tab);
                EXPECT_EQ(e.Text1->text(), typed) << "kept for the user to mend";
                e.cmbStatus->setCurrentIndex(1);
                QTest::mouseClick(e.Command1, Qt::LeftButton);
                EXPECT_EQ(pvtest::dialogs().texts(), QStringList({why, why + "\nNothing was saved."}));
                EXPECT_EQ(count(), expected) << "nothing stored";
                pvtest::typeInto(e.Text1, "1,234.56");
                QTest::keyClick(e.Text1, Qt::Key_Tab);
                QTest::mouseClick(e.Command1, Qt::LeftButton);
                EXPECT_EQ(e.Label3->text(), "Last Added : 1234.56");
                QTest::mouseClick(e.Command2, Qt::LeftButton);
            };
            if (issued) {
                chequeEntry(w, [&](frmAdj& e) { fill(e); });
            } else {
                frmRecieve& e = form<frmRecieve>();
                showWindow(e);
                fill(e);
            }
            pvtest::flushDeletes();
            ASSERT_EQ(count(), ++expected);
            db::RecordSet rs(other);
            ASSERT_TRUE(rs.open("SELECT amt, amtRec FROM tblChequeDet ORDER BY CAutokey DESC"));
            EXPECT_EQ(rs.money(issued ? 0 : 1).toString(4), "1234.5600");
            EXPECT_TRUE(rs.money(issued ? 1 : 0).isZero());
            Forms::unload<frmAdj>();
            Forms::unload<frmRecieve>();
        }
    }
}

// A security cheque keeps the date it was stored with: the edit window
// shows it, and an unchanged Save stores every value again as it was, for
// a dated security cheque entered here and for one recorded without date
// (01-01-2000) alike. Only the user's click that ticks the box gives the
// cheque 01-01-2000, the date of a security cheque without date.
TEST_F(RegisterTest, ASecurityChequeKeepsItsStoredDateThroughAnUnchangedSave)
{
    frmRep& w = form<frmRep>();
    showWindow(w);
    const QDate day(2026, 3, 25);
    chequeEntry(w, [&](frmAdj& e) {
        typeCheque(e, "NBK-1", "Delta Supplies", "501", "750.25");
        e.cmbStatus->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);   // "Printed"
        QTest::mouseClick(e.chkSec, Qt::LeftButton);
        EXPECT_EQ(e.dts->date(), QDate(2000, 1, 1)) << "a security cheque without date";
        e.dts->setDate(day);
        QTest::mouseClick(e.Command1, Qt::LeftButton);
        QTest::mouseClick(e.Command2, Qt::LeftButton);
    });
    Forms::unload<frmAdj>();
    const qint64 dated = db::scalar(db::mainCon(), "SELECT max(CAutokey) FROM tblChequeDet").toLongLong();
    ASSERT_EQ(stored(dated).cdate, day);
    ASSERT_EQ(stored(dated).sec, "1");

    db::Connection other("other-desktop");
    ASSERT_TRUE(other.open(db::mainCon().connInfo())) << other.lastError().toStdString();
    const auto row = [&](qint64 key) {
        db::RecordSet rs(other);
        EXPECT_TRUE(rs.open("SELECT AccAutokey, party, CAST(cdate AS TEXT), amt, bank, ref, amtRec, cno, status, sec, "
                            "odate, userAutokey, compAutokey FROM tblChequeDet WHERE CAutokey = ?",
                            {key}));
        QStringList cells;
        for (int i = 0; i < 13; ++i)
            cells << (i == 3 || i == 6 ? rs.money(i).toString(4) : rs.text(i));
        return cells.join('|');
    };
    for (const qint64 key : {dated, c5}) {
        SCOPED_TRACE(key == dated ? "dated" : "without date");
        const QString before = row(key);
        const QDate date = stored(key).cdate;
        frmAdj& e = form<frmAdj>();
        e.edit(k(key), &w);
        showWindow(e);
        EXPECT_TRUE(e.chkSec->isChecked());
        EXPECT_EQ(e.dts->date(), date) << "the stored date shown";
        pvtest::dialogs().clear();
        QTest::mouseClick(e.Command1, Qt::LeftButton);
        pvtest::flushDeletes();
        EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
        EXPECT_FALSE(Forms::isLoaded<frmAdj>());
        EXPECT_EQ(row(key), before) << "an unchanged Save keeps every value";
    }

    // The user's clicks: unticking keeps the date, ticking again sets the
    // date of a security cheque without date, which Save stores.
    frmAdj& e = form<frmAdj>();
    e.edit(k(dated), &w);
    showWindow(e);
    QTest::mouseClick(e.chkSec, Qt::LeftButton);
    EXPECT_FALSE(e.chkSec->isChecked());
    EXPECT_EQ(e.dts->date(), day);
    QTest::mouseClick(e.chkSec, Qt::LeftButton);
    EXPECT_EQ(e.dts->date(), QDate(2000, 1, 1));
    QTest::mouseClick(e.Command1, Qt::LeftButton);
    pvtest::flushDeletes();
    EXPECT_EQ(stored(dated).cdate, QDate(2000, 1, 1));
    EXPECT_EQ(stored(dated).sec, "1");
    EXPECT_EQ(stored(dated).amt, "750.2500");
}

// A cheque date another program stored in the years the date box cannot
// show (before 14-09-1752) is refused naming what is stored, never shown
// as 14-09-1752 for an unchanged Save to store; and an unchanged Save of a
// date it shows changes no stored value.
TEST_F(RegisterTest, AnEditWindowShowsTheStoredDateAsItIsOrRefusesTheCheque)
{
    db::Connection otherProgram("otherProgram");
    ASSERT_TRUE(otherProgram.open(db::mainCon().connInfo())) << otherProgram.lastError().toStdString();
    for (const bool issued : {true, false}) {
        const qint64 key = issued ? c3 : c2;
        SCOPED_TRACE(issued ? "frmAdj" : "frmRecieve");
        const QString party = issued ? "Alpha" : "Beta";
        const auto open = [&] {
            ChequeEntryWindow& e = issued ? static_cast<ChequeEntryWindow&>(form<frmAdj>())
                                          : static_cast<ChequeEntryWindow&>(form<frmRecieve>());
            e.edit(k(key), nullptr);
            pvtest::flushDeletes();
            return issued ? Forms::isLoaded<frmAdj>() : Forms::isLoaded<frmRecieve>();
        };
        for (const char* old : {"1700-03-01", "0001-01-01", "1752-09-13"}) {
            SCOPED_TRACE(old);
            ASSERT_TRUE(db::exec(otherProgram, "UPDATE tblChequeDet SET cdate = ? WHERE CAutokey = ?",
                                 {QDate::fromString(old, Qt::ISODate), key}))
                << otherProgram.lastError().toStdString();
            pvtest::dialogs().clear();
            EXPECT_FALSE(open());
            EXPECT_EQ(pvtest::dialogs().texts(),
                      QStringList{QString("The cheque cannot be opened: the cheque to %1 (row %2 of the register) holds "
                                          "a cheque date that cannot be read (\"%3\"). Nothing was changed.")
                                      .arg(party)
                                      .arg(key)
                                      .arg(old)});
            EXPECT_EQ(stored(key).cdate, QDate::fromString(old, Qt::ISODate));
            Forms::unloadAll();
        }
        // The least date the box shows opens, and an unchanged Save keeps
        // every stored value, the other kind's amount another program left
        // on the row among them.
        const QDate least(1752, 9, 14);
        ASSERT_TRUE(db::exec(otherProgram,
                             QString("UPDATE tblChequeDet SET cdate = ?, %1 = ? WHERE CAutokey = ?")
                                 .arg(issued ? "amtRec" : "amt"),
                             {least, db::moneyValue(otherProgram, Currency::fromWhole(7)), key}));
        const Stored before = stored(key);
        pvtest::dialogs().clear();
        ASSERT_TRUE(open());
        ChequeEntryWindow& e = issued ? static_cast<ChequeEntryWindow&>(form<frmAdj>())
                                      : static_cast<ChequeEntryWindow&>(form<frmRecieve>());
        showWindow(e);
        QTest::mouseClick(e.Command1, Qt::LeftButton);
        pvtest::flushDeletes();
        EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
        const Stored after = stored(key);
        EXPECT_EQ(after.cdate, least);
        EXPECT_EQ(after.amt, before.amt);
        EXPECT_EQ(after.amtRec, before.amtRec);
        EXPECT_EQ(after.cno, before.cno);
        EXPECT_EQ(after.party, before.party);
        EXPECT_EQ(after.status, before.status);
        Forms::unloadAll();
    }
}

} // namespace

// The payee boxes of the issued and the received cheque windows offer the
// register's payees, taken from the process's payee list, also after
// another desktop changed payees.
TEST_F(RegisterTest, TheEntryWindowsPayeeBoxesOfferThePayeesFromTheProcesssList)
{
    ASSERT_NO_FATAL_FAILURE(pvtest::addMixedPayees(db::mainCon(), comp));
    db::Connection other(QStringLiteral("other-desktop"));
    ASSERT_TRUE(other.open(db::mainCon().connInfo()));
    for (const bool changed : {false, true}) {
        if (changed) {
            ASSERT_NO_FATAL_FAILURE(pvtest::changePayeesElsewhere(other, comp));
        }
        for (const bool issued : {true, false}) {
            SCOPED_TRACE(std::string(issued ? "frmAdj" : "frmRecieve") + (changed ? ", after another desktop's changes" : ""));
            ChequeEntryWindow& w = issued ? static_cast<ChequeEntryWindow&>(form<frmAdj>())
                                          : static_cast<ChequeEntryWindow&>(form<frmRecieve>());
            const QStringList shown = pvtest::boxItems(w.Combo1);
            EXPECT_EQ(shown, pvtest::queriedNames(db::mainCon(), comp, pvtest::PayeeBox::Offered));
            EXPECT_TRUE(pvtest::takenFromTheList(shown)) << "the names were read again";
            Forms::unloadAll();
        }
    }
}
