// The cheque store on a shared database: numbers under many writers, exact
// amounts and sums, the indexes the planner must use, and one design and one
// settings row per account.
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <limits>

#include "chequewindow/designrecord.h"
#include "data/chequestore.h"
#include "data/schema.h"
#include "desktops.h"
#include "plannercheck.h"
#include "testenv.h"

using namespace pv;
using store::Numbering;
using store::StoreResult;

namespace {

Currency money(const char* text)
{
    return *db::decimalTextToMoney(QString::fromLatin1(text));
}

class ChequeStore : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(con().open(tdb.connInfo())) << con().lastError().toStdString();
        const schema::Result r = schema::ensure(con());
        ASSERT_TRUE(r.ok) << r.message.toStdString();
    }

    static db::Connection& con() { return db::mainCon(); }

    static store::ChequeRow cheque(qint64 acc, qint64 cno, Currency amt = Currency::fromWhole(10),
                                   const QDate& cdate = QDate(2026, 3, 10))
    {
        store::ChequeRow r;
        r.accAutokey = acc;
        r.compAutokey = 1;
        r.party = QStringLiteral("Payee");
        r.odate = cdate;
        r.cdate = cdate;
        r.amt = amt;
        r.bank = QStringLiteral("NBD-1001");
        r.cno = cno;
        r.userAutokey = 1;
        r.status = QStringLiteral("Prepared");
        return r;
    }

    // Runs `work` on `desks` threads at once, each with its own connection
    // to the test database, as that many desktops would.
    void onDesktops(int desks, const std::function<void(db::Connection&, int)>& work)
    {
        pvtest::onDesktops(tdb.connInfo(), desks, work);
    }

    int count(const QString& sql, const QVariantList& params = {})
    {
        return db::scalar(con(), sql, params).toInt();
    }

    pvtest::TempDatabase tdb;
};

} // namespace

