// The upgrade window on the older-database fixtures of tests/platform/olddb:
// connecting, the old banks, both grids, and the copies of cheques and payees
// into the register, driven as a user drives the window.
#include <QDir>
#include <QLocale>
#include <QFontMetrics>
#include <QTest>
#include <QThread>

#include "core/session.h"
#include "data/lookups.h"
#include "designs/frmAutoFormat.h"
#include "designs/frmUpgrade.h"
#include "designs/upgradecopy.h"
#include "designs_fixture.h"
#include "qstringprint.h"
#include "languagecheck.h"
#include "plannercheck.h"
#include "programdb.h"
#include "platform/jetfile.h"
#include "platform/settings.h"
#include "scripted_dialogs.h"
#include "throughrelay.h"
#include "userinput.h"

using namespace pv;
using pvtest::dialogs;

namespace {

// Joins a fixture file name onto the compiled-in PV_OLDDB_FIXTURES directory without checking that
// the file exists, which the "missing.mdb" case below relies on to reach the connect error.
QString fixture(const char* name)
{
    return QDir(QStringLiteral(PV_OLDDB_FIXTURES)).filePath(QString::fromLatin1(name));
}

// Shared by both older formats: older4.mdb and older3.mdb each list a bank of this name, and
// several tests choose it by exact text.
const QString arabicBank = QStringLiteral("مصرف النخيل");
const QString arabicPayee = QStringLiteral("شركة الواحة للتجارة");
// Compared whole, CR LF included, against the window's message on every refused connection, and
// used as the prefix of the damaged-file message.
const QString connectError = QStringLiteral("Database Error \r\nPlease check the database path");

// Drives frmUpgrade through QTest mouse and key events and the scripted dialogs, so the window's
// slots run as they would for a user; forms, accounts, the connection and the dialog script come
// from the DesignsTest base.
class UpgradeTest : public dstest::DesignsTest {
protected:
    // form<frmUpgrade>() hands back the loaded form, building it when none is loaded; showing it
    // lets setFocus and keyboard events act on its widgets as in use.
    frmUpgrade& window()
    {
        frmUpgrade& w = form<frmUpgrade>();
        w.show();
        return w;
    }

    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // ">>" with the file picked, the password typed, then "Connect".
    static void connectTo(frmUpgrade& w, const QString& file, const QString& password)
    {
        // Queues the path that the scripted file picker returns next; the click on Command1 takes
        // it from the queue.
        dialogs().files.push_back(file);
        click(w.Command1);
        // Select-all then Delete empties whatever the window put in the box (its default or a
        // site's password), so the typed password replaces it rather than being appended.
        w.txtPass->setFocus();
        w.txtPass->selectAll();
        QTest::keyClick(w.txtPass, Qt::Key_Delete);
        QTest::keyClicks(w.txtPass, password);
        click(w.Command2);
    }

    // Picks an entry with the keyboard, as a user does in a closed list.
    static void choose(QComboBox* c, const QString& text)
    {
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Home);
        // The bound on count() ends the loop when the text is absent, so the ASSERT below fails
        // instead of the loop spinning; an ASSERT in a void helper returns only from the helper.
        for (int i = 0; i < c->count() && c->currentText() != text; ++i)
            QTest::keyClick(c, Qt::Key_Down);
        ASSERT_EQ(c->currentText(), text);
    }

    // Connected to the older file of four banks, its Northgate Bank copied
    // onto the account "Main Account".
    frmUpgrade& connectedForMainAccount()
    {
        // Shared setup for the server-failure tests: window shown, older4.mdb connected, and both
        // combo choices made, ready for Command4 or Command5.
        frmUpgrade& w = window();
        connectTo(w, fixture("older4.mdb"), QStringLiteral("old'Pass4"));
        choose(w.cmbBank, QStringLiteral("Northgate Bank"));
        choose(w.cmbBank1, QStringLiteral("Main Account"));
        return w;
    }

    // Keeps order and duplicates, so a test can check that a bank listed twice in the file is
    // listed twice, and that a second Connect does not add entries.
    static QStringList entries(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

    // Wraps pvtest::countRows; an empty where counts the whole table, and p fills the where
    // clause's "?" markers in order.
    static int count(const QString& table, const QString& where = {}, const QVariantList& p = {})
    {
        return pvtest::countRows(table, where, p);
    }
};

// Formats with the system locale's short format, so the expected grid text matches the machine the
// test runs on.
QString shortDate(int y, int m, int d)
{
    return QLocale::system().toString(QDate(y, m, d), QLocale::ShortFormat);
}

} // namespace

// Each file's banks must appear in file order, with no error message, and must not be repeated by
// a second Connect.
TEST_F(UpgradeTest, ConnectListsTheOldBanksOfEachFile)
{
    // Saved before any window opens. The expected lists include the Arabic bank name, and this
    // setting of the code page is in place when the files are read.
    settings::saveSetting(QStringLiteral("Quelvar"), QStringLiteral("Upgrade"), QStringLiteral("codePage"),
                          QStringLiteral("windows-1256"));
    const struct {
        const char* file;
        QString password;
        QStringList banks;
    } cases[] = {
        {"older4.mdb", QStringLiteral("old'Pass4"),
         {"Northgate Bank", "O'Hara Savings", arabicBank, "Northgate Bank", "Empty Bank"}},
        {"older3.mdb", QStringLiteral("old3"), {"Harbour Bank", arabicBank}},
    };
    // older4.mdb lists "Northgate Bank" twice; the expected list keeps both, so the combo must not
    // merge names.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        frmUpgrade& w = window();
        EXPECT_EQ(w.txtPass->text(), "krelp947");   // the older version's own password unless a site sets another
        EXPECT_FALSE(w.cmbBank->isEnabled());
        connectTo(w, fixture(c.file), c.password);
        // On failure, the streamed lastText shows what the window said.
        EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().lastText().toStdString();
        EXPECT_EQ(w.txtPath->text(), fixture(c.file));
        EXPECT_TRUE(w.cmbBank->isEnabled());
        EXPECT_EQ(entries(w.cmbBank), c.banks);
        click(w.Command2);                          // a second Connect lists each bank once
        EXPECT_EQ(entries(w.cmbBank), c.banks);
        // Unloading makes the next window() build a fresh form, so the next case again starts with
        // the prefilled password and a disabled bank combo.
        Forms::unloadAll();
    }
}

