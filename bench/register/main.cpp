// The register window's refresh of each tab (queries and grid fill, as a
// click runs it) against the bare queries reading the same rows, on SQLite
// and (when a server is named) on PostgreSQL, over a register of 100
// accounts, five years and five users. Checks what it measured: the grid
// holds as many cheques as the bare query returned, and its issued total is
// the exact sum of the listed cheques and the brought-forward row. Then the
// window opened on a month of up to 200,000 cheques entered from today (the
// Interval tab it opens on), against a Refresh of the same rows, alternating
// with closing it: once opened after a pause (the grid's kept memory handed
// back), once opened again soon after a close. Last the first opening after
// a fresh login: a process of its own per login (new connection, new server
// process, nothing of the grid's memory kept), against its own Refresh. As
// after a real login, the cheque window is shown first (the launcher's web
// panel is left out) and the program prepares the register's opening in
// the background (its connection opened ahead and warmed); the bench waits
// for that to end, at most five seconds, as a user's time between the login
// and the menu would, and prints how long it took. A run's processor time
// differs by up to half between runs of the same work on a shared machine
// (which cores the program and the server share), so each figure is the
// median of several runs, openings and Refreshes alternating.
//
//   bench_register [cheques (default 20000; 1000000 for the large office)] [host:port:user]
//   (PostgreSQL also from PLUMAVEX_TEST_PG; without one only SQLite runs)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <tuple>
#include <vector>

#include "../support/engines.h"
#include "../support/measure.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/mainwindows.h"
#include "core/config.h"
#include "core/session.h"
#include "data/chequestore.h"
#include "data/connection.h"
#include "data/schema.h"
#include "data/spareconnection.h"
#include "platform/db.h"
#include "platform/largebuffer.h"
#include "platform/settings.h"
#include "register/frmRep.h"
#include "register/registerquery.h"

namespace {

using pv::Currency;
namespace db = pv::db;
namespace reg = pv::reg;

constexpr int accounts = 100;
constexpr int users = 5;
constexpr int days = 1826;
const QDate firstDay(2021, 1, 1);

using bench::check;

// Cheque i: account 1 + i % 100, entered and dated firstDay + i % days, of
// user 1 + i % 5; every seventh is received; numbered by account.
bool fill(db::Connection& con, qint64 rows)
{
    const bool pg = con.engine() == db::Engine::Postgres;
    db::Transaction tx(con);
    for (int u = 1; u <= users; ++u)
        db::insert(con, QStringLiteral("tblLogin"),
                   {{QStringLiteral("compAutokey"), 1}, {QStringLiteral("username1"), QStringLiteral("USER%1").arg(u)},
                    {QStringLiteral("usertype"), u == 1 ? QStringLiteral("Admin") : QStringLiteral("User")}});
    for (int a = 1; a <= accounts; ++a)
        db::insert(con, QStringLiteral("tblAccount"),
                   {{QStringLiteral("compAutokey"), 1}, {QStringLiteral("AccBank"), QStringLiteral("BNK-%1").arg(a, 3, 10, QLatin1Char('0'))},
                    {QStringLiteral("active"), QStringLiteral("1")}});
    const QString amt = pg ? QStringLiteral("(100.25 + (i % 50000))") : QStringLiteral("(1002500 + (i % 50000) * 10000)");
    const QString day = pg ? QStringLiteral("DATE '2021-01-01' + (i % %1)::int").arg(days)
                           : QStringLiteral("date('2021-01-01', '+' || (i % %1) || ' days')").arg(days);
    const QString select = QStringLiteral(
        "SELECT 1 + i % %1, 1, 'Payee ' || (i % 997), %2, %2, CASE WHEN i % 7 = 3 THEN 0 ELSE %3 END, "
        "'BNK-' || substr('00' || (1 + i % %1), -3), 'R', CASE WHEN i % 7 = 3 THEN %3 ELSE 0 END, 1 + i / %1, "
        "1 + i % %4, CASE WHEN i % 5 = 0 THEN 'Prepared' ELSE 'Printed' END, '0'")
                               .arg(accounts).arg(day, amt).arg(users);
    const QString into = QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, "
                                        "ref, amtRec, cno, userAutokey, status, sec) ");
    const QString sql = pg ? into + QString(select).replace(QStringLiteral("substr('00' || (1 + i % 100), -3)"),
                                                   QStringLiteral("lpad((1 + i % 100)::text, 3, '0')"))
                                 + QStringLiteral(" FROM generate_series(0, %1 - 1) AS g(i)").arg(rows)
                           : QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i + 1 < %1) ")
                                     .arg(rows)
                                 + into + select + QStringLiteral(" FROM g");
    if (!db::exec(con, sql)) {
        std::printf("%s\n", qPrintable(con.lastError()));
        return false;
    }
    if (!tx.commit())
        return false;
    db::exec(con, pg ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE"));
    return true;
}


