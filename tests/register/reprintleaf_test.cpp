// Reprints of stored cheques through the real cheque window, its preview
// and the PDF printer: the issued cheque window's Print Cheque and the
// register's Print Selected put out one leaf of the row as it is stored, at
// its own account's places, and leave nothing behind that prints or records
// it again. A leaf that went out keeps its row: Print Selected pressed again
// names no row it printed as not printed, and a cheque whose later copy
// failed stays recorded with its number, which one message says. The
// register's questions hold its run, and a delete or an edit's save leaves
// a row whose status changed after it was read (printed meanwhile) as it is.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "../chequewindow/fixtures.h"
#include "chequewindow/accountsettings.h"
#include "chequewindow/frmFoil.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/mainwindows.h"
#include "core/session.h"
#include "data/chequestore.h"
#include "pdfcheck.h"
#include "platform/printing.h"
#include "platform/settings.h"
#include "platform/spreadsheet.h"
#include "printing/frmPrevew.h"
#include "preparedcheques.h"
#include "programdb.h"
#include "qstringprint.h"
#include "register/chequeentry.h"
#include "register/frmRep.h"
#include "scripted_dialogs.h"
#include "testenv.h"
#include "userinput.h"

using namespace pv;

namespace {

const QDate D(2026, 3, 10);

class ReprintLeaf : public testing::Test {
protected:
    void SetUp() override
    {
        setProgramFolder(pvtest::dataDir());
        pdf = QDir(pvtest::tempDir()).filePath("reprint.pdf");
        comp = cwtest::openPrintingSession(tdb, pdf);
        ASSERT_NE(comp, 0);
        session().curUserName = "Admin";
        frmMain::setPopupDriver([](QMenu*) {});
        // The list's first account keeps two places, the other three.
        twoPlaces = account("NBD-1001", "100");
        threePlaces = account("KFH-2002", "1000");
        cheque::installChequeWindow();
        form<frmMain>().Show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        for (auto unload : {&Forms::unload<frmAdj>, &Forms::unload<frmRep>, &Forms::unload<frmPrevew>,
                            &Forms::unload<frmMain>})
            unload();
        frmMain::setPopupDriver({});
        setProgramFolder({});
    }

    static db::Connection& con() { return db::mainCon(); }

    qint64 account(const QString& label, const char* subUnits)
    {
        const qint64 acc = cwtest::addAccount(con(), comp, label, "Bank");
        EXPECT_TRUE(cheque::insertDesign(con(), acc, cwtest::chequeLayout()));
        EXPECT_EQ(cheque::createAccountSettings(con(), acc), cheque::NewSettingsRow::Created);
        EXPECT_TRUE(db::exec(con(), "UPDATE tblBankSettings SET ar = ? WHERE AccAutokey = ?",
                             {QString::fromLatin1(subUnits), acc}));
        return acc;
    }
    qint64 prepared(qint64 acc, const QString& label, const char* amt, qint64 cno,
                    const QString& party = "Alpha Trading")
    {
        return pvtest::preparedCheque(comp, acc, label, amt, cno, party, D);
    }

    int rowsNumbered(qint64 acc, qint64 cno) const
    {
        return db::scalar(con(), "SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ? AND cno = ?", {acc, cno})
            .toInt();
    }
    static QString statusOf(qint64 key)
    {
        return db::scalar(con(), "SELECT status FROM tblChequeDet WHERE CAutokey = ?", {key}).toString();
    }
    // Every word of every page printed, one string a page.
    QStringList pageTexts() const
    {
        QStringList out;
        for (const pvtest::PdfPage& page : pvtest::printedPages(pdf)) {
            QStringList words;
            for (const pvtest::PdfWord& w : page.words)
                words << w.text;
            out << words.join(' ');
        }
        return out;
    }

    // The register on its Prepared tab of D, every account and status: the
    // amounts listed at the places of "All" (two).
    frmRep& preparedList() { return pvtest::preparedTab(D); }
    // The account shown prints `copies` copies, each on the printer picked
    // for it. The strip's copies box never stands empty: the clerk types
    // over its text.
    void printCopiesOnPickedPrinters(const char* copies)
    {
        ASSERT_TRUE(form<frmMain>().selectAccount(twoPlaces) == std::nullopt);
        QLineEdit* box = form<frmFoil>().txtNo;
        QApplication::setActiveWindow(box->window());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::fromLatin1(copies));
        ASSERT_EQ(session().printCopies, QString::fromLatin1(copies).toInt());
        settings::saveSetting("quelvar", "sec", "ask", "1");
    }
    // A cheque typed into the cheque window, its words written and its
    // "&Print" pressed (the preview shows it); its number.
    static QString writeCheque(const QString& payee, const char* amount)
    {
        frmMain& m = form<frmMain>();
        pvtest::typeInto(m.Combo1, payee);
        m.Text1->setFocus();
        m.Text1->clear();
        QTest::keyClicks(m.Text1, QString::fromLatin1(amount));
        QTest::mouseClick(m.Command1, Qt::LeftButton);
        const QString number = m.txtCno->text();
        pvtest::dialogs().clear();
        QTest::mouseClick(m.Command2, Qt::LeftButton);
        return number;
    }

    static int gridRowOf(const frmRep& w, qint64 key)
    {
        for (int r = 2; r < w.FG->rows(); ++r)
            if (w.FG->textMatrix(r, 0) == QString::number(key))
                return r;
        return -1;
    }
    // Presses Print Selected (its question answered as queued): whether its
    // run came to an end.
    static bool printSelectedToTheEnd(frmRep& w)
    {
        QTest::mouseClick(w.Command10, Qt::LeftButton);
        const bool ended = QTest::qWaitFor([&] { return !w.printing(); }, pvtest::patienceMs);
        QTest::qWait(0);
        return ended;
    }
    // Marks the rows and presses Print Selected, answering Yes to it.
    void printSelected(frmRep& w, std::initializer_list<qint64> keys)
    {
        for (qint64 key : keys) {
            const int r = gridRowOf(w, key);
            ASSERT_GT(r, 0) << key;
            pvtest::clickCell(w.FG, r, 3);
            ASSERT_TRUE(w.isMarked(r));
        }
        w.Timer2->setInterval(0);
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        ASSERT_TRUE(printSelectedToTheEnd(w));
    }

    // Eight Prepared cheques of the two-place account, each to a payee of
    // its own named with `tag`, the register's rows emptied first.
    QVector<qint64> eightCheques(const QString& tag, QStringList* payees)
    {
        EXPECT_TRUE(db::exec(con(), "DELETE FROM tblChequeDet"));
        const char* names[] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT", "GOLF", "HOTEL"};
        QVector<qint64> keys;
        for (int i = 0; i < 8; ++i) {
            *payees << QLatin1String(names[i]) + tag;
            keys << prepared(twoPlaces, "NBD-1001", "100", 700 + i, payees->last());
        }
        return keys;
    }
    int printedOf(const QVector<qint64>& keys) const
    {
        int n = 0;
        for (qint64 key : keys)
            n += statusOf(key) == "Printed";
        return n;
    }
    // Once the run has put out two leaves, at its next tick, `press` runs
    // once; the answer says whether it ran. The presses end with `owner`.
    std::shared_ptr<bool> afterTwoLeaves(frmRep& w, const QVector<qint64>& keys, QObject& owner,
                                         std::function<void()> press) const
    {
        auto pressed = std::make_shared<bool>(false);
        QObject::connect(w.Timer2, &QTimer::timeout, &owner, [this, &keys, pressed, press] {
            if (*pressed || printedOf(keys) < 2)
                return;
            *pressed = true;
            press();
        });
        return pressed;
    }
    static bool stored(qint64 key)
    {
        return db::scalar(con(), "SELECT COUNT(*) FROM tblChequeDet WHERE CAutokey = ?", {key}).toInt() == 1;
    }
    // What went out matches the register: a leaf for each "Printed" row and
    // for no other, none twice.
    void expectLeavesMatchTheRegister(const QVector<qint64>& keys, const QStringList& payees)
    {
        const QStringList pages = pageTexts();
        for (int i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(payees[i].toStdString());
            const qsizetype leaves = pages.filter(payees[i]).size();
            EXPECT_LE(leaves, 1) << "printed twice";
            const bool there = stored(keys[i]);
            EXPECT_EQ(leaves == 1, there && statusOf(keys[i]) == "Printed")
                << (there ? "row " + statusOf(keys[i]).toStdString() : std::string("no row")) << ", leaves " << leaves;
        }
    }
    // The clerk moves the grid's current row with the arrow keys: a click
    // would change the row's print mark.
    static void moveTo(frmRep& w, int row)
    {
        QWidget* grid = w.FG->view();
        grid->setFocus();
        for (int i = 0; i < 100 && w.FG->row() != row; ++i)
            QTest::keyClick(grid, w.FG->row() < row ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(w.FG->row(), row);
    }

    // Print Selected (Yes) at the register's own tick, `answers` queued for
    // what follows; `press` runs once two of `keys` are printed. What the
    // window said, the run ended.
    QStringList printAtOwnTick(frmRep& w, const QVector<qint64>& keys, std::initializer_list<dlg::Answer> answers,
                               std::function<void()> press)
    {
        EXPECT_EQ(w.Timer2->interval(), 1000) << "the window's own tick";
        QObject presses;   // the presses end with the run, whatever ends it
        const auto pressed = afterTwoLeaves(w, keys, presses, std::move(press));
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        pvtest::dialogs().answers.insert(pvtest::dialogs().answers.end(), answers);
        EXPECT_TRUE(printSelectedToTheEnd(w));
        EXPECT_TRUE(*pressed);
        return pvtest::dialogs().texts();
    }
    // The edit window the register opened, once it shows its row.
    static frmAdj& editing(qint64 key)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Forms::isLoaded<frmAdj>(); }, pvtest::patienceMs));
        frmAdj& a = form<frmAdj>();
        EXPECT_EQ(a.Label4->text(), QString::number(key));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !a.TxtCno->text().isEmpty(); }, pvtest::patienceMs));
        return a;
    }
    // Chooses the status with the keys in the edit window and saves.
    static void saveStatus(frmAdj& a, int downFromEmpty)
    {
        QApplication::setActiveWindow(&a);
        a.cmbStatus->setFocus();
        QTest::keyClick(a.cmbStatus, Qt::Key_Home);
        for (int i = 0; i < downFromEmpty; ++i)
            QTest::keyClick(a.cmbStatus, Qt::Key_Down);
        pvtest::dialogs().clear();
        QTest::mouseClick(a.Command1, Qt::LeftButton);
        EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join(" | ").toStdString();
    }

    pvtest::TempDatabase tdb;
    qint64 comp = 0, twoPlaces = 0, threePlaces = 0;
    QString pdf;
};

} // namespace

