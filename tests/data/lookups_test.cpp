/*
 * Tests the account and cheque lookups and the payee-list watch, each test on its own temporary
 * database. The fixture opens the database, ensures the schema, adds three accounts and one
 * bank-settings row, and leaves the session on company 1. Tests that look things up by label set
 * session().curCompAutokey to the company they query. The failure test closes the connection
 * first, so every later query in it fails.
 */
#include <functional>
#include <gtest/gtest.h>

#include "core/session.h"
#include "data/lookups.h"
#include "data/schema.h"
#include "testenv.h"

using namespace pv;

namespace {

class LookupsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db::mainCon().open(tdb.connInfo()));
        ASSERT_TRUE(schema::ensure(db::mainCon()).ok);
        // emirates and otherCompany share AccNo and AccBank, so a label finds one or the other
        // only through the session's company.
        emirates = account(1, "Emirates", "0123", "EBI-0123");
        otherCompany = account(2, "Other Bank", "0123", "EBI-0123");
        // The empty Bank name gives the caption " (9)" and makes getBankByAutokey fall back to the
        // key.
        noName = account(1, "", "9", "XYZ-9");
        // Only emirates gets an ar value, so getAccSub gives "1000" for it and "" for every other
        // label.
        ASSERT_TRUE(db::insert(db::mainCon(), "tblBankSettings", {{"AccAutokey", emirates}, {"ar", "1000"}}).isValid());
        session().curCompAutokey = 1;
    }

    qint64 account(int comp, const QString& bank, const QString& no, const QString& accBank)
    {
        return db::insert(db::mainCon(), "tblAccount",
                          {{"compAutokey", comp}, {"Bank", bank}, {"AccNo", no}, {"AccBank", accBank}, {"active", "1"}},
                          "AccAutokey")
            .toLongLong();
    }

    // Every cheque is stored under company 1 with amt "10"; a nonzero amtRec marks it as received.
    void cheque(qint64 acc, int cno, const char* amtRec)
    {
        ASSERT_TRUE(db::insert(db::mainCon(), "tblChequeDet",
                               {{"AccAutokey", acc}, {"compAutokey", 1}, {"cno", cno}, {"amt", "10"}, {"amtRec", amtRec}})
                        .isValid());
    }

    pvtest::TempDatabase tdb;
    qint64 emirates = 0, otherCompany = 0, noName = 0;
};

TEST_F(LookupsTest, ByLabelWithinTheCurrentCompany)
{
    struct Case {
        qint64 company;
        QString label;
        qint64 key;
        QString caption, bank, sub;
    };
    // A label in a different letter case still matches; company 3 has no accounts, so it gives
    // "Not Found".
    const Case cases[] = {
        {1, "EBI-0123", emirates, "Emirates (0123)", "Emirates", "1000"},
        {1, "ebi-0123", emirates, "Emirates (0123)", "Emirates", "1000"},
        {2, "EBI-0123", otherCompany, "Other Bank (0123)", "Other Bank", ""},
        {1, "XYZ-9", noName, " (9)", "", ""},
        {1, "NONE-1", 0, "Not Found", "", ""},
        {3, "EBI-0123", 0, "Not Found", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.company).arg(c.label).toStdString());
        session().curCompAutokey = c.company;
        bool ok = false;
        EXPECT_EQ(getAccAutokey(c.label, &ok), c.key);
        // ok stays true for a label that is not found: the query ran.
        EXPECT_TRUE(ok);
        EXPECT_EQ(getAccCaption(c.label), c.caption);
        EXPECT_EQ(getBankByAccBank(c.label), c.bank);
        EXPECT_EQ(getAccSub(c.label), c.sub);
    }
}

TEST_F(LookupsTest, ByKey)
{
    EXPECT_EQ(getAccBank(emirates), "EBI-0123");
    EXPECT_EQ(getAccBank(otherCompany), "EBI-0123");
    EXPECT_EQ(getAccBank(999), "");
    EXPECT_EQ(getBankByAutokey(emirates), "Emirates");
    EXPECT_EQ(getBankByAutokey(999), "999");
    EXPECT_EQ(getBankByAutokey(noName), QString::number(noName));
}