using bench::measure;

// The bare side: the queries run and every field of every row read.
qint64 bare(db::Connection& con, const reg::Query& q, const std::optional<reg::Query>& bf)
{
    qint64 n = 0;
    for (const reg::Query* one : {bf ? &*bf : nullptr, &q}) {
        if (!one)
            continue;
        QSqlQuery query(con.database());
        query.setForwardOnly(true);
        query.prepare(one->sql);
        for (const QVariant& p : one->params)
            query.addBindValue(p);
        check(query.exec(), "a bare query failed");
        const int fields = query.record().count();
        while (query.next()) {
            for (int i = 0; i < fields; ++i)
                (void)query.value(i);
            ++n;
        }
    }
    return n - (bf ? 1 : 0);
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.value(1).toLong() * 4;
}

struct Tab {
    const char* name;
    std::function<void(frmRep&)> set;       // the filters, without a refresh
    std::function<void(frmRep&)> refresh;   // the click
    std::function<std::pair<reg::Query, std::optional<reg::Query>>()> queries;
    // The brought-forward row's date column, day and account, summed plainly
    // over the cheques to check the kept totals (no column: no such row).
    const char* column = nullptr;
    QDate before;
    qint64 account = 0;
};

// The issued amounts of the company's dated cheques before a day, summed
// over every cheque.
Currency plainIssued(db::Connection& con, const char* column, const QDate& day, qint64 account)
{
    const QDate undated = reg::undatedSecurityDate();
    return pv::store::sumMoney(con,
                               QStringLiteral("SELECT SUM(amt) FROM tblChequeDet WHERE compAutokey = 1 AND %1 < ? AND "
                                              "NOT (cdate >= ? AND cdate < ?)%2")
                                   .arg(QLatin1String(column), account ? QStringLiteral(" AND AccAutokey = ?") : QString()),
                               account ? QVariantList{day, undated, undated.addDays(1), account}
                                       : QVariantList{day, undated, undated.addDays(1)})
        .value_or(Currency::fromUnits(-1));
}

// Milliseconds of the clock and of this process's processor time (user and
// system) that `step` took.
std::pair<double, double> clockAndProcessor(const std::function<void()>& step)
{
    const auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };
    const double before = cpu();
    QElapsedTimer t;
    t.start();
    step();
    return {double(t.nsecsElapsed()) / 1e6, cpu() - before};
}

// The register as a user opens it: the window loads (the main connection
// checked, as every window's load does) and lists the Interval tab's month
// from today, here `listed` cheques entered in it; then a Refresh of the same
// rows, and "&Close". Opening, Refresh and closing alternate, twelve times.
void opening(db::Connection& con, qint64 listed, const char* engine)
{
    const bool pg = con.engine() == db::Engine::Postgres;
    const QString day = pg ? QStringLiteral("CURRENT_DATE + (i % 31)::int") : QStringLiteral("date('now', 'localtime', '+' || (i % 31) || ' days')");
    const QString sql = QStringLiteral(
        "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, amtRec, cno, "
        "userAutokey, status, sec) SELECT 1 + i % %1, 1, 'Payee ' || (i % 997), %2, %2, %3, 'BNK-001', 'R', 0, "
        "900000 + i, 1, 'Printed', '0' FROM %4")
        .arg(accounts)
        .arg(day,
             pg ? QStringLiteral("100.25") : QStringLiteral("1002500"),
             pg ? QStringLiteral("generate_series(0, %1 - 1) AS g(i)").arg(listed)
                : QStringLiteral("g"));
    const QString with = pg ? QString()
                            : QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i + 1 < %1) ")
                                  .arg(listed);
    if (!db::exec(con, with + sql)) {
        std::printf("%s\n", qPrintable(con.lastError()));
        check(false, "the month's cheques could not be added");
        return;
    }
    db::exec(con, QStringLiteral("ANALYZE"));
    // Opened after a pause (the memory kept from the last fill handed back
    // to the system, as two minutes after a close) and opened again soon
    // after a close (that memory reused), alternating.
    const int runs = 12;
    std::vector<double> cold, warm, refreshes, coldCpu, warmCpu, refreshCpu, closes;
    long grown = 0;
    for (int r = 0; r < runs; ++r) {
        const bool afterPause = r % 2 == 0;
        if (afterPause)
            pv::largebuffer::trim();
        const long before = residentKb();
        const auto [openMs, openCpu] = clockAndProcessor([] {
            pv::form<frmRep>().showModeless();
            QApplication::processEvents();
        });
        (afterPause ? cold : warm).push_back(openMs);
        (afterPause ? coldCpu : warmCpu).push_back(openCpu);
        if (r == 0)
            grown = residentKb() - before;
        frmRep& w = pv::form<frmRep>();
        check(w.FG->rows() - 4 == listed, "the opened register does not list the month's cheques");
        const auto [refreshMs, cpu] = clockAndProcessor([&] { w.cmd2_Click(); });
        refreshes.push_back(refreshMs);
        refreshCpu.push_back(cpu);
        check(w.FG->rows() - 4 == listed, "the refreshed register does not list the month's cheques");
        QElapsedTimer t;
        t.start();
        w.Command4->click();
        QApplication::processEvents();
        closes.push_back(double(t.nsecsElapsed()) / 1e6);
        check(!pv::Forms::isLoaded<frmRep>(), "the register did not close");
    }
    const double refreshMs = bench::median(refreshes);
    const double refreshProcessor = bench::median(refreshCpu);
    for (const auto& [label, opens, cpu] : {std::tuple{"opened after a pause", &cold, &coldCpu},
                                            std::tuple{"opened again soon", &warm, &warmCpu}}) {
        const double openMs = bench::median(*opens);
        std::printf("%-11s %-24s %9lld %10.2f %10.2f %6.2f %9ld\n", engine, label, static_cast<long long>(listed),
                    openMs, refreshMs, openMs / refreshMs, opens == &cold ? grown / 1024 : 0L);
        std::printf("%-11s %-24s %9s %10.2f %10.2f %6.2f\n", engine, "  processor time", "", bench::median(*cpu),
                    refreshProcessor, bench::median(*cpu) / refreshProcessor);
    }
    std::printf("%-11s %-24s %9s %10.2f\n", engine, "closed", "", bench::median(closes));
}

