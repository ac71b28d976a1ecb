// The register's roads with a small and with a large register, on SQLite and
// (when a server is named) on PostgreSQL: "&Save" (the number tested and the
// row stored under the account's lock), the print record, the number test,
// the next-number proposal and the running total of the day, with 1,000 and
// with 1,000,000 cheques of the account. Reports the median milliseconds of
// each and the ratio large/small, and checks what it measured: every saved
// number is distinct and the totals are the exact sums of what was stored.
//
//   bench_register_road [small] [large] [host:port:user]
//   (PostgreSQL also from PLUMAVEX_TEST_PG; without one only SQLite runs)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "../support/engines.h"
#include "../support/measure.h"
#include "data/chequestore.h"
#include "data/schema.h"
#include "platform/db.h"
#include "printing/print_record.h"

namespace {

using pv::Currency;
namespace db = pv::db;
namespace store = pv::store;

constexpr qint64 account = 1;
constexpr int days = 2000;
const QDate firstDay(2020, 1, 1);

using bench::check;

// The register's rows for account 1 and a few other accounts: cheque i is
// dated firstDay + i % days, numbered i + 1, of 100.25 + i % 50000.
bool fill(db::Connection& con, qint64 rows)
{
    const bool pg = con.engine() == db::Engine::Postgres;
    const QString amount = pg ? QStringLiteral("(100.25 + (i % 50000))")
                              : QStringLiteral("(1002500 + (i % 50000) * 10000)");
    const QString sql = pg
        ? QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, amtRec, cno, "
                         "userAutokey, status, sec) SELECT CASE WHEN i % 10 = 9 THEN 2 + i % 7 ELSE 1 END, 1, 'Payee ' || (i % 997), "
                         "DATE '2020-01-01' + (i % %1)::int, DATE '2020-01-01' + (i % %1)::int, %2, 'BNK-1', 'R', 0, i + 1, 1, 'Printed', '0' "
                         "FROM generate_series(0, %3 - 1) AS g(i)")
        : QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i + 1 < %3) "
                         "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, amtRec, cno, "
                         "userAutokey, status, sec) SELECT CASE WHEN i % 10 = 9 THEN 2 + i % 7 ELSE 1 END, 1, 'Payee ' || (i % 997), "
                         "date('2020-01-01', '+' || (i % %1) || ' days'), date('2020-01-01', '+' || (i % %1) || ' days'), %2, "
                         "'BNK-1', 'R', 0, i + 1, 1, 'Printed', '0' FROM g");
    const QString text = sql.arg(days).arg(amount).arg(rows);
    db::Transaction tx(con);
    if (!db::exec(con, text)) {
        std::printf("%s\n", qPrintable(con.lastError()));
        return false;
    }
    if (!tx.commit())
        return false;
    if (pg)
        db::exec(con, QStringLiteral("ANALYZE tblChequeDet"));
    else
        db::exec(con, QStringLiteral("ANALYZE"));
    return true;
}


using bench::measure;

struct Figures {
    double save, record, test, next, total;
    double recordOne, recordTwo;          // ms per recorded cheque, one desktop and two at once
    double bulkTriggers, bulkKept, bulkBare, bulkStore;   // µs per row of 1,000 rows stored at once
};

