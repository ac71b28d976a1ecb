// The process's list of a company's payees: a list that took in the logged
// changes is the list read whole, whoever wrote them and however they
// interleaved; a list the log can no longer bring up to date is read whole.
#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QMap>
#include <QSqlQuery>
#include <QThread>
#include <functional>
#include <tuple>
#include <gtest/gtest.h>

#include "core/controlhelpers.h"
#include "data/payeelist.h"
#include "data/schema.h"
#include "desktops.h"
#include "testenv.h"

using namespace pv;
using payees::PayeeCache;
using payees::PayeeListPtr;
using Read = PayeeCache::Read;

namespace {

class PayeeListTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(con().open(tdb.connInfo()));
        ASSERT_TRUE(schema::ensure(con()).ok);
        ASSERT_TRUE(other.open(tdb.connInfo()));
    }

    static db::Connection& con() { return db::mainCon(); }

    qint64 payee(db::Connection& c, const QVariant& comp, const QVariant& name, const char* active = "1")
    {
        return db::insert(c, "tblPartyName", {{"compAutokey", comp}, {"partyname", name}, {"active", active}},
                          "partyAutokey")
            .toLongLong();
    }

    // The company's names as a list read whole sees them.
    static QStringList wholeList(db::Connection& c, qint64 company)
    {
        PayeeCache fresh;
        const PayeeListPtr list = fresh.current(c, company);
        EXPECT_EQ(fresh.lastRead(), Read::Whole);
        return list ? list->boxNames() : QStringList{QStringLiteral("(unreadable)")};
    }

    static qint64 newestLogStamp(db::Connection& c)
    {
        return db::scalar(c, "SELECT stamp FROM tblPartyLog ORDER BY logKey DESC LIMIT 1").toLongLong();
    }

    pvtest::TempDatabase tdb;
    db::Connection other{QStringLiteral("other-desktop")};
};

} // namespace