TEST_F(ReprintLeaf, PrintChequeOfTheEditWindowLeavesNothingThatPrintsOrRecordsItAgain)
{
    const qint64 key = prepared(twoPlaces, "NBD-1001", "250.5", 52);
    frmAdj& a = form<frmAdj>();
    a.edit(QString::number(key), &form<frmMain>());
    ASSERT_EQ(a.TxtCno->text(), "000052");
    pvtest::dialogs().clear();
    // Whatever is asked afterwards is answered Yes, as a hurried user would.
    pvtest::dialogs().answers = {dlg::Answer::Yes, dlg::Answer::Yes, dlg::Answer::Yes, dlg::Answer::Yes};
    QTest::mouseClick(a.Command4, Qt::LeftButton);
    QTest::qWait(0);

    // Enter in whatever the print left on the screen.
    EXPECT_FALSE(Forms::isLoaded<frmPrevew>()) << "no preview is left holding the reprinted cheque";
    if (Forms::isLoaded<frmPrevew>()) {
        frmPrevew& p = form<frmPrevew>();
        QTest::keyClick(&p, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(pvtest::printedPages(pdf).size(), 1);
    EXPECT_EQ(rowsNumbered(twoPlaces, 52), 1);
    EXPECT_EQ(statusOf(key), "Prepared");
    EXPECT_TRUE(pvtest::dialogs().texts().filter("taken by another desktop").isEmpty()) << pvtest::dialogs().texts().join(" | ").toStdString();
    EXPECT_TRUE(pvtest::dialogs().texts().filter("Record this Details").isEmpty()) << pvtest::dialogs().texts().join(" | ").toStdString();
}

TEST_F(ReprintLeaf, APreviewAnotherWindowFilledIsNeverPrintedAgainByEnter)
{
    // A run's preview stays up between its cheques: Enter there prints and
    // records nothing of the cheque last printed.
    const qint64 key = prepared(twoPlaces, "NBD-1001", "75", 60);
    {
        ChequePrintRun run(chequePrinter());
        ASSERT_TRUE(printCheque(chequePrinter(), twoPlaces,
                                {.payee = "Alpha Trading", .date = D, .amount = "75.00", .reference = {}, .number = 60},
                                {.account = twoPlaces, .reprint = true})
                        .printed());
        ASSERT_TRUE(Forms::isLoaded<frmPrevew>());
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes, dlg::Answer::Yes};
        QTest::keyClick(&form<frmPrevew>(), Qt::Key_Return);
        EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << pvtest::dialogs().texts().join(" | ").toStdString();
        QString error;
        ASSERT_TRUE(run.finish(&error)) << error.toStdString();
    }
    EXPECT_FALSE(Forms::isLoaded<frmPrevew>());
    EXPECT_EQ(pvtest::printedPages(pdf).size(), 1);
    EXPECT_EQ(rowsNumbered(twoPlaces, 60), 1);
    EXPECT_EQ(statusOf(key), "Prepared");
}

TEST_F(ReprintLeaf, PrintSelectedPrintsEachRowsOwnAmountAtItsAccountsPlaces)
{
    const qint64 big = prepared(threePlaces, "KFH-2002", "1234.567", 70);
    const qint64 small = prepared(threePlaces, "KFH-2002", "10.005", 71);
    const qint64 plain = prepared(twoPlaces, "NBD-1001", "99.5", 72);
    frmRep& w = preparedList();
    // Listed at the places of "All".
    ASSERT_EQ(w.FG->textMatrix(gridRowOf(w, big), 8), "1234.57");
    printSelected(w, {big, small, plain});
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Do you want to print the selected "});

    const QStringList pages = pageTexts();
    ASSERT_EQ(pages.size(), 3) << pages.join(" | ").toStdString();
    const struct {
        qint64 key;
        const char* figures;
        const char* words;
        const char* notThere;
    } leaves[] = {{big, "1,234.567", "Five Hundred Sixty Seven", "1,234.570"},
                  {small, "10.005", "Five", "10.010"},
                  {plain, "99.50", "Fifty", "99.500"}};
    for (const auto& leaf : leaves) {
        SCOPED_TRACE(leaf.figures);
        const QStringList on = pages.filter(QString::fromLatin1(leaf.figures));
        ASSERT_EQ(on.size(), 1) << pages.join(" | ").toStdString();
        EXPECT_TRUE(on[0].contains(QString::fromLatin1(leaf.words))) << on[0].toStdString();
        EXPECT_FALSE(on[0].contains(QString::fromLatin1(leaf.notThere))) << on[0].toStdString();
        EXPECT_EQ(statusOf(leaf.key), "Printed");
    }
}

TEST_F(ReprintLeaf, PrintSelectedRefusesARowChangedAtAPlaceTheListDoesNotShow)
{
    const qint64 key = prepared(threePlaces, "KFH-2002", "1234.567", 80);
    frmRep& w = preparedList();
    ASSERT_EQ(w.FG->textMatrix(gridRowOf(w, key), 8), "1234.57");
    // Another desktop changes the amount at its third place after the list
    // was read.
    {
        db::Connection other("other-desktop");
        ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
        ASSERT_TRUE(db::exec(other, "UPDATE tblChequeDet SET amt = ? WHERE CAutokey = ?",
                             {db::moneyValue(other, *Currency::parse("1234.568")), key}));
    }
    const QString number = w.FG->textMatrix(gridRowOf(w, key), 6);
    printSelected(w, {key});

    EXPECT_TRUE(pvtest::printedPages(pdf).isEmpty()) << pageTexts().join(" | ").toStdString();
    EXPECT_EQ(statusOf(key), "Prepared");
    const QString said = pvtest::dialogs().lastText();
    EXPECT_TRUE(said.startsWith("These cheques were not printed:\n")) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("%1 KFH-2002 Alpha Trading: its amount was changed since the list was read")
                                  .arg(number)))
        << said.toStdString();
}

// The clerk marks eight Prepared cheques, presses Print Selected, and
// presses it again (Yes) once three are printed: the run starts again at
// row 1. Each cheque has one leaf and is "Printed"; the closing message
// names the first ones as printed by this run and none as not printed,
// and one that another desktop printed after the list was read is named as
// printed already, not printed again.
TEST_F(ReprintLeaf, PrintSelectedPressedAgainPrintsEachRowOnceAndNamesNoneAsNotPrinted)
{
    QVector<qint64> keys;
    for (int i = 0; i < 8; ++i)
        keys << prepared(twoPlaces, "NBD-1001", "100", 600 + i);
    const qint64 elsewhere = prepared(twoPlaces, "NBD-1001", "100", 610);
    frmRep& w = preparedList();
    for (qint64 key : keys + QVector<qint64>{elsewhere}) {
        const int r = gridRowOf(w, key);
        ASSERT_GT(r, 0) << key;
        pvtest::clickCell(w.FG, r, 3);
        ASSERT_TRUE(w.isMarked(r));
    }
    {
        db::Connection other("other-desktop");
        ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
        ASSERT_TRUE(db::exec(other, "UPDATE tblChequeDet SET status = 'Printed' WHERE CAutokey = ?", {elsewhere}));
    }
    const auto printedRows = [&] {
        int n = 0;
        for (qint64 key : keys)
            n += statusOf(key) == "Printed";
        return n;
    };
    // One row a tick, and the second press comes between two ticks.
    w.Timer2->setInterval(1);
    int printedAtPress = -1;
    QObject::connect(w.Timer2, &QTimer::timeout, &w, [&] {
        if (printedAtPress >= 0 || printedRows() < 3)
            return;
        printedAtPress = printedRows();
        QTest::mouseClick(w.Command10, Qt::LeftButton);
    });
    pvtest::dialogs().clear();
    pvtest::dialogs().answers = {dlg::Answer::Yes, dlg::Answer::Yes};
    ASSERT_TRUE(printSelectedToTheEnd(w));
    ASSERT_GE(printedAtPress, 3) << "pressed again during the run";
    ASSERT_LT(printedAtPress, int(keys.size()));

    EXPECT_EQ(pvtest::printedPages(pdf).size(), keys.size()) << pageTexts().join(" | ").toStdString();
    EXPECT_EQ(printedRows(), keys.size());
    EXPECT_EQ(statusOf(elsewhere), "Printed");
    const QStringList said = pvtest::dialogs().texts();
    ASSERT_EQ(said.size(), 3) << said.join(" | ").toStdString();
    EXPECT_EQ(said.mid(0, 2), QStringList(2, "Do you want to print the selected "));
    const QString closing = said.last();
    EXPECT_FALSE(closing.contains("not printed:")) << closing.toStdString();
    EXPECT_FALSE(closing.contains("again now")) << closing.toStdString();
    EXPECT_FALSE(closing.contains("Nothing was printed")) << closing.toStdString();
    EXPECT_TRUE(closing.startsWith("These cheques were printed already and were not printed again:\n"))
        << closing.toStdString();
    EXPECT_EQ(closing.count(": printed by this run."), printedAtPress) << closing.toStdString();
    EXPECT_TRUE(closing.contains(
        "000610 NBD-1001 Alpha Trading: it became \"Printed\" in the register since the list was read, not by this "
        "run: printed, or set so by hand, elsewhere."))
        << closing.toStdString();
}