// Every case expects the same single connect error and an empty bank list. Only nodetails.mdb,
// which opens but has no designs, leaves the bank combo enabled.
TEST_F(UpgradeTest, ConnectRefusesWhatItCannotOpen)
{
    const struct {
        QString file, password;
        bool enabled;
    } cases[] = {
        {QString(), QString(), false},                                  // no file chosen
        {fixture("older4.mdb"), QStringLiteral("wrong"), false},
        {fixture("older4.mdb"), QString(), false},
        {fixture("missing.mdb"), QString(), false},
        {fixture("nodetails.mdb"), QString(), true},                    // opens, but has no designs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " / " + c.password.toStdString());
        frmUpgrade& w = window();
        // Cleared per case so that messages from an earlier case do not count toward this case's
        // single expected text.
        dialogs().clear();
        // An empty file means Connect is clicked with no file picked at all.
        if (c.file.isEmpty())
            click(w.Command2);
        else
            connectTo(w, c.file, c.password);
        EXPECT_EQ(dialogs().texts(), QStringList{connectError});
        EXPECT_EQ(w.cmbBank->isEnabled(), c.enabled);
        EXPECT_EQ(w.cmbBank->count(), 0);
        Forms::unloadAll();
    }
}

// A damaged older file (a column count of its designs table changed) ends
// only the reader's process: the window says so, naming the file.
TEST_F(UpgradeTest, ConnectToADamagedFileNamesIt)
{
    // The damaged fixtures sit in a sibling directory of the older-database fixtures, reached
    // through "/..".
    const QString path = QDir(QStringLiteral(PV_OLDDB_FIXTURES "/../damaged")).filePath(QStringLiteral("jet4-details-columns-count.mdb"));
    frmUpgrade& w = window();
    connectTo(w, path, QStringLiteral("old'Pass4"));
    // Exactly one message: the connect error with the reader's reason appended, not two separate
    // dialogs.
    ASSERT_EQ(dialogs().texts().size(), 1);
    // Checked as a prefix, because the reader's reason follows the file name.
    EXPECT_TRUE(dialogs().lastText().startsWith(connectError + QStringLiteral("\r\nThe file \"%1\" cannot be read").arg(path)))
        << dialogs().lastText().toStdString();
    EXPECT_EQ(w.cmbBank->count(), 0);
}

// A table the reader cannot read (a cheque date stored as 1e300 days) is a
// message naming the file when its cheques are listed, never an empty list
// without a word.
TEST_F(UpgradeTest, ListingADamagedTableNamesTheFile)
{
    const QString path = QDir(QStringLiteral(PV_OLDDB_FIXTURES "/../damaged")).filePath(QStringLiteral("jet4-date-out-of-range.mdb"));
    frmUpgrade& w = window();
    // This damaged file connects without a password and lists its banks; the failure comes only
    // when a bank's cheques are read.
    connectTo(w, path, QString());
    // Joined with '|' so that any unexpected message is printed in full.
    ASSERT_TRUE(dialogs().texts().isEmpty()) << dialogs().texts().join('|').toStdString();
    choose(w.cmbBank, QStringLiteral("Northgate Bank"));
    EXPECT_EQ(dialogs().lastText(),
              QStringLiteral("The file \"%1\" cannot be read as an older database: a date in its table det is out of range.").arg(path));
    // The grid's cheque list stays empty after the failed read, alongside the message.
    EXPECT_TRUE(w.listedCheques().isEmpty());
}

// A site's password sealed with a key this user does not hold: said, naming
// the setting; the box is left empty for the password to be typed.
TEST_F(UpgradeTest, ASitesPasswordThatDoesNotOpenIsSaid)
{
    // The secret is sealed while the settings root points at another user's folder. Restoring the
    // root afterwards leaves the stored value sealed under a key the current user does not hold.
    const QString mine = settings::root();
    settings::setRoot(mine + "/another user");
    const QString sealed = settings::sealSecret("old'Pass4");
    settings::setRoot(mine);
    settings::saveSetting(QStringLiteral("Quelvar"), QStringLiteral("Upgrade"), QStringLiteral("password"), sealed);
    frmUpgrade& w = window();
    // The unreadable value must not appear in the box, not even as its sealed text.
    EXPECT_EQ(w.txtPass->text(), "");
    const QStringList said = dialogs().texts();
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    // The message names the setting by its backslash path, so a site knows which value to set
    // again.
    EXPECT_TRUE(said[0].contains("Quelvar\\Upgrade\\password") && said[0].contains("cannot be read"))
        << said[0].toStdString();
}

TEST_F(UpgradeTest, ASiteSetsThePasswordSealed)
{
    // Stored in plain text, as a site would type it.
    settings::saveSetting(QStringLiteral("Quelvar"), QStringLiteral("Upgrade"), QStringLiteral("password"),
                          QStringLiteral("old'Pass4"));
    frmUpgrade& w = window();
    EXPECT_EQ(w.txtPass->text(), "old'Pass4");
    // Once the window has read it, the stored value is sealed: opening the window rewrote the
    // setting.
    EXPECT_TRUE(settings::isSealed(
        settings::getSetting(QStringLiteral("Quelvar"), QStringLiteral("Upgrade"), QStringLiteral("password"))));
    // No password is typed here, so the Connect succeeds only with the site's password the window
    // filled in.
    dialogs().files.push_back(fixture("older4.mdb"));
    click(w.Command1);
    click(w.Command2);
    EXPECT_TRUE(dialogs().messages.isEmpty());
    // Five entries, as in the first test: the four banks plus the duplicate "Northgate Bank".
    EXPECT_EQ(w.cmbBank->count(), 5);
}

