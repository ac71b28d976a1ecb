// Local files broken under the program: damaged by random bytes over pages
// in their middle (a disk error, a stray write), or replaced by another
// program's database (a sync tool). A backup never copies such a register
// over the backup's; a broken pictures file neither stops the register's
// backup nor goes over the backup's pictures; and at its opening it is said
// in words and never written to.
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <sqlite3.h>

#include "core/rights.h"
#include "data/backup.h"
#include "data/connection.h"
#include "data/login.h"
#include "data/schema.h"
#include "platform/db.h"
#include "shell/frmBackup.h"
#include "backup_fixture.h"
#include "program_fixture.h"
#include "qstringprint.h"
#include "scripted_dialogs.h"

using namespace pv;
using pvtest::dialogs;
using pvtest::backupwindow::Backup;
using pvtest::backupwindow::hashOf;
using pvtest::backupwindow::payees;
using pvtest::backupwindow::payeesIn;
using pvtest::backupwindow::picture;

namespace {

using Brokenfiles = Backup;

// Random bytes over two pages in the middle of a file.
void damageMiddle(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 page = 4096;
    const qint64 at = f.size() / 2 / page * page;
    ASSERT_GE(f.size(), at + 2 * page) << "a file of a few pages";
    QRandomGenerator random(89);
    QByteArray noise(2 * page, '\0');
    for (char& c : noise)
        c = char(random.bounded(256));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(noise), noise.size());
}

// Another program's database, made beside the file and moved over it by
// another process; `statements` make its tables.
void replaceByAnother(const QString& path, const QStringList& statements)
{
    const QString other = path + ".other";
    {
        db::Connection c("pvTestOther");
        db::ConnectionInfo at;
        at.database = other;
        ASSERT_TRUE(c.open(at, db::NewFile::Make));
        for (const QString& sql : statements)
            ASSERT_TRUE(db::exec(c, sql)) << sql.toStdString();
    }
    ASSERT_EQ(QProcess::execute("mv", {"-f", other, path}), 0);
}

const QStringList notes{"CREATE TABLE notes (x TEXT)", "INSERT INTO notes (x) VALUES ('call the bank')"};

struct Spoil {
    const char* what;
    std::function<void(const QString& path)> spoil;
    const char* words;
};

// What the engine would have said instead of the program's words.
void saidInWords(const QString& said)
{
    for (const char* driver : {"malformed", "btree", "error code", "CREATE TABLE", "Unable to execute"})
        EXPECT_FALSE(said.contains(driver, Qt::CaseInsensitive)) << said.toStdString();
}

// A good backup, then the register damaged or replaced: the backup says what
// is wrong with which file and copies nothing; the backup's files stay byte
// for byte, and restoring them puts the register right.
TEST_F(Brokenfiles, ABrokenRegisterIsNeverCopiedOverTheBackup)
{
    const Spoil cases[] = {
        {"damaged", damageMiddle, "is damaged"},
        {"another program's database", [](const QString& p) { replaceByAnother(p, notes); },
         "is not a database of this program: it has no table tblCompMain"},
    };
    const QString local = prog + "/Quelvar.mdb";
    for (const Spoil& c : cases) {
        SCOPED_TRACE(c.what);
        openWith("Alpha Traders", QByteArray(64 * 1024, 'a'));
        runBackup(backupDir);
        closeDialog();
        QVector<QByteArray> backedUp;
        const QStringList names{"Quelvar.mdb", "imData.mdb", "Quelvar.mdb.sha256"};
        for (const QString& name : names)
            backedUp << hashOf(backupDir + "/" + name);
        db::mainCon().close();
        db::imgCon().close();
        ASSERT_NO_FATAL_FAILURE(c.spoil(local));

        dialogs().clear();
        runBackup(backupDir);
        ASSERT_EQ(dialogs().messages.size(), 2) << dialogs().texts().join('|').toStdString();
        const QString said = dialogs().lastText();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(local) + " " + c.words)) << said.toStdString();
        EXPECT_TRUE(said.contains("Nothing was backed up")) << said.toStdString();
        EXPECT_EQ(dialogs().messages.last().icon, dlg::Icon::Exclamation);
        saidInWords(said);
        for (qsizetype i = 0; i < names.size(); ++i)
            EXPECT_EQ(hashOf(backupDir + "/" + names[i]), backedUp[i]) << names[i].toStdString();
        EXPECT_EQ(QDir(backupDir).entryList(QDir::Files, QDir::Name), QStringList({"Quelvar.mdb", "Quelvar.mdb.sha256", "imData.mdb"}));

        // The backup is the office's good copy: it comes back.
        dialogs().clear();
        runRestore(backupDir + "/Quelvar.mdb");
        EXPECT_EQ(dialogs().texts(), QStringList(2, english("frmBackup", "lbl2")));
        closeDialog();
        EXPECT_EQ(payees(), QStringList{"Alpha Traders"});
    }
}

