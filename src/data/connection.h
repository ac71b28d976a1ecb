#pragma once
// Opening the shared connections: the main database named by path.txt
// (host "sqlite": a SQLite file, else a PostgreSQL server), the picture
// database imData.mdb beside the local database file, and the ODBC data
// source through which reports reach the local database file.
#include <QString>
#include <optional>

#include "platform/db.h"

namespace pv {

// What the session values from path.txt and Queue\Sql\aut describe; nothing
// (and the reason in `error`) when they cannot name a database.
std::optional<db::ConnectionInfo> mainConnectionInfo(QString* error = nullptr);

// Opens mainCon for a window's load and brings its schema up to date. The
// connection the last window left open is kept when it was opened with the
// details path.txt names now, on the file still at that path (SQLite: not
// one a restore put there since), and has no transaction or statement open:
// a SQLite connection then keeps its page cache, so a window that reads
// what the last one read (the register opened again) does not read the
// file again. Otherwise a newly opened one takes its place, as it does for
// a kept connection whose schema check fails (the server ended its
// session). False when it is not open afterwards: a connection failure
// opens the connection settings window (the installed opener below), a
// refused or failed schema update shows its message; the caller goes on
// with the closed connection.
// A window that had a connection opened ahead for it (spareconnection.h)
// passes Spare::Take: the spare is used when it was opened with the same
// details (and, for SQLite, on the same file); a spare that the schema
// check finds no longer usable (the server ended its session) is replaced
// by a connection opened anew.
// A SQLite file missing at its path is made (an empty database) only by
// the first opening of that path by this user's program (the first start on
// a fresh folder; the paths opened are kept in the settings store, so a
// restart does not make it again either) or on the user's say (NewDatabase::Make: the connection settings
// window asks). Any later opening finds the file gone: it says so, naming
// the path, opens the connection settings window and opens nothing, so
// nothing is written in the file's place. A file of 0 bytes there (emptied
// by another program; the engine would take it for a new database) is said
// and refused the same way, also while the program runs (a connection kept
// from the last window, or opened ahead, on a file emptied since, is not
// used); at the first opening it is made a database. A database there that
// holds no version (another program's put in its place) is refused in
// words and given no tables (schema::Empty::Refuse); one that holds another
// program's tables is refused so at every opening, the first included. A
// file another program keeps locked fails the schema check at the end of
// the busy time-out and is said in words.
enum class Spare { Leave, Take };
enum class NewDatabase { AtFirstOpening, Make };
bool openMainConnection(Spare spare = Spare::Leave, NewDatabase newDatabase = NewDatabase::AtFirstOpening);
// Whether the last openMainConnection that failed said why in a message (a
// file held, gone or emptied, a schema refused); false when it only opened
// the connection settings window.
bool mainConnectionFailureSaid();

// The SQLite file the main connection's details name, when this user's
// program has had a database there and no file is there now, or one of 0
// bytes (emptied by another program); nothing otherwise.
struct GoneFile {
    QString path;
    bool emptied = false;   // a file of 0 bytes is there
};
std::optional<GoneFile> goneMainFile();

// While one lives, a message openMainConnection has shown is not shown
// again by an opening that fails the same way: the start opens the
// connection three times before its login window shows, and says a file
// kept locked by another program once; the openings after that one look
// without waiting, and a lock they find kept (at whatever step) is not said
// again. For the program's own thread.
class SayOnce {
public:
    SayOnce();
    ~SayOnce();
    SayOnce(const SayOnce&) = delete;
    SayOnce& operator=(const SayOnce&) = delete;
};

// True while a SayOnce lives that has seen a lock kept by another desktop
// or program said: what fails the same way after it is not said again.
bool busySaidOnce();

// What a connection failure opens. The shell's connection settings window
// frmSQL installs itself here (shell/frmSQL.h); without an opener a failure
// opens nothing. The data layer never names a window.
void setConnectionSettingsOpener(void (*opener)());

// Opens imgCon on imData.mdb beside the local database file unless it is
// open; a failure shows "Image File Not Found               " and the reason.
// The file is made by the first opening of its path by this user's program
// only (the same record as the main database's) or on the user's say: one
// that was there and is gone, or emptied, is said naming the path, with the
// question whether to begin a new, empty pictures file there (Yes: begun
// as by NewDatabase::Make; No: nothing is made). A file there that fails
// backup::checkFile (damaged, or another program's database) is said the
// same way and never written to: Yes sets it aside under a name of its own
// (with the engine's journal beside it) and begins a new one; one kept
// locked by another program is only said. The connection settings window
// begins a lost file with the main database (NewDatabase::Make).
void openImageDb(NewDatabase newDatabase = NewDatabase::AtFirstOpening);
// The pictures file imData.mdb, when this user's program has had it and it
// is gone or of 0 bytes; nothing otherwise.
std::optional<GoneFile> goneImageFile();

// Registers (or rewrites) a user ODBC data source for a local database file
// with the SQLite3 driver, registering the driver in the user's odbcinst.ini
// when the system does not provide it. False when the installer refused.
bool createAccessDsn(const QString& dsn, const QString& filePath);
// The data source "checkODBC" for the local database file (getDbPath).
bool registerLocalDsn();

} // namespace pv
