/*
 * Tests the login window, frmLogin. They cover its first-start defaults, the language list and bad
 * language files, the company box that enables the user boxes, and wrong passwords. They also
 * cover companies without users, names that differ only in letter case, choosing a password at
 * login, remembering a login with a sealed password, and the exit question. The fixture builds a
 * temporary program folder with an empty LNG folder and a path.txt pointing at a temporary
 * database, and counts calls to the end-of-program handler. Each test copies only the language
 * files it needs. Message boxes, answers and typed inputs go through the scripted pvtest::dialogs
 * queues, so no real dialog ever blocks a test. open() loads and activates the window the way a
 * user would see it.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <optional>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/login.h"
#include "data/password.h"
#include "platform/db.h"
#include "platform/settings.h"
#include "shell/frmlogin.h"
#include "shell/frmsplash.h"
#include "shell/startup.h"
#include "qstringprint.h"
#include "scripted_dialogs.h"
#include "testenv.h"

using namespace pv;

namespace {

// The built-in failure text. It appears both as a message after a failed login and as the text of
// lbl1, and stays in use when no language file is loaded.
const QString englishFailure = "The user name or password is not correct for this company.";

// Registered as the handler for http addresses, so clicking the web link records the address
// instead of starting a browser; open must be a slot because the handler is invoked by name.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

class LoginWindow : public testing::Test {
protected:
    void SetUp() override
    {
        prog = QDir(pvtest::tempDir()).filePath("prog");
        // The LNG folder is created empty; shipLanguages fills it per test.
        ASSERT_TRUE(QDir(prog).mkpath("LNG"));
        setProgramFolder(prog);
        QFile path(prog + "/path.txt");
        ASSERT_TRUE(path.open(QIODevice::WriteOnly));
        path.write(tdb.pathLine().toUtf8() + "\r\n");
        path.close();
        readPathFile();
        // Counts ends without stopping anything, so the test can check whether an exit went
        // through.
        startup::setEndProgramHandler([this] { ++ends; });
    }
    void TearDown() override
    {
        startup::setEndProgramHandler({});
        setProgramFolder({});
    }

    // QFile::copy refuses to overwrite, so a folder that already holds these files has to be
    // emptied before calling this again.
    void shipLanguages(const QStringList& files = {"English_lng.ini", "Arabic_lng.ini"})
    {
        for (const QString& f : files)
            ASSERT_TRUE(QFile::copy(pvtest::dataDir() + "/LNG/" + f, prog + "/LNG/" + f)) << f.toStdString();
    }

    // The first reference runs initialisation and load; showing activates it.
    frmLogin& open()
    {
        frmLogin& w = form<frmLogin>();
        w.showModeless();
        // Activation is called directly because showing alone does not run Form_Activate here.
        w.Form_Activate();
        return w;
    }

    qint64 addCompany(const QString& name)
    {
        // Adds an active company (active "1") with empty contact fields and returns its new
        // compAutokey.
        return db::insert(db::mainCon(), "tblCompMain",
                          {{"constval", 0}, {"displayname", name}, {"address", ""}, {"phone", ""}, {"email", ""},
                           {"cname", ""}, {"cphone", ""}, {"active", "1"}},
                          "compAutokey")
            .toLongLong();
    }
    qint64 addUser(qint64 company, const QString& name, const QString& password, const QString& type)
    {
        // Stores the hash of the password, as the login checks it; an empty password is hashed
        // too. Users are active with "Yes", not "1" as companies are.
        return db::insert(db::mainCon(), "tblLogin",
                          {{"compAutokey", company}, {"username1", name}, {"password1", hashPassword(password)},
                           {"usertype", type}, {"active", "Yes"}},
                          "UserAutokey")
            .toLongLong();
    }

    static QString setting(const QString& section, const QString& key)
    {
        // Missing settings read as "<unset>", so tests can tell an absent key from an empty value.
        return settings::getSetting("Quelvar", section, key, "<unset>");
    }

    pvtest::TempDatabase tdb;
    QString prog;
    int ends = 0;
};

} // namespace

TEST_F(LoginWindow, FirstStartDefaults)
{
    shipLanguages();
    frmLogin& w = open();
    // A first start with both language files shows no message at all.
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    EXPECT_EQ(w.windowTitle(), " Login Here.");
    EXPECT_TRUE(w.Check1->isChecked());
    EXPECT_EQ(w.Text1->text(), "admin");
    EXPECT_EQ(w.Text2->text(), "");
    EXPECT_EQ(w.cmbLst->currentText(), "Default Company");
    EXPECT_TRUE(w.Text1->isEnabled());
    EXPECT_TRUE(w.Text2->isEnabled());
    // With Arabic and English shipped, English is at index 1, and that index is also what gets
    // remembered under Lng\index.
    EXPECT_EQ(w.cboLanguage->currentIndex(), 1);
    EXPECT_EQ(w.cboLanguage->currentText(), "English");
    EXPECT_EQ(w.Frame2->title(), "Username && Password");
    EXPECT_EQ(w.lbl1->text(), englishFailure);

    const SessionState& s = session();
    EXPECT_EQ(s.curTheme, "Olive");
    EXPECT_EQ(s.uiLanguage, "English");
    EXPECT_EQ(s.uiLanguageIndex, 1);
    EXPECT_EQ(s.curCompAutokey, db::scalar(db::mainCon(), "select compAutokey from tblCompMain").toLongLong());
    EXPECT_EQ(w.Picture1->palette().color(QPalette::Window), themeByName("Olive").accent.resolve());
    // Image1 has zero height on a first start.
    EXPECT_EQ(w.Image1->height(), 0);
    EXPECT_EQ(setting("Lng", "index"), "1");
    EXPECT_EQ(setting("Settings", "loginBank"), "Default Company");
}

TEST_F(LoginWindow, LanguageListWithOneFileOrNone)
{
    struct Case {
        QStringList files;
        int selected;
        bool listShown;
        QStringList messages;
    };
    const Case cases[] = {
        // the remembered entry (the second) is gone: the one file is chosen
        {{"English_lng.ini"}, 0, true, {}},
        {{}, -1, false, {"Couldn't find any language file. Using English."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(',').toStdString());
        // The folder is rebuilt so copies do not fail on existing files and no file from the
        // previous case remains.
        QDir(prog + "/LNG").removeRecursively();
        QDir(prog).mkpath("LNG");
        shipLanguages(c.files);
        pvtest::dialogs().clear();
        frmLogin& w = open();
        EXPECT_EQ(w.cboLanguage->currentIndex(), c.selected);
        EXPECT_EQ(w.cboLanguage->isVisibleTo(&w), c.listShown);
        EXPECT_EQ(pvtest::dialogs().texts(), c.messages);
        EXPECT_EQ(w.windowTitle(), " Login Here.") << "the designed caption stays";
        if (!c.messages.isEmpty()) {
            EXPECT_EQ(pvtest::dialogs().messages[0].title, " Login Here.");
            // Without a language file the messages keep their built-in texts.
            w.Text2->setText("wrong");
            pvtest::dialogs().clear();
            // Without any language file, a failed login still shows the built-in English failure
            // text.
            w.Command1_Click();
            EXPECT_EQ(pvtest::dialogs().texts(), QStringList{englishFailure});
        }
        // Every form is unloaded so the next case loads the window anew and reads the folder
        // again.
        Forms::unloadAll();
    }
}

TEST_F(LoginWindow, ABadLanguageFileLeavesAChoiceThatWorks)
{
    shipLanguages({"Arabic_lng.ini"});
    // Fills the English file with generated bytes that are no valid language file.
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 256);
    QFile bad(prog + "/LNG/English_lng.ini");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(noise);
    bad.close();
    settings::saveSetting("Quelvar", "Lng", "index", "1");   // English, when both files were good

    frmLogin& w = open();
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"The language file English_lng.ini is bad. Skipping."});
    EXPECT_EQ(w.cboLanguage->currentText(), "Arabic");
    // The bad file is skipped, so the saved index 1 falls back to Arabic at index 0, and that new
    // index is saved.
    EXPECT_EQ(session().uiLanguageIndex, 0);
    EXPECT_EQ(setting("Lng", "index"), "0");
    pvtest::dialogs().clear();
    w.Text2->setText("wrong");
    // Enter in the password box submits the login, and the failure message now comes from the
    // Arabic file.
    QTest::keyClick(w.Text2, Qt::Key_Return);
    ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
    EXPECT_FALSE(pvtest::dialogs().lastText().isEmpty());
    EXPECT_NE(pvtest::dialogs().lastText(), englishFailure) << "the Arabic message";
}

TEST_F(LoginWindow, CompanyBoxEnablesTheUserBoxesOnlyOnAWholeName)
{
    shipLanguages();
    frmLogin& w = open();
    const qint64 before = session().curCompAutokey;
    addCompany("Dune Traders");
    w.cmbLst->setEditText("");
    // Emptying the company text leaves the user boxes enabled and the chosen company unchanged.
    EXPECT_TRUE(w.Text1->isEnabled()) << "an empty text changes nothing";

    QString typed;
    QList<bool> enabled;
    for (QChar ch : QString("dune traders")) {
        // Typed one character at a time, each partial name disables both user boxes and keeps the
        // current company key; only the full name matches.
        QTest::keyClicks(w.cmbLst->lineEdit(), QString(ch));
        typed += ch;
        enabled << w.Text1->isEnabled();
        EXPECT_EQ(w.Text2->isEnabled(), w.Text1->isEnabled());
        if (typed != "dune traders") {
            EXPECT_EQ(session().curCompAutokey, before) << typed.toStdString();
        }
    }
    ASSERT_EQ(w.cmbLst->currentText(), "dune traders");
    // Exactly one of the eleven keystrokes enabled the boxes: the last, which completed the name
    // regardless of letter case.
    EXPECT_EQ(enabled.count(true), 1);
    EXPECT_TRUE(enabled.back()) << "the database's comparison ignores letter case";
    EXPECT_NE(session().curCompAutokey, before);
    EXPECT_EQ(setting("Settings", "loginBank"), "dune traders");

    QTest::keyClicks(w.cmbLst->lineEdit(), "x");
    EXPECT_FALSE(w.Text1->isEnabled());
    // A name that no longer matches disables the boxes but leaves the last matching company
    // remembered.
    EXPECT_EQ(setting("Settings", "loginBank"), "dune traders");
}

TEST_F(LoginWindow, WrongPasswordShowsTheMessageAndTheWindowStays)
{
    shipLanguages();
    frmLogin& w = open();
    w.Text2->setText("not it");
    QTest::keyClick(w.Text2, Qt::Key_Return);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{englishFailure});
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(Forms::isLoaded<frmSplash>());
    EXPECT_EQ(w.Text1->text(), "admin");
    EXPECT_EQ(w.Text2->text(), "not it");
    // A failed login sets no user in the session, opens no splash window and does not end the
    // program.
    EXPECT_EQ(session().curUserName, "");
    EXPECT_EQ(ends, 0);
}

// A company nobody can log in to (it has no user at all) is said as such,
// naming it, never as a wrong password; a company with a user still says
// a wrong password is wrong. An inactive company, not listed, is reached
// by its name typed, as the backup counts it.
TEST_F(LoginWindow, ACompanyWithoutAUserIsSaidAsOneNobodyCanLogInTo)
{
    shipLanguages();
    frmLogin& w = open();
    addCompany("Quiet Holdings");
    const qint64 resting = addCompany("Resting Trading");
    // The second company is made inactive; it can still be reached by typing its name.
    ASSERT_TRUE(db::exec(db::mainCon(), "UPDATE tblCompMain SET active = '0' WHERE compAutokey = ?", {resting}));
    const qint64 user = addUser(resting, "CLERK", "ledger 3", "User");
    struct Case {
        const char* company;
        const char* password;
        QString said;   // empty: logged in
    };
    const Case cases[] = {
        {"Quiet Holdings", "anything",
         "The company Quiet Holdings has no user, so nobody can log in to it. Choose another company."},
        {"Resting Trading", "not it", englishFailure},
        {"Resting Trading", "ledger 3", {}},
    };
    for (const Case& c : cases) {
        // Each case replaces the company, user and password texts by selecting all before typing,
        // the way a user overwrites a box.
        SCOPED_TRACE(testing::Message() << c.company << " / " << c.password);
        pvtest::dialogs().clear();
        w.cmbLst->setFocus();
        w.cmbLst->lineEdit()->selectAll();
        QTest::keyClicks(w.cmbLst->lineEdit(), c.company);
        ASSERT_TRUE(w.Text1->isEnabled());
        w.Text1->setFocus();
        w.Text1->selectAll();
        // The user is stored as "CLERK" but typed in lower case, so the match ignores letter case.
        QTest::keyClicks(w.Text1, "clerk");
        w.Text2->setFocus();
        w.Text2->selectAll();
        QTest::keyClicks(w.Text2, c.password);
        QTest::keyClick(w.Text2, Qt::Key_Return);
        if (!c.said.isEmpty()) {
            EXPECT_EQ(pvtest::dialogs().texts(), QStringList{c.said});
            EXPECT_TRUE(w.isVisible());
            // After a refusal the window stays, and the next case types over the same boxes.
            continue;
        }
        EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
        EXPECT_EQ(session().curUserAutokey, user);
        EXPECT_FALSE(w.isVisible());
    }
}

TEST_F(LoginWindow, LowerCaseNameLogsInToTheUserStoredInCapitals)
{
    shipLanguages();
    frmLogin& w = open();
    const qint64 company = addCompany("Harbour Supplies");
    const qint64 user = addUser(company, "ADMIN", "pier 9", "Finance");
    w.cmbLst->setEditText("Harbour Supplies");
    w.Text1->clear();
    QTest::keyClicks(w.Text1, "admin");
    // Enter in the user name box does not submit the login; it moves the focus to the password
    // box.
    QTest::keyClick(w.Text1, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.Text2) << "Enter in the user name moves on";
    w.Text2->setText("pier 9");
    QTest::mouseClick(w.Command1, Qt::LeftButton);

    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    const SessionState& s = session();
    EXPECT_EQ(s.curCompAutokey, company);
    EXPECT_EQ(s.curUserAutokey, user);
    // The session keeps the stored spelling of the name, not the typed one.
    EXPECT_EQ(s.curUserName, "ADMIN");
    EXPECT_EQ(s.curUserType, "Finance");
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(Forms::isLoaded<frmLogin>()) << "hidden, not unloaded";
    ASSERT_TRUE(Forms::isLoaded<frmSplash>());
    EXPECT_TRUE(form<frmSplash>().isVisible());
}

TEST_F(LoginWindow, AUserWithoutAPasswordChoosesOneBeforeAnythingOpens)
{
    shipLanguages();
    frmLogin& w = open();
    const qint64 company = addCompany("Harbour Supplies");
    const qint64 user = addUser(company, "CLERK", "", "User");
    // Reads the stored hash again on each call, so every check sees the current value.
    const auto stored = [user] {
        return db::scalar(db::mainCon(), "SELECT password1 FROM tblLogin WHERE UserAutokey = ?", {user}).toString();
    };
    w.cmbLst->setEditText("Harbour Supplies");
    w.Text1->clear();
    QTest::keyClicks(w.Text1, "CLERK");
    w.Text2->clear();

    // Cancelled: the login goes no further and the user still has none.
    pvtest::dialogs().inputs = {std::nullopt};
    // The first Enter moves from the user box to the password box; the second submits the login.
    QTest::keyClick(w.Text1, Qt::Key_Return);
    QTest::keyClick(w.Text2, Qt::Key_Return);
    EXPECT_EQ(pvtest::dialogs().secretPrompts, QStringList{"This user has no password yet. Choose a password:"});
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(Forms::isLoaded<frmSplash>());
    EXPECT_TRUE(verifyPassword("", stored()));

    // An empty one and one that differs from its confirmation are refused.
    pvtest::dialogs().clear();
    // The inputs are used in order: "" is refused after one prompt; "tide 4" then "tide 5" differ
    // after two prompts; "tide 4" twice is accepted after two more, giving five prompts in all.
    pvtest::dialogs().inputs = {"", "tide 4", "tide 5", "tide 4", "tide 4"};
    QTest::keyClick(w.Text2, Qt::Key_Return);
    EXPECT_EQ(pvtest::dialogs().texts(),
              (QStringList{"A password cannot be empty.", "The new password and its confirmation differ."}));
    EXPECT_EQ(pvtest::dialogs().secretPrompts.size(), 5);
    EXPECT_TRUE(verifyPassword("tide 4", stored()));
    EXPECT_FALSE(verifyPassword("", stored()));
    EXPECT_EQ(session().curUserAutokey, user);
    ASSERT_TRUE(Forms::isLoaded<frmSplash>());
    // The remembered login holds the password now in force.
    EXPECT_EQ(login::rememberedPassword(), "tide 4");
}

// On a first start the remembered user "admin" has no password yet: the
// first Enter in the empty password box opens the password chooser. The
// company box, which had the focus, does not pull it back to the user name
// box as it loses it.
TEST_F(LoginWindow, TheFirstEnterInTheEmptyPasswordBoxOpensTheChooser)
{
    shipLanguages();
    frmLogin& w = open();
    ASSERT_EQ(w.Text1->text(), "admin");
    ASSERT_EQ(w.Text2->text(), "");
    // The window is made active so that focus changes inside it take effect.
    QApplication::setActiveWindow(&w);
    w.cmbLst->setFocus();
    QTest::mouseClick(w.Text2, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), w.Text2);
    pvtest::dialogs().inputs = {std::nullopt};
    // The key goes to the window, so Qt delivers it to whichever box has the focus, as a real key
    // press would.
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(pvtest::dialogs().secretPrompts, QStringList{"This user has no password yet. Choose a password:"});
}

TEST_F(LoginWindow, ALoginWithoutADatabaseShowsNoStatement)
{
    shipLanguages();
    frmLogin& w = open();
    // The main connection is closed, so the login check itself fails.
    db::mainCon().close();
    w.Text2->setText("anything");
    QTest::keyClick(w.Text2, Qt::Key_Return);
    ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
    const QString text = pvtest::dialogs().lastText();
    EXPECT_TRUE(text.startsWith("The login cannot be checked: ")) << text.toStdString();
    // The message gives the reason but leaves out the statement, so it names neither the table nor
    // the SQL.
    EXPECT_FALSE(text.contains("tblLogin", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains("select", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(Forms::isLoaded<frmSplash>());
}

TEST_F(LoginWindow, RememberLoginDecidesWhatIsStored)
{
    shipLanguages();
    struct Case {
        const char* name;
        bool ticked;
        QString user, password;
        QString rem, rememberedUser;
        std::optional<QString> sealed;   // the password remembered, sealed; nothing: none
        QString chosen;                  // the password chosen at login by a user without one
    };
    const QString unset = "<unset>";
    // The cases run in order on one window and share their settings, so each expected value
    // depends on the cases before it; for example, the third case keeps the password remembered in
    // the second.
    const Case cases[] = {
        {"a wrong password is not remembered", true, "admin", "wrong one", unset, unset, std::nullopt, ""},
        {"a login that succeeds is", true, "clerk", "right one", "1", "clerk", QString("right one"), ""},
        {"a wrong one later leaves it", true, "admin", "wrong one", "1", "clerk", QString("right one"), ""},
        {"unticking forgets at once", false, "admin", "wrong one", "0", "", std::nullopt, ""},
        {"a password chosen at login is", true, "admin", "", "1", "admin", QString("chosen"), "chosen"},
    };
    frmLogin& w = open();
    addUser(session().curCompAutokey, "clerk", "right one", "User");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.Check1->setChecked(c.ticked);
        w.Text1->setText(c.user);
        w.Text2->setText(c.password);
        if (!c.chosen.isEmpty())
            pvtest::dialogs().inputs = {c.chosen, c.chosen};
        w.Command1_Click();
        EXPECT_EQ(setting("Login", "rem"), c.rem);
        EXPECT_EQ(setting("Login", "user"), c.rememberedUser);
        const QString pass = setting("Login", "pass");
        EXPECT_EQ(settings::isSealed(pass), c.sealed.has_value());
        if (c.sealed)
            EXPECT_EQ(settings::unsealSecret(pass), *c.sealed);
        else
            EXPECT_TRUE(pass == "" || pass == unset) << pass.toStdString();
        // A successful login hides the window, so it is shown again before the next case.
        w.show();
    }
}

// No sealing key can be had for this user (its file cannot be read nor
// written): the login goes on, the password is not remembered, and the
// words say so at the login, naming the key file. Before, an empty password
// was kept as if remembered, without a word.
TEST_F(LoginWindow, ALoginWhosePasswordCannotBeSealedSaysItIsNotRemembered)
{
    shipLanguages();
    const QString keyFile = QDir(settings::root()).filePath(".sealkey");
    ASSERT_FALSE(QFileInfo::exists(keyFile));
    // A directory at the key file's path means no key can be read from it or written to it.
    ASSERT_TRUE(QDir().mkpath(keyFile));   // a key can be neither read there nor written
    frmLogin& w = open();
    addUser(session().curCompAutokey, "clerk", "right one", "User");
    // Messages from opening the window are cleared so only the login's own message is counted.
    pvtest::dialogs().messages.clear();
    w.Check1->setChecked(true);
    w.Text1->setText("clerk");
    w.Text2->setText("right one");
    QTest::keyClick(w.Text2, Qt::Key_Return);
    ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
    const QString text = pvtest::dialogs().lastText();
    EXPECT_TRUE(text.startsWith("The password of clerk was not remembered")) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(keyFile))) << text.toStdString();
    EXPECT_EQ(setting("Login", "pass"), "<unset>");
    // The user name is still remembered; only the password is not.
    EXPECT_EQ(setting("Login", "user"), "clerk");
    EXPECT_TRUE(Forms::isLoaded<frmSplash>()) << "the login itself goes on";
}

TEST_F(LoginWindow, RememberedLoginFillsTheBoxesAtTheNextStart)
{
    shipLanguages();
    settings::saveSetting("Quelvar", "Login", "rem", "1");
    settings::saveSetting("Quelvar", "Login", "user", "clerk");
    settings::saveSetting("Quelvar", "Login", "pass", "typed long ago");
    frmLogin& w = open();
    EXPECT_EQ(w.Text1->text(), "clerk");
    EXPECT_EQ(w.Text2->text(), "typed long ago");
    // Reading a plain remembered value seals it in the settings, so it is not left stored in plain
    // text.
    EXPECT_TRUE(settings::isSealed(setting("Login", "pass"))) << "a plain value is sealed once read";
}

// A remembered password sealed with a key this user does not hold (another
// user's settings copied over): said, naming the setting, and the password
// box left for the user to type in.
TEST_F(LoginWindow, ARememberedPasswordThatDoesNotOpenIsSaid)
{
    shipLanguages();
    const QString mine = settings::root();
    // The settings root is switched to another folder so the secret is sealed with that folder's
    // key; the original root is then restored.
    settings::setRoot(mine + "/another user");
    const QString sealed = settings::sealSecret("tide 4");
    settings::setRoot(mine);
    settings::saveSetting("Quelvar", "Login", "rem", "1");
    settings::saveSetting("Quelvar", "Login", "user", "clerk");
    settings::saveSetting("Quelvar", "Login", "pass", sealed);
    frmLogin& w = open();
    EXPECT_EQ(w.Text1->text(), "clerk");
    // A password that cannot be unsealed leaves the password box empty for the user to type in.
    EXPECT_EQ(w.Text2->text(), "");
    const QStringList said = pvtest::dialogs().texts();
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].contains("Quelvar\\Login\\pass") && said[0].contains("cannot be read")) << said[0].toStdString();
}

TEST_F(LoginWindow, LanguageChoiceAppliesAndIsRemembered)
{
    shipLanguages();
    frmLogin& w = open();
    // Choosing Arabic applies it at once and saves both its index and its name.
    w.cboLanguage->setCurrentIndex(0);
    EXPECT_EQ(session().uiLanguage, "Arabic");
    EXPECT_EQ(session().uiLanguageIndex, 0);
    EXPECT_EQ(setting("Lng", "index"), "0");
    EXPECT_EQ(setting("Lng", "langName"), "Arabic");
    // Compared with the fixed UTF-8 caption that the Arabic file gives the login button.
    EXPECT_EQ(w.Command1->text(), QString::fromUtf8("&\xD8\xAF\xD8\xAE\xD9\x88\xD9\x84"));
    EXPECT_NE(w.lbl1->text(), englishFailure);
    EXPECT_FALSE(w.lbl1->text().isEmpty());
}

TEST_F(LoginWindow, ExitAsksAndClosingEndsTheProgram)
{
    shipLanguages();
    frmLogin& w = open();
    pvtest::dialogs().answers = {dlg::Answer::No, dlg::Answer::Yes};
    // Escape in the user box asks the exit question; the No answer keeps the window and does not
    // end the program.
    QTest::keyClick(w.Text1, Qt::Key_Escape);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(w.isVisible());
    // Escape in the company box asks the same question, and the Yes answer ends the program.
    QTest::keyClick(w.cmbLst, Qt::Key_Escape);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(pvtest::dialogs().texts(), (QStringList{"Do you want to exit the program?", "Do you want to exit the program?"}));
    EXPECT_EQ(pvtest::dialogs().messages[0].buttons, dlg::Buttons::YesNo);

    // Closing the window ends the program once more, bringing the count to two.
    w.close();
    EXPECT_EQ(ends, 2);
}

TEST_F(LoginWindow, CompanyTextThatNamesNoCompanyKeepsTheKeyFoundLast)
{
    shipLanguages();
    frmLogin& w = open();
    const qint64 found = session().curCompAutokey;
    // Text naming no company disables the user boxes but keeps the last company key found.
    w.cmbLst->setEditText("Nowhere Ltd");
    EXPECT_FALSE(w.Text1->isEnabled());
    EXPECT_EQ(session().curCompAutokey, found);
    pvtest::dialogs().inputs = {"first", "first"};   // the first Admin has no password yet
    // Clicking the login button still logs in the remembered "admin" to the kept company, through
    // the password chooser, because the boxes were only disabled.
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    // The session takes the stored spelling "Admin".
    EXPECT_EQ(session().curUserName, "Admin");
    EXPECT_EQ(session().curCompAutokey, found);
}

TEST_F(LoginWindow, PictureDatabaseFailureIsNotRepeatedByItsOwnMessage)
{
    shipLanguages();
    QFile dat(prog + "/database.dat");
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    // database.dat points at a file in a folder that does not exist, so opening the picture
    // database fails.
    dat.write(QDir(prog).filePath("missing/folder/Quelvar.mdb").toUtf8() + "\r\n");
    dat.close();
    // The window is loaded but not shown, so each activation below is the only one that runs.
    frmLogin& w = form<frmLogin>();
    auto failures = [] {
        // Counts the messages that begin with the failure text followed by 15 spaces.
        return pvtest::dialogs().texts().filter(QRegularExpression("^Image File Not Found {15}")).size();
    };
    w.Form_Activate();
    EXPECT_EQ(failures(), 1);
    // The activation that follows the message closing shows no second message; only the next
    // activation tries again and fails again.
    w.Form_Activate();   // the owner is activated again when the message closes
    EXPECT_EQ(failures(), 1);
    w.Form_Activate();   // a later activation tries again
    EXPECT_EQ(failures(), 2);
}

TEST_F(LoginWindow, WebLinkOpensTheAddressAndTurnsBoldUnderTheMouse)
{
    shipLanguages();
    frmLogin& w = open();
    UrlCatcher catcher;
    // The handler is removed right after the click so later tests open addresses normally.
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    QTest::mouseClick(w.Label3, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("http");
    ASSERT_EQ(catcher.opened.size(), 1);
    // The link opens the address it displays; the host is the label's own text.
    EXPECT_EQ(catcher.opened[0].host(), "www.plumavex.example");
    EXPECT_EQ(w.Label3->text(), "www.plumavex.example");

    auto move = [](QWidget* target) {
        QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    };
    EXPECT_FALSE(w.Label3->font().bold());
    move(w.Label3);
    // The link turns bold while the mouse is over it, and a move over Picture1 makes it regular
    // again.
    EXPECT_TRUE(w.Label3->font().bold());
    move(w.Picture1);
    EXPECT_FALSE(w.Label3->font().bold());
}

#include "frmlogin_test.moc"
