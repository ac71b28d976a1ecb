#include <gtest/gtest.h>

#include "platform/db.h"
#include "testenv.h"

using namespace pv::db;

namespace {

class DbTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mainCon().open(tdb.connInfo())) << mainCon().lastError().toStdString();
        const bool pg = mainCon().engine() == Engine::Postgres;
        const QString key = pg ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
        const QString text = pg ? "CITEXT" : "TEXT COLLATE NOCASE";
        if (pg) {
            ASSERT_TRUE(exec(mainCon(), "CREATE EXTENSION IF NOT EXISTS citext")) << mainCon().lastError().toStdString();
        }
        ASSERT_TRUE(exec(mainCon(), QString("CREATE TABLE tblT (TAutokey %1, userName %2, amt NUMERIC(19,4), cdate DATE)")
                                        .arg(key, text)))
            << mainCon().lastError().toStdString();
    }
    pvtest::TempDatabase tdb;
};

TEST_F(DbTest, FieldsByPositionAndNameIgnoringCase)
{
    QVariant k = insert(mainCon(), "tblT", {{"userName", "ADMIN"}, {"amt", moneyValue(mainCon(), pv::Currency::fromUnits(12345678))}, {"cdate", QDate(2026, 12, 14)}}, "TAutokey");
    ASSERT_TRUE(k.isValid()) << mainCon().lastError().toStdString();
    EXPECT_EQ(k.toInt(), 1);
    EXPECT_EQ(insert(mainCon(), "tblT", {{"userName", "other"}}, "TAutokey").toInt(), 2);

    RecordSet rs(mainCon());
    ASSERT_TRUE(rs.open("SELECT * FROM tblT WHERE username = ? ORDER BY TAutokey", {"admin"}));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text(1), "ADMIN");
    EXPECT_EQ(rs.text("USERNAME"), "ADMIN");
    EXPECT_EQ(rs.money("Amt"), pv::Currency::fromUnits(12345678));
    EXPECT_EQ(rs.date("cdate"), QDate(2026, 12, 14));
    EXPECT_FALSE(rs.eof());
    rs.moveNext();
    EXPECT_TRUE(rs.eof());

    // LIKE ignores case too, and dates compare as dates.
    EXPECT_EQ(scalar(mainCon(), "SELECT count(*) FROM tblT WHERE userName LIKE ?", {"adm%"}).toInt(), 1);
    EXPECT_EQ(scalar(mainCon(), "SELECT count(*) FROM tblT WHERE cdate >= ? AND cdate <= ?", {QDate(2026, 12, 1), QDate(2026, 12, 31)}).toInt(), 1);
}

TEST_F(DbTest, UpdateCurrentRowAndStatementFailure)
{
    insert(mainCon(), "tblT", {{"userName", "a"}});
    RecordSet rs(mainCon());
    ASSERT_TRUE(rs.open("SELECT * FROM tblT"));
    ASSERT_TRUE(rs.updateCurrent("tblT", "TAutokey", {{"userName", "b"}}));
    EXPECT_EQ(rs.text("userName"), "b");
    EXPECT_EQ(scalar(mainCon(), "SELECT userName FROM tblT").toString(), "b");

    EXPECT_FALSE(rs.open("SELECT nosuchcolumn FROM tblT"));
    EXPECT_TRUE(rs.lastError().contains("nosuchcolumn")) << rs.lastError().toStdString();
}

TEST_F(DbTest, TransactionRollsBackUnlessCommitted)
{
    {
        Transaction t(mainCon());
        ASSERT_TRUE(t.ok());
        insert(mainCon(), "tblT", {{"userName", "x"}});
        insert(mainCon(), "tblT", {{"userName", "y"}});
    }
    EXPECT_EQ(scalar(mainCon(), "SELECT count(*) FROM tblT").toInt(), 0);
    {
        Transaction t(mainCon());
        insert(mainCon(), "tblT", {{"userName", "x"}});
        EXPECT_TRUE(t.commit());
    }
    EXPECT_EQ(scalar(mainCon(), "SELECT count(*) FROM tblT").toInt(), 1);
}

TEST_F(DbTest, BoundValuesAreNeverStatementText)
{
    const QString hostile = "x'); DROP TABLE tblT; --";
    ASSERT_TRUE(insert(mainCon(), "tblT", {{"userName", hostile}}).isValid());
    EXPECT_EQ(scalar(mainCon(), "SELECT userName FROM tblT WHERE userName = ?", {hostile}).toString(), hostile);
}

} // namespace
