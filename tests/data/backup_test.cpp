#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data/backup.h"
#include "data/connection.h"
#include "data/login.h"
#include "data/password.h"
#include "data/schema.h"
#include "platform/db.h"
#include "shell/frmBackup.h"
#include "shell/frmlogin.h"
#include "shell/startup.h"
#include "filesizelimit.h"
#include "qstringprint.h"
#include "backup_fixture.h"
#include "program_fixture.h"
#include "scripted_dialogs.h"
#include "userinput.h"

using namespace pv;
using pvtest::dialogs;

namespace {

using pvtest::backupwindow::Backup;
using pvtest::backupwindow::hashOf;
using pvtest::backupwindow::payees;
using pvtest::backupwindow::payeesIn;
using pvtest::backupwindow::picture;

TEST_F(Backup, BackupThenRestoreReturnsTheBackedUpData)
{
    // The embedded main database is Quelvar.mdb itself, or a file of its own
    // beside it that the backup takes along.
    struct Case {
        const char* pathLine;
        QStringList backedUp;
    };
    const Case cases[] = {
        {"sqlite;Quelvar.mdb;;", {"Quelvar.mdb", "imData.mdb"}},
        {"sqlite;main.db;;", {"Quelvar.mdb", "imData.mdb", "main.db"}},
    };
    const QString checksums = "Quelvar.mdb.sha256";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pathLine);
        usePathLine(k.pathLine);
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
        EXPECT_EQ(dialogs().texts(), (QStringList{english("frmBackup", "lbl3"), english("frmBackup", "lbl6")}));
        EXPECT_EQ(dialogs().messages[0].buttons, dlg::Buttons::YesNo);
        EXPECT_EQ(QDir(backupDir).entryList(QDir::Files, QDir::Name), [&] {
            QStringList s = k.backedUp;
            s << checksums;
            s.sort();
            return s;
        }());
        EXPECT_FALSE(db::mainCon().isOpen()) << "connections stay closed while the dialog is open";
        EXPECT_FALSE(db::imgCon().isOpen());

        openWith("Beta Stores", "second picture");
        runRestore(backupDir + "/Quelvar.mdb");
        const QString restored = english("frmBackup", "lbl2");
        EXPECT_EQ(dialogs().texts().mid(2), QStringList(k.backedUp.size(), restored)) << "one message per file";
        EXPECT_EQ(dialogs().messages.last().icon, dlg::Icon::Information);
        EXPECT_EQ(dialogs().prompts, QStringList{"Type 'Yes' to Restore "});

        closeDialog();
        ASSERT_TRUE(db::mainCon().isOpen()) << "closing the dialog reopens both connections";
        ASSERT_TRUE(db::imgCon().isOpen());
        EXPECT_EQ(payees(), QStringList{"Alpha Traders"});
        EXPECT_EQ(picture(), "first picture");
        db::mainCon().close();
        db::imgCon().close();
        dialogs().clear();
        QDir(backupDir).removeRecursively();
        QDir().mkpath(backupDir);
    }
}

// Runs statements on a database file.
void alter(const QString& path, const QStringList& statements)
{
    db::Connection c("pvTestAlter");
    db::ConnectionInfo connInfo;
    connInfo.database = path;
    ASSERT_TRUE(c.open(connInfo));
    for (const QString& sql : statements)
        ASSERT_TRUE(db::exec(c, sql)) << sql.toStdString() << "\n" << c.lastError().toStdString();
    c.close();
}

// Makes tblChequeDet anew from a changed statement, keeping its rows,
// indexes and triggers: what another program would do to slip a
// constraint or another column type into the register.
void rebuildRegister(const QString& path, const std::function<QString(QString)>& change)
{
    db::Connection c("pvTestRebuild");
    db::ConnectionInfo connInfo;
    connInfo.database = path;
    ASSERT_TRUE(c.open(connInfo));
    const QString create = db::scalar(c, "SELECT sql FROM sqlite_master WHERE name = 'tblChequeDet'").toString();
    QStringList dependants;
    db::RecordSet rs(c);
    ASSERT_TRUE(rs.open("SELECT sql FROM sqlite_master WHERE tbl_name = 'tblChequeDet' AND type IN ('index', 'trigger') "
                        "AND sql IS NOT NULL"));
    for (; !rs.eof(); rs.moveNext())
        dependants << rs.text(0);
    ASSERT_TRUE(db::exec(c, "ALTER TABLE tblChequeDet RENAME TO oldRegister"));
    ASSERT_TRUE(db::exec(c, change(create)));
    ASSERT_TRUE(db::exec(c, "INSERT INTO tblChequeDet SELECT * FROM oldRegister"));
    ASSERT_TRUE(db::exec(c, "DROP TABLE oldRegister"));
    for (const QString& sql : dependants)
        ASSERT_TRUE(db::exec(c, sql)) << sql.toStdString();
    c.close();
}

TEST_F(Backup, RestoreRefusesFilesThatAreNotThisSystemsDatabases)
{
    openWith("Alpha Traders", "live picture");
    runBackup(backupDir);
    const QString good = backupDir + "/Quelvar.mdb", goodPictures = backupDir + "/imData.mdb";

    auto foreignSqlite = [](const QString& path) {
        QFile::remove(path);
        alter(path, {"CREATE TABLE notes (x TEXT)"});
    };
    auto newerSchema = [](const QString& path) {
        alter(path, {QString("INSERT INTO tblSchemaVersion (version) VALUES (%1)").arg(schema::currentVersion() + 1)});
    };
    struct Case {
        const char* name;
        const char* file;           // the statements run on this file of the backup
        QStringList statements;
        std::function<void(const QString& folder)> spoil;   // or this spoils it
        const char* reason;
        bool keepChecksums = false;   // else the backup comes without them, as an earlier version's
    };
    // A pictures copy that is not this program's, or was changed since the
    // backup, keeps no register from coming back: brokenfiles_test restores
    // the register without it; one without an Admin is restored with a note
    // there too.
    const Case cases[] = {
        {"a text file named Quelvar.mdb", nullptr, {},
         [](const QString& f) { coretest::writeFile(f + "/Quelvar.mdb", "not a database at all, just some words\n"); },
         "is not a database"},
        {"a database of another program", nullptr, {}, [&](const QString& f) { foreignSqlite(f + "/Quelvar.mdb"); },
         "has no table tblCompMain"},
        {"a database of a newer program", nullptr, {}, [&](const QString& f) { newerSchema(f + "/Quelvar.mdb"); },
         "newer version"},
        {"a register of other columns", "Quelvar.mdb",
         {"DROP TABLE tblChequeDet",
          "CREATE TABLE tblChequeDet (x TEXT, y TEXT)"},
         {}, "the table tblChequeDet has the columns x, y"},
        {"a schema version that is not a number", "Quelvar.mdb",
         {"DELETE FROM tblSchemaVersion",
          "INSERT INTO tblSchemaVersion (version) VALUES ('99x')"},
         {}, "schema version is not a number"},
        {"no schema version at all", "Quelvar.mdb",
         {"DROP TABLE tblSchemaVersion"},
         {}, "has no table tblSchemaVersion"},
        {"a trigger that zeroes every new cheque", "Quelvar.mdb",
         {"CREATE TRIGGER trZero AFTER INSERT ON tblChequeDet BEGIN UPDATE tblChequeDet SET amt = 0 WHERE "
          "CAutokey = NEW.CAutokey; END"},
         {}, "it has the trigger trZero, which this program does not make"},
        {"a trigger on the logins", "Quelvar.mdb",
         {"CREATE TRIGGER trLogin AFTER UPDATE ON tblLogin BEGIN DELETE FROM tblLogin; END"},
         {}, "it has the trigger trLogin"},
        {"a view", "Quelvar.mdb",
         {"CREATE VIEW vCheques AS SELECT * FROM tblChequeDet"},
         {}, "it has the view vCheques"},
        {"a column with a check of its own", "Quelvar.mdb",
         {"ALTER TABLE tblChequeDet DROP COLUMN towords",
          "ALTER TABLE tblChequeDet ADD COLUMN towords TEXT CHECK (towords IS NULL)"},
         {}, "its column towords holds CHECK (towords IS NULL), which this program does not make"},
        {"a table of another program", "Quelvar.mdb",
         {"CREATE TABLE tblNotes (x TEXT)"},
         {}, "it has the table tblNotes"},
        {"a changed kept total's trigger", "Quelvar.mdb",
         {"DROP TRIGGER trChequeTotalsInsert",
          "CREATE TRIGGER trChequeTotalsInsert AFTER INSERT ON tblChequeDet BEGIN UPDATE tblChequeTotals SET "
          "amt = amt * 2; END"},
         {}, "its trigger trChequeTotalsInsert is not the one this program makes"},
        {"an index missing", "Quelvar.mdb",
         {"DROP INDEX ixChequeDetNumber"},
         {}, "it lacks the index ixChequeDetNumber"},
        {"a check constraint rebuilt into the register", nullptr, {},
         [](const QString& f) {
             rebuildRegister(f + "/Quelvar.mdb",
                             [](QString sql) { return sql.replace(QRegularExpression("\\)$"), ", CHECK (amt < 0))"); });
         },
         "its table tblChequeDet is not the one this program makes"},
        {"amounts declared as text", nullptr, {},
         [](const QString& f) {
             rebuildRegister(f + "/Quelvar.mdb", [](QString sql) { return sql.replace("amt NUMERIC(19,4)", "amt TEXT"); });
         },
         "its table tblChequeDet is not the one this program makes"},
        {"amounts stored as text", "Quelvar.mdb",
         {"INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, cdate, amt) VALUES (1, 1, 'Payee', "
          "'2024-03-01', '1.250,00')"},
         {}, "1 amounts of the table tblChequeDet (column amt) are not stored as amounts"},
        {"cheque numbers stored as text", "Quelvar.mdb",
         {"INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, cdate, amt, cno) VALUES (1, 1, 'Payee', "
          "'2024-03-01', 12500, 'abc')"},
         {}, "1 values of the table tblChequeDet (column cno) are not stored as whole numbers"},
        {"a cheque number below the range", "Quelvar.mdb",
         {"INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, cdate, amt, cno) VALUES (1, 1, 'Payee', "
          "'2024-03-01', 12500, -5)"},
         {}, "1 rows of the table tblChequeDet hold a cheque number outside 0 to 999999999999999999"},
        {"a cheque number of 19 digits", "Quelvar.mdb",
         {"INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, cdate, amt, cno) VALUES (1, 1, 'Payee', "
          "'2024-03-01', 12500, 1000000000000000000), (1, 1, 'Payee', '2024-03-01', 12500, 9223372036854775807)"},
         {}, "2 rows of the table tblChequeDet hold a cheque number outside 0 to 999999999999999999"},
        {"a voucher's cheque number outside the range", "Quelvar.mdb",
         {"INSERT INTO tblPV (pvno, cno, compAutokey) VALUES (1, -1, 1)"},
         {}, "1 rows of the table tblPV hold a cheque number outside 0 to 999999999999999999"},
        {"a design starting outside the range", "Quelvar.mdb",
         {"INSERT INTO tblBankDetails (AccAutokey, cno) VALUES (999, -100)"},
         {}, "1 rows of the table tblBankDetails hold a cheque number outside 0 to 999999999999999999"},
        {"cheque dates stored as numbers", "Quelvar.mdb",
         {"INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, cdate, amt, cno) VALUES (1, 1, 'Payee', "
          "20240301, 12500, 7)"},
         {}, "1 values of the table tblChequeDet (column cdate) are not stored as dates"},
        {"a payee stored as bytes", "Quelvar.mdb",
         {"INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (1, x'416c706861', '1')"},
         {}, "1 values of the table tblPartyName (column partyname) are not stored as texts"},
        {"no login at all", "Quelvar.mdb", {"DELETE FROM tblLogin"}, {}, "has no user who can log in"},
        {"no company at all", "Quelvar.mdb", {"DELETE FROM tblCompMain"}, {}, "has no user who can log in"},
        {"damaged checksums", nullptr, {},
         [](const QString& f) {
             QFile sums(f + "/Quelvar.mdb.sha256");
             ASSERT_TRUE(sums.open(QIODevice::ReadWrite));
             const QByteArray text = sums.readAll();
             ASSERT_TRUE(sums.resize(text.size() / 2));
         },
         "do not match the checksums written with it", true},
    };
    const QString liveDb = prog + "/Quelvar.mdb", livePictures = prog + "/imData.mdb";
    const QString question = english("frmBackup", "lbl8");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString folder = QDir(pvtest::tempDir()).filePath(QString("spoilt-%1").arg(&k - cases));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* name : {"Quelvar.mdb", "imData.mdb", "Quelvar.mdb.sha256"})
            ASSERT_TRUE(QFile::copy(backupDir + "/" + name, folder + "/" + name));
        if (!k.keepChecksums) {
            ASSERT_TRUE(QFile::remove(folder + "/Quelvar.mdb.sha256"));
        }
        if (k.spoil)
            k.spoil(folder);
        else
            alter(folder + "/" + k.file, k.statements);
        const QByteArray before = hashOf(liveDb), picturesBefore = hashOf(livePictures);
        dialogs().clear();
        dialogs().answers = {dlg::Answer::Yes};

        runRestore(folder + "/Quelvar.mdb");
        ASSERT_GE(dialogs().messages.size(), 1);
        ASSERT_LE(dialogs().messages.size(), 2);
        if (dialogs().messages.size() == 2) {
            EXPECT_EQ(dialogs().texts()[0], question) << "only the question about the missing checksums comes first";
        }
        EXPECT_TRUE(dialogs().lastText().contains(k.reason)) << dialogs().lastText().toStdString();
        EXPECT_TRUE(dialogs().lastText().contains("Nothing was restored"));
        EXPECT_EQ(dialogs().messages.last().icon, dlg::Icon::Exclamation);
        EXPECT_EQ(hashOf(liveDb), before) << "the database in use is untouched";
        EXPECT_EQ(hashOf(livePictures), picturesBefore) << "and so are its pictures";
        EXPECT_EQ(QDir(prog).entryList(QDir::Files).filter(".mdb."), QStringList()) << "no staged copy is left behind";
    }
    closeDialog();
    EXPECT_EQ(payees(), QStringList{"Alpha Traders"});
    EXPECT_EQ(picture(), "live picture");
}

