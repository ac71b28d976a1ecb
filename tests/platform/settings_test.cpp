#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <sys/stat.h>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

#include "othercopy.h"
#include "platform/settings.h"
#include "testenv.h"

using namespace pv::settings;

TEST(Settings, NamesCompareWithoutCaseAndPersist)
{
    EXPECT_EQ(getSetting("Quelvar", "Settings", "theme", "Blue"), "Blue");
    ASSERT_TRUE(saveSetting("Quelvar", "Settings", "theme", "Dark"));
    EXPECT_EQ(getSetting("quelvar", "settings", "THEME"), "Dark");
    ASSERT_TRUE(saveSetting("QUELVAR", "SETTINGS", "Theme", "Sky"));
    EXPECT_EQ(sectionKeys("Quelvar", "Settings"), QStringList{"theme"});

    // Read back from the file, not the cache.
    setRoot(root());
    EXPECT_EQ(getSetting("Quelvar", "settings", "THEME"), "Sky");
    ASSERT_TRUE(deleteSetting("Quelvar", "Settings", "theme"));
    EXPECT_EQ(getSetting("Quelvar", "Settings", "theme", "none"), "none");
    // Applications are kept apart.
    saveSetting("Queue", "Sql", "aut", "SQL Authentication");
    EXPECT_EQ(getSetting("Quelvar", "Sql", "aut"), "");
}

