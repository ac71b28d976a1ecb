#include <gtest/gtest.h>

#include <algorithm>

#include <QDate>
#include <QDir>

#include "data/password.h"
#include "data/schema.h"
#include "coretest.h"
#include "desktops.h"
#include "qstringprint.h"
#include "throughrelay.h"
#include "platform/settings.h"
#include "testenv.h"

using namespace pv;
using pv::db::Connection;
using coretest::lowered;

namespace {

class SchemaTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(con.open(tdb.connInfo())) << con.lastError().toStdString(); }
    void TearDown() override { con.close(); }

    int count(const QString& sql, const QVariantList& params = {})
    {
        return db::scalar(con, sql, params).toInt();
    }

    pvtest::TempDatabase tdb;
    Connection con{"schema_test"};
};

TEST_F(SchemaTest, NewDatabaseGetsEveryTableInStoredOrderAndItsFirstRows)
{
    schema::Result r = schema::ensure(con);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(schema::storedVersion(con), schema::currentVersion());

    for (const schema::Table& t : schema::mainTables())
        EXPECT_EQ(lowered(schema::storedColumns(con, t.name).value()), lowered(t.columnNames())) << t.name.toStdString();

    // Column orders the windows rely on by position.
    EXPECT_EQ(schema::storedColumns(con, "tblBankDetails").value().size(), 42);
    EXPECT_EQ(schema::storedColumns(con, "tblPBankDet").value().size(), 43);
    EXPECT_EQ(schema::storedColumns(con, "tblPBankSettings").value().size(), 13);
    EXPECT_EQ(schema::storedColumns(con, "tblBankSettings").value().size(), 18);
    EXPECT_EQ(schema::storedColumns(con, "tblChequeDet").value().value(15).toLower(), "towords");
    EXPECT_EQ(schema::storedColumns(con, "tblPVDet").value().value(5).toLower(), "pvkey");

    // Template row (key 1) and default row (account 0) hold a new account's values.
    db::RecordSet rs(con);
    ASSERT_TRUE(rs.open("SELECT * FROM tblBankSettings ORDER BY BSAutokey"));
    ASSERT_EQ(rs.recordCount(), 2);
    for (qint64 acc : {qint64(-1), qint64(0)}) {
        SCOPED_TRACE(acc);
        EXPECT_EQ(rs.integer("BSAutokey"), acc == -1 ? 1 : 2);
        EXPECT_EQ(rs.integer(1), acc);
        EXPECT_EQ(rs.text("orient"), "dd-MM-yyyy");
        EXPECT_EQ(rs.text("lng"), "E");
        EXPECT_EQ(rs.text("ar"), "100");
        EXPECT_EQ(rs.text("symbol"), "#");
        EXPECT_EQ(rs.text("curname"), "");
        EXPECT_EQ(rs.text("block"), "0");
        EXPECT_EQ(rs.text("logo"), "No");
        EXPECT_EQ(rs.text("align"), "Left");
        rs.moveNext();
    }

    ASSERT_TRUE(rs.open("SELECT * FROM tblCompMain"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("displayname"), "Default Company");
    EXPECT_EQ(rs.text("active"), "1");
    EXPECT_EQ(rs.integer(1), 12222);
    const qint64 comp = rs.integer(0);

    ASSERT_TRUE(rs.open("SELECT * FROM tblLogin WHERE username1 = ?", {"ADMIN"}));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.integer("compAutokey"), comp);
    EXPECT_EQ(rs.text("username1"), "Admin");
    EXPECT_EQ(rs.text("usertype"), "Admin");
    EXPECT_EQ(rs.text("active"), "Yes");
    EXPECT_EQ(rs.date("edate"), QDate::currentDate());
    EXPECT_TRUE(isPasswordHash(rs.text("password1")));
    EXPECT_TRUE(verifyPassword("", rs.text("password1")));
    EXPECT_FALSE(verifyPassword("admin", rs.text("password1")));

    // Amounts keep three decimals exactly; dates are dates.
    ASSERT_TRUE(db::insert(con, "tblChequeDet",
                           {{"amt", db::moneyValue(con, *Currency::parse("1234567.125"))}, {"cdate", QDate(2026, 2, 28)}})
                    .isValid())
        << con.lastError().toStdString();
    ASSERT_TRUE(rs.open("SELECT amt, cdate FROM tblChequeDet WHERE cdate >= ?", {"2026-02-01"}));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.money(0), *Currency::parse("1234567.125"));
    EXPECT_EQ(rs.date(1), QDate(2026, 2, 28));

    // A second start changes nothing.
    ASSERT_TRUE(schema::ensure(con).ok);
    EXPECT_EQ(count("SELECT count(*) FROM tblCompMain"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblLogin"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblBankSettings"), 2);
}