// A backup of an earlier version is this program's own when it is what the
// program made at that version; it comes back brought up to this version.
TEST_F(Backup, BackupsOfEarlierSchemaVersionsAreRestoredAndBroughtUpToDate)
{
    openWith("Current Payee", "current picture");
    runBackup(backupDir);
    closeDialog();
    db::mainCon().close();
    db::imgCon().close();
    // An earlier installation's register: its own tables (a register
    // without the columns the start-up probes add, no voucher lines), then
    // brought to a version; the probes made the voucher lines later.
    auto earlierInstallation = [](db::Connection& old, int version) {
        for (const char* table : {"tblCompMain", "tblLogin"})
            ASSERT_TRUE(db::exec(old, schema::createTableStatement(*schema::findTable(table), old.engine())));
        schema::Table oldRegister = *schema::findTable("tblChequeDet");
        oldRegister.columns.resize(13);
        ASSERT_TRUE(db::exec(old, schema::createTableStatement(oldRegister, old.engine())));
        ASSERT_TRUE(db::exec(old, "INSERT INTO tblCompMain (displayname, active) VALUES ('Old Company', '1')"));
        ASSERT_TRUE(db::exec(old, "INSERT INTO tblLogin (compAutokey, username1, password1, usertype, active) "
                                  "VALUES (1, 'ADMIN', 'typed', 'Admin', 'Yes')"));
        ASSERT_TRUE(schema::ensure(old, version).ok);
        ASSERT_TRUE(db::exec(old, schema::createTableStatement(*schema::findTable("tblPVDet"), old.engine())));
    };
    struct Case {
        int version;
        bool earlierInstallation;
    };
    for (const Case& k : {Case{1, false}, Case{2, false}, Case{8, false}, Case{schema::currentVersion() - 1, false},
                          Case{schema::currentVersion(), true}}) {
        SCOPED_TRACE(testing::Message() << "version " << k.version << (k.earlierInstallation ? ", earlier installation" : ""));
        const int version = k.version;
        const QString folder = QDir(pvtest::tempDir()).filePath(QString("version-%1-%2").arg(version).arg(k.earlierInstallation));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(backupDir + "/imData.mdb", folder + "/imData.mdb"));
        {
            db::Connection old("pvTestOldVersion");
            db::ConnectionInfo connInfo;
            connInfo.database = folder + "/Quelvar.mdb";
            ASSERT_TRUE(old.open(connInfo));
            if (k.earlierInstallation)
                earlierInstallation(old, version);
            else
                ASSERT_TRUE(schema::ensure(old, version).ok);
            ASSERT_EQ(schema::storedVersion(old), version);
            // Before version 2 amounts were kept as binary fractions.
            ASSERT_TRUE(db::exec(old, "INSERT INTO tblChequeDet (AccAutokey, compAutokey, userAutokey, party, odate, cdate, amt) "
                                      "VALUES (1, 1, 1, 'Old Payee', '2024-03-01', '2024-03-02', ?)",
                                 {version < 2 ? QVariant(125.5) : QVariant(1255000)}));
            old.close();
        }
        dialogs().clear();
        dialogs().answers = {dlg::Answer::Yes};
        runRestore(folder + "/Quelvar.mdb");
        EXPECT_EQ(dialogs().lastText(), english("frmBackup", "lbl2"));
        closeDialog();
        ASSERT_TRUE(db::mainCon().isOpen());
        EXPECT_EQ(schema::storedVersion(db::mainCon()), schema::currentVersion());
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT amt FROM tblChequeDet").toLongLong(), 1255000);
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT sum(amt) FROM tblChequeTotals WHERE byEntry = 0").toLongLong(), 1255000);
        db::mainCon().close();
        db::imgCon().close();
    }
}

// Backups written by earlier versions of this program themselves
// (fixtures/earlier/make_backups.sh): the schema version each was made at.
struct EarlierBackup {
    const char* folder;
    int version;
    bool checksums;   // the first version with backups wrote none
};
const EarlierBackup earlierBackups[] = {{"schema-1", 1, false}, {"schema-14", 14, true}};

// A copy of an earlier backup's files in a folder of the test's own; its
// Quelvar.mdb.
QString copyOfEarlierBackup(const EarlierBackup& b, const QString& name)
{
    const QString from = QString(PV_EARLIER_BACKUPS) + "/" + b.folder;
    const QString to = QDir(pvtest::tempDir()).filePath(name);
    QDir(to).removeRecursively();
    EXPECT_TRUE(QDir().mkpath(to));
    for (const QString& f : QDir(from).entryList(QDir::Files))
        EXPECT_TRUE(QFile::copy(from + "/" + f, to + "/" + f)) << f.toStdString();
    EXPECT_EQ(QFile::exists(to + "/Quelvar.mdb.sha256"), b.checksums);
    return to + "/Quelvar.mdb";
}

QStringList column(db::Connection& con, const QString& sql)
{
    QStringList out;
    db::RecordSet rs(con);
    EXPECT_TRUE(rs.open(sql)) << sql.toStdString();
    for (; !rs.eof(); rs.moveNext())
        out << (rs.field(0).isNull() ? QString("(null)") : rs.text(0));
    return out;
}

// What the earlier programs wrote into their backups, read on the open
// connections.
void expectEarlierData()
{
    db::Connection& con = db::mainCon();
    EXPECT_EQ(schema::storedVersion(con), schema::currentVersion());
    EXPECT_EQ(column(con, "SELECT displayname FROM tblCompMain ORDER BY compAutokey"),
              (QStringList{"Default Company", "Second Trading Co"}));
    EXPECT_EQ(column(con, "SELECT compAutokey || ' ' || username1 FROM tblLogin WHERE usertype = 'Admin' ORDER BY 1"),
              (QStringList{"1 Admin", "2 Admin"}));
    EXPECT_EQ(column(con, "SELECT AccBank FROM tblAccount ORDER BY AccAutokey"),
              (QStringList{"National Bank 1001-77", "Gulf Bank 2002-88", "National Bank 3003-99"}));
    EXPECT_EQ(column(con, "SELECT compAutokey || ' ' || partyname FROM tblPartyName ORDER BY partyAutokey"),
              (QStringList{"1 Alpha Traders", "1 Beta Stores", QString::fromUtf8("1 شركة الواحة للتجارة"),
                           "2 Gamma Supplies"}));
    // Amounts in units of 1/10,000, the first version's binary fractions
    // among them.
    EXPECT_EQ(column(con, "SELECT party || '|' || cdate || '|' || amt || '|' || amtRec || '|' || cno FROM tblChequeDet "
                          "ORDER BY CAutokey"),
              (QStringList{"Alpha Traders|2026-11-05|12507500|0|500001", "Beta Stores|2026-12-12|1000|0|500002",
                           QString::fromUtf8("شركة الواحة للتجارة|2026-11-03|12345678900|0|7001"),
                           "Beta Stores|2026-11-07|0|3002000|0", "Gamma Supplies|2026-11-02|420000|0|9001"}));
    EXPECT_EQ(column(con, "SELECT sum(amt) || ' ' || sum(amtRec) || ' ' || sum(n) FROM tblChequeTotals WHERE byEntry = 0"),
              QStringList{"12358607400 3002000 5"});
    EXPECT_EQ(column(con, "SELECT PAYEE_NAME || ' ' || CHEQUE_AMOUNT FROM XX_CHEQUE_INTERFACE ORDER BY ID"),
              (QStringList{"Delta Homes 25005000", "Epsilon Builders 1752500"}));
    EXPECT_EQ(column(con, "SELECT count(*) FROM XX_CHEQUE_INTERFACE WHERE postClaim IS NULL"), QStringList{"2"});
    EXPECT_EQ(column(db::imgCon(), "SELECT imgdata FROM tblimg WHERE bankautokey = 1"),
              QStringList{"scanned cheque 500001"});
}

// The schema objects of a database file, by type and name, with their statements.
QStringList schemaOf(const QString& path)
{
    db::Connection c("pvTestSchemaOf");
    db::ConnectionInfo connInfo;
    connInfo.database = path;
    EXPECT_TRUE(c.open(connInfo));
    const QStringList out = column(c, "SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_master "
                                      "ORDER BY type, name");
    c.close();
    return out;
}

// A backup of an earlier version is checked against the schema of its own
// version, restored and brought up to this version, exactly as the same
// file is when it is opened as the database in use; one that is not what
// its version made, or is of a newer version, is refused.
TEST_F(Backup, BackupsOfEarlierVersionsAreCheckedAgainstTheirOwnVersionRestoredAndUpgraded)
{
    openWith("Current Payee", "current picture");
    const QString saved = setFilesAside();
    ASSERT_FALSE(HasFailure());
    struct Case {
        const char* name;
        const EarlierBackup& backup;
        QStringList statements;   // run on the copy's Quelvar.mdb first (its checksums then left out)
        const char* refusal;      // nullptr: restored
    };
    const Case cases[] = {
        {"as the first version with backups wrote it", earlierBackups[0], {}, nullptr},
        {"as the last version before the finance claim wrote it", earlierBackups[1], {}, nullptr},
        {"of a newer program", earlierBackups[1],
         {QString("UPDATE tblSchemaVersion SET version = %1").arg(schema::currentVersion() + 1)}, "newer version"},
        {"lacking a column its version had", earlierBackups[1],
         {"ALTER TABLE XX_CHEQUE_INTERFACE DROP COLUMN PAYEE_NAME"},
         "the table XX_CHEQUE_INTERFACE has the columns ID, REGISTRATION_ID"},
        {"with a column of another program", earlierBackups[0],
         {"ALTER TABLE XX_CHEQUE_INTERFACE ADD COLUMN notes TEXT"}, "the table XX_CHEQUE_INTERFACE has the columns"},
        {"with a table of another program", earlierBackups[0], {"CREATE TABLE tblNotes (x TEXT)"},
         "it has the table tblNotes"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const char* name : {"Quelvar.mdb", "imData.mdb"})
            ASSERT_TRUE(backup::copyDatabase(saved + name, prog + "/" + name, nullptr));
        const QString chosen = copyOfEarlierBackup(k.backup, QString("earlier-%1").arg(&k - cases));
        if (!k.statements.isEmpty()) {
            alter(chosen, k.statements);
            QFile::remove(chosen + ".sha256");
        }
        const QByteArray before = hashOf(prog + "/Quelvar.mdb");
        dialogs().clear();
        dialogs().answers = {dlg::Answer::Yes};
        runRestore(chosen);
        if (k.refusal) {
            EXPECT_TRUE(dialogs().lastText().contains(k.refusal)) << dialogs().lastText().toStdString();
            EXPECT_TRUE(dialogs().lastText().contains("Nothing was restored"));
            EXPECT_EQ(hashOf(prog + "/Quelvar.mdb"), before);
            closeDialog();
            EXPECT_EQ(payees(), QStringList{"Current Payee"});
        } else {
            EXPECT_EQ(dialogs().texts().filter(english("frmBackup", "lbl2")).size(), 2) << dialogs().lastText().toStdString();
            // The dialog reopens the restored files as the program does.
            closeDialog();
            ASSERT_TRUE(db::mainCon().isOpen());
            expectEarlierData();
            db::mainCon().close();
            db::imgCon().close();
            // The same file opened as the database in use becomes the same.
            const QString live = QDir(pvtest::tempDir()).filePath(QString("live-%1.mdb").arg(&k - cases));
            ASSERT_TRUE(QFile::copy(QString(PV_EARLIER_BACKUPS) + "/" + k.backup.folder + "/Quelvar.mdb", live));
            {
                db::Connection c("pvTestLive");
                db::ConnectionInfo connInfo;
                connInfo.database = live;
                ASSERT_TRUE(c.open(connInfo));
                ASSERT_TRUE(schema::ensure(c).ok);
                c.close();
            }
            EXPECT_EQ(schemaOf(prog + "/Quelvar.mdb"), schemaOf(live));
        }
        EXPECT_EQ(QDir(prog).entryList(QDir::Files).filter(".mdb."), QStringList()) << "no staged copy is left behind";
        db::mainCon().close();
        db::imgCon().close();
    }
}

