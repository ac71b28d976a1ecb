/*
 * Tests the frmBackup dialog by clicking its buttons with dialog answers queued in advance. A
 * backup copies the program folder's database files into a chosen folder, and a restore brings
 * them back once the user types Yes. The Backup fixture prepares a program folder; openWith seeds
 * one known payee and one picture; runBackup and runRestore fill the dialog's fields, queue
 * answers in dialogs() and click; closeDialog unloads the form. Each case checks dialog texts, the
 * files on disk and hashes of the live files to see what changed and what stayed the same.
 */
#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <optional>

#include "core/backup.h"
#include "core/connection.h"
#include "core/frmBackup.h"
#include "core/schema.h"
#include "platform/db.h"
#include "program_fixture.h"
#include "scripted_dialogs.h"

using namespace pv;
using pvtest::dialogs;

namespace {

// Returns the SHA-256 of the whole file, or an empty array when it cannot be opened. Comparing
// these hashes before and after a call shows whether a live file was rewritten.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Reads every payee name from the open main connection, sorted by name, so the result can be
// compared with the payee list that openWith wrote. A query that fails to open is recorded as a
// test failure.
QStringList payees()
{
    QStringList out;
    db::RecordSet rs(db::mainCon());
    EXPECT_TRUE(rs.open("SELECT partyname FROM tblPartyName ORDER BY partyname"));
    for (; !rs.eof(); rs.moveNext())
        out << rs.text(0);
    return out;
}

// Reads the picture stored under bankautokey 7, the key openWith writes, and returns it as Latin-1
// text so it can be compared with the bytes that were written.
QString picture()
{
    return QString::fromLatin1(db::scalar(db::imgCon(), "SELECT imgdata FROM tblimg WHERE bankautokey = 7").toByteArray());
}

class Backup : public coretest::ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        // The backup folder sits under the test temp folder, outside the program folder, because
        // backing up into the data folder itself is refused.
        backupDir = QDir(pvtest::tempDir()).filePath("backup");
        ASSERT_TRUE(QDir().mkpath(backupDir));
    }

    // Opens both connections on the program folder's files and writes a
    // payee and a cheque picture.
    void openWith(const QString& payee, const QByteArray& pictureBytes)
    {
        ASSERT_TRUE(openMainConnection()) << db::mainCon().lastError().toStdString();
        openImageDb();
        ASSERT_TRUE(db::imgCon().isOpen());
        // Both tables are emptied first, so each call leaves exactly one payee and one picture.
        // That is what payees() and picture() check after a restore.
        ASSERT_TRUE(db::exec(db::mainCon(), "DELETE FROM tblPartyName"));
        ASSERT_TRUE(db::insert(db::mainCon(), "tblPartyName", {{"compAutokey", 1}, {"partyname", payee}, {"active", "1"}})
                        .isValid());
        ASSERT_TRUE(db::exec(db::imgCon(), "DELETE FROM tblimg"));
        ASSERT_TRUE(db::insert(db::imgCon(), "tblimg", {{"bankautokey", 7}, {"imgdata", pictureBytes}}).isValid());
    }

    void runBackup(const QString& folder, dlg::Answer answer = dlg::Answer::Yes)
    {
        frmBackup& w = form<frmBackup>();
        w.Text2->setText(folder);
        // Only one answer is queued: the Yes or No for the question asked before backing up.
        dialogs().answers = {answer};
        QTest::mouseClick(w.Command4, Qt::LeftButton);
    }

    void runRestore(const QString& chosen, std::optional<QString> typed = QString("Yes"))
    {
        frmBackup& w = form<frmBackup>();
        w.Text1->setText(chosen);
        // The queued input is the text typed at the restore prompt; std::nullopt is what the
        // cancelled case passes.
        dialogs().inputs = {typed};
        QTest::mouseClick(w.Command3, Qt::LeftButton);
    }

    void closeDialog()
    {
        QTest::mouseClick(form<frmBackup>().Command1, Qt::LeftButton);
        // Delivers pending deferred deletes, so a form closed with deleteLater is really gone
        // before isLoaded is checked and before the next form<frmBackup>() call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(Forms::isLoaded<frmBackup>());
    }

    QString backupDir;
};

