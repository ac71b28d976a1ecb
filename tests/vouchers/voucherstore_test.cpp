// The voucher records: numbering per company and kind, a voucher stored and
// stored again, the cheque saved with its voucher in one transaction.
#include <limits>

#include "data/chequestore.h"
#include "data/schema.h"
#include "vouchers/voucherstore.h"
#include "vouchers_fixture.h"

using namespace pv;
using namespace pv::vouchers;

namespace {

// Builders with fixed values, so each test changes only the fields it checks.
class VoucherStoreTest : public pvtest::VoucherTest {
protected:
    // The voucher of cheque `chequeKey`, which is put in the register when it
    // is not there: a voucher is kept only with its cheque.
    static Header header(qint64 chequeKey, qint64 number, const QString& amount = QStringLiteral("12.5"))
    {
        // Key 0 stands for a cheque that saveChequeAndVoucher itself creates, so no register row
        // is added for it; any other key gets a Prepared row whose cno equals that key.
        if (chequeKey > 0 && count("tblChequeDet", "CAutokey = ?", {chequeKey}) == 0) {
            EXPECT_TRUE(db::insert(con(), "tblChequeDet",
                                   {{"CAutokey", chequeKey}, {"compAutokey", 1}, {"AccAutokey", 1}, {"cno", chequeKey},
                                    {"status", "Prepared"}})
                            .isValid())
                << con().lastError().toStdString();
        }
        Header h;
        h.number = number;
        h.bank = QStringLiteral("ACC-1");
        h.descr = QStringLiteral("Rent");
        // The cheque number is 7 whatever chequeKey is.
        h.cno = 7;
        h.amount = *Currency::parse(amount);
        h.party = QStringLiteral("Landlord");
        h.ref = QStringLiteral("Rent");
        h.cdate = QDate(2026, 4, 30);
        h.vdate = QDate(2026, 4, 1);
        h.chequeKey = chequeKey;
        h.compAutokey = 1;
        return h;
    }
    static Line line(const QString& bill, const QString& amount)
    {
        // The description holds a line break, so the tests can check that multi-line text is
        // stored and read back unchanged.
        return {bill, QStringLiteral("31-12-2024"), QStringLiteral("two\nlines"), *Currency::parse(amount)};
    }
    static ChequePart chequePart(qint64 acc)
    {
        ChequePart c;
        c.accAutokey = acc;
        c.compAutokey = 1;
        c.party = QStringLiteral("Landlord");
        c.cdate = QDate(2026, 4, 30);
        c.amt = *Currency::parse("30.25");
        c.bank = QStringLiteral("ACC-1");
        c.ref = QStringLiteral("Rent");
        // Number 123 is also the number the number-taken test occupies with another cheque.
        c.cno = 123;
        c.userAutokey = 1;
        return c;
    }
};

TEST_F(VoucherStoreTest, NumbersCountPerCompanyAndKind)
{
    const qint64 other = company("Other");
    EXPECT_EQ(nextNumber(con(), Kind::Payment, 1), 1);
    // Numbers are padded to five digits, and wider numbers are not cut: 1 gives "00001", 100000
    // gives "100000".
    EXPECT_EQ(numberText(1), "00001");
    EXPECT_EQ(numberText(100000), "100000");

    // Cheque keys 1, 2 and 3 differ because each voucher is stored under its cheque's key.
    ASSERT_TRUE(saveVoucher(con(), Kind::Payment, header(1, 41), {}).ok);
    Header elsewhere = header(2, 900);
    elsewhere.compAutokey = other;
    ASSERT_TRUE(saveVoucher(con(), Kind::Payment, elsewhere, {}).ok);
    ASSERT_TRUE(saveVoucher(con(), Kind::Receipt, header(3, 700), {}).ok);
    // Payment 41 in company 1 gives 42, receipt 700 gives 701, and payment 900 in the other
    // company gives 901, so each pair of company and kind counts on its own.
    EXPECT_EQ(nextNumber(con(), Kind::Payment, 1), 42);
    EXPECT_EQ(nextNumber(con(), Kind::Receipt, 1), 701);
    EXPECT_EQ(nextNumber(con(), Kind::Payment, other), 901);

    // A number typed by hand is stored as typed and numbering goes on from it.
    ASSERT_TRUE(saveVoucher(con(), Kind::Payment, header(4, 500), {}).ok);
    // The highest stored payment number, 500, gives 501.
    EXPECT_EQ(nextNumber(con(), Kind::Payment, 1), 501);
}

TEST_F(VoucherStoreTest, TwoSavesOfOneProposalNeverShareANumber)
{
    const qint64 proposal = *nextNumber(con(), Kind::Payment, 1);
    // Both saves propose number 1; the first takes it, so the second is stored as 2, and
    // SaveResult.number reports the number actually stored.
    const SaveResult first = saveVoucher(con(), Kind::Payment, header(10, proposal), {});
    const SaveResult second = saveVoucher(con(), Kind::Payment, header(11, proposal), {});
    ASSERT_TRUE(first.ok && second.ok) << second.error.toStdString();
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(second.number, 2);
    // The database holds to it too.
    EXPECT_FALSE(db::insert(con(), "tblPV", {{"pvno", 1}, {"compAutokey", 1}, {"chkAutokey", 12}}).isValid());
    // The other kind and another company may use the same number.
    EXPECT_TRUE(db::insert(con(), "tblRV", {{"rvno", 1}, {"compAutokey", 1}, {"chkAutokey", 12}}).isValid());
    // Company 2 is accepted with pvno 1, so uniqueness holds per company as well as per kind.
    EXPECT_TRUE(db::insert(con(), "tblPV", {{"pvno", 1}, {"compAutokey", 2}, {"chkAutokey", 13}}).isValid());
}

TEST_F(VoucherStoreTest, SavingAgainRewritesTheHeaderAndReplacesTheLines)
{
    const qint64 key = 70000;   // keys keep their full width
    // The middle line is empty in every field and is still stored, as the three loaded lines show.
    ASSERT_TRUE(saveVoucher(con(), Kind::Payment, header(key, 3),
                            {line("A", "1"), {QString(), QString(), QString(), Currency{}}, line("C", "2.5")})
                    .ok);
    const std::optional<Voucher> first = loadVoucher(con(), Kind::Payment, key);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->header.amount, *Currency::parse("12.5"));
    EXPECT_EQ(first->header.cdate, QDate(2026, 4, 30));
    ASSERT_EQ(first->lines.size(), 3);
    EXPECT_EQ(first->lines[0].descr, "two\nlines");
    EXPECT_EQ(first->lines[0].billdate, "31-12-2024");
    EXPECT_TRUE(first->lines[1].billno.isEmpty());

