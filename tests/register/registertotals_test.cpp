// The brought-forward sums of the register read kept monthly totals. They
// must agree, to the unit, with a plain sum over the cheques after every kind
// of change, and a database from before the totals gets them on opening.
#include <QAtomicInt>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

#include "data/chequestore.h"
#include "data/connection.h"
#include "data/schema.h"
#include "desktops.h"
#include "plannercheck.h"
#include "platform/db.h"
#include "programdb.h"
#include "register/registerquery.h"
#include "testenv.h"

using namespace pv;

namespace {

const QDate first(2025, 11, 20);

class RegisterTotalsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(pvtest::openProgramDatabase(tdb));
        comp = insert("tblCompMain", {{"displayname", "Ours"}, {"active", "1"}}, "compAutokey");
        other = insert("tblCompMain", {{"displayname", "Theirs"}, {"active", "1"}}, "compAutokey");
        for (int i = 0; i < 3; ++i) {
            users << insert("tblLogin", {{"compAutokey", comp}, {"username1", QString("U%1").arg(i)}, {"usertype", "User"}},
                            "UserAutokey");
            accounts << insert("tblAccount", {{"compAutokey", comp}, {"AccBank", QString("ACC-%1").arg(i)}, {"active", "1"}},
                               "AccAutokey");
        }
    }

    static qint64 insert(const QString& table, const db::Values& values, const QString& key)
    {
        return db::insert(db::mainCon(), table, values, key).toLongLong();
    }

    // Cheque i: spread over four months, the accounts, users and both
    // companies; some received, some undated security cheques.
    qint64 cheque(int i)
    {
        QString error;
        const auto key = store::insertRow(db::mainCon(), chequeRow(i), &error);
        EXPECT_TRUE(key) << error.toStdString();
        return key.value_or(0);
    }
    store::ChequeRow chequeRow(int i) const
    {
        store::ChequeRow r;
        r.compAutokey = i % 9 == 8 ? other : comp;
        r.accAutokey = accounts[i % 3];
        r.userAutokey = users[(i / 3) % 3];
        r.party = QString("P%1").arg(i % 4);
        r.odate = first.addDays((i * 7) % 120);
        r.cdate = i % 11 == 5 ? reg::undatedSecurityDate() : first.addDays((i * 13) % 120);
        const Currency amount = Currency::fromUnits(1000000 + i * 12345);
        (i % 4 == 1 ? r.amtRec : r.amt) = amount;
        r.cno = 100 + i;
        r.status = "Printed";
        r.sec = i % 11 == 5 ? "1" : "0";
        return r;
    }

    // The sums a brought-forward row shows, read plainly from the cheques.
    std::pair<Currency, Currency> plainSums(const char* column, const QDate& day, qint64 user, qint64 account)
    {
        QString sql = QString("SELECT amt, amtRec FROM tblChequeDet WHERE compAutokey = ? AND %1 < ? AND "
                              "NOT (cdate >= ? AND cdate < ?)")
                          .arg(column);
        QVariantList params{comp, day, reg::undatedSecurityDate(), reg::undatedSecurityDate().addDays(1)};
        if (user) {
            sql += " AND userAutokey = ?";
            params << user;
        }
        if (account) {
            sql += " AND AccAutokey = ?";
            params << account;
        }
        db::RecordSet rs(db::mainCon());
        EXPECT_TRUE(rs.open(sql, params)) << rs.lastError().toStdString();
        Currency amt, amtRec;
        for (; !rs.eof(); rs.moveNext()) {
            amt += rs.money(0);
            amtRec += rs.money(1);
        }
        return {amt, amtRec};
    }

    // Every day of the four months (and either side), by cheque date and by
    // entry date, for everybody and for one user, all accounts and one.
    void expectTotalsAgree(const char* after)
    {
        SCOPED_TRACE(after);
        int checked = 0;
        // Every fifth day, and each month's first two days and last, where
        // the kept months meet the days read from the cheques.
        QList<QDate> days;
        for (QDate day = first.addDays(-3); day <= first.addDays(125); day = day.addDays(5))
            days << day;
        for (QDate m(2025, 11, 1); m <= QDate(2026, 4, 1); m = m.addMonths(1))
            days << m << m.addDays(1) << m.addDays(-1);
        for (const QDate& day : days) {
            for (qint64 user : {qint64(0), users[1]}) {
                for (qint64 account : {qint64(0), accounts[2]}) {
                    const reg::Viewer v{comp, user};
                    const auto acc = account ? std::optional<qint64>(account) : std::nullopt;
                    const reg::Query byCheque = reg::broughtForwardQuery(v, reg::DayWise{day, std::nullopt, acc});
                    const reg::Query byEntry = reg::broughtForwardQuery(
                        v, reg::Interval{day, day, std::nullopt, acc, std::nullopt, std::nullopt});
                    for (const auto& [column, q] : {std::pair{"cdate", byCheque}, std::pair{"odate", byEntry}}) {
                        QString error;
                        const auto bf = reg::readBroughtForward(db::mainCon(), q, &error);
                        ASSERT_TRUE(bf) << error.toStdString();
                        const auto [amt, amtRec] = plainSums(column, day, user, account);
                        ASSERT_EQ(bf->amt.units(), amt.units()) << column << " before " << day.toString().toStdString()
                                                                << " user " << user << " account " << account;
                        ASSERT_EQ(bf->amtRec.units(), amtRec.units()) << column << " before "
                                                                      << day.toString().toStdString();
                        ++checked;
                    }
                }
            }
        }
        EXPECT_GT(checked, 0);
    }

    pvtest::TempDatabase tdb;
    qint64 comp = 0, other = 0;
    QVector<qint64> users, accounts;
};

