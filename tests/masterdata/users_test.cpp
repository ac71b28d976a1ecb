// The user window and the password change: names in capitals and unique in
// their company without regard to case, the refusals of a delete, edits bound
// to the user loaded, and passwords kept only as hashes.
#include <QListWidget>

#include "data/password.h"
#include "masterdata/frmPChange.h"
#include "masterdata/frmUser.h"
#include "masterdata/userstore.h"
#include "people_fixture.h"
#include "scripted_dialogs.h"
#include "stoppedserver.h"

using namespace pv;

namespace {

class UserTest : public pvtest::PeopleTest {
protected:
    void SetUp() override
    {
        PeopleTest::SetUp();
        session().curUserType = "Admin";
        session().curUserAutokey = 1;   // the first company's "Admin"
    }

    static qint64 user(qint64 comp, const QString& name, const QString& type, const QString& password = "pw")
    {
        return db::insert(con(), "tblLogin",
                          {{"compAutokey", comp}, {"username1", name}, {"password1", hashPassword(password)},
                           {"usertype", type}, {"active", "Yes"}},
                          "UserAutokey")
            .toLongLong();
    }

    static QStringList listed(const frmUser& w)
    {
        QStringList out;
        for (int i = 0; i < w.lstUser->count(); ++i)
            out << w.lstUser->item(i)->text();
        return out;
    }

    static void select(frmUser& w, const QString& name)
    {
        const auto items = w.lstUser->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        w.lstUser->setCurrentItem(items.front());
    }

    static void enter(frmUser& w, const QString& name, const QString& password, const QString& type)
    {
        type_(w.Text1, name);
        type_(w.Text2, password);
        w.Combo1->setCurrentIndex(w.Combo1->findText(type));
    }
    static void type_(QWidget* box, const QString& text) { type(box, text); }

    static QString storedHash(qint64 key)
    {
        return db::scalar(con(), "SELECT password1 FROM tblLogin WHERE UserAutokey = ?", {key}).toString();
    }

    static frmUser& open()
    {
        frmUser& w = form<frmUser>();
        w.showModeless();
        return w;
    }
};

} // namespace

TEST_F(UserTest, AddsNamesInCapitalsAndRefusesARepeatWhateverItsCase)
{
    user(company("Other Co"), "BOSS", "Admin");
    frmUser& w = open();
    EXPECT_EQ(listed(w), QStringList{"Admin"});

    enter(w, "clerk", "s3cret", "Finance");
    click(w.Command1);
    EXPECT_EQ(listed(w), (QStringList{"Admin", "CLERK"}));
    EXPECT_TRUE(w.Text1->text().isEmpty());
    const qint64 clerk = db::scalar(con(), "SELECT UserAutokey FROM tblLogin WHERE username1 = 'CLERK'").toLongLong();
    EXPECT_TRUE(verifyPassword("s3cret", storedHash(clerk)));
    EXPECT_EQ(db::scalar(con(), "SELECT usertype FROM tblLogin WHERE UserAutokey = ?", {clerk}).toString(), "Finance");

    const struct { QString name, password, type, message; } cases[] = {
        {"Clerk", "x", "User", "A user of this name exists already."},
        {"admin", "x", "User", "A user of this name exists already."},
        {"", "x", "User", "Enter all Details                "},
        {"Someone", "x", "", "Enter all Details                "},
        {"Someone", "", "User", "A password cannot be empty."},
    };
    for (const auto& c : cases) {
        enter(w, c.name, c.password, c.type);
        click(w.Command1);
        EXPECT_EQ(pvtest::dialogs().lastText(), c.message) << c.name.toStdString();
    }
    EXPECT_EQ(count("tblLogin", "compAutokey = 1"), 2);

    // Another company's name is free here.
    enter(w, "boss", "pw", "User");
    click(w.Command1);
    EXPECT_EQ(listed(w), (QStringList{"Admin", "CLERK", "BOSS"}));
}