// A good backup, the register changed, then the pictures file damaged or
// replaced (also by a database the earlier program's opening wrote its
// table into): the register is backed up, the backup's pictures kept byte
// for byte, the note says why, the pictures in use are not written to, and
// the folder restores as one backup.
TEST_F(Brokenfiles, ABrokenPicturesFileLeavesTheRegisterBackedUpAndTheBackupsPicturesKept)
{
    const Spoil cases[] = {
        {"damaged", damageMiddle, "is damaged"},
        {"another program's database", [](const QString& p) { replaceByAnother(p, notes); },
         "is not a database of this program: it has no table tblimg"},
        {"another program's database holding a picture table",
         [](const QString& p) {
             replaceByAnother(p, QStringList(notes) << schema::createTableStatement(schema::imageTable(), db::Engine::Sqlite));
         },
         "is not a database of this program: it has the table notes"},
    };
    const QString pictures = prog + "/imData.mdb";
    for (const Spoil& c : cases) {
        SCOPED_TRACE(c.what);
        openWith("Alpha Traders", QByteArray(64 * 1024, 'b'));
        runBackup(backupDir);
        closeDialog();
        const QByteArray backedUpPictures = hashOf(backupDir + "/imData.mdb");
        openWith("Beta Stores", QByteArray(64 * 1024, 'c'));
        db::mainCon().close();
        db::imgCon().close();
        ASSERT_NO_FATAL_FAILURE(c.spoil(pictures));
        const QByteArray broken = hashOf(pictures);

        dialogs().clear();
        runBackup(backupDir);
        ASSERT_EQ(dialogs().messages.size(), 2) << dialogs().texts().join('|').toStdString();
        const QString said = dialogs().lastText();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(pictures) + " " + c.words)) << said.toStdString();
        EXPECT_TRUE(said.contains("It was not backed up; the other files were")) << said.toStdString();
        EXPECT_TRUE(said.contains("is kept as it was")) << said.toStdString();
        saidInWords(said);
        EXPECT_EQ(payeesIn(backupDir + "/Quelvar.mdb"), "Beta Stores") << "the register backed up";
        EXPECT_EQ(hashOf(backupDir + "/imData.mdb"), backedUpPictures) << "the backup's pictures kept";
        EXPECT_EQ(hashOf(pictures), broken) << "nothing written to the file in use";

        dialogs().clear();
        runRestore(backupDir + "/Quelvar.mdb");
        EXPECT_EQ(dialogs().texts(), QStringList(2, english("frmBackup", "lbl2")));
        closeDialog();
        EXPECT_EQ(payees(), QStringList{"Beta Stores"});
        EXPECT_EQ(picture(), QString(64 * 1024, 'b'));
    }
}