// The program folder and the session of the first company's administrator,
// as a login leaves them.
void logIn(const QString& folder)
{
    pv::settings::setRoot(QDir(folder).filePath(QStringLiteral("settings")));
    pv::setProgramFolder(folder);
    pv::readPathFile();
    pv::SessionState& s = pv::session();
    s.curCompAutokey = 1;
    s.curUserAutokey = 1;
    s.curUserName = QStringLiteral("USER1");
    s.curUserType = QStringLiteral("Admin");
}

// The program as a user starts it: the login (its connection opened and
// the schema checked, the cheque window shown), then Menu > the register,
// listed, refreshed three times and closed; opened and closed again three
// times. Prints the rows
// listed, then clock and processor milliseconds of the first opening, of the
// median Refresh and of the median later opening.
int freshLogin(const QString& folder)
{
    logIn(folder);
    if (!pv::openMainConnection())
        return 2;
    pv::cheque::installChequeWindow();
    pv::form<frmMain>().Show();
    QApplication::processEvents();
    QElapsedTimer prepared;
    prepared.start();
    pv::reg::prepareOpening();
    pv::spare::waitReady(5000);
    const double preparedMs = double(prepared.nsecsElapsed()) / 1e6;
    const auto open = [] {
        pv::form<frmRep>().showModeless();
        QApplication::processEvents();
    };
    const auto close = [] {
        pv::form<frmRep>().Command4->click();
        QApplication::processEvents();
    };
    const auto first = clockAndProcessor(open);
    std::vector<double> clock, cpu;
    for (int i = 0; i < 3; ++i) {
        const auto [c, p] = clockAndProcessor([] { pv::form<frmRep>().cmd2_Click(); });
        clock.push_back(c);
        cpu.push_back(p);
    }
    const qint64 listed = pv::form<frmRep>().FG->rows() - 4;
    close();
    std::vector<double> againClock, againCpu;
    for (int i = 0; i < 3; ++i) {
        const auto [c, p] = clockAndProcessor(open);
        againClock.push_back(c);
        againCpu.push_back(p);
        close();
    }
    std::printf("%lld %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", static_cast<long long>(listed), first.first, first.second,
                bench::median(clock), bench::median(cpu), bench::median(againClock), bench::median(againCpu), preparedMs);
    return 0;
}

