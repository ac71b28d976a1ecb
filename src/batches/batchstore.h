#pragma once
// What the batch windows read and write in the database: the payee lists
// and the rows of a batch stored in the register without printing.
#include <QStringList>
#include <QVector>
#include <optional>

#include "platform/db.h"

namespace pv::batches {

// The active payees of the company, sorted as the cheque window's payee box
// sorts them; with `shared` also those of company 0 (every company's).
QStringList payeeNames(db::Connection& con, qint64 company, bool shared);

// The first data row (1-based, as the grid counts) whose cells cannot be
// printed or stored, with the reason; nothing when every row can.
struct RowFault {
    int row = 0;
    QString reason;
};
std::optional<RowFault> firstRowFault(const QVector<QStringList>& rows);

struct BatchStoreResult {
    bool stored = false;
    int row = 0;          // the row that stopped it (1-based), 0 for none
    QString message;      // why nothing was stored
};

// Stores every row (cells as the grid holds them) on the account, in one
// transaction under its lock: all rows or none. Issued rows ("Printed")
// carry the amount in amt; received rows ("Received") in amtRec. A row of
// amount 0 is refused, and an issued row whose number the account has used
// already, or that another row of the batch uses, is refused with its row.
BatchStoreResult storeBatch(db::Connection& con, const QVector<QStringList>& rows, qint64 accAutokey,
                            const QString& bank, qint64 company, qint64 user, bool received);

} // namespace pv::batches
