#pragma once
// Test data shared by the cheque window's suites.
#include <QString>

#include <gtest/gtest.h>

#include "chequewindow/designrecord.h"
#include "core/schema.h"
#include "core/session.h"
#include "platform/db.h"
#include "testenv.h"

namespace cwtest {

// Points the session's path.txt values at the test database, opens the
// shared connection on it with its schema and logs an "Admin" in to the
// first company, whose key lands in `comp`.
inline void openSession(const pvtest::TempDatabase& tdb, qint64& comp)
{
    pv::SessionState& s = pv::session();
    const QStringList path = tdb.pathLine().split(';');
    s.sqlHost = path.value(0);
    s.sqlDatabase = path.value(1);
    s.sqlUser = path.value(2);
    s.sqlPassword = path.value(3);
    s.dataPath = pvtest::tempDir();
    s.curUserType = "Admin";
    pv::db::Connection& con = pv::db::mainCon();
    ASSERT_TRUE(con.open(tdb.spec())) << con.lastError().toStdString();
    const pv::schema::Result r = pv::schema::ensure(con);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    comp = pv::db::scalar(con, "SELECT MIN(compAutokey) FROM tblCompMain").toLongLong();
    s.curCompAutokey = comp;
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