TEST_F(UpgradeTest, GridsListTheOldBanksChequesAndTheAccountsCheques)
{
    frmUpgrade& w = window();
    // An empty path from the picker stands for a cancelled pick, and the path box must stay as it
    // was.
    dialogs().files.push_back(QString());    // a cancelled picker keeps the path
    click(w.Command1);
    EXPECT_TRUE(w.txtPath->text().isEmpty());
    connectTo(w, fixture("older4.mdb"), QStringLiteral("old'Pass4"));

    choose(w.cmbBank, QStringLiteral("Northgate Bank"));
    choose(w.cmbBank, QStringLiteral("Northgate Bank"));    // chosen twice, listed once
    // 21 rows: one heading row plus the 20 cheques that the copy test below finds in this bank.
    ASSERT_EQ(w.FG->rows(), 21);
    EXPECT_EQ(w.FG->cols(), 9);
    const QStringList heading{"", "S N", "Pay Against", "Entry Date", "Cheque Date", "Bank Name", "Cheque#", "Amount", ""};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(w.FG->textMatrix(0, c), heading[c]);
    // Grid row 4 is the file's fourth cheque (expected index 3 in the copy test). Its amount of
    // 123456 units (12.3456) is shown rounded to two places as "12.35", and its number 504 is
    // padded to six digits.
    const QStringList row4{"4", "4", "Payee 03", shortDate(2004, 1, 26), shortDate(2004, 1, 31), "Northgate Bank",
                           "000504", "12.35", "REF-4"};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(w.FG->textMatrix(4, c), row4[c]) << c;
    // Row 5 holds 12345000 units, that is 1234.5, shown as "1234.50".
    EXPECT_EQ(w.FG->textMatrix(5, 7), "1234.50");     // no thousands separator
    // The cheque copied with number 0 (Payee 05) shows an empty number cell, while its other cells
    // are still filled.
    EXPECT_EQ(w.FG->textMatrix(6, 6), "");            // no number: the rest of the row is shown
    EXPECT_EQ(w.FG->textMatrix(6, 2), "Payee 05");
    // Payee 06's reference is empty, and so is its last cell.
    EXPECT_EQ(w.FG->textMatrix(7, 8), "");
    // A width of 1 keeps the first column, which holds the row index, out of sight.
    EXPECT_EQ(w.FG->colWidth(0), 1);

    choose(w.cmbBank, QStringLiteral("O'Hara Savings"));
    // Heading plus five cheques; after the Arabic bank, heading plus four, and for "Empty Bank"
    // only the heading.
    EXPECT_EQ(w.FG->rows(), 6);
    choose(w.cmbBank, arabicBank);
    ASSERT_EQ(w.FG->rows(), 5);
    EXPECT_EQ(w.FG->textMatrix(1, 2), arabicPayee);
    choose(w.cmbBank, QStringLiteral("Empty Bank"));
    EXPECT_EQ(w.FG->rows(), 1);

    // The lower grid: the chosen account's cheques of every kind.
    const qint64 acc = account(QStringLiteral("Main Account"));
    account(QStringLiteral("Other Account"));
    // A received cheque with a zero amount and 50 received, numbered 42. It is not of the kind the
    // copy writes, so the grid must list more than printed cheques.
    db::insert(con(), QStringLiteral("tblChequeDet"),
               {{QStringLiteral("AccAutokey"), acc}, {QStringLiteral("compAutokey"), 1},
                {QStringLiteral("party"), QStringLiteral("Received from")}, {QStringLiteral("odate"), QDate(2024, 2, 3)},
                {QStringLiteral("cdate"), QDate(2024, 2, 4)}, {QStringLiteral("amt"), db::moneyValue(con(), {})},
                {QStringLiteral("bank"), QStringLiteral("Main Account")}, {QStringLiteral("amtRec"), db::moneyValue(con(), Currency::fromWhole(50))},
                {QStringLiteral("CNO"), 42}, {QStringLiteral("status"), QStringLiteral("Received")}});
    // addBank1 refills the account combo from the register, picking up both new accounts in name
    // order.
    w.addBank1();
    EXPECT_EQ(entries(w.cmbBank1), (QStringList{"Main Account", "Other Account"}));
    choose(w.cmbBank1, QStringLiteral("Main Account"));
    // bankAuto holds the key of the chosen account, and the later copies write under that key.
    EXPECT_EQ(w.bankAuto, acc);
    ASSERT_EQ(w.FG1->rows(), 2);
    EXPECT_EQ(w.FG1->textMatrix(1, 2), "Received from");
    EXPECT_EQ(w.FG1->textMatrix(1, 3), shortDate(2024, 2, 3));
    // 42 is shown zero-padded to six digits, "000042".
    EXPECT_EQ(w.FG1->textMatrix(1, 6), "000042");
    // The amount column shows amt, 0.00, not the 50 received.
    EXPECT_EQ(w.FG1->textMatrix(1, 7), "0.00");
    choose(w.cmbBank1, QStringLiteral("Other Account"));
    // Only the heading row: the other account has no cheques.
    EXPECT_EQ(w.FG1->rows(), 1);
}

TEST_F(UpgradeTest, CopyDataAddsTheListedChequesOnceWithTheirValues)
{
    const qint64 acc = account(QStringLiteral("Main Account"));
    frmUpgrade& w = window();
    connectTo(w, fixture("older4.mdb"), QStringLiteral("old'Pass4"));
    choose(w.cmbBank, QStringLiteral("Northgate Bank"));

    // Nothing is written without a chosen account, nor when the question is declined.
    click(w.Command4);
    EXPECT_EQ(dialogs().lastText(), "Please select valid bank");
    choose(w.cmbBank1, QStringLiteral("Main Account"));
    // Declining the "copy?" question must leave the register empty.
    dialogs().answers.push_back(dlg::Answer::No);
    click(w.Command4);
    EXPECT_EQ(count(QStringLiteral("tblChequeDet")), 0);

    dialogs().clear();
    dialogs().answers.push_back(dlg::Answer::Yes);
    click(w.Command4);
    // Two texts: the question, then a summary with three counts separated by CR LF.
    EXPECT_EQ(dialogs().texts(),
              (QStringList{"Do you want to copy ",
                           "Cheques copied: 20\r\nSkipped, already in the register: 0\r\nNot copied, without an amount: 0"}));
    ASSERT_EQ(count(QStringLiteral("tblChequeDet")), 20);

    db::RecordSet rs(con());
    // CAutokey grows with each insert, so ordering by it gives the old file's order, and e.row
    // indexes it directly.
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT * FROM tblChequeDet ORDER BY CAutokey")));
    struct Expected { int row; QString party; QDate odate, cdate; Currency amt; QString ref; qint64 cno; };
    const Expected expected[] = {
        {0, "Payee 00", QDate(2004, 1, 5), QDate(2004, 1, 10), Currency::fromWhole(100), "REF-1", 501},
        {3, "Payee 03", QDate(2004, 1, 26), QDate(2004, 1, 31), Currency::fromUnits(123456), "REF-4", 504},
        {4, "Payee 04", QDate(2004, 2, 2), QDate(2004, 2, 7), Currency::fromUnits(12345000), "REF-5", 505},
        {5, "Payee 05", QDate(2004, 2, 9), QDate(2004, 2, 14), Currency::fromUnits(2862500), "REF-6", 0},
        {6, "Payee 06", QDate(2004, 2, 16), QDate(2004, 2, 21), Currency::fromUnits(3235000), "", 507},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.row);
        // Rewinds, then steps e.row times; for row 3 that is three moveNext calls to reach Payee
        // 03.
        rs.moveFirst();
        for (int i = 0; i < e.row; ++i)
            rs.moveNext();
        EXPECT_EQ(rs.integer("AccAutokey"), acc);
        EXPECT_EQ(rs.integer("compAutokey"), 1);
        EXPECT_EQ(rs.text("party"), e.party);
        EXPECT_EQ(rs.date("odate"), e.odate);
        EXPECT_EQ(rs.date("cdate"), e.cdate);
        // Amounts keep all four decimal units: 123456 units stays 12.3456, not the two places the
        // grid shows.
        EXPECT_EQ(rs.money("amt"), e.amt);
        EXPECT_EQ(rs.text("bank"), "Main Account");   // the account's name, not the old bank's
        EXPECT_EQ(rs.text("ref"), e.ref);
        // The copy writes a zero received amount, status "Printed" and the target's user and
        // company keys.
        EXPECT_EQ(rs.money("amtRec"), Currency{});
        // A cheque without an old number, Payee 05, is stored with number 0.
        EXPECT_EQ(rs.integer("CNO"), e.cno);
        EXPECT_EQ(rs.integer("userAutokey"), 1);
        EXPECT_EQ(rs.text("status"), "Printed");
        EXPECT_EQ(rs.text("sec"), "0");
    }
    // The copied cheques count for numbering.
    EXPECT_EQ(lastChequeNo(acc), 520);

    // A second copy adds nothing.
    dialogs().clear();
    dialogs().answers.push_back(dlg::Answer::Yes);
    click(w.Command4);
    // Each of the 20 old cheques matches a register row written by the first copy, so all are
    // skipped and none are added.
    EXPECT_EQ(dialogs().lastText(),
              "Cheques copied: 0\r\nSkipped, already in the register: 20\r\nNot copied, without an amount: 0");
    EXPECT_EQ(count(QStringLiteral("tblChequeDet")), 20);
}