// A name whose letters differ only in case from another user's of the
// company is refused on either engine, whatever the script of its letters,
// when added and when another user is renamed to it; a name of other
// letters is taken.
TEST_F(UserTest, ANameDifferingOnlyInTheCaseOfAnyLetterIsRefused)
{
    struct Case {
        QString first, second;
        bool refused;
    };
    const Case cases[] = {
        {"José", "JOSé", true},     {"Müller", "müller", true},  {"Émile", "émile", true},
        {"Ørsted", "ørsted", true}, {"STRASSE", "Straße", true}, {"ΣΟΦΊΑ", "σοφία", true},
        {"José", "Jose", false},    {"Müller", "Muller", false},
    };
    const qint64 auditor = user(1, "AUDITOR", "CRM");
    const auto users = [] { return count("tblLogin", "compAutokey = 1 AND usertype = 'User'"); };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.first + " then " + c.second).toStdString());
        ASSERT_TRUE(db::exec(con(), "DELETE FROM tblLogin WHERE usertype = 'User'"));
        ASSERT_TRUE(db::exec(con(), "UPDATE tblLogin SET username1 = 'AUDITOR' WHERE UserAutokey = ?", {auditor}));
        frmUser& w = open();
        enter(w, c.first, "pw", "User");
        click(w.Command1);
        ASSERT_EQ(users(), 1);
        pvtest::dialogs().clear();
        enter(w, c.second, "pw", "User");
        click(w.Command1);
        EXPECT_EQ(users(), c.refused ? 1 : 2);
        EXPECT_EQ(pvtest::dialogs().texts(), c.refused ? QStringList{w.lbl3->text()} : QStringList{});

        // Another user renamed to it through "&Edit" and "&Update".
        if (!c.refused) {
            ASSERT_TRUE(db::exec(con(), "DELETE FROM tblLogin WHERE UserAutokey = (SELECT max(UserAutokey) FROM tblLogin)"));
        }
        select(w, "AUDITOR");
        click(w.Command4);
        pvtest::dialogs().clear();
        type_(w.Text1, c.second);
        click(w.Command1);
        EXPECT_EQ(pvtest::dialogs().texts(), c.refused ? QStringList{w.lbl3->text()} : QStringList{});
        EXPECT_EQ(db::scalar(con(), "SELECT username1 FROM tblLogin WHERE UserAutokey = ?", {auditor}).toString(),
                  c.refused ? QString("AUDITOR") : c.second.toUpper());
        Forms::unload<frmUser>();
    }
}

TEST_F(UserTest, EditLoadsNoPasswordAndUpdateRewritesTheLoadedUser)
{
    const qint64 clerk = user(1, "CLERK", "User", "old-pass");
    user(1, "AUDITOR", "CRM");
    frmUser& w = open();

    select(w, "CLERK");
    click(w.Command4);
    EXPECT_EQ(w.lblRef->text(), QString::number(clerk));
    EXPECT_EQ(w.Text1->text(), "CLERK");
    EXPECT_TRUE(w.Text2->text().isEmpty());
    EXPECT_EQ(w.Combo1->currentText(), "User");
    EXPECT_EQ(w.Command1->text(), "&Update");

    // Another name selected meanwhile changes nothing about whom the update rewrites.
    select(w, "AUDITOR");
    type(w.Text1, "auditor");
    click(w.Command1);
    EXPECT_EQ(pvtest::dialogs().lastText(), "A user of this name exists already.");
    type(w.Text1, "cashier");
    w.Combo1->setCurrentIndex(w.Combo1->findText("Finance"));
    click(w.Command1);
    EXPECT_EQ(listed(w), (QStringList{"Admin", "CASHIER", "AUDITOR"}));
    EXPECT_EQ(w.Command1->text(), "&Add");
    EXPECT_TRUE(verifyPassword("old-pass", storedHash(clerk)));   // empty box: password kept

    select(w, "CASHIER");
    click(w.Command4);
    type(w.Text2, "new-pass");
    click(w.Command1);
    EXPECT_TRUE(verifyPassword("new-pass", storedHash(clerk)));
}

TEST_F(UserTest, DeleteRefusesTheLastUserYourselfTheLastAdminAndAWriterOfCheques)
{
    frmUser& w = open();
    select(w, "Admin");
    click(w.Command3);
    EXPECT_EQ(pvtest::dialogs().lastText(), "The company's last user cannot be removed.");

    const qint64 clerk = user(1, "CLERK", "User");
    const qint64 writer = user(1, "WRITER", "Finance");
    const qint64 other = user(company("Other Co"), "CLERK", "User");
    db::insert(con(), "tblChequeDet", {{"compAutokey", 1}, {"party", "P"}, {"userAutokey", writer}});
    db::insert(con(), "tblChequeDet", {{"compAutokey", 2}, {"party", "P"}, {"userAutokey", other}});
    w.getusers();

    const struct { QString name; QString message; } refusals[] = {
        {"Admin", "You cannot remove the user you are logged in as."},
        {"WRITER", "Cheques were written by this user; the user cannot be removed."},
    };
    for (const auto& r : refusals) {
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        select(w, r.name);
        click(w.Command3);
        EXPECT_EQ(pvtest::dialogs().lastText(), r.message);
    }
    // Logged in as the clerk, the only administrator is still kept.
    session().curUserAutokey = clerk;
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    select(w, "Admin");
    click(w.Command3);
    EXPECT_EQ(pvtest::dialogs().lastText(), "The company's last administrator cannot be removed.");
    session().curUserAutokey = 1;

    // A "No" keeps the user; a "Yes" removes him, although a user of his name
    // in another company wrote cheques.
    pvtest::dialogs().answers = {dlg::Answer::No, dlg::Answer::Yes};
    select(w, "CLERK");
    click(w.Command3);
    EXPECT_EQ(listed(w), (QStringList{"Admin", "CLERK", "WRITER"}));
    click(w.Command3);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Do you want to Remove the Selected User\n\nCLERK");
    EXPECT_EQ(listed(w), (QStringList{"Admin", "WRITER"}));
    EXPECT_EQ(count("tblLogin", "UserAutokey = ?", {other}), 1);
}