TEST(Settings, SealedSecretOpensOnlyWithTheUsersKey)
{
    const mode_t mask = ::umask(0);   // the loosest mask: the store narrows every file itself
    // The folders above the store are missing too, as a first run's config folder.
    setRoot(QDir(pvtest::tempDir()).filePath("config/plumavex/store"));
    const QString secret = "p@ss word";
    QString sealed = sealSecret(secret);
    ASSERT_TRUE(isSealed(sealed));
    saveSetting("Quelvar", "Login", "pass", sealed);
    QFile f(QDir(root()).filePath("quelvar.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains(secret.toUtf8()));
    EXPECT_EQ(unsealSecret(getSetting("Quelvar", "Login", "pass")), secret);

    // The key, the settings and their folder are their owner's alone,
    // whatever the file-creation mask of the process.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const char* name : {".sealkey", "quelvar.ini", ".", "..", "../.."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(QFileInfo(QDir(root()).filePath(name)).permissions() & others, QFileDevice::Permissions{});
    }

    // Another user's store has another key: the sealed text does not open.
    setRoot(QDir(pvtest::tempDir()).filePath("other-user"));
    EXPECT_FALSE(unsealSecret(sealed).has_value());
    EXPECT_FALSE(unsealSecret("plain").has_value());
    ::umask(mask);
}

TEST(Settings, APlainSecretIsSealedWhenFirstRead)
{
    saveSetting("Quelvar", "Settings", "initialPassword", "Start-1");
    EXPECT_EQ(getSecretSetting("Quelvar", "Settings", "initialPassword"), "Start-1");
    const QString stored = getSetting("Quelvar", "Settings", "initialPassword");
    EXPECT_TRUE(isSealed(stored));
    EXPECT_EQ(getSecretSetting("Quelvar", "Settings", "initialPassword"), "Start-1");
    EXPECT_EQ(getSecretSetting("Quelvar", "Settings", "nothing"), "");
    EXPECT_EQ(getSetting("Quelvar", "Settings", "nothing", "<unset>"), "<unset>") << "nothing is written for nothing";
}

namespace {

const char* const otherCopyRoot = "PV_TEST_OTHER_COPY_ROOT";
const char* const otherCopyKeys = "PV_TEST_OTHER_COPY_KEYS";

// Another copy of the program running for the same user (a process of its
// own, on the same settings store): it read the store at its start, and
// saves each of its keys ("section/key=value", separated by ';') as it
// goes, each save of its own.
TEST(OtherCopy, DISABLED_SavesItsKeys)
{
    const QString folder = qEnvironmentVariable(otherCopyRoot);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by the tests of two copies only";
    setRoot(folder);
    getSetting("Quelvar", "Settings", "dFormat");
    for (const QString& item : qEnvironmentVariable(otherCopyKeys).split(';', Qt::SkipEmptyParts)) {
        const qsizetype slash = item.indexOf('/'), eq = item.indexOf('=');
        ASSERT_TRUE(saveSetting("Quelvar", item.left(slash), item.mid(slash + 1, eq - slash - 1), item.mid(eq + 1)));
    }
}

QProcess* startOtherCopy(const QStringList& keys)
{
    auto* copy = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(otherCopyRoot, root());
    env.insert(otherCopyKeys, keys.join(';'));
    copy->setProcessEnvironment(env);
    copy->start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=OtherCopy.DISABLED_SavesItsKeys"});
    return copy;
}

void finished(QProcess* copy)
{
    EXPECT_TRUE(copy->waitForFinished(pvtest::patienceMs));
    EXPECT_EQ(copy->exitCode(), 0) << copy->readAllStandardOutput().toStdString();
    delete copy;
}

} // namespace

// Two copies of the program for one user: this one read the store at its
// start; the other records a database file it opened and its date format,
// then this one saves its own. Neither loses what the other saved, and each
// reads what the other saved (the record of known files keeps a moved
// database from being begun anew in the other copy too).
TEST(Settings, ASaveKeepsWhatAnotherCopySavedMeanwhile)
{
    ASSERT_TRUE(saveSetting("Quelvar", "Databases", "ours", "/data/Quelvar.mdb"));
    ASSERT_TRUE(saveSetting("Quelvar", "Settings", "theme", "Sky"));
    EXPECT_EQ(getSetting("Quelvar", "Settings", "dFormat", "unset"), "unset");

    finished(startOtherCopy({"Databases/theirs=/data/Other.mdb", "Settings/dFormat=yyyy-MM-dd",
                             "Settings/theme=Dark"}));
    EXPECT_EQ(getSetting("Quelvar", "Databases", "theirs"), "/data/Other.mdb") << "read as the other copy saved it";
    EXPECT_EQ(getSetting("Quelvar", "Settings", "theme"), "Dark");

    ASSERT_TRUE(saveSetting("Quelvar", "Settings", "Lng", "2"));
    ASSERT_TRUE(deleteSetting("Quelvar", "Databases", "ours"));
    setRoot(root());   // what the file holds
    EXPECT_EQ(sectionKeys("Quelvar", "Databases"), QStringList{"theirs"});
    EXPECT_EQ(getSetting("Quelvar", "Settings", "dFormat"), "yyyy-MM-dd");
    EXPECT_EQ(getSetting("Quelvar", "Settings", "theme"), "Dark");
    EXPECT_EQ(getSetting("Quelvar", "Settings", "Lng"), "2");
}

// Two copies saving at the same moment, many keys each: every key of both
// is in the file.
TEST(Settings, CopiesSavingAtOnceLoseNothing)
{
    const int keys = 100;
    QStringList theirs;
    for (int i = 0; i < keys; ++i)
        theirs << QStringLiteral("Databases/theirs%1=/data/%1.mdb").arg(i);
    QProcess* copy = startOtherCopy(theirs);
    // Ours begin once the other copy has begun saving.
    QFile file(QDir(root()).filePath("quelvar.ini"));
    QElapsedTimer waited;
    waited.start();
    while (!(file.open(QIODevice::ReadOnly) && file.readAll().contains("theirs0=")) && waited.elapsed() < pvtest::patienceMs) {
        file.close();
        QThread::msleep(1);
    }
    file.close();
    for (int i = 0; i < keys; ++i)
        ASSERT_TRUE(saveSetting("Quelvar", "Databases", QStringLiteral("ours%1").arg(i), "x"));
    finished(copy);
    setRoot(root());
    const QStringList stored = sectionKeys("Quelvar", "Databases");
    EXPECT_EQ(stored.size(), 2 * keys);
    for (int i = 0; i < keys; ++i) {
        EXPECT_TRUE(stored.contains(QStringLiteral("ours%1").arg(i))) << i;
        EXPECT_TRUE(stored.contains(QStringLiteral("theirs%1").arg(i))) << i;
    }
}

namespace {

const char* const sealingCopy = "PV_TEST_SEALING_COPY";

// Another copy of the program for the same user: for each line it is told
// (settings folder, key, secret) it seals the secret and saves it under
// Quelvar\Copies\<key>, saying "sealed"; told "read" first, it reads the
// key's secret back instead, saying it or "unreadable".
TEST(OtherCopy, DISABLED_SealsItsSecrets)
{
    if (!qEnvironmentVariableIsSet(sealingCopy))
        GTEST_SKIP() << "run by the tests of two copies only";
    while (std::optional<QStringList> told = pvtest::OtherCopy::told()) {
        const bool read = told->front() == "read";
        if (read)
            told->removeFirst();
        setRoot(told->at(0));
        if (read)
            pvtest::OtherCopy::say(getSecretSetting("Quelvar", "Copies", told->at(1)).value_or("unreadable"));
        else
            pvtest::OtherCopy::say(saveSetting("Quelvar", "Copies", told->at(1), sealSecret(told->at(2))) ? "sealed"
                                                                                                       : "not saved");
    }
}

struct SealingCopy : pvtest::OtherCopy {
    SealingCopy() : pvtest::OtherCopy("OtherCopy.DISABLED_SealsItsSecrets", sealingCopy) {}
};

} // namespace

// Two and three copies of the program making the user's sealing key
// together (a first start, clicks on the icon), each sealing a secret, at
// the same moment and a few milliseconds apart: at the next start every
// secret reads back. A new user's folder each round; the rounds are many
// because the copies race for a moment of a millisecond or so.
TEST(Settings, CopiesSealingTogetherKeepOneKey)
{
    struct Case {
        int others;   // copies besides this one
        int staggerMs;   // this copy seals so long after telling the others
        int rounds;
    };
    const Case cases[] = {{1, 0, 40}, {1, 2, 30}, {1, 5, 30}, {2, 0, 40}, {2, 2, 30}, {2, 5, 30}};
    const QString base = QDir(pvtest::tempDir()).filePath("users");
    QStringList folders;
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<SealingCopy>> others;
        for (int i = 0; i < c.others; ++i)
            others.push_back(std::make_unique<SealingCopy>());
        for (int round = 0; round < c.rounds; ++round) {
            folders << QStringLiteral("%1/%2-%3-%4").arg(base).arg(c.others).arg(c.staggerMs).arg(round);
            setRoot(folders.back());
            for (int i = 0; i < c.others; ++i)
                others[size_t(i)]->tell({folders.back(), QStringLiteral("theirs%1").arg(i), QStringLiteral("secret %1").arg(i)});
            if (c.staggerMs > 0)
                QThread::msleep(c.staggerMs);
            ASSERT_TRUE(saveSetting("Quelvar", "Copies", "ours", sealSecret("our secret")));
            for (auto& other : others)
                ASSERT_EQ(other->answer(), "sealed");
        }
    }
    SealingCopy nextStart;
    int unreadable = 0;
    for (const QString& folder : folders) {
        const int others = QFileInfo(folder).fileName().section('-', 0, 0).toInt();
        nextStart.tell({"read", folder, "ours"});
        const QString ours = nextStart.answer();
        EXPECT_EQ(ours, "our secret") << qPrintable(folder);
        unreadable += ours != "our secret";
        for (int i = 0; i < others; ++i) {
            nextStart.tell({"read", folder, QStringLiteral("theirs%1").arg(i)});
            const QString theirs = nextStart.answer();
            EXPECT_EQ(theirs, QStringLiteral("secret %1").arg(i)) << qPrintable(folder);
            unreadable += theirs != QStringLiteral("secret %1").arg(i);
        }
    }
    EXPECT_EQ(unreadable, 0) << "secrets that did not open at the next start, of " << folders.size() << " rounds";
}