// Copy Data keeps the register's totals in steps of its own (paused, added
// once per month, resumed): a server that falls silent at any of them,
// before or just after it has the step, is said in the lost-server words
// alone (no driver text, no statement); the commit was never sent, so no
// cheque is copied.
TEST_F(UpgradeTest, CopyDataCutAtItsKeptTotalsStepsSaysTheLostServerInWordsAndCopiesNothing)
{
    // Only the Postgres engine runs behind a relay that can freeze; other engines skip the test.
    if (con().engine() != db::Engine::Postgres)
        GTEST_SKIP() << "only a server can fall silent";
    const pvtest::AskedSoon soon;
    account(QStringLiteral("Main Account"));
    // One iteration per step in which the copy keeps the register's totals, each frozen either on
    // that statement or just after it passes.
    for (const pvtest::KeptTotalsStep& s : pvtest::keptTotalsSteps) {
        SCOPED_TRACE(s.name());
        // Held in an optional so the relay can be destroyed at the end of each step, before the
        // main connection is reopened.
        std::optional<pvtest::ThroughRelay> relay;
        relay.emplace();
        frmUpgrade& w = connectedForMainAccount();
        // Read before the freeze; the final message must end with exactly this text.
        const QString lost = con().lostServerText();
        // after freezes once the nth matching statement has gone through, so the server has the
        // step; otherwise the freeze catches the statement itself.
        if (s.after)
            relay->relay().freezeAfter(s.text, s.nth);
        else
            relay->relay().freezeOn(s.text, s.nth);
        dialogs().clear();
        dialogs().answers.push_back(dlg::Answer::Yes);
        click(w.Command4);
        // Proves the copy really reached the frozen statement, so the message comes from that cut
        // and not from some earlier failure.
        EXPECT_TRUE(relay->relay().frozen());
        EXPECT_FALSE(relay->relay().gaveUp()) << "given up by the program, not by the test's patience";
        // Just the question and the lost-server text behind "Nothing was copied."; no summary
        // counts and no driver text.
        EXPECT_EQ(dialogs().texts(), (QStringList{"Do you want to copy ", "Nothing was copied.\r\n" + lost}));
        Forms::unloadAll();
        // The relay is torn down and the main connection reopened, because the old connection ran
        // through the frozen relay. The count below is read on the fresh connection.
        relay.reset();
        ASSERT_TRUE(openMainConnection()) << con().lastError().toStdString();
        EXPECT_EQ(count(QStringLiteral("tblChequeDet")), 0) << "the commit was never sent";
    }
}

// Copy Design on a server gone away (its session ended) or gone silent at
// the copy's first read, of the account design table's columns: said as a
// failed read in words, never as a table that lacks columns, nor in the
// driver's text; the account's design stays as it was.
TEST_F(UpgradeTest, CopyDesignCutAtItsFirstReadSaysTheLostServerNotTheTablesShape)
{
    if (con().engine() != db::Engine::Postgres)
        GTEST_SKIP() << "only a server can go away";
    const pvtest::AskedSoon soon;
    const qint64 acc = account(QStringLiteral("Main Account"));
    // Every field of every tblBankDetails row of the account, as text, so that the state before
    // and after can be compared whole.
    const auto design = [&] {
        QStringList values;
        db::RecordSet rs(con());
        EXPECT_TRUE(rs.open(QStringLiteral("SELECT * FROM tblBankDetails WHERE AccAutokey = ?"), {acc}));
        for (; !rs.eof(); rs.moveNext())
            for (int i = 0; i < rs.fieldCount(); ++i)
                values << rs.text(i);
        return values;
    };
    const QStringList before = design();
    ASSERT_FALSE(before.isEmpty());
    // The server is cut two ways: its backend terminated with no relay in place ("stopped"), or
    // frozen at the relay ("silent").
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "stopped");
        std::optional<pvtest::ThroughRelay> relay;
        if (silent)
            relay.emplace();
        frmUpgrade& w = connectedForMainAccount();
        const QString lost = con().lostServerText();
        if (silent) {
            // Freezes on the first statement that names information_schema.columns, the copy's
            // read of the design table's columns.
            relay->relay().freezeOn("information_schema.columns");
        } else {
            // A second connection terminates con()'s own backend: pg_backend_pid gives the pid and
            // pg_terminate_backend ends it, so the window's next statement finds the session gone.
            db::Connection admin(QStringLiteral("pvTestTerminator"));
            ASSERT_TRUE(admin.open(con().connInfo())) << admin.lastError().toStdString();
            ASSERT_TRUE(db::scalar(admin, "SELECT pg_terminate_backend(?)", {db::scalar(con(), "SELECT pg_backend_pid()")})
                            .toBool());
        }
        dialogs().clear();
        dialogs().answers.push_back(dlg::Answer::Yes);
        click(w.Command5);
        // With a relay, the freeze must have happened; with no relay, the expectation holds on its
        // own.
        EXPECT_FALSE(relay && !relay->relay().frozen()) << "the copy's first read was not reached";
        EXPECT_FALSE(relay && relay->relay().gaveUp()) << "given up by the program, not by the test's patience";
        const QStringList texts = dialogs().texts();
        // The question and one failure message; a third text would mean the failure was reported
        // twice or in another form.
        ASSERT_EQ(texts.size(), 2) << texts.join("\n---\n").toStdString();
        EXPECT_EQ(texts[1], "The design was not copied; nothing has been changed.\r\n" + lost);
        // None of these driver or schema words may leak into the message shown to the user.
        for (const char* raw : {"columns", "information_schema", "QPSQL", "server closed", "terminating", "["})
            EXPECT_FALSE(texts[1].contains(QLatin1String(raw))) << raw << " in: " << texts[1].toStdString();
        Forms::unloadAll();
        relay.reset();
        ASSERT_TRUE(openMainConnection()) << con().lastError().toStdString();
        // Compared on a fresh connection: every field of the account's design is as it was before
        // the copy.
        EXPECT_EQ(design(), before) << "nothing changed";
    }
}

