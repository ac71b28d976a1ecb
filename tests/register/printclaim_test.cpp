// A cheque claimed for printing on one desktop, and every road of another
// desktop that writes or deletes its register row or its voucher: refused
// with the cheque's number while the claim lasts, free again once the print
// has ended.
#include <gtest/gtest.h>
#include <QAtomicInt>
#include <QThread>
#include <functional>
#include <memory>

#include "data/chequestore.h"
#include "desktops.h"
#include "filesizelimit.h"
#include "platform/db.h"
#include "printing/print_record.h"
#include "programdb.h"
#include "testenv.h"
#include "vouchers/voucherstore.h"

using namespace pv;

// Texts in failures as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

constexpr qint64 comp = 1;
constexpr qint64 acc = 5;
const QString bank = QStringLiteral("NBD-1001");

class PrintClaim : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(pvtest::openProgramDatabase(tdb));
        other = std::make_unique<db::Connection>(QStringLiteral("printing-desktop"));
        ASSERT_TRUE(other->open(con().connInfo())) << other->lastError().toStdString();
    }

    static db::Connection& con() { return db::mainCon(); }
    static qint64 number(const QString& sql, const QVariantList& params = {})
    {
        return db::scalar(con(), sql, params).toLongLong();
    }

    // A saved "Prepared" cheque with its payment voucher of one line, and
    // the leaf its print puts on paper.
    struct Saved {
        qint64 key = 0;
        printing::PrintedChequeRow leaf;
    };
    static Saved prepared(qint64 cno)
    {
        store::ChequeRow r;
        r.accAutokey = acc;
        r.compAutokey = comp;
        r.party = QStringLiteral("Acme Trading");
        r.odate = QDate(2026, 3, 10);
        r.cdate = QDate(2026, 3, 10);
        r.amt = Currency::fromWhole(100);
        r.bank = bank;
        r.cno = cno;
        r.userAutokey = 1;
        r.status = printing::reservedStatus();
        const store::StoreResult stored = store::storeCheque(con(), r, store::Numbering::Unused);
        EXPECT_TRUE(stored.stored()) << stored.error.toStdString();
        Saved s;
        s.key = stored.keys.value(0);
        EXPECT_TRUE(vouchers::saveVoucher(con(), vouchers::Kind::Payment, header(s.key, r.amt, r.party),
                                          {{"B1", "01-03-2026", "rent", r.amt}})
                        .ok);
        s.leaf.accAutokey = acc;
        s.leaf.compAutokey = comp;
        s.leaf.party = r.party;
        s.leaf.cdate = r.cdate;
        s.leaf.amt = r.amt;
        s.leaf.cno = cno;
        return s;
    }

    static vouchers::Header header(qint64 key, Currency amount, const QString& party)
    {
        vouchers::Header h;
        h.number = key;
        h.bank = bank;
        h.amount = amount;
        h.party = party;
        h.cdate = QDate(2026, 3, 10);
        h.vdate = QDate(2026, 3, 10);
        h.chequeKey = key;
        h.compAutokey = comp;
        return h;
    }

    // The cheque-and-voucher window's Save (and Find Voucher's) of the
    // cheque with another amount or payee.
    static vouchers::ChequeSaveResult saveWindow(db::Connection& c, const Saved& s, Currency amount,
                                                 const QString& party)
    {
        vouchers::ChequePart part;
        part.accAutokey = acc;
        part.compAutokey = comp;
        part.party = party;
        part.cdate = s.leaf.cdate;
        part.amt = amount;
        part.bank = bank;
        part.cno = s.leaf.cno;
        part.userAutokey = 1;
        return vouchers::saveChequeAndVoucher(c, s.key, part, header(s.key, amount, party),
                                              {{"B1", "01-03-2026", "rent", amount}}, false, true);
    }

    // What a road writes of the cheque, as it reports it: the refusal's
    // text, empty when it wrote.
    struct Road {
        const char* name;
        std::function<QString(db::Connection&, const Saved&)> write;
        bool prints = false;   // refused as a print is, or asking its stale-claim question
    };
    static const QVector<Road>& roads()
    {
        static const QVector<Road> all{
            {"the cheque-and-voucher window's Save of another amount",
             [](db::Connection& c, const Saved& s) {
                 const auto r = saveWindow(c, s, Currency::fromWhole(3000), s.leaf.party);
                 return r.ok ? QString() : r.error;
             }},
            {"Find Voucher's Save of another payee only",
             [](db::Connection& c, const Saved& s) {
                 const auto r = saveWindow(c, s, s.leaf.amt, QStringLiteral("Other Payee"));
                 return r.ok ? QString() : r.error;
             }},
            {"the payment voucher window's Save",
             [](db::Connection& c, const Saved& s) {
                 const auto r = vouchers::saveVoucher(c, vouchers::Kind::Payment,
                                                      header(s.key, s.leaf.amt, QStringLiteral("Other Payee")),
                                                      {{"B9", "09-03-2026", "changed", s.leaf.amt}}, true);
                 return r.ok ? QString() : r.error;
             }},
            {"the receipt voucher window's Save",
             [](db::Connection& c, const Saved& s) {
                 const auto r = vouchers::saveVoucher(c, vouchers::Kind::Receipt,
                                                      header(s.key, s.leaf.amt, s.leaf.party), {});
                 return r.ok ? QString() : r.error;
             }},
            {"a voucher window's Delete",
             [](db::Connection& c, const Saved& s) {
                 QString error;
                 return vouchers::deleteVoucher(c, vouchers::Kind::Payment, s.key, &error) ? QString() : error;
             }},
            {"the register's status change",
             [](db::Connection& c, const Saved& s) {
                 QString error;
                 return store::setChequeStatus(c, s.key, comp, QStringLiteral("Issued"), &error) ? QString() : error;
             }},
            {"the register's Delete",
             [](db::Connection& c, const Saved& s) {
                 const auto agreed = store::chequeVouchers(c, s.key);
                 const store::DeleteResult r = store::deleteCheque(c, s.key, comp, agreed.value_or(QVector<store::ChequeVoucher>{}));
                 return r.outcome == store::DeleteResult::Deleted ? QString() : r.error;
             }},
            {"the register's reprint",
             [](db::Connection& c, const Saved& s) {
                 const printing::PreparedClaim claim = printing::claimRow(c, s.key, printing::shownCheque(s.leaf));
                 if (claim.outcome != printing::PreparedClaim::Outcome::Claimed)
                     return claim.text;
                 QString error;
                 return printing::setClaimedRowPrinted(c, s.key, claim.token, &error) ? QString() : error;
             },
             true},
        };
        return all;
    }

    // The cheque, its claim and its voucher as the print left them.
    static void expectUntouched(const Saved& s, qint64 claim)
    {
        db::RecordSet rs(con());
        ASSERT_TRUE(rs.open("SELECT status, amt, party, reserved FROM tblChequeDet WHERE CAutokey = ?", {s.key}));
        ASSERT_EQ(rs.recordCount(), 1) << "the row is gone";
        EXPECT_EQ(rs.text(0), printing::reservedStatus());
        EXPECT_EQ(rs.money(1), s.leaf.amt);
        EXPECT_EQ(rs.text(2), s.leaf.party);
        EXPECT_EQ(rs.integer(3), claim) << "the claim is the print's until it ends";
        EXPECT_EQ(number("SELECT count(*) FROM tblPV WHERE chkAutokey = ? AND party = ?", {s.key, s.leaf.party}), 1);
        EXPECT_EQ(number("SELECT count(*) FROM tblPVDet WHERE pvauto = ? AND billno = 'B1'", {s.key}), 1);
        EXPECT_EQ(number("SELECT count(*) FROM tblRV WHERE chkAutokey = ?", {s.key}), 0);
    }

    pvtest::TempDatabase tdb;
    std::unique_ptr<db::Connection> other;   // the desktop printing
};