// The pictures file damaged, or another program's database in its place,
// at its opening: said naming it, in words, with the question; No leaves
// it byte for byte and opens nothing; Yes sets it aside under a name no
// other file has and begins a new, empty pictures file.
TEST_F(Brokenfiles, ABrokenPicturesFileIsSaidAtItsOpeningAndSetAsideOnlyOnYes)
{
    const Spoil cases[] = {
        {"damaged", damageMiddle, "is damaged"},
        {"another program's database", [](const QString& p) { replaceByAnother(p, notes); },
         "is not a database of this program: it has no table tblimg"},
    };
    const QString pictures = prog + "/imData.mdb";
    for (const Spoil& c : cases) {
        SCOPED_TRACE(c.what);
        openWith("Alpha Traders", QByteArray(64 * 1024, 'd'));
        db::imgCon().close();
        ASSERT_NO_FATAL_FAILURE(c.spoil(pictures));
        const QByteArray broken = hashOf(pictures);
        // A file already there under the first name a file is set aside as.
        coretest::writeFile(pictures + ".set-aside", "the clerk's own notes\n");

        dialogs().clear();
        dialogs().answers = {dlg::Answer::No};
        openImageDb();
        EXPECT_FALSE(db::imgCon().isOpen());
        ASSERT_EQ(dialogs().messages.size(), 1) << dialogs().texts().join('|').toStdString();
        const QString said = dialogs().lastText();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(pictures) + " " + c.words)) << said.toStdString();
        EXPECT_TRUE(said.contains("Nothing was written to it")) << said.toStdString();
        EXPECT_EQ(dialogs().messages.last().buttons, dlg::Buttons::YesNo);
        saidInWords(said);
        EXPECT_EQ(hashOf(pictures), broken) << "nothing written";

        // Open on another connection of the program (another desktop):
        // not set aside under it, which would go on writing into it.
        {
            db::Connection desktop("pvTestOtherDesktop");
            db::ConnectionInfo at;
            at.database = pictures;
            ASSERT_TRUE(desktop.open(at, db::NewFile::Refuse));
            dialogs().clear();
            dialogs().answers = {dlg::Answer::Yes};
            openImageDb();
            EXPECT_FALSE(db::imgCon().isOpen());
            EXPECT_TRUE(dialogs().lastText().contains("is open in Plumavex on this or another desktop"))
                << dialogs().lastText().toStdString();
            EXPECT_EQ(hashOf(pictures), broken);
        }

        dialogs().clear();
        dialogs().answers = {dlg::Answer::Yes};
        openImageDb();
        ASSERT_TRUE(db::imgCon().isOpen()) << dialogs().texts().join('|').toStdString();
        EXPECT_TRUE(dialogs().lastText().contains(QDir::toNativeSeparators(pictures + ".set-aside-2")))
            << dialogs().lastText().toStdString();
        EXPECT_EQ(hashOf(pictures + ".set-aside-2"), broken) << "the broken file kept as it was";
        EXPECT_EQ(coretest::readFile(pictures + ".set-aside"), "the clerk's own notes\n");
        EXPECT_EQ(db::scalar(db::imgCon(), "SELECT count(*) FROM tblimg").toInt(), 0);
        db::imgCon().close();
        for (const char* aside : {".set-aside", ".set-aside-2"})
            QFile::remove(pictures + aside);
    }
}