// The Jet 3 file's Arabic payee must reach the register unchanged, checked here on the first
// copied row.
TEST_F(UpgradeTest, CopyDataFromAJet3FileKeepsItsArabicText)
{
    const qint64 acc = account(QStringLiteral("Arabic Account"));
    frmUpgrade& w = window();
    connectTo(w, fixture("older3.mdb"), QStringLiteral("old3"));
    choose(w.cmbBank, arabicBank);
    choose(w.cmbBank1, QStringLiteral("Arabic Account"));
    dialogs().answers.push_back(dlg::Answer::Yes);
    click(w.Command4);
    // The older format's Arabic bank holds four cheques, all written under this account.
    ASSERT_EQ(count(QStringLiteral("tblChequeDet"), QStringLiteral("AccAutokey = ?"), {acc}), 4);
    db::RecordSet rs(con());
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT party, amt, CNO, cdate FROM tblChequeDet ORDER BY CAutokey")));
    EXPECT_EQ(rs.text("party"), arabicPayee);
    EXPECT_EQ(rs.money("amt"), Currency::fromWhole(101));
    EXPECT_EQ(rs.integer("CNO"), 909);
    EXPECT_EQ(rs.date("cdate"), QDate(2004, 1, 11));
}

// Cheques that share a date and an amount are different cheques unless every
// value is the same: two cash cheques without a number to two payees, two
// alike ones to one payee, two of one number to two payees, on either older
// format, with one of them copied before.
TEST_F(UpgradeTest, CopyDataKeepsEveryDistinctCheque)
{
    // Both older formats hold the same six cheques to copy under "Cash Bank".
    for (const char* file : {"repeats4.mdb", "repeats3.mdb"}) {
        SCOPED_TRACE(file);
        // A separate account per file, named after it, so the counts of the two passes do not mix.
        const qint64 acc = account(QStringLiteral("Cash ") + QLatin1String(file));
        // Copied by an earlier run: the second cash cheque.
        db::insert(con(), QStringLiteral("tblChequeDet"),
                   {{QStringLiteral("AccAutokey"), acc}, {QStringLiteral("compAutokey"), 1},
                    {QStringLiteral("party"), QStringLiteral("Basma Stores")}, {QStringLiteral("odate"), QDate(2005, 6, 1)},
                    {QStringLiteral("cdate"), QDate(2005, 6, 3)}, {QStringLiteral("amt"), db::moneyValue(con(), Currency::fromWhole(250))},
                    {QStringLiteral("bank"), QStringLiteral("Cash")}, {QStringLiteral("ref"), QString()},
                    {QStringLiteral("amtRec"), db::moneyValue(con(), Currency{})}, {QStringLiteral("CNO"), 0},
                    {QStringLiteral("userAutokey"), 1}, {QStringLiteral("status"), QStringLiteral("Printed")},
                    {QStringLiteral("sec"), QStringLiteral("0")}});
        frmUpgrade& w = window();
        connectTo(w, fixture(file), QString());
        choose(w.cmbBank, QStringLiteral("Cash Bank"));
        choose(w.cmbBank1, QStringLiteral("Cash ") + QLatin1String(file));
        // Heading plus the six old cheques.
        ASSERT_EQ(w.FG->rows(), 7);
        for (const char* run : {"first", "second"}) {
            SCOPED_TRACE(run);
            dialogs().clear();
            dialogs().answers.push_back(dlg::Answer::Yes);
            click(w.Command4);
            // Second run: all six match register rows, five from the first run plus the
            // pre-inserted one, so nothing is added.
            EXPECT_EQ(dialogs().lastText(), QString::fromLatin1(run) == "first"
                      ? "Cheques copied: 5\r\nSkipped, already in the register: 1\r\nNot copied, without an amount: 0"
                      : "Cheques copied: 0\r\nSkipped, already in the register: 6\r\nNot copied, without an amount: 0");
            // 1 + 1 + 2 + 1 + 1 = 6 rows. The two alike "Cedar & Sons" cheques both stay, and the
            // counts are the same after both runs.
            const struct { const char* party; int rows; } parties[] = {
                {"Amir Traders", 1}, {"Basma Stores", 1}, {"Cedar & Sons", 2}, {"Delta Supplies", 1}, {"Fjord Marine", 1}};
            for (const auto& p : parties)
                EXPECT_EQ(count(QStringLiteral("tblChequeDet"), QStringLiteral("AccAutokey = ? AND party = ?"),
                                {acc, QString::fromUtf8(p.party)}),
                          p.rows)
                    << p.party;
            // Two cheques share number 301 but go to different payees, so both are kept.
            EXPECT_EQ(count(QStringLiteral("tblChequeDet"), QStringLiteral("AccAutokey = ? AND CNO = 301"), {acc}), 2);
        }
        Forms::unloadAll();
    }
    // The register's rows of a cheque's day and amount are found through an index.
    pvtest::expectIndexed(con(), {{"rows of a cheque's day and amount",
                                   "SELECT party, odate, cdate, amt, amtRec, ref, status, cno FROM tblChequeDet "
                                   "WHERE AccAutokey = ? AND cdate >= ? AND cdate < ? AND amt = ?",
                                   {1, QDate(2005, 6, 3), QDate(2005, 6, 4), 2500000},
                                   "tblChequeDet"}});
}

// Two desktops copying the same old cheques into one account at once copy
// them once.
TEST_F(UpgradeTest, TwoDesktopsCopyTheSameChequesOnce)
{
    namespace up = designs::upgrade;
    const qint64 acc = account(QStringLiteral("Main Account"));
    QVector<jet::Row> rows;
    // 40 rows with only six distinct payee and amount pairs (payee cycles over 3, amount over 10
    // and 11). Identical rows within one batch are still separate cheques, so the final count of
    // 40 needs each of them.
    for (int i = 0; i < 40; ++i) {
        // Nine columns; the number column is left unset.
        jet::Row r(9);
        r[up::det::payee] = QStringLiteral("Payee %1").arg(i % 3);
        r[up::det::entryDate] = QDateTime(QDate(2005, 6, 1), QTime());
        r[up::det::chequeDate] = QDateTime(QDate(2005, 6, 3), QTime());
        r[up::det::amount] = QVariant::fromValue(Currency::fromWhole(10 + i % 2));
        rows << r;
    }
    const up::ChequeTarget target{acc, QStringLiteral("Main Account"), 1, 1};
    QVector<QThread*> desks;
    for (int d = 0; d < 2; ++d)
        desks << QThread::create([this, d, &rows, &target] {
            db::Connection own(QStringLiteral("desktop%1").arg(d));
            ASSERT_TRUE(own.open(tdb.connInfo())) << own.lastError().toStdString();
            const up::CopyResult r = up::copyCheques(own, rows, target);
            EXPECT_TRUE(r.ok()) << r.error.toStdString();
            // Whatever the interleaving, each desktop either copies or skips every row, and the
            // table ends with 40, not 80.
            EXPECT_EQ(r.copied + r.skipped, 40);
        });
    // Both threads start before either is waited on, so the two copies can overlap.
    for (QThread* t : desks)
        t->start();
    for (QThread* t : desks) {
        t->wait();
        // QThread::create leaves the thread object to the caller, hence the delete once it has
        // finished.
        delete t;
    }
    EXPECT_EQ(count(QStringLiteral("tblChequeDet")), 40);
}

