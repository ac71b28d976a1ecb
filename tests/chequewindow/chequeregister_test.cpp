// The cheque window's use of the register: numbers, the prepared row, the
// date warnings and the running total over a small register.
#include <QLocale>
#include <gtest/gtest.h>

#include "chequewindow/chequeregister.h"
#include "core/session.h"
#include "data/chequestore.h"
#include "data/schema.h"
#include "plannercheck.h"
#include "qstringprint.h"
#include "testenv.h"

using namespace pv;
using namespace pv::cheque;

namespace {

// Dereferences the parsed optional without a check, so callers may pass only text that
// Currency::parse accepts; every call in these tests uses a literal amount.
Currency money(const char* text)
{
    return *Currency::parse(text);
}

// Each test gets its own TempDatabase through the tdb member. SetUp opens the main connection on
// it and lays down the schema before any test writes a row.
class ChequeRegister : public testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before its body runs, and the message shows the
        // driver's error text.
        ASSERT_TRUE(db::mainCon().open(tdb.connInfo())) << db::mainCon().lastError().toStdString();
        // schema::ensure creates the tables, tblChequeDet among them, that row() and the store
        // functions write and read.
        const schema::Result r = schema::ensure(db::mainCon());
        ASSERT_TRUE(r.ok) << r.message.toStdString();
    }

    // A register row: issued (amt) or received (amtRec).
    qint64 row(qint64 acc, const QDate& cdate, const char* amt, const char* amtRec, qint64 cno)
    {
        // Every row shares company 1, user 1, party "P", bank "B", status "Printed" and sec "0",
        // and its entry date equals its cheque date. Amounts pass through moneyValue so they are
        // stored in the connection's own money form. The refusal texts in a later test name the
        // party "P" that is set here.
        const QVariant key = db::insert(db::mainCon(), "tblChequeDet",
                                        {{"AccAutokey", acc}, {"compAutokey", 1}, {"party", "P"}, {"odate", cdate},
                                         {"cdate", cdate}, {"amt", db::moneyValue(db::mainCon(), money(amt))}, {"bank", "B"},
                                         {"ref", ""}, {"amtRec", db::moneyValue(db::mainCon(), money(amtRec))}, {"cno", cno},
                                         {"userAutokey", 1}, {"status", "Printed"}, {"sec", "0"}},
                                        "CAutokey");
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. A failed insert gives an invalid key, which toLongLong turns into 0.
        EXPECT_TRUE(key.isValid()) << db::mainCon().lastError().toStdString();
        return key.toLongLong();
    }

    // Builds the label the running total is expected to show. The date uses the system locale's
    // short format, the same one the code under test reads, so the tests pass under any locale.
    // The caller passes the number already written with two decimals.
    static QString total(const QDate& d, const char* number)
    {
        return "Total Amount On " + QLocale::system().toString(d, QLocale::ShortFormat) + " " + number;
    }

    pvtest::TempDatabase tdb;
};

} // namespace

TEST(ChequeNumbers, TextAndTheNumberBox)
{
    // Numbers are zero-padded to six digits; a seven-digit number is written in full, not cut.
    struct Case { qint64 n; const char* text; };
    for (const Case& c : {Case{0, "000000"}, Case{12, "000012"}, Case{123456, "123456"}, Case{1234567, "1234567"}})
        EXPECT_EQ(chequeNumberText(c.n), c.text);

    struct Box { const char* typed; const char* kept; };
    // The box keeps typed text only when it is all digits, and leading zeros stay. Empty text,
    // letters, a sign or a decimal point fall back to the number given, 41 here.
    const Box boxes[] = {
        {"000012", "000012"}, {"12", "12"}, {"", "41"}, {"12a", "41"}, {"a", "41"}, {"-5", "41"}, {"1.5", "41"},
    };
    for (const Box& b : boxes)
        EXPECT_EQ(numberBoxText(b.typed, 41), b.kept) << b.typed;
    // Surrounding blanks are trimmed before the number is read; text that is not a number gives
    // nullopt.
    EXPECT_EQ(chequeNumberOf("000012"), 12);
    EXPECT_EQ(chequeNumberOf(" 7 "), 7);
    EXPECT_EQ(chequeNumberOf("x"), std::nullopt);
}

TEST(ChequeNumbers, DateWarnings)
{
    const QDate today(2024, 3, 10);
    struct Case { int days; DateWarning w; };
    // The limit is 250 days ahead: 251 warns FarAhead and 250 does not. Today and the days up to
    // the limit give None, and any earlier day gives Past.
    for (const Case& c : {Case{251, DateWarning::FarAhead}, Case{250, DateWarning::None}, Case{1, DateWarning::None},
                          Case{0, DateWarning::None}, Case{-1, DateWarning::Past}, Case{-400, DateWarning::Past}})
        EXPECT_EQ(dateWarning(today, today.addDays(c.days)), c.w) << c.days;
    // The date a security cheque is stored with is earlier than this today, so it gets the Past
    // warning.
    EXPECT_EQ(dateWarning(today, securityDate()), DateWarning::Past);
}

