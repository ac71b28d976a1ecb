// The tracking window driven as the finance user drives it, on a fresh main
// database holding a CRM user's confirmed, rejected and posted rows, and a
// finance database reached through ODBC: the three views, the row editor and
// Save, posting (and its refusals and failures), the pending counter and
// list, the export, and who may do what.
#include <QDir>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <signal.h>
#include <optional>
#include <thread>

#include "core/interfacewindows.h"
#include "oracleinterface/financecall.h"
#include "oracleinterface/financelink.h"
#include "shell/frmMdi.h"
#include "finance_fixture.h"
#include "freezing_relay.h"
#include "throughrelay.h"
#include "languagecheck.h"
#include "oracleinterface/frmDEdit1.h"
#include "oracleinterface/frmPending.h"
#include "oracleinterface/frmVelmor.h"
#include "oracleinterface/frmVelmorTrack.h"
#include "oracleinterface/posting.h"
#include "oracleinterface/trackingrows.h"
#include "platform/spreadsheet.h"
#include "userinput.h"

using fitest::FinanceTest;
using namespace pvtest;
using pv::dlg::Answer;
using T = frmVelmorTrack;
namespace fi = pv::finance;

namespace {

const QString today = QDate::currentDate().toString("dd-MM-yyyy");

// The finance system's instalments of registration 6001 (and one of 6002):
// those the local copy holds confirmed (1, 2, 3), rejected (4) or posted
// before (5), and some it never held.
const QVector<fitest::FinanceRow> financeInstalments{
    {6001, "1", "100", "2026-05-01", "N"},
    {6001, "2", "200", "2026-06-01", ""},
    {6001, "3", "300", "2026-07-01", "", true},
    {6001, "4", "400", "2026-08-01", "N"},
    {6001, "5", "500", "2026-09-01", "N"},
    {6001, "6", "600", "2026-10-01", "Y"},
    {6001, "7", "700", "2026-11-01", "", true},
    {6001, "8", "800", "2026-12-01", "N"},
    {6001, "10", "1000", "2027-01-01", "X"},
    {6002, "1", "50", "2026-05-01", "N"},
};

// A local row's review columns.
struct Reviewed {
    QString instalment, chequeNo, flag;
    int status, interfaceFlag;
    qint64 finId;
    QDate finDate;
    bool operator==(const Reviewed&) const = default;
};

// The check of a claim held on this thread's connection, as a posting's
// finance writes make it.
fi::ClaimCheck renewedOn(pv::db::Connection& local, fi::PostPlan& plan)
{
    return [&local, &plan](fi::FinanceTask&, QString& error) { return fi::renewClaim(local, plan, &error); };
}

// Picks an entry of a list box as a user does: the box has the focus,
// the arrow keys walk to the entry.
void pickEntry(QComboBox* box, const QString& text)
{
    const int target = box->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    QApplication::setActiveWindow(box->window());
    box->setFocus();
    QWidget* focused = QApplication::focusWidget();
    while (box->currentIndex() != target) {
        const int was = box->currentIndex();
        QTest::keyClick(focused, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_NE(box->currentIndex(), was) << "the keys do not move the box";
    }
}

// The check for a plan made by hand, without a claim.
const fi::ClaimCheck unclaimed = [](fi::FinanceTask&, QString&) { return fi::Renewal::Renewed; };

} // namespace

class TrackingTest : public FinanceTest {
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        if (HasFatalFailure())
            return;
        crmUser = user("crm1");
        earlierFinUser = user("fin0");
        finUser = user("fin1");
        pv::session().curUserType = "Finance";
        pv::session().curUserAutokey = qint16(finUser);
        pv::session().languageFiles = {{"English", "English_lng.ini"}, {"Arabic", "Arabic_lng.ini"}};
        addFinanceRows(financeInstalments);

        // Confirmed by the CRM user; instalment 2's user has been removed
        // since, instalment 9 is not in the finance system.
        addRow(6001, "1", fi::Confirmed, 0, "000101", "Y", crmUser);
        addRow(6001, "2", fi::Confirmed, 0, "000102", "Y", 55);
        addRow(6001, "3", fi::Confirmed, 0, "000103", "N", crmUser);
        addRow(6001, "9", fi::Confirmed, 0, "000109", "Y", crmUser);
        addRow(6001, "4", fi::Rejected, 0, "000104", "Y", crmUser, finUser);
        addRow(6001, "5", fi::Confirmed, 1, "000105", "Y", crmUser, earlierFinUser);
        addRow(6002, "1", fi::Confirmed, 0, "000201", "Y", crmUser);
        addRow(6003, "1", fi::Draft, 0, "000301", "Y", crmUser);
        addRow(6003, "2", fi::Draft, 0, "000302", "Y", crmUser);
    }
    void TearDown() override
    {
        pv::setInterfaceWindowOpener({});
        FinanceTest::TearDown();
    }

    static qint64 user(const char* name)
    {
        return pv::db::insert(con(), "tblLogin", {{"compAutokey", 1}, {"username1", QString::fromLatin1(name)},
                                                  {"usertype", "Finance"}, {"active", "1"}},
                              "UserAutokey")
            .toLongLong();
    }

    // A local row as the CRM user's confirmation (and a finance review, when
    // a finance user is given) left it.
    static void addRow(int registration, const QString& instalment, int status, int interfaceFlag,
                       const QString& chequeNo, const QString& flag, qint64 crmId, qint64 finId = 0)
    {
        const qint64 id = pv::db::insert(con(), "XX_CHEQUE_INTERFACE",
                                         {{"REGISTRATION_ID", 0},
                                          {"REGISTRATION_NO", registration},
                                          {"INSTALLMENT_NO", instalment},
                                          {"CHEQUE_AMOUNT", pv::db::moneyValue(con(), pv::Currency::fromUnits(1000000))},
                                          {"CHEQUE_DATE", QDate(2026, 5, 1)},
                                          {"CHEQUE_NUMBER", chequeNo},
                                          {"CUSTOMER_BANK", "Bank A"},
                                          {"CHQ_PRINTED_FLAG", flag},
                                          {"INTERFACE_FLAG", interfaceFlag},
                                          {"crmID", crmId},
                                          {"crmDate", QDate(2026, 4, 20)},
                                          {"PAID_BY", "Desk " + instalment},
                                          {"STATUS", status},
                                          {"PAYEE_NAME", "Someone"}},
                                         "ID")
                               .toLongLong();
        ASSERT_GT(id, 0) << con().lastError().toStdString();
        pv::db::Values review{{"REGISTRATION_ID", id}};
        if (finId != 0)
            review << std::pair<QString, QVariant>("finID", finId) << std::pair<QString, QVariant>("finDate", QDate(2026, 4, 25));
        ASSERT_TRUE(pv::db::update(con(), "XX_CHEQUE_INTERFACE", review, "ID = ?", {id}));
    }

    static QVector<Reviewed> reviewed(int registration)
    {
        QVector<Reviewed> out;
        pv::db::RecordSet rs(con());
        EXPECT_TRUE(rs.open("SELECT INSTALLMENT_NO, CHEQUE_NUMBER, CHQ_PRINTED_FLAG, STATUS, INTERFACE_FLAG, finID, finDate "
                            "FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ? ORDER BY ID",
                            {registration}));
        for (; !rs.eof(); rs.moveNext())
            out.push_back({rs.text(0), rs.text(1), rs.text(2), int(rs.integer(3)), int(rs.integer(4)), rs.integer(5),
                           rs.date(6)});
        return out;
    }

    static Reviewed reviewOf(int registration, const QString& instalment)
    {
        for (const Reviewed& r : reviewed(registration))
            if (r.instalment == instalment)
                return r;
        ADD_FAILURE() << "no local row " << instalment.toStdString();
        return {};
    }

    // The finance table, one text per row: registration, instalment, flag,
    // number, bank, paid by ("-" for a null).
    QStringList financeTable()
    {
        pv::db::Connection c("finance_check");
        EXPECT_TRUE(c.open(finance.connInfo()));
        pv::db::RecordSet rs(c);
        EXPECT_TRUE(rs.open("SELECT REGISTRATION_NO, INSTALLMENT_NO, CHQ_PRINTED_FLAG, CHEQUE_NUMBER, CUSTOMER_BANK, PAID_BY "
                            "FROM XX_CHEQUE_INTERFACE ORDER BY REGISTRATION_NO, INSTALLMENT_NO"));
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int i = 0; i < 6; ++i)
                cells << (rs.field(i).isNull() ? QStringLiteral("-") : rs.text(i));
            out << cells.join('|');
        }
        return out;
    }

    // From now on every write of a cheque number into the finance table is
    // logged; financeWrites() lists the instalments written, in order.
    void logFinanceWrites()
    {
        pv::db::Connection setup("finance_setup");
        ASSERT_TRUE(setup.open(finance.connInfo()));
        const QStringList count = pvtest::onPostgres()
            ? QStringList{"CREATE TABLE post_log (instalment VARCHAR(20))",
                          "CREATE FUNCTION log_post() RETURNS trigger AS $$ BEGIN "
                          "INSERT INTO post_log VALUES (NEW.INSTALLMENT_NO); RETURN NEW; END $$ LANGUAGE plpgsql",
                          "CREATE TRIGGER log_post AFTER UPDATE OF CHEQUE_NUMBER ON XX_CHEQUE_INTERFACE "
                          "FOR EACH ROW EXECUTE FUNCTION log_post()"}
            : QStringList{"CREATE TABLE post_log (instalment VARCHAR(20))",
                          "CREATE TRIGGER log_post AFTER UPDATE OF CHEQUE_NUMBER ON XX_CHEQUE_INTERFACE "
                          "BEGIN INSERT INTO post_log VALUES (NEW.INSTALLMENT_NO); END"};
        for (const QString& sql : count)
            ASSERT_TRUE(pv::db::exec(setup, sql)) << setup.lastError().toStdString();
    }
    QStringList financeWrites()
    {
        pv::db::Connection check("finance_check");
        EXPECT_TRUE(check.open(finance.connInfo()));
        pv::db::RecordSet rs(check);
        EXPECT_TRUE(rs.open("SELECT instalment FROM post_log ORDER BY instalment"));
        QStringList written;
        for (; !rs.eof(); rs.moveNext())
            written << rs.text(0);
        return written;
    }

    QString financeRow(int registration, const QString& instalment)
    {
        const QString prefix = QStringLiteral("%1|%2|").arg(registration).arg(instalment);
        for (const QString& row : financeTable())
            if (row.startsWith(prefix))
                return row.mid(prefix.size());
        return "missing";
    }

    T& open()
    {
        T& w = pv::form<T>();
        w.showModeless();
        return w;
    }

    static void pick(QComboBox* box, const QString& text) { pickEntry(box, text); }

    static void chooseView(T& w, const QString& view) { pick(w.cmbStatus, view); }

    static void find(T& w, const QString& registration)
    {
        typeInto(w.Text1, registration);
        QTest::keyClick(w.Text1, Qt::Key_Return);
    }

    static void save(T& w, Answer answer = Answer::Yes)
    {
        dialogs().answers = {answer};
        click(w.Command3);
    }

    // The confirmed rows of 6001 listed, saved as they stand and "Confirm"
    // ticked: ready to post.
    T& reviewedAndConfirmed()
    {
        T& w = open();
        typeInto(w.Text1, "6001");
        chooseView(w, "Confirmed");
        save(w);
        click(w.Check1);
        return w;
    }

    // Registration 6001's local rows as a posting of its confirmed rows
    // leaves them: all posted but the rejected one and the one the finance
    // system lacks.
    static void expectPosted()
    {
        for (const Reviewed& r : reviewed(6001))
            EXPECT_EQ(r.interfaceFlag, (r.instalment == "9" || r.instalment == "4") ? 0 : 1) << r.instalment.toStdString();
    }
    // ... and as they were before: only the one posted earlier.
    static void expectUnposted()
    {
        for (const Reviewed& r : reviewed(6001))
            EXPECT_EQ(r.interfaceFlag, r.instalment == "5" ? 1 : 0) << r.instalment.toStdString();
    }

    static void post(T& w)
    {
        dialogs().clear();
        click(w.Command4);
    }

    // Opens the row editor on a grid row.
    static frmDEdit1& edit(T& w, int row)
    {
        doubleClickCell(w.FG, row, T::Amount);
        EXPECT_TRUE(pv::Forms::isLoaded<frmDEdit1>());
        return pv::form<frmDEdit1>();
    }

    qint64 crmUser = 0, earlierFinUser = 0, finUser = 0;
};

