// The cheque window's popup menu: its tree, the rights by user type (greyed
// entries and refusing commands), the ways of opening it, "Find Voucher",
// the windows its commands open and the launcher's "Hide Toolbar".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "chequewindow/accountsettings.h"
#include "chequewindow/frmFoil.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/mainwindows.h"
#include "chequewindow/voucherwindows.h"
#include "core/session.h"
#include "data/schema.h"
#include "designs/frmSettings.h"
#include "designs/frmUpgrade.h"
#include "masterdata/frmAccList.h"
#include "shell/frmMdi.h"
#include "shell/startup.h"
#include "fixtures.h"
#include "platform/db.h"
#include "scripted_dialogs.h"
#include "testenv.h"

using namespace pv;

namespace {

const QString accessDenied = "Access denied  ";
const QString noCompany = "Sorry....No permission to access the Company Details";
const QString noPayees = "Permission denied";

class MenuTest : public testing::Test {
protected:
    void SetUp() override
    {
        pv::cheque::installChequeWindow();
        pv::masterdata::installAccountWindows();
        pv::designs::installDesignWindows();
        comp = cwtest::openSession(tdb);
        if (comp == 0)
            return;
        frmMain::setPopupDriver([this](QMenu* m) {
            popups << m;
            if (choose)
                std::exchange(choose, nullptr)->trigger();
        });
        Window::setModalDriver([this](Window& w) {
            modals << w.name();
            owners << w.parentWidget();
            w.hide();
        });
        startup::setEndProgramHandler([this] { ++ends; });
    }
    void TearDown() override
    {
        frmMain::setPopupDriver({});
        startup::setEndProgramHandler({});
    }

    frmMain& load()
    {
        frmMain& w = form<frmMain>();
        w.Show();
        QCoreApplication::processEvents();
        return w;
    }

    // A right press on a place of the widget that nothing else covers.
    void rightPress(QWidget* on)
    {
        QWidget* top = on->window();
        auto uncovered = [&](QPoint p) {
            return top == on || top->childAt(top->mapFromGlobal(on->mapToGlobal(p))) == on;
        };
        QPoint at(-1, -1);
        for (int y = on->height() - 3; y > 1 && at.x() < 0; y -= 2)
            for (int x = 2; x < on->width() - 2 && at.x() < 0; x += 3)
                if (uncovered(QPoint(x, y)))
                    at = QPoint(x, y);
        ASSERT_GE(at.x(), 0) << on->objectName().toStdString();
        QTest::mousePress(on, Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(on, Qt::RightButton, Qt::NoModifier, at);
    }

    pvtest::TempDatabase tdb;
    qint64 comp = 0;
    QVector<QMenu*> popups;
    QAction* choose = nullptr;   // the entry the next popup chooses
    QStringList modals;
    QVector<QWidget*> owners;
    int ends = 0;
};

struct Entry {
    const char* name;
    const char* caption;
};

// A menu caption as shown: "&&" stands for one "&".
QString shown(QString caption)
{
    return caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Every entry of a menu in display order, submenus as their own entry.
QVector<std::pair<QString, QString>> tree(QMenu* menu)
{
    QVector<std::pair<QString, QString>> out;
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu())
            out.push_back({sub->objectName(), shown(sub->title())});
        else if (a->isSeparator())
            // A separator with a text is drawn as a titled section.
            out.push_back({a->objectName(), a->text().isEmpty() ? QStringLiteral("-") : "titled " + a->text()});
        else
            out.push_back({a->objectName(), shown(a->text())});
    }
    return out;
}

} // namespace

