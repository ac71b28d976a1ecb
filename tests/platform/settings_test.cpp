#include <QDir>
#include <QFile>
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
    const QString secret = "p@ss word";
    QString sealed = sealSecret(secret);
    ASSERT_TRUE(isSealed(sealed));
    saveSetting("Quelvar", "Login", "pass", sealed);
    QFile f(QDir(root()).filePath("quelvar.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains(secret.toUtf8()));
    EXPECT_EQ(unsealSecret(getSetting("Quelvar", "Login", "pass")), secret);

    QFile key(QDir(root()).filePath(".sealkey"));
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions{});

    // Another user's store has another key: the sealed text does not open.
    setRoot(QDir(pvtest::tempDir()).filePath("other-user"));
    EXPECT_FALSE(unsealSecret(sealed).has_value());
    EXPECT_FALSE(unsealSecret("plain").has_value());
}