TEST_F(TrackingTest, TheTileOpensTheWindowForAFinanceUserWithNoViewAndTheCounter)
{
    fi::installInterfaceWindows();
    frmMdi& launcher = pv::form<frmMdi>();
    QTest::mouseClick(launcher.Image0, Qt::LeftButton);
    ASSERT_TRUE(pv::Forms::isLoaded<T>());
    T& w = pv::form<T>();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.parentWidget(), &launcher);
    EXPECT_FALSE(pv::Forms::isLoaded<frmVelmor>());
    EXPECT_EQ(w.windowTitle(), "Track Cheques");
    EXPECT_EQ(w.Command4->text(), "Post ");
    EXPECT_FALSE(w.Command4->isEnabled());
    EXPECT_TRUE(w.Command3->isEnabled());
    EXPECT_EQ(w.cmbStatus->currentIndex(), -1);
    EXPECT_EQ(w.FG->rows(), 1);
    EXPECT_EQ(w.FG->cols(), 16);
    // Registrations, not rows: 6001 with three waiting, 6002 with one.
    EXPECT_EQ(w.Label2->text(), " Pending Posting 2");
    EXPECT_EQ(w.Label2->palette().color(w.Label2->backgroundRole()), QColor(255, 0, 0));
    EXPECT_TRUE(w.Command5->isHidden());
    EXPECT_TRUE(w.Command7->isHidden());

    // Enter in an empty box does nothing; Find says what is missing and
    // puts the focus there.
    QApplication::setActiveWindow(&w);
    w.Command1->setFocus();
    QTest::keyClick(w.Text1, Qt::Key_Return);
    EXPECT_TRUE(dialogs().messages.isEmpty());
    click(w.Command1);
    EXPECT_EQ(dialogs().texts(), QStringList{"Enter a registration number"});
    EXPECT_TRUE(w.Text1->hasFocus());
    // A number but no view lists nothing and says nothing.
    dialogs().clear();
    find(w, "6001");
    EXPECT_EQ(w.FG->rows(), 1);
    EXPECT_TRUE(dialogs().messages.isEmpty());

    // Resized, the list and the search strip keep 500 twips from the right
    // edge and Close and Save stay at the right.
    w.showNormal();
    w.resize(pv::twipsToPx(12000), pv::twipsToPx(6000));
    EXPECT_EQ(w.FG->width(), w.Frame1->width());
    EXPECT_NEAR(w.Frame1->width(), pv::twipsToPx(12000 - 500), 1);
    EXPECT_NEAR(w.FG->height(), pv::twipsToPx(6000 - 2600), 1);
    EXPECT_NEAR(w.Command2->geometry().right() + 1, w.width() - pv::twipsToPx(300), 1);
    EXPECT_LT(w.Command3->geometry().right(), w.Command2->x());

    // Escape closes it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    flushDeletes();
    EXPECT_FALSE(pv::Forms::isLoaded<T>());

    for (const QString file : {"English_lng.ini", "Arabic_lng.ini"}) {
        pv::session().uiLanguageIndex = file.startsWith("Arabic") ? 1 : 0;
        pvtest::expectLanguageSection(pv::form<T>(), file, {"Label2"});
        pvtest::expectLanguageSection(pv::form<frmDEdit1>(), file);
        pvtest::expectLanguageSection(pv::form<frmPending>(), file);
        pv::Forms::unloadAll();
    }
}

TEST_F(TrackingTest, EachViewListsItsRowsWithBothUsersAndSetsTheButtons)
{
    T& w = open();
    typeInto(w.Text1, "6001");
    struct Case {
        QString view;
        QStringList instalments;
        bool save, post;
    };
    for (const Case& c : {Case{"Posted", {"5"}, false, false}, Case{"Rejected", {"4"}, true, false},
                          Case{"Confirmed", {"1", "2", "3", "9"}, true, true}}) {
        SCOPED_TRACE(c.view.toStdString());
        chooseView(w, c.view);
        EXPECT_EQ(column(w.FG, T::Instalment), c.instalments);
        EXPECT_EQ(w.Command3->isEnabled(), c.save);
        EXPECT_EQ(w.Command4->isEnabled(), c.post);
        // Enter keeps the states, found or not.
        QTest::keyClick(w.Text1, Qt::Key_Return);
        EXPECT_EQ(w.Command3->isEnabled(), c.save);
        EXPECT_EQ(w.Command4->isEnabled(), c.post);
        if (c.view == "Posted") {
            EXPECT_EQ(w.FG->textMatrix(1, T::Posted), "1");
            EXPECT_EQ(w.FG->textMatrix(1, T::Status), "Confirmed");
            EXPECT_EQ(w.FG->textMatrix(1, T::FinUser), "fin0");
        }
        if (c.view == "Rejected") {
            EXPECT_EQ(w.FG->textMatrix(1, T::Status), "Rejected");
            EXPECT_EQ(w.FG->textMatrix(1, T::FinUser), "fin1");
            EXPECT_EQ(w.FG->textMatrix(1, T::FinDate), "25-04-2026");
        }
    }
    // A confirmed row in full; the one whose CRM user is gone is listed with
    // an empty name.
    const qint64 id = pv::db::scalar(con(), "SELECT ID FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = 6001 AND "
                                            "INSTALLMENT_NO = '1'")
                          .toLongLong();
    QStringList row;
    for (int c = 0; c < 16; ++c)
        row << w.FG->textMatrix(1, c);
    EXPECT_EQ(row, QStringList({QString::number(id), "6001", "1", "100.00", "01-05-2026", "000101", "Bank A", "Y", "0",
                                "crm1", "20-04-2026", "", "", "Desk 1", "Confirmed", ""}));
    EXPECT_EQ(w.FG->textMatrix(2, T::CrmUser), "");
    EXPECT_EQ(w.FG->textMatrix(2, T::CrmDate), "20-04-2026");

    // Editing the number empties the list at once.
    QTest::keyClicks(w.Text1, "1");
    EXPECT_EQ(w.FG->rows(), 1);
    QTest::keyClick(w.Text1, Qt::Key_Return);
    EXPECT_EQ(w.FG->rows(), 1) << "no registration 60011";
    EXPECT_TRUE(w.Command4->isEnabled());
    // A number that is not a whole number finds nothing either.
    find(w, "60O1");
    EXPECT_EQ(w.FG->rows(), 1);
    EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().texts().join("|").toStdString();
}

TEST_F(TrackingTest, TheRowEditorFillsTheGridAndSaveStoresOnlyWhatChanged)
{
    // Rows 1 to 3 reviewed before by another finance user; 9 never.
    ASSERT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET finID = ?, finDate = ? WHERE REGISTRATION_NO = 6001 "
                                    "AND INSTALLMENT_NO IN ('1', '2', '3')",
                             {earlierFinUser, QDate(2026, 4, 25)}));
    T& w = open();
    typeInto(w.Text1, "6001");
    chooseView(w, "Confirmed");
    ASSERT_EQ(w.FG->rows(), 5);

    doubleClickCell(w.FG, 0, T::Amount);
    EXPECT_FALSE(pv::Forms::isLoaded<frmDEdit1>()) << "the heading row opens nothing";

    frmDEdit1& e = edit(w, 2);
    EXPECT_EQ(e.Text1->text(), "000102");
    EXPECT_EQ(e.Text2->text(), "Bank A");
    EXPECT_TRUE(e.chkPrinted->isChecked());
    EXPECT_EQ(e.cmbStatus->currentText(), "Confirmed");
    EXPECT_FALSE(e.cmbStatus->isEditable()) << "only the two reviews are offered";
    EXPECT_EQ(e.cmbStatus->count(), 2);
    // A number stays as typed; anything else is emptied when left.
    struct Typed {
        QString text, kept;
    };
    for (const Typed& t : {Typed{"12a", ""}, Typed{"77", "77"}, Typed{"0077", "0077"}}) {
        typeInto(e.Text1, t.text);
        QTest::keyClick(e.Text1, Qt::Key_Tab);
        EXPECT_EQ(e.Text1->text(), t.kept) << t.text.toStdString();
    }
    QTest::keyClick(&e, Qt::Key_Escape);
    flushDeletes();
    EXPECT_FALSE(pv::Forms::isLoaded<frmDEdit1>());
    EXPECT_EQ(w.FG->textMatrix(2, T::ChequeNo), "000102") << "Escape writes nothing";

    const auto rejectRow2 = [&] {
        frmDEdit1& ed = edit(w, 2);
        typeInto(ed.Text1, "77");
        click(ed.chkPrinted);
        pick(ed.cmbStatus, "Rejected");
        click(ed.Command1);
        flushDeletes();
    };
    rejectRow2();
    EXPECT_EQ(w.FG->textMatrix(2, T::ChequeNo), "77");
    EXPECT_EQ(w.FG->textMatrix(2, T::Printed), "N");
    EXPECT_EQ(w.FG->textMatrix(2, T::Status), "Rejected");
    EXPECT_TRUE(w.hasUnsavedEdits());

    // OK writes into the row selected when it is pressed.
    frmDEdit1& other = edit(w, 1);
    typeInto(other.Text2, "Bank B");
    clickCell(w.FG, 3, T::Amount);
    click(other.Command1);
    flushDeletes();
    EXPECT_EQ(w.FG->textMatrix(3, T::Bank), "Bank B");
    EXPECT_EQ(w.FG->textMatrix(1, T::Bank), "Bank A");

    // No: nothing stored, the edits go.
    save(w, Answer::No);
    EXPECT_EQ(dialogs().texts(), QStringList{"Do you want to update the changes"});
    EXPECT_EQ(reviewOf(6001, "2").chequeNo, "000102");
    EXPECT_EQ(w.FG->textMatrix(2, T::ChequeNo), "000102");
    EXPECT_FALSE(w.hasUnsavedEdits());

    rejectRow2();
    save(w);
    EXPECT_EQ(column(w.FG, T::Instalment), QStringList({"1", "3", "9"})) << "the rejected row left the view";
    const Reviewed two = reviewOf(6001, "2");
    EXPECT_EQ(two.chequeNo, "77");
    EXPECT_EQ(two.flag, "N");
    EXPECT_EQ(two.status, fi::Rejected);
    EXPECT_EQ(two.finId, finUser);
    EXPECT_EQ(two.finDate, QDate::currentDate());
    // Unchanged rows keep their reviewer; the row nobody had reviewed is
    // stamped by this save.
    for (const char* unchanged : {"1", "3"}) {
        EXPECT_EQ(reviewOf(6001, unchanged).finId, earlierFinUser) << unchanged;
        EXPECT_EQ(reviewOf(6001, unchanged).finDate, QDate(2026, 4, 25)) << unchanged;
    }
    EXPECT_EQ(reviewOf(6001, "9").finId, finUser);
    EXPECT_EQ(w.FG->textMatrix(3, T::FinUser), "fin1");
    EXPECT_EQ(w.FG->textMatrix(3, T::FinDate), today);

    // Confirmed again from the rejected view, it comes back.
    chooseView(w, "Rejected");
    ASSERT_EQ(column(w.FG, T::Instalment), QStringList({"2", "4"}));
    frmDEdit1& back = edit(w, 1);
    pick(back.cmbStatus, "Confirmed");
    click(back.Command1);
    flushDeletes();
    save(w);
    EXPECT_EQ(column(w.FG, T::Instalment), QStringList({"4"}));
    EXPECT_EQ(reviewOf(6001, "2").status, fi::Confirmed);
}

TEST_F(TrackingTest, PostingWritesTheStoredRegistrationAndASecondPostingChangesNothing)
{
    T& w = open();
    typeInto(w.Text1, "6001");
    chooseView(w, "Confirmed");
    ASSERT_EQ(w.FG->rows(), 5);
    const QStringList before = financeTable();

    // Not reviewed yet: refused before the confirm box is looked at.
    click(w.Command4);
    EXPECT_EQ(dialogs().texts(), QStringList{"Please save this and post"});
    save(w);
    post(w);
    EXPECT_EQ(dialogs().texts(), QStringList{"Please confirm before posting"});
    click(w.Check1);

    // An edit not saved would not be posted: refused.
    frmDEdit1& e = edit(w, 1);
    typeInto(e.Text1, "555");
    click(e.Command1);
    flushDeletes();
    post(w);
    EXPECT_EQ(dialogs().texts(), QStringList{"Save the changes before posting"});
    EXPECT_EQ(financeTable(), before);

    QTest::keyClick(w.Text1, Qt::Key_Return);   // the edit is dropped
    post(w);
    EXPECT_EQ(dialogs().texts(), QStringList{"Posted to oracle successfully\nPosted: instalments 1, 2, 3\n"
                                             "Not in the finance system, left unposted: instalment 9"});
    EXPECT_FALSE(w.Command4->isEnabled()) << "until the next Find";
    EXPECT_EQ(w.FG->rows(), 5) << "the list is not read again";

    struct Expect {
        QString instalment, row;
    };
    const QVector<Expect> posted{
        {"1", "Y|000101|Bank A|Desk 1"},
        {"2", "Y|000102|Bank A|Desk 2"},
        {"3", "N|000103|Bank A|Desk 3"},   // printed "N" is posted as "N"
        {"4", "X|-|-|-"},                  // rejected here: withdrawn
        {"5", "N|-|-|-"},                  // posted before: kept
        {"6", "Y|-|-|-"},
        {"7", "X|-|-|-"},                  // no flag: as an empty one, withdrawn
        {"8", "X|-|-|-"},                  // never taken over: withdrawn
        {"10", "X|-|-|-"},
    };
    for (const Expect& x : posted)
        EXPECT_EQ(financeRow(6001, x.instalment), x.row) << "instalment " << x.instalment.toStdString();
    EXPECT_EQ(financeRow(6002, "1"), "N|-|-|-");
    expectPosted();
    EXPECT_EQ(reviewOf(6002, "1").interfaceFlag, 0);

    // Listed again: only the instalment the finance system lacks waits.
    const QStringList afterFirst = financeTable();
    QTest::keyClick(w.Text1, Qt::Key_Return);
    EXPECT_EQ(column(w.FG, T::Instalment), QStringList({"9"}));
    EXPECT_TRUE(w.Command4->isEnabled());
    post(w);
    EXPECT_EQ(dialogs().texts(),
              QStringList{"Nothing was posted.\nNot in the finance system, left unposted: instalment 9"});
    EXPECT_EQ(financeTable(), afterFirst);
    chooseView(w, "Posted");
    EXPECT_EQ(column(w.FG, T::Instalment), QStringList({"1", "2", "3", "5"}));
}