TEST_F(UpgradeTest, CopyCompanyAddsThePayeesTheCompanyLacks)
{
    // One payee already in company 1, and one of the same name as a payee of company 0. The copy
    // fills company 1's list, and the final count of 8 is the two rows inserted here plus the six
    // copied.
    db::insert(con(), QStringLiteral("tblPartyName"),
               {{QStringLiteral("compAutokey"), 1}, {QStringLiteral("partyname"), QStringLiteral("existing payee")},
                {QStringLiteral("active"), QStringLiteral("1")}});
    db::insert(con(), QStringLiteral("tblPartyName"),
               {{QStringLiteral("compAutokey"), 0}, {QStringLiteral("partyname"), QStringLiteral("Acme Traders")},
                {QStringLiteral("active"), QStringLiteral("1")}});
    frmUpgrade& w = window();

    // Before any connect the command refuses with its message, and the two rows stay two.
    click(w.Command6);    // not connected: says so, writes nothing
    EXPECT_EQ(dialogs().lastText(), "Please connect to the old database first");
    EXPECT_EQ(count(QStringLiteral("tblPartyName")), 2);

    connectTo(w, fixture("older4.mdb"), QStringLiteral("old'Pass4"));
    dialogs().clear();
    dialogs().answers.push_back(dlg::Answer::Yes);
    click(w.Command6);
    EXPECT_EQ(dialogs().texts(),
              (QStringList{"Do you want to copy ",
                           "Payees copied: 6\r\nSkipped, already in the payee list: 2\r\nNot copied, without a name: 0"}));
    db::RecordSet rs(con());
    // partyAutokey above 2 selects only the rows the copy added, in the order they were inserted.
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT compAutokey, partyname, active FROM tblPartyName WHERE partyAutokey > 2 "
                                       "ORDER BY partyAutokey")));
    QStringList names;
    for (; !rs.eof(); rs.moveNext()) {
        EXPECT_EQ(rs.integer(0), 1);
        EXPECT_EQ(rs.text(2), "1");
        names << rs.text(1);
    }
    EXPECT_EQ(names, (QStringList{"Blue River Ltd", arabicPayee, "Cedar & Sons", "Delta Supplies", "Fjord Marine",
                                  "Granite Works"}));

    // Second run: every old payee is now present for the company, so eight are skipped and none
    // are added.
    dialogs().answers.push_back(dlg::Answer::Yes);
    click(w.Command6);
    EXPECT_EQ(dialogs().lastText(),
              "Payees copied: 0\r\nSkipped, already in the payee list: 8\r\nNot copied, without a name: 0");
    EXPECT_EQ(count(QStringLiteral("tblPartyName")), 8);
}

TEST_F(UpgradeTest, OnlyAdministratorsUpgrade)
{
    // A non-admin user type: openUpgrade refuses with one message and loads no window.
    session().curUserType = QStringLiteral("Finance");
    dialogs().clear();
    designs::openUpgrade(nullptr);
    EXPECT_FALSE(Forms::isLoaded<frmUpgrade>());
    ASSERT_EQ(dialogs().messages.size(), 1);

    // A window reached another way refuses its actions too.
    frmUpgrade& w = window();
    dialogs().clear();
    dialogs().files.push_back(fixture("older4.mdb"));
    click(w.Command1);
    click(w.Command2);
    click(w.Command6);
    EXPECT_EQ(dialogs().messages.size(), 2);
    EXPECT_FALSE(w.cmbBank->isEnabled());
    EXPECT_EQ(count(QStringLiteral("tblPartyName")), 0);

    // With the Admin type, the same entry point opens and shows the window.
    session().curUserType = QStringLiteral("Admin");
    designs::openUpgrade(nullptr);
    EXPECT_TRUE(form<frmUpgrade>().isVisible());
}

TEST_F(UpgradeTest, EscapeClosesTheWindow)
{
    frmUpgrade& w = window();
    // Activated so that the Escape key reaches the form.
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(Forms::isLoaded<frmUpgrade>());
}

TEST_F(UpgradeTest, LanguageFilesCoverTheWindow)
{
    // Two language files; uiLanguageIndex picks which one is loaded for the form built in each
    // pass.
    session().languageFiles = {{"English", "English_lng.ini"}, {"Arabic", "Arabic_lng.ini"}};
    const QString files[] = {QStringLiteral("English_lng.ini"), QStringLiteral("Arabic_lng.ini")};
    const QString captions[] = {QStringLiteral("Upgrade."), QStringLiteral("ترقية البيانات")};
    for (int i = 0; i < 2; ++i) {
        session().uiLanguageIndex = i;
        frmUpgrade& w = form<frmUpgrade>();
        pvtest::expectLanguageSection(w, files[i]);
        EXPECT_EQ(w.windowTitle(), captions[i]);
        // Nothing shown cut off: the captions, and the grids' headings.
        w.show();
        EXPECT_EQ(pvtest::clippedCaptions(w), QStringList()) << files[i].toStdString();
        for (pv::Grid* g : {w.FG, w.FG1})
            for (int c = 0; c < g->cols(); ++c) {
                if (g->textMatrix(0, c).isEmpty())
                    continue;
                // Headings are measured in bold, with 4 pixels of margin, against the column width
                // converted from twips to pixels.
                QFont font = g->font();
                font.setBold(true);
                EXPECT_LE(QFontMetrics(font).horizontalAdvance(g->textMatrix(0, c)) + 4, twipsToPx(g->colWidth(c)))
                    << g->objectName().toStdString() << " " << g->textMatrix(0, c).toStdString();
            }
        // Unloaded so that the next pass builds the form anew in the next language.
        Forms::unloadAll();
    }
}

namespace {

// Every column of the account's row from `first` on against the old row's
// values from position 1 on (numbers as numbers, the rest as text).
void expectCopied(const db::RecordSet& rs, int first, const jet::Row& old, int count)
{
    // Account field first + i is compared with old value 1 + i. With first 2 and count 40, fields
    // 2 to 41 are checked against old positions 1 to 40.
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(first + i);
        const QVariant want = old.value(1 + i);
        const QVariant got = rs.field(first + i);
        // Text is compared as text; any other value is compared as a double, so an integer field
        // matches an old double of the same value.
        if (want.typeId() == QMetaType::QString)
            EXPECT_EQ(got.toString(), want.toString());
        else
            EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble());
    }
}

} // namespace

