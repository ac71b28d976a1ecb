// A company with 200,000 payees on an embedded database: the cheque window's
// payee box refilled after another desktop changed a payee (the process's
// list takes in the logged change) against the bare query reading the same
// names; the register opened with that list still to be read and with it
// current (the cheque window open, as in use), against a company without
// payees over the same number of cheques; the first key typed in the payee
// box, which opens its list; the payee list window opened, closed and
// opened again (first in the process, with nothing changed, after another
// desktop's change) against the query it read every row with before it kept
// them; the windows with a payee box opened (windows.h); the cheque
// window closed. Then what the change log costs a bulk
// insert of the payees (one statement; and up to 20,000 through the payee
// import's own road, a row at a time in one transaction) on a database
// without it (version 12) and with it, wall clock and this process's
// processor time, on SQLite and, when a server is named, on PostgreSQL.
// Checks what it measured: the boxes and the list hold every payee, the
// changed name among them.
//
//   bench_payees [payees (default 200000)] [cheques per company (default 20000)] [host:port:user]
//   (the server defaults to PLUMAVEX_TEST_PG)
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

#include "../support/engines.h"
#include "../support/measure.h"
#include "../support/programfolder.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/mainwindows.h"
#include "core/controlhelpers.h"
#include "core/session.h"
#include "data/connection.h"
#include "data/payeelist.h"
#include "data/schema.h"
#include "masterdata/frmPartyLst.h"
#include "masterdata/payeestore.h"
#include "platform/db.h"
#include "register/frmRep.h"
#include "windows.h"

namespace {

namespace db = pv::db;
using bench::check;
using bench::measure;

// The statement that adds payees "Payee 000001 Trading" … of the company,
// in shuffled order of entry.
QString payeesStatement(db::Engine engine, qint64 company, int n)
{
    const QString number = engine == db::Engine::Postgres ? QStringLiteral("lpad(((i * 7919) % %1)::text, 6, '0')")
                                                          : QStringLiteral("substr('000000' || ((i * 7919) % %1), -6)");
    return QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i + 1 < %1) "
                          "INSERT INTO tblPartyName (compAutokey, partyname, active) "
                          "SELECT %2, 'Payee ' || %3 || ' Trading', '1' FROM g")
        .arg(n)
        .arg(company)
        .arg(number.arg(n));
}

bool addPayees(db::Connection& con, qint64 company, int n)
{
    return db::exec(con, payeesStatement(con.engine(), company, n));
}

bool addCheques(db::Connection& con, qint64 company, int n)
{
    return db::exec(con, QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i + 1 < %1) "
                                        "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, "
                                        "ref, amtRec, cno, userAutokey, status, sec) "
                                        "SELECT 1, %2, 'Payee ' || (i % 997), date('now', '-' || (i % 300) || ' days'), "
                                        "date('now', '-' || (i % 300) || ' days'), 1002500, 'BNK-001', 'R', 0, i + 1, 1, "
                                        "'Printed', '0' FROM g")
                             .arg(n)
                             .arg(company));
}

QStringList bareNames(qint64 company)
{
    db::RecordSet rs(db::mainCon());
    QStringList names;
    check(rs.open(QStringLiteral("SELECT partyname FROM tblPartyName WHERE active = '1' "
                                 "AND (compAutokey = ? OR compAutokey = 0)"),
                  {company}),
          "the bare query failed");
    names.reserve(rs.recordCount());
    for (; !rs.eof(); rs.moveNext())
        names << rs.text(0);
    return names;
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLong() * 4;
}

void row(const char* what, double ms, double bareMs = -1)
{
    if (bareMs < 0)
        std::printf("%-48s %10.2f\n", what, ms);
    else
        std::printf("%-48s %10.2f %10.2f %7.2f\n", what, ms, bareMs, ms / bareMs);
}

// What a bulk insert of n payees into a new database at the given schema
// version costs: one statement, or (import) the payee import's own road, a
// row at a time in one transaction on the main connection.
struct Cost {
    double wallMs = 0;
    double cpuMs = 0;   // this process, user and system
    double sysMs = 0;
};

double cpuMs(const rusage& u, bool systemOnly)
{
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return systemOnly ? ms(u.ru_stime) : ms(u.ru_utime) + ms(u.ru_stime);
}