TEST_F(PayeeListTest, ChangesTakenInGiveTheListReadWhole)
{
    // Company 1 is ours, 2 another, 0 the shared payees.
    QMap<QString, qint64> key;
    for (const auto& [name, comp, active] : {std::tuple{"Acme", 1, "1"}, {"acme", 1, "1"}, {"Dup", 1, "1"},
                                             {"Dup", 1, "1"}, {"Zed", 1, "0"}, {"Beta", 2, "1"}, {"Shared", 0, "1"}}) {
        const qint64 k = payee(con(), comp, name, active);
        ASSERT_GT(k, 0) << con().lastError().toStdString();
        key.insert(QString::fromLatin1(name) + (key.contains(QLatin1String(name)) ? "2" : ""), k);
    }
    PayeeCache cache;
    PayeeListPtr list = cache.current(con(), 1);
    ASSERT_TRUE(list);
    EXPECT_EQ(cache.lastRead(), Read::Whole);
    EXPECT_EQ(list->boxNames(), QStringList({"Acme", "acme", "Dup", "Dup", "Shared"}));
    EXPECT_EQ(cache.current(con(), 1), list) << "nothing changed: the same list";
    EXPECT_EQ(cache.lastRead(), Read::Unchanged);

    struct Change {
        const char* what;
        QString sql;
        QVariantList params;
    };
    const Change changes[] = {
        {"insert", "INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (1, 'Gamma', '1')", {}},
        {"insert alike but for letter case", "INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (1, 'ACME', '1')", {}},
        {"insert in another company", "INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (2, 'Delta', '1')", {}},
        {"insert shared", "INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (0, 'omega', '1')", {}},
        {"insert without a name", "INSERT INTO tblPartyName (compAutokey, active) VALUES (1, '1')", {}},
        {"rename in letter case only", "UPDATE tblPartyName SET partyname = 'ACME' WHERE partyAutokey = ?", {key["Acme"]}},
        {"deactivate", "UPDATE tblPartyName SET active = '0' WHERE partyAutokey = ?", {key["acme"]}},
        {"reactivate", "UPDATE tblPartyName SET active = '1' WHERE partyAutokey = ?", {key["Zed"]}},
        {"change nothing visible", "UPDATE tblPartyName SET active = '1' WHERE partyAutokey = ?", {key["Zed"]}},
        {"delete one of two alike", "DELETE FROM tblPartyName WHERE partyAutokey = ?", {key["Dup2"]}},
        {"move into the company", "UPDATE tblPartyName SET compAutokey = 1 WHERE partyAutokey = ?", {key["Beta"]}},
        {"move shared to another company", "UPDATE tblPartyName SET compAutokey = 2 WHERE partyAutokey = ?", {key["Shared"]}},
        {"rename to a name there", "UPDATE tblPartyName SET partyname = 'Dup' WHERE partyname = 'Gamma'", {}},
        {"rename an inactive one", "UPDATE tblPartyName SET partyname = 'acme two' WHERE partyAutokey = ?", {key["acme"]}},
        {"many rows in one statement", "UPDATE tblPartyName SET partyname = partyname || ' Ltd' WHERE compAutokey = 1", {}},
        {"swap names in one statement",
         "UPDATE tblPartyName SET partyname = CASE WHEN partyAutokey = ? THEN 'Dup Ltd' ELSE 'Zed Ltd' END "
         "WHERE partyAutokey IN (?, ?)",
         {key["Zed"], key["Zed"], key["Dup"]}},
        {"delete a company's payees", "DELETE FROM tblPartyName WHERE compAutokey = 2", {}},
        {"delete shared", "DELETE FROM tblPartyName WHERE compAutokey = 0", {}},
    };
    int n = 0;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // This desktop's changes and another's, in turn.
        db::Connection& writer = n++ % 2 ? con() : other;
        ASSERT_TRUE(db::exec(writer, c.sql, c.params)) << writer.lastError().toStdString();
        list = cache.current(con(), 1);
        ASSERT_TRUE(list) << con().lastError().toStdString();
        EXPECT_EQ(cache.lastRead(), Read::Changes);
        EXPECT_EQ(list->boxNames(), wholeList(con(), 1));
    }
    EXPECT_EQ(list->boxNames(), QStringList({"", "ACME Ltd", "ACME Ltd", "Beta Ltd", "Dup Ltd", "Dup Ltd", "Zed Ltd"}));
    // The list of another company is read whole.
    ASSERT_GT(payee(con(), 2, "Other"), 0);
    EXPECT_EQ(cache.current(con(), 2)->boxNames(), QStringList({"Other"}));
    EXPECT_EQ(cache.lastRead(), Read::Whole);
}

// Desktops writing at once while one reads over and over: every reading
// succeeds, and the list kept up to date is the list read whole.
TEST_F(PayeeListTest, DesktopsWritingAtOnceLeaveTheListRight)
{
    PayeeCache cache;
    ASSERT_TRUE(cache.current(con(), 1));
    QAtomicInt writing = 3, failures = 0, reads = 0;
    pvtest::onDesktops(tdb.connInfo(), 4, [&](db::Connection& c, int desk) {
        if (desk == 3) {
            // The reader, on its own connection, until the writers are done.
            while (writing.loadAcquire() > 0) {
                if (!cache.current(c, 1)) {
                    failures.fetchAndAddRelaxed(1);
                    ADD_FAILURE() << c.lastError().toStdString();
                    return;
                }
                reads.fetchAndAddRelease(1);
            }
            return;
        }
        // The writers start once the reader has read: on a loaded machine the
        // reader's thread may otherwise come up after every write is done.
        QDeadlineTimer readerUp(pvtest::patienceMs);
        while (reads.loadAcquire() == 0 && failures.loadRelaxed() == 0 && !readerUp.hasExpired())
            QThread::msleep(1);
        for (int i = 0; i < 150; ++i) {
            const QString name = QStringLiteral("Desk %1 payee %2").arg(desk).arg(i);
            const bool ok = i % 3 == 2
                ? db::exec(c, "UPDATE tblPartyName SET partyname = partyname || ' renamed', compAutokey = ? "
                              "WHERE partyname = ?",
                           {i % 2, QStringLiteral("Desk %1 payee %2").arg(desk).arg(i - 1)})
                : db::insert(c, "tblPartyName", {{"compAutokey", desk == 2 ? 0 : 1}, {"partyname", name}, {"active", "1"}})
                      .isValid();
            if (!ok) {
                failures.fetchAndAddRelaxed(1);
                ADD_FAILURE() << c.lastError().toStdString();
                break;
            }
        }
        writing.fetchAndSubRelease(1);
    });
    ASSERT_EQ(failures.loadRelaxed(), 0);
    EXPECT_GT(reads.loadRelaxed(), 0);
    const PayeeListPtr list = cache.current(con(), 1);
    ASSERT_TRUE(list);
    EXPECT_NE(cache.lastRead(), Read::Whole) << "the changes were in the log";
    EXPECT_EQ(list->boxNames(), wholeList(con(), 1));
    EXPECT_EQ(list->boxNames().size(), 300);
}

