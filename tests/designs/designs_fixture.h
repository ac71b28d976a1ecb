#pragma once
// A program folder with path.txt naming a fresh database and the shipped
// language files; the shared connection and the picture database open; a
// logged-in session of the first company.
#include <QDir>
#include <QFile>
#include <QProcess>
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

// Another program's database (a table of notes) copied over the file at
// `path` in place, by another process, while the program has the file open:
// the file keeps its inode, and only its bytes change. `sameCounts`: the
// other database's header carries the counts the file's had (its count of
// changes and of pages, as a database with as many changes and pages has),
// by which the engine tells a file changed by another writer.
inline void copyAnotherProgramsDatabaseOver(const QString& path, bool sameCounts)
{
    const QString other = path + QStringLiteral(".other");
    QFile::remove(other);
    const QByteArray ours = readFile(path);
    ASSERT_GE(ours.size(), 100);
    const auto count = [](const QByteArray& header, int at) {
        return quint32(quint8(header[at])) << 24 | quint32(quint8(header[at + 1])) << 16
            | quint32(quint8(header[at + 2])) << 8 | quint32(quint8(header[at + 3]));
    };
    {
        pv::db::Connection c(QStringLiteral("pvTestOtherProgram"));
        pv::db::ConnectionInfo at;
        at.database = other;
        ASSERT_TRUE(c.open(at, pv::db::NewFile::Make));
        ASSERT_TRUE(pv::db::exec(c, QStringLiteral("CREATE TABLE notes (x TEXT)")));
        ASSERT_TRUE(pv::db::exec(c, QStringLiteral("INSERT INTO notes (x) VALUES ('call the bank')")));
        ASSERT_EQ(pv::db::scalar(c, QStringLiteral("PRAGMA page_size")).toInt(), int(ours.size() / count(ours, 28)))
            << "the same page size";
        // A page to each table more.
        for (int n = 2; sameCounts && pv::db::scalar(c, QStringLiteral("PRAGMA page_count")).toUInt() < count(ours, 28); ++n)
            ASSERT_TRUE(pv::db::exec(c, QStringLiteral("CREATE TABLE notes%1 (x TEXT)").arg(n)));
    }
    QByteArray theirs = readFile(other);
    if (sameCounts) {
        ASSERT_EQ(theirs.mid(28, 12), ours.mid(28, 12)) << "pages and free pages";
        theirs.replace(24, 4, ours.mid(24, 4));   // the count of changes,
        theirs.replace(92, 4, ours.mid(24, 4));   // valid for this count
    }
    writeFile(other, theirs);
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {other, path}), 0);
    QFile::remove(other);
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
