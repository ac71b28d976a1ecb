#pragma once
// The finance system's database: orpath.txt beside the program names its
// data source (an ODBC data source name or a driver connection string), the
// user and the password. Connections to it are opened on the thread that
// uses them (see financecall.h), each with a statement time-out.
//
// The password always travels braced (PWD={...}): a driver may read ";{}="
// as syntax, and the PostgreSQL driver decodes "%" escapes and "+" in an
// unbraced value. The SQLite ODBC driver has no statement time-out; its data
// source's own Timeout (the wait for a lock) stands in for it.
#include <QString>
#include <optional>

#include "platform/db.h"

namespace pv::finance {

// The three fields of orpath.txt as last read (empty before the first read).
struct OraPath {
    QString source;
    QString user;
    QString password;
};
OraPath& oraPath();

// How long the finance database may take: to accept a connection, and to
// answer one statement (a row another user holds locked, a server that does
// not answer) before the statement fails.
struct FinanceTimeouts {
    int connectSeconds = 10;
    int statementSeconds = 30;
};
FinanceTimeouts& financeTimeouts();

// Reads the last item of orpath.txt into oraPath(), field by field; a missing
// file or field stops there with the file message ("Check the orpath.txt
// file"), the fields already read keeping their new values, and false.
bool readOraPathFile();

// Opens `con` anew on the data source of `path`, on the calling thread, with
// the statement time-out and amounts read as exact text. Nothing when it is
// open; otherwise the failure in words (never the driver's text). The
// password goes to the driver only: it is in no text this returns or keeps.
std::optional<QString> openFinance(db::Connection& con, const OraPath& path);

} // namespace pv::finance