// The database refuses to set the reprinted row "Printed" (a trigger
// another program put on the register): the closing message says that the
// cheque was printed and how its row stands, never that it was not printed.
TEST_F(ReprintLeaf, PrintSelectedSaysALeafThatWentOutWhoseRowWasNotSetPrinted)
{
    const qint64 key = prepared(twoPlaces, "NBD-1001", "100", 620);
    frmRep& w = preparedList();
    const int r = gridRowOf(w, key);
    ASSERT_GT(r, 0);
    const QString line = QStringLiteral("%1. 000620 NBD-1001 Alpha Trading: ").arg(w.FG->textMatrix(r, 1));
    {
        db::Connection other("pv_refuser");
        ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
        if (other.engine() == db::Engine::Postgres) {
            ASSERT_TRUE(db::exec(other, "CREATE OR REPLACE FUNCTION pv_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                        "$$ BEGIN RAISE EXCEPTION 'boom'; END $$"))
                << other.lastError().toStdString();
            ASSERT_TRUE(db::exec(other, "CREATE TRIGGER pv_refuse BEFORE UPDATE ON tblChequeDet FOR EACH ROW "
                                        "WHEN (NEW.status = 'Printed') EXECUTE FUNCTION pv_refuse()"))
                << other.lastError().toStdString();
        } else {
            ASSERT_TRUE(db::exec(other, "CREATE TRIGGER pv_refuse BEFORE UPDATE ON tblChequeDet "
                                        "WHEN NEW.status = 'Printed' BEGIN SELECT RAISE(ABORT, 'boom'); END"))
                << other.lastError().toStdString();
        }
    }
    printSelected(w, {key});

    EXPECT_EQ(pvtest::printedPages(pdf).size(), 1);
    EXPECT_EQ(statusOf(key), "Prepared");
    const QString said = pvtest::dialogs().lastText();
    EXPECT_FALSE(said.contains("not printed:")) << said.toStdString();
    EXPECT_TRUE(said.startsWith("These cheques were printed by this run, but their rows were not set to \"Printed\":\n"
                                + line))
        << said.toStdString();
    EXPECT_FALSE(said.contains("boom")) << said.toStdString();
}

// The account prints three copies. The first reaches the job's file; the
// second does not (another program changed the file while the clerk picked
// its printer). Whether the clerk then prints the copies again (Enter) or
// leaves the preview (Esc), the copy that went out keeps the cheque's
// register row, "Printed", and its number: one row of the number, and the
// next cheque takes the next number.
TEST_F(ReprintLeaf, ACopyThatFailsAfterOneWentOutLeavesTheChequeRecordedWithItsNumber)
{
    ASSERT_NO_FATAL_FAILURE(printCopiesOnPickedPrinters("3"));
    const QStringList threePicks(3, print::pdfPrinterName());
    const auto rowOf = [&](qint64 cno, const char* column) {
        return db::scalar(con(), QStringLiteral("SELECT %1 FROM tblChequeDet WHERE AccAutokey = ? AND cno = ?")
                                     .arg(QLatin1String(column)),
                          {twoPlaces, cno})
            .toString();
    };

    const struct {
        const char* name;
        Qt::Key then;
    } cases[] = {{"printed again", Qt::Key_Return}, {"left with Esc", Qt::Key_Escape}};
    qint64 last = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString payee = QStringLiteral("Payee ") + QLatin1String(c.name);
        const QString number = writeCheque(payee, "250");
        ASSERT_TRUE(Forms::isLoaded<frmPrevew>()) << pvtest::dialogs().texts().join(" | ").toStdString();
        const qint64 cno = number.toLongLong();
        if (last >= 0) {
            EXPECT_EQ(cno, last + 1) << "the number after the last cheque's";
        }
        last = cno;
        pvtest::dialogs().clear();
        pvtest::dialogs().printers = {threePicks.begin(), threePicks.end()};
        int picks = 0;
        pvtest::dialogs().whilePickingPrinter = [&] {
            if (++picks != 2)
                return;
            const QStringList files = pvtest::printedFiles(pdf);
            ASSERT_FALSE(files.isEmpty());
            QFile f(files.last());
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write("% another program's line\n");
        };
        QTest::keyClick(&form<frmPrevew>(), Qt::Key_Return);
        pvtest::dialogs().whilePickingPrinter = nullptr;
        EXPECT_EQ(picks, 2) << "no copy after the one that failed";
        const QStringList said = pvtest::dialogs().texts();
        ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
        EXPECT_TRUE(said[0].contains("changed by another program")) << said[0].toStdString();
        EXPECT_TRUE(said[0].endsWith(QStringLiteral("One copy of the cheque %1 went out before this: it is recorded "
                                                    "in the register as \"Printed\", and its number stays with it.")
                                         .arg(number)))
            << said[0].toStdString();

        ASSERT_TRUE(Forms::isLoaded<frmPrevew>());
        pvtest::dialogs().clear();
        pvtest::dialogs().printers = {threePicks.begin(), threePicks.end()};
        QTest::keyClick(&form<frmPrevew>(), c.then);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(Forms::isLoaded<frmPrevew>());
        EXPECT_TRUE(pvtest::dialogs().texts().isEmpty()) << "recorded already: nothing asked";
        EXPECT_EQ(rowsNumbered(twoPlaces, cno), 1);
        EXPECT_EQ(rowOf(cno, "status"), "Printed");
        EXPECT_EQ(rowOf(cno, "party"), payee);
    }

    // The next cheque takes the next number.
    const QString next = writeCheque("Beta Supplies", "12.00");
    ASSERT_TRUE(Forms::isLoaded<frmPrevew>());
    EXPECT_EQ(next.toLongLong(), last + 1);
    pvtest::dialogs().clear();
    pvtest::dialogs().printers = {threePicks.begin(), threePicks.end()};
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    QTest::keyClick(&form<frmPrevew>(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Do you want to Record this Details?      "});
    EXPECT_EQ(rowsNumbered(twoPlaces, last), 1);
    EXPECT_EQ(rowsNumbered(twoPlaces, next.toLongLong()), 1);
    EXPECT_EQ(rowOf(next.toLongLong(), "party"), "Beta Supplies");
}

// The account prints two copies, and the printer picked for a copy is not
// installed (taken off the computer meanwhile). Each failure is said once,
// in words true to what went out: after a copy that went out, this copy was
// not printed and the cheque stays recorded with its number; before any,
// nothing was printed and nothing is recorded.
TEST_F(ReprintLeaf, ACopyWhosePrinterIsNotInstalledIsSaidOnceInTrueWords)
{
    ASSERT_NO_FATAL_FAILURE(printCopiesOnPickedPrinters("2"));
    const QString pdfPrinter = print::pdfPrinterName();
    const QString gone = "Cheque Printer 9";
    ASSERT_FALSE(print::isInstalled(gone));
    const QString notInstalled = QStringLiteral("The cheque printer \"%1\" is not installed on this computer. %2\n"
                                                "Select settings and set printer and try again.");

    const QString number = writeCheque("Alpha Trading", "250");
    ASSERT_TRUE(Forms::isLoaded<frmPrevew>()) << pvtest::dialogs().texts().join(" | ").toStdString();
    const qint64 cno = number.toLongLong();
    const QString kept = QStringLiteral("\nOne copy of the cheque %1 went out before this: it is recorded in the "
                                        "register as \"Printed\", and its number stays with it.")
                             .arg(number);
    const struct {
        const char* name;
        QStringList picks;
        QStringList said;
        int pages;
    } presses[] = {
        {"copy 2's printer gone", {pdfPrinter, gone}, {notInstalled.arg(gone, "This copy was not printed.") + kept}, 1},
        {"printed again, copy 2's printer gone again", {pdfPrinter, gone},
         {notInstalled.arg(gone, "This copy was not printed.") + kept}, 2},
        {"printed again on two printers", {pdfPrinter, pdfPrinter}, {}, 4},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name);
        ASSERT_TRUE(Forms::isLoaded<frmPrevew>());
        pvtest::dialogs().clear();
        pvtest::dialogs().printers = {press.picks.begin(), press.picks.end()};
        QTest::keyClick(&form<frmPrevew>(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(pvtest::dialogs().texts(), press.said);
        EXPECT_EQ(pvtest::printedPages(pdf).size(), press.pages);
        EXPECT_EQ(rowsNumbered(twoPlaces, cno), 1);
        EXPECT_EQ(db::scalar(con(), "SELECT status FROM tblChequeDet WHERE AccAutokey = ? AND cno = ?", {twoPlaces, cno})
                      .toString(),
                  "Printed");
    }
    EXPECT_FALSE(Forms::isLoaded<frmPrevew>());

    // The first copy's printer gone: nothing went out, nothing is recorded.
    const QString next = writeCheque("Beta Supplies", "250");
    ASSERT_TRUE(Forms::isLoaded<frmPrevew>());
    pvtest::dialogs().clear();
    pvtest::dialogs().printers = {gone};
    QTest::keyClick(&form<frmPrevew>(), Qt::Key_Return);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{notInstalled.arg(gone, "Nothing was printed.")});
    EXPECT_EQ(pvtest::printedPages(pdf).size(), 4);
    EXPECT_EQ(rowsNumbered(twoPlaces, next.toLongLong()), 0);
}

// The clerk marks eight cheques and presses Print Selected; once two are
// printed a question of the register comes up (Delete on a marked cheque
// the run has not reached, or Print Selected pressed again) and is read for
// as long as the run would take to print that cheque. Nothing is printed
// while it is on the screen; afterwards every leaf has its "Printed" row
// and no cheque went out twice, and a cheque deleted on Yes never went out.
TEST_F(ReprintLeaf, AQuestionOfTheRegisterHoldsItsPrintRun)
{
    const QString deleteQuestion = "Delete the selected cheque?";
    const QString printQuestion = "Do you want to print the selected ";
    const struct {
        const char* name;
        bool deletes;
        dlg::Answer answer;
    } cases[] = {{"Delete, Yes", true, dlg::Answer::Yes},
                 {"Delete, No", true, dlg::Answer::No},
                 {"Print Selected again, Yes", false, dlg::Answer::Yes}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList payees;
        const QVector<qint64> keys = eightCheques(QString::number(++n), &payees);
        const qint64 asked = keys[4];
        frmRep& w = preparedList();
        QTest::mouseClick(w.Command11, Qt::LeftButton);   // Select All
        ASSERT_TRUE(w.isMarked(gridRowOf(w, asked)));
        w.Timer2->setInterval(1);
        QObject presses;   // the presses end with the case, whatever ends it
        const auto pressed = afterTwoLeaves(w, keys, presses, [&] {
            EXPECT_NE(statusOf(asked), "Printed") << "asked before the run reached it";
            if (c.deletes) {
                moveTo(w, gridRowOf(w, asked));
                QTest::mouseClick(w.Command3, Qt::LeftButton);
            } else {
                QTest::mouseClick(w.Command10, Qt::LeftButton);
            }
        });
        const QString question = c.deletes ? deleteQuestion : printQuestion;
        int shown = 0, printedUnder = -1;
        pvtest::dialogs().clear();
        pvtest::dialogs().whileShown = [&](const dlg::Message& m) {
            // The delete's question names the cheque before it asks.
            if (!(c.deletes ? m.text.endsWith(question) : m.text == question) || ++shown != (c.deletes ? 1 : 2))
                return;
            // Read until the run would have printed the cheque asked about
            // (or ended).
            const int before = printedOf(keys);
            static_cast<void>(QTest::qWaitFor([&] { return statusOf(asked) == "Printed" || !w.printing(); }, 2000));
            printedUnder = printedOf(keys) - before;
        };
        pvtest::dialogs().answers = {dlg::Answer::Yes, c.answer};
        const bool ended = printSelectedToTheEnd(w);
        pvtest::dialogs().whileShown = nullptr;
        ASSERT_TRUE(ended);
        ASSERT_TRUE(*pressed);
        EXPECT_EQ(printedUnder, 0) << "nothing is printed while the question is on the screen";
        expectLeavesMatchTheRegister(keys, payees);
        // The delete lists the tab again (on No too), which drops the marks:
        // the run prints nothing more.
        if (!c.deletes) {
            EXPECT_EQ(printedOf(keys), 8) << "the run went on after the answer";
        }
        EXPECT_EQ(stored(asked), !c.deletes || c.answer == dlg::Answer::No);
        Forms::unload<frmRep>();
    }
}

// A cheque printed after the list showed it is not deleted on the Yes of
// "Delete the selected cheque?": set "Printed" by another desktop while the
// question is read, by this window's run before it was asked (the list
// still says "Prepared"; no question then), or chosen "Printed" by hand in
// this desktop's edit window. The row stays and the window says why, by the
// cause it knows: "its leaf went out" only of the run's print; a status
// changed otherwise meanwhile keeps the row too.
TEST_F(ReprintLeaf, DeleteKeepsAChequeWhoseStatusChangedAfterTheListShowedIt)
{
    const struct {
        const char* name;
        bool byTheRun;
        const char* status;   // set by another desktop while asked
        bool byHand;          // "Printed" chosen in this desktop's edit window
        const char* said;
    } cases[] = {
        {"printed on another desktop", false, "Printed", false,
         "The cheque 000703 (DELTAD1) is \"Printed\" in the register now, no longer \"Prepared\" as listed: it was "
         "changed since this list was read. Nothing was deleted."},
        {"printed by this window's run", true, nullptr, false,
         "The cheque 000703 (DELTAD2) was printed by this window's run after the list showed it: its leaf went out, "
         "so it stays in the register. Nothing was deleted."},
        {"cancelled on another desktop", false, "Cancelled", false,
         "The cheque 000703 (DELTAD3) is \"Cancelled\" in the register now, no longer \"Prepared\" as listed: it "
         "was changed since this list was read. Nothing was deleted."},
        {"\"Printed\" chosen by hand in this desktop's edit window", false, nullptr, true,
         "The cheque 000703 (DELTAD4) is \"Printed\" in the register now, no longer \"Prepared\" as listed: it was "
         "changed since this list was read. Nothing was deleted."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList payees;
        const QVector<qint64> keys = eightCheques(QStringLiteral("D%1").arg(++n), &payees);
        const qint64 asked = keys[3];
        frmRep& w = preparedList();
        pvtest::dialogs().clear();
        pvtest::dialogs().whileShown = [&](const dlg::Message& m) {
            if (!m.text.endsWith("Delete the selected cheque?") || !c.status)
                return;
            db::Connection other("other-desktop");
            ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
            ASSERT_TRUE(db::exec(other, "UPDATE tblChequeDet SET status = ? WHERE CAutokey = ?",
                                 {QString::fromLatin1(c.status), asked}));
        };
        if (c.byTheRun) {
            QTest::mouseClick(w.Command11, Qt::LeftButton);   // Select All
            w.Timer2->setInterval(1);
            bool pressed = false;
            QObject presses;   // the presses end with the case, whatever ends it
            QObject::connect(w.Timer2, &QTimer::timeout, &presses, [&] {
                if (pressed || statusOf(asked) != "Printed")
                    return;
                pressed = true;
                moveTo(w, gridRowOf(w, asked));
                ASSERT_EQ(w.FG->textMatrix(w.FG->row(), 12), "Prepared") << "as listed";
                QTest::mouseClick(w.Command3, Qt::LeftButton);
            });
            pvtest::dialogs().answers = {dlg::Answer::Yes, dlg::Answer::Yes};
            ASSERT_TRUE(printSelectedToTheEnd(w));
            ASSERT_TRUE(pressed);
        } else {
            moveTo(w, gridRowOf(w, asked));
            if (c.byHand) {
                QTest::mouseClick(w.Command8, Qt::LeftButton);
                frmAdj& a = form<frmAdj>();
                ASSERT_TRUE(QTest::qWaitFor([&] { return a.TxtCno->text() == "000703"; }, pvtest::patienceMs));
                a.cmbStatus->setCurrentIndex(a.cmbStatus->findText("Printed"));
                QTest::mouseClick(a.Command1, Qt::LeftButton);
                ASSERT_EQ(statusOf(asked), "Printed");
                Forms::unload<frmAdj>();
                QApplication::setActiveWindow(&w);
                ASSERT_EQ(w.FG->textMatrix(w.FG->row(), 12), "Prepared") << "as listed";
            }
            pvtest::dialogs().answers = {dlg::Answer::Yes};
            QTest::mouseClick(w.Command3, Qt::LeftButton);
        }
        pvtest::dialogs().whileShown = nullptr;
        EXPECT_TRUE(stored(asked)) << "the row stays";
        EXPECT_EQ(statusOf(asked), QString::fromLatin1(c.status ? c.status : "Printed"));
        EXPECT_TRUE(pvtest::dialogs().texts().contains(QString::fromLatin1(c.said)))
            << pvtest::dialogs().texts().join(" | ").toStdString();
        if (c.byTheRun)
            expectLeavesMatchTheRegister(keys, payees);
        Forms::unload<frmRep>();
    }
}

// The clerk opens a marked cheque with Edit, and its row is printed (by
// Print Selected) or given another status (on another desktop) before the
// edit is saved or printed: the Save stores nothing over it, Print Cheque
// puts out no second leaf, and each says why.
TEST_F(ReprintLeaf, AnEditSavedOrPrintedAfterItsRowWasPrintedChangesNothing)
{
    const struct {
        const char* name;
        bool byTheRun;
        const char* status;   // set by another desktop
        const char* said;
    } cases[] = {
        {"printed by Print Selected", true, nullptr,
         "The cheque 000702 was printed by the register's Print Selected since this window read it: its leaf went out "
         "as the register held it then. Nothing was saved: close the window, Refresh the register and open the cheque "
         "again to change it."},
        {"set \"Printed\" on another desktop", false, "Printed",
         "The cheque 000702 is \"Printed\" in the register now, no longer \"Prepared\" as this window read it: it "
         "was changed meanwhile. Nothing was saved: close the window, Refresh the register and open the cheque again "
         "to change it."},
        {"cancelled on another desktop", false, "Cancelled",
         "The cheque 000702 is \"Cancelled\" in the register now, no longer \"Prepared\" as this window read it: it "
         "was changed meanwhile. Nothing was saved: close the window, Refresh the register and open the cheque again "
         "to change it."},
    };
    const QString saved = "Nothing was saved: close the window, Refresh the register and open the cheque again to "
                          "change it.";
    const QString printed = "Nothing was printed: close the window, Refresh the register and open the cheque again "
                            "to print it again.";
    int n = 0;
    for (const bool printCheque : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(printCheque ? "Print Cheque" : "Save");
        QStringList payees;
        const QVector<qint64> keys = eightCheques(QStringLiteral("E%1").arg(++n), &payees);
        const qint64 edited = keys[2];
        frmRep& w = preparedList();
        // A click marks the row and makes it the current one; Edit opens it.
        pvtest::clickCell(w.FG, gridRowOf(w, edited), 3);
        ASSERT_TRUE(w.isMarked(gridRowOf(w, edited)));
        QTest::mouseClick(w.Command8, Qt::LeftButton);
        ASSERT_TRUE(Forms::isLoaded<frmAdj>());
        frmAdj& a = form<frmAdj>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.TxtCno->text() == "000702"; }, pvtest::patienceMs));
        if (c.byTheRun) {
            w.Timer2->setInterval(1);
            pvtest::dialogs().clear();
            pvtest::dialogs().answers = {dlg::Answer::Yes};
            ASSERT_TRUE(printSelectedToTheEnd(w));
            ASSERT_EQ(statusOf(edited), "Printed");
        } else {
            db::Connection other("other-desktop");
            ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
            ASSERT_TRUE(db::exec(other, "UPDATE tblChequeDet SET status = ? WHERE CAutokey = ?",
                                 {QString::fromLatin1(c.status), edited}));
        }
        const QString before = statusOf(edited);
        a.show();
        QApplication::setActiveWindow(&a);
        if (!printCheque)
            pvtest::typeInto(a.Text1, "999");
        pvtest::dialogs().clear();
        QTest::mouseClick(printCheque ? a.Command4 : a.Command1, Qt::LeftButton);
        QString said = QString::fromLatin1(c.said);
        // Never "print it again" of a cheque "Printed" in the register.
        if (printCheque)
            said.replace(saved, c.byTheRun || c.status == std::string("Printed") ? "Nothing was printed." : printed);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{said});
        EXPECT_EQ(statusOf(edited), before);
        db::RecordSet row(con());
        ASSERT_TRUE(row.open("SELECT amt FROM tblChequeDet WHERE CAutokey = ?", {edited}));
        ASSERT_FALSE(row.eof());
        EXPECT_EQ(row.money(0).toString(2), "100.00");
        // A row set "Printed" elsewhere has no leaf here.
        if (c.byTheRun || c.status != std::string("Printed"))
            expectLeavesMatchTheRegister(keys, payees);
        if (Forms::isLoaded<frmAdj>())
            Forms::unload<frmAdj>();
        Forms::unload<frmRep>();
    }
}