// A clerk copies an earlier version's register back to the path while the
// program runs. The backup judges it as the restore will, on a copy brought
// up to this version: one whose users log in but has no Admin is backed up
// with the note and restored with it; one nobody could log in to is refused
// by both, the folder byte for byte and still restoring.
TEST_F(Backup, AnEarlierRegisterAtThePathIsJudgedByTheBackupAsByTheRestore)
{
    const QString local = prog + "/Quelvar.mdb";
    struct Case {
        const char* what;
        const char* statement;
        const char* words;
        bool refused;
    };
    const Case cases[] = {
        {"no Admin", "UPDATE tblLogin SET usertype = 'User'",
         " has no company with an Admin user who can log in: its users log in and work with it, but none of them can "
         "change its users or companies",
         false},
        {"no user", "DELETE FROM tblLogin",
         " has no user who can log in: no company of it has a user, so nobody could log in to it.", true},
    };
    openWith("Current Payee", "current picture");
    const QString saved = setFilesAside();
    for (const EarlierBackup& b : earlierBackups) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << b.folder << ", " << c.what);
            for (const char* name : {"Quelvar.mdb", "imData.mdb"})
                ASSERT_TRUE(backup::copyDatabase(saved + name, prog + "/" + name, nullptr));
            ASSERT_TRUE(openMainConnection());
            openImageDb();
            dialogs().clear();
            runBackup(backupDir);
            ASSERT_EQ(dialogs().lastText(), english("frmBackup", "lbl6"));
            QVector<QByteArray> backedUp;
            const QStringList names{"Quelvar.mdb", "imData.mdb", "Quelvar.mdb.sha256"};
            for (const QString& name : names)
                backedUp << hashOf(backupDir + "/" + name);
            // The dialog stays open (its connections closed): the old file
            // is at the path, never opened by the program.
            const QString earlier = copyOfEarlierBackup(b, "earlier-at-path");
            alter(earlier, {c.statement});
            QFile::remove(earlier + ".sha256");
            ASSERT_TRUE(QFile::remove(local));
            ASSERT_TRUE(QFile::copy(earlier, local));

            dialogs().clear();
            runBackup(backupDir);
            ASSERT_EQ(dialogs().messages.size(), 2) << dialogs().texts().join('|').toStdString();
            const QString backedUpSaid = dialogs().lastText();
            EXPECT_TRUE(backedUpSaid.contains(QDir::toNativeSeparators(local) + c.words)) << backedUpSaid.toStdString();
            EXPECT_FALSE(backedUpSaid.contains("another program")) << backedUpSaid.toStdString();
            if (c.refused) {
                EXPECT_TRUE(backedUpSaid.contains("Nothing was backed up")) << backedUpSaid.toStdString();
                for (qsizetype i = 0; i < names.size(); ++i)
                    EXPECT_EQ(hashOf(backupDir + "/" + names[i]), backedUp[i]) << names[i].toStdString();
            } else {
                EXPECT_TRUE(backedUpSaid.startsWith(english("frmBackup", "lbl6") + "\n\n")) << backedUpSaid.toStdString();
                EXPECT_TRUE(payeesIn(backupDir + "/Quelvar.mdb").contains("Gamma Supplies")) << "the earlier register backed up";
            }

            // The restore of the folder agrees: what the backup said
            // "completed" comes back with the same note, and a refused
            // register's folder still holds the good backup.
            dialogs().clear();
            runRestore(backupDir + "/Quelvar.mdb");
            const QStringList said = dialogs().texts();
            ASSERT_EQ(said.size(), c.refused ? 2 : 3) << said.join('|').toStdString();
            EXPECT_EQ(said.mid(0, 2), QStringList(2, english("frmBackup", "lbl2")));
            if (!c.refused) {
                EXPECT_TRUE(said.last().contains(QDir::toNativeSeparators(backupDir + "/Quelvar.mdb") + c.words))
                    << said.last().toStdString();
            }
            // And so does the restore of the earlier file itself.
            if (c.refused) {
                dialogs().clear();
                dialogs().answers = {dlg::Answer::Yes};
                runRestore(earlier);
                EXPECT_TRUE(dialogs().lastText().contains(QDir::toNativeSeparators(earlier) + c.words))
                    << dialogs().lastText().toStdString();
                EXPECT_TRUE(dialogs().lastText().contains("Nothing was restored"));
            }
            closeDialog();
            ASSERT_TRUE(db::mainCon().isOpen());
            EXPECT_EQ(payees().contains("Current Payee"), c.refused) << payees().join('|').toStdString();
            EXPECT_EQ(db::scalar(db::mainCon(), "SELECT count(*) FROM tblLogin WHERE usertype = 'Admin'").toInt() == 0,
                      !c.refused);
            db::mainCon().close();
            db::imgCon().close();
        }
    }
}

// A copy that cannot be brought up to this version (here the disk fills up
// while it is updated) is not restored, and the message says so in words.
TEST_F(Backup, AnEarlierBackupWhoseUpdateFailsIsNotRestoredAndSaysSo)
{
    openWith("Current Payee", "current picture");
    db::mainCon().close();
    db::imgCon().close();
    const QString chosen = copyOfEarlierBackup(earlierBackups[0], "earlier-full");
    const QByteArray before = hashOf(prog + "/Quelvar.mdb"), picturesBefore = hashOf(prog + "/imData.mdb");
    std::optional<pvtest::FileSizeLimit> full;
    backup::setInterruptionHook([&](const QString& step) {
        if (step == "copied" && !full)
            full.emplace(QFileInfo(prog + "/Quelvar.mdb.restoring").size());
        return false;
    });
    dialogs().answers = {dlg::Answer::Yes};
    runRestore(chosen);
    full.reset();
    backup::setInterruptionHook({});
    const QString shown = dialogs().lastText();
    EXPECT_TRUE(QRegularExpression("^\\S+ holds a database of version 1, and it could not be brought up to this "
                                   "program's version \\d+: the update to version \\d+ failed\\.\nThe database file "
                                   "\\S+ could not be written: the disk is full, the file may not grow any larger, or "
                                   "the disk failed\\.\n\nNothing was restored: the files in use are unchanged\\.$")
                    .match(shown)
                    .hasMatch())
        << shown.toStdString();
    EXPECT_EQ(dialogs().messages.last().icon, dlg::Icon::Exclamation);
    EXPECT_EQ(hashOf(prog + "/Quelvar.mdb"), before);
    EXPECT_EQ(hashOf(prog + "/imData.mdb"), picturesBefore);
    EXPECT_EQ(QDir(prog).entryList(QDir::Files).filter(".mdb."), QStringList()) << "no staged copy is left behind";
    closeDialog();
    EXPECT_EQ(payees(), QStringList{"Current Payee"});
    EXPECT_EQ(picture(), "current picture");
}

TEST_F(Backup, ABackupWithoutChecksumsIsRestoredOnlyAfterTheQuestion)
{
    openWith("Alpha Traders", "backed-up picture");
    runBackup(backupDir);
    ASSERT_TRUE(QFile::remove(backupDir + "/Quelvar.mdb.sha256"));
    // Copied by another tool, which wrote every page anew.
    alter(backupDir + "/Quelvar.mdb", {QString("VACUUM INTO '%1'").arg(backupDir + "/vacuumed.mdb")});
    ASSERT_TRUE(QFile::remove(backupDir + "/Quelvar.mdb"));
    ASSERT_TRUE(QFile::rename(backupDir + "/vacuumed.mdb", backupDir + "/Quelvar.mdb"));
    openWith("Beta Stores", "current picture");
    const QString question = english("frmBackup", "lbl8");
    for (const dlg::Answer answer : {dlg::Answer::No, dlg::Answer::Yes}) {
        SCOPED_TRACE(answer == dlg::Answer::Yes ? "Yes" : "No");
        dialogs().clear();
        dialogs().answers = {answer};
        runRestore(backupDir + "/Quelvar.mdb");
        ASSERT_FALSE(dialogs().messages.isEmpty());
        EXPECT_EQ(dialogs().texts()[0], question);
        EXPECT_EQ(dialogs().messages[0].buttons, dlg::Buttons::YesNo);
        closeDialog();
        EXPECT_EQ(payees(), QStringList{answer == dlg::Answer::Yes ? "Alpha Traders" : "Beta Stores"});
    }
}

// What is derived from the cheques is made anew from them, and passwords
// an earlier installation kept as typed are hashed.
TEST_F(Backup, ARestoreMakesTheKeptTotalsAnewAndHashesPlainPasswords)
{
    openWith("Alpha Traders", "picture");
    ASSERT_TRUE(db::exec(db::mainCon(), "INSERT INTO tblChequeDet (AccAutokey, compAutokey, userAutokey, party, odate, "
                                        "cdate, amt) VALUES (1, 1, 1, 'Payee', '2024-03-01', '2024-03-02', 1250000)"));
    runBackup(backupDir);
    ASSERT_TRUE(QFile::remove(backupDir + "/Quelvar.mdb.sha256"));
    alter(backupDir + "/Quelvar.mdb",
          {"UPDATE tblChequeTotals SET amt = amt * 100, n = n + 5", "UPDATE tblLogin SET password1 = 'plain secret'",
           "INSERT INTO tblChequeTotalsPause (paused) VALUES (1)"});
    dialogs().answers = {dlg::Answer::Yes};
    runRestore(backupDir + "/Quelvar.mdb");
    EXPECT_EQ(dialogs().lastText(), english("frmBackup", "lbl2"));
    closeDialog();
    db::RecordSet rs(db::mainCon());
    ASSERT_TRUE(rs.open("SELECT byEntry, amt, n FROM tblChequeTotals ORDER BY byEntry"));
    ASSERT_EQ(rs.recordCount(), 2);
    for (; !rs.eof(); rs.moveNext()) {
        EXPECT_EQ(rs.integer(1), 1250000);
        EXPECT_EQ(rs.integer(2), 1);
    }
    const QString stored = db::scalar(db::mainCon(), "SELECT password1 FROM tblLogin").toString();
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(verifyPassword("plain secret", stored));
    // A pause of the totals' insert trigger stored in the copy is not kept:
    // the next cheque counts.
    ASSERT_TRUE(db::exec(db::mainCon(), "INSERT INTO tblChequeDet (AccAutokey, compAutokey, userAutokey, party, odate, "
                                        "cdate, amt) VALUES (1, 1, 1, 'Payee', '2024-03-01', '2024-03-02', 10000)"));
    EXPECT_EQ(db::scalar(db::mainCon(), "SELECT sum(amt) FROM tblChequeTotals WHERE byEntry = 0").toLongLong(), 1260000);
}

