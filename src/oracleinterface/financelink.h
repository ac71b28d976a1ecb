#pragma once
// The finance system's database: orpath.txt beside the program names its
// data source (an ODBC data source name or a driver connection string), the
// user and the password; the shared connection oraCon is opened from them.
#include <QString>

namespace pv::finance {

// The three fields of orpath.txt as last read (empty before the first read).
struct OraPath {
    QString source;
    QString user;
    QString password;
};
OraPath& oraPath();

// Reads the last item of orpath.txt into oraPath(), field by field; a missing
// file or field stops there with the file message ("Check the orpath.txt
// file"), the fields already read keeping their new values, and false.
bool readOraPathFile();

// readOraPathFile, then opens oraCon anew from the fields. The password is
// handed to the driver apart from the data source and is never shown: a
// failure shows the driver's description with any trace of it removed.
// True when the connection is open.
bool openOracleConnection();

// A text with every occurrence of the finance password masked; messages
// that may carry a driver's text go through it.
QString withoutPassword(const QString& text);

} // namespace pv::finance
