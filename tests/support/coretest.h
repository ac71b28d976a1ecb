#pragma once
// Small helpers shared by the tests of the core, data, report and shell
// layers.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include "platform/db.h"
#include "testenv.h"

namespace coretest {

inline void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens (and creates) a SQLite file of that name in the test's folder.
inline bool openSqliteFile(pv::db::Connection& con, const QString& name)
{
    pv::db::ConnectionInfo connInfo;
    connInfo.database = QDir(pvtest::tempDir()).filePath(name);
    return con.open(connInfo);
}

// The rows of an earlier installation of the program (its tables made, no
// version): its company "Old Company", its Admin CLERK (password "old pass",
// kept as typed, as it kept them) and a cheque to "Old Payee" numbered 7.
// Values as literals the engine puts into any column type.
inline void writeEarlierRows(pv::db::Connection& con)
{
    for (const char* sql :
         {"INSERT INTO tblCompMain (displayname, active) VALUES ('Old Company', '1')",
          "INSERT INTO tblLogin (compAutokey, username1, password1, usertype, active) VALUES (1, 'CLERK', 'old pass', "
          "'Admin', 'Yes')",
          "INSERT INTO tblChequeDet (AccAutokey, compAutokey, userAutokey, party, odate, cdate, amt, amtRec, cno) VALUES "
          "(1, 1, 1, 'Old Payee', '2024-03-01', '2024-03-02', 125.5, 0, 7)"})
        ASSERT_TRUE(pv::db::exec(con, sql)) << con.lastError().toStdString();
}

inline QStringList lowered(QStringList l)
{
    for (QString& s : l)
        s = s.toLower();
    return l;
}

} // namespace coretest
