// The whole road offscreen: start, log in, the hand-over to the launcher bar
// and the cheque window, an account chosen from the bank menu, a payee and
// an amount typed, "&Words", "&Save", and the cheque found in the register.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "chequewindow/accountsettings.h"
#include "chequewindow/designrecord.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/mainwindows.h"
#include "core/config.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "data/schema.h"
#include "designs/frmSettings.h"
#include "shell/frmlogin.h"
#include "shell/frmMdi.h"
#include "shell/startup.h"
#include "program_fixture.h"
#include "fixtures.h"
#include "platform/db.h"
#include "qstringprint.h"
#include "scripted_dialogs.h"
#include "testenv.h"

using namespace pv;

namespace {

// Fixture for the whole start-to-save path: it adds a temporary home, a temporary database and a
// count of program-end requests to the program-folder fixture.
class ChequeRoad : public coretest::ProgramFolder {
protected:
    void SetUp() override
    {
        // The cheque window is installed before the base fixture prepares the program folder, and
        // a fatal failure there stops the rest of the setup.
        pv::cheque::installChequeWindow();
        coretest::ProgramFolder::SetUp();
        if (HasFatalFailure())
            return;
        // Hands the temporary database's path line to the program folder, so the program started
        // by the test finds the accounts seeded below.
        usePathLine(tdb.pathLine());
        // End requests are counted instead of carried out, so the test can check that the
        // hand-over to the cheque window leaves the count at 0.
        startup::setEndProgramHandler([this] { ++ends; });
        // At the hand-over, the cheque window is opened with the print settings of a first start.
        // This is why the test later expects frmSettings to be loaded when no cheque printer is
        // set.
        cheque::openAtHandOver([](frmMain& w) { designs::openSettingsAtFirstStart(&w); });
    }
    // Both startup hooks are reset before the base fixture tears down. The end handler captures
    // this fixture and must not outlive it.
    void TearDown() override
    {
        startup::setChequeWindowOpener({});
        startup::setEndProgramHandler({});
        coretest::ProgramFolder::TearDown();
    }

    coretest::TemporaryHome home;
    pvtest::TempDatabase tdb;
    // How many times the program asked to end. It is checked against 0 after the login.
    int ends = 0;
};

} // namespace

