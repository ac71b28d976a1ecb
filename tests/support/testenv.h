#pragma once
// The test environment: a fresh temporary folder and settings store for
// every test, and fresh databases on the engine the run was started for
// (SQLite by default, PostgreSQL when PLUMAVEX_TEST_ENGINE=postgres).
#include <QString>
#include <memory>

#include "platform/db.h"

namespace pvtest {

// A folder that lives for the current test.
QString tempDir();
// The shipped data folder of the build (language files, path.txt, pictures).
QString dataDir();

pv::db::Engine engine();
bool onPostgres();

// An empty database that is dropped when this object goes.
class TempDatabase {
public:
    TempDatabase();
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;
    const pv::db::ConnectionInfo& connInfo() const { return connInfo_; }
    // The four fields of a path.txt line that names this database.
    QString pathLine() const;

private:
    pv::db::ConnectionInfo connInfo_;
    QString pgName_;
};

// Called by the test main around every test.
void beginTest();
void endTest();

} // namespace pvtest