// A change that commits after a later one could be read: the list has to
// take it in still. The second desktop's change waits for the first's
// commit, so the log's order is the order of the commits.
TEST_F(PayeeListTest, AChangeCommittedLateIsNotSkipped)
{
    db::Connection reader(QStringLiteral("reader"));
    ASSERT_TRUE(reader.open(tdb.connInfo()));
    PayeeCache cache;
    ASSERT_TRUE(cache.current(reader, 1));

    auto first = std::make_unique<db::Transaction>(other);
    ASSERT_TRUE(first->ok());
    ASSERT_GT(payee(other, 1, "First"), 0) << other.lastError().toStdString();
    QThread* second = QThread::create([&] {
        db::Connection own(QStringLiteral("second-desktop"));
        EXPECT_TRUE(own.open(tdb.connInfo()) && payee(own, 1, "Second") > 0) << own.lastError().toStdString();
    });
    second->start();
    // The second change either waits for the first or is through (SQLite's
    // writers wait for the file's lock, which the reader cannot see).
    auto waiting = [&] {
        return pvtest::onPostgres()
            && db::scalar(reader, "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                  "AND wait_event_type = 'Lock'")
                       .toInt()
                > 0;
    };
    while (pvtest::onPostgres() && !second->isFinished() && !waiting())
        QThread::msleep(5);
    ASSERT_TRUE(cache.current(reader, 1)) << reader.lastError().toStdString();
    ASSERT_TRUE(first->commit());
    first.reset();
    second->wait();
    delete second;

    const PayeeListPtr list = cache.current(reader, 1);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->boxNames(), QStringList({"First", "Second"}));
    EXPECT_EQ(list->boxNames(), wholeList(reader, 1));
}

// The list cannot be brought up to date from the log: the change it holds
// was pruned, undone, or belongs to another database. It is read whole.
TEST_F(PayeeListTest, AListTheLogCannotReachIsReadWhole)
{
    ASSERT_GT(payee(con(), 1, "Kept"), 0);
    PayeeCache cache;
    ASSERT_TRUE(cache.current(con(), 1));

    // Pruned: thousands of changes later the log has let its row go.
    const QString many = QStringLiteral(
        "INSERT INTO tblPartyName (compAutokey, partyname, active) SELECT 1, 'Bulk ' || k.partyAutokey, '1' "
        "FROM tblPartyName k CROSS JOIN (SELECT 1 AS x UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) m "
        "LIMIT 4000");
    for (int i = 0; i < 12; ++i)   // doubling up to 4000 rows a statement
        ASSERT_TRUE(db::exec(other, many)) << other.lastError().toStdString();
    EXPECT_LT(db::scalar(con(), "SELECT count(*) FROM tblPartyLog").toInt(), 6000) << "the log is kept short";
    PayeeListPtr list = cache.current(con(), 1);
    ASSERT_TRUE(list);
    EXPECT_EQ(cache.lastRead(), Read::Whole);
    EXPECT_EQ(list->boxNames(), wholeList(con(), 1));

    // Undone: the list took in a change that was rolled back, as after a
    // restore of an earlier copy; the log then goes on without it.
    {
        db::Transaction tx(con());
        ASSERT_GT(payee(con(), 1, "Undone"), 0);
        list = cache.current(con(), 1);
        ASSERT_TRUE(list);
        EXPECT_EQ(cache.lastRead(), Read::Changes);
        EXPECT_TRUE(list->boxNames().contains("Undone"));
    }
    ASSERT_GT(payee(other, 1, "After"), 0);
    list = cache.current(con(), 1);
    ASSERT_TRUE(list);
    EXPECT_EQ(cache.lastRead(), Read::Whole);
    EXPECT_FALSE(list->boxNames().contains("Undone"));
    EXPECT_EQ(list->boxNames(), wholeList(con(), 1));

    // Another database.
    pvtest::TempDatabase second;
    db::Connection there(QStringLiteral("second-database"));
    ASSERT_TRUE(there.open(second.connInfo()));
    ASSERT_TRUE(schema::ensure(there).ok);
    for (int i = 0; i < 3; ++i)
        ASSERT_GT(payee(there, 1, QStringLiteral("There %1").arg(i)), 0);
    list = cache.current(there, 1);
    ASSERT_TRUE(list);
    EXPECT_EQ(cache.lastRead(), Read::Whole);
    EXPECT_EQ(list->boxNames(), QStringList({"There 0", "There 1", "There 2"}));
}