// The company's last Admin keeps that type through Update as through its
// removal: refused in words, nothing written; with another Admin it may
// change. Two desktops each taking one of the last two Admins' type at
// once leave one Admin.
TEST_F(UserTest, UpdateKeepsTheCompanysLastAdminAsItsRemovalDoes)
{
    const qint64 clerk = user(1, "CLERK", "User");
    frmUser& w = open();
    const auto typeOf = [](qint64 key) {
        return db::scalar(con(), "SELECT usertype FROM tblLogin WHERE UserAutokey = ?", {key}).toString();
    };
    const auto retype = [&](const QString& name, const QString& type) {
        select(w, name);
        click(w.Command4);
        w.Combo1->setCurrentIndex(w.Combo1->findText(type));
        pvtest::dialogs().clear();
        click(w.Command1);
    };
    for (const char* type : {"User", "CRM", "Finance"}) {
        SCOPED_TRACE(type);
        retype("Admin", type);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{users::lastAdminTypeText()});
        EXPECT_EQ(typeOf(1), "Admin") << "nothing written";
        EXPECT_EQ(w.Command1->text(), "&Update") << "the edit stays open";
    }
    // The clerk made an Admin, the first Admin may become a User.
    retype("CLERK", "Admin");
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    retype("Admin", "User");
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    EXPECT_EQ(typeOf(1), "User");
    EXPECT_EQ(typeOf(clerk), "Admin");

    // Two Admins again (the update wrote the name in capitals); another
    // desktop takes the clerk's type while this one takes the first Admin's.
    retype("ADMIN", "Admin");
    ASSERT_EQ(typeOf(1), "Admin");
    select(w, "ADMIN");
    click(w.Command4);
    w.Combo1->setCurrentIndex(w.Combo1->findText("User"));
    pvtest::dialogs().clear();
    whileAnotherDesktopChanges("UPDATE tblLogin SET usertype = 'User' WHERE UserAutokey = ?", {clerk},
                               [&] { click(w.Command1); });
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{users::lastAdminTypeText()});
    EXPECT_EQ(count("tblLogin", "compAutokey = 1 AND usertype = 'Admin'", {}), 1);
    EXPECT_EQ(typeOf(1), "Admin");

    // A removal meets the same: the other desktop's change of type first.
    const qint64 boss = user(1, "BOSS", "Admin");
    session().curUserAutokey = clerk;
    w.getusers();
    pvtest::dialogs().clear();
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    select(w, "BOSS");
    whileAnotherDesktopChanges("UPDATE tblLogin SET usertype = 'User' WHERE UserAutokey = 1", {},
                               [&] { click(w.Command3); });
    EXPECT_EQ(pvtest::dialogs().lastText(), "The company's last administrator cannot be removed.");
    EXPECT_EQ(typeOf(boss), "Admin");
    EXPECT_EQ(count("tblLogin", "compAutokey = 1 AND usertype = 'Admin'", {}), 1);
}

TEST_F(UserTest, DeleteRemovesTheUserSelectedAndNamesHimInTheQuestion)
{
    const qint64 clerk = user(1, "CLERK", "User");
    user(1, "AUDITOR", "CRM");
    frmUser& w = open();
    const auto clickOn = [&](const QString& name) {
        const auto items = w.lstUser->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(w.lstUser->viewport(), Qt::LeftButton, {},
                          w.lstUser->visualItemRect(items.front()).center());
    };
    clickOn("CLERK");
    click(w.Command4);
    ASSERT_EQ(w.lblRef->text(), QString::number(clerk));
    clickOn("AUDITOR");
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command3);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Do you want to Remove the Selected User\n\nAUDITOR");
    EXPECT_EQ(listed(w), (QStringList{"Admin", "CLERK"}));
    // The user loaded for editing is still the one an update rewrites.
    EXPECT_EQ(w.lblRef->text(), QString::number(clerk));
    EXPECT_EQ(w.Command1->text(), "&Update");
}

