// The company list and editor: a new company comes with its "Admin" and its
// own voucher layouts, all of them or none; edits rewrite the company alone.
#include <QPlainTextEdit>

#include "core/programfolder.h"
#include "data/login.h"
#include "data/password.h"
#include "masterdata/frmCompany.h"
#include "masterdata/frmCompLst.h"
#include "masterdata/frmAddParty.h"
#include "masterdata/frmPartyLst.h"
#include "reports/reporthost.h"
#include "people_fixture.h"
#include "platform/settings.h"
#include "qstringprint.h"
#include "scripted_dialogs.h"
#include "stoppedserver.h"

using namespace pv;

namespace {

class CompanyTest : public pvtest::PeopleTest {
protected:
    void SetUp() override
    {
        PeopleTest::SetUp();
        session().curUserType = "Admin";
        // The shipped layouts the copies are made from.
        rpt = QDir(programFolder()).filePath("Rpt");
        ASSERT_TRUE(QDir().mkpath(rpt));
        for (const char* f : {"rptPV1.pvl", "rptRV1.pvl"})
            ASSERT_TRUE(QFile::copy(QDir(pvtest::dataDir()).filePath(QStringLiteral("Rpt/") + f), rpt + '/' + f));
        settings::saveSetting("Quelvar", "Settings", "initialPassword", "start-here");
    }

    static frmCompLst& openList()
    {
        frmCompLst& w = form<frmCompLst>();
        w.showModeless();
        w.Form_Activate();
        return w;
    }

    static QStringList gridRows(const frmCompLst& w)
    {
        QStringList out;
        for (int r = 1; r < w.FG->rows(); ++r)
            out << w.FG->textMatrix(r, 0) + '|' + w.FG->textMatrix(r, 2) + '|' + w.FG->textMatrix(r, 3) + '|'
                       + w.FG->textMatrix(r, 5);
        return out;
    }

    static frmCompany& addNew(frmCompLst& list, const QString& name, bool active)
    {
        click(list.Command3);
        frmCompany& w = form<frmCompany>();
        type(w.TxtName, name);
        type(w.txtAddress, "1 Main Street");
        type(w.txtPhone, "555-0100");
        type(w.txtemail, "office@example.test");
        type(w.txtCName, "Dana");
        type(w.txtCPhone, "555-0101");
        if (active)
            click(w.Check1);
        return w;
    }

    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString rpt;
};

} // namespace

TEST_F(CompanyTest, ANewCompanyGetsItsAdminAndItsVoucherLayouts)
{
    frmCompLst& list = openList();
    EXPECT_EQ(gridRows(list), QStringList{"1|Default Company||Yes"});

    click(addNew(list, "Acme & Sons", false).Command1);
    EXPECT_FALSE(Forms::isLoaded<frmCompany>());
    const qint64 key = db::scalar(con(), "SELECT compAutokey FROM tblCompMain WHERE displayname = 'Acme & Sons'").toLongLong();
    ASSERT_GT(key, 1);
    list.Form_Activate();
    EXPECT_EQ(gridRows(list).last(), QString::number(key) + "|Acme & Sons|1 Main Street|No");
    EXPECT_EQ(db::scalar(con(), "SELECT constval FROM tblCompMain WHERE compAutokey = ?", {key}).toInt(), 12222);

    // Its only user: "Admin" with the installation's initial password.
    db::RecordSet rs(con());
    ASSERT_TRUE(rs.open("SELECT username1, password1, usertype, active, edate FROM tblLogin WHERE compAutokey = ?", {key}));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text(0), "Admin");
    EXPECT_TRUE(verifyPassword("start-here", rs.text(1)));
    EXPECT_EQ(rs.text(2), "Admin");
    EXPECT_EQ(rs.text(3), "Yes");
    EXPECT_EQ(rs.date(4), QDate::currentDate());

    // Its layouts, copies of the shipped ones.
    EXPECT_EQ(contents(report::paymentVoucherLayout(key)), contents(rpt + "/rptPV1.pvl"));
    EXPECT_EQ(contents(report::receiptVoucherLayout(key)), contents(rpt + "/rptRV1.pvl"));
    EXPECT_FALSE(contents(report::paymentVoucherLayout(key)).isEmpty());

    // Inactive: not offered at login until it is edited and made active.
    EXPECT_FALSE(login::activeCompanies().contains("Acme & Sons"));
    list.FG->setRow(list.FG->rows() - 1);
    click(list.Command2);
    frmCompany& editor = form<frmCompany>();
    EXPECT_EQ(editor.txtCName->text(), "Dana");
    EXPECT_FALSE(editor.Check1->isChecked());
    click(editor.Check1);
    type(editor.TxtName, "Acme and Sons");
    click(editor.Command1);
    EXPECT_TRUE(login::activeCompanies().contains("Acme and Sons"));
    EXPECT_EQ(count("tblLogin", "compAutokey = ?", {key}), 1);
}