    // An amount with three decimals, 99.125, must read back exactly.
    Header changed = header(key, 3, "99.125");
    changed.party = QStringLiteral("Someone else");
    changed.compAutokey = 5;   // the company stays as first stored
    ASSERT_TRUE(saveVoucher(con(), Kind::Payment, changed, {line("Z", "99.125")}).ok);
    // Still one row: the second save rewrote the voucher instead of adding one.
    EXPECT_EQ(count("tblPV"), 1);
    const std::optional<Voucher> second = loadVoucher(con(), Kind::Payment, key);
    ASSERT_TRUE(second);
    // The same row key confirms the header was updated in place.
    EXPECT_EQ(second->rowKey, first->rowKey);
    EXPECT_EQ(second->header.party, "Someone else");
    EXPECT_EQ(second->header.compAutokey, 1);
    EXPECT_EQ(second->header.amount, *Currency::parse("99.125"));
    ASSERT_EQ(second->lines.size(), 1);
    EXPECT_EQ(second->lines[0].billno, "Z");

    // A save with no lines removes all the lines stored before.
    ASSERT_TRUE(saveVoucher(con(), Kind::Payment, header(key, 3), {}).ok);
    EXPECT_TRUE(loadVoucher(con(), Kind::Payment, key)->lines.isEmpty());
}