// The folder's data files but the two in use: what an interrupted backup or
// restore may leave behind.
QStringList strays(const QString& folder)
{
    QStringList out = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    out.removeAll("Quelvar.mdb");
    out.removeAll("imData.mdb");
    return out.filter(".mdb");
}

// Stops `restore` at each of its steps in turn (the hook standing for a
// killed process, the journals of the copies it was writing left behind),
// the databases saved under `saved` put back before each run, and starts the
// program: a restore stopped before its copies were complete is undone, one
// stopped later is finished, and nothing of it is left. `expectRestored`
// checks the data of a finished restore; an undone one leaves the current
// data ("Beta Stores", "current picture").
void stopRestoreAtEachStep(const QString& prog, const QString& saved,
                           const std::function<backup::Outcome()>& restore,
                           const std::function<void()>& expectRestored)
{
    struct Case {
        const char* step;
        int occurrence;     // the n-th time the restore reaches the step
        bool restored;      // the next start finishes the restore, else undoes it
    };
    const Case cases[] = {
        {"copied", 1, false},           {"copied", 2, false},       {"copies complete", 1, true},
        {"set aside", 1, true},         {"put in place", 1, true},  {"set aside", 2, true},
        {"put in place", 2, true},      {"previous files removed", 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.step << " #" << k.occurrence);
        for (const char* name : {"Quelvar.mdb", "imData.mdb"})
            ASSERT_TRUE(backup::copyDatabase(saved + name, prog + "/" + name, nullptr));
        int seen = 0;
        backup::setInterruptionHook([&](const QString& step) { return step == k.step && ++seen == k.occurrence; });
        EXPECT_FALSE(restore().ok);
        backup::setInterruptionHook({});
        ASSERT_EQ(seen, k.occurrence) << "the step was reached";

        // The journals of copies that a killed process was writing.
        for (const char* name : {"/Quelvar.mdb.restoring-journal", "/imData.mdb.restoring-journal"})
            coretest::writeFile(prog + name, QByteArray(512, '\0'));
        dialogs().clear();
        startup::Main();
        ASSERT_EQ(dialogs().messages.size(), 1);
        EXPECT_TRUE(dialogs().lastText().contains(k.restored ? "has now been finished" : "has been undone"))
            << dialogs().lastText().toStdString();
        ASSERT_TRUE(db::mainCon().isOpen());
        openImageDb();
        if (k.restored) {
            expectRestored();
        } else {
            EXPECT_EQ(payees(), QStringList{"Beta Stores"});
            EXPECT_EQ(picture(), "current picture");
        }
        EXPECT_EQ(strays(prog), QStringList()) << "nothing of the restore is left";
        db::mainCon().close();
        db::imgCon().close();
        Forms::unload<frmLogin>();
    }
}

TEST_F(Backup, ARestoreStoppedAtAnyStepIsFinishedOrUndoneAtTheNextStart)
{
    startup::setEndProgramHandler([] {});
    openWith("Alpha Traders", "backed-up picture");
    runBackup(backupDir);
    openWith("Beta Stores", "current picture");
    const QString saved = setFilesAside();
    ASSERT_FALSE(HasFailure());
    stopRestoreAtEachStep(prog, saved, [&] { return backup::restoreFrom(backupDir + "/Quelvar.mdb"); }, [] {
        EXPECT_EQ(payees(), QStringList{"Alpha Traders"});
        EXPECT_EQ(picture(), "backed-up picture");
    });
    startup::setEndProgramHandler({});
}

// The same for backups of earlier versions: a restore that is finished
// brings back the backup's data at this version.
TEST_F(Backup, AnEarlierBackupsRestoreStoppedAtAnyStepIsFinishedOrUndoneAtTheNextStart)
{
    startup::setEndProgramHandler([] {});
    openWith("Beta Stores", "current picture");
    const QString saved = setFilesAside();
    ASSERT_FALSE(HasFailure());
    for (const EarlierBackup& b : earlierBackups) {
        SCOPED_TRACE(b.folder);
        const QString chosen = copyOfEarlierBackup(b, QString("stopped-%1").arg(b.folder));
        stopRestoreAtEachStep(prog, saved, [&] { return backup::restoreFrom(chosen, [] { return true; }); },
                              expectEarlierData);
    }
    startup::setEndProgramHandler({});
}

TEST_F(Backup, ARestoreThatCannotBePutRightStopsTheProgramBeforeAnyDatabaseOpens)
{
    int ends = 0;
    startup::setEndProgramHandler([&] { ++ends; });
    openWith("Alpha Traders", "picture");
    runBackup(backupDir);
    db::mainCon().close();
    db::imgCon().close();
    // Stopped while replacing Quelvar.mdb; then both its restored copy and
    // the file set aside were lost as well (a hand that tidied up). With
    // only the restored copy lost, the previous files come back.
    for (const bool asideLost : {false, true}) {
        SCOPED_TRACE(asideLost ? "both copies lost" : "the restored copy lost");
        backup::setInterruptionHook([](const QString& step) { return step == "set aside"; });
        backup::restoreFrom(backupDir + "/Quelvar.mdb");
        backup::setInterruptionHook({});
        ASSERT_TRUE(QFile::remove(prog + "/Quelvar.mdb.restoring"));
        ASSERT_FALSE(QFile::exists(prog + "/Quelvar.mdb"));
        if (asideLost)
            ASSERT_TRUE(QFile::remove(prog + "/Quelvar.mdb.replaced"));
        else {
            dialogs().clear();
            EXPECT_EQ(backup::recoverInterruptedRestore().kind, backup::Recovery::Kind::Undone);
            EXPECT_TRUE(QFile::exists(prog + "/Quelvar.mdb"));
        }
    }

    dialogs().clear();
    startup::Main();
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(dialogs().messages.size(), 1);
    EXPECT_TRUE(dialogs().lastText().contains("can be neither finished nor undone")) << dialogs().lastText().toStdString();
    EXPECT_EQ(dialogs().messages[0].icon, dlg::Icon::Critical);
    EXPECT_FALSE(db::mainCon().isOpen());
    EXPECT_FALSE(QFile::exists(prog + "/Quelvar.mdb")) << "no empty database in place of the missing one";
    EXPECT_FALSE(Forms::isLoaded<frmLogin>());
    startup::setEndProgramHandler({});
}

TEST_F(Backup, ABackupStoppedAnywhereLeavesAWholeBackupOrRefusesTheMix)
{
    openWith("Alpha Traders", "first picture");
    runBackup(backupDir);
    openWith("Beta Stores", "second picture");
    db::mainCon().close();
    db::imgCon().close();
    const QByteArray firstLocal = hashOf(backupDir + "/Quelvar.mdb"), firstPictures = hashOf(backupDir + "/imData.mdb");

    // Stopped while copying, or once its checksums are written but before
    // any file is renamed: the earlier backup is there, whole, and restores.
    struct Case {
        const char* step;
        int occurrence;
    };
    for (const Case& k : {Case{"backup copied", 2}, Case{"backup checksums written", 1}}) {
        SCOPED_TRACE(k.step);
        int seen = 0;
        backup::setInterruptionHook([&](const QString& step) { return step == k.step && ++seen == k.occurrence; });
        EXPECT_FALSE(backup::backupTo(backupDir).ok);
        backup::setInterruptionHook({});
        EXPECT_EQ(hashOf(backupDir + "/Quelvar.mdb"), firstLocal);
        EXPECT_EQ(hashOf(backupDir + "/imData.mdb"), firstPictures);
        const backup::Outcome out = backup::restoreFrom(backupDir + "/Quelvar.mdb");
        EXPECT_TRUE(out.ok) << out.error.toStdString();
        // The next start removes the copies the stopped backup was writing
        // (and their journals) from its folder.
        coretest::writeFile(backupDir + "/Quelvar.mdb.writing-journal", QByteArray(512, '\0'));
        ASSERT_FALSE(QDir(backupDir).entryList({"*.writing*"}, QDir::Files).isEmpty());
        backup::recoverInterruptedRestore();
        EXPECT_EQ(QDir(backupDir).entryList(QDir::Files, QDir::Name),
                  (QStringList{"Quelvar.mdb", "Quelvar.mdb.sha256", "imData.mdb"}));
        EXPECT_EQ(hashOf(backupDir + "/Quelvar.mdb"), firstLocal);
        EXPECT_FALSE(QFile::exists(prog + "/Quelvar.mdb.backup"));
    }
    openWith("Beta Stores", "second picture");
    db::mainCon().close();
    db::imgCon().close();

    // Stopped at its last step, the new pictures in place: the previous
    // Quelvar.mdb is still there, whole, but it is not restored beside
    // pictures of another backup.
    backup::setInterruptionHook([](const QString& step) { return step == "backup placing"; });
    EXPECT_FALSE(backup::backupTo(backupDir).ok);
    backup::setInterruptionHook({});
    EXPECT_EQ(hashOf(backupDir + "/Quelvar.mdb"), firstLocal);
    QString why;
    EXPECT_TRUE(backup::checkDatabase(backupDir + "/Quelvar.mdb", {"tblPartyName"}, &why)) << why.toStdString();
    const QByteArray current = hashOf(prog + "/Quelvar.mdb");
    const backup::Outcome mixed = backup::restoreFrom(backupDir + "/Quelvar.mdb");
    EXPECT_FALSE(mixed.ok);
    EXPECT_TRUE(mixed.error.contains("do not match the checksums")) << mixed.error.toStdString();
    EXPECT_EQ(hashOf(prog + "/Quelvar.mdb"), current);

    // The next backup is whole and leaves nothing of the stopped ones, nor
    // the journal of a copy that was being written.
    coretest::writeFile(backupDir + "/Quelvar.mdb.writing-journal", QByteArray(512, '\0'));
    dialogs().clear();
    runBackup(backupDir);
    EXPECT_EQ(dialogs().lastText(), english("frmBackup", "lbl6"));
    EXPECT_EQ(QDir(backupDir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"Quelvar.mdb", "Quelvar.mdb.sha256", "imData.mdb"}));
    closeDialog();
    runRestore(backupDir + "/Quelvar.mdb");
    closeDialog();
    EXPECT_EQ(payees(), QStringList{"Beta Stores"});
    EXPECT_EQ(picture(), "second picture");
}