// Seven fresh logins, each in a process of its own on the program folder:
// the medians, and the first opening against its own login's Refresh.
void freshLogins(const QString& folder, qint64 listed, const char* engine)
{
    std::vector<double> f[7], ratios, cpuRatios, againRatios, againCpuRatios;
    for (int i = 0; i < 7; ++i) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fresh-login"), folder});
        p.waitForFinished(-1);
        const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
        check(p.exitCode() == 0 && out.size() == 8, "a fresh login could not open the register");
        if (out.size() != 8)
            return;
        check(out[0].toLongLong() == listed, "the register opened after a login does not list the month's cheques");
        for (int k = 0; k < 7; ++k)
            f[k].push_back(out[k + 1].toDouble());
        ratios.push_back(f[0].back() / f[2].back());
        cpuRatios.push_back(f[1].back() / f[3].back());
        againRatios.push_back(f[4].back() / f[2].back());
        againCpuRatios.push_back(f[5].back() / f[3].back());
    }
    const auto range = [](const std::vector<double>& v) {
        return std::pair{*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
    };
    const auto [lo, hi] = range(ratios);
    const auto [cpuLo, cpuHi] = range(cpuRatios);
    std::printf("%-11s %-24s %9lld %10.2f %10.2f %6.2f  (each login %.2f-%.2f)\n", engine, "first after a login",
                static_cast<long long>(listed), bench::median(f[0]), bench::median(f[2]), bench::median(ratios), lo, hi);
    std::printf("%-11s %-24s %9s %10.2f %10.2f %6.2f  (each login %.2f-%.2f)\n", engine, "  processor time", "",
                bench::median(f[1]), bench::median(f[3]), bench::median(cpuRatios), cpuLo, cpuHi);
    const auto [againLo, againHi] = range(againRatios);
    const auto [againCpuLo, againCpuHi] = range(againCpuRatios);
    std::printf("%-11s %-24s %9lld %10.2f %10.2f %6.2f  (each login %.2f-%.2f)\n", engine, "again after a login",
                static_cast<long long>(listed), bench::median(f[4]), bench::median(f[2]), bench::median(againRatios),
                againLo, againHi);
    std::printf("%-11s %-24s %9s %10.2f %10.2f %6.2f  (each login %.2f-%.2f)\n", engine, "  processor time", "",
                bench::median(f[5]), bench::median(f[3]), bench::median(againCpuRatios), againCpuLo, againCpuHi);
    std::printf("%-11s %-24s %9s %10.2f  (in the background after the login)\n", engine, "  opening prepared", "",
                bench::median(f[6]));
}