TEST_F(VoucherStoreTest, RemovingAVoucherRemovesItsLines)
{
    ASSERT_TRUE(saveVoucher(con(), Kind::Receipt, header(8, 1), {line("A", "1"), line("B", "2")}).ok);
    ASSERT_TRUE(saveVoucher(con(), Kind::Receipt, header(9, 2), {line("C", "3")}).ok);
    // The delete is by cheque key 8; the check on key 9 shows that other vouchers' lines stay.
    ASSERT_TRUE(deleteVoucher(con(), Kind::Receipt, 8));
    EXPECT_FALSE(loadVoucher(con(), Kind::Receipt, 8));
    EXPECT_EQ(count("tblRVDet", "rvauto = ?", {8}), 0);
    EXPECT_EQ(count("tblRVDet", "rvauto = ?", {9}), 1);
}

TEST_F(VoucherStoreTest, ANewSaveStoresTheChequeAndItsVoucherAndASecondSaveKeepsTheChequesStatus)
{
    const qint64 acc = account("ACC-1");
    // Cheque key 0 asks for a new cheque; the header builder adds no register row for key 0.
    const ChequeSaveResult first = saveChequeAndVoucher(con(), 0, chequePart(acc), header(0, 1),
                                                        {line("A", "10"), line("B", "20.25")});
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    db::RecordSet rs(con());
    ASSERT_TRUE(rs.open("SELECT status, odate, amtRec, sec, userAutokey, amt, cno, compAutokey FROM tblChequeDet "
                        "WHERE CAutokey = ?",
                        {first.chequeKey}));
    ASSERT_EQ(rs.recordCount(), 1);
    // A new cheque starts as Prepared, opened today, with nothing received and sec "0".
    EXPECT_EQ(rs.text(0), "Prepared");
    EXPECT_EQ(rs.date(1), QDate::currentDate());
    EXPECT_TRUE(rs.money(2).isZero());
    EXPECT_EQ(rs.text(3), "0");
    EXPECT_EQ(rs.money(5), *Currency::parse("30.25"));
    EXPECT_EQ(rs.integer(6), 123);
    EXPECT_EQ(count("tblPV", "chkAutokey = ?", {first.chequeKey}), 1);
    // The voucher and its lines are stored under the new cheque's key.
    EXPECT_EQ(count("tblPVDet", "pvauto = ?", {first.chequeKey}), 2);

    // The register changes what is its own; saving the voucher again keeps that.
    ASSERT_TRUE(db::exec(con(),
                         "UPDATE tblChequeDet SET sec = '1', userAutokey = 9, odate = ? "
                         "WHERE CAutokey = ?",
                         {QDate(2020, 1, 2), first.chequeKey}));
    ChequePart edited = chequePart(acc);
    edited.party = QStringLiteral("New payee");
    edited.amt = *Currency::parse("5");
    const ChequeSaveResult second =
        saveChequeAndVoucher(con(), first.chequeKey, edited, header(0, 1, "5"), {line("C", "5")});
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    // The cheque was still Prepared, so it was rewritten and not kept.
    EXPECT_FALSE(second.chequeKept);
    EXPECT_EQ(second.chequeKey, first.chequeKey);
    EXPECT_EQ(count("tblChequeDet"), 1);
    EXPECT_EQ(count("tblPV"), 1);
    ASSERT_TRUE(rs.open("SELECT status, sec, userAutokey, odate, party, amt FROM tblChequeDet", {}));
    EXPECT_EQ(rs.text(0), "Prepared");
    // sec, userAutokey and odate keep the values set directly in the register, while party and amt
    // take the edited values.
    EXPECT_EQ(rs.text(1), "1");
    EXPECT_EQ(rs.integer(2), 9);
    EXPECT_EQ(rs.date(3), QDate(2020, 1, 2));
    EXPECT_EQ(rs.text(4), "New payee");
    EXPECT_EQ(rs.money(5), *Currency::parse("5"));
    const std::optional<Voucher> v = loadVoucher(con(), Kind::Payment, first.chequeKey);
    ASSERT_TRUE(v);
    ASSERT_EQ(v->lines.size(), 1);
    EXPECT_EQ(v->lines[0].billno, "C");
}

