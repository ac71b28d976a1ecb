#pragma once
// The reader program's side of older database files: libmdb reads the
// catalogue and walks a table's rows, the values are taken from the row's
// bytes here (see platform/jetfile.h for what each kind becomes).
#include <QByteArray>
#include <QString>

namespace pv::reader {

// The answer of the modes "jet-tables" (the names of the tables) and
// "jet-table" (one table whole, or that there is none); empty with the
// reason when the file cannot be read.
QByteArray jetTablesAnswer(const QString& path, QString* reason);
QByteArray jetTableAnswer(const QString& path, const QByteArray& codePage, const QString& name, int version,
                          QString* reason);

} // namespace pv::reader
