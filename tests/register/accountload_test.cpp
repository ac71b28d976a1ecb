// A reprint through the real cheque window, its preview and the PDF
// printer takes its own account's design and settings, as read for that
// print, or puts out no leaf and says why in words where the clerk pressed:
// an account without a design, an inactive one, and a server stopped at
// each read of the account's load, with the cheque window last on another
// account of another design. The claim taken for the print is let go, or
// said as it stands, in words that never tell of a leaf that did not go out.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

#include "../chequewindow/fixtures.h"
#include "chequewindow/accountsettings.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/mainwindows.h"
#include "chequewindow/twipsgeometry.h"
#include "core/session.h"
#include "data/chequestore.h"
#include "data/connection.h"
#include "desktops.h"
#include "pdfcheck.h"
#include "printing/frmPrevew.h"
#include "preparedcheques.h"
#include "printing/print_record.h"
#include "programdb.h"
#include "register/chequeentry.h"
#include "register/frmRep.h"
#include "scripted_dialogs.h"
#include "testenv.h"
#include "throughrelay.h"
#include "userinput.h"

using namespace pv;

namespace {

const QDate D(2026, 3, 10);
const QString payee = "ZEPHYRUS";

class AccountLoad : public testing::Test {
protected:
    void SetUp() override
    {
        // path.txt names the test's database: a relay can stand in for it.
        ASSERT_NO_FATAL_FAILURE(pvtest::openProgramDatabase(tdb));
        pdf = QDir(pvtest::tempDir()).filePath("load.pdf");
        comp = cwtest::openPrintingSession(tdb, pdf);
        ASSERT_NE(comp, 0);
        session().curUserName = "Admin";
        frmMain::setPopupDriver([](QMenu*) {});
        // The two designs put the payee 200 points apart.
        shown = account("NBK-1", 1500);
        own = account("QNB-2", 5500);
        cheque::installChequeWindow();
        form<frmMain>().Show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        Forms::unloadAll();
        frmMain::setPopupDriver({});
        setProgramFolder({});
    }

    static db::Connection& con() { return db::mainCon(); }

    qint64 account(const QString& label, double payeeLeft)
    {
        const qint64 acc = cwtest::addAccount(con(), comp, label, "Bank " + label);
        cheque::DesignLayout layout = cwtest::chequeLayout();
        layout.pay.left = payeeLeft;
        EXPECT_TRUE(cheque::insertDesign(con(), acc, layout));
        EXPECT_EQ(cheque::createAccountSettings(con(), acc), cheque::NewSettingsRow::Created);
        return acc;
    }
    qint64 prepared(qint64 acc, const QString& label, qint64 cno)
    {
        return pvtest::preparedCheque(comp, acc, label, "250.5", cno, payee, D);
    }
    static QString rowState(qint64 key)
    {
        db::RecordSet rs(con());
        if (!rs.open("SELECT status, reserved FROM tblChequeDet WHERE CAutokey = ?", {key}) || rs.eof())
            return "not read";
        return rs.text(0) + (rs.integer(1) != 0 ? ", claimed" : "");
    }
    // The left edge, in points, of the payee on each leaf printed.
    QVector<double> payeeOnLeaves() const
    {
        QVector<double> out;
        for (const pvtest::PdfPage& page : pvtest::printedPages(pdf))
            if (const pvtest::PdfWord* w = page.find(payee))
                out << w->xMin;
        return out;
    }

