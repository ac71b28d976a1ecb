#pragma once
// What the register opening tests list: a company with an administrator and
// a user, one account, six cheques of this week split between the two and
// one brought forward from yesterday; the administrator logged in.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "data/chequestore.h"
#include "data/connection.h"
#include "platform/currency.h"
#include "platform/db.h"
#include "platform/window.h"
#include "programdb.h"
#include "testenv.h"

namespace pvtest {

class RegisterOpeningTest : public testing::Test {
public:
    // `write` writes one cheque of the seed: its user, date and number.
    void seed(const std::function<void(qint64 userKey, QDate day, qint64 cno)>& write)
    {
        ASSERT_NO_FATAL_FAILURE(openProgramDatabase(tdb));
        comp = insert("tblCompMain", {{"displayname", "Ours"}, {"active", "1"}}, "compAutokey");
        admin = insert("tblLogin", {{"compAutokey", comp}, {"username1", "Admin"}, {"usertype", "Admin"}}, "UserAutokey");
        clerk = insert("tblLogin", {{"compAutokey", comp}, {"username1", "CLERK"}, {"usertype", "User"}}, "UserAutokey");
        nbk = insert("tblAccount", {{"compAutokey", comp}, {"AccBank", "NBK-1"}, {"active", "1"}}, "AccAutokey");
        for (int i = 0; i < 6; ++i)
            write(i % 2 ? clerk : admin, today.addDays(i), 100 + i);
        write(admin, today.addDays(-1), 90);   // brought forward
        logIn(admin, "Admin", "Admin");
    }
    void logIn(qint64 key, const QString& name, const QString& type)
    {
        pv::SessionState& s = pv::session();
        s.curCompAutokey = comp;
        s.curUserAutokey = key;
        s.curUserName = name;
        s.curUserType = type;
    }
    static qint64 insert(const QString& table, const pv::db::Values& values, const QString& key)
    {
        return pv::db::insert(pv::db::mainCon(), table, values, key).toLongLong();
    }
    // path.txt names this database, as the connection settings window
    // writes it.
    static void nameDatabase(const QString& line)
    {
        QFile path(QDir(pv::programFolder()).filePath("path.txt"));
        ASSERT_TRUE(path.open(QIODevice::WriteOnly));
        path.write(line.toUtf8() + "\r\n");
        path.close();
        ASSERT_TRUE(pv::readPathFile());
    }
    // A printed cheque on `con`; its number, or 0 when it was not written.
    qint64 chequeOn(pv::db::Connection& con, qint64 userKey, QDate day, qint64 cno) const
    {
        pv::store::ChequeRow r;
        r.accAutokey = nbk;
        r.compAutokey = comp;
        r.party = QStringLiteral("Payee %1").arg(cno);
        r.odate = day;
        r.cdate = day;
        r.amt = pv::Currency::fromUnits(cno * 10000 + 2500);
        r.bank = QStringLiteral("NBK-1");
        r.cno = cno;
        r.userAutokey = userKey;
        r.status = QStringLiteral("Printed");
        r.sec = QStringLiteral("0");
        QString error;
        const auto key = pv::store::insertRow(con, r, &error);
        EXPECT_TRUE(key) << error.toStdString();
        return key ? cno : 0;
    }

    TempDatabase tdb;
    const QDate today = QDate::currentDate();
    qint64 comp = 0, admin = 0, clerk = 0, nbk = 0;

protected:
    void TearDown() override
    {
        pv::Forms::unloadAll();
        pv::setProgramFolder({});
    }
};

} // namespace pvtest