TEST_F(UpgradeTest, CopyDesignRewritesAnAccountsDesignFromALongOldRow)
{
    const qint64 acc = account(QStringLiteral("Main Account"));    // has a design and settings
    frmUpgrade& w = window();
    connectTo(w, fixture("older4.mdb"), QStringLiteral("old'Pass4"));
    choose(w.cmbBank, QStringLiteral("Northgate Bank"));
    choose(w.cmbBank1, QStringLiteral("Main Account"));
    dialogs().answers.push_back(dlg::Answer::Yes);
    click(w.Command5);
    // "Updated", because this account already has a design row.
    EXPECT_EQ(dialogs().texts(), (QStringList{"Do you want to copy ", "Design Updated Successfully "}));

    jet::File f;
    ASSERT_TRUE(f.open(fixture("older4.mdb"), QStringLiteral("old'Pass4")));
    // The first of the two designs of that name.
    const jet::Row design = f.table(QStringLiteral("details"))->rowsWhere(QStringLiteral("name"), "Northgate Bank")[0];
    const jet::Row settings = f.table(QStringLiteral("settings"))->rowsWhere(QStringLiteral("settings"), "Northgate Bank")[0];
    // Checks the fixture itself: old position 40 holds the printed name that the copy carries to
    // field 41.
    EXPECT_EQ(design[40].toString(), "Printed name 1");

    // One row after the copy: the design row was rewritten, not a second one added.
    EXPECT_EQ(count(QStringLiteral("tblBankDetails"), QStringLiteral("AccAutokey = ?"), {acc}), 1);
    db::RecordSet rs(con());
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT * FROM tblBankDetails WHERE AccAutokey = ?"), {acc}));
    expectCopied(rs, 2, design, 40);
    EXPECT_EQ(rs.text(41), "Printed name 1");

    db::RecordSet st(con());
    ASSERT_TRUE(st.open(QStringLiteral("SELECT * FROM tblBankSettings WHERE AccAutokey = ?"), {acc}));
    ASSERT_EQ(st.recordCount(), 1);
    // Eleven settings values, fields 2 to 12, against old positions 1 to 11.
    expectCopied(st, 2, settings, 11);
    EXPECT_EQ(st.text("symbol"), "#");    // what the copy does not carry stays

    // Again: the same rows rewritten, none added.
    dialogs().answers.push_back(dlg::Answer::Yes);
    click(w.Command5);
    EXPECT_EQ(dialogs().lastText(), "Design Updated Successfully ");
    EXPECT_EQ(count(QStringLiteral("tblBankDetails"), QStringLiteral("AccAutokey = ?"), {acc}), 1);
    EXPECT_EQ(count(QStringLiteral("tblBankSettings"), QStringLiteral("AccAutokey = ?"), {acc}), 1);
}

TEST_F(UpgradeTest, CopyDesignAddsAShortOldRowWithTheDefaults)
{
    // A fresh account inserted directly, so it has no design and no settings rows yet; the insert
    // returns its new AccAutokey.
    const qint64 acc = db::insert(con(), QStringLiteral("tblAccount"),
                                  {{QStringLiteral("compAutokey"), 1}, {QStringLiteral("AccBank"), QStringLiteral("New Account")},
                                   {QStringLiteral("active"), QStringLiteral("1")}},
                                  QStringLiteral("AccAutokey"))
                           .toLongLong();
    frmUpgrade& w = window();
    connectTo(w, fixture("older3.mdb"), QStringLiteral("old3"));
    choose(w.cmbBank, arabicBank);
    choose(w.cmbBank1, QStringLiteral("New Account"));

    dialogs().answers.push_back(dlg::Answer::No);    // declined: nothing written
    click(w.Command5);
    EXPECT_EQ(count(QStringLiteral("tblBankDetails"), QStringLiteral("AccAutokey = ?"), {acc}), 0);

    dialogs().clear();
    dialogs().answers.push_back(dlg::Answer::Yes);
    click(w.Command5);
    // "Copied", because the account had no design row to update.
    EXPECT_EQ(dialogs().texts(), (QStringList{"Do you want to copy ", "Design Copied Successfully "}));

    jet::File f;
    ASSERT_TRUE(f.open(fixture("older3.mdb"), QStringLiteral("old3")));
    const jet::Row design = f.table(QStringLiteral("details"))->rowsWhere(QStringLiteral("name"), arabicBank)[0];
    const jet::Row settings = f.table(QStringLiteral("settings"))->rowsWhere(QStringLiteral("settings"), arabicBank)[0];
    // The older format's short rows: 36 design values and 7 settings values.
    ASSERT_EQ(design.size(), 36);
    ASSERT_EQ(settings.size(), 7);

    db::RecordSet rs(con());
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT * FROM tblBankDetails WHERE AccAutokey = ?"), {acc}));
    ASSERT_EQ(rs.recordCount(), 1);
    // The 35 old values after position 0 fill fields 2 to 36; fields 37 to 40, which the short row
    // lacks, take the default 200.
    expectCopied(rs, 2, design, 35);
    for (int k = 37; k <= 40; ++k)
        EXPECT_DOUBLE_EQ(rs.field(k).toDouble(), 200.0) << k;
    // The short row holds no printed name, so field 41 takes the account's name.
    EXPECT_EQ(rs.text(41), "New Account");

    db::RecordSet st(con());
    ASSERT_TRUE(st.open(QStringLiteral("SELECT * FROM tblBankSettings WHERE AccAutokey = ?"), {acc}));
    ASSERT_EQ(st.recordCount(), 1);
    // Six settings values fill fields 2 to 7; fields 8 to 12 take the defaults listed next, and
    // symbol is left empty.
    expectCopied(st, 2, settings, 6);
    const QStringList defaults{"None", "Left", "E", "", ""};
    for (int k = 8; k <= 12; ++k)
        EXPECT_EQ(st.text(k), defaults[k - 8]) << k;
    EXPECT_EQ(st.text("symbol"), "");
}

TEST_F(UpgradeTest, CopyDesignNeedsBothChoices)
{
    account(QStringLiteral("Main Account"));
    frmUpgrade& w = window();
    // Before any connect the command refuses; after connecting, "Empty Bank" refuses too, having
    // no design to copy.
    click(w.Command5);
    EXPECT_EQ(dialogs().texts(), QStringList{"Please select valid bank"});
    connectTo(w, fixture("older4.mdb"), QStringLiteral("old'Pass4"));
    choose(w.cmbBank, QStringLiteral("Empty Bank"));
    click(w.Command5);
    EXPECT_EQ(dialogs().lastText(), "Please select valid bank");
    // Only Main Account's own design row remains: nothing was written by either refusal.
    EXPECT_EQ(count(QStringLiteral("tblBankDetails")), 1);
}

