#pragma once
// The program's folder inside the test's temporary folder, holding the
// shipped language files and a path.txt that names the test's database, and
// the main connection opened on it: what start-up does before the login, for
// the suites whose windows read the main database.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/programfolder.h"
#include "data/connection.h"
#include "platform/db.h"
#include "testenv.h"

namespace pvtest {

// Call inside ASSERT_NO_FATAL_FAILURE: a failing step stops the test.
inline void openProgramDatabase(const TempDatabase& database)
{
    const QString prog = QDir(tempDir()).filePath(QStringLiteral("prog"));
    ASSERT_TRUE(QDir().mkpath(prog));
    ASSERT_TRUE(QFile::link(QDir(dataDir()).filePath(QStringLiteral("LNG")), prog + QStringLiteral("/LNG")));
    QFile path(prog + QStringLiteral("/path.txt"));
    ASSERT_TRUE(path.open(QIODevice::WriteOnly));
    path.write(database.pathLine().toUtf8() + "\r\n");
    path.close();
    pv::setProgramFolder(prog);
    ASSERT_TRUE(pv::readPathFile());
    ASSERT_TRUE(pv::openMainConnection()) << pv::db::mainCon().lastError().toStdString();
}

// The rows of a table of the main database, those meeting `where` when given.
inline int countRows(const QString& table, const QString& where = {}, const QVariantList& params = {})
{
    return pv::db::scalar(pv::db::mainCon(), QStringLiteral("SELECT count(*) FROM ") + table
                                                 + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                          params)
        .toInt();
}

} // namespace pvtest