// Delete's question names the cheque; Yes deletes that cheque only: one
// whose number, payee or amount another desktop changed while the question
// was up (at a place the list does not show too) stays, with words.
TEST_F(ReprintLeaf, DeleteKeepsAChequeChangedWhileItsQuestionWasUp)
{
    const struct {
        const char* name;
        const char* column;
        QVariant value;
        qint64 account;   // the cheque's account
        const char* amount;
    } cases[] = {
        {"amount", "amt", QVariant(QStringLiteral("555")), 0, "105"},
        {"payee", "party", QVariant(QStringLiteral("SOMEONE ELSE")), 0, "105"},
        {"number", "cno", QVariant(qint64(999)), 0, "105"},
        {"amount at a place the list does not show", "amt", QVariant(QStringLiteral("10.004")), 1, "10.005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db::exec(con(), "DELETE FROM tblChequeDet"));
        const qint64 asked = prepared(c.account ? threePlaces : twoPlaces, c.account ? "KFH-2002" : "NBD-1001",
                                      c.amount, 805, "FOXTROT");
        prepared(twoPlaces, "NBD-1001", "100", 806, "GOLF");
        frmRep& w = preparedList();
        moveTo(w, gridRowOf(w, asked));
        pvtest::dialogs().clear();
        QString question;
        pvtest::dialogs().whileShown = [&](const dlg::Message& m) {
            if (!m.text.endsWith("Delete the selected cheque?"))
                return;
            question = m.text;
            db::Connection other("other-desktop");
            ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
            ASSERT_TRUE(db::exec(other, QStringLiteral("UPDATE tblChequeDet SET %1 = ? WHERE CAutokey = ?").arg(c.column),
                                 {c.value, asked}));
        };
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        QTest::mouseClick(w.Command3, Qt::LeftButton);
        pvtest::dialogs().whileShown = nullptr;
        EXPECT_TRUE(question.startsWith("Cheque No. 000805 to FOXTROT, amount ")) << question.toStdString();
        EXPECT_TRUE(stored(asked)) << "the row stays";
        EXPECT_TRUE(pvtest::dialogs().texts().contains(
            "The cheque 000805 (FOXTROT) is no longer in the register as the question named it: its number, payee or "
            "amount was changed since this list was read. Nothing was deleted."))
            << pvtest::dialogs().texts().join(" | ").toStdString();
        Forms::unload<frmRep>();
    }
}

// A cheque this window's run printed, set back to "Prepared" elsewhere and
// listed again: the list (and an edit window) read it after its leaf, so
// Delete asks and deletes it, and an edit window's refusal says no leaf of
// the run went out since it read the row.
TEST_F(ReprintLeaf, ALeafIsNamedOnlyOfARowReadBeforeIt)
{
    QStringList payees;
    const QVector<qint64> keys = eightCheques("L", &payees);
    frmRep& w = preparedList();
    QTest::mouseClick(w.Command11, Qt::LeftButton);   // Select All
    w.Timer2->setInterval(1);
    pvtest::dialogs().clear();
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    ASSERT_TRUE(printSelectedToTheEnd(w));
    ASSERT_EQ(printedOf(keys), 8);
    db::Connection other("other-desktop");
    ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
    ASSERT_TRUE(db::exec(other, "UPDATE tblChequeDet SET status = 'Prepared' WHERE CAutokey IN (?, ?)",
                         {keys[0], keys[1]}));
    QTest::mouseClick(w.cmd11, Qt::LeftButton);   // the list read again

    // The edit window reads BRAVO; another desktop sets it "Printed" by hand.
    moveTo(w, gridRowOf(w, keys[1]));
    QTest::mouseClick(w.Command8, Qt::LeftButton);
    ASSERT_TRUE(Forms::isLoaded<frmAdj>());
    frmAdj& a = form<frmAdj>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.TxtCno->text() == "000701"; }, pvtest::patienceMs));
    ASSERT_TRUE(db::exec(other, "UPDATE tblChequeDet SET status = 'Printed' WHERE CAutokey = ?", {keys[1]}));
    pvtest::dialogs().clear();
    QTest::mouseClick(a.Command1, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(),
              QStringList{"The cheque 000701 is \"Printed\" in the register now, no longer \"Prepared\" as this window "
                          "read it: it was changed meanwhile. Nothing was saved: close the window, Refresh the register "
                          "and open the cheque again to change it."});
    Forms::unload<frmAdj>();
    QApplication::setActiveWindow(&w);

    // Delete of ALPHA, listed "Prepared" after its leaf: asked, and deleted.
    moveTo(w, gridRowOf(w, keys[0]));
    pvtest::dialogs().clear();
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    ASSERT_FALSE(pvtest::dialogs().texts().isEmpty());
    EXPECT_TRUE(pvtest::dialogs().texts().front().startsWith("Cheque No. 000700 to ALPHAL, amount 100.00"))
        << pvtest::dialogs().texts().join(" | ").toStdString();
    EXPECT_FALSE(stored(keys[0]));
}