TEST_F(UpgradeTest, CopiedChequesTakeEachKindOfOldValue)
{
    namespace up = designs::upgrade;
    const qint64 acc = account(QStringLiteral("Main Account"));
    // A nine-column old row with a fixed payee and entry time; the amount, cheque date and number
    // vary per case.
    auto oldRow = [](const QVariant& amount, const QVariant& cdate, const QVariant& number) {
        jet::Row r(9);
        r[up::det::payee] = QStringLiteral("Old Payee");
        r[up::det::entryDate] = QDateTime(QDate(2003, 4, 5), QTime(16, 45));
        r[up::det::chequeDate] = cdate;
        r[up::det::amount] = amount;
        r[up::det::number] = number;
        return r;
    };
    // Old values of each kind. The double 12.3456 becomes 123456 units, a Currency is kept, a null
    // amount is not copied, and the text "250.5" becomes 2505000 units. The number is a qlonglong
    // 7, the text "000042" read as 42, or null read as 0.
    const QVector<jet::Row> rows{
        oldRow(12.3456, QDateTime(QDate(2003, 4, 6), QTime()), qlonglong(7)),   // a double, exact to four decimals
        oldRow(QVariant::fromValue(Currency::fromUnits(995)), QVariant(), QStringLiteral("000042")),   // no cheque date
        oldRow(QVariant(), QDateTime(QDate(2003, 4, 6), QTime()), qlonglong(8)),   // no amount: not copied
        oldRow(QStringLiteral("250.5"), QDateTime(QDate(2003, 4, 7), QTime()), QVariant()),
    };
    const up::ChequeTarget target{acc, QStringLiteral("Main Account"), 1, 1};
    up::CopyResult r = up::copyCheques(con(), rows, target);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.copied, 3);
    EXPECT_EQ(r.failed, 1);

    db::RecordSet rs(con());
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT amt, cdate, odate, CNO, ref FROM tblChequeDet ORDER BY CAutokey")));
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.money(0), Currency::fromUnits(123456));
    EXPECT_EQ(rs.date(1), QDate(2003, 4, 6));
    // Only the date of the entry time 16:45 is kept.
    EXPECT_EQ(rs.date(2), QDate(2003, 4, 5));
    EXPECT_EQ(rs.integer(3), 7);
    rs.moveNext();
    EXPECT_EQ(rs.money(0), Currency::fromUnits(995));
    // A missing cheque date stays null rather than taking a default date.
    EXPECT_TRUE(rs.field(1).isNull());
    EXPECT_EQ(rs.integer(3), 42);
    rs.moveNext();
    EXPECT_EQ(rs.money(0), Currency::fromUnits(2505000));
    EXPECT_EQ(rs.integer(3), 0);

    // Each of them, the one without a cheque date too, is found again.
    r = up::copyCheques(con(), rows, target);
    EXPECT_EQ(r.copied, 0);
    EXPECT_EQ(r.skipped, 3);
    EXPECT_EQ(count(QStringLiteral("tblChequeDet")), 3);
    EXPECT_EQ(up::chequesCopiedText(r),
              "Cheques copied: 0\r\nSkipped, already in the register: 3\r\nNot copied, without an amount: 1");
}

// An old cheque whose number lies outside the register's range is not
// copied, and the message counts it; the rest are copied, here on a second
// desktop's connection.
TEST_F(UpgradeTest, OldChequesNumberedOutsideTheRangeAreNotCopiedAndCounted)
{
    namespace up = designs::upgrade;
    const qint64 acc = account(QStringLiteral("Main Account"));
    auto oldRow = [](const QString& payee, const QVariant& number) {
        jet::Row r(9);
        r[up::det::payee] = payee;
        r[up::det::entryDate] = QDateTime(QDate(2003, 4, 5), QTime(16, 45));
        r[up::det::chequeDate] = QDateTime(QDate(2003, 4, 6), QTime());
        r[up::det::amount] = 10.5;
        r[up::det::number] = number;
        return r;
    };
    // Numbers -5, 1e18 (one above 999999999999999999), "-12", 999999999999999999 and 7. The first
    // three fall outside the range; D, at the upper bound, and E are copied.
    const QVector<jet::Row> rows{
        oldRow("A", qlonglong(-5)),
        oldRow("B", 1e18),
        oldRow("C", QStringLiteral("-12")),
        oldRow("D", qlonglong(999999999999999999LL)),
        oldRow("E", qlonglong(7)),
    };
    // A second named connection on the same test database, as another desktop would open.
    db::Connection other(QStringLiteral("otherDesktop"));
    ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
    const up::CopyResult r = up::copyCheques(other, rows, up::ChequeTarget{acc, QStringLiteral("Main Account"), 1, 1});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.copied, 2);
    EXPECT_EQ(r.outOfRange, 3);
    EXPECT_EQ(up::chequesCopiedText(r),
              "Cheques copied: 2\r\nSkipped, already in the register: 0\r\nNot copied, without an amount: 0"
              "\r\nNot copied, with a cheque number outside 0 to 999999999999999999: 3");
    EXPECT_EQ(count(QStringLiteral("tblChequeDet")), 2);
    // No negative number reached the register.
    EXPECT_EQ(count(QStringLiteral("tblChequeDet"), QStringLiteral("cno < 0")), 0);
}

TEST_F(UpgradeTest, HotSpotOpensCopyToServerOnTheChosenFile)
{
    frmUpgrade& w = window();
    // Clicking Label3 before a file is connected only shows a message, and frmAutoFormat stays
    // unloaded.
    QTest::mouseClick(w.Label3, Qt::LeftButton);
    EXPECT_EQ(dialogs().texts(), QStringList{"First select the database "});
    EXPECT_FALSE(Forms::isLoaded<frmAutoFormat>());

    connectTo(w, fixture("older4.mdb"), QStringLiteral("old'Pass4"));
    dialogs().clear();
    QTest::mouseClick(w.Label3, Qt::LeftButton);
    // After connecting, the click opens frmAutoFormat on the same file, listing its five bank
    // entries.
    ASSERT_TRUE(Forms::isLoaded<frmAutoFormat>());
    frmAutoFormat& copy = form<frmAutoFormat>();
    EXPECT_EQ(copy.cmbBank->count(), 5);
    EXPECT_EQ(copy.cmbBank->itemText(0), "Northgate Bank");

    // The upgrade window connecting again leaves the copy window's file open.
    click(w.Command2);
    pvtest::typeInto(copy.cmbBank, QStringLiteral("Northgate Bank"));
    choose(copy.lstP, QStringLiteral("Laser Centre Feed"));
    pvtest::typeInto(copy.cmbPBank, QStringLiteral("Northgate leaf"));
    dialogs().clear();
    QTest::mouseClick(copy.Command1, Qt::LeftButton);
    EXPECT_EQ(dialogs().texts(), QStringList{"Design Copied Successfully "});
    db::RecordSet rs(con());
    // The leaf name typed in mixed case is stored in upper case.
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT * FROM tblPBankDet WHERE bankname = 'NORTHGATE LEAF'")));
    ASSERT_EQ(rs.recordCount(), 1);
    // Field 42 holds the printed name from the old design, the same text the design copy carries.
    EXPECT_EQ(rs.text(42), "Printed name 1");
}
