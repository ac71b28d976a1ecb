#pragma once
// Test data shared by the cheque window's suites.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "chequewindow/designrecord.h"
#include "core/session.h"
#include "data/schema.h"
#include "platform/db.h"
#include "platform/printing.h"
#include "platform/settings.h"
#include "testenv.h"

namespace cwtest {

// A logged-in Admin of the first company on a fresh database: the session
// names the database as path.txt would, and the shared connection is open
// on it with its schema. Returns the company's key (0 on failure, which
// the test has been told of).
inline qint64 openSession(const pvtest::TempDatabase& tdb)
{
    pv::SessionState& s = pv::session();
    const QStringList path = tdb.pathLine().split(';');
    s.sqlHost = path.value(0);
    s.sqlDatabase = path.value(1);
    s.sqlUser = path.value(2);
    s.sqlPassword = path.value(3);
    s.dataPath = pvtest::tempDir();
    s.curUserType = QStringLiteral("Admin");
    pv::db::Connection& con = pv::db::mainCon();
    if (!con.open(tdb.connInfo())) {
        ADD_FAILURE() << con.lastError().toStdString();
        return 0;
    }
    const pv::schema::Result r = pv::schema::ensure(con);
    if (!r.ok) {
        ADD_FAILURE() << r.message.toStdString();
        return 0;
    }
    s.curCompAutokey = pv::db::scalar(con, "SELECT MIN(compAutokey) FROM tblCompMain").toLongLong();
    return s.curCompAutokey;
}

// openSession, in English, printing one copy of each cheque, as the first
// user, to the PDF printer writing beside `pdf` in landscape: the real print
// road as a user sets it up once. Returns the company's key (0 on failure).
inline qint64 openPrintingSession(const pvtest::TempDatabase& tdb, const QString& pdf)
{
    const qint64 comp = openSession(tdb);
    if (comp == 0)
        return 0;
    pv::SessionState& s = pv::session();
    s.languageFiles = {{"", "English_lng.ini"}};
    s.uiLanguageIndex = 0;
    s.printCopies = 1;
    s.curUserAutokey = pv::db::scalar(pv::db::mainCon(), "SELECT MIN(UserAutokey) FROM tblLogin").toLongLong();
    pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", pdf);
    pv::settings::saveSetting("Quelvar", "Settings", "Printer", pv::print::pdfPrinterName());
    pv::settings::saveSetting("Quelvar", "Settings", "Orintation", "Landscape");
    return comp;
}

// An account of a company; a label "CODE-NUMBER" gives the bank code and the
// account number.
inline qint64 addAccount(pv::db::Connection& con, qint64 comp, const QString& label, const QString& bank,
                         const QString& active = QStringLiteral("1"))
{
    return pv::db::insert(con, "tblAccount",
                          {{"compAutokey", comp}, {"bankCode", label.section('-', 0, 0)}, {"Bank", bank},
                           {"AccNo", label.section('-', 1)}, {"AccBank", label}, {"active", active}},
                          "AccAutokey")
        .toLongLong();
}

// A design laid out like a cheque leaf of 11520 x 5010 twips.
inline pv::cheque::DesignLayout chequeLayout()
{
    pv::cheque::DesignLayout l;
    l.chqWidth = 11520;
    l.chqHeight = 5010;
    l.ref = {1200, 2640, 3000, 495};
    l.date = {8400, 300, 2100, 330};
    l.pay = {1500, 1020, 7200, 345};
    l.words = {1800, 1500, 9300, 330};
    l.amt = {8700, 2010, 2400, 405};
    l.words2 = {360, 1950, 7800, 330};
    l.cno = "42";
    l.apl = 600;
    l.apt = 120;
    l.logo = {4500, 90, 1500, 600};
    return l;
}

} // namespace cwtest
