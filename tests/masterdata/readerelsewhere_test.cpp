// A save while another program reads the database (a reporting tool left in
// a read transaction, a backup reading a large file): on SQLite its read
// lock keeps the save's commit waiting through the whole busy time-out, the
// commit fails and the row is not in the file. Every insert road says so in
// words and answers no key; the window keeps what was typed; the next save
// after the reader let go is stored. On a server a reader blocks no writer:
// the same roads store their rows, seen by another desktop at once.
#include <QComboBox>
#include <QPushButton>
#include <functional>

#include "batches/batchstore.h"
#include "data/chequestore.h"
#include "masterdata/accountstore.h"
#include "masterdata/frmAccount.h"
#include "masterdata/frmAddParty.h"
#include "masterdata/frmPartyLst.h"
#include "masterdata/payeestore.h"
#include "masterdata/userstore.h"
#include "people_fixture.h"
#include "qstringprint.h"
#include "readerelsewhere.h"
#include "scripted_dialogs.h"
#include "userinput.h"

using namespace pv;

namespace {

class ReaderElsewhereTest : public pvtest::PeopleTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PeopleTest::SetUp());
        // The busy time-out shortened from its 10 seconds: the reader holds
        // past any wait, and the failure at its end is the same.
        if (!pvtest::onPostgres()) {
            ASSERT_TRUE(db::exec(con(), "PRAGMA busy_timeout = 1000")) << con().lastError().toStdString();
        }
    }

    // The rows of `table` whose `column` holds `value`, as another desktop
    // reads them.
    int seenElsewhere(const QString& table, const QString& column, const QString& value)
    {
        db::Connection other(QStringLiteral("otherDesktop"));
        EXPECT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
        return db::scalar(other, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table, column), {value})
            .toInt();
    }

    // Whether the database kept the reader's lock against this save.
    static bool heldOff() { return !pvtest::onPostgres(); }

    // Save clicked in window W while another program reads: on SQLite the
    // window stays open with the message `said` (the busy file in words)
    // and what `kept` checks, and nothing of `value` is stored; on a server
    // the window saves and closes. Save clicked again once the reader let
    // go: the window closes and the row is there.
    template <class W>
    void saveWhileAnotherProgramReads(QPushButton* W::*save, const std::function<QString()>& said,
                                      const std::function<void(W&)>& kept, const char* table, const char* column,
                                      const QString& value)
    {
        {
            pvtest::ReaderElsewhere reader(tdb.connInfo());
            ASSERT_TRUE(reader.reads());
            click(form<W>().*save);
            pvtest::flushDeletes();
            if (heldOff()) {
                ASSERT_TRUE(Forms::isLoaded<W>()) << "the window stays open";
                EXPECT_EQ(pvtest::dialogs().texts(), QStringList{said()});
                EXPECT_TRUE(pvtest::dialogs().lastText().contains(QStringLiteral("is busy")));
                kept(form<W>());
                EXPECT_EQ(count(table, QStringLiteral("%1 = ?").arg(column), {value}), 0);
            } else {
                EXPECT_FALSE(Forms::isLoaded<W>());
                EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
            }
        }
        if (Forms::isLoaded<W>())
            click(form<W>().*save);
        pvtest::flushDeletes();
        EXPECT_FALSE(Forms::isLoaded<W>());
        EXPECT_EQ(seenElsewhere(table, column, value), 1);
    }
};

// One insert road: a save of a row named `name`; its key (0 for a road that
// answers none), or nothing with the reason in `error`.
struct Road {
    const char* what;
    const char* table;
    const char* keyColumn;
    const char* nameColumn;
    std::function<std::optional<qint64>(const QString& name, QString& error)> save;
};

} // namespace

