// Copies of the program starting together on one register: the test
// program run again is the other copy (a process of its own, on the same
// program folder and the same user's settings).
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QThread>
#include <sqlite3.h>

#include "core/config.h"
#include "core/session.h"
#include "coretest.h"
#include "data/connection.h"
#include "data/schema.h"
#include "othercopy.h"
#include "platform/settings.h"
#include "qstringprint.h"
#include "scripted_dialogs.h"
#include "testenv.h"

using namespace pv;

namespace {

const char* const otherCopyFlag = "PV_TEST_OTHER_COPY";

sqlite3* sqliteHandle(QSqlDatabase& d)
{
    const QVariant handle = d.driver()->handle();
    return qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
}

// The other copy: for each line it is told (program folder, settings
// folder, milliseconds to wait first, "watch"), it starts as the program
// does, opening the register, and says what came of it: "opened" or
// "refused", each message shown ("said: …"), then "done". Watched, it says
// "waiting" when it first waits for a lock another connection holds (its
// waits as long as the program's own: the bound of its connection).
TEST(OtherCopy, DISABLED_OpensTheRegister)
{
    if (!qEnvironmentVariableIsSet(otherCopyFlag))
        GTEST_SKIP() << "run by the tests of two copies only";
    struct Watch {
        int boundMs = 0;
        bool said = false;
        QElapsedTimer waited;
    } watch;
    while (const std::optional<QStringList> told = pvtest::OtherCopy::told()) {
        ASSERT_EQ(told->size(), 4) << told->join('|').toStdString();
        settings::setRoot(told->at(1));
        setProgramFolder(told->at(0));
        readPathFile();
        QThread::msleep(told->at(2).toULong());
        watch.said = false;
        if (told->at(3) == "watch")
            db::mainCon().setOpenedHook([&watch](QSqlDatabase& d) {
                watch.boundMs = db::mainCon().connInfo().connectTimeoutSeconds * 1000;
                if (sqlite3* lite = sqliteHandle(d))
                    sqlite3_busy_handler(
                        lite,
                        [](void* w, int tries) {
                            auto& watch = *static_cast<Watch*>(w);
                            if (!watch.said)
                                pvtest::OtherCopy::say("waiting");
                            watch.said = true;
                            if (tries == 0)
                                watch.waited.start();
                            QThread::msleep(1);
                            return watch.waited.elapsed() < watch.boundMs ? 1 : 0;
                        },
                        &watch);
            });
        const bool opened = openMainConnection();
        db::mainCon().setOpenedHook({});
        pvtest::OtherCopy::say(opened ? "opened" : "refused");
        for (const dlg::Message& m : pvtest::dialogs().messages)
            pvtest::OtherCopy::say("said: " + QString(m.text).replace('\n', ' '));
        pvtest::dialogs().clear();
        db::mainCon().close();
        pvtest::OtherCopy::say("done");
    }
}

// The other copy, running beside this test until it ends.
class OtherCopy : public pvtest::OtherCopy {
public:
    OtherCopy() : pvtest::OtherCopy("OtherCopy.DISABLED_OpensTheRegister", otherCopyFlag) {}
    // Opens the register `prog` names, with these settings, after waiting
    // `afterMs`.
    void open(const QString& prog, int afterMs = 0, bool watched = false)
    {
        tell({prog, settings::root(), QString::number(afterMs), watched ? "watch" : "-"});
    }
    // What it said up to the line `last` (or up to its end).
    QStringList heard(const QString& last = "done") { return answersUntil(last); }
};

class CopiesTest : public testing::Test {
protected:
    // A new installation: a program folder whose path.txt names a new
    // register, and a user's settings folder of its own.
    QString freshFolder(const pvtest::TempDatabase& tdb, int round)
    {
        const QString prog = QDir(pvtest::tempDir()).filePath(QStringLiteral("prog%1").arg(round));
        EXPECT_TRUE(QDir().mkpath(prog));
        coretest::writeFile(prog + "/path.txt", tdb.pathLine().toUtf8() + "\r\n");
        settings::setRoot(QDir(pvtest::tempDir()).filePath(QStringLiteral("settings%1").arg(round)));
        setProgramFolder(prog);
        readPathFile();
        return prog;
    }
    void TearDown() override { setProgramFolder({}); }