TEST_F(RegisterTotalsTest, BroughtForwardSumsStayExactThroughEveryChange)
{
    QVector<qint64> keys;
    for (int i = 0; i < 60; ++i)
        keys << cheque(i);
    expectTotalsAgree("inserts");

    db::Connection& con = db::mainCon();
    struct Change {
        const char* what;
        const char* sql;
        QVariantList params;
    };
    const Change changes[] = {
        {"a new amount", "UPDATE tblChequeDet SET amt = ? WHERE CAutokey = ?", {db::moneyValue(con, Currency::fromUnits(987654321)), keys[3]}},
        {"received instead of issued", "UPDATE tblChequeDet SET amt = ?, amtRec = ? WHERE CAutokey = ?",
         {db::moneyValue(con, Currency{}), db::moneyValue(con, Currency::fromUnits(5550000)), keys[6]}},
        {"a later cheque date", "UPDATE tblChequeDet SET cdate = ? WHERE CAutokey = ?", {first.addDays(100), keys[7]}},
        {"an earlier entry date", "UPDATE tblChequeDet SET odate = ? WHERE CAutokey = ?", {first.addDays(-2), keys[10]}},
        {"dated undated", "UPDATE tblChequeDet SET cdate = ? WHERE CAutokey = ?", {first.addDays(40), keys[5]}},
        {"undated dated", "UPDATE tblChequeDet SET cdate = ? WHERE CAutokey = ?", {reg::undatedSecurityDate(), keys[12]}},
        {"another account", "UPDATE tblChequeDet SET AccAutokey = ? WHERE CAutokey = ?", {accounts[2], keys[13]}},
        {"another user", "UPDATE tblChequeDet SET userAutokey = ? WHERE CAutokey = ?", {users[1], keys[14]}},
        {"no user", "UPDATE tblChequeDet SET userAutokey = NULL WHERE CAutokey = ?", {keys[15]}},
        {"no account", "UPDATE tblChequeDet SET AccAutokey = NULL WHERE CAutokey = ?", {keys[16]}},
        {"no amounts", "UPDATE tblChequeDet SET amt = NULL, amtRec = NULL WHERE CAutokey = ?", {keys[18]}},
        {"no cheque date", "UPDATE tblChequeDet SET cdate = NULL WHERE CAutokey = ?", {keys[19]}},
        {"to the other company", "UPDATE tblChequeDet SET compAutokey = ? WHERE CAutokey = ?", {other, keys[20]}},
        {"from the other company", "UPDATE tblChequeDet SET compAutokey = ? WHERE CAutokey = ?", {comp, keys[8]}},
        {"a status change", "UPDATE tblChequeDet SET status = 'Cancelled' WHERE CAutokey = ?", {keys[21]}},
        {"every amount at once", "UPDATE tblChequeDet SET amt = amt + 10000 WHERE AccAutokey = ?", {accounts[1]}},
        {"a delete", "DELETE FROM tblChequeDet WHERE CAutokey = ?", {keys[22]}},
        {"a month deleted", "DELETE FROM tblChequeDet WHERE cdate >= ? AND cdate < ?", {QDate(2025, 12, 1), QDate(2026, 1, 1)}},
    };
    for (const Change& c : changes) {
        ASSERT_TRUE(db::exec(con, c.sql, c.params)) << c.what << ": " << con.lastError().toStdString();
        ASSERT_NO_FATAL_FAILURE(expectTotalsAgree(c.what));
    }
    ASSERT_TRUE(db::exec(con, "DELETE FROM tblChequeDet"));
    ASSERT_NO_FATAL_FAILURE(expectTotalsAgree("every cheque deleted"));
    QString error;
    const auto bf = reg::readBroughtForward(
        con, reg::broughtForwardQuery(reg::Viewer{comp, 0}, reg::DayWise{first.addDays(200), std::nullopt, std::nullopt}),
        &error);
    ASSERT_TRUE(bf);
    EXPECT_FALSE(bf->any) << "no cheque left, so the brought-forward cells stay empty";
}