// The print road with its record on `desks` desktops at once, each with its
// own connection, `perDesk` cheques each: the number proposed, the row taken
// under the account's lock before paper (a number taken meanwhile proposed
// anew), the row marked printed. Wall-clock ms per recorded cheque; checks
// that every printed number has one "Printed" row and no row is left over.
double printRecordRoad(const db::ConnectionInfo& ci, qint64 acc, int desks, int perDesk)
{
    const qint64 before = [&] {
        db::Connection c(QStringLiteral("count"));
        c.open(ci);
        return db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ?"), {acc}).toLongLong();
    }();
    QMutex m;
    QList<qint64> printed;
    QElapsedTimer clock;
    clock.start();
    QVector<QThread*> threads;
    for (int d = 0; d < desks; ++d)
        threads << QThread::create([&, d] {
            db::Connection c(QStringLiteral("desk%1").arg(d));
            if (!c.open(ci)) {
                check(false, "a desktop could not connect");
                return;
            }
            for (int i = 0; i < perDesk; ++i) {
                for (;;) {
                    pv::printing::PrintedChequeRow row;
                    row.accAutokey = acc;
                    row.compAutokey = 1;
                    row.party = QStringLiteral("Bench payee");
                    row.odate = row.cdate = QDate::currentDate();
                    row.amt = Currency::fromUnits(5000 + i);
                    row.bank = QStringLiteral("BNK-1");
                    row.userAutokey = 1;
                    row.cno = store::nextNumber(c, acc).value_or(-1);
                    const store::StoreResult r = pv::printing::storePrintedCheque(
                        c, row, store::Numbering::Unused, pv::printing::reservedStatus());
                    if (r.outcome == store::StoreResult::NumberTaken)
                        continue;
                    check(r.stored(), "a record was refused");
                    if (!r.stored())
                        return;
                    {
                        QMutexLocker lock(&m);
                        printed << row.cno;
                    }
                    check(store::setChequeStatus(c, r.keys[0], 1, QStringLiteral("Printed")), "a row was not marked printed");
                    break;
                }
            }
        });
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    const double ms = clock.nsecsElapsed() / 1e6 / (desks * perDesk);
    db::Connection c(QStringLiteral("count"));
    c.open(ci);
    check(QSet<qint64>(printed.begin(), printed.end()).size() == printed.size(), "a number was printed twice");
    check(db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ? AND status = 'Printed'"),
                     {acc})
                  .toLongLong()
              == before + desks * perDesk,
          "a printed cheque has no row, or a row no printed cheque");
    return ms;
}

// `n` printed cheques of account `acc` numbered from `first`, spread over
// the twelve months of 2024.
QVector<store::ChequeRow> monthRows(qint64 acc, qint64 first, int n)
{
    QVector<store::ChequeRow> out;
    for (int i = 0; i < n; ++i) {
        store::ChequeRow r;
        r.accAutokey = acc;
        r.compAutokey = 1;
        r.party = QStringLiteral("Bulk");
        r.odate = r.cdate = QDate(2024, 1, 10).addMonths(i % 12);
        r.amt = Currency::fromUnits(10000 + i);
        r.bank = QStringLiteral("BNK-1");
        r.cno = first + i;
        r.userAutokey = 1;
        r.status = QStringLiteral("Printed");
        out << r;
    }
    return out;
}

// 1,000 rows over twelve months inserted in one transaction on account
// `acc`, three ways: with the totals' trigger doing its work per row (as
// before bulk stores paused it), paused with the totals added once per month
// and kind at the end (what storeCheques does), and paused with no totals
// kept at all (the floor, taken out again afterwards). µs per row of each.
// The kept totals are checked against the cheques.
void bulkStores(db::Connection& con, qint64 acc, Figures& f)
{
    const int n = 1000;
    const auto rows = [&](qint64 first) { return monthRows(acc, first, n); };
    QElapsedTimer t;
    enum Way { Trigger, Kept, Bare };
    // Five rounds of the three, interleaved; the median of each.
    std::vector<double> took[3];
    for (int round = 0; round < 5; ++round)
    for (const Way way : {Trigger, Kept, Bare}) {
        const QVector<store::ChequeRow> batch = rows(10000000 * (way + 1) + round * n);
        QString error;
        QVector<qint64> keys;
        t.restart();
        {
            store::AccountLock lock(con, acc);
            if (way != Trigger)
                check(pv::schema::pauseKeptTotals(con, true, error), "the totals could not be paused");
            for (const store::ChequeRow& r : batch)
                keys << store::insertRow(con, r).value_or(0);
            if (way == Kept)
                check(pv::schema::addToKeptTotals(con, keys, error), "the totals were not added");
            if (way != Trigger)
                check(pv::schema::pauseKeptTotals(con, false, error), "the totals could not be resumed");
            check(lock.commit(), "the inserts were not committed");
        }
        took[way].push_back(t.nsecsElapsed() / 1e3 / n);
        if (way == Bare) {
            store::AccountLock lock(con, acc);
            pv::schema::pauseKeptTotals(con, true, error);
            db::exec(con, QStringLiteral("DELETE FROM tblChequeDet WHERE AccAutokey = ? AND cno >= 30000000"), {acc});
            // (deletes keep their trigger: it took the bare rows from totals
            // that never had them; the month rows are made anew below)
            db::exec(con, QStringLiteral("DELETE FROM tblChequeTotals WHERE AccAutokey = ?"), {acc});
            QVector<qint64> all;
            db::RecordSet rs(con);
            rs.open(QStringLiteral("SELECT CAutokey FROM tblChequeDet WHERE AccAutokey = ?"), {acc});
            for (; !rs.eof(); rs.moveNext())
                all << rs.integer(0);
            check(pv::schema::addToKeptTotals(con, all, error), "the totals were not made anew");
            pv::schema::pauseKeptTotals(con, false, error);
            check(lock.commit(), "the bare rows stayed");
        }
    }
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    f.bulkTriggers = median(took[Trigger]);
    f.bulkKept = median(took[Kept]);
    f.bulkBare = median(took[Bare]);
    check(db::scalar(con, QStringLiteral("SELECT SUM(n) FROM tblChequeTotals WHERE AccAutokey = ? AND byEntry = 0"), {acc})
                  .toLongLong()
              == 10 * n,
          "the kept totals do not count the stored rows");
    check(store::sumMoney(con, QStringLiteral("SELECT SUM(amt) FROM tblChequeTotals WHERE AccAutokey = ? AND byEntry = 0"),
                          {acc})
              == store::sumMoney(con, QStringLiteral("SELECT SUM(amt) FROM tblChequeDet WHERE AccAutokey = ?"), {acc}),
          "the kept totals are not the cheques' sums");
}

