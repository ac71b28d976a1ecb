#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QThread>
#include <gtest/gtest.h>
#include <sodium.h>

#include "data/login.h"
#include "data/password.h"
#include "data/schema.h"
#include "platform/settings.h"
#include "othercopy.h"
#include "testenv.h"

using namespace pv;

namespace {

class LoginLookups : public testing::Test {
protected:
    void SetUp() override
    {
        settings::saveSetting("Quelvar", "Settings", "initialPassword", "first pass");
        ASSERT_TRUE(db::mainCon().open(tdb.connInfo())) << db::mainCon().lastError().toStdString();
        const schema::Result r = schema::ensure(db::mainCon());
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        firstCompany = login::companyKey("Default Company").value_or(-1);
        ASSERT_GT(firstCompany, 0);
        otherCompany = addCompany("Other Trading", "1");
    }

    qint64 addCompany(const QString& name, const QString& active)
    {
        return db::insert(db::mainCon(), "tblCompMain",
                          {{"constval", 0}, {"displayname", name}, {"address", ""}, {"phone", ""}, {"email", ""},
                           {"cname", ""}, {"cphone", ""}, {"active", active}},
                          "compAutokey")
            .toLongLong();
    }
    qint64 addUser(qint64 company, const QString& name, const QString& storedPassword, const QString& type)
    {
        return db::insert(db::mainCon(), "tblLogin",
                          {{"compAutokey", company}, {"username1", name}, {"password1", storedPassword},
                           {"usertype", type}, {"active", "Yes"}},
                          "UserAutokey")
            .toLongLong();
    }

    pvtest::TempDatabase tdb;
    qint64 firstCompany = 0;
    qint64 otherCompany = 0;
};

} // namespace

TEST_F(LoginLookups, CompaniesOfferedAndFoundByTheirWholeName)
{
    addCompany("Closed Ltd", "0");
    QStringList offered = login::activeCompanies();
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"Default Company", "Other Trading"}));

    struct Case {
        QString text;
        bool found;
    };
    const Case cases[] = {{"Default Company", true}, {"default company", true}, {"Default", false},
                          {"Default Company ", false}, {"", false}, {"Closed Ltd", true}};
    for (const Case& c : cases)
        EXPECT_EQ(login::companyKey(c.text).has_value(), c.found) << '"' << c.text.toStdString() << '"';
    EXPECT_EQ(login::companyKey("Other Trading"), otherCompany);
}

TEST_F(LoginLookups, UsersAreFoundByNameCompanyAndAVerifiedPassword)
{
    const qint64 clerk = addUser(firstCompany, "CLERK", hashPassword("desk 7"), "User");
    const qint64 clerkTwin = addUser(firstCompany, "CLERK", hashPassword("other"), "Finance");
    addUser(otherCompany, "CLERK", hashPassword("desk 7"), "CRM");
    const qint64 blank = addUser(firstCompany, "NOPASS", hashPassword(""), "User");

    struct Case {
        QString name, password;
        qint64 company;
        qint64 key;   // 0: no user
        QString type;
    };
    const Case cases[] = {
        {"clerk", "desk 7", firstCompany, clerk, "User"},
        {"Clerk", "other", firstCompany, clerkTwin, "Finance"},
        {"clerk", "Desk 7", firstCompany, 0, ""},
        {"clerk", "", firstCompany, 0, ""},
        {"clerk", "desk 7", 0, 0, ""},
        {"nopass", "", firstCompany, blank, "User"},
        {"nopass", " ", firstCompany, 0, ""},
        {"admin", "first pass", firstCompany, 1, "Admin"},
        {"admin", "first pass", otherCompany, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + "/" + c.password).toStdString());
        const login::Lookup found = login::findUser(c.name, c.password, c.company);
        EXPECT_TRUE(found.error.isEmpty()) << found.error.toStdString();
        ASSERT_EQ(found.user.has_value(), c.key != 0);
        if (found.user) {
            EXPECT_EQ(found.user->key, c.key);
            EXPECT_EQ(found.user->type, c.type);
        }
    }
}