// A list read anew while Print Selected runs (Delete answered No or Yes on
// an unmarked row, Refresh) keeps the marks: every cheque the clerk marked
// is printed once, none unmarked, and the run goes on where it was.
TEST_F(ReprintLeaf, AListReadAnewDuringPrintSelectedKeepsItsMarks)
{
    enum class Press { Delete, Refresh, SecurityTab };
    const struct {
        const char* name;
        Press press;
        dlg::Answer answer;       // to Delete's question
        bool cancelledElsewhere;  // GOLF cancelled on another desktop before the press
    } cases[] = {
        {"Delete answered No", Press::Delete, dlg::Answer::No, false},
        {"Delete of an unmarked row answered Yes", Press::Delete, dlg::Answer::Yes, false},
        {"Refresh", Press::Refresh, dlg::Answer::No, false},
        // A mark is carried only onto the cheque listed as it was marked.
        {"Refresh after a marked cheque was cancelled elsewhere", Press::Refresh, dlg::Answer::No, true},
        // A list that no longer shows the marked cheques names them.
        {"the Security tab", Press::SecurityTab, dlg::Answer::No, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList payees;
        const QVector<qint64> keys = eightCheques(QStringLiteral("K%1").arg(++n), &payees);
        const qint64 unmarked = keys[5], cancelled = keys[6];
        frmRep& w = preparedList();
        QTest::mouseClick(w.Command11, Qt::LeftButton);   // Select All
        pvtest::clickCell(w.FG, gridRowOf(w, unmarked), 3);
        ASSERT_FALSE(w.isMarked(gridRowOf(w, unmarked)));
        w.Timer2->setInterval(1);
        QObject presses;   // the presses end with the case, whatever ends it
        const auto pressed = afterTwoLeaves(w, keys, presses, [&] {
            if (c.cancelledElsewhere) {
                db::Connection other("other-desktop");
                ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
                ASSERT_TRUE(db::exec(other, "UPDATE tblChequeDet SET status = 'Cancelled' WHERE CAutokey = ?",
                                     {cancelled}));
            }
            if (c.press == Press::Refresh) {
                QTest::mouseClick(w.cmd11, Qt::LeftButton);
            } else if (c.press == Press::SecurityTab) {
                QTabBar* tabs = w.FrameTab1->tabBar();
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tabs->count() - 1).center());
            } else {
                moveTo(w, gridRowOf(w, unmarked));
                QTest::mouseClick(w.Command3, Qt::LeftButton);
            }
        });
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes, c.answer};
        ASSERT_TRUE(printSelectedToTheEnd(w));
        ASSERT_TRUE(*pressed);
        const QString said = pvtest::dialogs().texts().join(" | ");
        for (int i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(payees[i].toStdString());
            const bool notReached = c.press == Press::SecurityTab && i >= 2 && keys[i] != unmarked;
            if (keys[i] == unmarked) {
                EXPECT_EQ(stored(unmarked), !(c.answer == dlg::Answer::Yes && c.press == Press::Delete));
            } else if (c.cancelledElsewhere && keys[i] == cancelled) {
                EXPECT_EQ(statusOf(cancelled), "Cancelled");
            } else {
                EXPECT_EQ(statusOf(keys[i]), notReached ? "Prepared" : "Printed");
            }
            if (notReached) {
                EXPECT_TRUE(said.contains(payees[i] + ": it is not in the list read again while the run printed"))
                    << said.toStdString();
            }
        }
        expectLeavesMatchTheRegister(keys, payees);
        if (c.cancelledElsewhere) {
            EXPECT_TRUE(said.contains(payees[6] + ": it is \"Cancelled\" in the register now, no longer \"Prepared\" "
                                                  "as listed: its status was set since the list was read. Nothing was "
                                                  "printed."))
                << said.toStdString();
        }
        if (c.press != Press::SecurityTab && !c.cancelledElsewhere) {
            EXPECT_FALSE(said.contains("not printed")) << said.toStdString();
        }
        Forms::unload<frmRep>();
    }
}