// Two desktops beginning one new pictures file at the same moment: the
// other desktop has made the file and holds its write lock while it makes
// the table; this one, at its first opening of the path, waits for it, and
// takes the file as the other began it: no word, the table there once, and
// a picture stored lands in it.
TEST_F(Brokenfiles, APicturesFileAnotherDesktopIsBeginningIsWaitedFor)
{
    const QString pictures = prog + "/imData.mdb";
    ASSERT_FALSE(QFileInfo::exists(pictures));
    std::atomic<bool> holding = false, waiting = false;
    QThread* desktop = QThread::create([&] {
        db::Connection own("pvTestOtherDesktop");
        db::ConnectionInfo at;
        at.database = pictures;
        ASSERT_TRUE(own.open(at, db::NewFile::Make));
        db::Transaction t(own, db::Transaction::Mode::Writer);
        ASSERT_TRUE(t.ok());
        ASSERT_TRUE(db::exec(own, schema::createTableStatement(schema::imageTable(), db::Engine::Sqlite)));
        holding = true;
        // Let go once this desktop waits for the lock (or at the end of patience).
        for (int i = 0; !waiting && i < pvtest::patienceMs; ++i)
            QThread::msleep(1);
        EXPECT_TRUE(t.commit());
    });
    desktop->start();
    while (!holding && !desktop->isFinished())
        QThread::yieldCurrentThread();
    // This desktop's waits for a lock, seen by the other.
    struct Wait {
        std::atomic<bool>* waiting;
    } wait{&waiting};
    db::imgCon().setOpenedHook([&wait](QSqlDatabase& d) {
        const QVariant handle = d.driver()->handle();
        sqlite3* lite = *static_cast<sqlite3* const*>(handle.constData());
        sqlite3_busy_handler(
            lite,
            [](void* w, int tries) {
                *static_cast<Wait*>(w)->waiting = true;
                QThread::msleep(1);
                return tries < pvtest::patienceMs ? 1 : 0;
            },
            &wait);
    });
    dialogs().clear();
    openImageDb();
    db::imgCon().setOpenedHook({});
    desktop->wait();
    delete desktop;
    EXPECT_TRUE(waiting) << "this desktop met the other's lock";
    EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().texts().join('|').toStdString();
    ASSERT_TRUE(db::imgCon().isOpen());
    EXPECT_EQ(db::scalar(db::imgCon(), "SELECT count(*) FROM sqlite_master WHERE name = 'tblimg'").toInt(), 1);
    ASSERT_TRUE(db::insert(db::imgCon(), "tblimg", {{"bankautokey", 7}, {"imgdata", QByteArray("leaf")}}).isValid());
    EXPECT_EQ(picture(), "leaf");
}

// Runs `sql` on a backup's copy, as another program would.
void changeCopy(const QString& path, const QString& sql)
{
    db::Connection c("pvTestChangeCopy");
    db::ConnectionInfo at;
    at.database = path;
    ASSERT_TRUE(c.open(at, db::NewFile::Refuse));
    ASSERT_TRUE(db::exec(c, sql)) << sql.toStdString();
}

// A register the program runs with but a restore would refuse (another
// program's values, or no user anybody can log in as): the backup
// refuses it in words that name the row and how it is mended, the folder
// stays byte for byte, and it still restores. (One without an Admin is
// backed up: ARegisterWithoutAnAdminIsBackedUpAndRestoredWithTheNote.)
TEST_F(Brokenfiles, ABackupCopiesOnlyARegisterTheRestoreTakesBack)
{
    struct Case {
        const char* what;
        QStringList statements;
        QStringList words;
    };
    const QString cheque = "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, cdate, amt, cno) VALUES (1, 1, "
                           "'Odd Payee', '2024-03-01', %1, %2)";
    const Case cases[] = {
        {"an amount stored as text", {cheque.arg("'1.250,00'", "7")},
         {"1 amounts of the table tblChequeDet (column amt) are not stored as amounts",
          "The first is the cheque to Odd Payee (row ", "another program changed the register"}},
        {"a cheque number of -5", {cheque.arg("12500", "-5")},
         {"1 rows of the table tblChequeDet hold a cheque number outside 0 to 999999999999999999",
          "The first is the cheque to Odd Payee (row ", "another program changed the register"}},
        {"every user removed", {"DELETE FROM tblLogin"},
         {"has no user who can log in: no company of it has a user, so nobody could log in to it.",
          "restore a backup taken while it had users"}},
    };
    const QString local = prog + "/Quelvar.mdb";
    const QStringList names{"Quelvar.mdb", "imData.mdb", "Quelvar.mdb.sha256"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openWith("Alpha Traders", QByteArray(64 * 1024, 'e'));
        runBackup(backupDir);
        closeDialog();
        QVector<QByteArray> backedUp;
        for (const QString& name : names)
            backedUp << hashOf(backupDir + "/" + name);
        ASSERT_TRUE(openMainConnection());
        for (const QString& sql : c.statements)
            ASSERT_TRUE(db::exec(db::mainCon(), sql)) << sql.toStdString();

        dialogs().clear();
        runBackup(backupDir);
        ASSERT_EQ(dialogs().messages.size(), 2) << dialogs().texts().join('|').toStdString();
        const QString said = dialogs().lastText();
        EXPECT_TRUE(said.startsWith(QDir::toNativeSeparators(local) + " ")) << said.toStdString();
        for (const QString& w : c.words)
            EXPECT_TRUE(said.contains(w)) << w.toStdString() << "\n" << said.toStdString();
        EXPECT_TRUE(said.contains("Nothing was backed up: the backup already in")) << said.toStdString();
        EXPECT_EQ(dialogs().messages.last().icon, dlg::Icon::Exclamation);
        saidInWords(said);
        for (qsizetype i = 0; i < names.size(); ++i)
            EXPECT_EQ(hashOf(backupDir + "/" + names[i]), backedUp[i]) << names[i].toStdString();

        // The backup kept is the office's restorable one.
        dialogs().clear();
        runRestore(backupDir + "/Quelvar.mdb");
        EXPECT_EQ(dialogs().texts(), QStringList(2, english("frmBackup", "lbl2")));
        closeDialog();
        EXPECT_EQ(payees(), QStringList{"Alpha Traders"});
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT count(*) FROM tblChequeDet WHERE party = 'Odd Payee'").toInt(), 0);
    }
}