TEST_F(TrackingTest, APostingThatFailsLeavesTheFinanceTableAsItWas)
{
    struct Case {
        const char* name;
        std::function<void()> breakIt;
    };
    const QVector<Case> cases{
        {"an instalment's update refused part way",
         [&] {
             // The finance table refuses one cheque number, after the
             // withdrawals and instalment 1 have been written.
             pv::db::Connection setup("finance_setup");
             ASSERT_TRUE(setup.open(finance.connInfo()));
             ASSERT_TRUE(pv::db::exec(setup, "DROP TABLE XX_CHEQUE_INTERFACE"));
             ASSERT_TRUE(pv::db::exec(setup,
                 "CREATE TABLE XX_CHEQUE_INTERFACE (REGISTRATION_NO INTEGER, INSTALLMENT_NO VARCHAR(20), "
                 "CHEQUE_AMOUNT NUMERIC(14,2), CHEQUE_DATE DATE, CHQ_PRINTED_FLAG VARCHAR(1), "
                 "CHEQUE_NUMBER VARCHAR(20) CHECK (CHEQUE_NUMBER <> '000102'), CUSTOMER_BANK VARCHAR(100), "
                 "PAID_BY VARCHAR(100))"))
                 << setup.lastError().toStdString();
             setup.close();
             addFinanceRows(financeInstalments);
         }},
        {"the finance database not reached", [&] { writeOrPath("NoSuchSource;fin;pw\r\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakIt();
        const QStringList before = financeTable();
        T& w = reviewedAndConfirmed();
        post(w);
        ASSERT_EQ(dialogs().messages.size(), 1);
        EXPECT_FALSE(dialogs().lastText().contains("successfully")) << dialogs().lastText().toStdString();
        EXPECT_FALSE(dialogs().lastText().contains("pw")) << "the password is never shown";
        EXPECT_EQ(financeTable(), before);
        expectUnposted();
        EXPECT_TRUE(w.Command4->isEnabled()) << "the user may try again";
        pv::Forms::unloadAll();
        flushDeletes();
    }
}

TEST_F(TrackingTest, TheCounterCountsRegistrationsAndTheListTakesTheWindowToOne)
{
    T& w = open();
    QTest::mouseClick(w.Label2, Qt::LeftButton);
    ASSERT_TRUE(pv::Forms::isLoaded<frmPending>());
    frmPending& list = pv::form<frmPending>();
    EXPECT_EQ(list.windowTitle(), "Pending Records");
    EXPECT_EQ(list.FG->rows(), 4);
    // Unposted rows of any status: drafts and rejected rows count too.
    QStringList rows;
    for (int r = 1; r < list.FG->rows(); ++r)
        rows << list.FG->textMatrix(r, 0) + "|" + list.FG->textMatrix(r, 1) + "|" + list.FG->textMatrix(r, 2);
    EXPECT_EQ(rows, QStringList({"1|6001|5", "2|6002|1", "3|6003|2"}));

    // A registration of drafts only: the confirmed view is empty, ready.
    doubleClickCell(list.FG, 3, 1);
    flushDeletes();
    EXPECT_FALSE(pv::Forms::isLoaded<frmPending>());
    EXPECT_EQ(w.Text1->text(), "6003");
    EXPECT_EQ(w.cmbStatus->currentText(), "Confirmed");
    EXPECT_EQ(w.FG->rows(), 1);
    EXPECT_TRUE(w.Command3->isEnabled());
    EXPECT_TRUE(w.Command4->isEnabled());

    // Picked while the view is already shown, it lists again.
    QTest::mouseClick(w.Label2, Qt::LeftButton);
    doubleClickCell(pv::form<frmPending>().FG, 2, 1);
    flushDeletes();
    EXPECT_EQ(w.Text1->text(), "6002");
    EXPECT_EQ(column(w.FG, T::Instalment), QStringList({"1"}));

    // Nothing waiting: green and empty, the list only its headings.
    ASSERT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET INTERFACE_FLAG = 1"));
    pv::Forms::unload<T>();
    T& again = open();
    EXPECT_EQ(again.Label2->text(), "");
    EXPECT_EQ(again.Label2->palette().color(again.Label2->backgroundRole()), QColor(0, 255, 0));
    QTest::mouseClick(again.Label2, Qt::LeftButton);
    EXPECT_EQ(pv::form<frmPending>().FG->rows(), 1);
}

TEST_F(TrackingTest, ToExcelWritesTheList)
{
    T& w = open();
    typeInto(w.Text1, "6001");
    chooseView(w, "Confirmed");
    const QString path = QDir(pvtest::tempDir()).filePath("List.xlsx");
    QStringList opened;
    const auto old = pv::sheet::setOpenHandler([&opened](const QString& p) {
        opened << p;
        return true;
    });
    dialogs().files.push_back(path);
    click(w.Command6);
    pv::sheet::setOpenHandler(old);
    EXPECT_EQ(opened, QStringList{path});
    QString error;
    const auto book = pv::sheet::Workbook::open(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(book->sheetNames(), QStringList{"List"});
    const auto table = book->usedRange("List");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rows, 5);
    int instalmentCol = -1;
    for (int c = 0; c < table->cols; ++c)
        if (pv::sheet::valueText(table->at(0, c)) == "Installment#")
            instalmentCol = c;
    ASSERT_GE(instalmentCol, 0);
    EXPECT_EQ(pv::sheet::valueText(table->at(4, instalmentCol)), "9");
    EXPECT_EQ(pv::sheet::valueText(table->at(1, instalmentCol + 3)), "000101");
}

TEST_F(TrackingTest, EveryActionChecksTheUsersTypeAndClearingIsForAnAdministrator)
{
    T& w = reviewedAndConfirmed();
    const QStringList before = financeTable();

    pv::session().curUserType = "User";
    struct Action {
        const char* name;
        std::function<void()> run;
    };
    for (const Action& a : {Action{"Find", [&] { click(w.Command1); }},
                            Action{"Save", [&] { save(w); }},
                            Action{"the row editor", [&] { doubleClickCell(w.FG, 1, T::Amount); }},
                            Action{"Post", [&] { click(w.Command4); }},
                            Action{"To Excel", [&] { click(w.Command6); }},
                            Action{"the pending list", [&] { QTest::mouseClick(w.Label2, Qt::LeftButton); }},
                            Action{"Enable Reprint", [&] { w.Command5->click(); }}}) {
        dialogs().clear();
        a.run();
        EXPECT_EQ(dialogs().texts(), QStringList{"Access denied  "}) << a.name;
        dialogs().answers.clear();
    }
    EXPECT_EQ(w.FG->rows(), 5);
    EXPECT_FALSE(pv::Forms::isLoaded<frmPending>());
    EXPECT_FALSE(pv::Forms::isLoaded<frmDEdit1>());
    EXPECT_EQ(financeTable(), before);

    // The hidden clearing: not even for the finance user.
    pv::session().curUserType = "Finance";
    dialogs().clear();
    w.Command5->click();
    EXPECT_EQ(dialogs().texts(), QStringList{"Access denied  "});
    EXPECT_EQ(reviewed(6001).size(), 6);

    pv::session().curUserType = "Admin";
    typeInto(w.Text1, "7777");
    dialogs().clear();
    w.Command5->click();
    EXPECT_EQ(dialogs().texts(), QStringList{"No Records found"});
    typeInto(w.Text1, "6001");
    dialogs().clear();
    dialogs().answers = {Answer::No};
    w.Command5->click();
    EXPECT_EQ(reviewed(6001).size(), 6) << "No deletes nothing";
    dialogs().answers = {Answer::Yes};
    w.Command5->click();
    EXPECT_EQ(reviewed(6001).size(), 0);
    EXPECT_EQ(reviewed(6002).size(), 1);
    EXPECT_EQ(financeTable(), before) << "the finance system is not touched";
}

TEST_F(TrackingTest, WhenTheLocalCopyCannotBeMarkedThePostingSaysSoAndPostingAgainMarksIt)
{
    // The local copy refuses the posted flag for a while.
    const QStringList refuse = pvtest::onPostgres()
        ? QStringList{"CREATE FUNCTION refuse_posted() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'posted flag refused'; "
                      "END $$ LANGUAGE plpgsql",
                      "CREATE TRIGGER refuse_posted BEFORE UPDATE ON XX_CHEQUE_INTERFACE FOR EACH ROW "
                      "WHEN (NEW.INTERFACE_FLAG = 1) EXECUTE FUNCTION refuse_posted()"}
        : QStringList{"CREATE TRIGGER refuse_posted BEFORE UPDATE OF INTERFACE_FLAG ON XX_CHEQUE_INTERFACE "
                      "WHEN NEW.INTERFACE_FLAG = 1 BEGIN SELECT RAISE(ABORT, 'posted flag refused'); END"};
    for (const QString& sql : refuse)
        ASSERT_TRUE(pv::db::exec(con(), sql)) << con().lastError().toStdString();

    T& w = reviewedAndConfirmed();
    post(w);
    ASSERT_EQ(dialogs().messages.size(), 1);
    EXPECT_TRUE(dialogs().lastText().startsWith("The finance system holds instalments 1, 2, 3 of registration 6001 as "
                                                "posted, but the local copy does not mark instalments 1, 2, 3 as posted: "))
        << dialogs().lastText().toStdString();
    EXPECT_TRUE(dialogs().lastText().contains("the local copy could not be marked: the database refused it or did not "
                                              "answer."))
        << "said in words";
    EXPECT_TRUE(w.Command4->isEnabled());
    const QStringList written = financeTable();
    EXPECT_EQ(financeRow(6001, "1"), "Y|000101|Bank A|Desk 1");
    expectUnposted();

    ASSERT_TRUE(pv::db::exec(con(), pvtest::onPostgres() ? "DROP TRIGGER refuse_posted ON XX_CHEQUE_INTERFACE"
                                                         : "DROP TRIGGER refuse_posted"));
    post(w);
    EXPECT_TRUE(dialogs().lastText().startsWith("Posted to oracle successfully\nPosted: instalments 1, 2, 3"));
    EXPECT_EQ(financeTable(), written) << "the same values again, nothing withdrawn that was posted";
    expectPosted();
}

// The local file moved away while the window lists a registration: Post
// makes no file in its place and says, naming it, that the file is gone;
// the finance table is left as it was. Put back, Post posts.
TEST_F(TrackingTest, PostWithTheLocalFileMovedAwayMakesNoFileAndSaysItIsGone)
{
    if (pvtest::onPostgres())
        GTEST_SKIP() << "a server database is no file to move away";
    T& w = reviewedAndConfirmed();
    const QString file = con().connInfo().database;
    const QStringList before = financeTable();
    ASSERT_TRUE(QFile::rename(file, file + ".moved"));
    post(w);
    ASSERT_EQ(dialogs().messages.size(), 1) << dialogs().texts().join('|').toStdString();
    const QString said = dialogs().lastText();
    EXPECT_TRUE(said.startsWith("Nothing was posted: ")) << said.toStdString();
    EXPECT_TRUE(said.contains(file) && said.contains("moved, renamed or deleted")) << said.toStdString();
    EXPECT_FALSE(said.contains("refused it or did not answer")) << said.toStdString();
    EXPECT_FALSE(QFile::exists(file)) << "no file made in its place";
    EXPECT_EQ(financeTable(), before);
    EXPECT_TRUE(w.Command4->isEnabled()) << "the user may try again";

    ASSERT_TRUE(QFile::rename(file + ".moved", file));
    post(w);
    EXPECT_TRUE(dialogs().lastText().startsWith("Posted to oracle successfully")) << dialogs().lastText().toStdString();
    expectPosted();
}

TEST_F(TrackingTest, ASaveFromAStaleListingLeavesTheRowsChangedElsewhereAsTheyAre)
{
    T& w = open();
    typeInto(w.Text1, "6001");
    chooseView(w, "Confirmed");
    ASSERT_EQ(column(w.FG, T::Instalment), QStringList({"1", "2", "3", "9"}));

    // Meanwhile, at another desktop, instalment 1 is reviewed and posted and
    // instalment 2 reviewed with another number.
    {
        const std::unique_ptr<pv::db::Connection> other = otherDesktop();
        ASSERT_TRUE(pv::db::exec(*other, "UPDATE XX_CHEQUE_INTERFACE SET INTERFACE_FLAG = 1, finID = ? "
                                         "WHERE REGISTRATION_NO = 6001 AND INSTALLMENT_NO = '1'",
                                 {earlierFinUser}));
        ASSERT_TRUE(pv::db::exec(*other, "UPDATE XX_CHEQUE_INTERFACE SET CHEQUE_NUMBER = '000902', finID = ? "
                                         "WHERE REGISTRATION_NO = 6001 AND INSTALLMENT_NO = '2'",
                                 {earlierFinUser}));
    }
    // Here, from the listing as it was read: 1 rejected, 3 renumbered.
    frmDEdit1& e1 = edit(w, 1);
    pick(e1.cmbStatus, "Rejected");
    click(e1.Command1);
    flushDeletes();
    frmDEdit1& e3 = edit(w, 3);
    typeInto(e3.Text1, "333");
    click(e3.Command1);
    flushDeletes();
    dialogs().clear();
    save(w);
    EXPECT_EQ(dialogs().texts(),
              QStringList({"Do you want to update the changes",
                           "Changed by someone else since it was listed, left as it is: instalments 1, 2. "
                           "Find again to see it as it stands."}));
    const Reviewed one = reviewOf(6001, "1");
    EXPECT_EQ(one.status, fi::Confirmed) << "a posted row is never rejected";
    EXPECT_EQ(one.interfaceFlag, 1);
    EXPECT_EQ(one.finId, earlierFinUser);
    EXPECT_EQ(reviewOf(6001, "2").chequeNo, "000902");
    EXPECT_EQ(reviewOf(6001, "3").chequeNo, "333");
    EXPECT_EQ(reviewOf(6001, "3").finId, finUser);
    EXPECT_EQ(reviewOf(6001, "9").finId, finUser);
}

TEST_F(TrackingTest, APostingOnALockedRowEndsAtTheTimeOutAndCanBeCancelledWhileTheWindowRuns)
{
    fi::financeTimeouts().statementSeconds = 2;
    T& w = reviewedAndConfirmed();
    const QStringList before = financeTable();

    // Another user of the finance system holds instalment 2 locked (SQLite:
    // the whole file).
    pv::db::Connection locker("finance_locker");
    ASSERT_TRUE(locker.open(finance.connInfo()));
    pv::db::Transaction held(locker, pv::db::Transaction::Mode::Writer);
    ASSERT_TRUE(pv::db::exec(locker, "UPDATE XX_CHEQUE_INTERFACE SET PAID_BY = 'held' "
                                     "WHERE REGISTRATION_NO = 6001 AND INSTALLMENT_NO = '2'"))
        << locker.lastError().toStdString();

    // While the posting waits, the window's events run and a progress box
    // offers Cancel; `press` presses it.
    const auto postWatching = [&](bool press) {
        bool shown = false;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            auto* box = w.findChild<QProgressDialog*>("financeProgress");
            if (!box || !box->isVisible() || shown)
                return;
            shown = true;
            if (press) {
                QPushButton* cancel = box->findChild<QPushButton*>();
                ASSERT_TRUE(cancel);
                click(cancel);
            }
        });
        probe.start(100);
        post(w);
        EXPECT_TRUE(shown);
    };

    postWatching(false);
    ASSERT_EQ(dialogs().messages.size(), 1);
    // Said in words: which step the finance system did not take, never the
    // driver's text or the statement.
    EXPECT_TRUE(QRegularExpression("^Nothing was posted: the finance system did not (withdraw|take) instalment \\d+ of "
                                   "registration 6001: it answered with an error or did not answer within 2 seconds\\. "
                                   "Nothing was written there\\.$")
                    .match(dialogs().lastText())
                    .hasMatch())
        << dialogs().lastText().toStdString();
    // Cancel is pressed well inside the time-out however slowly the
    // machine shows the progress box.
    fi::financeTimeouts().statementSeconds = 600;
    postWatching(true);
    EXPECT_EQ(dialogs().texts(), QStringList{"Posting cancelled: nothing was written to the finance system."});

    ASSERT_TRUE(held.commit());
    QStringList expected = before;
    for (QString& row : expected)
        if (row.startsWith("6001|2|"))
            row.replace(QRegularExpression("\\|[^|]*$"), "|held");
    EXPECT_EQ(financeTable(), expected);
    expectUnposted();
    EXPECT_TRUE(w.Command4->isEnabled()) << "the user may try again";
}

TEST_F(TrackingTest, AnInstalmentWithoutItsNumberInTheFinanceSystemIsNeverReportedPosted)
{
    // The finance row has no instalment number; the local row carries an
    // empty one.
    pv::db::Connection setup("finance_nulls");
    ASSERT_TRUE(setup.open(finance.connInfo()));
    ASSERT_TRUE(pv::db::exec(setup, "INSERT INTO XX_CHEQUE_INTERFACE (REGISTRATION_NO, INSTALLMENT_NO, CHEQUE_AMOUNT, "
                                    "CHEQUE_DATE, CHQ_PRINTED_FLAG) VALUES (6004, NULL, 100, ?, 'N')",
                             {QDate(2026, 5, 1)}));
    addRow(6004, "", fi::Confirmed, 0, "000401", "Y", crmUser, finUser);
    T& w = open();
    typeInto(w.Text1, "6004");
    chooseView(w, "Confirmed");
    ASSERT_EQ(w.FG->rows(), 2);
    click(w.Check1);
    post(w);
    EXPECT_EQ(dialogs().texts(), QStringList{"Nothing was posted.\nNot in the finance system, left unposted: instalment (without a number)"});
    EXPECT_EQ(reviewOf(6004, "").interfaceFlag, 0);
    EXPECT_EQ(financeRow(6004, "-"), "N|-|-|-");
}

// The finance table's rows fail to read halfway (here its fifth row's
// instalment cannot be computed): the posting stops on that failure, with
// its reason, instead of posting from the rows read so far.
TEST_F(TrackingTest, AFinanceTableThatFailsHalfwayThroughItsReadingStopsThePosting)
{
    pv::db::Connection f("finance_failing");
    ASSERT_TRUE(f.open(finance.connInfo()));
    const QString failing = pvtest::onPostgres()
        ? QStringLiteral("(1 / (length(INSTALLMENT_NO) - 1))::text")
        : QStringLiteral("abs(-9223372036854775803 - 5 * length(INSTALLMENT_NO))");
    for (const QString& sql :
         {QStringLiteral("ALTER TABLE XX_CHEQUE_INTERFACE RENAME TO fin_rows"),
          QStringLiteral("CREATE VIEW XX_CHEQUE_INTERFACE AS SELECT REGISTRATION_NO, CASE WHEN INSTALLMENT_NO = '5' "
                         "THEN %1 ELSE INSTALLMENT_NO END AS INSTALLMENT_NO, CHQ_PRINTED_FLAG FROM fin_rows")
              .arg(failing)})
        ASSERT_TRUE(pv::db::exec(f, sql)) << f.lastError().toStdString();
    fi::PostPlan plan;
    plan.registration = 6001;
    plan.rows = {{"1", "000101", "Bank A", "Y", "Desk 1"}, {"2", "000102", "Bank A", "Y", "Desk 1"}};
    fi::FinanceTask task;
    const fi::PostResult r = fi::writeToFinance(f, plan, task, unclaimed);
    EXPECT_EQ(r.outcome, fi::PostResult::Outcome::Failed);
    EXPECT_TRUE(r.posted.isEmpty());
    // PostgreSQL fails the statement at once, SQLite at the fifth row; either
    // is said in words.
    EXPECT_TRUE(QRegularExpression("^the finance system did not give the instalments of registration 6001( to their "
                                   "end)?: it answered with an error or did not answer within 30 seconds\\. Nothing "
                                   "was written there\\.$")
                    .match(r.error)
                    .hasMatch())
        << r.error.toStdString();
}

// ---- A posting among other desktops, and a finance system that does not
// answer.

namespace {

// Another desktop's program at work on a thread of its own, with its own
// connections; join() waits for it.
class OtherDesktop {
public:
    void start(std::function<void()> work)
    {
        thread_ = std::thread([this, work = std::move(work)] {
            work();
            done_ = true;
        });
    }
    // Waits, the window's events running, until the work has ended; bounded
    // only so that work that never ends still ends the test.
    void waitDone() const
    {
        for (QDeadlineTimer patience(pvtest::patienceMs); !patience.hasExpired() && !done_;)
            QTest::qWait(20);
    }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    ~OtherDesktop() { join(); }

private:
    std::thread thread_;
    std::atomic<bool> done_{false};
};

// The finance table's instalment 2 held by another user of the finance
// system (SQLite: the whole file) until released.
struct FinanceLock {
    explicit FinanceLock(const pv::db::ConnectionInfo& finance) : con("finance_locker")
    {
        EXPECT_TRUE(con.open(finance));
        held.emplace(con, pv::db::Transaction::Mode::Writer);
        EXPECT_TRUE(pv::db::exec(con, "UPDATE XX_CHEQUE_INTERFACE SET PAID_BY = PAID_BY "
                                      "WHERE REGISTRATION_NO = 6001 AND INSTALLMENT_NO = '2'"))
            << con.lastError().toStdString();
    }
    void release() { held.reset(); }
    pv::db::Connection con;
    std::optional<pv::db::Transaction> held;
};

} // namespace

// Runs `during` once, from the window's events, as soon as the posting's
// progress box shows; then the posting goes on to its end.
static void postWhile(T& w, const std::function<void(QProgressDialog*)>& during)
{
    bool ran = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* box = w.findChild<QProgressDialog*>("financeProgress");
        if (ran || !box || !box->isVisible())
            return;
        ran = true;
        during(box);
    });
    probe.start(50);
    pvtest::dialogs().clear();
    click(w.Command4);
    EXPECT_TRUE(ran) << "the posting showed its progress";
}