// Another desktop prints, issues or clears the cheque while its voucher is
// open here: a voucher save then stores the voucher only, and only with the
// cheque's own amount; the cheque keeps every printed fact.
TEST_F(VoucherStoreTest, AChequePastPreparedKeepsItsRowWhenItsVoucherIsSaved)
{
    const qint64 acc = account("ACC-1");
    const qint64 other = account("ACC-2");
    // A second connection stands in for another desktop working on the same database.
    db::Connection desk("other-desktop");
    ASSERT_TRUE(desk.open(tdb.connInfo())) << desk.lastError().toStdString();
    // kept means the cheque row is left as it stands; refused means the whole save is rejected.
    struct Case {
        const char* status;
        const char* amount;   // the voucher's, as saved here
        bool kept;
        bool refused;
    };
    // Prepared is rewritten even with amount 5; each later status keeps its cheque, and a voucher
    // amount unlike the kept 30.25 is refused, even if it is only a hundredth more (30.26).
    const Case cases[] = {
        {"Prepared", "5", false, false}, {"Printed", "30.25", true, false}, {"Cleared", "30.25", true, false},
        {"Issued", "30.25", true, false}, {"Cancelled", "30.25", true, false}, {"Printed", "250", true, true},
        {"Cleared", "30.26", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + c.amount);
        // Empties all three tables so each case starts from a single new cheque.
        ASSERT_TRUE(db::exec(con(), "DELETE FROM tblChequeDet"));
        ASSERT_TRUE(db::exec(con(), "DELETE FROM tblPV"));
        ASSERT_TRUE(db::exec(con(), "DELETE FROM tblPVDet"));
        const ChequeSaveResult first = saveChequeAndVoucher(con(), 0, chequePart(acc), header(0, 1, "30.25"),
                                                            {line("A", "30.25")});
        ASSERT_TRUE(first.ok) << first.error.toStdString();
        // The status change goes through the other desktop's connection, as if a print or
        // clearance happened there.
        ASSERT_TRUE(db::exec(desk, "UPDATE tblChequeDet SET status = ? WHERE CAutokey = ?",
                             {QString::fromLatin1(c.status), first.chequeKey}));

        // The edit changes the account, payee, date, number and amount, so every rewritten field
        // can be told apart from the kept one.
        ChequePart edited = chequePart(other);
        edited.party = QStringLiteral("New payee");
        edited.cdate = QDate(2026, 5, 31);
        edited.cno = 124;
        edited.amt = *Currency::parse(QString::fromLatin1(c.amount));
        Header h = header(0, 1, QString::fromLatin1(c.amount));
        h.party = edited.party;
        const ChequeSaveResult r =
            saveChequeAndVoucher(con(), first.chequeKey, edited, h, {line("B", QString::fromLatin1(c.amount))});
        EXPECT_EQ(r.ok, !c.refused) << r.error.toStdString();
        // For example, Printed with 250 gives ok false, amountDiffers true and chequeKept false.
        EXPECT_EQ(r.amountDiffers, c.refused);
        EXPECT_EQ(r.chequeKept, c.kept && !c.refused);
        EXPECT_EQ(r.keptChequeDiffers, c.kept && !c.refused);
        // A kept cheque's status and its amount of 30.25 are reported even when the save is
        // refused.
        if (c.kept) {
            EXPECT_EQ(r.chequeStatus, c.status);
            EXPECT_EQ(r.chequeAmount, *Currency::parse("30.25"));
        }
        // The row is read through the other connection, so only committed changes are seen.
        db::RecordSet rs(desk);
        ASSERT_TRUE(rs.open("SELECT AccAutokey, party, cdate, amt, cno, status FROM tblChequeDet WHERE CAutokey = ?",
                            {first.chequeKey}));
        ASSERT_EQ(rs.recordCount(), 1);
        const bool rewritten = !c.kept;
        EXPECT_EQ(rs.integer(0), rewritten ? other : acc);
        EXPECT_EQ(rs.text(1), rewritten ? "New payee" : "Landlord");
        EXPECT_EQ(rs.date(2), rewritten ? QDate(2026, 5, 31) : QDate(2026, 4, 30));
        // A rewritten cheque takes the voucher's amount; a kept one stays at 30.25.
        EXPECT_EQ(rs.money(3), *Currency::parse(rewritten ? c.amount : "30.25"));
        EXPECT_EQ(rs.integer(4), rewritten ? 124 : 123);
        EXPECT_EQ(rs.text(5), c.status);
        const std::optional<Voucher> v = loadVoucher(desk, Kind::Payment, first.chequeKey);
        ASSERT_TRUE(v);
        // The voucher is stored unless refused; a refused save stores
        // nothing. A kept cheque's voucher takes the payee, date, bank and
        // number the register keeps: it never names a cheque not printed.
        EXPECT_EQ(v->header.party, c.kept ? "Landlord" : "New payee");
        if (c.kept && !c.refused) {
            EXPECT_EQ(v->header.cno, 123);
            EXPECT_EQ(v->header.cdate, QDate(2026, 4, 30));
            EXPECT_EQ(v->header.bank, "ACC-1");
            EXPECT_EQ(r.keptCheque.party, "Landlord");
            EXPECT_EQ(r.keptCheque.accAutokey, acc);
            EXPECT_EQ(r.keptCheque.cno, 123);
        }
        ASSERT_EQ(v->lines.size(), 1);
        // A refused save leaves line A from the first save in place.
        EXPECT_EQ(v->lines[0].billno, c.refused ? "A" : "B");
    }
}