// A database written before the totals were kept (the totals, their triggers
// and the version of that time): opening it fills the totals from its cheques.
TEST_F(RegisterTotalsTest, AnOlderDatabaseGetsItsTotalsOnOpening)
{
    for (int i = 0; i < 40; ++i)
        cheque(i);
    db::Connection& con = db::mainCon();
    const bool pg = con.engine() == db::Engine::Postgres;
    const QStringList older = pg ? QStringList{"DROP TRIGGER trChequeTotals ON tblChequeDet",
                                               "DROP TRIGGER trChequeTotalsInsert ON tblChequeDet",
                                               "DROP FUNCTION pv_cheque_totals()", "DROP TABLE tblChequeTotals"}
                                 : QStringList{"DROP TRIGGER trChequeTotalsInsert", "DROP TRIGGER trChequeTotalsDelete",
                                               "DROP TRIGGER trChequeTotalsUpdate", "DROP TABLE tblChequeTotals",
                                               "DROP TABLE tblChequeTotalsPause"};
    for (const QString& sql : older)
        ASSERT_TRUE(db::exec(con, sql)) << con.lastError().toStdString();
    ASSERT_TRUE(db::exec(con, "UPDATE tblSchemaVersion SET version = 8"));
    // written by the older program: no totals kept for these
    for (int i = 40; i < 50; ++i)
        cheque(i);
    const schema::Result opened = schema::ensure(con);
    ASSERT_TRUE(opened.ok) << opened.message.toStdString();
    ASSERT_NO_FATAL_FAILURE(expectTotalsAgree("opening"));
    for (int i = 50; i < 60; ++i)
        cheque(i);
    ASSERT_NO_FATAL_FAILURE(expectTotalsAgree("cheques added after opening"));
}

// Batch stores keep the totals once per month at the end instead of a
// trigger's work per row; other desktops save, change and delete cheques of
// the same accounts at the same time. The totals stay exact.
TEST_F(RegisterTotalsTest, BulkStoresKeepExactTotalsBesideOtherWriters)
{
    QVector<qint64> keys;
    for (int i = 0; i < 30; ++i)
        keys << cheque(i);
    // Rows numbered by the store (TakeNext).
    const auto row = [this](int i) { return chequeRow(i + 200); };
    QAtomicInt failures = 0;
    QAtomicInt deleted = 0;
    pvtest::onDesktops(tdb.connInfo(), 2, [&](db::Connection& c, int d) {
        for (int b = 0; b < 15; ++b) {
            if (d == 0) {
                // A batch over every account and month.
                QVector<store::ChequeRow> rows;
                for (int i = 0; i < 24; ++i)
                    rows << row(b * 24 + i);
                if (!store::storeCheques(c, rows, store::Numbering::TakeNext).stored())
                    failures.fetchAndAddRelaxed(1);
            } else {
                // One cheque saved, one changed, one deleted.
                store::ChequeRow r = row(1000 + b);
                if (!store::storeCheque(c, r, store::Numbering::TakeNext).stored())
                    failures.fetchAndAddRelaxed(1);
                // (The other company's cheques are not ours to delete.)
                const auto gone = store::deleteCheque(c, keys[b], comp).outcome;
                if (gone == store::DeleteResult::Failed)
                    failures.fetchAndAddRelaxed(1);
                else if (gone == store::DeleteResult::Deleted)
                    deleted.fetchAndAddRelaxed(1);
                store::ChequeLock lock(c, keys[15 + b], {accounts[(b + 1) % 3]});
                if (!lock.ok()
                    || !db::exec(c, "UPDATE tblChequeDet SET AccAutokey = ?, cdate = ?, amt = ? WHERE CAutokey = ?",
                                 {accounts[(b + 1) % 3], first.addDays(b * 9), db::moneyValue(c, Currency::fromUnits(b * 31)),
                                  keys[15 + b]})
                    || !lock.commit())
                    failures.fetchAndAddRelaxed(1);
            }
        }
    });
    EXPECT_EQ(failures.loadRelaxed(), 0);
    EXPECT_EQ(deleted.loadRelaxed(), 14);
    EXPECT_EQ(pvtest::countRows("tblChequeDet"), 30 + 15 * 24 + 15 - deleted.loadRelaxed());
    ASSERT_NO_FATAL_FAILURE(expectTotalsAgree("bulk stores beside other writers"));

    // A batch that fails part way leaves neither rows nor totals behind.
    QVector<store::ChequeRow> rows{row(5000), row(5001)};
    rows[1].accAutokey = accounts[0];
    rows[1].cdate = rows[0].cdate = first.addDays(3);
    rows[0].accAutokey = accounts[0];
    rows[0].compAutokey = rows[1].compAutokey = comp;
    rows[0].amt = Currency::fromUnits(std::numeric_limits<int64_t>::max() - 10);
    rows[1].amt = Currency::fromUnits(100);
    rows[0].amtRec = rows[1].amtRec = Currency{};
    EXPECT_EQ(store::storeCheques(db::mainCon(), rows, store::Numbering::TakeNext).outcome, store::StoreResult::Failed);
    ASSERT_NO_FATAL_FAILURE(expectTotalsAgree("a refused batch"));
}

// A listing of ten rows whose fifth row's amount cannot be computed (a
// division by zero on PostgreSQL, an integer overflow on SQLite).
QString failingAtTheFifthRow()
{
    return pvtest::onPostgres()
               ? QStringLiteral("SELECT i, DATE '2026-01-01', 'P', DATE '2026-01-01', 'B', 10 / (5 - i), 1, 'U', 'R', 0, "
                                "'Printed' FROM generate_series(1, 10) AS g(i) ORDER BY i")
               : QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < 10) "
                                "SELECT i, '2026-01-01', 'P', '2026-01-01', 'B', "
                                "CASE WHEN i = 5 THEN abs(-9223372036854775803 - i) ELSE i END, 1, 'U', 'R', 0, "
                                "'Printed' FROM g");
}

