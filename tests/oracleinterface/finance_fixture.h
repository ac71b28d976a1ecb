#pragma once
// The designs fixture's program folder and fresh main database with a
// logged-in "CRM" user, and the finance system's database reached through ODBC: a
// private driver manager configuration in the test's folder (ODBCSYSINI and
// ODBCINI, set by the test program only) with a data source of its own on the
// SQLite ODBC driver, or on the PostgreSQL ODBC driver when the suite runs
// on PostgreSQL, holding the finance table the test creates.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>
#include <memory>

#include "../designs/designs_fixture.h"
#include "core/session.h"
#include "oracleinterface/financelink.h"
#include "oracleinterface/interfacerows.h"
#include "platform/db.h"
#include "scripted_dialogs.h"
#include "testenv.h"

namespace fitest {

inline void writeText(const QString& path, const QString& text)
{
    dstest::writeFile(path, text.toUtf8());
}

// One instalment of the finance system; an empty flag is written as a null
// when `nullFlag` is set.
struct FinanceRow {
    int registration;
    QString instalment;
    QString amount;
    QString date;   // yyyy-MM-dd
    QString flag;
    bool nullFlag = false;
};

class FinanceTest : public dstest::DesignsTest {
protected:
    void SetUp() override
    {
        DesignsTest::SetUp();
        if (HasFatalFailure())
            return;
        pv::session().curUserAutokey = 7;
        pv::session().curUserType = QStringLiteral("CRM");

        writeOdbcConfiguration();
        pv::db::Connection setup(QStringLiteral("finance_setup"));
        ASSERT_TRUE(setup.open(finance.connInfo())) << setup.lastError().toStdString();
        ASSERT_TRUE(pv::db::exec(setup, QStringLiteral(
            "CREATE TABLE XX_CHEQUE_INTERFACE (REGISTRATION_NO INTEGER, INSTALLMENT_NO VARCHAR(20), "
            "CHEQUE_AMOUNT NUMERIC(20,2), CHEQUE_DATE DATE, CHQ_PRINTED_FLAG VARCHAR(1), CHEQUE_NUMBER VARCHAR(20), "
            "CUSTOMER_BANK VARCHAR(100), PAID_BY VARCHAR(100))")))
            << setup.lastError().toStdString();
    }
    void TearDown() override
    {
        pv::finance::financeTimeouts() = {};
        pv::finance::postClaimTimes() = {};
        pv::db::oraCon().close();
        qunsetenv("ODBCSYSINI");
        qunsetenv("ODBCINI");
        DesignsTest::TearDown();
    }

    // The driver manager reads where its configuration lies once per
    // process, so the folder lives as long as the test program.
    static QString odbcFolder()
    {
        static const struct Folder {
            QString path = QDir::temp().filePath(QStringLiteral("plumavex-odbc-%1").arg(QCoreApplication::applicationPid()));
            Folder() { QDir().mkpath(path); }
            ~Folder() { QDir(path).removeRecursively(); }
        } folder;
        return folder.path;
    }

    // The private driver manager configuration and orpath.txt naming its
    // data source.
    void writeOdbcConfiguration()
    {
        const QString dir = odbcFolder();
        writeText(dir + QStringLiteral("/odbcinst.ini"),
                  QStringLiteral("[SQLite3]\nDriver=libsqlite3odbc.so\n\n"
                                 "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n"));
        const pv::db::ConnectionInfo& f = finance.connInfo();
        // It also keeps what it read of a data source for a while: each test
        // names a data source of its own.
        static int tests = 0;
        dsn = QStringLiteral("Finance%1").arg(++tests);
        const QString source = pvtest::onPostgres()
            ? QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\nDatabase=%4\nUsername=%5\n")
                  .arg(dsn, f.host)
                  .arg(f.port)
                  .arg(f.database, f.user)
            // The SQLite driver has no statement time-out; the data source's
            // own wait for a lock (milliseconds) stands in for it.
            : QStringLiteral("[%1]\nDriver=SQLite3\nDatabase=%2\nTimeout=2000\n").arg(dsn, f.database);
        QFile ini(dir + QStringLiteral("/odbc.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(source.toUtf8() + "\n");
        ini.close();
        qputenv("ODBCSYSINI", dir.toUtf8());
        qputenv("ODBCINI", (dir + QStringLiteral("/odbc.ini")).toUtf8());
        writeOrPath(QStringLiteral("%1;%2;Zq9={x}pw\r\n").arg(dsn, financeUser()));
    }

    // A data source of the PostgreSQL driver on a server at this port, by
    // its new name.
    QString addPostgresSource(int port)
    {
        static int sources = 0;
        const QString name = QStringLiteral("Server%1").arg(++sources);
        QFile ini(odbcFolder() + QStringLiteral("/odbc.ini"));
        EXPECT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%2\nDatabase=postgres\n\n")
                      .arg(name)
                      .arg(port)
                      .toUtf8());
        return name;
    }

    // This test's finance database under a data source of the SQLite driver
    // that waits for a lock ten minutes (its only time-out), by its new name.
    QString addPatientSqliteSource()
    {
        static int sources = 0;
        const QString name = QStringLiteral("Patient%1").arg(++sources);
        QFile ini(odbcFolder() + QStringLiteral("/odbc.ini"));
        EXPECT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("[%1]\nDriver=SQLite3\nDatabase=%2\nTimeout=600000\n\n")
                      .arg(name, finance.connInfo().database)
                      .toUtf8());
        return name;
    }