TEST_F(PrintClaim, EveryRoadRefusesAChequeWhileItIsBeingPrintedAndNoneAfter)
{
    const QString busy = "The cheque 004321 is being printed on another desktop. Until that print has ended, the "
                         "cheque and its voucher are neither changed nor deleted: nothing was changed.";
    const QString stale = "The cheque 004321 was taken for printing more than 10 minutes ago by a desktop that has "
                          "not finished printing it (printing it again asks whether to take that print over). Until "
                          "that print has ended, the cheque and its voucher are neither changed nor deleted: nothing "
                          "was changed.";
    const QString busyPrint = "The cheque 004321 is being printed on another desktop. Nothing was printed.";
    const QString staleQuestion =
        "The cheque 004321 was taken for printing more than 10 minutes ago by a desktop that has not finished "
        "printing it: that print may have stopped before or after its leaf came out. Nothing has been printed here "
        "yet.\nPrint the cheque here all the same?";
    // How the print on the other desktop ends.
    struct End {
        const char* name;
        std::function<void(const Saved&, qint64 claim)> end;
    };
    const End ends[] = {
        {"its leaf came out",
         [&](const Saved& s, qint64) {
             QString error;
             ASSERT_TRUE(printing::setPreparedRowPrinted(*other, s.key, s.leaf, &error)) << error.toStdString();
         }},
        {"its leaf failed",
         [&](const Saved& s, qint64 claim) {
             EXPECT_EQ(printing::releasePreparedRow(*other, s.key, claim), "");
         }},
    };
    qint64 cno = 4321;
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        for (const End& end : ends) {
            SCOPED_TRACE(end.name);
            ASSERT_TRUE(db::exec(con(), "DELETE FROM tblPVDet") && db::exec(con(), "DELETE FROM tblPV")
                        && db::exec(con(), "DELETE FROM tblRV") && db::exec(con(), "DELETE FROM tblChequeDet"));
            const Saved s = prepared(cno);
            const printing::PreparedClaim claim = printing::claimPreparedRow(*other, s.key, s.leaf);
            ASSERT_EQ(claim.outcome, printing::PreparedClaim::Outcome::Claimed) << claim.text.toStdString();

            EXPECT_EQ(road.write(con(), s), road.prints ? busyPrint : busy);
            ASSERT_NO_FATAL_FAILURE(expectUntouched(s, claim.token));

            // A claim left behind is still the print's: only a print takes
            // it over, after asking.
            const qint64 old = claim.token - store::staleClaimSeconds - 1;
            ASSERT_TRUE(db::exec(*other, "UPDATE tblChequeDet SET reserved = ? WHERE CAutokey = ?", {old, s.key}));
            EXPECT_EQ(road.write(con(), s), road.prints ? staleQuestion : stale);
            ASSERT_NO_FATAL_FAILURE(expectUntouched(s, old));
            ASSERT_TRUE(db::exec(*other, "UPDATE tblChequeDet SET reserved = ? WHERE CAutokey = ?",
                                 {claim.token, s.key}));

            end.end(s, claim.token);
            EXPECT_EQ(number("SELECT COALESCE(reserved, 0) FROM tblChequeDet WHERE CAutokey = ?", {s.key}), 0);
            // Ended: every road writes as it always did (a printed cheque's
            // voucher window keeps the cheque's amount, without a refusal text).
            const QString after = road.write(con(), s);
            EXPECT_EQ(after, "") << after.toStdString();
        }
    }
}

