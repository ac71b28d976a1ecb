#pragma once
// Fills a main database with a register of cheques for the start-up benchmark.
#include <QString>

namespace bench {

// Creates the schema (first company and user included) in the SQLite file
// `databaseFile` and adds `cheques` register rows. Returns an error text, or
// an empty string.
QString generateDatabase(const QString& databaseFile, int cheques);

} // namespace bench