// A value another program stored that cannot be taken as stored (a real or
// a text where SQLite keeps whole units, NaN on PostgreSQL, a date that is
// no date, a cheque number outside the range) refuses every list and
// brought-forward sum of its cheques, naming it: never summed as another
// amount (350,011.25 for 47.25), counted as 0 or left out. Put back, the
// sums agree to the unit again, the kept monthly totals too. Written on a
// second connection, as the other program would.
TEST_F(RegisterTotalsTest, AValueAnotherProgramSpoiledRefusesEverySumAndIsMendedWhenPutBack)
{
    const bool pg = pvtest::onPostgres();
    struct Case {
        const char* spoil;
        const char* what;
        const char* shown;
    };
    const QVector<Case> outOfRange = {{"cno = -5", "a cheque number", "-5"},
                                      {"cno = 1000000000000000000", "a cheque number", "1000000000000000000"},
                                      {"cno = 9223372036854775807", "a cheque number", "9223372036854775807"}};
    // Dates of the stored shape that are no dates, and dates beyond the
    // register's four-digit years: each lies outside every list's days
    // but one, and outside or inside every brought-forward sum.
    const QVector<Case> cases =
        (pg ? QVector<Case>{{"amt = 'NaN'", "an issued amount", "NaN"},
                            {"amtRec = 'NaN'", "a received amount", "NaN"},
                            {"amt = 922337203685477.5808", "an issued amount", "922337203685477.5808"},
                            {"amtRec = -999999999999999.9999", "a received amount", "-999999999999999.9999"},
                            {"cdate = 'infinity'", "a cheque date", "infinity"},
                            {"cdate = '-infinity'", "a cheque date", "-infinity"},
                            {"odate = '10000-01-01'", "an entry date", "10000-01-01"},
                            {"cdate = '0044-03-15 BC'", "a cheque date", "0044-03-15 BC"}}
            : QVector<Case>{{"amt = 11.25", "an issued amount", "11.25"},
                            {"amt = 'ten'", "an issued amount", "ten"},
                            {"amt = '1.250,00'", "an issued amount", "1.250,00"},
                            {"amtRec = 0.5", "a received amount", "0.5"},
                            {"cdate = 'yesterday'", "a cheque date", "yesterday"},
                            {"odate = 'soon'", "an entry date", "soon"},
                            {"cdate = '2026-13-45'", "a cheque date", "2026-13-45"},
                            {"cdate = '2025-11-31'", "a cheque date", "2025-11-31"},
                            {"odate = '2026-02-29'", "an entry date", "2026-02-29"},
                            {"cdate = '0000-12-01'", "a cheque date", "0000-12-01"}})
        + outOfRange;
    QVector<qint64> keys;
    for (int i = 0; i < 60; ++i)
        keys << cheque(i);
    const qint64 victim = keys[2];
    const store::ChequeRow back = chequeRow(2);
    const QDate late = first.addDays(130);
    const reg::Viewer everyone{comp, 0};
    const struct {
        const char* name;
        reg::Query query;
        bool sum;
    } readers[] = {
        {"brought forward by cheque date", reg::broughtForwardQuery(everyone, reg::DayWise{late, {}, {}}), true},
        {"brought forward by entry date", reg::broughtForwardQuery(everyone, reg::Interval{late, late, {}, {}, {}, {}}),
         true},
        {"brought forward of its account", reg::broughtForwardQuery(everyone, reg::DayWise{late, {}, back.accAutokey}),
         true},
        {"brought forward of its payee", reg::broughtForwardQuery(everyone, reg::DayWise{late, back.party, {}}), true},
        {"brought forward of its user",
         reg::broughtForwardQuery(reg::Viewer{comp, back.userAutokey}, reg::DayWise{late, {}, {}}), true},
        {"the list of its months", reg::listQuery(everyone, reg::Interval{first.addDays(-5), late, {}, {}, {}, {}}),
         false},
        {"the list of its cheque day", reg::listQuery(everyone, reg::DayWise{back.cdate, {}, {}}), false},
    };
    db::Connection otherProgram(QStringLiteral("otherProgram"));
    ASSERT_TRUE(otherProgram.open(tdb.connInfo())) << otherProgram.lastError().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoil);
        ASSERT_TRUE(db::exec(otherProgram, QString("UPDATE tblChequeDet SET %1 WHERE CAutokey = ?").arg(c.spoil), {victim}))
            << otherProgram.lastError().toStdString();
        const QString refusal = QString("The register cannot be listed: the cheque to %1 (row %2 of the register) holds "
                                        "%3 that cannot be read (\"%4\"). No row and no total is shown.")
                                    .arg(back.party)
                                    .arg(victim)
                                    .arg(c.what, c.shown);
        for (const auto& r : readers) {
            SCOPED_TRACE(r.name);
            QString error;
            QVector<reg::Row> rows;
            EXPECT_FALSE(r.sum ? bool(reg::readBroughtForward(db::mainCon(), r.query, &error))
                               : reg::readRows(db::mainCon(), r.query, rows, &error));
            EXPECT_EQ(error, refusal);
        }
        ASSERT_TRUE(db::update(otherProgram, "tblChequeDet",
                               {{"amt", db::moneyValue(otherProgram, back.amt)},
                                {"amtRec", db::moneyValue(otherProgram, back.amtRec)},
                                {"cdate", back.cdate},
                                {"odate", back.odate},
                                {"cno", back.cno}},
                               "CAutokey = ?", {victim}))
            << otherProgram.lastError().toStdString();
        ASSERT_NO_FATAL_FAILURE(expectTotalsAgree("put back"));
    }
}