// An existing database with payees brought to the log: its lists start from
// the stamp it had, and take in the changes after.
TEST_F(PayeeListTest, TheLogStartsOnADatabaseThatHasPayees)
{
    pvtest::TempDatabase older;
    db::Connection c(QStringLiteral("older"));
    ASSERT_TRUE(c.open(older.connInfo()));
    ASSERT_TRUE(schema::ensure(c, 12).ok);
    for (const auto& [comp, name, active] : {std::tuple{1, "Old One", "1"}, {0, "old shared", "1"}, {1, "Gone", "0"}, {2, "Elsewhere", "1"}})
        ASSERT_GT(payee(c, comp, name, active), 0) << c.lastError().toStdString();
    const qint64 stamp = db::scalar(c, "SELECT stamp FROM tblPartyStamp").toLongLong();

    ASSERT_TRUE(schema::ensure(c).ok);
    EXPECT_EQ(schema::storedVersion(c), schema::currentVersion());
    EXPECT_EQ(db::scalar(c, "SELECT count(*) FROM tblPartyLog").toInt(), 1);
    EXPECT_EQ(newestLogStamp(c), stamp);
    EXPECT_FALSE(schema::tableExists(c, "tblPartyStamp")) << "the newest change's stamp took its place";
    PayeeCache cache;
    PayeeListPtr list = cache.current(c, 1);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->boxNames(), QStringList({"Old One", "old shared"}));

    ASSERT_TRUE(db::exec(c, "UPDATE tblPartyName SET active = '1' WHERE partyname = 'Gone'"));
    list = cache.current(c, 1);
    ASSERT_TRUE(list);
    EXPECT_EQ(cache.lastRead(), Read::Changes);
    EXPECT_EQ(list->boxNames(), QStringList({"Gone", "Old One", "old shared"}));
    EXPECT_EQ(db::scalar(c, "SELECT count(*) FROM tblPartyLog").toInt(), 2) << "one row a change, nothing twice";
    EXPECT_NE(newestLogStamp(c), stamp);
}