// Another desktop: a process that opens the file as the program does and
// keeps it open until the test lets it go.
class OtherDesktop {
public:
    bool start(const QString& file)
    {
        int ready[2], stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0)
            return false;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            db::Connection c("pvTestOtherProcess");
            db::ConnectionInfo connInfo;
            connInfo.database = file;
            char opened = c.open(connInfo) ? 1 : 0;
            (void)!::write(ready[1], &opened, 1);
            (void)!::read(stop[0], &opened, 1);   // until the test closes its end
            _exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        stop_ = stop[1];
        char opened = 0;
        const bool told = ::read(ready[0], &opened, 1) == 1;
        ::close(ready[0]);
        return pid_ > 0 && told && opened == 1;
    }
    ~OtherDesktop()
    {
        if (stop_ >= 0)
            ::close(stop_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
};

// Another desktop or program with the database open: the restore refuses
// and names why; a stale journal (a zeroed header after a killed write) is
// no sign of use, and goes with the file it lay beside.
TEST_F(Backup, ARestoreRefusesWhileAnotherConnectionHasTheFileAndIgnoresAStaleJournal)
{
    openWith("Alpha Traders", "backed-up picture");
    runBackup(backupDir);
    openWith("Beta Stores", "current picture");
    db::mainCon().close();
    db::imgCon().close();
    enum class Other { ThisProcess, OtherProcess, Writer };
    struct Case {
        const char* name;
        QString file;   // the file in use the other connection has open
        Other other;    // this program's idle connection (in this process or another), or another program writing
        const char* reason;
    };
    const Case cases[] = {
        {"this program on another desktop", prog + "/Quelvar.mdb", Other::OtherProcess, "is open in Plumavex"},
        {"this program's pictures on another desktop", prog + "/imData.mdb", Other::OtherProcess, "is open in Plumavex"},
        {"another window of this desktop", prog + "/Quelvar.mdb", Other::ThisProcess, "is open in Plumavex"},
        {"another program writing", prog + "/Quelvar.mdb", Other::Writer, "is in use by another program"},
    };
    const QString refused = english("frmBackup", "lbl7");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const bool transaction = k.other == Other::Writer;
        db::Connection desktop("pvTestOtherDesktop");
        OtherDesktop otherDesktop;
        QSqlDatabase writer;
        // The writer lets go however the case ends: a failed assertion must
        // not leave its lock to the cases after it.
        const auto endWriter = qScopeGuard([&] {
            if (!writer.isValid())
                return;
            writer.close();
            writer = QSqlDatabase();
            QSqlDatabase::removeDatabase("pvTestWriter");
        });
        if (k.other == Other::OtherProcess) {
            ASSERT_TRUE(otherDesktop.start(k.file));
        } else if (transaction) {
            writer = QSqlDatabase::addDatabase("QSQLITE", "pvTestWriter");
            writer.setDatabaseName(k.file);
            ASSERT_TRUE(writer.open());
            QSqlQuery q(writer);
            ASSERT_TRUE(q.exec("BEGIN IMMEDIATE"));
            ASSERT_TRUE(q.exec("INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (1, 'Gamma', '1')"));
        } else {
            db::ConnectionInfo connInfo;
            connInfo.database = k.file;
            ASSERT_TRUE(desktop.open(connInfo));
        }
        const QByteArray before = hashOf(prog + "/Quelvar.mdb"), picturesBefore = hashOf(prog + "/imData.mdb");
        dialogs().clear();
        runRestore(backupDir + "/Quelvar.mdb");
        ASSERT_EQ(dialogs().messages.size(), 1);
        EXPECT_TRUE(dialogs().lastText().startsWith(refused)) << dialogs().lastText().toStdString();
        EXPECT_TRUE(dialogs().lastText().contains(QDir::toNativeSeparators(k.file) + " " + k.reason))
            << dialogs().lastText().toStdString();
        EXPECT_EQ(hashOf(prog + "/Quelvar.mdb"), before);
        EXPECT_EQ(hashOf(prog + "/imData.mdb"), picturesBefore);
        EXPECT_FALSE(QFile::exists(prog + "/Quelvar.mdb.restore")) << "no journal of the restore";
        EXPECT_EQ(QFileInfo::exists(prog + "/Quelvar.mdb-journal"), transaction) << "the writer's journal is left to it";
        if (transaction) {
            QSqlQuery q(writer);
            EXPECT_TRUE(q.exec("COMMIT")) << "the other program's work goes on";
        }
        desktop.close();
    }

    // A write killed in another process leaves a journal whose header is
    // zeroed: not hot, so the file is not in use.
    coretest::writeFile(prog + "/Quelvar.mdb-journal", QByteArray(4096, '\0'));
    dialogs().clear();
    runRestore(backupDir + "/Quelvar.mdb");
    EXPECT_EQ(dialogs().texts(), QStringList(2, english("frmBackup", "lbl2"))) << dialogs().lastText().toStdString();
    EXPECT_FALSE(QFile::exists(prog + "/Quelvar.mdb-journal")) << "not left beside the restored file";
    closeDialog();
    EXPECT_EQ(payees(), QStringList{"Alpha Traders"});

    // A file in use that is no database any more is what a restore is for.
    db::mainCon().close();
    coretest::writeFile(prog + "/Quelvar.mdb", QByteArray(8192, 'x'));
    coretest::writeFile(prog + "/Quelvar.mdb-journal", QByteArray(4096, '\0'));
    dialogs().clear();
    runRestore(backupDir + "/Quelvar.mdb");
    EXPECT_EQ(dialogs().texts(), QStringList(2, english("frmBackup", "lbl2"))) << dialogs().lastText().toStdString();
    EXPECT_FALSE(QFile::exists(prog + "/Quelvar.mdb-journal"));
    closeDialog();
    EXPECT_EQ(payees(), QStringList{"Alpha Traders"});
}

// Another program that keeps the file in write-ahead-log mode: it switches
// the file to that mode and writes rows with its checkpoints off, so that
// they stay in the log beside the file; then it keeps the file open until
// the test lets it go, or dies there.
class LogWriter {
public:
    bool start(const QString& file, bool dies)
    {
        int ready[2], stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0)
            return false;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            sqlite3* db = nullptr;
            char ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK
                && sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; BEGIN; "
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                                    "INSERT INTO tblPartyName (compAutokey, partyname, active) "
                                    "SELECT 1, printf('Logged %0400d', i), '1' FROM n; COMMIT;",
                                nullptr, nullptr, nullptr)
                       == SQLITE_OK;
            (void)!::write(ready[1], &ok, 1);
            if (dies)
                _exit(0);
            (void)!::read(stop[0], &ok, 1);
            sqlite3_close(db);
            _exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        stop_ = stop[1];
        char ok = 0;
        const bool told = ::read(ready[0], &ok, 1) == 1;
        ::close(ready[0]);
        const bool started = pid_ > 0 && told && ok == 1;
        if (dies)
            finish();
        return started;
    }
    // Lets it close the file (the last connection folds the log into it).
    void finish()
    {
        if (stop_ >= 0)
            ::close(stop_);
        stop_ = -1;
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    ~LogWriter() { finish(); }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
};

// What the engine says of a file, read without opening it as a database
// first: its integrity (quick_check) and whether its header asks for a log.
QString quickCheck(const QString& path)
{
    sqlite3* db = nullptr;
    QString verdict = "cannot open";
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else
            verdict = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return verdict;
}

bool headerAsksForALog(const QString& path)
{
    QFile f(path);
    const QByteArray header = f.open(QIODevice::ReadOnly) ? f.read(20) : QByteArray();
    return header.size() == 20 && (header[18] == 2 || header[19] == 2);
}

// A restore takes a file in write-ahead-log mode only when no connection
// has it open (its readers take no lock that the exclusive one meets), and
// leaves the restored file with a rollback journal and nothing of the old
// file's log beside it, whatever mode the backup's file was in.
TEST_F(Backup, ARestoreInEveryJournalModeLeavesAWholeFileInTheProgramsMode)
{
    const QString live = prog + "/Quelvar.mdb";
    const QString saved = QDir(pvtest::tempDir()).filePath("current-Quelvar.mdb");
    backupThenChange(saved);
    // The same backup as another program leaves it: in write-ahead-log
    // mode, and so without the checksums of the program's own.
    const QString logBackup = QDir(pvtest::tempDir()).filePath("logged");
    ASSERT_TRUE(QDir().mkpath(logBackup));
    for (const char* name : {"Quelvar.mdb", "imData.mdb"})
        ASSERT_TRUE(QFile::copy(backupDir + "/" + name, logBackup + "/" + name));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(logBackup + "/Quelvar.mdb").constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_TRUE(headerAsksForALog(logBackup + "/Quelvar.mdb"));

    enum class Writer { None, Holds, Died };
    const struct {
        const char* name;
        QString chosen;
        Writer writer;
    } cases[] = {
        {"the program's backup over a file another program writes with a log", backupDir + "/Quelvar.mdb", Writer::Holds},
        {"a logged backup over a file another program writes with a log", logBackup + "/Quelvar.mdb", Writer::Holds},
        {"the program's backup over a file whose logging writer died", backupDir + "/Quelvar.mdb", Writer::Died},
        {"a logged backup over a file in the program's mode", logBackup + "/Quelvar.mdb", Writer::None},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(backup::copyDatabase(saved, live, nullptr));
        LogWriter writer;
        if (k.writer != Writer::None) {
            ASSERT_TRUE(writer.start(live, k.writer == Writer::Died));
            ASSERT_TRUE(QFile::exists(live + "-wal")) << "the rows are in the log";
        }
        if (k.writer == Writer::Holds) {
            const backup::Outcome refused = backup::restoreFrom(k.chosen, [] { return true; });
            EXPECT_FALSE(refused.ok);
            EXPECT_TRUE(refused.inUse);
            EXPECT_TRUE(refused.error.contains(QDir::toNativeSeparators(live) + " is in use by another program"))
                << refused.error.toStdString();
            EXPECT_EQ(quickCheck(live), "ok");
            writer.finish();
        }
        const backup::Outcome out = backup::restoreFrom(k.chosen, [] { return true; });
        ASSERT_TRUE(out.ok) << out.error.toStdString();
        for (const char* beside : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFile::exists(live + beside)) << beside;
        EXPECT_FALSE(headerAsksForALog(live));
        EXPECT_EQ(quickCheck(live), "ok");
        ASSERT_TRUE(openMainConnection());
        EXPECT_EQ(payees(), QStringList{"Alpha Traders"});
        EXPECT_EQ(db::scalar(db::mainCon(), "PRAGMA journal_mode").toString(), "delete");
        db::mainCon().close();
    }
    // A backup of a file another program switched is made in the
    // program's mode too, so that it does not carry the switch along.
    LogWriter writer;
    ASSERT_TRUE(writer.start(live, true));
    ASSERT_TRUE(backup::backupTo(backupDir).ok);
    EXPECT_FALSE(headerAsksForALog(backupDir + "/Quelvar.mdb"));
    EXPECT_EQ(quickCheck(backupDir + "/Quelvar.mdb"), "ok");
}