TEST_F(LookupsTest, LastChequeNoTakesTheNewestIssuedCheque)
{
    EXPECT_EQ(lastChequeNo(emirates), 0);
    cheque(emirates, 500, "0");
    cheque(emirates, 120, "0");
    cheque(emirates, 900, "250");   // received: does not count
    cheque(otherCompany, 77, "0");
    // The newest issued cheque is the last one inserted (120 after 500), not the highest number;
    // 900 is left out as received.
    EXPECT_EQ(lastChequeNo(emirates), 120);
    EXPECT_EQ(lastChequeNo(otherCompany), 77);
    EXPECT_EQ(lastChequeNo(noName), 0);
}

TEST_F(LookupsTest, FailingQueriesGiveNeutralValues)
{
    // Once the connection is closed, each lookup gives the same neutral value as "not found", but
    // sets ok to false.
    db::mainCon().close();
    bool ok = true;
    EXPECT_EQ(getAccAutokey("EBI-0123", &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(getAccBank(emirates, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(getAccCaption("EBI-0123", &ok), "Not Found");
    EXPECT_FALSE(ok);
    EXPECT_EQ(getBankByAutokey(emirates, &ok), QString::number(emirates));
    EXPECT_FALSE(ok);
    EXPECT_EQ(getAccSub("EBI-0123", &ok), "");
    EXPECT_FALSE(ok);
    // lastChequeNo has no ok flag; its failure shows only in lastError.
    EXPECT_EQ(lastChequeNo(emirates), 0);
    EXPECT_TRUE(db::mainCon().lastError().contains("not open"));
}

} // namespace

// The payee list is refilled only when its stamp moved: every change of
// tblPartyName from any desktop moves it, and nothing else does.
TEST_F(LookupsTest, ThePayeeListStampMovesWithEveryChangeOfAnyDesktop)
{
    db::Connection other("other-desktop");
    ASSERT_TRUE(other.open(tdb.connInfo()));
    PayeeListWatch watch;
    // changed(company) is true on the first call, after a switch of company, and after any change
    // to tblPartyName made on another connection.
    EXPECT_TRUE(watch.changed(1)) << "never filled";
    EXPECT_FALSE(watch.changed(1));
    EXPECT_TRUE(watch.changed(2)) << "another company";
    EXPECT_TRUE(watch.changed(1));

    qint64 key = 0;
    struct Change {
        const char* what;
        std::function<bool()> run;
    };
    // The same-length rename shows that a change to a single value, with no new row, still moves
    // the stamp.
    const Change changes[] = {
        {"insert", [&] {
             key = db::insert(other, "tblPartyName", {{"compAutokey", 1}, {"partyname", "Acme"}, {"active", "1"}},
                              "partyAutokey")
                       .toLongLong();
             return key > 0;
         }},
        {"same-length rename", [&] { return db::exec(other, "UPDATE tblPartyName SET partyname = 'Acmf' WHERE partyAutokey = ?", {key}); }},
        {"deactivation", [&] { return db::exec(other, "UPDATE tblPartyName SET active = '0' WHERE partyAutokey = ?", {key}); }},
        {"delete", [&] { return db::exec(other, "DELETE FROM tblPartyName WHERE partyAutokey = ?", {key}); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.run()) << other.lastError().toStdString();
        EXPECT_TRUE(watch.changed(1));
        EXPECT_FALSE(watch.changed(1));
    }
    // A cheque written meanwhile is no change of the payees.
    cheque(emirates, 7, "0");
    EXPECT_FALSE(watch.changed(1));
    // forget() makes the next changed() true again, as after a failed fill.
    watch.forget();
    EXPECT_TRUE(watch.changed(1)) << "a failed fill is done again";
}