// Names of every script, stored as the user window stores them (in
// capitals), are found whatever the case the user types them in, on either
// engine; a name of other letters is not.
TEST_F(LoginLookups, NamesAreFoundWhateverTheCaseOfAnyOfTheirLetters)
{
    struct Case {
        QString stored, typed;
        bool found;
    };
    const Case cases[] = {
        {"JOSÉ", "josé", true},        {"JOSÉ", "JOSé", true},       {"MÜLLER", "müller", true},
        {"ÉMILE", "émile", true},      {"ØRSTED", "ørsted", true},   {"STRASSE", "Straße", true},
        {"ΣΟΦΙΑ", "σοφια", true},      {"ДАРЬЯ", "дарья", true},      {"JOSÉ", "jose", false},
        {"MÜLLER", "muller", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.stored + " typed " + c.typed).toStdString());
        ASSERT_TRUE(db::exec(db::mainCon(), "DELETE FROM tblLogin WHERE compAutokey = ?", {otherCompany}));
        const qint64 key = addUser(otherCompany, c.stored, hashPassword("pw"), "User");
        const login::Lookup found = login::findUser(c.typed, "pw", otherCompany);
        EXPECT_TRUE(found.error.isEmpty()) << found.error.toStdString();
        ASSERT_EQ(found.user.has_value(), c.found);
        if (found.user) {
            EXPECT_EQ(found.user->key, key);
        }
        EXPECT_FALSE(login::findUser(c.typed, "not pw", otherCompany).user);
    }
}

