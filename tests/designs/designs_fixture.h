#pragma once
// A program folder with path.txt naming a fresh database and the shipped
// language files; the shared connection and the picture database open; a
// logged-in session of the first company.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "../chequewindow/fixtures.h"
#include "chequewindow/accountsettings.h"
#include "chequewindow/designrecord.h"
#include "core/config.h"
#include "core/session.h"
#include "data/connection.h"
#include "platform/db.h"
#include "testenv.h"

namespace dstest {

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every byte value, so that no conversion on the way can go unnoticed.
inline QByteArray everyByte(char first = 0)
{
    QByteArray b;
    for (int i = 0; i < 512; ++i)
        b.append(char(first + i));
    return b;
}

class DesignsTest : public testing::Test {
protected:
    void SetUp() override
    {
        prog = QDir(pvtest::tempDir()).filePath(QStringLiteral("prog"));
        ASSERT_TRUE(QDir().mkpath(prog));
        ASSERT_TRUE(QFile::link(QDir(pvtest::dataDir()).filePath(QStringLiteral("LNG")), prog + QStringLiteral("/LNG")));
        writeFile(prog + QStringLiteral("/path.txt"), tdb.pathLine().toUtf8() + "\r\n");
        pv::setProgramFolder(prog);
        pv::readPathFile();
        pv::getDbPath();
        ASSERT_TRUE(pv::openMainConnection()) << pv::db::mainCon().lastError().toStdString();
        pv::openImageDb();
        ASSERT_TRUE(pv::db::imgCon().isOpen());
        pv::session().curCompAutokey = 1;
        pv::session().curUserAutokey = 1;
        pv::session().curUserType = QStringLiteral("Admin");
    }
    void TearDown() override { pv::setProgramFolder({}); }

    static pv::db::Connection& con() { return pv::db::mainCon(); }

    // An account of the first company with a settings row from the template
    // and, when asked, a design laid out like a cheque leaf (picture flag "No").
    static qint64 account(const QString& label, bool withDesign = true)
    {
        const qint64 key = pv::db::insert(con(), QStringLiteral("tblAccount"),
                                          {{QStringLiteral("compAutokey"), 1},
                                           {QStringLiteral("bankCode"), label},
                                           {QStringLiteral("Bank"), QStringLiteral("Bank ") + label},
                                           {QStringLiteral("AccNo"), label},
                                           {QStringLiteral("AccBank"), label},
                                           {QStringLiteral("active"), QStringLiteral("1")}},
                                          QStringLiteral("AccAutokey"))
                               .toLongLong();
        EXPECT_EQ(pv::cheque::createAccountSettings(con(), key), pv::cheque::NewSettingsRow::Created);
        if (withDesign) {
            EXPECT_TRUE(pv::cheque::insertDesign(con(), key, cwtest::chequeLayout()));
            EXPECT_TRUE(pv::db::update(con(), QStringLiteral("tblBankDetails"),
                                       {{QStringLiteral("picture"), QStringLiteral("No")},
                                        {QStringLiteral("bname"), QStringLiteral("Bank ") + label}},
                                       QStringLiteral("AccAutokey = ?"), {key}));
        }
        return key;
    }

    static int pictureRows(qint64 acc)
    {
        return pv::db::scalar(pv::db::imgCon(), QStringLiteral("SELECT count(*) FROM tblimg WHERE bankautokey = ?"),
                              {acc})
            .toInt();
    }

    QString prog;
    pvtest::TempDatabase tdb;
};

} // namespace dstest
