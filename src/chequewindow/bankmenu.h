#pragma once
// The accounts that the cheque window's bank menu offers.
#include <QStringList>
#include <optional>

#include "platform/db.h"

namespace pv::cheque {

// The labels (AccBank) of the company's active accounts that have a cheque
// design, in ascending label order; nothing when the query failed (why, in
// words, in *error: db::Connection::lastErrorInWords).
std::optional<QStringList> bankMenuAccounts(db::Connection& con, qint64 compAutokey, QString* error = nullptr);

} // namespace pv::cheque
