#pragma once
// Start-up probes and fixes for databases of earlier versions: a probe reads
// a newer column or table on the main connection; when that fails, its fix
// adds what is missing to that same database, in the engine's dialect and in
// one transaction with its back-fill, and shows "Database Updated" once the
// change is committed. A database that is up to date shows nothing.
#include <array>

#include "platform/db.h"

namespace pv::probes {

// The status probe of the login window's initialisation.
void checkStatus(db::Connection& con = db::mainCon());
// The splash probes, in the order the splash runs them.
void checkSec(db::Connection& con = db::mainCon());
void checkSymbols(db::Connection& con = db::mainCon());
void checkVoucherDetails(db::Connection& con = db::mainCon());
void checkArabicNames(db::Connection& con = db::mainCon());
void checkWords(db::Connection& con = db::mainCon());

using Probe = void (*)(db::Connection&);
// checkSec, checkSymbols, checkVoucherDetails, checkArabicNames, checkWords.
const std::array<Probe, 5>& splashProbes();

// The fixes; true when they changed the database. A column fix that fails is
// silent; the table fix shows the error.
bool addStatusColumn(db::Connection& con);
bool addSecColumn(db::Connection& con);
bool addSymbolColumns(db::Connection& con);
bool createVoucherDetailTables(db::Connection& con);
bool addArabicNameColumns(db::Connection& con);
bool addWordsColumn(db::Connection& con);

// Back-fills of the register, one statement each: "Printed" where amtRec
// is 0 (or empty), "Issued" elsewhere; sec "0" everywhere.
bool fillStatus(db::Connection& con);
bool fillSec(db::Connection& con);

// Whether the fixes add this column (an empty column: this table) to a
// register of an earlier version that lacks it.
bool mendedAtStartup(const QString& table, const QString& column);

} // namespace pv::probes