// The reads before a user is rewritten or removed (is he still there, how
// many users and Admins are left) failing on a server stopped or silent:
// said as the lost server, never taken for "no such user" or "the last
// user"; nothing is written.
TEST_F(UserTest, AFailedReadBeforeAnUpdateOrARemovalIsSaidAndNothingIsWritten)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can stop or fall silent";
    const pvtest::AskedSoon soon;
    const qint64 clerk = user(1, "CLERK", "User");
    const QString before = storedHash(clerk);
    const struct {
        const char* name;
        std::function<bool(QString*)> road;   // false: not done, as it must be
    } cases[] = {
        {"update",
         [&](QString* error) {
             bool found = false;
             return users::updateUser(clerk, 1, "RENAMED", QString("new-pw"), "Admin", &found, error);
         }},
        {"removal", [&](QString* error) { return users::removeUser(clerk, 1, 1, error) != users::Removal::Failed; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::stoppedThenSilent(
            [&](pvtest::ThroughRelay* relay) {
                QString error;
                {
                    const pvtest::ServerAway away(relay);
                    EXPECT_FALSE(c.road(&error));
                }
                EXPECT_EQ(error, con().lostServerText());
            },
            [&] {
                EXPECT_EQ(db::scalar(con(), "SELECT username1 || '|' || usertype FROM tblLogin WHERE UserAutokey = ?",
                                     {clerk})
                              .toString(),
                          "CLERK|User");
                EXPECT_EQ(storedHash(clerk), before);
            });
    }
}

// Edit in the user window with the server stopped or silent: the read's
// failure is said and the window stays in Add mode, no user half loaded.
TEST_F(UserTest, EditOnALostServerSaysSoAndLoadsNobody)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can stop or fall silent";
    const pvtest::AskedSoon soon;
    user(1, "CLERK", "User");
    pvtest::stoppedThenSilent(
        [&](pvtest::ThroughRelay* relay) {
            frmUser& w = open();
            select(w, "CLERK");
            pvtest::dialogs().clear();
            {
                const pvtest::ServerAway away(relay);
                click(w.Command4);
            }
            EXPECT_EQ(pvtest::dialogs().texts(), QStringList{con().lostServerText()});
            EXPECT_TRUE(w.lblRef->text().isEmpty());
            EXPECT_TRUE(w.Text1->text().isEmpty());
            EXPECT_NE(w.Command1->text(), "&Update");
            Forms::unloadAll();
        },
        [] {});
}

TEST_F(UserTest, PasswordChangeVerifiesTheOldPasswordAndStoresOnlyHashes)
{
    const qint64 clerk = user(1, "CLERK", "User", "first-pw");
    session().curUserAutokey = clerk;
    frmPChange& w = form<frmPChange>();
    w.showModeless();

    const struct { QString old, fresh, confirm, message; } cases[] = {
        {"wrong", "second-pw", "second-pw", "Wrong Old Password                   "},
        {"first-pw", "second-pw", "Second-pw", "The new password and its confirmation differ."},
        {"first-pw", "", "", "A password cannot be empty."},
        {"first-pw", "second-pw", "second-pw", "The password has been changed."},
    };
    for (const auto& c : cases) {
        type(w.Text1, c.old);
        type(w.Text2, c.fresh);
        type(w.Text3, c.confirm);
        QTest::keyClick(w.Text3, Qt::Key_Return);   // Enter in the confirmation changes
        EXPECT_EQ(pvtest::dialogs().lastText(), c.message) << c.confirm.toStdString();
    }
    EXPECT_TRUE(verifyPassword("second-pw", storedHash(clerk)));
    EXPECT_FALSE(verifyPassword("first-pw", storedHash(clerk)));

    // No password typed anywhere above is stored as typed.
    db::RecordSet rs(con());
    ASSERT_TRUE(rs.open("SELECT password1 FROM tblLogin"));
    for (; !rs.eof(); rs.moveNext()) {
        EXPECT_TRUE(isPasswordHash(rs.text(0))) << rs.text(0).toStdString();
        for (const char* typed : {"first-pw", "second-pw", "pw"})
            EXPECT_NE(rs.text(0), typed);
    }
}

TEST_F(UserTest, AUserWhoIsNoAdministratorIsRefusedInEveryCommand)
{
    const qint64 clerk = user(1, "CLERK", "User");
    session().curUserType = "User";
    frmUser& w = open();
    EXPECT_EQ(w.lstUser->count(), 0);
    w.lstUser->addItem("CLERK");
    w.lstUser->addItem("Admin");
    w.lstUser->item(0)->setData(Qt::UserRole, clerk);
    select(w, "CLERK");
    enter(w, "intruder", "x", "Admin");
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(w.Command1), static_cast<QAbstractButton*>(w.Command4),
                               static_cast<QAbstractButton*>(w.Command3)}) {
        pvtest::dialogs().clear();
        click(b);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Access denied  "}) << b->objectName().toStdString();
    }
    EXPECT_EQ(count("tblLogin", "compAutokey = 1"), 2);
    EXPECT_EQ(w.Command1->text(), "&Add");
}
