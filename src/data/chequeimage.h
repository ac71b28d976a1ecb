#pragma once
// The account's scanned cheque picture, kept in the picture database
// (tblimg on imgCon), and the one road by which anything is written there.
#include <QByteArray>
#include <QString>
#include <functional>

namespace pv {

namespace db {
class Connection;
}

// The bytes of the account's scanned cheque picture from tblimg on imgCon;
// empty when the account has none (*ok false when the query failed).
QByteArray chequeImageBytes(qint64 accAutokey, bool* ok = nullptr);
// The picture written to Temp.jpg in a folder private to this process, and
// that file's path; empty (leaving an older file in place) when the account
// has none or the file cannot be written.
QString getChequeImage(qint64 accAutokey);

// Whether the file at `path` is this program's pictures file: the one check
// of the backup and the restore (backup::checkFile), which the opening and
// every store make. What is wrong is said in `why`, naming the file; `busy`
// tells a file another desktop kept locked through the busy wait.
bool checkPicturesFile(const QString& path, QString* why, bool* busy = nullptr);

// Every store into the pictures file: `write` runs on imgCon in one
// transaction that holds the file's write lock, once the file at its path
// has been checked in it (checkPicturesFile). The connection is opened anew
// for it on the file at its path, as the register's connection is at a
// window's opening: a connection kept open trusts the pages it read for as
// long as the file's header counts what it had counted, and another
// program's database copied over the file in place may count the same; it
// would be written over as if it were the pictures. A file gone, emptied,
// or not this program's pictures file (another program's database, a
// damaged one) is said in *error in words naming it, and nothing is
// written; a file put in its place that is this program's (restored on
// another desktop) takes the store. False, with *error, when the write or
// its commit failed: never said stored unless it was.
bool writePictures(const std::function<bool(db::Connection&)>& write, QString* error);

} // namespace pv
