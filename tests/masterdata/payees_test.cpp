// The payee list and the payee editor: the current company's payees beside
// the shared ones, adding, refusing a repeat, editing, finding and deleting.
#include <QComboBox>
#include <QMap>
#include <tuple>

#include "chequewindow/frmMain.h"
#include "masterdata/frmAddParty.h"
#include "masterdata/frmImportComp.h"
#include "masterdata/frmPartyLst.h"
#include "masterdata/payeestore.h"
#include "data/schema.h"
#include "people_fixture.h"
#include "scripted_dialogs.h"
#include "userinput.h"

using namespace pv;

namespace {

class PayeeTest : public pvtest::PeopleTest {
protected:
    static frmPartyLst& open(QWidget* owner = nullptr)
    {
        frmPartyLst& w = form<frmPartyLst>();
        w.showModeless(owner);
        w.Form_Activate();
        return w;
    }

    static QStringList gridRows(const frmPartyLst& w)
    {
        QStringList out;
        for (int r = 1; r < w.FG->rows(); ++r)
            out << w.FG->textMatrix(r, 1) + '|' + w.FG->textMatrix(r, 2) + '|' + w.FG->textMatrix(r, 3);
        return out;
    }

    // The stored payees of that name: company and active flag.
    static QStringList stored(const QString& name)
    {
        QStringList out;
        db::RecordSet rs(con());
        EXPECT_TRUE(rs.open("SELECT compAutokey, active, partyname FROM tblPartyName ORDER BY partyAutokey"));
        for (; !rs.eof(); rs.moveNext())
            if (rs.text(2) == name)   // exactly, letter case and blanks included
                out << rs.text(0) + '|' + rs.text(1);
        return out;
    }

    // Adds a payee through "&Add New" as a user types it.
    static void addThroughEditor(frmPartyLst& list, const QString& name, bool allCompanies = false)
    {
        click(list.Command3);
        frmAddParty& editor = form<frmAddParty>();
        type(editor.txtParty, name);
        if (allCompanies)
            click(editor.CheckAll);
        click(editor.Command2);
    }
};

} // namespace

TEST_F(PayeeTest, ListsTheCompanysAndTheSharedPayeesByName)
{
    payee(1, "Zeta Traders");
    payee(1, "alpha supplies", "0");
    payee(0, "Mid Shared");
    payee(company("Other Co"), "Aardvark Other");

    frmPartyLst& w = open();
    EXPECT_EQ(gridRows(w), (QStringList{"1|alpha supplies|No", "2|Mid Shared|Yes", "3|Zeta Traders|Yes"}));
    QStringList findEntries;
    for (int i = 0; i < w.cmbComp->count(); ++i)
        findEntries << w.cmbComp->itemText(i);
    EXPECT_EQ(findEntries, (QStringList{"alpha supplies", "Mid Shared", "Zeta Traders"}));
    EXPECT_EQ(w.FG->textMatrix(0, 2), "Party Name");
}

TEST_F(PayeeTest, NamesAreStoredAndListedExactlyAsTyped)
{
    const QString names[] = {
        "O'Neil & Sons; Ltd",
        QString(200, QLatin1Char('x')).replace(0, 4, "Long"),
        " Trailing blank ",
        QString::fromUtf8("شركة الأمل"),
    };
    frmPartyLst& list = open();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        addThroughEditor(list, name);
        EXPECT_FALSE(Forms::isLoaded<frmAddParty>());
        EXPECT_EQ(stored(name), QStringList{"1|1"});
    }
    list.Form_Activate();
    QStringList listed;
    for (int r = 1; r < list.FG->rows(); ++r)
        listed << list.FG->textMatrix(r, 2);
    for (const QString& name : names)
        EXPECT_TRUE(listed.contains(name)) << name.toStdString();
}