// The whole store (storeCheques: the number test and the day-total check
// per row as well) of 1,000 rows on account `acc` of the small and of the
// large register, alternating (which goes first alternating too), seven
// rounds: µs per row, the median of each; every round printed to show the
// spread. The kept totals are checked against the cheques afterwards.
void alternatingStores(db::Connection* const cons[2], qint64 acc, Figures f[2])
{
    const int n = 1000, rounds = 7;
    std::vector<double> took[2];
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < 2; ++k) {
            const int s = (round + k) % 2;
            QVector<store::ChequeRow> batch = monthRows(acc, 40000000 + round * n, n);
            QElapsedTimer t;
            t.start();
            check(store::storeCheques(*cons[s], batch, store::Numbering::Unused).stored(), "the store failed");
            took[s].push_back(t.nsecsElapsed() / 1e3 / n);
        }
    for (int s = 0; s < 2; ++s) {
        std::printf("storeCheques of %d rows, %s register, each round (us a row):", n, s ? "large" : "small");
        for (const double us : took[s])
            std::printf(" %.0f", us);
        std::printf("\n");
        db::Connection& con = *cons[s];
        f[s].bulkStore = bench::median(took[s]);
        check(db::scalar(con, QStringLiteral("SELECT SUM(n) FROM tblChequeTotals WHERE AccAutokey = ? AND byEntry = 0"),
                         {acc})
                      .toLongLong()
                  == rounds * n,
              "the kept totals do not count the stored rows");
        check(store::sumMoney(con, QStringLiteral("SELECT SUM(amt) FROM tblChequeTotals WHERE AccAutokey = ? AND byEntry = 0"),
                              {acc})
                  == store::sumMoney(con, QStringLiteral("SELECT SUM(amt) FROM tblChequeDet WHERE AccAutokey = ?"), {acc}),
              "the kept totals are not the cheques' sums");
    }
}