// Edit on a cheque another desktop deleted after the list showed it: said,
// and no empty window whose Save would blame the clerk.
TEST_F(ReprintLeaf, EditOfAChequeDeletedElsewhereSaysItIsGone)
{
    QStringList payees;
    const QVector<qint64> keys = eightCheques("G", &payees);
    frmRep& w = preparedList();
    moveTo(w, gridRowOf(w, keys[4]));
    db::Connection other("other-desktop");
    ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
    ASSERT_EQ(store::deleteCheque(other, keys[4], comp).outcome, store::DeleteResult::Deleted);
    pvtest::dialogs().clear();
    QTest::mouseClick(w.Command8, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(0);
    EXPECT_EQ(pvtest::dialogs().texts(),
              QStringList{"The cheque could not be opened: it is no longer in the register (it was deleted since the "
                          "list was read). Refresh the register."});
    EXPECT_FALSE(Forms::isLoaded<frmAdj>() && form<frmAdj>().isVisible());
}

// "To Excel" pressed while Print Selected runs: the run holds while the
// clerk picks where the list goes, so it neither prints under the picker
// nor ends and lists the tab again before the grid asked for is written.
TEST_F(ReprintLeaf, ToExcelDuringPrintSelectedWritesTheListAsShown)
{
    QStringList payees;
    const QVector<qint64> keys = eightCheques("X", &payees);
    frmRep& w = preparedList();
    QTest::mouseClick(w.Command11, Qt::LeftButton);   // Select All
    w.Timer2->setInterval(1);
    const QString path = QDir(pvtest::tempDir()).filePath("Cheque List.xlsx");
    const auto opener = sheet::setOpenHandler([](const QString&) { return true; });
    const auto restore = qScopeGuard([&] { sheet::setOpenHandler(opener); });
    QObject presses;   // the presses end with the case, whatever ends it
    const auto pressed = afterTwoLeaves(w, keys, presses, [&] {
        QTest::mouseClick(w.Command9, Qt::LeftButton);
    });
    int printedUnder = -1;
    pvtest::dialogs().clear();
    pvtest::dialogs().files.push_back(path);
    pvtest::dialogs().whilePickingSaveFile = [&] {
        // Picked after the run would have ended.
        const int before = printedOf(keys);
        static_cast<void>(QTest::qWaitFor([&] { return !w.printing(); }, 2000));
        printedUnder = printedOf(keys) - before;
    };
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    const bool ended = printSelectedToTheEnd(w);
    pvtest::dialogs().whilePickingSaveFile = nullptr;
    ASSERT_TRUE(ended);
    ASSERT_TRUE(*pressed);
    EXPECT_EQ(printedUnder, 0) << "nothing is printed while the picker is on the screen";
    EXPECT_EQ(printedOf(keys), 8) << "the run went on after the export";
    expectLeavesMatchTheRegister(keys, payees);

    // The list as it was shown when To Excel was pressed: every row listed
    // "Prepared", as the run leaves the grid until its end.
    QString error;
    const auto book = sheet::Workbook::open(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    const auto table = book->usedRange(book->sheetNames().value(0));
    ASSERT_TRUE(table);
    QStringList statuses;
    for (int r = 2; r < 2 + keys.size(); ++r)
        statuses << sheet::valueText(table->at(r, 12));
    EXPECT_EQ(statuses, QStringList(keys.size(), "Prepared"));
}

// While Print Selected runs at the register's own tick (one second), the
// clerk picks a cheque the run has not reached, just after BRAVO's leaf went
// out, and presses Delete (Yes) or Edit 0 to 2 seconds later, as ticks move
// the run over rows left unmarked, rows printed earlier (listed under
// "All") and rows it prints. The action takes the cheque picked: it is
// deleted (or, printed by the run meanwhile, kept with words naming it),
// never another, and the question names it by number, payee, amount and
// status; Edit opens it.
TEST_F(ReprintLeaf, AnActionDuringPrintSelectedTakesTheChequeTheClerkPicked)
{
    enum class Pick { Click, Keys };
    const struct {
        const char* name;
        const char* unmarked;   // first letters of the payees left unmarked
        bool printedEarlier;    // those were printed earlier: the list shows "All"
        Pick pick;              // a click (which unmarks the row) or the arrow keys
        int afterMs;            // from the pick to the action
        bool edit;              // Edit rather than Delete
    } cases[] = {
        {"some unmarked, picked by a click, Delete 1.2 s later", "CFIL", false, Pick::Click, 1200, false},
        {"some unmarked, picked with the keys, Delete 2 s later", "CFIL", false, Pick::Keys, 2000, false},
        {"some unmarked, Delete at once", "CFIL", false, Pick::Click, 0, false},
        {"printed earlier, listed under All, Delete 1.5 s later", "CFIL", true, Pick::Click, 1500, false},
        {"every row marked, picked with the keys, Delete 1.2 s later", "", false, Pick::Keys, 1200, false},
        {"some unmarked, Edit 1.2 s later", "CFIL", false, Pick::Click, 1200, true},
    };
    const char* names[] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO",   "FOXTROT",
                           "GOLF",  "HOTEL", "INDIA",   "JULIET", "KILO", "LIMA"};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db::exec(con(), "DELETE FROM tblChequeDet"));
        const QString tag = QStringLiteral("P%1").arg(++n);
        QVector<qint64> keys;
        QStringList payees;
        for (int i = 0; i < 12; ++i) {
            payees << QLatin1String(names[i]) + tag;
            keys << prepared(twoPlaces, "NBD-1001", QByteArray::number(100 + i).constData(), 800 + i, payees.last());
            if (c.printedEarlier && strchr(c.unmarked, names[i][0])) {
                ASSERT_TRUE(db::exec(con(), "UPDATE tblChequeDet SET status = 'Printed' WHERE CAutokey = ?",
                                     {keys.last()}));
            }
        }
        const qint64 bravo = keys[1], echo = keys[4];
        frmRep& w = preparedList();
        if (!c.printedEarlier) {
            pvtest::typeInto(w.cmbStat, "Prepared");
            QTest::mouseClick(w.cmd11, Qt::LeftButton);
        }
        ASSERT_EQ(w.FG->rows(), 12 + 4);
        for (int i = 0; i < 12; ++i) {
            if (strchr(c.unmarked, names[i][0]))
                continue;
            pvtest::clickCell(w.FG, gridRowOf(w, keys[i]), 3);
            ASSERT_TRUE(w.isMarked(gridRowOf(w, keys[i]))) << names[i];
        }
        ASSERT_EQ(w.Timer2->interval(), 1000) << "the window's own tick";

        bool picked = false, acted = false;
        QObject presses;   // the presses end with the case, whatever ends it
        QObject::connect(w.Timer2, &QTimer::timeout, &presses, [&] {
            if (picked || statusOf(bravo) != "Printed")
                return;
            picked = true;
            const int row = gridRowOf(w, echo);
            if (c.pick == Pick::Click)
                pvtest::clickCell(w.FG, row, 3);
            else
                moveTo(w, row);
            QTimer::singleShot(c.afterMs, &presses, [&] {
                QTest::mouseClick(c.edit ? w.Command8 : w.Command3, Qt::LeftButton);
                acted = true;
            });
        });
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes, dlg::Answer::Yes};
        QTest::mouseClick(w.Command10, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return acted; }, pvtest::patienceMs));
        const QStringList said = pvtest::dialogs().texts();
        const auto trace = said.join(" | ").toStdString();

        for (int i = 0; i < 12; ++i) {
            if (keys[i] != echo) {
                EXPECT_TRUE(stored(keys[i])) << names[i] << " deleted, not picked; " << trace;
            }
        }
        if (c.edit) {
            ASSERT_TRUE(Forms::isLoaded<frmAdj>());
            EXPECT_EQ(form<frmAdj>().Label4->text(), QString::number(echo));
            EXPECT_TRUE(stored(echo));
            Forms::unload<frmAdj>();
        } else {
            const QString question = QStringLiteral("Cheque No. 000804 to %1, amount 104.00, \"%2\".\n"
                                                    "Delete the selected cheque?")
                                         .arg(payees[4], "Prepared");
            const QStringList asked = said.filter("Delete the selected cheque?");
            if (stored(echo)) {
                // Only a cheque the run printed before the Delete stays.
                EXPECT_EQ(c.pick, Pick::Keys) << "a click unmarked it: " << trace;
                EXPECT_EQ(statusOf(echo), "Printed");
                EXPECT_EQ(said.filter("The cheque 000804 (" + payees[4] + ") was printed by this window's run").size(),
                          1)
                    << trace;
            } else {
                EXPECT_EQ(asked, QStringList{question}) << trace;
            }
        }
        Forms::unload<frmRep>();
    }
}