TEST_F(PayeeTest, ARepeatIsRefusedOnlyWithinTheCurrentCompany)
{
    payee(1, "O'Neil & Co");
    payee(0, "Shared Name");
    const qint64 other = company("Other Co");
    payee(other, "Other Name");
    frmPartyLst& list = open();

    // The company's own name: refused with the message, the editor keeps the input.
    addThroughEditor(list, "O'Neil & Co");
    EXPECT_EQ(pvtest::dialogs().lastText(), "This party name already exists.");
    ASSERT_TRUE(Forms::isLoaded<frmAddParty>());
    EXPECT_EQ(form<frmAddParty>().txtParty->text(), "O'Neil & Co");
    EXPECT_EQ(stored("O'Neil & Co").size(), 1);
    click(form<frmAddParty>().Command1);

    // A shared name and another company's name may be added to this company;
    // with "Available in all Companies" it is stored as shared.
    addThroughEditor(list, "Shared Name");
    addThroughEditor(list, "Other Name", true);
    EXPECT_EQ(stored("Shared Name"), (QStringList{"0|1", "1|1"}));
    EXPECT_EQ(stored("Other Name"), (QStringList{QString::number(other) + "|1", "0|1"}));
}

TEST_F(PayeeTest, FindOpensOnlyTheCompanysOrASharedPayee)
{
    const qint64 other = company("Other Co");
    payee(other, "Elsewhere Ltd");
    const qint64 shared = payee(0, "Everywhere Ltd");
    frmPartyLst& list = open();

    // Typed into the find box and confirmed with Enter.
    type(list.cmbComp, "Elsewhere Ltd");
    QTest::keyClick(list.cmbComp, Qt::Key_Return);
    EXPECT_FALSE(Forms::isLoaded<frmAddParty>());
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());

    type(list.cmbComp, "Everywhere Ltd");
    click(list.Command6);
    ASSERT_TRUE(Forms::isLoaded<frmAddParty>());
    frmAddParty& editor = form<frmAddParty>();
    EXPECT_EQ(editor.lblRef->text(), QString::number(shared));
    EXPECT_EQ(editor.txtParty->text(), "Everywhere Ltd");
    EXPECT_TRUE(editor.CheckAll->isChecked());

    // Another company's payee cannot be loaded or rewritten by its key either.
    editor.lblRef->setText(QString::number(payee(other, "Hidden")));
    type(editor.txtParty, "Taken Over");
    click(editor.Command2);
    EXPECT_EQ(stored("Hidden"), QStringList{QString::number(other) + "|1"});
    EXPECT_TRUE(stored("Taken Over").isEmpty());
}

TEST_F(PayeeTest, EditRewritesAndDeleteRemovesTheRowWhereTheSelectionEnds)
{
    payee(1, "Alpha");
    const qint64 beta = payee(1, "Beta");
    payee(1, "Gamma");
    frmPartyLst& list = open();

    // Nothing selected: Edit and Delete do nothing.
    list.FG->setRow(0);
    click(list.Command2);
    click(list.Command5);
    EXPECT_FALSE(Forms::isLoaded<frmAddParty>());
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());

    list.FG->setRow(1);
    list.FG->setRowSel(2);
    click(list.Command2);
    EXPECT_EQ(session().listRow, 2);
    frmAddParty& editor = form<frmAddParty>();
    EXPECT_EQ(editor.lblRef->text(), QString::number(beta));
    type(editor.txtParty, "Beta & Co");
    click(editor.CheckActive);
    QTest::keyClick(editor.txtParty, Qt::Key_Return);   // Enter saves
    EXPECT_FALSE(Forms::isLoaded<frmAddParty>());
    EXPECT_EQ(stored("Beta & Co"), QStringList{"1|0"});

    list.Form_Activate();
    EXPECT_EQ(list.FG->row(), 2);
    pvtest::dialogs().answers = {dlg::Answer::No, dlg::Answer::Yes};
    list.FG->setRow(1);
    list.FG->setRowSel(3);
    click(list.Command5);
    EXPECT_EQ(count("tblPartyName"), 3);
    click(list.Command5);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Do you want to delete the selected party name?");
    EXPECT_EQ(gridRows(list), (QStringList{"1|Alpha|Yes", "2|Beta & Co|No"}));
}

TEST_F(PayeeTest, ClosingTheListRefillsTheChequeWindowsPayees)
{
    form<frmMain>();
    payee(1, "Late Arrival");
    EXPECT_EQ(form<frmMain>().Combo1->findText("Late Arrival"), -1);
    open().close();   // the close box
    EXPECT_GE(form<frmMain>().Combo1->findText("Late Arrival"), 0);

    payee(1, "Second");
    frmPartyLst& list = open();
    escape(&list, list.FG);
    EXPECT_FALSE(list.isVisible());
    EXPECT_GE(form<frmMain>().Combo1->findText("Second"), 0);
}

