// Writers of one account's register on two desktops at once, each with its
// own connection: the print road with its record, the same Prepared cheques
// printed from both, one cheque's voucher saved from both, deletes against
// batch stores over many months, and a cheque deleted together with its
// voucher.
#include <gtest/gtest.h>
#include <QAtomicInt>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include "data/chequestore.h"
#include "desktops.h"
#include "platform/db.h"
#include "printing/print_record.h"
#include "programdb.h"
#include "testenv.h"
#include "vouchers/voucherstore.h"

using namespace pv;

namespace {

constexpr qint64 comp = 1;
constexpr qint64 acc = 5;

class RegisterWrites : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(pvtest::openProgramDatabase(tdb)); }

    static db::Connection& con() { return db::mainCon(); }
    static int count(const QString& sql, const QVariantList& params = {})
    {
        return db::scalar(con(), sql, params).toInt();
    }

    static store::ChequeRow cheque(qint64 cno, const QDate& cdate = QDate(2026, 3, 10))
    {
        store::ChequeRow r;
        r.accAutokey = acc;
        r.compAutokey = comp;
        r.party = QStringLiteral("Payee");
        r.odate = cdate;
        r.cdate = cdate;
        r.amt = Currency::fromUnits(100000 + cno);
        r.bank = QStringLiteral("NBD-1001");
        r.cno = cno;
        r.userAutokey = 1;
        r.status = QStringLiteral("Printed");
        return r;
    }

    // The kept totals are what the cheques add up to (rows emptied by
    // deletes aside).
    static void expectKeptTotalsExact()
    {
        const QString sums = QStringLiteral(
            "SELECT compAutokey, AccAutokey, userAutokey, byEntry, mon, SUM(amt), SUM(amtRec), SUM(n) FROM (%1) t "
            "GROUP BY compAutokey, AccAutokey, userAutokey, byEntry, mon HAVING SUM(n) <> 0 "
            "ORDER BY compAutokey, AccAutokey, userAutokey, byEntry, mon");
        const auto read = [](const QString& sql) {
            QStringList out;
            db::RecordSet rs(con());
            EXPECT_TRUE(rs.open(sql)) << rs.lastError().toStdString();
            for (; !rs.eof(); rs.moveNext())
                out << QStringLiteral("%1/%2/%3/%4/%5: %6 %7 %8")
                           .arg(rs.integer(0))
                           .arg(rs.integer(1))
                           .arg(rs.integer(2))
                           .arg(rs.integer(3))
                           .arg(rs.date(4).toString(Qt::ISODate))
                           .arg(rs.money(5).units())
                           .arg(rs.money(6).units())
                           .arg(rs.integer(7));
            return out;
        };
        const bool pg = con().engine() == db::Engine::Postgres;
        const QString month = pg ? QStringLiteral("CAST(date_trunc('month', %1) AS DATE)")
                                 : QStringLiteral("substr(%1, 1, 7) || '-01'");
        const QString fromCheques =
            QStringLiteral("SELECT compAutokey, COALESCE(AccAutokey, -1) AS AccAutokey, COALESCE(userAutokey, -1) AS "
                           "userAutokey, 0 AS byEntry, %1 AS mon, amt, amtRec, 1 AS n FROM tblChequeDet WHERE cdate IS "
                           "NOT NULL UNION ALL SELECT compAutokey, COALESCE(AccAutokey, -1), COALESCE(userAutokey, -1), "
                           "1, %2, amt, amtRec, 1 FROM tblChequeDet WHERE cdate IS NOT NULL AND odate IS NOT NULL")
                .arg(month.arg(QStringLiteral("cdate")), month.arg(QStringLiteral("odate")));
        const QStringList kept = read(sums.arg(QStringLiteral("SELECT * FROM tblChequeTotals")));
        EXPECT_FALSE(kept.isEmpty());
        EXPECT_EQ(kept, read(sums.arg(fromCheques)));
    }

    // A held group of `size` cheques of the account numbered from `first`,
    // as a recorded batch run holds them for printing.
    static QVector<printing::HeldCheque> heldGroup(qint64 acc, qint64 comp, qint64 first, int size)
    {
        QVector<printing::HeldCheque> group;
        for (int i = 0; i < size; ++i) {
            printing::HeldCheque h;
            h.row.accAutokey = acc;
            h.row.compAutokey = comp;
            h.row.cdate = h.row.odate = QDate(2026, 3, 10);
            h.row.amt = Currency::fromWhole(10 + i);
            h.row.userAutokey = 1;
            h.row.cno = first + i;
            h.chequeNo = QString::number(h.row.cno);
            group << h;
        }
        return group;
    }

    pvtest::TempDatabase tdb;
};

} // namespace