    qint64 count(const char* sql) { return db::scalar(db::mainCon(), sql).toLongLong(); }
    // The register as both copies left it: whole, of this version, one
    // company with its one first user.
    void expectBegunOnce()
    {
        ASSERT_TRUE(db::mainCon().isOpen());
        EXPECT_EQ(schema::storedVersion(db::mainCon()), schema::currentVersion());
        EXPECT_EQ(count("SELECT count(*) FROM tblCompMain"), 1);
        EXPECT_EQ(count("SELECT count(*) FROM tblLogin"), 1);
        EXPECT_EQ(count("SELECT count(*) FROM tblSchemaVersion"), 1);
    }
};

// Two copies opening one new register (a new installation on a shared data
// folder, two clicks on the icon): at the same instant, and one 0.5 s after
// the other (this one first, then the other first). Both open it, without a
// word; it is begun once.
TEST_F(CopiesTest, TwoCopiesOpeningOneNewRegisterBothOpenIt)
{
    OtherCopy other;
    for (int round = 0; round < 40; ++round) {
        const int apart = round < 20 ? 0 : round % 2 == 0 ? 500 : -500;
        SCOPED_TRACE(QStringLiteral("round %1, the other copy %2 ms later").arg(round).arg(apart).toStdString());
        pvtest::TempDatabase tdb;
        const QString prog = freshFolder(tdb, round);
        pvtest::dialogs().clear();
        other.open(prog, std::max(apart, 0));
        if (apart < 0)
            QThread::msleep(-apart);
        const bool opened = openMainConnection();
        const QStringList theirs = other.heard();
        EXPECT_TRUE(opened) << pvtest::dialogs().texts().join('|').toStdString();
        EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
        EXPECT_EQ(theirs, (QStringList{"opened", "done"})) << theirs.join('|').toStdString();
        expectBegunOnce();
        db::mainCon().close();
    }
}

// A copy started while another brings a register of an earlier version with
// many cheques to this version: it waits for the upgrade and opens the
// register once it is done, as the upgrade left it. The other copy is
// started from inside this copy's upgrade (its first migration about to
// commit, the write lock held), which goes on once the other waits for it.
TEST_F(CopiesTest, ACopyStartedDuringAnUpgradeOpensOnceItIsDone)
{
    if (pvtest::onPostgres())
        GTEST_SKIP() << "the server's road waits on its advisory lock; the race of two new openings tests it";
    pvtest::TempDatabase tdb;
    const int earlier = 8;
    {
        db::Connection older("pvTestOlderProgram");
        ASSERT_TRUE(older.open(tdb.connInfo()));
        ASSERT_TRUE(schema::ensure(older, earlier).ok);
        ASSERT_TRUE(db::exec(older, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                    "INSERT INTO tblChequeDet (compAutokey, AccAutokey, party, cdate, amt, cno) "
                                    "SELECT 1, 1, 'Payee ' || i, '2024-03-01', i * 25, i FROM n"))
            << older.lastError().toStdString();
    }
    const QString prog = freshFolder(tdb, 0);
    OtherCopy other;
    struct During {
        OtherCopy* other;
        QString prog;
        QStringList heard;
        bool started = false;
    } during{&other, prog, {}, false};
    db::mainCon().setOpenedHook([&during](QSqlDatabase& d) {
        sqlite3_commit_hook(
            sqliteHandle(d),
            [](void* p) {
                auto& during = *static_cast<During*>(p);
                if (!during.started) {
                    during.started = true;
                    during.other->open(during.prog, 0, true);
                    // Goes on once the other copy waits for this one's lock
                    // (or has given up).
                    during.heard = during.other->heard("waiting");
                }
                return 0;
            },
            &during);
    });
    const bool opened = openMainConnection();
    db::mainCon().setOpenedHook({});
    if (db::mainCon().isOpen()) {
        QSqlDatabase d = db::mainCon().database();
        sqlite3_commit_hook(sqliteHandle(d), nullptr, nullptr);
    }
    EXPECT_TRUE(opened) << pvtest::dialogs().texts().join('|').toStdString();
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    ASSERT_TRUE(during.started) << "the upgrade committed nothing";
    const QStringList theirs = during.heard + other.heard();
    EXPECT_EQ(theirs, (QStringList{"waiting", "opened", "done"})) << theirs.join('|').toStdString();
    expectBegunOnce();
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet"), 20000);
}

} // namespace