TEST_F(TrackingTest, AReviewSavedAtAnotherDesktopWhilePostingLeavesThePostedRowsAndSaysTheyAreBeingPosted)
{
    T& w = reviewedAndConfirmed();
    // The other desktop's listing, read before the posting began: there
    // instalment 1 is rejected and instalment 2 given cheque 000777.
    QVector<fi::Review> reviews;
    for (const fi::TrackedRow& row : fi::trackingListing(con(), "6001", fi::TrackView::Confirmed).rows) {
        if (row.instalment == "1")
            reviews.push_back({row.registrationId, "1", row.chequeNo, row.bank, row.printedFlag, "Rejected", row.stamp});
        if (row.instalment == "2")
            reviews.push_back({row.registrationId, "2", "000777", row.bank, row.printedFlag, "Confirmed", row.stamp});
    }
    ASSERT_EQ(reviews.size(), 2);

    FinanceLock lock(finance.connInfo());
    OtherDesktop desk;
    fi::SaveResult other;
    const pv::db::ConnectionInfo local = con().connInfo();
    const qint64 otherUser = earlierFinUser;
    postWhile(w, [&](QProgressDialog*) {
        desk.start([&, local] {
            pv::db::Connection c("other_desktop_save");
            ASSERT_TRUE(c.open(local));
            other = fi::storeReviews(c, reviews, otherUser, QDate::currentDate());
        });
        // Its save ends while the posting still waits on the finance system.
        desk.waitDone();
        lock.release();
    });
    desk.join();

    EXPECT_EQ(dialogs().texts(), QStringList{"Posted to oracle successfully\nPosted: instalments 1, 2, 3\n"
                                             "Not in the finance system, left unposted: instalment 9"});
    ASSERT_TRUE(other.ok) << other.error.toStdString();
    EXPECT_EQ(other.beingPosted, QStringList({"1", "2"})) << "the other desktop is told they are being posted";
    EXPECT_TRUE(other.changed.isEmpty());
    EXPECT_EQ(other.saved, 0);
    EXPECT_EQ(fi::leftAsTheyAreNote(other),
              "Being posted to the finance system at another desktop, left as it is: instalments 1, 2");
    // Both sides hold what was posted.
    EXPECT_EQ(reviewOf(6001, "1").status, fi::Confirmed);
    EXPECT_EQ(reviewOf(6001, "1").interfaceFlag, 1);
    EXPECT_EQ(financeRow(6001, "1"), "Y|000101|Bank A|Desk 1");
    EXPECT_EQ(reviewOf(6001, "2").chequeNo, "000102");
    EXPECT_EQ(reviewOf(6001, "2").interfaceFlag, 1);
    EXPECT_EQ(financeRow(6001, "2"), "Y|000102|Bank A|Desk 2");
}

TEST_F(TrackingTest, TwoDesktopsPostingOneRegistrationWriteEachInstalmentOnce)
{
    T& w = reviewedAndConfirmed();
    logFinanceWrites();

    FinanceLock lock(finance.connInfo());
    OtherDesktop desk;
    fi::PostResult::Outcome other = fi::PostResult::Outcome::Failed;
    QString otherError;
    QStringList otherPlanned;
    const pv::db::ConnectionInfo local = con().connInfo();
    ASSERT_TRUE(fi::readOraPathFile());
    const fi::OraPath path = fi::oraPath();
    postWhile(w, [&](QProgressDialog*) {
        // The other desktop posts the same registration, as its Post does.
        desk.start([&, local, path] {
            pv::db::Connection c("other_desktop_post");
            ASSERT_TRUE(c.open(local));
            fi::PostPlan plan;
            other = fi::planPosting(c, 6001, plan, &otherError);
            for (const fi::ToPost& p : plan.rows)
                otherPlanned << p.instalment;
            if (other != fi::PostResult::Outcome::Posted)
                return;
            pv::db::Connection f("other_desktop_finance");
            ASSERT_FALSE(fi::openFinance(f, path).has_value());
            fi::FinanceTask task;
            fi::PostResult r = fi::writeToFinance(f, plan, task, renewedOn(c, plan));
            fi::finishPosting(c, plan, r);
            other = r.outcome;
            otherError = r.error;
        });
        // Its posting ends while this one still waits on the finance system.
        desk.waitDone();
        lock.release();
    });
    desk.join();

    EXPECT_EQ(dialogs().texts(), QStringList{"Posted to oracle successfully\nPosted: instalments 1, 2, 3\n"
                                             "Not in the finance system, left unposted: instalment 9"});
    // There the registration is being posted: nothing is planned.
    EXPECT_TRUE(otherPlanned.isEmpty());
    EXPECT_EQ(other, fi::PostResult::Outcome::BeingPosted) << otherError.toStdString();
    EXPECT_EQ(financeWrites(), QStringList({"1", "2", "3"}));
    expectPosted();
}

// While a posting waits on the finance system, the local database takes
// other desktops' writes at once: the posting holds its rows by its claim,
// not by a transaction. The claimed rows themselves are refused to another
// posting; the claim is gone once the posting ends.
TEST_F(TrackingTest, WhileAPostingWaitsOnTheFinanceSystemOtherDesktopsWriteAndItsRowsAreHeldByItsClaim)
{
    T& w = reviewedAndConfirmed();
    FinanceLock lock(finance.connInfo());
    OtherDesktop desk;
    bool added = false, waiting = false;
    fi::PostResult::Outcome otherPosting = fi::PostResult::Outcome::Failed;
    const pv::db::ConnectionInfo local = con().connInfo();
    postWhile(w, [&](QProgressDialog*) {
        desk.start([&, local] {
            pv::db::Connection c("other_desktop");
            ASSERT_TRUE(c.open(local));
            added = pv::db::insert(c, "tblAccount", {{"compAutokey", 1}, {"AccNo", "NEW-1"}, {"active", "1"}}, "AccAutokey")
                        .isValid();
            EXPECT_TRUE(added) << c.lastError().toStdString();
            fi::PostPlan plan;
            otherPosting = fi::planPosting(c, 6001, plan, nullptr);
        });
        desk.join();
        waiting = fi::financeCallRunning();
        lock.release();
    });
    EXPECT_TRUE(added) << "the unrelated write went through";
    EXPECT_TRUE(waiting) << "while the posting still waited on the finance system";
    EXPECT_EQ(otherPosting, fi::PostResult::Outcome::BeingPosted);
    EXPECT_TRUE(dialogs().lastText().startsWith("Posted to oracle successfully")) << dialogs().lastText().toStdString();
    expectPosted();
    EXPECT_EQ(pv::db::scalar(con(), "SELECT count(*) FROM XX_CHEQUE_INTERFACE WHERE postClaim <> 0").toInt(), 0);
}