// A database built up to an earlier version has that version's columns,
// as the program of that version made them; the later migrations add the
// rest at the end of their tables.
TEST_F(SchemaTest, EachVersionHasTheColumnsOfItsMigrations)
{
    for (const schema::Table& t : schema::mainTables())
        for (const schema::Column& c : t.columns)
            EXPECT_TRUE(c.since >= 1 && c.since <= schema::currentVersion()) << c.name.toStdString();
    ASSERT_TRUE(schema::ensure(con, 14).ok);
    const schema::Table& finance = *schema::findTable("XX_CHEQUE_INTERFACE");
    EXPECT_EQ(lowered(schema::storedColumns(con, finance.name).value()), lowered(finance.atVersion(14).columnNames()));
    EXPECT_FALSE(schema::storedColumns(con, finance.name).value().contains("postClaim", Qt::CaseInsensitive));
    ASSERT_TRUE(db::exec(con, "INSERT INTO XX_CHEQUE_INTERFACE (REGISTRATION_ID, REGISTRATION_NO, INSTALLMENT_NO) "
                              "VALUES (1, 2, '3')"));
    ASSERT_TRUE(schema::ensure(con).ok);
    for (const schema::Table& t : schema::mainTables())
        EXPECT_EQ(lowered(schema::storedColumns(con, t.name).value()), lowered(t.columnNames())) << t.name.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM XX_CHEQUE_INTERFACE WHERE postClaim IS NULL AND REGISTRATION_ID = 1"), 1);
}

// A migration cut by a server that falls silent (its lock, its read of a
// table's columns, its own statement, the version written) is said in the
// lost-server words, never in the driver's text nor as a table that lacks
// columns; one whose commit went unanswered says that whether it was carried
// out is not known. The next start brings the database up.
TEST_F(SchemaTest, AMigrationCutByASilentServerIsSaidInWords)
{
    if (con.engine() != db::Engine::Postgres)
        GTEST_SKIP() << "only a server can fall silent";
    const pvtest::AskedSoon soon;
    ASSERT_TRUE(schema::ensure(con, 14).ok);
    const struct {
        const char* step;
        bool after;
        bool unknown;
    } steps[] = {
        {"pg_advisory_xact_lock", false, false},
        {"information_schema.columns", false, false},
        {"ALTER TABLE XX_CHEQUE_INTERFACE", true, false},
        {"DELETE FROM tblSchemaVersion", false, false},
        {"COMMIT", true, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        fitest::FreezingRelay relay(tdb.connInfo().port);
        db::ConnectionInfo through = tdb.connInfo();
        through.host = QStringLiteral("127.0.0.1");
        through.port = relay.port();
        Connection cut("schema_test_cut");
        ASSERT_TRUE(cut.open(through)) << cut.lastError().toStdString();
        if (s.after)
            relay.freezeAfter(s.step);
        else
            relay.freezeOn(s.step);
        const schema::Result r = schema::ensure(cut);
        EXPECT_TRUE(relay.frozen());
        EXPECT_FALSE(relay.gaveUp()) << "given up by the program, not by the test's patience";
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, s.unknown ? cut.commitUnknownText()
                                       : "The database could not be brought to version 15:\n" + cut.lostServerText());
        cut.close();
        if (s.unknown) {
            // Carried out by the server (each migration commits by itself):
            // the next start finds it done.
            EXPECT_EQ(schema::storedVersion(con), 15);
            break;
        }
        EXPECT_EQ(schema::storedVersion(con), 14) << "nothing of the migration kept";
    }
    ASSERT_TRUE(schema::ensure(con).ok);
    EXPECT_TRUE(schema::storedColumns(con, "XX_CHEQUE_INTERFACE").value().contains("postClaim", Qt::CaseInsensitive));
}

TEST_F(SchemaTest, SqliteAndThisEngineStoreTheSameColumnOrders)
{
    Connection lite("schema_test_lite");
    ASSERT_TRUE(coretest::openSqliteFile(lite, "other.db"));
    ASSERT_TRUE(schema::ensure(lite).ok);
    ASSERT_TRUE(schema::ensure(con).ok);
    for (const schema::Table& t : schema::mainTables())
        EXPECT_EQ(lowered(schema::storedColumns(con, t.name).value()), lowered(schema::storedColumns(lite, t.name).value()))
            << t.name.toStdString();
    lite.close();
}

