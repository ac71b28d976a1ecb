// The register window: each tab's rows, brought-forward row, balances and
// totals to the digit over a small register, as a user filters it.
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "chequewindow/frmMain.h"
#include "chequewindow/registeropener.h"
#include "core/chequestore.h"
#include "core/config.h"
#include "core/connection.h"
#include "core/session.h"
#include "languagecheck.h"
#include "platform/db.h"
#include "platform/spreadsheet.h"
#include "register/frmRep.h"
#include "scripted_dialogs.h"
#include "programdb.h"
#include "testenv.h"

using namespace pv;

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
    static void showTab(frmRep& w, int tab)
    {
        QTest::mouseClick(w.FrameTab1->tabBar(), Qt::LeftButton, {},
                          w.FrameTab1->tabBar()->tabRect(tab).center());
        ASSERT_EQ(w.FrameTab1->currentIndex(), tab);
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
    w.cmbSComp->setFocus();
    w.cmbSComp->lineEdit()->selectAll();
    QTest::keyClicks(w.cmbSComp->lineEdit(), "all");
    EXPECT_EQ(w.FG->rows(), 4);
}

TEST_F(RegisterTest, AFailingQueryShowsItsError)
{
    frmRep& w = form<frmRep>();
    ASSERT_TRUE(db::exec(db::mainCon(), "ALTER TABLE tblChequeDet RENAME TO tblChequeGone"));
    pvtest::dialogs().clear();
    pvtest::dialogs().answers.push_back(dlg::Answer::Ok);
    QTest::mouseClick(w.cmd2, Qt::LeftButton);
    ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
    EXPECT_TRUE(pvtest::dialogs().lastText().contains("tblChequeDet"));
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
    QTest::mouseClick(a.Command3, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList({"Delete the selected cheque?", "Delete the selected cheque?"}));
    EXPECT_EQ(db::scalar(db::mainCon(), "SELECT count(*) FROM tblChequeDet WHERE CAutokey = ?", {c2}).toInt(), 0);
    ASSERT_EQ(a.FG->rows(), 7);   // the tab shown, refreshed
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
    sheet::setOpenHandler(old);
    EXPECT_EQ(opened, QStringList({path}));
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

TEST_F(RegisterTest, LanguageFilesCoverTheWindow)
{
    frmRep& w = form<frmRep>();
    for (const char* file : {"English_lng.ini", "Arabic_lng.ini"})
        pvtest::expectLanguageSection(w, QString::fromLatin1(file), {QStringLiteral("lblRef"), QStringLiteral("Command6")});
}

} // namespace