    // This test's finance database (PostgreSQL) reached through a relay on
    // this loopback port, by the data source's new name.
    QString addRelayedSource(int port)
    {
        static int sources = 0;
        const QString name = QStringLiteral("Relayed%1").arg(++sources);
        const pv::db::ConnectionInfo& f = finance.connInfo();
        QFile ini(odbcFolder() + QStringLiteral("/odbc.ini"));
        EXPECT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%2\nDatabase=%3\nUsername=%4\n\n")
                      .arg(name)
                      .arg(port)
                      .arg(f.database, f.user)
                      .toUtf8());
        return name;
    }

    // The finance table held by another user of the finance system, so that
    // even a reading waits: locked whole on PostgreSQL, the file taken
    // exclusively on SQLite. Released with the connection.
    std::unique_ptr<pv::db::Connection> holdFinanceTable()
    {
        auto holder = std::make_unique<pv::db::Connection>(QStringLiteral("finance_table_holder"));
        EXPECT_TRUE(holder->open(finance.connInfo()));
        const QStringList sql = pvtest::onPostgres()
            ? QStringList{QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE XX_CHEQUE_INTERFACE IN ACCESS EXCLUSIVE MODE")}
            : QStringList{QStringLiteral("BEGIN EXCLUSIVE")};
        for (const QString& s : sql)
            EXPECT_TRUE(pv::db::exec(*holder, s)) << holder->lastError().toStdString();
        return holder;
    }

    // A second connection to the main database: another desktop's.
    static std::unique_ptr<pv::db::Connection> otherDesktop()
    {
        auto other = std::make_unique<pv::db::Connection>(QStringLiteral("other_desktop"));
        EXPECT_TRUE(other->open(pv::db::mainCon().connInfo())) << other->lastError().toStdString();
        return other;
    }

    // The finance database's user (the test cluster's on PostgreSQL).
    QString financeUser() const
    {
        return finance.connInfo().user.isEmpty() ? QStringLiteral("fin") : finance.connInfo().user;
    }

    // oraCon opened on the test's thread from orpath.txt, for the code below
    // the windows.
    void openFinanceHere()
    {
        pv::finance::readOraPathFile();
        const std::optional<QString> error = pv::finance::openFinance(pv::db::oraCon(), pv::finance::oraPath());
        ASSERT_FALSE(error) << error->toStdString();
    }

    void writeOrPath(const QString& text) { writeText(prog + QStringLiteral("/orpath.txt"), text); }

    void addFinanceRows(const QVector<FinanceRow>& rows)
    {
        pv::db::Connection setup(QStringLiteral("finance_setup"));
        ASSERT_TRUE(setup.open(finance.connInfo()));
        for (const FinanceRow& r : rows) {
            const QVariant flag = r.nullFlag ? QVariant(QMetaType(QMetaType::QString)) : QVariant(r.flag);
            ASSERT_TRUE(pv::db::exec(setup,
                                     QStringLiteral("INSERT INTO XX_CHEQUE_INTERFACE (REGISTRATION_NO, INSTALLMENT_NO, "
                                                    "CHEQUE_AMOUNT, CHEQUE_DATE, CHQ_PRINTED_FLAG) VALUES (?, ?, ?, ?, ?)"),
                                     {r.registration, r.instalment, r.amount, QDate::fromString(r.date, Qt::ISODate), flag}))
                << setup.lastError().toStdString();
        }
    }

    // A local row as another user's earlier work left it.
    qint64 addLocalRow(int registration, const QString& instalment, int status, const QString& chequeNo = {},
                       const QString& flag = QStringLiteral("Y"))
    {
        return pv::db::insert(con(), QStringLiteral("XX_CHEQUE_INTERFACE"),
                              {{QStringLiteral("REGISTRATION_ID"), 0},
                               {QStringLiteral("REGISTRATION_NO"), registration},
                               {QStringLiteral("INSTALLMENT_NO"), instalment},
                               {QStringLiteral("CHEQUE_AMOUNT"), QStringLiteral("100.00")},
                               {QStringLiteral("CHEQUE_DATE"), QDate(2026, 5, 1)},
                               {QStringLiteral("CHEQUE_NUMBER"), chequeNo},
                               {QStringLiteral("CUSTOMER_BANK"), QStringLiteral("Bank A")},
                               {QStringLiteral("CHQ_PRINTED_FLAG"), flag},
                               {QStringLiteral("INTERFACE_FLAG"), 0},
                               {QStringLiteral("STATUS"), status},
                               {QStringLiteral("PAYEE_NAME"), QStringLiteral("Someone")}},
                              QStringLiteral("ID"))
            .toLongLong();
    }

    static pvtest::ScriptedDialogs& dialogs() { return pvtest::dialogs(); }

    QString dsn;   // the finance data source of this test
    pvtest::TempDatabase finance;
};

} // namespace fitest