TEST_F(ChequeRegister, NextNumberFollowsTheNewestIssuedRow)
{
    // An account with no rows starts at 1.
    EXPECT_EQ(nextChequeNumber(7), 1);
    const QDate d(2024, 3, 10);
    row(7, d, "10", "0", 500);
    row(7, d, "10", "0", 120);   // newer, lower number
    row(7, d, "0", "40", 900);   // received: not a number of ours
    row(8, d, "10", "0", 777);   // another account
    // All four rows share one date. The result is 120 + 1 = 121: the number of the newest issued
    // row of account 7, plus one. It is not the largest number, 500, nor the received row's 900,
    // nor the other account's 777.
    EXPECT_EQ(nextChequeNumber(7), 121);

    // every row counts as taken, received ones included
    for (const auto& [acc, n, taken] : {std::tuple{7, 500, true}, {7, 120, true}, {7, 900, true}, {7, 121, false},
                                        {8, 120, false}, {8, 777, true}}) {
        QString error;
        // nullopt would mean the lookup failed. Each case must give a definite answer and leave
        // the error text empty. Account 8's 120 is free because only account 7 holds that number.
        EXPECT_EQ(chequeNumberTaken(db::mainCon(), acc, n, &error), std::optional<bool>(taken)) << acc << " " << n;
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST_F(ChequeRegister, PreparedRowHoldsEveryColumn)
{
    PreparedCheque c;
    c.accAutokey = 7;
    c.bank = "NBD-1001";
    c.compAutokey = 3;
    c.userAutokey = 5;
    c.party = "  Acme Trading  ";
    c.entryDate = QDate(2024, 3, 10);
    c.chequeDate = QDate(2024, 4, 1);
    c.amount = money("1234.5");
    c.ref = "INV 9";
    c.number = 42;
    // Numbering::Unused stores only if the number is still free. The result carries the new
    // CAutokey values in keys.
    const auto stored = storePreparedCheque(db::mainCon(), c, store::Numbering::Unused);
    ASSERT_TRUE(stored.stored()) << stored.error.toStdString();
    const qint64 key = stored.keys.front();

    c.security = true;
    c.party = "Other";
    // Number 42 is stored by now, so the second store under Unused is refused with NumberTaken
    // rather than writing a duplicate.
    EXPECT_EQ(storePreparedCheque(db::mainCon(), c, store::Numbering::Unused).outcome, store::StoreResult::NumberTaken)
        << "a number stored meanwhile is not given twice unasked";
    // Reuse stores the same number again on purpose, giving a second row numbered 42.
    ASSERT_TRUE(storePreparedCheque(db::mainCon(), c, store::Numbering::Reuse).stored());

    db::RecordSet rs(db::mainCon());
    // The checks below read columns by position, so they depend on the column order of
    // tblChequeDet: key, account, company, party, entry date, cheque date, issued amount, bank,
    // ref, received amount, number, user, then status and sec.
    ASSERT_TRUE(rs.open("SELECT * FROM tblChequeDet ORDER BY CAutokey"));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.integer(0), key);
    EXPECT_EQ(rs.integer(1), 7);
    EXPECT_EQ(rs.integer(2), 3);
    // The party is stored trimmed of its surrounding blanks.
    EXPECT_EQ(rs.text(3), "Acme Trading");
    EXPECT_EQ(rs.date(4), QDate(2024, 3, 10));
    EXPECT_EQ(rs.date(5), QDate(2024, 4, 1));
    EXPECT_EQ(rs.money(6), money("1234.5"));
    EXPECT_EQ(rs.text(7), "NBD-1001");
    EXPECT_EQ(rs.text(8), "INV 9");
    // A prepared cheque is an issued one: its received amount is stored as zero.
    EXPECT_EQ(rs.money(9), Currency{});
    EXPECT_EQ(rs.integer(10), 42);
    EXPECT_EQ(rs.integer(11), 5);
    EXPECT_TRUE(rs.field(12).isNull());
    // The status is "Prepared", where row() writes "Printed".
    EXPECT_EQ(rs.text(13), "Prepared");
    EXPECT_EQ(rs.text(14), "0");
    EXPECT_TRUE(rs.field(15).isNull());
    rs.moveNext();
    // This is the second row, the one stored with security set. Its cheque date is replaced and
    // sec holds "1".
    EXPECT_EQ(rs.date(5), QDate(2000, 1, 1)) << "a security cheque carries no date";
    EXPECT_EQ(rs.text(14), "1");

    // a prepared cheque is an issued one: it moves the numbering on
    EXPECT_EQ(nextChequeNumber(7), 43);
}

TEST_F(ChequeRegister, RunningTotalOfTheDayAndBalance)
{
    const QDate d(2024, 3, 10);
    // Account 7 has 200 and 300 issued on d, 50 the day before, 70 the day after, and 1000
    // received three days before. Account 8's 999 must never be counted.
    row(7, d, "200", "0", 1);
    row(7, d, "300", "0", 2);
    row(7, d.addDays(-1), "50", "0", 3);
    row(7, d.addDays(1), "70", "0", 4);
    row(7, d.addDays(-3), "0", "1000", 0);
    row(8, d, "999", "0", 5);

    RunningTotal t;
    // Day total on d: 200 + 300 = 500, plus the typed 100, gives 600.00.
    EXPECT_EQ(t.text(db::mainCon(), 7, d, false, money("100")), total(d, "600.00"));
    EXPECT_EQ(t.text(db::mainCon(), 7, d, false, money("1234.50")), total(d, "1734.50"));
    EXPECT_EQ(t.text(db::mainCon(), 7, d, false, Currency{}), total(d, "500.00"));
    // The three calls share account, date and kind, so the sum read once is reused and only the
    // typed amount changes.
    EXPECT_EQ(t.queries(), 1) << "typing does not query the register again";

    // Nothing is issued on d+2, so the total is just the typed amount.
    EXPECT_EQ(t.text(db::mainCon(), 7, d.addDays(2), false, money("100")), total(d.addDays(2), "100.00"));
    // balance: received less issued up to the date, less the amount typed
    EXPECT_EQ(t.text(db::mainCon(), 7, d, true, money("100")), total(d, "350.00"));
    // Balance on d-2: 1000 received less nothing issued by then, less the 100 typed, gives 900.00.
    // The balance on d above is 1000 - (200 + 300 + 50) - 100 = 350, and the 70 after d is left
    // out.
    EXPECT_EQ(t.text(db::mainCon(), 7, d.addDays(-2), true, money("100")), total(d.addDays(-2), "900.00"));
    // An account with no rows has a balance of 0, so the typed amount makes it negative.
    EXPECT_EQ(t.text(db::mainCon(), 9, d, true, money("100")), total(d, "-100.00"));
    // Each change of account, date or kind reads the register again: the first read plus four
    // changes makes 5.
    EXPECT_EQ(t.queries(), 5);

    // a saved cheque changes the register: forget() reads it again
    EXPECT_EQ(t.text(db::mainCon(), 7, d, true, money("100")), total(d, "350.00"));
    // The repeated balance on d just above counts as a sixth read, because the last key was
    // account 9. So only the last account, date and kind are remembered. The new rows add 0 + 25
    // to what is issued on d.
    row(7, d, "0", "0", 6);
    row(7, d, "25", "0", 7);
    EXPECT_EQ(t.text(db::mainCon(), 7, d, true, money("100")), total(d, "350.00")) << "still the known sum";
    t.forget();
    // After forget() the sum is read again: 1000 - 575 - 100 = 325.00. This is the seventh read.
    EXPECT_EQ(t.text(db::mainCon(), 7, d, true, money("100")), total(d, "325.00"));
    EXPECT_EQ(t.queries(), 7);
}

// A row another program spoiled (an amount or a date no reader takes) is
// never summed into the running total as another figure, nor left out of
// it unsaid: the total is refused naming the cheque, and once the row is
// put back the figures equal the sum of the readable rows.
TEST_F(ChequeRegister, ARunningTotalRefusesAChequeItCannotReadNamingIt)
{
    const QDate d(2026, 3, 10);
    struct Amounts { const char* amt; const char* amtRec; };
    const Amounts rows[] = {{"200", "0"}, {"300", "0"}, {"100", "0"}, {"0", "1000"}};
    QVector<qint64> keys;
    // Rows 0 to 2 are issued on d with numbers 1 to 3. Row 3 is received three days earlier.
    for (int i = 0; i < 4; ++i)
        keys << row(7, i == 3 ? d.addDays(-3) : d, rows[i].amt, rows[i].amtRec, i + 1);
    row(8, d, "999", "0", 9);
    // The sums of the readable rows, counted here.
    Currency day, balance;
    // Counted here: day = 200 + 300 + 100 = 600, and balance = 1000 - 600 = 400. The received row
    // is left out of the day sum.
    for (int i = 0; i < 4; ++i) {
        if (i != 3)
            day += money(rows[i].amt);
        balance += money(rows[i].amtRec) - money(rows[i].amt);
    }
    // On Postgres the typed columns reject arbitrary text, so the damage is written as NaN or
    // infinity, which those types accept. On the other engine any text can be stored. There even a
    // plain 300.5 counts as an amount that cannot be read.
    const bool pg = db::mainCon().engine() == db::Engine::Postgres;
    struct Case { int row; const char* spoil; const char* what; const char* shown; };
    const QVector<Case> cases =
        pg ? QVector<Case>{{2, "amt = 'NaN'", "an issued amount", "NaN"},
                           {3, "amtRec = 'NaN'", "a received amount", "NaN"},
                           {1, "cdate = 'infinity'", "a cheque date", "infinity"}}
           : QVector<Case>{{2, "amt = 'garbage'", "an issued amount", "garbage"},
                           {2, "amt = ''", "an issued amount", ""},
                           {1, "amt = 300.5", "an issued amount", "300.5"},
                           {3, "amtRec = 'garbage'", "a received amount", "garbage"},
                           {1, "cdate = '2026-13-45'", "a cheque date", "2026-13-45"}};
    // The damage is written through a second connection, so the main connection meets it as a
    // change made outside the program.
    db::Connection other(QStringLiteral("otherProgram"));
    ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoil);
        const qint64 key = keys[c.row];
        // The SET clause is put into the statement text, and only the key is bound.
        ASSERT_TRUE(db::exec(other, QString("UPDATE tblChequeDet SET %1 WHERE CAutokey = ?").arg(c.spoil), {key}))
            << other.lastError().toStdString();
        // The expected refusal names the party "P" written by row(), the row's CAutokey, which
        // value is at fault, and the raw text stored.
        const QString refusal = QString("No total is shown: the cheque to P (row %1 of the register) holds %2 that "
                                        "cannot be read (\"%3\").")
                                    .arg(key)
                                    .arg(c.what, c.shown);
        for (const bool isBalance : {false, true}) {
            // A fresh RunningTotal each time, so no sum cached from an earlier case can hide the
            // refusal.
            RunningTotal t;
            EXPECT_EQ(t.text(db::mainCon(), 7, d, isBalance, money("100")), refusal);
            QString error;
            // The store functions refuse too: they return nullopt and set the error to the same
            // text the window shows.
            EXPECT_EQ(isBalance ? store::balance(db::mainCon(), 7, d, &error) : store::dayTotal(db::mainCon(), 7, d, &error),
                      std::nullopt);
            EXPECT_EQ(error, refusal);
        }
        // Another account's total is its own.
        EXPECT_EQ(RunningTotal().text(db::mainCon(), 8, d, false, Currency{}), total(d, "999.00"));
        // Puts back the row's amounts and its date, with row 3 back on d-3, so the next case
        // starts from a clean register.
        ASSERT_TRUE(db::update(other, "tblChequeDet",
                               {{"amt", db::moneyValue(other, money(rows[c.row].amt))},
                                {"amtRec", db::moneyValue(other, money(rows[c.row].amtRec))},
                                {"cdate", c.row == 3 ? d.addDays(-3) : d}},
                               "CAutokey = ?", {key}))
            << other.lastError().toStdString();
        // Once the row is readable again the totals equal the sums counted above, 600.00 and
        // 400.00.
        EXPECT_EQ(RunningTotal().text(db::mainCon(), 7, d, false, Currency{}), total(d, day.toString(2).toLatin1().constData()));
        EXPECT_EQ(RunningTotal().text(db::mainCon(), 7, d, true, Currency{}), total(d, balance.toString(2).toLatin1().constData()));
    }
}

// The look for such a row runs before every running total: it reads the
// index of unreadable rows, never the account's cheques one by one.
TEST_F(ChequeRegister, TheRunningTotalsLookForUnreadableRowsReadsTheirIndex)
{
    const QDate d(2026, 3, 10);
    // Sixty issued rows spread over five dates, enough for a plan that uses an index to make
    // sense.
    for (int i = 0; i < 60; ++i)
        row(7, d.addDays(i % 5), "10", "0", i + 1);
    db::Connection& con = db::mainCon();
    const bool pg = con.engine() == db::Engine::Postgres;
    if (pg) {
        // On a table this small Postgres would prefer a sequential scan. Turning that off makes
        // the plan show whether the index can serve the query at all.
        ASSERT_TRUE(db::exec(con, "SET enable_seqscan = off"));
    }
    // Plans the same query the running total runs before summing, for account 7, and the plan text
    // must name the index.
    const QString plan = pvtest::queryPlan(con, store::unreadableOfAccountQuery(con.engine()), {7});
    EXPECT_TRUE(plan.contains("ixChequeDetUnreadable", Qt::CaseInsensitive)) << plan.toStdString();
    if (pg)
        db::exec(con, "RESET enable_seqscan");
}