// A hot journal (a process killed in the middle of a write, the file
// holding part of the change) is the engine's to play back: a restore
// refused after taking the file leaves it whole, with what was committed.
TEST_F(Backup, AHotJournalBesideTheFileInUseIsPlayedBackNeverDeleted)
{
    openWith("Alpha Traders", "picture");
    ASSERT_TRUE(db::exec(db::mainCon(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                        "INSERT INTO tblPartyName (compAutokey, partyname, active) "
                                        "SELECT 1, printf('Kept %0500d', i), '1' FROM n"));
    runBackup(backupDir);
    closeDialog();
    db::mainCon().close();
    db::imgCon().close();
    alter(backupDir + "/Quelvar.mdb", {"CREATE TRIGGER trForeign AFTER INSERT ON tblLogin BEGIN DELETE FROM tblLogin; END"});
    ASSERT_TRUE(QFile::remove(backupDir + "/Quelvar.mdb.sha256"));

    const QByteArray live = QFile::encodeName(prog + "/Quelvar.mdb");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Enough changed pages for a small cache to spill into the file,
        // then the process dies before its commit.
        sqlite3* db = nullptr;
        sqlite3_open(live.constData(), &db);
        sqlite3_exec(db, "PRAGMA cache_size = 10; BEGIN; UPDATE tblPartyName SET partyname = 'Lost ' || partyname;",
                     nullptr, nullptr, nullptr);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(QFile::exists(prog + "/Quelvar.mdb-journal"));
    QFile journal(prog + "/Quelvar.mdb-journal");
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    ASSERT_NE(journal.read(1), QByteArray(1, '\0')) << "a hot journal: its header is written";
    journal.close();

    dialogs().clear();
    dialogs().answers = {dlg::Answer::Yes};
    runRestore(backupDir + "/Quelvar.mdb");
    EXPECT_TRUE(dialogs().lastText().contains("it has the trigger trForeign")) << dialogs().lastText().toStdString();
    closeDialog();
    EXPECT_EQ(db::scalar(db::mainCon(), "PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(db::scalar(db::mainCon(), "SELECT count(*) FROM tblPartyName WHERE partyname LIKE 'Lost%'").toInt(), 0);
    EXPECT_EQ(db::scalar(db::mainCon(), "SELECT count(*) FROM tblPartyName").toInt(), 2001);
}

// A desktop whose database was replaced under it (a program that took no
// notice of its connection) writes nothing more, and says why.
TEST_F(Backup, ADesktopWhoseFileWasReplacedSaysSoAndWritesNoMore)
{
    openWith("Alpha Traders", "picture");
    db::mainCon().close();
    db::imgCon().close();
    ASSERT_TRUE(backup::copyDatabase(prog + "/Quelvar.mdb", backupDir + "/Quelvar.mdb", nullptr));
    ASSERT_TRUE(openMainConnection());
    // Another program puts a file in its place.
    ASSERT_TRUE(QFile::rename(prog + "/Quelvar.mdb", prog + "/Quelvar.mdb.old"));
    ASSERT_TRUE(QFile::copy(backupDir + "/Quelvar.mdb", prog + "/Quelvar.mdb"));
    const QByteArray replacement = hashOf(prog + "/Quelvar.mdb");
    EXPECT_FALSE(db::insert(db::mainCon(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "Lost"}, {"active", "1"}})
                     .isValid());
    EXPECT_TRUE(db::mainCon().lastError().contains("has been replaced since this program opened it"))
        << db::mainCon().lastError().toStdString();
    EXPECT_EQ(hashOf(prog + "/Quelvar.mdb"), replacement) << "nothing written to the file in its place";
    db::mainCon().close();
    QFile::remove(prog + "/Quelvar.mdb.old");
}

// A desktop that starts while a restore swaps the files: it opens the file
// as the program does at one step of the swap, and writes once the
// restore is over. Its write lands in the restored file, or it is told
// that the file was replaced; never an engine's text alone.
TEST_F(Backup, ADesktopOpeningDuringTheSwapWritesToTheRestoredFileOrIsToldItWasReplaced)
{
    const QString live = prog + "/Quelvar.mdb";
    const QString saved = QDir(pvtest::tempDir()).filePath("current-Quelvar.mdb");
    backupThenChange(saved);
    const QString replaced = "has been replaced since this program opened it";
    const struct {
        const char* step;   // the step of the first file's swap at which the desktop opens it
        bool lands;         // its write lands in the restored file, else it is told of the replacement
    } cases[] = {
        {"copies complete", false},
        {"set aside", false},
        {"put in place", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.step);
        ASSERT_TRUE(backup::copyDatabase(saved, live, nullptr));
        // Started before the restore, so that it shares none of its open
        // files: told when to open the file, then when to write.
        int openNow[2], ready[2], go[2], told[2];
        for (int* p : {openNow, ready, go, told})
            ASSERT_EQ(::pipe(p), 0);
        const pid_t desktop = fork();
        ASSERT_GE(desktop, 0);
        if (desktop == 0) {
            char ok = 0;
            (void)!::read(openNow[0], &ok, 1);
            db::Connection c("pvTestSwapDesktop");
            db::ConnectionInfo connInfo;
            connInfo.database = live;
            // Its first look at the file waits for the restore's lock.
            connInfo.connectTimeoutSeconds = 1;
            ok = c.open(connInfo) ? 1 : 0;
            (void)!::write(ready[1], &ok, 1);
            (void)!::read(go[0], &ok, 1);
            const QByteArray result =
                db::insert(c, "tblPartyName", {{"compAutokey", 1}, {"partyname", "Written"}, {"active", "1"}}).isValid()
                ? QByteArray()
                : c.lastError().toUtf8();
            (void)!::write(told[1], result.constData(), result.size());
            c.close();
            _exit(0);
        }
        bool reached = false, opened = false;
        backup::setInterruptionHook([&](const QString& step) {
            if (step != k.step || reached)
                return false;
            reached = true;
            char ok = 1;
            (void)!::write(openNow[1], &ok, 1);
            opened = ::read(ready[0], &ok, 1) == 1 && ok == 1;
            return false;
        });
        const backup::Outcome out = backup::restoreFrom(backupDir + "/Quelvar.mdb");
        backup::setInterruptionHook({});
        EXPECT_TRUE(reached);
        EXPECT_TRUE(out.ok) << out.error.toStdString();
        EXPECT_TRUE(opened);
        ::close(told[1]);
        ::close(openNow[1]);
        (void)!::write(go[1], "g", 1);
        QByteArray result;
        char buffer[4096];
        for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;)
            result.append(buffer, n);
        waitpid(desktop, nullptr, 0);
        for (int fd : {openNow[0], ready[0], ready[1], go[0], go[1], told[0]})
            ::close(fd);
        const QString error = QString::fromUtf8(result);
        if (k.lands)
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        else
            EXPECT_TRUE(error.contains(replaced)) << error.toStdString();
        EXPECT_EQ(quickCheck(live), "ok");
        ASSERT_TRUE(openMainConnection());
        EXPECT_EQ(payees(), k.lands ? QStringList({"Alpha Traders", "Written"}) : QStringList{"Alpha Traders"});
        db::mainCon().close();
    }
}

// The restore journal (it names the files to rename at the next start) is
// its owner's alone, whatever the file-creation mask.
TEST_F(Backup, TheRestoreJournalIsPrivate)
{
    openWith("Alpha Traders", "picture");
    runBackup(backupDir);
    closeDialog();
    db::mainCon().close();
    db::imgCon().close();
    const mode_t mask = ::umask(0);
    backup::setInterruptionHook([](const QString& step) { return step == "copied"; });
    backup::restoreFrom(backupDir + "/Quelvar.mdb");
    backup::setInterruptionHook({});
    ::umask(mask);
    ASSERT_TRUE(QFile::exists(prog + "/Quelvar.mdb.restore"));
    EXPECT_EQ(QFileInfo(prog + "/Quelvar.mdb.restore").permissions() & 0x0077, QFileDevice::Permissions{});
    EXPECT_EQ(backup::recoverInterruptedRestore().kind, backup::Recovery::Kind::Undone);
}

// The checksums vouch for the backup's files: nobody else may write them,
// whatever the file-creation mask; nor the files themselves.
TEST_F(Backup, TheBackupChecksumsArePrivate)
{
    openWith("Alpha Traders", "picture");
    const mode_t mask = ::umask(0);
    runBackup(backupDir);
    ::umask(mask);
    EXPECT_EQ(dialogs().lastText(), english("frmBackup", "lbl6"));
    ASSERT_TRUE(QFile::exists(backupDir + "/Quelvar.mdb.sha256"));
    EXPECT_EQ(QFileInfo(backupDir + "/Quelvar.mdb.sha256").permissions() & 0x0077, QFileDevice::Permissions{});
    for (const char* name : {"Quelvar.mdb", "imData.mdb"})
        EXPECT_EQ(QFileInfo(backupDir + "/" + name).permissions() & 0x0022, QFileDevice::Permissions{}) << name;
    closeDialog();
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
        const bool asks = k.message.isEmpty() || k.restores;
        const QByteArray live = hashOf(prog + "/Quelvar.mdb");
        frmBackup& w = form<frmBackup>();
        w.Text1->setText(k.chosen);
        if (asks)
            dialogs().inputs = {k.typed};
        QTest::mouseClick(w.Command3, Qt::LeftButton);
        EXPECT_EQ(dialogs().prompts.size(), asks ? 1 : 0);
        EXPECT_EQ(dialogs().texts().value(0), k.message);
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
        // The other program lets go however this ends: a failed assertion
        // must not leave its lock to the tests after it.
        const auto letGo = qScopeGuard([&] {
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("pvTestWriter");
        });
        other.setDatabaseName(prog + "/Quelvar.mdb");
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec("BEGIN"));
        ASSERT_TRUE(q.exec("INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (1, 'Uncommitted', '1')"));
        QString why;
        ASSERT_TRUE(backup::copyDatabase(prog + "/Quelvar.mdb", backupDir + "/Quelvar.mdb", &why)) << why.toStdString();
        ASSERT_TRUE(q.exec("COMMIT"));
        q.finish();
    }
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
    EXPECT_TRUE(w.lblServer->isVisible());
    EXPECT_EQ(w.lblServer->text(), english("frmBackup", "lblServer"));
    // No local Quelvar.mdb on a server: the pictures are backed up alone.
    w.Text2->setText(backupDir);
    dialogs().answers = {dlg::Answer::Yes};
    w.Command4_Click();
    EXPECT_EQ(dialogs().lastText(), english("frmBackup", "lbl6"));
    EXPECT_EQ(QDir(backupDir).entryList(QDir::Files, QDir::Name), (QStringList{"imData.mdb", "imData.mdb.sha256"}));
    // ... and come back from it alone.
    openImageDb();
    ASSERT_TRUE(db::exec(db::imgCon(), "DELETE FROM tblimg"));
    dialogs().clear();
    w.Text1->setText(backupDir + "/imData.mdb");
    dialogs().inputs = {QString("YES")};
    w.Command3_Click();
    EXPECT_EQ(dialogs().texts(), QStringList{english("frmBackup", "lbl2")});
    openImageDb();
    EXPECT_EQ(picture(), "server picture");
    db::imgCon().close();

    usePathLine("sqlite;Quelvar.mdb;;");
    Forms::unload<frmBackup>();
    EXPECT_FALSE(form<frmBackup>().lblServer->isVisibleTo(&form<frmBackup>()));
}

} // namespace

// The local database file emptied to 0 bytes after a backup: the next
// backup says what it found, naming the file, and copies nothing: the
// backup's copies, the only ones left, stay as they were. (A lost pictures
// file: the test after this one.)
TEST_F(Backup, AFileGoneOrEmptiedIsSaidAndTheNextBackupKeepsTheBackupsCopies)
{
    struct Case {
        const char* what;
        const char* name;
        bool emptied;   // else deleted
        const char* words;
    };
    const Case cases[] = {
        {"the database emptied", "Quelvar.mdb", true, "is empty (0 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openWith("Alpha Traders", "backed-up picture");
        runBackup(backupDir);
        closeDialog();
        const QByteArray backedUpDatabase = hashOf(backupDir + "/Quelvar.mdb");
        const QByteArray backedUpPictures = hashOf(backupDir + "/imData.mdb");
        ASSERT_FALSE(backedUpPictures.isEmpty());
        db::mainCon().close();
        db::imgCon().close();
        const QString file = prog + "/" + c.name;
        if (c.emptied)
            coretest::writeFile(file, "");
        else
            ASSERT_TRUE(QFile::remove(file));

        dialogs().clear();
        openImageDb();
        const bool pictures = QByteArray(c.name) == "imData.mdb";
        EXPECT_EQ(db::imgCon().isOpen(), !pictures);
        if (pictures) {
            ASSERT_EQ(dialogs().messages.size(), 1) << dialogs().texts().join('|').toStdString();
            EXPECT_TRUE(dialogs().lastText().contains(file) && dialogs().lastText().contains(c.words))
                << dialogs().lastText().toStdString();
        }
        EXPECT_EQ(QFileInfo::exists(file), c.emptied) << "no pictures file made in its place";
        EXPECT_EQ(QFileInfo(file).size(), 0);

        dialogs().clear();
        runBackup(backupDir);
        ASSERT_EQ(dialogs().messages.size(), 2) << dialogs().texts().join('|').toStdString();
        const QString said = dialogs().lastText();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(file)) && said.contains(c.words)) << said.toStdString();
        EXPECT_TRUE(said.contains("Nothing was backed up")) << said.toStdString();
        EXPECT_NE(said, english("frmBackup", "lbl6")) << "no success said";
        EXPECT_EQ(hashOf(backupDir + "/Quelvar.mdb"), backedUpDatabase);
        EXPECT_EQ(hashOf(backupDir + "/imData.mdb"), backedUpPictures) << "the backup's pictures kept";

        // Put back from the backup, the file is in use again.
        QFile::remove(file);
        ASSERT_TRUE(backup::copyDatabase(backupDir + "/" + c.name, file, nullptr));
        dialogs().clear();
        closeDialog();
        EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().texts().join('|').toStdString();
        EXPECT_EQ(picture(), "backed-up picture");
    }
}