Figures run(db::Connection& con, qint64 rows)
{
    Figures f{};
    if (!fill(con, rows)) {
        check(false, "the register could not be filled");
        return f;
    }
    const int runs = 200;
    const QDate today = QDate::currentDate();
    const qint64 before = db::scalar(con, QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).toLongLong();

    // "&Save": the proposal has been shown; the number is tested and the row
    // stored under the account's lock.
    Currency saved;
    f.save = measure(runs, [&](int r) {
        store::ChequeRow row;
        row.accAutokey = account;
        row.compAutokey = 1;
        row.party = QStringLiteral("Bench payee");
        row.odate = today;
        row.cdate = today;
        row.amt = Currency::fromUnits(12345678 + r);
        row.bank = QStringLiteral("BNK-1");
        row.cno = rows + 1 + r;
        row.userAutokey = 1;
        row.status = QStringLiteral("Prepared");
        check(store::storeCheque(con, row, store::Numbering::Unused).stored(), "a save was refused");
        saved += row.amt;
    });
    // The print record of the preview.
    f.record = measure(runs, [&](int r) {
        pv::printing::PrintedChequeRow row;
        row.accAutokey = account;
        row.compAutokey = 1;
        row.party = QStringLiteral("Bench payee");
        row.odate = today;
        row.cdate = today;
        row.amt = Currency::fromUnits(5000 + r);
        row.bank = QStringLiteral("BNK-1");
        row.cno = rows + 1 + runs + r;
        row.userAutokey = 1;
        row.sec = QStringLiteral("0");
        row.towords = QStringLiteral("Bench words");
        check(pv::printing::storePrintedCheque(con, row, store::Numbering::Unused).stored(), "a record was refused");
        saved += row.amt;
    });
    f.test = measure(runs, [&](int r) {
        // Numbers ending in 0 belong to other accounts.
        const qint64 n = 1 + 10 * ((rows / 20 + r) % std::max<qint64>(1, rows / 10));
        check(store::numberTaken(con, account, n) == std::optional<bool>(true), "a taken number was free");
    });
    f.next = measure(runs, [&](int) {
        check(store::nextNumber(con, account) == rows + 1 + 2 * runs, "the proposal is not the next free number");
    });
    f.total = measure(runs, [&](int) {
        check(store::dayTotal(con, account, today) == std::optional<Currency>(saved), "the day's total is not exact");
    });

    // What was stored: every number once, the old day's total exact.
    check(db::scalar(con, QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).toLongLong() == before + 2 * runs,
          "rows were lost or doubled");
    check(db::scalar(con, QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT cno) FROM tblChequeDet WHERE AccAutokey = 1"))
                  .toLongLong()
              == 0,
          "a number was given twice");
    Currency firstDayTotal;
    for (qint64 i = 0; i < rows; i += days)
        if (i % 10 != 9)
            firstDayTotal += Currency::fromUnits(1002500 + (i % 50000) * 10000);
    check(store::dayTotal(con, account, firstDay) == std::optional<Currency>(firstDayTotal),
          "the total of a day of the register is not exact");

    // The print record on one desktop and on two at once (accounts of their
    // own, so the two figures start from the same register).
    f.recordOne = printRecordRoad(con.connInfo(), 11, 1, 100);
    f.recordTwo = printRecordRoad(con.connInfo(), 12, 2, 100);
    bulkStores(con, 13, f);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 small = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const qint64 large = argc > 2 ? std::max(1, atoi(argv[2])) : 1000000;
    const QString pgServer = argc > 3 ? QString::fromLocal8Bit(argv[3]) : qEnvironmentVariable("PLUMAVEX_TEST_PG");
    QTemporaryDir dir;

    const std::vector<bench::Engine> engines = bench::engines(QDir(dir.path()), pgServer, QStringLiteral("road"));

    // The large register in databases of its own, so that both are there
    // for the stores that alternate between them.
    const std::vector<bench::Engine> largeEngines = bench::engines(QDir(dir.path()), pgServer, QStringLiteral("roadlarge"));

    std::printf("%-11s %-26s %12s %12s %7s\n", "engine", "step (median ms)", qPrintable(QString::number(small)),
                qPrintable(QString::number(large)), "ratio");
    for (std::size_t e = 0; e < engines.size(); ++e) {
        Figures f[2];
        const qint64 sizes[2] = {small, large};
        const bench::Engine* engine[2] = {&engines[e], &largeEngines[e]};
        db::Connection largeCon(QStringLiteral("large"));
        db::Connection* const cons[2] = {&db::mainCon(), &largeCon};
        for (int s = 0; s < 2; ++s) {
            db::Connection& con = *cons[s];
            if (!engine[s]->open(con) || !pv::schema::ensure(con).ok) {
                std::printf("%s: %s\n", engine[s]->name, qPrintable(con.lastError()));
                return 2;
            }
            f[s] = run(con, sizes[s]);
        }
        alternatingStores(cons, 14, f);
        for (int s = 0; s < 2; ++s) {
            cons[s]->close();
            engine[s]->drop();
        }
        const std::pair<const char*, double Figures::*> steps[] = {
            {"\"&Save\"", &Figures::save},         {"print record", &Figures::record},
            {"number test", &Figures::test},       {"next number", &Figures::next},
            {"running total", &Figures::total},
            {"record, 1 desktop", &Figures::recordOne},
            {"record, 2 desktops", &Figures::recordTwo},
            {"1000 rows, trigger (us)", &Figures::bulkTriggers},
            {"1000 rows, monthly (us)", &Figures::bulkKept},
            {"1000 rows, no totals (us)", &Figures::bulkBare},
            {"storeCheques 1000 (us)", &Figures::bulkStore},
        };
        for (const auto& [name, m] : steps)
            std::printf("%-11s %-26s %12.3f %12.3f %7.2f\n", engines[e].name, name, f[0].*m, f[1].*m, f[1].*m / f[0].*m);
    }
    std::printf(bench::failed() ? "RESULT: CHECKS FAILED\n" : "RESULT: all checks passed\n");
    return bench::failed() ? 1 : 0;
}
