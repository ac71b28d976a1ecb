/*
 * Checks that the start-up probes bring a database stored by an earlier version up to the declared
 * schema, and report each change in a dialog. Each test opens a connection to its own temporary
 * database, and `runAll` runs the status check followed by every splash probe in turn. `createOld`
 * builds a table cut down to its first columns. `lowerColumns` and `declared` compare stored and
 * declared column names without regard to case. The tests judge the results by the dialog messages
 * the scripted dialogs capture.
 */
#include <gtest/gtest.h>

#include "data/probes.h"
#include "data/schema.h"
#include "coretest.h"
#include "scripted_dialogs.h"
#include "testenv.h"

using namespace pv;

namespace {

class ProbesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(con.open(tdb.connInfo())) << con.lastError().toStdString(); }
    void TearDown() override { con.close(); }

    void runAll()
    {
        probes::checkStatus(con);
        for (probes::Probe p : probes::splashProbes())
            p(con);
    }

    // A table as an earlier version stored it: its first `keep` columns.
    void createOld(const QString& table, int keep)
    {
        // The declared table is copied, so resizing it leaves the schema's own definition
        // unchanged.
        schema::Table t = *schema::findTable(table);
        t.columns.resize(keep);
        ASSERT_TRUE(db::exec(con, schema::createTableStatement(t, con.engine()))) << con.lastError().toStdString();
    }

    QStringList lowerColumns(const QString& table) { return coretest::lowered(schema::storedColumns(con, table).value()); }
    QStringList declared(const QString& table) { return coretest::lowered(schema::findTable(table)->columnNames()); }

    pvtest::TempDatabase tdb;
    db::Connection con{"probes_test"};
};

TEST_F(ProbesTest, CurrentDatabaseShowsNothing)
{
    // Bringing the database to the current version first means the probes should find nothing left
    // to add.
    ASSERT_TRUE(schema::ensure(con).ok);
    runAll();
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join("|").toStdString();
}

TEST_F(ProbesTest, EarlierDatabaseIsBroughtUpToDateOnce)
{
    if (pvtest::onPostgres()) {
        // On PostgreSQL the created tables may declare citext columns, so the extension has to
        // exist before `createOld` runs.
        ASSERT_TRUE(db::exec(con, "CREATE EXTENSION IF NOT EXISTS citext"));
    }
    createOld("tblChequeDet", 13);
    createOld("tblBankSettings", 13);
    ASSERT_TRUE(schema::ensure(con).ok);
    struct Row {
        QVariant amtRec;
        const char* status;
    };
    // `status` is expected to be "Printed" where amtRec is 0 or null, and "Issued" where it is 250
    // or 0.75.
    const Row rows[] = {{"0", "Printed"}, {"250", "Issued"}, {"0.75", "Issued"}, {QVariant(), "Printed"}};
    for (const Row& r : rows)
        ASSERT_TRUE(db::insert(con, "tblChequeDet", {{"party", "p"}, {"amt", "1"}, {"amtRec", r.amtRec}}).isValid());

    runAll();
    // Exactly six dialogs are expected, each of them "Database Updated".
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList(6, "Database Updated"));
    for (const char* t : {"tblChequeDet", "tblBankSettings", "tblPVDet", "tblRVDet"})
        EXPECT_EQ(lowerColumns(t), declared(t)) << t;

    db::RecordSet rs(con);
    ASSERT_TRUE(rs.open("SELECT status, sec FROM tblChequeDet ORDER BY CAutokey"));
    ASSERT_EQ(rs.recordCount(), 4);
    for (const Row& r : rows) {
        EXPECT_EQ(rs.text(0), r.status) << rs.position();
        EXPECT_EQ(rs.text(1), "0");
        rs.moveNext();
    }

    // Clearing the captured dialogs lets the second run prove that the probes change nothing once
    // they have run.
    pvtest::dialogs().clear();
    runAll();
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join("|").toStdString();
}

TEST_F(ProbesTest, OnlyTheMissingPartsAreAdded)
{
    ASSERT_TRUE(schema::ensure(con).ok);
    ASSERT_TRUE(db::exec(con, "DROP TABLE tblPVDet"));
    // Only the voucher-details probe runs here, so the single message comes from recreating
    // tblPVDet.
    probes::checkVoucherDetails(con);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Database Updated"});
    EXPECT_EQ(lowerColumns("tblPVDet"), declared("tblPVDet"));
}

TEST_F(ProbesTest, WithoutConnectionOnlyTheTableFixReports)
{
    // With the connection closed, only one probe reports, and its text says the database is not
    // open.
    con.close();
    runAll();
    ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
    EXPECT_NE(pvtest::dialogs().lastText(), "Database Updated");
    EXPECT_TRUE(pvtest::dialogs().lastText().contains("not open"));
}

} // namespace