// The windows the list opened over itself close with it.
TEST_F(PayeeTest, ClosingTheListClosesTheWindowsItOpened)
{
    payee(1, "Alpha");
    frmPartyLst& list = open();
    list.FG->setRow(1);
    click(list.Command2);   // the editor, owned by the list
    click(list.Command4);   // the import
    ASSERT_TRUE(Forms::isLoaded<frmAddParty>() && Forms::isLoaded<frmImportComp>());
    click(list.Command1);
    pvtest::flushDeletes();
    EXPECT_FALSE(Forms::isLoaded<frmAddParty>());
    EXPECT_FALSE(Forms::isLoaded<frmImportComp>());
    EXPECT_FALSE(list.isVisible());
}

namespace {

// What a user sees of the payee list, but its rows.
QStringList seen(const frmPartyLst& w)
{
    QStringList out{QStringLiteral("centre %1,%2").arg(w.geometry().center().x()).arg(w.geometry().center().y()),
                    QStringLiteral("owner %1").arg(w.parentWidget() ? w.parentWidget()->objectName() : QString()),
                    QStringLiteral("find '%1' %2").arg(w.cmbComp->currentText()).arg(w.cmbComp->currentIndex()),
                    QStringLiteral("cell %1,%2 to %3,%4").arg(w.FG->row()).arg(w.FG->col()).arg(w.FG->rowSel()).arg(w.FG->colSel()),
                    QStringLiteral("top %1").arg(w.FG->topRow()), QStringLiteral("title %1").arg(w.windowTitle())};
    for (int c = 0; c < w.FG->cols(); ++c)
        out << QStringLiteral("column %1 '%2' %3").arg(c).arg(w.FG->textMatrix(0, c)).arg(w.FG->colWidth(c));
    return out;
}

} // namespace