// An amount at the very edge of what an amount holds, written by another
// program (SQLite: the largest or smallest whole number of units, an
// integer like every amount; PostgreSQL: 922,337,203,685,477.5807) is an
// amount: listed as it is, counted in every brought-forward sum, which is
// refused as too large when it passes an amount's range, and never counted
// as 0 or turned into another sum. Put back, every sum is exact again, the
// kept monthly totals whole numbers again.
TEST_F(RegisterTotalsTest, AnAmountAtTheEdgeOfTheRangeIsCountedNeverZeroAndMendedWhenPutBack)
{
    const bool pg = pvtest::onPostgres();
    // Three cheques of April, one account and user: 50.00, 50.00, 200.00.
    const QDate april(2026, 4, 10);
    QVector<qint64> keys;
    for (const char* amount : {"50", "50", "200"}) {
        store::ChequeRow r = chequeRow(0);
        r.compAutokey = comp;
        r.accAutokey = accounts[0];
        r.userAutokey = users[0];
        r.party = "Edge Payee";
        r.odate = r.cdate = april;
        r.amt = *Currency::parse(amount);
        r.amtRec = Currency{};
        QString error;
        const auto k = store::insertRow(db::mainCon(), r, &error);
        ASSERT_TRUE(k) << error.toStdString();
        keys << *k;
    }
    const qint64 victim = keys[2];
    const QDate may(2026, 5, 12);
    const reg::Viewer everyone{comp, 0};
    const struct {
        const char* name;
        reg::Query query;
    } sums[] = {
        {"by cheque date", reg::broughtForwardQuery(everyone, reg::DayWise{may, {}, {}})},
        {"by entry date", reg::broughtForwardQuery(everyone, reg::Interval{may, may, {}, {}, {}, {}})},
        {"of its account", reg::broughtForwardQuery(everyone, reg::DayWise{may, {}, accounts[0]})},
        {"of its payee", reg::broughtForwardQuery(everyone, reg::DayWise{may, QString("Edge Payee"), {}})},
        {"of its user", reg::broughtForwardQuery(reg::Viewer{comp, users[0]}, reg::DayWise{may, {}, {}})},
        {"within its month", reg::broughtForwardQuery(everyone, reg::DayWise{april.addDays(1), {}, {}})},
    };
    const Currency largest = Currency::fromUnits(std::numeric_limits<int64_t>::max());
    const Currency smallest = pg ? Currency::fromUnits(-std::numeric_limits<int64_t>::max())
                                 : Currency::fromUnits(std::numeric_limits<int64_t>::min());
    db::Connection otherProgram(QStringLiteral("otherProgram"));
    ASSERT_TRUE(otherProgram.open(tdb.connInfo())) << otherProgram.lastError().toStdString();
    for (const Currency edge : {largest, smallest}) {
        SCOPED_TRACE(edge.toString(4).toStdString());
        const QString written = pg ? edge.toString(4) : QString::number(edge.units());
        ASSERT_TRUE(db::exec(otherProgram, QString("UPDATE tblChequeDet SET amt = %1 WHERE CAutokey = ?").arg(written),
                             {victim}))
            << otherProgram.lastError().toStdString();
        QVector<reg::Row> rows;
        QString error;
        ASSERT_TRUE(reg::readRows(db::mainCon(), reg::listQuery(everyone, reg::DayWise{april, {}, {}}), rows, &error))
            << error.toStdString();
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[2].amt, edge);
        // What the sums hold: the three amounts, when they fit an amount.
        const std::optional<Currency> exact = store::add(*Currency::parse("100"), edge);
        for (const auto& s : sums) {
            SCOPED_TRACE(s.name);
            error.clear();
            const auto bf = reg::readBroughtForward(db::mainCon(), s.query, &error);
            if (exact) {
                ASSERT_TRUE(bf) << error.toStdString();
                EXPECT_EQ(bf->amt, *exact);
            } else {
                EXPECT_FALSE(bf) << "read as " << bf->amt.toString(4).toStdString();
                EXPECT_EQ(error, store::tooLargeText());
            }
        }
        // Put back: 200.00 again.
        ASSERT_TRUE(db::update(otherProgram, "tblChequeDet", {{"amt", db::moneyValue(otherProgram, *Currency::parse("200"))}},
                               "CAutokey = ?", {victim}))
            << otherProgram.lastError().toStdString();
        for (const auto& s : sums) {
            SCOPED_TRACE(s.name);
            const auto bf = reg::readBroughtForward(db::mainCon(), s.query, &error);
            ASSERT_TRUE(bf) << error.toStdString();
            EXPECT_EQ(bf->amt, *Currency::parse("300"));
        }
        EXPECT_EQ(pvtest::countRows("tblChequeTotals", "amt <> ROUND(amt) OR amtRec <> ROUND(amtRec)"), 0);
        if (!pg) {
            EXPECT_EQ(pvtest::countRows("tblChequeTotals", "typeof(amt) <> 'integer' OR typeof(amtRec) <> 'integer'"), 0);
        }
        ASSERT_NO_FATAL_FAILURE(expectTotalsAgree("put back"));
    }
}