// The only active company with an Admin stays active: unticking "Active"
// is refused in words and nothing is saved; with another such company it
// may go. Two desktops each making one of the last two inactive at once
// leave one active.
TEST_F(CompanyTest, TheLastActiveCompanyWithAnAdminStaysActive)
{
    frmCompLst& list = openList();
    const auto untick = [&](int row) {
        list.Form_Activate();
        list.FG->setRow(row);
        click(list.Command2);
        frmCompany& editor = form<frmCompany>();
        EXPECT_TRUE(editor.Check1->isChecked());
        click(editor.Check1);
        type(editor.txtPhone, "555-0199");
        pvtest::dialogs().clear();
        click(editor.Command1);
    };
    const auto active = [] { return count("tblCompMain", "active = '1'"); };
    const QString refusal = "Default Company is the only active company with an Admin user: made inactive, no Admin "
                            "could log in. It stays active; make another company with an Admin active first. Nothing "
                            "was saved.";

    untick(1);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{refusal});
    EXPECT_TRUE(Forms::isLoaded<frmCompany>()) << "the editor stays open";
    EXPECT_EQ(active(), 1);
    EXPECT_EQ(count("tblCompMain", "phone = '555-0199'"), 0) << "nothing saved";
    click(form<frmCompany>().Command2);

    // An active company without an Admin is no other company to log in to as one.
    const qint64 other = company("Other Co");
    const qint64 clerk = db::insert(con(), "tblLogin",
                                    {{"compAutokey", other}, {"username1", "CLERK"}, {"password1", "x"},
                                     {"usertype", "User"}, {"active", "Yes"}},
                                    "UserAutokey")
                             .toLongLong();
    untick(1);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{refusal});
    click(form<frmCompany>().Command2);
    ASSERT_TRUE(db::exec(con(), "UPDATE tblLogin SET usertype = 'Admin' WHERE UserAutokey = ?", {clerk}));
    untick(1);
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    EXPECT_FALSE(Forms::isLoaded<frmCompany>());
    EXPECT_EQ(count("tblCompMain", "active = '1'"), 1);
    EXPECT_EQ(count("tblCompMain", "compAutokey = 1 AND active = '0' AND phone = '555-0199'"), 1);

    // Both active again; another desktop makes Other Co inactive while this
    // one makes the first company inactive.
    ASSERT_TRUE(db::exec(con(), "UPDATE tblCompMain SET active = '1'"));
    list.Form_Activate();
    list.FG->setRow(1);
    click(list.Command2);
    frmCompany& editor = form<frmCompany>();
    click(editor.Check1);
    pvtest::dialogs().clear();
    whileAnotherDesktopChanges("UPDATE tblCompMain SET active = '0' WHERE compAutokey = ?", {other},
                               [&] { click(editor.Command1); });
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{refusal});
    EXPECT_EQ(active(), 1);
    EXPECT_EQ(count("tblCompMain", "compAutokey = 1 AND active = '1'"), 1);
}

TEST_F(CompanyTest, NothingIsKeptWhenALayoutCannotBeCopied)
{
    ASSERT_TRUE(QFile::remove(rpt + "/rptRV1.pvl"));
    frmCompLst& list = openList();
    frmCompany& w = addNew(list, "Half Made", true);
    click(w.Command1);
    EXPECT_TRUE(pvtest::dialogs().lastText().contains("rptRV1.pvl")) << pvtest::dialogs().lastText().toStdString();
    EXPECT_TRUE(Forms::isLoaded<frmCompany>());
    EXPECT_EQ(count("tblCompMain"), 1);
    EXPECT_EQ(count("tblLogin"), 1);
    EXPECT_EQ(QDir(rpt).entryList(QDir::Files), QStringList{"rptPV1.pvl"});
}

