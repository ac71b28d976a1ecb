// A report layout's query on PostgreSQL as the report runs it (each row
// measured by the server before it is handed over) against the bare query,
// alternating, over rows of 3 to 20 columns: stored texts, and computed
// values with a correlated sub-select per row. Then layouts whose rows pass
// the bound by far, run as a report runs them with its own bounds (30 s,
// 32 MB): 40 columns of stored 1-million-character texts, and one stored
// 30-million-character text named in 20 columns; each must end on the size
// message well within the time-out.
//
//   bench_report_query [host:port:user] [rows (default 5000)]
//   (the server also from PLUMAVEX_TEST_PG)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "../support/engines.h"
#include "../support/measure.h"
#include "platform/db.h"
#include "reports/reporthost.h"
#include "reports/reportquery.h"

namespace {

namespace db = pv::db;
using bench::check;

// Every value of every row taken, as the report takes them; the rows.
qint64 readAll(db::Connection& con, const QString& sql, int columns)
{
    qint64 rows = 0;
    const bool ok = db::forEachRowWhile(con, sql, {}, [&](const QSqlQuery& q) {
        for (int i = 0; i < columns; ++i)
            q.value(i);
        ++rows;
        return true;
    });
    check(ok, qPrintable(con.lastError()));
    return rows;
}

QString columnsOf(int n, const QString& pattern)
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << pattern.arg(i);
    return list.join(QStringLiteral(", "));
}

// Nanoseconds of processor this process and the server's process for
// `con` have used (the server's only when it runs on this machine).
struct Processor {
    QString serverStat;
    qint64 now() const
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        qint64 ns = qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
        QFile f(serverStat);
        if (!serverStat.isEmpty() && f.open(QIODevice::ReadOnly))
            ns += f.readAll().split(' ').value(0).toLongLong();
        return ns;
    }
};

using Form = pv::ReadOnlyConnection::Column::Form;

// Every column after the first holds text.
void compare(db::Connection& con, const Processor& cpu, const char* kind, const QString& bare, int columns, qint64 rows,
             Form first)
{
    std::vector<pv::ReadOnlyConnection::Column> described;
    for (int i = 1; i <= columns; ++i)
        described.push_back({QStringLiteral("c%1").arg(i), i == 1 ? first : Form::Text});
    const QString sized = pv::report::sizedQuery(bare, described, qint64(32) << 20);
    std::vector<double> clock[2], processor[2];
    for (int r = 0; r < 11; ++r) {
        for (int side = 0; side < 2; ++side) {
            QElapsedTimer t;
            t.start();
            const qint64 used = cpu.now();
            const qint64 got = readAll(con, side ? sized : bare, side ? columns + 1 : columns);
            processor[side].push_back(double(cpu.now() - used) / 1e6);
            clock[side].push_back(double(t.nsecsElapsed()) / 1e6);
            check(got == rows, "every row read");
        }
    }
    const double b = bench::median(clock[0]), s = bench::median(clock[1]);
    const double pb = bench::median(processor[0]), ps = bench::median(processor[1]);
    std::printf("%-10s %8d %10.1f %10.1f %7.2fx %10.1f %10.1f %7.2fx\n", kind, columns, b, s, s / b, pb, ps, ps / pb);
}

