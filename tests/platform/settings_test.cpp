#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <gtest/gtest.h>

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
