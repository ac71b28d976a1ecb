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

// How long a test waits for work that ends by itself before it takes it for
// a hang: generous, so that the suite holds on a machine whose processors
// are all busy (a load of 30 on 8 cores); work that grows with a count of
// rows waits this long and more for each row.
constexpr int patienceMs = 120'000;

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
