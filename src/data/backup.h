#pragma once
// Backup and restore of the local database files: Quelvar.mdb, the picture
// database imData.mdb beside it, and the embedded main database when path.txt
// names another file than Quelvar.mdb. They are SQLite files: a backup is
// taken with SQLite's online backup, so a file in use is copied as one
// consistent state, and every copy lands under a temporary name beside its
// target and is renamed over it only once it is complete.
//
// A backup writes every file aside in the chosen folder, checks each copy
// as a restore will check it (checkFile), then writes the checksums of its
// files (with those of the backup it replaces), then renames each file over
// its previous copy, Quelvar.mdb last: whatever stops it, the folder holds
// whole files, and a restore takes them only when they are one backup's.
//
// A restore first checks every file it would bring back (its checksum;
// checkFile), takes the files in use from every other connection, and then
// replaces them all together, keeping a journal beside the local database
// file: when any step fails, the files in use are left as they were, and
// when the process dies the next start finishes the restore (its copies were
// complete) or undoes it (they were not). A copy is brought back only when it
// is this program's own: its tables as the opening of an earlier
// installation judges them (data/registershape.h), and the indexes,
// triggers and views the program makes for its schema version and nothing
// else, amounts stored
// as the program stores them, a user who can log in by the login's own rule
// (login::whoLogsIn: a company reached by its name, active or not; a
// register without an Admin comes back, with a note that nobody can
// change its users or companies; a backup takes it with the same note).
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace pv::backup {

// One database file of the local data and the name it has in a backup folder.
struct DbFile {
    QString path;          // the file in use (absolute)
    QString name;          // its name in a backup folder
    QStringList tables;    // tables that a file of this system holds
    bool required = true;  // false: skipped when it does not exist
};

// The files a backup copies and a restore replaces, Quelvar.mdb first.
QVector<DbFile> localFiles();
// True when the main database lives on a database server: its shared data
// is then in none of the local files.
bool mainOnServer();

// Copies a SQLite database consistently to target, replacing target only
// when the copy is complete. False with the reason in `error`.
bool copyDatabase(const QString& source, const QString& target, QString* error);

// Whether a file is an intact SQLite database that holds the tables; for a
// main database also that its schema is not newer than this program's. What
// is wrong is said in words naming `shownAs` (empty: the path itself);
// `busy` tells a file another program kept locked through the busy wait,
// which says nothing of the file itself.
bool checkDatabase(const QString& path, const QStringList& tables, QString* error, const QString& shownAs = {},
                   bool* busy = nullptr);

// The one check of a local database file, wherever one is copied, brought
// back or opened: a backup checks each copy it made before anything
// replaces the folder's files (shown as the file in use), a restore each
// file it would bring back before anything is touched, and the pictures
// file's opening the file there. checkDatabase, then the schema of the
// file's version as checkContent compares it, the pictures' values as the
// program stores them, and for a register the rule checkContent holds a
// restored one to (its values, cheque numbers and logins), a register of an
// earlier version on a copy of it brought up to this version as a restore
// brings it: a backup copies only what a restore brings back. The file is
// not changed. `mend` (for a register refused by that rule) says how the
// register in use is put right; `note` what a register taken says all the
// same (one without an Admin: nobody can change its users or companies).
bool checkFile(const QString& path, const DbFile& file, QString* error, const QString& shownAs = {},
               bool* busy = nullptr, QString* mend = nullptr, QString* note = nullptr);

// For a copy of a database to restore (it is changed): compares its schema
// with the one this program builds for the copy's schema version (the
// columns that migrations after that version add may be missing, and so may
// the tables, columns and the indexes on them that the start-up probes add,
// as in a database of an earlier installation), brings a main
// database to this program's version (false, saying which update failed,
// when it cannot), holds it to the rule for what a register holds (its
// values, cheque numbers, and someone who can log in; `note` says a register
// without an Admin), makes the kept totals anew from the cheques and hashes
// passwords kept as typed. Words name `shownAs` (empty: the path itself).
bool checkContent(const QString& path, bool mainDatabase, QString* error, const QString& shownAs = {},
                  QString* note = nullptr, QString* mend = nullptr);

// Both paths name the same file (after resolving links and relative parts).
bool sameFile(const QString& a, const QString& b);

struct Outcome {
    bool ok = false;
    bool inUse = false;  // refused: a file in use is open elsewhere (error says which and why)
    QString error;
    QStringList files;   // the files copied (backup) or replaced (restore), in order
    // A success that left the pictures file out, in words (empty otherwise).
    QString note;
    // A register backed up or restored that has no Admin who can log in:
    // nobody can change its users or companies, in words (empty otherwise).
    QString registerNote;
};

// Copies the local files into a folder, replacing files of the same names.
// A folder that is not there (a removable disk taken out) or takes no file
// is said naming it, nothing backed up. A required file that does not exist, or was emptied to 0 bytes, or whose
// copy fails checkFile (damaged, or not this program's: a restore would
// refuse it), or a copy that fails, ends the backup with its reason, nothing
// replaced. The pictures file imData.mdb lost so (gone, emptied, or failing
// the check) is the one exception: the other files are backed up, the
// folder's imData.mdb (an earlier backup's) is kept as it was, its checksum
// written with the new ones, and `note` says so. A register without an
// Admin is backed up, and `registerNote` says so.
Outcome backupTo(const QString& folder);

// Brings back the files of a backup, found from the chosen Quelvar.mdb:
// imData.mdb is the chosen path with "Quelvar.mdb" replaced by "imData.mdb",
// another file by its name in the chosen file's folder. A chosen imData.mdb
// brings back the pictures file alone, so the pictures come back without the
// register going back to the backup's. A backup whose imData.mdb is
// missing or fails checkFile (damaged, or not this program's) brings back
// the rest, its checksums compared without the pictures file's, and leaves
// the pictures file in use as it is, or begins an empty one where there is
// none (`note` says why the pictures were not restored); so does one
// changed since the backup (it matches no checksum line written with it)
// while the rest matches its own. With the main
// database on a server a Quelvar.mdb that the backup lacks is left alone.
// All or nothing for the files brought back. A backup
// without checksums (of an earlier version) is restored only when
// `acceptUnchecked` answers true.
Outcome restoreFrom(const QString& chosen, const std::function<bool()>& acceptUnchecked = {});

struct Recovery {
    enum class Kind { None, Finished, Undone, Failed };
    Kind kind = Kind::None;
    QString message;   // for the user; empty when nothing was interrupted
};
// Run at start, before any database is opened: finishes or undoes a restore
// that was interrupted, and removes what interrupted backups and restores
// left beside the files in use (their copies and the copies' journals). Failed: the files could not be put right,
// and no database may be opened.
Recovery recoverInterruptedRestore();

// For tests: called at each step of a backup or restore; answering true
// stops it there and then, leaving everything as a process that died would.
void setInterruptionHook(std::function<bool(const QString& step)> hook);
// True when the hook asks the work to stop at this step.
bool diesAt(const QString& step);

// The copies checkFile makes of an earlier register to judge it (upgraded)
// live in a folder of this program's in the temporary folder, each held by
// a lock file while it is judged, and are removed once judged. Removes
// those whose process died (killed mid-backup): run by every backup and at
// start (recoverInterruptedRestore).
void removeLeftJudgedCopies();

} // namespace pv::backup