// The look for rows whose stored values cannot be read (the index of such
// rows) holds exactly the values its readers refuse, read as the lists read
// them and as their text: a row it left out would be left out of a list or
// counted wrong without a word, a row it took in that the readers read would
// hide a later one.
TEST_F(RegisterTotalsTest, TheIndexOfUnreadableRowsHoldsExactlyTheValuesTheReadersRefuse)
{
    const bool pg = pvtest::onPostgres();
    const qint64 key = cheque(0);
    struct Case {
        const char* column;
        const char* value;   // as the other program writes it
        bool readable;
    };
    const QVector<Case> dates =
        pg ? QVector<Case>{{"cdate", "'2024-02-29'", true},      {"cdate", "'0001-01-01'", true},
                           {"cdate", "'9999-12-31'", true},      {"cdate", "NULL", true},
                           {"cdate", "'10000-01-01'", false},    {"cdate", "'infinity'", false},
                           {"odate", "'-infinity'", false},      {"odate", "'0001-12-31 BC'", false}}
           : QVector<Case>{{"cdate", "'2024-02-29'", true},        {"cdate", "'0001-01-01'", true},
                           {"cdate", "'9999-12-31'", true},        {"cdate", "'2026-01-05 10:30:00'", true},
                           {"cdate", "'2026-01-05T00:00:00'", true}, {"cdate", "''", true},
                           {"cdate", "NULL", true},                {"cdate", "'2026-02-29'", false},
                           {"cdate", "'2026-04-31'", false},       {"cdate", "'2026-13-45'", false},
                           {"cdate", "'2026-00-10'", false},       {"cdate", "'2026-01-00'", false},
                           {"odate", "'0000-01-01'", false},       {"odate", "'2026-01-05 BC'", false},
                           {"odate", "'10000-01-01'", false},      {"odate", "20260105", false}};
    const QVector<Case> amounts =
        pg ? QVector<Case>{{"amt", "922337203685477.5807", true},   {"amt", "-922337203685477.5807", true},
                           {"amt", "922337203685477.5808", false},  {"amtRec", "-922337203685477.5808", false},
                           {"amtRec", "999999999999999.9999", false}, {"amt", "'NaN'", false}}
           : QVector<Case>{{"amt", "9223372036854775807", true},  {"amtRec", "-9223372036854775808", true},
                           {"amt", "11.25", false},               {"amtRec", "'1.250,00'", false}};
    db::Connection otherProgram(QStringLiteral("otherProgram"));
    ASSERT_TRUE(otherProgram.open(tdb.connInfo())) << otherProgram.lastError().toStdString();
    const db::Engine engine = db::mainCon().engine();
    for (const Case& c : dates + amounts) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.value);
        ASSERT_TRUE(db::exec(otherProgram, QString("UPDATE tblChequeDet SET %1 = %2 WHERE CAutokey = ?").arg(c.column, c.value),
                             {key}))
            << otherProgram.lastError().toStdString();
        EXPECT_EQ(pvtest::countRows("tblChequeDet", "CAutokey = ? AND " + schema::unreadableCheque(engine, QString()), {key}),
                  c.readable ? 0 : 1);
        const bool date = QByteArray(c.column).endsWith("date");
        for (const QString& read : {QString(c.column), QString("CAST(%1 AS TEXT)").arg(c.column)}) {
            // (PostgreSQL's driver drops the era of a date before Christ:
            // the look, and the windows that open one row, read the text.)
            if (read.startsWith("CAST") ? !date : QByteArray(c.value).contains("BC") && pg)
                continue;
            const QVariant stored = db::scalar(db::mainCon(), QString("SELECT %1 FROM tblChequeDet WHERE CAutokey = ?").arg(read),
                                               {key});
            EXPECT_EQ(date ? bool(store::storedDate(stored)) : bool(store::storedAmount(stored, engine)), c.readable)
                << read.toStdString() << " read as \"" << stored.toString().toStdString() << "\"";
            // A refusal says what is stored, or what kind of date it is
            // when the driver handed it over without its text.
            if (!c.readable) {
                const QString said = store::unreadableValueText("P", key, "a cheque date", stored);
                EXPECT_FALSE(said.contains("(\"\")")) << said.toStdString();
            }
        }
        ASSERT_TRUE(db::exec(otherProgram, QString("UPDATE tblChequeDet SET %1 = NULL WHERE CAutokey = ?").arg(c.column),
                             {key}));
    }
}