// The installation's initial password sealed with a key this user does not
// hold: the new company is refused in words naming the setting, and nothing
// of it is kept.
TEST_F(CompanyTest, AnInitialPasswordThatDoesNotOpenIsSaidAndNothingKept)
{
    const QString mine = settings::root();
    settings::setRoot(mine + "/another user");
    const QString sealed = settings::sealSecret("start-here");
    settings::setRoot(mine);
    settings::saveSetting("Quelvar", "Settings", "initialPassword", sealed);
    frmCompLst& list = openList();
    frmCompany& w = addNew(list, "Sealed Away", true);
    pvtest::dialogs().clear();
    click(w.Command1);
    const QString said = pvtest::dialogs().lastText();
    EXPECT_TRUE(said.contains("Quelvar\\Settings\\initialPassword") && said.contains("cannot be read")) << said.toStdString();
    EXPECT_TRUE(Forms::isLoaded<frmCompany>());
    EXPECT_EQ(count("tblCompMain"), 1);
    EXPECT_EQ(count("tblLogin"), 1);
}

TEST_F(CompanyTest, AnEmptyNameIsRefusedWithAMessage)
{
    frmCompLst& list = openList();
    frmCompany& w = addNew(list, "", true);
    click(w.Command1);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Enter the company name.");
    EXPECT_TRUE(Forms::isLoaded<frmCompany>());
    EXPECT_EQ(count("tblCompMain"), 1);
    escape(&w, w.TxtName);
    EXPECT_FALSE(Forms::isLoaded<frmCompany>());

    // Clearing the name of an existing company changes nothing either.
    list.FG->setRow(1);
    click(list.Command2);
    type(form<frmCompany>().TxtName, "");
    click(form<frmCompany>().Command1);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Enter the company name.");
    EXPECT_EQ(db::scalar(con(), "SELECT displayname FROM tblCompMain WHERE compAutokey = 1").toString(),
              "Default Company");

    // With no row selected "&Edit" opens nothing.
    Forms::unload<frmCompany>();
    list.FG->setRow(0);
    click(list.Command2);
    EXPECT_FALSE(Forms::isLoaded<frmCompany>());
}

TEST_F(CompanyTest, AUserWhoIsNoAdministratorIsRefusedInEveryCommand)
{
    frmCompLst& list = openList();
    frmCompany& w = addNew(list, "Sneaky", true);
    session().curUserType = "User";
    list.FG->setRow(1);
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(w.Command1), static_cast<QAbstractButton*>(list.Command2),
                               static_cast<QAbstractButton*>(list.Command3)}) {
        pvtest::dialogs().clear();
        click(b);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Sorry....No permission to access the Company Details"})
            << b->objectName().toStdString();
    }
    EXPECT_EQ(count("tblCompMain"), 1);
    list.Form_Activate();
    EXPECT_EQ(list.FG->rows(), 1);   // and the list shows no company
}