TEST_F(ChequeStore, TwoDesktopsNeverShareANumber)
{
    // The save road (propose, then store asking for a free number; a number
    // taken meanwhile is asked about, answered No, and proposed anew) and the
    // batch road (the next number taken inside the lock).
    for (const Numbering road : {Numbering::Unused, Numbering::TakeNext}) {
        const qint64 acc = road == Numbering::Unused ? 7 : 8;
        QAtomicInt asked = 0;
        QAtomicInt failures = 0;
        onDesktops(2, [&](db::Connection& c, int) {
            for (int i = 0; i < 200; ++i) {
                for (;;) {
                    store::ChequeRow r = cheque(acc, 0);
                    if (road == Numbering::Unused)
                        r.cno = store::nextNumber(c, acc).value_or(-1);
                    const StoreResult s = store::storeCheque(c, r, road);
                    if (s.stored())
                        break;
                    if (s.outcome == StoreResult::Failed) {
                        failures.fetchAndAddRelaxed(1);
                        ADD_FAILURE() << s.error.toStdString();
                        return;
                    }
                    asked.fetchAndAddRelaxed(1);
                }
            }
        });
        ASSERT_EQ(failures.loadRelaxed(), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ?", {acc}), 400);
        EXPECT_EQ(count("SELECT COUNT(DISTINCT cno) FROM tblChequeDet WHERE AccAutokey = ?", {acc}), 400)
            << "a number was given to two cheques";
        EXPECT_EQ(count("SELECT MAX(cno) FROM tblChequeDet WHERE AccAutokey = ?", {acc}), 400);
        if (road == Numbering::TakeNext) {
            EXPECT_EQ(asked.loadRelaxed(), 0);
        }
    }
}

TEST_F(ChequeStore, TheProposalMovesPastReusedAndTakenNumbers)
{
    const qint64 acc = 7;
    EXPECT_EQ(store::nextNumber(con(), acc), 1) << "no design, no cheque";

    // An account without issued cheques starts at its design's number.
    ASSERT_TRUE(db::insert(con(), "tblBankDetails", {{"AccAutokey", acc}, {"cno", 100001}}).isValid());
    EXPECT_EQ(store::nextNumber(con(), acc), 100001);
    store::ChequeRow received = cheque(acc, 100001, Currency{});
    received.amtRec = Currency::fromWhole(5);
    ASSERT_TRUE(store::storeCheque(con(), received, Numbering::Unused).stored());
    EXPECT_EQ(store::nextNumber(con(), acc), 100002) << "a received cheque's number is taken";

    for (int i = 0; i < 10; ++i) {
        store::ChequeRow r = cheque(acc, 0);
        ASSERT_TRUE(store::storeCheque(con(), r, Numbering::TakeNext).stored());
        EXPECT_EQ(r.cno, 100002 + i);
    }
    // 100005 again, as the user agreed to; the proposal moves on past 100011.
    store::ChequeRow again = cheque(acc, 100005);
    EXPECT_EQ(store::storeCheque(con(), again, Numbering::Unused).outcome, StoreResult::NumberTaken);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblChequeDet WHERE cno = 100005"), 1) << "refused means nothing stored";
    ASSERT_TRUE(store::storeCheque(con(), again, Numbering::Reuse).stored());
    EXPECT_EQ(store::newestIssuedNumber(con(), acc), 100005);
    EXPECT_EQ(store::nextNumber(con(), acc), 100012);

    // A run of taken numbers longer than one read of the walk.
    QVector<store::ChequeRow> run;
    for (int n = 200000; n < 200600; ++n)
        run << cheque(acc, n);
    ASSERT_TRUE(store::storeCheques(con(), run, Numbering::Unused).stored());
    store::ChequeRow low = cheque(acc, 199999);
    ASSERT_TRUE(store::storeCheque(con(), low, Numbering::Unused).stored());
    EXPECT_EQ(store::nextNumber(con(), acc), 200600);
}

TEST_F(ChequeStore, SeveralRowsAreStoredAllOrNone)
{
    QVector<store::ChequeRow> rows{cheque(7, 1), cheque(8, 1), cheque(7, 2)};
    const StoreResult s = store::storeCheques(con(), rows, Numbering::Unused);
    ASSERT_TRUE(s.stored()) << s.error.toStdString();
    EXPECT_EQ(s.keys.size(), 3);

    QVector<store::ChequeRow> clash{cheque(7, 3), cheque(8, 1)};
    const StoreResult refused = store::storeCheques(con(), clash, Numbering::Unused);
    EXPECT_EQ(refused.outcome, StoreResult::NumberTaken);
    EXPECT_EQ(refused.row, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblChequeDet"), 3) << "the first row went with the refused one";
}

TEST_F(ChequeStore, AmountsAndSumsAreExact)
{
    const char* amounts[] = {"88888888888888.88", "99999999999999.99", "12345678901234.5678", "0.0001",
                             "-77777777777777.77", "922337203685477.5807"};
    qint64 cno = 0;
    for (const char* text : amounts) {
        ++cno;
        store::ChequeRow r = cheque(7, cno, money(text), QDate(2026, 1, 1).addDays(int(cno)));
        const StoreResult s = store::storeCheque(con(), r, Numbering::Unused);
        ASSERT_TRUE(s.stored()) << text << ": " << s.error.toStdString();
        db::RecordSet rs(con());
        ASSERT_TRUE(rs.open("SELECT amt FROM tblChequeDet WHERE CAutokey = ?", {s.keys.front()}));
        EXPECT_EQ(rs.money(0), money(text)) << text;
        EXPECT_EQ(store::dayTotal(con(), 7, r.cdate), money(text)) << text;
    }
    store::ChequeRow cent = cheque(7, ++cno, money("0.01"), QDate(2026, 1, 2));
    ASSERT_TRUE(store::storeCheque(con(), cent, Numbering::Unused).stored());
    EXPECT_EQ(store::dayTotal(con(), 7, QDate(2026, 1, 2)), money("88888888888888.89"));
    EXPECT_EQ(store::sumMoney(con(), "SELECT SUM(amt) FROM tblChequeDet WHERE AccAutokey = ? AND cno <= 3", {7}),
              money("201234567790123.4378"));
}

TEST_F(ChequeStore, TotalsBeyondWhatTheProgramHoldsAreRefused)
{
    // Nine cheques of 99,999,999,999,999.99 on one day fit; the tenth would
    // take the day's total past the largest amount.
    const QDate day(2026, 3, 10);
    for (int i = 1; i <= 9; ++i) {
        store::ChequeRow r = cheque(7, i, money("99999999999999.99"), day);
        ASSERT_TRUE(store::storeCheque(con(), r, Numbering::Unused).stored()) << i;
    }
    store::ChequeRow tenth = cheque(7, 10, money("99999999999999.99"), day);
    const StoreResult s = store::storeCheque(con(), tenth, Numbering::Unused);
    EXPECT_EQ(s.outcome, StoreResult::Failed);
    EXPECT_EQ(s.error, store::tooLargeText());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblChequeDet"), 9);
    EXPECT_EQ(store::dayTotal(con(), 7, day), money("899999999999999.91"));

    // Rows another program wrote past the limit: the sum is refused, never wrapped.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(db::insert(con(), "tblChequeDet",
                               {{"AccAutokey", 8}, {"cdate", day}, {"amtRec", db::moneyValue(con(), Currency{})},
                                {"amt", db::moneyValue(con(), money("900000000000000"))}, {"cno", i}})
                        .isValid());
    QString error;
    EXPECT_EQ(store::dayTotal(con(), 8, day, &error), std::nullopt);
    EXPECT_EQ(error, store::tooLargeText());
    EXPECT_EQ(store::balance(con(), 8, day, &error), std::nullopt);
    EXPECT_EQ(store::add(money("900000000000000"), money("22337203685477.5808")), std::nullopt);
    EXPECT_EQ(store::subtract(money("-900000000000000"), money("22337203685477.5809")), std::nullopt);
}