// The clerk picks a cheque with the arrow keys while Print Selected runs
// and presses Delete (Yes) once the run has ended and listed the Prepared
// tab again, which the clerk did not ask for: the pick is the cheque still,
// deleted when the new list shows it (a row left unmarked), named when the
// run printed it and the list no longer shows it; never another row.
TEST_F(ReprintLeaf, APickOutlivesTheListThePrintRunsEndShows)
{
    const struct {
        const char* name;
        int picked;   // of ALPHA, BRAVO, CHARLIE, DELTA; CHARLIE is left unmarked
        bool deleted;
    } cases[] = {{"a row left unmarked, listed again", 2, true}, {"a row the run printed, no longer listed", 3, false}};
    const char* names[] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA"};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db::exec(con(), "DELETE FROM tblChequeDet"));
        const QString tag = QStringLiteral("Q%1").arg(++n);
        QVector<qint64> keys;
        for (int i = 0; i < 4; ++i)
            keys << prepared(twoPlaces, "NBD-1001", "100", 900 + i, QLatin1String(names[i]) + tag);
        const qint64 pick = keys[c.picked];
        frmRep& w = preparedList();
        pvtest::typeInto(w.cmbStat, "Prepared");
        QTest::mouseClick(w.cmd11, Qt::LeftButton);
        for (int i : {0, 1, 3})
            pvtest::clickCell(w.FG, gridRowOf(w, keys[i]), 3);
        bool picked = false;
        QObject presses;   // the presses end with the case, whatever ends it
        QObject::connect(w.Timer2, &QTimer::timeout, &presses, [&] {
            if (picked || statusOf(keys[0]) != "Printed")
                return;
            picked = true;
            moveTo(w, gridRowOf(w, pick));
        });
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes, dlg::Answer::Yes};
        ASSERT_TRUE(printSelectedToTheEnd(w));
        ASSERT_TRUE(picked);
        ASSERT_EQ(statusOf(keys[3]), "Printed");
        QTest::mouseClick(w.Command3, Qt::LeftButton);
        const QStringList said = pvtest::dialogs().texts();
        for (int i = 0; i < 4; ++i) {
            if (keys[i] != pick) {
                EXPECT_TRUE(stored(keys[i])) << names[i] << " deleted, not picked";
            }
        }
        EXPECT_EQ(stored(pick), !c.deleted);
        if (c.deleted) {
            EXPECT_EQ(said.filter("Delete the selected cheque?"),
                      QStringList{QStringLiteral("Cheque No. 000902 to CHARLIE%1, amount 100.00, \"Prepared\".\n"
                                                 "Delete the selected cheque?")
                                      .arg(tag)});
        } else {
            EXPECT_EQ(said.filter(QStringLiteral("The cheque 000903 (DELTA%1) was printed by this window's run").arg(tag))
                          .size(),
                      1)
                << said.join(" | ").toStdString();
        }
        Forms::unload<frmRep>();
    }
}

// The marks of Print Selected at the register's own tick, met by what a
// clerk does while it prints: a ctest entry of their own on each engine.
class ReprintMarks : public ReprintLeaf {
protected:
    // Six Prepared cheques of the two-place account (eightCheques' first
    // six), listed on the Prepared tab, each marked but `unmarked`.
    frmRep& sixMarked(const QString& tag, QVector<qint64>* keys, QStringList* payees, int unmarked = -1)
    {
        *keys = eightCheques(tag, payees).mid(0, 6);
        *payees = payees->mid(0, 6);
        frmRep& w = preparedList();
        for (int i = 0; i < keys->size(); ++i)
            if (i != unmarked)
                pvtest::clickCell(w.FG, gridRowOf(w, keys->at(i)), 3);
        return w;
    }
};

// Prepared tab, every account: the two-place account's cheques marked and
// printed at the register's own tick. While the run prints, the clerk
// opens the three-place account's cheque with Edit and closes it, or
// chooses the three-place account in Cheque Entry, which sets the places
// every amount of the register shows; then the list is read anew (Refresh,
// or Delete answered No). Every marked cheque, unchanged in the register,
// is printed once and nothing is named.
TEST_F(ReprintMarks, AMarkCarriedAcrossAListReadAnewKnowsItsChequeAsStored)
{
    enum class Road { EditThenRefresh, ChequeEntryThenDeleteNo };
    const struct {
        const char* name;
        Road road;
    } cases[] = {{"Edit of the three-place cheque, then Refresh", Road::EditThenRefresh},
                 {"Cheque Entry on the three-place account, then Delete answered No", Road::ChequeEntryThenDeleteNo}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db::exec(con(), "DELETE FROM tblChequeDet"));
        const QString tag = QStringLiteral("T%1").arg(++n);
        QVector<qint64> keys;
        QStringList payees;
        for (const char* name : {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO"}) {
            payees << QLatin1String(name) + tag;
            keys << prepared(twoPlaces, "NBD-1001", "100", 700 + keys.size(), payees.last());
        }
        const qint64 three = prepared(threePlaces, "KFH-2002", "250.125", 750, "KILO" + tag);
        session().regDec = 100;
        frmRep& w = preparedList();
        for (qint64 key : keys)
            pvtest::clickCell(w.FG, gridRowOf(w, key), 3);
        const QStringList said = printAtOwnTick(w, keys, {dlg::Answer::No}, [&] {
            moveTo(w, gridRowOf(w, three));
            if (c.road == Road::EditThenRefresh) {
                QTest::mouseClick(w.Command8, Qt::LeftButton);
                frmAdj& a = editing(three);
                EXPECT_EQ(a.Text1->text(), "250.125");
                QTest::mouseClick(a.Command2, Qt::LeftButton);
                QTest::mouseClick(w.cmd11, Qt::LeftButton);
            } else {
                Window::setModalDriver([&](Window& m) {
                    auto* entry = qobject_cast<frmAdj*>(&m);
                    ASSERT_NE(entry, nullptr);
                    frmAdj& e = *entry;
                    pvtest::typeInto(e.Combo2, "KFH-2002");
                    const int i = e.Combo2->findText("KFH-2002");
                    ASSERT_GE(i, 0);
                    e.Combo2->setCurrentIndex(i);
                    emit e.Combo2->activated(i);
                    QTest::mouseClick(e.Command2, Qt::LeftButton);
                });
                QTest::mouseClick(w.Command5, Qt::LeftButton);
                Window::setModalDriver({});
                QTest::mouseClick(w.Command3, Qt::LeftButton);
            }
            EXPECT_EQ(session().regDec, 1000) << "the shared places are the three-place account's";
        });
        const std::string trace = said.join(" | ").toStdString();
        for (qint64 key : keys)
            EXPECT_EQ(statusOf(key), "Printed") << trace;
        EXPECT_EQ(statusOf(three), "Prepared");
        expectLeavesMatchTheRegister(keys, payees);
        EXPECT_TRUE(said.filter("These cheques").isEmpty()) << trace;
        if (Forms::isLoaded<frmAdj>())
            Forms::unload<frmAdj>();
        Forms::unload<frmRep>();
    }
}