// A claim holds the rows against every road that writes them until it
// lapses (its posting's program ended without releasing it).
TEST_F(TrackingTest, APostingsClaimHoldsItsRowsAgainstEveryWriterUntilItLapses)
{
    struct Case {
        const char* name;
        qint64 age;   // seconds
        bool holds;
    };
    for (const Case& c : {Case{"a claim just taken", 0, true}, Case{"a claim of a clock set back", -60, true},
                          Case{"a claim that has lapsed", fi::stalePostClaimSeconds + 1, false}}) {
        SCOPED_TRACE(c.name);
        reviewedAndConfirmed();
        const std::optional<qint64> now = fi::claimClock(con());
        ASSERT_TRUE(now);
        ASSERT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET postClaim = ? WHERE REGISTRATION_NO = 6001 "
                                        "AND STATUS = 1 AND INTERFACE_FLAG = 0",
                                 {*now - c.age}));
        fi::PostPlan plan;
        // On SQLite the stamp is another desktop's clock: it lapses only once
        // this desktop has also seen it stay as it is (here: seen twice).
        fi::postClaimTimes().silentSeconds = 0;
        if (!c.holds && !pvtest::onPostgres()) {
            EXPECT_EQ(fi::planPosting(con(), 6001, plan, nullptr), fi::PostResult::Outcome::BeingPosted);
        }
        EXPECT_EQ(fi::planPosting(con(), 6001, plan, nullptr),
                  c.holds ? fi::PostResult::Outcome::BeingPosted : fi::PostResult::Outcome::Posted);
        fi::PostResult cancelled;
        cancelled.outcome = fi::PostResult::Outcome::Cancelled;
        fi::finishPosting(con(), plan, cancelled);
        if (!c.holds) {
            EXPECT_NE(plan.claim, 0);
            EXPECT_EQ(pv::db::scalar(con(), "SELECT count(*) FROM XX_CHEQUE_INTERFACE WHERE postClaim <> 0").toInt(), 0)
                << "released";
            continue;
        }
        const fi::TrackedRow row = fi::trackingListing(con(), "6001", fi::TrackView::Confirmed).rows.value(0);
        const fi::SaveResult saved = fi::storeReviews(
            con(), {{row.registrationId, row.instalment, "000999", row.bank, row.printedFlag, "Confirmed", row.stamp}},
            finUser, QDate::currentDate());
        ASSERT_TRUE(saved.ok) << saved.error.toStdString();
        EXPECT_EQ(saved.saved, 0);
        EXPECT_EQ(saved.beingPosted, QStringList{row.instalment});
        QString error;
        EXPECT_FALSE(fi::clearRegistration(con(), "6001", &error));
        EXPECT_EQ(error, "Registration 6001 is being posted to the finance system at another desktop: nothing was cleared.");
        EXPECT_EQ(reviewed(6001).size(), 6);
    }
}

// However long the finance system takes, the posting renews its claim, so
// that no desktop takes it for one left by a stopped posting.
TEST_F(TrackingTest, APostingRenewsItsClaimWhileTheFinanceSystemAnswers)
{
    fi::postClaimTimes().beatSeconds = 1;
    // The SQLite stand-in's statements wait for a lock as long as its data
    // source says.
    if (!pvtest::onPostgres())
        writeOrPath(QStringLiteral("%1;%2;Zq9={x}pw\r\n").arg(addPatientSqliteSource(), financeUser()));
    T& w = reviewedAndConfirmed();
    FinanceLock lock(finance.connInfo());
    const std::unique_ptr<pv::db::Connection> other = otherDesktop();
    QSet<qint64> stamps;
    fi::PostResult::Outcome otherPosting = fi::PostResult::Outcome::Failed;
    postWhile(w, [&](QProgressDialog*) {
        // Bounded only so that a claim never renewed ends the test.
        for (int tries = 0; tries < 1500 && stamps.size() < 3; ++tries) {
            stamps.insert(pv::db::scalar(*other, "SELECT max(postClaim) FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = 6001")
                              .toLongLong());
            QTest::qWait(20);
        }
        fi::PostPlan plan;
        otherPosting = fi::planPosting(*other, 6001, plan, nullptr);
        lock.release();
    });
    EXPECT_GE(stamps.size(), 3) << "taken, then renewed twice while the posting waited";
    EXPECT_EQ(otherPosting, fi::PostResult::Outcome::BeingPosted);
    EXPECT_TRUE(dialogs().lastText().startsWith("Posted to oracle successfully")) << dialogs().lastText().toStdString();
    expectPosted();
    EXPECT_EQ(pv::db::scalar(con(), "SELECT count(*) FROM XX_CHEQUE_INTERFACE WHERE postClaim <> 0").toInt(), 0);
}

// A claim's stamp is its posting desktop's clock on SQLite: one that runs 11
// minutes behind (or, on a server's one clock, a posting that began 11
// minutes ago) looks lapsed. While its posting renews it, no other desktop
// takes it; once it stays as it is, it lapses as one left by a stopped
// posting does.
TEST_F(TrackingTest, AClaimThatLooksOldHoldsWhileItsPostingRenewsItAndLapsesOnceSilent)
{
    fi::postClaimTimes().silentSeconds = 0;   // a stamp seen twice unchanged has been silent long enough
    reviewedAndConfirmed();
    const std::unique_ptr<pv::db::Connection> other = otherDesktop();
    const auto restamp = [&](fi::PostPlan& plan, qint64 stamp) {
        ASSERT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET postClaim = ? WHERE postClaim = ?", {stamp, plan.claim}));
        plan.claim = stamp;
    };
    fi::PostPlan posting;
    ASSERT_EQ(fi::planPosting(con(), 6001, posting, nullptr), fi::PostResult::Outcome::Posted);
    const qint64 behind = posting.claim - (fi::stalePostClaimSeconds + 60);
    restamp(posting, behind);
    fi::PostPlan taken;
    if (!pvtest::onPostgres()) {
        // Another desktop's clock: seen for the first time, it holds; renewed
        // on that clock, it is new again.
        EXPECT_EQ(fi::planPosting(*other, 6001, taken, nullptr), fi::PostResult::Outcome::BeingPosted);
        restamp(posting, behind + 30);
        EXPECT_EQ(fi::planPosting(*other, 6001, taken, nullptr), fi::PostResult::Outcome::BeingPosted);
    }
    ASSERT_EQ(fi::renewClaim(con(), posting), fi::Renewal::Renewed);
    EXPECT_EQ(fi::planPosting(*other, 6001, taken, nullptr), fi::PostResult::Outcome::BeingPosted);
    EXPECT_TRUE(taken.rows.isEmpty());

    // The posting ends: every instalment it wrote is marked.
    ASSERT_TRUE(fi::readOraPathFile());
    pv::db::Connection f("finance_posting");
    ASSERT_FALSE(fi::openFinance(f, fi::oraPath()).has_value());
    fi::FinanceTask task;
    fi::PostResult r = fi::writeToFinance(f, posting, task, renewedOn(con(), posting));
    fi::finishPosting(con(), posting, r);
    EXPECT_EQ(r.outcome, fi::PostResult::Outcome::Posted) << r.error.toStdString();
    expectPosted();

    // A claim nobody renews lapses.
    ASSERT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET INTERFACE_FLAG = 0 WHERE INSTALLMENT_NO <> '5'"));
    ASSERT_EQ(fi::planPosting(con(), 6001, posting, nullptr), fi::PostResult::Outcome::Posted);
    restamp(posting, posting.claim - (fi::stalePostClaimSeconds + 120));
    if (!pvtest::onPostgres()) {
        EXPECT_EQ(fi::planPosting(*other, 6001, taken, nullptr), fi::PostResult::Outcome::BeingPosted);
    }
    EXPECT_EQ(fi::planPosting(*other, 6001, taken, nullptr), fi::PostResult::Outcome::Posted);
    EXPECT_EQ(taken.rows.size(), 4);
}

// A posting whose claim was taken meanwhile does not say "Posted" for what
// it could not mark; the next posting marks it without writing it twice.
TEST_F(TrackingTest, MarksThatDoNotAllLandAreSaidAndTheNextPostingMendsThemWithoutWritingTwice)
{
    T& w = reviewedAndConfirmed();
    logFinanceWrites();
    fi::PostPlan plan;
    ASSERT_EQ(fi::planPosting(con(), 6001, plan, nullptr), fi::PostResult::Outcome::Posted);
    pv::db::Connection f("finance_posting");
    ASSERT_TRUE(fi::readOraPathFile());
    ASSERT_FALSE(fi::openFinance(f, fi::oraPath()).has_value());
    fi::FinanceTask task;
    fi::PostResult r = fi::writeToFinance(f, plan, task, renewedOn(con(), plan));
    ASSERT_EQ(r.outcome, fi::PostResult::Outcome::Posted);
    // Meanwhile instalments 2 and 3 were taken by another desktop's posting.
    ASSERT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET postClaim = ? WHERE REGISTRATION_NO = 6001 AND "
                                    "INSTALLMENT_NO IN ('2', '3')",
                             {plan.claim + 7}));
    fi::finishPosting(con(), plan, r);
    EXPECT_EQ(r.outcome, fi::PostResult::Outcome::LocalFailed);
    EXPECT_EQ(r.posted, QStringList({"1", "2", "3"}));
    EXPECT_EQ(r.unmarked, QStringList({"2", "3"}));
    EXPECT_EQ(r.error, "their rows here are no longer held by this posting (another desktop took or changed them "
                       "meanwhile).");
    EXPECT_EQ(reviewOf(6001, "1").interfaceFlag, 1);
    EXPECT_EQ(reviewOf(6001, "2").interfaceFlag, 0);
    EXPECT_EQ(reviewOf(6001, "3").interfaceFlag, 0);

    // That posting stopped; its claim is gone. Posted again, the finance
    // table already holds them: they are marked, not written again.
    ASSERT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET postClaim = 0"));
    find(w, "6001");
    post(w);
    EXPECT_EQ(dialogs().texts(), QStringList{"Posted to oracle successfully\nPosted: instalments 2, 3\n"
                                             "Not in the finance system, left unposted: instalment 9"});
    EXPECT_EQ(financeWrites(), QStringList({"1", "2", "3"}));
    expectPosted();
}

TEST_F(TrackingTest, CancelEndsAPostingWhateverTheServerDoesAndTheWindowThenCloses)
{
    struct Case {
        const char* name;
        bool stopServer;   // the finance connection's server process stopped (PostgreSQL)
    };
    for (const Case& c : {Case{"a row locked by another user", false}, Case{"a server that stopped answering", true}}) {
        SCOPED_TRACE(c.name);
        if (c.stopServer && !pvtest::onPostgres())
            continue;
        // A statement may wait long on its own.
        fi::financeTimeouts().statementSeconds = 120;
        T& w = reviewedAndConfirmed();
        const QStringList before = financeTable();
        FinanceLock lock(finance.connInfo());
        const int lockerPid =
            pvtest::onPostgres() ? pv::db::scalar(lock.con, "SELECT pg_backend_pid()").toInt() : 0;
        pv::db::Connection watch("finance_watch");
        ASSERT_TRUE(watch.open(finance.connInfo()));
        int stopped = 0;
        bool rescued = false;
        QTimer rescue;
        rescue.setSingleShot(true);
        // Should Cancel not end the wait, the test ends it.
        QObject::connect(&rescue, &QTimer::timeout, [&] {
            rescued = true;
            if (stopped)
                ::kill(stopped, SIGCONT);
            lock.release();
        });
        postWhile(w, [&](QProgressDialog* box) {
            if (pvtest::onPostgres()) {
                // The posting's statement waits for the lock on its server
                // process.
                for (QDeadlineTimer patience(pvtest::patienceMs); !patience.hasExpired();) {
                    const QVariant pid = pv::db::scalar(
                        watch, "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> ? "
                               "AND pid <> pg_backend_pid() AND wait_event_type = 'Lock'",
                        {lockerPid});
                    if (pid.isValid() && pid.toInt() > 0) {
                        if (c.stopServer) {
                            stopped = pid.toInt();
                            ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
                        }
                        break;
                    }
                    QTest::qWait(20);
                }
                ASSERT_TRUE(!c.stopServer || stopped);
            }
            rescue.start(pvtest::patienceMs);
            click(box->findChild<QPushButton*>());
        });
        rescue.stop();
        EXPECT_FALSE(rescued) << "Cancel ended the wait";
        EXPECT_EQ(dialogs().texts(), QStringList{"Posting cancelled: nothing was written to the finance system."});
        EXPECT_FALSE(fi::financeCallRunning());
        EXPECT_TRUE(w.close()) << "the window closes";
        flushDeletes();

        // The server and the other user go on; what was left running rolls
        // back.
        if (stopped)
            ::kill(stopped, SIGCONT);
        lock.release();
        for (QDeadlineTimer patience(pvtest::patienceMs); !patience.hasExpired() && fi::financeThreadsRunning() > 0;)
            QTest::qWait(20);
        EXPECT_EQ(fi::financeThreadsRunning(), 0);
        EXPECT_EQ(financeTable(), before);
        expectUnposted();

        // Posted again, both sides come together.
        T& again = reviewedAndConfirmed();
        post(again);
        EXPECT_TRUE(dialogs().lastText().startsWith("Posted to oracle successfully")) << dialogs().lastText().toStdString();
        EXPECT_EQ(financeRow(6001, "2"), "Y|000102|Bank A|Desk 2");
        EXPECT_EQ(reviewOf(6001, "2").interfaceFlag, 1);
        pv::Forms::unloadAll();
        flushDeletes();
        // The next case starts from the rows unposted, on both sides (what
        // the finance table holds already is not written again).
        ASSERT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET INTERFACE_FLAG = 0 WHERE INSTALLMENT_NO <> '5'"));
        pv::db::Connection setup("finance_setup");
        ASSERT_TRUE(setup.open(finance.connInfo()));
        ASSERT_TRUE(pv::db::exec(setup, "UPDATE XX_CHEQUE_INTERFACE SET CHEQUE_NUMBER = NULL"));
    }
}