    // The register's Edit on the cheque, then its Print Cheque.
    static void printFromEditWindow(qint64 key)
    {
        frmAdj& a = form<frmAdj>();
        a.edit(QString::number(key), &form<frmMain>());
        ASSERT_TRUE(Forms::isLoaded<frmAdj>());
        pvtest::dialogs().clear();
        QTest::mouseClick(a.Command4, Qt::LeftButton);
        pvtest::flushDeletes();
    }
    // The register on its Prepared tab of D; the cheque marked.
    static frmRep& listedAndMarked(qint64 key)
    {
        frmRep& w = pvtest::preparedTab(D);
        for (int r = 2; r < w.FG->rows(); ++r)
            if (w.FG->textMatrix(r, 0) == QString::number(key))
                pvtest::clickCell(w.FG, r, 3);
        w.Timer2->setInterval(0);
        return w;
    }
    // Print Selected, answered Yes, to the end of its run.
    static void printSelected(frmRep& w)
    {
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        QTest::mouseClick(w.Command10, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.printing(); }, pvtest::patienceMs));
        QTest::qWait(0);
    }

    pvtest::TempDatabase tdb;
    qint64 comp = 0, shown = 0, own = 0;
    QString pdf;
};

} // namespace

// A cheque whose account has no cheque design, is no longer active, or has
// no settings row: Print Cheque puts out no leaf and says why; the cheque
// stays "Prepared" and free, and the cheque window shows, whole, the
// account it showed.
TEST_F(AccountLoad, PrintChequeOfAnAccountItCannotPrintOnSaysWhy)
{
    const struct {
        const char* name;
        const char* change;
        const char* said;   // after the account's label
    } cases[] = {
        {"no cheque design", "DELETE FROM tblBankDetails WHERE AccAutokey = ?",
         " is not an account of this company with a cheque design."},
        {"inactive", "UPDATE tblAccount SET active = '0' WHERE AccAutokey = ?",
         " is not an account of this company with a cheque design."},
        {"no settings row", "DELETE FROM tblBankSettings WHERE AccAutokey = ?",
         " has no print settings (its fonts, date format and currency texts)."},
    };
    frmMain& m = form<frmMain>();
    int n = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString label = QStringLiteral("CBD-%1").arg(n++);
        const qint64 acc = account(label, 5500);
        const qint64 key = prepared(acc, label, 61);
        ASSERT_TRUE(db::exec(con(), c.change, {acc}));
        ASSERT_FALSE(m.selectAccount(shown));
        const double payeeLeft = cheque::leftTwips(m.Combo1);
        printFromEditWindow(key);
        EXPECT_TRUE(payeeOnLeaves().isEmpty()) << "no leaf";
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Nothing was printed: The account " + label + c.said});
        EXPECT_EQ(rowState(key), "Prepared");
        EXPECT_EQ(m.Label6->text(), "NBK-1");
        EXPECT_EQ(m.shownAccount(), shown);
        EXPECT_EQ(cheque::leftTwips(m.Combo1), payeeLeft);
    }
}