TEST_F(RegisterWrites, TwoDesktopsPrintingWithRecordLeaveEveryPrintedChequeOneRow)
{
    // What the preview does for a recorded cheque: the number proposed, the
    // row taken under the lock before paper (a number taken meanwhile is
    // refused there and proposed anew), the leaf printed, the row marked
    // printed.
    constexpr int perDesk = 150;
    QMutex m;
    QList<qint64> printed;
    QAtomicInt refusedBeforePaper = 0;
    pvtest::onDesktops(tdb.connInfo(), 2, [&](db::Connection& c, int) {
        for (int i = 0; i < perDesk; ++i) {
            for (;;) {
                printing::PrintedChequeRow row;
                row.accAutokey = acc;
                row.compAutokey = comp;
                row.cdate = row.odate = QDate(2026, 3, 10);
                row.amt = Currency::fromWhole(10);
                row.userAutokey = 1;
                row.cno = store::nextNumber(c, acc).value_or(-1);
                const store::StoreResult taken =
                    printing::storePrintedCheque(c, row, store::Numbering::Unused, printing::reservedStatus());
                if (taken.outcome == store::StoreResult::NumberTaken) {
                    refusedBeforePaper.fetchAndAddRelaxed(1);
                    continue;
                }
                ASSERT_TRUE(taken.stored()) << taken.error.toStdString();
                {
                    QMutexLocker lock(&m);
                    printed << row.cno;
                }
                QString error;
                ASSERT_TRUE(store::setChequeStatus(c, taken.keys[0], comp, QStringLiteral("Printed"), &error))
                    << error.toStdString();
                break;
            }
        }
    });
    ASSERT_EQ(printed.size(), 2 * perDesk);
    EXPECT_EQ(QSet<qint64>(printed.begin(), printed.end()).size(), printed.size()) << "a number printed twice";
    for (qint64 n : printed)
        ASSERT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE AccAutokey = ? AND cno = ? AND status = 'Printed'",
                        {acc, n}),
                  1)
            << "printed cheque " << n;
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet"), 2 * perDesk) << "a row without a printed cheque";
}

TEST_F(RegisterWrites, TwoDesktopsPrintingTheSamePreparedChequesPrintEachOnce)
{
    // Both desktops press print on each of the same saved "Prepared"
    // cheques at once, as the preview does it: the row claimed before
    // paper, the leaf printed by the desktop whose claim committed, the row
    // set "Printed" after. Their leaves take long enough that every press
    // on the other desktop comes before any row is "Printed". Every cheque
    // comes out once.
    constexpr int cheques = 80;
    QVector<qint64> keys;
    QVector<printing::PrintedChequeRow> rows;
    for (int i = 0; i < cheques; ++i) {
        store::ChequeRow r = cheque(500 + i);
        r.status = printing::reservedStatus();
        const store::StoreResult stored = store::storeCheque(con(), r, store::Numbering::Unused);
        ASSERT_TRUE(stored.stored()) << stored.error.toStdString();
        keys << stored.keys[0];
        printing::PrintedChequeRow p;
        p.accAutokey = r.accAutokey;
        p.compAutokey = r.compAutokey;
        p.party = r.party;
        p.cdate = r.cdate;
        p.amt = r.amt;
        p.cno = r.cno;
        rows << p;
    }
    QMutex m;
    QList<qint64> leaves;
    QAtomicInt pressed = 0;
    pvtest::onDesktops(tdb.connInfo(), 2, [&](db::Connection& c, int) {
        QVector<int> claimed;
        for (int i = 0; i < cheques; ++i) {
            const printing::PreparedClaim claim = printing::claimPreparedRow(c, keys[i], rows[i]);
            if (claim.outcome == printing::PreparedClaim::Outcome::Claimed) {
                claimed << i;
                continue;
            }
            EXPECT_EQ(claim.outcome, printing::PreparedClaim::Outcome::Refused);
            EXPECT_TRUE(claim.text.endsWith("being printed on another desktop. Nothing was printed."))
                << claim.text.toStdString();
        }
        // The leaves are still coming out when the other desktop's presses
        // are done.
        pressed.fetchAndAddOrdered(1);
        while (pressed.loadAcquire() < 2)
            QThread::yieldCurrentThread();
        for (int i : claimed) {
            {
                QMutexLocker lock(&m);
                leaves << keys[i];
            }
            QString error;
            ASSERT_TRUE(printing::setPreparedRowPrinted(c, keys[i], rows[i], &error)) << error.toStdString();
        }
    });
    EXPECT_EQ(leaves.size(), cheques) << "a cheque printed twice or not at all";
    EXPECT_EQ(QSet<qint64>(leaves.begin(), leaves.end()).size(), cheques);
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE status = 'Printed' AND COALESCE(reserved, 0) = 0"),
              cheques);
}