TEST_F(TrackingTest, ACommitWithoutAnAnswerSaysTheOutcomeIsUnknownAndPostingAgainBringsBothSidesTogether)
{
    // PostgreSQL refuses the commit; SQLite cannot take its write lock to
    // commit while another user reads.
    pv::db::Connection reader("finance_reader");
    std::optional<pv::db::Transaction> reading;
    pv::db::Connection setup("finance_setup");
    ASSERT_TRUE(setup.open(finance.connInfo()));
    if (pvtest::onPostgres()) {
        for (const char* sql : {"CREATE FUNCTION refuse_commit() RETURNS trigger AS $$ BEGIN "
                                "RAISE EXCEPTION 'commit refused'; END $$ LANGUAGE plpgsql",
                                "CREATE CONSTRAINT TRIGGER refuse_commit AFTER UPDATE ON XX_CHEQUE_INTERFACE "
                                "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse_commit()"})
            ASSERT_TRUE(pv::db::exec(setup, sql)) << setup.lastError().toStdString();
    } else {
        ASSERT_TRUE(reader.open(finance.connInfo()));
        reading.emplace(reader);
        pv::db::RecordSet rs(reader);
        ASSERT_TRUE(rs.open("SELECT count(*) FROM XX_CHEQUE_INTERFACE"));
    }
    T& w = reviewedAndConfirmed();
    post(w);
    ASSERT_EQ(dialogs().messages.size(), 1);
    EXPECT_TRUE(dialogs().lastText().startsWith(
        "The finance system did not confirm the posting of registration 6001, so whether it was written there is not "
        "known. The instalments are not marked posted here. Post again to bring both sides together."))
        << dialogs().lastText().toStdString();
    expectUnposted();
    EXPECT_TRUE(w.Command4->isEnabled());

    reading.reset();
    if (pvtest::onPostgres()) {
        ASSERT_TRUE(pv::db::exec(setup, "DROP TRIGGER refuse_commit ON XX_CHEQUE_INTERFACE"));
    }
    post(w);
    EXPECT_TRUE(dialogs().lastText().startsWith("Posted to oracle successfully\nPosted: instalments 1, 2, 3"))
        << dialogs().lastText().toStdString();
    EXPECT_EQ(financeRow(6001, "1"), "Y|000101|Bank A|Desk 1");
    expectPosted();
}

// The shared server (the finance system and the local copy on one server)
// falls silent while a posting reads the finance table, and nobody presses
// Cancel: the posting ends in words within a bound of its own (the finance
// statement's time-out and an answer's time after it), or, once its claim
// cannot be renewed on the silent local copy, as Cancel would end it; never
// said as cancelled, nothing written. A posting the finance system works on
// for longer than that bound, each statement within its time-out, is not
// cut.
TEST_F(TrackingTest, ASharedServerGoneSilentEndsAPostingInWordsWithoutCancelAndAnHonestOneIsNotCut)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can fall silent";
    const pvtest::AskedSoon soon;
    struct Case {
        const char* name;
        int statementSeconds;
        int beatSeconds;
        bool silent;
        QString said;   // how the one message begins
    };
    const Case cases[] = {
        {"silent past the finance statement's time-out", 3, 600, true,
         "Nothing was posted: the finance system did not answer for 5 seconds, so the posting was given up."},
        {"the claim's renewal on the silent local copy lost", 600, 1, true,
         "Nothing was posted: the local copy could not keep the instalments of registration 6001"},
        {"an honest posting longer than that bound", 3, 600, false, "Posted to oracle successfully"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fi::financeTimeouts().statementSeconds = c.statementSeconds;
        fi::financeTimeouts().connectSeconds = 2;
        fi::postClaimTimes().beatSeconds = c.beatSeconds;
        pv::db::Connection setup("finance_setup");
        ASSERT_TRUE(setup.open(finance.connInfo()));
        // Each row the finance system writes takes it a second.
        for (const char* sql : {"CREATE OR REPLACE FUNCTION slow_row() RETURNS trigger AS $$ BEGIN PERFORM pg_sleep(1); "
                                "RETURN NEW; END $$ LANGUAGE plpgsql",
                                "DROP TRIGGER IF EXISTS slow_row ON XX_CHEQUE_INTERFACE",
                                "CREATE TRIGGER slow_row BEFORE UPDATE ON XX_CHEQUE_INTERFACE FOR EACH ROW "
                                "EXECUTE FUNCTION slow_row()"})
            if (!c.silent) {
                ASSERT_TRUE(pv::db::exec(setup, sql)) << setup.lastError().toStdString();
            }
        const QStringList before = financeTable();
        {
            pvtest::ThroughRelay shared;
            writeOrPath(QStringLiteral("%1;%2;Zq9={x}pw\r\n").arg(addRelayedSource(shared.relay().port()), financeUser()));
            T& w = reviewedAndConfirmed();
            if (c.silent)
                shared.relay().freezeOn("SELECT INSTALLMENT_NO, CHQ_PRINTED_FLAG");
            QElapsedTimer took;
            took.start();
            post(w);
            EXPECT_EQ(shared.relay().frozen(), c.silent);
            EXPECT_FALSE(shared.relay().gaveUp()) << "ended by the program, not by the test's patience";
            const QStringList texts = dialogs().texts();
            ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
            EXPECT_TRUE(texts[0].startsWith(c.said)) << texts[0].toStdString();
            EXPECT_FALSE(texts[0].contains("cancelled")) << texts[0].toStdString();
            if (!c.silent) {
                EXPECT_GT(took.elapsed(), fi::silenceBoundMs()) << "longer than the bound a silent one is given";
            }
            pv::Forms::unloadAll();
            flushDeletes();
        }
        // What was left waiting on the silent server ends once it is gone.
        for (QDeadlineTimer patience(pvtest::patienceMs); !patience.hasExpired() && fi::financeThreadsRunning() > 0;)
            QTest::qWait(20);
        ASSERT_TRUE(pv::openMainConnection());
        if (c.silent) {
            EXPECT_EQ(financeTable(), before);
            expectUnposted();
        }
        ASSERT_TRUE(pv::db::exec(setup, "DROP TRIGGER IF EXISTS slow_row ON XX_CHEQUE_INTERFACE"));
        // The claim a silent local copy could not release lapses by itself;
        // the next case does not wait for it.
        ASSERT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET postClaim = 0"));
    }
}

// The shared server falls silent just when the posting's connection to the
// local copy ends a statement (the driver's DEALLOCATE), at each such point
// of the posting in turn, its marks included: every Post ends in words,
// once, within the bound, never at the test's patience.
TEST_F(TrackingTest, AServerSilentAtTheEndOfAnyStatementOfAPostingEndsItInWords)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can fall silent";
    const pvtest::AskedSoon soon;
    const int points = pvtest::atEachPoint(40, [&](int point) {
        // Unposted and unclaimed again.
        EXPECT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET INTERFACE_FLAG = 0, postClaim = 0 "
                                        "WHERE REGISTRATION_NO = 6001 AND INSTALLMENT_NO <> '5'"));
        pvtest::ThroughRelay shared;
        T& w = reviewedAndConfirmed();
        shared.relay().freezeOn("DEALLOCATE", point);
        post(w);
        const bool frozen = shared.relay().frozen();
        EXPECT_FALSE(shared.relay().gaveUp()) << "ended by the program, not by the test's patience";
        const QStringList texts = dialogs().texts();
        EXPECT_EQ(texts.size(), 1) << texts.join('|').toStdString();
        if (!frozen) {
            EXPECT_TRUE(texts.value(0).startsWith("Posted to oracle successfully")) << texts.value(0).toStdString();
        }
        pv::Forms::unloadAll();
        flushDeletes();
        return frozen;
    });
    EXPECT_GT(points, 2) << "the posting's statements end with the driver's round trip";
}

TEST_F(TrackingTest, PostOnAnEmptyListSaysThereIsNothingToPost)
{
    T& w = open();
    typeInto(w.Text1, "7777");
    chooseView(w, "Confirmed");
    ASSERT_EQ(w.FG->rows(), 1);
    click(w.Check1);
    post(w);
    EXPECT_EQ(dialogs().texts(), QStringList{"Nothing to post: the list holds no instalment."});
}

// ---- The program's end while a finance call's thread still waits on its
// server: a child process of this test program posts, is cancelled and ends
// as the program ends (its windows unloaded, then out of main).

namespace {

// "data source;user;password" of the child's finance system.
const char* const exitChildSource = "PV_FINANCE_EXIT_SOURCE";
// A file: once it is there, the child presses Cancel.
const char* const exitChildCancel = "PV_FINANCE_EXIT_CANCEL";
// "post" or "find": the child's finance call.
const char* const exitChildWork = "PV_FINANCE_EXIT_WORK";

} // namespace

// Run only as the child of the test below.
TEST(FinanceExitChild, DISABLED_PostsIsCancelledAndEndsTheProgram)
{
    const QStringList source = qEnvironmentVariable(exitChildSource).split(';');
    ASSERT_EQ(source.size(), 3);
    fi::oraPath() = {source[0], source[1], source[2]};
    fi::financeTimeouts().statementSeconds = 600;
    const QString cancelFile = qEnvironmentVariable(exitChildCancel);
    const auto plan = std::make_shared<fi::PostPlan>();
    plan->registration = 6001;
    plan->rows = {{"1", "000101", "Bank A", "Y", "Desk 1"}, {"2", "000102", "Bank A", "Y", "Desk 2"}};
    bool said = false, pressed = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QProgressDialog*>(top);
            if (!box || box->objectName() != "financeProgress" || !box->isVisible())
                continue;
            if (!said) {
                said = true;
                std::printf("posting\n");
                std::fflush(stdout);
            }
            if (!pressed && QFile::exists(cancelFile)) {
                pressed = true;
                click(box->findChild<QPushButton*>());
            }
        }
    });
    probe.start(50);
    const bool find = qEnvironmentVariable(exitChildWork) == "find";
    const fi::CallResult call = fi::runOnFinance(
        nullptr, "Working on registration 6001 in the finance system...",
        [plan, find](pv::db::Connection& finance, fi::FinanceTask& task) {
            if (find)
                fi::financeRows(finance, "6001", &task);
            else
                fi::writeToFinance(finance, *plan, task, unclaimed);
        },
        0);
    probe.stop();
    EXPECT_TRUE(pressed);
    // The work may have stopped on Cancel by itself, or been left running.
    EXPECT_NE(call.end, fi::CallEnd::NotConnected) << call.error.toStdString();
    std::printf("cancelled\n");
    std::fflush(stdout);
    pv::Forms::unloadAll();
    fi::endFinanceCalls(HasFailure() ? 1 : 0);
}

TEST_F(TrackingTest, EndingTheProgramWhileAFinanceCallWaitsNeitherCrashesNorHangs)
{
    struct Case {
        const char* name;
        const char* work;   // the child's call: "post" or "find"
        bool stopServer;    // the call's server process stopped (PostgreSQL)
        bool freezeServer;  // the whole server stops answering, its driver's cancel too (PostgreSQL)
    };
    for (const Case& c : {Case{"a posting on a row locked by another user", "post", false, false},
                          Case{"a posting on a server that stopped answering", "post", true, false},
                          Case{"a posting on a server frozen whole", "post", false, true},
                          Case{"a Find on a table held by another user", "find", false, false}}) {
        SCOPED_TRACE(c.name);
        // The SQLite stand-in runs inside the program: it has no server to
        // stop.
        if ((c.stopServer || c.freezeServer) && !pvtest::onPostgres())
            continue;
        // The child reaches its server through a relay that can stop
        // answering.
        std::optional<fitest::FreezingRelay> relay;
        QString source = pvtest::onPostgres() ? dsn : addPatientSqliteSource();
        if (c.freezeServer) {
            relay.emplace(finance.connInfo().port);
            ASSERT_GT(relay->port(), 0);
            source = addRelayedSource(relay->port());
        }
        const QStringList before = financeTable();
        const bool find = QByteArray(c.work) == "find";
        FinanceLock lock(finance.connInfo());
        const int lockerPid = pvtest::onPostgres() ? pv::db::scalar(lock.con, "SELECT pg_backend_pid()").toInt() : 0;
        std::unique_ptr<pv::db::Connection> holder;
        if (find) {
            lock.release();
            holder = holdFinanceTable();
        }
        const int holderPid = holder && pvtest::onPostgres() ? pv::db::scalar(*holder, "SELECT pg_backend_pid()").toInt() : 0;
        const QString cancelFile = QDir(prog).filePath("cancel-now");
        QFile::remove(cancelFile);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(exitChildSource, QStringLiteral("%1;%2;Zq9={x}pw").arg(source, financeUser()));
        env.insert(exitChildCancel, cancelFile);
        env.insert(exitChildWork, c.work);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=FinanceExitChild.*"});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray output;
        // Bounded waits, only so that a child that never gets there ends the
        // test.
        for (QDeadlineTimer patience(pvtest::patienceMs);
             !patience.hasExpired() && !output.contains("posting\n") && child.state() == QProcess::Running;) {
            child.waitForReadyRead(100);
            output += child.readAll();
        }
        ASSERT_TRUE(output.contains("posting\n")) << output.toStdString();
        int stopped = 0;
        if (pvtest::onPostgres()) {
            pv::db::Connection watch("finance_watch");
            ASSERT_TRUE(watch.open(finance.connInfo()));
            int waiting = 0;
            for (QDeadlineTimer patience(pvtest::patienceMs);
                 !patience.hasExpired() && waiting == 0 && child.state() == QProcess::Running;) {
                waiting = pv::db::scalar(watch, "SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                                "AND pid NOT IN (?, ?) AND pid <> pg_backend_pid() "
                                                "AND wait_event_type = 'Lock'",
                                         {lockerPid, holderPid})
                              .toInt();
                if (waiting == 0)
                    QTest::qWait(20);
            }
            if (waiting == 0) {
                child.kill();
                child.waitForFinished(pvtest::patienceMs);
                output += child.readAll();
            }
            ASSERT_GT(waiting, 0) << "the child's call waits for the lock\n" << output.toStdString();
            if (c.stopServer) {
                stopped = waiting;
                ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
            }
            if (relay)
                relay->freeze();
        } else {
            QTest::qWait(500);   // the child's statement waits for the file
        }
        QFile(cancelFile).open(QIODevice::WriteOnly);

        // The posting waits through the frozen relay; whether the driver's
        // cancel has reached it too before the program leaves is the
        // scheduler's choice on a busy machine, so only the end is asserted.
        const bool ended = child.waitForFinished(pvtest::patienceMs);
        // Whatever it did, the server and the other user go on.
        if (stopped)
            ::kill(stopped, SIGCONT);
        relay.reset();
        lock.release();
        holder.reset();
        if (!ended && !child.waitForFinished(pvtest::patienceMs))
            child.kill();
        output += child.readAll();
        EXPECT_TRUE(ended) << "the program ended without waiting for the finance server\n" << output.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("cancelled\n")) << output.toStdString();
        // What the ended program had not committed is not there.
        EXPECT_EQ(financeTable(), before);
    }
}