// The previous release's user window let the company's last Admin give
// himself another type: every user still logs in and works. Such a register
// is backed up ("completed") and restored, each with a note that nobody can
// change its users or companies, which blames no other program and names
// no window only an Admin reaches; and its users log in after the restore.
TEST_F(Brokenfiles, ARegisterWithoutAnAdminIsBackedUpAndRestoredWithTheNote)
{
    const QString local = prog + "/Quelvar.mdb";
    openWith("Alpha Traders", QByteArray(64 * 1024, 'h'));
    ASSERT_TRUE(db::insert(db::mainCon(), "tblLogin", {{"compAutokey", 1}, {"username1", "CLERK"}, {"usertype", "User"},
                                                      {"active", "Yes"}})
                    .isValid());
    const auto keyOf = [](const char* name) {
        return db::scalar(db::mainCon(), "SELECT UserAutokey FROM tblLogin WHERE username1 = ?", {name}).toLongLong();
    };
    QString why;
    ASSERT_TRUE(login::storePassword(keyOf("Admin"), "first-pw", &why)) << why.toStdString();
    ASSERT_TRUE(login::storePassword(keyOf("CLERK"), "clerk-pw", &why)) << why.toStdString();
    // As the previous release's user window left it: the Admin made a User.
    ASSERT_TRUE(db::exec(db::mainCon(), "UPDATE tblLogin SET usertype = 'User' WHERE usertype = 'Admin'"));
    const auto expectTheNote = [](const QString& said, const QString& file) {
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(file) + " has no company with an Admin user who can log in: "
                                  "its users log in and work with it, but none of them can change its users or "
                                  "companies"))
            << said.toStdString();
        for (const char* never : {"another program", "window", "Nothing was", "could not"})
            EXPECT_FALSE(said.contains(never)) << never << "\n" << said.toStdString();
        saidInWords(said);
    };

    dialogs().clear();
    runBackup(backupDir);
    ASSERT_EQ(dialogs().messages.size(), 2) << dialogs().texts().join('|').toStdString();
    const QString backedUp = dialogs().lastText();
    EXPECT_TRUE(backedUp.startsWith(english("frmBackup", "lbl6") + "\n\n")) << backedUp.toStdString();
    expectTheNote(backedUp, local);
    EXPECT_EQ(payeesIn(backupDir + "/Quelvar.mdb"), "Alpha Traders") << "the register backed up";

    openWith("Beta Stores", QByteArray(64 * 1024, 'i'));
    dialogs().clear();
    runRestore(backupDir + "/Quelvar.mdb");
    const QStringList said = dialogs().texts();
    ASSERT_EQ(said.size(), 3) << said.join('|').toStdString();
    EXPECT_EQ(said.mid(0, 2), QStringList(2, english("frmBackup", "lbl2")));
    expectTheNote(said.last(), backupDir + "/Quelvar.mdb");
    closeDialog();
    EXPECT_EQ(payees(), QStringList{"Alpha Traders"});
    EXPECT_EQ(picture(), QString(64 * 1024, 'h'));
    // Its users log in to its company as before.
    EXPECT_EQ(login::activeCompanies(), QStringList{schema::defaultCompanyName});
    for (const auto& [name, password] : {std::pair{"admin", "first-pw"}, std::pair{"clerk", "clerk-pw"}}) {
        const login::Lookup found = login::findUser(name, password, 1);
        ASSERT_TRUE(found.user) << name << " " << found.error.toStdString();
        EXPECT_EQ(found.user->type, "User");
    }
}