TEST_F(Backup, BackupThenRestoreReturnsTheBackedUpData)
{
    // The embedded main database is Quelvar.mdb itself, or a file of its own
    // beside it that the backup takes along.
    struct Case {
        const char* pathLine;
        QStringList backedUp;
    };
    // With Quelvar.mdb as the main database, two files are backed up. With main.db, that file is
    // taken along as a third.
    const Case cases[] = {
        {"sqlite;Quelvar.mdb;;", {"Quelvar.mdb", "imData.mdb"}},
        {"sqlite;main.db;;", {"Quelvar.mdb", "imData.mdb", "main.db"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pathLine);
        usePathLine(k.pathLine);
        // In the main.db case, Quelvar.mdb is first given the schema on a separate connection and
        // closed again, so the backup finds the local file as well.
        if (QString(k.pathLine).contains("main.db")) {
            // The local file still exists beside the separate main database.
            db::Connection local("pvTestLocal");
            db::ConnectionInfo connInfo;
            connInfo.database = prog + "/Quelvar.mdb";
            ASSERT_TRUE(local.open(connInfo));
            ASSERT_TRUE(schema::ensure(local).ok);
            local.close();
        }
        openWith("Alpha Traders", "first picture");
        dialogs().clear();

        runBackup(backupDir);
        // The first message is lbl3, the question whose Yes/No buttons are checked next. The
        // second is lbl6, shown after the backup.
        EXPECT_EQ(dialogs().texts(), (QStringList{english("frmBackup", "lbl3"), english("frmBackup", "lbl6")}));
        EXPECT_EQ(dialogs().messages[0].buttons, dlg::Buttons::YesNo);
        EXPECT_EQ(QDir(backupDir).entryList(QDir::Files, QDir::Name), [&] {
            QStringList s = k.backedUp;
            s.sort();
            return s;
        }());
        EXPECT_FALSE(db::mainCon().isOpen()) << "connections stay closed while the dialog is open";
        EXPECT_FALSE(db::imgCon().isOpen());

        // The live data is changed after the backup, so a successful restore shows up as Alpha
        // Traders and "first picture" coming back.
        openWith("Beta Stores", "second picture");
        runRestore(backupDir + "/Quelvar.mdb");
        const QString restored = english("frmBackup", "lbl2");
        // mid(2) skips the two backup messages. The restore then shows lbl2 once per backed-up
        // file, for example three times in the main.db case.
        EXPECT_EQ(dialogs().texts().mid(2), QStringList(k.backedUp.size(), restored)) << "one message per file";
        EXPECT_EQ(dialogs().messages.last().icon, dlg::Icon::Information);
        EXPECT_EQ(dialogs().prompts, QStringList{"Type 'Yes' to Restore "});

        closeDialog();
        ASSERT_TRUE(db::mainCon().isOpen()) << "closing the dialog reopens both connections";
        ASSERT_TRUE(db::imgCon().isOpen());
        EXPECT_EQ(payees(), QStringList{"Alpha Traders"});
        EXPECT_EQ(picture(), "first picture");
        // Both connections are closed and the backup folder is emptied, so the next case's
        // entryList sees only its own copies.
        db::mainCon().close();
        db::imgCon().close();
        dialogs().clear();
        QDir(backupDir).removeRecursively();
        QDir().mkpath(backupDir);
    }
}

TEST_F(Backup, RestoreRefusesFilesThatAreNotThisSystemsDatabases)
{
    openWith("Alpha Traders", "live picture");
    runBackup(backupDir);
    const QString good = backupDir + "/Quelvar.mdb", goodPictures = backupDir + "/imData.mdb";

    // Replaces the file with a new SQLite database that holds only an unrelated notes table. It
    // opens as a database but lacks the tables the restore checks for.
    auto foreignSqlite = [](const QString& path) {
        QFile::remove(path);
        db::Connection c("pvTestForeign");
        db::ConnectionInfo connInfo;
        connInfo.database = path;
        ASSERT_TRUE(c.open(connInfo));
        ASSERT_TRUE(db::exec(c, "CREATE TABLE notes (x TEXT)"));
        c.close();
    };
    // Adds a schema version of schema::currentVersion() + 1 to a copied database; the restore must
    // reject it as newer.
    auto newerSchema = [](const QString& path) {
        db::Connection c("pvTestNewer");
        db::ConnectionInfo connInfo;
        connInfo.database = path;
        ASSERT_TRUE(c.open(connInfo));
        ASSERT_TRUE(db::exec(c, QString("INSERT INTO tblSchemaVersion (version) VALUES (%1)").arg(schema::currentVersion() + 1)));
        c.close();
    };
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"a text file named Quelvar.mdb",
         [](const QString& f) { coretest::writeFile(f + "/Quelvar.mdb", "not a database at all, just some words\n"); },
         "is not a database"},
        {"a database of another program", [&](const QString& f) { foreignSqlite(f + "/Quelvar.mdb"); }, "has no table tblCompMain"},
        {"pictures of another program", [&](const QString& f) { foreignSqlite(f + "/imData.mdb"); }, "has no table tblimg"},
        {"a good Quelvar.mdb without its pictures", [](const QString& f) { QFile::remove(f + "/imData.mdb"); }, "does not exist"},
        {"a database of a newer program", [&](const QString& f) { newerSchema(f + "/Quelvar.mdb"); }, "newer version"},
    };
    const QString liveDb = prog + "/Quelvar.mdb", livePictures = prog + "/imData.mdb";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case gets its own folder named by its index in cases (spoilt-0 to spoilt-4). A good
        // pair of copies is placed there before spoil damages it.
        const QString folder = QDir(pvtest::tempDir()).filePath(QString("spoilt-%1").arg(&k - cases));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(good, folder + "/Quelvar.mdb"));
        ASSERT_TRUE(QFile::copy(goodPictures, folder + "/imData.mdb"));
        k.spoil(folder);
        // Hashes are taken after spoiling and before the restore. They show that a refused restore
        // leaves both live files byte for byte unchanged.
        const QByteArray before = hashOf(liveDb), picturesBefore = hashOf(livePictures);
        dialogs().clear();

        runRestore(folder + "/Quelvar.mdb");
        // A refusal produces a single message with the exclamation icon, naming the reason and
        // saying that nothing was restored.
        ASSERT_EQ(dialogs().messages.size(), 1);
        EXPECT_TRUE(dialogs().lastText().contains(k.reason)) << dialogs().lastText().toStdString();
        EXPECT_TRUE(dialogs().lastText().contains("Nothing was restored"));
        EXPECT_EQ(dialogs().messages[0].icon, dlg::Icon::Exclamation);
        EXPECT_EQ(hashOf(liveDb), before) << "the database in use is untouched";
        EXPECT_EQ(hashOf(livePictures), picturesBefore) << "and so are its pictures";
        // No file with "partial" in its name may remain in the program folder after a refused
        // restore.
        EXPECT_EQ(QDir(prog).entryList(QDir::Files).filter("partial").size(), 0) << "no staged copy is left behind";
    }
    closeDialog();
    EXPECT_EQ(payees(), QStringList{"Alpha Traders"});
    EXPECT_EQ(picture(), "live picture");
}