// A database of the version before (16), whose SQLite totals a value
// another program left had turned into binary fractions that stayed when
// it was put back: opened, its totals are whole and exact again, and a
// date that is no date by its value (SQLite) or beyond the register's years
// (PostgreSQL) is found by the look every list makes first.
TEST_F(RegisterTotalsTest, AnOlderDatabaseGetsExactTotalsAndItsLookForUnreadableDatesOnOpening)
{
    pvtest::TempDatabase older;
    db::Connection con(QStringLiteral("olderProgram"));
    ASSERT_TRUE(con.open(older.connInfo())) << con.lastError().toStdString();
    ASSERT_TRUE(schema::ensure(con, 16).ok);
    const qint64 company = db::insert(con, "tblCompMain", {{"displayname", "Older"}, {"active", "1"}}, "compAutokey").toLongLong();
    QVector<qint64> keys;
    for (const char* amount : {"50", "50", "200"}) {
        store::ChequeRow r;
        r.compAutokey = company;
        r.accAutokey = 1;
        r.userAutokey = 1;
        r.party = "Older Payee";
        r.odate = r.cdate = QDate(2026, 4, 10);
        r.amt = *Currency::parse(amount);
        r.status = "Printed";
        QString error;
        const auto k = store::insertRow(con, r, &error);
        ASSERT_TRUE(k) << error.toStdString();
        keys << *k;
    }
    const bool pg = con.engine() == db::Engine::Postgres;
    ASSERT_TRUE(db::exec(con, QString("UPDATE tblChequeDet SET amt = %1 WHERE CAutokey = ?")
                                  .arg(pg ? "922337203685477.5807" : "9223372036854775807"),
                         {keys[2]}));
    ASSERT_TRUE(db::update(con, "tblChequeDet", {{"amt", db::moneyValue(con, *Currency::parse("200"))}}, "CAutokey = ?",
                           {keys[2]}));
    ASSERT_TRUE(db::exec(con, QString("UPDATE tblChequeDet SET odate = '%1' WHERE CAutokey = ?")
                                  .arg(pg ? "infinity" : "2026-02-30"),
                         {keys[0]}));
    const QString kept = "SELECT SUM(amt) FROM tblChequeTotals WHERE byEntry = 0";
    if (!pg) {   // the fault of that version: 300.00 kept as a fraction
        EXPECT_NE(db::scalar(con, kept).toString(), "3000000");
    }
    ASSERT_TRUE(schema::ensure(con).ok);
    EXPECT_EQ(store::sumMoney(con, kept, {}), Currency::fromWhole(300));
    EXPECT_EQ(db::scalar(con, "SELECT MIN(c.CAutokey) FROM tblChequeDet c WHERE c.compAutokey = ? AND "
                                  + schema::unreadableCheque(con.engine(), "c"),
                         {company})
                  .toLongLong(),
              keys[0]);
    con.close();
}
// The look for a cheque whose stored values cannot be read runs before
// every list and brought-forward sum: it reads the index of such rows, so a
// register of any size pays nothing for it.
TEST_F(RegisterTotalsTest, TheLookForUnreadableValuesReadsItsIndex)
{
    for (int i = 0; i < 60; ++i)
        cheque(i);
    db::Connection& con = db::mainCon();
    const bool pg = con.engine() == db::Engine::Postgres;
    const reg::Viewer v{comp, users[1]};
    const reg::Query queries[] = {
        reg::listQuery(v, reg::Interval{first, first.addDays(30), QString("P1"), accounts[1], {}, {}}),
        reg::broughtForwardQuery(v, reg::DayWise{first.addDays(60), {}, accounts[2]}),
    };
    if (pg) {
        ASSERT_TRUE(db::exec(con, "SET enable_seqscan = off"));
    }
    for (const reg::Query& q : queries) {
        ASSERT_FALSE(q.guardSql.isEmpty());
        const QString plan = pvtest::queryPlan(con, q.guardSql, q.guardParams);
        EXPECT_TRUE(plan.contains("ixChequeDetUnreadable", Qt::CaseInsensitive)) << plan.toStdString();
    }
    if (pg)
        db::exec(con, "RESET enable_seqscan");
}

} // namespace