// "An Admin" is one test: a user type stored as "admin" (another letter
// case than the program writes) is no Admin to the rights, which refuse it
// the user window, so the backup and the restore say the register has none.
TEST_F(Brokenfiles, AnAdminStoredInOtherLettersIsNoneToTheBackupAsToTheRights)
{
    openWith("Alpha Traders", QByteArray(64 * 1024, 'h'));
    ASSERT_TRUE(db::exec(db::mainCon(), "UPDATE tblLogin SET usertype = 'admin' WHERE usertype = 'Admin'"));
    const QString stored = db::scalar(db::mainCon(), "SELECT usertype FROM tblLogin").toString();
    ASSERT_EQ(stored, "admin");
    EXPECT_FALSE(rights::allows(rights::Command::AddUser, stored));
    const QString note = " has no company with an Admin user who can log in: its users log in and work with it, but "
                         "none of them can change its users or companies";
    dialogs().clear();
    runBackup(backupDir);
    ASSERT_EQ(dialogs().messages.size(), 2) << dialogs().texts().join('|').toStdString();
    EXPECT_TRUE(dialogs().lastText().startsWith(english("frmBackup", "lbl6") + "\n\n")) << dialogs().lastText().toStdString();
    EXPECT_TRUE(dialogs().lastText().contains(QDir::toNativeSeparators(prog + "/Quelvar.mdb") + note))
        << dialogs().lastText().toStdString();
    dialogs().clear();
    runRestore(backupDir + "/Quelvar.mdb");
    ASSERT_EQ(dialogs().messages.size(), 3) << dialogs().texts().join('|').toStdString();
    EXPECT_TRUE(dialogs().lastText().contains(QDir::toNativeSeparators(backupDir + "/Quelvar.mdb") + note))
        << dialogs().lastText().toStdString();
    closeDialog();
}