TEST_F(ChequeStore, ChequeNumbersBeyondThirtyTwoBitsOnBothEngines)
{
    // What the entry boxes accept, each engine stores and finds.
    for (const qint64 n : {qint64(2147483647), qint64(2147483648), qint64(9999999999), qint64(999999999999999999)}) {
        store::ChequeRow r = cheque(7, n);
        const StoreResult s = store::storeCheque(con(), r, Numbering::Unused);
        ASSERT_TRUE(s.stored()) << n << ": " << s.error.toStdString();
        EXPECT_EQ(store::numberTaken(con(), 7, n), std::optional<bool>(true)) << n;
        EXPECT_EQ(db::scalar(con(), "SELECT cno FROM tblChequeDet WHERE CAutokey = ?", {s.keys[0]}).toLongLong(), n);
    }
    // The last number of the range has no next one: no 19-digit proposal
    // that no box would take.
    QString error;
    EXPECT_EQ(store::nextNumber(con(), 7, &error), std::nullopt);
    EXPECT_EQ(error, store::noNextNumberText());
}

// Whatever an account's numbers hold, the next one is a number of the range
// or none, never a number wrapped round.
TEST_F(ChequeStore, NoNextNumberBeyondTheRange)
{
    const qint64 top = store::lastChequeNumber;
    const struct {
        const char* name;
        QVector<qint64> issued;   // in the order stored: the last is the newest
        std::optional<qint64> next;
    } cases[] = {
        {"one below the top", {top - 1}, top},
        {"the top used", {top - 2, top, top - 1}, std::nullopt},
        // Numbers outside the range another program stored are no numbers to
        // count on from: the proposal follows the newest one of the range.
        {"the largest whole number, stored by another program", {500, 9223372036854775807LL}, 501},
        {"a 19-digit number, stored by another program", {500, 1000000000000000000LL}, 501},
        {"a negative number, stored by another program", {500, -5}, 501},
        {"the top taken by an older row", {top, top - 1}, std::nullopt},
    };
    qint64 account = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++account;
        for (const qint64 n : c.issued)
            ASSERT_TRUE(db::insert(con(), "tblChequeDet",
                                   {{"AccAutokey", account}, {"cdate", QDate(2026, 3, 10)}, {"cno", n},
                                    {"amt", db::moneyValue(con(), Currency{})},
                                    {"amtRec", db::moneyValue(con(), Currency{})}})
                            .isValid())
                << con().lastError().toStdString();
        QString error;
        EXPECT_EQ(store::nextNumber(con(), account, &error), c.next);
        EXPECT_EQ(error, c.next ? QString() : store::noNextNumberText());
    }
    // An account whose design starts beyond the range has none either.
    ASSERT_TRUE(db::insert(con(), "tblBankDetails", {{"AccAutokey", 40}, {"cno", 9223372036854775807LL}}).isValid())
        << con().lastError().toStdString();
    QString error;
    EXPECT_EQ(store::nextNumber(con(), 40, &error), std::nullopt);
    EXPECT_EQ(error, store::noNextNumberText());
}