// A bank text that names no account (a voucher written in the payment
// voucher window holds the bank's name) never moves the cheque to account 0.
TEST_F(VoucherStoreTest, ABankTextOfNoAccountKeepsTheChequesAccount)
{
    const qint64 acc = account("ACC-1");
    const ChequeSaveResult first = saveChequeAndVoucher(con(), 0, chequePart(acc), header(0, 1), {});
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    ChequePart edited = chequePart(0);
    // "Bank of ACC-1" is the account's Bank field, not its AccBank label "ACC-1", and account 0
    // names no account.
    edited.bank = QStringLiteral("Bank of ACC-1");
    edited.party = QStringLiteral("Corrected");
    const ChequeSaveResult second = saveChequeAndVoucher(con(), first.chequeKey, edited, header(0, 1), {});
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    db::RecordSet rs(con());
    ASSERT_TRUE(rs.open("SELECT AccAutokey, bank, party FROM tblChequeDet WHERE CAutokey = ?", {first.chequeKey}));
    // The account and bank stay as first stored, while the payee still changes.
    EXPECT_EQ(rs.integer(0), acc);
    EXPECT_EQ(rs.text(1), "ACC-1");
    EXPECT_EQ(rs.text(2), "Corrected");
}

TEST_F(VoucherStoreTest, ANumberTheAccountUsesIsStoredOnlyWhenTheUserAgrees)
{
    const qint64 acc = account("ACC-1");
    // Another cheque of the same account already holds number 123.
    cheque(acc, "ACC-1", 123);
    const ChequeSaveResult refused = saveChequeAndVoucher(con(), 0, chequePart(acc), header(0, 1), {});
    // Without agreement the save is refused with numberTaken set, and the counts show that nothing
    // was written.
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.numberTaken);
    EXPECT_EQ(count("tblChequeDet"), 1);
    EXPECT_EQ(count("tblPV"), 0);
    // The final true is the agreement to reuse the number.
    const ChequeSaveResult agreed = saveChequeAndVoucher(con(), 0, chequePart(acc), header(0, 1), {}, true);
    ASSERT_TRUE(agreed.ok) << agreed.error.toStdString();
    EXPECT_EQ(count("tblChequeDet", "cno = 123"), 2);
    // Saving the cheque again with its number asks nothing again.
    EXPECT_TRUE(saveChequeAndVoucher(con(), agreed.chequeKey, chequePart(acc), header(0, 1), {}).ok);
    ChequePart other = chequePart(acc);
    other.cno = 124;
    ASSERT_TRUE(saveChequeAndVoucher(con(), agreed.chequeKey, other, header(0, 1), {}).ok);
    other.cno = 123;
    // Moving back to 123 is refused again, because the cheque made earlier still holds that
    // number.
    EXPECT_TRUE(saveChequeAndVoucher(con(), agreed.chequeKey, other, header(0, 1), {}).numberTaken);
}