// The log's naming of the changed payee row, brought to a database that
// has a log, and brought again to one that has it already (its version
// written back): each change logs one row, naming its payee.
TEST_F(PayeeListTest, TheLogNamesTheChangedRowAlsoWhenBroughtAgain)
{
    pvtest::TempDatabase older;
    db::Connection c(QStringLiteral("older"));
    ASSERT_TRUE(c.open(older.connInfo()));
    ASSERT_TRUE(schema::ensure(c, 13).ok);
    const qint64 before = payee(c, 1, "Before");
    ASSERT_GT(before, 0);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "brought again" : "brought");
        if (pass) {
            ASSERT_TRUE(db::exec(c, "UPDATE tblSchemaVersion SET version = 13"));
        }
        ASSERT_TRUE(schema::ensure(c).ok);
        EXPECT_EQ(schema::storedVersion(c), schema::currentVersion());
        EXPECT_EQ(schema::storedColumns(c, "tblPartyLog").value().filter("partyKey", Qt::CaseInsensitive).size(), 1);
        const qint64 logged = db::scalar(c, "SELECT MAX(logKey) FROM tblPartyLog").toLongLong();
        const qint64 added = payee(c, 1, QStringLiteral("Added %1").arg(pass));
        ASSERT_TRUE(db::exec(c, "UPDATE tblPartyName SET active = '0' WHERE partyAutokey = ?", {before}));
        ASSERT_TRUE(db::exec(c, "DELETE FROM tblPartyName WHERE partyAutokey = ?", {added}));
        QStringList rows;
        ASSERT_TRUE(db::forEachRow(c, "SELECT partyKey, oldName, newName FROM tblPartyLog WHERE logKey > ? ORDER BY logKey",
                                   {logged}, [&](const QSqlQuery& q) {
                                       rows << QStringLiteral("%1|%2|%3")
                                                   .arg(q.value(0).toLongLong())
                                                   .arg(q.value(1).toString(), q.value(2).toString());
                                   }));
        EXPECT_EQ(rows, (QStringList{QStringLiteral("%1||Added %2").arg(added).arg(pass),
                                     QStringLiteral("%1|Before|").arg(before),
                                     QStringLiteral("%1|Added %2|").arg(added).arg(pass)}));
        ASSERT_TRUE(db::exec(c, "UPDATE tblPartyName SET active = '1' WHERE partyAutokey = ?", {before}));
    }
}

// What each kind of payee box offers, made from the list, is what its own
// statement reads, after each change of another desktop or this one: the
// boxes take only a stored active of exactly '1', the payee list any
// stored 1.
TEST_F(PayeeListTest, TheBoxesNamesAreWhatTheirStatementsRead)
{
    for (const auto& [comp, name, active] :
         {std::tuple{1, "beta", "1"}, {1, "Alpha", "1"}, {0, "alpha", "1"}, {1, "Odd", " 1"}, {1, "Off", "0"},
          {2, "Elsewhere", "1"}, {0, "Shared", "1"}, {1, "Alpha", "1"}})
        ASSERT_GT(payee(con(), comp, name, active), 0);
    auto read = [](const QString& sql, bool sorted) {
        QStringList names;
        EXPECT_TRUE(db::forEachRow(con(), sql, {1}, [&](const QSqlQuery& q) { names << q.value(0).toString(); }));
        if (sorted)
            sortWithoutCase(names);
        return names;
    };
    struct Change {
        const char* what;
        QString sql;
    };
    const Change changes[] = {
        {"as stored", {}},
        {"add", "INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (1, 'Added', '1')"},
        {"rename", "UPDATE tblPartyName SET partyname = 'Zulu' WHERE partyname = 'beta'"},
        {"deactivate", "UPDATE tblPartyName SET active = '0' WHERE partyname = 'Shared'"},
        {"activate the odd flag", "UPDATE tblPartyName SET active = '1' WHERE partyname = 'Odd'"},
        {"move a shared one in", "UPDATE tblPartyName SET compAutokey = 1 WHERE partyname = 'alpha'"},
        {"delete", "DELETE FROM tblPartyName WHERE partyname = 'Off'"},
    };
    PayeeCache cache;
    int n = 0;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        db::Connection& writer = n++ % 2 ? con() : other;
        if (!c.sql.isEmpty()) {
            ASSERT_TRUE(db::exec(writer, c.sql)) << writer.lastError().toStdString();
        }
        const PayeeListPtr list = cache.current(con(), 1);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->boxNames(), read("SELECT partyname FROM tblPartyName WHERE active = '1' "
                                         "AND (compAutokey = ? OR compAutokey = 0)", true));
        EXPECT_EQ(list->ownBoxNames(), read("SELECT partyname FROM tblPartyName WHERE active = '1' AND compAutokey = ?", true));
        EXPECT_EQ(list->ownNamesByKey(), read("SELECT partyname FROM tblPartyName WHERE compAutokey = ? ORDER BY partyAutokey", false));
        QStringList listed;
        for (const payees::Payee& p : list->rows)
            listed << p.name + (p.active ? "|Yes" : "|No");
        EXPECT_EQ(listed.filter("Odd"), QStringList{"Odd|Yes"}) << "the payee list reads any stored 1 as active";
    }
}