// A number outside the range is refused by every road into the store, with
// the reason, and leaves nothing behind; two desktops storing at once get
// exactly the rows of the range.
TEST_F(ChequeStore, NumbersOutsideTheRangeAreRefusedByTheStore)
{
    const qint64 outside[] = {-5, -1, store::lastChequeNumber + 1, std::numeric_limits<qint64>::max(),
                              std::numeric_limits<qint64>::min()};
    for (const qint64 n : outside) {
        SCOPED_TRACE(n);
        for (const Numbering numbering : {Numbering::Unused, Numbering::Reuse}) {
            store::ChequeRow r = cheque(7, n);
            const StoreResult s = store::storeCheque(con(), r, numbering);
            EXPECT_EQ(s.outcome, StoreResult::Failed);
            EXPECT_EQ(s.error, store::numberOutOfRangeText(n));
        }
        // Several rows: none of them, the refused one named.
        QVector<store::ChequeRow> rows{cheque(7, 11), cheque(7, n)};
        const StoreResult many = store::storeCheques(con(), rows, Numbering::Unused);
        EXPECT_EQ(many.outcome, StoreResult::Failed);
        EXPECT_EQ(many.row, 1);
        QString error;
        EXPECT_EQ(store::insertRow(con(), cheque(7, n), &error), std::nullopt);
        EXPECT_EQ(error, store::numberOutOfRangeText(n));
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblChequeDet"), 0);
    EXPECT_EQ(store::numberOutOfRangeText(-5),
              "The cheque number -5 is outside the range of cheque numbers, 0 to 999999999999999999.");

    // Both ends of the range are stored.
    for (const qint64 n : {qint64(0), store::lastChequeNumber}) {
        store::ChequeRow r = cheque(8, n);
        EXPECT_TRUE(store::storeCheque(con(), r, Numbering::Unused).stored()) << n;
    }

    onDesktops(2, [&](db::Connection& own, int desk) {
        for (int i = 0; i < 20; ++i) {
            store::ChequeRow r = cheque(9, i % 2 ? -(desk * 100 + i) : desk * 100 + i);
            const StoreResult s = store::storeCheque(own, r, Numbering::Unused);
            EXPECT_EQ(s.stored(), i % 2 == 0) << s.error.toStdString();
        }
    });
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = 9"), 20);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblChequeDet WHERE cno < 0"), 0);
}