// The company editor and the payee editor read their row before they write
// it (to know whether another desktop deleted it meanwhile). With the server
// stopped or silent that read fails, and is said as the lost server: never
// taken for a row deleted meanwhile, which closes the editor as if saved.
// Save keeps the editor open with what was typed; Edit opens no editor on
// boxes left empty; nothing is stored either way.
TEST_F(CompanyTest, TheCompanyAndPayeeEditorsSayAReadOfALostServerAndStoreNothing)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can stop or fall silent";
    const pvtest::AskedSoon soon;
    payee(1, "Old Payee");
    using Away = pvtest::ServerAway;
    const auto companyList = [] {
        frmCompLst& list = openList();
        list.FG->setRow(1);
        return &list;
    };
    const auto payeeList = [] {
        frmPartyLst& list = form<frmPartyLst>();
        list.showModeless();
        list.Form_Activate();
        list.FG->setRow(1);
        return &list;
    };
    const struct {
        const char* name;
        std::function<void(pvtest::ThroughRelay*)> road;
        std::function<QLineEdit*()> editor;   // its name box; nothing when no editor may be open
        const char* typed;
    } cases[] = {
        {"company, Save",
         [&](pvtest::ThroughRelay* silent) {
             click(companyList()->Command2);
             type(form<frmCompany>().TxtName, "Renamed Company");
             const Away away(silent);
             click(form<frmCompany>().Command1);
         },
         [] { return Forms::isLoaded<frmCompany>() ? form<frmCompany>().TxtName : nullptr; }, "Renamed Company"},
        {"payee, Save",
         [&](pvtest::ThroughRelay* silent) {
             click(payeeList()->Command2);
             type(form<frmAddParty>().txtParty, "Renamed Payee");
             const Away away(silent);
             click(form<frmAddParty>().Command2);
         },
         [] { return Forms::isLoaded<frmAddParty>() ? form<frmAddParty>().txtParty : nullptr; }, "Renamed Payee"},
        {"company, Edit",
         [&](pvtest::ThroughRelay* silent) {
             frmCompLst* list = companyList();
             const Away away(silent);
             click(list->Command2);
         },
         [] { return Forms::isLoaded<frmCompany>() ? form<frmCompany>().TxtName : nullptr; }, nullptr},
        {"payee, Edit",
         [&](pvtest::ThroughRelay* silent) {
             frmPartyLst* list = payeeList();
             const Away away(silent);
             click(list->Command2);
         },
         [] { return Forms::isLoaded<frmAddParty>() ? form<frmAddParty>().txtParty : nullptr; }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::stoppedThenSilent(
            [&](pvtest::ThroughRelay* relay) {
                pvtest::dialogs().clear();
                c.road(relay);
                const QStringList texts = pvtest::dialogs().texts();
                EXPECT_EQ(texts, QStringList{con().lostServerText()}) << texts.join("\n---\n").toStdString();
                QLineEdit* const box = c.editor();
                if (c.typed) {
                    EXPECT_TRUE(box && box->isVisible()) << "the editor stays open";
                    EXPECT_EQ(box ? box->text() : QString(), c.typed);
                } else {
                    EXPECT_FALSE(box) << "no editor on empty boxes";
                }
                Forms::unloadAll();
            },
            [] {
                EXPECT_EQ(db::scalar(con(), "SELECT displayname FROM tblCompMain WHERE compAutokey = 1").toString(),
                          "Default Company");
                EXPECT_EQ(count("tblPartyName", "partyname = 'Old Payee'"), 1);
                EXPECT_EQ(count("tblPartyName"), 1);
            });
    }
}

// A new company whose COMMIT the server took and went silent before its
// answer: the company may be stored (here it is, with its Admin), so the
// copies of its voucher layouts are kept, and the words say that whether it
// was stored is not known, and that its layouts are kept.
TEST_F(CompanyTest, ANewCompanyWhoseCommitLostItsAnswerKeepsItsVoucherLayouts)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can fall silent";
    const pvtest::AskedSoon soon;
    std::optional<pvtest::ThroughRelay> relay;
    relay.emplace();
    frmCompany& w = addNew(openList(), "Cut Short Ltd", true);
    relay->relay().freezeAfter("COMMIT");
    pvtest::dialogs().clear();
    click(w.Command1);
    EXPECT_TRUE(relay->relay().frozen());
    EXPECT_FALSE(relay->relay().gaveUp()) << "given up by the program, not by the test's patience";
    const QStringList texts = pvtest::dialogs().texts();
    ASSERT_EQ(texts.size(), 1) << texts.join("\n---\n").toStdString();
    EXPECT_TRUE(texts[0].startsWith(con().commitUnknownText())) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains("voucher layouts are kept")) << texts[0].toStdString();
    Forms::unloadAll();
    relay.reset();
    ASSERT_TRUE(openMainConnection()) << con().lastError().toStdString();
    const qint64 key =
        db::scalar(con(), "SELECT compAutokey FROM tblCompMain WHERE displayname = 'Cut Short Ltd'").toLongLong();
    ASSERT_GT(key, 1) << "the server carried the commit out";
    EXPECT_EQ(count("tblLogin", "compAutokey = ?", {key}), 1);
    EXPECT_EQ(contents(report::paymentVoucherLayout(key)), contents(rpt + "/rptPV1.pvl"));
    EXPECT_EQ(contents(report::receiptVoucherLayout(key)), contents(rpt + "/rptRV1.pvl"));
    EXPECT_FALSE(contents(report::receiptVoucherLayout(key)).isEmpty());
}