// The pictures file lost (deleted or emptied to 0 bytes by another process)
// after a backup, the register going on: the start says it naming the file
// and begins nothing unasked; a backup backs up the register, keeps the
// backup's pictures file as it was and says so; the pictures come back
// from the backup alone, the register in use untouched; a backup into a
// folder without pictures restores the register and leaves the pictures in
// use. Asked at the start, Yes begins a new, empty pictures file.
TEST_F(Backup, ALostPicturesFileLeavesTheRegisterBackedUpAndComesBackAloneOrBegunAnew)
{
    struct Case {
        const char* what;
        QStringList lose;   // the other process's command, the file appended
        const char* words;
    };
    const Case cases[] = {
        {"deleted", {"rm", "-f"}, "is not there: it was moved, renamed or deleted"},
        {"emptied", {"truncate", "-s", "0"}, "is empty (0 bytes)"},
    };
    const QString pictures = prog + "/imData.mdb", local = prog + "/Quelvar.mdb";
    const auto lose = [&](const Case& c) {
        db::mainCon().close();
        db::imgCon().close();
        ASSERT_EQ(QProcess::execute(c.lose.front(), c.lose.mid(1) << pictures), 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openWith("Alpha Traders", "backed-up picture");
        runBackup(backupDir);
        closeDialog();
        const QByteArray backedUpPictures = hashOf(backupDir + "/imData.mdb");
        openWith("Beta Stores", "current picture");
        ASSERT_NO_FATAL_FAILURE(lose(c));

        // The start: said, and No begins nothing.
        dialogs().clear();
        dialogs().answers = {dlg::Answer::No};
        openImageDb();
        EXPECT_FALSE(db::imgCon().isOpen());
        ASSERT_EQ(dialogs().messages.size(), 1) << dialogs().texts().join('|').toStdString();
        EXPECT_TRUE(dialogs().lastText().startsWith("Image File Not Found               "));
        EXPECT_TRUE(dialogs().lastText().contains(pictures) && dialogs().lastText().contains(c.words))
            << dialogs().lastText().toStdString();
        EXPECT_EQ(dialogs().messages.last().buttons, dlg::Buttons::YesNo);
        EXPECT_EQ(QFileInfo(pictures).size(), 0) << "nothing made or written";

        // A backup: the register backed up, the backup's pictures kept.
        dialogs().clear();
        runBackup(backupDir);
        ASSERT_EQ(dialogs().messages.size(), 2) << dialogs().texts().join('|').toStdString();
        const QString said = dialogs().lastText();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(pictures)) && said.contains(c.words)) << said.toStdString();
        EXPECT_TRUE(said.contains("It was not backed up; the other files were")) << said.toStdString();
        EXPECT_TRUE(said.contains("is kept as it was")) << said.toStdString();
        EXPECT_EQ(dialogs().messages.last().icon, dlg::Icon::Exclamation);
        EXPECT_EQ(payeesIn(backupDir + "/Quelvar.mdb"), "Beta Stores") << "the register backed up";
        EXPECT_EQ(hashOf(backupDir + "/imData.mdb"), backedUpPictures) << "the backup's pictures kept";
        EXPECT_EQ(QFileInfo(pictures).size(), 0);

        // The pictures alone come back; the register in use stays.
        const QByteArray register_ = hashOf(local);
        dialogs().clear();
        runRestore(backupDir + "/imData.mdb");
        EXPECT_EQ(dialogs().texts(), QStringList{english("frmBackup", "lbl2")});
        EXPECT_EQ(hashOf(pictures), backedUpPictures);
        EXPECT_EQ(hashOf(local), register_) << "the register in use untouched";
        closeDialog();
        EXPECT_EQ(payees(), QStringList{"Beta Stores"});
        EXPECT_EQ(picture(), "backed-up picture");

        // Lost again: a backup into a folder that has no pictures file
        // restores the register, and the pictures in use stay.
        const QString fresh = QDir(pvtest::tempDir()).filePath(QStringLiteral("fresh-%1").arg(&c - cases));
        ASSERT_TRUE(QDir().mkpath(fresh));
        ASSERT_NO_FATAL_FAILURE(lose(c));
        dialogs().clear();
        runBackup(fresh);
        EXPECT_TRUE(dialogs().lastText().contains("That folder holds no pictures file")) << dialogs().lastText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(fresh + "/imData.mdb"));
        ASSERT_TRUE(backup::copyDatabase(backupDir + "/imData.mdb", pictures + ".put-back", nullptr));
        ASSERT_TRUE(QFile::remove(pictures) || !QFileInfo::exists(pictures));
        ASSERT_TRUE(QFile::rename(pictures + ".put-back", pictures));
        const QByteArray picturesInUse = hashOf(pictures);
        dialogs().clear();
        runRestore(fresh + "/Quelvar.mdb");
        ASSERT_EQ(dialogs().messages.size(), 2) << dialogs().texts().join('|').toStdString();
        EXPECT_EQ(dialogs().texts().value(0), english("frmBackup", "lbl2"));
        EXPECT_TRUE(dialogs().lastText().contains("holds no pictures file")) << dialogs().lastText().toStdString();
        EXPECT_EQ(hashOf(pictures), picturesInUse) << "the pictures in use left as they were";
        closeDialog();
        EXPECT_EQ(payees(), QStringList{"Beta Stores"});

        // Lost once more, the start's Yes begins a new, empty pictures file.
        ASSERT_NO_FATAL_FAILURE(lose(c));
        dialogs().clear();
        dialogs().answers = {dlg::Answer::Yes};
        openImageDb();
        ASSERT_TRUE(db::imgCon().isOpen()) << dialogs().texts().join('|').toStdString();
        EXPECT_EQ(dialogs().messages.size(), 1);
        EXPECT_TRUE(schema::tableExists(db::imgCon(), "tblimg"));
        EXPECT_EQ(db::scalar(db::imgCon(), "SELECT count(*) FROM tblimg").toInt(), 0);
        EXPECT_GT(QFileInfo(pictures).size(), 0);
        db::imgCon().close();
    }
}

namespace {

// An earlier installation of this program, as the program kept it before
// it kept a version: its tables of the first version, lacking `lacking`
// (table.column), with a company, its Admin CLERK (password "old pass",
// kept as typed) and a cheque.
void earlierInstallation(const QString& path, const QStringList& lacking)
{
    db::Connection old("pvTestEarlierInstallation");
    db::ConnectionInfo at;
    at.database = path;
    ASSERT_TRUE(old.open(at));
    for (const schema::Table& declared : schema::mainTables()) {
        schema::Table t = declared.atVersion(1);
        t.columns.removeIf([&](const schema::Column& c) { return lacking.contains(t.name + "." + c.name); });
        ASSERT_TRUE(db::exec(old, schema::createTableStatement(t, db::Engine::Sqlite))) << old.lastError().toStdString();
    }
    coretest::writeEarlierRows(old);
    old.close();
}

// The run the start began ended: its connections closed, its login window
// gone, the backup folder emptied for the next case.
void endTheStart(const QString& backupDir)
{
    db::mainCon().close();
    db::imgCon().close();
    Forms::unload<frmLogin>();
    QDir(backupDir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(backupDir));
}

} // namespace

// An earlier installation the program takes at its first start (the
// opening judges it, the start-up probes add what it lacks, at the end of
// its tables) is one its backup takes and its restore brings back: every
// shape of what the probes add, and a users table alone in plain types,
// which the opening either refuses (the file untouched) or takes and then
// backs up, never takes and then refuses.
TEST_F(Backup, AnEarlierInstallationTheStartTakesIsBackedUpAndRestored)
{
    struct Case {
        const char* what;
        std::function<void(const QString& path)> make;
        int updated;            // "Database Updated" said by the probes (the voucher lines: once)
        const char* refusal;    // nullptr: taken
    };
    const auto lacking = [](const QStringList& columns) {
        return [columns](const QString& path) { earlierInstallation(path, columns); };
    };
    // Its company and its first user are begun with its other tables.
    const auto usersAlone = [](const QString& types) {
        return [types](const QString& path) {
            db::Connection old("pvTestUsersAlone");
            db::ConnectionInfo at;
            at.database = path;
            ASSERT_TRUE(old.open(at));
            ASSERT_TRUE(db::exec(old, QString("CREATE TABLE tblLogin (%1)").arg(types)));
            ASSERT_TRUE(db::exec(old, "INSERT INTO tblLogin (UserAutokey, compAutokey, username1, password1, usertype, "
                                      "active) VALUES (1, 1, 'CLERK', 'old pass', 'Admin', 'Yes')"));
            old.close();
        };
    };
    const Case cases[] = {
        {"lacking status", lacking({"tblChequeDet.status"}), 1, nullptr},
        {"lacking sec", lacking({"tblChequeDet.sec"}), 1, nullptr},
        {"lacking towords", lacking({"tblChequeDet.towords"}), 1, nullptr},
        {"lacking all three", lacking({"tblChequeDet.status", "tblChequeDet.sec", "tblChequeDet.towords"}), 3, nullptr},
        {"lacking the currency columns",
         lacking({"tblBankSettings.symbol", "tblBankSettings.curname", "tblBankSettings.block"}), 1, nullptr},
        {"lacking the Arabic names", lacking({"tblBankSettings.ar1", "tblBankSettings.Ar2"}), 1, nullptr},
        {"lacking status and the Arabic names", lacking({"tblChequeDet.status", "tblBankSettings.ar1", "tblBankSettings.Ar2"}),
         2, nullptr},
        {"only its users, their texts in plain TEXT",
         usersAlone("UserAutokey INTEGER PRIMARY KEY, compAutokey INTEGER, username1 TEXT, password1 TEXT, usertype "
                    "TEXT, active TEXT, edate DATE"),
         1, nullptr},
        {"only its users, every column plain TEXT",
         usersAlone("UserAutokey TEXT, compAutokey TEXT, username1 TEXT, password1 TEXT, usertype TEXT, active TEXT, "
                    "edate TEXT"),
         1, "is not a database of this program: its table tblLogin is not the one this program makes: its row key "
            "UserAutokey is not the table's own (INTEGER PRIMARY KEY)."},
    };
    startup::setEndProgramHandler([] {});
    const auto end = qScopeGuard([] { startup::setEndProgramHandler({}); });
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A program folder of its own: the register's path new to this
        // user's program, as at an installation's first start.
        prog = QDir(pvtest::tempDir()).filePath(QString("prog-%1").arg(&k - cases));
        ASSERT_TRUE(QDir().mkpath(prog + "/LNG"));
        ASSERT_TRUE(QFile::copy(pvtest::dataDir() + "/LNG/English_lng.ini", prog + "/LNG/English_lng.ini"));
        setProgramFolder(prog);
        usePathLine("sqlite;Quelvar.mdb;;");
        const QString local = prog + "/Quelvar.mdb";
        k.make(local);
        ASSERT_FALSE(HasFatalFailure());
        const QByteArray before = hashOf(local);

        // The first start: the opening, the login window's probe, the login,
        // the splash's probes, the hand-over.
        dialogs().clear();
        startup::Main();
        if (k.refusal) {
            ASSERT_FALSE(dialogs().messages.isEmpty());
            EXPECT_TRUE(dialogs().texts().first().contains(QDir::toNativeSeparators(local) + " " + k.refusal))
                << dialogs().texts().join('|').toStdString();
            EXPECT_EQ(hashOf(local), before) << "nothing written to it";
            EXPECT_FALSE(db::mainCon().isOpen());
            Forms::unload<frmLogin>();
            continue;
        }
        const bool usersOnly = QString(k.what).startsWith("only its users");
        int handedOver = 0;
        startup::setEndProgramHandler([&] { ++handedOver; });
        frmLogin& login = form<frmLogin>();
        login.cmbLst->setCurrentIndex(login.cmbLst->findText(usersOnly ? "Default Company" : "Old Company"));
        login.Text1->setText("clerk");
        login.Text2->setText("old pass");
        QTest::keyClick(login.Text2, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return handedOver > 0; }, pvtest::patienceMs))
            << dialogs().texts().join('|').toStdString();
        startup::setEndProgramHandler([] {});
        EXPECT_EQ(dialogs().texts(), QStringList(k.updated, "Database Updated"));
        ASSERT_TRUE(db::mainCon().isOpen());
        EXPECT_EQ(schema::storedVersion(db::mainCon()), schema::currentVersion());
        EXPECT_TRUE(db::RecordSet(db::mainCon()).open("SELECT status, sec, towords FROM tblChequeDet"));
        EXPECT_TRUE(db::RecordSet(db::mainCon()).open("SELECT symbol, curname, block, ar1, ar2 FROM tblBankSettings"));

        // Its backup is completed; what is stored after it is undone by its
        // restore, which brings the earlier installation back.
        dialogs().clear();
        runBackup(backupDir);
        EXPECT_EQ(dialogs().texts().mid(1), QStringList{english("frmBackup", "lbl6")}) << "the question, then completed";
        closeDialog();
        ASSERT_TRUE(db::insert(db::mainCon(), "tblPartyName", {{"compAutokey", 1}, {"partyname", "After Backup"}, {"active", "1"}})
                        .isValid());
        dialogs().clear();
        dialogs().answers = {dlg::Answer::Yes};
        runRestore(backupDir + "/Quelvar.mdb");
        EXPECT_EQ(dialogs().texts().filter(english("frmBackup", "lbl2")).size(), 2) << dialogs().texts().join('|').toStdString();
        EXPECT_EQ(dialogs().lastText(), english("frmBackup", "lbl2"));
        closeDialog();
        ASSERT_TRUE(db::mainCon().isOpen());
        EXPECT_FALSE(payees().contains("After Backup"));
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT count(*) FROM tblChequeDet WHERE party = 'Old Payee'").toInt(),
                  usersOnly ? 0 : 1);
        // Its user logs in to the register brought back.
        const login::Lookup in = login::findUser("clerk", "old pass", 1);
        ASSERT_TRUE(in.user.has_value()) << in.error.toStdString();
        EXPECT_EQ(in.user->type, "Admin");
        endTheStart(backupDir);
    }
}

