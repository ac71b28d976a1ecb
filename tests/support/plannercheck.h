#pragma once
// Asks the database's planner whether queries are served by an index: a
// query that scans its whole table fails. PostgreSQL would rightly scan
// tables as small as a test's, so it is asked to avoid scans and still scans
// only where no index serves the query.
#include <QRegularExpression>
#include <QVector>
#include <gtest/gtest.h>

#include "platform/db.h"

namespace pvtest {

struct IndexedQuery {
    const char* what;
    const char* sql;
    QVariantList params;
    const char* table;   // the table that must not be scanned (unaliased)
};

// The planner's plan of a query, a line per step (PostgreSQL: with the
// test's own values written in, as EXPLAIN takes no bound values); empty,
// and a failure recorded, when it cannot be asked.
inline QString queryPlan(pv::db::Connection& con, QString sql, const QVariantList& params)
{
    pv::db::RecordSet rs(con);
    bool asked = false;
    if (con.engine() == pv::db::Engine::Postgres) {
        for (const QVariant& v : params) {
            const QString literal = v.typeId() == QMetaType::QDate
                ? "'" + v.toDate().toString(Qt::ISODate) + "'"
                : v.typeId() == QMetaType::QString ? "'" + v.toString() + "'" : v.toString();
            sql.replace(sql.indexOf('?'), 1, literal);
        }
        asked = rs.open("EXPLAIN " + sql);
    } else {
        asked = rs.open(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
    }
    EXPECT_TRUE(asked) << rs.lastError().toStdString();
    QString plan;
    for (; asked && !rs.eof(); rs.moveNext())
        plan += rs.text(rs.fieldCount() - 1) + "\n";
    return plan;
}

inline void expectIndexed(pv::db::Connection& con, const QVector<IndexedQuery>& queries)
{
    const bool pg = con.engine() == pv::db::Engine::Postgres;
    if (pg) {
        ASSERT_TRUE(pv::db::exec(con, "SET enable_seqscan = off"));
    }
    for (const IndexedQuery& q : queries) {
        const QString plan = queryPlan(con, QString::fromLatin1(q.sql), q.params);
        const QString table = QString::fromLatin1(q.table);
        const bool scans = pg ? plan.contains("Seq Scan on " + table.toLower(), Qt::CaseInsensitive)
                              : plan.contains(QRegularExpression("(^|\\n)SCAN " + table + "( |\\n|$)",
                                                                 QRegularExpression::CaseInsensitiveOption));
        EXPECT_FALSE(scans) << q.what << ":\n" << plan.toStdString();
    }
    if (pg)
        pv::db::exec(con, "RESET enable_seqscan");
}

} // namespace pvtest