// How long each answer takes is measured in bench/login, both sides in one
// run; here what makes the two equal: the unknown name's password is verified
// against a hash of today's cost, which no typed password opens.
TEST_F(LoginLookups, AnUnknownNameIsVerifiedAgainstAHashOfTodaysCost)
{
    const QByteArray decoy = login::unknownUserHash().toLatin1();
    ASSERT_TRUE(isPasswordHash(login::unknownUserHash()));
    ASSERT_GE(sodium_init(), 0);
    EXPECT_EQ(crypto_pwhash_str_needs_rehash(decoy.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                             crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0)
        << "the decoy must cost what a stored password costs";
    const QByteArray stored = hashPassword("right one").toLatin1();
    EXPECT_EQ(decoy.left(decoy.indexOf('$', 20)), stored.left(stored.indexOf('$', 20))) << "same kind and parameters";

    addUser(firstCompany, "clerk", hashPassword("right one"), "User");
    for (const QString& typed : {QStringLiteral("wrong one"), QStringLiteral(""), QStringLiteral("right one")})
        EXPECT_FALSE(login::findUser("nobody", typed, firstCompany).user) << typed.toStdString();
}

TEST_F(LoginLookups, StoredPasswordIsAHashAndOlderHashParametersStillVerify)
{
    db::RecordSet rs(db::mainCon());
    ASSERT_TRUE(rs.open("select * from tblLogin where compAutokey = ?", {firstCompany}));
    ASSERT_EQ(rs.recordCount(), 1);
    const QString stored = rs.text(3);
    EXPECT_NE(stored, "first pass");
    EXPECT_FALSE(stored.contains("first pass"));
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_NE(hashPassword("first pass"), stored) << "salted: the same password hashes differently";

    // A hash made with lighter parameters than today's is still accepted.
    ASSERT_GE(sodium_init(), 0);
    char older[crypto_pwhash_STRBYTES];
    const QByteArray pw = "older pass";
    ASSERT_EQ(crypto_pwhash_str(older, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_MIN + 1,
                                crypto_pwhash_MEMLIMIT_MIN * 4),
              0);
    const qint64 key = addUser(otherCompany, "VETERAN", QString::fromLatin1(older), "User");
    const login::Lookup found = login::findUser("veteran", "older pass", otherCompany);
    ASSERT_TRUE(found.user.has_value());
    EXPECT_EQ(found.user->key, key);
    EXPECT_FALSE(login::findUser("veteran", "older", otherCompany).user.has_value());
}

TEST_F(LoginLookups, AQueryThatCannotRunIsAnErrorNotAMissingUser)
{
    db::mainCon().close();
    const login::Lookup found = login::findUser("admin", "first pass", firstCompany);
    EXPECT_FALSE(found.user.has_value());
    EXPECT_FALSE(found.error.isEmpty());
    EXPECT_FALSE(login::companyKey("Default Company").has_value());
    EXPECT_TRUE(login::activeCompanies().isEmpty());
}

// The users' table held locked by another program past the lock wait: the
// login says the busy database in words, never the driver's text or its
// statement.
TEST_F(LoginLookups, AUsersTableLockedElsewhereIsSaidBusyInWords)
{
    if (db::mainCon().engine() != db::Engine::Postgres)
        GTEST_SKIP() << "a table of its own is locked only on a server";
    db::ConnectionInfo at = tdb.connInfo();
    at.connectTimeoutSeconds = 1;
    ASSERT_TRUE(db::mainCon().open(at)) << db::mainCon().lastError().toStdString();
    db::Connection holder("pvTestHolder");
    ASSERT_TRUE(holder.open(tdb.connInfo())) << holder.lastError().toStdString();
    db::Transaction held(holder);
    ASSERT_TRUE(held.ok());
    ASSERT_TRUE(db::exec(holder, "LOCK TABLE tblLogin IN ACCESS EXCLUSIVE MODE")) << holder.lastError().toStdString();
    const login::Lookup found = login::findUser("admin", "first pass", firstCompany);
    EXPECT_FALSE(found.user.has_value());
    EXPECT_TRUE(db::mainCon().fileBusy()) << db::mainCon().lastError().toStdString();
    EXPECT_EQ(found.error, db::mainCon().lastErrorInWords());
    for (const char* raw : {"PREPARE", "qpsqlpstmt", "lock timeout", "ERROR", "tblLogin"})
        EXPECT_FALSE(found.error.contains(QLatin1String(raw))) << raw << " in: " << found.error.toStdString();
}

TEST(RememberedLogin, WrittenOnEveryLoginAndSealed)
{
    struct Case {
        bool remember;
        QString user, password;
        QString rem, storedUser;
        bool passwordKept;
    };
    const Case cases[] = {
        {true, "clerk", "desk 7", "1", "clerk", true},
        {true, "clerk", "", "1", "clerk", false},
        {false, "clerk", "desk 7", "0", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remember);
        login::rememberLogin(c.remember, c.user, c.password);
        EXPECT_EQ(settings::getSetting("Quelvar", "Login", "rem"), c.rem);
        EXPECT_EQ(settings::getSetting("Quelvar", "Login", "user"), c.storedUser);
        const QString pass = settings::getSetting("Quelvar", "Login", "pass");
        EXPECT_FALSE(pass.contains(c.password) && !c.password.isEmpty());
        EXPECT_EQ(settings::isSealed(pass), c.passwordKept);
        EXPECT_EQ(login::rememberedPassword(), c.passwordKept ? c.password : "");
    }
}

TEST(RememberedLogin, PlainValueOfAnEarlierInstallationIsUsedAndSealed)
{
    settings::saveSetting("Quelvar", "Login", "pass", "legacy 1");
    EXPECT_EQ(login::rememberedPassword(), "legacy 1");
    const QString after = settings::getSetting("Quelvar", "Login", "pass");
    EXPECT_TRUE(settings::isSealed(after));
    EXPECT_EQ(login::rememberedPassword(), "legacy 1");

    // Sealed with a key this user does not hold: nothing is remembered.
    QFile::remove(settings::root() + "/.sealkey");
    settings::setRoot(settings::root() + "/other");
    settings::saveSetting("Quelvar", "Login", "pass", after);
    EXPECT_EQ(login::rememberedPassword(), "");
}

namespace {

const char* const rememberingCopy = "PV_TEST_REMEMBERING_COPY";

// Another copy of the program for the same user: for each line it is told
// (settings folder, user, password) it remembers that login, saying
// "remembered" (or the words it got).
TEST(OtherCopy, DISABLED_RemembersLogins)
{
    if (!qEnvironmentVariableIsSet(rememberingCopy))
        GTEST_SKIP() << "run by the tests of two copies only";
    while (std::optional<QStringList> told = pvtest::OtherCopy::told()) {
        settings::setRoot(told->at(0));
        const QString words = login::rememberLogin(true, told->at(1), told->at(2));
        pvtest::OtherCopy::say(words.isEmpty() ? QStringLiteral("remembered") : words);
    }
}

} // namespace

// Two copies of the program remembering two logins at nearly the same
// moment (two clerks on one account's desktop, two windows): the next start
// fills in one of the two logins whole, never one clerk's name with the
// other's password. A new folder each round; the copies race for a moment
// of a few milliseconds.
TEST(RememberedLogin, TwoCopiesRememberingAtOnceLeaveOneLoginWhole)
{
    pvtest::OtherCopy bob("OtherCopy.DISABLED_RemembersLogins", rememberingCopy);
    int mixed = 0, rounds = 0;
    for (const int staggerMs : {0, 3, 6, 10}) {
        for (int round = 0; round < 30; ++round, ++rounds) {
            const QString folder = QDir(pvtest::tempDir()).filePath(QStringLiteral("user-%1-%2").arg(staggerMs).arg(round));
            settings::setRoot(folder);
            bob.tell({folder, "bob", "pw of bob"});
            QThread::msleep(staggerMs);
            ASSERT_EQ(login::rememberLogin(true, "alice", "pw of alice"), "");
            ASSERT_EQ(bob.answer(), "remembered");
            settings::setRoot(folder);
            const QString user = settings::getSetting("Quelvar", "Login", "user");
            const QString password = login::rememberedPassword();
            if (password != "pw of " + user) {
                ++mixed;
                ADD_FAILURE() << qPrintable(folder) << ": " << qPrintable(user) << " with " << qPrintable(password);
            }
        }
    }
    EXPECT_EQ(mixed, 0) << "of " << rounds << " rounds";
}

// A key file that is there but cannot be read is not a missing key: it is
// never replaced by a new one (every secret sealed with it would be lost),
// and nothing is remembered in its place. (A socket stands for a file whose
// mode refuses this user: the tests may run as root.)
TEST(RememberedLogin, AKeyThatCannotBeReadIsNeverReplaced)
{
    const QString keyFile = QDir(settings::root()).filePath(".sealkey");
    ASSERT_TRUE(settings::makePrivatePath(settings::root()));
    QLocalServer socket;
    ASSERT_TRUE(socket.listen(keyFile)) << socket.errorString().toStdString();
    const QString words = login::rememberLogin(true, "clerk", "desk 7");
    EXPECT_TRUE(words.startsWith("The password of clerk was not remembered")) << words.toStdString();
    EXPECT_TRUE(words.contains(QDir::toNativeSeparators(keyFile))) << words.toStdString();
    EXPECT_EQ(settings::getSetting("Quelvar", "Login", "pass", "<unset>"), "<unset>");
    EXPECT_EQ(settings::getSetting("Quelvar", "Login", "user"), "clerk");
    EXPECT_EQ(QFileInfo(keyFile).size(), 0) << "the unreadable key was replaced";
    EXPECT_FALSE(QFileInfo(keyFile).isFile()) << "the unreadable key was replaced";
}

// A settings file that cannot be written (here its lock cannot be had):
// "Remember Login" says that nothing of the login was remembered, and
// unticking it that the login remembered earlier is still there.
TEST(RememberedLogin, ASettingsFileThatCannotBeWrittenIsSaid)
{
    ASSERT_EQ(login::rememberLogin(true, "clerk", "desk 7"), "");
    ASSERT_TRUE(QDir().mkpath(QDir(settings::root()).filePath("quelvar.ini.lock")));
    const QString file = QDir::toNativeSeparators(QDir(settings::root()).filePath("quelvar.ini"));
    const QString remembered = login::rememberLogin(true, "cashier", "till 2");
    EXPECT_TRUE(remembered.startsWith("Nothing of this login was remembered: the settings file " + file))
        << remembered.toStdString();
    const QString forgotten = login::rememberLogin(false, "cashier", "till 2");
    EXPECT_TRUE(forgotten.startsWith("The login remembered earlier was not forgotten: the settings file " + file))
        << forgotten.toStdString();
    EXPECT_EQ(settings::getSetting("Quelvar", "Login", "user"), "clerk");
    EXPECT_EQ(login::rememberedPassword(), "desk 7");
}