// ---- Desktops in processes of their own: a posting that sleeps past its
// claim's lapse while another desktop takes the registration over, and a
// local copy another program holds while a posting marks its rows.

namespace {

// The program folder whose path.txt and orpath.txt the child desktop reads.
const char* const childProgram = "PV_POSTING_CHILD_PROGRAM";
// The local database file the child holds.
const char* const childDatabase = "PV_POSTING_CHILD_DATABASE";
// A file: once it is there, the child lets go.
const char* const childRelease = "PV_POSTING_CHILD_RELEASE";

// A child process of this test program running one of the disabled tests
// below; ended, and woken first, if the test leaves it running.
class ChildDesktop {
public:
    ChildDesktop(const QString& test, const QProcessEnvironment& env)
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {"--gtest_also_run_disabled_tests", "--gtest_filter=PostingChild." + test});
        process.waitForStarted();
    }
    ~ChildDesktop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        wake();
        process.kill();
        process.waitForFinished(pvtest::patienceMs);
    }
    // Waits until the child has printed `line`; false when it ended first.
    // Bounded only so that a child that never gets there ends the test.
    bool waitFor(const QByteArray& line)
    {
        for (QDeadlineTimer patience(pvtest::patienceMs);
             !patience.hasExpired() && !output.contains(line) && process.state() != QProcess::NotRunning;) {
            process.waitForReadyRead(100);
            output += process.readAll();
        }
        output += process.readAll();
        return output.contains(line);
    }
    // True when the child ended by itself, normally and with success.
    bool finish()
    {
        const bool ended = process.waitForFinished(pvtest::patienceMs);
        output += process.readAll();
        return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    // SIGSTOP: a laptop shut, a desktop hung.
    bool sleep()
    {
        asleep_ = ::kill(pid_t(process.processId()), SIGSTOP) == 0;
        return asleep_;
    }
    void wake()
    {
        if (asleep_)
            ::kill(pid_t(process.processId()), SIGCONT);
        asleep_ = false;
    }
    std::string said() const { return output.toStdString(); }

    QProcess process;
    QByteArray output;

private:
    bool asleep_ = false;
};

// The client connections to the local database (PostgreSQL) other than
// `con`'s own: not the server's own workers (an autovacuum worker comes and
// goes with the load of the whole run), nor the question the program asks
// of a server whose statement waits long (platform/serverwatch.h).
QSet<int> localBackends(pv::db::Connection& con)
{
    pv::db::RecordSet rs(con);
    EXPECT_TRUE(rs.open("SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
                        "AND backend_type = 'client backend' AND application_name <> 'plumavex server check'"));
    QSet<int> pids;
    for (; !rs.eof(); rs.moveNext())
        pids.insert(int(rs.integer(0)));
    return pids;
}

} // namespace

// Run only as the child of the tests below: a finance user's desktop lists
// registration 6001's confirmed rows, reviewed already, and posts them; it
// prints "posting" once the posting waits on the finance system, and then
// every message it showed.
TEST(PostingChild, DISABLED_PostsRegistration6001)
{
    pv::setProgramFolder(qEnvironmentVariable(childProgram));
    ASSERT_TRUE(pv::readPathFile());
    pv::getDbPath();
    ASSERT_TRUE(pv::openMainConnection()) << pv::db::mainCon().lastError().toStdString();
    pv::session().curCompAutokey = 1;
    pv::session().curUserType = "Finance";
    // Its reading waits for a held finance table as long as it is held.
    fi::financeTimeouts().statementSeconds = 600;
    T& w = pv::form<T>();
    w.showModeless();
    typeInto(w.Text1, "6001");
    pickEntry(w.cmbStatus, "Confirmed");
    ASSERT_EQ(w.FG->rows(), 5);
    click(w.Check1);
    bool said = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* box = w.findChild<QProgressDialog*>("financeProgress");
        if (said || !box || !box->isVisible())
            return;
        said = true;
        std::printf("posting\n");
        std::fflush(stdout);
    });
    probe.start(20);
    pvtest::dialogs().clear();
    click(w.Command4);
    probe.stop();
    EXPECT_TRUE(said);
    for (const QString& text : pvtest::dialogs().texts())
        std::printf("said: %s\n", qPrintable(text));
    std::fflush(stdout);
    pv::Forms::unloadAll();
    flushDeletes();
    pv::setProgramFolder({});
}

// Run only as the child of the tests below: another program holds the
// write lock of the local database file until told to let go.
TEST(PostingChild, DISABLED_HoldsTheLocalFile)
{
    pv::db::ConnectionInfo info;
    info.engine = pv::db::Engine::Sqlite;
    info.database = qEnvironmentVariable(childDatabase);
    pv::db::Connection holder("local_holder");
    ASSERT_TRUE(holder.open(info)) << holder.lastError().toStdString();
    ASSERT_TRUE(pv::db::exec(holder, "BEGIN IMMEDIATE")) << holder.lastError().toStdString();
    std::printf("holding\n");
    std::fflush(stdout);
    const QString release = qEnvironmentVariable(childRelease);
    for (QDeadlineTimer patience(pvtest::patienceMs); !patience.hasExpired() && !QFile::exists(release);)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(release));
    pv::db::exec(holder, "ROLLBACK");
}

// A desktop falls asleep while its posting waits to read the finance table
// and sleeps past its claim's lapse; meanwhile a finance user here reviews
// instalment 1 anew and posts the registration. The desktop that wakes
// writes nothing: the finance table holds what the local copy holds, each
// instalment written once.
TEST_F(TrackingTest, APostingAsleepPastItsClaimsLapseWritesNothingOverTheDesktopThatTookItOver)
{
    // The sleeping desktop's reading waits as long as the table is held (the
    // SQLite stand-in as long as its data source says).
    if (!pvtest::onPostgres())
        writeOrPath(QStringLiteral("%1;%2;Zq9={x}pw\r\n").arg(addPatientSqliteSource(), financeUser()));
    T& w = reviewedAndConfirmed();
    logFinanceWrites();
    std::unique_ptr<pv::db::Connection> held = holdFinanceTable();
    const int heldPid = pvtest::onPostgres() ? pv::db::scalar(*held, "SELECT pg_backend_pid()").toInt() : 0;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(childProgram, prog);
    ChildDesktop desk("DISABLED_PostsRegistration6001", env);
    ASSERT_TRUE(desk.waitFor("posting\n")) << desk.said();
    if (pvtest::onPostgres()) {
        // Its reading waits for the table.
        pv::db::Connection watch("finance_watch");
        ASSERT_TRUE(watch.open(finance.connInfo()));
        int waiting = 0;
        for (QDeadlineTimer patience(pvtest::patienceMs); !patience.hasExpired() && waiting == 0;) {
            waiting = pv::db::scalar(watch, "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                            "AND pid NOT IN (?, pg_backend_pid()) AND wait_event_type = 'Lock'",
                                     {heldPid})
                          .toInt();
            if (waiting == 0)
                QTest::qWait(20);
        }
        ASSERT_GT(waiting, 0) << desk.said();
    }
    // Asleep before its reading has ended, it holds no lock of the finance
    // system; its claim lapses.
    ASSERT_TRUE(desk.sleep());
    ASSERT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET postClaim = postClaim - ? WHERE REGISTRATION_NO = 6001 "
                                    "AND postClaim <> 0",
                             {fi::stalePostClaimSeconds + 60}));
    const qint64 lapsed =
        pv::db::scalar(con(), "SELECT max(postClaim) FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = 6001").toLongLong();
    ASSERT_NE(lapsed, 0) << "the sleeping desktop took its claim";
    held.reset();
    // On SQLite a claim lapses once this desktop has also seen it unchanged
    // long enough (here: seen twice).
    fi::postClaimTimes().silentSeconds = 0;
    fi::claimHolds(con(), 6001, lapsed, *fi::claimClock(con()));

    QTest::keyClick(w.Text1, Qt::Key_Return);
    frmDEdit1& e = edit(w, 1);
    typeInto(e.Text1, "000777");
    click(e.Command1);
    flushDeletes();
    save(w);
    ASSERT_EQ(reviewOf(6001, "1").chequeNo, "000777");
    post(w);
    EXPECT_EQ(dialogs().texts(), QStringList{"Posted to oracle successfully\nPosted: instalments 1, 2, 3\n"
                                             "Not in the finance system, left unposted: instalment 9"});

    desk.wake();
    EXPECT_TRUE(desk.finish()) << desk.said();
    EXPECT_TRUE(desk.output.contains("said: Registration 6001 was taken over by another desktop while this desktop "
                                     "waited; nothing was written.\n"))
        << desk.said();
    EXPECT_EQ(financeWrites(), QStringList({"1", "2", "3"})) << "no instalment written twice";
    EXPECT_EQ(financeRow(6001, "1"), "Y|000777|Bank A|Desk 1");
    EXPECT_EQ(financeRow(6001, "2"), "Y|000102|Bank A|Desk 2");
    EXPECT_EQ(financeRow(6001, "3"), "N|000103|Bank A|Desk 3");
    EXPECT_EQ(reviewOf(6001, "1").chequeNo, "000777");
    expectPosted();
}