// A cheque number outside the range is refused with the reason by both
// voucher stores, whichever desktop saves: nothing of the cheque or the
// voucher is written.
TEST_F(VoucherStoreTest, ChequeNumbersOutsideTheRangeAreRefused)
{
    const qint64 acc = account("ACC-1");
    const std::unique_ptr<db::Connection> other = otherDesktop();
    // Below zero, one above store::lastChequeNumber, and the largest qint64.
    for (const qint64 n : {qint64(-5), store::lastChequeNumber + 1, std::numeric_limits<qint64>::max()}) {
        SCOPED_TRACE(n);
        ChequePart c = chequePart(acc);
        c.cno = n;
        Header h = header(0, 1);
        h.cno = n;
        for (db::Connection* desk : {&con(), other.get()}) {
            // The agreement is given, so only the range can cause the refusal.
            const ChequeSaveResult both = saveChequeAndVoucher(*desk, 0, c, h, {line("A", "10")}, true);
            EXPECT_FALSE(both.ok);
            EXPECT_EQ(both.error, store::numberOutOfRangeText(n));
            // header(5, 2) adds register cheque 5 with number 5, which is inside the range and so
            // not counted by the check below.
            Header outside = header(5, 2);
            outside.cno = n;
            const SaveResult refused = saveVoucher(*desk, Kind::Payment, outside, {line("B", "1")});
            EXPECT_FALSE(refused.ok);
            EXPECT_EQ(refused.error, store::numberOutOfRangeText(n));
        }
    }
    // No row outside the range was written by either desktop or either store.
    EXPECT_EQ(count("tblChequeDet", "cno < 0 OR cno > ?", {store::lastChequeNumber}), 0);
    EXPECT_EQ(count("tblPV"), 0);
    EXPECT_EQ(count("tblPVDet"), 0);
    // The ends of the range are stored.
    for (const qint64 n : {qint64(0), store::lastChequeNumber}) {
        ChequePart c = chequePart(acc);
        c.cno = n;
        Header h = header(0, 1);
        h.cno = n;
        // Zero and store::lastChequeNumber are both accepted, saved here through the other
        // desktop.
        const ChequeSaveResult r = saveChequeAndVoucher(*other, 0, c, h, {}, true);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
    }
}