TEST_F(Backup, RestoreAsksForYesAndChecksTheChosenFile)
{
    openWith("Alpha Traders", "picture");
    runBackup(backupDir);
    struct Case {
        const char* name;
        QString chosen;
        std::optional<QString> typed;   // nothing: no question expected
        QString message;                // empty: no message
        bool restores;
    };
    const QString lbl1 = english("frmBackup", "lbl1"), lbl2 = english("frmBackup", "lbl2");
    // The name with a lower-case q gets an "Error" message with no prompt. A path to the live file
    // that goes through LNG/.. is recognised as the file in use, just like the plain path.
    const Case cases[] = {
        {"typed yes in small letters", backupDir + "/Quelvar.mdb", QString("yes"), lbl2, true},
        {"typed y", backupDir + "/Quelvar.mdb", QString("y"), {}, false},
        {"typed nothing", backupDir + "/Quelvar.mdb", QString(""), {}, false},
        {"cancelled", backupDir + "/Quelvar.mdb", std::nullopt, {}, false},
        {"a file of another name", backupDir + "/quelvar.mdb", std::nullopt, "Error", false},
        {"the file in use", prog + "/Quelvar.mdb", std::nullopt, lbl1, false},
        {"the file in use by another spelling", prog + "/LNG/../Quelvar.mdb", std::nullopt, lbl1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        dialogs().clear();
        // A prompt is expected when no message is expected or when the case restores. Cases that
        // end with an error message and no restore stop before the prompt, so no input is queued
        // for them.
        const bool asks = k.message.isEmpty() || k.restores;
        const QByteArray live = hashOf(prog + "/Quelvar.mdb");
        frmBackup& w = form<frmBackup>();
        w.Text1->setText(k.chosen);
        if (asks)
            dialogs().inputs = {k.typed};
        QTest::mouseClick(w.Command3, Qt::LeftButton);
        EXPECT_EQ(dialogs().prompts.size(), asks ? 1 : 0);
        // value(0) is an empty string when no message appeared, which matches the cases whose
        // message is empty.
        EXPECT_EQ(dialogs().texts().value(0), k.message);
        // "yes" in small letters restores, while "y", an empty answer and a cancel do not. Every
        // non-restoring case must leave the live file's hash unchanged.
        if (!k.restores) {
            EXPECT_EQ(hashOf(prog + "/Quelvar.mdb"), live);
        }
    }
}

TEST_F(Backup, BackupRefusalsAndTheQuestion)
{
    openWith("Alpha Traders", "picture");
    struct Case {
        const char* name;
        QString folder;
        dlg::Answer answer;
        QString message;   // after the question; empty: none
    };
    const Case cases[] = {
        {"answered No", backupDir, dlg::Answer::No, {}},
        {"no folder chosen", QString(), dlg::Answer::Yes, english("frmBackup", "lbl5")},
        {"the data folder itself", prog, dlg::Answer::Yes, english("frmBackup", "lbl4")},
        {"the database file's own path", prog + "/Quelvar.mdb", dlg::Answer::Yes, english("frmBackup", "lbl4")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        dialogs().clear();
        runBackup(k.folder, k.answer);
        // The question comes first in every case, even with no folder or with the data folder, and
        // any refusal follows it; mid(1) skips the question.
        EXPECT_EQ(dialogs().texts().mid(1), k.message.isEmpty() ? QStringList() : QStringList{k.message});
        EXPECT_TRUE(QDir(backupDir).entryList(QDir::Files).isEmpty());
    }
    EXPECT_FALSE(db::mainCon().isOpen()) << "closed by the first step, also after No";
    closeDialog();
    EXPECT_TRUE(db::mainCon().isOpen());
    EXPECT_TRUE(db::imgCon().isOpen());

    // A backup into a folder that holds older copies replaces them.
    coretest::writeFile(backupDir + "/Quelvar.mdb", "old");
    coretest::writeFile(backupDir + "/imData.mdb", "old");
    // The backup must overwrite the "old" text files with real databases, which checkDatabase
    // accepts along with their tables.
    runBackup(backupDir);
    QString why;
    EXPECT_TRUE(backup::checkDatabase(backupDir + "/Quelvar.mdb", {"tblPartyName"}, &why)) << why.toStdString();
    EXPECT_TRUE(backup::checkDatabase(backupDir + "/imData.mdb", {"tblimg"}, &why)) << why.toStdString();
}

TEST_F(Backup, ALiveDatabaseIsCopiedAsItsCommittedState)
{
    openWith("Alpha Traders", "picture");
    db::mainCon().close();
    db::imgCon().close();
    // Another program is in the middle of a change.
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "pvTestWriter");
        other.setDatabaseName(prog + "/Quelvar.mdb");
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec("BEGIN"));
        ASSERT_TRUE(q.exec("INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (1, 'Uncommitted', '1')"));
        QString why;
        // Copies while another connection holds an open transaction with an uncommitted insert.
        // The checks below show the copy holds only Alpha Traders, not the row committed
        // afterwards.
        ASSERT_TRUE(backup::copyDatabase(prog + "/Quelvar.mdb", backupDir + "/Quelvar.mdb", &why)) << why.toStdString();
        ASSERT_TRUE(q.exec("COMMIT"));
        q.finish();
        other.close();
    }
    // Removed only after the QSqlDatabase handle has gone out of scope at the closing brace, since
    // Qt warns if a connection is removed while a handle still uses it.
    QSqlDatabase::removeDatabase("pvTestWriter");
    QString why;
    EXPECT_TRUE(backup::checkDatabase(backupDir + "/Quelvar.mdb", {"tblPartyName"}, &why)) << why.toStdString();
    db::Connection copy("pvTestCopy");
    db::ConnectionInfo connInfo;
    connInfo.database = backupDir + "/Quelvar.mdb";
    ASSERT_TRUE(copy.open(connInfo));
    EXPECT_EQ(db::scalar(copy, "SELECT group_concat(partyname) FROM tblPartyName").toString(), "Alpha Traders");
    copy.close();
}