// Typed numbers: digits of any script are the digits they are; nothing else
// is a number.
TEST_F(ChequeStore, TypedNumbersInEveryScriptOfDigits)
{
    const struct {
        QString typed;
        std::optional<qint64> read;
    } cases[] = {
        {QStringLiteral("000123"), 123},
        {QStringLiteral(" 42 "), 42},
        {QString::fromUtf8("\u0661\u0662\u0663"), 123}, // Arabic-Indic
        {QString::fromUtf8("\u06f4\u06f5\u06f0"), 450}, // extended Arabic-Indic
        {QString::fromUtf8("\uff17\uff18\uff19"), 789}, // full-width
        {QString::fromUtf8("1\u0662\uff13"), 123}, // mixed
        {QString::fromUtf8("\u0669").repeated(18), store::lastChequeNumber},
        {QString::fromUtf8("\u0661").repeated(19), std::nullopt}, // a 19th digit
        {QStringLiteral("-5"), std::nullopt},
        {QString::fromUtf8("\u0665\u066b\u0660"), std::nullopt}, // an Arabic decimal point
        {QStringLiteral("12a"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::readChequeNumber(c.typed), c.read) << c.typed.toStdString();
}

// A negative number an older version or another program stored is no
// number to count on from: the proposal comes from the newest cheque of the
// range, or from the design's starting number.
TEST_F(ChequeStore, ANegativeStoredNumberIsNotCountedOn)
{
    const struct {
        const char* name;
        QVector<qint64> issued;   // in the order stored: the last is the newest
        qint64 designStart;       // 0: no design
        qint64 next;
    } cases[] = {
        {"only a negative number", {-5}, 0, 1},
        {"only a negative number, with a design", {-5}, 500, 500},
        {"a negative number after a cheque of the range", {7, -5}, 0, 8},
        {"a negative number after the number one below it", {-5, 3, -4}, 0, 4},
    };
    qint64 account = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++account;
        if (c.designStart) {
            ASSERT_TRUE(db::insert(con(), "tblBankDetails", {{"AccAutokey", account}, {"cno", c.designStart}}).isValid());
        }
        for (const qint64 n : c.issued)
            ASSERT_TRUE(db::insert(con(), "tblChequeDet",
                                   {{"AccAutokey", account}, {"cdate", QDate(2026, 3, 10)}, {"cno", n},
                                    {"amt", db::moneyValue(con(), Currency::fromWhole(1))},
                                    {"amtRec", db::moneyValue(con(), Currency{})}})
                            .isValid())
                << con().lastError().toStdString();
        EXPECT_EQ(store::nextNumber(con(), account), c.next);
    }
}

TEST_F(ChequeStore, ThePlannerUsesAnIndexForEveryFrequentQuery)
{
    const QDate d(2026, 3, 10);
    const QVector<pvtest::IndexedQuery> queries{
        {"number taken", "SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND cno = ? LIMIT 1", {7, 12},
         "tblChequeDet"},
        {"free number walk",
         "SELECT DISTINCT cno FROM tblChequeDet WHERE AccAutokey = ? AND cno >= ? ORDER BY cno LIMIT 256", {7, 12},
         "tblChequeDet"},
        {"newest issued",
         "SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND amtRec = 0 AND cno >= 0 AND cno <= ? ORDER BY CAutokey "
         "DESC LIMIT 1",
         {7, store::lastChequeNumber}, "tblChequeDet"},
        {"day total", "SELECT SUM(amt) FROM tblChequeDet WHERE AccAutokey = ? AND cdate >= ? AND cdate < ?",
         {7, d, d.addDays(1)}, "tblChequeDet"},
        {"balance", "SELECT SUM(amtRec) FROM tblChequeDet WHERE AccAutokey = ? AND cdate < ?", {7, d},
         "tblChequeDet"},
        {"account by label", "SELECT AccAutokey FROM tblAccount WHERE AccBank = ?", {"NBD-1001"}, "tblAccount"},
        {"account by label and company", "SELECT AccAutokey FROM tblAccount WHERE AccBank = ? AND compAutokey = ?",
         {"NBD-1001", 1}, "tblAccount"},
        {"design by account", "SELECT * FROM tblBankDetails WHERE AccAutokey = ?", {7}, "tblBankDetails"},
        {"settings by account", "SELECT * FROM tblBankSettings WHERE AccAutokey = ? ORDER BY BSAutokey", {7},
         "tblBankSettings"},
        {"payees of a company",
         "SELECT partyname FROM tblPartyName WHERE active = '1' AND (compAutokey = ? OR compAutokey = 0)", {1},
         "tblPartyName"},
    };
    pvtest::expectIndexed(con(), queries);
}

TEST_F(ChequeStore, TwoFirstDesignStoresLeaveOneDesignAndOneSettingsRow)
{
    cheque::DesignLayout layout;
    layout.cno = QStringLiteral("000001");
    layout.chqWidth = 10000;
    layout.chqHeight = 4000;
    onDesktops(2, [&](db::Connection& c, int) {
        for (qint64 acc = 1; acc <= 40; ++acc) {
            QString error;
            if (cheque::storeDesign(c, acc, layout, &error) == cheque::DesignStored::Failed)
                ADD_FAILURE() << acc << ": " << error.toStdString();
        }
    });
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblBankDetails"), 40);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT AccAutokey) FROM tblBankDetails"), 40);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblBankSettings WHERE AccAutokey > 0"), 40);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT AccAutokey) FROM tblBankSettings WHERE AccAutokey > 0"), 40);
    // The unique key stands behind the lock for any other writer.
    EXPECT_FALSE(db::insert(con(), "tblBankDetails", {{"AccAutokey", 1}}).isValid());
    EXPECT_FALSE(db::insert(con(), "tblBankSettings", {{"AccAutokey", 1}}).isValid());
}