// The server stopped at each read of the account's load in turn (its
// label, the bank menu's accounts, the label's key, its design, the header
// strip's title, its settings with their fonts and currency texts, the
// running total, the places of its amount), on the edit window's Print
// Cheque and on Print Selected, the cheque window last on an account of
// another design: no leaf on that design, the refusal in words, the lost
// server said once, no word of a leaf that did not go out. A leaf that did
// go out (a cut after it) is on the cheque's own design. A server gone
// silent at the design's read is said alike.
TEST_F(AccountLoad, AServerStoppedAtEachReadOfTheAccountsLoadPutsNoLeafOnAnotherDesign)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can stop";
    const qint64 key = prepared(own, "QNB-2", 52);
    // Each read by the text of its statement; the places of the amount are
    // read by Print Selected alone (the edit window shows its own amount).
    const struct {
        const char* text;
        bool printSelectedOnly = false;
    } reads[] = {
        {"SELECT AccBank FROM tblAccount WHERE AccAutokey"}, {"SELECT a.AccBank FROM tblBankDetails"},
        {"SELECT AccAutokey FROM tblAccount WHERE AccBank"}, {"SELECT * FROM tblBankDetails WHERE AccAutokey"},
        {"SELECT Bank, AccNo FROM tblAccount"},              {"SELECT * FROM tblBankSettings WHERE AccAutokey"},
        {"SELECT SUM("},                                     {"SELECT ar FROM tblBankSettings", true},
    };
    const struct {
        const char* name;
        std::function<void(const std::function<void()>&)> press;   // `stop` just before the press
        const char* refused;
        bool printSelected;
    } roads[] = {
        {"Print Cheque",
         [&](const std::function<void()>& stop) {
             frmAdj& a = form<frmAdj>();
             a.edit(QString::number(key), &form<frmMain>());
             pvtest::dialogs().clear();
             stop();
             QTest::mouseClick(a.Command4, Qt::LeftButton);
             pvtest::flushDeletes();
         },
         "Nothing was printed", false},
        {"Print Selected",
         [&](const std::function<void()>& stop) {
             frmRep& w = listedAndMarked(key);
             stop();
             printSelected(w);
         },
         "These cheques were not printed", true},
    };
    // The claim the lost server left taken, met again once the server is
    // back: Print Cheque and a write here say it is this desktop's own
    // earlier print's; another desktop meeting it is told of another
    // desktop, as the row tells no desktop apart.
    int leftTaken = 0;
    const auto thisDesktopsClaimIsSaidAsItsOwn = [&] {
        pvtest::removePrinted(pdf);
        roads[0].press([] {});
        const QStringList again = pvtest::dialogs().texts();
        Forms::unload<frmAdj>();
        Forms::unload<frmPrevew>();
        EXPECT_TRUE(payeeOnLeaves().isEmpty());
        ASSERT_EQ(again.size(), 1) << again.join("\n---\n").toStdString();
        EXPECT_TRUE(again[0].contains("The cheque 000052 is still taken for printing by this desktop, by an earlier "
                                      "print here that could not let it go: no desktop can print it until 10 minutes "
                                      "after that print."))
            << again[0].toStdString();
        EXPECT_TRUE(again[0].endsWith("Nothing was printed.")) << again[0].toStdString();
        EXPECT_FALSE(again[0].contains("another desktop")) << again[0].toStdString();
        EXPECT_EQ(rowState(key), "Prepared, claimed");
        {
            store::ChequeLock write(con(), key);
            EXPECT_FALSE(write.ok());
            EXPECT_EQ(write.error(), store::claimedHereText(52) + " " + "Until that print has ended, the cheque and "
                                     "its voucher are neither changed nor deleted: nothing was changed.");
        }
        printing::ShownCheque shownThere;
        shownThere.account = own;
        shownThere.compAutokey = comp;
        shownThere.cno = 52;
        shownThere.amt = *Currency::parse(QStringLiteral("250.5"));
        shownThere.party = payee;
        shownThere.cdate = D;
        pvtest::onDesktops(con().connInfo(), 1, [&](db::Connection& other, int) {
            const printing::PreparedClaim print = printing::claimRow(other, key, shownThere);
            EXPECT_EQ(print.outcome, printing::PreparedClaim::Outcome::Refused);
            EXPECT_EQ(print.text, "The cheque 000052 is being printed on another desktop. Nothing was printed.");
            store::ChequeLock write(other, key);
            EXPECT_FALSE(write.ok());
            EXPECT_EQ(write.error(), store::claimedChequeText(52, false));
        });
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        for (const auto& read : reads) {
            SCOPED_TRACE(read.text);
            const int points = pvtest::atEachPoint(12, [&](int point) {
                EXPECT_TRUE(db::exec(con(), "UPDATE tblChequeDet SET status = 'Prepared', reserved = 0"));
                pvtest::removePrinted(pdf);
                EXPECT_FALSE(form<frmMain>().selectAccount(shown));
                std::optional<pvtest::ThroughRelay> relay(std::in_place);
                road.press([&] { relay->relay().cutOn(read.text, point); });
                const bool cut = relay->relay().cut();
                const QString lost = con().lostServerText();
                const QStringList texts = pvtest::dialogs().texts();
                for (auto unload : {&Forms::unload<frmAdj>, &Forms::unload<frmRep>, &Forms::unload<frmPrevew>})
                    unload();
                relay.reset();
                EXPECT_TRUE(openMainConnection());
                if (!cut)
                    return false;
                SCOPED_TRACE(texts.join("\n---\n").toStdString());
                const QVector<double> leaves = payeeOnLeaves();
                EXPECT_LE(leaves.size(), 1);
                for (double x : leaves)
                    EXPECT_NEAR(x, 275, 20) << "the leaf is on the cheque's own design";
                const QString all = texts.join('\n');
                EXPECT_EQ(all.count(lost), 1);
                if (leaves.isEmpty()) {
                    EXPECT_TRUE(all.contains(road.refused));
                    EXPECT_FALSE(all.contains("printed again"));
                    EXPECT_EQ(rowState(key).section(',', 0, 0), "Prepared");
                }
                if (!road.printSelected && rowState(key) == "Prepared, claimed") {
                    ++leftTaken;
                    EXPECT_TRUE(all.contains("stays taken for printing by this desktop"));
                    thisDesktopsClaimIsSaidAsItsOwn();
                }
                return true;
            });
            EXPECT_EQ(points > 0, !read.printSelectedOnly || road.printSelected) << "the road reads it";
        }
    }

    EXPECT_GT(leftTaken, 0) << "a lost server left the claim taken";

    // A server gone silent at the design's read is given up and said the
    // same way.
    SCOPED_TRACE("silent");
    const pvtest::AskedSoon soon;
    EXPECT_TRUE(db::exec(con(), "UPDATE tblChequeDet SET status = 'Prepared', reserved = 0"));
    pvtest::removePrinted(pdf);
    ASSERT_FALSE(form<frmMain>().selectAccount(shown));
    std::optional<pvtest::ThroughRelay> relay(std::in_place);
    roads[0].press([&] { relay->relay().freezeOn("SELECT * FROM tblBankDetails WHERE AccAutokey"); });
    EXPECT_TRUE(relay->relay().frozen());
    EXPECT_FALSE(relay->relay().gaveUp()) << "given up by the program, not by the test's patience";
    const QString lost = con().lostServerText();
    const QStringList texts = pvtest::dialogs().texts();
    relay.reset();
    ASSERT_TRUE(openMainConnection());
    EXPECT_TRUE(payeeOnLeaves().isEmpty());
    ASSERT_EQ(texts.size(), 1) << texts.join("\n---\n").toStdString();
    EXPECT_TRUE(texts[0].startsWith("Nothing was printed: " + lost)) << texts[0].toStdString();
}

// The clerk chooses another account in the cheque window's bank menu while
// the server stops at the read of its design: the window says so once and
// shows, whole, the account it showed, whose leaf its "&Print" would print.
TEST_F(AccountLoad, AnAccountChosenWhoseLoadFailsLeavesTheWindowOnTheAccountItShowed)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can stop";
    frmMain& m = form<frmMain>();
    ASSERT_FALSE(m.selectAccount(shown));
    const double payeeLeft = cheque::leftTwips(m.Combo1);
    QAction* item = nullptr;
    for (QAction* a : std::as_const(m.bankname))
        if (a->text() == "QNB-2")
            item = a;
    ASSERT_NE(item, nullptr);
    {
        pvtest::ThroughRelay relay;
        relay.relay().cutOn("SELECT * FROM tblBankDetails WHERE AccAutokey");
        pvtest::dialogs().clear();
        item->trigger();
        EXPECT_TRUE(relay.relay().cut());
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{con().lostServerText()});
    }
    ASSERT_TRUE(openMainConnection());
    EXPECT_EQ(m.Label6->text(), "NBK-1");
    EXPECT_EQ(m.shownAccount(), shown);
    EXPECT_EQ(cheque::leftTwips(m.Combo1), payeeLeft);
}
