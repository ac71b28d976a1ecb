/*
 * Tests the date format dialog frmDate against a temporary database. The dialog shows the selected
 * bank account's format, and on the change button stores the text as the dFormat setting and, when
 * that account has a settings row, as its orient. The fixture adds rows for accounts 5 and 6.
 * select installs the reader that reports the selected account, and TearDown clears it so no test
 * passes its account to the next.
 */
#include <QLineEdit>
#include <QTest>
#include <optional>

#include "chequewindow/frmMain.h"
#include "core/selectedaccount.h"
#include "data/connection.h"
#include "platform/db.h"
#include "platform/settings.h"
#include "shell/frmDate.h"
#include "program_fixture.h"
#include "scripted_dialogs.h"
#include "userinput.h"

using namespace pv;
using pvtest::dialogs;

namespace {

class DateFormat : public coretest::ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        usePathLine(tdb.pathLine());
        ASSERT_TRUE(openMainConnection()) << db::mainCon().lastError().toStdString();
        // Account 5 starts as dd-MMM-yyyy and account 6 as MM-dd-yyyy; account 9 in the cases has
        // no row.
        for (auto [account, orient] : {std::pair{5, "dd-MMM-yyyy"}, std::pair{6, "MM-dd-yyyy"}})
            ASSERT_TRUE(db::insert(db::mainCon(), "tblBankSettings", {{"AccAutokey", account}, {"orient", orient}}, "BSAutokey")
                            .isValid())
                << db::mainCon().lastError().toStdString();
    }
    void TearDown() override
    {
        setSelectedAccountReader({});
        ProgramFolder::TearDown();
    }
    static void select(qint64 account)
    {
        setSelectedAccountReader([account] { return account; });
    }
    static QString orientOf(qint64 account)
    {
        return db::scalar(db::mainCon(), "SELECT orient FROM tblBankSettings WHERE AccAutokey = ?", {account}).toString();
    }
    // Returns nullopt when the dFormat key is absent, so a check can tell no store at all from a
    // stored value.
    static std::optional<QString> storedDefault()
    {
        if (!settings::sectionKeys("Quelvar", "Settings").contains("dFormat"))
            return std::nullopt;
        return settings::getSetting("Quelvar", "Settings", "dFormat");
    }

    pvtest::TempDatabase tdb;
};

TEST_F(DateFormat, StoresTheFormatForTheAccountAndAsTheDefault)
{
    struct Case {
        const char* name;
        qint64 account;
        QString shown;                       // the list's text when the dialog opens
        QString typed;                       // empty: left as shown
        bool change;                         // false: Escape
        std::optional<QString> storedDefault;
        QString orient5;
        QStringList messages;
    };
    // Accounts 0 and 9 both open showing dd-MM-yyyy. Account 0 also brings the message to select a
    // bank, yet the typed format is still stored as the default. Escape stores nothing, and a
    // trailing blank that was typed is stored as it is.
    const Case cases[] = {
        {"the account's format, unchanged", 5, "dd-MMM-yyyy", {}, true, "dd-MMM-yyyy", "dd-MMM-yyyy", {}},
        {"a format typed by hand", 5, "dd-MMM-yyyy", "yyyy/MM/dd ", true, "yyyy/MM/dd ", "yyyy/MM/dd ", {}},
        {"Escape after a change", 5, "dd-MMM-yyyy", "MM-dd-yyyy", false, std::nullopt, "dd-MMM-yyyy", {}},
        {"no account selected", 0, "dd-MM-yyyy", "MM-dd-yyyy", true, "MM-dd-yyyy", "dd-MMM-yyyy",
         {"First Select a bank and try again"}},
        {"an account without a settings row", 9, "dd-MM-yyyy", "MM-dd-yyyy", true, "MM-dd-yyyy", "dd-MMM-yyyy", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case resets account 5 and removes dFormat, so earlier cases cannot decide the
        // outcome of later ones.
        ASSERT_TRUE(db::exec(db::mainCon(), "UPDATE tblBankSettings SET orient = 'dd-MMM-yyyy' WHERE AccAutokey = 5"));
        settings::deleteSetting("Quelvar", "Settings", "dFormat");
        dialogs().clear();
        select(k.account);

        frmDate& w = form<frmDate>();
        EXPECT_EQ(dialogs().texts(), k.messages);
        EXPECT_EQ(w.Combo1->currentText(), k.shown);
        if (!k.typed.isEmpty()) {
            pvtest::typeInto(w.Combo1, k.typed);
        }
        if (k.change)
            QTest::mouseClick(w.Command1, Qt::LeftButton);
        else
            QTest::keyClick(&w, Qt::Key_Escape);
        // The dialog is deleted later, so the deferred deletes are sent before isLoaded is asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(Forms::isLoaded<frmDate>()) << "the dialog closes";
        EXPECT_EQ(storedDefault(), k.storedDefault);
        EXPECT_EQ(orientOf(5), k.orient5);
        EXPECT_EQ(orientOf(6), "MM-dd-yyyy") << "another account keeps its format";
    }
}

TEST_F(DateFormat, TheSelectedAccountIsTheChequeWindows)
{
    setSelectedAccountReader({});
    EXPECT_EQ(selectedAccountKey(), 0) << "no cheque window, no account";
    {
        // The selected account comes from a live frmMain's MBankauto: 6 gives that account's
        // format, and 0 gives the message. Once the window is deleted, the key reads 0 again.
        auto* cheque = new frmMain;
        cheque->MBankauto = 6;
        EXPECT_EQ(form<frmDate>().Combo1->currentText(), "MM-dd-yyyy");
        Forms::unload<frmDate>();
        cheque->MBankauto = 0;
        form<frmDate>();
        EXPECT_EQ(dialogs().texts(), QStringList{"First Select a bank and try again"});
        Forms::unload<frmDate>();
        delete cheque;
    }
    EXPECT_EQ(selectedAccountKey(), 0) << "a cheque window that is gone shows no account";
}

TEST_F(DateFormat, AFailedStoreSaysSoAndKeepsTheDialog)
{
    select(5);
    frmDate& w = form<frmDate>();
    w.Combo1->setCurrentText("MM-dd-yyyy");
    // Closing the connection makes the store fail. The dialog must then show the lbl1 text and
    // stay open, while dFormat, written before the failure, keeps the new format.
    db::mainCon().close();
    w.Command1_Click();
    EXPECT_EQ(dialogs().texts(), QStringList{english("frmDate", "lbl1")});
    EXPECT_TRUE(Forms::isLoaded<frmDate>());
    EXPECT_EQ(storedDefault(), QString("MM-dd-yyyy")) << "what was stored before the failure stays";
}

TEST_F(DateFormat, TheChangeButtonTakesTheWindowsBackground)
{
    select(5);
    frmDate& w = form<frmDate>();
    w.Form_Activate();
    EXPECT_EQ(w.Command1->palette().color(QPalette::Button), w.palette().color(w.backgroundRole()));
    EXPECT_EQ(w.windowTitle(), english("frmDate", "Caption"));
    // Command2, the Escape button, is placed left of the window's edge and out of sight.
    EXPECT_LT(w.Command2->geometry().right(), 0) << "the Escape button lies outside the visible area";
}

} // namespace