// A cheque date another program left that the register cannot show is
// refused naming what is stored, never read as another date that a save of
// the voucher would then store.
TEST_F(VoucherStoreTest, AChequeDateTheRegisterCannotShowIsRefusedNamingIt)
{
    const qint64 cheque = 77;
    ASSERT_TRUE(db::insert(con(), "tblChequeDet",
                           {{"CAutokey", cheque}, {"compAutokey", 1}, {"AccAutokey", 1}, {"cno", 7}, {"party", "Landlord"},
                            {"cdate", QDate(2026, 4, 30)}, {"status", "Prepared"}})
                    .isValid())
        << con().lastError().toStdString();
    // Each list holds values that the update below must be able to store in the cdate column on
    // that database; 2026-02-29 does not exist, since 2026 is not a leap year.
    const QStringList dates = pvtest::onPostgres()
        ? QStringList{"infinity", "-infinity", "10000-01-01", "0044-03-15 BC"}
        : QStringList{"2026-13-45", "2026-02-29", "yesterday"};
    for (const QString& date : dates) {
        SCOPED_TRACE(date.toStdString());
        ASSERT_TRUE(db::exec(con(), "UPDATE tblChequeDet SET cdate = ? WHERE CAutokey = ?", {date, cheque}))
            << con().lastError().toStdString();
        QString error;
        // loadCheque returns no value and puts the stored text, quoted, into the error.
        EXPECT_FALSE(loadCheque(con(), cheque, &error).has_value());
        EXPECT_TRUE(error.contains(QStringLiteral("a cheque date that cannot be read (\"%1\")").arg(date)))
            << error.toStdString();
    }
    ASSERT_TRUE(db::exec(con(), "UPDATE tblChequeDet SET cdate = ? WHERE CAutokey = ?", {QDate(2026, 4, 30), cheque}));
    QString error;
    const auto back = loadCheque(con(), cheque, &error);
    ASSERT_TRUE(back.has_value()) << error.toStdString();
    // After a valid date is restored, the cheque reads back normally.
    EXPECT_EQ(back->cdate, QDate(2026, 4, 30));
}

TEST_F(VoucherStoreTest, AFailingLineStoreLeavesNothing)
{
    const qint64 acc = account("ACC-1");
    // Without the lines table, the line insert fails after the cheque and voucher rows are
    // written.
    ASSERT_TRUE(db::exec(con(), "DROP TABLE tblPVDet"));
    const ChequeSaveResult r = saveChequeAndVoucher(con(), 0, chequePart(acc), header(0, 1), {line("A", "10")});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // Both counts are zero, so the cheque and voucher inserts made earlier in the same save were
    // undone.
    EXPECT_EQ(count("tblChequeDet"), 0);
    EXPECT_EQ(count("tblPV"), 0);
}

TEST_F(VoucherStoreTest, AnOlderDatabaseGetsOneNumberPerVoucher)
{
    // As an earlier installation left it: no unique number, two desktops'
    // vouchers sharing number 5.
    ASSERT_TRUE(db::exec(con(), "DROP INDEX uxPVNumber"));
    // Cheques 21 and 22 share number 5 in company 1, and cheque 23 has 3.
    for (const qint64 cheque : {21, 22, 23})
        ASSERT_TRUE(db::insert(con(), "tblPV", {{"pvno", cheque == 23 ? 3 : 5}, {"compAutokey", 1}, {"chkAutokey", cheque}})
                        .isValid());
    ASSERT_TRUE(db::insert(con(), "tblPV", {{"pvno", 5}, {"compAutokey", 2}, {"chkAutokey", 24}}).isValid());
    // Setting the version back to 1 makes schema::ensure run its upgrade.
    ASSERT_TRUE(db::exec(con(), "UPDATE tblSchemaVersion SET version = 1"));

    const schema::Result r = schema::ensure(con());
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(loadVoucher(con(), Kind::Payment, 21)->header.number, 5);   // the older keeps its number
    // Cheque 22 gets 6, one above the company's highest number, 5.
    EXPECT_EQ(loadVoucher(con(), Kind::Payment, 22)->header.number, 6);
    EXPECT_EQ(loadVoucher(con(), Kind::Payment, 23)->header.number, 3);
    // Company 2's number 5 is left alone, since it does not clash within its own company.
    EXPECT_EQ(loadVoucher(con(), Kind::Payment, 24)->header.number, 5);   // another company
    EXPECT_TRUE(saveVoucher(con(), Kind::Payment, header(21, 5), {line("A", "1")}).ok);
    // Number 6 in company 1 is refused again, so uniqueness is enforced after the upgrade.
    EXPECT_FALSE(db::insert(con(), "tblPV", {{"pvno", 6}, {"compAutokey", 1}, {"chkAutokey", 25}}).isValid());
}

} // namespace
