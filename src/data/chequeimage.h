#pragma once
// The account's scanned cheque picture, kept in the picture database
// (tblimg on imgCon).
#include <QByteArray>
#include <QString>

namespace pv {

// The bytes of the account's scanned cheque picture from tblimg on imgCon;
// empty when the account has none (*ok false when the query failed).
QByteArray chequeImageBytes(qint64 accAutokey, bool* ok = nullptr);
// The picture written to Temp.jpg in a folder private to this process, and
// that file's path; empty (leaving an older file in place) when the account
// has none or the file cannot be written.
QString getChequeImage(qint64 accAutokey);

} // namespace pv
