#pragma once
// SQLite's printf() and format() stop at the connection's length limit
// without a word: the value comes back NULL, and a report would show a blank
// where a long text stood. On a connection given to boundPrintf they fail
// with SQLITE_TOOBIG instead, as every other function does that makes a
// value beyond the limit; any other value, NULL for a format that makes no
// text included, comes out as the engine's own gives it.
struct sqlite3;

namespace pv {

// False when the connection did not take the functions.
bool boundPrintf(sqlite3* db);

} // namespace pv
