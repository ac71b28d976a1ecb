#pragma once
// A program folder with path.txt naming a fresh database and the shipped
// language files, a logged-in session of the first company, two accounts
// and the recording cheque printer in place of the cheque window.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/connection.h"
#include "core/selectedaccount.h"
#include "core/session.h"
#include "platform/db.h"
#include "recordingchequeprinter.h"
#include "programdb.h"
#include "testenv.h"

namespace pvtest {

class BatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(pvtest::openProgramDatabase(tdb));
        pv::session().curCompAutokey = 1;
        pv::session().curUserAutokey = 1;
        pv::session().uiLanguageIndex = 1;
        pv::session().chqDec = QStringLiteral("100");
        first = account("NB", "001");
        second = account("GB", "002");
        shown = first;
        pv::setSelectedAccountReader([this] { return shown; });
        for (const char* payee : {"ZETA STORES", "ACME TRADING", "Beta Supplies"})
            pv::db::insert(con(), QStringLiteral("tblPartyName"),
                           {{QStringLiteral("partyname"), QString::fromLatin1(payee)},
                            {QStringLiteral("compAutokey"), 1},
                            {QStringLiteral("active"), QStringLiteral("1")}},
                           QStringLiteral("partyAutokey"));
    }
    void TearDown() override
    {
        pv::setSelectedAccountReader({});
        pv::setProgramFolder({});
    }

    static pv::db::Connection& con() { return pv::db::mainCon(); }

    static qint64 account(const QString& code, const QString& number)
    {
        return pv::db::insert(con(), QStringLiteral("tblAccount"),
                              {{QStringLiteral("compAutokey"), 1},
                               {QStringLiteral("bankCode"), code},
                               {QStringLiteral("Bank"), QStringLiteral("Bank ") + code},
                               {QStringLiteral("AccNo"), number},
                               {QStringLiteral("AccBank"), code + QLatin1Char('-') + number},
                               {QStringLiteral("active"), QStringLiteral("1")}},
                              QStringLiteral("AccAutokey"))
            .toLongLong();
    }

    static int count(const QString& where = {}, const QVariantList& params = {})
    {
        return pv::db::scalar(con(), QStringLiteral("SELECT count(*) FROM tblChequeDet")
                                         + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                              params)
            .toInt();
    }

    TempDatabase tdb;
    RecordingChequePrinter printer;
    qint64 first = 0;
    qint64 second = 0;
    qint64 shown = 0;
};

} // namespace pvtest