TEST_F(ReaderElsewhereTest, EveryInsertRoadSaysABusyFileAndTheNextSaveIsStored)
{
    const qint64 acc = account(1, "RDR", "0001");
    const QVector<Road> roads{
        {"a payee", "tblPartyName", "partyAutokey", "partyname",
         [](const QString& name, QString& error) {
             return payees::insertPayee({0, 1, name, true, true}, &error);
         }},
        {"a bank account", "tblAccount", "AccAutokey", "AccNo",
         [](const QString& name, QString& error) {
             return accounts::insert({1, QStringLiteral("HLD"), QStringLiteral("Held Bank"), name, true}, &error);
         }},
        {"a user", "tblLogin", "UserAutokey", "username1",
         [](const QString& name, QString& error) {
             return users::addUser(1, name, QStringLiteral("secret"), QStringLiteral("User"), &error);
         }},
        {"a cheque row outside a transaction", "tblChequeDet", "CAutokey", "party",
         [acc](const QString& name, QString& error) {
             store::ChequeRow r;
             r.accAutokey = acc;
             r.compAutokey = 1;
             r.party = name;
             r.odate = r.cdate = QDate(2024, 5, 6);
             r.amt = Currency::fromUnits(1234500);
             r.bank = QStringLiteral("RDR-0001");
             r.cno = 100 + name.right(1).toInt();
             r.userAutokey = 1;
             r.status = QStringLiteral("Prepared");
             return store::insertRow(con(), r, &error);
         }},
        {"a batch member", "tblbatchmain", "batchAutokey", "partyname",
         [](const QString& name, QString& error) -> std::optional<qint64> {
             if (batches::addBatchMember(con(), 1, QStringLiteral("Held"), name))
                 return 0;
             error = con().lastErrorInWords();
             return std::nullopt;
         }},
    };

    {
        pvtest::ReaderElsewhere reader(tdb.connInfo());
        ASSERT_TRUE(reader.reads());
        for (const Road& road : roads) {
            SCOPED_TRACE(road.what);
            const QString name = QStringLiteral("WHILE READ 1");
            QString error;
            const std::optional<qint64> key = road.save(name, error);
            if (heldOff()) {
                EXPECT_FALSE(key.has_value()) << "no key for a row that is not there";
                EXPECT_EQ(error, con().lastErrorInWords());
                EXPECT_TRUE(error.startsWith(QStringLiteral("The database file %1 is busy: another desktop or program "
                                                            "kept it locked")
                                                 .arg(tdb.connInfo().database)))
                    << error.toStdString();
                EXPECT_EQ(count(road.table, QStringLiteral("%1 = ?").arg(road.nameColumn), {name}), 0);
            } else {
                ASSERT_TRUE(key.has_value()) << error.toStdString();
                EXPECT_EQ(seenElsewhere(road.table, road.nameColumn, name), 1);
            }
        }
    }

    // The reader let go: the next save gets a key, and its row is there.
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        const QString name = QStringLiteral("AFTER READ 2");
        QString error;
        const std::optional<qint64> key = road.save(name, error);
        ASSERT_TRUE(key.has_value()) << error.toStdString();
        EXPECT_EQ(seenElsewhere(road.table, road.nameColumn, name), 1);
        if (*key > 0) {
            EXPECT_EQ(count(road.table, QStringLiteral("%1 = ? AND %2 = ?").arg(road.keyColumn, road.nameColumn),
                            {*key, name}),
                      1);
        }
    }
}

// The clerk adds a payee through the payee list while another program
// reads: the editor says the file is busy, stays open with the name, and
// stores it at the next Save once the reader has let go.
TEST_F(ReaderElsewhereTest, APayeeSavedWhileAnotherProgramReadsIsKeptInTheEditor)
{
    frmPartyLst& list = form<frmPartyLst>();
    list.showModeless();
    list.Form_Activate();
    click(list.Command3);
    ASSERT_TRUE(Forms::isLoaded<frmAddParty>());
    frmAddParty& editor = form<frmAddParty>();
    type(editor.txtParty, QStringLiteral("Reader Time Ltd"));
    saveWhileAnotherProgramReads<frmAddParty>(
        &frmAddParty::Command2, [] { return con().lastErrorInWords(); },
        [](frmAddParty& kept) { EXPECT_EQ(kept.txtParty->text(), QStringLiteral("Reader Time Ltd")); },
        "tblPartyName", "partyname", QStringLiteral("Reader Time Ltd"));
}

// The same for a new bank account: the window says the account could not
// be saved and why, keeps the boxes as typed, and saves at the next click.
TEST_F(ReaderElsewhereTest, ABankAccountSavedWhileAnotherProgramReadsIsKeptInTheWindow)
{
    frmAccount& w = form<frmAccount>();
    w.showModeless();
    QTest::keyClick(pvtest::focusOn(w.cmbComp), Qt::Key_Down);
    ASSERT_EQ(w.cmbComp->currentText(), QStringLiteral("Default Company"));
    pvtest::typeInto(w.txtBcode, QStringLiteral("rdr"));
    pvtest::typeInto(w.txtBankName, QStringLiteral("Reader Bank"));
    pvtest::typeInto(w.txtAccNo, QStringLiteral("77-01"));
    saveWhileAnotherProgramReads<frmAccount>(
        &frmAccount::Command2, [&w] { return w.lbl1->text() + QLatin1Char('\n') + con().lastErrorInWords(); },
        [](frmAccount& kept) {
            EXPECT_EQ(kept.cmbComp->currentText(), QStringLiteral("Default Company"));
            EXPECT_EQ(kept.txtBcode->text(), QStringLiteral("rdr"));
            EXPECT_EQ(kept.txtBankName->text(), QStringLiteral("Reader Bank"));
            EXPECT_EQ(kept.txtAccNo->text(), QStringLiteral("77-01"));
        },
        "tblAccount", "AccNo", QStringLiteral("77-01"));
}