// A report of `sql` run as the program runs it, with its own bounds.
void refused(db::Connection& con, const QTemporaryDir& dir, const char* what, const QString& sql)
{
    const QString file = dir.filePath(QStringLiteral("big.pvl"));
    QFile f(file);
    check(f.open(QIODevice::WriteOnly) && f.write("[Query]\n" + sql.toUtf8() + "\n") > 0, "the layout written");
    f.close();
    pv::report::Report report;
    check(report.open(file), qPrintable(report.error()));
    QElapsedTimer t;
    t.start();
    const bool ran = report.run(con).has_value();
    const double s = double(t.elapsed()) / 1000;
    std::printf("%-48s %6.1f s  %s\n", what, s, qPrintable(report.error()));
    check(!ran && report.error().contains(QStringLiteral("come to more than 32 MB")), "refused with the size message");
    check(s < 45, "refused within 45 s");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString server = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("PLUMAVEX_TEST_PG");
    const qint64 rows = argc > 2 ? std::atoll(argv[2]) : 5000;
    if (server.isEmpty()) {
        std::printf("name a PostgreSQL server (host:port:user or PLUMAVEX_TEST_PG)\n");
        return 2;
    }
    QTemporaryDir dir;
    auto engines = bench::engines(QDir(dir.path()), server, QStringLiteral("rq"));
    const bench::Engine& pg = engines.back();
    db::Connection con(QStringLiteral("bench"));
    if (!pg.open(con)) {
        std::printf("%s\n", qPrintable(con.lastError()));
        return 2;
    }
    const bool made =
        db::exec(con, QStringLiteral("CREATE TABLE rows_ (k integer PRIMARY KEY, %1)").arg(columnsOf(20, "t%1 text")))
        && db::exec(con, QStringLiteral("INSERT INTO rows_ SELECT k, %1 FROM generate_series(1, %2) AS k")
                             .arg(columnsOf(20, "'Payee name number ' || k || ' of column %1'"))
                             .arg(rows))
        && db::exec(con, QStringLiteral("CREATE TABLE wide (k integer, v text)"))
        && db::exec(con, QStringLiteral("INSERT INTO wide SELECT k, string_agg(md5(k::text || i::text), '') "
                                        "FROM generate_series(1, 3) AS k, generate_series(1, 31250) AS i GROUP BY k"))
        && db::exec(con, QStringLiteral("CREATE TABLE huge (v text)"))
        && db::exec(con, QStringLiteral("INSERT INTO huge SELECT string_agg(md5(i::text), '') "
                                        "FROM generate_series(1, 937500) AS i"))
        && db::exec(con, QStringLiteral("ANALYZE"));
    if (!made) {
        std::printf("%s\n", qPrintable(con.lastError()));
        pg.drop();
        return 2;
    }
    // The server's processor time, where its process is on this machine.
    Processor cpu;
    const QString stat = QStringLiteral("/proc/%1/schedstat").arg(db::scalar(con, QStringLiteral("SELECT pg_backend_pid()")).toLongLong());
    if (QFile::exists(stat))
        cpu.serverStat = stat;
    std::printf("%lld rows; median ms of 11 runs of each, alternating; processor: %s\n", static_cast<long long>(rows),
                cpu.serverStat.isEmpty() ? "this program's only" : "this program's and the server's");
    std::printf("%-10s %8s %10s %10s %8s %10s %10s %8s\n", "values", "columns", "bare", "measured", "ratio", "cpu bare",
                "measured", "ratio");
    for (int n : {3, 8, 13, 20})
        compare(con, cpu, "stored", QStringLiteral("SELECT %1 FROM rows_").arg(columnsOf(n, "t%1 AS c%1")), n, rows,
                Form::Text);
    // Each computed value and a correlated sub-select, as a voucher layout has.
    for (int n : {3, 8, 13, 20})
        compare(con, cpu, "computed",
                QStringLiteral("SELECT (SELECT count(*) FROM rows_ AS b WHERE b.k = a.k) AS c1%1 FROM rows_ AS a")
                    .arg(QStringLiteral(", ") + columnsOf(n - 1, "upper(t%1) || length(t%1) AS d%1")),
                n, rows, Form::Shown);
    std::printf("\nrun as a report (30 s, 32 MB):\n");
    refused(con, dir, "40 columns of stored 1-million-character texts",
            QStringLiteral("SELECT %1 FROM wide").arg(columnsOf(40, "v AS c%1")));
    refused(con, dir, "a stored 30-million-character text in 20 columns",
            QStringLiteral("SELECT %1 FROM huge").arg(columnsOf(20, "v AS c%1")));
    QElapsedTimer t;
    t.start();
    readAll(con, QStringLiteral("SELECT %1 FROM wide").arg(columnsOf(40, "v AS c%1")), 40);
    std::printf("%-48s %6.1f s  (bare, every row read)\n", "40 columns of stored 1-million-character texts",
                double(t.elapsed()) / 1000);
    con.close();
    pg.drop();
    return bench::failed() ? 1 : 0;
}
