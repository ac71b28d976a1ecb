#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/session.h"
#include "data/connection.h"
#include "platform/db.h"
#include "platform/settings.h"
#include "shell/frmlogin.h"
#include "shell/frmsplash.h"
#include "shell/startup.h"
#include "program_fixture.h"
#include "scripted_dialogs.h"
#include "testenv.h"

using namespace pv;

namespace {

class StartupRoad : public testing::Test {
protected:
    void SetUp() override
    {
        prog = QDir(pvtest::tempDir()).filePath("prog");
        ASSERT_TRUE(QDir(prog).mkpath("LNG"));
        ASSERT_TRUE(QDir(pvtest::tempDir()).mkpath("home"));
        setProgramFolder(prog);
        for (const QString f : {"English_lng.ini", "Arabic_lng.ini"})
            ASSERT_TRUE(QFile::copy(pvtest::dataDir() + "/LNG/" + f, prog + "/LNG/" + f));
        QFile path(prog + "/path.txt");
        ASSERT_TRUE(path.open(QIODevice::WriteOnly));
        path.write(tdb.pathLine().toUtf8() + "\r\n");
        path.close();
        startup::setEndProgramHandler([this] { ++ends; });
    }
    void TearDown() override
    {
        startup::setEndProgramHandler({});
        setProgramFolder({});
    }

    coretest::TemporaryHome home;
    pvtest::TempDatabase tdb;
    QString prog;
    int ends = 0;
};

} // namespace

TEST_F(StartupRoad, FromMainToTheHandOverOnAnEmptyDatabase)
{
    startup::Main();
    ASSERT_TRUE(Forms::isLoaded<frmLogin>());
    frmLogin& login = form<frmLogin>();
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(session().curTheme, "Olive") << "the login window reads the theme again";
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    EXPECT_EQ(login.cmbLst->currentText(), "Default Company");
    EXPECT_EQ(login.Text1->text(), "admin");

    // The first Admin has no password yet: he chooses one, and that is all.
    pvtest::dialogs().inputs = {"first pass", "first pass"};
    QTest::mouseClick(login.Command1, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().secretPrompts.size(), 2);
    ASSERT_TRUE(Forms::isLoaded<frmSplash>());
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(session().curUserName, "Admin");
    EXPECT_EQ(session().curUserType, "Admin");

    // The hand-over waits for the splash's own two-second timer: asked of
    // the timer, not measured from here, since the click may return late.
    QTimer* handOverTimer = form<frmSplash>().Timer1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return handOverTimer->isActive() || ends > 0; }, pvtest::patienceMs));
    EXPECT_EQ(handOverTimer->interval(), 2000);
    EXPECT_EQ(ends, 0) << "not handed over before the timer fires";
    QSignalSpy fired(handOverTimer, &QTimer::timeout);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, pvtest::patienceMs));
    EXPECT_EQ(fired.count(), 1);
    EXPECT_FALSE(Forms::isLoaded<frmSplash>());
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    EXPECT_EQ(session().stdDateFormat, "dd-MM-yyyy");
    EXPECT_EQ(session().chqDateFormat, "dd-MM-yyyy");
}

TEST_F(StartupRoad, AnIncompletePathFileEndsTheProgramAtItsMessage)
{
    for (const char* content : {"sqlite;Ledger.mdb", "sqlite;Ledger.mdb;user"}) {
        SCOPED_TRACE(content);
        coretest::writeFile(prog + "/path.txt", QByteArray(content) + "\r\n");
        pvtest::dialogs().clear();
        ends = 0;
        startup::Main();
        EXPECT_EQ(ends, 1);
        ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
        EXPECT_EQ(pvtest::dialogs().messages[0].title, "Check the path.txt file");
        EXPECT_FALSE(Forms::isLoaded<frmLogin>());
        EXPECT_FALSE(db::mainCon().isOpen());
        EXPECT_FALSE(QFile::exists(prog + "/Ledger.mdb")) << "no database is made up";
    }
}

TEST_F(StartupRoad, SplashFormatsAndProgressStrip)
{
    settings::saveSetting("Quelvar", "Settings", "dFormat", "MM/dd/yyyy");
    session().stdDateFormat = "x";
    readPathFile();
    ASSERT_TRUE(openMainConnection());
    frmSplash& splash = form<frmSplash>();
    EXPECT_EQ(splash.progressTwips(), 615);
    splash.Timer2->stop();
    for (int n = 1; n <= 3; ++n) {
        splash.Timer2_Timer();
        EXPECT_EQ(splash.progressTwips(), 615 + 40 * n);
        EXPECT_EQ(splash.Label6->width(), twipsToPx(615 + 40 * n));
    }
    splash.Form_Activate();
    EXPECT_EQ(session().stdDateFormat, "dd-MM-yyyy");
    EXPECT_EQ(session().chqDateFormat, "MM/dd/yyyy");
    EXPECT_TRUE(splash.Timer1->isActive());
    EXPECT_EQ(splash.Timer1->interval(), 2000);
    EXPECT_EQ(ends, 0);
}

TEST_F(StartupRoad, ATickBeforeTheProbesHaveRunWaitsForThem)
{
    readPathFile();
    ASSERT_TRUE(openMainConnection());
    frmSplash& splash = form<frmSplash>();
    splash.Timer1_Timer();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Forms::isLoaded<frmSplash>());
    EXPECT_EQ(ends, 0);
    splash.Form_Activate();
    EXPECT_FALSE(splash.Timer1->isActive());
    EXPECT_EQ(ends, 0) << "the hand-over comes after the activation handler";
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(Forms::isLoaded<frmSplash>());
}

TEST_F(StartupRoad, MissingColumnsAreFixedInProbeOrderBeforeTheHandOver)
{
    readPathFile();
    ASSERT_TRUE(openMainConnection());
    for (const char* column : {"sec", "towords"})
        ASSERT_TRUE(db::exec(db::mainCon(), QString("ALTER TABLE tblChequeDet DROP COLUMN %1").arg(column)))
            << db::mainCon().lastError().toStdString();
    int messagesAtHandOver = -1;
    startup::setEndProgramHandler([&] {
        ++ends;
        messagesAtHandOver = int(pvtest::dialogs().messages.size());
    });

    startup::Main();
    pvtest::dialogs().inputs = {"first pass", "first pass"};
    form<frmLogin>().Command1_Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, pvtest::patienceMs));
    EXPECT_EQ(pvtest::dialogs().texts(), (QStringList{"Database Updated", "Database Updated"}));
    EXPECT_EQ(messagesAtHandOver, 2);
    EXPECT_TRUE(db::RecordSet(db::mainCon()).open("select sec, towords from tblChequeDet"));
}
