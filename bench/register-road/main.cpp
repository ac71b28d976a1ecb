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
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "../support/engines.h"
#include "../support/measure.h"
#include "core/chequestore.h"
#include "core/schema.h"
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
};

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

    std::printf("%-11s %-22s %12s %12s %7s\n", "engine", "step (median ms)", qPrintable(QString::number(small)),
                qPrintable(QString::number(large)), "ratio");
    for (const bench::Engine& e : engines) {
        Figures f[2];
        const qint64 sizes[2] = {small, large};
        for (int s = 0; s < 2; ++s) {
            db::Connection& con = db::mainCon();
            if (!e.open(con) || !pv::schema::ensure(con).ok) {
                std::printf("%s: %s\n", e.name, qPrintable(con.lastError()));
                return 2;
            }
            f[s] = run(con, sizes[s]);
            con.close();
            e.drop();
        }
        const std::pair<const char*, double Figures::*> steps[] = {
            {"\"&Save\"", &Figures::save},         {"print record", &Figures::record},
            {"number test", &Figures::test},       {"next number", &Figures::next},
            {"running total", &Figures::total},
        };
        for (const auto& [name, m] : steps)
            std::printf("%-11s %-22s %12.3f %12.3f %7.2f\n", e.name, name, f[0].*m, f[1].*m, f[1].*m / f[0].*m);
    }
    std::printf(bench::failed() ? "RESULT: CHECKS FAILED\n" : "RESULT: all checks passed\n");
    return bench::failed() ? 1 : 0;
}
