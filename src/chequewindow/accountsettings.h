#pragma once
// The print and words settings of one account: one row of tblBankSettings.
// Columns by stored position: 0 BSAutokey, 1 AccAutokey (0 = the default
// row), 2 fontName, 3 fontStyle, 4 printer, 5 orient, 6 reserved, 7 decName,
// 8 logo, 9 align, 10 lng, 11 ar, 12 arr, 13 symbol, 14 curname, 15 block,
// 16 ar1, 17 Ar2. The row with BSAutokey = 1 is the template of a new
// account's row.
#include <QString>
#include <optional>

#include "platform/db.h"

namespace pv::cheque {

// A settings row as read. A null value, or a column that an older database
// lacks, is missing.
struct AccountSettings {
    std::optional<QString> fontName, fontStyle, orient, decName, logo, align, lng, ar, arr;
    std::optional<QString> symbol, curname, block, ar1, ar2;
};

// The first settings row of the account (0: the default row); nothing when
// it has none or the read failed (the error, if any, in *error).
std::optional<AccountSettings> readAccountSettings(db::Connection& con, qint64 accAutokey,
                                                   QString* error = nullptr);

enum class NewSettingsRow { Created, Exists, NoTemplate, Failed };

// Adds the settings row of a new account, copied from the template row:
// fontName, fontStyle, printer, reserved, decName, logo and align as the
// template has them; orient "dd-MM-yyyy", lng "E", ar "100", block "0",
// symbol "#" and an empty curname whatever the template holds; arr, ar1 and
// Ar2 not set. An account has one settings row: one it has already is kept
// (Exists). Without a template row no row is added. Call it under the
// account's lock (store::AccountLock) together with what goes with it, or
// through addAccountSettings.
NewSettingsRow createAccountSettings(db::Connection& con, qint64 accAutokey, QString* error = nullptr);
// createAccountSettings in a transaction of its own under the account's lock.
NewSettingsRow addAccountSettings(db::Connection& con, qint64 accAutokey, QString* error = nullptr);

} // namespace pv::cheque