// Closed, the list is kept with its grid; opened again it is not filled
// again, and shows what a new window shows, whatever the user did in it
// and however it was closed.
TEST_F(PayeeTest, OpenedAgainTheListShowsWhatANewOneShowsWithoutFillingAgain)
{
    for (int i = 0; i < 80; ++i)
        payee(i % 3 ? 1 : 0, QStringLiteral("Payee %1").arg(i, 2, 10, QLatin1Char('0')), i % 7 ? "1" : "0");
    frmMain& cheque = form<frmMain>();
    const struct {
        const char* how;
        std::function<void(frmPartyLst&)> close;
        QWidget* owner;
        int listRow;
    } cases[] = {
        {"&Close", [](frmPartyLst& w) { click(w.Command1); }, &cheque, 0},
        {"the close box", [](frmPartyLst& w) { w.close(); }, nullptr, 0},
        {"Escape, a row kept", [](frmPartyLst& w) { escape(&w, w.FG); }, &cheque, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Forms::unload<frmPartyLst>();
        pvtest::flushDeletes();
        session().listRow = c.listRow;
        frmPartyLst* list = &open(c.owner);
        const QStringList asNew = seen(*list);
        const QStringList rows = gridRows(*list);
        // The user scrolls, chooses cells, widens a column, types into the
        // find box, moves the window; a mark only a new filling would wipe.
        list->FG->setTopRow(50);
        list->FG->setRow(60);
        list->FG->setCol(2);
        list->FG->setColSel(3);
        list->FG->setColWidth(2, 5000);
        type(list->cmbComp, "Payee 4");
        list->cmbComp->hidePopup();   // the list typing opened
        list->move(list->pos() + QPoint(40, 30));
        const QString kept = list->FG->textMatrix(2, 0);
        list->FG->setTextMatrix(2, 0, "marked");

        c.close(*list);
        EXPECT_FALSE(list->isVisible());
        // Opened again the other way round: from the cheque window or by itself.
        click(open(c.owner ? nullptr : &cheque).Command1);
        frmPartyLst* reopened = &open(c.owner);
        ASSERT_EQ(reopened, list) << "kept";
        EXPECT_EQ(list->FG->textMatrix(2, 0), "marked") << "the grid is not filled again";
        list->FG->setTextMatrix(2, 0, kept);
        EXPECT_EQ(gridRows(*list), rows);
        EXPECT_EQ(seen(*list), asNew);
    }
}

// Both payee lists are read again only when the payees changed, and then
// whichever desktop changed them.
TEST_F(PayeeTest, TheListsAreReadAgainWhenAnyDesktopChangedThePayees)
{
    payee(1, "beta");
    payee(1, "Alpha");
    payee(0, "gamma");
    frmMain& cheque = form<frmMain>();
    auto items = [](const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    EXPECT_EQ(items(cheque.Combo1), (QStringList{"Alpha", "beta", "gamma"})) << "alphabetical without regard to case";

    frmPartyLst& list = open();
    // A mark only a new reading of the payees would wipe.
    list.FG->setTextMatrix(1, 3, "marked");
    list.Form_Activate();
    EXPECT_EQ(list.FG->textMatrix(1, 3), "marked") << "shown again unchanged, the list is not read again";

    db::Connection other("other-desktop");
    ASSERT_TRUE(other.open(con().connInfo()));
    ASSERT_TRUE(db::exec(other, "UPDATE tblPartyName SET partyname = 'Bete' WHERE partyname = 'beta'"));
    ASSERT_TRUE(db::insert(other, "tblPartyName", {{"compAutokey", 1}, {"partyname", "Delta"}, {"active", "1"}}).isValid());
    list.Form_Activate();
    EXPECT_EQ(gridRows(list), (QStringList{"1|Alpha|Yes", "2|Bete|Yes", "3|Delta|Yes", "4|gamma|Yes"}));
    EXPECT_EQ(items(list.cmbComp), (QStringList{"Alpha", "Bete", "Delta", "gamma"}));
    list.close();
    EXPECT_EQ(items(cheque.Combo1), (QStringList{"Alpha", "Bete", "Delta", "gamma"}));
}

namespace {

// Rows as a text each: key, company, name, active.
QStringList rowTexts(const payees::PayeeListPtr& rows)
{
    QStringList out;
    if (!rows)
        return {QStringLiteral("(unreadable)")};
    for (const payees::Payee& p : rows->rows)
        out << QStringLiteral("%1|%2|%3|%4").arg(p.key).arg(p.compAutokey).arg(p.name).arg(p.active ? "1" : "0");
    return out;
}

QStringList freshRows(qint64 company)
{
    payees::PayeeCache fresh;
    const payees::PayeeListPtr rows = fresh.current(db::mainCon(), company);
    EXPECT_EQ(fresh.lastRead(), payees::PayeeCache::Read::Whole);
    return rowTexts(rows);
}

} // namespace

// The list's rows are kept across openings and take in what any desktop
// changed: after every kind of change they are the rows read afresh, and
// the window reopened shows them.
TEST_F(PayeeTest, KeptRowsTakeInEveryChangeOfAnyDesktop)
{
    QMap<QString, qint64> key;
    for (const auto& [name, comp, active] : {std::tuple{"Acme", 1, "1"}, {"acme", 1, "1"}, {"Dup", 1, "1"},
                                             {"Dup", 0, "1"}, {"Zed", 1, "0"}, {"Beta", 2, "1"}, {"Shared", 0, "1"}})
        key.insert(QString::fromLatin1(name) + (key.contains(QLatin1String(name)) ? "2" : ""), payee(comp, name, active));
    db::Connection other("other-desktop");
    ASSERT_TRUE(other.open(con().connInfo()));
    payees::PayeeCache& cache = payees::payeeCache();
    cache.clear();
    frmPartyLst* list = &open();
    EXPECT_EQ(gridRows(*list), (QStringList{"1|Acme|Yes", "2|acme|Yes", "3|Dup|Yes", "4|Dup|Yes", "5|Shared|Yes",
                                           "6|Zed|No"}))
        << "by name without regard to case, a name listed twice by key";
    EXPECT_EQ(list->FG->textMatrix(3, 0), QString::number(key["Dup"]));

    struct Change {
        const char* what;
        QString sql;
        QVariantList params;
    };
    const Change changes[] = {
        {"insert", "INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (1, 'Gamma', '1')", {}},
        {"insert inactive", "INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (1, 'Idle', '0')", {}},
        {"insert alike but for case", "INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (0, 'ACME', '1')", {}},
        {"insert in another company", "INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (2, 'Delta', '1')", {}},
        {"insert without a name", "INSERT INTO tblPartyName (compAutokey, active) VALUES (1, '1')", {}},
        {"rename", "UPDATE tblPartyName SET partyname = 'Aardvark' WHERE partyAutokey = ?", {key["Zed"]}},
        {"deactivate", "UPDATE tblPartyName SET active = '0' WHERE partyAutokey = ?", {key["acme"]}},
        {"reactivate", "UPDATE tblPartyName SET active = '1' WHERE partyAutokey = ?", {key["Zed"]}},
        {"delete one of two alike", "DELETE FROM tblPartyName WHERE partyAutokey = ?", {key["Dup"]}},
        {"move into the company", "UPDATE tblPartyName SET compAutokey = 1 WHERE partyAutokey = ?", {key["Beta"]}},
        {"move shared to another company", "UPDATE tblPartyName SET compAutokey = 2 WHERE partyAutokey = ?", {key["Shared"]}},
        {"many rows in one statement", "UPDATE tblPartyName SET partyname = partyname || ' Ltd' WHERE compAutokey = 1", {}},
        {"swap names in one statement",
         "UPDATE tblPartyName SET partyname = CASE WHEN partyAutokey = ? THEN 'Beta Ltd' ELSE 'Zed Ltd' END "
         "WHERE partyAutokey IN (?, ?)",
         {key["Zed"], key["Zed"], key["Beta"]}},
        {"delete shared", "DELETE FROM tblPartyName WHERE compAutokey = 0", {}},
    };
    int n = 0;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Another desktop's changes and this one's, in turn.
        db::Connection& writer = n++ % 2 ? con() : other;
        ASSERT_TRUE(db::exec(writer, c.sql, c.params)) << writer.lastError().toStdString();
        const payees::PayeeListPtr rows = cache.current(con(), 1);
        EXPECT_EQ(cache.lastRead(), payees::PayeeCache::Read::Changes);
        EXPECT_EQ(rowTexts(rows), freshRows(1));
        // Closed and opened again, the window shows them.
        click(list->Command1);
        ASSERT_FALSE(list->isVisible());
        list = &open();
        ASSERT_EQ(list->FG->rows(), rows->rows.size() + 1);
        for (int r = 1; r < list->FG->rows(); ++r) {
            const payees::Payee& p = rows->rows[r - 1];
            EXPECT_EQ(list->FG->textMatrix(r, 0), QString::number(p.key));
            EXPECT_EQ(list->FG->textMatrix(r, 2), p.name);
            EXPECT_EQ(list->FG->textMatrix(r, 3), p.active ? "Yes" : "No");
        }
        EXPECT_EQ(list->cmbComp->count(), rows->rows.size());
    }
    EXPECT_EQ(cache.current(con(), 1), cache.current(con(), 1)) << "nothing changed: the same rows";
    EXPECT_EQ(cache.lastRead(), payees::PayeeCache::Read::Unchanged);
}

// Rows the log cannot bring up to date are read whole: a restored backup
// or another database, and a log written before it named the changed rows.
TEST_F(PayeeTest, KeptRowsTheLogCannotReachAreReadWhole)
{
    payee(1, "Kept");
    payees::PayeeCache cache;
    ASSERT_TRUE(cache.current(con(), 1));
    // A change the log does not name a row for (as logged before it did).
    ASSERT_TRUE(db::exec(con(), "INSERT INTO tblPartyLog (stamp, nrows) VALUES (42, 1)"));
    EXPECT_EQ(rowTexts(cache.current(con(), 1)), freshRows(1));
    EXPECT_EQ(cache.lastRead(), payees::PayeeCache::Read::Whole);

    pvtest::TempDatabase second;
    db::Connection there("second-database");
    ASSERT_TRUE(there.open(second.connInfo()));
    ASSERT_TRUE(schema::ensure(there).ok);
    ASSERT_TRUE(db::insert(there, "tblPartyName", {{"compAutokey", 1}, {"partyname", "There"}, {"active", "1"}}).isValid());
    const payees::PayeeListPtr rows = cache.current(there, 1);
    EXPECT_EQ(cache.lastRead(), payees::PayeeCache::Read::Whole);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rows.size(), 1);
    EXPECT_EQ(rows->rows[0].name, "There");
}