TEST_F(MenuTest, TheMenuTreeWithItsCaptionsAndShortcuts)
{
    frmMain& w = load();
    const Entry top[] = {
        {"newbank", "New Cheque Design"}, {"ren", "Clear"}, {"addParty", "Add Party"},
        {"chpv", "Print Cheque+ PV"}, {"findV", "Find Voucher"}, {"ln1", "-"}, {"sssss", "Select Bank"},
        {"ln2", "-"}, {"createacc", "Create Bank Accounts"}, {"chkAutoformat", "Select Cheque Design"},
        {"upData", "Upgrade Data"}, {"mnuSettings", "Settings"}, {"chDate", "Change Date Format"},
        {"backup", "Backup & Restore"}, {"CompDet", "Company Details"}, {"ins", "Insert"}, {"rpt", "Reports"},
        {"ln5", "-"}, {"mnuUser", "Manage User"}, {"bpr", "Batch Printing"}, {"ln12", "-"},
        {"hideTool", "Hide Toolbar"}, {"max", "Maximize         "}, {"min", "Minimize"}, {"abt", "Contact Us"},
        {"ln11", "-"}, {"ext", "Exit                                                   "},
    };
    // Without a language file "New Cheque Design" takes the empty caption of
    // `cap`; the design caption is what the entry was built with.
    w.newbank->setText("New Cheque Design");
    const auto shown = tree(w.bank);
    ASSERT_EQ(shown.size(), qsizetype(std::size(top)));
    for (std::size_t i = 0; i < std::size(top); ++i) {
        EXPECT_EQ(shown[i].first, top[i].name) << i;
        EXPECT_EQ(shown[i].second, top[i].caption) << top[i].name;
    }
    const struct {
        QMenu* menu;
        std::vector<Entry> entries;
    } subs[] = {
        {w.ins, {{"apay", "Account Payee"}, {"noneg", "Non Negotiable"}}},
        {w.mnuUser, {{"chgpass", "Change Password"}, {"lnuser", "-"}, {"addUser", "Add User"}}},
        {w.bpr,
         {{"cbatch", "Create Batch                 "}, {"bprint", "Batch Print"}, {"impExcel", "Import From Excel"},
          {"mbatch", "Manual Batch "}}},
    };
    for (const auto& sub : subs) {
        const auto entries = tree(sub.menu);
        ASSERT_EQ(entries.size(), qsizetype(sub.entries.size())) << sub.menu->objectName().toStdString();
        for (std::size_t i = 0; i < sub.entries.size(); ++i) {
            EXPECT_EQ(entries[i].first, sub.entries[i].name);
            EXPECT_EQ(entries[i].second, sub.entries[i].caption);
        }
    }
    EXPECT_EQ(w.bankname[0]->text(), "Bank Names");
    EXPECT_EQ(w.sssss->actions().value(0), w.bankname[0]);
    EXPECT_EQ(w.apay->shortcut(), QKeySequence("Ctrl+A"));
    EXPECT_EQ(w.noneg->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_FALSE(w.chkAutoformat->isVisible());
    EXPECT_FALSE(w.mbatch->isVisible());
}

TEST_F(MenuTest, RightsByUserType)
{
    const struct {
        const char* type;
        bool adminEntries;          // "Add User" and "Upgrade Data" enabled
        QStringList addUser, upgrade, company, payeeButton;   // what each command answers
    } cases[] = {
        {"Admin", true, {}, {}, {}, {noPayees}},
        {"User", false, {accessDenied}, {accessDenied}, {noCompany}, {noPayees}},
        {"CRM", false, {accessDenied}, {accessDenied}, {noCompany}, {noPayees}},
        {"Finance", false, {accessDenied}, {accessDenied}, {noCompany}, {}},
        {"admin", false, {accessDenied}, {accessDenied}, {noCompany}, {noPayees}},
        {"finance", false, {accessDenied}, {accessDenied}, {noCompany}, {noPayees}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        session().curUserType = c.type;
        frmMain& w = load();
        EXPECT_EQ(w.addUser->isEnabled(), c.adminEntries);
        EXPECT_EQ(w.upData->isEnabled(), c.adminEntries);
        for (QAction* open : {w.newbank, w.mnuSettings, w.CompDet, w.addParty, w.createacc,
                              w.chDate, w.findV, w.rpt, w.chgpass})
            EXPECT_TRUE(open->isEnabled()) << open->objectName().toStdString();

        // The commands check the type themselves, whoever runs them.
        const std::pair<void (frmMain::*)(), QStringList> commands[] = {
            {&frmMain::addUser_Click, c.addUser},
            {&frmMain::upData_Click, c.upgrade},
            {&frmMain::CompDet_Click, c.company},
            {&frmMain::Command3_Click, c.payeeButton},
            {&frmMain::addParty_Click, {}},   // the menu's way to the payee list is open to all
        };
        for (const auto& [command, answer] : commands) {
            pvtest::dialogs().clear();
            (w.*command)();
            EXPECT_EQ(pvtest::dialogs().texts(), answer);
            for (const dlg::Message& m : pvtest::dialogs().messages) {
                EXPECT_EQ(m.buttons, dlg::Buttons::Ok);
                EXPECT_EQ(m.icon, dlg::Icon::None);
                EXPECT_EQ(m.title, dlg::appTitle());
            }
        }
        // "Upgrade Data" opens its window for those who may upgrade.
        EXPECT_EQ(Forms::isLoaded<frmUpgrade>(), c.adminEntries);
        Forms::unload<frmUpgrade>();
        // The button and the menu entries reach the same checks.
        pvtest::dialogs().clear();
        QTest::mouseClick(w.Command3, Qt::LeftButton);
        w.CompDet->trigger();
        QStringList both = c.payeeButton;
        both += c.company;
        EXPECT_EQ(pvtest::dialogs().texts(), both);
        Forms::unload<frmMain>();
        Forms::unload<frmFoil>();
        if (!db::mainCon().isOpen()) {
            ASSERT_TRUE(db::mainCon().open(tdb.connInfo()));
        }
    }
}

TEST_F(MenuTest, OpeningTheMenuSetsExitAndFollowsTheDesigner)
{
    const qint64 acc = cwtest::addAccount(db::mainCon(), comp, "ADCB-0123", "Abu Dhabi Commercial");
    ASSERT_TRUE(cheque::insertDesign(db::mainCon(), acc, cwtest::chequeLayout()));
    ASSERT_EQ(cheque::createAccountSettings(db::mainCon(), acc), cheque::NewSettingsRow::Created);
    frmMain& w = load();

    // The tray's menu cannot exit; the "Menu" button's can again.
    w.Tray_MouseDown(2);
    EXPECT_FALSE(w.ext->isEnabled());
    QTest::mouseClick(w.Cmmand5, Qt::LeftButton);
    ASSERT_EQ(popups.size(), 2);
    EXPECT_EQ(popups[1], w.bank);
    EXPECT_TRUE(w.ext->isEnabled());
    EXPECT_TRUE(w.sssss->isEnabled());
    EXPECT_TRUE(w.mnuSettings->isEnabled());

    // While designing, closing the menu without a choice greys the two
    // entries for the next opening.
    Window::setModalDriver([acc](Window& list) {
        session().pickedAccAutokey = acc;
        list.hide();
    });
    w.newbank_Click();
    ASSERT_TRUE(session().designMode);
    QTest::mouseClick(w.Cmmand5, Qt::LeftButton);
    EXPECT_EQ(popups.size(), 3);
    EXPECT_FALSE(w.sssss->isEnabled());
    EXPECT_FALSE(w.mnuSettings->isEnabled());

    // The bottom bar opens it with "Exit" and leaves the two as they are,
    // also once the designer has closed.
    w.ext->setEnabled(false);
    rightPress(w.Label17);
    EXPECT_EQ(popups.size(), 4);
    EXPECT_TRUE(w.ext->isEnabled());
    w.txtCno->setText("000100");
    w.newbank_Click();
    ASSERT_FALSE(session().designMode);
    EXPECT_FALSE(w.sssss->isEnabled());
    w.apay_Click();   // a stamp in its place
    w.ext->setEnabled(false);
    rightPress(w.Image3);
    EXPECT_EQ(popups.size(), 5);
    EXPECT_TRUE(w.ext->isEnabled());
    EXPECT_FALSE(w.sssss->isEnabled());

    // A right press on the window's free area acts like the button.
    rightPress(&w);
    EXPECT_EQ(popups.size(), 6);
    EXPECT_TRUE(w.sssss->isEnabled());
    EXPECT_TRUE(w.mnuSettings->isEnabled());
    // A left press opens nothing.
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(popups.size(), 6);

    // The header strip opens it as it is.
    w.ext->setEnabled(false);
    rightPress(form<frmFoil>().Label1);
    EXPECT_EQ(popups.size(), 7);
    EXPECT_EQ(popups.back(), w.bank);
    EXPECT_FALSE(w.ext->isEnabled());
}

TEST_F(MenuTest, FindVoucher)
{
    const qint64 other = db::insert(db::mainCon(), "tblCompMain", {{"displayname", "Other"}, {"active", "1"}},
                                    "compAutokey")
                             .toLongLong();
    ASSERT_TRUE(db::insert(db::mainCon(), "tblPV", {{"pvno", 12}, {"chkAutokey", 5}, {"compAutokey", other}},
                           "PVAutokey")
                    .isValid());
    ASSERT_TRUE(db::insert(db::mainCon(), "tblPV", {{"pvno", 7}, {"chkAutokey", 9}, {"compAutokey", comp}},
                           "PVAutokey")
                    .isValid());
    ASSERT_TRUE(db::insert(db::mainCon(), "tblPV", {{"pvno", 1001}, {"chkAutokey", 11}, {"compAutokey", comp}},
                           "PVAutokey")
                    .isValid());
    frmMain& w = load();
    const auto unreadable = [](const char16_t* typed) {
        return QString::fromUtf16(u"The voucher number \"%1\" cannot be read as a number: a separator stands where a "
                                  u"number has none.")
            .arg(QString::fromUtf16(typed));
    };
    const struct {
        std::optional<QString> answer;   // nothing: Cancel
        QStringList messages;
    } cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {"abc", {}},
        {"12abc", {}},
        {"0", {}},
        {"12", {"Voucher not Found"}},   // a voucher of another company
        {"99", {"Voucher not Found"}},
        {" 7 ", {}},                     // found
        // digits of other scripts are the number they name
        {QString::fromUtf16(u"٧"), {}},
        {QString::fromUtf16(u"𝟕"), {}},
        {QString::fromUtf16(u"٩٩"), {"Voucher not Found"}},
        {QString::fromUtf16(u"１２"), {"Voucher not Found"}},
        // thousands separators and direction marks of every script read as
        // what they mean; a number that cannot be read whole is refused,
        // naming the box, never looked up as another
        {QString::fromUtf16(u"١٬٠٠١"), {}},
        {QString::fromUtf16(u"１，００１"), {}},
        {QString::fromUtf16(u"1\u00A0001"), {}},
        {QString::fromUtf16(u"\u200F٧\u200F"), {}},
        {QString::fromUtf16(u"١٬٠٠"), {unreadable(u"١٬٠٠")}},
        {"1,00", {unreadable(u"1,00")}},
        {QString::fromUtf16(u"٧٫٥"), {QString::fromUtf16(u"The voucher number \"٧٫٥\" is not a whole number.")}},
    };
    // A found voucher opens the cheque-and-voucher window on its cheque.
    QVector<qint64> opened;
    pv::cheque::setVoucherOpeners({}, [&](QWidget* owner, qint64 key) {
        EXPECT_EQ(owner, &w);
        opened << key;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("(Cancel)").toStdString());
        pvtest::dialogs().clear();
        pvtest::dialogs().inputs.push_back(c.answer);
        w.findV_Click();
        EXPECT_EQ(pvtest::dialogs().prompts, QStringList{"Enter the voucher Number"});
        EXPECT_EQ(pvtest::dialogs().texts(), c.messages);
    }
    EXPECT_EQ(opened, (QVector<qint64>{9, 9, 9, 11, 11, 11, 9}));
    pv::cheque::setVoucherOpeners({}, {});
    // Ctrl+F runs it from any control.
    pvtest::dialogs().clear();
    pvtest::dialogs().inputs.push_back("99");
    w.Text1->setFocus();
    QTest::keyClick(w.Text1, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Voucher not Found"});

    // A look-up that cannot run says why, once, in words, and opens nothing.
    db::mainCon().close();
    pvtest::dialogs().clear();
    pvtest::dialogs().inputs.push_back("99");
    w.findV_Click();
    ASSERT_EQ(pvtest::dialogs().texts().size(), 1);
    EXPECT_TRUE(pvtest::dialogs().texts()[0].startsWith("The voucher could not be looked up: "))
        << pvtest::dialogs().texts()[0].toStdString();
    EXPECT_FALSE(pvtest::dialogs().texts()[0].contains("SELECT"));
}

TEST_F(MenuTest, EntriesOpenTheirModalWindowsOwnedByTheChequeWindow)
{
    frmMain& w = load();
    const struct {
        QAction* entry;
        const char* window;
    } cases[] = {
        {w.chDate, "frmDate"},
        {w.backup, "frmBackup"},
        {w.abt, "frmReg"},
    };
    for (const auto& c : cases) {
        modals.clear();
        owners.clear();
        pvtest::dialogs().clear();
        choose = c.entry;
        QTest::mouseClick(w.Cmmand5, Qt::LeftButton);
        EXPECT_EQ(modals, QStringList{c.window});
        ASSERT_EQ(owners.size(), 1);
        EXPECT_EQ(owners[0], &w);
    }
}

TEST_F(MenuTest, CreateBankAccountsOpensTheAccountListForManaging)
{
    frmMain& w = load();
    // Even a list that was a picker before opens for managing.
    form<frmAccList>().Command4->setEnabled(true);
    choose = w.createacc;
    QTest::mouseClick(w.Cmmand5, Qt::LeftButton);
    ASSERT_TRUE(Forms::isLoaded<frmAccList>());
    frmAccList& list = form<frmAccList>();
    EXPECT_TRUE(list.isVisible());
    EXPECT_FALSE(list.Command4->isEnabled());
    EXPECT_EQ(list.parentWidget(), &w);
    EXPECT_TRUE(modals.isEmpty());
}

TEST_F(MenuTest, SettingsOpensTheDialogOnTheShownAccount)
{
    // No account: the dialog opens on the account it had, none at first.
    frmMain& w = load();
    ASSERT_TRUE(w.Label6->text().isEmpty());
    w.mnuSettings->trigger();
    ASSERT_TRUE(Forms::isLoaded<frmSettings>());
    frmSettings& dialog = form<frmSettings>();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.parentWidget(), &w);
    EXPECT_EQ(dialog.lblRef->text(), "");
    dialog.lblRef->setText("17");
    w.mnuSettings_Click();
    EXPECT_EQ(dialog.lblRef->text(), "17");
    Forms::unload<frmSettings>();
    Forms::unload<frmMain>();
    ASSERT_TRUE(db::mainCon().isOpen() || db::mainCon().open(tdb.connInfo()));

    // An account shown: the dialog edits that account.
    const qint64 acc = cwtest::addAccount(db::mainCon(), comp, "ADCB-0123", "Abu Dhabi Commercial");
    ASSERT_TRUE(cheque::insertDesign(db::mainCon(), acc, cwtest::chequeLayout()));
    ASSERT_EQ(cheque::createAccountSettings(db::mainCon(), acc), cheque::NewSettingsRow::Created);
    frmMain& shown = load();
    ASSERT_EQ(shown.MBankauto, acc);
    form<frmSettings>().lblRef->setText("17");
    shown.mnuSettings_Click();
    EXPECT_EQ(form<frmSettings>().lblRef->text(), QString::number(acc));
}

TEST_F(MenuTest, HideToolbarUnloadsOrShowsTheLauncher)
{
    frmMain& w = load();
    frmMdi& launcher = form<frmMdi>();
    launcher.lblExit->setText("Do you want to exit the program?");
    launcher.Show();

    // No: the launcher stays, the entry already reads "Show Toolbar".
    pvtest::dialogs().answers.push_back(dlg::Answer::No);
    w.hideTool_Click();
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Do you want to exit the program?"});
    EXPECT_TRUE(Forms::isLoaded<frmMdi>());
    EXPECT_TRUE(launcher.isVisible());
    EXPECT_EQ(w.hideTool->text(), "Show Toolbar");
    EXPECT_EQ(ends, 0);

    // Again: the launcher (already shown) is shown and the caption goes back.
    pvtest::dialogs().clear();
    w.hideTool_Click();
    EXPECT_TRUE(pvtest::dialogs().texts().isEmpty());
    EXPECT_TRUE(launcher.isVisible());
    EXPECT_EQ(w.hideTool->text(), "Hide Toolbar");

    // Yes: both connections closed, the cheque window unloaded, the end.
    db::ConnectionInfo pictures;
    pictures.database = pvtest::tempDir() + "/imData.db";
    ASSERT_TRUE(db::imgCon().open(pictures));
    pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
    w.hideTool_Click();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(db::mainCon().isOpen());
    EXPECT_FALSE(db::imgCon().isOpen());
    EXPECT_FALSE(Forms::isLoaded<frmMain>());
    EXPECT_FALSE(Forms::isLoaded<frmMdi>());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
