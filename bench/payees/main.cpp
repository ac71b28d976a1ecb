// A company with 200,000 payees on an embedded database: the cheque window's
// payee box refilled (as closing the payee list does) against the bare query
// reading the same names; the first key typed in the payee box, which opens
// its list; the payee list shown and shown again with nothing changed; the
// cheque window closed; and the register opened for a company with 100,000
// payees against one without any, over the same number of cheques (first,
// so that its memory is measured on a fresh heap). Checks
// what it measured: the boxes and the list hold every payee.
//
//   bench_payees [payees (default 200000)] [cheques per company (default 20000)]
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "../support/measure.h"
#include "../support/programfolder.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/mainwindows.h"
#include "core/connection.h"
#include "core/controlhelpers.h"
#include "core/session.h"
#include "masterdata/frmPartyLst.h"
#include "platform/db.h"
#include "register/frmRep.h"

namespace {

namespace db = pv::db;
using bench::check;
using bench::measure;

// Payees "Payee 000001" … of the company, in shuffled order of entry.
bool addPayees(db::Connection& con, qint64 company, int n)
{
    return db::exec(con, QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i + 1 < %1) "
                                        "INSERT INTO tblPartyName (compAutokey, partyname, active) "
                                        "SELECT %2, 'Payee ' || substr('000000' || ((i * 7919) % %1), -6) || ' Trading', '1' FROM g")
                             .arg(n)
                             .arg(company));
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
        std::printf("%-44s %10.2f\n", what, ms);
    else
        std::printf("%-44s %10.2f %10.2f %7.2f\n", what, ms, bareMs, ms / bareMs);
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
    std::printf("%-44s %10s %10s %7s\n", "", "program", "bare", "ratio");

    // First, while the heap is fresh: the register, for the company with the
    // payees and one without.
    auto openRegister = [&](qint64 comp, long* grownKb) {
        s.curCompAutokey = comp;
        std::vector<double> ms;
        long grown = 0;
        for (int r = 0; r < runs; ++r) {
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
    long withKb = 0, withoutKb = 0;
    const double withMs = openRegister(company, &withKb);
    const double withoutMs = openRegister(bareCompany, &withoutKb);
    char what[80];
    std::snprintf(what, sizeof what, "register opened, %d payees / none", n);
    row(what, withMs, withoutMs);
    std::printf("%-44s %10ld %10ld\n", "  resident memory grown (MB)", withKb / 1024, withoutKb / 1024);

    s.curCompAutokey = company;

    pv::cheque::installChequeWindow();
    frmMain* cheque = &pv::form<frmMain>();
    cheque->Show();
    QApplication::processEvents();

    // The payee box refilled after a change of one payee (made before each
    // run, not timed), against the bare query's names; then with nothing
    // changed; then the first key typed after a refill, which opens the list.
    QStringList names;
    auto touch = [&](int r) {
        db::exec(con, QStringLiteral("UPDATE tblPartyName SET active = '1' WHERE partyAutokey = ?"), {r + 1});
    };
    const double bareMs = measure(runs, [&](int) { names = bareNames(company); });
    std::vector<double> refills, keys;
    for (int r = 0; r < runs; ++r) {
        touch(r);
        refills.push_back(measure(1, [&](int) { cheque->adcmb(); }));
        QApplication::processEvents();
        keys.push_back(measure(1, [&](int) { pv::typeAheadKey(cheque->Combo1, 'P'); }));
        check(cheque->Combo1->view()->isVisible() && cheque->Combo1->currentText() == QLatin1String("Payee 000000 Trading"),
              "the first key does not open the list on the first payee");
        cheque->Combo1->hidePopup();
    }
    check(cheque->Combo1->count() == names.size() && names.size() == n, "the payee box does not hold every payee");
    row("payee box refilled after a change", bench::median(refills), bareMs);
    row("payee box refilled, nothing changed", measure(runs, [&](int) { cheque->adcmb(); }));
    row("first key in the payee box (list opens)", bench::median(keys));

    // The payee list: opened, shown again unchanged, closed (which refills
    // the cheque window's box).
    double openMs = 0, againMs = 0, closeListMs = 0;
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
    openMs = bench::median(opens);
    againMs = bench::median(agains);
    closeListMs = bench::median(closes);
    row("payee list opened", openMs);
    row("payee list shown again, unchanged", againMs);
    row("payee list closed (payee box refilled)", closeListMs);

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

    std::printf(bench::failed() ? "RESULT: CHECKS FAILED\n" : "RESULT: all checks passed\n");
    return bench::failed() ? 1 : 0;
}