Cost bulkInsert(const bench::Engine& e, int version, int n, bool import)
{
    db::Connection& con = db::mainCon();
    if (!e.open(con) || !pv::schema::ensure(con, version).ok) {
        check(false, "the bulk insert's database could not be made");
        return {};
    }
    QVector<pv::payees::ImportLine> lines;
    for (int i = 0; import && i < n; ++i)
        lines.push_back({QStringLiteral("Payee %1 Trading").arg(i, 6, 10, QLatin1Char('0')), i + 2});
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer t;
    t.start();
    const bool ok = import ? pv::payees::importPayees(lines, 1).imported == n : addPayees(con, 1, n);
    Cost c;
    c.wallMs = double(t.nsecsElapsed()) / 1e6;
    getrusage(RUSAGE_SELF, &after);
    c.cpuMs = cpuMs(after, false) - cpuMs(before, false);
    c.sysMs = cpuMs(after, true) - cpuMs(before, true);
    check(ok && db::scalar(con, QStringLiteral("SELECT count(*) FROM tblPartyName")).toInt() == n,
          "the bulk insert did not store every payee");
    if (version >= 13)
        check(db::scalar(con, QStringLiteral("SELECT count(*) FROM tblPartyLog")).toInt() <= 5120,
              "the change log was not kept short");
    con.close();
    e.drop();
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const int n = argc > 1 ? std::max(10, atoi(argv[1])) : 200000;
    const int cheques = argc > 2 ? std::max(0, atoi(argv[2])) : 20000;
    const QString pgServer = argc > 3 ? QString::fromLocal8Bit(argv[3]) : qEnvironmentVariable("PLUMAVEX_TEST_PG");
    const int runs = 5;

    QTemporaryDir dir;
    if (!bench::embeddedProgramFolder(dir.path()) || !pv::openMainConnection())
        return 1;
    db::Connection& con = db::mainCon();
    const qint64 company = db::scalar(con, QStringLiteral("SELECT MIN(compAutokey) FROM tblCompMain")).toLongLong();
    const qint64 bareCompany = db::insert(con, QStringLiteral("tblCompMain"),
                                          {{QStringLiteral("constval"), 0}, {QStringLiteral("displayname"), QStringLiteral("No Payees")},
                                           {QStringLiteral("active"), QStringLiteral("1")}},
                                          QStringLiteral("compAutokey"))
                                   .toLongLong();
    if (!addPayees(con, company, n) || !addCheques(con, company, cheques) || !addCheques(con, bareCompany, cheques)) {
        std::printf("the database could not be filled: %s\n", qPrintable(con.lastError()));
        return 1;
    }
    pv::SessionState& s = pv::session();
    s.dataPath = dir.path();
    s.curUserType = QStringLiteral("Admin");
    s.curUserName = QStringLiteral("Admin");
    s.curCompAutokey = company;
    s.curUserAutokey = db::scalar(con, QStringLiteral("SELECT MIN(UserAutokey) FROM tblLogin")).toLongLong();

    std::printf("%d payees, %d cheques per company; median ms of %d runs\n", n, cheques, runs);
    std::printf("%-48s %10s %10s %7s\n", "", "program", "bare", "ratio");

    // First, while the heap is fresh: the register, for the company with the
    // payees (its list still to be read: no window has it) and one without.
    auto openRegister = [&](qint64 comp, bool cold, long* grownKb) {
        s.curCompAutokey = comp;
        std::vector<double> ms;
        long grown = 0;
        for (int r = 0; r < runs; ++r) {
            if (cold)
                pv::payees::payeeCache().clear();
            const long before = residentKb();
            QElapsedTimer t;
            t.start();
            frmRep& w = pv::form<frmRep>();
            w.showModeless();
            QApplication::processEvents();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            if (r == 0)   // later runs reuse what the first freed
                grown = residentKb() - before;
            check(w.Combo1->count() == (comp == company ? n + 1 : 1), "the register's payee box does not hold every payee");
            pv::Forms::unload<frmRep>();
            QApplication::processEvents();
        }
        *grownKb = grown;
        return bench::median(ms);
    };
    long coldKb = 0, withoutKb = 0, currentKb = 0;
    const double coldMs = openRegister(company, true, &coldKb);
    const double withoutMs = openRegister(bareCompany, false, &withoutKb);
    char what[96];
    std::snprintf(what, sizeof what, "register opened, %d payees to read / none", n);
    row(what, coldMs, withoutMs);
    std::printf("%-48s %10ld %10ld\n", "  resident memory grown (MB)", coldKb / 1024, withoutKb / 1024);

    s.curCompAutokey = company;
    pv::cheque::installChequeWindow();
    frmMain* cheque = &pv::form<frmMain>();
    cheque->Show();
    QApplication::processEvents();

    // With the cheque window open the process's list is current.
    const double currentMs = openRegister(company, false, &currentKb);
    std::snprintf(what, sizeof what, "register opened, %d payees current / none", n);
    row(what, currentMs, withoutMs);
    std::printf("%-48s %10ld %10ld\n", "  resident memory grown (MB)", currentKb / 1024, withoutKb / 1024);
    s.curCompAutokey = company;
    cheque->adcmb();

    // The payee box refilled after another desktop renamed a payee (before
    // each run, not timed), against the bare query's names; then with
    // nothing changed; then the first key typed after a refill, which opens
    // the list; then the list read whole, as on the first opening.
    db::Connection other(QStringLiteral("other-desktop"));
    check(other.open(con.connInfo()), "the second connection did not open");
    QStringList names;
    QString renamed;
    auto rename = [&](int r) {
        renamed = QStringLiteral("Renamed payee %1").arg(r);
        check(db::exec(other, QStringLiteral("UPDATE tblPartyName SET partyname = ? WHERE partyAutokey = ?"),
                       {renamed, 100 + r}),
              "another desktop could not rename a payee");
    };
    const double bareMs = measure(runs, [&](int) { names = bareNames(company); });
    std::vector<double> refills, keys, wholes;
    for (int r = 0; r < runs; ++r) {
        rename(r);
        refills.push_back(measure(1, [&](int) { cheque->adcmb(); }));
        check(pv::payees::payeeCache().lastRead() == pv::payees::PayeeCache::Read::Changes,
              "the payee box did not take in the change alone");
        check(cheque->Combo1->findText(renamed, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0,
              "the payee box does not show the renamed payee");
        QApplication::processEvents();
        keys.push_back(measure(1, [&](int) { pv::typeAheadKey(cheque->Combo1, 'P'); }));
        check(cheque->Combo1->view()->isVisible() && cheque->Combo1->currentText() == QLatin1String("Payee 000000 Trading"),
              "the first key does not open the list on the first payee");
        cheque->Combo1->hidePopup();
    }
    for (int r = 0; r < runs; ++r) {
        pv::payees::payeeCache().clear();
        wholes.push_back(measure(1, [&](int) { cheque->adcmb(); }));
    }
    check(cheque->Combo1->count() == names.size() && names.size() == n, "the payee box does not hold every payee");
    row("payee box refilled after another desktop's change", bench::median(refills), bareMs);
    row("payee box filled, the list read whole", bench::median(wholes), bareMs);
    row("payee box refilled, nothing changed", measure(runs, [&](int) { cheque->adcmb(); }));
    row("first key in the payee box (list opens)", bench::median(keys));

    // The payee list as a user meets it (Menu > Add Party): opened, closed
    // with "&Close" (which unloads it and refills the cheque window's box)
    // and opened again. Alternating in each run: the first opening in the
    // process (its rows read whole), an opening with nothing changed since
    // the last, and one after another desktop renamed a payee (not timed).
    // Against them the rows as the list read them before it kept them:
    // every row copied, ordered by the database.
    enum Opening { first, unchanged, changed };
    std::vector<double> openings[3], openingsCpu[3], closes, readBefore;
    auto openList = [&](Opening kind) {
        if (kind == first) {
            pv::Forms::unload<frmPartyLst>();
            pv::payees::payeeCache().clear();
        }
        if (kind == changed)
            rename(100 + int(openings[changed].size()));
        rusage cpuBefore{}, cpuAfter{};
        getrusage(RUSAGE_SELF, &cpuBefore);
        QElapsedTimer t;
        t.start();
        frmPartyLst& list = pv::form<frmPartyLst>();
        list.showModeless();
        list.Form_Activate();   // as the window manager activates it
        QApplication::processEvents();
        openings[kind].push_back(double(t.nsecsElapsed()) / 1e6);
        getrusage(RUSAGE_SELF, &cpuAfter);
        openingsCpu[kind].push_back(cpuMs(cpuAfter, false) - cpuMs(cpuBefore, false));
        check(list.FG->rows() == n + 1, "the payee list does not hold every payee");
        check(list.cmbComp->count() == n, "the payee list's find box does not hold every payee");
        if (kind == changed)
            check(list.cmbComp->findText(renamed, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0,
                  "the payee list does not show the renamed payee");
        t.restart();
        list.Command1->click();
        QApplication::processEvents();
        closes.push_back(double(t.nsecsElapsed()) / 1e6);
        check(!list.isVisible(), "the payee list did not close");
    };
    for (int r = 0; r < runs; ++r) {
        for (int k = 0; k < 3; ++k)
            openList(Opening((r + k) % 3));
        readBefore.push_back(measure(1, [&](int) {
            db::RecordSet rs(db::mainCon());
            check(rs.open(QStringLiteral("SELECT partyAutokey, compAutokey, partyname, active FROM tblPartyName "
                                         "WHERE (compAutokey = ? OR compAutokey = 0) ORDER BY partyname, partyAutokey"),
                          {company}),
                  "the payee list's former query failed");
            check(rs.recordCount() == n, "the payee list's former query missed payees");
        }));
    }
    const double beforeMs = bench::median(readBefore);
    row("payee list opened first (rows read whole)", bench::median(openings[first]), beforeMs);
    row("payee list opened again, nothing changed", bench::median(openings[unchanged]), beforeMs);
    row("  the same, processor time", bench::median(openingsCpu[unchanged]));
    row("payee list opened after another desktop's change", bench::median(openings[changed]), beforeMs);
    row("payee list closed (payee box refilled)", bench::median(closes));
    pv::Forms::unload<frmPartyLst>();

    s.curCompAutokey = company;
    benchWindowOpenings(company, n, runs);

    // The cheque window closed and opened again.
    std::vector<double> closing, opening;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        pv::Forms::unload<frmMain>();
        closing.push_back(double(t.nsecsElapsed()) / 1e6);
        pv::openMainConnection();
        t.restart();
        cheque = &pv::form<frmMain>();
        cheque->Show();
        QApplication::processEvents();
        opening.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    row("cheque window closed", bench::median(closing));
    row("cheque window opened", bench::median(opening));
    check(cheque->Combo1->count() == n, "the reopened cheque window does not hold every payee");
    pv::Forms::unload<frmMain>();
    other.close();

    // What the change log costs a bulk insert: the versions with it (13,
    // and the current one) against 12, without it, alternating in each run.
    // A row at a time costs a server a round trip a row: fewer rows there.
    const int imported = std::min(n, 20000);
    const int versions[] = {12, 13, pv::schema::currentVersion()};
    const int bulkRuns = 5;
    std::printf("\nbulk insert of payees, median ms of %d runs        %10s %10s %7s %10s %10s %7s\n", bulkRuns, "wall",
                "v12 wall", "ratio", "cpu", "v12 cpu", "ratio");
    for (const bench::Engine& e : bench::engines(QDir(dir.path()), pgServer, QStringLiteral("payees"))) {
        for (const bool import : {false, true}) {
            const int rows = import ? imported : n;
            std::vector<double> wall[3], cpu[3], sys[3];
            for (int r = 0; r < bulkRuns; ++r)
                for (int k = 0; k < 3; ++k) {
                    const int v = (r + k) % 3;
                    const Cost c = bulkInsert(e, versions[v], rows, import);
                    wall[v].push_back(c.wallMs);
                    cpu[v].push_back(c.cpuMs);
                    sys[v].push_back(c.sysMs);
                }
            for (int v = 1; v < 3; ++v) {
                std::snprintf(what, sizeof what, "%s, %d %s, v%d", e.name, rows,
                              import ? "by the import" : "in one statement", versions[v]);
                const double w = bench::median(wall[v]), w12 = bench::median(wall[0]);
                const double c = bench::median(cpu[v]), c12 = bench::median(cpu[0]);
                std::printf("%-48s %10.1f %10.1f %7.2f %10.1f %10.1f %7.2f  (system %.1f / %.1f)\n", what, w, w12,
                            w / w12, c, c12, c / c12, bench::median(sys[v]), bench::median(sys[0]));
            }
        }
    }

    std::printf(bench::failed() ? "RESULT: CHECKS FAILED\n" : "RESULT: all checks passed\n");
    return bench::failed() ? 1 : 0;
}
