// A company with 200,000 payees on an embedded database: the cheque window's
// payee box refilled after another desktop changed a payee (the process's
// list takes in the logged change) against the bare query reading the same
// names; the register opened with that list still to be read and with it
// current (the cheque window open, as in use), against a company without
// payees over the same number of cheques; the first key typed in the payee
// box, which opens its list; the payee list shown and shown again with
// nothing changed; the cheque window closed. Then what the change log costs
// a bulk insert of the payees (one statement; and up to 20,000 a row at a
// time in one transaction, as the import stores them) on a database without
// it (version 12) and with it, on SQLite and, when a server is named, on
// PostgreSQL. Checks what it measured: the boxes and the list hold every
// payee, the changed name among them.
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

#include "../support/engines.h"
#include "../support/measure.h"
#include "../support/programfolder.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/mainwindows.h"
#include "core/controlhelpers.h"
#include "core/session.h"
#include "data/connection.h"
#include "data/payeenames.h"
#include "data/schema.h"
#include "masterdata/frmPartyLst.h"
#include "platform/db.h"
#include "register/frmRep.h"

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

// Milliseconds of a bulk insert of n payees into a new database at the
// given schema version: one statement, or (import) a row at a time in one
// transaction.
double bulkInsertMs(const bench::Engine& e, int version, int n, bool import)
{
    db::Connection con(QStringLiteral("bulk"));
    if (!e.open(con) || !pv::schema::ensure(con, version).ok) {
        check(false, "the bulk insert's database could not be made");
        return 0;
    }
    QElapsedTimer t;
    t.start();
    bool ok = true;
    if (import) {
        db::Transaction tx(con);
        for (int i = 0; ok && i < n; ++i)
            ok = db::insert(con, QStringLiteral("tblPartyName"),
                            {{QStringLiteral("compAutokey"), 1},
                             {QStringLiteral("partyname"), QStringLiteral("Payee %1 Trading").arg(i, 6, 10, QLatin1Char('0'))},
                             {QStringLiteral("active"), QStringLiteral("1")}})
                     .isValid();
        ok = ok && tx.commit();
    } else {
        ok = addPayees(con, 1, n);
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    check(ok && db::scalar(con, QStringLiteral("SELECT count(*) FROM tblPartyName")).toInt() == n,
          "the bulk insert did not store every payee");
    if (version >= 13)
        check(db::scalar(con, QStringLiteral("SELECT count(*) FROM tblPartyLog")).toInt() <= 5120,
              "the change log was not kept short");
    con.close();
    e.drop();
    return ms;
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
                pv::payeeNamesCache().clear();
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
        check(pv::payeeNamesCache().lastRead() == pv::PayeeNamesCache::Read::Changes,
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
        pv::payeeNamesCache().clear();
        wholes.push_back(measure(1, [&](int) { cheque->adcmb(); }));
    }
    check(cheque->Combo1->count() == names.size() && names.size() == n, "the payee box does not hold every payee");
    row("payee box refilled after another desktop's change", bench::median(refills), bareMs);
    row("payee box filled, the list read whole", bench::median(wholes), bareMs);
    row("payee box refilled, nothing changed", measure(runs, [&](int) { cheque->adcmb(); }));
    row("first key in the payee box (list opens)", bench::median(keys));

    // The payee list: opened, shown again unchanged, closed (which refills
    // the cheque window's box).
    std::vector<double> opens, agains, closes;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        frmPartyLst& list = pv::form<frmPartyLst>();
        list.Form_Activate();
        opens.push_back(double(t.nsecsElapsed()) / 1e6);
        check(list.FG->rows() == n + 1, "the payee list does not hold every payee");
        t.restart();
        list.Form_Activate();
        agains.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        pv::Forms::unload<frmPartyLst>();
        closes.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    row("payee list opened", bench::median(opens));
    row("payee list shown again, unchanged", bench::median(agains));
    row("payee list closed (payee box refilled)", bench::median(closes));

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

    // What the change log costs a bulk insert: version 13 against 12. A row
    // at a time costs a server a round trip a row: fewer rows there.
    const int imported = std::min(n, 20000);
    std::printf("\nbulk insert of payees, ms (version 13 / 12)       %10s %10s %7s\n", "with log", "without", "ratio");
    for (const bench::Engine& e : bench::engines(QDir(dir.path()), pgServer, QStringLiteral("payees"))) {
        for (const bool import : {false, true}) {
            const int rows = import ? imported : n;
            const double without = bulkInsertMs(e, 12, rows, import);
            const double with = bulkInsertMs(e, pv::schema::currentVersion(), rows, import);
            std::snprintf(what, sizeof what, "%s, %d %s", e.name, rows,
                          import ? "a row at a time (import)" : "in one statement");
            row(what, with, without);
        }
    }

    std::printf(bench::failed() ? "RESULT: CHECKS FAILED\n" : "RESULT: all checks passed\n");
    return bench::failed() ? 1 : 0;
}
