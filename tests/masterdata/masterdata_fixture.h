#pragma once
// A program folder with path.txt naming a fresh database (its schema made by
// the first connection) and the shipped language files, and a logged-in
// session of the first company.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/session.h"
#include "data/connection.h"
#include "masterdata/designfile.h"
#include "platform/db.h"
#include "programdb.h"
#include "testenv.h"

namespace pvtest {

// A design with whole values, fractions, a negative, a missing value and
// both text columns.
inline pv::designfile::Values sampleDesign(double width = 7200)
{
    pv::designfile::Values v;
    for (int i = 0; i < pv::designfile::carriedCount; ++i)
        v << QVariant(double(15 * (i + 3)));
    v[0] = width;
    v[1] = 3000.0;
    v[4] = 1234.5;
    v[5] = -15.0;
    v[6] = 0.1;   // no exact binary value
    v[9] = QVariant();
    v[22] = QStringLiteral("Yes");
    for (int i = 27; i <= 31; ++i)   // the five font sizes
        v[i] = qint64(i - 17);
    v[32] = qint64(4711);            // cno
    v[39] = QString::fromUtf8("Banque Générale ");   // trailing blank kept
    return v;
}

class MasterDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(pvtest::openProgramDatabase(tdb));
        pv::session().curCompAutokey = 1;
        pv::session().curUserAutokey = 1;
        pv::session().curUserType = QStringLiteral("User");
    }
    void TearDown() override { pv::setProgramFolder({}); }

    static pv::db::Connection& con() { return pv::db::mainCon(); }

    static qint64 company(const QString& name, const QString& active = QStringLiteral("1"))
    {
        return pv::db::insert(con(), QStringLiteral("tblCompMain"),
                              {{QStringLiteral("displayname"), name}, {QStringLiteral("active"), active}},
                              QStringLiteral("compAutokey"))
            .toLongLong();
    }

    static qint64 account(qint64 comp, const QString& code, const QString& number,
                          const QString& active = QStringLiteral("1"))
    {
        return pv::db::insert(con(), QStringLiteral("tblAccount"),
                              {{QStringLiteral("compAutokey"), comp},
                               {QStringLiteral("bankCode"), code},
                               {QStringLiteral("Bank"), QStringLiteral("Bank ") + code},
                               {QStringLiteral("AccNo"), number},
                               {QStringLiteral("AccBank"), code + QLatin1Char('-') + number},
                               {QStringLiteral("active"), active}},
                              QStringLiteral("AccAutokey"))
            .toLongLong();
    }

    static int count(const QString& table, const QString& where = {}, const QVariantList& params = {})
    {
        return countRows(table, where, params);
    }

    TempDatabase tdb;
};

} // namespace pvtest