TEST_F(RegisterWrites, TwoDesktopsSavingOneChequesVoucherMakeOneVoucher)
{
    QVector<qint64> keys;
    for (int i = 1; i <= 60; ++i) {
        store::ChequeRow r = cheque(i);
        ASSERT_TRUE(store::storeCheque(con(), r, store::Numbering::Unused).stored());
        keys << store::storeCheque(con(), r = cheque(1000 + i), store::Numbering::Unused).keys.value(0);
    }
    QAtomicInt failures = 0;
    pvtest::onDesktops(tdb.connInfo(), 2, [&](db::Connection& c, int d) {
        for (qint64 key : keys) {
            vouchers::Header h;
            // Each desktop shows its own proposal; the second save of a
            // voucher keeps the number the first gave it.
            h.number = vouchers::nextNumber(c, vouchers::Kind::Payment, comp).value_or(1) + d;
            h.chequeKey = key;
            h.compAutokey = comp;
            h.amount = Currency::fromWhole(10);
            h.party = QStringLiteral("Desk %1").arg(d);
            const vouchers::SaveResult r =
                vouchers::saveVoucher(c, vouchers::Kind::Payment, h, {{"B1", "01-03-2026", "rent", Currency::fromWhole(10)}});
            if (!r.ok) {
                failures.fetchAndAddRelaxed(1);
                ADD_FAILURE() << r.error.toStdString();
            }
        }
    });
    EXPECT_EQ(failures.loadRelaxed(), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblPV"), keys.size()) << "a cheque got two vouchers";
    EXPECT_EQ(count("SELECT count(DISTINCT chkAutokey) FROM tblPV"), keys.size());
    EXPECT_EQ(count("SELECT count(*) FROM tblPVDet"), keys.size());
}

TEST_F(RegisterWrites, DeletesAgainstBatchStoresOverManyMonthsNeverDeadlock)
{
    QVector<qint64> keys;
    {
        QVector<store::ChequeRow> rows;
        for (int i = 0; i < 240; ++i)
            rows << cheque(i + 1, QDate(2025, 1, 15).addMonths(i % 12));
        const store::StoreResult s = store::storeCheques(con(), rows, store::Numbering::Unused);
        ASSERT_TRUE(s.stored()) << s.error.toStdString();
        keys = s.keys;
    }
    QAtomicInt failures = 0;
    pvtest::onDesktops(tdb.connInfo(), 2, [&](db::Connection& c, int d) {
        if (d == 0) {
            // Batches of twelve rows, one a month, months in both orders.
            for (int b = 0; b < 20; ++b) {
                QVector<store::ChequeRow> rows;
                for (int m = 0; m < 12; ++m)
                    rows << cheque(0, QDate(2025, 1, 20).addMonths(b % 2 ? 11 - m : m));
                const store::StoreResult s = store::storeCheques(c, rows, store::Numbering::TakeNext);
                if (!s.stored()) {
                    failures.fetchAndAddRelaxed(1);
                    ADD_FAILURE() << "batch " << b << ": " << s.error.toStdString();
                }
            }
        } else {
            for (qint64 key : keys) {
                const store::DeleteResult r = store::deleteCheque(c, key, comp);
                if (r.outcome != store::DeleteResult::Deleted) {
                    failures.fetchAndAddRelaxed(1);
                    ADD_FAILURE() << "delete " << key << ": " << r.error.toStdString();
                }
            }
        }
    });
    EXPECT_EQ(failures.loadRelaxed(), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet"), 20 * 12);
    EXPECT_EQ(count("SELECT count(DISTINCT cno) FROM tblChequeDet"), 20 * 12);
    expectKeptTotalsExact();
}

TEST_F(RegisterWrites, AChequeIsDeletedTogetherWithItsVoucher)
{
    store::ChequeRow r = cheque(77);
    const qint64 key = store::storeCheque(con(), r, store::Numbering::Unused).keys.value(0);
    store::ChequeRow kept = cheque(78);
    const qint64 other = store::storeCheque(con(), kept, store::Numbering::Unused).keys.value(0);
    vouchers::Header h;
    h.number = 12;
    h.chequeKey = key;
    h.compAutokey = comp;
    const QVector<vouchers::Line> lines{{"B1", "01-03-2026", "rent", Currency::fromWhole(4)},
                                        {"B2", "02-03-2026", "water", Currency::fromWhole(6)}};
    ASSERT_TRUE(vouchers::saveVoucher(con(), vouchers::Kind::Payment, h, lines).ok);
    h.chequeKey = other;
    h.number = 13;
    ASSERT_TRUE(vouchers::saveVoucher(con(), vouchers::Kind::Payment, h, lines).ok);

    // Saved again from a window that shows another voucher's number: the
    // voucher keeps its own.
    h.chequeKey = key;
    h.number = 13;
    const vouchers::SaveResult again = vouchers::saveVoucher(con(), vouchers::Kind::Payment, h, lines);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(again.number, 12);
    EXPECT_EQ(count("SELECT pvno FROM tblPV WHERE chkAutokey = ?", {key}), 12);

    const auto vouchers = store::chequeVouchers(con(), key);
    ASSERT_TRUE(vouchers);
    ASSERT_EQ(*vouchers, (QVector<store::ChequeVoucher>{{true, 12}}));
    EXPECT_EQ(store::deleteWithVouchersQuestion(*vouchers),
              "This cheque has the payment voucher No. 00012, which will be deleted with it.\n"
              "Delete the cheque and its voucher?");

    // Asked about no voucher (it was saved after the question): nothing goes.
    const store::DeleteResult unasked = store::deleteCheque(con(), key, comp);
    EXPECT_EQ(unasked.outcome, store::DeleteResult::VouchersChanged);
    EXPECT_EQ(unasked.vouchers, *vouchers);
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE CAutokey = ?", {key}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblPV WHERE chkAutokey = ?", {key}), 1);

    // Another company's cheque of that key is not touched.
    EXPECT_EQ(store::deleteCheque(con(), key, comp + 1, *vouchers).outcome, store::DeleteResult::Gone);

    const store::DeleteResult done = store::deleteCheque(con(), key, comp, *vouchers);
    EXPECT_EQ(done.outcome, store::DeleteResult::Deleted) << done.error.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE CAutokey = ?", {key}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblPV WHERE chkAutokey = ?", {key}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblPVDet WHERE pvauto = ?", {key}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblPVDet WHERE pvauto = ?", {other}), 2) << "another cheque's voucher stays";

    // Saving the voucher of the deleted cheque afterwards brings back neither.
    h.chequeKey = key;
    h.number = 12;
    const vouchers::SaveResult late = vouchers::saveVoucher(con(), vouchers::Kind::Payment, h, lines);
    EXPECT_FALSE(late.ok);
    EXPECT_TRUE(late.error.contains("no longer in the register")) << late.error.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tblPV WHERE chkAutokey = ?", {key}), 0);
    EXPECT_EQ(store::deleteCheque(con(), key, comp).outcome, store::DeleteResult::Gone);
}

