/*
 * Opens the SQLite file, lets the schema code create its tables, then inserts `cheques` register
 * rows through one prepared statement inside a single transaction. The first failing step returns
 * its error text, and an empty string means every row was committed.
 */
#include "generate.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include "data/schema.h"
#include "platform/db.h"

namespace bench {

QString generateDatabase(const QString& databaseFile, int cheques)
{
    pv::db::Connection con(QStringLiteral("bench_generator"));
    pv::db::ConnectionInfo connInfo;
    connInfo.engine = pv::db::Engine::Sqlite;
    connInfo.database = databaseFile;
    if (!con.open(connInfo))
        return con.lastError();
    const pv::schema::Result made = pv::schema::ensure(con);
    if (!made.ok)
        return made.message;
    // Every inserted row points at these two keys.
    const qint64 company = pv::db::scalar(con, QStringLiteral("select compAutokey from tblCompMain")).toLongLong();
    const qint64 user = pv::db::scalar(con, QStringLiteral("select UserAutokey from tblLogin")).toLongLong();

    pv::db::Transaction tx(con);
    QSqlQuery q(con.database());
    if (!q.prepare(QStringLiteral("insert into tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, "
                                  "ref, amtRec, cno, userAutokey, reserved, status, sec, towords) "
                                  "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")))
        return q.lastError().text();
    const QDate first(2020, 1, 1);
    for (int i = 0; i < cheques; ++i) {
        // Dates repeat every 2000 rows, and the second date trails the first by up to 89 days: i =
        // 2005 gives the first date plus 5 days, and the second date comes 25 days after that.
        const QDate day = first.addDays(i % 2000);
        // Amounts run from 100.25 to 50099.25, payee names repeat every 997 rows, and cheque
        // numbers (100000 + i) are distinct.
        const QVariantList row{1,
                               company,
                               QStringLiteral("Payee %1").arg(i % 997),
                               day,
                               day.addDays(i % 90),
                               pv::db::moneyValue(con, pv::Currency::parse(QString::number(100 + i % 50000) + QStringLiteral(".25")).value_or(pv::Currency())),
                               QStringLiteral("BNK-0001"),
                               QStringLiteral("R%1").arg(i),
                               pv::db::moneyValue(con, pv::Currency()),
                               100000 + i,
                               user,
                               0,
                               QStringLiteral("Printed"),
                               QStringLiteral("0"),
                               QStringLiteral("One Hundred Only ****")};
        // Values are bound by position in the order of the insert's column list, so the 15 values
        // must keep that order.
        for (int c = 0; c < row.size(); ++c)
            q.bindValue(c, row[c]);
        if (!q.exec())
            return q.lastError().text();
    }
    if (!tx.commit())
        return QStringLiteral("The cheques could not be committed.");
    return {};
}

} // namespace bench