TEST_F(ChequeRoad, LogInChooseAnAccountWriteAndSaveACheque)
{
    // A register with an account of the first company, its design and
    // settings, and a payee.
    {
        // A separate named connection, scoped to this block, seeds the register before the program
        // starts.
        db::Connection setup("road-setup");
        ASSERT_TRUE(setup.open(tdb.connInfo())) << setup.lastError().toStdString();
        ASSERT_TRUE(schema::ensure(setup).ok);
        // The first company is the one with the smallest compAutokey.
        const qint64 comp = db::scalar(setup, "SELECT MIN(compAutokey) FROM tblCompMain").toLongLong();
        // Two accounts. With nothing remembered, the first in label order (ADCB-0123) is shown,
        // and the second is then picked from the bank menu.
        for (const char* label : {"ADCB-0123", "NBD-1001"}) {
            const qint64 acc = cwtest::addAccount(setup, comp, label, "Bank");
            // The designer asked for the account's first cheque number.
            cheque::DesignLayout layout = cwtest::chequeLayout();
            // With 100001 as the design's first number, the first cheque gets 100001 and the one
            // after it 100002.
            layout.cno = "100001";
            ASSERT_TRUE(cheque::insertDesign(setup, acc, layout));
            ASSERT_EQ(cheque::createAccountSettings(setup, acc), cheque::NewSettingsRow::Created);
            // curname and decName supply the currency words, "Dirhams" before the amount and
            // "Fils" after the fraction.
            ASSERT_TRUE(db::update(setup, "tblBankSettings", {{"curname", "Dirhams"}, {"decName", "Fils"}},
                                   "AccAutokey = ?", {acc}));
        }
        ASSERT_TRUE(db::insert(setup, "tblPartyName", {{"compAutokey", 0}, {"partyname", "Acme Trading"}, {"active", "1"}})
                        .isValid());
    }

    // Startup ends at the login form.
    startup::Main();
    ASSERT_TRUE(Forms::isLoaded<frmLogin>());
    // The first Admin chooses his password at the first login.
    pvtest::dialogs().inputs = {"first pass", "first pass"};
    form<frmLogin>().Command1_Click();
    // Waits up to pvtest::patienceMs for the cheque window to be loaded and shown.
    ASSERT_TRUE(QTest::qWaitFor([] { return Forms::isLoaded<frmMain>() && form<frmMain>().isVisible(); }, pvtest::patienceMs));
    EXPECT_EQ(ends, 0) << "the hand-over keeps the program running";
    EXPECT_TRUE(form<frmMdi>().isVisible());
    frmMain& w = form<frmMain>();
    EXPECT_EQ(w.chequeFrame()->parentWidget(), &form<frmMdi>()) << "owned by the launcher bar";
    EXPECT_EQ(w.Label6->text(), "ADCB-0123") << "nothing remembered: the first account";
    // The only payee row seeded above is the only entry in the payee box.
    EXPECT_EQ(w.Combo1->count(), 1);
    ASSERT_TRUE(Forms::isLoaded<frmSettings>()) << "no cheque printer yet: the print settings come first";
    EXPECT_TRUE(form<frmSettings>().isVisible());
    // The settings form is closed so that it does not stay over the cheque window for the rest of
    // the road.
    Forms::unload<frmSettings>();

    // The second account from the bank menu.
    QAction* nbd = nullptr;
    // The menu entry is found by its caption. If no entry matches, nbd stays null.
    for (QAction* a : w.sssss->actions())
        if (a->text() == "NBD-1001")
            nbd = a;
    ASSERT_NE(nbd, nullptr);
    nbd->trigger();
    EXPECT_EQ(w.Label6->text(), "NBD-1001");

    w.Combo1->setEditText("Acme Trading");
    w.Text1->setFocus();
    QTest::keyClicks(w.Text1, "1234.5");
    // Command1 turns 1234.5 into "#1,234.50" and writes the words using the account's currency
    // names. The words are compared exactly, including the double space and the trailing stars.
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_EQ(w.Text1->text(), "#1,234.50");
    EXPECT_EQ(w.Text2->text(), "Dirhams One Thousand Two Hundred Thirty Four and  Fifty Fils Only ******* ");
    EXPECT_EQ(w.txtCno->text(), "100001") << "a new account starts at its design's number";

    // Command5 saves, and the scripted dialogs record exactly one message.
    QTest::mouseClick(w.Command5, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Record Saved "});

    db::RecordSet rs(db::mainCon());
    // The row is read back through the program's own main connection.
    ASSERT_TRUE(rs.open("SELECT party, amt, bank, cno, status, userAutokey, compAutokey, AccAutokey FROM tblChequeDet"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text(0), "Acme Trading");
    EXPECT_EQ(rs.money(1), *Currency::parse("1234.50"));
    EXPECT_EQ(rs.text(2), "NBD-1001");
    EXPECT_EQ(rs.integer(3), 100001);
    EXPECT_EQ(rs.text(4), "Prepared");
    EXPECT_EQ(rs.integer(5), session().curUserAutokey);
    EXPECT_EQ(rs.integer(6), session().curCompAutokey);
    EXPECT_EQ(rs.integer(7), w.MBankauto);
    // After the save, the payee box is emptied for the next cheque.
    EXPECT_EQ(w.Combo1->currentText(), "");

    // The next cheque follows the saved one.
    w.Combo1->setEditText("Acme Trading");
    w.Text1->setFocus();
    QTest::keyClicks(w.Text1, "10");
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    // The number follows the saved 100001, although no cheque is saved this time.
    EXPECT_EQ(w.txtCno->text(), "100002");
}