void run(db::Connection& con, qint64 rows, const char* engine)
{
    if (!fill(con, rows)) {
        check(false, "the register could not be filled");
        return;
    }
    // The window opens the main connection itself, from path.txt of the
    // program folder: one naming the bench database.
    QTemporaryDir prog;
    const db::ConnectionInfo& ci = con.connInfo();
    QFile path(prog.filePath(QStringLiteral("path.txt")));
    path.open(QIODevice::WriteOnly);
    path.write((ci.engine == db::Engine::Sqlite
                    ? QStringLiteral("sqlite;%1;;").arg(ci.database)
                    : QStringLiteral("%1:%2;%3;%4;").arg(ci.host).arg(ci.port).arg(ci.database, ci.user))
                   .toUtf8()
               + "\r\n");
    path.close();
    logIn(prog.path());
    frmRep& w = pv::form<frmRep>();
    const reg::Viewer v = reg::sessionViewer();
    const QDate day = firstDay.addDays(days / 2);
    const QDate yearStart = firstDay.addYears(2);
    const QDate yearEnd = yearStart.addYears(1).addDays(-1);
    const qint64 number = std::max<qint64>(1, rows / accounts / 2);

    auto blocked = [](QWidget* box, auto set) {
        const QSignalBlocker quiet(box);
        set();
    };
    const Tab tabs[] = {
        {"Day Wise (a day)",
         [&](frmRep& f) {
             blocked(f.dt, [&] { f.dt->setDate(day); });
             blocked(f.Combo2, [&] { f.Combo2->setEditText(reg::allText()); });
         },
         [](frmRep& f) { f.cmd1_Click(); },
         [&] {
             const reg::DayWise d{day, std::nullopt, std::nullopt};
             return std::pair{reg::listQuery(v, d), std::optional(reg::broughtForwardQuery(v, d))};
         },
         "cdate", day, 0},
        {"Day Wise (an account)",
         [&](frmRep& f) { blocked(f.Combo2, [&] { f.Combo2->setEditText(QStringLiteral("BNK-042")); }); },
         [](frmRep& f) { f.cmd1_Click(); },
         [&] {
             const reg::DayWise d{day, std::nullopt, reg::accountFilter(QStringLiteral("BNK-042"))};
             return std::pair{reg::listQuery(v, d), std::optional(reg::broughtForwardQuery(v, d))};
         },
         "cdate", day, reg::accountFilter(QStringLiteral("BNK-042")).value_or(0)},
        {"Interval (a year)",
         [&](frmRep& f) {
             blocked(f.dt1, [&] { f.dt1->setDate(yearStart); });
             blocked(f.dt2, [&] { f.dt2->setDate(yearEnd); });
         },
         [](frmRep& f) { f.cmd2_Click(); },
         [&] {
             const reg::Interval d{yearStart, yearEnd, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
             return std::pair{reg::listQuery(v, d), std::optional(reg::broughtForwardQuery(v, d))};
         },
         "odate", yearStart, 0},
        {"Prepared (a day)",
         [&](frmRep& f) {
             blocked(f.PDt, [&] { f.PDt->setDate(day); });
             blocked(f.pcmbBank, [&] { f.pcmbBank->setEditText(reg::allText()); });
             blocked(f.cmbStat, [&] { f.cmbStat->setEditText(reg::allText()); });
         },
         [](frmRep& f) { f.cmd11_Click(); },
         [&] {
             const reg::Prepared d{day, std::nullopt, std::nullopt, std::nullopt};
             return std::pair{reg::listQuery(v, d), std::optional<reg::Query>()};
         },
         nullptr, {}, 0},
        {"Find (a number)",
         [&](frmRep& f) { f.txtCno->setText(QString::number(number)); },
         [](frmRep& f) { f.cmbFind_Click(); },
         [&] { return std::pair{reg::findQuery(v, number), std::optional<reg::Query>()}; },
         nullptr, {}, 0},
        {"Security Cheque",
         [](frmRep&) {},
         [](frmRep& f) { f.Command7_Click(); },
         [&] {
             const reg::Security d{reg::undatedSecurityDate(), reg::undatedSecurityDate(), std::nullopt, std::nullopt};
             return std::pair{reg::listQuery(v, d), std::optional<reg::Query>()};
         },
         nullptr, {}, 0},
    };
    for (const Tab& t : tabs) {
        t.set(w);
        const auto [list, bf] = t.queries();
        const int runs = 5;
        qint64 bareRows = 0;
        const double bareMs = measure(runs, [&](int) { bareRows = bare(con, list, bf); });
        const long before = residentKb();
        const double tabMs = measure(runs, [&](int) { t.refresh(w); });
        const long after = residentKb();
        const qint64 listed = w.FG->rows() - 4;
        check(listed == bareRows, "the grid does not hold the rows the query returned");
        // The issued total of the grid is the exact sum of the listed cheques
        // (as shown) and of the brought-forward row.
        Currency issued;
        for (int r = 1; r <= listed + 1; ++r)
            issued += reg::cellValue(w.FG->textMatrix(r, 8));
        check(reg::cellValue(w.FG->textMatrix(listed + 2, 8)) == issued, "the total is not the sum of the grid");
        if (t.column)
            check(reg::cellValue(w.FG->textMatrix(1, 8)) == plainIssued(con, t.column, t.before, t.account).rounded(2),
                  "the brought-forward row is not the sum of the earlier cheques");
        std::printf("%-11s %-24s %9lld %10.2f %10.2f %6.2f %9ld\n", engine, t.name, static_cast<long long>(listed),
                    tabMs, bareMs, tabMs / std::max(bareMs, 0.001), (after - before) / 1024);
    }
    pv::Forms::unload<frmRep>();
    const qint64 listed = std::min<qint64>(rows, 200000);
    opening(con, listed, engine);
    freshLogins(prog.path(), listed, engine);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--fresh-login")
        return freshLogin(QString::fromLocal8Bit(argv[2]));
    const qint64 rows = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    const QString pgServer = argc > 2 ? QString::fromLocal8Bit(argv[2]) : qEnvironmentVariable("PLUMAVEX_TEST_PG");
    QTemporaryDir dir;

    const std::vector<bench::Engine> engines = bench::engines(QDir(dir.path()), pgServer, QStringLiteral("reg"));

    std::printf("%lld cheques; median ms of 5 refreshes\n", static_cast<long long>(rows));
    std::printf("%-11s %-24s %9s %10s %10s %6s %9s\n", "engine", "tab", "rows", "refresh", "bare", "ratio", "+MB");
    for (const bench::Engine& e : engines) {
        db::Connection& con = db::mainCon();
        if (!e.open(con) || !pv::schema::ensure(con).ok) {
            std::printf("%s: %s\n", e.name, qPrintable(con.lastError()));
            return 2;
        }
        run(con, rows, e.name);
        con.close();
        e.drop();
    }
    std::printf(bench::failed() ? "RESULT: CHECKS FAILED\n" : "RESULT: all checks passed\n");
    return bench::failed() ? 1 : 0;
}