TEST_F(RegisterWrites, TwoDesktopsRunningRecordedBatchesInGroupsLeaveEveryPrintedChequeOneRow)
{
    // Two desktops run recorded batches of one account's numbers at once,
    // each held group finished with two commits (printing::recordGroup).
    // Both walk the same numbers (each batch starts at the number proposed
    // or a little after it), so each meets numbers the other took; a batch
    // stops at such a number and the desktop starts the next one. One desktop's output fails now and then
    // half-way through a group.
    constexpr int perDesk = 120;
    constexpr int groupSize = 8;
    QMutex m;
    QList<qint64> printed;
    QAtomicInt outputFailures = 0;
    pvtest::onDesktops(tdb.connInfo(), 2, [&](db::Connection& c, int desk) {
        int done = 0, groups = 0;
        while (done < perDesk) {
            const qint64 first = store::nextNumber(c, acc).value_or(-1) + QRandomGenerator::global()->bounded(3);
            ASSERT_GT(first, 0);
            const QVector<printing::HeldCheque> group = heldGroup(acc, comp, first, groupSize);
            const bool failOutput = desk == 1 && ++groups % 5 == 0;
            const printing::GroupRecord r = printing::recordGroup(c, group, [&](int n, QString* error) {
                // Every page sent out has its row, "Prepared", already.
                for (int i = 0; i < n; ++i)
                    EXPECT_EQ(db::scalar(c, "SELECT status FROM tblChequeDet WHERE AccAutokey = ? AND cno = ? AND "
                                            "userAutokey = 1 AND amt = ?",
                                         {acc, group[i].row.cno, db::moneyValue(c, group[i].row.amt)})
                                  .toString(),
                              printing::reservedStatus());
                const int out = failOutput ? n / 2 : n;
                if (out < n)
                    *error = QStringLiteral("output failed");
                QMutexLocker lock(&m);
                for (int i = 0; i < out; ++i)
                    printed << group[i].row.cno;
                return out;
            });
            ASSERT_TRUE(r.statusError.isEmpty()) << r.statusError.toStdString();
            EXPECT_EQ(r.rowKeys.size(), r.out);
            if (r.stop == printing::GroupRecord::Stop::NumberTaken) {
                EXPECT_EQ(r.error, printing::numberTakenMeanwhileText(group[r.out].chequeNo));
            } else if (r.stop == printing::GroupRecord::Stop::OutputFailed) {
                outputFailures.fetchAndAddRelaxed(1);
            } else {
                ASSERT_EQ(r.stop, printing::GroupRecord::Stop::None) << r.error.toStdString();
                EXPECT_EQ(r.out, groupSize);
            }
            done += r.out;
        }
    });
    EXPECT_GT(outputFailures.loadRelaxed(), 0);
    EXPECT_EQ(QSet<qint64>(printed.begin(), printed.end()).size(), printed.size()) << "a number printed twice";
    for (qint64 n : printed)
        ASSERT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE AccAutokey = ? AND cno = ? AND status = 'Printed'",
                        {acc, n}),
                  1)
            << "printed cheque " << n;
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet"), printed.size()) << "a row without a printed cheque";
    expectKeptTotalsExact();
}