TEST_F(SchemaTest, FirstUserHoldsTheInstallationsInitialPassword)
{
    struct Case {
        const char* name;
        QString stored;
        bool created;
    };
    const Case cases[] = {
        {"plain", "Start-1", true},
        {"sealed", settings::sealSecret("Start-1"), true},
        {"sealed for someone else", "sealed:AAAA", false},
    };
    ASSERT_TRUE(schema::ensure(con).ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(settings::saveSetting("Quelvar", "Settings", "initialPassword", c.stored));
        ASSERT_TRUE(db::exec(con, "DELETE FROM tblLogin"));
        EXPECT_EQ(schema::createFirstUser(con, 7), c.created);
        const QString hash = db::scalar(con, "SELECT password1 FROM tblLogin WHERE compAutokey = 7").toString();
        EXPECT_EQ(verifyPassword("Start-1", hash), c.created);
        EXPECT_FALSE(hash.contains("Start-1"));
        // A plain value does not stay in the clear once it has been read.
        const QString after = settings::getSetting("Quelvar", "Settings", "initialPassword");
        EXPECT_FALSE(after.contains("Start-1"));
        EXPECT_TRUE(settings::isSealed(after));
    }
}

TEST_F(SchemaTest, NewerDatabaseIsRefusedUntouched)
{
    ASSERT_TRUE(db::exec(con, "CREATE TABLE tblSchemaVersion (version INTEGER NOT NULL)"));
    ASSERT_TRUE(db::exec(con, "INSERT INTO tblSchemaVersion (version) VALUES (?)", {schema::currentVersion() + 1}));
    schema::Result r = schema::ensure(con);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("newer version")) << r.message.toStdString();
    EXPECT_FALSE(schema::tableExists(con, "tblCompMain"));
    EXPECT_EQ(schema::storedVersion(con), schema::currentVersion() + 1);
}

