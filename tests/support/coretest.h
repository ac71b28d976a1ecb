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

inline QStringList lowered(QStringList l)
{
    for (QString& s : l)
        s = s.toLower();
    return l;
}

} // namespace coretest