// A run whose rows the database refuses (here a trigger another program put
// on the register, with its own message) says so in words: the driver's text
// and the statement tell the user nothing. A refused store records nothing;
// a refused "Printed" leaves the rows that went out as they were stored.
TEST_F(RegisterWrites, ARunTheDatabaseRefusesIsSaidInWords)
{
    const bool pg = con().engine() == db::Engine::Postgres;
    const struct {
        const char* name;
        const char* event;   // the statement the trigger refuses
        int groupSize;
    } cases[] = {{"one cheque stored", "INSERT", 1},
                 {"a group stored", "INSERT", 3},
                 {"a group set Printed", "UPDATE", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::Connection other(QStringLiteral("pv_refuser"));
        ASSERT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
        const QString event = QString::fromLatin1(c.event);
        if (pg) {
            ASSERT_TRUE(db::exec(other, QStringLiteral("CREATE OR REPLACE FUNCTION pv_refuse() RETURNS trigger "
                                                       "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'boom'; END $$")))
                << other.lastError().toStdString();
            ASSERT_TRUE(db::exec(other, QStringLiteral("CREATE TRIGGER pv_refuse BEFORE %1 ON tblChequeDet FOR EACH ROW "
                                                       "EXECUTE FUNCTION pv_refuse()")
                                            .arg(event)))
                << other.lastError().toStdString();
        } else {
            ASSERT_TRUE(db::exec(other, QStringLiteral("CREATE TRIGGER pv_refuse BEFORE %1 ON tblChequeDet "
                                                       "BEGIN SELECT RAISE(ABORT, 'boom'); END")
                                            .arg(event)))
                << other.lastError().toStdString();
        }
        const int before = count("SELECT count(*) FROM tblChequeDet");
        const qint64 first = store::nextNumber(con(), acc).value_or(-1);
        ASSERT_GT(first, 0);
        const QVector<printing::HeldCheque> group = heldGroup(acc, comp, first, c.groupSize);
        const printing::GroupRecord r = printing::recordGroup(con(), group, [](int n, QString*) { return n; });
        const QString said = event == QLatin1String("INSERT") ? r.error : r.statusError;
        EXPECT_FALSE(said.isEmpty());
        for (const char* raw : {"boom", "INSERT", "UPDATE", "tblChequeDet", "pv_refuse"})
            EXPECT_FALSE(said.contains(QLatin1String(raw), Qt::CaseInsensitive))
                << raw << " in: " << said.toStdString();
        if (event == QLatin1String("INSERT")) {
            EXPECT_EQ(r.stop, printing::GroupRecord::Stop::StoreFailed);
            EXPECT_EQ(r.out, 0);
            EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet"), before);
        } else {
            EXPECT_EQ(r.stop, printing::GroupRecord::Stop::None);
            EXPECT_EQ(r.out, c.groupSize);
            EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE status = ?", {printing::reservedStatus()}),
                      c.groupSize);
            ASSERT_TRUE(db::exec(con(), "DELETE FROM tblChequeDet WHERE status = ?", {printing::reservedStatus()}))
                << con().lastError().toStdString();
        }
        ASSERT_TRUE(db::exec(other, pg ? QStringLiteral("DROP TRIGGER pv_refuse ON tblChequeDet")
                                       : QStringLiteral("DROP TRIGGER pv_refuse")))
            << other.lastError().toStdString();
    }
}