// Desktop 0 prints the cheques one after another, its leaves taking a
// while; desktop 1 saves each of them with another amount meanwhile, as
// often as it can until the cheque is printed. Whichever comes first, a
// claimed cheque is the one set "Printed", with the amount on its leaf.
TEST_F(PrintClaim, SavesOnAnotherDesktopNeverChangeAChequeWhoseLeafIsComingOut)
{
    constexpr int cheques = 40;
    QVector<Saved> saved;
    for (int i = 0; i < cheques; ++i)
        saved << prepared(700 + i);
    QAtomicInt current = 0;      // the cheque desktop 0 is at
    QAtomicInt attempts = 0;     // desktop 1's saves of it so far
    QAtomicInt refusedWhileClaimed = 0;
    QVector<QString> failures(cheques);
    pvtest::onDesktops(tdb.connInfo(), 2, [&](db::Connection& c, int desk) {
        if (desk == 0) {
            for (int i = 0; i < cheques; ++i) {
                attempts.storeRelease(0);
                current.storeRelease(i);
                const printing::PreparedClaim claim = printing::claimPreparedRow(c, saved[i].key, saved[i].leaf);
                if (claim.outcome != printing::PreparedClaim::Outcome::Claimed)
                    continue;   // saved with another amount before the press: nothing printed
                // The leaf comes out while the other desktop saves at least twice.
                while (attempts.loadAcquire() < 2)
                    QThread::yieldCurrentThread();
                QString error;
                if (!printing::setPreparedRowPrinted(c, saved[i].key, saved[i].leaf, &error))
                    failures[i] = error;
            }
            current.storeRelease(cheques);
            return;
        }
        while (current.loadAcquire() < cheques) {
            const int i = current.loadAcquire();
            if (i >= cheques)
                break;
            const vouchers::ChequeSaveResult r = saveWindow(c, saved[i], Currency::fromWhole(3000), saved[i].leaf.party);
            if (!r.ok && r.error.contains("being printed on another desktop"))
                refusedWhileClaimed.fetchAndAddOrdered(1);
            attempts.fetchAndAddOrdered(1);
        }
    });
    for (int i = 0; i < cheques; ++i)
        EXPECT_EQ(failures[i], "") << "cheque " << i << ": " << failures[i].toStdString();
    EXPECT_GT(refusedWhileClaimed.loadAcquire(), 0);
    // Every printed row holds what its leaf shows.
    EXPECT_EQ(number("SELECT count(*) FROM tblChequeDet WHERE status = 'Printed' AND amt <> ?",
                     {db::moneyValue(con(), Currency::fromWhole(100))}),
              0);
    EXPECT_EQ(number("SELECT count(*) FROM tblChequeDet WHERE COALESCE(reserved, 0) <> 0"), 0);
}