TEST_F(SchemaTest, UnreadableStoredVersionIsRefusedUntouched)
{
    // Each case fills a version table the program did not write. Text and
    // fractions need a column that takes them on PostgreSQL; SQLite keeps
    // them as they are in the program's own integer column.
    struct Case {
        const char* name;
        const char* column;   // on PostgreSQL
        QStringList values;   // SQL literals, one row each
    };
    const Case cases[] = {
        {"a number with a letter", "TEXT", {"'99x'"}},
        {"no row", "INTEGER", {}},
        {"zero", "INTEGER", {"0"}},
        {"below zero", "INTEGER", {"-3"}},
        {"a fraction", "NUMERIC", {"2.5"}},
        {"a good row beside a bad one", "TEXT", {"'1'", "'1 2'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::TempDatabase fresh;
        Connection other("schema_test_unreadable");
        ASSERT_TRUE(other.open(fresh.connInfo())) << other.lastError().toStdString();
        const QString column = pvtest::onPostgres() ? QString(c.column) : QStringLiteral("INTEGER");
        ASSERT_TRUE(db::exec(other, QStringLiteral("CREATE TABLE tblSchemaVersion (version %1 NOT NULL)").arg(column)));
        for (const QString& v : c.values)
            ASSERT_TRUE(db::exec(other, "INSERT INTO tblSchemaVersion (version) VALUES (" + v + ")"));

        EXPECT_FALSE(schema::storedVersion(other).has_value());
        const schema::Result r = schema::ensure(other);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains("tblSchemaVersion")) << r.message.toStdString();
        EXPECT_FALSE(schema::tableExists(other, "tblCompMain"));
        EXPECT_FALSE(schema::tableExists(other, "tblLogin"));
        EXPECT_EQ(db::scalar(other, "SELECT count(*) FROM tblSchemaVersion").toInt(), c.values.size());
        other.close();
    }
}

// A database the engine does not answer for (a file another connection
// holds exclusively through the whole busy time-out) is taken neither for
// an empty one nor for one of an earlier version: the check says so in
// words naming the file, changes nothing, and needs no write lock of its
// own once the database is of this version.
TEST_F(SchemaTest, ADatabaseHeldElsewhereIsSaidInWordsAndLeftAsItWas)
{
    if (pvtest::onPostgres())
        GTEST_SKIP() << "a server database has no file to hold";
    struct Case {
        const char* what;
        const char* hold;
        int version;
        bool answered;
    };
    const int current = schema::currentVersion();
    const Case cases[] = {
        {"another writer, this version", "BEGIN IMMEDIATE", current, true},
        {"held exclusively, this version", "BEGIN EXCLUSIVE", current, false},
        {"held exclusively, an earlier version", "BEGIN EXCLUSIVE", current - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pvtest::TempDatabase fresh;
        db::ConnectionInfo at = fresh.connInfo();
        at.connectTimeoutSeconds = 1;
        Connection holder("schema_test_holder"), checker("schema_test_checker");
        ASSERT_TRUE(holder.open(at));
        ASSERT_TRUE(schema::ensure(holder, c.version).ok);
        ASSERT_TRUE(checker.open(at));
        ASSERT_TRUE(db::exec(holder, c.hold));
        ASSERT_TRUE(db::exec(holder, "UPDATE tblCompMain SET phone = 'held'"));

        const schema::Result r = schema::ensure(checker);
        EXPECT_EQ(r.ok, c.answered) << r.message.toStdString();
        if (!c.answered) {
            EXPECT_TRUE(r.message.contains(at.database)) << r.message.toStdString();
            EXPECT_TRUE(r.message.contains("is busy")) << r.message.toStdString();
            EXPECT_FALSE(r.message.contains("database is locked")) << r.message.toStdString();
            EXPECT_FALSE(r.message.contains('[')) << "no statement: " << r.message.toStdString();
        }
        ASSERT_TRUE(db::exec(holder, "ROLLBACK"));
        EXPECT_EQ(schema::storedVersion(holder), c.version);
        EXPECT_EQ(db::scalar(holder, "SELECT count(*) FROM tblCompMain").toInt(), 1);
        const schema::Result later = schema::ensure(checker);
        EXPECT_TRUE(later.ok) << later.message.toStdString();
        EXPECT_EQ(schema::storedVersion(checker), current);
    }
}

TEST_F(SchemaTest, FailedMigrationLeavesNothingBehind)
{
    // A new database whose first user cannot be made (the initial password
    // is sealed with a key this user does not hold) makes the baseline fail
    // after it has created the tables.
    ASSERT_TRUE(settings::saveSetting("Quelvar", "Settings", "initialPassword", "sealed:AAAA"));
    schema::Result r = schema::ensure(con);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("version 1")) << r.message.toStdString();
    EXPECT_FALSE(schema::tableExists(con, "tblCompMain"));
    EXPECT_FALSE(schema::tableExists(con, "tblChequeDet"));
    EXPECT_EQ(schema::storedVersion(con), 0);
}

TEST_F(SchemaTest, EarlierInstallationGetsMissingTablesAndHashedPasswords)
{
    // An earlier installation: its own register and users, no version table.
    if (pvtest::onPostgres()) {
        ASSERT_TRUE(db::exec(con, "CREATE EXTENSION IF NOT EXISTS citext"));
    }
    ASSERT_TRUE(db::exec(con, schema::createTableStatement(*schema::findTable("tblLogin"), con.engine())));
    ASSERT_TRUE(db::exec(con, schema::createTableStatement(*schema::findTable("tblCompMain"), con.engine())));
    ASSERT_TRUE(db::insert(con, "tblCompMain", {{"displayname", "Old Company"}, {"active", "1"}}).isValid());
    ASSERT_TRUE(db::insert(con, "tblLogin", {{"compAutokey", 1}, {"username1", "CLERK"}, {"password1", "pw"}}).isValid());
    schema::Table oldRegister = *schema::findTable("tblChequeDet");
    oldRegister.columns.resize(13);
    ASSERT_TRUE(db::exec(con, schema::createTableStatement(oldRegister, con.engine())));

    ASSERT_TRUE(schema::ensure(con).ok);
    EXPECT_EQ(schema::storedVersion(con), schema::currentVersion());
    // Its tables keep their columns and rows; the start-up probes add what the register lacks.
    EXPECT_EQ(schema::storedColumns(con, "tblChequeDet").value().size(), 13);
    EXPECT_FALSE(schema::tableExists(con, "tblPVDet"));
    EXPECT_TRUE(schema::tableExists(con, "tblbatchmain"));
    EXPECT_EQ(count("SELECT count(*) FROM tblBankSettings"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM tblCompMain"), 1) << "its own company, and no other";
    EXPECT_EQ(count("SELECT count(*) FROM tblLogin"), 1) << "its own user, and no other";
    const QString stored = db::scalar(con, "SELECT password1 FROM tblLogin WHERE username1 = 'clerk'").toString();
    EXPECT_TRUE(verifyPassword("pw", stored));
    EXPECT_NE(stored, "pw");
}

// An earlier installation whose start-up probes ran in another order than
// this program's declares its later columns (read by name) in that order:
// it is taken. One whose columns the table was made with (read by
// position) stand elsewhere is another program's: refused in words, nothing
// written.
TEST_F(SchemaTest, AnEarlierInstallationIsJudgedByItsColumnsNamesAndPlaces)
{
    struct Case {
        const char* what;
        const char* table;
        QStringList order;      // the table's columns (the other tables as declared)
        bool taken;
        const char* said = "the table tblLogin has the columns UserAutokey, compAutokey, password1, username1";
        const char* index = nullptr;   // an index another program made beside the tables
        bool passwordCheck = false;    // tblLogin's password1 made with a CHECK of its own
        const char* pgSaid = nullptr;  // as the server writes it, where it differs
    };
    const auto declared = [](const char* table) { return schema::findTable(table)->atVersion(1).columnNames(); };
    QStringList chequesLater = declared("tblChequeDet");
    chequesLater.move(chequesLater.indexOf("towords"), chequesLater.indexOf("status"));
    QStringList settingsLater = declared("tblBankSettings");
    for (const char* c : {"symbol", "curname", "block"})
        settingsLater.move(settingsLater.indexOf(c), settingsLater.size() - 1);
    QStringList loginsSwapped = declared("tblLogin");
    loginsSwapped.swapItemsAt(2, 3);
    const Case cases[] = {
        {"the register's later columns in another order", "tblChequeDet", chequesLater, true},
        {"the settings' currency columns after the Arabic names", "tblBankSettings", settingsLater, true},
        {"a user's name and password in each other's place", "tblLogin", loginsSwapped, false},
        // What a backup refuses, the opening refuses too.
        {"an index of another program's", "tblLogin", declared("tblLogin"), false,
         "it has the index ixMine, which this program does not make", "CREATE INDEX ixMine ON tblLogin (username1)"},
        {"a column that refuses what this program writes", "tblLogin", declared("tblLogin"), false,
         "its table tblLogin is not the one this program makes: its column password1 holds CHECK (length(password1) "
         "< 3), which this program does not make",
         nullptr, true,
         "its table tbllogin is not the one this program makes: its column password1 holds CHECK "
         "((length((password1)::text) < 3)), which this program does not make"},
    };
    if (pvtest::onPostgres()) {
        ASSERT_TRUE(db::exec(con, "CREATE EXTENSION IF NOT EXISTS citext"));
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The database emptied of the case before.
        QStringList left;
        {
            db::RecordSet rs(con);
            ASSERT_TRUE(rs.open(pvtest::onPostgres() ? "SELECT table_name FROM information_schema.tables WHERE "
                                                       "table_schema = current_schema()"
                                                     : "SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                                       "NOT LIKE 'sqlite%'"));
            for (; !rs.eof(); rs.moveNext())
                left << rs.text(0);
        }
        for (const QString& t : left)
            ASSERT_TRUE(db::exec(con, "DROP TABLE IF EXISTS " + t + (pvtest::onPostgres() ? " CASCADE" : "")))
                << t.toStdString() << ": " << con.lastError().toStdString();
        for (const char* name : {"tblCompMain", "tblLogin", "tblChequeDet", "tblBankSettings"}) {
            const schema::Table t = schema::findTable(name)->atVersion(1);
            schema::Table made{t.name, {}};
            for (const QString& c : name == QString(k.table) ? k.order : t.columnNames())
                made.columns.push_back(*std::find_if(t.columns.begin(), t.columns.end(),
                                                      [&](const schema::Column& d) { return d.name == c; }));
            QString create = schema::createTableStatement(made, con.engine());
            if (k.passwordCheck && made.name == "tblLogin")
                create.replace("password1 TEXT COLLATE NOCASE", "password1 TEXT CHECK (length(password1) < 3)")
                    .replace("password1 CITEXT", "password1 CITEXT CHECK (length(password1) < 3)");
            ASSERT_TRUE(db::exec(con, create)) << con.lastError().toStdString();
        }
        if (k.index) {
            ASSERT_TRUE(db::exec(con, k.index)) << con.lastError().toStdString();
        }
        ASSERT_TRUE(db::exec(con, "INSERT INTO tblCompMain (displayname, active) VALUES ('Old Company', '1')"));
        const schema::Result r = schema::ensure(con);
        if (k.taken) {
            EXPECT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_EQ(schema::storedVersion(con), schema::currentVersion());
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.message.contains(QString("is not a database of this program: ")
                                               + (pvtest::onPostgres() && k.pgSaid ? k.pgSaid : k.said),
                                           Qt::CaseInsensitive))
                << r.message.toStdString();
            EXPECT_EQ(schema::storedVersion(con), 0);
            EXPECT_FALSE(schema::tableExists(con, "tblAccount")) << "nothing written";
        }
    }
}

// An earlier installation whose columns are of other types the engine
// stores and gives alike (texts compared with their case or of a bounded
// length, whole numbers of 64 bits, amounts of any exactness from four
// decimals) is taken, and every update carries it to this version with its
// rows; one whose amounts are texts, which no update carries, is refused
// before anything is written, on either engine.
TEST_F(SchemaTest, AnEarlierInstallationIsTakenInTypesReadAlikeAndCarriedToThisVersion)
{
    const bool pg = pvtest::onPostgres();
    for (const bool textAmounts : {false, true}) {
        SCOPED_TRACE(textAmounts ? "amounts as text" : "types read alike");
        pvtest::TempDatabase earlier;
        Connection old("schema_test_alike");
        ASSERT_TRUE(old.open(earlier.connInfo()));
        for (const schema::Table& declared : schema::mainTables()) {
            QStringList defs;
            for (const schema::Column& c : declared.atVersion(1).columns) {
                const bool varchar = (c.name.size() % 2) == 0;
                switch (c.type) {
                case schema::ColumnType::Text: defs << c.name + (varchar ? " VARCHAR(250)" : " TEXT"); break;
                case schema::ColumnType::Integer: defs << c.name + " BIGINT"; break;
                case schema::ColumnType::Money:
                    defs << c.name + (textAmounts ? " TEXT" : pg ? " NUMERIC" : " DECIMAL(19,4)");
                    break;
                default: defs << schema::columnDefinition(c, old.engine()); break;
                }
            }
            ASSERT_TRUE(db::exec(old, QString("CREATE TABLE %1 (%2)").arg(declared.name, defs.join(", "))))
                << old.lastError().toStdString();
        }
        coretest::writeEarlierRows(old);
        ASSERT_FALSE(HasFatalFailure());
        const schema::Result r = schema::ensure(old);
        if (textAmounts) {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.message.contains("is not a database of this program: its table tblChequeDet is not the one "
                                           "this program makes: its column amt is "))
                << r.message.toStdString();
            EXPECT_EQ(schema::storedVersion(old), 0);
            EXPECT_EQ(db::scalar(old, "SELECT password1 FROM tblLogin").toString(), "old pass") << "nothing written";
            continue;
        }
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(schema::storedVersion(old), schema::currentVersion());
        EXPECT_EQ(db::scalar(old, "SELECT party FROM tblChequeDet WHERE cno = 7").toString(), "Old Payee");
        EXPECT_TRUE(verifyPassword("old pass", db::scalar(old, "SELECT password1 FROM tblLogin").toString()));
    }
}

// On PostgreSQL, where a type may bound what a column holds, an earlier
// installation whose column would refuse what this program's own updates
// write there (a password's hash, the catalogue's names and descriptions)
// or what it numbers (a voucher number past 32,767 in a smallint) is
// refused in words before anything is written, never left at a version
// between, refused at every start after; one whose bounds hold it is
// taken and carried to this version.
TEST_F(SchemaTest, AnEarlierInstallationWhoseColumnsCannotHoldWhatTheUpdatesWriteIsRefusedBeforeAnyWrite)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "SQLite bounds no text or whole number by its declared type";
    struct Case {
        const char* table;
        const char* column;
        const char* type;
        const char* said;   // nullptr: taken
    };
    const Case cases[] = {
        {"tblLogin", "password1", "VARCHAR(50)",
         "its column password1 holds at most 50 characters, fewer than the "},
        {"tblPBankDet", "bankname", "VARCHAR(3)", "its column bankname holds at most 3 characters, fewer than the "},
        {"tblPrinter", "descr", "VARCHAR(20)", "its column descr holds at most 20 characters, fewer than the "},
        {"tblPBankSettings", "fontName", "VARCHAR(4)", "its column fontname holds at most 4 characters, fewer than the "},
        {"tblPV", "pvno", "SMALLINT", "its column pvno is of the type smallint, which the database stores otherwise"},
        {"tblChequeDet", "CAutokey", "SMALLSERIAL PRIMARY KEY",
         "its column cautokey is of the type smallint, which the database stores otherwise"},
        {"tblLogin", "password1", "VARCHAR(100)", nullptr},
        {"tblPBankDet", "bankname", "VARCHAR(30)", nullptr},
        {"tblChequeDet", "party", "VARCHAR(12)", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(QString("%1.%2 %3").arg(k.table, k.column, k.type).toStdString());
        pvtest::TempDatabase earlier;
        Connection old("schema_test_bounded");
        ASSERT_TRUE(old.open(earlier.connInfo())) << old.lastError().toStdString();
        ASSERT_TRUE(db::exec(old, "CREATE EXTENSION IF NOT EXISTS citext"));
        for (const schema::Table& declared : schema::mainTables()) {
            QStringList defs;
            for (const schema::Column& c : declared.atVersion(1).columns)
                defs << (declared.name == k.table && c.name == k.column ? c.name + " " + k.type
                                                                       : schema::columnDefinition(c, old.engine()));
            ASSERT_TRUE(db::exec(old, QString("CREATE TABLE %1 (%2)").arg(declared.name, defs.join(", "))))
                << old.lastError().toStdString();
        }
        coretest::writeEarlierRows(old);
        ASSERT_FALSE(HasFatalFailure());
        const schema::Result r = schema::ensure(old);
        if (!k.said) {
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_EQ(schema::storedVersion(old), schema::currentVersion());
            EXPECT_TRUE(verifyPassword("old pass", db::scalar(old, "SELECT password1 FROM tblLogin").toString()));
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QString("is not a database of this program: ")))
            << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(k.said, Qt::CaseInsensitive)) << r.message.toStdString();
        EXPECT_FALSE(r.message.contains("error code")) << r.message.toStdString();
        EXPECT_EQ(schema::storedVersion(old), 0);
        EXPECT_EQ(db::scalar(old, "SELECT password1 FROM tblLogin").toString(), "old pass") << "nothing written";
        EXPECT_EQ(db::scalar(old, "SELECT count(*) FROM tblPrinter").toInt(), 0) << "nothing written";
        // Every start after says the same, and writes nothing either.
        const schema::Result again = schema::ensure(old);
        EXPECT_EQ(again.message, r.message);
        EXPECT_EQ(schema::storedVersion(old), 0);
    }
}

// An earlier installation nobody could log in to (its users table empty)
// is given one first user, "Admin" of its company, even by two desktops
// opening it at once: each update is brought about once.
TEST_F(SchemaTest, AnEarlierInstallationWithoutUsersOpenedByTwoDesktopsGetsOneFirstUser)
{
    if (pvtest::onPostgres()) {
        ASSERT_TRUE(db::exec(con, "CREATE EXTENSION IF NOT EXISTS citext"));
    }
    for (const schema::Table& declared : schema::mainTables())
        ASSERT_TRUE(db::exec(con, schema::createTableStatement(declared.atVersion(1), con.engine())));
    coretest::writeEarlierRows(con);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(db::exec(con, "DELETE FROM tblLogin"));
    pvtest::onDesktops(tdb.connInfo(), 2, [](Connection& own, int) {
        const schema::Result r = schema::ensure(own);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
    });
    db::RecordSet rs(con);
    ASSERT_TRUE(rs.open("SELECT compAutokey, username1, usertype FROM tblLogin"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.integer(0), 1);
    EXPECT_EQ(rs.text(1), "Admin");
    EXPECT_EQ(rs.text(2), "Admin");
    EXPECT_TRUE(verifyPassword("", db::scalar(con, "SELECT password1 FROM tblLogin").toString()))
        << "the site's initial password, empty by default";
}

// The first user of an earlier installation without users belongs to a
// company the login lists (an active one), not to one made inactive before
// it, which no name offered to the clerk reaches; of a name held twice, to
// the company the name reaches.
TEST_F(SchemaTest, AnEarlierInstallationWithoutUsersGetsItsFirstUserInACompanyTheLoginLists)
{
    if (pvtest::onPostgres()) {
        ASSERT_TRUE(db::exec(con, "CREATE EXTENSION IF NOT EXISTS citext"));
    }
    for (const schema::Table& declared : schema::mainTables())
        ASSERT_TRUE(db::exec(con, schema::createTableStatement(declared.atVersion(1), con.engine())));
    for (const char* sql : {"INSERT INTO tblCompMain (displayname, active) VALUES ('Closed Ltd', '0')",
                            "INSERT INTO tblCompMain (displayname, active) VALUES ('', '1')",
                            "INSERT INTO tblCompMain (displayname, active) VALUES ('Closed Ltd', '1')",
                            "INSERT INTO tblCompMain (displayname, active) VALUES ('Open Ltd', '1')"})
        ASSERT_TRUE(db::exec(con, sql)) << con.lastError().toStdString();
    const schema::Result r = schema::ensure(con);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::RecordSet rs(con);
    ASSERT_TRUE(rs.open("SELECT compAutokey, username1 FROM tblLogin"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.integer(0), 4) << "Open Ltd, the first active company a name reaches";
    EXPECT_EQ(rs.text(1), "Admin");
}

// An update the database refuses (here another program's view where the
// kept totals' table goes) is said in words, at every opening: which
// version, what the database said of it, and that the database stays
// whole at the version before; never the engine's text or the statement.
TEST_F(SchemaTest, AnUpdateTheDatabaseRefusesIsSaidInWordsAndLeavesItWholeAtItsVersion)
{
    ASSERT_TRUE(schema::ensure(con, 8).ok);
    ASSERT_TRUE(db::exec(con, "CREATE VIEW tblChequeTotals AS SELECT 1 AS x"));
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        const schema::Result r = schema::ensure(con);
        EXPECT_FALSE(r.ok);
        // On the server, what stopped it: another program's object where
        // the update makes its table.
        EXPECT_TRUE(r.message.startsWith(pvtest::onPostgres()
                                             ? "The database could not be brought to version 9:\nThe database refused "
                                               "this step: an object of another kind than a table, another program's, "
                                               "stands under the name of a table this step makes or changes (its "
                                               "error code 42809)."
                                             : "The database could not be brought to version 9:\nThe database refused "
                                               "this step (its error code "))
            << r.message.toStdString();
        EXPECT_TRUE(r.message.endsWith("It stays at version 8, whole: nothing of this update was kept."))
            << r.message.toStdString();
        for (const char* driverText : {"DROP", "view", "VIEW", "tblChequeTotals", "ERROR", "Unable"})
            EXPECT_FALSE(r.message.contains(driverText)) << driverText;
        EXPECT_EQ(schema::storedVersion(con), 8);
    }
}

TEST(ImageSchemaTest, PictureTableKeepsBytes)
{
    Connection img("image_test");
    ASSERT_TRUE(coretest::openSqliteFile(img, "imData.mdb"));
    ASSERT_TRUE(schema::ensureImageSchema(img).ok);
    ASSERT_TRUE(schema::ensureImageSchema(img).ok);
    EXPECT_EQ(schema::storedColumns(img, "tblimg").value(), QStringList({"imgAutokey", "bankautokey", "imgdata"}));
    const QByteArray bytes("\xff\xd8\x00\x01\x80jpeg\x00", 10);
    ASSERT_TRUE(db::insert(img, "tblimg", {{"bankautokey", 3}, {"imgdata", bytes}}).isValid());
    EXPECT_EQ(db::scalar(img, "SELECT imgdata FROM tblimg WHERE bankautokey = 3").toByteArray(), bytes);
    img.close();
}

// The picture table is made only in a database that holds nothing yet:
// another program's database at the pictures' path is refused in words and
// left as it was, also where the program never had a pictures file.
TEST(ImageSchemaTest, ThePictureTableIsMadeOnlyWhereNothingIsYet)
{
    Connection other("image_other");
    ASSERT_TRUE(coretest::openSqliteFile(other, "imData.mdb"));
    ASSERT_TRUE(db::exec(other, "CREATE TABLE notes (x TEXT)"));
    const schema::Result r = schema::ensureImageSchema(other);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("it has no table tblimg") && r.message.contains("Nothing was written to it"))
        << r.message.toStdString();
    EXPECT_FALSE(schema::tableExists(other, "tblimg"));
    EXPECT_TRUE(schema::tableExists(other, "notes"));
}

TEST(PasswordTest, HashesVerifyOnlyTheirPassword)
{
    struct Case {
        QString password, typed;
        bool matches;
    };
    const Case cases[] = {
        {"", "", true},          {"", " ", false},       {"Secret", "secret", false},
        {"pässwörd", "pässwörd", true}, {"a b", "a b", true}, {"abc", "abcd", false},
    };
    for (const Case& c : cases) {
        const QString h = hashPassword(c.password);
        ASSERT_TRUE(isPasswordHash(h));
        EXPECT_EQ(verifyPassword(c.typed, h), c.matches) << c.password.toStdString() << " / " << c.typed.toStdString();
    }
    // A value kept as typed is no hash and matches nothing.
    EXPECT_FALSE(isPasswordHash("pw"));
    EXPECT_FALSE(verifyPassword("pw", "pw"));
    EXPECT_NE(hashPassword("x"), hashPassword("x"));
}

} // namespace