// A backup whose pictures copy was written to after the backup (a picture
// rewritten by a database tool, the file switched to another journal mode)
// while its register matches its own checksum line: the register comes
// back, and the note names the pictures copy and why it was left out. A
// register copy that does not match its line still refuses, in words that
// say how to go on, and that road restores it.
TEST_F(Brokenfiles, APicturesCopyChangedSinceTheBackupIsLeftOutAndTheRegisterRestored)
{
    const QString imData = "imData.mdb";
    const Spoil cases[] = {
        {"a picture rewritten by a database tool",
         [](const QString& p) { changeCopy(p, "UPDATE tblimg SET imgdata = x'6e6577207363616e'"); }, ""},
        {"switched to another journal mode", [](const QString& p) { changeCopy(p, "PRAGMA journal_mode = WAL"); }, ""},
        {"a byte of a picture changed", [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             QByteArray bytes = f.readAll();
             const qsizetype at = bytes.indexOf(QByteArray(64, 'j'));
             ASSERT_GE(at, 0);
             bytes[at + 5] = 'X';
             ASSERT_TRUE(f.seek(0));
             ASSERT_EQ(f.write(bytes), bytes.size());
         }, ""},
    };
    const QString pictures = prog + "/" + imData;
    const QString folder = QDir(pvtest::tempDir()).filePath("changed");
    for (const Spoil& c : cases) {
        SCOPED_TRACE(c.what);
        openWith("Alpha Traders", QByteArray(64 * 1024, 'j'));
        runBackup(backupDir);
        closeDialog();
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& name : {QString("Quelvar.mdb"), imData, QString("Quelvar.mdb.sha256")})
            ASSERT_TRUE(QFile::copy(backupDir + "/" + name, folder + "/" + name));
        ASSERT_NO_FATAL_FAILURE(c.spoil(folder + "/" + imData));
        ASSERT_NE(hashOf(folder + "/" + imData), hashOf(backupDir + "/" + imData));
        openWith("Beta Stores", QByteArray(64 * 1024, 'k'));
        db::mainCon().close();
        db::imgCon().close();
        const QByteArray inUse = hashOf(pictures);

        dialogs().clear();
        runRestore(folder + "/Quelvar.mdb");
        const QStringList said = dialogs().texts();
        ASSERT_EQ(said.size(), 2) << said.join('|').toStdString();
        EXPECT_EQ(said[0], english("frmBackup", "lbl2")) << "the register restored";
        const QString note = said.last();
        EXPECT_TRUE(note.startsWith("The pictures were not restored: " + QDir::toNativeSeparators(folder + "/" + imData)
                                    + " does not match the checksum written with it (in "
                                    + QDir::toNativeSeparators(folder + "/Quelvar.mdb.sha256")
                                    + "): it was changed after the backup."))
            << note.toStdString();
        EXPECT_TRUE(note.contains("The register was restored without them. The pictures file in use ("
                                  + QDir::toNativeSeparators(pictures) + ") was left as it was."))
            << note.toStdString();
        saidInWords(note);
        EXPECT_EQ(hashOf(pictures), inUse) << "the pictures in use untouched";
        closeDialog();
        EXPECT_EQ(payees(), QStringList{"Alpha Traders"});
        EXPECT_EQ(picture(), QString(64 * 1024, 'k'));
    }

    // The register copy changed too: refused, with the road on; taken, it restores.
    changeCopy(folder + "/Quelvar.mdb", "UPDATE tblPartyName SET partyname = 'Gamma Goods'");
    db::mainCon().close();
    db::imgCon().close();
    const QByteArray registerInUse = hashOf(prog + "/Quelvar.mdb");
    dialogs().clear();
    runRestore(folder + "/Quelvar.mdb");
    ASSERT_EQ(dialogs().messages.size(), 1) << dialogs().texts().join('|').toStdString();
    const QString refused = dialogs().lastText();
    const QString sums = QDir::toNativeSeparators(folder + "/Quelvar.mdb.sha256");
    EXPECT_TRUE(refused.contains("do not match the checksums written with it (" + sums + ")")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("To restore them as they are, delete " + sums + " and restore again: the restore then "
                                 "asks whether to restore a backup without checksums"))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains("Nothing was restored")) << refused.toStdString();
    EXPECT_EQ(hashOf(prog + "/Quelvar.mdb"), registerInUse);
    ASSERT_TRUE(QFile::remove(folder + "/Quelvar.mdb.sha256"));
    dialogs().clear();
    dialogs().answers = {dlg::Answer::Yes};
    runRestore(folder + "/Quelvar.mdb");
    EXPECT_EQ(dialogs().texts(), QStringList({english("frmBackup", "lbl8"), english("frmBackup", "lbl2"),
                                              english("frmBackup", "lbl2")}));
    closeDialog();
    EXPECT_EQ(payees(), QStringList{"Gamma Goods"});
}