// A marked cheque the register no longer holds as it was listed is not
// printed, and the run's end names the cause it knows: printed on another
// desktop (named as printed, never to be printed again), a status set by
// hand in this desktop's edit window (named as set so, no leaf out), met
// by the run itself or by a list read anew (Refresh).
TEST_F(ReprintMarks, ThePrintRunsEndNamesTheCauseItKnows)
{
    enum class Change { PrintedElsewhere, PrintedByHand, CancelledByHand };
    const struct {
        const char* name;
        Change change;
        bool refresh;
        const char* words;   // after the cheque's name
        const char* heading;
    } cases[] = {
        {"printed on another desktop, then Refresh", Change::PrintedElsewhere, true,
         ": it became \"Printed\" in the register since the list was read, not by this run: printed, or set so by "
         "hand, elsewhere.",
         "These cheques were printed already and were not printed again:\n"},
        {"set \"Printed\" by hand here", Change::PrintedByHand, false,
         ": it was set \"Printed\" by hand in this desktop's edit window since the list was read, no longer "
         "\"Prepared\" as listed; no leaf of it went out here. Nothing was printed.",
         "These cheques were not printed:\n"},
        {"set \"Printed\" by hand here, then Refresh", Change::PrintedByHand, true,
         ": it was set \"Printed\" by hand in this desktop's edit window since the list was read, no longer "
         "\"Prepared\" as listed; no leaf of it went out here. Nothing was printed.",
         "These cheques were not printed:\n"},
        {"set \"Cancelled\" by hand here, then Refresh", Change::CancelledByHand, true,
         ": it was set \"Cancelled\" by hand in this desktop's edit window since the list was read, no longer "
         "\"Prepared\" as listed; no leaf of it went out here. Nothing was printed.",
         "These cheques were not printed:\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList payees;
        QVector<qint64> keys;
        frmRep& w = sixMarked(QStringLiteral("C%1").arg(++n), &keys, &payees);
        const qint64 changed = keys[5];
        const QString named = QStringLiteral("%1. 000705 NBD-1001 %2").arg(gridRowOf(w, changed) - 1).arg(payees[5]);
        const QStringList said = printAtOwnTick(w, keys, {}, [&] {
            if (c.change == Change::PrintedElsewhere) {
                db::Connection other("other-desktop");
                ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
                ASSERT_TRUE(db::exec(other, "UPDATE tblChequeDet SET status = 'Printed' WHERE CAutokey = ?", {changed}));
            } else {
                moveTo(w, gridRowOf(w, changed));
                QTest::mouseClick(w.Command8, Qt::LeftButton);
                saveStatus(editing(changed), c.change == Change::PrintedByHand ? 1 : 2);
                ASSERT_EQ(statusOf(changed), c.change == Change::PrintedByHand ? "Printed" : "Cancelled");
            }
            if (c.refresh)
                QTest::mouseClick(w.cmd11, Qt::LeftButton);
        });
        const std::string trace = said.join(" | ").toStdString();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(statusOf(keys[i]), "Printed") << payees[i].toStdString();
        EXPECT_EQ(pageTexts().filter(payees[5]).size(), 0) << "no leaf of it here";
        ASSERT_FALSE(said.isEmpty());
        EXPECT_EQ(said.last(), QString::fromLatin1(c.heading) + named + QString::fromLatin1(c.words)) << trace;
        EXPECT_FALSE(said.last().contains("print it again")) << trace;
        if (Forms::isLoaded<frmAdj>())
            Forms::unload<frmAdj>();
        Forms::unload<frmRep>();
    }
}

// A list read anew during Print Selected drops the marks it cannot carry
// (the Security tab shows none of them; a cheque changed elsewhere), and
// the clerk presses Print Selected again: the run's end names every marked
// cheque it did not print, the earlier run's included.
TEST_F(ReprintMarks, PrintSelectedPressedAgainNamesWhatTheEarlierRunHadYetToSay)
{
    enum class Glance { SecurityTab, ChangedElsewhereThenRefresh };
    const struct {
        const char* name;
        Glance glance;
    } cases[] = {{"a glance at the Security tab and back", Glance::SecurityTab},
                 {"a change elsewhere, then Refresh", Glance::ChangedElsewhereThenRefresh}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList payees;
        QVector<qint64> keys;
        frmRep& w = sixMarked(QStringLiteral("A%1").arg(++n), &keys, &payees);
        const QStringList said = printAtOwnTick(w, keys, {dlg::Answer::Yes}, [&] {
            if (c.glance == Glance::SecurityTab) {
                QTabBar* tabs = w.FrameTab1->tabBar();
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tabs->count() - 1).center());
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
            } else {
                db::Connection other("other-desktop");
                ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
                ASSERT_TRUE(db::exec(other, "UPDATE tblChequeDet SET party = 'ZULU' WHERE CAutokey = ?", {keys[4]}));
                QTest::mouseClick(w.cmd11, Qt::LeftButton);
            }
            QTest::mouseClick(w.Command10, Qt::LeftButton);
        });
        const QString closing = said.last();
        for (int i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(payees[i].toStdString());
            if (statusOf(keys[i]) == "Printed")
                continue;
            const QString because = c.glance == Glance::SecurityTab
                                        ? ": it is not in the list read again while the run printed. Nothing was printed."
                                        : ": its payee was changed since the list was read: check it in the list, and "
                                          "mark it again to print it. Nothing was printed.";
            EXPECT_TRUE(closing.contains(QStringLiteral(" 00070%1 NBD-1001 %2%3").arg(i).arg(payees[i], because)))
                << closing.toStdString();
        }
        EXPECT_TRUE(closing.startsWith("These cheques were not printed:\n")) << closing.toStdString();
        expectLeavesMatchTheRegister(keys, payees);
        Forms::unload<frmRep>();
    }
}

// During Print Selected the clerk double-clicks a cheque to open it: an
// unmarked one is opened and never printed; a marked one is opened and
// stays marked, printed by the run (the edit window's Save then refused).
TEST_F(ReprintMarks, ADoubleClickDuringPrintSelectedChangesNoMark)
{
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "a marked cheque" : "an unmarked cheque");
        QStringList payees;
        QVector<qint64> keys;
        frmRep& w = sixMarked(marked ? "DM" : "DU", &keys, &payees, marked ? -1 : 4);
        const qint64 opened = keys[4];
        const QStringList said = printAtOwnTick(w, keys, {}, [&] {
            const int row = gridRowOf(w, opened);
            pvtest::doubleClickCell(w.FG, row, 3);
            EXPECT_EQ(w.isMarked(row), marked);
            QTest::mouseClick(editing(opened).Command2, Qt::LeftButton);
        });
        const std::string trace = said.join(" | ").toStdString();
        EXPECT_EQ(statusOf(opened), marked ? "Printed" : "Prepared") << trace;
        expectLeavesMatchTheRegister(keys, payees);
        EXPECT_TRUE(said.filter("These cheques").isEmpty()) << trace;
        Forms::unload<frmRep>();
    }
}

// Under a theme (which makes every row of the grid bold) the run's place
// can be told from every other row; the clerk's pick is the same cheque in
// a list read anew during the run (Refresh), which Delete's question then
// names; an action with no cheque picked says so.
TEST_F(ReprintMarks, TheRunsPlaceIsShownAndThePickSurvivesAListReadAnew)
{
    const QString theme = session().curTheme;
    const auto restore = qScopeGuard([theme] { session().curTheme = theme; });
    session().curTheme = "Blue";
    QStringList payees;
    const QVector<qint64> keys = eightCheques("R", &payees);
    frmRep& w = preparedList();
    ASSERT_TRUE(w.FG->font().bold()) << "the theme's grid";
    pvtest::dialogs().clear();
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    QTest::mouseClick(w.Command8, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(),
              QStringList({"No cheque is picked: click a cheque's row in the list first. Nothing was deleted.",
                           "No cheque is picked: click a cheque's row in the list first. Nothing was opened."}));
    for (qint64 key : keys)
        pvtest::clickCell(w.FG, gridRowOf(w, key), 3);
    const auto look = [&](int r) {
        return std::make_pair(w.FG->cellBackColor(r, 3).name(), w.FG->cellFont(r, 3).bold());
    };
    const QStringList said = printAtOwnTick(w, keys, {dlg::Answer::No}, [&] {
        // The run's place: the row it printed at this tick.
        const int place = gridRowOf(w, keys[1]);
        for (int r = 2; r <= w.FG->rows() - 3; ++r) {
            if (r != place) {
                EXPECT_NE(look(r), look(place)) << "row " << r;
            }
        }
        moveTo(w, gridRowOf(w, keys[5]));
        QTest::mouseClick(w.cmd11, Qt::LeftButton);
        EXPECT_EQ(w.FG->row(), gridRowOf(w, keys[5])) << "the pick is the same cheque";
        QTest::mouseClick(w.Command3, Qt::LeftButton);
        EXPECT_EQ(w.FG->row(), gridRowOf(w, keys[5]));
    });
    EXPECT_EQ(said.filter("Delete the selected cheque?"),
              QStringList{"Cheque No. 000705 to " + payees[5] + ", amount 100.00, \"Prepared\".\n"
                          "Delete the selected cheque?"})
        << said.join(" | ").toStdString();
    EXPECT_TRUE(stored(keys[5]));
    expectLeavesMatchTheRegister(keys, payees);
}

// Print Selected pressed again, then the list read anew (Refresh) before
// the run meets again the cheques it printed: their leaves went out, so
// the run's end names them as printed by this run, never as not printed,
// whether the status box still lists them ("All") or not ("Prepared").
TEST_F(ReprintMarks, PrintSelectedPressedAgainThenRefreshNamesItsLeavesAsPrinted)
{
    for (const char* status : {"Prepared", "All"}) {
        SCOPED_TRACE(status);
        QStringList payees;
        const QVector<qint64> keys = eightCheques(QStringLiteral("P%1").arg(status[0]), &payees).mid(0, 6);
        payees = payees.mid(0, 6);
        frmRep& w = preparedList();
        pvtest::typeInto(w.cmbStat, status);
        QTest::mouseClick(w.cmd11, Qt::LeftButton);
        for (qint64 key : keys)
            pvtest::clickCell(w.FG, gridRowOf(w, key), 3);
        QStringList before;   // the cheques printed before the second press
        const QStringList said = printAtOwnTick(w, keys, {dlg::Answer::Yes}, [&] {
            for (int i = 0; i < keys.size(); ++i)
                if (statusOf(keys[i]) == "Printed")
                    before << payees[i];
            QTest::mouseClick(w.Command10, Qt::LeftButton);
            QTest::mouseClick(w.cmd11, Qt::LeftButton);
        });
        const std::string trace = said.join(" | ").toStdString();
        for (int i = 0; i < keys.size(); ++i)
            EXPECT_EQ(statusOf(keys[i]), "Printed") << payees[i].toStdString();
        expectLeavesMatchTheRegister(keys, payees);
        ASSERT_FALSE(before.isEmpty());
        ASSERT_FALSE(said.isEmpty());
        EXPECT_TRUE(said.last().startsWith("These cheques were printed already and were not printed again:\n"))
            << trace;
        EXPECT_FALSE(said.last().contains("not printed:")) << trace;
        for (const QString& payee : before)
            EXPECT_TRUE(said.last().contains(" NBD-1001 " + payee + ": printed by this run.")) << trace;
        Forms::unload<frmRep>();
    }
}