TEST_F(Backup, OnAServerTheDialogSaysTheServerBacksUpTheSharedData)
{
    usePathLine("127.0.0.1:5432;plumavex;user;secret");
    openImageDb();
    ASSERT_TRUE(db::imgCon().isOpen());
    ASSERT_TRUE(db::insert(db::imgCon(), "tblimg", {{"bankautokey", 7}, {"imgdata", QByteArray("server picture")}}).isValid());
    frmBackup& w = form<frmBackup>();
    w.show();
    // With a server path line, lblServer is shown with its own text.
    EXPECT_TRUE(w.lblServer->isVisible());
    EXPECT_EQ(w.lblServer->text(), english("frmBackup", "lblServer"));
    // No local Quelvar.mdb on a server: the pictures are backed up alone.
    w.Text2->setText(backupDir);
    dialogs().answers = {dlg::Answer::Yes};
    w.Command4_Click();
    EXPECT_EQ(dialogs().lastText(), english("frmBackup", "lbl6"));
    EXPECT_EQ(QDir(backupDir).entryList(QDir::Files), QStringList{"imData.mdb"});
    // ... and come back from it alone.
    openImageDb();
    ASSERT_TRUE(db::exec(db::imgCon(), "DELETE FROM tblimg"));
    dialogs().clear();
    w.Text1->setText(backupDir + "/imData.mdb");
    // "YES" in capitals is accepted as well.
    dialogs().inputs = {QString("YES")};
    w.Command3_Click();
    EXPECT_EQ(dialogs().texts(), QStringList{english("frmBackup", "lbl2")});
    openImageDb();
    EXPECT_EQ(picture(), "server picture");
    db::imgCon().close();

    // After switching back to a local path line, unloading and recreating the form leaves
    // lblServer hidden.
    usePathLine("sqlite;Quelvar.mdb;;");
    Forms::unload<frmBackup>();
    EXPECT_FALSE(form<frmBackup>().lblServer->isVisibleTo(&form<frmBackup>()));
}

} // namespace
