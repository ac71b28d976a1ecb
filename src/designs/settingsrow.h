#pragma once
// What the print settings dialog writes into an account's row of
// tblBankSettings: every column it edits, and no other. The row's key, its
// account, the date format (orient) and the reserved column stay as they are.
#include <QString>
#include <optional>

#include "platform/db.h"

namespace pv::designs {

struct EditedSettings {
    QString fontName;    // [2]
    QString fontStyle;   // [3]
    QString printer;     // [4], the cheque printer chosen with the row
    QString decName;     // [7], the fraction word
    std::optional<QString> logo;   // [8]; not written when not set
    QString align;       // [9]
    QString lng;         // [10] "E" or "A"
    QString ar;          // [11] "100" or "1000"
    QString arr;         // [12]
    QString symbol;
    QString curname;
    QString block;       // "0" or "1"
    QString ar1;
    QString ar2;
};

// Writes the edited columns into the account's settings rows (0: the default
// row). False, with the reason in *error, when the statement failed.
bool writeEditedSettings(db::Connection& con, qint64 accAutokey, const EditedSettings& s, QString* error = nullptr);

} // namespace pv::designs