// The steps of a claim say what happened in words, never with the driver's
// text or the statement; a row without a status is said as such.
TEST_F(PrintClaim, ARefusedClaimSaysWhatHappenedInWords)
{
    const Saved s = prepared(4321);
    ASSERT_TRUE(db::exec(con(), "UPDATE tblChequeDet SET status = '' WHERE CAutokey = ?", {s.key}));
    EXPECT_EQ(printing::claimPreparedRow(*other, s.key, s.leaf).text,
              "The cheque 004321 has no status in the register, so it is not Prepared: it is reprinted from the "
              "register. Nothing was printed.");
    ASSERT_TRUE(db::exec(con(), "UPDATE tblChequeDet SET status = 'Prepared' WHERE CAutokey = ?", {s.key}));

    if (con().engine() != db::Engine::Sqlite)
        GTEST_SKIP() << "a server's disk is not limited by this process";
    // The database file may not grow: the claim is not written, and no
    // other road's write of the cheque is.
    const QString notWritten = QStringLiteral("The database file %1 could not be written: the disk is full, the file "
                                              "may not grow any larger, or the disk failed.")
                                   .arg(con().connInfo().database);
    std::optional<printing::PreparedClaim> refused;
    {
        pvtest::FileSizeLimit limit(1);
        refused = printing::claimPreparedRow(con(), s.key, s.leaf);
    }
    EXPECT_EQ(refused->outcome, printing::PreparedClaim::Outcome::Refused);
    EXPECT_EQ(refused->text, "The cheque 004321 could not be taken for printing: " + notWritten + " Nothing was printed.");
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        QString said;
        {
            pvtest::FileSizeLimit limit(1);
            said = road.write(con(), s);
        }
        EXPECT_EQ(said, road.prints ? refused->text : notWritten);
    }
    ASSERT_NO_FATAL_FAILURE(expectUntouched(s, 0));
}

} // namespace