// A desktop falls asleep inside its posting's marks, which hold the
// registration's rows (on SQLite the file's write lock, here held by
// another program that falls asleep): at this desktop, Save of a review,
// Post and Clear of that registration each end at the end of the lock wait
// in words, and nothing of them is written.
TEST_F(TrackingTest, ADesktopAsleepInsideItsMarksHoldsOtherDesktopsOnlyForTheLockWaitAndTheySaySo)
{
    // This desktop waits 2 seconds for a lock held elsewhere.
    pv::db::ConnectionInfo local = con().connInfo();
    local.connectTimeoutSeconds = 2;
    ASSERT_TRUE(con().open(local)) << con().lastError().toStdString();
    T& w = reviewedAndConfirmed();
    const QVector<Reviewed> before = reviewed(6001);

    // The sleeping desktop's marks wait (PostgreSQL: for a lock this test
    // holds, once the first row is marked) until this test lets go, or for
    // the test's patience should it fail first.
    pv::db::Connection marksHeld("marks_held");
    ASSERT_TRUE(marksHeld.open(con().connInfo()));
    std::optional<ChildDesktop> desk;
    const QString release = QDir(prog).filePath("release-now");
    const auto letGo = qScopeGuard([&] {
        if (desk)
            desk->wake();
        if (pvtest::onPostgres())
            pv::db::exec(marksHeld, "SELECT pg_advisory_unlock_all()");
        QFile(release).open(QIODevice::WriteOnly);
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (pvtest::onPostgres()) {
        for (const QString& sql :
             {QStringLiteral("CREATE FUNCTION hold_marks() RETURNS trigger AS $$ BEGIN PERFORM pg_advisory_xact_lock(7878); "
                             "RETURN NULL; END $$ LANGUAGE plpgsql SET lock_timeout = %1")
                  .arg(pvtest::patienceMs),
              QStringLiteral("CREATE TRIGGER hold_marks AFTER UPDATE ON XX_CHEQUE_INTERFACE FOR EACH ROW "
                             "WHEN (NEW.INTERFACE_FLAG = 1 AND OLD.INTERFACE_FLAG = 0) EXECUTE FUNCTION hold_marks()"),
              QStringLiteral("SELECT pg_advisory_lock(7878)")})
            ASSERT_TRUE(pv::db::exec(marksHeld, sql)) << marksHeld.lastError().toStdString();
        env.insert(childProgram, prog);
        desk.emplace("DISABLED_PostsRegistration6001", env);
        bool marking = false;
        for (QDeadlineTimer patience(pvtest::patienceMs); !patience.hasExpired() && !marking;) {
            marking = pv::db::scalar(marksHeld, "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                                "AND wait_event_type = 'Lock' AND wait_event = 'advisory'")
                          .toInt()
                > 0;
            if (!marking)
                QTest::qWait(20);
        }
        ASSERT_TRUE(marking) << desk->said();
    } else {
        env.insert(childDatabase, con().connInfo().database);
        env.insert(childRelease, release);
        desk.emplace("DISABLED_HoldsTheLocalFile", env);
        ASSERT_TRUE(desk->waitFor("holding\n")) << desk->said();
    }
    ASSERT_TRUE(desk->sleep());

    const QString busy = QStringLiteral("is busy: another desktop or program kept %1 locked for the 2 seconds this "
                                        "program waits, so this step was not carried out. Try again in a moment.")
                             .arg(pvtest::onPostgres() ? QStringLiteral("the database ") + local.database
                                                       : QStringLiteral("it"));
    struct Action {
        const char* name;
        std::function<void()> run;
        QString said;
    };
    const QVector<Action> actions{
        {"Post", [&] { post(w); }, "Nothing was posted: the local copy could not be read: "},
        {"Save of a review",
         [&] {
             frmDEdit1& e = edit(w, 1);
             typeInto(e.Text1, "000777");
             click(e.Command1);
             flushDeletes();
             save(w);
         },
         "Not saved: "},
        {"Clear",
         [&] {
             pv::session().curUserType = "Admin";
             typeInto(w.Text1, "6001");
             dialogs().answers = {Answer::Yes};
             w.Command5->click();
             pv::session().curUserType = "Finance";
         },
         ""},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        dialogs().clear();
        a.run();
        const QStringList texts = dialogs().texts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.last().startsWith(a.said)) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.last().contains(busy)) << texts.join('|').toStdString();
        for (const char* driver : {"[", "UPDATE", "DELETE", "lock timeout", "ERROR"})
            EXPECT_FALSE(texts.last().contains(driver)) << driver << "\n" << texts.last().toStdString();
    }
    // Nothing of them was written.
    EXPECT_TRUE(reviewed(6001) == before);
}

// The finance table has taken a posting when another program takes the
// local copy (SQLite: holds the file's write lock; PostgreSQL: the server
// ends the posting's session), so that its marks fail: the message says so
// in words only, and the next Post at this desktop takes its own claim at
// once and marks the rows, writing nothing twice.
TEST_F(TrackingTest, ALocalCopyTakenWhileAPostingMarksItsRowsIsSaidInWordsAndTheNextPostHereMarksThem)
{
    // This desktop waits 2 seconds for a busy file.
    pv::db::ConnectionInfo local = con().connInfo();
    local.connectTimeoutSeconds = 2;
    ASSERT_TRUE(con().open(local)) << con().lastError().toStdString();
    if (!pvtest::onPostgres())
        writeOrPath(QStringLiteral("%1;%2;Zq9={x}pw\r\n").arg(addPatientSqliteSource(), financeUser()));
    T& w = reviewedAndConfirmed();
    logFinanceWrites();

    // The finance commit waits until let go, so that the local copy is taken
    // after the posting's last check of its claim: on PostgreSQL a deferred
    // trigger waits for a lock this test holds, on SQLite another user of the
    // finance file reads.
    pv::db::Connection blocker("finance_blocker");
    ASSERT_TRUE(blocker.open(finance.connInfo()));
    std::optional<pv::db::Transaction> reading;
    if (pvtest::onPostgres()) {
        for (const char* sql : {"CREATE FUNCTION wait_commit() RETURNS trigger AS $$ BEGIN "
                                "PERFORM pg_advisory_xact_lock(7474); RETURN NULL; END $$ LANGUAGE plpgsql",
                                "CREATE CONSTRAINT TRIGGER wait_commit AFTER UPDATE ON XX_CHEQUE_INTERFACE "
                                "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION wait_commit()",
                                "SELECT pg_advisory_lock(7474)"})
            ASSERT_TRUE(pv::db::exec(blocker, sql)) << blocker.lastError().toStdString();
    } else {
        reading.emplace(blocker);
        pv::db::RecordSet rs(blocker);
        ASSERT_TRUE(rs.open("SELECT count(*) FROM XX_CHEQUE_INTERFACE"));
    }
    const QSet<int> before = pvtest::onPostgres() ? localBackends(con()) : QSet<int>();

    std::optional<ChildDesktop> holder;
    const QString release = QDir(prog).filePath("release-now");
    postWhile(w, [&](QProgressDialog*) {
        // The finance commit goes on when this step ends, however it ends: a
        // failed assertion below must not leave the posting waiting for it.
        const auto letGo = qScopeGuard([&] {
            if (pvtest::onPostgres())
                EXPECT_TRUE(pv::db::scalar(blocker, "SELECT pg_advisory_unlock(7474)").toBool());
            else
                reading.reset();
        });
        // The posting commits on the finance side: PostgreSQL shows it
        // waiting for the lock; on SQLite it holds the lock that lets no new
        // reader in.
        pv::db::ConnectionInfo probeInfo = finance.connInfo();
        probeInfo.connectTimeoutSeconds = 0;
        pv::db::Connection probe("finance_probe");
        ASSERT_TRUE(probe.open(probeInfo));
        bool committing = false;
        for (QDeadlineTimer patience(pvtest::patienceMs); !patience.hasExpired() && !committing;) {
            pv::db::RecordSet rs(probe);
            committing = pvtest::onPostgres()
                ? pv::db::scalar(probe, "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                        "AND wait_event_type = 'Lock' AND wait_event = 'advisory'")
                          .toInt()
                      > 0
                : !rs.open("SELECT count(*) FROM XX_CHEQUE_INTERFACE");
            if (!committing)
                QTest::qWait(20);
        }
        ASSERT_TRUE(committing);
        if (pvtest::onPostgres()) {
            const QSet<int> posting = localBackends(con()) - before;
            ASSERT_EQ(posting.size(), 1) << "the posting's own connection to the local copy";
            ASSERT_TRUE(pv::db::scalar(con(), "SELECT pg_terminate_backend(?)", {*posting.begin()}).toBool());
        } else {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(childDatabase, con().connInfo().database);
            env.insert(childRelease, release);
            holder.emplace("DISABLED_HoldsTheLocalFile", env);
            ASSERT_TRUE(holder->waitFor("holding\n")) << holder->said();
        }
    });
    ASSERT_EQ(dialogs().messages.size(), 1) << dialogs().texts().join("\n").toStdString();
    const QString said = dialogs().lastText();
    EXPECT_TRUE(said.startsWith("The finance system holds instalments 1, 2, 3 of registration 6001 as posted, but the "
                                "local copy does not mark instalments 1, 2, 3 as posted: the local copy could not be "
                                "marked: "))
        << said.toStdString();
    EXPECT_TRUE(said.contains(pvtest::onPostgres()
                                  ? QString("the local copy could not be marked: the connection to its database server "
                                            "was lost (the server stopped, or ended the posting's session).")
                                  : QString("the local copy could not be marked: The database file %1 is busy: another "
                                            "desktop or program kept it locked for the 2 seconds this program waits")
                                        .arg(local.database)))
        << said.toStdString();
    // In words only: neither the driver's text nor a statement.
    for (const char* driver : {"[", "BEGIN", "UPDATE", "postClaim", "Unable to", "locked Unable", "database is locked",
                               "terminating", "server closed", "FATAL", "ERROR"})
        EXPECT_FALSE(said.contains(driver)) << driver << "\n" << said.toStdString();
    EXPECT_EQ(financeWrites(), QStringList({"1", "2", "3"}));
    expectUnposted();

    if (holder) {
        QFile(release).open(QIODevice::WriteOnly);
        EXPECT_TRUE(holder->finish()) << holder->said();
    }
    post(w);
    EXPECT_EQ(dialogs().texts(), QStringList{"Posted to oracle successfully\nPosted: instalments 1, 2, 3\n"
                                             "Not in the finance system, left unposted: instalment 9"});
    EXPECT_EQ(financeWrites(), QStringList({"1", "2", "3"})) << "what the finance table holds is not written again";
    expectPosted();
}

// While a posting waits to read the finance table, its claim stops being
// its own (once it looked lapsed, another desktop's posting took the rows),
// or the local copy refuses to renew it: the posting writes nothing and
// says why.
TEST_F(TrackingTest, APostingWhoseClaimIsNoLongerItsOwnOrCannotBeRenewedWritesNothingAndSaysWhy)
{
    const QString takenOver = "Registration 6001 was taken over by another desktop while this desktop waited; nothing "
                              "was written.";
    const auto run = [](pv::db::Connection& other, const QStringList& sql) {
        for (const QString& s : sql)
            ASSERT_TRUE(pv::db::exec(other, s)) << other.lastError().toStdString();
    };
    struct Case {
        const char* name;
        std::function<void(pv::db::Connection& other)> meanwhile;
        QStringList after;
        QString said;
    };
    const QVector<Case> cases{
        {"another desktop's posting took the rows",
         [&](pv::db::Connection& other) {
             run(other, {"UPDATE XX_CHEQUE_INTERFACE SET postClaim = postClaim + 1000 WHERE REGISTRATION_NO = 6001 AND "
                         "postClaim <> 0"});
         },
         {"UPDATE XX_CHEQUE_INTERFACE SET postClaim = 0"}, takenOver},
        {"the local copy refuses the renewal",
         [&](pv::db::Connection& other) {
             run(other, pvtest::onPostgres()
                            ? QStringList{"CREATE FUNCTION refuse_renewal() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                          "'renewal refused'; END $$ LANGUAGE plpgsql",
                                          "CREATE TRIGGER refuse_renewal BEFORE UPDATE ON XX_CHEQUE_INTERFACE FOR EACH "
                                          "ROW WHEN (OLD.postClaim <> 0 AND NEW.postClaim <> 0) EXECUTE FUNCTION "
                                          "refuse_renewal()"}
                            : QStringList{"CREATE TRIGGER refuse_renewal BEFORE UPDATE OF postClaim ON "
                                          "XX_CHEQUE_INTERFACE WHEN OLD.postClaim <> 0 AND NEW.postClaim <> 0 BEGIN "
                                          "SELECT RAISE(ABORT, 'renewal refused'); END"});
         },
         {pvtest::onPostgres() ? "DROP TRIGGER refuse_renewal ON XX_CHEQUE_INTERFACE" : "DROP TRIGGER refuse_renewal"},
         "Nothing was posted: the local copy could not keep the instalments of registration 6001 taken for this "
         "posting: the database refused it or did not answer."},
    };
    // The reading waits as long as the table is held (the SQLite stand-in as
    // long as its data source says).
    if (!pvtest::onPostgres())
        writeOrPath(QStringLiteral("%1;%2;Zq9={x}pw\r\n").arg(addPatientSqliteSource(), financeUser()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T& w = reviewedAndConfirmed();
        const QStringList before = financeTable();
        std::unique_ptr<pv::db::Connection> held = holdFinanceTable();
        postWhile(w, [&](QProgressDialog*) {
            const std::unique_ptr<pv::db::Connection> other = otherDesktop();
            c.meanwhile(*other);
            held.reset();
        });
        EXPECT_EQ(dialogs().texts(), QStringList{c.said});
        EXPECT_EQ(financeTable(), before);
        expectUnposted();
        for (const QString& sql : c.after)
            ASSERT_TRUE(pv::db::exec(con(), sql)) << con().lastError().toStdString();
        pv::Forms::unloadAll();
        flushDeletes();
    }
}

// A posting's desktop slept past the claim's lapse, and meanwhile a finance
// user at another desktop saved a new review of instalment 1: the save ends
// the claim on that row, so the posting, going on, writes nothing from its
// old plan; the next posting sends the review as saved.
TEST_F(TrackingTest, AReviewSavedElsewhereOnceAClaimLapsedEndsItAndThePostingWritesNothingFromItsOldPlan)
{
    T& w = reviewedAndConfirmed();
    logFinanceWrites();
    const QStringList before = financeTable();
    fi::PostPlan plan;
    ASSERT_EQ(fi::planPosting(con(), 6001, plan, nullptr), fi::PostResult::Outcome::Posted);
    const qint64 lapsed = plan.claim - (fi::stalePostClaimSeconds + 60);
    ASSERT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET postClaim = ? WHERE postClaim = ?", {lapsed, plan.claim}));
    plan.claim = lapsed;

    const std::unique_ptr<pv::db::Connection> other = otherDesktop();
    // On SQLite a claim lapses once this desktop has also seen it unchanged
    // long enough (here: seen twice).
    fi::postClaimTimes().silentSeconds = 0;
    fi::claimHolds(*other, 6001, lapsed, *fi::claimClock(*other));
    const fi::TrackListing listing = fi::trackingListing(*other, "6001", fi::TrackView::Confirmed);
    ASSERT_FALSE(listing.rows.isEmpty());
    const fi::TrackedRow& one = listing.rows.front();
    ASSERT_EQ(one.instalment, "1");
    const fi::SaveResult saved = fi::storeReviews(
        *other, {{one.registrationId, "1", "000777", one.bank, one.printedFlag, "Confirmed", one.stamp}}, earlierFinUser,
        QDate::currentDate());
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    ASSERT_EQ(saved.saved, 1);

    ASSERT_TRUE(fi::readOraPathFile());
    pv::db::Connection f("finance_posting");
    ASSERT_FALSE(fi::openFinance(f, fi::oraPath()).has_value());
    fi::FinanceTask task;
    fi::PostResult r = fi::writeToFinance(f, plan, task, renewedOn(con(), plan));
    fi::finishPosting(con(), plan, r);
    EXPECT_EQ(r.outcome, fi::PostResult::Outcome::TakenOver);
    EXPECT_EQ(financeTable(), before);
    expectUnposted();
    EXPECT_EQ(pv::db::scalar(con(), "SELECT count(*) FROM XX_CHEQUE_INTERFACE WHERE postClaim <> 0").toInt(), 0)
        << "the rest of the claim released";

    QTest::keyClick(w.Text1, Qt::Key_Return);
    post(w);
    EXPECT_EQ(dialogs().texts(), QStringList{"Posted to oracle successfully\nPosted: instalments 1, 2, 3\n"
                                             "Not in the finance system, left unposted: instalment 9"});
    EXPECT_EQ(financeRow(6001, "1"), "Y|000777|Bank A|Desk 1");
    EXPECT_EQ(financeWrites(), QStringList({"1", "2", "3"}));
    expectPosted();
}