// A design's starting number is a number of the range on every road that
// stores a design: the designer's layout, a design file's values and a
// copied design's values pass the same test.
TEST_F(ChequeStore, ADesignStartsAtANumberOfTheRange)
{
    const QString notWhole = "The design's starting cheque number \"%1\" is not a whole number from 0 to 999999999999999999.";
    const struct {
        QVariant value;
        std::optional<QString> refusal;
    } cases[] = {
        {QVariant(), std::nullopt},
        {QVariant(qlonglong(0)), std::nullopt},
        {QVariant(store::lastChequeNumber), std::nullopt},
        {QVariant(QStringLiteral("000123")), std::nullopt},
        {QVariant(12.0), std::nullopt},
        {QVariant(qlonglong(-5)), store::numberOutOfRangeText(-5)},
        {QVariant(store::lastChequeNumber + 1), store::numberOutOfRangeText(store::lastChequeNumber + 1)},
        {QVariant(QStringLiteral("-5")), notWhole.arg("-5")},
        {QVariant(12.5), notWhole.arg("12.5")},
        {QVariant(QStringLiteral("12a")), notWhole.arg("12a")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::startingNumberRefusal({{QStringLiteral("bname"), QStringLiteral("Design")}, {QStringLiteral("CNO"), c.value}}), c.refusal) << c.value.toString().toStdString();

    // The designer's layout, stored on two desktops: refused with the
    // reason, nothing written.
    cheque::DesignLayout layout;
    layout.chqWidth = 10000;
    layout.chqHeight = 4000;
    for (const char* typed : {"1234567890123456789", "-5"}) {
        layout.cno = QString::fromLatin1(typed);
        onDesktops(2, [&](db::Connection& c, int desk) {
            QString error;
            EXPECT_EQ(cheque::storeDesign(c, 60 + desk, layout, &error), cheque::DesignStored::Failed);
            EXPECT_EQ(error, store::chequeNumberRefusal(QString::fromLatin1(typed)));
        });
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblBankDetails"), 0);
    layout.cno = QString::fromUtf8("\u0660\u0660\u0660\u0661\u0662\u0663");
    EXPECT_EQ(cheque::storeDesign(con(), 60, layout), cheque::DesignStored::Added);
    EXPECT_EQ(count("SELECT cno FROM tblBankDetails WHERE AccAutokey = 60"), 123);
}

TEST_F(ChequeStore, AnOlderDatabaseIsConverted)
{
    // A file as the previous version left it: amounts as plain numbers, no
    // indexes, and an account that got two designs and two settings rows.
    for (const char* ix : {"ixChequeDetNumber", "ixChequeDetDate", "ixChequeDetIssued", "ixAccountLabel",
                           "ixPartyNameCompany", "uxBankDetailsAccount", "uxBankSettingsAccount"})
        ASSERT_TRUE(db::exec(con(), QStringLiteral("DROP INDEX %1").arg(ix))) << con().lastError().toStdString();
    ASSERT_TRUE(db::exec(con(), "INSERT INTO tblChequeDet (AccAutokey, cno, amt, amtRec, cdate) "
                                "VALUES (7, 1, 1234.5, 0, '2026-03-10'), (7, 2, 88888888.125, 0, '2026-03-10'), "
                                "(7, 3, 0, 25, '2026-03-09')"));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(db::insert(con(), "tblBankDetails", {{"AccAutokey", 7}, {"cno", 500 + i}}).isValid());
        ASSERT_TRUE(db::insert(con(), "tblBankSettings", {{"AccAutokey", 7}, {"symbol", i == 0 ? "$" : "#"}}).isValid());
    }
    ASSERT_TRUE(db::exec(con(), "DELETE FROM tblSchemaVersion"));
    ASSERT_TRUE(db::exec(con(), "INSERT INTO tblSchemaVersion (version) VALUES (1)"));

    const schema::Result r = schema::ensure(con());
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(schema::storedVersion(con()), schema::currentVersion());
    EXPECT_EQ(store::dayTotal(con(), 7, QDate(2026, 3, 10)), money("88890122.625"));
    EXPECT_EQ(store::balance(con(), 7, QDate(2026, 3, 10)), money("-88890097.625"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblBankDetails WHERE AccAutokey = 7"), 1);
    EXPECT_EQ(count("SELECT cno FROM tblBankDetails WHERE AccAutokey = 7"), 500) << "the first design stays";
    EXPECT_EQ(db::scalar(con(), "SELECT symbol FROM tblBankSettings WHERE AccAutokey = 7").toString(), "$");
}