// A list whose reading fails after some rows (here the fifth row's value
// cannot be computed) is a failure, never a shorter list.
TEST_F(RegisterTotalsTest, AListThatFailsHalfwayIsNotTakenForTheWholeList)
{
    const reg::Query failing{failingAtTheFifthRow(), {}};
    QString error;
    int rows = 0;
    EXPECT_FALSE(reg::forEachRow(db::mainCon(), failing, [&](const reg::Row&) { ++rows; }, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_LT(rows, 10);
    QVector<reg::Row> list;
    error.clear();
    EXPECT_FALSE(reg::readRows(db::mainCon(), failing, list, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A stored value the list cannot read (another program's text in an amount
// on SQLite, its NaN on PostgreSQL, a date or number that is no date or
// number) stops the list with its reason: never a row of 0.00, never a row
// left out of the totals. The value is written on a second connection, as
// the other program would.
TEST_F(RegisterTotalsTest, AStoredValueThatCannotBeReadStopsTheListWithItsReason)
{
    const bool pg = pvtest::onPostgres();
    struct Case {
        const char* spoil;
        const char* what;
        const char* shown;
    };
    const QVector<Case> cases =
        pg ? QVector<Case>{{"amt = 'NaN'", "an issued amount", "NaN"},
                           {"amtRec = 'NaN'", "a received amount", "NaN"}}
           : QVector<Case>{{"amt = '1.250,00'", "an issued amount", "1.250,00"},
                           {"amtRec = 'ten'", "a received amount", "ten"},
                           {"amt = 1e300", "an issued amount", "1e+300"},
                           {"cdate = 'yesterday'", "a cheque date", "yesterday"},
                           {"cno = 'twelve'", "a cheque number", "twelve"},
                           {"cno = 12.5", "a cheque number", "12.5"}};
    const reg::Query list = reg::listQuery(reg::Viewer{comp, 0}, reg::Interval{first, first.addDays(200), {}, {}, {}, {}});
    QVector<qint64> keys;
    for (int i = 0; i < 6; ++i)
        keys << cheque(i);
    QVector<reg::Row> whole;
    QString error;
    ASSERT_TRUE(reg::readRows(db::mainCon(), list, whole, &error)) << error.toStdString();
    const auto victim = std::find_if(whole.begin(), whole.end(), [&](const reg::Row& r) { return r.key == keys[2]; });
    ASSERT_NE(victim, whole.end());

    db::Connection other(QStringLiteral("otherProgram"));
    ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoil);
        ASSERT_TRUE(db::exec(other, QString("UPDATE tblChequeDet SET %1 WHERE CAutokey = ?").arg(c.spoil), {victim->key}))
            << other.lastError().toStdString();
        QVector<reg::Row> rows;
        error.clear();
        EXPECT_FALSE(reg::readRows(db::mainCon(), list, rows, &error));
        EXPECT_EQ(error, QString("The register cannot be listed: the cheque to %1 (row %2 of the register) holds %3 "
                                 "that cannot be read (\"%4\"). No row and no total is shown.")
                             .arg(victim->party)
                             .arg(victim->key)
                             .arg(c.what, c.shown));
        // Put back as it was.
        store::ChequeRow back = chequeRow(2);
        ASSERT_TRUE(db::update(other, "tblChequeDet",
                               {{"amt", db::moneyValue(other, back.amt)},
                                {"amtRec", db::moneyValue(other, back.amtRec)},
                                {"cdate", back.cdate},
                                {"cno", back.cno}},
                               "CAutokey = ?", {victim->key}))
            << other.lastError().toStdString();
        ASSERT_TRUE(reg::readRows(db::mainCon(), list, rows, &error)) << error.toStdString();
        EXPECT_EQ(rows.size(), whole.size());
    }
}

// A list the database cannot give (a table gone, a value that cannot be
// computed halfway through) is said in words: never the driver's text, never
// the statement.
TEST_F(RegisterTotalsTest, AListTheDatabaseCannotGiveIsSaidInWords)
{
    db::Connection other(QStringLiteral("pv_dropper"));
    ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
    ASSERT_TRUE(db::exec(other, "CREATE TABLE tblGoneSoon (i INTEGER)")) << other.lastError().toStdString();
    ASSERT_TRUE(db::exec(other, "DROP TABLE tblGoneSoon")) << other.lastError().toStdString();
    const struct {
        const char* name;
        QString sql;
        QStringList raw;   // what the driver would say
    } cases[] = {
        {"a table gone",
         QStringLiteral("SELECT i, '2026-01-01', 'P', '2026-01-01', 'B', 1, 1, 'U', 'R', 0, 'Printed' FROM tblGoneSoon"),
         {"tblGoneSoon", "no such table", "does not exist"}},
        {"a value that cannot be computed halfway",
         failingAtTheFifthRow(),
         {"division by zero", "integer overflow", "generate_series", "RECURSIVE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        QVector<reg::Row> rows;
        EXPECT_FALSE(reg::readRows(db::mainCon(), {c.sql, {}}, rows, &error));
        EXPECT_TRUE(error.startsWith("The list could not be read: ")) << error.toStdString();
        for (const QString& raw : c.raw + QStringList{"SELECT", "FROM"})
            EXPECT_FALSE(error.contains(raw, Qt::CaseInsensitive)) << raw.toStdString() << " in: " << error.toStdString();
    }
    // The brought-forward sums over a table gone, the same.
    QString error;
    EXPECT_FALSE(reg::readBroughtForward(db::mainCon(), {QStringLiteral("SELECT SUM(i), SUM(i) FROM tblGoneSoon"), {}},
                                         &error));
    EXPECT_TRUE(error.startsWith("The list could not be read: ")) << error.toStdString();
    for (const char* raw : {"tblGoneSoon", "no such table", "does not exist", "SELECT", "SUM"})
        EXPECT_FALSE(error.contains(QLatin1String(raw), Qt::CaseInsensitive)) << raw << " in: " << error.toStdString();
}