namespace {

// A program folder of the test's own under `name`, its register at
// Quelvar.mdb new to this user's program, as at an installation's first
// start; the path of the register.
QString freshProgramFolder(QString& prog, const QString& name)
{
    prog = QDir(pvtest::tempDir()).filePath(name);
    EXPECT_TRUE(QDir().mkpath(prog + "/LNG"));
    EXPECT_TRUE(QFile::copy(pvtest::dataDir() + "/LNG/English_lng.ini", prog + "/LNG/English_lng.ini"));
    setProgramFolder(prog);
    return prog + "/Quelvar.mdb";
}

// The start as a clerk makes it: the login window's company box typed, the
// name and password, Enter; true once the start handed over to the main
// windows. `choose`: the password chosen when the user has none yet.
bool logInThroughTheStart(const QString& company, const QString& user, const QString& password,
                          const QString& choose = {})
{
    int handedOver = 0;
    startup::setEndProgramHandler([&] { ++handedOver; });
    const auto end = qScopeGuard([] { startup::setEndProgramHandler([] {}); });
    startup::Main();
    frmLogin& login = form<frmLogin>();
    pvtest::typeInto(login.cmbLst, company);
    pvtest::typeInto(login.Text1, user);
    pvtest::typeInto(login.Text2, password);
    if (!choose.isEmpty())
        pvtest::dialogs().inputs = {choose, choose};
    QTest::keyClick(login.Text2, Qt::Key_Return);
    return QTest::qWaitFor([&] { return handedOver > 0; }, pvtest::patienceMs);
}

} // namespace

// The login reaches a company by its name typed, whether or not it is
// active (only the list leaves it out), so a register whose every company
// is inactive (another program's, or an earlier installation's doing) is
// worked in daily: the clerk logged in backs it up, and it comes back. Where
// no Admin is left, the backup says what no window can mend.
TEST_F(Backup, ARegisterWhoseEveryCompanyIsInactiveIsLoggedIntoByNameAndBackedUp)
{
    struct Case {
        const char* what;
        bool admin;
    };
    const Case cases[] = {{"with its Admin", true}, {"with every Admin made User", false}};
    startup::setEndProgramHandler([] {});
    const auto end = qScopeGuard([] { startup::setEndProgramHandler({}); });
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString local = freshProgramFolder(prog, QString("inactive-%1").arg(&k - cases));
        usePathLine("sqlite;Quelvar.mdb;;");
        openWith("Alpha Traders", "picture");
        ASSERT_TRUE(db::exec(db::mainCon(), "UPDATE tblLogin SET password1 = ?", {hashPassword("desk 7")}));
        ASSERT_TRUE(db::exec(db::mainCon(), "UPDATE tblCompMain SET active = '0'"));
        if (!k.admin) {
            ASSERT_TRUE(db::exec(db::mainCon(), "UPDATE tblLogin SET usertype = 'User'"));
        }
        db::mainCon().close();
        db::imgCon().close();

        dialogs().clear();
        ASSERT_TRUE(logInThroughTheStart("Default Company", "admin", "desk 7")) << dialogs().texts().join('|').toStdString();
        EXPECT_EQ(form<frmLogin>().cmbLst->count(), 0) << "no company is listed";
        ASSERT_TRUE(db::mainCon().isOpen());

        dialogs().clear();
        runBackup(backupDir);
        const QStringList said = dialogs().texts();
        ASSERT_EQ(said.size(), 2) << said.join('|').toStdString();
        if (k.admin) {
            EXPECT_EQ(said.last(), english("frmBackup", "lbl6"));
        } else {
            EXPECT_EQ(said.last(), english("frmBackup", "lbl6") + "\n\n" + QDir::toNativeSeparators(local)
                                       + " has no company with an Admin user who can log in: its users log in and "
                                         "work with it, but none of them can change its users or companies, which "
                                         "only an Admin may do.");
        }
        EXPECT_FALSE(said.join('|').contains("nobody")) << said.join('|').toStdString();
        EXPECT_EQ(payeesIn(backupDir + "/Quelvar.mdb"), "Alpha Traders");

        // And it comes back, its clerk still logging in to it.
        closeDialog();
        ASSERT_TRUE(db::exec(db::mainCon(), "UPDATE tblPartyName SET partyname = 'After Backup'"));
        dialogs().clear();
        runRestore(backupDir + "/Quelvar.mdb");
        EXPECT_EQ(dialogs().texts().filter(english("frmBackup", "lbl2")).size(), 2) << dialogs().texts().join('|').toStdString();
        closeDialog();
        EXPECT_EQ(payees(), QStringList{"Alpha Traders"});
        EXPECT_TRUE(login::findUser("admin", "desk 7", 1).user.has_value());
        endTheStart(backupDir);
    }
}

// An earlier installation nobody could log in to (its users table missing,
// or empty) is given its first user at the first start, as a new register
// is: "Admin" of its company with the site's initial password (none here:
// he chooses one at his first login). He logs in, and the register is backed
// up and restored.
TEST_F(Backup, AnEarlierInstallationWithoutUsersIsGivenItsFirstUserAndBackedUp)
{
    struct Case {
        const char* what;
        const char* statement;
    };
    const Case cases[] = {{"its users table missing", "DROP TABLE tblLogin"},
                          {"its users table empty", "DELETE FROM tblLogin"}};
    startup::setEndProgramHandler([] {});
    const auto end = qScopeGuard([] { startup::setEndProgramHandler({}); });
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString local = freshProgramFolder(prog, QString("no-users-%1").arg(&k - cases));
        usePathLine("sqlite;Quelvar.mdb;;");
        earlierInstallation(local, {});
        ASSERT_FALSE(HasFatalFailure());
        alter(local, {k.statement});

        dialogs().clear();
        ASSERT_TRUE(logInThroughTheStart("Old Company", "admin", "", "first desk"))
            << dialogs().texts().join('|').toStdString();
        EXPECT_EQ(session().curUserName, "Admin");
        EXPECT_EQ(session().curUserType, "Admin");
        EXPECT_EQ(db::scalar(db::mainCon(), "SELECT count(*) FROM tblLogin").toInt(), 1);

        dialogs().clear();
        runBackup(backupDir);
        EXPECT_EQ(dialogs().texts().mid(1), QStringList{english("frmBackup", "lbl6")}) << dialogs().texts().join('|').toStdString();
        closeDialog();
        dialogs().clear();
        runRestore(backupDir + "/Quelvar.mdb");
        EXPECT_EQ(dialogs().lastText(), english("frmBackup", "lbl2"));
        closeDialog();
        EXPECT_TRUE(login::findUser("admin", "first desk", 1).user.has_value());
        endTheStart(backupDir);
    }
}

// The folder chosen is gone when Backup is pressed (a memory stick taken
// out): said naming it, with nothing backed up, and nothing made there.
TEST_F(Backup, ABackupIntoAFolderRemovedMeanwhileSaysSoAndBacksUpNothing)
{
    openWith("Alpha Traders", "picture");
    const QString stick = QDir(pvtest::tempDir()).filePath("stick/backups");
    ASSERT_TRUE(QDir().mkpath(stick));
    form<frmBackup>().Text2->setText(stick);
    ASSERT_TRUE(QDir(QDir(pvtest::tempDir()).filePath("stick")).removeRecursively());
    dialogs().clear();
    dialogs().answers = {dlg::Answer::Yes};
    QTest::mouseClick(form<frmBackup>().Command4, Qt::LeftButton);
    ASSERT_EQ(dialogs().messages.size(), 2) << dialogs().texts().join('|').toStdString();
    EXPECT_EQ(dialogs().lastText(),
              "The folder " + QDir::toNativeSeparators(stick)
                  + " is not there: a removable disk taken out, or the folder moved, renamed or deleted since it was "
                    "chosen. Nothing was backed up. Choose the folder again.");
    EXPECT_FALSE(QFileInfo::exists(stick));
    closeDialog();
    EXPECT_EQ(payees(), QStringList{"Alpha Traders"});
}

// A backup of an earlier register judges it on a copy brought up to this
// version; a backup killed while it judges leaves that copy, which the next
// start, or the next backup, removes. The copy of a backup still judging
// (its process alive) is left alone.
TEST_F(Backup, ACopyJudgedByAKilledBackupIsRemovedAtTheNextStartOrBackup)
{
    const QString temporary = QDir(pvtest::tempDir()).filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const auto restoreTmp = qScopeGuard([&] {
        if (tmpdir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpdir);
    });
    const auto leftCopies = [&] {
        QStringList out;
        QDirIterator it(temporary, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next().mid(temporary.size() + 1);
        return out;
    };
    startup::setEndProgramHandler([] {});
    const auto end = qScopeGuard([] { startup::setEndProgramHandler({}); });
    openWith("Current Payee", "current picture");
    db::mainCon().close();
    db::imgCon().close();
    const QString local = prog + "/Quelvar.mdb";
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "the next start" : "the next backup");
        // A clerk put an earlier register at the path.
        ASSERT_TRUE(QFile::remove(local));
        ASSERT_TRUE(QFile::copy(copyOfEarlierBackup(earlierBackups[0], "earlier-killed"), local));

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            backup::setInterruptionHook([](const QString& step) {
                if (step == "judging an earlier register")
                    _exit(3);
                return false;
            });
            backup::backupTo(backupDir);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "killed while it judged the register";
        ASSERT_FALSE(leftCopies().filter(".mdb").isEmpty()) << "the killed backup left its copy";

        // Another backup, alive, judging at the same time keeps its copy.
        QStringList whileAlive;
        backup::setInterruptionHook([&](const QString& step) {
            if (step == "judging an earlier register") {
                backup::removeLeftJudgedCopies();
                whileAlive = leftCopies().filter(".mdb");
            }
            return false;
        });
        dialogs().clear();
        if (atStart) {
            startup::Main();
            Forms::unload<frmLogin>();
            EXPECT_EQ(leftCopies(), QStringList()) << "nothing left after the start";
            ASSERT_TRUE(db::mainCon().isOpen());
            db::mainCon().close();
            db::imgCon().close();
            // The start opened the earlier register and brought it up to
            // this version; put it back for the backup's round.
        } else {
            EXPECT_TRUE(backup::backupTo(backupDir).ok);
            EXPECT_EQ(whileAlive.size(), 1) << "only the living backup's own copy: " << whileAlive.join('|').toStdString();
            EXPECT_EQ(leftCopies(), QStringList()) << "nothing left after the backup";
        }
        backup::setInterruptionHook({});
    }
}

// An earlier installation of this program put at the path of the register
// this user's program had is refused, nothing written to it, and said as
// what it is.
TEST_F(Backup, AnEarlierInstallationAtAKnownPathIsNamedAsWhatItIs)
{
    openWith("Current Payee", "current picture");
    db::mainCon().close();
    db::imgCon().close();
    const QString local = prog + "/Quelvar.mdb";
    ASSERT_TRUE(QFile::remove(local));
    earlierInstallation(local, {"tblChequeDet.status"});
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray before = hashOf(local);
    dialogs().clear();
    EXPECT_FALSE(openMainConnection());
    EXPECT_TRUE(dialogs().lastText().contains(
        QDir::toNativeSeparators(local)
        + " holds this program's tables without a version: it is an earlier installation of this program, put where "
          "this program's database was. Nothing was written to it."))
        << dialogs().texts().join('|').toStdString();
    EXPECT_FALSE(dialogs().lastText().contains("none of this program's tables"));
    EXPECT_EQ(hashOf(local), before);
}