// A backup whose pictures copy is damaged, not this program's, or gone: the
// restore brings back its register (checked as ever), leaves the pictures
// file in use as it was, and says why the pictures were not restored; the
// checksums written with the backup, which name its pictures, never turn
// that into "nothing restored". Where no pictures file is in use, an empty
// one is begun.
TEST_F(Brokenfiles, ABrokenPicturesCopyKeepsNoRegisterFromComingBack)
{
    const QString imData = "imData.mdb";
    const Spoil cases[] = {
        {"damaged", damageMiddle, "imData.mdb is damaged"},
        {"a text file", [](const QString& p) { coretest::writeFile(p, "not a database at all, just some words\n"); },
         "imData.mdb is not a database"},
        {"another program's database", [](const QString& p) { replaceByAnother(p, notes); },
         "imData.mdb is not a database of this program: it has no table tblimg"},
        {"a trigger on the pictures",
         [](const QString& p) { changeCopy(p, "CREATE TRIGGER trImg AFTER INSERT ON tblimg BEGIN DELETE FROM tblimg; END"); },
         "it has the trigger trImg"},
        {"a picture stored as text", [](const QString& p) { changeCopy(p, "UPDATE tblimg SET imgdata = 'no picture'"); },
         "1 values of the table tblimg (column imgdata) are not stored as pictures"},
        {"gone", [](const QString& p) { ASSERT_TRUE(QFile::remove(p)); }, "imData.mdb does not exist"},
    };
    const QString pictures = prog + "/" + imData;
    for (const bool withChecksums : {true, false}) {
        for (const bool picturesInUse : {true, false}) {
            for (const Spoil& c : cases) {
                SCOPED_TRACE(testing::Message() << c.what << (withChecksums ? ", with checksums" : ", without checksums")
                                                << (picturesInUse ? "" : ", no pictures file in use"));
                openWith("Alpha Traders", QByteArray(64 * 1024, 'f'));
                runBackup(backupDir);
                closeDialog();
                const QString folder = QDir(pvtest::tempDir()).filePath("spoilt");
                QDir(folder).removeRecursively();
                ASSERT_TRUE(QDir().mkpath(folder));
                for (const QString& name : {QString("Quelvar.mdb"), imData, QString("Quelvar.mdb.sha256")})
                    ASSERT_TRUE(QFile::copy(backupDir + "/" + name, folder + "/" + name));
                if (!withChecksums) {
                    ASSERT_TRUE(QFile::remove(folder + "/Quelvar.mdb.sha256"));
                }
                ASSERT_NO_FATAL_FAILURE(c.spoil(folder + "/" + imData));
                openWith("Beta Stores", QByteArray(64 * 1024, 'g'));
                db::mainCon().close();
                db::imgCon().close();
                if (!picturesInUse) {
                    ASSERT_TRUE(QFile::remove(pictures));
                }
                const QByteArray inUse = hashOf(pictures);

                dialogs().clear();
                dialogs().answers = {dlg::Answer::Yes};   // restored without checksums
                runRestore(folder + "/Quelvar.mdb");
                const QStringList said = dialogs().texts();
                ASSERT_EQ(said.size(), withChecksums ? 2 : 3) << said.join('|').toStdString();
                EXPECT_EQ(said[said.size() - 2], english("frmBackup", "lbl2")) << "the register restored";
                const QString note = said.last();
                EXPECT_TRUE(note.startsWith("The pictures were not restored: ")) << note.toStdString();
                EXPECT_TRUE(note.contains(c.words)) << note.toStdString();
                EXPECT_TRUE(note.contains("The register was restored without them.")) << note.toStdString();
                EXPECT_FALSE(note.contains("Nothing was restored")) << note.toStdString();
                saidInWords(note);
                if (picturesInUse) {
                    EXPECT_TRUE(note.contains("The pictures file in use (" + QDir::toNativeSeparators(pictures)
                                              + ") was left as it was."))
                        << note.toStdString();
                    EXPECT_EQ(hashOf(pictures), inUse) << "the pictures in use untouched";
                } else {
                    EXPECT_TRUE(note.contains("No pictures file was in use: an empty one was begun at "
                                              + QDir::toNativeSeparators(pictures)))
                        << note.toStdString();
                }
                closeDialog();
                EXPECT_EQ(payees(), QStringList{"Alpha Traders"});
                ASSERT_TRUE(db::imgCon().isOpen()) << dialogs().texts().join('|').toStdString();
                EXPECT_EQ(picture(), picturesInUse ? QString(64 * 1024, 'g') : QString());
            }
        }
    }
}

} // namespace
